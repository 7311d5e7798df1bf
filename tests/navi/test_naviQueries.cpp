// Point location, passages and routes on generated meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "NaviTestLevel.h"
#include "core/lang/Message.h"
#include "engine/scene/Node.h"

namespace {
// Runs f and returns what it printed. Only one capture can be active at a time, so f must not call
// anything that captures by itself, such as NaviTestLevel::generate.
std::string captured(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}
}  // namespace

TEST(NaviQueries, CloseMeansNearAboveTheTriangleByKindAndWithinTheHorizontalLimit) {
  // The heights put the strict limit for normal ground between 15 and 20 and the relaxed one
  // between 20 and 95, while water accepts even 500. Sideways the limit is near 400: from the
  // boundary at y = 100, y = -299 is 399 away and close, y = -300.5 is 400.5 away and not. Relaxed
  // does not lift that limit.
  const struct {
    uint8_t kind;
    ePoint3 query;
    bool relaxed;
    bool close;
  } cases[] = {
      {NAVI_KIND_NORMAL, {500, 500, 15}, false, true},
      {NAVI_KIND_NORMAL, {500, 500, 20}, false, false},
      {NAVI_KIND_NORMAL, {500, 500, 20}, true, true},
      {NAVI_KIND_NORMAL, {500, 500, 95}, true, false},
      {NAVI_KIND_WATER, {500, 500, 20}, false, true},
      {NAVI_KIND_WATER, {500, 500, 500}, false, true},
      // The square shrinks 100 from each edge: its bottom boundary runs at y = 100.
      {NAVI_KIND_NORMAL, {500, -299, 0}, false, true},
      {NAVI_KIND_NORMAL, {500, -300.5f, 0}, false, false},
      {NAVI_KIND_NORMAL, {500, -2000, 0}, true, false},
  };
  for (const auto& c : cases) {
    NaviTestLevel level;
    level.addGrid("naviMesh_square", 1, 1000, {}, c.kind);
    level.generate();
    // A copy, because the query takes the point by reference and may move it.
    ePoint3 p = c.query;
    // Starts as the opposite of the expected answer, so a query that never sets the flag fails.
    bool close = !c.close;
    const NaviMoveResult r = theNaviWorld().findNaviPosition(p, c.relaxed, close);
    ASSERT_NE(r.mesh, nullptr) << c.query.y;
    EXPECT_EQ(close, c.close) << int(c.kind) << " at " << c.query.x << ", " << c.query.y << ", " << c.query.z;
  }
  // A world without meshes gives a null mesh and must still clear the flag, which is why it starts
  // as true.
  NaviTestLevel empty;
  ePoint3 p{0, 0, 0};
  bool close = true;
  EXPECT_EQ(theNaviWorld().findNaviPosition(p, true, close).mesh, nullptr);
  EXPECT_FALSE(close);
}

TEST(NaviQueries, PointsOnTheMeshDropOntoItAndPointsBesideItMoveInsideTheBoundary) {
  NaviTestLevel level;
  level.addGrid("naviMesh_square", 1, 1000);
  level.generate();
  const eNaviMesh& mesh = *theNaviWorld().meshes[0];
  // The 90-degree corners move 100 into the mesh along both edge normals.
  for (int32_t v = 0; v < mesh.pa->count(); ++v) {
    const ePoint3 p = mesh.vertex(v);
    // The distance to the nearer side: a corner at x = 900 gives min(900, 100) = 100, just as one
    // at x = 100 does.
    EXPECT_NEAR(std::min(p.x, 1000 - p.x), 100, 1e-3f);
    EXPECT_NEAR(std::min(p.y, 1000 - p.y), 100, 1e-3f);
  }
  // A point over the mesh only changes its height; x stays as it was.
  ePoint3 above{400, 300, 50};
  EXPECT_NE(theNaviWorld().moveToBoundary(above, 1, false).mesh, nullptr);
  EXPECT_FLOAT_EQ(above.z, 0);
  EXPECT_FLOAT_EQ(above.x, 400);
  // Beside the mesh: onto the top boundary (y = 900) straight below, then half a unit towards its triangle's centre.
  ePoint3 beside{500, 1150, 0};
  EXPECT_NE(theNaviWorld().moveToBoundary(beside, 1, false).mesh, nullptr);
  EXPECT_NEAR(beside.distance(ePoint3{500, 900, 0}), 0.5f, 1e-4f);
  EXPECT_LT(beside.y, 900);
  // The same rule with the last argument true: the nearest boundary is the right one at x = 900,
  // and the point ends half a unit inside it.
  ePoint3 segment{1200, 500, 0};
  theNaviWorld().moveToBoundary(segment, 1, true);
  EXPECT_NEAR(segment.distance(ePoint3{900, 500, 0}), 0.5f, 1e-4f);
  EXPECT_LT(segment.x, 900);

  // The point lies on the mesh, so nothing but the mask can keep it from being found.
  theNaviWorld().meshes[0]->bitMask = 0;
  ePoint3 hidden{400, 300, 0};
  EXPECT_EQ(theNaviWorld().moveToBoundary(hidden, 1, false).mesh, nullptr) << "a mesh of mask 0 takes no part";
}

