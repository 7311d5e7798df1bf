/*
 * Turns keyed curves into the positions, sizes, colours and rotations of a set's live particles.
 * For each step eGlobalCtrl::advance moves the emitter's clock and fills an eTimeBlock, which the
 * apply methods take along with the particles. bake must have built the tables before apply, or
 * apply leaves out untouched, and particleAgeTable must hold the ages of the same n particles.
 * ePosCtrl writes the positions and eOscilationCtrl adds to them, so ePosCtrl has to go first.
 */
#include "particle/particleCtrls.h"

#include <cmath>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "engine/render/DrawContext.h"

E_IMPLEMENT_TABLE_CLASS(ePosCtrl, ePosCtrl, nullptr)
E_IMPLEMENT_TABLE_CLASS(eColorCtrl, eColorCtrl, nullptr)
E_IMPLEMENT_TABLE_CLASS(eRotCtrl, eRotCtrl, nullptr)
E_IMPLEMENT_TABLE_CLASS(eOscilationCtrl, eOscilationCtrl, nullptr)
E_IMPLEMENT_TABLE_CLASS(eGlobalCtrl, eGlobalCtrl, nullptr)

int32_t particleAgeTable[PARTICLE_AGE_TABLE_SIZE];
float angle16SineTable[ANGLE16_QUARTER + 1];

void initAngle16SineTable() {
  static bool s_done = false;
  if (s_done) return;
  s_done = true;
  for (int i = 0; i <= ANGLE16_QUARTER; ++i)
    angle16SineTable[i] = float(std::sin(double(i) * 2 * M_PI / ANGLE16_STEPS));
}

