// The controllers' table-driven passes against the plain per-particle formulas they replace: separate tables, the
// quarter-turn sine table, the range-tested truncation, one pass per controller. Results must match bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "ParticlesTestUtil.h"

namespace {
namespace plain {
// Angles count 65536 to a turn, so a quarter is 16384. It is a power of two, which lets sine()
// split an angle with bit masks.
constexpr int QUARTER = 16384;

// Holds QUARTER + 1 entries, because the mirrored index QUARTER - i reaches QUARTER itself when i
// is 0.
const float* quarterSines() {
  static std::vector<float> table = [] {
    std::vector<float> t(QUARTER + 1);
    for (int i = 0; i <= QUARTER; ++i) t[size_t(i)] = float(std::sin(double(i) * 2 * M_PI / 65536));
    return t;
  }();
  return table.data();
}

// Bit 14 of the angle mirrors the index and bit 15 flips the sign; higher bits drop out, so whole
// turns do not matter. For -16384 the index part is 0 and both bits are set: entry 16384 holds 1
// and the result is -1.
float sine(int32_t a) {
  const uint32_t u = uint32_t(a);
  const uint32_t i = u & (QUARTER - 1);
  const float v = quarterSines()[(u & QUARTER) ? QUARTER - i : i];
  return (u & (2 * QUARTER)) ? -v : v;
}
// The quarter is added as unsigned, so an angle near the top of the range wraps instead of
// overflowing.
float cosine(int32_t a) { return sine(int32_t(uint32_t(a) + QUARTER)); }
// Converting a float outside the int32 range is undefined in C++, so such values give 0. NaN fails
// both comparisons and gives 0 as well.
int32_t trunc32(float v) { return v > -2147483648.0f && v < 2147483648.0f ? int32_t(v) : 0; }

// A sample index and the fraction towards the next sample. lerp() reads t[h + 1], so a table needs
// at least one entry after its last sample.
struct Lookup {
  int32_t h;
  float f;
  float lerp(const float* t) const { return (1 - f) * t[h] + f * t[h + 1]; }
};
// The product is 16.16 fixed point: 4 samples at age 24576 give 98304, so h is 1 and the remainder
// 32768 gives a fraction of 0.5 with a scale of 1/65536. Ages stay below 0xFFFF, which keeps h
// below n. Callers pass either 1/65535 or 1/65536, and swapping them changes the low bits of the
// result.
Lookup lookup(int32_t n, int32_t age, float scale) {
  const int32_t p = n * age;
  return {p >> 16, float(p & 0xFFFF) * scale};
}

// The expected state of a set. The test fills the three output arrays from the set before
// animating, so entries that no pass writes, such as the rotations of a set that does not rotate,
// still compare equal.
struct Frame {
  std::vector<eParticle> particles;
  int live = 0, expired = 0;
  std::vector<int32_t> ages;
  std::vector<ePoint4> colours, rotations, positions;
};

// Removes expired particles by moving the last live one into their slot. The index stays put after
// a removal, so the moved particle is tested too, and an age is pushed only for a survivor, which
// keeps ages[i] paired with particles[i].
void age(Frame& f, float time) {
  for (int i = 0; i < f.live;) {
    eParticle& p = f.particles[size_t(i)];
    p.age = time - p.birth;
    // Age as a fraction of life in 1/65535 steps: age 3 of life 4 gives 49151. A negative age, an
    // age past the life and the NaN of 0 / 0 all fail the range test and become 0xFFFF, which
    // means expired.
    const float scaled = p.age * 65535 / p.life;
    const uint32_t a = scaled >= 0 && scaled < 65535.0f ? uint32_t(scaled) : 0xFFFF;
    if (a < 0xFFFF) {
      f.ages.push_back(int32_t(a));
      ++i;
      continue;
    }
    p = f.particles[size_t(f.live - 1)];
    --f.live;
    ++f.expired;
  }
}

// Ageing comes first because it reorders and shrinks the live range that the loop walks. The
// grouping of the float operations is part of the expected result: an equivalent formula may round
// differently and fail the bit comparison.
void animate(Frame& f, const eParticleSet& set, const eTimeBlock& b) {
  age(f, b.time);
  const ePosCtrl& pos = *set.posCtrl();
  const eColorCtrl& col = *set.colorCtrl();
  const eRotCtrl& rot = *set.rotCtrl();
  const eOscilationCtrl& osc = *set.oscilationCtrl();
  for (int i = 0; i < f.live; ++i) {
    const eParticle& p = f.particles[size_t(i)];
    const int32_t a = f.ages[size_t(i)];

    // Repeats the colour curve within one life: with a count of 2, age 40000 becomes 80000 - 65536
    // = 14464. The alpha uses the same lookup, so it repeats too and needs a table as long as the
    // colour's.
    const int32_t ca = int32_t((uint32_t(a) * uint32_t(col.repeatCount)) & 0xFFFF);
    const Lookup lc = lookup(col.colour.bakedCount(), ca, 1.0f / 65536.0f);
    const ePoint4& c0 = col.colour.floatTable()[lc.h];
    const ePoint4& c1 = col.colour.floatTable()[lc.h + 1];
    const float g = 1 - lc.f;
    f.colours[size_t(i)] = {g * c0.x + lc.f * c1.x, g * c0.y + lc.f * c1.y, g * c0.z + lc.f * c1.z,
                            lc.lerp(col.alpha.floatTable()) * b.alpha};

    if (set.isRotating()) {
      const float v = lookup(rot.turn.bakedCount(), a, 1.0f / 65535.0f).lerp(rot.turn.floatTable());
      // The subtraction is unsigned so that it wraps, and an angle beyond the int32 range counts
      // as 0. The doubling below makes 32768 steps of k one full turn.
      const uint32_t k = uint32_t(p.rotationPhase) - uint32_t(trunc32(v * p.turnFactor * p.age * -182.04444f));
      f.rotations[size_t(i)].z = sine(int32_t(2 * k));
      f.rotations[size_t(i)].w = cosine(int32_t(2 * k));
    }

    // One lookup, sized by the speed table, serves speed, rise and size, so the three must be
    // baked to the same length.
    const Lookup lp = lookup(pos.speed.bakedCount(), a, 1.0f / 65535.0f);
    const float t = p.speedFactor * b.speed * p.life * lp.lerp(pos.speed.floatTable());
    ePoint4& o = f.positions[size_t(i)];
    o.x = p.position.x + t * p.direction.x;
    o.y = p.position.y + t * p.direction.y;
    // The rise moves z alone and is scaled by the life and the block's size, not by the block's
    // speed or the particle's speed factor.
    o.z = p.position.z + t * p.direction.z + lp.lerp(pos.rise.floatTable()) * p.life * b.size;
    o.w = lp.lerp(pos.size.floatTable()) * p.sizeFactor * b.size;

    // Added on top of the finished position, so it must follow the block above. All four curves
    // share the lookup of frequencyX.
    if (set.isOscillating()) {
      const Lookup lo = lookup(osc.frequencyX.bakedCount(), a, 1.0f / 65536.0f);
      o.x += lo.lerp(osc.amplitudeX.floatTable()) *
             sine(trunc32(lo.lerp(osc.frequencyX.floatTable()) * p.life * 182.04444f));
      o.y += lo.lerp(osc.amplitudeY.floatTable()) *
             cosine(trunc32(lo.lerp(osc.frequencyY.floatTable()) * p.life * 182.04444f));
    }
  }
}
}  // namespace plain

// Compares bytes rather than values: 0 and -0 differ, and a NaN equals a NaN with the same bits.
bool sameBits(const ePoint4& a, const ePoint4& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// A fixed seed repeats a run, but the standard leaves the distributions' algorithms open, so
// another standard library may draw other values. Adding or moving a draw changes all later ones.
struct Random {
  std::mt19937 engine;
  explicit Random(uint32_t seed) : engine(seed) {}
  float uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(engine); }
  int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine); }
  bool chance(double p) { return std::bernoulli_distribution(p)(engine); }
};