TEST(NaviQueries, AMeshsOwnBoundaryMoveFallsBackToTheLinearSearchOutsideItsTree) {
  NaviTestLevel level;
  level.addGrid("naviMesh_square", 1, 1000);
  level.generate();
  const eNaviMesh& mesh = *theNaviWorld().meshes[0];
  ePoint3 above{400, 300, 50};
  // The mesh's own version returns a triangle index instead of a result with a mesh; a value of 0
  // or more means that one was found.
  EXPECT_GE(mesh.moveToBoundary(above, 1, false), 0);
  EXPECT_FLOAT_EQ(above.z, 0);
  EXPECT_FLOAT_EQ(above.x, 400);
  // Far outside the tree's range the linear search still finds the nearest boundary, told once in the run.
  for (int round = 0; round < 2; ++round) {
    ePoint3 far{500, 50000, 0};
    testing::internal::CaptureStdout();
    const int32_t tri = mesh.moveToBoundary(far, 1, false);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_GE(tri, 0);
    EXPECT_LT(far.y, 900);
    // Round 0 must print the message at the very start and round 1 not at all. As it comes once
    // per process, an earlier test that took this path would make round 0 fail.
    EXPECT_EQ(out.find("E_ONCE: NM::moveToBoundary(): point outside tree - using linear version (in @ (500, 50000, 0))."),
              round == 0 ? 0u : std::string::npos)
        << out;
  }
}

TEST(NaviQueries, PassageMasksFollowTheForcedTableAfterARestart) {
  NaviTestLevel level;
  eNaviWorld& world = theNaviWorld();
  world._numNaviTables = 1;
  world.restart();
  EXPECT_EQ(world.tableIndex(1, world.moveToBoundaryBits), 0) << "one table: every mask is 0";
  world._numNaviTables = 8;
  // Eight tables leave three mask bits, so the index runs from 0 to 7.
  EXPECT_EQ(world.tableIndex(1, world.moveToBoundaryBits), 7);
  std::string out = captured([&] { world.setPassage(0, true); });
  // The forced table goes from -1, meaning none, to just bit 0 and not to -1 with a bit added, so
  // the value is 1.
  EXPECT_EQ(out, "theNaviWorld.setPassage(0, 1), _currentNaviTable=1\n");
  EXPECT_EQ(world.tableIndex(1, world.moveToBoundaryBits), 1);
  out = captured([&] { world.setPassage(3, true); });
  // Bit 3 joins bit 0: 1 + 8 = 9. Eight tables cover the passages 0 to 2 only, hence the second
  // line.
  EXPECT_EQ(out, "theNaviWorld.setPassage(3, 1), _currentNaviTable=9\n"
                 "setPassage: idx out of range (idx = 3, _numNaviTables = 8).\n");
  EXPECT_EQ(world._currentNaviTable, 9) << "the bit is set all the same";
  // 9 & 7 = 1, and the forced table wins over the arguments, which are both 0 here.
  EXPECT_EQ(world.tableIndex(0, 0), 1) << "masked back into the table range";
  EXPECT_TRUE(world.isPassageOpen(3));
  // A restart drops the forced table and brings back the default bits, so passage settings do not
  // outlive it.
  world.restart();
  EXPECT_EQ(world._currentNaviTable, -1);
  EXPECT_EQ(world.moveToBoundaryBits, eNaviWorld::DEFAULT_MOVE_TO_BOUNDARY_BITS);
}

