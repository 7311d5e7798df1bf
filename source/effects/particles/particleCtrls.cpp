/*
 * Applies baked curves to particles over their life and computes the effect-wide values of the
 * current time. The per-particle controllers bake their curves with one life, merge the float
 * tables into a single four-lane table and look it up by each particle's entry in the shared age
 * table, which has to be filled before an apply. The oscillation adds to positions that are
 * already in the output, so it comes after the position controller. The global controller advances
 * its own clock and leaves speed, size and alpha in a time block that the other controllers read.
 */
#include "effects/particles/particleCtrls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "effects/particles/Float4.h"
#include "engine/render/DrawContext.h"

E_IMPLEMENT_TABLE_CLASS(ePosCtrl, ePosCtrl, nullptr)
E_IMPLEMENT_TABLE_CLASS(eColorCtrl, eColorCtrl, nullptr)
E_IMPLEMENT_TABLE_CLASS(eRotCtrl, eRotCtrl, nullptr)
E_IMPLEMENT_TABLE_CLASS(eOscilationCtrl, eOscilationCtrl, nullptr)
E_IMPLEMENT_TABLE_CLASS(eGlobalCtrl, eGlobalCtrl, nullptr)

int32_t particleAgeTable[PARTICLE_AGE_TABLE_SIZE];
float angle16SineTable[ANGLE16_HALF];

void initAngle16SineTable() {
  static bool s_done = false;
  // Lets static initialisers elsewhere call this early: the first call fills the table and later
  // ones return at once.
  if (s_done) return;
  s_done = true;
  for (int i = 0; i <= ANGLE16_QUARTER; ++i)
    angle16SineTable[i] = float(std::sin(double(i) * 2 * M_PI / ANGLE16_STEPS));
  // The second quarter mirrors the first, since sin(pi - a) = sin(a), so the entry just past the
  // quarter copies the one just before it. The first loop must therefore be complete.
  for (int i = ANGLE16_QUARTER + 1; i < ANGLE16_HALF; ++i) angle16SineTable[i] = angle16SineTable[ANGLE16_HALF - i];
}

namespace {
// The comma expression runs the fill during static initialisation, so that code started later
// finds the sines in place.
const bool s_sinesReady = (initAngle16SineTable(), true);

// One lane of an interleaved table: a curve's float table read with a stride, or nothing (the lane stays 0).
struct Lane {
  const float* values;
  int stride;
  // Counts entries, padding included, and not floats; the index is limited by it before it is
  // multiplied by the stride.
  int size;
};
Lane lane(const eLinearCtrl& c) { return {c.floatTable(), 1, c.floatTableSize()}; }
Lane colourLane(const e3fCtrl& c, int component) {
  // Needs a baked float table, as the pointer is dereferenced here; eColorCtrl::pass checks that
  // first. The stride steps over a whole point, so component 1 reads y of each entry.
  return {&c.floatTable()->x + component, int(sizeof(ePoint4) / sizeof(float)), c.floatTableSize()};
}
constexpr Lane NO_LANE = {nullptr, 0, 0};

// size entries; a lane with fewer entries repeats its last one.
const ePoint4* interleave(eInterleavedSamples& cache, const uint64_t (&stamps)[4], const Lane (&lanes)[4], int size) {
  // Unchanged stamps mean unchanged curves, so the merge runs once per bake, load or copy and not
  // per call. The returned pointer stays good until this cache is rebuilt.
  if (std::equal(stamps, stamps + 4, cache.stamps)) return cache.samples.data();
  cache.samples.assign(size_t(size), ePoint4{0, 0, 0, 0});
  for (int j = 0; j < size; ++j) {
    float entry[4] = {};
    // With a lane of 4 entries, entry 7 reads index 3. Lanes without values keep the zero from the
    // initialiser.
    for (int k = 0; k < 4; ++k)
      if (lanes[k].values) entry[k] = lanes[k].values[size_t(std::min(j, lanes[k].size - 1) * lanes[k].stride)];
    // Lane k ends up as the k-th float of the point, so one load fetches all four curves of a
    // sample.
    std::memcpy(&cache.samples[size_t(j)], entry, sizeof(entry));
  }
  std::copy(stamps, stamps + 4, cache.stamps);
  return cache.samples.data();
}

void setPerParticleRanges(eLinearCtrl& c, float low, float high, float step) {
  // Per-particle curves run over the fraction of a life, 0 to 1, whatever its length.
  c.setTimeRange(0, 1, 1);
  c.setValueRange(low, high, step);
}

void setGlobalRanges(eLinearCtrl& c, float high, float step) {
  c.setTimeRange(0, 100, 100);
  c.setValueRange(0, high, step);
}
}  // namespace

