#pragma once
// Scene validation: one walk that gives static transforms their final world transform and drops their constant
// controllers, places collision boxes and zone sensors in world space, decides every node's per-frame update
// flag, and aims the camera actions of zones at the observer. Nodes of a class it does not know are reported.
#include "core/math/Maths.h"

class eActionTable;
class eGroup;
class eNode;
class eTransform;

class eValidateEverything {
 public:
  virtual ~eValidateEverything() = default;

  // The root's update flag is set whatever it answers.
  virtual bool validateRoot(eNode* root);
  virtual bool leafRule(eNode* node);
  virtual bool placeCollisionBox(eNode* node, const eSRP& parentWorld);
  virtual bool visitSphNode(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitCylNode(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitGeometry(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  // True when the transform keeps an animated controller; a constant one is baked into the local transform.
  virtual bool bakeConstantController(eTransform* transform);
  virtual bool visitPivot(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitActor(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitObserver(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitMenu(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitWSGroup(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitSndEmiter(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitLight(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitParticleEmiter(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitBillboard(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitTransform(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual void redirectCameraActions(eActionTable& table);
  virtual bool visitBoxZone(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitSplineNode(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitProxy(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitXRefProxy(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitAnimBillboardProxy(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitXRefManager(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  virtual bool visitModelProxy(eNode* node, const eSRP& parentWorld, bool parentDynamic);
  // The children's dispatch: any child dynamic, else the leaf rule of the group.
  virtual bool visitGroup(eNode* node, const eSRP& parentWorld, bool parentDynamic);

  eNode* root() const { return m_root; }

 private:
  // Each child to the operation of its class, its update flag set by the answer; true when any was dynamic.
  bool dispatchChildren(eGroup* group, const eSRP& parentWorld, bool parentDynamic);
  bool dispatch(eNode* child, const eSRP& parentWorld, bool parentDynamic, bool* known);

  eNode* m_root = nullptr;
};

// Validates the scene from its root.
bool validateScene(eNode* root);
