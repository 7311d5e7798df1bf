/*
 * Exercises spline curves, the scene node that carries them, the controller that moves along them
 * and the parameter searches. Small builders turn point lists into splines with straight segments
 * and wrap them in nodes, so expected positions can be worked out by hand. Drawing is checked
 * through a context that records its calls, and warnings through the exact text sent to stdout.
 * The search tests pass objective functions that log the parameters they are asked for in one
 * shared vector, which has to be cleared before a search whose steps are examined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "anim/AnimTestUtil.h"
#include "core/lang/Cloner.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Transform.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/PathConstrainCtrl.h"
#include "engine/spline/splineParamSearch.h"

namespace {
// The tolerance applies to each axis on its own, not to the distance between the points.
void expectPointNear(const ePoint3& a, const ePoint3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Knots along a polyline with control points a third of the way to each neighbour: straight segments.
eSpline3D* polyline(std::initializer_list<ePoint3> points) {
  std::vector<ePoint3> p(points);
  auto* s = new eSpline3D;
  for (size_t i = 0; i < p.size(); ++i) {
    // An end knot has no neighbour on one side and uses its own position as that control point.
    // For (0,0,0) to (10,0,0) the controls fall at x = 3.33 and 6.67, which makes the curve
    // linear: x = 10u, with a tangent of 3 * 3.33 = 10 at both ends.
    ePoint3 in = i > 0 ? p[i] + (p[i - 1] - p[i]) / 3 : p[i];
    ePoint3 out = i + 1 < p.size() ? p[i] + (p[i + 1] - p[i]) / 3 : p[i];
    s->appendKnot(p[i], in, out);
  }
  return s;
}

// The square loop (0,0) (100,0) (100,100) (0,100) back to (0,0): closed, 400 long.
eSpline3D* squareLoop() {
  // The first point is repeated as a fifth knot, which is what closes the loop. The four sides
  // take a quarter of the parameter each, so t = 0.95 lies on the last side at u = 0.8, the point
  // (0,20).
  eSpline3D* s = polyline({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}});
  s->computeLength();
  return s;
}

// Returns a bare pointer; the tests put it straight into an eRefPtr, which then holds the node.
eBezierSplineNode* nodeWith(eSpline3D* spline) {
  auto* node = new eBezierSplineNode;
  node->addSpline(spline);
  return node;
}

// Works only for code that prints nothing else, since callers compare the whole text. Captures of
// stdout cannot be nested in gtest, so f must not start another one.
std::string captured(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// Counts what a spline's debug drawing asks of the draw context.
class RecordingContext : public eDrawContext {
 public:
  void setLighting(bool on) override { lighting.push_back(on); }
  void setColor(float r, float g, float b) override { colors.push_back(ePoint3{r, g, b}); }
  void drawDebugLine(const ePoint3&, const ePoint3&) override { ++lines; }
  // The tangent arrows are 50 long.
  void drawDebugArrow(const ePoint3& from, const ePoint3& to) override {
    // The check sits in the recorder, so it runs for each arrow of any test that draws through
    // this context.
    EXPECT_NEAR((to - from).length(), 50, 1e-3f);
    arrows.push_back(to - from);
  }
  void drawBitmapText(const ePoint3&, const char* text) override { texts.push_back(text); }
  void drawDebugSphere(const ePoint3&, float radius, bool solid) override {
    EXPECT_EQ(radius, 8);
    EXPECT_TRUE(solid);
    ++spheres;
  }
  void unbindMaterial() override { ++unbinds; }
  void loadTransform() override { ++loads; }

  std::vector<bool> lighting;
  std::vector<ePoint3> colors;
  std::vector<ePoint3> arrows;
  std::vector<std::string> texts;
  int lines = 0, spheres = 0, unbinds = 0, loads = 0;
};
}  // namespace

TEST(Spline3D, PointsAndTangentsOfAStraightSegment) {
  eRefPtr<eSpline3D> s(polyline({{0, 0, 0}, {10, 0, 0}}));
  expectPointNear(s->getPointAt(0.5f), {5, 0, 0});
  expectPointNear(s->getTangentAt(1), {10, 0, 0});
  // A parameter far past the end still has to give a usable tangent. On this straight segment it
  // is the same 10 everywhere.
  expectPointNear(s->getTangentAt(7), {10, 0, 0});
  // Outside 0 to 1 the point is not clamped but continues along the end tangent: 10 + 0.5 * 10 =
  // 15, and 0 - 0.5 * 10 = -5 on the other side.
  expectPointNear(s->getPointAt(1.5f), {15, 0, 0});
  expectPointNear(s->getPointAt(-0.5f), {-5, 0, 0});
  EXPECT_NEAR(s->computeLength(), 9.999f, 1e-3f);  // the last sample step is not taken
  EXPECT_NEAR(s->length, 9.999f, 1e-3f);
  EXPECT_FALSE(s->isClosed());
}

TEST(Spline3D, SegmentsShareTheParameterEqually) {
  eSpline3D* s = new eSpline3D;
  eRefPtr<eSpline3D> keep(s);
  // Three knots make two segments, and each takes half of the parameter whatever its length. The
  // controls are off the straight line here, so mixing up in and out controls or the segment would
  // change the result.
  s->appendKnot({0, 0, 0}, {0, 0, 0}, {0, 10, 0});
  s->appendKnot({10, 10, 0}, {10, 0, 0}, {10, 20, 0});
  s->appendKnot({0, 30, 5}, {5, 30, 0}, {0, 30, 5});
  // t = 0.75 is segment 1 at u = 0.5: (P0 + 3 P1 + 3 P2 + P3) / 8.
  ePoint3 expected = (ePoint3{10, 10, 0} + ePoint3{10, 20, 0} * 3 + ePoint3{5, 30, 0} * 3 + ePoint3{0, 30, 5}) / 8;
  expectPointNear(s->getPointAt(0.75f), expected);
  // This is the largest float below 1. Doubled for two segments it is still just below 2, so it
  // has to stay in segment 1 and come out at the last knot.
  expectPointNear(s->getPointAt(0.99999994f), {0, 30, 5}, 1e-3f);
  // The tangent is the derivative by the segment's own u, not by t: 3 * (P3 - P2) = (-15, 0, 15).
  // A derivative by t would be twice that.
  expectPointNear(s->getTangentAt(1), (ePoint3{0, 30, 5} - ePoint3{5, 30, 0}) * 3);
  // NaN fails every ordered comparison, so a range check written with them may let it through to
  // the segment choice. The answer still has to be finite.
  ePoint3 nan = s->getTangentAt(NAN);
  EXPECT_TRUE(std::isfinite(nan.x));
}

TEST(Spline3D, TooFewKnotsAnswerTheOriginOrTheKnot) {
  eRefPtr<eSpline3D> s(new eSpline3D);
  expectPointNear(s->getPointAt(0.5f), {0, 0, 0});
  EXPECT_TRUE(s->computeBox().isEmpty());
  EXPECT_FALSE(s->isClosed());
  s->appendKnot({1, 2, 3}, {0, 0, 0}, {0, 0, 0});
  // With one knot there is no segment to evaluate, so the knot itself is the point for the
  // parameter asked, and the tangent is zero.
  expectPointNear(s->getPointAt(0.5f), {1, 2, 3});
  expectPointNear(s->getTangentAt(0.5f), {0, 0, 0});
}

TEST(Spline3D, BoxHoldsKnotsOnlyAndClosureIsByPosition) {
  eRefPtr<eSpline3D> s(new eSpline3D);
  // The controls reach x = -50 and 50, far outside the knots. The box must ignore them and span
  // just the two knots, (0,-2,0) to (10,0,1).
  s->appendKnot({0, 0, 0}, {-50, 0, 0}, {50, 50, 50});
  s->appendKnot({10, -2, 1}, {0, 0, 0}, {0, 0, 0});
  eBox3 box = s->computeBox();
  expectPointNear(box.min, {0, -2, 0});
  expectPointNear(box.max, {10, 0, 1});
  // The last knot misses the first by 5e-7 in x and z, and the path still counts as closed: the
  // comparison has a tolerance.
  s->appendKnot({5e-7f, 0, -5e-7f}, {0, 0, 0}, {0, 0, 0});
  EXPECT_TRUE(s->isClosed());
  EXPECT_TRUE(eRefPtr<eSpline3D>(squareLoop())->isClosed());
}

TEST(Spline3D, ArchiveRoundTripResavesIdenticalBytes) {
  eRefPtr<eSpline3D> s(new eSpline3D);
  s->appendKnot({0, 0, 0}, {1, 2, 3}, {4, 5, 6}, "start");
  s->appendKnot({10, 0, 0}, {7, 8, 9}, {10, 11, 12});
  s->appendKnot({20, 0, 0}, {13, 14, 15}, {16, 17, 18}, "start");
  // Set by hand to a value that does not fit a path through x = 0, 10 and 20, so finding 42 after
  // loading proves that the length is stored and not computed again.
  s->length = 42;
  std::vector<uint8_t> bytes = saveToBytes(s.get());
  eRefPtr<eSpline3D> loaded(static_cast<eSpline3D*>(loadFromBytes(bytes)));
  ASSERT_EQ(loaded->knotCount(), 3);
  EXPECT_EQ(loaded->knots[1].inControl, (ePoint3{7, 8, 9}));
  EXPECT_EQ(loaded->knots[1].outControl, (ePoint3{10, 11, 12}));
  EXPECT_STREQ(loaded->knots[2].naviPoint.c_str(), "start");
  EXPECT_TRUE(loaded->knots[1].naviPoint.isEmpty());
  EXPECT_EQ(loaded->length, 42);
  EXPECT_EQ(saveToBytes(loaded.get()), bytes);

  // The count precedes three knots of nine floats with names "start", "" and "start", then the length.
  size_t countAt = bytes.size() - 4 - 3 * 36 - (8 + 5) - 8 - (8 + 5) - 4;
  // The offset need not be aligned for an int32_t, so the number is copied out with memcpy.
  // Reading 3 here proves that countAt is right before the bytes are overwritten.
  int32_t count;
  memcpy(&count, &bytes[countAt], 4);
  ASSERT_EQ(count, 3);
  // 2^28 knots of at least 36 bytes would need over 9 GB, far more than the block holds. The
  // loader has to end in the archive's own error.
  int32_t huge = 1 << 28;
  memcpy(&bytes[countAt], &huge, 4);
  EXPECT_EQ(fatalMessageOf([&] { eRefPtr<eRefCounter> o(static_cast<eRefCounter*>(loadFromBytes(bytes))); }),
            "archive <memory block> failed to read.");
}

TEST(Spline3D, DebugDrawingOfCurveTangentsAndNamedKnots) {
  eRefPtr<eSpline3D> s(polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
  s->knots[1].naviPoint = "gate";
  RecordingContext ctx;
  s->draw(ctx);
  // Two segments give 14 lines, seven for each; the node test below gets the same sum from two
  // splines of one segment.
  EXPECT_EQ(ctx.lines, 14);
  ASSERT_EQ(ctx.arrows.size(), 10u);  // 0.1 summed ten times passes 1 in single precision
  for (const ePoint3& a : ctx.arrows) EXPECT_NEAR(a.length(), 50, 1e-3f);
  ASSERT_EQ(ctx.texts.size(), 1u);
  // The label joins a number counted from 1 and the name, so the knot at index 1 shows as 2. Three
  // knots yield a single text and a single sphere.
  EXPECT_EQ(ctx.texts[0], " 2gate");
  EXPECT_EQ(ctx.spheres, 1);
  // Lighting goes off for the drawing and must be back on afterwards, or whatever is drawn next
  // would be unlit.
  EXPECT_EQ(ctx.lighting, (std::vector<bool>{false, true}));

  // Both knots and their controls coincide, so the tangent is zero all along and has no direction
  // to stretch to 50. No arrow may be drawn then, and the last colour set is red.
  eRefPtr<eSpline3D> still(new eSpline3D);
  still->appendKnot({0, 0, 0}, {0, 0, 0}, {0, 0, 0});
  still->appendKnot({0, 0, 0}, {0, 0, 0}, {0, 0, 0});
  RecordingContext zero;
  still->draw(zero);
  EXPECT_TRUE(zero.arrows.empty());
  ASSERT_FALSE(zero.colors.empty());
  EXPECT_EQ(zero.colors.back(), (ePoint3{1, 0, 0}));
}

TEST(BezierSplineNode, DrawsEverySplineInItsColourWithoutMaterial) {
  eRefPtr<eBezierSplineNode> node(nodeWith(polyline({{0, 0, 0}, {10, 0, 0}})));
  node->addSpline(polyline({{0, 0, 0}, {0, 10, 0}}));
  // The lowest byte is red: 0x80 gives 128/255, the next byte 0xFF gives green 1, and the third
  // gives blue 0.
  node->setColorMask(0x0000FF80);
  EXPECT_TRUE(node->hasFlags(eNode::DRAW_PASS_D3));
  RecordingContext ctx;
  node->innerDraw(ctx);
  // The material is unbound and the transform loaded once for the node, not once for each of its
  // two splines.
  EXPECT_EQ(ctx.unbinds, 1);
  EXPECT_EQ(ctx.loads, 1);
  EXPECT_EQ(ctx.lines, 14);
  ASSERT_FALSE(ctx.colors.empty());
  expectPointNear(ctx.colors[0], {128 / 255.f, 1, 0});
}

TEST(BezierSplineNode, BoundCoversEverySplineAndWarnsOnceWithoutAny) {
  eRefPtr<eBezierSplineNode> node(nodeWith(polyline({{0, 0, 0}, {2, 0, 0}})));
  node->addSpline(polyline({{0, 2, 1}, {1, 1, 1}}));
  // The knots of both splines span (0,0,0) to (2,2,1). The sphere sits at the middle, (1,1,0.5),
  // and its radius is half the diagonal: sqrt(1 + 1 + 0.25) = 1.5.
  node->computeBound();
  expectPointNear(node->boundAsIs().centre, {1, 1, 0.5f});
  EXPECT_FLOAT_EQ(node->boundAsIs().radius, 1.5f);

  eRefPtr<eBezierSplineNode> empty(new eBezierSplineNode);
  empty->setName("rail");
  std::string first = captured([&] { empty->computeBound(); });
  EXPECT_EQ(first, "WARNING: eBezierSplineNode: " + std::string(empty->getFullName().c_str()) + " has no splines.\n");
  // A node without splines has no extent, which shows as radius -1. Computing the bound again on
  // the same node gives no second warning.
  EXPECT_EQ(empty->boundAsIs().radius, -1);
  EXPECT_EQ(captured([&] { empty->computeBound(); }), "");
}

TEST(BezierSplineNode, ArchiveRoundTripSharesSplines) {
  eRefPtr<eBezierSplineNode> node(nodeWith(squareLoop()));
  // The same spline goes in twice. After loading, both slots must point to one object again, not
  // to two equal copies.
  node->addSpline(node->firstSpline());
  node->setName("loop");
  std::vector<uint8_t> bytes = saveToBytes(node.get());
  eRefPtr<eBezierSplineNode> loaded(static_cast<eBezierSplineNode*>(loadFromBytes(bytes)));
  ASSERT_EQ(loaded->splines().count(), 2);
  EXPECT_EQ(loaded->splines()[0].get(), loaded->splines()[1].get());
  EXPECT_STREQ(loaded->name().c_str(), "loop");
  EXPECT_EQ(saveToBytes(loaded.get()), bytes);

  Cloner cloner;
  eRefPtr<eBezierSplineNode> copy(cloner.cloneAs(node.get()));
  // Cloning the node shares the spline with the original, so an edit through one of them shows in
  // the other.
  EXPECT_EQ(copy->firstSpline(), node->firstSpline());
}

TEST(BezierSplineNode, PrintNamesTheNode) {
  eRefPtr<eBezierSplineNode> node(nodeWith(squareLoop()));
  node->setName("loop");
  std::ostringstream os, head;
  node->print(os, 2);
  // The count of 1 is the eRefPtr above, and the two leading spaces come from the 2 passed to
  // print. Only the start of the output is compared, so what follows the node's line is left open.
  head << "  [eBezierSplineNode]: \"loop\" " << static_cast<const void*>(node.get()) << " / rc: 1\n";
  EXPECT_EQ(os.str().substr(0, head.str().size()), head.str());
}

TEST(BezierSplineNode, NaviPointBetweenTwoParameters) {
  // Knot i carries the name "k" plus i and spreads evenly over the parameter: with eleven knots k3
  // is at 0.3, with three knots they sit at 0, 0.5 and 1.
  auto named = [](int n) {
    auto* s = new eSpline3D;
    for (int i = 0; i < n; ++i)
      s->appendKnot({float(i), 0, 0}, {float(i), 0, 0}, {float(i), 0, 0}, eString::format("k%d", i));
    return nodeWith(s);
  };
  eRefPtr<eBezierSplineNode> three(named(3)), eleven(named(11));
  // From 0.2 to 0.3 the answer is k3: the knot at the start of the range is left out and the one
  // at its end counts, but a range that starts at 0 reports k0. Falling parameters answer with the
  // last knot; the step from 0.5 to 0.4 does so silently, the one from 0.9 to 0.1 with a warning.
  // A range below 0 finds nothing.
  struct Case {
    eBezierSplineNode* node;
    float t0, t1;
    const char* name;
    bool warns;
  } cases[] = {
      {three.get(), 0.2f, 0.3f, "", false},    {eleven.get(), 0.2f, 0.3f, "k3", false},
      {eleven.get(), 0, 0.3f, "k0", false},    {eleven.get(), 0.5f, 0.4f, "k10", false},
      {eleven.get(), 0.9f, 0.1f, "k10", true}, {eleven.get(), 0.95f, 1.7f, "k10", false},
      {eleven.get(), -0.7f, -0.2f, "", false},
  };
  for (const Case& c : cases) {
    eString name;
    std::string out = captured([&] { name = c.node->getNaviPoint(c.t0, c.t1); });
    EXPECT_STREQ(name.c_str(), c.name) << c.t0 << " to " << c.t1;
    EXPECT_EQ(out.empty(), !c.warns) << out;
  }
  std::string warning = captured([&] { eleven->getNaviPoint(0.9f, 0.1f); });
  // A hex escape takes in every hex digit that follows it, and the letters a and c are such
  // digits. The literal is therefore split after the escapes; joining the pieces would change the
  // bytes or fail to compile.
  EXPECT_EQ(warning,
            "WARNING: eBezierSplineNode::getNaviPoint() nie dzia\xB3"
            "a, gdy czasy s\xB9 malej\xB9"
            "ce...\n");
}

TEST(BezierSplineNode, PlacementFacesAlongTheTangent) {
  eRefPtr<eBezierSplineNode> node(nodeWith(polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}})));
  // One parameter for each side of the corner: at 0.25 the path runs along +x, at 0.75 along +y.
  for (float t : {0.25f, 0.75f}) {
    ePoint3 position;
    eQuat rotation;
    node->getPlacementAt(t, position, rotation);
    expectPointNear(position, node->getPointAt(t));
    // Forward is the local -y axis, so that is the vector the rotation has to turn onto the
    // tangent.
    ePoint3 forward = rotation.rotateVector(ePoint3{0, -1, 0});
    expectPointNear(forward, node->getTangentAt(t).normalized(), 1e-3f);
  }
}

TEST(BezierSplineNode, ParamAtDistanceMarchesThenBisects) {
  eRefPtr<eBezierSplineNode> line(nodeWith(polyline({{0, 0, 0}, {10, 0, 0}})));
  line->firstSpline()->computeLength();
  ePoint3 p;
  // t = 0.2 is x = 2, and 3 further on is x = 5, so t = 0.5. A negative distance walks back: from
  // x = 5 to x = 2.
  float t = line->findParamAtDistance(0.2f, 3, p, 1e-4f, false);
  EXPECT_NEAR(t, 0.5f, 1e-4f);
  expectPointNear(p, {5, 0, 0}, 1e-3f);
  t = line->findParamAtDistance(0.5f, -3, p, 1e-4f, false);
  EXPECT_NEAR(t, 0.2f, 1e-4f);
  t = line->findParamAtDistance(0.9f, 4, p, 1e-4f, false);  // beyond the end the path extrapolates
  EXPECT_NEAR(t, 1.3f, 1e-4f);

  eRefPtr<eBezierSplineNode> climb(nodeWith(polyline({{0, 0, 0}, {30, 0, 40}})));
  // The last argument makes the distance horizontal. The path rises 40 over a run of 30, so 3
  // units across are 3/30 = 0.1; measured in space they would be 3/50 = 0.06.
  t = climb->findParamAtDistance(0, 3, p, 1e-4f, true);
  EXPECT_NEAR(t, 0.1f, 1e-4f);

  eRefPtr<eBezierSplineNode> loop(nodeWith(squareLoop()));
  // The distance is the straight line, not the way along the path. The start is (0,20), the answer
  // lies past the corner at (x,0) with x * x + 400 = 3600, so x = 56.57. The parameter passes 1 on
  // the way and must come back wrapped into 0 to 1.
  t = loop->findParamAtDistance(0.95f, 60, p, 1e-3f, false);
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 1);
  EXPECT_NEAR(p.distance(loop->getPointAt(0.95f)), 60, 1e-3f);
  expectPointNear(p, {std::sqrt(3200.f), 0, 0}, 1e-2f);
}

TEST(BezierSplineNode, ParamAtDistanceStopsWhereThePathNeverReaches) {
  eSpline3D* s = new eSpline3D;
  s->appendKnot({0, 0, 0}, {0, 0, 0}, {0, 0, 0});
  s->appendKnot({10, 0, 0}, {10, 0, 0}, {10, 0, 0});  // zero end tangent: the path stops at its end
  eRefPtr<eBezierSplineNode> stuck(nodeWith(s));
  ePoint3 p;
  // Extrapolation adds nothing when the end tangent is zero, so the point rests at x = 10 and 50
  // is never reached. The march has to give up by itself.
  float t = stuck->findParamAtDistance(0, 50, p, 1e-4f, false);
  EXPECT_GE(t, 1);
  expectPointNear(p, {10, 0, 0});
  // No comparison with a NaN distance can succeed, so this call too must end by a limit and return
  // a finite parameter.
  t = stuck->findParamAtDistance(0.5f, NAN, p, 1e-4f, false);
  EXPECT_TRUE(std::isfinite(t));
}

TEST(BezierSplineNode, NearestPointInWorldSpace) {
  eRefPtr<eTransform> place(new eTransform("place", nullptr));
  eSRP srp = eSRP::identity();
  srp.pos = ePoint3{100, 0, 0};
  place->setWorldSRP(srp);
  srp.rot.setAxisAngle(0, 0, 1, E_PI);  // local +x runs along world -x
  place->setWorldSRP(srp);
  eBezierSplineNode* node = new eBezierSplineNode("rail", place.get());
  node->addSpline(polyline({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}));
  // t = 0.25 is local x = 5. The half turn about z makes that -5 and the position adds 100, giving
  // 95; the tangent is turned but not moved.
  expectPointNear(node->getWorldPointAt(0.25f), {95, 0, 0});
  expectPointNear(node->getWorldTangentAt(0.25f), {-10, 0, 0}, 1e-3f);
  // The halving ends once the bracket's points lie within 1 of each other: 1/20 of this path.
  EXPECT_NEAR(node->findParamNearestPoint(97, 4, 0, 1e-3f, true), 0.15f, 0.05f);
  // World x = 87 is local 13 of 20, so t = 0.65. The 8 units to the side do not shift the nearest
  // point of a straight path.
  EXPECT_NEAR(node->findParamNearestPoint(87, 8, 0, 1e-3f, false), 0.65f, 0.05f);
  EXPECT_FLOAT_EQ(node->findParamNearestPoint(95, 4, 0, 1e-3f, true), 0.25f);  // met exactly by a halving
  // The nearest point of the endless line would lie far beyond the end, but the answer stays at
  // the end of the path.
  EXPECT_GT(node->findParamNearestPoint(-1e9f, 0, 0, 1e-3f, false), 0.95f);

  // So long a path that neighbouring parameters lie more than 1 apart: the halvings are bounded.
  eRefPtr<eBezierSplineNode> huge(nodeWith(polyline({{0, 0, 0}, {1e9f, 0, 0}})));
  // Floats near 5e8 are 32 apart, so the added 0.3 is lost in rounding and the target is the
  // middle of the path.
  EXPECT_NEAR(huge->findParamNearestPoint(5e8f + 0.3f, 7, 0, 1e-3f, false), 0.5f, 1e-3f);
}

TEST(PathConstrainCtrl, PlacesOnThePathByThePercentage) {
  eRefPtr<eBezierSplineNode> line(nodeWith(polyline({{0, 0, 0}, {10, 0, 0}})));
  line->setName("line");
  eRefPtr<ePathConstrainCtrl> c(new ePathConstrainCtrl(line.get()));
  auto* percent = new eFloatLeafCtrl;
  eFloatKey k0, k1;
  // The percentage runs from 0 to 1, not to 100. With the same tangent at both keys the value at
  // time 50 is 0.5, which is x = 5 on the path.
  k0.time = 0, k0.value = 0, k0.outT = 1;
  k1.time = 100, k1.value = 1, k1.inT = 1;
  percent->addKey(k0);
  percent->addKey(k1);
  c->percent = percent;
  expectPointNear(c->evaluate(50), {5, 0, 0});
  EXPECT_TRUE(c->isAnimated());
  EXPECT_FALSE(c->isAtEnd(99));
  EXPECT_TRUE(c->isAtEnd(100));
  EXPECT_EQ(c->getPathNode(), line.get());

  std::ostringstream os, expected;
  c->print(os, 1);
  // The count is 2 because the controller holds a reference to the node besides the one of this
  // test.
  expected << " [ePathConstrainCtrl]: path: \"line\" " << static_cast<const void*>(line.get()) << " / rc: 2\n";
  EXPECT_EQ(os.str(), expected.str());

  std::vector<uint8_t> bytes = saveToBytes(c.get());
  eRefPtr<ePathConstrainCtrl> loaded(static_cast<ePathConstrainCtrl*>(loadFromBytes(bytes)));
  expectPointNear(loaded->evaluate(50), {5, 0, 0});
  EXPECT_EQ(saveToBytes(loaded.get()), bytes);
}

TEST(PathConstrainCtrl, NaNPercentageCountsAsZeroAndWarnsOnce) {
  // The path starts at x = 1, so the start of the path can be told from a point left at the
  // origin.
  eRefPtr<eBezierSplineNode> line(nodeWith(polyline({{1, 0, 0}, {10, 0, 0}})));
  eRefPtr<ePathConstrainCtrl> c(new ePathConstrainCtrl(line.get()));
  c->percent = new eFloatLeafCtrl(NAN);
  ePoint3 p;
  EXPECT_EQ(captured([&] { p = c->evaluate(0); }), "WARNING: ONCE: percentVal is NAN = nan\n");
  expectPointNear(p, {1, 0, 0});
  EXPECT_EQ(captured([&] { c->evaluate(0); }), "");
}

namespace {
// Parameters in the order the search asked for them: entry 0 is the start, entry 1 the first step.
std::vector<float> g_evaluated;
float recordedTangentPlane(float t, const eSplineSearch& search, const eSpline3D& path) {
  g_evaluated.push_back(t);
  return splineObjectiveTangentPlane(t, search, path);
}
// Never changes sign, so no bracket can be found and the search runs into its step limit.
float alwaysPositive(float t, const eSplineSearch&, const eSpline3D&) {
  g_evaluated.push_back(t);
  return 1;
}
float zeroAtStart(float t, const eSplineSearch&, const eSpline3D&) {
  g_evaluated.push_back(t);
  return t == 0.5f ? 0 : t - 0.5f;
}
}  // namespace

TEST(SplineParamSearch, OpenPathClampsAndGivesUpAfterTheStepLimit) {
  eRefPtr<eBezierSplineNode> line(nodeWith(polyline({{0, 0, 0}, {10, 0, 0}})));
  g_evaluated.clear();
  float t = 0.7f;
  // From 0.7 the search steps forward and stays at 1 once it reaches the end, so the last entry is
  // 1. The count is the start, the allowed steps and one more evaluation. On failure t must keep
  // its old value.
  EXPECT_FALSE(findSplineParam(t, *line, eSplineSearch{{0, 0, 0}, 0}, &alwaysPositive, 1e-4f, false, 0));
  EXPECT_EQ(t, 0.7f);
  ASSERT_EQ(g_evaluated.size(), size_t(1 + MAX_SPLINE_BRACKET_STEPS + 1));
  EXPECT_FLOAT_EQ(g_evaluated[1], 0.8f);  // a short path steps by 0.1
  EXPECT_EQ(g_evaluated.back(), 1);
}

TEST(SplineParamSearch, ClosedPathWrapsAndBisectsAcrossTheSeam) {
  eRefPtr<eBezierSplineNode> loop(nodeWith(polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}})));
  g_evaluated.clear();
  float t = 0.95f;
  // The point just past the start corner, ahead of 0.95 across the seam.
  ASSERT_TRUE(findSplineParam(t, *loop, eSplineSearch{{0.5f, 0.5f, 0}, 0}, &recordedTangentPlane, 1e-4f, true, 0));
  ASSERT_GE(g_evaluated.size(), 3u);
  // The first step of 0.1 leads from 0.95 to 1.05, which wraps to 0.05. The bisection must halve
  // across the seam at 1.0; the plain mean of 0.95 and 0.05 would be 0.5, on the far side of the
  // loop.
  EXPECT_NEAR(g_evaluated[1], 0.05f, 1e-6f);
  EXPECT_TRUE(g_evaluated[2] < 1e-6f || g_evaluated[2] > 1 - 1e-6f) << g_evaluated[2];  // the seam
  // The target's plane cuts the last side, which runs down from (0,10) to (0,0), at y = 0.5. That
  // is u = 0.95 of the fourth segment: 0.75 + 0.95 / 4 = 0.9875.
  EXPECT_NEAR(t, 0.9875f, 1e-4f);
}

TEST(SplineParamSearch, AZeroObjectiveEndsTheBracketingAtOnce) {
  eRefPtr<eBezierSplineNode> line(nodeWith(polyline({{0, 0, 0}, {10, 0, 0}})));
  g_evaluated.clear();
  float t = 0.5f;
  // The objective is already zero at the start. The search still takes one step, to 0.6, then ends
  // with t unchanged and no bisection.
  EXPECT_TRUE(findSplineParam(t, *line, eSplineSearch{{0, 0, 0}, 0}, &zeroAtStart, 1e-3f, false, 0));
  ASSERT_EQ(g_evaluated.size(), 2u);
  EXPECT_FLOAT_EQ(g_evaluated[1], 0.6f);
  EXPECT_EQ(t, 0.5f);
}

TEST(SplineParamSearch, LongPathsStepByTheObjective) {
  eSpline3D* s = polyline({{0, 0, 0}, {1000, 0, 0}});
  // The first step depends on the length, so it is set to a round number instead of being summed
  // from samples.
  s->length = 1000;
  eRefPtr<eBezierSplineNode> line(nodeWith(s));
  g_evaluated.clear();
  float t = 0.1f;
  // The start is x = 100 and the target 150, so the objective is 50 and the step 50 / 1000 = 0.05,
  // which lands on the target at once. For the target 900 below, 800 / 1000 = 0.8 is cut to 0.2
  // and several steps are needed.
  ASSERT_TRUE(findSplineParam(t, *line, eSplineSearch{{150, 0, 0}, 0}, &recordedTangentPlane, 1e-3f, false, 0));
  EXPECT_NEAR(g_evaluated[1] - g_evaluated[0], 0.05f, 1e-5f);  // |f0| / L
  EXPECT_NEAR(t, 0.15f, 1e-5f);

  g_evaluated.clear();
  t = 0.1f;
  ASSERT_TRUE(findSplineParam(t, *line, eSplineSearch{{900, 0, 0}, 0}, &recordedTangentPlane, 1e-3f, false, 0));
  EXPECT_NEAR(g_evaluated[1] - g_evaluated[0], 0.2f, 1e-5f);  // capped
  EXPECT_NEAR(t, 0.9f, 1e-5f);
}

TEST(SplineParamSearch, TheFourQueries) {
  eSpline3D* s = polyline({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});
  s->computeLength();
  eRefPtr<eBezierSplineNode> path(nodeWith(s));

  float t = 0.1f;
  // The start is x = 20. The nearest point to (30,5) on the first side is straight below it, at x
  // = 30.
  ASSERT_TRUE(findSplineParamClosest(t, *path, ePoint3{30, 5, 0}, 1e-3f, false, 0));
  EXPECT_NEAR(path->getPointAt(t).x, 30, 1e-3f);

  t = 0.1f;
  ASSERT_TRUE(findSplineParamAtOffset(t, *path, 20, 1e-3f, false, 0));
  EXPECT_NEAR(path->getPointAt(t).x, 40, 1e-2f);  // the offset ahead of the start point

  t = 0.1f;
  // The distance is measured to a fixed centre, not from the start: from x = 20, 70 away, the path
  // has to come to x = 40, 50 away from 90.
  ASSERT_TRUE(findSplineParamAtDistance(t, *path, ePoint3{90, 0, 0}, 50, 1e-3f, false, 0));
  expectPointNear(path->getPointAt(t), {40, 0, 0}, 1e-2f);

  t = 0.6f;
  // The start is (100,20). The height of 70 must not count; only the horizontal distance along the
  // path does, so 20 behind y = 30 is y = 10.
  ASSERT_TRUE(findSplineParamAtPlanarSignedDistance(t, *path, ePoint3{100, 30, 70}, 20, 1e-3f, false, 0));
  ePoint3 p = path->getPointAt(t);
  EXPECT_NEAR(p.y, 10, 1e-2f);  // the point 20 behind the centre, horizontally

  t = 0.3f;
  // The start is x = 60, already past the target at 30. With 1 as the last argument, where the
  // calls above pass 0, the search fails, and t must come back untouched.
  EXPECT_FALSE(findSplineParamClosest(t, *path, ePoint3{30, 5, 0}, 1e-3f, false, 1));
  EXPECT_EQ(t, 0.3f);
}
