#pragma once
// The single-precision maths vocabulary: points, quaternions, SRP transforms, matrices, boxes, spheres.
// Z is up, oriented objects face local -Y; matrices act on row vectors (p * M, translation in row 3).
#include <cmath>
#include <cstdint>
#include <iosfwd>

class Archive;

constexpr float E_PI = 3.14159265358979f;
constexpr float E_TWO_PI = 6.28318530717959f;
constexpr float E_DEG_TO_RAD = 0.0174532924f;
constexpr int32_t ANGLE16_UNITS_PER_TURN = 65536;

inline float sinFloat(float a) { return std::sin(a); }
inline float cosFloat(float a) { return std::cos(a); }
inline float sqrtFloat(float v) { return std::sqrt(v); }
inline float acosFloat(float v) { return std::acos(v); }
inline float atan2Float(float y, float x) { return std::atan2(y, x); }
inline float clampFloatInline(float value, float lo, float hi) { return lo > value ? lo : (value < hi ? value : hi); }
inline float lerpFloat(float a, float b, float t) { return a + (b - a) * t; }

struct ePoint2 {
  float x, y;

  void set(float nx, float ny) { x = nx, y = ny; }
  ePoint2 operator+(const ePoint2& o) const { return {x + o.x, y + o.y}; }
  ePoint2 operator-(const ePoint2& o) const { return {x - o.x, y - o.y}; }
  ePoint2 operator-() const { return {-x, -y}; }
  ePoint2 operator*(float s) const { return {x * s, y * s}; }
  ePoint2 operator/(float s) const { return {x / s, y / s}; }
  ePoint2& operator+=(const ePoint2& o) { return *this = *this + o; }
  ePoint2& operator-=(const ePoint2& o) { return *this = *this - o; }
  ePoint2& operator*=(float s) { return *this = *this * s; }
  ePoint2& operator/=(float s) { return *this = *this / s; }
  bool operator==(const ePoint2&) const = default;

  float dot(const ePoint2& o) const { return x * o.x + y * o.y; }
  float squaredLength() const { return x * x + y * y; }
  float length() const { return std::sqrt(squaredLength()); }
  float distance(const ePoint2& o) const { return (*this - o).length(); }
  float angle() const { return std::atan2(y, x); }
  // Unit length in place; a zero vector stays zero.
  ePoint2& normalize();
};
inline ePoint2 operator*(float s, const ePoint2& p) { return p * s; }

struct ePoint3 {
  float x, y, z;

