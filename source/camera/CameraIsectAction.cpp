/*
 * Moves a desired camera eye away from level geometry that would block the view of the target.
 * cameraCDR builds a narrow volume between eye and target, and the collider traversal clips
 * triangles to it and sums pushes from spheres and cylinders. decide then picks a turn, a tilt or
 * a shorter distance from the faces that the clipped polygons cut. The polygon pool, index lists,
 * clip flags and planes are shared members, so a query must reset them and build the volume before
 * traversal, and solve after it. The last query stays stored for the debug drawing.
 */
#include "camera/CameraIsectAction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/geometry/PrimitiveNodes.h"
#include "engine/geometry/TriMesh.h"
#include "engine/input/FrameState.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/ALBox.h"
#include "port/gl/GL.h"

namespace {
constexpr float R = eCameraIsectAction::CAMERA_RADIUS;
// The near face lies one unit more than the sphere radius behind the eye, so geometry touching the
// sphere from behind is still collected.
constexpr float BACK_EXTENSION = 1 + R;
constexpr float TUNING_BACK_EXTENSION = 36;
constexpr float THREE_DEGREES = 0.05235988f;
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr float YAW_MEMORY_RATE = 0.2f;
constexpr float SWING_YAW_FACTOR = -3;
constexpr float SIDE_GROUP_RATIO = 2.5f;
constexpr float SIDE_DEPTH_MARGIN = 21;
constexpr float SWEEP_START = 100;
constexpr float PULL_IN_GROWTH_RATE = 4;
constexpr float PULL_IN_GROWTH_MAX = 6;
constexpr float PULL_IN_MAX_SPEED = 30;
constexpr float PULL_IN_NEAR_LIMIT = 60;
constexpr float CROSSING_EPSILON = 1e-6f;
constexpr float MOVED_EPSILON = 0.001f;
constexpr float AXIS_OFFSET_MIN2 = 1e-6f;

constexpr float RADIANS_TO_DEGREES = 57.29578f;
// Response codes are multiples of this step and the quotient indexes CODE_NAMES, so the names must
// stay in code order.
constexpr int CODE_STEP = 5;
constexpr const char* CODE_NAMES[] = {"RT_NONE",       "RT_RD_TUNING",  "RT_YRR_BT",     "RT_YRR_PRU",
                                      "RT_YRR_PRD",    "RT_YRR_SIMPLE", "RT_YRL_BT",     "RT_YRL_PRU",
                                      "RT_YRL_PRD",    "RT_YRL_SIMPLE", "RT_PRD_YRL",    "RT_PRD_YRR",
                                      "RT_RD",         "RT_SEP_YRR_RD", "RT_SEP_YRL_RD", "RT_SEP_RD",
                                      "RT_PRD",        "RT_PRU",        "RT_FLOOR_DOWN", "RT_FAIL"};
constexpr int CODE_COUNT = int(sizeof CODE_NAMES / sizeof CODE_NAMES[0]);
// Indexed by clip bit, in the same order as the planes in m_clip: bottom, top, the two sides,
// near, far.
constexpr char FACE_LETTERS[] = "BTRLNF";
constexpr int FACE_COUNT = 6;
// The two debug lines at the bottom of the screen.
constexpr int COUNTERS_TEXT_X = 10;
constexpr int COUNTERS_TEXT_Y = 28;
constexpr int CLIP_TEXT_Y = 10;
// Graph offsets and scales, as the labels state.
constexpr float GRAPH_AUTO_YAW_BASE = 30, GRAPH_AUTO_YAW_SCALE = 5;
constexpr float GRAPH_YAW_MEMORY_BASE = 11, GRAPH_YAW_MEMORY_SCALE = 10;
constexpr float TOP_VIEW_CROSS = 8;

bool s_overflowReported = false;
bool s_disabledReported = false;
bool s_degenerateEdgeReported = false;

ePoint3 unit(const ePoint3& v) {
  const float l = v.length();
  return l > 0 ? v / l : v;
}
ePoint3 horizontal(const ePoint3& v) { return ePoint3{v.x, v.y, 0}; }
float horizontalLength(const ePoint3& v) { return std::hypot(v.x, v.y); }

ePoint3 rotateAboutZ(const ePoint3& v, float a) {
  // A positive angle turns +y toward +x: (0, 1) by 90 degrees becomes (1, 0). This matches
  // headings taken as atan2(x, y), so turning by a adds a to the heading.
  const float c = std::cos(a), s = std::sin(a);
  return ePoint3{v.x * c + v.y * s, v.y * c - v.x * s, v.z};
}
ePoint3 rotateAboutAxis(const ePoint3& v, const ePoint3& k, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return v * c - k.cross(v) * s + k * (k.dot(v) * (1 - c));
}

// The plane through the line p + s * axis and the point q, facing the inside point.
eCameraIsectAction::Plane planeThroughLine(const ePoint3& p, const ePoint3& axis, const ePoint3& q,
                                           const ePoint3& inside) {
  eCameraIsectAction::Plane plane = eCameraIsectAction::Plane::through(unit(axis.cross(q - p)), p);
  if (plane.distance(inside) < 0) plane = eCameraIsectAction::Plane{-plane.n, -plane.d};
  return plane;
}

// Travel of a sphere from s along unit d until it touches the segment a-b (its inner part).
float sweepAgainstEdge(const ePoint3& s, const ePoint3& d, const ePoint3& a, const ePoint3& b) {
  const ePoint3 e = b - a;
  const float ee = e.dot(e);
  if (ee <= 0) return eCameraIsectAction::NO_CONTACT;
  const ePoint3 m = s - a;
  const float ed = e.dot(d), em = e.dot(m);
  // Intersects the path with an infinite cylinder of radius R around the edge's line. The terms
  // are the usual quadratic multiplied by ee, which avoids a division, and they rely on d having
  // length 1.
  const float qa = ee - ed * ed;
  if (qa <= 1e-9f * ee) {
    if (!s_degenerateEdgeReported) {
      printf("WARNING: cameraCDR: degenerated edge in responseSpherePoly.\n");
      s_degenerateEdgeReported = true;
    }
    return eCameraIsectAction::NO_CONTACT;
  }
  const float qb = ee * m.dot(d) - em * ed;
  const float qc = ee * (m.dot(m) - R * R) - em * em;
  float t;
  if (qc <= 0) {
    t = 0;
  } else {
    const float disc = qb * qb - qa * qc;
    if (disc < 0) return eCameraIsectAction::NO_CONTACT;
    t = (-qb - std::sqrt(disc)) / qa;
    if (t < 0) return eCameraIsectAction::NO_CONTACT;
  }
  const float u = (em + t * ed) / ee;
  // A hit on the line beyond either end does not count here; sweepAgainstVertex handles the
  // corners.
  return u >= 0 && u <= 1 ? t : eCameraIsectAction::NO_CONTACT;
}

float sweepAgainstVertex(const ePoint3& s, const ePoint3& d, const ePoint3& v) {
  const ePoint3 m = v - s;
  if (m.squaredLength() <= R * R) return 0;
  const float along = m.dot(d);
  const float perp2 = m.squaredLength() - along * along;
  if (perp2 >= R * R || along < 0) return eCameraIsectAction::NO_CONTACT;
  return along - std::sqrt(R * R - perp2);
}
}  // namespace

