/*
 * Pins down the conventions and edge cases of the vector, quaternion, matrix, transform, box,
 * plane and easing code. Rotations turn v into r^-1 * v * r, so products of quaternions, matrices
 * and eSRP transforms all apply the left operand first; many expected signs below follow from
 * that. Results that pass through rounding are compared within a tolerance, while identities,
 * untouched outputs and special cases are often compared exactly. Empty boxes and negative-radius
 * spheres recur as values that must stay empty and add nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/io/Archive.h"
#include "core/math/Maths.h"

namespace {
// The default for values near 1; checks that chain several operations pass 1e-4 instead.
constexpr float TOLERANCE = 1e-5f;

::testing::AssertionResult near3(const ePoint3& got, const ePoint3& want, float tolerance = TOLERANCE) {
  if (got.equalsWithin(want, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is not " << want;
}

::testing::AssertionResult nearMatrix(const eMatrix4& got, const eMatrix4& want, float tolerance = TOLERANCE) {
  for (int i = 0; i < 16; ++i)
    if (std::fabs(got.m[i] - want.m[i]) > tolerance)
      return ::testing::AssertionFailure() << "element " << i << ": " << got.m[i] << " is not " << want.m[i];
  return ::testing::AssertionSuccess();
}

// Equal as rotations: q or -q.
::testing::AssertionResult sameRotation(const eQuat& got, const eQuat& want, float tolerance = TOLERANCE) {
  // For unit quaternions the dot product is the cosine of half the angle between the rotations, so
  // its size is 1 for q and for -q. The cosine is flat there: a tolerance of 1e-5 accepts about
  // 0.009 radians of difference. A quaternion that is not of unit length fails.
  float d = std::fabs(got.dot(want));
  if (std::fabs(d - 1) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " is not " << want;
}

std::vector<eQuat> someRotations() {
  std::vector<eQuat> qs;
  const ePoint3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}, {-3, 1, 0.5f}, {0.2f, -1, -2}};
  // The matrix trace is 1 + 2 cos(angle), so 2.9 and 3.1 make it negative (about -0.94 and -1.0).
  // Together with axes that lean towards x, y and z, they drive matrixToQuat away from its
  // positive-trace case.
  const float angles[] = {0.3f, 1.5f, 2.9f, 3.1f, -2.0f};
  for (const ePoint3& axis : axes)
    for (float angle : angles) qs.push_back(eQuat{}.setAxisAngleVec(axis.normalized(), angle));
  return qs;
}

std::string text(const auto& value) {
  std::ostringstream os;
  os << value;
  return os.str();
}

TEST(Maths, RotationConventions) {
  eQuat q = eQuat{}.setAxisAngle(0, 0, 1, E_PI / 2);
  // A positive quarter turn about z takes +x to -y, clockwise seen from +z.
  EXPECT_TRUE(near3(q.rotateVector({1, 0, 0}), {0, -1, 0}));
  eMatrix4 m;
  m.setAxisAngle({0, 0, 1}, E_PI / 2);
  EXPECT_TRUE(near3(m.transformPointCopy({1, 0, 0}), {0, -1, 0}));

  for (const eQuat& r : someRotations()) {
    // The rotation matrix is v -> r^-1 * v * r, and the axis-angle matrix is that of the quaternion.
    ePoint3 v{0.5f, -2, 3};
    eQuat rotated = r.inverse() * eQuat{v.x, v.y, v.z, 0} * r;
    EXPECT_TRUE(near3(r.rotateVector(v), {rotated.x, rotated.y, rotated.z}, 1e-4f));
  }
  ePoint3 axis = ePoint3{1, 2, 3}.normalized();
  eMatrix4 fromQuat, fromAxis;
  fromQuat.setRotation(eQuat{}.setAxisAngleVec(axis, 1.2f));
  fromAxis.setAxisAngle(axis, 1.2f);
  EXPECT_TRUE(nearMatrix(fromQuat, fromAxis));
}

TEST(Maths, ProductRotatesByTheFirstThenTheSecond) {
  std::vector<eQuat> qs = someRotations();
  const ePoint3 v{1, -2, 0.5f};
  // There are five angles per axis, so steps of three give pairs such as 9 and 10 that lie on
  // different axes. Those show the order of the product, since turns about one axis commute.
  for (size_t i = 0; i + 1 < qs.size(); i += 3) {
    const eQuat& a = qs[i];
    const eQuat& b = qs[i + 1];
    eQuat ab = a * b;
    EXPECT_TRUE(near3(ab.rotateVector(v), b.rotateVector(a.rotateVector(v)), 1e-4f));
    eMatrix4 ma, mb, mab;
    ma.setRotation(a);
    mb.setRotation(b);
    mab.setRotation(ab);
    EXPECT_TRUE(nearMatrix(mab, ma * mb));
    // r * b = a for r = a * conjugate(b).
    EXPECT_TRUE(sameRotation(a.multiplyConjugate(b) * b, a));
  }
  // The squared length is 30, so the inverse has to divide by it: multiplying by the bare
  // conjugate would give w = 30 instead of 1.
  eQuat q{1, 2, 3, 4};
  EXPECT_TRUE(sameRotation(q * q.inverse(), eQuat::identity()));
  EXPECT_EQ(quatConjugate(q), (eQuat{-1, -2, -3, 4}));
}

TEST(Maths, SrpMultiplyAndInverse) {
  // Both transforms have a turn, an offset and a scale other than 1, so a wrong order or a scale
  // left off the offset changes the result.
  const eSRP a{eQuat{}.setAxisAngle(0, 0, 1, 0.7f), {1, 2, 3}, 2};
  const eSRP b{eQuat{}.setAxisAngleVec(ePoint3{1, 1, 0}.normalized(), -1.1f), {-4, 0, 5}, 0.5f};
  const ePoint3 p{0.3f, -1, 2};

  eSRP ab = a;
  ab.multiply(b);
  EXPECT_TRUE(near3(ab.transformPoint(p), b.transformPoint(a.transformPoint(p)), 1e-4f));
  EXPECT_TRUE(near3(ab.toMatrix().transformPointCopy(p), ab.transformPoint(p), 1e-4f));
  EXPECT_TRUE(nearMatrix(a.toMatrix() * b.toMatrix(), ab.toMatrix(), 1e-4f));

  eSRP into;
  a.multiplyInto(b, into);
  EXPECT_TRUE(into.equals(ab));

  eSRP identity = a;
  identity.multiply(a.inverse());
  EXPECT_TRUE(near3(identity.pos, {0, 0, 0}));
  EXPECT_TRUE(sameRotation(identity.rot, eQuat::identity()));
  EXPECT_FLOAT_EQ(identity.scale, 1);
  EXPECT_TRUE(nearMatrix(a.toMatrix() * a.toInverseMatrix(), eMatrix4::identity(), 1e-4f));
  eMatrix4 inverse;
  // The general matrix inverse must agree with the one built directly from the transform's parts.
  a.toMatrix().inverse(inverse);
  EXPECT_TRUE(nearMatrix(inverse, a.toInverseMatrix(), 1e-4f));

  // a in b's space, then b, is a again.
  eSRP local = a;
  local.multiplyInverse(b).multiply(b);
  EXPECT_TRUE(near3(local.pos, a.pos, 1e-4f));
  EXPECT_TRUE(sameRotation(local.rot, a.rot));
}

TEST(Maths, SrpIdentityAndEquality) {
  EXPECT_TRUE(eSRP::identity().isIdentity());
  // Rotation and position may be off by 5e-7, but 2e-6 is too much. The scale is held tighter:
  // 1.0000001f is the next float above 1 and already fails.
  EXPECT_TRUE((eSRP{{0, 5e-7f, 0, 1}, {-5e-7f, 0, 0}, 1}.isIdentity()));
  EXPECT_FALSE((eSRP{{0, 0, 0, 1}, {2e-6f, 0, 0}, 1}.isIdentity()));
  EXPECT_FALSE((eSRP{{0, 0, 0, 1}, {0, 0, 0}, 1.0000001f}.isIdentity()));
  EXPECT_TRUE(eSRP::identity().differs(eSRP{{0, 0, 0, 1}, {0, 0, 0}, 2}));
  EXPECT_TRUE(eSRP{}.initFromScaleRotPos(1, eQuat::identity(), {0, 0, 0}).equals(eSRP::identity()));

  // The centre is (1, 1, 1) * -3 + (1, 0, 0). The radius takes the size of the scale, 2 * 3 = 6,
  // since a negative product would mean an empty sphere.
  eSphere s = eSRP{eQuat::identity(), {1, 0, 0}, -3}.transformSphere({{1, 1, 1}, 2});
  EXPECT_TRUE(near3(s.centre, {-2, -3, -3}));
  EXPECT_FLOAT_EQ(s.radius, 6);
  EXPECT_TRUE(eSRP::identity().transformSphere({{0, 0, 0}, -1}).isEmpty());
}

TEST(Maths, SrpArchiveForm) {
  eSRP t{{0, 0, 0, 1}, {1, 2, 3}, 2};
  Archive out;
  out.SaveOpen(Archive::SCENE_VERSION);
  t.serialize(out);
  out.SaveClose();
  // Magic, version and entry count take four bytes each before the first record.
  const int header = 12;
  ASSERT_EQ(out.length(), header + 32);
  float written[8];
  memcpy(written, out.buffer() + header, 32);
  // The stored order is scale, rotation x y z w, then position, unlike the member order used to
  // initialise t. Changing it would make existing archives load wrongly.
  const float expected[8] = {2, 0, 0, 0, 1, 1, 2, 3};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(written[i], expected[i]) << i;

  std::vector<uint8_t> bytes(out.buffer(), out.buffer() + out.length());
  Archive in;
  in.Open(Archive::Source::memory(bytes.data(), int32_t(bytes.size())));
  in.LoadOpen(Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION);
  eSRP back{};
  back.serialize(in);
  in.LoadClose();
  EXPECT_TRUE(back.equals(t));
}

TEST(Maths, HeadingAndDirection) {
  EXPECT_EQ(eQuat::identity().getHeading(), 0);
  // Heading 0 faces -y, so that direction needs no rotation.
  EXPECT_TRUE(sameRotation(eQuat::fromDirection(ePoint3{0, -1, 0}), eQuat::identity()));
  EXPECT_NEAR(eQuat{}.setAxisAngle(0, 0, 1, 0.5f).getHeading(), 0.5f, TOLERANCE);

  ePoint3 d{3, 4, 1};
  eQuat q = eQuat::fromDirection(d);
  EXPECT_NEAR(d.length(), 1, TOLERANCE) << "the direction is normalised in place";
  // fromDirection has normalised d by now, so the turned unit vector can be compared with it
  // directly.
  EXPECT_TRUE(near3(q.rotateVector({0, -1, 0}), d));
  ePoint3 up = q.rotateVector({0, 0, 1});
  EXPECT_NEAR(up.dot(d), 0, TOLERANCE);
  EXPECT_GT(up.z, 0) << "local up stays as near the world up as it can";
  // A positive turn carries -y towards -x, so facing +x is a negative quarter turn.
  EXPECT_NEAR(eQuat::fromDirection(ePoint3{1, 0, 0}).getHeading(), -E_PI / 2, TOLERANCE);
}

TEST(Maths, MatrixToQuatRoundTripsOnEveryBranch) {
  std::vector<eQuat> qs = someRotations();
  qs.push_back(eQuat::identity());
  for (const eQuat& q : qs) {
    eMatrix4 m;
    m.setRotation(q);
    // The upper 3x3 part, skipping every fourth element of the 4x4 matrix.
    const float rows[9] = {m.m[0], m.m[1], m.m[2], m.m[4], m.m[5], m.m[6], m.m[8], m.m[9], m.m[10]};
    eQuat back = matrixToQuat(rows);
    EXPECT_TRUE(sameRotation(back, q, 1e-4f));
    // For a unit quaternion the trace is 4w^2 - 1. When it is not negative, w must come out as the
    // positive root; otherwise either sign is accepted and only the rotation is compared.
    if (rows[0] + rows[4] + rows[8] >= 0) {
      EXPECT_GE(back.w, 0);
    }
  }
}

TEST(Maths, SlerpTakesTheShorterArc) {
  const eQuat a = eQuat{}.setAxisAngle(0, 0, 1, 0.2f);
  const eQuat b = eQuat{}.setAxisAngleVec(ePoint3{1, 1, 1}.normalized(), 2.0f);
  const eQuat minusB = b.scaled(-1);
  for (float t : {0.0f, 0.25f, 0.7f, 1.0f}) {
    EXPECT_TRUE(sameRotation(eQuat::slerp(a, minusB, t), eQuat::slerp(a, b, t))) << t;
    // The ends are the same rotation with opposite signs, so the short arc has no length and the
    // result must be a itself at each t. The components are compared, because sameRotation would
    // also accept -a.
    eQuat same = eQuat::slerp(a, a.scaled(-1), t);
    EXPECT_TRUE(near3({same.x, same.y, same.z}, {a.x, a.y, a.z}) && std::fabs(same.w - a.w) < TOLERANCE) << t;
  }
  EXPECT_TRUE(sameRotation(eQuat::slerp(a, b, 0), a));
  EXPECT_TRUE(sameRotation(eQuat::slerp(a, b, 1), b));
  EXPECT_TRUE(sameRotation(eQuat::slerp(eQuat::identity(), eQuat{}.setAxisAngle(0, 0, 1, E_PI / 2), 0.5f),
                           eQuat{}.setAxisAngle(0, 0, 1, E_PI / 4)));
}

TEST(Maths, SixteenBitAngles) {
  // The identity has no axis of its own; z stands in, with angle 0.
  eAxisAngle16 none = axisAngleFromQuat(eQuat::identity());
  EXPECT_EQ(none.axis, (ePoint3{0, 0, 1}));
  EXPECT_EQ(none.angle, 0);

  const ePoint3 z{0, 0, 1};
  // A full turn is 65536 units, so 16384 is a quarter. The lowest bit of the angle is dropped,
  // which makes 3 the same as 2.
  EXPECT_EQ(eQuat{}.setAxisAngle16(z, 3), eQuat{}.setAxisAngle16(z, 2));
  EXPECT_EQ(eQuat{}.setAxisAngle16(z, 16384 + 65536), eQuat{}.setAxisAngle16(z, 16384)) << "low 16 bits only";
  EXPECT_TRUE(sameRotation(eQuat{}.setAxisAngle16(z, 16384), eQuat{}.setAxisAngle(0, 0, 1, E_PI / 2)));

  eAxisAngle16 back = axisAngleFromQuat(eQuat{}.setAxisAngle(0, 0, -1, E_PI / 2));
  EXPECT_TRUE(near3(back.axis, {0, 0, -1}));
  // The result is rounded to an even unit, hence a tolerance of 2.
  EXPECT_NEAR(back.angle, 16384, 2);
  EXPECT_EQ(back.angle % 2, 0);
}

TEST(Maths, PointOperations) {
  ePoint3 zero{0, 0, 0};
  // A zero vector reports length 0 and is left alone, not divided by its length.
  EXPECT_EQ(zero.normalizeGetLength(), 0);
  EXPECT_EQ(zero, (ePoint3{0, 0, 0}));
  ePoint3 v{3, 0, 4};
  EXPECT_EQ(v.normalizeGetLength(), 5);
  EXPECT_TRUE(near3(v, {0.6f, 0, 0.8f}));
  EXPECT_TRUE(near3(ePoint3{1, 0, 0}.cross({0, 1, 0}), {0, 0, 1}));
  EXPECT_TRUE(near3(ePoint3::lerp({0, 0, 0}, {2, 4, 6}, 0.25f), {0.5f, 1, 1.5f}));
  EXPECT_TRUE(near3(ePoint3{1, 0, 0}.rotateZ(E_PI / 2), {0, -1, 0}));
  EXPECT_NEAR((ePoint3{1, 0, 1}.pitch()), E_PI / 4, TOLERANCE);
  // The pitch is set on a unit vector that keeps the horizontal direction: z becomes sin(30
  // degrees) = 0.5, and the old length is lost.
  EXPECT_TRUE(near3(ePoint3{0, 5, 7}.setPitch(E_PI / 6), {0, std::cos(E_PI / 6), 0.5f}));
  // The height difference of 10 is ignored, leaving the 3-4-5 triangle.
  EXPECT_FLOAT_EQ(distance2D({0, 0, 5}, {3, 4, -5}), 5);
  EXPECT_FALSE((ePoint3{0, NAN, 0}.isZero()));
  EXPECT_TRUE((ePoint3{-0.0f, 0, 0}.isZero()));
  EXPECT_EQ(minPoint3({1, 5, 3}, {2, 4, 3}), (ePoint3{1, 4, 3}));
  EXPECT_EQ(maxPoint3({1, 5, 3}, {2, 4, 3}), (ePoint3{2, 5, 3}));
  EXPECT_FLOAT_EQ((ePoint2{0, 2}.angle()), E_PI / 2);
  EXPECT_EQ((ePoint2{0, 0}.normalize()), (ePoint2{0, 0}));
}

TEST(Maths, MatrixOperations) {
  eMatrix4 p{};
  p.at(0, 0) = p.at(1, 1) = p.at(2, 2) = 1;
  // This makes w = 2 for every point, so projectPoint must halve the coordinates.
  p.at(3, 3) = 2;
  EXPECT_TRUE(near3(p.projectPoint({1, 2, 3}), {0.5f, 1, 1.5f}));

  eSRP t{eQuat{}.setAxisAngle(1, 0, 0, 0.4f), {1, 2, 3}, 2};
  eMatrix4 m = t.toMatrix();
  // A rotation has determinant 1, so a uniform scale of 2 leaves 2 * 2 * 2.
  EXPECT_NEAR(m.determinant(), 8, 1e-4f);
  // rotateVector applies rotation and scale but no translation, so the position is added by hand.
  EXPECT_TRUE(near3(m.rotateVector({1, 1, 1}) + t.pos, m.transformPointCopy({1, 1, 1})));
  ePoint3 inPlace{1, 1, 1};
  m.transformVector3(inPlace);
  EXPECT_TRUE(near3(inPlace, t.transformPoint({1, 1, 1}), 1e-4f));
  ePoint4 h = m.transformVec4({1, 1, 1, 1});
  EXPECT_TRUE(near3({h.x, h.y, h.z}, inPlace, 1e-4f));
  EXPECT_EQ(h.w, 1);

  eMatrix4 tr = m;
  tr.transpose();
  EXPECT_EQ(tr.at(3, 0), m.at(0, 3));
  EXPECT_EQ(tr.at(0, 3), m.at(3, 0));
  const float rows[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};
  // Expanded along the first row: 2 * (3*4 - 0*1), minus 0, plus 1 * (1*1 - 3*0), which is 25.
  EXPECT_FLOAT_EQ(det3x3(rows), 2 * 12 - 0 + 1 * 1);
}

TEST(Maths, TransformBoxEnclosesTheTransformedCorners) {
  eSRP t{eQuat{}.setAxisAngle(0, 0, 1, E_PI / 2), {10, 0, 0}, 1};
  // The turn maps (x, y) to (y, -x): x from 0 to 2 becomes y from -2 to 0, and y from 0 to 1
  // becomes x from 10 to 11 after the offset.
  eBox3 box = t.toMatrix().transformBox({{0, 0, 0}, {2, 1, 1}});
  EXPECT_TRUE(near3(box.min, {10, -2, 0}));
  EXPECT_TRUE(near3(box.max, {11, 0, 1}));

  eSRP tilted{eQuat{}.setAxisAngleVec(ePoint3{1, 2, 3}.normalized(), 0.9f), {1, -1, 2}, 1.5f};
  const eBox3 source{{-1, 0, 2}, {3, 1, 5}};
  eBox3 bound = tilted.toMatrix().transformBox(source);
  for (int i = 0; i < 8; ++i) {
    ePoint3 c = tilted.transformPoint(source.getCorner(i));
    // Each corner is moved a hundred-thousandth of the way to the centre, so rounding on the box
    // surface cannot fail the test.
    EXPECT_TRUE(bound.containsPoint(c + (bound.getCenter() - c) * 1e-5f)) << i;
  }
  // The limits of an empty box must not be transformed as if they were corners, which could yield
  // a real box.
  EXPECT_TRUE(tilted.toMatrix().transformBox(eBox3::empty()).isEmpty());
}

TEST(Maths, BoxesAndSpheres) {
  const eBox3 unit{{0, 0, 0}, {1, 1, 1}};
  eBox3 box = eBox3::empty();
  box.extend(unit);
  EXPECT_EQ(box.min, unit.min);
  EXPECT_EQ(box.max, unit.max);
  box.extend(eBox3::empty());
  EXPECT_EQ(box.max, unit.max);
  box.addPoint({-1, 2, 0.5f});
  EXPECT_EQ(box.min, (ePoint3{-1, 0, 0}));
  EXPECT_EQ(box.max, (ePoint3{1, 2, 1}));
  // A negative radius means an empty sphere, which adds nothing.
  box.extendBySphere({{0, 0, 0}, -1});
  EXPECT_EQ(box.min, (ePoint3{-1, 0, 0}));
  box.extendBySphere({{0, 0, 5}, 1});
  EXPECT_EQ(box.max, (ePoint3{1, 2, 6}));
  eBox3 point = eBox3::empty();
  point.addPoint({3, 3, 3});
  EXPECT_EQ(point.min, point.max);

  // Boxes that only share a face do not intersect, although containsPoint counts the surface as
  // inside. eBox2::setIntersection, tested below, does accept touching edges.
  EXPECT_FALSE(unit.intersects({{1, 0, 0}, {2, 1, 1}})) << "touching faces";
  EXPECT_TRUE(unit.intersects({{0.9f, 0.5f, -1}, {2, 2, 0.1f}}));
  EXPECT_TRUE(unit.containsPoint({1, 1, 0}));
  EXPECT_FALSE(unit.containsPoint({1, 1.01f, 0}));
  EXPECT_EQ(unit.getCorner(5), (ePoint3{1, 0, 1}));
  // An index past the last corner, 7, gives corner 0.
  EXPECT_EQ(unit.getCorner(8), (ePoint3{0, 0, 0}));

  eSphere s{{7, 7, 7}, 0};
  sphBoundFromBox({{0, 0, 0}, {2, 2, 1}}, s);
  EXPECT_TRUE(near3(s.centre, {1, 1, 0.5f}));
  // Half the diagonal of a 2 by 2 by 1 box, whose diagonal is 3.
  EXPECT_FLOAT_EQ(s.radius, 1.5f);
  sphBoundFromBox(eBox3::empty(), s);
  EXPECT_EQ(s.radius, -1);
  EXPECT_EQ(s.centre, (ePoint3{1, 1, 0.5f})) << "centre left as it was";

  eSphere grow{{0, 0, 0}, 1};
  grow.extend({{3, 0, 0}, 1});
  // The centre is not moved, so the radius must reach the far side of the other sphere: 3 + 1 = 4.
  // The smallest sphere around both would have radius 2.5 and another centre.
  EXPECT_FLOAT_EQ(grow.radius, 4);
  grow.extend({{0, 0, 0}, -5});
  grow.extend({{1, 0, 0}, 0.5f});
  EXPECT_FLOAT_EQ(grow.radius, 4);
}

TEST(Maths, Box2Intersection) {
  eBox2 r = eBox2::empty();
  r.extend({1, 1});
  // The order is minX, minY, maxX, maxY, so r now covers x 0 to 4 and y 0 to 3.
  r.extendByBox({0, 0, 4, 3});
  EXPECT_EQ(r.minX, 0);
  EXPECT_EQ(r.maxY, 3);
  eBox2 out{9, 9, 9, 9};
  EXPECT_TRUE(out.setIntersection(r, {2, 1, 6, 2}));
  EXPECT_EQ(out.minX, 2);
  EXPECT_EQ(out.maxX, 4);
  EXPECT_EQ(out.minY, 1);
  EXPECT_EQ(out.maxY, 2);
  eBox2 partial{9, 9, 9, 9};
  // The x ranges overlap from 1 to 2 but the y ranges do not. On false the output can be half
  // written, so callers may use it only after true.
  EXPECT_FALSE(partial.setIntersection(r, {1, 5, 2, 6}));
  EXPECT_EQ(partial.minX, 1) << "the overlapping axis is written";
  EXPECT_EQ(partial.minY, 9);
  EXPECT_TRUE(out.setIntersection(r, {4, 3, 5, 5})) << "touching edges intersect";
}

TEST(Maths, PlanesAndLines) {
  ePoint4 plane = makePlane({0, 0, 1}, {5, 5, 2});
  EXPECT_FLOAT_EQ(planeDistance(plane, {0, 0, 3}), 1);

  ePoint3 point, dir;
  EXPECT_FALSE(intersectPlanes(point, dir, plane, makePlane({0, 0, 1}, {0, 0, 7})));
  ASSERT_TRUE(intersectPlanes(point, dir, plane, makePlane({1, 0, 0}, {-3, 0, 0})));
  // Only the line's direction is fixed: its length and sign are free, so the cross product with y
  // is tested for zero.
  EXPECT_TRUE(near3(dir.normalized().cross({0, 1, 0}), {0, 0, 0}));
  EXPECT_NEAR(planeDistance(plane, point), 0, TOLERANCE);
  EXPECT_NEAR(point.x, -3, TOLERANCE);

  float x, y;
  // The arguments are two rows a, b, c of ax + by = c: x + 2y = 5 and 3x - y = 1.
  ASSERT_TRUE(solve2x2(1, 2, 5, 3, -1, 1, x, y));
  EXPECT_FLOAT_EQ(x, 1);
  EXPECT_FLOAT_EQ(y, 2);
  // The second row's left side is twice the first's, so the determinant 1*4 - 2*2 is 0.
  EXPECT_FALSE(solve2x2(1, 2, 5, 2, 4, 1, x, y));

  // Points this close give no dependable direction, so the line is all zeros.
  EXPECT_EQ(make2DLine({0, 0, 0}, {0.0005f, 0, 0}), (ePoint3{0, 0, 0}));
  // z plays no part. The result (a, b, c) means ax + by + c = 0, here -x + 1 = 0.
  ePoint3 line = make2DLine({1, 0, 9}, {1, 5, -9});
  EXPECT_TRUE(near3(line, {-1, 0, 1})) << "x = 1 with its unit normal";
  ePoint2 hit;
  ASSERT_TRUE(intersect2DLines(line, make2DLine({0, 2, 0}, {4, 2, 0}), hit));
  EXPECT_TRUE(near3({hit.x, hit.y, 0}, {1, 2, 0}));
  EXPECT_FALSE(intersect2DLines(line, make2DLine({3, 0, 0}, {3, 1, 0}), hit));

  EXPECT_TRUE(near3(closestPointOnSegment({0, 0, 0}, {4, 0, 0}, {2, 3, 1}), {2, 0, 0}));
  EXPECT_TRUE(near3(closestPointOnSegment({0, 0, 0}, {4, 0, 0}, {9, 1, 0}), {4, 0, 0}));
  // A segment of no length has no direction to project on and returns its own point.
  EXPECT_TRUE(near3(closestPointOnSegment({1, 1, 1}, {1, 1, 1}, {9, 1, 0}), {1, 1, 1}));

  ePoint3 nearest;
  ASSERT_TRUE(closestPointBetweenSegments({0, 0, 0}, {1, 0, 0}, {3, -1, 2}, {3, 1, 2}, nearest));
  // The answer lies on the line of the first segment and is not clamped to it: x = 3 is beyond its
  // end at 1. Parallel lines, tested last, have no single nearest point and return false.
  EXPECT_TRUE(near3(nearest, {3, 0, 0}));
  ASSERT_TRUE(closestPointBetweenSegments({0, 0, 0}, {1, 1, 0}, {2, 0, -1}, {2, 0, 1}, nearest));
  EXPECT_TRUE(near3(nearest, {1, 1, 0}));
  EXPECT_FALSE(closestPointBetweenSegments({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 1, 0}, nearest));
}

TEST(Maths, ScalarHelpers) {
  // The range is half open: -pi belongs to it and pi wraps round to -pi.
  EXPECT_EQ(wrapAngle(E_PI), -E_PI);
  EXPECT_EQ(wrapAngle(-E_PI), -E_PI);
  EXPECT_NEAR(wrapAngle(-E_PI - 0.5f), E_PI - 0.5f, TOLERANCE);
  EXPECT_NEAR(wrapAngle(2.5f * E_PI), 0.5f * E_PI, TOLERANCE);

  struct Case {
    float v, deadZone, expected;
  } deadZones[] = {{0.1f, 0.2f, 0}, {0.2f, 0.2f, 0}, {0.6f, 0.2f, 0.5f}, {-0.6f, 0.2f, -0.5f}, {1, 0.2f, 1}};
  // Past the dead zone the rest is stretched to the full range with its sign kept: (0.6 - 0.2) /
  // (1 - 0.2) = 0.5, so there is no jump at the edge and 1 still gives 1.
  for (const Case& c : deadZones) EXPECT_NEAR(applyDeadZone(c.v, c.deadZone), c.expected, TOLERANCE) << c.v;

  EXPECT_EQ(angleBetween2D({0, 0}, {1, 0}), 0);
  EXPECT_NEAR(angleBetween2D({2, 0}, {0, 3}), E_PI / 2, TOLERANCE);
  EXPECT_EQ(angleBetween2D({1, 0}, {-5, 0}), E_PI);
  // Rounding can lift the cosine of parallel vectors just above 1, where acos gives NaN; exactly 0
  // is required.
  EXPECT_EQ(angleBetween2D({1, 1}, {3, 3}), 0);

  EXPECT_EQ(clampFloatInline(5, 0, 2), 2);
  EXPECT_EQ(clampFloatInline(-5, 0, 2), 0);
  EXPECT_FLOAT_EQ(lerpFloat(1, 3, 0.25f), 1.5f);
}

TEST(Maths, EaseInOut) {
  for (float t : {0.0f, 0.1f, 0.3f, 0.5f, 0.8f, 1.0f}) {
    EXPECT_EQ(easeInOut(t, 0, 0), t);
    // Ease parts that add up to more than 1 are scaled down to fit: 0.6 and 0.6 act as 0.5 and
    // 0.5.
    EXPECT_FLOAT_EQ(easeInOut(t, 0.6f, 0.6f), easeInOut(t, 0.5f, 0.5f)) << t;
    EXPECT_NEAR(easeInOut(t, 0.3f, 0.2f) + easeInOut(1 - t, 0.2f, 0.3f), 1, TOLERANCE) << "symmetric, " << t;
  }
  EXPECT_EQ(easeInOut(0, 0.3f, 0.2f), 0);
  EXPECT_FLOAT_EQ(easeInOut(1, 0.3f, 0.2f), 1);
  const float e = 1e-4f;
  // The curve changes pieces at 0.3 and at 1 - 0.2 = 0.8; both sides must meet there.
  for (float knee : {0.3f, 0.8f}) EXPECT_NEAR(easeInOut(knee - e, 0.3f, 0.2f), easeInOut(knee + e, 0.3f, 0.2f), 1e-3f);
  // Zero slope at both ends, slope g * 2 = 2 / (2 - 0.5) in the middle.
  EXPECT_NEAR(easeInOut(e, 0.3f, 0.2f) / e, 0, 1e-3f);
  EXPECT_NEAR((easeInOut(0.6f, 0.3f, 0.2f) - easeInOut(0.5f, 0.3f, 0.2f)) / 0.1f, 2 / 1.5f, 1e-4f);
}

TEST(Maths, CosineEase) {
  eCosineEase ease;
  ease.snapTo(0);
  ease.setTarget(10);
  EXPECT_EQ(computeCosineEase(ease), 0);
  ease.advance(10);
  // Half of the quarter wave is left. The value follows the cosine of the remaining angle, from
  // pi/2 at the start to 0 at the target.
  EXPECT_NEAR(computeCosineEase(ease), 10 * std::cos(E_PI / 4), 1e-4f);
  EXPECT_EQ(ease.start, 0);
  ease.advance(15);
  // This step goes past the end, and the remaining time stops at 0 instead of going negative.
  EXPECT_EQ(ease.remaining, 0);
  EXPECT_EQ(computeCosineEase(ease), 10);
  EXPECT_EQ(ease.start, 10) << "an ended ease starts the next one from its target";
  ease.setTarget(4);
  // The new ease starts from the value just reached, so a change of target causes no jump.
  EXPECT_EQ(computeCosineEase(ease), 10);
}

TEST(Maths, SineTables) {
  initDegreeSineTable();
  EXPECT_EQ(degreeSineTable[0], 0);
  EXPECT_EQ(degreeSineTable[900], 1);
  EXPECT_NEAR(degreeSineTable[300], 0.5f, 1e-7f);
  // Entries are tenths of a degree and run a quarter turn past 360, so the cosine is read 900
  // entries further on without wrapping the index.
  EXPECT_NEAR(degreeSineTable[1234 + 900], std::cos(123.4 * E_PI / 180), 1e-6f);
  EXPECT_NEAR(degreeSineTable[DEGREE_SINE_TABLE_SIZE - 1], std::sin(449.9 * E_PI / 180), 1e-6f);

  initSineTable4096();
  // A full turn of 4096, a quarter of 1024 for reading cosines, and one more entry so that index
  // 4096 + 1024 exists.
  EXPECT_EQ(SINE_TABLE_4096_SIZE, 5121);
  EXPECT_EQ(sineTable4096[1024], 1);
  EXPECT_EQ(sineTable4096[4096 + 1024], 1);
  EXPECT_NEAR(sineTable4096[512], std::sqrt(0.5f), 1e-7f);
}

TEST(Maths, TextForms) {
  EXPECT_EQ(text(ePoint2{1, -2.5f}), "(1, -2.5)");
  EXPECT_EQ(text(ePoint3{1, 2, 3}), "(1, 2, 3)");
  EXPECT_EQ(text(ePoint4{1, 2, 3, 4}), "(1, 2, 3, 4)");
  EXPECT_EQ(text(eQuat{0, 0, 0, 1}), "(0, 0, 0, 1)");
  // The stored 16-bit angle is printed in degrees.
  EXPECT_EQ(text(eAxisAngle16{{0, 0, 1}, 16384}), "((0, 0, 1), 90)");
  // The rotation is printed twice, as a quaternion and as axis and angle, between scale and
  // position.
  EXPECT_EQ(text(eSRP{{0, 0, 0, 1}, {1, 2, 3}, 2}), "[ 2, (0, 0, 0, 1), ((0, 0, 1), 0), (1, 2, 3) ]");
  EXPECT_EQ(text(eBox3{{0, 0, 0}, {1, 1, 1}}), "(0, 0, 0)(1, 1, 1)");
}
}  // namespace
