#pragma once
// eMultiTargetThrower: the thrower of eggs, water bullets and gloves: it lends a projectile from an egg factory,
// carries it at a bone, chooses a target (a cone search, a scored search or the target under a 2D cursor), shows a
// sight on it and launches the projectile with a fixed sequence of messages. ePowerArrowGadget shows the charging
// arrow whose charge sets the launch power.
#include "combat/EggTarget.h"
#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/ActorThrower.h"

class eEggsFactory;
class eGroup;
class eNode;
class eParentListener;
class ePadGadget;
class ePowerArrowGadget;
class eTransform;

class eMultiTargetThrower : public eActorThrower, public ePostUpdateCallback, public eTargetWatcher {
  E_DECLARE_CLASS(eMultiTargetThrower)
 public:
  static constexpr int MAX_QUEUED_TARGETS = 10;
  static constexpr int CURSOR_FRAMES = 10;
  static constexpr float CURSOR_PICK_DISTANCE = 64;
  static constexpr float SCREEN_MARGIN = 0.95f;
  static constexpr float TARGET_POINT_LIFT = 120;
  static constexpr float EYE_HEIGHT = 128;
  static constexpr float STRAFE_BACK_OFFSET = 512;
  static constexpr float STRAFE_CONE = 60;
  static constexpr float FACING_CONE = 40;
  static constexpr float NEAR_DISTANCE = 180;
  static constexpr float MAX_ELEVATION = 30;
  static constexpr float CAMERA_RAY_LENGTH = 3000;
  static constexpr uint32_t CAMERA_RAY_EXCLUDE_MASK = 56;
  static constexpr float CHARGE_UNIT = 30;
  static constexpr const char* GROUP_NAME = "#MultiTargetThrower group";

  ~eMultiTargetThrower() override;
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  bool status(const eString& name, eRefCounter* argument) override;
  void enterState(State*) override {}
  void leaveState(State*) override {}
  void update(eAnimate* anim) override;
  void restart() override;
  void postUpdate() override;
  void forgetTarget(const eEggTarget* target) override;

  void throwActor(Actor* actor) override;
  void returnActor(Actor* actor) override;
  bool holdsActor(const Actor* actor) const override;
  virtual void release();

  void tick(float dt);
  // Links a free egg (or the given one) under the group node; false when nothing was linked.
  bool linkEgg(Actor* egg);
  void showAtBone();
  eEggTarget* coneSearch() const;
  eEggTarget* scoredSearch() const;
  eEggTarget* targetUnderCursor() const;
  void getNextTarget();
  void discardTarget();
  void tryToAcquireCannonTarget();
  // The launch power of a charge time.
  float launchPower(float chargeTime) const;
  // Screen position of a world point; false when it lies outside the margin.
  static bool projectToScreen(const eMatrix4& viewProjection, const ePoint3& point, float width, float height,
                              float margin, ePoint2* screen);

  eTransform* gunNode = nullptr;  // not counted
  eString gunXformName;
  float linkedBoneLocalOffset[3] = {};
  eParentListener* parentListenerGadget = nullptr;  // not counted: a gadget property
  float cursor2D[3] = {};
  bool findTargetUsing2DProjection = false;
  eTransform* directionBone = nullptr;  // not counted
  eTransform* linkBone = nullptr;       // not counted
  bool throwPending = false;
  float timeSinceRequest = 0;
  float timeSinceRelease = 0;
  float waitToThrowTime = 40;
  float waitToShowTime = 40;
  bool carrying = false;
  eRefPtr<eRefCounter> forwardParam;
  bool autoTargetSearching = true;
  eEggTarget* lockedTarget = nullptr;  // not counted; dropped when the target ends
  bool locked = false;
  bool strafeSearch = false;
  float coneH = 32;
  float coneV = 40;
  float searchRadius = 1000;
  float minAutoTargetDistance = 1000;
  float minStrafeTargetDistance = 2000;
  float maxTargetingDist = 2000;
  bool autoRetarget = false;
  bool multiFactory = false;
  eEggsFactory* factory = nullptr;          // not counted
  eEggsFactory* factoryProperty = nullptr;  // not counted: the "factory" property
  eRefPtr<Actor> attachedEgg;
  eGroup* groupNode = nullptr;  // not counted: a child of the link bone
  Actor* releasedEgg = nullptr;  // not counted: a pooled egg
  bool attachToSceneRoot = false;
  bool autoShow = false;
  eString sightArName;
  eRefPtr<eNode> sight;
  bool sightEnabled = true;
  bool insideFactory = false;
  bool recalcWorldSRPDuringThrow = false;
  float maxThrowDistant = 2500;
  float minThrowDistant = 762;
  bool useOrientationFromCamera = false;
  bool usePositionFromActor = false;
  bool enableMultiTargetDisplay = false;
  eArray<eEggTarget*> targetQueue;  // not counted; targets drop out when they end
  eArray<eRefPtr<eNode>> cursorFrames;
  ePowerArrowGadget* powerArrowGadget = nullptr;  // not counted: a gadget property
  ePadGadget* pad = nullptr;                      // not counted

 private:
  bool isNetworkClient() const;
  void setSightShown(bool on);
  void sendStrafeCenter(eEggTarget* target);
  eRefPtr<eTransform> m_orientationNode;  // carries a computed launch orientation
  bool m_postUpdateRegistered = false;
};

class ePowerArrowGadget : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(ePowerArrowGadget)
 public:
  static constexpr float ROTATION_BLEND = 0.5f;

  ~ePowerArrowGadget() override;
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  void postUpdate() override;

  void show();
  void hide();

  eRefPtr<Actor> arrow;
  float chargeTime = 0;
};
