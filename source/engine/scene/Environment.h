#pragma once
// eEnvironment: a group that lights its subtree and may fog it; eFogEnv: the linear fog setting.
#include "engine/scene/Group.h"

class eLight;

class eFogEnv : public eRefCounter {
  E_DECLARE_CLASS(eFogEnv)
 public:
  eFogEnv() = default;
  void serialize(Archive& ar) override;

  float color[3] = {1, 0, 1};
  float start = -1;
  float end = -1;
  float fogMax = 1;
};

class eEnvironment : public eGroup {
  E_DECLARE_CLASS(eEnvironment)
 public:
  // The node flag that switches the fog on.
  static constexpr uint32_t FOG_ON = 0x1000;
  // GL light slots: infinite lights count up from 0, lights with a range down from 7.
  static constexpr int MAX_INFINITE_LIGHTS = 3;
  static constexpr int LAST_LIGHT_SLOT = 7;

  eEnvironment() : eEnvironment("UntitledEnvironment") {}
  explicit eEnvironment(const eString& name);
  eEnvironment(const eEnvironment* source, Cloner& cloner);
  ~eEnvironment() override;

  int receiveMsg(eMsg* msg) override;
  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eEnvironment(this, cloner); }
  void print(std::ostream& os, int indent) override;
  void innerDraw(eDrawContext& ctx) override;

  static int handleEnvironmentMsg(eEnvironment* env, eMsg* msg);
  static int classHandler(eObject* object, eMsg* msg);

  void addLight(eLight* light);
  int lightCount() const { return m_lights.count(); }
  eLight* light(int i) const { return m_lights[i].get(); }
  const float* emissive() const { return m_emissive; }
  void setEmissive(float r, float g, float b, float a) { m_emissive[0] = r, m_emissive[1] = g, m_emissive[2] = b, m_emissive[3] = a; }
  eFogEnv* fog() const { return m_fog.get(); }
  void setFog(eFogEnv* fog) { m_fog = fog; }
  bool isFogOn() const { return hasFlags(FOG_ON); }

  static int liveCount() { return s_liveCount; }
  // The light slot counters, which persist across the environments of a frame.
  static int infiniteLightCount() { return s_infiniteLights; }
  static int rangeLightSlot() { return s_rangeSlot; }

 private:
  eArray<eRefPtr<eLight>> m_lights;
  float m_emissive[4] = {0, 0, 0, 1};
  eRefPtr<eFogEnv> m_fog;

  static inline int s_liveCount = 0;
  static inline int s_infiniteLights = 0;
  static inline int s_rangeSlot = LAST_LIGHT_SLOT;
};
