/*
 * Decides whether a sphere or an upright cylinder touches triangles, collision nodes and gadgets,
 * and passes contacts to the hit callbacks. Free functions hold the plain shape-against-shape
 * formulas; the two action classes bring both shapes into one space and call them. A node visit
 * runs its reject method before it reads m_nodeTransform, and a nonzero answer ends the visit. A
 * miss returns GO_ON and a hit returns contact(), which lets a find-all query carry on. The
 * cylinder's triangle test does its own work: it clips the triangle to the cylinder's height, then
 * looks for points within the radius.
 */
#include "engine/physics/VolumeIsectActions.h"

#include <cmath>

#include "engine/gadgets/Collision.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/geometry/TriMesh.h"
#include "engine/physics/Tracer.h"

bool sphereVersusSphere(const ePoint3& c1, float r1, const ePoint3& c2, float r2, ePoint3& point) {
  const ePoint3 v = c1 - c2;
  const float length = v.length();
  // Spheres that just touch are no contact, and the negated comparison also turns a NaN distance
  // into a miss.
  if (!(r1 + r2 > length)) return false;
  // Concentric spheres have no direction between them; the zero vector avoids a division by zero
  // and makes the point c1.
  const ePoint3 u = length > 0 ? v / length : ePoint3{0, 0, 0};
  point = c1 + u * (length - r2);
  return true;
}

// Beyond a cap, the circle that the cap's plane cuts from the sphere is compared with the cap. A
// sphere of radius 5 centred 3 above the top leaves a circle of radius 4, so it reaches an axis up
// to rc + 4 away. The early returns keep the root's argument from going negative. Touching counts
// as contact here, unlike in sphereVersusSphere.
bool cylinderVersusSphere(const ePoint3& p, float rc, float bottom, float top, const ePoint3& s, float rs) {
  const float g = ePoint2{s.x - p.x, s.y - p.y}.length();
  float e;
  if (s.z > top) {
    if (rs < s.z - top) return false;
    e = s.z - top;
  } else if (s.z >= bottom) {
    return g - rs <= rc;
  } else {
    if (rs < bottom - s.z) return false;
    e = bottom - s.z;
  }
  return g <= std::sqrt(rs * rs - e * e) + rc;
}

bool cylinderVersusCylinder(const ePoint3& p1, float r1, float h1, const ePoint3& p2, float r2, float h2) {
  const eBox3 a{p1 - ePoint3{r1, r1, h1 / 2}, p1 + ePoint3{r1, r1, h1 / 2}};
  const eBox3 b{p2 - ePoint3{r2, r2, h2 / 2}, p2 + ePoint3{r2, r2, h2 / 2}};
  if (!a.intersects(b)) return false;
  return distance2D(p1, p2) < r1 + r2;
}

namespace {
// The first point of the line from o towards target that lies on the sphere (c, rho); target when none.
ePoint3 firstSpherePoint(const ePoint3& o, const ePoint3& target, const ePoint3& c, float rho) {
  // d is not normalised, so t runs from 0 at o to 1 at target.
  const ePoint3 d = target - o;
  const ePoint3 f = o - c;
  const float a = d.squaredLength();
  const float b = 2 * f.dot(d);
  const float k = f.squaredLength() - rho * rho;
  const float disc = b * b - 4 * a * k;
  if (a == 0 || disc < 0) return target;
  const float root = std::sqrt(disc);
  float t = (-b - root) / (2 * a);
  // A negative smaller root lies behind o, as when o is inside the sphere; the larger root is then
  // where the line leaves it.
  if (t < 0) t = (-b + root) / (2 * a);
  return o + d * t;
}

float sideValue(const ePoint3& p, const ePoint3& edgeStart, const ePoint3& normal) {
  return (p - edgeStart).dot(normal);
}
}  // namespace

