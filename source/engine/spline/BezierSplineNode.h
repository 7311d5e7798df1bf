#pragma once
// eBezierSplineNode: the scene node that carries paths and answers the path queries of moving objects.
#include <cstdint>

#include "engine/scene/Node.h"
#include "engine/spline/Spline3D.h"

class eBezierSplineNode : public eNode {
  E_DECLARE_CLASS(eBezierSplineNode)
 public:
  // Most steps the outward march of findParamAtDistance takes before it settles for the farthest point.
  static constexpr int MAX_DISTANCE_MARCH_STEPS = 10000;
  // Most halvings of findParamNearestPoint.
  static constexpr int MAX_NEAREST_POINT_BISECTIONS = 64;

  eBezierSplineNode();
  eBezierSplineNode(const eString& name, eGroup* parent);
  eBezierSplineNode(const eBezierSplineNode* source, Cloner& cloner);
  ~eBezierSplineNode() override;

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eBezierSplineNode(this, cloner); }
  void print(std::ostream& os, int indent) override;
  void innerDraw(eDrawContext& ctx) override;
  void computeBound() override;
  // The union of the boxes of all splines; warns once per run when there is none.
  virtual eBox3 computeBox();

  // Queries of the first spline, in node space.
  ePoint3 getPointAt(float t) const;
  ePoint3 getTangentAt(float t) const;
  // Through the world SRP of the nearest transform above (the tangent by its rotation only).
  ePoint3 getWorldPointAt(float t);
  ePoint3 getWorldTangentAt(float t);
  // The node-space point and the heading about +z that a spline walker gives the node it moves.
  void getPlacementAt(float t, ePoint3& position, eQuat& rotation) const;
  // The navigation point passed when moving from t0 to t1; empty when none.
  eString getNaviPoint(float t0, float t1) const;
  // The parameter whose point lies |distance| from the point at t0, forwards for a positive distance.
  float findParamAtDistance(float t0, float distance, ePoint3& point, float tolerance, bool horizontal) const;
  // The parameter of the world-space path nearest to (x, y, z), by bisection of the tangent plane side.
  float findParamNearestPoint(float x, float y, float z, float tolerance, bool planeOnly);

  eSpline3D* firstSpline() const { return m_splines.count() > 0 ? m_splines[0].get() : nullptr; }
  eArray<eRefPtr<eSpline3D>>& splines() { return m_splines; }
  const eArray<eRefPtr<eSpline3D>>& splines() const { return m_splines; }
  void addSpline(eSpline3D* spline) { m_splines.append(eRefPtr<eSpline3D>(spline)); }

  static int liveCount() { return s_liveCount; }

 private:
  float wrapParam(float t) const;
  const eSRP& worldSRP();

  eArray<eRefPtr<eSpline3D>> m_splines;

  static inline int s_liveCount = 0;
};
