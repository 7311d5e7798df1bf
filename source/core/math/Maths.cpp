/*
 * Computes rotations, products, inverses, bounds and intersections for single-precision points,
 * quaternions, matrices, SRP transforms, boxes and spheres, and fills two sine tables. Quaternion
 * rotation of vectors goes through eMatrix4::setRotation, so getHeading and eSRP share its sense
 * of turning, and matrixToQuat reads the same entries back with matching signs. Products of
 * quaternions, matrices and SRP transforms are completed in a temporary before they are stored, so
 * the destination may be an operand. The line and plane solvers return false for parallel or
 * singular input and then leave their outputs as they were. The sine tables are shared state.
 */
#include "core/math/Maths.h"

#include <cmath>
#include <numbers>
#include <ostream>
#include <utility>

#include "core/io/Archive.h"

// Both tables hold zeros until their init functions have run, so those must come before the first
// lookup.
float degreeSineTable[DEGREE_SINE_TABLE_SIZE];
float sineTable4096[SINE_TABLE_4096_SIZE];

ePoint2& ePoint2::normalize() {
  float len = length();
  if (len != 0) x /= len, y /= len;
  return *this;
}

ePoint3& ePoint3::normalize() {
  normalizeGetLength();
  return *this;
}

float ePoint3::normalizeGetLength() {
  float len = length();
  if (len != 0) x /= len, y /= len, z /= len;
  return len;
}

// Clearing z before normalize leaves a horizontal unit vector with the old heading; the cosine
// then shortens it to make room for the sine in z. For (3, 4, 9) and 30 degrees: (0.6, 0.8) times
// 0.866, with z = 0.5.
ePoint3& ePoint3::setPitch(float angle) {
  z = 0;
  normalize();
  float c = std::cos(angle);
  x *= c;
  y *= c;
  z = std::sin(angle);
  return *this;
}

ePoint3& ePoint3::rotateZ(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  // The new x waits in nx because the next line still needs the old one.
  float nx = c * x + s * y;
  y = c * y - s * x;
  x = nx;
  return *this;
}

