/*
 * Runs the life of a set of particles: emit adds records, age drops expired ones, the controllers
 * turn each age into colour, rotation and position, and the base class makes quads of them. The
 * first m_liveCount records are the live ones, and record i, entry i of particleAgeTable and entry
 * i of the geometry arrays belong together, so age has to run before the controllers. innerDraw
 * animates from the parent emitter's clock, while restartSet and start set the counters that emit
 * works from.
 */
#include "effects/particles/ParticleSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "effects/particles/ParticleEmiter.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Texture.h"
#include "engine/render/DrawContext.h"

E_IMPLEMENT_TABLE_CLASS(eParticleSet, eParticleSet, nullptr)

namespace {
// Prewarming runs at most this many steps of this length.
constexpr int MAX_PREWARM_STEPS = 225;
constexpr float PREWARM_STEP = 2;
constexpr uint32_t AGE_LIMIT = 0xFFFF;

// trunc(v), kept within the lowest int and limit; NaN gives 0.
int32_t truncToCount(float v, int32_t limit) {
  constexpr float LOWEST = -2.0e9f;
  if (std::isnan(v)) return 0;
  // Compares before the cast, since converting a float beyond the int range is undefined. With
  // limit 225, 99.9 gives 99 and 1e12 gives 225.
  return v >= float(limit) ? limit : int32_t(std::max(v, LOWEST));
}
}  // namespace

eParticleSet::eParticleSet()
    : m_posCtrl(new ePosCtrl), m_rotCtrl(new eRotCtrl), m_colorCtrl(new eColorCtrl), m_oscCtrl(new eOscilationCtrl) {
  ++s_liveCount;
  setFlags(NEVER_CULLED);
}

// The clone shares the controllers with its source, so a change to one shows in both. Live
// particles and emission counters are not copied; resize only gives it storage.
eParticleSet::eParticleSet(const eParticleSet* source, Cloner& cloner)
    : eParticleGeometry(source, cloner),
      m_posCtrl(source->m_posCtrl),
      m_rotCtrl(source->m_rotCtrl),
      m_colorCtrl(source->m_colorCtrl),
      m_oscCtrl(source->m_oscCtrl),
      m_rate(source->m_rate),
      m_maximum(source->m_maximum),
      m_life(source->m_life),
      m_sizeSpread(source->m_sizeSpread),
      m_lifeSpread(source->m_lifeSpread),
      m_speedSpread(source->m_speedSpread),
      m_rotationSpread(source->m_rotationSpread),
      m_continuous(source->m_continuous),
      m_rotating(source->m_rotating),
      m_oscillating(source->m_oscillating),
      m_reservedInt(source->m_reservedInt),
      m_finished(source->m_finished) {
  ++s_liveCount;
  std::copy(source->m_reservedWords, source->m_reservedWords + 4, m_reservedWords);
  std::copy(source->m_reservedBytes, source->m_reservedBytes + 4, m_reservedBytes);
  std::copy(source->m_reservedFloats, source->m_reservedFloats + 2, m_reservedFloats);
  resize(m_maximum);
}

// Changes the limit but not the storage. After raising it, resize must run before the next emit,
// which fills records up to this limit.
void eParticleSet::setMaximum(int32_t n) { m_maximum = std::clamp(n, 0, MAX_PARTICLES); }

void eParticleSet::setSpreads(float size, float life, float speed, float rotation) {
  m_sizeSpread = size, m_lifeSpread = life, m_speedSpread = speed, m_rotationSpread = rotation;
}

eParticleEmiter* eParticleSet::emitter() const {
  return parent() && parent()->isKindOf<eParticleEmiter>() ? static_cast<eParticleEmiter*>(parent()) : nullptr;
}

void eParticleSet::resetRotations() {
  ePoint4* r = rotations();
  for (int i = 0; i < std::min(m_maximum, capacity()); ++i) r[i].z = 0, r[i].w = 1;
}

void eParticleSet::resize(int n) {
  eParticleGeometry::resize(n);
  if (m_particles.count() < n) {
    m_particles.reserve(n);
    while (m_particles.count() < n) m_particles.append(eParticle{});
  } else if (m_particles.count() > n) {
    m_particles.setCapacity(n);
  }
  if (m_rotCtrl) resetRotations();
}

int eParticleSet::memoryUsage() { return eParticleGeometry::memoryUsage() + 64 * m_particles.capacity(); }

