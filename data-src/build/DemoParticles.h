#pragma once
// The particle pieces of the demo data (writeDemoEffects.cpp): soft dot textures, unlit particle materials and
// particle sets shaped by a few numbers.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/math/Maths.h"

class eBitmap;
class eMaterial;
class eParticleEmiter;
class eParticleSet;

// How a particle set looks: emission, life and the curves from birth to death.
struct SetLook {
  float rate, life;
  int32_t maximum;
  float speedStart, speedEnd, rise, sizeStart, sizeEnd;
  ePoint3 colourStart, colourEnd;
  float alphaPeak;
};

// A soft round dot of the colour, its alpha falling off from the centre.
eRefPtr<eBitmap> dotBitmap(int r, int g, int b);
// An unlit two-sided material over the bitmap with the blend mode (eMaterial::TM_*).
eRefPtr<eMaterial> particleMaterial(const char* name, eBitmap* bitmap, int32_t blendMode);
// A particle set of the look under the emitter, its controllers baked.
eParticleSet* addSet(eParticleEmiter* emitter, const char* name, eMaterial* material, const SetLook& look);
