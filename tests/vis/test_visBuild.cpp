// The visibility build on hull fixtures: cells, portals, their records and limits, exclusions, and the portal walk
// of a view from inside a room.
#include <gtest/gtest.h>

#include <string>

#include "core/FatalMessage.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Environment.h"
#include "engine/vis/PortalVisibility.h"
#include "engine/vis/VisMesh.h"
#include "engine/vis/buildVis3.h"
#include "vis/VisFixtures.h"

namespace {
using namespace visfix;

// Two rooms, A (x -600..0) and B (x 0..600), joined by a square hole in the wall x = 0.
struct TwoRooms : testing::Test {
  // Must stay above the scene pointer: members are initialised in declaration order, and the next
  // one reads its value out of this one.
  CurrentScene current;
  eScene* scene = current.scene.get();
  std::string out;

  // Lays two rooms from x = -ROOM so that their shared wall falls at x = 0, then keeps what the
  // build prints in out. Call it before reading any record, as the build fills them.
  void build() {
    Hull h;
    h.rooms(-ROOM, 2);
    scene->attachChild(h.mesh("visibility_hull"));
    testing::internal::CaptureStdout();
    buildVis3_buildGraph();
    out = testing::internal::GetCapturedStdout();
  }
};

TEST_F(TwoRooms, CompileToTwoCellsAndOnePortalWithTheStatisticsLines) {
  build();
  EXPECT_NE(out.find("buildVis3: cell-portal-graph: 2 cells, 1 portals ("), std::string::npos) << out;
  EXPECT_NE(out.find("buildVis3: source: "), std::string::npos) << out;
  EXPECT_NE(out.find("tris."), std::string::npos) << out;
  EXPECT_NE(out.find("buildVis3_buildGraph: "), std::string::npos) << out;
  ASSERT_EQ(scene->visGroupRecords().count(), 2);
  ASSERT_EQ(scene->visNodeRecords().count(), 1);
  EXPECT_EQ(scene->childCount(), 0) << "the hull leaves the scene";
  const eVisNode& portal = scene->visNodeRecords()[0];
  EXPECT_NE(portal.first, portal.second);
  for (const ePoint3& c : portal.corners) EXPECT_FLOAT_EQ(c.x, 0);
  EXPECT_FLOAT_EQ(portal.centre().z, (HOLE_BOTTOM + HOLE_TOP) / 2);
  const eVisGroup& a = scene->visGroupRecords()[portal.first];
  EXPECT_EQ(a.members.count(), 1);
  // One plane for each side of the box: floor, ceiling and four walls. The wall with the hole
  // still gives one plane.
  EXPECT_EQ(a.volumes.volumes[0].planes.count(), 6);
  // Which room becomes cell 0 is left open. The two masks must fill bits 0 and 1 between them (3),
  // and the next check says they share none, as with 1 and 2.
  EXPECT_EQ(cellsContainingPoint(scene, {-300, 0, 100}) | cellsContainingPoint(scene, {300, 0, 100}), 3u);
  EXPECT_EQ(cellsContainingPoint(scene, {-300, 0, 100}) & cellsContainingPoint(scene, {300, 0, 100}), 0u);
  EXPECT_EQ(cellsContainingPoint(scene, {0, 0, 1000}), 0u);
  // A radius of -1 means no marker was set, since both rooms are convex boxes.
  EXPECT_FLOAT_EQ(scene->nonConvexMarker().radius, -1);
}

TEST_F(TwoRooms, TheObserversRoomAloneLookingAwayAndBothThroughTheHole) {
  build();
  const uint32_t roomA = cellsContainingPoint(scene, {-400, 0, 150});
  ASSERT_NE(roomA, 0u);
  struct Case {
    const char* what;
    ePoint3 eye;
    ePoint3 direction;
    uint32_t mask;
  };
  // The eye stands 400 from the wall x = 0, level with the middle of the hole, so a view along +x
  // goes straight through it. At z = 1000 the eye is above the ceiling and in no cell, and the
  // walk then answers ALL_CELLS.
  const Case cases[] = {
      {"away from the hole", {-400, 0, 150}, {-1, 0, 0}, roomA},
      {"along the wall", {-400, 0, 150}, {0, 1, 0}, roomA},
      {"through the hole", {-400, 0, 150}, {1, 0, 0}, 3},
      {"outside every cell", {-400, 0, 1000}, {1, 0, 0}, ALL_CELLS},
  };
  for (const Case& c : cases) EXPECT_EQ(walkVisibleCells(scene, lookingAlong(c.eye, c.direction)), c.mask) << c.what;
}

TEST_F(TwoRooms, ADisabledPortalOrOneExcludedOnThePathIsNotPassed) {
  build();
  const eVisView through = lookingAlong({-400, 0, 150}, {1, 0, 0});
  // A reference into the scene's own records, so a change of flags reaches the next walk without
  // another build.
  eVisNode& portal = scene->visNodeRecords()[0];
  portal.flags = 0;
  EXPECT_NE(walkVisibleCells(scene, through), 3u);
  portal.flags = 1;
  EXPECT_EQ(walkVisibleCells(scene, through), 3u);
}

TEST_F(TwoRooms, TheWalkRecordsWhatTheDevelopersViewsAskForAndNothingElse) {
  build();
  const eVisView through = lookingAlong({-400, 0, 150}, {1, 0, 0});
  // The feature mask outlives this test, so its value is kept here and put back at the end.
  const uint32_t saved = renderFeatureMask;
  renderFeatureMask &= ~(RENDER_FEATURE_VIS_2D_VIEW | RENDER_FEATURE_VIS_2D_PORTAL);
  walkVisibleCells(scene, through);
  EXPECT_TRUE(visWalkRecord.polygons.empty() && visWalkRecord.rectangles.empty() && visWalkRecord.entries.empty());

  renderFeatureMask |= RENDER_FEATURE_VIS_2D_VIEW | RENDER_FEATURE_VIS_2D_PORTAL;
  walkVisibleCells(scene, through);
  const uint32_t roomB = cellsContainingPoint(scene, {300, 0, 100});
  // The observer's own room is not entered through a portal, so the one entry is for room B. The
  // entry holds a cell index, hence the shift before it is compared with a mask.
  ASSERT_EQ(visWalkRecord.entries.size(), 1u);
  EXPECT_EQ(1u << visWalkRecord.entries[0].cell, roomB);
  EXPECT_EQ(visWalkRecord.entries[0].portal, 0);
  ASSERT_FALSE(visWalkRecord.rectangles.empty());
  ASSERT_GE(visWalkRecord.polygons.size(), visWalkRecord.rectangles.size());
  EXPECT_EQ(visWalkRecord.polygons[0].size(), 4u) << "the hole, wholly in view";
  const eBox2& r = visWalkRecord.rectangles[0];
  for (const ePoint2& p : visWalkRecord.polygons[0]) {
    EXPECT_GE(p.x, r.minX);
    EXPECT_LE(p.x, r.maxX);
  }

  // The recording bits are still set here, so the lists are empty because the walk cleared them
  // and passed no portal.
  walkVisibleCells(scene, lookingAlong({-400, 0, 150}, {-1, 0, 0}));
  EXPECT_TRUE(visWalkRecord.entries.empty()) << "each walk starts its lists afresh";
  EXPECT_TRUE(visWalkRecord.rectangles.empty());
  renderFeatureMask = saved;
}

TEST(VisBuild, ABoxGivesOneCellFromItsInnerSidesAndAnOpenWallNone) {
  CurrentScene current;
  Hull box;
  box.rooms(0, 1);
  current.scene->attachChild(box.mesh("visibility"));
  testing::internal::CaptureStdout();
  buildVis3_buildGraph();
  const std::string out = testing::internal::GetCapturedStdout();
  // A box has 12 edges and 6 sides. The diagonals that cut its sides into triangles are not
  // counted.
  EXPECT_NE(out.find("1 cells, 0 portals (12 cell-edges, 6 cell-surfs)"), std::string::npos) << out;

  CurrentScene second;
  Hull wall;
  wall.quad({0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}, {0, 1, 0});
  second.scene->attachChild(wall.mesh("visibility"));
  testing::internal::CaptureStdout();
  buildVis3_buildGraph();
  const std::string wallOut = testing::internal::GetCapturedStdout();
  // The printed count includes the traced portal, although the scene ends up with no record of it.
  EXPECT_NE(wallOut.find(": 0 cells, 1 portals"), std::string::npos) << "its border traces as an opening\n" << wallOut;
  EXPECT_EQ(second.scene->visNodeRecords().count(), 0) << "a portal without a cell on each side is dropped";
}

TEST(VisBuild, RedTrianglesBecomeTheOccluderAndAnExcludeMeshJoinsPortals) {
  CurrentScene current;
  Hull h;
  h.rooms(0, 3);
  // A red triangle standing in the middle room across the line between the two holes' centres.
  h.colour = {1, 0, 0, 1};
  // The line between the hole centres crosses x = 900 at y = 0, z = 150. There the triangle
  // reaches about 104 to either side (200 * 140 / 270), so it blocks the line.
  h.triangle({900, -200, 20}, {900, 200, 20}, {900, 0, 290});
  current.scene->attachChild(h.mesh("visibility", true));
  testing::internal::CaptureStdout();
  buildVis3_buildGraph();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("3 cells, 2 portals"), std::string::npos) << out;
  ASSERT_EQ(current.scene->visNodeRecords().count(), 2);
  // A mask has one bit per portal index: portal 0 excludes portal 1 (bit 1, value 2), and portal 1
  // excludes portal 0 (bit 0, value 1).
  EXPECT_EQ(current.scene->visNodeRecords()[0].mask, 2u);
  EXPECT_EQ(current.scene->visNodeRecords()[1].mask, 1u);
  // The lists count points, not shapes: one triangle has 3 corners, and its 3 sides have 6 ends.
  EXPECT_EQ(current.scene->occluderTriangles().count(), 3);
  EXPECT_EQ(current.scene->occluderLines().count(), 6);

