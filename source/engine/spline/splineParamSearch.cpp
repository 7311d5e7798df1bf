/*
 * Finds the path parameter at which an objective function becomes zero. The four wrappers only
 * choose a target, a radius and an objective; findSplineParam does the work for them, marching
 * from the caller's t until the sign changes and then halving that bracket. Objectives share one
 * convention: a positive value sends the march forwards along the path, a negative one backwards.
 */
#include "engine/spline/splineParamSearch.h"

#include <cmath>

#include "engine/spline/BezierSplineNode.h"

namespace {
struct PathFrame {
  ePoint3 point;
  ePoint3 toTarget;  // target - point
  ePoint3 tangent;   // normalised
};

PathFrame frameAt(float t, const eSplineSearch& search, const eSpline3D& path) {
  PathFrame f;
  f.point = path.getPointAt(t);
  f.toTarget = search.target - f.point;
  f.tangent = path.getTangentAt(t);
  f.tangent.normalize();
  return f;
}

// Shifts by one turn at most, which is enough because no step of the search exceeds 0.2: 0.95 +
// 0.1 becomes 0.05.
float wrapOrClamp(float t, bool closed) {
  if (closed) {
    if (t < 0) return t + 1;
    if (t >= 1) return t - 1;
    return t;
  }
  return clampFloatInline(t, 0, 1);
}
}  // namespace

float splineObjectiveTangentPlane(float t, const eSplineSearch& search, const eSpline3D& path) {
  PathFrame f = frameAt(t, search, path);
  return f.tangent.dot(f.toTarget);
}

float splineObjectiveTangentPlaneOffset(float t, const eSplineSearch& search, const eSpline3D& path) {
  // With the start point as target the value begins at r, so a positive offset marches forwards
  // and a negative one backwards, until the start lies r behind the tangent plane.
  return splineObjectiveTangentPlane(t, search, path) + search.r;
}

float splineObjectiveSphere(float t, const eSplineSearch& search, const eSpline3D& path) {
  return (search.target - path.getPointAt(t)).length() - search.r;
}

float splineObjectivePlanarSigned(float t, const eSplineSearch& search, const eSpline3D& path) {
  PathFrame f = frameAt(t, search, path);
  float side = f.tangent.dot(f.toTarget) > 0 ? 1.f : -1.f;
  // The sign tells ahead from behind: r = 5 is met where the target is 5 ahead horizontally, r =
  // -5 where it is 5 behind.
  return side * ePoint2{f.toTarget.x, f.toTarget.y}.length() - search.r;
}

bool findSplineParam(float& t, const eBezierSplineNode& node, const eSplineSearch& search, eSplineObjective objective,
                     float tolerance, bool closed, int index) {
  const auto& splines = node.splines();
  // The first path must exist whatever the index, since its stored length sets the step size.
  if (index < 0 || index >= splines.count() || !splines[index] || !splines[0]) return false;
  const eSpline3D& path = *splines[index];

  float f = objective(t, search, path);
  float length = splines[0]->length;
  float h;
  // Short paths, and those whose length is still 0, take a fixed step and avoid the division. For
  // length 500, f = 50 gives 0.1, f = 200 is capped at 0.2 and f = 0.5 gives 1/500 = 0.002.
  if (length < 100)
    h = 0.1f;
  else if (std::fabs(f) >= 1)
    h = minFloat(std::fabs(f) / length, 0.2f);
  else
    h = 1 / length;
  float step = f < 0 ? -h : h;

  float a = t, fa = f, b = t;
  for (int k = 1;; ++k) {
    a = b;
    fa = f;
    b = wrapOrClamp(b + step, closed);
    f = objective(b, search, path);
    // On an open path b sticks at 0 or 1 once clamped, the sign can no longer change, and the
    // search ends here with t untouched.
    if (k > MAX_SPLINE_BRACKET_STEPS) return false;
    if (fa * f <= 0) break;
  }
  // A bracket end already on the root is the answer; the halving below would drift away from it.
  if (std::fabs(fa) < tolerance || std::fabs(f) < tolerance) {
    t = std::fabs(fa) <= std::fabs(f) ? a : b;
    return true;
  }

  for (int i = 0; i < MAX_SPLINE_BISECTIONS; ++i) {
    // Ends at least half a turn apart mean that the bracket straddles the seam of a closed path:
    // 0.98 and 0.08 give (1.06 - 1) / 2 = 0.03. A negative result, as from 0.9 and 0.04, is
    // wrapped to 0.97 below.
    float mid = std::fabs(b - a) < 0.5f ? (a + b) / 2 : (a + b - 1) / 2;
    mid = wrapOrClamp(mid, closed);
    // The bracket has reached float resolution and can't shrink further, so the midpoint is
    // accepted even though the objective may still exceed the tolerance.
    if (mid == a || mid == b) {
      t = mid;
      return true;
    }
    float fm = objective(mid, search, path);
    if (std::fabs(fm) < tolerance) {
      t = mid;
      return true;
    }
    // Keeps the sign change between a and b; fa must follow a, or the next comparison would pick
    // the wrong half.
    if (fm * fa < 0) {
      b = mid;
    } else {
      a = mid;
      fa = fm;
    }
  }
  return false;
}

bool findSplineParamClosest(float& t, const eBezierSplineNode& node, const ePoint3& point, float tolerance, bool closed,
                            int index) {
  return findSplineParam(t, node, eSplineSearch{point, 0}, &splineObjectiveTangentPlane, tolerance, closed, index);
}

bool findSplineParamAtOffset(float& t, const eBezierSplineNode& node, float offset, float tolerance, bool closed,
                             int index) {
  const auto& splines = node.splines();
  // Checked here as well because the path is dereferenced for the start point before
  // findSplineParam runs its own check.
  if (index < 0 || index >= splines.count() || !splines[index]) return false;
  eSplineSearch search{splines[index]->getPointAt(t), offset};
  return findSplineParam(t, node, search, &splineObjectiveTangentPlaneOffset, tolerance, closed, index);
}

bool findSplineParamAtDistance(float& t, const eBezierSplineNode& node, const ePoint3& centre, float r, float tolerance,
                               bool closed, int index) {
  return findSplineParam(t, node, eSplineSearch{centre, r}, &splineObjectiveSphere, tolerance, closed, index);
}

bool findSplineParamAtPlanarSignedDistance(float& t, const eBezierSplineNode& node, const ePoint3& centre, float r,
                                           float tolerance, bool closed, int index) {
  return findSplineParam(t, node, eSplineSearch{centre, r}, &splineObjectivePlanarSigned, tolerance, closed, index);
}
