#pragma once
// eMoveTo: flies its actor towards a target (a sibling power-up's, else the hero, else the observer) with a speed
// that changes linearly over time, turning it along its flight and shrinking it on the way; reports
// "targetReached".
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eTransform;

class eMoveTo : public Gadget {
  E_DECLARE_CLASS(eMoveTo)
 public:
  // Below this the start distance gives no distance shrink, a step no heading.
  static constexpr float MIN_START_DISTANCE = 1e-6f;
  static constexpr float MIN_HEADING_LENGTH = 0.001f;
  // Share of the aim rotation taken per update.
  static constexpr float TURN_SHARE = 0.1f;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  bool queryFlag() override { return false; }
  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;

  void start();
  bool isMoving() const { return m_moving; }
  eTransform* target() const;

  static int classHandler(eObject* object, eMsg* msg);

 private:
  void arrive();

  float m_maxTime = 50;
  float m_elapsed = 0;
  float m_initialVelocity = 100;
  float m_endVelocity = 0;
  float m_notifyDistance = 20;
  float m_startDistance = 0;
  float m_moveToZOffset = 50;
  float m_minDistScale = -1;
  bool m_useDistanceScale = false;
  [[maybe_unused]] bool m_allowOscilation = true;  // declared to scripts; moves nothing
  bool m_moving = false;
  bool m_hasMoved = false;
  Gadget* m_targetProvider = nullptr;  // not counted: a sibling power-up
};

// The position the transform's local placements compose to, up to the nearest pivot that does not inherit
// its parent's placement.
ePoint3 composedWorldPosition(const eTransform* transform);
