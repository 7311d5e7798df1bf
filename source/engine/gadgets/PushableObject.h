#pragma once
// ePushableObject: a cylinder-shaped block that the hero can push or drag. The hero's push physics moves it
// through the calls below; the block keeps out of walls with the sphere response, slides and falls under its own
// gravity when it loses its ground or stands on a slope, rides on moving ground, and reports its state to scripts.
#include "core/math/Maths.h"
#include "engine/physics/SphereResponseIA.h"
#include "engine/script/runtime/Gadget.h"

class eNode;
class eTransform;

// The hero's side of a push, which places the hero at a handle.
class ePushHolder {
 public:
  virtual void computeHoldPosition(const eQuat& rotation) = 0;
  // Lets go of the object it pushes.
  virtual void releasePushed() = 0;

 protected:
  ~ePushHolder() = default;
};

class ePushableObject : public Gadget, public eSphereContactListener {
  E_DECLARE_CLASS(ePushableObject)
 public:
  // Begun pushable objects at once; their slots are the ids the heroes' power-up managers keep.
  static constexpr int MAX_PUSHABLE_OBJECTS = 256;
  static constexpr uint32_t MOVE_EXCLUDE_MASK = 160;
  static constexpr uint32_t WORLD_EXCLUDE_MASK = 224;
  static constexpr float MOVE_TEST_RAISE = 120;
  static constexpr float STEEP_NORMAL_Z = 0.45f;
  static constexpr float WALL_NORMAL_Z = 0.1f;
  static constexpr float WALL_DISTANCE = 50;
  static constexpr float FLAT_NORMAL_Z = 0.999f;
  static constexpr float SLOPE_LIMIT_Z = 0.72f;
  static constexpr float ANIMATION_END_TIME = 1e9f;
  // Heroes holding the object at once: one a local player.
  static constexpr int MAX_HOLDERS = 4;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  ~ePushableObject() override;
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;
  void onContact(const eSphereContact& contact) override;

  // The first holder starts the push; another one only joins it.
  void startPush(ePushHolder* pusher);
  // The holder lets go; the push ends when no holder is left.
  void endPush(ePushHolder* pusher);
  void setSoundActive(bool on);
  // A pusher's step moved the object, or not: the object scrapes from its next update while any pusher's did.
  void notePushStep(bool moved) { m_movedByPush = m_movedByPush || moved; }
  // The target is moved out of walls; a move longer than step x max(|velocity|, 3) is shortened to that.
  void computePushMove(const ePoint3& start, ePoint3& target, float step, const ePoint3& velocity);
  bool testMoveCollision(float x, float y, float z, float dx, float dy, float dz, uint32_t mask);
  void setPosition(const ePoint3& point, const eQuat& rotation);
  float distanceToHero(const ePoint3& point) const;
  float distanceToHeroFromOrigin() const { return distanceToHero(m_endPoint); }
  bool checkWorldCollision();
  // With handles: the hero facing along the handle direction is placed at the handle by the holder.
  bool checkHeroAlignment(const ePoint3& heroForward, const ePoint3& handleDirection, ePushHolder& holder);

  int32_t pushableId() const { return m_pushableId; }
  // The begun object of an id, or null.
  static ePushableObject* byPushableId(int32_t id);
  // "register" and "unregister": the layer above adds the id to every local hero's list or removes it.
  static inline void (*registerWithHeroes)(ePushableObject* object, bool on) = nullptr;

  bool isPushed() const { return m_pushed; }
  bool isWallResponse() const { return m_wallResponse; }
  bool isFalling() const { return m_falling; }
  bool isFallVertical() const { return m_fallVertical; }
  bool isStable() const { return m_stable; }
  bool isEndPtReached() const { return m_endReached; }
  bool isSide2Choosen() const { return m_side2Chosen; }
  void setSide2Chosen(bool on) { m_side2Chosen = on; }
  void setEndReached(bool on) { m_endReached = on; }
  float cylinderR() const { return m_cylinderR; }
  float sideLimit() const { return m_sideLimit; }
  float sideOffset1() const { return m_sideOffset1; }
  float sideOffset2() const { return m_sideOffset2; }
  int32_t numHandles() const { return m_numHandles; }
  bool canPush() const { return m_canPush; }
  bool canDrag() const { return m_canDrag; }
  bool canRotate() const { return m_canRotate; }
  bool canDetachByJumping() const { return m_canDetachByJumping; }
  bool takeEndPtFromAnim() const { return m_takeEndPtFromAnim; }
  bool autoContinue() const { return m_autoContinue; }
  bool disableMoving() const { return m_disableMoving; }
  float holdOfs() const { return m_holdOfs; }
  eTransform* arrow() const { return m_arrow; }
  const ePoint3& velocity() const { return m_velocity; }
  void setVelocity(const ePoint3& v) { m_velocity = v; }
  const ePoint3& endPoint() const { return m_endPoint; }

  static int classHandler(eObject* object, eMsg* msg);

 protected:
  void followGround();
  // The ground under the body: sets the ground normal and the free-fall flag; answers the ground node or null.
  eNode* probeGround();

  float m_cylinderR = 100;
  float m_cylinderH = 100;
  float m_sideLimit = 15;
  float m_sideOffset1 = 0;
  float m_sideOffset2 = 0;
  bool m_side2Chosen = false;
  int32_t m_numHandles = 0;
  bool m_canPush = true;
  bool m_canDrag = true;
  bool m_canRotate = false;
  bool m_canBeLinked = true;
  bool m_soundOn = false;
  bool m_movedByPush = false;
  bool m_pushed = false;
  bool m_wallResponse = false;
  bool m_falling = false;
  bool m_fallVertical = false;
  eString m_arrowName;
  eTransform* m_arrow = nullptr;  // not counted: a child of the actor
  eQuat m_restRotation = eQuat::identity();
  ePushHolder* m_holders[MAX_HOLDERS] = {};  // not counted; the first is the pusher that started the push
  int m_holderCount = 0;
  bool m_canDetachByJumping = false;
  bool m_takeEndPtFromAnim = false;
  bool m_copyAnimationFromProxy = false;
  bool m_endReached = false;
  bool m_autoContinue = false;
  ePoint3 m_endPoint{0, 0, 0};
  float m_holdOfs = 0;
  bool m_disableMoving = false;
  ePoint3 m_velocity{0, 0, 0};
  float m_gravity = 0;
  bool m_stable = false;
  eNode* m_groundNode = nullptr;  // not counted
  ePoint3 m_groundPosition{0, 0, 0};
  bool m_doNotInheritParentPos = false;
  bool m_freeFall = false;
  ePoint3 m_groundNormal{0, 0, 0};
  float m_radiusCollision = 70;
  float m_offsetCollisionZ = 120;
  int32_t m_pushableId = -1;
};
