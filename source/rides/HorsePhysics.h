#pragma once
// eHorsePhysics: the ridden horse (or bull). Each frame it simulates the horse in one to four sub-steps: the
// rider's stick or motion controller, the gallop on the ground and the flight of a jump, the attitude rates and
// the rider camera's bob, two sphere probes against the level with an impulse response, the knock-down by a
// locomotive and the run to the finish point.
#include <cstdint>

#include "core/math/Maths.h"
#include "hero/WalkingPhysics.h"

class eBezierSplineNode;
class eNode;
class eTransform;

class eHorsePhysics : public eWalkingPhysics {
  E_DECLARE_CLASS(eHorsePhysics)
 public:
  static constexpr const char* COURSE_SPLINE = "Circle02";
  static constexpr const char* CAMERA_NODE = "+horse_cam";
  static constexpr const char* FINISH_NODE = "NaviPoint01";
  static constexpr const char* LOCOMOTIVE_NAME = "ParowozPolicyjny";
  static constexpr const char* COACH_NAME = "Powoz_1_spline";
  static constexpr const char* CITIZEN_NAME = "ny_citizen";
  // Sub-steps by frame rate (frames per second).
  static constexpr float ONE_SUB_STEP_RATE = 50;
  static constexpr float TWO_SUB_STEPS_RATE = 25;
  static constexpr float THREE_SUB_STEPS_RATE = 17.5f;
  static constexpr int MAX_SUB_STEPS = 4;
  static constexpr float MIN_RIDE_VELOCITY = 0.1f;
  static constexpr float PROBE_RADIUS = 120, BULL_PROBE_RADIUS = 150, PROBE_LIFT = 80;
  static constexpr float MAX_JUMP_SPEED = 60;
  static constexpr float BOOST_TIME = 70;
  static constexpr float DRIFT_LIMIT = 0.5f;
  static constexpr float SPLINE_TOLERANCE = 0.001f;
  static constexpr float MP_START_OFFSET = 100;
  static constexpr uint32_t PROBE_EXCLUDED_GROUPS = 32;
  static constexpr int32_t SWAMP_WALL = 0x40000005;
  static constexpr int32_t KILL_WATER = 0x30000009;
  static constexpr int32_t GIRAFFE_WATER = 0x1000000a;
  // The animation number of the gallop that the attitude model treats as running into something.
  static constexpr int32_t COLLIDE_ANIMATION = 2;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void restart() override;
  ePoint3 computeMotion() override;

  // The script interface.
  void enterJump();
  float getLocVelocityY() const;
  float getLocVelocityX() const;
  void respawnAtPos();

  static int subStepsForStep(float step);
  void subStep(float dt);
  void onTouch(Actor* toucher);

  // The motion model of a sub-step.
  ePoint3 stickInput(float dt);
  ePoint3 wiiInput(float dt);
  void speedUpInput(ePoint3& input, float dt);
  void groundModel(const ePoint3& input, float dt);
  void airModel(ePoint3 input, float dt);
  eQuat groundAlignment() const;
  eQuat attitude(float dt);
  // The push that frees the probe sphere (radius, offset up in the actor's rotation) of the scene.
  ePoint3 groundProbe(float radius, float lift);
  ePoint3 secondProbe(const ePoint3& centre, float radius);
  void collisionResponse(const ePoint3& centre, const ePoint3& push, float radius);

  float probeRadius() const { return isBull ? BULL_PROBE_RADIUS : PROBE_RADIUS; }

  bool stopped = false;
  bool braking = false;
  bool jumpRequest = false;
  bool useSpline = false;
  float splineParam = 0;
  eBezierSplineNode* splineNode = nullptr;  // not counted: a node of the scene
  ePoint3 splineTangent{0, -1, 0};
  ePoint3 previousVelocity{0, 0, 0};
  Actor* locomotive = nullptr;  // not counted
  Actor* coach = nullptr;       // not counted
  Actor* citizen = nullptr;     // not counted
  float deathTime = 0;
  bool dead = false;
  ePoint3 respawnPosition{0, 0, 0};
  eQuat respawnRotation = eQuat::identity();
  bool inContact = false;
  bool isSpeedUp = false;
  float boostTime = 0;
  bool boosting = false;
  float driftAngle = 0;
  float driftRate = 0;
  int32_t subSteps = 1;
  eTransform* camera = nullptr;  // not counted: a node of the actor
  ePoint3 cameraRest{0, 0, 0};
  float bobRate = 0;
  float bobOffset = 0;
  eNode* finishPoint = nullptr;  // not counted
  bool finishing = false;
  bool finished = false;
  float wiiAngle = 0;
  float wiiRate = 0;
  bool wiiMirror = false;
  bool onSwampWall = false;
  bool facingHit = false;
  ePoint3 coachLastPosition{0, 0, 0};
};