eQuat& eQuat::setProduct(const eQuat& a, const eQuat& b) {
  *this = {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
           a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  return *this;
}

eQuat eQuat::inverse() const {
  float n = dot(*this);
  return {-x / n, -y / n, -z / n, w / n};
}

eQuat eQuat::multiplyConjugate(const eQuat& o) const { return *this * quatConjugate(o); }

eQuat& eQuat::normalize() {
  float n = std::sqrt(dot(*this));
  if (n != 0) x /= n, y /= n, z /= n, w /= n;
  return *this;
}

eQuat& eQuat::setAxisAngle(float ax, float ay, float az, float angle) {
  float s = std::sin(angle / 2);
  *this = {ax * s, ay * s, az * s, std::cos(angle / 2)};
  return *this;
}

eQuat& eQuat::setAxisAngle16(const eAxisAngle16& axisAngle) {
  // Masking and halving gives the half angle in units, 0 to 32767, so it stays below pi. 16384 (a
  // quarter turn) becomes 8192 units, or pi/4; -16384 is masked to 49152, three quarters of a
  // turn.
  float half = float((uint32_t(axisAngle.angle) & 0xFFFF) >> 1) * (E_TWO_PI / ANGLE16_UNITS_PER_TURN);
  float s = std::sin(half);
  *this = {axisAngle.axis.x * s, axisAngle.axis.y * s, axisAngle.axis.z * s, std::cos(half)};
  return *this;
}

ePoint3 eQuat::rotateVector(const ePoint3& v) const {
  eMatrix4 r;
  r.setRotation(*this);
  return r.rotateVector(v);
}

eQuat eQuat::slerp(const eQuat& a, const eQuat& b, float t) {
  float c = a.dot(b);
  float k = std::fabs(c);
  float wa = 1 - t, wb = t;
  // Close to parallel the sine below nears zero, so the plain linear weights stay. This also keeps
  // a k that rounding pushed above 1 away from acos.
  if (1 - k > 0.00001f) {
    float theta = std::acos(k);
    float s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  // q and -q are the same rotation; with a negative dot product the path to -b is the shorter one,
  // and theta was already measured to it.
  if (c < 0) wb = -wb;
  eQuat r{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
  return r.normalize();
}

// Both signs are flipped so that the forward axis reads 0. Turned by an angle a in the sense of
// ePoint3::rotateZ it is (-sin a, -cos a, 0), and atan2(sin a, cos a) gives a back.
float eQuat::getHeading() const {
  ePoint3 f = rotateVector({0, -1, 0});
  return std::atan2(-f.x, -f.y);
}

eQuat eQuat::fromDirection(ePoint3& direction) {
  const ePoint3 up{0, 0, 1};
  direction.normalize();
  ePoint3 side = up.cross(direction);
  // This double cross product is the part of up perpendicular to the direction, made unit length.
  ePoint3 u = direction.cross(side).normalize();
  ePoint3 x = u.cross(direction);
  // With row vectors, each row is the image of a local axis. Forward is local -Y, so the +Y row
  // holds the negated direction. A direction of (0, -1, 0) gives the identity rows.
  const float rows[9] = {x.x, x.y, x.z, -direction.x, -direction.y, -direction.z, u.x, u.y, u.z};
  return matrixToQuat(rows);
}

eAxisAngle16 axisAngleFromQuat(const eQuat& q) {
  ePoint3 v{q.x, q.y, q.z};
  float len = v.length();
  if (len <= 1e-6f) return {{0, 0, 1}, 0};
  // A w just outside [-1, 1] from rounding must not reach acos as NaN.
  float w = clampFloatInline(q.w, -1, 1);
  // acos gives half the rotation angle. It is truncated in units and then doubled, so the result
  // is always even, which suits setAxisAngle16 dropping the lowest bit.
  float units = std::trunc(std::acos(w) * (ANGLE16_UNITS_PER_TURN / E_TWO_PI));
  return {v / len, 2 * int32_t(units)};
}

// Each branch takes one component from a square root and divides the others by it, so the branch
// is chosen to keep that root well above zero. With a trace of 0 or more, s is 2w and at least 1;
// otherwise the largest diagonal element picks x, y or z. A half turn about Z has the diagonal
// (-1, -1, 1): i = 2, s = 2, and the result is (0, 0, 1, 0).
eQuat matrixToQuat(const float m[9]) {
  auto e = [m](int r, int c) { return m[3 * r + c]; };
  float tr = e(0, 0) + e(1, 1) + e(2, 2);
  if (tr >= 0) {
    float s = std::sqrt(tr + 1);
    float f = 0.5f / s;
    return {(e(2, 1) - e(1, 2)) * f, (e(0, 2) - e(2, 0)) * f, (e(1, 0) - e(0, 1)) * f, s / 2};
  }
  int i = e(1, 1) > e(0, 0) ? 1 : 0;
  if (e(2, 2) > e(i, i)) i = 2;
  if (i == 0) {
    float s = std::sqrt(e(0, 0) - e(1, 1) - e(2, 2) + 1);
    float f = 0.5f / s;
    return {s / 2, (e(1, 0) + e(0, 1)) * f, (e(2, 0) + e(0, 2)) * f, (e(2, 1) - e(1, 2)) * f};
  }
  if (i == 1) {
    float s = std::sqrt(e(1, 1) - e(0, 0) - e(2, 2) + 1);
    float f = 0.5f / s;
    return {(e(1, 0) + e(0, 1)) * f, s / 2, (e(2, 1) + e(1, 2)) * f, (e(0, 2) - e(2, 0)) * f};
  }
  float s = std::sqrt(e(2, 2) - e(0, 0) - e(1, 1) + 1);
  float f = 0.5f / s;
  return {(e(2, 0) + e(0, 2)) * f, (e(2, 1) + e(1, 2)) * f, s / 2, (e(1, 0) - e(0, 1)) * f};
}

eMatrix4& eMatrix4::setRotation(const eQuat& q) {
  float x = q.x, y = q.y, z = q.z, w = q.w;
  *this = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), 0,  //
            2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), 0,  //
            2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y), 0,  //
            0, 0, 0, 1}};
  return *this;
}

