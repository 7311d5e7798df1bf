/*
 * A scene node that holds a list of splines. Saving, drawing and bounding cover the whole list,
 * while the path queries use only the spline from firstSpline(). Those queries take a parameter
 * that runs from 0 to 1 along the path and work in the node's local space, except for the world
 * variants, which apply the parent transform, and the nearest-point search built on them. The two
 * searches find a parameter by stepping or halving, so their results are approximate.
 */
#include "engine/spline/BezierSplineNode.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Transform.h"

E_IMPLEMENT_TABLE_CLASS(eBezierSplineNode, eBezierSplineNode, nullptr)

eBezierSplineNode::eBezierSplineNode() {
  setFlags(DRAW_PASS_D3);
  ++s_liveCount;
}

eBezierSplineNode::eBezierSplineNode(const eString& name, eGroup* parent) : eNode(name, parent) {
  setFlags(DRAW_PASS_D3);
  ++s_liveCount;
}

// The clone copies the list of references, so both nodes share the same spline objects.
eBezierSplineNode::eBezierSplineNode(const eBezierSplineNode* source, Cloner& cloner)
    : eNode(source, cloner), m_splines(source->m_splines) {
  ++s_liveCount;
}

eBezierSplineNode::~eBezierSplineNode() { --s_liveCount; }

void eBezierSplineNode::serialize(Archive& ar) {
  eNode::serialize(ar);
  int32_t n = m_splines.count();
  ar.serializeCount(n, 4);
  if (ar.isLoading()) {
    // Loading replaces the current list instead of adding to it.
    m_splines.freeStorage();
    m_splines.setCapacity(n);
    for (int i = 0; i < n; ++i) {
      eRefPtr<eSpline3D> spline;
      ar.serializeRef(spline);
      m_splines.append(spline);
    }
    return;
  }
  for (int i = 0; i < n; ++i) ar.serializeRef(m_splines[i]);
}

void eBezierSplineNode::print(std::ostream& os, int indent) {
  os << std::string(size_t(indent > 0 ? indent : 0), ' ') << "[" << getTypeInfo()->name << "]: \"" << name() << "\" "
     << static_cast<const void*>(this) << " / rc: " << refCount() << "\n";
  eNode::print(os, indent);
}

eBox3 eBezierSplineNode::computeBox() {
  eBox3 box = eBox3::empty();
  if (m_splines.count() == 0) {
    // Shared by all nodes, so the warning appears once per run, for the first empty node only.
    static bool warned = false;
    if (!warned) {
      warned = true;
      printf("WARNING: %s: %s has no splines.\n", getTypeInfo()->name, getFullName().c_str());
    }
    return box;
  }
  for (const eRefPtr<eSpline3D>& spline : m_splines)
    if (spline) box.extend(spline->computeBox());
  return box;
}

void eBezierSplineNode::computeBound() {
  eSphere sphere = boundAsIs();
  sphBoundFromBox(computeBox(), sphere);
  setBoundSphere(sphere);
}

void eBezierSplineNode::innerDraw(eDrawContext& ctx) {
  ctx.unbindMaterial();
  ctx.loadTransform();
  uint32_t rgb = colorMask();
  // The lowest byte is the first component: 0x0080FF gives 1.0, about 0.5 and 0.
  ctx.setColor(float(rgb & 0xFF) / 255, float((rgb >> 8) & 0xFF) / 255, float((rgb >> 16) & 0xFF) / 255);
  for (const eRefPtr<eSpline3D>& spline : m_splines)
    if (spline) spline->draw(ctx);
}

ePoint3 eBezierSplineNode::getPointAt(float t) const {
  const eSpline3D* spline = firstSpline();
  return spline ? spline->getPointAt(t) : ePoint3{0, 0, 0};
}

ePoint3 eBezierSplineNode::getTangentAt(float t) const {
  const eSpline3D* spline = firstSpline();
  return spline ? spline->getTangentAt(t) : ePoint3{0, 0, 0};
}

const eSRP& eBezierSplineNode::worldSRP() {
  // With no transform above the node, local and world space are the same.
  static const eSRP IDENTITY = eSRP::identity();
  const eTransform* transform = getParentTransform();
  return transform ? transform->world() : IDENTITY;
}

ePoint3 eBezierSplineNode::getWorldPointAt(float t) { return worldSRP().transformPoint(getPointAt(t)); }

// A tangent is a direction, so only the rotation applies to it, not the translation or scale.
ePoint3 eBezierSplineNode::getWorldTangentAt(float t) { return worldSRP().rot.rotateVector(getTangentAt(t)); }

void eBezierSplineNode::getPlacementAt(float t, ePoint3& position, eQuat& rotation) const {
  position = getPointAt(t);
  ePoint3 tangent = getTangentAt(t);
  // Turns around the z axis only, ignoring the slope. A tangent along +y gives half a turn, and
  // one along +x gives three quarters.
  float heading = (std::atan2(tangent.x, tangent.y) + E_PI) * float(ANGLE16_UNITS_PER_TURN) / E_TWO_PI;
  rotation.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(heading));
}

