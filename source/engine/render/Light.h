#pragma once
// eLight and its kinds: nodes that each describe one GL light, set up by the environment that holds them.
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/scene/Transform.h"

class eDrawContext;

class eLight : public eNode {
 public:
  // Inline, so that the scene graph archives light references without linking the renderer.
  static eTypeInfo* staticTypeInfo() { return &eClassTable::record(eClassRow::eLight); }
  eTypeInfo* getTypeInfo() const override { return staticTypeInfo(); }

  eLight();
  eLight(const eString& name, eGroup* parent);
  eLight(const eLight* source, Cloner& cloner);
  ~eLight() override;

  void serialize(Archive& ar) override;
  void print(std::ostream& os, int indent) override;

  // A light at infinity: it takes one of the low GL lights.
  virtual bool isInfinite() const = 0;
  // Writes the light into GL light `slot` (0 to 7): the colours, scaled by the alpha of a visibility controller.
  virtual void setup(eDrawContext& ctx, int slot);

  static int liveCount() { return s_liveCount; }

  float diffuse[4] = {1, 1, 1, 1};
  float ambient[4] = {1, 1, 1, 1};
  float specular[4] = {0, 0, 0, 0};

 private:
  static inline int s_liveCount = 0;
};

// A positional light with attenuation, placed in the space of its nearest ancestor transform.
class eOmniLight : public eLight {
  E_DECLARE_CLASS(eOmniLight)
 public:
  // The signature code of the script method "setPosition": one "pt3f" argument, no result.
  static constexpr uint32_t SET_POSITION_SIGNATURE = nativeSignature(TYPE_VOID, TYPE_PT3F);
  static constexpr float MARKER_RADIUS = 10;

  eOmniLight() = default;
  eOmniLight(const eOmniLight* source, Cloner& cloner);

  int receiveMsg(eMsg* msg) override;
  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eOmniLight(this, cloner); }
  void print(std::ostream& os, int indent) override;
  bool isInfinite() const override { return false; }
  void setup(eDrawContext& ctx, int slot) override;

  static int handleOmniMsg(eOmniLight* light, eMsg* msg);
  static int classHandler(eObject* object, eMsg* msg);

  ePoint3 position{0, 0, 0};
  float constantAttenuation = 1;
  float linearAttenuation = 0;
  float quadraticAttenuation = 0;
};

// A light at infinity; with a target its direction follows the target each time it is set up.
class eDirectionalLight : public eLight {
  E_DECLARE_CLASS(eDirectionalLight)
 public:
  // Without a target: the direction is in eye space, fixed to the camera.
  static constexpr uint32_t EYE_SPACE = 0x10000;
  static constexpr float MARKER_RADIUS = 4;
  static constexpr float MARKER_LINE_LENGTH = 100;

  eDirectionalLight() = default;
  eDirectionalLight(const eString& name, eGroup* parent) : eLight(name, parent) {}
  eDirectionalLight(const eDirectionalLight* source, Cloner& cloner);
  ~eDirectionalLight() override;

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eDirectionalLight(this, cloner); }
  void print(std::ostream& os, int indent) override;
  bool isInfinite() const override { return true; }
  void setup(eDrawContext& ctx, int slot) override;

  eTransform* target() const { return m_target.get(); }
  void setTarget(eTransform* target);

  // From the scene towards the light.
  ePoint3 direction{1, 0, 0};

 private:
  eRefPtr<eTransform> m_target;
};

// A light that adds only its ambient colour.
class eAmbientLight : public eLight {
  E_DECLARE_CLASS(eAmbientLight)
 public:
  eAmbientLight();
  eAmbientLight(const eAmbientLight* source, Cloner& cloner) : eLight(source, cloner) {}

  eObject* clone(Cloner& cloner) override { return new eAmbientLight(this, cloner); }
  bool isInfinite() const override { return true; }
  void setup(eDrawContext& ctx, int slot) override;
};

// Sets or clears node flag 0x10000 (on a directional light without target: the direction is in eye space).
void setNodeFlag16(eNode* node, bool on);
// The visibility controller's value at time 0, or the stored alpha without one.
float getStartAlpha(const eNode* node);
