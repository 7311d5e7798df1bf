#pragma once
// The root finder over a path's parameter: steps until an objective changes sign, then bisects.
#include "core/math/Maths.h"

class eBezierSplineNode;
class eSpline3D;

// What an objective measures against: a target point and a radius, distance or offset.
struct eSplineSearch {
  ePoint3 target;
  float r;
};

using eSplineObjective = float (*)(float t, const eSplineSearch& search, const eSpline3D& path);

// Steps tried before the bracketing gives up, and halvings before the bisection does.
constexpr int MAX_SPLINE_BRACKET_STEPS = 200;
constexpr int MAX_SPLINE_BISECTIONS = 50;

// Signed distance of the target from the plane through the point at t normal to the path.
float splineObjectiveTangentPlane(float t, const eSplineSearch& search, const eSpline3D& path);
float splineObjectiveTangentPlaneOffset(float t, const eSplineSearch& search, const eSpline3D& path);
// Distance of the target from the point at t, less r.
float splineObjectiveSphere(float t, const eSplineSearch& search, const eSpline3D& path);
// Horizontal distance, signed by the side of the tangent plane, less r.
float splineObjectivePlanarSigned(float t, const eSplineSearch& search, const eSpline3D& path);

// t holds the start on entry and the result on success; on failure (false) it is unchanged.
// Closed paths wrap t around 1 to 0, open ones clamp it; index names the node's path.
bool findSplineParam(float& t, const eBezierSplineNode& node, const eSplineSearch& search, eSplineObjective objective,
                     float tolerance, bool closed, int index);
bool findSplineParamClosest(float& t, const eBezierSplineNode& node, const ePoint3& point, float tolerance, bool closed,
                            int index);
bool findSplineParamAtOffset(float& t, const eBezierSplineNode& node, float offset, float tolerance, bool closed,
                             int index);
bool findSplineParamAtDistance(float& t, const eBezierSplineNode& node, const ePoint3& centre, float r, float tolerance,
                               bool closed, int index);
bool findSplineParamAtPlanarSignedDistance(float& t, const eBezierSplineNode& node, const ePoint3& centre, float r,
                                           float tolerance, bool closed, int index);
