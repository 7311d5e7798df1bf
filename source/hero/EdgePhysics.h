#pragma once
// eEdgePhysics: holds the hero on a grabbable edge stored in the history: pinned "d" behind and "H" below the
// edge point, facing the edge, blended in from the pose of the state's entry and carried by the edge's owner.
// It also answers the edge detector of the hero's other movement gadgets: the hanging pose and a free path.
#include "hero/JumpPhysics.h"

class eCameraTarget;

class eEdgePhysics : public eJumpPhysics {
  E_DECLARE_CLASS(eEdgePhysics)
 public:
  // Modes of computeHangTransform.
  enum HangMode { NOTIFY_ONLY = 0, POSE_ONLY = 1, POSE_AND_NOTIFY = 2 };
  static constexpr float PROBE_SPACING = 10;
  static constexpr int MAX_PATH_PROBES = 10;
  static constexpr float FREE_PUSH = 0.005f;
  static constexpr int CAMERA_NOTIFIED_COUNT = 2;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void enterState(State* state) override;
  void leaveState(State* state) override;
  void restart() override;
  void move() override;
  ePoint3 computeMotion() override;

  void computeHangTransform(ePoint3& outPosition, eQuat& outRotation, int mode);
  bool isHangPathBlocked(const ePoint3& from, const ePoint3& to);
  // The number of probes of a path.
  static int pathProbeCount(const ePoint3& delta);

  eCameraTarget* cameraTarget = nullptr;  // not counted: a sibling gadget
  State* ownState = nullptr;
  bool hanging = false;
  float d = 0;
  float H = 0;
  float interpClock = 0;
  float interpTotal = 3;
  ePoint3 startPosition{0, 0, 0};
  eQuat startRotation = eQuat::identity();
  int cameraNotifyCount = 0;
};
