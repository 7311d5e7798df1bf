// The rail graph: junctions made from the sub-splines of one spline node, its printed form, travel straight on and
// onto a branch by the steering input, closed loops, welding, the segment limit and the failures of the build.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "RailFixture.h"
#include "core/FatalMessage.h"
#include "engine/scene/Scene.h"
#include "rides/railway/RailGraph.h"

namespace {
using testing::HasSubstr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// A main line of nine knots along +x, 1000 apart, and a branch that leaves it at knot 4 to the left (+y).
struct BranchedTrack : testing::Test {
  // The fixture holds the scene by reference for the whole test, and the node and graph below are
  // used only while it lives.
  eRefPtr<eScene> scene{new eScene};
  eBezierSplineNode* node = new eBezierSplineNode("spline_wagonik", scene.get());
  eRailGraph graph;
  std::string buildLog;

  // The main line goes in first and so is sub-spline 0, the branch sub-spline 1; the segment
  // numbers the tests expect rest on that order. The build cuts the main line at x = 4000 into
  // segment 0 (time 0 to 0.5) and segment 2 (0.5 to 1), with the branch as segment 1. Cursor times
  // run over the whole sub-spline, not over the segment.
  void SetUp() override {
    // The build gets nothing but a name, so the scene that holds the node has to be the current
    // one first.
    eScene::setCurrent(scene.get());
    addTrackPath(node, straightLine(9, 1000));
    addTrackPath(node, {{4000, 0, 0}, {5000, 400, 0}, {6000, 1400, 0}, {6600, 3000, 0}});
    CaptureStdout();
    graph.build("spline_wagonik");
    buildLog = GetCapturedStdout();
  }
  void TearDown() override { eScene::setCurrent(nullptr); }

