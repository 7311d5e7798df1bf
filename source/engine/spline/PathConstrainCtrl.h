#pragma once
// ePathConstrainCtrl: a point controller placing an object on a path at a parameter given by a float controller.
#include "engine/anim/Ctrl.h"
#include "engine/spline/BezierSplineNode.h"

class ePathConstrainCtrl : public eCtrl<ePoint3> {
  E_DECLARE_CLASS(ePathConstrainCtrl)
 public:
  // A percentage above this is the end of the path.
  static constexpr float AT_END_PERCENT = 0.999f;

  ePathConstrainCtrl() = default;
  explicit ePathConstrainCtrl(eBezierSplineNode* path) : path(path) {}

  void serialize(Archive& ar) override;
  void print(std::ostream& os, int indent) const override;
  bool isAnimated() const override { return true; }
  // The path's node-space point at the percentage; a NaN percentage counts as 0.
  ePoint3 evaluate(float t) const override;

  bool isAtEnd(float t) const { return getPercent(t) > AT_END_PERCENT; }
  float getPercent(float t) const { return percent ? percent->evaluate(t) : 0; }
  eBezierSplineNode* getPathNode() const { return path.get(); }

  eRefPtr<eBezierSplineNode> path;
  eRefPtr<eFloatCtrl> percent;
};