namespace {
constexpr float INV_65535 = 1.0f / 65535.0f;
constexpr float INV_65536 = 1.0f / 65536.0f;
// Fills the sine table during static initialisation. A static initialiser elsewhere that needs
// sines has to call initAngle16SineTable itself, as the order across source files is not fixed.
const bool s_sinesReady = (initAngle16SineTable(), true);


// Sample index and fraction of a normalised age in a table of n samples.
struct Lookup {
  int32_t h;
  float f;
  float lerp(const float* t) const { return (1 - f) * t[h] + f * t[h + 1]; }
};
// Splits n * age into a sample index and a 16-bit fraction: n = 100 and age = 33000 give 3300000,
// so h = 50 and f is about 0.354. Age 65535 gives h = n - 1, and lerp then reads t[n], so a table
// needs one entry past its n samples. The product fits 32 bits for n up to 32768.
inline Lookup lookup(int32_t n, int32_t age, float scale) {
  const int32_t p = n * age;
  return {p >> 16, float(p & 0xFFFF) * scale};
}

void setPerParticleRanges(eLinearCtrl& c, float low, float high, float step) {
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
  // The extra curve of older archives is read and dropped, so that size is read from the right
  // place.
  if (ar.isLoading() && ar.version() < VERSION_THREE_CURVES) {
    eLinearCtrl discarded;
    discarded.serialize(ar);
  }
  size.serialize(ar);
}

void ePosCtrl::bake(float life) {
  speed.bake(life, 1, 0);
  rise.bake(life, 1, 0);
  size.bake(life, 0, 0);
}

void ePosCtrl::apply(ePoint4* out, const eParticle* particles, const eTimeBlock& block, int n) const {
  const float* speeds = speed.floatTable();
  const float* rises = rise.floatTable();
  const float* sizes = size.floatTable();
  if (!speeds || !rises || !sizes) return;
  // speed's sample count serves for all three tables, which therefore need the same length.
  const int32_t samples = speed.bakedCount();
  for (int i = 0; i < n; ++i) {
    const eParticle& p = particles[i];
    const Lookup l = lookup(samples, particleAgeTable[i], INV_65535);
    // block.speed already contains block.size (see advance), so the emitter's size scales the path
    // as well as the quad. The position is worked out from the start point each time and does not
    // build up over frames.
    const float t = p.speedFactor * block.speed * p.life * l.lerp(speeds);
    ePoint4& o = out[i];
    o.x = p.position.x + t * p.direction.x;
    o.y = p.position.y + t * p.direction.y;
    o.z = p.position.z + t * p.direction.z + l.lerp(rises) * p.life * block.size;
    o.w = l.lerp(sizes) * p.sizeFactor * block.size;
  }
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

void eColorCtrl::apply(ePoint4* out, const eParticle*, const eTimeBlock& block, int n) const {
  const ePoint4* colours = colour.floatTable();
  const float* alphas = alpha.floatTable();
  if (!colours || !alphas) return;
  const int32_t samples = colour.bakedCount();
  for (int i = 0; i < n; ++i) {
    // Repeats the colour run repeatCount times in a life: with 2, age 40000 becomes 80000 - 65536
    // = 14464. The unsigned product wraps without undefined behaviour.
    const int32_t age = int32_t((uint32_t(particleAgeTable[i]) * uint32_t(repeatCount)) & 0xFFFF);
    const Lookup l = lookup(samples, age, INV_65536);
    const ePoint4& c0 = colours[l.h];
    const ePoint4& c1 = colours[l.h + 1];
    const float g = 1 - l.f;
    out[i] = {g * c0.x + l.f * c1.x, g * c0.y + l.f * c1.y, g * c0.z + l.f * c1.z, l.lerp(alphas) * block.alpha};
  }
}

// ---- eRotCtrl ----

eRotCtrl::eRotCtrl() { setPerParticleRanges(turn, -1024, 1024, 64); }

void eRotCtrl::serialize(Archive& ar) {
  turn.serialize(ar);
  // The ranges are put back to the constructor's after loading, whatever the archive brought.
  if (ar.isLoading()) setPerParticleRanges(turn, -1024, 1024, 64);
}

void eRotCtrl::bake(float life) { turn.bake(life, 1, 0); }

void eRotCtrl::apply(ePoint4* out, const eParticle* particles, const eTimeBlock&, int n) const {
  const float* turns = turn.floatTable();
  if (!turns) return;
  const int32_t samples = turn.bakedCount();
  for (int i = 0; i < n; ++i) {
    const eParticle& p = particles[i];
    const float v = lookup(samples, particleAgeTable[i], INV_65535).lerp(turns);
    // Degrees become 16-bit angle units at 65536 / 360 = 182.04444; the two minus signs cancel. k
    // is then doubled, so with phase 0 a product of 45 gives about 8192, then 16384, a quarter
    // turn: z is near 1 and w near 0, the sine and cosine that eParticleGeometry::buildQuads
    // reads.
    const uint32_t k = uint32_t(p.rotationPhase) - uint32_t(truncToInt32(v * p.turnFactor * p.age * -182.04444f));
    out[i].z = sine16(int32_t(2 * k));
    out[i].w = cosine16(int32_t(2 * k));
  }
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
  frequencyX.bake(life, 1, 0);
  frequencyY.bake(life, 1, 0);
}

void eOscilationCtrl::apply(ePoint4* out, const eParticle* particles, const eTimeBlock&, int n) const {
  const float* ax = amplitudeX.floatTable();
  const float* ay = amplitudeY.floatTable();
  const float* fx = frequencyX.floatTable();
  const float* fy = frequencyY.floatTable();
  if (!ax || !ay || !fx || !fy) return;
  const int32_t samples = frequencyX.bakedCount();
  for (int i = 0; i < n; ++i) {
    const float life = particles[i].life;
    const Lookup l = lookup(samples, particleAgeTable[i], INV_65536);
    out[i].x += l.lerp(ax) * sine16(degreesToAngle16(l.lerp(fx) * life));
    out[i].y += l.lerp(ay) * cosine16(degreesToAngle16(l.lerp(fy) * life));
  }
}

// ---- eGlobalCtrl ----

eGlobalCtrl::eGlobalCtrl() {
  setGlobalRanges(curveA, 1, 1);
  setGlobalRanges(alphaCurve, 1, 1);
  setGlobalRanges(sizeCurve, 2, 2);
  setGlobalRanges(speedCurve, 2, 2);
  // Two keys of value 1 keep a new curve constant; setPeriod later moves the second one to the new
  // end.
  for (eLinearCtrl* c : {&curveA, &alphaCurve, &sizeCurve, &speedCurve}) {
    c->addKey(0, 1);
    c->addKey(period, 1);
  }
}

eGlobalCtrl::eGlobalCtrl(const eGlobalCtrl& o) : eRefCounter(o) { *this = o; }

// Copies field by field and leaves the eRefCounter base alone. A new field has to be added here,
// since the copy constructor relies on this too.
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
  if (period <= time && loop == 0) finished = 1;
  // time runs on without wrapping, the phase does not: time 2500 with period 1000 gives 500.
  // period must not be 0, for which fmod gives NaN.
  const float phase = std::fmod(time, period);
  const eDrawContext* ctx = eDrawContext::global();
  timeBlock.size = sizeCurve.evaluate(phase) * sizeMultiplier * scale;
  timeBlock.alpha = alphaCurve.evaluate(phase) * alphaMultiplier * (ctx ? ctx->globalAlpha : 1.0f);
  timeBlock.curveA = curveA.evaluate(phase) * curveAMultiplier;
  // Uses the size set above, so it has to come after it.
  timeBlock.speed = speedCurve.evaluate(phase) * speedMultiplier * timeBlock.size;
}

void eGlobalCtrl::setPeriod(float p) {
  period = p;
  for (eLinearCtrl* c : {&curveA, &alphaCurve, &sizeCurve, &speedCurve}) {
    c->setTimeRange(0, p, 100);
    // A lone key stays where it is; with more, the last is moved to the new end.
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
  if (ar.isLoading()) timeBlock.time = 0;
  ar.serializeFloat(curveAMultiplier);
  ar.serializeFloat(sizeMultiplier);
  ar.serializeFloat(alphaMultiplier);
  ar.serializeFloat(speedMultiplier);
  setPeriod(period);
  alphaMultiplier = 1;
  scale = 1;
}