// Keys at 0 and 1 are always present, with up to four evenly spaced between them; three inner keys
// lie at 0.25, 0.5 and 0.75.
void randomCurve(Random& r, eLinearCtrl& c, float range) {
  c.clearKeys();
  const int inner = r.integer(0, 4);
  c.addKey(0, r.uniform(-range, range));
  for (int k = 0; k < inner; ++k) c.addKey(float(k + 1) / float(inner + 1), r.uniform(-range, range));
  c.addKey(1, r.uniform(-range, range));
}

// Gives two, three or five keys. The curve is replaced by a new one rather than having its keys
// cleared.
void randomColourCurve(Random& r, e3fCtrl& c) {
  c = e3fCtrl();
  const int inner = r.integer(0, 3) == 3 ? 3 : r.integer(0, 1);
  for (int k = 0; k <= inner + 1; ++k)
    c.addKey(float(k) / float(inner + 1), r.uniform(0, 1), r.uniform(0, 1), r.uniform(0, 1));
}

// Changes keys only. The passes read baked tables, so bakeControllers() must follow before the set
// is animated.
void randomCurves(Random& r, eParticleSet& set) {
  randomCurve(r, set.posCtrl()->speed, 20);
  randomCurve(r, set.posCtrl()->rise, 5);
  randomCurve(r, set.posCtrl()->size, 8);
  randomCurve(r, set.colorCtrl()->alpha, 1);
  randomColourCurve(r, set.colorCtrl()->colour);
  randomCurve(r, set.rotCtrl()->turn, 400);
  eOscilationCtrl& osc = *set.oscilationCtrl();
  randomCurve(r, osc.amplitudeX, 10);
  randomCurve(r, osc.amplitudeY, 10);
  // Large frequencies carry the angles past the 32-bit range.
  const float range = r.chance(0.2) ? 3e7f : 720;
  randomCurve(r, osc.frequencyX, range);
  randomCurve(r, osc.frequencyY, range);
}

