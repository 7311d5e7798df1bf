#pragma once
// eWaterBullet: a bullet with a life time whose speed runs from an initial to an end value, optionally homing,
// following a spline, tumbling or aligned with its motion, swept against the scene in at most four samples a step.
// eGloveBullet first tests the heroes by distance.
#include "combat/EggTarget.h"
#include "core/math/Maths.h"
#include "engine/physics/VolumeIsectActions.h"
#include "engine/script/runtime/Gadget.h"

class eBezierSplineNode;

// The bullet's sphere: actors hit are recorded, earwalk surfaces are not tested, destroyable geometry is destroyed.
class eBulletSphereIsectAction : public eSphereIsectAction {
 public:
  static constexpr int32_t EARWALK_CODE = 3;
  static constexpr uint32_t DESTROYABLE_BIT = 0x80000000u;

  int visitActor(Actor* actor) override;
  int visitTriMesh(eTriMesh* mesh) override;
  int visitCylNode(eCylNode* node) override;

  bool actorHit = false;
};

class eWaterBullet : public Gadget, public eTargetWatcher {
  E_DECLARE_CLASS(eWaterBullet)
 public:
  static constexpr uint8_t NO_COLLIDE_MASK = 0x90;
  static constexpr uint32_t EXCLUDE_MASK = 128;
  static constexpr int MAX_SAMPLES = 3;
  static constexpr float SAMPLE_SPACING = 1.8f;
  static constexpr float SPLINE_SEARCH_STEP = 0.1f;
  static constexpr float SPLINE_MIN_DISTANCE = 0.0001f;
  static constexpr float TRACE_TOLERANCE = 0.01f;
  static constexpr float TUMBLE_X_DEGREES = 20;
  static constexpr float TUMBLE_Y_DEGREES = 10;
  static constexpr float YAW_OFFSET = 3.1415927f;
  static constexpr float PITCH_OFFSET = 1.5707964f;

  ~eWaterBullet() override;
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override { running = false; }
  void forgetTarget(const eEggTarget* t) override {
    if (target == t) target = nullptr;
  }

  // The allowed part of a displacement D from P.
  virtual ePoint3 move(const ePoint3& position, const ePoint3& displacement);
  void start();
  void step(float dt);
  void finish(const char* event);
  // The number of scene samples of a displacement: ceil(|D| / (1.8 radius)), clamped to 1..3.
  int sampleCount(const ePoint3& displacement) const;
  // A spline parameter that left 0..1 continues at the other end.
  static float wrapSplineParam(float t);

  static int onAimTo(eObject* receiver, eMsg* msg);
  static int onEagle(eObject* receiver, eMsg* msg);
  static int onOrientation(eObject* receiver, eMsg* msg);

  eEggTarget* target = nullptr;  // not counted; dropped when the target ends
  eQuat orientation = eQuat::identity();
  float currentVelocity = 0;
  float initialVelocity = 100;
  float endVelocity = 0;
  float liveTime = 50;
  float age = 0;
  bool running = false;
  bool enableRotation = false;
  Actor* thrower = nullptr;  // not counted
  float radius = 40;
  float zOffset = 0;
  bool autoTargeting = false;
  bool autoTargetingAtStart = false;
  bool startAimingDone = false;
  bool align = true;
  eBezierSplineNode* spline = nullptr;  // not counted: a node of the scene
  eString splineName{"Circle01"};
  bool splineMode = false;
  float splineParam = 0;
  bool useTraceLineCollisions = false;
  bool setProcessAllCheckers = true;
};

class eGloveBullet : public eWaterBullet {
  E_DECLARE_CLASS(eGloveBullet)
 public:
  static constexpr float HERO_RADIUS = 30;
  static constexpr float HERO_HEIGHT = 115;
  // The hero test samples a step at most this often (a radius of 0 samples it once).
  static constexpr int MAX_HERO_SAMPLES = 1024;

  ePoint3 move(const ePoint3& position, const ePoint3& displacement) override;
};
