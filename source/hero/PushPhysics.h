#pragma once
// ePushPhysics: the hero pushing or dragging a pushable object: it takes a handle, eases the hero into the holding
// position, then turns the stick into a velocity of the pair with friction, slope force and handle constraints;
// the object moves through its own gadget and the hero follows at the holding distance.
#include "engine/gadgets/PushableObject.h"
#include "hero/WalkingPhysics.h"

class ePushPhysics : public eWalkingPhysics, public ePushHolder {
  E_DECLARE_CLASS(ePushPhysics)
 public:
  static constexpr float ATTACH_COSINE = 0.5f;
  static constexpr float FACING_DEGREES = 30;
  static constexpr float MAX_HEIGHT_DIFFERENCE = 50;
  // An object offered to every local hero is taken only by a hero within this many holding distances of it.
  static constexpr float ATTACH_REACH = 2;
  static constexpr float INPUT_STRENGTH = 1.5f;
  static constexpr float MAX_TURN_DEGREES = 2;
  static constexpr float STICK_BLEND_TIME = 16;
  static constexpr float DETACH_COSINE = -0.9f;
  static constexpr float MIN_HANDLE_SPEED = 0.1f;
  static constexpr float MIN_SQUARED_SPEED = 0.01f;
  static constexpr float FRICTION_BASE = 1;
  static constexpr float FRICTION_PER_SPEED = 0.05f;
  static constexpr float GROUND_TILT = 0.1f;
  static constexpr float RETRY_FACTOR = 20;
  // A hero whose own collision ends it farther than this from its step takes the object along by the difference.
  static constexpr float PAIR_TOLERANCE = 1e-3f;
  // The debug graph page of the pushing speed.
  static constexpr int SPEED_GRAPH_PAGE = 2;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void enterState(State*) override { detachRequested = false; }
  void restart() override;
  void move() override;
  void syncHistory() override;
  ePoint3 computeMotion() override;
  void computeHoldPosition(const eQuat& rotation) override;
  void releasePushed() override { detach(); }

  bool tryAttach(ePushableObject* object);
  void detach();
  // The friction step of the pair's velocity: never reverses it, never divides by a zero speed.
  static ePoint3 applyFriction(const ePoint3& velocity, float dt, bool* reversed);
  // Turns the holding angle toward the stick angle by at most dt * 2 degrees; answers the turn.
  float orbit(float stickAngle, float dt);

  ePushableObject* pushed = nullptr;  // not counted: a gadget of another actor
  bool detachRequested = false;
  eQuat holdRotation = eQuat::identity();
  ePoint3 holdVector{0, 0, 0};
  float holdDistance = 0;
  float holdAngle = 0;
  ePoint3 _lPushingDir{0, -1, 0};
  ePoint3 _woffset{0, 0, 0};
  float holdOfs = 60;
  ePoint3 _wVelocity{0, 0, 0};
  float angularVelocity = 0;
  ePoint3 attachMove{0, 0, 0};
  eQuat attachRotation = eQuat::identity();
  ePoint3 attachProgress{0, 0, 0};
  float attachTime = 0;
  float correctionTime = 0;
  bool interpRot = false;
  ePoint3 objectCorrection{0, 0, 0};
  bool pushStartedSent = false;
  float lastStickAngle = 0;
  bool stickWasActive = false;
  bool angleWrapped = false;
  ePoint3 groundNormal{0, 0, 1};

 private:
  ePoint3 handleDirection() const;
  // After the hero's collision: the object keeps the holding distance to where the hero went, or both stay put.
  void keepPairTogether();
  // The object's position before this step placed the pair, and whether the step placed it.
  ePoint3 objectStart{0, 0, 0};
  bool pairPlaced = false;
  // Places hero and object when the scene lets them; answers the hero's step.
  ePoint3 placePair(const ePoint3& heroTarget, const ePoint3& objectTarget, const eQuat& objectRotation);
};