// Tries corners within reach first, then the circle that the widened sphere cuts from the
// triangle's plane. The plane can be filled even when the result is false; the point is written on
// success only.
bool sphereVersusTriangle(const ePoint3 v[3], const ePoint3& c, float r, ePoint3& point, ePoint4& plane) {
  const float rho = r + eSphereIsectAction::TRIANGLE_TOLERANCE;
  const float same = eSphereIsectAction::COINCIDENT_CORNERS;
  if (v[0].equalsWithin(v[1], same) || v[1].equalsWithin(v[2], same) || v[0].equalsWithin(v[2], same))
    return false;
  if (!planeFromThreePoints(plane, v[0], v[1], v[2])) return false;
  const float s = planeDistance(plane, c);
  if (std::fabs(s) > rho) return false;
  bool within[3];
  int inside = 0;
  for (int k = 0; k < 3; ++k) inside += (within[k] = (v[k] - c).length() < rho) ? 1 : 0;
  if (inside == 3) {
    point = c;
    return true;
  }
  if (inside > 0) {
    const bool loneWithin = inside == 1;
    // Finds the odd corner out: the one within when there is a single one, else the one outside.
    // The sphere's surface is then sought on the line between it and the middle of the opposite
    // edge.
    int x = 0;
    while (within[x] != loneWithin) ++x;
    const ePoint3 m = (v[(x + 1) % 3] + v[(x + 2) % 3]) * 0.5f;
    point = loneWithin ? firstSpherePoint(m, v[x], c, rho) : firstSpherePoint(v[x], m, c, rho);
    return true;
  }
  const ePoint3 n{plane.x, plane.y, plane.z};
  const ePoint3 q = c - n * s;
  // Radius of the circle around q in the triangle's plane: rho 5 and s 3 give 4. The earlier test
  // of s against rho keeps the argument from going negative.
  const float rc = std::sqrt(rho * rho - s * s);
  const ePoint3 &A = v[0], &B = v[1], &C = v[2];
  const ePoint3 nAB = (A - B).cross(n).normalized();
  const ePoint3 nCA = (C - A).cross(n).normalized();
  const ePoint3 nBC = (B - C).cross(n).normalized();
  const float qAB = sideValue(q, A, nAB), qCA = sideValue(q, C, nCA), qBC = sideValue(q, B, nBC);
  // Comparing q's side with that of the opposite corner makes the result independent of the
  // corners' winding.
  const bool inAB = qAB * sideValue(C, A, nAB) >= 0;
  const bool inCA = qCA * sideValue(B, C, nCA) >= 0;
  const bool inBC = qBC * sideValue(A, B, nBC) >= 0;
  auto corner = [&](const ePoint3& k) {
    if (!((k - q).length() < rc)) return false;
    point = k;
    return true;
  };
  auto edge = [&](const ePoint3& p, const ePoint3& e, float side) {
    const ePoint3 dir = (e - p).normalized();
    // The dot product stays within the edge's length while q projects between p and e: on an edge
    // of length 10, a projection at 7 gives 7 - 3 = 4, one at 12 gives 14. Past an end a corner
    // would be nearest, and no corner lies within rho at this point.
    if (!(std::fabs(side) < rc) || std::fabs(dir.dot(q * 2 - p - e)) > (e - p).length()) return false;
    point = p + dir * (q - p).dot(dir);
    return true;
  };
  if (inAB && inCA && inBC) {
    point = q;
    return true;
  }
  if (!inAB && !inCA) return corner(A);
  if (!inAB && !inBC) return corner(B);
  if (!inCA && !inBC) return corner(C);
  if (!inAB) return edge(A, B, qAB);
  if (!inCA) return edge(C, A, qCA);
  return edge(B, C, qBC);
}

// ---- sphere ----

int eSphereIsectAction::visitCylNode(eCylNode* node) {
  if (int r = rejectCylNode(node)) return r;
  ++frameCounters.cylNodeTests;
  const float scale = std::fabs(m_nodeTransform.scale);
  // In the node's space the cylinder stands on the origin along z, so the upright test also serves
  // a tilted node. The radius is divided by the scale to match.
  const ePoint3 local = m_nodeTransform.inverse().transformPoint(m_centre);
  const bool hit = cylinderVersusSphere(ePoint3{0, 0, 0}, node->radius(), 0, node->height(), local, m_radius / scale);
  if (hit) onNodeHit(local);
  notifyHitListener(node);
  return hit ? contact() : GO_ON;
}

int eSphereIsectAction::visitSphNode(eSphNode* node) {
  if (int r = rejectSphNode(node)) return r;
  ++frameCounters.sphNodeTests;
  ePoint3 point;
  const bool hit = sphereVersusSphere(m_centre, m_radius, m_nodeTransform.pos,
                                      node->radius() * std::fabs(m_nodeTransform.scale), point);
  if (hit) onNodeHit(point);
  notifyHitListener(node);
  return hit ? contact() : GO_ON;
}