// Live particles of every kind: most alive, some expired or born in the future, some turning fast enough to leave
// the 32-bit range, some with a zero life.
eParticle randomParticle(Random& r, float time, float life) {
  eParticle p{};
  p.position = {r.uniform(-100, 100), r.uniform(-100, 100), r.uniform(-100, 100)};
  p.direction = {r.uniform(-1, 1), r.uniform(-1, 1), r.uniform(-1, 1)};
  p.life = r.chance(0.01) ? 0 : life * r.uniform(0.3f, 1);
  // The factor reaches 5% past both ends of the life, which gives births in the future and expired
  // particles. With a zero life the birth equals the time, so the age fraction is 0 / 0.
  p.birth = time - p.life * r.uniform(-0.05f, 1.05f);
  p.sizeFactor = r.uniform(0.5f, 1.5f);
  p.speedFactor = r.uniform(0.5f, 1.5f);
  p.turnFactor = r.chance(0.05) ? r.uniform(1e6f, 1e9f) : r.uniform(-2, 2);
  p.rotationPhase = r.integer(0, eParticleSet::ROTATION_PHASE_RANGE);
  return p;
}
}  // namespace

TEST(ControllerPasses, SinesAndTruncatedAnglesMatchTheQuarterTurnTable) {
  initAngle16SineTable();
  Random r(11);
  for (int64_t a = 0; a < 65536; ++a) {
    // Random upper bits check that whole turns leave the result unchanged.
    const int32_t high = int32_t(uint32_t(r.integer(0, 65535)) << 16);
    for (int32_t angle : {int32_t(a), int32_t(uint32_t(a) | uint32_t(high))}) {
      ASSERT_TRUE(sameBits(sine16(angle), plain::sine(angle))) << angle;
      ASSERT_TRUE(sameBits(cosine16(angle), plain::cosine(angle))) << angle;
    }
  }
  // 2147483648 is the first float above the int32 range and -2147483904 the first one below it.
  const float special[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 2147483648.0f, -2147483904.0f, 3e9f, -0.0f};
  std::vector<float> values(std::begin(special), std::end(special));
  for (int i = 0; i < 20000; ++i) values.push_back(r.uniform(-1, 1) * std::pow(10.0f, r.uniform(-3, 12)));
  for (float v : values) {
    // The truncated angles are compared through their sines, because only their low 16 bits have
    // an effect.
    EXPECT_TRUE(sameBits(sine16(truncToAngle16(v)), plain::sine(plain::trunc32(v)))) << v;
    EXPECT_TRUE(sameBits(cosine16(truncToAngle16(v)), plain::cosine(plain::trunc32(v)))) << v;
  }
}

