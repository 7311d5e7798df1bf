#pragma once
// eSnow: the weather box of flakes around the camera, falling through a fixed period and wrapping horizontally;
// each flake is a cluster of four particles. The flake variants and the rain change its parameters.
#include <cstdint>

#include "effects/particles/ParticleGeometry.h"

class eSnow : public eParticleGeometry {
  E_DECLARE_CLASS(eSnow)
 public:
  static constexpr int PARTICLES_PER_FLAKE = 4;
  static constexpr float FADE_OUT_RATE = 0.1f;
  static constexpr float FADE_IN_RATE = 0.02f;
  static constexpr float OFF_ALPHA = 0.0001f;
  static constexpr float OFF_TARGET_ALPHA = 0.01f;
  static constexpr float BOUND_RADIUS = 1000000;
  static constexpr float CAMERA_DROP = 256;
  static constexpr const char* NODE_NAME = "Snow";

  eSnow();
  eSnow(const eSnow* source, Cloner& cloner);

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override;
  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override;
  void innerDraw(eDrawContext& ctx) override;

  virtual void clusterOffset(ePoint3& out, float time, int cluster);
  virtual void setupParticles(int unused);
  virtual void createDefaultMaterial();

  // Places the flakes around the camera at the scene time and builds their quads.
  void buildFrame(const ePoint3& cameraPosition, const ePoint3& look, float sceneTime);
  void showSystem();
  void hideSystem() { m_targetAlpha = 0; }
  int flakeCount() const { return m_flakeCount; }
  int clusterSize() const { return m_clusterSize; }
  float currentAlpha() const { return m_currentAlpha; }
  float targetAlpha() const { return m_targetAlpha; }
  const ePoint4& flake(int i) const { return (*m_flakes)[i]; }
  void setWrapFactor(float factor) { m_wrapFactor = factor; }

 protected:
  void setParameters(int32_t flakes, int32_t cluster, float period, float gravity, float box, float heightOffset,
                     float wrap, float spread);
  void setMaterialFromImage(const char* path, bool tga, bool additive);
  int particleCount() const { return PARTICLES_PER_FLAKE * m_flakeCount; }

  eRefPtr<eGeoArray<ePoint4>> m_flakes;
  int32_t m_flakeCount = 500;
  int32_t m_clusterSize = 100;
  float m_period = 120;
  float m_gravity = 0.0001f;
  float m_boxSize = 2000;
  float m_heightOffset = 0;
  float m_wrapFactor = 1;
  float m_fallSpread = 0.0045f;
  float m_currentAlpha = 1;
  float m_targetAlpha = 1;
  // "-lqae" halves the flakes of a node once, whatever the number of set-ups.
  bool m_halved = false;
  float m_sceneStep = 1;
};
