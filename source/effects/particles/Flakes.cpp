/*
 * Fills in the hooks of the snow system for four looks. The constructor and clone set the numbers,
 * setupParticles writes the colours and the w of the positions, and clusterOffset gives the sway
 * of one cluster at time t. Plankton and bubbles build on the forest class, so its setupParticles
 * runs before theirs and its values are then overwritten.
 */
#include "effects/particles/Flakes.h"

#include "core/lang/ClassTable.h"
#include "effects/particles/particleCtrls.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/material/Material.h"

E_IMPLEMENT_TABLE_CLASS(eForrestFlakes, eForrestFlakes, &eSnow::classHandler)
E_IMPLEMENT_TABLE_CLASS(eLavaFlakes, eLavaFlakes, &eSnow::classHandler)
E_IMPLEMENT_TABLE_CLASS(ePlanktonFlakes, ePlanktonFlakes, &eSnow::classHandler)
E_IMPLEMENT_TABLE_CLASS(eBubbleFlakes, eBubbleFlakes, &eSnow::classHandler)

namespace {
constexpr uint8_t MATERIAL_ALPHA_TEST = 0x08;

inline float sinDeg(float degrees) { return sineDegrees16(degrees); }
inline float cosDeg(float degrees) { return cosineDegrees16(degrees); }

}  // namespace

// ---- forest ----

eForrestFlakes::eForrestFlakes() { setParameters(100, 10, 320, 0.0000015f, 2000, 0, 2, 0.0045f); }

// The numbers are written out again here and must match the constructor's. setupParticles is
// called on the finished copy, so the override of this class runs and draws fresh random colours.
eObject* eForrestFlakes::clone(Cloner& cloner) {
  auto* copy = new eForrestFlakes(this, cloner);
  copy->setParameters(100, 10, 320, 0.0000015f, 2000, 0, 2, 0.0045f);
  copy->setupParticles(0);
  return copy;
}

// x stays within 250 either way, since sin b * cos b is at most 0.5, and y within 600. Cluster 1
// at t = 0 has a = 70 and b = 33, giving about (215, 112, 0); cluster 0 starts at zero.
void eForrestFlakes::clusterOffset(ePoint3& out, float t, int c) {
  const float a = 70.0f * float(c) + 0.25f * t, b = 33.0f * float(c) + 0.37f * t;
  out = {500 * sinDeg(a) * sinDeg(b) * cosDeg(b), 600 * cosDeg(a) * sinDeg(b), 0};
}

void eForrestFlakes::setupParticles(int unused) {
  eSnow::setupParticles(unused);
  const int n = particleCount();
  for (int i = 0; i < n; ++i) {
    const float r = randomFloat01();
    // Green and w climb with the index: halfway through the array they are 0.6 and 3.5.
    colours()[i] = {0.4f + 0.4f * r, 0.4f + 0.4f * float(i) / float(n), 0.2f, 0};
    positions()[i].w = 2 + 3 * float(i) / float(n);
  }
}

void eForrestFlakes::createDefaultMaterial() { setMaterialFromImage("misc/snow.bmp", false, true); }

// ---- lava ----

eLavaFlakes::eLavaFlakes() { setParameters(400, 100, 300, 0.000002f, 512, 0, 12, 0.0045f); }

eObject* eLavaFlakes::clone(Cloner& cloner) {
  auto* copy = new eLavaFlakes(this, cloner);
  copy->setParameters(400, 100, 300, 0.000002f, 512, 0, 12, 0.0045f);
  copy->setupParticles(0);
  return copy;
}

void eLavaFlakes::setupParticles(int unused) {
  eSnow::setupParticles(unused);
  const int n = particleCount();
  for (int i = 0; i < n; ++i) {
    const float r1 = randomFloat01(), r2 = randomFloat01(), r3 = randomFloat01();
    // Red is at least 0.4, green at most 0.4 and blue at most 0.3, so red leads whatever is drawn.
    colours()[i] = {0.4f + 0.6f * r3, 0.4f * r2, 0.3f * r1, 0};
    positions()[i].w = 1 + 2 * float(i) / float(n);
  }
}

void eLavaFlakes::createDefaultMaterial() { setMaterialFromImage("misc/spark_Szary.bmp", false, true); }

// ---- plankton ----

ePlanktonFlakes::ePlanktonFlakes() { setParameters(100, 5, 590, 0, 1000, 0, 2, 0.004f); }

eObject* ePlanktonFlakes::clone(Cloner& cloner) {
  auto* copy = new ePlanktonFlakes(this, cloner);
  copy->setParameters(100, 5, 590, 0, 1000, 0, 2, 0.004f);
  copy->setupParticles(0);
  return copy;
}

void ePlanktonFlakes::clusterOffset(ePoint3& out, float t, int c) {
  // One turn of the ellipse takes 720 units of t, while the bob in z takes 360.
  const float a = 70.0f * float(c) + 0.5f * t;
  out = {200 * sinDeg(a), 300 * cosDeg(a), 64 * sinDeg(t + 33.0f * float(c))};
}

void ePlanktonFlakes::setupParticles(int unused) {
  eForrestFlakes::setupParticles(unused);
  const int n = particleCount();
  for (int i = 0; i < n; ++i) {
    const float r1 = randomFloat01(), r2 = randomFloat01(), r3 = randomFloat01();
    colours()[i] = {0.5f + 0.5f * r3, 0.5f + 0.5f * r2, 0.7f + 0.3f * r1, 1};
    positions()[i].w = 3.5f + 1.5f * float(i) / float(n);
  }
  // Clears one flag bit and keeps the others; a system without a material is passed over.
  if (eMaterial* mat = material()) mat->setFlags(uint8_t(mat->flags() & ~MATERIAL_ALPHA_TEST));
}

void ePlanktonFlakes::createDefaultMaterial() { setMaterialFromImage("particle/tga/plankton.tga", true, false); }

// ---- bubbles ----

eBubbleFlakes::eBubbleFlakes() { setParameters(100, 10, 390, -0.000012f, 1000, -1, 2, 0); }

eObject* eBubbleFlakes::clone(Cloner& cloner) {
  auto* copy = new eBubbleFlakes(this, cloner);
  copy->setParameters(100, 10, 390, -0.000012f, 1000, -1, 2, 0);
  copy->setupParticles(0);
  return copy;
}

void eBubbleFlakes::clusterOffset(ePoint3& out, float t, int c) {
  // x and y turn at 16 and 17 degrees per unit of t, so the small wobble keeps changing shape and
  // repeats after 360 units.
  out = {3 * sinDeg(70.0f * float(c) + 16 * t), 3 * cosDeg(33.0f * float(c) + 17 * t), 0};
}

void eBubbleFlakes::setupParticles(int unused) {
  eForrestFlakes::setupParticles(unused);
  const int n = particleCount();
  for (int i = 0; i < n; ++i) {
    colours()[i] = {1, 1, 1, 0};
    positions()[i].w = 0.5f + 3 * float(i) / float(n);
  }
}

void eBubbleFlakes::createDefaultMaterial() { setMaterialFromImage("misc/banka.tga", true, true); }
