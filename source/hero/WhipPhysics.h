#pragma once
// eWhipPhysics: the hero's swing from a whip point: a mass-spring rope of eleven nodes pinned at the point and
// pulled by gravity and the stick, and the hero as a pendulum hanging from the rope's free end in its moving
// frame; the swing's velocity stays in the history for the jump that follows.
#include "core/lang/Array.h"
#include "hero/JumpPhysics.h"

class eNaviPoint;

class eWhipPhysics : public eJumpPhysics {
  E_DECLARE_CLASS(eWhipPhysics)
 public:
  static constexpr int ROPE_NODES = 11;
  static constexpr int ROPE_END = ROPE_NODES - 1;
  static constexpr float REACH = 500;
  static constexpr float PENDULUM_RADIUS = 170;
  // A rope pair shorter than this pulls only through its damping.
  static constexpr float MIN_SPRING_LENGTH = 15;
  static constexpr float SPRING = 0.125f;
  static constexpr float END_GRAVITY = 5;
  static constexpr float ROPE_DRAG = 0.01f;
  static constexpr float STICK_PUSH = 3;
  // Ticks of the swing after which the stick only pushes against the end's acceleration and turns the hero.
  static constexpr float FREE_STICK_TICKS = 50;
  static constexpr float VERTICAL_ROPE = 0.001f;
  static constexpr float MIN_POLE_SINE = 0.01f;
  static constexpr float PENDULUM_DRAG = 0.02f;
  static constexpr float START_ROPE_SPEED = 4;
  static constexpr float FORWARD_STICK = 0.9f;
  static constexpr float STEEP_ROPE = 0.8f;
  static constexpr const char* HAND_PREFIX = "+IK_leftArm";
  static constexpr const char* POINT_PREFIX = "+whipPoint";

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void restart() override;
  ePoint3 computeMotion() override;

  // The scene's whip points and the actor's left hand.
  void findPointsAndHand(Actor* actor);
  eNaviPoint* findWhipPoint();
  void startWhip();
  void stepRope(bool first);
  eQuat turnToward(const eQuat& target, const eQuat& from);
  // The force of a rope pair on each of its nodes, with the receiving nodes' factors.
  void pullPair(int a, int b, float sa, float ca, float sb, float cb, ePoint3 (&force)[ROPE_NODES]) const;

  eNaviPoint* whipPoint = nullptr;  // not counted: nodes of the scene and of the actor
  eNode* hand = nullptr;
  eArray<eNaviPoint*> whipPoints;
  float ropeLength = 0;
  ePoint3 ropePos[ROPE_NODES] = {};
  ePoint3 ropeVel[ROPE_NODES] = {};
  ePoint3 prevEndOmega{0, 0, 0};
  ePoint3 endOmega{0, 0, 0};
  ePoint3 endAlpha{0, 0, 0};
  float relTeta = 0;
  float relFi = 0;
  float relVelTeta = 0;
  float relVelFi = 0;
  ePoint3 ropeFrame[3] = {};
  eQuat ropeEndRotation = eQuat::identity();
  ePoint3 ropeEndPos{0, 0, 0};
  ePoint3 heroFrame[3] = {};
  float lastRopeYaw = 0;
  bool noWhip = false;
  float whipClock = 0;
  ePoint3 prevEndVel{0, 0, 0};

 private:
  ePoint3 pointPosition() const;
  // The stick's direction seen from the camera applied to v; false while the stick rests.
  bool stickApplied(const ePoint3& v, ePoint3& out) const;
};
