#pragma once
// eFireFlamerEffectGeometry: a particle stream that simulates itself as it is drawn: emitted from the transform it
// follows (the flame thrower's muzzle) or, chained, from random points along another stream's trail.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "effects/particles/ParticleGeometry.h"

class eTransform;

class eFireFlamerEffectGeometry : public eParticleGeometry {
 public:
  struct Particle {
    ePoint3 position;
    ePoint3 direction;
    float speed;
    float lifetime;
    float age;
    uint16_t angle;
  };
  // Two neighbours of the source trail farther apart than this are not joined.
  static constexpr float MAX_TRAIL_GAP = 148;

  // A copy is a fresh stream of the same capacity.
  eObject* clone(Cloner&) override {
    auto* copy = new eFireFlamerEffectGeometry;
    copy->resize(particleCapacity());
    return copy;
  }
  void innerDraw(eDrawContext& ctx) override;
  void resize(int capacity) override;

  virtual void startEmitting() { emitting = true; }
  virtual void stopEmitting() { emitting = false; }
  virtual void clear();
  // now: the scene clock in ticks; step: the scene's last step.
  virtual void advance(float now, float step);
  virtual void emitOne(float ageOffset);
  virtual void moveParticles(float dt);

  const Particle& particle(int i) const { return m_particles[i]; }
  int particleCapacity() const { return m_particles.count(); }

  float lifetime = 20;
  float speed = 20;
  ePoint4 startColour{1, 1, 1, 0.9f};
  ePoint4 endColour{1, 1, 1, 0.4f};
  float startSize = 8;
  float endSize = 20;
  float rotationSpeed = 1000;
  float emissionRate = 3;
  float spread = 0.2f;
  int32_t liveParticles = 0;
  int32_t fixedAngle = -1;
  bool chained = false;
  float gravity = 0;
  float drag = 0;
  eTransform* followed = nullptr;               // not counted: the owner's muzzle
  eFireFlamerEffectGeometry* source = nullptr;  // not counted: the trail a chained stream emits from
  float lastTime = -1;
  bool emitting = false;

 private:
  void setDefaults();

  eArray<Particle> m_particles;
};
