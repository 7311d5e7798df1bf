#pragma once
// eFloatObject: makes its actor float on water like a log or a raft: when the hero steps on, it sinks with a
// damped oscillation as deep as the landing was hard, tilts toward where the hero stands and bobs on a slow wave;
// once the hero has left for a while it emerges back to its rest height and attitude. It drives the actor's local
// transform itself.
#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eNode;

class eFloatObject : public Gadget {
  E_DECLARE_CLASS(eFloatObject)
 public:
  // Landing impacts below this carried value are soft, above HARD_LANDING hard.
  static constexpr float SOFT_LANDING = 30;
  static constexpr float HARD_LANDING = 100;
  static constexpr float HARD_FACTOR = 1.5f;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void enterState(State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;

  void steppedOnto(eNode* who, float force);
  void steppedOut(eNode* who);

  float impactFactor() const { return m_impactFactor; }
  bool isSinking() const { return m_sinking; }
  bool isRising() const { return m_rising; }
  bool isOccupied() const { return m_occupied; }
  bool isSettled() const { return m_settled; }
  float waveWeight() const { return m_waveWeight; }
  float curveAmplitude() const { return m_amplitude; }
  float curveDuration() const { return m_duration; }

  static int classHandler(eObject* object, eMsg* msg);

 protected:
  float m_curveTime = 0;
  float m_wavePhase = 0;
  ePoint3 m_restPosition{0, 0, 0};
  bool m_sinking = false;
  bool m_rising = false;
  float m_amplitude = 0;
  float m_base = 0;
  float m_duration = 0;
  float m_freeTime = 0;
  float m_sinkSpeed = 1;
  float m_waveWeight = 0;
  eQuat m_restRotation = eQuat::identity();
  bool m_occupied = false;
  bool m_settled = false;
  float m_fallDownInertiaTime = 10;
  float m_totalTime = 100;
  float m_numCycles = 3;
  float m_dumpWave = 0.003f;
  float m_objectLength = 150;
  float m_downAngleInterpolation = 0.05f;
  float m_upAngleInterpolation = 0.05f;
  float m_deep = 18;
  float m_emergeTime = -1;
  float m_impactFactor = 1;
  ePoint3 m_lastContactCentre{0, 0, 0};
  eArray<eNode*> m_contacts;  // not counted
};
