#pragma once
// eRailwayTrackPhysics: the railway ride, a movement gadget that rides a cart along the rail graph of the level's
// track spline. Each frame it cuts the step into one to four sub-steps in which the player's pad (or, for the
// kestle and frobsel carts, the track marks and the shake power) drives the cart along the rails; the cart takes
// off over crests, falls off when it tips, derails or collides, sways on its springs, and is put back on the track
// at the last checkpoint when the scripts ask. The track's knot names steer the checkpoints, hints and AI carts.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/math/Maths.h"
#include "hero/WalkingPhysics.h"
#include "rides/railway/RailGraph.h"

class eAccelerometer;
class eBezierSplineNode;
class eTransform;
class eUIIconList;

class eRailwayTrackPhysics : public eWalkingPhysics {
  E_DECLARE_CLASS(eRailwayTrackPhysics)
 public:
  // Told after each step that moves the cart along the track while it is being placed.
  class MoveBackClient {
   public:
    virtual void cartMovedBack() = 0;

   protected:
    ~MoveBackClient() = default;
  };

  static constexpr const char* TRACK_SPLINE = "spline_wagonik";
  static constexpr const char* KESTLE_TRACK_SPLINE = "spline_kestles";
  static constexpr const char* RIGHT_RAIL_SPLINE = "spline_prawy";
  static constexpr const char* INTERFACE_SPLINE = "spline_interface";
  static constexpr const char* KESTLE_ACTOR = "g_Wagonik_Kestle01";
  static constexpr const char* ROT_NODES[3] = {"rot1", "rot2", "rot3"};
  static constexpr const char* WHEEL_NODES[4] = {"wheelFR", "wheelFL", "wheelRR", "wheelRL"};
  static constexpr int ROT_NODE_COUNT = 3;
  static constexpr int WHEEL_COUNT = 4;
  // Knot names of the track and the interface spline.
  static constexpr const char* MARK_CHECKPOINT_OFF = "-";
  static constexpr const char* MARK_CHECKPOINT_ON = "+";
  static constexpr const char* MARK_RIGHT = "prawo";
  static constexpr const char* MARK_LEFT = "lewo";
  static constexpr const char* MARK_STRAIGHT = "prosto";
  static constexpr const char* MARK_JUMP = "skok";
  static constexpr const char* MARK_HINT_END = "-";
  static constexpr const char* MARK_JUMP_USED = "skok-po-przeszkodzie";
  // Script classes the touch handler knows.
  static constexpr const char* MANHOLE_CLASS = "studzienka_kanalizacyjna";
  static constexpr const char* OBSTACLE_CLASS = "Wagonik_Przeszkoda";
  static constexpr const char* KESTLE_CLASS = "Wagonik_Kestle";
  static constexpr const char* POLICE_CLASS = "ParowozPolicyjny";
  // The sub-step count by frame rate (frames per second).
  static constexpr float ONE_SUB_STEP_RATE = 50;
  static constexpr float TWO_SUB_STEPS_RATE = 25;
  static constexpr float THREE_SUB_STEPS_RATE = 17.5f;
  static constexpr int MAX_SUB_STEPS = 4;
  static constexpr float MIN_RIDE_VELOCITY = 0.1f;
  static constexpr float FINISH_TIME = 0.998f;
  static constexpr float QUICK_FINISH_TIME = 0.03f;
  static constexpr float RESPAWN_OFF_RAIL_TIME = 50;
  static constexpr float HIT_KESTLE_TIME = 5;
  static constexpr float MANHOLE_TIME = 60;
  static constexpr float OBSTACLE_TIME = 5;
  static constexpr float SPLINE_TOLERANCE = 1e-6f;
  // Placing the cart: the knot fast-forward's steps per knot span, the kestle's head start, and the respawn's
  // back-off without checkpoints and its steps with them.
  static constexpr int KNOT_STEPS = 16;
  static constexpr float KESTLE_HEAD_START = 1500;
  static constexpr int NO_CHECKPOINT_STEPS = 12;
  static constexpr float NO_CHECKPOINT_STEP = -250;
  static constexpr float CHECKPOINT_STEP = 100;
  static constexpr float CHECKPOINT_OVERSHOOT = 50;
  // Surface kinds the probes read.
  static constexpr int32_t SWAMP_FLOOR = 0x40000004;
  static constexpr int32_t SWAMP_WALL = 0x40000005;
  static constexpr int32_t SWAMP_RAMP = 0x40000008;
  static constexpr int32_t KILL_WATER = 0x30000009;
  static constexpr int32_t GIRAFFE_WATER = 0x1000000a;
  static constexpr int32_t SWAMP_SLOW = 0x4000000c;
  static constexpr int32_t HURT_NO_RESPONSE = 0x20000010;
  static constexpr int32_t MARQUISE = 20;
  // The probes' collision groups left out, and the icons of the hint list.
  static constexpr uint32_t PROBE_EXCLUDED_GROUPS = 32;
  static constexpr int ICON_LEFT = 1;
  static constexpr int ICON_RIGHT = 2;
  static constexpr int ICON_JUMP = 3;
  // A wheel this close to the axle in z has no rolling radius: it does not spin.
  static constexpr float MIN_WHEEL_RADIUS = 1e-3f;
  // The debug plot page of the attitude rates.
  static constexpr int ATTITUDE_PLOT_PAGE = 2;

