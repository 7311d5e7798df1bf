/*
 * A shared base class holds the clock, placement, stop flags, distance fade and sound link, and
 * four subclasses add a shape by implementing emitParticle. A child eParticleSet reaches its
 * emitter through its parent pointer, calls emitParticle for each new particle and then fills in
 * the random life and size itself. The same set reads the time block from getGlobalCtrl when it is
 * drawn, and skips its animation while hasAdvanced is false. In a prewarm the set calls
 * takePlacement first, because new particles need a place before the clock is advanced.
 */
#pragma once
// The particle emitters: group nodes that keep an effect's clock, place and aim new particles (point, line,
// rectangle or sphere) and drive their child particle sets; scripts run them with "play", "stopEmit" and the like.
#include <cstdint>

#include "core/lang/String.h"
#include "effects/particles/particleCtrls.h"
#include "engine/scene/Group.h"

class eObserver;
class eParticleSet;
class eScene;
class eTransform;

// The running application's scene and camera, for the emitters' distance fade; null without an application.
inline eScene* (*applicationScene)() = nullptr;
// Both are variables that hold a function pointer, so test the pointer itself before calling
// through it. Being inline, each has a single copy shared by the files that include this header.
inline eObserver* (*applicationCamera)() = nullptr;

class eParticleEmiter : public eGroup {
  E_DECLARE_CLASS(eParticleEmiter)
 public:
  // Archives from these versions on store the stopped byte, the sound and the local-space switch.
  static constexpr int32_t VERSION_STOPPED = 71;
  static constexpr int32_t VERSION_SOUND = 105;
  static constexpr int32_t VERSION_LOCAL_SPACE = 148;
  static constexpr float FIRST_STEP = 0.5f;
  static constexpr float MIN_STEP = 0.001f;
  static constexpr float MAX_STEP = 1;
  static constexpr int DEBUG_OUTLINE_KEY = 63;
  static constexpr float ATTACHED_BOUND_RADIUS = 1000000000.0f;
  static constexpr int32_t STEP_COUNTER_RANGE = 1024;

  eParticleEmiter();
  eParticleEmiter(const eParticleEmiter* source, Cloner& cloner);
  // Lowers the count that liveInstances reports, so each constructor, the cloning one included,
  // has to raise it once.
  ~eParticleEmiter() override { --s_liveCount; }

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void serialize(Archive& ar) override;
  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override;
  void innerDraw(eDrawContext& ctx) override;
  void restart(eAnimate*) override { restartEmitter(0); }
  void begin() override;

  // Hands out the clock itself, not a copy: eParticleSet::restartSet rewinds and advances it while
  // prewarming, which moves the time for the emitter and its other child sets too.
  virtual eGlobalCtrl& getGlobalCtrl() { return m_global; }
  // Has to set p.birth, since the set never does and its ageing subtracts it from the time. The
  // set overwrites life, sizeFactor and speedFactor afterwards. For four particles in a step of
  // length dt ending at t, birth runs t - dt, t - 0.75 dt, t - 0.5 dt, t - 0.25 dt and weight runs
  // 0.75, 0.5, 0.25, 0.
  virtual void emitParticle(eParticle& p, float birth, float weight) = 0;
  virtual void setSpread(float spread) { m_spread = spread; }
  virtual void setAzimuth(float azimuth) { m_azimuth = azimuth; }
  virtual float getSpread() const { return m_spread; }
  virtual float getAzimuth() const { return m_azimuth; }
  virtual uint8_t isStopped() const { return m_stopped; }
  virtual void setStopped(uint8_t stopped);
  virtual void setInitiallyStopped(uint8_t stopped) { m_initiallyStopped = stopped; }
  // eParticleSet::restartSet asks this before a prewarm and emits nothing when it is nonzero.
  virtual uint8_t isInitiallyStopped() const { return m_initiallyStopped; }
  virtual void updateDistanceFade(const ePoint3& position, float factor);
  virtual void setBoundFromBox(const eBox3& box);

  void step(float time, eTransform* transform);
  void restartEmitter(int prewarm);
  void restartThenPlay();
  void startEmit();
  void finishEmit();
  void attach(eNode* attachNode, eNode* watchNode, const ePoint3& offset);
  // Origin, rotation and scale of this step from the transform (or the attach node); false without either.
  bool takePlacement(eTransform* transform);
  float distanceFade() const { return m_fade; }
  float lastStep() const { return m_step; }
  // While this is false eParticleSet::animate returns at once, so the set keeps the quads it built
  // last.
  bool hasAdvanced() const { return m_advanced != 0; }
  bool isLocalSpace() const { return m_localSpace != 0; }
  // Stores exactly 0 or 1, because the flag is kept as a byte.
  void setLocalSpace(bool on) { m_localSpace = on ? 1 : 0; }
  const eQuat& rotation() const { return m_rotation; }
  float scale() const { return m_scale; }
  const ePoint3& currentPosition() const { return m_current; }
  const eString& soundName() const { return m_soundName; }
  void setSoundName(const eString& name) { m_soundName = name; }
  void setRanges(float nearRange, float farRange) { m_nearRange = nearRange, m_farRange = farRange; }