// ---- ePosCtrl ----

ePosCtrl::ePosCtrl() {
  setPerParticleRanges(speed, -1024, 1024, 128);
  setPerParticleRanges(rise, -1024, 1024, 128);
  setPerParticleRanges(size, 0, 1024, 200);
}

void ePosCtrl::serialize(Archive& ar) {
  speed.serialize(ar);
  rise.serialize(ar);
  // Older archives hold one more curve between rise and size. It has to be read through, or size
  // would start at the wrong place in the stream.
  if (ar.isLoading() && ar.version() < VERSION_THREE_CURVES) {
    eLinearCtrl discarded;
    discarded.serialize(ar);
  }
  size.serialize(ar);
}

void ePosCtrl::bake(float life) {
  // Speed and rise are baked as integrals, so a lookup gives the distance covered so far without
  // stepping through earlier frames; size is used as it stands. One life for all three gives equal
  // sample counts, so a single index fits every lane.
  speed.bake(life, 1, 0);
  rise.bake(life, 1, 0);
  size.bake(life, 0, 0);
}

ePosCtrl::Pass ePosCtrl::pass(const eTimeBlock& block) const {
  const ePoint4* table = nullptr;
  // A curve that was never baked, or was loaded without samples, has no float table; the pass then
  // carries null and apply leaves the output untouched.
  if (speed.floatTable() && rise.floatTable() && size.floatTable())
    table = interleave(m_samples, {speed.tableStamp(), rise.tableStamp(), size.tableStamp(), 0},
                       {lane(speed), lane(rise), lane(size), NO_LANE}, speed.floatTableSize());
  return {table, speed.bakedCount(), block.speed, block.size};
}

void ePosCtrl::apply(ePoint4* out, const eParticle* particles, const eTimeBlock& block, int n) const {
  const Pass pass = this->pass(block);
  if (!pass.table) return;
  // Entry i of the age table must belong to particles[i], and n must not exceed the table's size.
  for (int i = 0; i < n; ++i)
    store4(&out[i], pass.position(particles[i], eCurveLookup::at(pass.count, particleAgeTable[i], FRACTION_SCALE)));
}

// ---- eColorCtrl ----

void eColorCtrl::serialize(Archive& ar) {
  alpha.serialize(ar);
  colour.serialize(ar);
  ar.serializeInt(repeatCount);
  for (uint32_t& w : reserved) ar.serializeUInt(w);
  ar.serializeByte(additive);
}

void eColorCtrl::bake(float life) {
  alpha.bake(life, 0, 0);
  colour.bake(life, 0);
}

eColorCtrl::Pass eColorCtrl::pass(const eTimeBlock& block) const {
  const ePoint4* table = nullptr;
  if (colour.floatTable() && alpha.floatTable()) {
    const uint64_t c = colour.tableStamp();
    // The three colour lanes come from one table and so repeat its stamp; alpha has its own, and a
    // new bake of either curve rebuilds the merge.
    table = interleave(m_samples, {c, c, c, alpha.tableStamp()},
                       {colourLane(colour, 0), colourLane(colour, 1), colourLane(colour, 2), lane(alpha)},
                       colour.floatTableSize());
  }
  // The block's alpha sits in the fourth component, in line with the alpha lane.
  return {table, colour.bakedCount(), uint32_t(repeatCount), Float4{1, 1, 1, block.alpha}};
}