void eParticleSet::emit(const eTimeBlock& block) {
  if (m_finished) return;
  eParticleEmiter* source = emitter();
  if (!source) return;
  const float t = block.time, dt = block.step;
  // The target is the number that should be alive now: all that the rate has called for so far,
  // less the dead. With rate 10, time 3 and 5 dead it is 25, so a set with 22 live emits 3.
  const int32_t target = std::min(truncToCount(m_rate * t - float(m_deadCount), m_maximum), m_maximum);
  if (target == m_liveCount) return;
  if (!m_continuous && m_emittedTotal >= m_maximum) return;
  if (!(m_liveCount < target)) return;
  const float n = float(target - m_liveCount);
  for (int k = 1; m_liveCount < target; ++k) {
    eParticle p{};
    source->emitParticle(p, t - dt + (float(k - 1) / n) * dt, 1 - float(k) / n);
    p.life = m_life * (1 - randomFloat01() * m_lifeSpread);
    // A spread of 0.25 gives a factor between 0.75 and 1.25, while the life above is only ever
    // shortened.
    p.sizeFactor = 1 + m_sizeSpread * (1 - 2 * randomFloat01());
    p.speedFactor = 1 + m_speedSpread * (1 - 2 * randomFloat01());
    if (m_rotating) {
      p.turnFactor = 1 + m_rotationSpread * (1 - 2 * randomFloat01());
      p.rotationPhase = int32_t(randomFloat01() * float(ROTATION_PHASE_RANGE));
    }
    m_particles[m_liveCount] = p;
    ++m_liveCount;
    ++m_emittedTotal;
  }
}

// Drops expired particles by moving the last live one into the gap, so the order of records is not
// kept. With 5 live and record 1 expired, record 4 moves to 1 and is tested there next.
void eParticleSet::age(float time) {
  eParticle* particles = m_particles.data();
  int live = m_liveCount;
  int expired = 0;
  for (int i = 0; i < live;) {
    eParticle& p = particles[i];
    p.age = time - p.birth;
    // The age as a share of the life, scaled to 16 bits: age 1 of life 4 gives 16383.
    const float scaled = p.age * 65535 / p.life;
    // Written so that NaN or infinity from a zero life fails the test and expires the particle, as
    // does a birth later than the time.
    if (scaled >= 0 && scaled < float(AGE_LIMIT)) {
      particleAgeTable[i++] = int32_t(scaled);
      continue;
    }
    p = particles[--live];
    ++expired;
  }
  m_liveCount = live;
  // Counting the dead lowers emit's target along with the live count, so a death does not by
  // itself call for a replacement; new particles come from the passing of time.
  m_deadCount += expired;
}

// One loop over the particles replaces the controllers' separate ones; the flags are template
// arguments so that the loop carries no test for them. The caller must have checked that the
// tables in use share one sample count.
template <bool ROTATING, bool OSCILLATING>
void eParticleSet::applyControllers(const ControllerPasses c) {
  const eParticle* particles = m_particles.data();
  ePoint4* colours = this->colours();
  ePoint4* rotations = this->rotations();
  ePoint4* positions = this->positions();
  const int32_t samples = c.position.count;
  const bool repeated = c.colour.repeatCount != 1;
  const int n = m_liveCount;
  // One sample count: the lookups of an age share their integer part, and without repeats the colour's too.
  const auto at = [samples](int32_t age, float scale) { return eCurveLookup::at(samples, age, scale); };
  for (int i = 0; i < n; ++i) {
    const eParticle& p = particles[i];
    const int32_t a = particleAgeTable[i];
    const eCurveLookup colourAt =
        repeated ? at(c.colour.age(a), eColorCtrl::FRACTION_SCALE) : at(a, eColorCtrl::FRACTION_SCALE);
    store4(&colours[i], c.colour.colour(colourAt));
    if (ROTATING) c.rotation.turn(rotations[i], p, at(a, eRotCtrl::FRACTION_SCALE));
    Float4 o = c.position.position(p, at(a, ePosCtrl::FRACTION_SCALE));
    if (OSCILLATING) o += c.oscillation.wobble(p, at(a, eOscilationCtrl::FRACTION_SCALE));
    store4(&positions[i], o);
  }
}