// The signs of the sine terms match setRotation, so an axis and angle give the same turn here as
// through eQuat::setAxisAngle.
eMatrix4& eMatrix4::setAxisAngleSinCos(const ePoint3& axis, float s, float c) {
  float x = axis.x, y = axis.y, z = axis.z, t = 1 - c;
  *this = {{x * x + (1 - x * x) * c, t * x * y - z * s, t * x * z + y * s, 0,  //
            t * x * y + z * s, y * y + (1 - y * y) * c, t * y * z - x * s, 0,  //
            t * x * z - y * s, t * y * z + x * s, z * z + (1 - z * z) * c, 0,  //
            0, 0, 0, 1}};
  return *this;
}

void eMatrix4::multiplyTo(const eMatrix4& a, const eMatrix4& b, eMatrix4& out) {
  eMatrix4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      r.at(row, col) = a.at(row, 0) * b.at(0, col) + a.at(row, 1) * b.at(1, col) + a.at(row, 2) * b.at(2, col) +
                       a.at(row, 3) * b.at(3, col);
  out = r;
}

ePoint4 eMatrix4::transformVec4(const ePoint4& v) const {
  auto column = [&](int c) { return v.x * at(0, c) + v.y * at(1, c) + v.z * at(2, c) + v.w * at(3, c); };
  return {column(0), column(1), column(2), column(3)};
}

ePoint3 eMatrix4::projectPoint(const ePoint3& p) const {
  ePoint3 q = transformPointCopy(p);
  // The fourth column supplies the divisor, which transformPointCopy ignores. A point where w is 0
  // has no finite image.
  float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
  return q * (1.0f / w);
}

// Moves the centre and rebuilds the half extents from absolute matrix entries, which gives the
// reach of the farthest corner on each axis without transforming eight corners. Half extents of
// (1, 1, 1) turned 45 degrees about Z become about (1.414, 1.414, 1).
eBox3 eMatrix4::transformBox(const eBox3& box) const {
  if (box.isEmpty()) return box;
  ePoint3 c = transformPointCopy(box.getCenter());
  ePoint3 h = (box.max - box.min) / 2;
  auto extent = [&](int k) {
    return std::fabs(h.x * at(0, k)) + std::fabs(h.y * at(1, k)) + std::fabs(h.z * at(2, k));
  };
  ePoint3 e{extent(0), extent(1), extent(2)};
  return {c - e, c + e};
}

// All 16 elements are scaled, translation and m[15] included. transformPointCopy therefore returns
// scaled points, while projectPoint divides a nonzero factor out again.
eMatrix4& eMatrix4::scale(float f) {
  for (float& v : m) v *= f;
  return *this;
}

eMatrix4& eMatrix4::transpose() {
  // Starting c at r + 1 visits each pair once; a full range would swap every pair back.
  for (int r = 0; r < 4; ++r)
    for (int c = r + 1; c < 4; ++c) std::swap(at(r, c), at(c, r));
  return *this;
}

float det3x3(const float m[9]) {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

namespace {
// The signed minor of element (row, col).
float cofactor(const eMatrix4& a, int row, int col) {
  float minor[9];
  int n = 0;
  for (int r = 0; r < 4; ++r) {
    if (r == row) continue;
    for (int c = 0; c < 4; ++c)
      if (c != col) minor[n++] = a.at(r, c);
  }
  float d = det3x3(minor);
  // Signs alternate like a chessboard, with plus at (0, 0).
  return (row + col) % 2 ? -d : d;
}
}  // namespace

// Expands along column 0, using the same cofactors as inverse.
float eMatrix4::determinant() const {
  float d = 0;
  for (int r = 0; r < 4; ++r) d += at(r, 0) * cofactor(*this, r, 0);
  return d;
}

void eMatrix4::inverse(eMatrix4& out) const {
  float d = determinant();
  eMatrix4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) r.at(col, row) = cofactor(*this, row, col) / d;
  out = r;
}

void eSphere::extend(const eSphere& o) {
  if (o.radius < 0) return;
  // The reach to the far side of the other sphere: radius 2 at distance 3 needs 5.
  float r = centre.distance(o.centre) + o.radius;
  if (r > radius) radius = r;
}

void eSRP::writeMatrix(eMatrix4& out) const {
  out.setRotation(rot);
  // The first 12 floats are the three rotation rows. Row 3 is left out, so neither the translation
  // nor the 1 in m[15] is scaled.
  for (int i = 0; i < 12; ++i) out.m[i] *= scale;
  out.m[12] = pos.x;
  out.m[13] = pos.y;
  out.m[14] = pos.z;
}

