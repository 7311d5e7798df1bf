#pragma once
// The particle controllers: position, colour, rotation and oscillation of every particle over its normalised age,
// from curve tables baked per life, and the emitter's global controller with its clock and multipliers.
#include <bit>
#include <cstdint>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "core/lang/Object.h"
#include "core/math/Maths.h"
#include "effects/particles/Float4.h"
#include "effects/particles/linearCtrl.h"

// A particle record of a set, sixteen 32-bit fields.
struct eParticle {
  ePoint3 position;
  float birth;
  ePoint3 direction;
  float life;
  float age;
  uint32_t reserved1;
  float sizeFactor;
  float speedFactor;
  int32_t rotationPhase;
  float turnFactor;
  uint32_t reserved2;
  uint32_t reserved3;
};
static_assert(sizeof(eParticle) == 64);

// What the global controller hands to the sets every step.
struct eTimeBlock {
  float time = 0;
  float step = 0;
  float period = 0;
  float curveA = 0;
  float size = 0;
  float alpha = 0;
  float speed = 0;
  uint8_t loop = 0;
};

// The live particles of one set; its size bounds the live particles of every set.
constexpr int PARTICLE_AGE_TABLE_SIZE = 2048;
// Normalised ages (age * 65535 / life) of the live particles of the set in its per-frame pass.
extern int32_t particleAgeTable[PARTICLE_AGE_TABLE_SIZE];

// Sines of the engine's 16-bit angles (2 pi / 65536 a step) over half a turn; the other half is their negation.
constexpr int ANGLE16_STEPS = 65536;
constexpr int ANGLE16_QUARTER = ANGLE16_STEPS / 4;
constexpr int ANGLE16_HALF = ANGLE16_STEPS / 2;
extern float angle16SineTable[ANGLE16_HALF];
void initAngle16SineTable();

// The sine and cosine of a 16-bit angle; any 32-bit value is taken modulo a turn. The second half turn flips the
// sign bit, without a branch (random angles would mispredict it).
inline float sine16(int32_t a) {
  const uint32_t u = uint32_t(a);
  const uint32_t sign = (u & ANGLE16_HALF) << 16;
  return std::bit_cast<float>(std::bit_cast<uint32_t>(angle16SineTable[u & (ANGLE16_HALF - 1)]) ^ sign);
}
inline float cosine16(int32_t a) { return sine16(int32_t(uint32_t(a) + ANGLE16_QUARTER)); }

// A float truncated to 32 bits; values outside the range (and NaN) give 0.
inline int32_t truncToInt32(float v) { return v > -2147483648.0f && v < 2147483648.0f ? int32_t(v) : 0; }
// The same modulo a turn, without the range test where the target's truncation gives 0x80000000 outside the range.
inline int32_t truncToAngle16(float v) {
#if defined(__SSE__)
  return _mm_cvtt_ss2si(_mm_set_ss(v));
#else
  return truncToInt32(v);
#endif
}
// Degrees to 16-bit angle units, truncated.
inline int32_t degreesToAngle16(float degrees) { return truncToInt32(degrees * 182.04444f); }
inline float sineDegrees16(float degrees) { return sine16(degreesToAngle16(degrees)); }
inline float cosineDegrees16(float degrees) { return cosine16(degreesToAngle16(degrees)); }

// A normalised age's place in a table of n samples: index h and the fraction f towards sample h + 1, the 16-bit
// remainder times scale.
struct eCurveLookup {
  int32_t h;
  float f;

  static eCurveLookup at(int32_t n, int32_t age, float scale) {
    const int32_t p = n * age;
    return {p >> 16, float(p & 0xFFFF) * scale};
  }
  float lerp(const float* t) const { return (1 - f) * t[h] + f * t[h + 1]; }
  Float4 lerp(const ePoint4* t) const { return (1 - f) * load4(&t[h]) + f * load4(&t[h + 1]); }
};
// Up to four baked curves of a controller interleaved, four floats a sample, so that one lookup interpolates them
// all; refreshed whenever one of the curves' tables changes.
struct eInterleavedSamples {
  std::vector<ePoint4> samples;
  uint64_t stamps[4] = {};
};

// Each per-particle controller hands out a Pass: its tables and the time block's values read once, and the formula
// for one particle at its lookup. apply runs it over the age table; a set may run several passes in one loop.
class ePosCtrl : public eRefCounter {
  E_DECLARE_CLASS(ePosCtrl)
 public:
  // Archives before this version hold one more curve after the rise.
  static constexpr int32_t VERSION_THREE_CURVES = 59;
  // The lookup's fraction is the remainder over 65535.
  static constexpr float FRACTION_SCALE = 1.0f / 65535.0f;

  struct Pass {
    // speed, rise, size, 0 a sample; none while a curve has no table.
    const ePoint4* table;
    int32_t count;
    float speedValue, sizeValue;

    Float4 position(const eParticle& p, const eCurveLookup& l) const {
      const Float4 s = l.lerp(table);
      const float t = p.speedFactor * speedValue * p.life * s[0];
      // Lane 3 (birth + t life) gives way to the size.
      const Float4 o = load4(&p.position) + t * load4(&p.direction);
      const Float4 zs = {o[2] + s[1] * p.life * sizeValue, s[2] * p.sizeFactor * sizeValue};
      return __builtin_shufflevector(o, zs, 0, 1, 4, 5);
    }
  };

