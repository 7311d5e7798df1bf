#pragma once
// eTexture: one material layer: a shared bitmap with its wrap and filter flags and an optional transform.
#include <cstdint>

#include "core/lang/Object.h"
#include "engine/material/Bitmap.h"
#include "engine/material/TexTransform.h"

class eMaterialContext;

class eTexture : public eRefCounter {
  E_DECLARE_CLASS(eTexture)
 public:
  enum Flags : int32_t {
    CLAMP_S = 1,
    CLAMP_T = 2,
    LINEAR_MAG = 4,
    NO_MIPMAPS = 8,
  };
  static constexpr int32_t DEFAULT_FLAGS = LINEAR_MAG;
  // Archives from this version on store the flags; older ones hold two repeat switches.
  static constexpr int32_t VERSION_FLAGS = 88;
  static constexpr int32_t VERSION_PARAMETER = 109;

  eTexture();
  explicit eTexture(eBitmap* bitmap);
  eTexture(const eTexture* source, Cloner& cloner);
  ~eTexture() override;

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override;
  eString toString() const override;

  // Binds the bitmap, then has the context set the wrap and filter flags and the texture matrix.
  void apply(eMaterialContext& ctx);
  void releaseTexture();
  // The bitmap's colour at (u, v), wrapping each coordinate that is not clamped.
  void sample(float u, float v, uint8_t rgba[4]) const;

  eBitmap* bitmap() const { return m_bitmap.get(); }
  void setBitmap(eBitmap* bitmap) { m_bitmap = bitmap; }
  eTexTransform* transform() const { return m_transform.get(); }
  void setTransform(eTexTransform* transform) { m_transform = transform; }
  int32_t flags() const { return m_flags; }
  void setFlags(int32_t flags) { m_flags = flags; }
  float parameter() const { return m_parameter; }
  void setParameter(float value) { m_parameter = value; }

  static int liveCount() { return s_liveCount; }

 private:
  int32_t m_flags = DEFAULT_FLAGS;
  eRefPtr<eTexTransform> m_transform;
  eRefPtr<eBitmap> m_bitmap;
  float m_parameter = 0;

  static inline int s_liveCount = 0;
};
