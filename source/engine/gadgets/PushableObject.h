#pragma once
// ePushableObject: a cylinder-shaped block that the hero can push or drag. The hero's push physics moves it
// through the calls below; the block keeps out of walls with the sphere response, slides and falls under its own
// gravity when it loses its ground or stands on a slope, rides on moving ground, and reports its state to scripts.
#include "core/math/Maths.h"
#include "engine/physics/SphereResponseIA.h"
#include "engine/script/runtime/Gadget.h"

class eNode;
class eTransform;

class ePushableObject : public Gadget, public eSphereContactListener {
  E_DECLARE_CLASS(ePushableObject)
 public:
  static constexpr uint32_t MOVE_EXCLUDE_MASK = 160;
  static constexpr uint32_t WORLD_EXCLUDE_MASK = 224;
  static constexpr float MOVE_TEST_RAISE = 120;
  static constexpr float STEEP_NORMAL_Z = 0.45f;
  static constexpr float WALL_NORMAL_Z = 0.1f;
  static constexpr float WALL_DISTANCE = 50;
  static constexpr float FLAT_NORMAL_Z = 0.999f;
  static constexpr float SLOPE_LIMIT_Z = 0.72f;
  static constexpr float ANIMATION_END_TIME = 1e9f;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;
  void onContact(const eSphereContact& contact) override;

  void startPush(eObject* pusher);
  void endPush();
  void setSoundActive(bool on);
  // The target is moved out of walls; a move longer than step x max(|velocity|, 3) is shortened to that.
  void computePushMove(const ePoint3& start, ePoint3& target, float step, const ePoint3& velocity);
  bool testMoveCollision(float x, float y, float z, float dx, float dy, float dz, uint32_t mask);
  void setPosition(const ePoint3& point, const eQuat& rotation);
  float distanceToHero(const ePoint3& point) const;
  float distanceToHeroFromOrigin() const { return distanceToHero(m_endPoint); }
  bool checkWorldCollision();

  bool isPushed() const { return m_pushed; }
  bool isWallResponse() const { return m_wallResponse; }
  bool isFalling() const { return m_falling; }
  bool isFallVertical() const { return m_fallVertical; }
  bool isStable() const { return m_stable; }
  bool isEndPtReached() const { return m_endReached; }
  bool isSide2Choosen() const { return m_side2Chosen; }
  const ePoint3& velocity() const { return m_velocity; }
  void setVelocity(const ePoint3& v) { m_velocity = v; }
  const ePoint3& endPoint() const { return m_endPoint; }

  static int classHandler(eObject* object, eMsg* msg);

 protected:
  void followGround();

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
  bool m_pushed = false;
  bool m_wallResponse = false;
  bool m_falling = false;
  bool m_fallVertical = false;
  eString m_arrowName;
  eTransform* m_arrow = nullptr;  // not counted: a child of the actor
  eQuat m_restRotation = eQuat::identity();
  eObject* m_pusher = nullptr;  // not counted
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
};