  eRailwayTrackPhysics();
  ~eRailwayTrackPhysics() override;
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void restart() override;
  // The script's start places the cart on the track.
  void launch() override;
  ePoint3 computeMotion() override;

  // The script interface.
  float getLocVelocityY() const;
  float getLean() const;
  float getCurve() const;
  void enterJump();
  void respawnOnSpline();
  void resetVibration();

  // The options "-knot=" and "-quickfinish", shared by every cart of the run.
  static int32_t startKnot;
  static bool quickFinish;

  // The parts of a frame (public for the tests of the single steps).
  static int subStepsForStep(float step);
  void playerSubStep(float dt);
  void integrateVelocity(float dt, const ePoint3& drive);
  void coast(float dt);
  void computeCartFrame();
  void onRailsStep(float dt, const ePoint3& drive);
  void bounceBody(float dt, float drivePower);
  ePoint3 bodyProbe(const ePoint3& localPoint, float radius);
  void bodyContacts();
  void leanTipping();
  void contactsAndFollowing(float dt, const ePoint3& drive);
  void freeMove(float dt);
  void tippedStep(float dt);
  void contactPush(const ePoint3& push, float dt);
  void bounceOff(const ePoint3& push);
  void collisionResponse(const ePoint3& centre, const ePoint3& push, float radius);
  eQuat attitudeStep(float dt, const ePoint3& acceleration, const eQuat& target, float lean);
  float swayStep(float dt, ePoint3 inputs, const ePoint3& velocityChange);
  void kestleAheadProbe();
  void kestleSubStep(float dt);
  void frobselSubStep(float dt);
  void aiJump();
  void aiOrientation(float dt);
  void trackMarks();
  void interfaceHints();
  void spinWheels(float step);
  void placeOnTrack();
  void moveAlongTrack(float distance);
  void onTouch(Actor* touched);
  void vibrate(float power);
  void checkOffRailRespawn();
  void updateRightRail();

  // Script properties.
  float wheelOffsetX = 90;
  float wheelOffsetY = 180;
  float wheelRadius = 60;
  float bodySphereRadius = 170;
  float gravityInJump = 5;
  float minVelToRoll = 20;
  float handRollForce = 0.3f;
  bool canMoveBack = true;
  bool isRollNoise = true;
  bool useBounce = true;
  bool isMiningTruck = false;
  bool isFrobsel = false;
  bool isKestle = false;

  struct RestNode {
    eTransform* node = nullptr;  // not counted: below the actor
    ePoint3 position{0, 0, 0};
    eQuat rotation = eQuat::identity();
  };