TEST(NaviQueries, TheTableCountFollowsThePassageKinds) {
  // The count doubles with each passage kind and follows the highest one present: a level with
  // kind C but neither SLIM nor B still needs 8 tables.
  const struct {
    uint8_t kind;
    int32_t tables;
  } cases[] = {{NAVI_KIND_NORMAL, 1}, {NAVI_KIND_FAT, 1}, {NAVI_KIND_SLIM, 2}, {NAVI_KIND_B, 4}, {NAVI_KIND_C, 8}};
  for (const auto& c : cases) {
    NaviTestLevel level;
    level.addGrid("naviMesh_a", 1, 1000);
    // Placed 5000 higher, so the two grids stay separate meshes.
    level.addGrid("naviMesh_b", 1, 1000, {}, c.kind, 5000);
    level.generate();
    EXPECT_EQ(theNaviWorld()._numNaviTables, c.tables) << int(c.kind);
    EXPECT_NE(level.output.find(", " + std::to_string(c.tables) + "x nt"), std::string::npos) << level.output;
    EXPECT_EQ(theNaviWorld().getNumMeshes(), 2);
  }
}

TEST(NaviQueries, RoutesGoAroundHolesAndStopAtClosedPassages) {
  NaviTestLevel level;
  // 5 x 5 cells of 200 with the middle one left out.
  level.addGrid("naviMesh_ring", 5, 200, {12});
  level.generate();
  eNaviWorld& world = theNaviWorld();
  ASSERT_EQ(world.getNumMeshes(), 1);
  // Both points lie at y = 500, on opposite sides of the hole. Cell 12 is column 2, row 2 and
  // spans 400 to 600; shrinking the mesh by 100 widens the hole to 300 to 700.
  const ePoint3 start{150, 500, 0}, goal{850, 500, 0};
  EXPECT_TRUE(world.isPathPossible(start, goal, 1));
  NaviWaypoint w;
  // True means that w is a stop on the way. False means that there is none: w is then the goal, or
  // the start if no route exists, so false alone does not tell whether the goal can be reached.
  EXPECT_TRUE(world.findNextWaypoint(start, goal, 1, w)) << "the hole blocks the straight way";
  EXPECT_EQ(w.linkKind, 0);
  EXPECT_FALSE(world.findNextWaypoint(start, ePoint3{160, 510, 0}, 1, w)) << "same triangle: the goal itself";
  EXPECT_NEAR(w.point.x, 160, 1e-3f);

  // Following the waypoints reaches the goal.
  ePoint3 at = start;
  int steps = 0;
  // Ends when the call returns false with the goal in w; the step limit keeps a route that circles
  // from hanging the test.
  while (world.findNextWaypoint(at, goal, 1, w) && steps < 10) {
    EXPECT_FALSE(w.point.x > 300 && w.point.x < 700 && w.point.y > 300 && w.point.y < 700)
        << "a waypoint in the shrunk hole: " << w.point.x << ", " << w.point.y;
    at = w.point;
    ++steps;
  }
  EXPECT_LT(steps, 10);
  EXPECT_NEAR(w.point.x, 850, 1e-3f);

  // Building this level empties the shared world, so the ring's mesh is gone from here on, while
  // the reference to the world stays valid.
  NaviTestLevel passage;
  // Three squares in a row that share their edges at x = 400 and x = 800, so the gate is the only
  // way from left to right.
  passage.addGrid("naviMesh_left", 1, 400);
  passage.addSource("naviMesh_gate", {{400, 0, 0}, {800, 0, 0}, {800, 400, 0}, {400, 400, 0}}, {{0, 1, 2}, {0, 2, 3}},
                    NAVI_KIND_SLIM);
  passage.addSource("naviMesh_right", {{800, 0, 0}, {1200, 0, 0}, {1200, 400, 0}, {800, 400, 0}},
                    {{0, 1, 2}, {0, 2, 3}});
  passage.generate();
  ASSERT_EQ(world.getNumMeshes(), 1) << "the passage joins the sources into one element";
  EXPECT_TRUE(world.meshes[0]->name().equals("naviMesh_left + naviMesh_gate + naviMesh_right"));
  EXPECT_EQ(world._numNaviTables, 2);
  const ePoint3 left{200, 200, 0}, right{1000, 200, 0};
  // Captured only to keep the log line out of the test's output.
  captured([&] { world.setPassage(0, false); });
  EXPECT_FALSE(world.isPathPossible(left, right, 1));
  EXPECT_FALSE(world.findNextWaypoint(left, right, 1, w));
  EXPECT_NEAR(w.point.x, 200, 1e-3f) << "no route: the start";
  // The goal lies inside the gate itself, so closing a passage blocks its own ground as well as
  // the way through.
  EXPECT_TRUE(world.isPathPossible(right, ePoint3{600, 200, 0}, 1) == false) << "a closed passage cannot be entered";
  captured([&] { world.setPassage(0, true); });
  EXPECT_TRUE(world.isPathPossible(left, right, 1));
  EXPECT_FALSE(world.findNextWaypoint(left, right, 1, w)) << "a straight corridor: the goal";
  EXPECT_NEAR(w.point.x, 1000, 1e-3f);
}