  CurrentScene second;
  // No red triangle this time, so the same masks can come only from the exclude mesh.
  Hull rooms;
  rooms.rooms(0, 3);
  second.scene->attachChild(rooms.mesh("visibility"));
  // One edge joins the two holes; the other two end near the same hole and set nothing more.
  Hull exclude;
  exclude.triangle({600, 0, 150}, {1200, 0, 150}, {1200, 0, 160});
  second.scene->attachChild(exclude.mesh("visibility.exclude"));
  testing::internal::CaptureStdout();
  buildVis3_buildGraph();
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(second.scene->visNodeRecords().count(), 2);
  EXPECT_EQ(second.scene->visNodeRecords()[0].mask, 2u);
  EXPECT_EQ(second.scene->visNodeRecords()[1].mask, 1u);
  EXPECT_EQ(nearestPortal(second.scene.get(), {1190, 10, 100}), 1);
}

TEST(VisBuild, ThirtyOneCellsAndSixtyFourPortalsAreTheLimits) {
  struct Case {
    int cells;
    int portals;
    std::string fault;
  };
  // Each failing case breaks one limit and stays within the other, so the message shows which
  // check fired. The text is compared whole, with the offending count in it.
  const Case cases[] = {
      {31, 64, "<no error>"},
      {32, 0,
       "Nie można zbudować listy widoczności,\nponieważ scena jest podzielona aż na 32 STREF.\nDopuszczalne maksimum to "
       "31 STREF."},
      {2, 65,
       "Nie można zbudować listy widoczności,\nponieważ scena używa aż 65 PORTALI.\nDopuszczalne maksimum to 64 PORTALI."},
  };
  for (const Case& c : cases) {
    CurrentScene current;
    eVisBuild build;
    eVisMesh mesh;
    mesh.positions = new e3fXArray(4);
    // A hand-made graph in place of a traced hull, so the counts can be set exactly. Every portal
    // lies on face 0, which maps to this wall between cells 0 and 1.
    eVisBuild::Surface wall;
    wall.cell[0] = 0, wall.cell[1] = 1;
    build.surfaces.append(wall);
    build.faceSurface.append(0);
    for (int i = 0; i < c.cells; ++i) {
      eArray<eVisBuild::Member> members;
      members.append(eVisBuild::Member{0, i % 2});
      build.cells.append(members);
    }
    for (int i = 0; i < c.portals; ++i) {
      eVisBuild::Portal portal;
      for (uint16_t v : {0, 1, 2, 3}) portal.vertices.append(v);
      portal.faces.append(0);
      build.portals.append(portal);
    }
    EXPECT_EQ(fatalMessageOf([&] { build.writeCellsAndPortals(current.scene.get(), mesh); }), c.fault) << c.cells;
  }
}

