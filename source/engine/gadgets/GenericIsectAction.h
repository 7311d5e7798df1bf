/*
 * Declares the gadget and the cylinder query it creates for one request. The gadget owns the
 * settings, and the query borrows its strings and does its work while filtering nodes.
 */
#pragma once
// eGenericIsectAction: on "updateAllObjectsAround", every actor of the class "actorKind" among the colliders
// of the owner's box sends itself the message "actorMessage".
#include "core/lang/String.h"
#include "engine/physics/VolumeIsectActions.h"
#include "engine/script/runtime/Gadget.h"

class eGenericCylinderIA : public eCylinderIsectAction {
 public:
  eGenericCylinderIA(const eString& actorKind, const eString& actorMessage)
      : m_actorKind(actorKind), m_actorMessage(actorMessage) {
    setFindAll(true);
  }

  // This and the overrides below answer FINISHED for the other node kinds, leaving rejectActor as
  // the one filter that can return GO_ON.
  int rejectOtherA(eNode*) override { return FINISHED; }
  int rejectGeometry(eTriMesh*) override { return FINISHED; }
  int rejectGroup(eGroup*) override { return FINISHED; }
  int rejectOtherB(eNode*) override { return FINISHED; }
  int rejectOtherC(eNode*) override { return FINISHED; }
  int rejectCylNode(eCylNode*) override { return FINISHED; }
  int rejectSphNode(eSphNode*) override { return FINISHED; }
  int rejectActor(Actor* actor) override;

 private:
  // Both strings are references into the caller's storage, so the query must not outlive the
  // gadget that passed them.
  const eString& m_actorKind;
  const eString& m_actorMessage;
};

class eGenericIsectAction : public Gadget {
  E_DECLARE_CLASS(eGenericIsectAction)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void updateAllObjectsAround();

 private:
  float m_radius = 80;
  float m_height = 120;
  eString m_actorKind;
  eString m_actorMessage;
};