TEST(ControllerPasses, AFrameMatchesThePlainFormulasBitForBit) {
  Random r(2024);
  for (int trial = 0; trial < 48; ++trial) {
    SCOPED_TRACE(trial);
    EmitterScene scene;
    const float life = r.chance(0.1) ? r.uniform(0.2f, 1) : r.uniform(1, 300);
    // A rate of 0 keeps the emitter from adding particles of its own; the test writes them
    // directly.
    eParticleSet* set = plainSet(scene.emitter, 0, eParticleSet::MAX_PARTICLES, life);
    set->setRotating(r.chance(0.7));
    set->setOscillating(r.chance(0.7));
    set->colorCtrl()->repeatCount = r.chance(0.3) ? r.integer(2, 4) : 1;
    scene.emitter->step(0, scene.root.get());
    // A second frame after new curves checks that no table of the first one is kept.
    for (int frame = 0; frame < 2; ++frame) {
      SCOPED_TRACE(frame);
      randomCurves(r, *set);
      set->bakeControllers();
      // A turn table of another length takes the controllers one at a time.
      if (set->isRotating() && r.chance(0.25)) set->rotCtrl()->turn.bake(life + 7, 1, 0);
      const eTimeBlock block = {r.uniform(0, 1000), 1, 1000, 1, r.uniform(0.2f, 3), r.uniform(0, 1),
                                r.uniform(0.2f, 3), 1};
      plain::Frame expected;
      expected.live = r.integer(0, eParticleSet::MAX_PARTICLES);
      for (int i = 0; i < expected.live; ++i) expected.particles.push_back(randomParticle(r, block.time, life));
      for (int i = 0; i < expected.live; ++i) set->particle(i) = expected.particles[size_t(i)];
      set->setLiveCount(expected.live);
      // The dead count runs on across frames, so only its growth is compared.
      const int deadBefore = set->deadCount();
      expected.colours.assign(set->colours(), set->colours() + set->maximum());
      expected.rotations.assign(set->rotations(), set->rotations() + set->maximum());
      expected.positions.assign(set->positions(), set->positions() + set->maximum());
      plain::animate(expected, *set, block);
      set->animate(block);

      // Must stop the test on a mismatch, since the loop below indexes by this count. Comparing
      // slot by slot also checks that both sides removed particles in the same order.
      ASSERT_EQ(set->liveCount(), expected.live);
      EXPECT_EQ(set->deadCount() - deadBefore, expected.expired);
      for (int i = 0; i < expected.live; ++i) {
        ASSERT_EQ(particleAgeTable[i], expected.ages[size_t(i)]) << i;
        ASSERT_TRUE(sameBits(set->particle(i).age, expected.particles[size_t(i)].age)) << i;
        ASSERT_TRUE(sameBits(set->colours()[i], expected.colours[size_t(i)])) << i;
        ASSERT_TRUE(sameBits(set->rotations()[i], expected.rotations[size_t(i)])) << i;
        ASSERT_TRUE(sameBits(set->positions()[i], expected.positions[size_t(i)])) << i;
      }
    }
  }
}
