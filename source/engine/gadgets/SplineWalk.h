#pragma once
// eSplineWalk: moves its actor along its spline every update, at a script-controlled speed or by the distance its
// animation root travels, optionally dropped onto the ground by gravity, swerving toward the hero, turned
// smoothly along the spline, with events at the spline's ends.
#include "core/lang/Array.h"
#include "engine/gadgets/SplineBase.h"
#include "engine/script/runtime/FloatValue.h"

class eSplineWalk : public eSplineBase {
  E_DECLARE_CLASS(eSplineWalk)
 public:
  // Samples of the length lookup and of the distance marches.
  static constexpr int LOOKUP_SAMPLES = 10000;
  static constexpr float GROUND_PROBE_UP = 32;
  static constexpr uint32_t GROUND_MASK = 64;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void enterState(State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;

  float splineLength() const;
  float distance() const { return m_distance; }
  float speed() { return m_speed.getValue(); }
  void setSpeed(float v) { m_speed.set(v); }
  bool isOnTheFloor() const { return m_onTheFloor; }
  int loopCount() const { return m_loopCount; }
  int lookupCount() const { return m_lookup.count(); }
  void generateLookups();
  float timeOfDistance(float d, bool fromEnd) const;
  void setAtDistance(float x);
  void setAtPos(float x);
  void integrateBy(float x);

  static int classHandler(eObject* object, eMsg* msg);

 protected:
  bool m_disableUpdate = false;
  bool m_useDummy = true;
  bool m_useDummyZ = false;
  bool m_follow = false;
  bool m_useGravity = true;
  FloatValue m_speed;
  float m_targetingRange = 0;
  float m_targetingSpeed = 0;
  float m_zOffset = 0;
  float m_gravityFactor = 100;
  float m_turningInterpolation = 0.2f;
  bool m_onTheFloor = false;
  float m_fallSpeed = 0;
  float m_directionFactor = 1;
  float m_sideOffset = 0;
  bool m_isLooped = true;
  float m_distance = 0;
  float m_splineIntegrationFactor = 0.1f;
  bool m_strafeMode = false;
  int32_t m_loopCount = 0;
  bool m_useWorldSpace = false;
  bool m_ignoreAnimRate = false;
  eArray<float> m_lookup;
  bool m_useLookup = false;

 private:
  void gravityStep(float x, float y, float z, float dt);
  // The largest index e > 0 whose entry is at most d; -1 when none.
  int searchLookup(float d) const;
};