  static int liveInstances() { return s_liveCount; }

 protected:
  // A direction in the cone of the spread around local +z, turned by the rotation.
  ePoint3 drawDirection() const;
  void setEnabled(bool on);
  void setInitiallyEnabled(bool on);
  // A parent proxy or "$pmt" group that holds only this emitter shares its enabled flags.
  eGroup* eligibleParent() const;
  virtual void drawOutline(eDrawContext& ctx);
  bool anyLiveParticles() const;
  // An emitter that neither owns nor names a sound emitter drops a child one.
  void detachChildSoundEmitter();

  float m_lastTime = -1;
  float m_step = 0;
  float m_spread = 0;
  float m_azimuth = 0;
  ePoint3 m_current{0, 0, 0};
  ePoint3 m_previous{0, 0, 0};
  eGlobalCtrl m_global;
  eQuat m_rotation = eQuat::identity();
  float m_scale = 1;
  uint8_t m_initiallyStopped = 0;
  uint8_t m_stopped = 0;
  int32_t m_reservedInt = 0;
  float m_fade = 0;
  float m_nearRange = 32000;
  float m_farRange = 16000;
  int32_t m_stepCounter = 0;
  uint8_t m_advanced = 0;
  eString m_soundName;
  eRefPtr<eRefCounter> m_soundEmitter;
  uint8_t m_ownsSoundEmitter = 0;
  uint8_t m_otherScene = 0;
  eRefPtr<eNode> m_attachNode;
  eRefPtr<eNode> m_watchNode;
  ePoint3 m_attachOffset{0, 0, 0};
  uint8_t m_localSpace = 0;
  uint8_t m_reservedByte = 0;

 private:
  // One count for all emitter types together, since the subclasses share this base's static.
  static inline int s_liveCount = 0;
};

// Adds no fields, so the base copy and the base serialize cover it; a new field here would need
// both extended.
class ePointEmiter : public eParticleEmiter {
  E_DECLARE_CLASS(ePointEmiter)
 public:
  ePointEmiter();
  ePointEmiter(const ePointEmiter* source, Cloner& cloner) : eParticleEmiter(source, cloner) {}
  // Each concrete emitter overrides clone, as an inherited one would build an object of the
  // parent's type.
  eObject* clone(Cloner& cloner) override { return new ePointEmiter(this, cloner); }
  void emitParticle(eParticle& p, float birth, float weight) override;

 protected:
  void drawOutline(eDrawContext& ctx) override;
};

// Keeps the two ends beside the length as derived values. setLength changes only the length, so
// the ends stay as they were until computeEnds runs again.
class eLineEmiter : public eParticleEmiter {
  E_DECLARE_CLASS(eLineEmiter)
 public:
  eLineEmiter();
  eLineEmiter(const eLineEmiter* source, Cloner& cloner);
  eObject* clone(Cloner& cloner) override { return new eLineEmiter(this, cloner); }
  void serialize(Archive& ar) override;
  void innerDraw(eDrawContext& ctx) override;
  void restart(eAnimate* anim) override;
  void emitParticle(eParticle& p, float birth, float weight) override;

  virtual void setLength(float length) { m_length = length; }
  virtual float getLength() const { return m_length; }

 protected:
  void drawOutline(eDrawContext& ctx) override;
  void computeEnds(const eQuat& rotation, float scale);

  float m_length = 128;
  ePoint3 m_endA{0, 0, 0};
  ePoint3 m_endB{0, 0, 0};
};

class ePlaneEmiter : public eParticleEmiter {
  E_DECLARE_CLASS(ePlaneEmiter)
 public:
  ePlaneEmiter();
  ePlaneEmiter(const ePlaneEmiter* source, Cloner& cloner);
  eObject* clone(Cloner& cloner) override { return new ePlaneEmiter(this, cloner); }
  void serialize(Archive& ar) override;
  void emitParticle(eParticle& p, float birth, float weight) override;

  virtual void setWidth(float width) { m_width = width; }
  virtual float getWidth() const { return m_width; }
  virtual void setHeight(float height) { m_height = height; }
  virtual float getHeight() const { return m_height; }

 protected:
  void drawOutline(eDrawContext& ctx) override;

  float m_width = 256;
  float m_height = 256;
};

class eSphereEmiter : public eParticleEmiter {
  E_DECLARE_CLASS(eSphereEmiter)
 public:
  // A default-made sphere takes the initial values below: radius 256 and inward 1.
  eSphereEmiter() = default;
  eSphereEmiter(const eSphereEmiter* source, Cloner& cloner);
  eObject* clone(Cloner& cloner) override { return new eSphereEmiter(this, cloner); }
  void serialize(Archive& ar) override;
  void emitParticle(eParticle& p, float birth, float weight) override;

  virtual void setRadius(float radius) { m_radius = radius; }
  virtual float getRadius() const { return m_radius; }
  virtual void setInward(uint8_t inward) { m_inward = inward; }
  virtual uint8_t getInward() const { return m_inward; }

 protected:
  void drawOutline(eDrawContext& ctx) override;

  float m_radius = 256;
  uint8_t m_inward = 1;
};