void eColorCtrl::apply(ePoint4* out, const eParticle*, const eTimeBlock& block, int n) const {
  const Pass pass = this->pass(block);
  if (!pass.table) return;
  for (int i = 0; i < n; ++i)
    store4(&out[i], pass.colour(eCurveLookup::at(pass.count, pass.age(particleAgeTable[i]), FRACTION_SCALE)));
}

// ---- eRotCtrl ----

eRotCtrl::eRotCtrl() { setPerParticleRanges(turn, -1024, 1024, 64); }

void eRotCtrl::serialize(Archive& ar) {
  turn.serialize(ar);
  // Loading the curve also overwrites its ranges, so the fixed ones are set again.
  if (ar.isLoading()) setPerParticleRanges(turn, -1024, 1024, 64);
}

// Integrated, so the table holds the angle turned since birth and not the rate.
void eRotCtrl::bake(float life) { turn.bake(life, 1, 0); }

void eRotCtrl::apply(ePoint4* out, const eParticle* particles, const eTimeBlock&, int n) const {
  const Pass pass = this->pass();
  if (!pass.table) return;
  for (int i = 0; i < n; ++i)
    pass.turn(out[i], particles[i], eCurveLookup::at(pass.count, particleAgeTable[i], FRACTION_SCALE));
}

// ---- eOscilationCtrl ----

eOscilationCtrl::eOscilationCtrl() {
  for (eLinearCtrl* c : {&amplitudeX, &amplitudeY, &frequencyX, &frequencyY}) setPerParticleRanges(*c, -1024, 1024, 128);
}

void eOscilationCtrl::serialize(Archive& ar) {
  for (eLinearCtrl* c : {&amplitudeX, &amplitudeY, &frequencyX, &frequencyY}) {
    c->serialize(ar);
    if (ar.isLoading()) setPerParticleRanges(*c, -1024, 1024, 128);
  }
}

void eOscilationCtrl::bake(float life) {
  amplitudeX.bake(life, 0, 0);
  amplitudeY.bake(life, 0, 0);
  // The frequencies are integrated into a phase, which keeps the wobble continuous while the
  // frequency changes: a constant 2 has reached 1 at half the life. Amplitudes are sampled
  // directly.
  frequencyX.bake(life, 1, 0);
  frequencyY.bake(life, 1, 0);
}

eOscilationCtrl::Pass eOscilationCtrl::pass() const {
  for (const eLinearCtrl* c : {&amplitudeX, &amplitudeY, &frequencyX, &frequencyY})
    if (!c->floatTable()) return {nullptr, 0};
  return {interleave(m_samples,
                     {amplitudeX.tableStamp(), amplitudeY.tableStamp(), frequencyX.tableStamp(), frequencyY.tableStamp()},
                     {lane(amplitudeX), lane(amplitudeY), lane(frequencyX), lane(frequencyY)}, frequencyX.floatTableSize()),
          frequencyX.bakedCount()};
}

void eOscilationCtrl::apply(ePoint4* out, const eParticle* particles, const eTimeBlock&, int n) const {
  const Pass pass = this->pass();
  if (!pass.table) return;
  for (int i = 0; i < n; ++i)
    store4(&out[i], load4(&out[i]) + pass.wobble(particles[i], eCurveLookup::at(pass.count, particleAgeTable[i], FRACTION_SCALE)));
}

// ---- eGlobalCtrl ----

eGlobalCtrl::eGlobalCtrl() {
  setGlobalRanges(curveA, 1, 1);
  setGlobalRanges(alphaCurve, 1, 1);
  setGlobalRanges(sizeCurve, 2, 2);
  setGlobalRanges(speedCurve, 2, 2);
  // Two keys of value 1 make each curve neutral, so that the multipliers alone set the result
  // until a curve is edited.
  for (eLinearCtrl* c : {&curveA, &alphaCurve, &sizeCurve, &speedCurve}) {
    c->addKey(0, 1);
    c->addKey(period, 1);
  }
}