  void set(float nx, float ny, float nz) { x = nx, y = ny, z = nz; }
  ePoint3 operator+(const ePoint3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  ePoint3 operator-(const ePoint3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  ePoint3 operator-() const { return {-x, -y, -z}; }
  ePoint3 operator*(float s) const { return {x * s, y * s, z * s}; }
  ePoint3 operator/(float s) const { return {x / s, y / s, z / s}; }
  ePoint3& operator+=(const ePoint3& o) { return *this = *this + o; }
  ePoint3& operator-=(const ePoint3& o) { return *this = *this - o; }
  ePoint3& operator*=(float s) { return *this = *this * s; }
  ePoint3& operator/=(float s) { return *this = *this / s; }
  bool operator==(const ePoint3&) const = default;

  float dot(const ePoint3& o) const { return x * o.x + y * o.y + z * o.z; }
  // this x o
  ePoint3 cross(const ePoint3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  float squaredLength() const { return x * x + y * y + z * z; }
  float length() const { return std::sqrt(squaredLength()); }
  float distance(const ePoint3& o) const { return (*this - o).length(); }
  static ePoint3 lerp(const ePoint3& a, const ePoint3& b, float t) { return a + (b - a) * t; }
  bool equalsWithin(const ePoint3& o, float tolerance) const {
    return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance && std::fabs(z - o.z) <= tolerance;
  }
  // Exactly zero in every component; NaN is not zero.
  bool isZero() const { return x == 0 && y == 0 && z == 0; }

  // Unit length in place; a zero vector stays zero.
  ePoint3& normalize();
  // As normalize; answers the former length (0 for a zero vector).
  float normalizeGetLength();
  ePoint3 normalized() const {
    ePoint3 p = *this;
    return p.normalize();
  }
  // Elevation above the XY plane.
  float pitch() const { return std::atan2(z, std::sqrt(x * x + y * y)); }
  // Keeps the heading and makes a unit vector of the given elevation.
  ePoint3& setPitch(float angle);
  // Turns about Z; a positive angle turns +X towards -Y.
  ePoint3& rotateZ(float angle);
};
inline ePoint3 operator*(float s, const ePoint3& p) { return p * s; }

struct ePoint4 {
  float x, y, z, w;

  void set(float nx, float ny, float nz, float nw) { x = nx, y = ny, z = nz, w = nw; }
  ePoint4 operator+(const ePoint4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  ePoint4 operator-(const ePoint4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  ePoint4 operator-() const { return {-x, -y, -z, -w}; }
  ePoint4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  ePoint4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
  ePoint4& operator+=(const ePoint4& o) { return *this = *this + o; }
  ePoint4& operator-=(const ePoint4& o) { return *this = *this - o; }
  ePoint4& operator*=(float s) { return *this = *this * s; }
  ePoint4& operator/=(float s) { return *this = *this / s; }
  bool operator==(const ePoint4&) const = default;

  float dot(const ePoint4& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
  float squaredLength() const { return dot(*this); }
  float length() const { return std::sqrt(squaredLength()); }
  float distance(const ePoint4& o) const { return (*this - o).length(); }
};
inline ePoint4 operator*(float s, const ePoint4& p) { return p * s; }

inline float distance2D(const ePoint3& a, const ePoint3& b) { return ePoint2{a.x - b.x, a.y - b.y}.length(); }
inline float minFloat(float a, float b) { return b < a ? b : a; }
inline float maxFloat(float a, float b) { return b > a ? b : a; }
inline ePoint2 minPoint2(const ePoint2& a, const ePoint2& b) { return {minFloat(a.x, b.x), minFloat(a.y, b.y)}; }
inline ePoint2 maxPoint2(const ePoint2& a, const ePoint2& b) { return {maxFloat(a.x, b.x), maxFloat(a.y, b.y)}; }
inline ePoint3 minPoint3(const ePoint3& a, const ePoint3& b) {
  return {minFloat(a.x, b.x), minFloat(a.y, b.y), minFloat(a.z, b.z)};
}
inline ePoint3 maxPoint3(const ePoint3& a, const ePoint3& b) {
  return {maxFloat(a.x, b.x), maxFloat(a.y, b.y), maxFloat(a.z, b.z)};
}

// Rotation about a unit axis; only the low 16 bits of the angle count (65536 units per turn).
struct eAxisAngle16 {
  ePoint3 axis;
  int32_t angle;
};

// Rotation quaternion, w last. It rotates v as q^-1 * v * q, so a * b rotates by a, then by b.
struct eQuat {
  float x, y, z, w;

  static eQuat identity() { return {0, 0, 0, 1}; }
  bool operator==(const eQuat&) const = default;

  // this = a * b (Hamilton product)
  eQuat& setProduct(const eQuat& a, const eQuat& b);
  eQuat operator*(const eQuat& o) const {
    eQuat r;
    return r.setProduct(*this, o);
  }
  // (-x, -y, -z, w) / |q|^2
  eQuat inverse() const;
  // this * conjugate(o): for unit quaternions the r with r * o = this.
  eQuat multiplyConjugate(const eQuat& o) const;
  // Unit length in place; a zero quaternion stays zero.
  eQuat& normalize();
  eQuat scaled(float f) const { return {x * f, y * f, z * f, w * f}; }
  float dot(const eQuat& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }

  // The axis is used as given, not normalised; the angle is in radians.
  eQuat& setAxisAngle(float ax, float ay, float az, float angle);
  eQuat& setAxisAngleVec(const ePoint3& axis, float angle) { return setAxisAngle(axis.x, axis.y, axis.z, angle); }
  // The lowest bit of the 16-bit angle is dropped.
  eQuat& setAxisAngle16(const eAxisAngle16& axisAngle);
  eQuat& setAxisAngle16(const ePoint3& axis, int32_t angle) { return setAxisAngle16(eAxisAngle16{axis, angle}); }

  // v * R(q), q assumed unit.
  ePoint3 rotateVector(const ePoint3& v) const;
  // Shorter-arc interpolation, normalised.
  static eQuat slerp(const eQuat& a, const eQuat& b, float t);
  // Heading of the rotated forward axis (0, -1, 0) about Z; 0 for the identity.
  float getHeading() const;
  // The rotation taking local -Y onto the direction with local Z as near the world up as possible;
  // the first form normalises the direction in place.
  static eQuat fromDirection(ePoint3& direction);
  static eQuat fromDirection(const ePoint3& direction) {
    ePoint3 d = direction;
    return fromDirection(d);
  }
};

inline eQuat quatConjugate(const eQuat& q) { return {-q.x, -q.y, -q.z, q.w}; }
// Unit axis and 16-bit angle; axis (0, 0, 1) and angle 0 for a near-zero vector part.
eAxisAngle16 axisAngleFromQuat(const eQuat& q);
// The quaternion of a 3x3 rotation given row by row.
eQuat matrixToQuat(const float m[9]);

struct eBox3;
struct eSphere;

// Element (row r, column c) is m[4r + c]; the 16 floats are what OpenGL loads.
struct eMatrix4 {
  float m[16];

  static eMatrix4 identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }
  float& at(int row, int col) { return m[4 * row + col]; }
  float at(int row, int col) const { return m[4 * row + col]; }

  eMatrix4& setIdentity() { return *this = identity(); }
  // The rotation matrix of a unit quaternion, no translation.
  eMatrix4& setRotation(const eQuat& q);
  // Rotation about a unit axis, from the angle or from its sine and cosine.
  eMatrix4& setAxisAngle(const ePoint3& axis, float angle) {
    return setAxisAngleSinCos(axis, std::sin(angle), std::cos(angle));
  }
  eMatrix4& setAxisAngleSinCos(const ePoint3& axis, float s, float c);
  void copyFrom(const eMatrix4& o) { *this = o; }

  // out = a * b (first a, then b); out may be a or b.
  static void multiplyTo(const eMatrix4& a, const eMatrix4& b, eMatrix4& out);
  static eMatrix4 multiply(const eMatrix4& a, const eMatrix4& b) {
    eMatrix4 r;
    multiplyTo(a, b, r);
    return r;
  }
  eMatrix4 operator*(const eMatrix4& o) const { return multiply(*this, o); }

  ePoint3 transformPointCopy(const ePoint3& p) const {
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
  }
  void transformPoint(const ePoint3& p, ePoint3& out) const { out = transformPointCopy(p); }
  void transformVector3(ePoint3& p) const { p = transformPointCopy(p); }
  // Without the translation.
  ePoint3 rotateVector(const ePoint3& v) const {
    return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
            v.x * m[2] + v.y * m[6] + v.z * m[10]};
  }
  ePoint4 transformVec4(const ePoint4& v) const;
  // Through the full matrix with the perspective divide.
  ePoint3 projectPoint(const ePoint3& p) const;
  // The axis-aligned box enclosing the transformed box; an empty box stays empty.
  eBox3 transformBox(const eBox3& box) const;

  eMatrix4& scale(float f);
  eMatrix4& transpose();
  float determinant() const;
  // Adjugate over determinant; the matrix must be invertible.
  void inverse(eMatrix4& out) const;
};

// Cofactor expansion of a 3x3 given row by row.
float det3x3(const float m[9]);

struct eSphere {
  ePoint3 centre;
  float radius;

  bool isEmpty() const { return radius < 0; }
  // Grows the radius to hold the other sphere; the centre stays.
  void extend(const eSphere& o);
};

// Uniform scale, then rotation, then translation: p' = pos + scale * (p rotated by rot).
struct eSRP {
  eQuat rot;
  ePoint3 pos;
  float scale;

  static eSRP identity() { return {eQuat::identity(), {0, 0, 0}, 1}; }
  eSRP& initFromScaleRotPos(float s, const eQuat& r, const ePoint3& p) {
    scale = s, rot = r, pos = p;
    return *this;
  }

  ePoint3 transformPoint(const ePoint3& p) const { return pos + rot.rotateVector(p) * scale; }
  void writeMatrix(eMatrix4& out) const;
  eMatrix4 toMatrix() const {
    eMatrix4 r;
    writeMatrix(r);
    return r;
  }
  void writeInverseMatrix(eMatrix4& out) const { inverse().writeMatrix(out); }
  eMatrix4 toInverseMatrix() const { return inverse().toMatrix(); }

  // this := this, then other.
  eSRP& multiply(const eSRP& other);
  void multiplyInto(const eSRP& other, eSRP& dest) const;
  eSRP inverse() const;
  // this := this, then the inverse of other (this expressed in other's space).
  eSRP& multiplyInverse(const eSRP& other) { return multiply(other.inverse()); }

  bool equals(const eSRP& o) const { return rot == o.rot && pos == o.pos && scale == o.scale; }
  bool differs(const eSRP& o) const { return !equals(o); }
  bool isIdentity() const;
  eSphere transformSphere(const eSphere& s) const;
  // Scale, rot x, y, z, w, pos x, y, z: eight floats.
  void serialize(Archive& ar);
};

// Empty when maxX < minX.
struct eBox2 {
  float minX, minY, maxX, maxY;

  static eBox2 empty() { return {1, 1, 0, 0}; }
  bool isEmpty() const { return maxX < minX; }
  void extend(const ePoint2& p);
  void extendByBox(const eBox2& o);
  // this := a intersected with b; false on the first axis without overlap, earlier axes written.
  bool setIntersection(const eBox2& a, const eBox2& b);
};

// Empty when max.x < min.x.
struct eBox3 {
  ePoint3 min;
  ePoint3 max;

  static eBox3 empty() { return {{1, 1, 1}, {0, 0, 0}}; }
  bool isEmpty() const { return max.x < min.x; }
  void addPoint(const ePoint3& p);
  void extend(const eBox3& o);
  void extendBySphere(const eSphere& s);
  ePoint3 getCenter() const { return (min + max) / 2; }
  bool containsPoint(const ePoint3& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
  // Strict on every axis: boxes that only touch do not intersect.
  bool intersects(const eBox3& o) const { return intersectsMinMax(o.min, o.max); }
  bool intersectsMinMax(const ePoint3& lo, const ePoint3& hi) const {
    return lo.x < max.x && min.x < hi.x && lo.y < max.y && min.y < hi.y && lo.z < max.z && min.z < hi.z;
  }
  // Bit 0 selects max x, bit 1 max y, bit 2 max z; i > 7 gives the origin.
  ePoint3 getCorner(int i) const;
};

// Centre and half diagonal; for an empty box only the radius is written, as -1.
void sphBoundFromBox(const eBox3& box, eSphere& out);

// Planes are (nx, ny, nz, d) with n.p + d = 0 on the plane.
inline ePoint4 makePlane(const ePoint3& n, const ePoint3& p) { return {n.x, n.y, n.z, -n.dot(p)}; }
inline float planeDistance(const ePoint4& plane, const ePoint3& p) {
  return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}
// The line where two planes meet; false when they are near parallel.
bool intersectPlanes(ePoint3& point, ePoint3& direction, const ePoint4& a, const ePoint4& b);
// a x + b y = c, d x + e y = f by Cramer's rule; false when near singular.
bool solve2x2(float a, float b, float c, float d, float e, float f, float& x, float& y);
// 2D lines are (a, b, c) with a x + b y + c = 0 and (a, b) a unit normal. The points' z is ignored;
// points not more than 0.001 apart give (0, 0, 0).
ePoint3 make2DLine(const ePoint3& p, const ePoint3& q);
bool intersect2DLines(const ePoint3& l1, const ePoint3& l2, ePoint2& out);
ePoint3 closestPointOnSegment(const ePoint3& a, const ePoint3& b, const ePoint3& p);
// The point of line a0-a1 nearest to line b0-b1; false for parallel lines.
bool closestPointBetweenSegments(const ePoint3& a0, const ePoint3& a1, const ePoint3& b0, const ePoint3& b1,
                                 ePoint3& out);

// One step into [-pi, pi) for angles within (-3 pi, 3 pi).
float wrapAngle(float angle);
float angleBetween2D(const ePoint2& a, const ePoint2& b);
float applyDeadZone(float v, float deadZone);
// Quadratic ease in over easeIn, linear middle, quadratic ease out over easeOut; t in [0, 1].
float easeInOut(float t, float easeIn, float easeOut);

// A value easing from start to target over COSINE_EASE_TIME time units.
struct eCosineEase {
  static constexpr float COSINE_EASE_TIME = 20;

  float start;
  float target;
  float remaining;

  void setTarget(float v) { target = v, remaining = COSINE_EASE_TIME; }
  void snapTo(float v) { start = target = v, remaining = 0; }
  void advance(float dt);
};
// The current value; an ended ease makes its target the next start.
float computeCosineEase(eCosineEase& ease);

// The records are file and message layouts.
static_assert(sizeof(ePoint3) == 12 && sizeof(eQuat) == 16 && sizeof(eAxisAngle16) == 16);
static_assert(sizeof(eSRP) == 32 && sizeof(eMatrix4) == 64 && sizeof(eBox3) == 24 && sizeof(eSphere) == 16);

// Sines in tenths of a degree: read the sine at i and the cosine at i + 900, i in [0, 3600).
constexpr int DEGREE_SINE_TABLE_SIZE = 4500;
extern float degreeSineTable[DEGREE_SINE_TABLE_SIZE];
void initDegreeSineTable();

// Sines in 4096 steps per turn, with a quarter turn more for the cosine and a closing entry.
constexpr int SINE_TABLE_STEPS_PER_TURN = 4096;
constexpr int SINE_TABLE_4096_SIZE = SINE_TABLE_STEPS_PER_TURN + SINE_TABLE_STEPS_PER_TURN / 4 + 1;
extern float sineTable4096[SINE_TABLE_4096_SIZE];
void initSineTable4096();

std::ostream& operator<<(std::ostream& os, const ePoint2& p);
std::ostream& operator<<(std::ostream& os, const ePoint3& p);
std::ostream& operator<<(std::ostream& os, const ePoint4& p);
std::ostream& operator<<(std::ostream& os, const eQuat& q);
std::ostream& operator<<(std::ostream& os, const eAxisAngle16& a);
std::ostream& operator<<(std::ostream& os, const eSRP& t);
std::ostream& operator<<(std::ostream& os, const eBox3& b);
