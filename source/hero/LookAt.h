#pragma once
// The look-at gadgets on top of eLookAtCtrl: eLookAtMeQuib sits on something the hero should look at and asks the
// hero to; ePadLookAtCtrl turns the hero's head toward such a target, now and then, glances around without one and
// looks ahead otherwise; ePadRot turns a bone with the stick between limits and shows a crosshair.
#include "core/math/Maths.h"
#include "engine/model/BoneCtrl.h"

class eNode;
class ePadGadget;
class eTransform;

class eLookAtMeQuib : public Gadget {
  E_DECLARE_CLASS(eLookAtMeQuib)
 public:
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;

  ePoint3 lookPoint() const;

  float x = 0;
  float y = 0;
  float z = 0;
  eString boneName;
  eTransform* lookNode = nullptr;  // not counted
};

// A head turn of yaw and pitch in 16-bit angles: about the second axis by the pitch, then about the first by the
// yaw.
eQuat headRotation(int secondAxis, int32_t pitch, int firstAxis, int32_t yaw);

class ePadLookAtCtrl : public eLookAtCtrl {
  E_DECLARE_CLASS(ePadLookAtCtrl)
 public:
  static constexpr float DROP_DISTANCE = 5000;
  static constexpr float EYE_HEIGHT = 70;
  static constexpr int32_t MAX_TURN = 12743;
  static constexpr float TARGET_INTERPOLATION = 0.1f;
  static constexpr float GLANCE_YAW_DEGREES = 70;
  static constexpr float GLANCE_PITCH_DEGREES = 30;
  static constexpr float GLANCE_PITCH_BIAS = 0.2f;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;
  bool updatesWhenRemote() override { return true; }

  void tick(float dt);
  // The head turn toward the target's look point; false when a polite target is out of reach.
  bool lookAtTarget();
  void glance();
  void lookAhead() { setTargetRotation(eQuat::identity()); }
  // The yaw and pitch of a look from the actor to a point, both clamped (forced) or zeroed beyond reach.
  static bool lookAngles(const eSRP& actor, const ePoint3& point, bool forced, int32_t* yaw, int32_t* pitch);

  ePadGadget* pad = nullptr;  // not counted
  eRefPtr<eLookAtMeQuib> target;
  bool usePadGadget = false;
  float frequency = 0.03f;
  float lookAtTimeOut = 30;
  float notLookTimeOut = 30;
  float lookTimer = 0;
  bool looking = false;
  int32_t secondAxis = 1;
  float rndLookTime = 30;
  float rndNotLookTimeOut = 30;
  float rndFrequency = 0.5f;
  float randomTimer = 0;
  bool randomLooking = false;
  int32_t glanceYaw = 0;
  int32_t glancePitch = 0;
  int32_t currentYaw = 0;
  int32_t currentPitch = 0;
  bool forced = false;
};

class ePadRot : public eLookAtCtrl {
  E_DECLARE_CLASS(ePadRot)
 public:
  static constexpr const char* SIGHT_ROOT = "ortho sight root";
  static constexpr const char* SIGHT_TEXTURE = "menu/interfejs3/celownik.tga";
  static constexpr float SIGHT_SIZE = 32;
  static constexpr float SIGHT_HEIGHT_DIVISOR = 1.8f;
  // The debug graph page, and its channels, that show the aim's yaw and pitch.
  static constexpr int AIM_GRAPH_PAGE = 2;
  static constexpr int YAW_CHANNEL = 3;
  static constexpr int PITCH_CHANNEL = 4;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;

  void tick(float dt);

  ePadGadget* pad = nullptr;  // not counted
  float maxYaw = 45;
  float minYaw = -45;
  float maxPitch = 15;
  float minPitch = -15;
  float yaw = 0;
  float pitch = 0;
  float yawStep = 10;
  float pitchStep = 10;
  int32_t secondAxis = 0;
  bool speed = false;
  bool allowPadManipulation = false;
  bool showSight = false;
  eRefPtr<eTransform> sightRoot;
};