TEST(NaviQueries, TheDeveloperRoutinesPlacePointsAndFollowRoutesBetweenThem) {
  NaviTestLevel level;
  level.addGrid("naviMesh_ring", 5, 200, {12});
  level.generate();
  eNaviWorld& world = theNaviWorld();
  // A result below the step limit counts as a route that arrived.
  EXPECT_LT(world.testPtToPtPathFindingOpt({150, 500, 0}, {850, 500, 0}, 1), eNaviWorld::TEST_PATH_STEPS);
  eNaviPoint* point = eNaviWorld::addNaviPoint("NaviPoint01", {850, 500, 40});
  ASSERT_NE(point, nullptr);
  EXPECT_TRUE(point->hasFlags(eNaviPoint::NAVI_POINT_FLAG));
  // Outside the mesh: the bottom boundary runs at y = 100, so the point has to move 150 and a
  // little more to get inside.
  eNaviWorld::addNaviPoint("NaviPoint07", {500, -50, 0});
  EXPECT_EQ(world.testNaviPoints(), 2);
  EXPECT_FLOAT_EQ(point->world().pos.z, 0) << "dropped onto the mesh";
  const auto* moved = static_cast<eTransform*>(level.scene->findByName("NaviPoint07"));
  EXPECT_GT(moved->world().pos.y, 100) << "pulled inside the bottom boundary";
  EXPECT_TRUE(world.testPathToNaviPoint({150, 500, 0}, -1, {0, 0, 0}));
  // The A and B points with the same number form a pair, and the call below reports one such pair.
  eNaviWorld::addNaviPoint("pathPointA01", {150, 500, 0});
  eNaviWorld::addNaviPoint("pathPointB01", {850, 150, 0});
  EXPECT_EQ(world.testPathPoints(-1), 1);

  // One capture takes both dumps, so the tree comes first in the text and the vertices and
  // triangles follow.
  testing::internal::CaptureStdout();
  world.meshes[0]->printTree();
  world.dumpMeshes();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("  0]  + node[1: L=", 0), 0u) << out.substr(0, 80);
  EXPECT_NE(out.find(" - leaf: "), std::string::npos);
  EXPECT_NE(out.find("pa#0   = (  100.0,  100.0,"), std::string::npos) << "the shrunk corner";
  EXPECT_NE(out.find("ta[0  ].at = "), std::string::npos);

  eNaviMesh copy;
  copy.copyTrianglesFrom(*world.meshes[0]);
  ASSERT_EQ(copy.numTris, world.meshes[0]->numTris);
  // Compares the records as raw bytes, so the copy must match in every field and not just in its
  // vertices.
  EXPECT_EQ(memcmp(copy.ta, world.meshes[0]->ta, sizeof(NaviTri) * size_t(copy.numTris)), 0);
  EXPECT_NE(copy.pa.get(), world.meshes[0]->pa.get()) << "a vertex array of its own";
  EXPECT_EQ(copy.pa->count(), world.meshes[0]->pa->count());

  // Its name has nothing to do with navigation, yet the call removes it from the current scene
  // too.
  new eTriMesh("left over", level.scene.get(), nullptr, eBox3{{0, 0, 0}, {1, 1, 1}});
  eNaviWorld::removeNodesForNavi();
  EXPECT_EQ(level.scene->findByName("left over"), nullptr);
}

// A result of 1 means that the handler took the option. "-n2" is only the beginning of "-n2c" and
// must not be accepted for it.
TEST(NaviQueries, TheDistanceCheckOptionIsTaken) {
  eRefPtr<eRefMsg> option(new eRefMsg("parseOption", new eString2(eString("-n2c"))));
  EXPECT_EQ(eNaviWorld::classHandler(nullptr, option.get()), 1);
  EXPECT_TRUE(theNaviWorld().checkDistanceToCollision);
  // The flag belongs to the shared world, so it is cleared by hand, both for the check at the end
  // and for later tests.
  theNaviWorld().checkDistanceToCollision = false;
  eRefPtr<eRefMsg> other(new eRefMsg("parseOption", new eString2(eString("-n2"))));
  EXPECT_NE(eNaviWorld::classHandler(nullptr, other.get()), 1);
  EXPECT_FALSE(theNaviWorld().checkDistanceToCollision);
}
