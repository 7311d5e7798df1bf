#pragma once
// eParticleSet: a particle geometry with a pool of particle records that its emitter fills over time, aged and
// animated through four shared controllers whenever the set is drawn.
#include <cstdint>

#include "core/lang/Array.h"
#include "effects/particles/ParticleGeometry.h"
#include "effects/particles/particleCtrls.h"

class eParticleEmiter;

// Set by "-lqae": fewer flakes and smaller particle sets.
inline uint8_t lowQualityEffects = 0;

class eParticleSet : public eParticleGeometry {
  E_DECLARE_CLASS(eParticleSet)
 public:
  // The live particles of a set are bounded by the age table.
  static constexpr int32_t MAX_PARTICLES = PARTICLE_AGE_TABLE_SIZE;
  // "-lqae": sets above this maximum are reduced; above the large one to a quarter, else to half.
  static constexpr int32_t LOW_QUALITY_MIN_MAXIMUM = 8;
  static constexpr int32_t LOW_QUALITY_LARGE_MAXIMUM = 128;
  static constexpr int32_t ROTATION_PHASE_RANGE = 1048575;
  static constexpr const char* DEFAULT_NAME = "Particle Set";

  eParticleSet();
  eParticleSet(const eParticleSet* source, Cloner& cloner);
  ~eParticleSet() override { --s_liveCount; }

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eParticleSet(this, cloner); }
  void innerDraw(eDrawContext& ctx) override;
  void restart(eAnimate*) override { restartSet(0); }
  int setMaterial(eMaterial* material) override;
  void createDisplayLists() override;
  void resize(int n) override;
  int memoryUsage() override;

  // Empties the set; a non-zero flag has the emitter prewarm a continuous set.
  void restartSet(int prewarm);
  void emit(const eTimeBlock& block);
  void age(float time);
  void animate(const eTimeBlock& block);
  void finish() { m_finished = 1; }
  void start(float emitterTime);
  void bakeControllers();

  eParticleEmiter* emitter() const;
  const eParticle& particle(int i) const { return m_particles[i]; }
  eParticle& particle(int i) { return m_particles[i]; }
  int32_t maximum() const { return m_maximum; }
  // Clamped to the age table.
  void setMaximum(int32_t n);
  float emissionRate() const { return m_rate; }
  void setEmissionRate(float rate) { m_rate = rate; }
  float life() const { return m_life; }
  void setLife(float life) { m_life = life; }
  void setSpreads(float size, float life, float speed, float rotation);
  bool isContinuous() const { return m_continuous != 0; }
  void setContinuous(bool on) { m_continuous = on ? 1 : 0; }
  bool isRotating() const { return m_rotating != 0; }
  void setRotating(bool on) { m_rotating = on ? 1 : 0; }
  bool isOscillating() const { return m_oscillating != 0; }
  void setOscillating(bool on) { m_oscillating = on ? 1 : 0; }
  bool isFinished() const { return m_finished != 0; }
  int32_t deadCount() const { return m_deadCount; }
  int32_t emittedTotal() const { return m_emittedTotal; }
  ePosCtrl* posCtrl() const { return m_posCtrl.get(); }
  eRotCtrl* rotCtrl() const { return m_rotCtrl.get(); }
  eColorCtrl* colorCtrl() const { return m_colorCtrl.get(); }
  eOscilationCtrl* oscilationCtrl() const { return m_oscCtrl.get(); }
  const eTimeBlock& timeBlock() const { return m_block; }

  static int liveInstances() { return s_liveCount; }

 private:
  struct ControllerPasses {
    eColorCtrl::Pass colour;
    eRotCtrl::Pass rotation;
    ePosCtrl::Pass position;
    eOscilationCtrl::Pass oscillation;
  };

  // The four controllers' apply, in one loop over the particles with one lookup of their ages.
  template <bool ROTATING, bool OSCILLATING>
  void applyControllers(ControllerPasses c);
  void resetRotations();
  void serializeRecords(Archive& ar);
  void useUnmipmappedTexture();

  int32_t m_lastDrawnFrame = -1;
  eArray<eParticle> m_particles;
  eRefPtr<ePosCtrl> m_posCtrl;
  eRefPtr<eRotCtrl> m_rotCtrl;
  eRefPtr<eColorCtrl> m_colorCtrl;
  eRefPtr<eOscilationCtrl> m_oscCtrl;
  float m_rate = 1;
  int32_t m_maximum = 16;
  int32_t m_deadCount = 0;
  int32_t m_emittedTotal = 0;
  float m_life = 30;
  float m_sizeSpread = 0;
  float m_lifeSpread = 0;
  float m_speedSpread = 0;
  float m_rotationSpread = 0;
  uint32_t m_reservedWords[4] = {};
  uint8_t m_continuous = 1;
  uint8_t m_rotating = 0;
  uint8_t m_reservedBytes[4] = {};
  uint8_t m_oscillating = 0;
  int32_t m_reservedInt = 0;
  float m_reservedFloats[2] = {};
  uint8_t m_rotationsReset = 0;
  uint8_t m_finished = 0;
  eTimeBlock m_block;

  static inline int s_liveCount = 0;
};
