#pragma once
// The particle controllers: position, colour, rotation and oscillation of every particle over its normalised age,
// from curve tables baked per life, and the emitter's global controller with its clock and multipliers.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/math/Maths.h"
#include "particle/linearCtrl.h"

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

// Sines of the engine's 16-bit angles (2 pi / 65536 a step) over a quarter turn, its end included; the other
// quarters mirror it.
constexpr int ANGLE16_STEPS = 65536;
constexpr int ANGLE16_QUARTER = ANGLE16_STEPS / 4;
extern float angle16SineTable[ANGLE16_QUARTER + 1];
void initAngle16SineTable();
// The sine and cosine of a 16-bit angle; any 32-bit value is taken modulo a turn.
inline float sine16(int32_t a) {
  const uint32_t u = uint32_t(a);
  const uint32_t i = u & (ANGLE16_QUARTER - 1);
  const float v = angle16SineTable[(u & ANGLE16_QUARTER) ? ANGLE16_QUARTER - i : i];
  return (u & (2 * ANGLE16_QUARTER)) ? -v : v;
}
inline float cosine16(int32_t a) { return sine16(int32_t(uint32_t(a) + ANGLE16_QUARTER)); }
// A float truncated to 32 bits; values outside the range (and NaN) give 0.
inline int32_t truncToInt32(float v) { return v > -2147483648.0f && v < 2147483648.0f ? int32_t(v) : 0; }
// Degrees to 16-bit angle units, truncated.
inline int32_t degreesToAngle16(float degrees) { return truncToInt32(degrees * 182.04444f); }
inline float sineDegrees16(float degrees) { return sine16(degreesToAngle16(degrees)); }
inline float cosineDegrees16(float degrees) { return cosine16(degreesToAngle16(degrees)); }

class ePosCtrl : public eRefCounter {
  E_DECLARE_CLASS(ePosCtrl)
 public:
  // Archives before this version hold one more curve after the rise.
  static constexpr int32_t VERSION_THREE_CURVES = 59;

  ePosCtrl();
  void serialize(Archive& ar) override;
  void bake(float life);
  void apply(ePoint4* out, const eParticle* particles, const eTimeBlock& block, int n) const;

  eLinearCtrl speed, rise, size;
};

class eColorCtrl : public eRefCounter {
  E_DECLARE_CLASS(eColorCtrl)
 public:
  void serialize(Archive& ar) override;
  void bake(float life);
  void apply(ePoint4* out, const eParticle* particles, const eTimeBlock& block, int n) const;

  eLinearCtrl alpha;
  e3fCtrl colour;
  int32_t repeatCount = 1;
  uint32_t reserved[4] = {};
  uint8_t additive = 0;
};

class eRotCtrl : public eRefCounter {
  E_DECLARE_CLASS(eRotCtrl)
 public:
  eRotCtrl();
  void serialize(Archive& ar) override;
  void bake(float life);
  void apply(ePoint4* out, const eParticle* particles, const eTimeBlock& block, int n) const;

  eLinearCtrl turn;
};

class eOscilationCtrl : public eRefCounter {
  E_DECLARE_CLASS(eOscilationCtrl)
 public:
  eOscilationCtrl();
  void serialize(Archive& ar) override;
  void bake(float life);
  // Adds the wobble to the positions.
  void apply(ePoint4* out, const eParticle* particles, const eTimeBlock& block, int n) const;

  eLinearCtrl amplitudeX, amplitudeY, frequencyX, frequencyY;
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