eCameraIsectAction& eCameraIsectAction::instance() {
  static eCameraIsectAction* s_instance = [] {
    auto* a = new eCameraIsectAction;
    a->setFindAll(true);
    a->setExcludeMask(EXCLUDED_GROUPS);
    return a;
  }();
  return *s_instance;
}

void eCameraIsectAction::resetQuery() {
  m_polygonCount = m_leftCount = m_rightCount = 0;
  m_trianglesTested = m_verticesKept = m_polysInside = m_polysInBoth = 0;
  m_clipFlags = 0;
  m_yawSwing = m_pitchSwing = 0;
  m_yawDirection = 0;
}

// The volume is 2R wide along its whole length but tapers in height, from 0.01 at the target to
// about 2R at the near face. m_right is +z cross m_n, so a view along +y gives -x. The view must
// not be vertical, since m_right would then be zero.
void eCameraIsectAction::buildVolume(const ePoint3& eye, const ePoint3& target) {
  m_eye = eye;
  m_target = target;
  const ePoint3 d = target - eye;
  m_distance = d.length();
  m_n = unit(d);
  m_right = unit(ePoint3{0, 0, 1}.cross(m_n));
  m_up = unit(m_n.cross(m_right));
  m_eyePlane = Plane::through(m_n, eye);
  m_lateralPlane = Plane::through(m_right, target);
  const float back = m_tuning ? TUNING_BACK_EXTENSION : BACK_EXTENSION;
  const ePoint3 q = eye - m_n * back;
  const ePoint3 inside = (q + target) * 0.5f;
  m_clip[4] = Plane::through(m_n, q);
  const ePoint3 hd = unit(horizontal(m_n));
  m_clip[5] = Plane::through(-hd, target);
  m_clip[2] = Plane::through(-m_right, target + m_right * R);
  m_clip[3] = Plane::through(m_right, target - m_right * R);
  m_clip[1] = planeThroughLine(target, m_right, q + m_up * R, inside);
  m_clip[0] = planeThroughLine(target - ePoint3{0, 0, 0.01f}, m_right, q - m_up * R, inside);
  m_extraPlane = Plane::through(-m_n, q + m_n * EXTRA_PLANE_REACH);
}

