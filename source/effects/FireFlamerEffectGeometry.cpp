/*
 * Drawing drives the simulation: innerDraw calls advance, which ages and moves the live particles
 * and then emits new ones, and the vertex arrays are filled from the result. The live particles
 * are the first liveParticles entries of m_particles. A chained stream reads its source's array
 * directly, so the source must outlive it. Since resize restores the default tuning, parameters
 * have to be set after it.
 */
#include "effects/FireFlamerEffectGeometry.h"

#include <cmath>

#include "engine/gadgets/GameRandom.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace {
constexpr float TURN_UNITS = 65536;
constexpr float TWO_PI = 6.2831855f;
constexpr float RANDOM_ANGLE_RANGE = 65535;

ePoint3 normalised(const ePoint3& v) {
  const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return n > 0 ? ePoint3{v.x / n, v.y / n, v.z / n} : v;
}
}  // namespace

void eFireFlamerEffectGeometry::setDefaults() {
  lifetime = 20;
  speed = 20;
  startColour = {1, 1, 1, 0.9f};
  endColour = {1, 1, 1, 0.4f};
  startSize = 8;
  endSize = 20;
  rotationSpeed = 1000;
  emissionRate = 3;
  spread = 0.2f;
  liveParticles = 0;
  fixedAngle = -1;
  chained = false;
  gravity = 0;
  drag = 0;
}

void eFireFlamerEffectGeometry::resize(int capacity) {
  if (capacity < 0) capacity = 0;
  m_particles.clear();
  m_particles.setCapacity(capacity);
  for (int i = 0; i < capacity; ++i) m_particles.append(Particle{});
  eParticleGeometry::resize(capacity);
  setDefaults();
}

void eFireFlamerEffectGeometry::clear() {
  emitting = false;
  liveParticles = 0;
}

// Time left after the last whole period is put back into lastTime and counts in the next call.
// With emissionRate 4 the period is 0.25: the first call takes elapsed as 1, emits at offsets 0,
// 0.25 and 0.5, and carries 0.25 over. While emission is off lastTime still follows now, so no
// burst builds up.
void eFireFlamerEffectGeometry::advance(float now, float step) {
  float elapsed = lastTime == -1 ? 1 : now - lastTime;
  lastTime = now;
  moveParticles(step);
  if (!emitting || emissionRate <= 0) return;
  const float period = 1 / emissionRate;
  for (int k = 0; elapsed > period; ++k) {
    emitOne(float(k) * period);
    elapsed -= period;
  }
  lastTime -= elapsed;
}

void eFireFlamerEffectGeometry::emitOne(float ageOffset) {
  // One slot stays free: a capacity of 10 gives at most 9 live particles, and a capacity of 0 or 1
  // emits nothing.
  if (liveParticles >= m_particles.count() - 1) return;
  Particle& p = m_particles[liveParticles];
  p.age = ageOffset;
  p.lifetime = lifetime;
  p.speed = speed;
  const eQuat rotation = followed ? followed->world().rot : eQuat::identity();
  if (chained && source && source->liveParticles > 2) {
    const int j = int(randomFloat01() * float(source->liveParticles));
    const Particle& a = source->m_particles[j];
    const Particle* b = &a;
    if (j + 1 < source->liveParticles) {
      const Particle& next = source->m_particles[j + 1];
      const ePoint3 d = next.position - a.position;
      // Array neighbours may be unrelated once a removal has reordered the source, so a distant
      // pair is not joined: b stays a, and the blend below lands on a itself.
      if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= MAX_TRAIL_GAP) b = &next;
    }
    const float r1 = randomFloat01(), r2 = randomFloat01();
    p.direction = rotation.rotateVector(normalised(ePoint3{r1 * spread - spread / 2, 0, r2 * spread - spread / 2}));
    const float w = randomFloat01();
    p.position = a.position * w + b->position * (1 - w);
  } else {
    const float r1 = randomFloat01(), r2 = randomFloat01();
    p.direction = rotation.rotateVector(normalised(ePoint3{spread * r1 - spread / 2, -1, spread * r2 - spread / 2}));
    const ePoint3 origin = followed ? followed->world().pos : ePoint3{0, 0, 0};
    p.position = origin + p.direction * (ageOffset * speed);
  }
  p.angle = fixedAngle == -1 ? uint16_t(int32_t(randomFloat01() * RANDOM_ANGLE_RANGE)) : uint16_t(fixedAngle);
  ++liveParticles;
}

void eFireFlamerEffectGeometry::moveParticles(float dt) {
  for (int i = 0; i < liveParticles;) {
    Particle& p = m_particles[i];
    p.age += dt;
    if (p.lifetime <= p.age) {
      // The last live particle fills the gap and i is not advanced, so the moved one is aged in
      // the next pass of the loop.
      p = m_particles[--liveParticles];
      continue;
    }
    p.position = p.position + p.direction * (p.speed * dt);
    p.position.z -= dt * gravity * p.age * p.age;
    p.speed -= dt * drag;
    // A full turn is 65536 units, so the 16-bit cast wraps the angle: 65000 + 1000 becomes 464.
    p.angle = uint16_t(p.angle + int32_t(dt * rotationSpeed));
    ++i;
  }
}

void eFireFlamerEffectGeometry::innerDraw(eDrawContext& ctx) {
  advance(ctx.currentTime, eScene::current() ? eScene::current()->lastStep() : 0);
  // The particles alive after the advance: those that died in it are no longer in the array's front.
  const int n = liveParticles;
  ePoint4* pos = positions();
  ePoint4* rot = rotations();
  ePoint4* col = colours();
  for (int i = 0; i < n && i < capacity(); ++i) {
    const Particle& p = m_particles[i];
    const float a = p.lifetime > 0 ? p.age / p.lifetime : 1;
    pos[i] = {p.position.x, p.position.y, p.position.z, startSize * (1 - a) + endSize * a};
    // Colour blends by the square of the age, size linearly, so the start colour holds longer:
    // with the defaults, at half life the size is 14 and the alpha 0.775.
    const float a2 = a * a;
    col[i] = {startColour.x * (1 - a2) + endColour.x * a2, startColour.y * (1 - a2) + endColour.y * a2,
              startColour.z * (1 - a2) + endColour.z * a2, startColour.w * (1 - a2) + endColour.w * a2};
    const float theta = float(p.angle) * TWO_PI / TURN_UNITS;
    rot[i].z = std::sin(theta);
    rot[i].w = std::cos(theta);
  }
  setLiveCount(n);
  if (!(renderSwitches & RENDER_SWITCH_PARTICLE_GEOMETRY)) return;
  buildQuads(n);
  drawQuads(ctx);
}