eSRP& eSRP::multiply(const eSRP& other) {
  multiplyInto(other, *this);
  return *this;
}

// The position is a point in this transform's target space, so other moves it like any other
// point; that is why swapping the two transforms changes the result.
void eSRP::multiplyInto(const eSRP& other, eSRP& dest) const {
  eSRP r;
  r.rot.setProduct(rot, other.rot);
  r.pos = other.transformPoint(pos);
  r.scale = scale * other.scale;
  dest = r;
}

eSRP eSRP::inverse() const {
  eSRP r;
  r.rot = rot.inverse();
  r.scale = 1 / scale;
  // Solves p' = pos + scale * (p rotated) for p, so the old position must be rotated back and
  // divided by the scale. Scale 2 at (4, 0, 0) without rotation gives scale 0.5 at (-2, 0, 0). The
  // scale must not be 0.
  r.pos = -(r.rot.rotateVector(pos) * r.scale);
  return r;
}

// The scale must be exactly 1, while position and rotation may be off by 1e-6.
bool eSRP::isIdentity() const {
  auto near = [](float v, float to) { return std::fabs(v - to) <= 1e-6f; };
  return scale == 1 && near(pos.x, 0) && near(pos.y, 0) && near(pos.z, 0) && near(rot.x, 0) && near(rot.y, 0) &&
         near(rot.z, 0) && near(rot.w, 1);
}

eSphere eSRP::transformSphere(const eSphere& s) const {
  // Scaling by |scale| keeps an empty sphere's negative radius.
  return {toMatrix().transformPointCopy(s.centre), s.radius * std::fabs(scale)};
}

void eSRP::serialize(Archive& ar) {
  // This order is the stored layout. It differs from the member order, which begins with rot, so
  // the struct cannot be written as one block.
  float* fields[] = {&scale, &rot.x, &rot.y, &rot.z, &rot.w, &pos.x, &pos.y, &pos.z};
  for (float* f : fields) ar.SerializeBytes(f, 4);
}

void eBox2::extend(const ePoint2& p) {
  // An empty box still holds numbers that must not count: extending {1, 1, 0, 0} by (5, 5) without
  // this test would give a box from 1 to 5.
  if (isEmpty()) {
    *this = {p.x, p.y, p.x, p.y};
    return;
  }
  minX = minFloat(minX, p.x), minY = minFloat(minY, p.y);
  maxX = maxFloat(maxX, p.x), maxY = maxFloat(maxY, p.y);
}

void eBox2::extendByBox(const eBox2& o) {
  if (o.isEmpty()) return;
  if (isEmpty()) {
    *this = o;
    return;
  }
  minX = minFloat(minX, o.minX), minY = minFloat(minY, o.minY);
  maxX = maxFloat(maxX, o.maxX), maxY = maxFloat(maxY, o.maxY);
}

bool eBox2::setIntersection(const eBox2& a, const eBox2& b) {
  // Ranges that only touch count as overlapping and give zero width, unlike the strict test in
  // eBox3::intersects. Failing here leaves the box unchanged.
  if (a.minX > b.maxX || b.minX > a.maxX) return false;
  float loX = maxFloat(a.minX, b.minX), hiX = minFloat(a.maxX, b.maxX);
  bool overlapY = !(a.minY > b.maxY || b.minY > a.maxY);
  float loY = maxFloat(a.minY, b.minY), hiY = minFloat(a.maxY, b.maxY);
  minX = loX, maxX = hiX;
  if (!overlapY) return false;
  minY = loY, maxY = hiY;
  return true;
}

void eBox3::addPoint(const ePoint3& p) {
  if (isEmpty()) {
    min = max = p;
    return;
  }
  min = minPoint3(min, p);
  max = maxPoint3(max, p);
}

void eBox3::extend(const eBox3& o) {
  if (o.isEmpty()) return;
  if (isEmpty()) {
    *this = o;
    return;
  }
  min = minPoint3(min, o.min);
  max = maxPoint3(max, o.max);
}

void eBox3::extendBySphere(const eSphere& s) {
  if (s.radius < 0) return;
  ePoint3 r{s.radius, s.radius, s.radius};
  extend({s.centre - r, s.centre + r});
}