  ePosCtrl();
  void serialize(Archive& ar) override;
  void bake(float life);
  Pass pass(const eTimeBlock& block) const;
  void apply(ePoint4* out, const eParticle* particles, const eTimeBlock& block, int n) const;

  eLinearCtrl speed, rise, size;

 private:
  mutable eInterleavedSamples m_samples;
};

class eColorCtrl : public eRefCounter {
  E_DECLARE_CLASS(eColorCtrl)
 public:
  // The lookup's fraction is the remainder over 65536.
  static constexpr float FRACTION_SCALE = 1.0f / 65536.0f;

  struct Pass {
    // red, green, blue, alpha a sample; none while a curve has no table.
    const ePoint4* table;
    int32_t count;
    uint32_t repeatCount;
    Float4 alphaScale;

    // The age the colour is looked up at: the curves run repeat count times over the life.
    int32_t age(int32_t a) const { return int32_t((uint32_t(a) * repeatCount) & 0xFFFF); }
    Float4 colour(const eCurveLookup& l) const { return l.lerp(table) * alphaScale; }
  };

  void serialize(Archive& ar) override;
  void bake(float life);
  Pass pass(const eTimeBlock& block) const;
  void apply(ePoint4* out, const eParticle* particles, const eTimeBlock& block, int n) const;

  eLinearCtrl alpha;
  e3fCtrl colour;
  int32_t repeatCount = 1;
  uint32_t reserved[4] = {};
  uint8_t additive = 0;

 private:
  mutable eInterleavedSamples m_samples;
};

class eRotCtrl : public eRefCounter {
  E_DECLARE_CLASS(eRotCtrl)
 public:
  // The lookup's fraction is the remainder over 65535.
  static constexpr float FRACTION_SCALE = 1.0f / 65535.0f;

  struct Pass {
    // none while the curve has no table.
    const float* table;
    int32_t count;

    // Writes sin and cos of the turn to components 3 and 4.
    void turn(ePoint4& out, const eParticle& p, const eCurveLookup& l) const {
      const float v = l.lerp(table);
      const uint32_t k = uint32_t(p.rotationPhase) - uint32_t(truncToAngle16(v * p.turnFactor * p.age * -182.04444f));
      out.z = sine16(int32_t(2 * k));
      out.w = cosine16(int32_t(2 * k));
    }
  };

  eRotCtrl();
  void serialize(Archive& ar) override;
  void bake(float life);
  Pass pass() const { return {turn.floatTable(), turn.bakedCount()}; }
  void apply(ePoint4* out, const eParticle* particles, const eTimeBlock& block, int n) const;

  eLinearCtrl turn;
};

class eOscilationCtrl : public eRefCounter {
  E_DECLARE_CLASS(eOscilationCtrl)
 public:
  // The lookup's fraction is the remainder over 65536.
  static constexpr float FRACTION_SCALE = 1.0f / 65536.0f;

  struct Pass {
    // amplitude x, amplitude y, frequency x, frequency y a sample; none while a curve has no table.
    const ePoint4* table;
    int32_t count;

    // The offset to add to a position entry; -0 leaves z and the size as they are.
    Float4 wobble(const eParticle& p, const eCurveLookup& l) const {
      const Float4 s = l.lerp(table);
      const float x = s[0] * sine16(truncToAngle16(s[2] * p.life * 182.04444f));
      const float y = s[1] * cosine16(truncToAngle16(s[3] * p.life * 182.04444f));
      return Float4{x, y, -0.0f, -0.0f};
    }
  };

  eOscilationCtrl();
  void serialize(Archive& ar) override;
  void bake(float life);
  Pass pass() const;
  // Adds the wobble to the positions.
  void apply(ePoint4* out, const eParticle* particles, const eTimeBlock& block, int n) const;

  eLinearCtrl amplitudeX, amplitudeY, frequencyX, frequencyY;

 private:
  mutable eInterleavedSamples m_samples;
};

class eGlobalCtrl : public eRefCounter {
  E_DECLARE_CLASS(eGlobalCtrl)
 public:
  eGlobalCtrl();
  eGlobalCtrl(const eGlobalCtrl& o);
  eGlobalCtrl& operator=(const eGlobalCtrl& o);
  void serialize(Archive& ar) override;

  void advance(float dt);
  void rewind() { time = 0, finished = 0; }
  void setPeriod(float p);
  uint8_t isFinished() const { return finished; }
  const eTimeBlock& block() const { return timeBlock; }

  float time = 0;
  eLinearCtrl curveA, alphaCurve, sizeCurve, speedCurve;
  float period = 1000;
  uint8_t loop = 1;
  eTimeBlock timeBlock;
  float curveAMultiplier = 1;
  float sizeMultiplier = 1;
  float alphaMultiplier = 1;
  float speedMultiplier = 1;
  float scale = 1;
  uint8_t finished = 0;
};
