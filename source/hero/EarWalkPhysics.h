#pragma once
// eEarWalkPhysics: the hero hanging "hangHeight" below a grip point on an EARWALK ceiling, moving hand over hand
// with the animation's root motion while EARWALK ceiling stays above the grip, sliding along the ear triangle's
// nearest edge at its border and never falling off by itself.
#include "hero/Physics.h"

class eCameraTarget;

class eEarWalkPhysics : public ePhysics {
  E_DECLARE_CLASS(eEarWalkPhysics)
 public:
  static constexpr int32_t EARWALK = 3;
  static constexpr int32_t KILL_WATER = 0x30000009;
  static constexpr float SUB_STEP = 5;
  static constexpr int MAX_SUB_STEPS = 10;
  static constexpr float STICK_TURN = 0.1f;
  // The ceiling is looked for above a shape this much taller than the hanging height.
  static constexpr float CEILING_SHAPE_EXTRA = 30;
  // A push this much against the motion snaps the hero back under its grip.
  static constexpr float HEAD_ON = -0.5f;
  static constexpr float TRIANGLE_TRACE_REACH = 400;
  static constexpr uint32_t TRACE_EXCLUDED_GROUPS = 0x20;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void enterState(State* state) override;
  void leaveState(State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;
  ePoint3 computeMotion() override;
  void move() override;

  // The number of sub-steps of a motion.
  static int subStepCount(const ePoint3& m);
  // The grip along the ear triangle above c, moved by the sub-step m along the triangle's nearest edge.
  bool slideOnEarTriangle(const ePoint3& c, const ePoint3& m, ePoint3& out);

  float hangHeight = 110;
  ePoint3 ceilingHit{0, 0, 0};
  ePoint3 grip{0, 0, 0};
  eCameraTarget* cameraTarget = nullptr;  // not counted: a sibling gadget
  State* ownState = nullptr;
  bool inState = false;

 private:
  // The EARWALK hit of a trace up from p: the lowest hit above p, with its node and triangle.
  bool traceEarCeiling(const ePoint3& p, ePoint3& hit, eNode** node, int32_t* triangle);
};
