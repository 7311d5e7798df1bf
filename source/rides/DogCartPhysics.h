#pragma once
// eDogCartPhysics: the dog-cart race. The dog, an actor of its own, runs along the level's spline on its spline
// walk; the cart is the hero's actor and follows it on a leash that pulls like a spring. The stick (or the Wii
// remote's tilt) steers sideways, the ground, jumps and obstacles act on the cart, an obstacle between cart and dog
// breaks the leash, and the spline's knots drive the finish, the dog's jumps and the respawn checkpoints. The
// leash is drawn as a chain of springs handed to the eDogCartSmycz gadget.
#include <cstdint>

#include "core/math/Maths.h"
#include "hero/Physics.h"

class eBezierSplineNode;
class eDogCartSmycz;
class eNode;
class eSplineWalk;
class eTransform;

class eDogCartPhysics : public ePhysics {
  E_DECLARE_CLASS(eDogCartPhysics)
 public:
  static constexpr const char* TRACK_NODE = "spline";
  static constexpr const char* DOG_NAME = "+piesek";
  static constexpr const char* SECOND_DOG_NAME = "+piesek2";
  static constexpr const char* DOG_LEASH_NODE = "+smycz";
  static constexpr const char* LEFT_WHEEL = "+kolo_lewe";
  static constexpr const char* RIGHT_WHEEL = "+kolo_prawe";
  static constexpr const char* LEASH_TARGET = "+smycz.Target";
  static constexpr const char* ROT_NODES[3] = {"+rot1", "+rot2", "+rot3"};
  static constexpr const char* FINISH_NODE = "NaviPoint_end";
  static constexpr const char* SECOND_FINISH_NODE = "NaviPoint_end2";
  static constexpr const char* KNOT_FINISH = "koniec";
  static constexpr const char* KNOT_JUMP = "skok";
  static constexpr const char* KNOT_STRAIGHT = "prosto";
  static constexpr int CHAIN_POINTS = 11;
  static constexpr int MAX_SUB_STEPS = 4;
  // Sub-steps by frame rate (frames per second).
  static constexpr float ONE_SUB_STEP_RATE = 45;
  static constexpr float TWO_SUB_STEPS_RATE = 22.5f;
  static constexpr float THREE_SUB_STEPS_RATE = 16;
  static constexpr float LEASH_LENGTH = 1100;
  static constexpr float REFERENCE_SPEED = 60;
  static constexpr float HIGH_ABOVE_GROUND = 50;
  static constexpr float IN_AIR_HEIGHT = 30;
  static constexpr float RESPAWN_DELAY = 50;
  static constexpr float FINISH_DELAY = 50;
  static constexpr float MIN_RIDE_VELOCITY = 0.1f;
  static constexpr float SPLINE_TOLERANCE = 1e-6f;
  static constexpr float CHECKPOINT_BACK_OFF = 0.01f;
  // A respawn whose leash would meet an obstacle at once goes back along the course by this much of the spline's
  // parameter, up to RESPAWN_STEPS_BACK times (never behind the dog's start).
  static constexpr float RESPAWN_STEP_BACK = 0.01f;
  static constexpr int RESPAWN_STEPS_BACK = 20;
  static constexpr float MP_SIDE_OFFSET = 200;
  static constexpr uint32_t PROBE_EXCLUDED_GROUPS = 32;
  static constexpr uint32_t TRACE_EXCLUDED_GROUPS = 128;
  static constexpr int32_t KILL_WATER = 0x30000009;
  static constexpr int32_t GIRAFFE_WATER = 0x1000000a;

  eDogCartPhysics();
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void restart() override { resetRide(); }
  void launch() override;
  ePoint3 computeMotion() override;

  // The script interface.
  float getLocVelocityY() const;
  float getVelocityXY() const;
  float getVelocityZ() const;
  float getAheadVel() const;
  float getSlideVel() const;
  bool isInAir();
  void enterJump();
  void respawnOnSpline();
  // Whether nothing lies on the leash from the point along the vector to the dog.
  bool leashHolds(const ePoint3& from, const ePoint3& toDog) const;