int eSphereIsectAction::visitCylinderShape(eCollisionCylinder* gadget) {
  const ePoint3 p = gadget->getWorldPosition();
  const float h = gadget->getHeight();
  // The gadget's position is the middle of its cylinder, whereas a cylinder node's origin is its
  // base.
  if (!cylinderVersusSphere(p, gadget->getRadius(), p.z - h / 2, p.z + h / 2, m_centre, m_radius)) return GO_ON;
  onNodeHit(m_centre);
  return contact();
}

int eSphereIsectAction::visitSphereShape(eCollisionSphere* gadget) {
  ePoint3 point;
  if (!sphereVersusSphere(m_centre, m_radius, gadget->getWorldPosition(), gadget->getRadius(), point)) return GO_ON;
  onNodeHit(point);
  return contact();
}

void eSphereIsectAction::getBounds(eBox3& out) {
  const ePoint3 r{m_radius, m_radius, m_radius};
  out = eBox3{m_centre - r, m_centre + r};
}

int eSphereIsectAction::testTriangle(eTriMesh* mesh, int32_t id, int32_t, int32_t) {
  ePoint3 v[3];
  getTriangleCorners(*mesh->geoSet(), id, v);
  for (ePoint3& p : v) p = m_nodeTransform.transformPoint(p);
  ePoint3 point;
  ePoint4 plane;
  if (!sphereVersusTriangle(v, m_centre, m_radius, point, plane)) return GO_ON;
  // The corners are fetched with the full id; the odd-triangle bit is cleared only for the report.
  onTriangleHit(point, mesh, int32_t(uint32_t(id) & ~ODD_TRIANGLE), plane);
  return contact();
}

// Undoes scale, rotation and translation, which needs a unit rotation and a nonzero scale. The
// centre is divided by the signed scale but the radius by its magnitude, since a negative radius
// would turn the box inside out: radius 2 at scale -0.5 becomes 4.
void eSphereIsectAction::toLocalSpace() {
  const float scale = m_nodeTransform.scale;
  m_identityTransform = m_nodeTransform.equals(eSRP::identity());
  m_localCentre = m_identityTransform
                      ? m_centre
                      : quatConjugate(m_nodeTransform.rot).rotateVector(m_centre - m_nodeTransform.pos) / scale;
  m_localRadius = m_radius / std::fabs(scale);
  const ePoint3 r{m_localRadius, m_localRadius, m_localRadius};
  m_localBox = eBox3{m_localCentre - r, m_localCentre + r};
}

int eSphereIsectAction::rejectSphNode(eSphNode* node) {
  if (int r = rejectNode(node)) return r;
  // visitSphNode reads m_nodeTransform right after this. GO_ON has to be zero, because the visit
  // stops on anything else.
  takeNodeTransform(node);
  return GO_ON;
}

// ---- cylinder ----

bool eCylinderIsectAction::pairTest(const eSRP& a, float ra, float ha, const eSRP& b, float rb, float hb,
                                    eNode* node) {
  const float rA = ra * a.scale, hA = ha * a.scale, rB = rb * b.scale, hB = hb * b.scale;
  const ePoint3 uA = a.rot.rotateVector(ePoint3{0, 0, 1});
  const ePoint3 uB = b.rot.rotateVector(ePoint3{0, 0, 1});
  // Axes within about 2.6 degrees count as parallel and take the upright test. That test wants
  // middles while a and b are placed by their bases, hence the half heights.
  if (std::fabs(uA.dot(uB)) > 0.999f) {
    const ePoint3 p1 = a.pos + ePoint3{0, 0, hA / 2};
    if (!cylinderVersusCylinder(p1, rA, hA, b.pos + ePoint3{0, 0, hB / 2}, rB, hB)) return false;
    onNodeHit(p1);
    return true;
  }
  ePoint3 d = a.pos - b.pos;
  // Removing the part along b's axis leaves the sideways offset towards a's base. The axis is
  // shifted that way, at most to b's surface: with rB 2, an offset of 5 shifts it by 2 and an
  // offset of 1 by 1.
  d -= uB * d.dot(uB);
  const float length = d.length();
  const ePoint3 toward = length > 0 ? d * (minFloat(length, rB) / length) : ePoint3{0, 0, 0};
  const eSRP inverse = a.inverse();
  const ePoint3 top = inverse.transformPoint(b.pos + uB * hB + toward);
  const ePoint3 bottom = inverse.transformPoint(b.pos + toward);
  // The radius and height go in unscaled because the inverse transform has already taken a's scale
  // out of the line.
  return traceUprightCylinder(top, bottom, ra, ha, [&](const ePoint3& p, const ePoint4& plane) {
           return onTriangleHit(p, node, -1, plane);
         }) != 0;
}