ePoint3 eBox3::getCorner(int i) const {
  if (i < 0 || i > 7) return {0, 0, 0};
  // Corner 5 has bits 0 and 2 set, so it is (max.x, min.y, max.z).
  return {(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
}

void sphBoundFromBox(const eBox3& box, eSphere& out) {
  if (box.isEmpty()) {
    out.radius = -1;
    return;
  }
  out.centre = box.getCenter();
  out.radius = out.centre.distance(box.max);
}

bool solve2x2(float a, float b, float c, float d, float e, float f, float& x, float& y) {
  float det = a * e - b * d;
  // The limit is absolute, so very small coefficients count as singular even when the two
  // equations are independent.
  if (std::fabs(det) < 1e-9f) return false;
  x = (c * e - b * f) / det;
  y = (a * f - c * d) / det;
  return true;
}

bool intersectPlanes(ePoint3& point, ePoint3& direction, const ePoint4& a, const ePoint4& b) {
  ePoint3 na{a.x, a.y, a.z}, nb{b.x, b.y, b.z};
  ePoint3 dir = na.cross(nb);
  // The squared length is the squared sine of the angle between unit normals, so planes less than
  // about 5.7 degrees from parallel are rejected.
  if (dir.squaredLength() < 0.01f) return false;
  float ab = na.dot(nb), alpha, beta;
  // Looks for the point as a mix of the two normals, which makes it the point of the line nearest
  // the origin. The planes x = 2 and y = 3 give alpha 2, beta 3 and the point (2, 3, 0). The
  // direction is the raw cross product, not a unit vector.
  if (!solve2x2(na.dot(na), ab, -a.w, ab, nb.dot(nb), -b.w, alpha, beta)) return false;
  direction = dir;
  point = na * alpha + nb * beta;
  return true;
}

ePoint3 make2DLine(const ePoint3& p, const ePoint3& q) {
  // The direction from p to q turned a quarter turn anticlockwise. From (0, 1) to (2, 1) it is (0,
  // 2), and the line becomes (0, 1, -1), that is y = 1.
  ePoint2 n{p.y - q.y, q.x - p.x};
  float len = n.length();
  if (len <= 0.001f) return {0, 0, 0};
  n /= len;
  return {n.x, n.y, -(n.x * p.x + n.y * p.y)};
}

bool intersect2DLines(const ePoint3& l1, const ePoint3& l2, ePoint2& out) {
  float det = l1.x * l2.y - l2.x * l1.y;
  // The (0, 0, 0) that make2DLine gives for coinciding points also ends here.
  if (det == 0) return false;
  out = {(l1.y * l2.z - l2.y * l1.z) / det, (l2.x * l1.z - l1.x * l2.z) / det};
  return true;
}

ePoint3 closestPointOnSegment(const ePoint3& a, const ePoint3& b, const ePoint3& p) {
  ePoint3 d = b - a;
  float len = d.normalizeGetLength();
  // d now has unit length, so t is a distance along the segment. When a equals b, d and len are
  // both 0 and the answer is a.
  float t = clampFloatInline(d.dot(p - a), 0, len);
  return a + d * t;
}

bool closestPointBetweenSegments(const ePoint3& a0, const ePoint3& a1, const ePoint3& b0, const ePoint3& b1,
                                 ePoint3& out) {
  ePoint3 d1 = a1 - a0;
  // The common normal of both lines. It vanishes when they are parallel or when a segment has no
  // length.
  ePoint3 n = d1.cross(b1 - b0);
  if (n.equalsWithin({0, 0, 0}, 1e-6f)) return false;
  // Both lines in the plane through a0 spanned by d1 and d1 x n, which holds line a and is parallel to line b.
  ePoint3 u = d1.normalized();
  ePoint3 v = d1.cross(n).normalize();
  auto project = [&](const ePoint3& p) {
    ePoint3 r = p - a0;
    return ePoint3{u.dot(r), v.dot(r), 0};
  };
  ePoint2 hit;
  if (!intersect2DLines(make2DLine(project(a0), project(a1)), make2DLine(project(b0), project(b1)), hit))
    return false;
  // Seen along the common normal the two lines cross, and the crossing is carried back into space
  // from a0. Nothing limits it to the segments, so it may lie beyond their ends.
  out = a0 + u * hit.x + v * hit.y;
  return true;
}

float wrapAngle(float angle) {
  if (angle < -E_PI) return angle + E_TWO_PI;
  if (angle >= E_PI) return angle - E_TWO_PI;
  return angle;
}

// The result is unsigned, from 0 to pi. The tests on c catch cosines that rounding pushed past 1
// or -1, where acos would return NaN.
float angleBetween2D(const ePoint2& a, const ePoint2& b) {
  float product = a.length() * b.length();
  if (product < 1e-6f) return 0;
  float c = a.dot(b) / product;
  if (c <= -1) return E_PI;
  if (c >= 1) return 0;
  return std::acos(c);
}

float applyDeadZone(float v, float deadZone) {
  if (deadZone >= std::fabs(v)) return 0;
  // Stretches what remains outside the dead zone so that output starts at 0 on its edge and still
  // reaches 1 at full input: 0.6 with a dead zone of 0.2 gives 0.5.
  return v > 0 ? (v - deadZone) / (1 - deadZone) : (v + deadZone) / (1 - deadZone);
}

float easeInOut(float t, float easeIn, float easeOut) {
  float sum = easeIn + easeOut;
  if (sum == 0) return t;
  // Overlapping ramps are shrunk to add up to 1, which leaves no linear middle.
  if (sum > 1) easeIn /= sum, easeOut /= sum;
  // g makes the three pieces join and end at 1. With both ramps 0.25, g is 2/3: at t = 0.25 the
  // first two pieces both give 1/6, and at t = 0.75 the last two both give 5/6.
  float g = 1 / (2 - easeIn - easeOut);
  if (t < easeIn) return g * t * t / easeIn;
  if (t <= 1 - easeOut) return g * (2 * t - easeIn);
  return 1 - g * (1 - t) * (1 - t) / easeOut;
}

void eCosineEase::advance(float dt) {
  if (remaining > 0) remaining -= dt;
  // Ends on exactly 0, the value computeCosineEase tests for.
  if (remaining < 0) remaining = 0;
}

float computeCosineEase(eCosineEase& ease) {
  // This is where start catches up, since setTarget leaves it alone. Call this after an ease has
  // ended and before the next setTarget, or the new ease begins from the old start.
  if (ease.remaining == 0) ease.start = ease.target;
  // The angle falls from 90 degrees to 0, so the target's share, its cosine, rises quickly at
  // first and slowly near the end. With 10 of 20 units left it is cos 45, about 0.71.
  float theta = ease.remaining / eCosineEase::COSINE_EASE_TIME * 90 * E_DEG_TO_RAD;
  float c = std::cos(theta);
  float t = 1 - c;
  return (1 - t) * ease.target + t * ease.start;
}

void initDegreeSineTable() {
  // Index 900 is 90 degrees. The sine is computed in double and rounded once on storing.
  for (int i = 0; i < DEGREE_SINE_TABLE_SIZE; ++i) degreeSineTable[i] = float(std::sin(i * std::numbers::pi / 1800));
}

void initSineTable4096() {
  for (int i = 0; i < SINE_TABLE_4096_SIZE; ++i)
    sineTable4096[i] = float(std::sin(i * 2 * std::numbers::pi / SINE_TABLE_STEPS_PER_TURN));
}

std::ostream& operator<<(std::ostream& os, const ePoint2& p) { return os << "(" << p.x << ", " << p.y << ")"; }

std::ostream& operator<<(std::ostream& os, const ePoint3& p) {
  return os << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

std::ostream& operator<<(std::ostream& os, const ePoint4& p) {
  return os << "(" << p.x << ", " << p.y << ", " << p.z << ", " << p.w << ")";
}

std::ostream& operator<<(std::ostream& os, const eQuat& q) {
  return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

std::ostream& operator<<(std::ostream& os, const eAxisAngle16& a) {
  // Prints the angle in degrees without masking it: 16384 shows as 90 and 65536 as 360.
  return os << "(" << a.axis << ", " << float(a.angle) * 360.0f / ANGLE16_UNITS_PER_TURN << ")";
}

std::ostream& operator<<(std::ostream& os, const eSRP& t) {
  // The rotation appears twice, as a quaternion and as axis and degrees.
  return os << "[ " << t.scale << ", " << t.rot << ", " << axisAngleFromQuat(t.rot) << ", " << t.pos << " ]";
}

std::ostream& operator<<(std::ostream& os, const eBox3& b) { return os << b.min << b.max; }
