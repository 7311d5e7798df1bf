#pragma once
// Track splines built in code for the railway tests: polylines with straight handles, as the level's spline nodes.
#include <initializer_list>
#include <vector>

#include "engine/scene/Group.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"

// A sub-spline through the points, its handles a third of the way to the neighbours; a closing point equal to the
// first makes it closed. Names go to the knots in order.
inline eSpline3D* addTrackPath(eBezierSplineNode* node, const std::vector<ePoint3>& points,
                               const std::vector<const char*>& names = {}) {
  auto* path = new eSpline3D;
  const int n = int(points.size());
  const bool closed = n > 2 && points.front() == points.back();
  for (int i = 0; i < n; ++i) {
    const ePoint3& p = points[i];
    int before = i - 1, after = i + 1;
    if (closed && i == 0) before = n - 2;
    if (closed && i == n - 1) after = 1;
    const ePoint3 prev = before >= 0 ? points[before] : p * 2 - points[after];
    const ePoint3 next = after < n ? points[after] : p * 2 - points[before];
    const ePoint3 handle = (next - prev) / 6;
    path->appendKnot(p, p - handle, p + handle, eString(i < int(names.size()) && names[i] ? names[i] : ""));
  }
  path->computeLength();
  node->addSpline(path);
  return path;
}

// Points along x from the origin, one every `spacing`.
inline std::vector<ePoint3> straightLine(int knots, float spacing, float y = 0) {
  std::vector<ePoint3> points;
  for (int i = 0; i < knots; ++i) points.push_back(ePoint3{float(i) * spacing, y, 0});
  return points;
}

// A closed circle of knots about the centre, counter-clockwise seen from above, starting on its -y side.
inline std::vector<ePoint3> circle(const ePoint3& centre, float radius, int knots) {
  std::vector<ePoint3> points;
  for (int i = 0; i < knots; ++i) {
    const float a = E_TWO_PI * float(i) / float(knots) - E_PI / 2;
    points.push_back(centre + ePoint3{radius * std::cos(a), radius * std::sin(a), 0});
  }
  points.push_back(points.front());
  return points;
}