int eCylinderIsectAction::visitCylNode(eCylNode* node) {
  if (int r = rejectCylNode(node)) return r;
  ++frameCounters.cylNodeTests;
  const eSRP query{eQuat::identity(), m_centre - ePoint3{0, 0, m_height / 2}, 1};
  const eSRP frame = m_nodeTransform;
  // For tilted axes pairTest traces just one line of its second cylinder against the first, so a
  // miss is tried again with the roles swapped. The second call is skipped after a hit.
  const bool hit = pairTest(query, m_radius, m_height, frame, node->radius(), node->height(), node) ||
                   pairTest(frame, node->radius(), node->height(), query, m_radius, m_height, node);
  notifyHitListener(node);
  return hit ? contact() : GO_ON;
}

int eCylinderIsectAction::visitSphNode(eSphNode* node) {
  if (int r = rejectSphNode(node)) return r;
  ++frameCounters.sphNodeTests;
  const ePoint3& s = m_nodeTransform.pos;
  const bool hit =
      cylinderVersusSphere(m_centre, m_radius, m_centre.z - m_height / 2, m_centre.z + m_height / 2, s, node->radius());
  if (hit) onNodeHit(s);
  notifyHitListener(node);
  return hit ? contact() : GO_ON;
}

int eCylinderIsectAction::visitCylinderShape(eCollisionCylinder* gadget) {
  if (!cylinderVersusCylinder(m_centre, m_radius, m_height, gadget->getWorldPosition(), gadget->getRadius(),
                              gadget->getHeight()))
    return GO_ON;
  onNodeHit(m_centre);
  return contact();
}

int eCylinderIsectAction::visitSphereShape(eCollisionSphere* gadget) {
  const ePoint3 s = gadget->getWorldPosition();
  if (!cylinderVersusSphere(m_centre, m_radius, m_centre.z - m_height / 2, m_centre.z + m_height / 2, s,
                            gadget->getRadius()))
    return GO_ON;
  onNodeHit(s);
  return contact();
}

void eCylinderIsectAction::getBounds(eBox3& out) {
  const ePoint3 e{m_radius, m_radius, m_height / 2};
  out = eBox3{m_centre - e, m_centre + e};
}

namespace {
// Clipping a triangle by one level adds at most one corner, so the two clips give at most five.
constexpr int MAX_CLIPPED = 8;

// Keeps the part of the polygon on the side where keep(p) >= 0, the new corners on the plane z = level.
int clipToLevel(const ePoint3* in, int n, ePoint3* out, float level, float sign) {
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const ePoint3& p = in[i];
    const ePoint3& q = in[(i + 1) % n];
    // Sign 1 keeps what is below the level, -1 what is above. Where the signs of dp and dq differ,
    // dp / (dp - dq) is the fraction of the edge up to the level: for level 2 and heights 0 and 8
    // it is 2 / 8, which lands on height 2.
    const float dp = sign * (level - p.z), dq = sign * (level - q.z);
    if (dp >= 0) out[m++] = p;
    if ((dp >= 0) != (dq >= 0)) out[m++] = p + (q - p) * (dp / (dp - dq));
  }
  return m;
}

bool insideXY(const ePoint3 v[3], const ePoint3& p, float nz) {
  // A triangle seen edge-on has no area in the xy plane. Otherwise the sign of nz tells the
  // winding, so it must come from the same corner order; points on an edge count as inside.
  if (std::fabs(nz) < 1e-6f) return false;
  for (int k = 0; k < 3; ++k) {
    const ePoint3& a = v[k];
    const ePoint3& b = v[(k + 1) % 3];
    const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (nz > 0 ? cross < 0 : cross > 0) return false;
  }
  return true;
}
}  // namespace

