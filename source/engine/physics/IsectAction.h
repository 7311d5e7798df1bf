#pragma once
// eIsectAction: an intersection query that nodes hand themselves to by kind (double dispatch).
class eNode;
class eGroup;
class eTransform;
class ePivot;

class eIsectAction {
 public:
  virtual ~eIsectAction() = default;
  virtual void visitNode(eNode*) {}
  virtual void visitGroup(eGroup*) {}
  virtual void visitTransform(eTransform*) {}
  virtual void visitPivot(ePivot*) {}
};
