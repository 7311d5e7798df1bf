#pragma once
// eRain: the snow system as falling grey streaks around the camera.
#include "particle/Snow.h"

class eRain : public eSnow {
  E_DECLARE_CLASS(eRain)
 public:
  static constexpr float CLUSTER_OFFSET_X = 16;
  static constexpr float CLUSTER_OFFSET_Y = 8;

  eRain();
  eRain(const eRain* source, Cloner& cloner) : eSnow(source, cloner) {}
  eObject* clone(Cloner& cloner) override;
  void clusterOffset(ePoint3& out, float time, int cluster) override;
  void setupParticles(int unused) override;
  void createDefaultMaterial() override;
};