void eParticleSet::animate(const eTimeBlock& block) {
  eParticleEmiter* source = emitter();
  if (!source || !source->hasAdvanced()) return;
  const ControllerPasses c = {m_colorCtrl->pass(block), m_rotating ? m_rotCtrl->pass() : eRotCtrl::Pass{},
                              m_posCtrl->pass(block), m_oscillating ? m_oscCtrl->pass() : eOscilationCtrl::Pass{}};
  // The controllers in one loop when each one applied has its tables, all of one sample count.
  const int32_t n = c.position.count;
  const bool together = c.position.table && c.colour.table && c.colour.count == n &&
                        (!m_rotating || (c.rotation.table && c.rotation.count == n)) &&
                        (!m_oscillating || (c.oscillation.table && c.oscillation.count == n));
  age(block.time);
  if (together) {
    if (m_rotating)
      m_oscillating ? applyControllers<true, true>(c) : applyControllers<true, false>(c);
    else
      m_oscillating ? applyControllers<false, true>(c) : applyControllers<false, false>(c);
  } else {
    m_colorCtrl->apply(colours(), m_particles.data(), block, m_liveCount);
    if (m_rotating) m_rotCtrl->apply(rotations(), m_particles.data(), block, m_liveCount);
    m_posCtrl->apply(positions(), m_particles.data(), block, m_liveCount);
    if (m_oscillating) m_oscCtrl->apply(positions(), m_particles.data(), block, m_liveCount);
  }
  if (!m_rotating && !m_rotationsReset) {
    resetRotations();
    m_rotationsReset = 1;
  }
  buildQuads(m_liveCount);
}

void eParticleSet::innerDraw(eDrawContext& ctx) {
  if (!(renderSwitches & RENDER_SWITCH_PARTICLE_SETS)) return;
  eParticleEmiter* source = emitter();
  // Animates once per frame, however often the set is drawn in it.
  if (m_liveCount > 0 && ctx.frameNumber != m_lastDrawnFrame && source) {
    m_lastDrawnFrame = ctx.frameNumber;
    m_block = source->getGlobalCtrl().block();
    animate(m_block);
    ++ctx.stats.animatedParticleSets;
  }
  // Quads hold one instance's matrix, so each instance needs its own build even when the animation
  // was skipped.
  if (activeInstanceMatrix) buildQuads(m_liveCount);
  eParticleGeometry::innerDraw(ctx);
}

// Empties the set and, for a continuous one, can run the emitter's clock ahead so that the effect
// starts already filled. The clock stays where the prewarm left it.
void eParticleSet::restartSet(int prewarm) {
  m_liveCount = 0;
  m_emittedTotal = 0;
  m_deadCount = 0;
  m_finished = 0;
  resize(m_maximum);
  eParticleEmiter* source = emitter();
  if (!m_continuous || !prewarm || !source) return;
  eGlobalCtrl& global = source->getGlobalCtrl();
  global.rewind();
  if (source->isInitiallyStopped()) return;
  if (!source->takePlacement(getParentTransform())) return;
  // A period of 100 gives 100 steps and one of 1000 gives 225, which bounds the work of a restart.
  const int steps = std::min(truncToCount(global.period, MAX_PREWARM_STEPS), MAX_PREWARM_STEPS);
  for (int i = 0; i < steps; ++i) {
    global.scale = source->scale();
    global.advance(PREWARM_STEP);
    // Ageing comes first so that emit reckons with this step's deaths and freed records.
    age(global.block().time);
    emit(global.block());
  }
}

void eParticleSet::start(float emitterTime) {
  m_finished = 0;
  // Counts all particles due up to now as dead, so that the set does not release them in one
  // burst. With rate 10 and time 30 this is 300, and at time 30.5 the target is 5. The halved
  // limit leaves room for age to add to the count.
  m_deadCount = truncToCount(m_rate * emitterTime, INT32_MAX / 2);
}

int eParticleSet::setMaterial(eMaterial* material) {
  const int r = eGeometry::setMaterial(material);
  m_colorCtrl->additive = material && material->blendMode() == eMaterial::TM_ADDITIVE ? 1 : 0;
  return r;
}

void eParticleSet::createDisplayLists() {
  if (m_rotCtrl) resetRotations();
}

// The tables depend on m_life and the switches, so bake again when either changes. Without a table
// for an applied controller, animate falls back to the separate passes.
void eParticleSet::bakeControllers() {
  m_colorCtrl->bake(m_life);
  m_posCtrl->bake(m_life);
  if (m_rotating) m_rotCtrl->bake(m_life);
  if (m_oscillating) m_oscCtrl->bake(m_life);
}

void eParticleSet::useUnmipmappedTexture() {
  eMaterial* mat = material();
  eTexture* layer = mat && mat->layerCount() > 0 ? mat->layer(0) : nullptr;
  if (!layer) return;
  layer->setFlags(layer->flags() | eTexture::NO_MIPMAPS);
  if (layer->bitmap()) layer->bitmap()->setNoMipmaps(true);
}

