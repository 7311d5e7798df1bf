/*
 * Declares classes that add no data and work by overriding hooks of the snow base. A copy is made
 * in two stages: clone calls the constructor that takes a source and a cloner, then sets the
 * parameters and particles of its own class.
 */
#pragma once
// The snow system's variants: forest flakes, lava sparks, plankton and bubbles, which differ only in their
// parameters, their cluster sway, their particle colours and sizes and their default material.
#include "effects/particles/Snow.h"

class eForrestFlakes : public eSnow {
  E_DECLARE_CLASS(eForrestFlakes)
 public:
  eForrestFlakes();
  // Copies just the base part; clone has to follow it with setParameters and setupParticles.
  eForrestFlakes(const eForrestFlakes* source, Cloner& cloner) : eSnow(source, cloner) {}
  eObject* clone(Cloner& cloner) override;
  void clusterOffset(ePoint3& out, float time, int cluster) override;
  void setupParticles(int unused) override;
  void createDefaultMaterial() override;
};

// With no clusterOffset here, lava keeps the sway of the snow base.
class eLavaFlakes : public eSnow {
  E_DECLARE_CLASS(eLavaFlakes)
 public:
  eLavaFlakes();
  eLavaFlakes(const eLavaFlakes* source, Cloner& cloner) : eSnow(source, cloner) {}
  eObject* clone(Cloner& cloner) override;
  void setupParticles(int unused) override;
  void createDefaultMaterial() override;
};

class ePlanktonFlakes : public eForrestFlakes {
  E_DECLARE_CLASS(ePlanktonFlakes)
 public:
  ePlanktonFlakes();
  // Goes through the copying constructor of the forest class, not its default one, so the forest
  // parameters are not set on the way.
  ePlanktonFlakes(const ePlanktonFlakes* source, Cloner& cloner) : eForrestFlakes(source, cloner) {}
  eObject* clone(Cloner& cloner) override;
  void clusterOffset(ePoint3& out, float time, int cluster) override;
  void setupParticles(int unused) override;
  void createDefaultMaterial() override;
};

class eBubbleFlakes : public eForrestFlakes {
  E_DECLARE_CLASS(eBubbleFlakes)
 public:
  eBubbleFlakes();
  eBubbleFlakes(const eBubbleFlakes* source, Cloner& cloner) : eForrestFlakes(source, cloner) {}
  eObject* clone(Cloner& cloner) override;
  void clusterOffset(ePoint3& out, float time, int cluster) override;
  void setupParticles(int unused) override;
  void createDefaultMaterial() override;
};