eGlobalCtrl::eGlobalCtrl(const eGlobalCtrl& o) : eRefCounter(o) { *this = o; }

eGlobalCtrl& eGlobalCtrl::operator=(const eGlobalCtrl& o) {
  time = o.time;
  curveA = o.curveA;
  alphaCurve = o.alphaCurve;
  sizeCurve = o.sizeCurve;
  speedCurve = o.speedCurve;
  period = o.period;
  loop = o.loop;
  timeBlock = o.timeBlock;
  curveAMultiplier = o.curveAMultiplier;
  sizeMultiplier = o.sizeMultiplier;
  alphaMultiplier = o.alphaMultiplier;
  speedMultiplier = o.speedMultiplier;
  scale = o.scale;
  finished = o.finished;
  return *this;
}

void eGlobalCtrl::advance(float dt) {
  timeBlock.loop = loop;
  time += dt;
  timeBlock.time = time;
  timeBlock.step = dt;
  timeBlock.period = period;
  // A run without looping is marked finished once its time reaches the period, but the values
  // below are still computed. This function does not clear the mark.
  if (period <= time && loop == 0) finished = 1;
  // Wraps the time into one period: with period 100, time 250 gives phase 50 and time 100 gives 0.
  // The period must not be zero, for which fmod yields NaN.
  const float phase = std::fmod(time, period);
  const eDrawContext* ctx = eDrawContext::global();
  timeBlock.size = sizeCurve.evaluate(phase) * sizeMultiplier * scale;
  // Without a draw context the global alpha counts as 1.
  timeBlock.alpha = alphaCurve.evaluate(phase) * alphaMultiplier * (ctx ? ctx->globalAlpha : 1.0f);
  timeBlock.curveA = curveA.evaluate(phase) * curveAMultiplier;
  // Uses the size computed above, so the order matters: a larger effect also moves faster. Curve
  // value 1, multiplier 3 and size 2 give 6.
  timeBlock.speed = speedCurve.evaluate(phase) * speedMultiplier * timeBlock.size;
}

void eGlobalCtrl::setPeriod(float p) {
  period = p;
  for (eLinearCtrl* c : {&curveA, &alphaCurve, &sizeCurve, &speedCurve}) {
    c->setTimeRange(0, p, 100);
    // The last key follows the end of the period while the others keep their times; a curve with a
    // single key has no end key to move.
    if (c->keyCount() > 1) c->setKeyTime(c->keyCount() - 1, p);
  }
}

void eGlobalCtrl::serialize(Archive& ar) {
  ar.serializeFloat(time);
  curveA.serialize(ar);
  alphaCurve.serialize(ar);
  sizeCurve.serialize(ar);
  speedCurve.serialize(ar);
  ar.serializeFloat(period);
  ar.serializeByte(loop);
  ar.serializeFloat(timeBlock.time);
  ar.serializeFloat(timeBlock.step);
  ar.serializeFloat(timeBlock.period);
  ar.serializeFloat(timeBlock.curveA);
  ar.serializeFloat(timeBlock.size);
  ar.serializeFloat(timeBlock.alpha);
  ar.serializeFloat(timeBlock.speed);
  ar.serializeByte(timeBlock.loop);
  // The stored block time is read to keep the stream in step, then dropped; the next advance sets
  // it from the controller's own time.
  if (ar.isLoading()) timeBlock.time = 0;
  ar.serializeFloat(curveAMultiplier);
  ar.serializeFloat(sizeMultiplier);
  ar.serializeFloat(alphaMultiplier);
  ar.serializeFloat(speedMultiplier);
  // Comes after the curves and the period have been read, because it changes the curves' time
  // ranges and last keys.
  setPeriod(period);
  // The archived multiplier is consumed so that the fields after it line up, then replaced by 1.
  // The scale is not archived at all. Both resets run on saving as well as on loading.
  alphaMultiplier = 1;
  scale = 1;
}