  eRailGraph graph;
  RestNode rotNodes[ROT_NODE_COUNT];
  RestNode wheels[WHEEL_COUNT];
  float wheelSpin[WHEEL_COUNT] = {};
  MoveBackClient* moveBackClient = nullptr;
  eAccelerometer* accelerometer = nullptr;  // not counted: sibling gadgets
  eUIIconList* hintIcons = nullptr;
  eBezierSplineNode* interfaceSpline = nullptr;  // not counted: nodes of the level
  eBezierSplineNode* rightRailSpline = nullptr;
  Actor* kestleActor = nullptr;  // not counted: an actor of the level
  eRailwayTrackPhysics* kestleCart = nullptr;

  eQuat railFrame = eQuat::identity();
  eQuat lastRotation = eQuat::identity();
  ePoint3 bodyPush{0, 0, 0};
  ePoint3 railPoint{0, 0, 0};
  ePoint3 railTangent{1, 0, 0};
  ePoint3 prevVelocity{0, 0, 0};
  int32_t subStepCount = 1;
  int32_t currentSubspline = 0;
  bool onRails = true;
  bool derailed = false;
  bool inJump = false;
  bool selfJump = false;
  bool finishBraking = false;
  bool tippedLeft = false;
  bool tippedRight = false;
  bool tippedByHand = false;
  bool rolledOffRails = false;
  bool respawnPending = false;
  bool crashedByPoliceman = false;
  bool speedUp = false;
  bool raceFinished = false;
  bool kestleClose = false;
  float offRailTime = 0;
  float velocityXYExtra = 0;
  float curve = 0;

  // What the touch handler reported.
  eRefPtr<Actor> manhole;
  float manholeTime = 0;
  eRefPtr<Actor> obstacleCart;
  float obstacleTime = 0;
  eRefPtr<Actor> otherCart;
  ePoint3 otherCartLastPosition{0, 0, 0};

  // The right rail and the track's checkpoints.
  float rightRailParam = 0;
  ePoint3 rightRailPoint{0, 0, 0};
  ePoint3 rightRailTangent{1, 0, 0};
  bool hasCheckpointMarks = false;
  bool checkpointTracking = true;
  float checkpointTime = 0;
  float prevTime = 0;

  // The race against the kestle cart and the commands of the track marks.
  bool kestleStarted = false;
  bool aheadOfKestle = false;
  bool hitKestle = false;
  float hitKestleTime = 0;
  float aiLean = 0;
  bool jumpRequest = false;
  bool kestleInAir = false;
  bool underMarquise = false;
  bool marquiseLimit = false;
  bool onSwampFloor = false;
  bool slowZone = false;
  float slowZoneTime = 0;

  // The hints of the interface spline.
  float interfaceParam = 0;
  float prevInterfaceParam = 0;
  bool hintLeft = false;
  bool hintRight = false;
  bool hintJump = false;
  bool pendingLeft = false;
  bool pendingRight = false;
  int32_t jumpKnots[3] = {};  // the last "skok" knot, then the one before, then the one before that
  bool obstacleSignalled = false;
  bool vibrationReset = false;

  // Rail following, contacts and attitude.
  float trackSpeed = 0;
  float trackAcceleration = 0;
  float bounceClock = 0;
  float bounceVelocity = 0;
  float bounceOffset = 0;
  bool cartHit = false;
  ePoint3 cartHitNormal{0, 0, 0};
  bool touchingWall = false;
  bool hardHit = false;
  bool vibrationPulseOn = false;
  int32_t vibrationPulseCount = 0;
  eQuat swayRotation = eQuat::identity();
  ePoint3 swayRate{0, 0, 0};
  bool jumpHeadingDerail = false;
  float rollAccumulator = 0;
  float pitchAccumulator = 0;
  ePoint3 savedRates{0, 0, 0};  // pitch, roll, yaw
  // The lift of the last on-rails sub-step (the tilted body raised off the rail).
  ePoint3 tiltLift{0, 0, 0};

 private:
  static int onTrackTouch(eObject* receiver, eMsg* msg);
  // The pad's left stick, and the remote's three acceleration values (about (0, 0, 1) at rest).
  ePoint3 stick() const;
  ePoint3 remoteAcceleration() const;
  float speedAlongTrack() const;
  void stopVibration() { vibrate(0); }
  ePoint3 rates() const;
  void setRates(const ePoint3& r);
  float topSpeed() const;
};
