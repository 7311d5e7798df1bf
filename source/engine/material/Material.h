#pragma once
// eMaterial: how a surface is drawn: texture layers, culling, blending, alpha test, lighting colours
// and the surface record that physics and sound read.
#include <cstdint>
#include <iosfwd>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "engine/material/MaterialState.h"
#include "engine/material/SurfaceProps.h"
#include "engine/material/Texture.h"

class eMaterial : public eRefCounter {
  E_DECLARE_CLASS(eMaterial)
 public:
  enum Flags : uint8_t {
    TWO_SIDED = 0x01,
    BLEND_MASK = 0x06,
    ALPHA_TEST = 0x08,
    NO_TEXTURE = 0x10,
    ON_TOP = 0x40,
  };
  static constexpr int BLEND_SHIFT = 1;
  enum BlendMode : int32_t { TM_OPAQUE = 0, TM_BLEND = 1, TM_ADDITIVE = 2 };
  // Archives from this version on hold the state by reference; older ones inline.
  static constexpr int32_t VERSION_STATE_REFERENCE = 116;
  // Older archives stored alpha-tested materials as blended too.
  static constexpr int32_t VERSION_ALPHA_TEST_ALONE = 92;

  eMaterial();
  // The texture becomes layer 0; null gives no layer.
  explicit eMaterial(eTexture* texture);
  // A new texture on the bitmap becomes layer 0; null gives no layer.
  explicit eMaterial(eBitmap* bitmap);
  eMaterial(const eMaterial* source, Cloner& cloner);
  ~eMaterial() override;

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override;
  eString toString() const override;
  [[noreturn]] virtual void removed();
  virtual void releaseTextures();
  // Applies every layer with a non-empty bitmap to the global draw context, so its texture exists.
  virtual void uploadTextures();
  virtual void dump(std::ostream& os, int indent) const;

  int layerCount() const { return m_layers.count(); }
  // Null for an empty layer or an index past the layers.
  eTexture* layer(int index) const;
  void setNumTextures(int n);
  void appendTexture(eTexture* texture);
  void setLayer(int index, eTexture* texture);

  uint8_t flags() const { return m_flags; }
  void setFlags(uint8_t flags) { m_flags = flags; }
  int32_t blendMode() const { return (m_flags & BLEND_MASK) >> BLEND_SHIFT; }
  bool isTransparent() const { return (m_flags & BLEND_MASK) != 0; }
  bool isTwoSided() const { return (m_flags & TWO_SIDED) != 0; }
  bool hasAlphaTest() const { return (m_flags & ALPHA_TEST) != 0; }
  void setTwoSided(bool on);
  void setAlphaTest(bool on);
  // On: blend mode TM_BLEND; off: TM_OPAQUE; other bits kept.
  void setBlend(bool on);

  eMaterialState* state() const { return m_state.get(); }
  void setState(eMaterialState* state) { m_state = state; }
  const eSurfaceProps& surface() const { return m_surface; }
  void setSurface(const eSurfaceProps& surface) { m_surface = surface; }
  const eString& name() const { return m_name; }
  void setName(const eString& name) { m_name = name; }
  float transparentLayer() const { return m_transparentLayer; }
  void setTransparentLayer(float value) { m_transparentLayer = value; }
  float alphaRef() const { return m_alphaRef; }
  void setAlphaRef(float value) { m_alphaRef = value; }

  static const char* blendModeName(int32_t mode);
  static int liveCount() { return s_liveCount; }

 private:
  eArray<eRefPtr<eTexture>> m_layers;
  uint8_t m_flags = 0;
  eRefPtr<eMaterialState> m_state;
  eSurfaceProps m_surface;
  eString m_name;
  float m_transparentLayer = 0;
  float m_alphaRef = 0;

  static inline int s_liveCount = 0;
};