  // The buffer belongs to the caller of open_memstream, and text and size are settled only once
  // the stream is flushed or closed. Hence the close before the string is made, and the free after
  // it.
  std::string printed() {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    graph.printGraph(out);
    fclose(out);
    std::string s(text, size);
    free(text);
    return s;
  }
};

TEST_F(BranchedTrack, TheBranchCutsTheMainLineAndPrintsAsTheGoldenGraph) {
  // The two messages count knots differently: the connection says 5, counting from one, the cut
  // says 4, counting from zero. Both mean the knot at x = 4000.
  EXPECT_THAT(buildLog, HasSubstr("spline 1 connected to 0 at knot 5 using first knot\n"));
  EXPECT_THAT(buildLog, HasSubstr("breakSeg( segId=0, knot=4, pt=(4000, 0, 0) )"));
  std::ifstream golden(RAILWAY_GOLDEN_DIR "/branchedTrack.graph");
  ASSERT_TRUE(golden.good());
  // Compared character by character, white space included, so any change to the printed layout
  // needs a new golden file.
  EXPECT_EQ(printed(), std::string(std::istreambuf_iterator<char>(golden), {}));
}

TEST_F(BranchedTrack, TheInputPicksStraightOnOrTheBranch) {
  // From x = 3000 the junction is 1000 ahead, so 500 of the 1500 is left to travel behind it. An
  // input of 1 finds no branch on that side and goes straight on like 0.
  struct Case {
    int input;
    int segment;
    int spline;
  } cases[] = {{0, 2, 0}, {1, 2, 0}, {-1, 1, 1}};
  for (const Case& c : cases) {
    eRailCursor cursor{0, 0.375f, 1};  // x = 3000
    graph.solve(cursor, 1500, c.input);
    EXPECT_EQ(cursor.segId, c.segment) << c.input;
    EXPECT_EQ(graph.segments[cursor.segId].spl, c.spline) << c.input;
    const ePoint3 p = graph.getPoint(cursor);
    // On the main line the cart ends 1500 away, at x = 4500. The branch bends off, so there the
    // straight distance is somewhat shorter than the way travelled.
    EXPECT_NEAR(p.distance(ePoint3{3000, 0, 0}), c.spline == 0 ? 1500 : 1400, 120) << c.input;
  }
}

TEST_F(BranchedTrack, BackingOffTheBranchRunsOntoTheMainLine) {
  // The branch is about 4200 long, so time 0.1 is some 420 from the junction; the other 580 of the
  // 1000 lead backwards along segment 0, to x of roughly 3400.
  eRailCursor cursor{1, 0.1f, 1};
  graph.solve(cursor, -1000, 0);
  EXPECT_EQ(cursor.segId, 0);
  EXPECT_LT(graph.getPoint(cursor).x, 4000) << "the rest of the way runs back along the main line";
  EXPECT_EQ(cursor.sign, 1);
  EXPECT_GT(graph.getTangent(cursor).x, 0) << "facing the way the branch pointed";
}

TEST_F(BranchedTrack, AnEndOfTrackStopsTravelAndAZeroStepChangesNothing) {
  // Time 0.98 is x = 7840, only 160 short of the end. A step that can't be finished leaves the
  // cursor where it was; it isn't moved up to the end.
  eRailCursor cursor{2, 0.98f, 1};
  const eRailCursor before = cursor;
  graph.solve(cursor, 5000, 0);
  EXPECT_EQ(cursor.segId, before.segId);
  EXPECT_FLOAT_EQ(cursor.time, before.time);
  graph.solve(cursor, 0, 0);
  EXPECT_FLOAT_EQ(cursor.time, before.time);
}

TEST_F(BranchedTrack, ALongMoveRunsInSolveStepsOfAtMost250) {
  graph.reset(0.05f);
  eRailCursor manual = graph.cursor;
  // From 0.05 (x = 400) a move of 600 splits into three equal steps of 200, not 250, 250 and 100.
  // Note the order of arguments: solve takes the distance before the input, move the input before
  // the distance.
  for (int i = 0; i < 3; ++i) graph.solve(manual, 200, 0);
  graph.move(0, 600);
  EXPECT_EQ(graph.cursor.segId, manual.segId);
  EXPECT_FLOAT_EQ(graph.cursor.time, manual.time);
  EXPECT_NEAR(graph.getPoint().x, 1000, 2);
  const ePoint3 d = graph.getDirection();
  // The direction is the difference of two points and isn't normalized, so on a straight track its
  // length is twice lookAhead.
  EXPECT_NEAR(d.x, 2 * graph.lookAhead, 1) << "from lookAhead behind to lookAhead ahead";
}

TEST(RailGraph, AClosedLoopWrapsBothWays) {
  eRefPtr<eScene> scene{new eScene};
  eScene::setCurrent(scene.get());
  auto* node = new eBezierSplineNode("loop", scene.get());
  addTrackPath(node, circle({0, 0, 0}, 1000, 8));
  eRailGraph graph;
  CaptureStdout();
  graph.build("loop");
  GetCapturedStdout();
  // The loop is one segment, number 0, joined to itself: leaving by its start enters it at its
  // end, and leaving by its end enters it at its start.
  EXPECT_EQ(graph.segments[0].bgn.ways[eRailGraph::STRAIGHT], eRailGraph::ENTER_AT_END);
  EXPECT_EQ(graph.segments[0].end.ways[eRailGraph::STRAIGHT], 0);
  // A turn is about 6280 long, so 1000 is roughly 0.16 of it: 0.95 wraps forwards to about 0.11,
  // and 0.05 wraps backwards to about 0.89. The sign stays 1 both ways, as the cart never turns
  // round.
  graph.reset(0.95f);
  graph.move(0, 1000);
  EXPECT_EQ(graph.cursor.sign, 1);
  EXPECT_GT(graph.getTime(), 0.05f);
  EXPECT_LT(graph.getTime(), 0.25f);
  graph.reset(0.05f);
  graph.move(0, -1000);
  EXPECT_EQ(graph.cursor.sign, 1);
  EXPECT_GT(graph.getTime(), 0.75f);
  EXPECT_LT(graph.getTime(), 0.95f);
  eScene::setCurrent(nullptr);
}

TEST(RailGraph, TenCrossingsInOneSolveBreakOffWithTheMessage) {
  eRefPtr<eScene> scene{new eScene};
  eScene::setCurrent(scene.get());
  auto* node = new eBezierSplineNode("comb", scene.get());
  // A short main line cut every 10 units by the branches that leave it.
  addTrackPath(node, straightLine(14, 10));
  // The branches start 10 apart, more than the weld distance, so each cuts the main line at a knot
  // of its own.
  for (int k = 1; k <= 12; ++k)
    addTrackPath(node, {{10.0f * float(k), 0, 0}, {10.0f * float(k) + 500, 300, 0}, {10.0f * float(k) + 900, 900, 0}});
  eRailGraph graph;
  CaptureStdout();
  graph.build("comb");
  graph.reset(0.01f);
  // Time 0.01 of 130 is x = 1.3, so 120 further on lie all twelve junctions, x = 10 to 120, more
  // than the ten crossings one solve makes.
  graph.solve(graph.cursor, 120, 0);
  EXPECT_THAT(GetCapturedStdout(), HasSubstr("eRailGraph::solve: too many iterations. BROKEN... (d="));
  EXPECT_EQ(graph.segments[graph.cursor.segId].spl, 0);
  EXPECT_FLOAT_EQ(graph.cursor.time, graph.segments[graph.cursor.segId].bgn.time)
      << "left at the start of the segment just entered";
  eScene::setCurrent(nullptr);
}

TEST(RailGraph, KnotsWithinFiveUnitsAreWelded) {
  struct Case {
    // The gap is applied on x and on y, so 4 leaves the knots about 5.7 apart in a straight line
    // and they still weld.
    float gap;
    bool welded;
  } cases[] = {{4, true}, {5.5f, false}};
  for (const Case& c : cases) {
    eRefPtr<eScene> scene{new eScene};
    eScene::setCurrent(scene.get());
    auto* node = new eBezierSplineNode("spline_wagonik", scene.get());
    addTrackPath(node, straightLine(5, 1000));
    addTrackPath(node, {{2000 + c.gap, c.gap, 0}, {3000, 1000, 0}, {3500, 2500, 0}});
    eRailGraph graph;
    CaptureStdout();
    graph.build("spline_wagonik");
    GetCapturedStdout();
    const ePoint3 a = node->splines()[0]->knots[2].position, b = node->splines()[1]->knots[0].position;
    // Welding changes the node's own knots until the two positions are exactly equal. A welded
    // branch cuts the main line, which gives three segments; otherwise the two sub-splines stay
    // one segment each.
    EXPECT_EQ(a == b, c.welded) << c.gap;
    EXPECT_EQ(graph.segments.count(), c.welded ? 3 : 2) << c.gap;
    eScene::setCurrent(nullptr);
  }
}

TEST(RailGraph, TheBuildFailsWithTheSplineNamed) {
  eRefPtr<eScene> scene{new eScene};
  eScene::setCurrent(scene.get());
  new eBezierSplineNode("empty", scene.get());
  eRailGraph missing, empty;
  EXPECT_EQ(fatalMessageOf([&] { missing.build("spline_wagonik"); }), "Spline 'spline_wagonik' not found.");
  CaptureStdout();
  EXPECT_EQ(fatalMessageOf([&] { empty.build("empty"); }), "Spline 'empty' has no subsplines (is empty).");
  GetCapturedStdout();
  eScene::setCurrent(nullptr);
}

TEST(RailGraph, MoreThan64SegmentsIsFatalAtTheBuild) {
  eRefPtr<eScene> scene{new eScene};
  eScene::setCurrent(scene.get());
  auto* node = new eBezierSplineNode("many", scene.get());
  // The loop includes the limit itself, which makes 65 lines. They lie 100 apart and never meet,
  // so each is one segment and the count is just one over.
  for (int i = 0; i <= eRailGraph::MAX_RAIL_SEGMENTS; ++i) addTrackPath(node, straightLine(2, 100, float(i) * 100));
  eRailGraph graph;
  CaptureStdout();
  const std::string message = fatalMessageOf([&] { graph.build("many"); });
  GetCapturedStdout();
  EXPECT_EQ(message, "Spline 'many' needs more than 64 track segments (MAX_RAIL_SEGMENTS).");
  eScene::setCurrent(nullptr);
}
}  // namespace