// Names the knot reached in moving from t0 to t1, or returns an empty string if no new knot was
// reached. With 5 knots, 0.2 to 0.3 maps to 0.8 and 1.2, so knot 1 is named.
eString eBezierSplineNode::getNaviPoint(float t0, float t1) const {
  const eSpline3D* spline = firstSpline();
  if (!spline || spline->knotCount() == 0) return eString();
  int n = spline->knotCount();
  float c = float(n - 1);
  if (std::fabs(t1 - t0) > 0.5f && t1 < t0)
    printf(
        "WARNING: eBezierSplineNode::getNaviPoint() nie dzia\xB3"
        "a, gdy czasy s\xB9 malej\xB9"
        "ce...\n");
  // Starting at exactly 0 reports the first knot, whatever t1 is.
  if (t0 == 0) return spline->knots[0].naviPoint;
  // A parameter that went down counts as having passed the end of the path.
  if (t1 < t0) return spline->knots[n - 1].naviPoint;
  // Parameters outside the path name its end knots.
  auto knotAt = [&](float t) {
    float k = t * c;
    return k >= c ? n - 1 : k > 0 ? int(k) : 0;
  };
  int k1 = knotAt(t1);
  if (k1 == knotAt(t0)) return eString();
  return spline->knots[k1].naviPoint;
}

// Moves the parameter by one turn at most, so 1.2 becomes 0.2 but 2.2 becomes 1.2. Open paths are
// not wrapped.
float eBezierSplineNode::wrapParam(float t) const {
  const eSpline3D* spline = firstSpline();
  if (!spline || !spline->isClosed()) return t;
  if (t < 0) return t + 1;
  if (t >= 1) return t - 1;
  return t;
}

// The distance is the straight line from the point at t0, not the length along the path; its sign
// gives the direction of the search. Steps of h go on until one is far enough away, then the last
// step is halved until it meets the tolerance.
float eBezierSplineNode::findParamAtDistance(float t0, float distance, ePoint3& point, float tolerance,
                                             bool horizontal) const {
  const eSpline3D* spline = firstSpline();
  if (!spline) {
    point = ePoint3{0, 0, 0};
    return t0;
  }
  ePoint3 p0 = spline->getPointAt(t0);
  auto distanceTo = [&](float t) {
    ePoint3 d = spline->getPointAt(t) - p0;
    return horizontal ? ePoint2{d.x, d.y}.length() : d.length();
  };
  float wanted = std::fabs(distance);
  float length = spline->length;
  // On long paths a step covers about 60 percent of the wanted distance: for length 200 and
  // distance 10, h is 0.03. Distances below 1 use steps of about one unit.
  float h = length < 100 ? 0.1f : wanted < 1 ? 1 / length : wanted / length * 0.6f;
  // A length that is infinite or not a number would give an unusable step.
  if (!(h > 0) || !std::isfinite(h)) h = 0.1f;
  if (distance < 0) h = -h;

  float nearStep = 0, farStep = h;
  float t = wrapParam(t0 + farStep);
  float d = distanceTo(t);
  float farthestT = t, farthestD = d;
  // Written as a negation so that a distance that is not a number keeps marching up to the step
  // limit.
  for (int step = 1; !(d >= wanted); ++step) {
    if (step == MAX_DISTANCE_MARCH_STEPS) {
      // The path never reaches the distance: settle for the farthest point found.
      point = spline->getPointAt(farthestT);
      return farthestT;
    }
    nearStep = farStep;
    farStep += h;
    t = wrapParam(t0 + farStep);
    d = distanceTo(t);
    if (d > farthestD) farthestT = t, farthestD = d;
  }

  for (;;) {
    // The bounds are unwrapped offsets from t0, so halving also works across the seam of a closed
    // path; only the evaluated parameter is wrapped.
    float mid = (nearStep + farStep) / 2;
    t = wrapParam(t0 + mid);
    d = distanceTo(t);
    // When mid equals a bound, no float lies between them and further halving would never end.
    if (std::fabs(wanted - d) <= tolerance || mid == nearStep || mid == farStep) break;
    if (d < wanted)
      nearStep = mid;
    else
      farStep = mid;
  }
  point = spline->getPointAt(t);
  return t;
}

// Halves the whole path, moving toward the side of the target that the tangent at the middle
// indicates. A path that doubles back can therefore lead to a point that is not the nearest one.
float eBezierSplineNode::findParamNearestPoint(float x, float y, float z, float tolerance, bool planeOnly) {
  ePoint3 target{x, y, z};
  float lo = 0, hi = 1, mid = 0.5f;
  for (int i = 0; i < MAX_NEAREST_POINT_BISECTIONS; ++i) {
    mid = (lo + hi) / 2;
    ePoint3 p = getWorldPointAt(mid);
    ePoint3 n = getWorldTangentAt(mid).normalize();
    float s = n.dot(target - p);
    // With planeOnly just the offset along the tangent counts, so a target far off to the side can
    // still meet the tolerance. Otherwise it is the full distance, signed by whether the target
    // lies ahead or behind.
    float d = planeOnly ? s : (s < 0 ? -p.distance(target) : p.distance(target));
    if (d >= 0)
      lo = mid;
    else
      hi = mid;
    if (std::fabs(d) < tolerance) return mid;
    // Also stops once the ends of the interval are less than one world unit apart, even if the
    // tolerance was not met.
    if (!(getWorldPointAt(lo).distance(getWorldPointAt(hi)) >= 1)) return mid;
  }
  return mid;
}
