/*
 * Evaluates a path as a chain of cubic Bezier segments. A global t is first split into a segment
 * and a local parameter, and the point and tangent queries then weigh the four control points of
 * that segment. Length sampling and debug drawing are built on those queries, while the box and
 * the closed test look at knot positions alone. The stored length changes only through
 * computeLength or loading, so a caller that edits knots has to recompute it.
 */
#include "engine/spline/Spline3D.h"

#include <cmath>
#include <cstdio>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "engine/render/DrawContext.h"

E_IMPLEMENT_TABLE_CLASS(eSpline3D, eSpline3D, &defaultClassHandler)

namespace {
void serializePoint(Archive& ar, ePoint3& p) {
  ar.serializeFloat(p.x);
  ar.serializeFloat(p.y);
  ar.serializeFloat(p.z);
}
// Debug drawing: curve points per segment, tangent arrow length and spacing, knot marker radius.
constexpr int DRAW_POINTS_PER_SEGMENT = 7;
constexpr float DRAW_ARROW_LENGTH = 50;
constexpr float DRAW_ARROW_SPACING = 0.1f;
constexpr float DRAW_KNOT_RADIUS = 8;
constexpr float ZERO_TANGENT = 1e-6f;
// An archived knot: nine floats and at least the tag of its name.
constexpr int32_t KNOT_ARCHIVE_MIN_BYTES = 9 * 4 + 4;
}  // namespace

eSpline3D::eSpline3D(const eSpline3D* source, Cloner& cloner)
    : eRefCounter(source, cloner), knots(source->knots), length(source->length) {}

eObject* eSpline3D::clone(Cloner& cloner) { return new eSpline3D(this, cloner); }

void eSpline3D::serialize(Archive& ar) {
  int32_t n = knots.count();
  ar.serializeCount(n, KNOT_ARCHIVE_MIN_BYTES);
  if (ar.isLoading()) {
    // Loading replaces the old knots. Blank ones are appended first so that the loop below can
    // fill them in place with the same code that saves them.
    knots.freeStorage();
    knots.setCapacity(n);
    for (int i = 0; i < n; ++i) knots.append(eSplineKnot{});
  }
  for (eSplineKnot& k : knots) {
    serializePoint(ar, k.position);
    // The archive has the incoming control before the outgoing one, the reverse of their order in
    // eSplineKnot.
    serializePoint(ar, k.inControl);
    serializePoint(ar, k.outControl);
    serializeString(ar, k.naviPoint);
  }
  ar.serializeFloat(length);
}

void eSpline3D::appendKnot(const ePoint3& position, const ePoint3& inControl, const ePoint3& outControl,
                           const eString& naviPoint) {
  // The parameters arrive as in, out, but the struct declares out, in; the initialiser has to
  // follow the struct.
  knots.append(eSplineKnot{position, outControl, inControl, naviPoint});
}

void eSpline3D::locate(float t, int& segment, float& u) const {
  int last = knots.count() - 2;
  if (t >= 1) {
    segment = last;
    u = 1;
    return;
  }
  // The negated test also turns NaN into 0, which t <= 0 would let through to the integer
  // conversion below.
  if (!(t > 0)) t = 0;
  float c = float(knots.count() - 1);
  int i = int(t * c);
  if (i > last) i = last;  // t just below 1 may round up to the last knot
  segment = i;
  // With 5 knots c is 4, so t = 0.6 gives segment 2 and u = (0.6 - 0.5) / 0.25 = 0.4.
  u = (t - float(i) / c) / (1 / c);
}