  void resetRide();
  static int subStepsForStep(float step);
  void probeGround(const ePoint3& point);
  void placeCartOnTrack(float hint);
  void trackAt(const ePoint3& point);

  // One sub-step and its parts.
  void subStep(const ePoint3& dogVelocity, const ePoint3& dogAcceleration, const ePoint3& dogPositionNow);
  float steeringInput(bool remember);
  ePoint3 probeWheelSphere(const ePoint3& centre, float radius);
  ePoint3 probeBodySphere(const ePoint3& offset, float radius);
  void resolveHit(const ePoint3& push, float restitution, bool isBody);
  void applyPushVelocity(const ePoint3& push, const ePoint3& offset);
  eQuat computeGroundFrame();
  eQuat stepOrientation(const eQuat& target);
  void stepBodySway(const ePoint3& acceleration);

  // The leash chain.
  void initChain();
  void stepLeash();
  ePoint3 liftOntoSurface(const ePoint3& point);
  ePoint3 probeDogSphere(const ePoint3& centre, const ePoint3& direction, float radius);
  ePoint3 pushedVelocity(const ePoint3& push, const ePoint3& v) const;
  static ePoint3 reflectedVelocity(const ePoint3& push, const ePoint3& v, float restitution);
  ePoint3 dogLeashVelocity() const;
  ePoint3 leashFastening(const eSRP& cart) const;
  float subStepTime() const;

  ePoint3 groundNormal{0, 0, 1};
  bool highAboveGround = false;
  float groundHeight = 0;
  eQuat groundFrame = eQuat::identity();
  int32_t subStepCount = 1;
  bool useSpline = true;
  ePoint3 splineTangent{0, -1, 0};
  eBezierSplineNode* splineNode = nullptr;  // not counted: nodes and gadgets of the scene
  float cartParam = 0;
  ePoint3 splinePoint{0, 0, 0};
  ePoint3 prevVelocity{0, 0, 0};
  float velocityXYExtra = 0;
  bool raceAccomplished = false;
  bool raceFinished = false;
  bool inAir = false;
  Actor* dog = nullptr;
  ePoint3 prevDogVelocity{0, 0, 0};
  ePoint3 prevDogPosition{0, 0, 0};
  bool jumping = false;
  bool jumpStarted = false;
  bool crashed = false;
  eSplineWalk* dogSplineWalk = nullptr;
  eTransform* leftWheel = nullptr;
  eTransform* rightWheel = nullptr;
  float leftWheelAngle = 0;
  float rightWheelAngle = 0;
  float dogSpeed = 0;
  float referenceSpeed = REFERENCE_SPEED;
  bool leashTaut = true;
  bool leashBroken = false;
  bool respawnedInFrame = false;  // respawnOnSpline ran during this frame's motion
  eTransform* leashTarget = nullptr;
  eTransform* dogLeashNode = nullptr;
  float brokenTime = 0;
  float checkpointCartParam = 0;
  bool checkpointTracking = true;
  float checkpointDogParam = 0;
  float prevDogParam = 0;
  eTransform* rotNodes[3] = {};
  eQuat swayRotation = eQuat::identity();
  ePoint3 swayRate{0, 0, 0};
  eQuat rotRestRotations[3] = {eQuat::identity(), eQuat::identity(), eQuat::identity()};
  ePoint3 rotRestPositions[3] = {};
  float bounceVelocity = 0;
  float bounceOffset = 0;
  ePoint3 chainPoints[CHAIN_POINTS] = {};
  ePoint3 chainVelocities[CHAIN_POINTS] = {};
  eDogCartSmycz* leashGadget = nullptr;
  bool chainInitPending = true;
  bool atFinish = false;
  eNode* finishPoint = nullptr;
  eNode* finishPoint2 = nullptr;
  float finishTime = 0;
  bool inContact = true;
  bool tiltPositive = false;
  bool tiltNegative = false;
  float startDogParam = 0;
  float markDogParam = 0;
  float markCartParam = 0;
};
