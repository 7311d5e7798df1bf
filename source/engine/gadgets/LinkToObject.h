#pragma once
// eLinkToObject: makes its actor follow a transform of the scene (its position plus an offset, and unless told
// otherwise its rotation, eased in over a time) from "linkTo" until "unlink".
#include "core/math/Maths.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/Gadget.h"

class eTransform;

class eLinkToObject : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eLinkToObject)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  bool queryFlag() override { return false; }
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  void update(eAnimate* anim) override;
  void postUpdate() override;

  void linkTo(eTransform* target);
  void unlink();
  // One step of following the target, dt in ticks.
  void follow(float dt);
  eTransform* target() const { return m_target; }
  void setPosOffset(const ePoint3& offset) { m_posOffset = offset; }
  void setRotationMaxInterpTime(float t) { m_rotationMaxInterpTime = t; }

  static int classHandler(eObject* object, eMsg* msg);
  static int receiveLinkTo(eObject* receiver, eMsg* msg);

 private:
  eTransform* m_target = nullptr;
  ePoint3 m_posOffset{0, 0, 0};
  bool m_ignoreRotation = false;
  eQuat m_ownerWorldRotation = eQuat::identity();
  float m_rotationMaxInterpTime = -1;
  float m_sinceLink = 0;
  bool m_disableSRPInheritance = false;
  eQuat m_targetWorldRotation = eQuat::identity();
  eQuat m_ownerLocalRotation = eQuat::identity();
  bool m_keepStartRotation = false;
  bool m_useUpdate = false;
};