ePoint3 eSpline3D::getTangentAt(float t) const {
  if (knots.count() < 2) return ePoint3{0, 0, 0};
  int i;
  float u;
  locate(clampFloatInline(t, 0, 1), i, u);
  const ePoint3& p0 = knots[i].position;
  const ePoint3& p1 = knots[i].outControl;
  const ePoint3& p2 = knots[i + 1].inControl;
  const ePoint3& p3 = knots[i + 1].position;
  float r = 1 - u;
  // These are the derivatives of the weights in getPointAt and sum to zero. At u = 0 they leave 3
  // * (p1 - p0), at u = 1 they leave 3 * (p3 - p2), so a control point lying on its knot gives a
  // zero tangent there.
  return p0 * (-3 * r * r) + p1 * (3 * (1 - 4 * u + 3 * u * u)) + p2 * (6 * u - 9 * u * u) + p3 * (3 * u * u);
}

ePoint3 eSpline3D::getPointAt(float t) const {
  int n = knots.count();
  if (n == 0) return ePoint3{0, 0, 0};
  if (n == 1) return knots[0].position;
  // The ends are extended in a straight line: with an end tangent of (30, 0, 0), t = 1.5 lands 15
  // units beyond the last knot.
  if (t <= 0) return knots[0].position + getTangentAt(0) * t;
  if (t >= 1) return knots[n - 1].position + getTangentAt(1) * (t - 1);
  int i;
  float u;
  locate(t, i, u);
  const ePoint3& p0 = knots[i].position;
  const ePoint3& p1 = knots[i].outControl;
  const ePoint3& p2 = knots[i + 1].inControl;
  const ePoint3& p3 = knots[i + 1].position;
  float r = 1 - u;
  return p0 * (r * r * r) + p1 * (3 * u * r * r) + p2 * (3 * u * u * r) + p3 * (u * u * u);
}

bool eSpline3D::isClosed() const {
  if (knots.count() == 0) return false;
  // A single knot is compared with itself and so counts as closed.
  return knots[0].position.equalsWithin(knots[knots.count() - 1].position, CLOSED_TOLERANCE);
}

float eSpline3D::computeLength() {
  float sum = 0;
  ePoint3 previous = getPointAt(0);
  for (int i = 1; i < LENGTH_SAMPLES; ++i) {
    ePoint3 p = getPointAt(float(i) / LENGTH_SAMPLES);
    sum += p.distance(previous);
    previous = p;
  }
  length = sum;
  return sum;
}

eBox3 eSpline3D::computeBox() const {
  eBox3 box = eBox3::empty();
  for (const eSplineKnot& k : knots) box.addPoint(k.position);
  return box;
}

void eSpline3D::draw(eDrawContext& ctx) const {
  int n = knots.count();
  if (n < 2) return;
  bool lighting = ctx.lightingOn;
  ctx.setLighting(false);

  // Segments take equal shares of t, so every seventh sample falls on a knot: 4 knots give 21
  // lines, and i = 7 is t = 1/3, the second knot.
  int m = DRAW_POINTS_PER_SEGMENT * (n - 1);
  ePoint3 previous = getPointAt(0);
  for (int i = 1; i <= m; ++i) {
    ePoint3 p = getPointAt(float(i) / float(m));
    ctx.drawDebugLine(previous, p);
    previous = p;
  }

  for (float t = 0; t <= 1; t += DRAW_ARROW_SPACING) {
    ePoint3 tangent = getTangentAt(t);
    // A vanishing tangent has no direction to normalise, so no arrow is drawn for it.
    if (tangent.equalsWithin(ePoint3{0, 0, 0}, ZERO_TANGENT)) {
      ctx.setColor(1, 0, 0);
      continue;
    }
    ctx.setColor(1, 1, 1);
    ePoint3 p = getPointAt(t);
    ctx.drawDebugArrow(p, p + tangent.normalized() * DRAW_ARROW_LENGTH);
  }

  for (int i = 0; i < n; ++i) {
    const eSplineKnot& k = knots[i];
    if (k.naviPoint.isEmpty()) continue;
    ctx.setColor(1, 1, 1);
    char label[16];
    snprintf(label, sizeof label, "%2d", i + 1);
    ctx.drawBitmapText(k.position, (eString(label) + k.naviPoint).c_str());
    ctx.drawDebugSphere(k.position, DRAW_KNOT_RADIUS, true);
  }
  ctx.setLighting(lighting);
}