// Sutherland-Hodgman clipping against one plane: kept vertices are copied and each crossing adds a
// vertex tagged with the plane's bit. Distances 2 and -1 put the crossing 2/3 of the way from a to
// b. Vertices past the array size are dropped, and the polygon is overwritten even when fewer than
// 3 remain.
bool eCameraIsectAction::clipPolygon(Polygon& poly, const Plane& plane, uint8_t bit) const {
  Vertex out[MAX_POLYGON_VERTICES];
  int n = 0;
  for (int i = 0; i < poly.count; ++i) {
    const Vertex& a = poly.v[i];
    const Vertex& b = poly.v[(i + 1) % poly.count];
    const float da = plane.distance(a.p), db = plane.distance(b.p);
    if (da >= 0 && n < MAX_POLYGON_VERTICES) out[n++] = a;
    if ((da >= 0) != (db >= 0) && n < MAX_POLYGON_VERTICES) out[n++] = Vertex{a.p + (b.p - a.p) * (da / (da - db)), bit};
  }
  poly.count = n;
  std::copy(out, out + n, poly.v);
  return n >= 3;
}

void eCameraIsectAction::addWorldTriangle(const ePoint3 corners[3], bool nearOnly) {
  ++m_trianglesTested;
  if (m_polygonCount >= MAX_POLYGONS) {
    if (!s_overflowReported) printf("eCameraIsectAction::processTri: overflow\n");
    s_overflowReported = true;
    return;
  }
  // The next free slot serves as scratch space; the count rises after the last test, so a rejected
  // triangle leaves nothing behind.
  Polygon& poly = m_polygons[m_polygonCount];
  poly.count = 3;
  for (int k = 0; k < 3; ++k) poly.v[k] = Vertex{corners[k], 0};
  for (int bit = 0; bit < 6; ++bit)
    if (!clipPolygon(poly, m_clip[bit], uint8_t(1u << bit))) return;
  // The extra plane passes no bit, so a cut there does not count as a cut face when the response
  // is chosen.
  if (nearOnly && !clipPolygon(poly, m_extraPlane, 0)) return;
  const ePoint3 normal = (poly.v[1].p - poly.v[0].p).cross(poly.v[2].p - poly.v[0].p);
  if (normal.squaredLength() <= 0) return;
  poly.plane = Plane::through(unit(normal), poly.v[0].p);
  // A polygon that crosses the centre plane goes into both lists, and a vertex exactly on it
  // counts as right.
  bool left = false, right = false;
  poly.bits = 0;
  for (int k = 0; k < poly.count; ++k) {
    (m_lateralPlane.distance(poly.v[k].p) < 0 ? left : right) = true;
    poly.bits |= poly.v[k].bits;
  }
  const int index = m_polygonCount++;
  m_verticesKept += poly.count;
  if (left) m_left[m_leftCount++] = index;
  if (right) m_right2[m_rightCount++] = index;
  if (left && right) ++m_polysInBoth;
  if (!poly.bits) ++m_polysInside;
  m_clipFlags |= poly.bits;
}

int eCameraIsectAction::rejectGeometry(eTriMesh* mesh) {
  if (int r = eIsectAction::rejectGeometry(mesh)) return r;
  return m_ignoreWater && (surfaceCodeOf(mesh) & WATER_FLAG) != 0 ? FINISHED : GO_ON;
}

int eCameraIsectAction::testTriangle(eTriMesh* mesh, int32_t id, int32_t, int32_t) {
  ePoint3 corners[3];
  getTriangleCorners(*mesh->geoSet(), id, corners);
  for (ePoint3& c : corners) c = m_nodeTransform.transformPoint(c);
  addWorldTriangle(corners, (mesh->collisionMask() & NEAR_ONLY_GROUP) != 0);
  return GO_ON;
}

// Turns a sphere that the view axis passes through into a yaw and a pitch push, later read as
// degrees. The push has length h * rho / |c|, where h falls from 0.71 at the eye toward 0 at the
// target: radius 50, offset 25 and halfway along give 0.5 * 50 / 25 = 1.
void eCameraIsectAction::addShape(const ePoint3& p, float rho) {
  const float b = (p - m_eye).dot(m_n);
  if (b < 0 || b >= m_distance - R) return;
  const ePoint3 c = (p - m_eye) - m_n * b;
  const float c2 = c.squaredLength();
  if (c2 < AXIS_OFFSET_MIN2 || c2 > rho * rho) return;
  const float h = std::sqrt((1 - b / m_distance) / 2);
  const ePoint3 push = c * (h * rho / c2);
  m_yawSwing += push.dot(m_right);
  m_pitchSwing += push.dot(m_up);
}

int eCameraIsectAction::visitSphNode(eSphNode* node) {
  if (int r = rejectSphNode(node)) return r;
  if (node->collisionMask() & NEAR_ONLY_GROUP) return GO_ON;
  addShape(m_nodeTransform.pos, node->radius() * std::fabs(m_nodeTransform.scale));
  return GO_ON;
}