// Archives all records, dead ones included, as 15 four-byte values each; the field order is the
// file format.
void eParticleSet::serializeRecords(Archive& ar) {
  int32_t n = m_particles.count();
  ar.serializeCount(n, 15 * 4);
  if (ar.isLoading()) {
    m_particles.freeStorage();
    m_particles.setCapacity(n);
    for (int i = 0; i < n; ++i) m_particles.append(eParticle{});
  }
  for (eParticle& p : m_particles) {
    ar.serializeFloat(p.birth);
    ar.serializeFloat(p.life);
    ar.serializeUInt(p.reserved1);
    ar.serializeFloat(p.sizeFactor);
    ar.serializeFloat(p.speedFactor);
    ar.serializeFloat(p.turnFactor);
    ar.serializeFloat(p.position.x);
    ar.serializeFloat(p.position.y);
    ar.serializeFloat(p.position.z);
    ar.serializeFloat(p.direction.x);
    ar.serializeFloat(p.direction.y);
    ar.serializeFloat(p.direction.z);
    ar.serializeInt(p.rotationPhase);
    ar.serializeUInt(p.reserved2);
    ar.serializeUInt(p.reserved3);
  }
}

void eParticleSet::serialize(Archive& ar) {
  eGeometry::serialize(ar);
  useUnmipmappedTexture();
  serializeRecords(ar);
  ar.serializeFloat(m_reservedFloats[0]);
  ar.serializeFloat(m_reservedFloats[1]);
  ar.serializeRef(m_oscCtrl);
  ar.serializeByte(m_oscillating);
  ar.serializeRef(m_posCtrl);
  ar.serializeRef(m_rotCtrl);
  ar.serializeRef(m_colorCtrl);
  ar.serializeFloat(m_rate);
  ar.serializeInt(m_liveCount);
  ar.serializeInt(m_maximum);
  ar.serializeInt(m_deadCount);
  ar.serializeInt(m_emittedTotal);
  if (ar.isLoading() && lowQualityEffects && m_maximum > LOW_QUALITY_MIN_MAXIMUM) {
    const bool large = m_maximum > LOW_QUALITY_LARGE_MAXIMUM;
    // Rate and maximum shrink together, so a quartered set with rate 40 and maximum 400 goes to 10
    // and 100 and fills up in the same time.
    m_rate *= large ? 0.25f : 0.5f;
    m_maximum = int32_t(float(m_maximum) * (large ? 0.25f : 0.5f));
    m_liveCount = std::min(m_liveCount, m_maximum);
  }
  ar.serializeFloat(m_life);
  if (ar.isLoading()) {
    // Needs m_life, read just above: about life times rate particles can be alive together, so
    // life 50 at rate 2 caps the maximum at 100.
    m_maximum = std::min(m_maximum, truncToCount(m_life * m_rate, INT32_MAX));
    if (m_maximum > MAX_PARTICLES)
      printf("WARNING: particle set '%s': maximum %d above %d particles, clamped.\n", name().c_str(), m_maximum,
             MAX_PARTICLES);
    m_maximum = std::clamp(m_maximum, 0, MAX_PARTICLES);
    m_liveCount = std::clamp(m_liveCount, 0, std::min(m_maximum, m_particles.count()));
  }
  ar.serializeFloat(m_lifeSpread);
  ar.serializeFloat(m_sizeSpread);
  ar.serializeFloat(m_speedSpread);
  ar.serializeFloat(m_rotationSpread);
  ar.serializeByte(m_continuous);
  ar.serializeByte(m_rotating);
  ar.serializeByte(m_reservedBytes[0]);
  for (uint32_t& w : m_reservedWords) ar.serializeUInt(w);
  for (int i = 1; i < 4; ++i) ar.serializeByte(m_reservedBytes[i]);
  ar.serializeInt(m_reservedInt);
  if (ar.isLoading()) {
    // An archive may hold null references, and bakeControllers uses the controllers without a
    // test.
    if (!m_posCtrl) m_posCtrl = new ePosCtrl;
    if (!m_rotCtrl) m_rotCtrl = new eRotCtrl;
    if (!m_colorCtrl) m_colorCtrl = new eColorCtrl;
    if (!m_oscCtrl) m_oscCtrl = new eOscilationCtrl;
    if (m_boxBound.max.x < m_boxBound.min.x) setFlags(NEVER_CULLED);
    resize(m_maximum);
    bakeControllers();
    // Makes the next draw animate, since resize has reset the arrays.
    m_lastDrawnFrame = -1;
  }
  if (name().length() == 0) setName(DEFAULT_NAME);
}
