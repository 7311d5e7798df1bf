#pragma once
// Emitter scenes for the particle tests: a transform holding an emitter with its sets.
#include <cstdint>
#include <vector>

#include "core/ArchiveBytes.h"
#include "effects/particles/ParticleEmiter.h"
#include "effects/particles/ParticleSet.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/scene/Transform.h"

// A continuous set with constant curves: unit speed, no rise, size 4, white, opaque.
inline eParticleSet* plainSet(eGroup* parent, float rate, int32_t maximum, float life) {
  auto* set = new eParticleSet;
  set->setEmissionRate(rate);
  set->setMaximum(maximum);
  set->setLife(life);
  for (eLinearCtrl* c : {&set->posCtrl()->speed, &set->colorCtrl()->alpha}) c->addKey(0, 1), c->addKey(1, 1);
  set->posCtrl()->rise.addKey(0, 0);
  set->posCtrl()->rise.addKey(1, 0);
  set->posCtrl()->size.addKey(0, 4);
  set->posCtrl()->size.addKey(1, 4);
  set->colorCtrl()->colour.addKey(0, 1, 1, 1);
  set->colorCtrl()->colour.addKey(1, 1, 1, 1);
  set->bakeControllers();
  if (parent) parent->attachChild(set);
  set->resize(set->maximum());
  return set;
}

struct EmitterScene {
  eRefPtr<eTransform> root = new eTransform("holder", nullptr);
  ePointEmiter* emitter = new ePointEmiter;

  EmitterScene() {
    initDegreeSineTable();
    emitter->setName("emitter");
    root->attachChild(emitter);
  }
};

inline void seedRandom(uint32_t seed) { gameRandomState = seed; }
