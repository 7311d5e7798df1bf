/*
 * Turns the snow system into rain, with one fixed offset for all clusters, grey drops and sizes
 * graded over the particle index.
 */
#include "particle/Rain.h"

#include "core/lang/ClassTable.h"
#include "engine/gadgets/GameRandom.h"

E_IMPLEMENT_TABLE_CLASS(eRain, eRain, &eSnow::classHandler)

eRain::eRain() { setParameters(500, 200, 60, 0.00072f, 1300, 0.1f, 1, 0.0045f); }

eObject* eRain::clone(Cloner& cloner) {
  auto* copy = new eRain(this, cloner);
  // The same values as in the default constructor; change both together.
  copy->setParameters(500, 200, 60, 0.00072f, 1300, 0.1f, 1, 0.0045f);
  copy->setupParticles(0);
  return copy;
}

void eRain::clusterOffset(ePoint3& out, float, int) { out = {CLUSTER_OFFSET_X, CLUSTER_OFFSET_Y, 0}; }

void eRain::setupParticles(int unused) {
  eSnow::setupParticles(unused);
  const int n = particleCount();
  for (int i = 0; i < n; ++i) {
    const float g = 0.8f + 0.2f * randomFloat01();
    colours()[i] = {g, g, g, 1};
    rotations()[i] = {0, 0, 0, 1};
    // Sizes run from 12 to just under 14: n = 4 gives 12, 12.5, 13 and 13.5.
    positions()[i].w = 12 + 2 * float(i) / float(n);
  }
}

void eRain::createDefaultMaterial() { setMaterialFromImage("misc/rainDrop.tga", true, false); }
