// The generation steps: source collection, elements and their faults, boundaries, slope corners and portals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "NaviTestLevel.h"
#include "core/FatalMessage.h"
#include "engine/scene/Transform.h"

TEST(NaviGenerate, SourcesLeaveTheSceneAndStepsReportTheirCounts) {
  NaviTestLevel level;
  eRefPtr<eTriMesh> source = level.addGrid("NAVIMESH_floor", 2, 300);
  auto* other = new eTriMesh("floor", level.scene.get(), nullptr, eBox3{{0, 0, 0}, {1, 1, 1}});
  level.generate();
  EXPECT_EQ(source->parent(), nullptr) << "navigation sources never stay in the scene";
  EXPECT_EQ(other->parent(), level.scene.get());
  EXPECT_EQ(level.output.rfind("theNaviWorld_genData:   8 t, 0 wt, 0+0+0 s+j+t, 0 xst, 0 slt, 1x nt: ", 0), 0u)
      << level.output;
  EXPECT_NE(level.output.find(" ms, 1 in, 1 nmesh(es)\n"), std::string::npos) << level.output;
}

TEST(NaviGenerate, TwoTrianglesTouchingAtOneVertexAreFatal) {
  NaviTestLevel level;
  // 3 x 3 cells without the middle and the top right one: the cells beside the missing top right one touch at
  // its corner only, and join around the missing middle.
  level.addGrid("naviMesh_ring", 3, 100, {4, 8});
  const std::string fault = fatalMessageOf([&] { level.generate(); });
  EXPECT_EQ(fault.rfind("naviMesh generation: multiple boundary edges conncected to single vertex\nev=", 0), 0u)
      << fault;
  EXPECT_NE(fault.find(", pt=(200.0,200.0,0.0)\n\n"), std::string::npos) << fault;
}

TEST(NaviGenerate, ASteepRampSplitsTheGroundIntoTwoMeshesWithWallVertices) {
  NaviTestLevel level;
  // Two flat squares at heights 0 and 300 joined by a wall 50 wide (normal z well below 0.5).
  level.addSource("naviMesh_steps",
                  {{0, 0, 0}, {400, 0, 0}, {400, 400, 0}, {0, 400, 0}, {450, 0, 300}, {450, 400, 300}, {850, 0, 300},
                   {850, 400, 300}},
                  {{0, 1, 2}, {0, 2, 3}, {1, 4, 5}, {1, 5, 2}, {4, 6, 7}, {4, 7, 5}});
  level.generate();
  eNaviWorld& world = theNaviWorld();
  ASSERT_EQ(world.getNumMeshes(), 2);
  int walls = 0;
  for (eNaviMesh* mesh : world.meshes)
    for (const eBoundary& b : mesh->boundaries) walls += b._wi >= 0;
  EXPECT_EQ(walls, 2) << "each mesh's edge along the wall knows the wall's far vertex";
  // Shrunk, the edges lie 250 apart across the wall: the climb of 300 and the drop are both within reach.
  for (eNaviMesh* mesh : world.meshes) {
    ASSERT_EQ(mesh->portals.count(), 1) << mesh->name().c_str();
    const NaviPortal& p = mesh->portals[0];
    EXPECT_EQ(p.targetMesh, 1 - mesh->meshIndex);
    EXPECT_NEAR(distance2D(p.edgeStart, p.edgeEnd), 200, 1e-3f) << "the shrunk source edge";
  }
}

TEST(NaviGenerate, AFlatConcaveCornerAddsNoSlopeSplit) {
  NaviTestLevel level;
  // An L of three cells: its inner corner turns 270 degrees, on flat ground.
  level.addGrid("naviMesh_l", 2, 300, {3});
  level.generate();
  EXPECT_NE(level.output.find("0 xst"), std::string::npos) << level.output;
  ASSERT_EQ(theNaviWorld().getNumMeshes(), 1);
  EXPECT_EQ(theNaviWorld().meshes[0]->boundaries.count(), 8);
}

TEST(NaviGenerate, ARidgeMeetingAConcaveCornerSplitsTheCorner) {
  NaviTestLevel level;
  // An L of three cells whose far cells rise: creases run out of the inner corner at (300, 300).
  const std::vector<ePoint3> points{{0, 0, 0},     {300, 0, 0},   {600, 0, 60},  {0, 300, 0},  {300, 300, 0},
                                    {600, 300, 60}, {0, 600, 60}, {300, 600, 60}};
  level.addSource("naviMesh_ridge", points,
                  {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}, {3, 4, 7}, {3, 7, 6}});
  level.generate();
  const size_t at = level.output.find(" xst");
  ASSERT_NE(at, std::string::npos);
  const int added = std::stoi(level.output.substr(level.output.rfind(' ', at - 1) + 1));
  EXPECT_GT(added, 0) << level.output;
  ASSERT_EQ(theNaviWorld().getNumMeshes(), 1);
  const eNaviMesh& mesh = *theNaviWorld().meshes[0];
  EXPECT_EQ(mesh.numTris, 6 + added);
  EXPECT_EQ(mesh.pa->count(), int32_t(points.size()) + added) << "the vertex array grows with the splits";
}

TEST(NaviGenerate, FacingBoundariesAcrossANarrowGapGetAPortalEachWay) {
  NaviTestLevel level;
  level.addGrid("naviMesh_a", 1, 600);
  level.addSource("naviMesh_b", {{0, 595, 0}, {600, 595, 0}, {600, 1195, 0}, {0, 1195, 0}}, {{0, 1, 2}, {0, 2, 3}});
  level.generate();
  eNaviWorld& world = theNaviWorld();
  ASSERT_EQ(world.getNumMeshes(), 2);
  // Shrunk by 100 each, the facing edges lie 195 apart.
  ASSERT_EQ(world.meshes[0]->portals.count(), 1);
  ASSERT_EQ(world.meshes[1]->portals.count(), 1);
  EXPECT_EQ(world.meshes[0]->portals[0].targetMesh, 1);
  EXPECT_EQ(world.meshes[1]->portals[0].targetMesh, 0);
  EXPECT_NEAR(world.meshes[0]->portals[0].targetPoint.y, 695, 1e-3f);
}

TEST(NaviGenerate, JumpPointsWithTargetsOnTheMeshBecomeLinksAndOthersAreDropped) {
  NaviTestLevel level;
  level.addGrid("naviMesh_a", 1, 1000);
  const struct {
    const char* name;
    ePoint3 start, target;
  } points[] = {
      {"JumpPoint01", {500, 500, 30}, {500, 800, 0}},
      {"JumpPoint02", {500, 500, 0}, {500, 900.002f, 0}},
      {"JumpPoint03", {300, 300, 250}, {700, 700, 0}},
  };
  for (const auto& p : points) {
    placeAt(new eTransform(p.name, level.scene.get()), p.start);
    placeAt(new eTransform(eString(p.name) + ".Target", level.scene.get()), p.target);
  }
  placeAt(new eTransform("JumpPoint04", level.scene.get()), {500, 500, 0});
  level.generate();
  ASSERT_EQ(theNaviWorld().meshes[0]->links.count(), 1);
  const NaviLink& link = theNaviWorld().meshes[0]->links[0];
  EXPECT_TRUE(link.name.equals("JumpPoint01"));
  EXPECT_EQ(link.kind, NaviLink::JUMP_POINT);
  EXPECT_EQ(link.targetMesh, 0);
  EXPECT_FLOAT_EQ(link.startPos.z, 0) << "the start moves onto the mesh";
  EXPECT_NE(level.output.find("0+3+0 s+j+t"), std::string::npos) << level.output;
}