int eCameraIsectAction::visitCylNode(eCylNode* node) {
  if (int r = rejectCylNode(node)) return r;
  if (node->collisionMask() & NEAR_ONLY_GROUP) return GO_ON;
  const float scale = std::fabs(m_nodeTransform.scale);
  const float radius = node->radius() * scale;
  const ePoint3 a0 = m_nodeTransform.pos;
  const ePoint3 axis = m_nodeTransform.rot.rotateVector(ePoint3{0, 0, 1});
  const float height = node->height() * scale;
  ePoint3 closest;
  if (!closestPointBetweenSegments(a0, a0 + axis * height, m_target, m_eye, closest)) closest = a0;
  const float along = (closest - a0).dot(axis);
  // The closest point may lie up to one radius past an end and is then clamped to it: with height
  // 100 and radius 20, 110 becomes 100 and 125 is skipped.
  if (along < -radius || along > height + radius) return GO_ON;
  addShape(a0 + axis * std::clamp(along, 0.0f, height), radius);
  return GO_ON;
}

// ---- solvers ----

float eCameraIsectAction::extent(const int* set, int count, const Plane& plane) const {
  float lo = 3.4e38f, hi = -3.4e38f;
  for (int i = 0; i < count; ++i) {
    const Polygon& p = m_polygons[set[i]];
    for (int k = 0; k < p.count; ++k) {
      const float d = plane.distance(p.v[k].p);
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
  }
  return hi >= lo ? hi - lo : 0;
}

float eCameraIsectAction::elevation(const ePoint3& p, const ePoint3& towardEye) const {
  const ePoint3 v = p - m_target;
  return std::atan2(v.z, v.dot(towardEye));
}

ePoint3 eCameraIsectAction::rotateAboutSide(const ePoint3& v, float angle) const {
  return rotateAboutAxis(v, m_right, angle);
}

// Gives the distance the sphere can travel from s along unit d before touching the polygon, or
// NO_CONTACT. The minimum over the face, its edges and its vertices is needed because the sphere
// can meet a border first.
float eCameraIsectAction::responseSpherePoly(const ePoint3& s, const ePoint3& d, const Polygon& poly) {
  float best = NO_CONTACT;
  const Plane& plane = poly.plane;
  const float s0 = plane.distance(s);
  const float nd = plane.n.dot(d);
  // Depends on the vertex order agreeing with the plane normal, which clipping preserves.
  auto insideEdges = [&](const ePoint3& q) {
    for (int i = 0; i < poly.count; ++i) {
      const ePoint3& a = poly.v[i].p;
      const ePoint3& b = poly.v[(i + 1) % poly.count].p;
      if (plane.n.cross(b - a).dot(q - a) < 0) return false;
    }
    return true;
  };
  if (std::fabs(s0) <= R && insideEdges(s - plane.n * s0)) return 0;
  if (nd != 0) {
    // The centre stops at distance R on the side it started from, and the touch point is its
    // projection onto the plane.
    const float side = s0 > 0 ? R : -R;
    const float t = (side - s0) / nd;
    if (t >= 0 && insideEdges(s + d * t - plane.n * side)) best = t;
  }
  for (int i = 0; i < poly.count; ++i) {
    const ePoint3& a = poly.v[i].p;
    const ePoint3& b = poly.v[(i + 1) % poly.count].p;
    best = std::min(best, sweepAgainstEdge(s, d, a, b));
    best = std::min(best, sweepAgainstVertex(s, d, a));
  }
  return best;
}

// Turns the eye about the vertical through the target. A right turn uses a negative angle and
// moves the eye against m_right. The direction is also kept in m_yawDirection, from which
// cameraCDR updates the yaw memory.
bool eCameraIsectAction::yawSolver(bool right, const int* set, int count, bool sweep, const ePoint3& e0,
                                   ePoint3& out) {
  m_yawDirection = right ? 2 : 3;
  const float h = horizontalLength(e0 - m_target);
  const float half = std::atan2(R, h);
  const float heading0 = std::atan2(e0.x - m_target.x, e0.y - m_target.y);
  const ePoint3 towardTarget = unit(horizontal(m_target - e0));
  const Plane front = Plane::through(towardTarget, e0);
  const Plane behind = Plane::through(-towardTarget, e0);
  const ePoint3 sweepStart = e0 + m_right * (right ? -SWEEP_START : SWEEP_START);
  const ePoint3 sweepDirection = right ? m_right : -m_right;
  float a = 0;
  for (int i = 0; i < count; ++i) {
    const Polygon& source = m_polygons[set[i]];
    if (source.count <= 2) continue;
    Polygon part = source;
    if (clipPolygon(part, front, 0))
      for (int k = 0; k < part.count; ++k) {
        const ePoint3& v = part.v[k].p;
        const float delta = wrapAngle(std::atan2(v.x - m_target.x, v.y - m_target.y) - heading0);
        // Geometry between eye and target must clear by the sphere's angular half width: with half
        // 5 degrees and a vertex at +2, a right turn needs -3 and a left turn +7.
        a = right ? std::min(a, delta - half) : std::max(a, delta + half);
      }
    if (!sweep) continue;
    part = source;
    if (!clipPolygon(part, behind, 0)) continue;
    part.plane = source.plane;
    // Geometry behind the eye is met by a sphere that starts 100 units out on the side of the turn
    // and moves back toward the eye. With a stop after 70 and h = 300, the turn is atan2(30, 300),
    // about 5.7 degrees.
    const float k = responseSpherePoly(sweepStart, sweepDirection, part);
    if (k >= NO_CONTACT) continue;
    const float candidate = std::atan2(SWEEP_START - k, h);
    a = right ? std::min(a, -candidate) : std::max(a, candidate);
  }
  // Limits one response to twice the half width, even if that leaves some geometry in the way.
  a = std::clamp(a, -2 * half, 2 * half);
  out = m_target + rotateAboutZ(e0 - m_target, a);
  return true;
}

bool eCameraIsectAction::pitchSolver(bool raise, const int* set, int count, const ePoint3& e0, ePoint3& out) {
  const ePoint3 towardEye = unit(horizontal(e0 - m_target));
  // Compares the lower edge of the sphere when raising and the upper edge when lowering. A lower
  // edge at 10 degrees and a vertex at 14 give -4, and the negative angle about m_right raises the
  // eye by 4 degrees.
  const float e = elevation(raise ? e0 - m_up * R : e0 + m_up * R, towardEye);
  float m = 0;
  for (int i = 0; i < count; ++i) {
    Polygon part = m_polygons[set[i]];
    if (!clipPolygon(part, m_eyePlane, 0)) continue;
    for (int k = 0; k < part.count; ++k) {
      const float diff = e - elevation(part.v[k].p, towardEye);
      m = raise ? std::min(m, diff) : std::max(m, diff);
    }
  }
  out = m_target + rotateAboutSide(e0 - m_target, m);
  return true;
}

// Shortens the distance along the line from target to eye, up to the first contact of a sphere
// leaving the target. t is a wanted distance for tuning, or 0 for none. False means that no
// acceptable distance was found and leaves out unset.
bool eCameraIsectAction::pullIn(const int* set, int count, bool mayGoClose, float t, const ePoint3& e0, ePoint3& out) {
  const ePoint3 u = unit(e0 - m_target);
  float g = (e0 - m_target).length();
  float f = NO_CONTACT;
  for (int i = 0; i < count; ++i) f = std::min(f, responseSpherePoly(m_target, u, m_polygons[set[i]]));
  const float growth = std::min(PULL_IN_GROWTH_RATE * m_dt, PULL_IN_GROWTH_MAX);
  if (f >= NO_CONTACT) {
    // With a free path the distance grows gradually: from 300 toward 320 with dt 1 it becomes 304.
    out = t > 0 && t > g ? m_target + u * std::min(g + growth, t) : e0;
    return true;
  }
  if (!mayGoClose && !m_altInput && f <= PULL_IN_NEAR_LIMIT) return false;
  float m = f;
  if (t == 0 && g <= m) {
    out = e0;
    return true;
  }
  if (t > 0) {
    // A jump inwards faster than 30 per unit of dt is refused, so that respondFrom can try the
    // other responses: at 300 with dt 1, a contact at 250 fails and 290 passes.
    if (m_dt > 0 && m < g - PULL_IN_MAX_SPEED * m_dt) return false;
    m = std::min(m, g + growth);
    g = t;
  }
  m = std::min(m, g);
  out = m_target + u * m;
  return true;
}

// Raises the eye over the obstacle profile along the centre plane. Greatest height and greatest
// reach toward the target are taken separately, so the combined point need not lie on the
// geometry. It fails when no polygon edge crosses that plane.
bool eCameraIsectAction::floorResponse(const ePoint3& e0, ePoint3& out) {
  const ePoint3 hd = unit(horizontal(m_n));
  float height = -3.4e38f, reach = -3.4e38f;
  bool found = false;
  for (int i = 0; i < m_polygonCount; ++i) {
    const Polygon& p = m_polygons[i];
    for (int k = 0; k < p.count; ++k) {
      const ePoint3& a = p.v[k].p;
      const ePoint3& b = p.v[(k + 1) % p.count].p;
      const float da = m_lateralPlane.distance(a), db = m_lateralPlane.distance(b);
      if (da * db > 0 || std::fabs(da - db) <= CROSSING_EPSILON) continue;
      const ePoint3 c = a + (b - a) * (da / (da - db));
      height = std::max(height, c.z - m_target.z);
      reach = std::max(reach, (c - m_target).dot(hd));
      found = true;
    }
  }
  if (!found) return false;
  const ePoint3 towardEye = unit(horizontal(e0 - m_target));
  const ePoint3 p = m_target + hd * reach + ePoint3{0, 0, height};
  const float eb = elevation(e0 - m_up * R, towardEye);
  const float ep = elevation(p, towardEye);
  out = eb >= ep ? e0 : m_target + rotateAboutSide(e0 - m_target, eb - ep);
  return true;
}

// Chooses by which faces are cut: an open side allows a yaw, an open top or bottom a pitch, and
// with all four cut the eye moves closer or over the obstacle. The order of the tests matters,
// since later branches assume both sides cut and then the bottom cut as well.
bool eCameraIsectAction::decide(const ePoint3& e, ePoint3& result) {
  const uint8_t f = m_clipFlags;
  const bool B = f & FACE_B, T = f & FACE_T, Rt = f & FACE_R, L = f & FACE_L;
  for (int i = 0; i < m_polygonCount; ++i) m_all[i] = i;
  const int n = m_polygonCount;
  if (!(f & (FACE_B | FACE_T | FACE_R | FACE_L | FACE_N | FACE_F))) {
    m_code = RT_NONE;
    result = e;
    return true;
  }
  if (!L || !Rt) {
    // The eye turns toward the uncut side; with neither side cut, right is taken.
    const bool yawRight = !L;
    const Plane& side = m_clip[yawRight ? 3 : 2];
    if (B && T) {
      m_code = yawRight ? RT_YRR_BT : RT_YRL_BT;
      return yawSolver(yawRight, m_all, n, true, e, result);
    }
    // A wide, low obstacle is passed over or under, a tall one sideways: 40 across and 15 high
    // with the bottom cut means raising the eye.
    if (extent(m_all, n, side) > extent(m_all, n, m_clip[1])) {
      m_code = yawRight ? (B ? RT_YRR_PRU : RT_YRR_PRD) : (B ? RT_YRL_PRU : RT_YRL_PRD);
      return pitchSolver(B, m_all, n, e, result);
    }
    m_code = yawRight ? RT_YRR_SIMPLE : RT_YRL_SIMPLE;
    return yawSolver(yawRight, m_all, n, true, e, result);
  }
  if (!B) {
    if (!m_leftCount || !m_rightCount) {
      m_code = RT_PRD;
      return pitchSolver(false, m_all, n, e, result);
    }
    const float wL = extent(m_left, m_leftCount, m_lateralPlane);
    const float wR = extent(m_right2, m_rightCount, m_lateralPlane);
    // One side dominates when its extent is more than 2.5 times the other: 50 against 15 passes,
    // since 2.5 * 15 = 37.5. The narrow side is then cleared by pitching and the wide one by
    // yawing.
    const bool leftWide = SIDE_GROUP_RATIO * wR < wL;
    const bool rightWide = wR > SIDE_GROUP_RATIO * wL;
    if (!leftWide && !rightWide) {
      m_code = RT_PRD;
      return pitchSolver(false, m_all, n, e, result);
    }
    m_code = leftWide ? RT_PRD_YRL : RT_PRD_YRR;
    const int* pitchSet = leftWide ? m_right2 : m_left;
    const int pitchCount = leftWide ? m_rightCount : m_leftCount;
    ePoint3 e1;
    pitchSolver(false, pitchSet, pitchCount, e, e1);
    // The lowered eye changes the top plane, so the volume is rebuilt before the wide set is
    // clipped again. That set is compacted in place, which works because the write index cannot
    // pass the read index.
    buildVolume(e1, m_target);
    int* yawSet = leftWide ? m_left : m_right2;
    int yawCount = 0;
    const int total = leftWide ? m_leftCount : m_rightCount;
    for (int i = 0; i < total; ++i) {
      Polygon& p = m_polygons[yawSet[i]];
      if (clipPolygon(p, m_clip[1], FACE_T)) yawSet[yawCount++] = yawSet[i];
    }
    return yawSolver(!leftWide, yawSet, yawCount, true, e1, result);
  }
  if (!T) {
    m_code = RT_PRU;
    return pitchSolver(true, m_all, n, e, result);
  }
  bool ok;
  if (!m_leftCount || !m_rightCount) {
    m_code = RT_RD;
    ok = pullIn(m_all, n, true, 0, e, result);
  } else {
    float aL = 3.4e38f, aR = 3.4e38f;
    for (int side = 0; side < 2; ++side) {
      const int* set = side ? m_right2 : m_left;
      const int count = side ? m_rightCount : m_leftCount;
      float& a = side ? aR : aL;
      for (int i = 0; i < count; ++i) {
        const Polygon& p = m_polygons[set[i]];
        for (int k = 0; k < p.count; ++k) a = std::min(a, m_clip[5].distance(p.v[k].p));
      }
    }
    // Depth is measured from the far plane, so a smaller value is closer to the target. With 100
    // on the left and 60 on the right, the eye yaws away from the right set and then pulls in
    // short of the left one.
    if (aL > aR + SIDE_DEPTH_MARGIN || aR > aL + SIDE_DEPTH_MARGIN) {
      const bool yawRight = aL > aR + SIDE_DEPTH_MARGIN;
      m_code = yawRight ? RT_SEP_YRR_RD : RT_SEP_YRL_RD;
      ePoint3 e1;
      yawSolver(yawRight, yawRight ? m_right2 : m_left, yawRight ? m_rightCount : m_leftCount, false, e, e1);
      ok = pullIn(yawRight ? m_left : m_right2, yawRight ? m_leftCount : m_rightCount, false, 0, e1, result);
    } else {
      m_code = RT_FLOOR_DOWN;
      ok = floorResponse(e, result);
      if (!ok) {
        m_code = RT_SEP_RD;
        ok = pullIn(m_all, n, true, 0, e, result);
      }
    }
  }
  return ok && horizontalLength(result - m_target) >= R;
}

bool eCameraIsectAction::cameraCDR(eCameraResponseRecord& record, ePoint3& result, const ePoint3& desiredEye,
                                   const ePoint3& targetPoint, float heightOffset, const eColliderList* colliders, bool tuning,
                                   bool ignoreWater, float tuningDistance, bool altInput, float dt) {
  m_ignoreWater = ignoreWater;
  m_tuning = tuning;
  m_altInput = altInput;
  m_dt = dt;
  resetQuery();
  const ePoint3 target = targetPoint + ePoint3{0, 0, heightOffset};
  ePoint3 eye = desiredEye;
  const float v = record.yawMemory;
  const float sign = std::fabs(v) < 0.001f ? 0.0f : (v > 0 ? 1.0f : -1.0f);
  // Yaw memory carries an earlier turn on into this query. Its eased size scales a speed of 3
  // degrees per unit of dt, and the angle below is negated because right turns are negative.
  const float w = easeInOut(std::fabs(v), 0.5f, 0.5f) * sign * THREE_DEGREES;
  float autoYaw = 0;
  if (v != 0 && dt > 0) {
    const float a = -w * dt;
    // A player turning the other way suppresses the automatic turn; no player yaw lets it run.
    if (!(record.playerYaw * a < 0)) {
      eye = target + rotateAboutZ(eye - target, a);
      autoYaw = a;
    }
  }
  buildVolume(desiredEye, target);
  m_queryBox = eBox3{ePoint3{std::min(eye.x, target.x), std::min(eye.y, target.y), std::min(eye.z, target.z)} -
                         ePoint3{QUERY_MARGIN, QUERY_MARGIN, QUERY_MARGIN},
                     ePoint3{std::max(eye.x, target.x), std::max(eye.y, target.y), std::max(eye.z, target.z)} +
                         ePoint3{QUERY_MARGIN, QUERY_MARGIN, QUERY_MARGIN}};
  if (colliders) traverseColliders(*colliders);
  if (!altInput && m_yawSwing != 0 && m_pitchSwing != 0) {
    // The pushes are read as degrees: a yaw push of 1 turns the view by -3. The planes are rebuilt
    // because the solvers measure against them.
    const ePoint3 swung = rotateAboutZ(rotateAboutSide(target - eye, m_pitchSwing * DEGREES_TO_RADIANS),
                                       SWING_YAW_FACTOR * m_yawSwing * DEGREES_TO_RADIANS);
    eye = target - swung;
    buildVolume(eye, target);
  }
  const bool ok = respondFrom(eye, result, tuningDistance);
  if (m_yawDirection && dt > 0) {
    // Right turns build the memory toward +1 and left turns toward -1; without a turn it decays to
    // 0 and stops there. With dt 1, 0.5 becomes 0.7 after a right turn or 0.3 without one.
    record.yawMemory = std::clamp(record.yawMemory + (m_yawDirection == 2 ? 1 : -1) * YAW_MEMORY_RATE * dt, -1.0f, 1.0f);
  } else if (record.yawMemory > 0) {
    record.yawMemory = std::max(0.0f, record.yawMemory - YAW_MEMORY_RATE * dt);
  } else if (record.yawMemory < 0) {
    record.yawMemory = std::min(0.0f, record.yawMemory + YAW_MEMORY_RATE * dt);
  }
  if (!ok) {
    m_code = RT_FAIL;
    result = eye;
  } else if (horizontalLength(result - target) > MOVED_EPSILON) {
    buildVolume(result, target);
  }
  record.responseCode = float(m_code);
  m_desiredEye = desiredEye;
  m_resultEye = result;
  if (isKeyToggled(DISABLE_KEY)) {
    if (!s_disabledReported) printf("cameraCDR disabled.\n");
    s_disabledReported = true;
    // Done after the record and m_resultEye are stored, so the debug output still shows the
    // response that would have applied.
    result = eye;
  }
  publishDebug(record, autoYaw * RADIANS_TO_DEGREES);
  // True tells the caller that a pull-in response was used; the tuning response, turns and tilts
  // return false.
  return ok && (m_code == RT_RD || m_code == RT_SEP_YRR_RD || m_code == RT_SEP_YRL_RD || m_code == RT_SEP_RD);
}

bool eCameraIsectAction::respondFrom(const ePoint3& eye, ePoint3& result, float tuningDistance) {
  if (m_tuning) {
    m_code = RT_RD_TUNING;
    for (int i = 0; i < m_polygonCount; ++i) m_all[i] = i;
    // A tuning pull-in that fails falls through to decide, which sets its own code.
    if (pullIn(m_all, m_polygonCount, false, tuningDistance, eye, result)) return true;
  }
  return decide(eye, result);
}

// ---- debug output ----

const char* eCameraIsectAction::codeName(int code) {
  const int i = code / CODE_STEP;
  // Code 15 gives index 3 and names RT_YRR_PRU, while 17 is no multiple of 5 and gives RT_UNKNOWN.
  return code % CODE_STEP == 0 && i >= 0 && i < CODE_COUNT ? CODE_NAMES[i] : "RT_UNKNOWN";
}

eString eCameraIsectAction::clipText(uint8_t flags) {
  char letters[FACE_COUNT + 1] = {};
  // Flags of 5 have bits 0 and 2 set and read B_R___; the zeroed extra element ends the string.
  for (int bit = 0; bit < FACE_COUNT; ++bit) letters[bit] = flags & (1u << bit) ? FACE_LETTERS[bit] : '_';
  return eString::format("CLIP: %s", letters);
}

eString eCameraIsectAction::countersText() const {
  return eString::format("%i tris, %i polys, %i verts, %i polysInside", m_trianglesTested, m_polygonCount,
                         m_verticesKept, m_polysInside);
}

void eCameraIsectAction::publishDebug(const eCameraResponseRecord& record, float autoYawDegrees) {
  if (isKeyToggled(DEBUG_TEXT_KEY)) {
    printfAt(COUNTERS_TEXT_X, COUNTERS_TEXT_Y, "%s", countersText().c_str());
    printfAt(COUNTERS_TEXT_X, CLIP_TEXT_Y, "%s", clipText(m_clipFlags).c_str());
  }
  if (debugGraphPage() == DEBUG_GRAPH_PAGE) {
    setDebugGraphChannel(0, "30.f + autoYawDegs * 5.f", GRAPH_AUTO_YAW_BASE + autoYawDegrees * GRAPH_AUTO_YAW_SCALE);
    setDebugGraphChannel(1, "11.f + _rc->_yawVel * 10.f",
                         GRAPH_YAW_MEMORY_BASE + record.yawMemory * GRAPH_YAW_MEMORY_SCALE);
    setDebugGraphChannel(2, codeName(m_code), float(m_code));
  }
  // Registered once and left in place; postDraw returns early while the top view is off.
  if ((isKeyToggled(DISABLE_KEY) || isKeyToggled(TOP_VIEW_KEY)) && theApplication &&
      !theApplication->hasPostDrawCallback(this))
    theApplication->addPostDrawCallback(this);
}

void eCameraIsectAction::postDraw(eDrawContext& ctx) {
  if (!isKeyToggled(TOP_VIEW_KEY)) return;
  ctx.unbindMaterial();
  // The pushes here must be matched by the pops at the end, or the changed state leaks into later
  // drawing.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  const float h = TOP_VIEW_HALF_SIZE, w = h * getViewportAspect();
  pushOrtho2D(m_target.x - w, m_target.x + w, m_target.y - h, m_target.y + h);
  auto vertex = [](const ePoint3& p) { glVertex2f(p.x, p.y); };
  auto cross = [](const ePoint3& p) {
    glBegin(GL_LINES);
    glVertex2f(p.x - TOP_VIEW_CROSS, p.y);
    glVertex2f(p.x + TOP_VIEW_CROSS, p.y);
    glVertex2f(p.x, p.y - TOP_VIEW_CROSS);
    glVertex2f(p.x, p.y + TOP_VIEW_CROSS);
    glEnd();
  };
  // The volume's outline from the target to its near face.
  const ePoint3 nearCentre = m_eye - m_n * BACK_EXTENSION, side = m_right * R;
  glColor3f(0, 1, 0);
  glBegin(GL_LINE_LOOP);
  vertex(m_target + side);
  vertex(nearCentre + side);
  vertex(nearCentre - side);
  vertex(m_target - side);
  glEnd();
  // Polygons that cut a face in red, those wholly inside in yellow.
  for (int i = 0; i < m_polygonCount; ++i) {
    const Polygon& poly = m_polygons[i];
    if (poly.bits)
      glColor3f(1, 0, 0);
    else
      glColor3f(1, 1, 0);
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < poly.count; ++k) vertex(poly.v[k].p);
    glEnd();
  }
  glColor3f(0, 1, 0);
  cross(m_target);
  glColor3f(1, 1, 1);
  cross(m_desiredEye);
  glColor3f(0, 1, 1);
  cross(m_resultEye);
  popOrtho2D();
  glPopAttrib();
}