int eCylinderIsectAction::testTriangle(eTriMesh* mesh, int32_t id, int32_t, int32_t) {
  ePoint3 v[3];
  getTriangleCorners(*mesh->geoSet(), id, v);
  // Relative to the centre, the cylinder's axis is the z axis and its caps lie at plus and minus
  // half.
  for (ePoint3& p : v) p = m_nodeTransform.transformPoint(p) - m_centre;
  ePoint4 plane;
  if (!planeFromThreePoints(plane, v[0], v[1], v[2])) return GO_ON;
  const float half = m_height / 2;
  if ((v[0].z > half && v[1].z > half && v[2].z > half) || (v[0].z < -half && v[1].z < -half && v[2].z < -half))
    return GO_ON;
  ePoint3 upper[MAX_CLIPPED], polygon[MAX_CLIPPED];
  int n = clipToLevel(v, 3, upper, half + SLAB_TOLERANCE, 1);
  n = clipToLevel(upper, n, polygon, -half - SLAB_TOLERANCE, -1);
  const ePoint4 worldPlane = makePlane(ePoint3{plane.x, plane.y, plane.z}, v[0] + m_centre);
  const int32_t reportedId = int32_t(uint32_t(id) & ~ODD_TRIANGLE);
  const float r = m_radius;
  bool reported = false;
  auto report = [&](const ePoint3& p) {
    onTriangleHit(p + m_centre, mesh, reportedId, worldPlane);
    reported = true;
  };
  auto tolerantInside = [&](const ePoint3& p) {
    // The height tolerance exceeds the one used for clipping, so crossings on an edge made by the
    // clip still pass.
    return std::fabs(p.z) < half + INSIDE_TOLERANCE && p.x * p.x + p.y * p.y <= (r + SLAB_TOLERANCE) * (r + SLAB_TOLERANCE);
  };
  for (int i = 0; i < n; ++i)
    if (std::fabs(polygon[i].z) < half + SLAB_TOLERANCE &&
        polygon[i].x * polygon[i].x + polygon[i].y * polygon[i].y < r * r + SLAB_TOLERANCE)
      report(polygon[i]);
  for (int i = 0; i < n; ++i) {
    const ePoint3& p = polygon[i];
    const ePoint3& q = polygon[(i + 1) % n];
    const ePoint3 d = q - p;
    const float a = d.x * d.x + d.y * d.y;
    // An edge along the axis has no crossing with the circle to solve for, and a would be close to
    // zero as a divisor.
    if (std::fabs(d.x) < AXIS_PARALLEL && std::fabs(d.y) < AXIS_PARALLEL) continue;
    const float b = 2 * (p.x * d.x + p.y * d.y);
    const float c = p.x * p.x + p.y * p.y - r * r;
    const float disc = b * b - 4 * a * c;
    if (disc < 0) continue;
    const float root = std::sqrt(disc);
    // The roots belong to the endless line; this box limits them to the edge. Without the margin,
    // rounding could drop points of an edge whose box is flat.
    const eBox3 box{minPoint3(p, q) - ePoint3{SLAB_TOLERANCE, SLAB_TOLERANCE, SLAB_TOLERANCE},
                    maxPoint3(p, q) + ePoint3{SLAB_TOLERANCE, SLAB_TOLERANCE, SLAB_TOLERANCE}};
    const int roots = disc == 0 ? 1 : 2;
    for (int k = 0; k < roots; ++k) {
      const ePoint3 x = p + d * ((k == 0 ? -b - root : -b + root) / (2 * a));
      if (box.containsPoint(x) && tolerantInside(x)) report(x);
    }
  }
  // With no corner or edge in contact, the cylinder may still pass through the triangle's
  // interior, so one point of the plane is tested.
  if (!reported && std::fabs(plane.z) > AXIS_PARALLEL) {
    const ePoint3 nrm{plane.x, plane.y, plane.z};
    const float g = ePoint2{nrm.x, nrm.y}.length();
    ePoint3 a{0, 0, -plane.w / nrm.z};
    // Moves from the axis by r up the plane's steepest slope. With normal (0.6, 0, 0.8) and r 10
    // the step is (-8, 0, 6), which stays in the plane and within the radius. An almost level
    // plane keeps the axis point, which avoids dividing by a tiny g.
    if (g >= 0.01f) a += ePoint3{-nrm.z * nrm.x / g, -nrm.z * nrm.y / g, g} * r;
    if (insideXY(v, a, nrm.z) && tolerantInside(a)) report(a);
  }
  return reported ? contact() : GO_ON;
}