TEST(VisBuild, ClippingASquareByAPlane) {
  struct Case {
    ePoint4 plane;
    int count;
    int cut;
  };
  // A point is inside when x * plane.x + y * plane.y + plane.w >= 0. In the last case only (1, 1)
  // passes, with 0.5, and the cuts fall at (0.5, 1) and (1, 0.5), giving three vertices.
  const Case cases[] = {
      {{1, 0, 0, 0}, 4, 2},    // two corners on each side: two new vertices
      {{1, 0, 0, -5}, 0, 0},   // wholly behind
      {{1, 0, 0, 1}, 4, 0},    // corners on the plane count as inside
      {{1, 1, 0, -1.5f}, 3, 2}, // one corner inside
  };
  for (const Case& c : cases) {
    eClipPolygon p;
    const float xs[4] = {-1, 1, 1, -1}, ys[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) p.v[eClipPolygon::PORTAL_FIRST_SLOT + i] = {xs[i], ys[i], 0, 0};
    p.count = 4;
    // New vertices are tagged with 0x10 while the square's corners carry 0, so counting the tag
    // counts the cuts.
    clipPolygonByPlane(p, c.plane, 0x10);
    EXPECT_EQ(p.count, c.count) << c.plane.w;
    int cut = 0;
    for (int i = p.first; i < p.first + p.count; ++i) cut += p.v[i].flags == 0x10;
    EXPECT_EQ(cut, c.cut) << c.plane.w;
  }
}
}  // namespace
