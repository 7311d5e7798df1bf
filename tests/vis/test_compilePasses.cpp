// The compile passes around the visibility build: vertex snapping, world-space baking, the cell division of loose
// meshes, the instances' cell masks and the scene optimizer.
#include <gtest/gtest.h>

#include <string>

#include "core/FatalMessage.h"
#include "engine/geometry/Forest.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/geometry/Modifier.h"
#include "engine/geometry/Primitives.h"
#include "engine/render/DrawContext.h"
#include "engine/material/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/WorldSpaceGroup.h"
#include "engine/scene/sceneActions.h"
#include "engine/vis/Optimize.h"
#include "engine/vis/buildVis3.h"
#include "engine/vis/divideSceneIntoCells.h"
#include "engine/vis/makeWorldspaceXformed.h"
#include "vis/VisFixtures.h"

namespace {
using namespace visfix;

// A flat strip at z 0, 100 deep in y, facing up. The parent owns the mesh, so the returned pointer
// is good only while the mesh stays in the tree; a pass that merges meshes can end that.
eTriMesh* quadMesh(eGroup* parent, const char* name, float x0, float x1, eMaterial* material = nullptr) {
  Hull h;
  h.quad({x0, 0, 0}, {x1, 0, 0}, {x1, 100, 0}, {x0, 100, 0}, {0, 0, 1});
  eTriMesh* m = h.mesh(name);
  m->setMaterial(material);
  parent->attachChild(m);
  return m;
}

// Reads the stored position without any transform above the mesh. A changed value therefore means
// that a pass rewrote the vertices.
ePoint3 vertex(eTriMesh* m, int i) {
  const ePoint4& p = (*m->geoSet()->positions())[i];
  return {p.x, p.y, p.z};
}

TEST(SnapVertices, VerticesWithinTheDistanceOfAnOverlappingMeshBecomeEqual) {
  struct Case {
    float gap;
    bool snapped;
  };
  // The distance itself still counts as near: 0.01 snaps and 0.0101 does not.
  const Case cases[] = {{0.01f, true}, {0.0101f, false}};
  for (const Case& c : cases) {
    CurrentScene current;
    Hull ha, hb;
    // The bounding boxes overlap, but only the first corners are close together. The others are
    // more than ten units apart, so exactly one vertex may move.
    ha.triangle({0, 0, 0}, {100, 50, 10}, {0, 100, 5});
    hb.triangle({c.gap, 0, 0}, {80, 60, 8}, {30, 90, 2});
    eTriMesh* a = ha.mesh("a");
    eTriMesh* b = hb.mesh("b");
    current.scene->attachChild(a);
    current.scene->attachChild(b);
    testing::internal::CaptureStdout();
    snapVertices(current.scene.get());
    const std::string out = testing::internal::GetCapturedStdout();
    // Compares for exact equality, since vertices that are merely close would still leave a gap.
    EXPECT_EQ(vertex(b, 0) == vertex(a, 0), c.snapped) << c.gap;
    EXPECT_NE(out.find(c.snapped ? "snappingVertices: 1 meshes and 1 verts \n" : "snappingVertices: 0 meshes and 0 verts "),
              std::string::npos)
        << out;
  }
}

TEST(WorldspaceXformed, LooseMeshesMoveUnderAGridTransformWithQuarterUnitVertices) {
  CurrentScene current;
  new eGroup("ZS:start", current.scene.get());
  auto* group = new eGroup("level", current.scene.get());
  Hull h;
  // The corners give both the grid cell and the rounding to check. Each coordinate goes down to a
  // multiple of 1024: 1400 to 1024, 2000 to 1024, and -20 to -1024, not to 0.
  h.triangle({1400, 0, 2000}, {1600, 0, 2000}, {1427.3f, -20, 2000});
  eTriMesh* mesh = h.mesh("ground");
  group->attachChild(mesh);
  auto* kept = new eTransform("kept", current.scene.get());
  eTriMesh* inTransform = quadMesh(kept, "inTransform", 0.1f, 100);
  testing::internal::CaptureStdout();
  makeWorldspaceXformed(current.scene.get());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" - 1 wsTransforms"), std::string::npos) << out;
  ASSERT_EQ(mesh->parent()->name(), eString(WS_TRANSFORM_NAME));
  const ePoint3 at = static_cast<eTransform*>(mesh->parent())->local().pos;
  EXPECT_EQ(at, (ePoint3{1024, -1024, 1024}));
  EXPECT_FLOAT_EQ(vertex(mesh, 2).x, 403.25f) << "1427.3 - 1024 rounded down to a quarter";
  EXPECT_FLOAT_EQ(roundToVertexGrid(3.3f), 3.25f);
  // Rounds down, not towards zero, so -0.1 becomes -0.25.
  EXPECT_FLOAT_EQ(roundToVertexGrid(-0.1f), -0.25f);
  EXPECT_EQ(inTransform->parent(), kept) << "meshes below a transform stay";
  EXPECT_FLOAT_EQ(vertex(inTransform, 0).x, 0.1f);
}

TEST(DivideMeshes, AQuadCrossingTheWallIsCutAndEachPieceMarkedWithItsCell) {
  CurrentScene current;
  auto* env = new eEnvironment("global_env");
  current.scene->attachChild(env);
  Hull hull;
  // Two rooms from -600 to 600 with their shared wall at x = 0. The rug lies across that wall from
  // -300 to 300, while the box named inside ends at -200 and stays in the first room.
  hull.rooms(-ROOM, 2);
  env->attachChild(hull.mesh("visibility"));
  Hull rug;
  rug.quad({-300, -50, 10}, {300, -50, 10}, {300, 50, 10}, {-300, 50, 10}, {0, 0, 1});
  env->attachChild(rug.mesh("rug"));
  auto* inside = new egeo::Box("inside", env, nullptr, eBox3{{-300, -50, 20}, {-200, 50, 120}});
  // Has the same outline as the rug, so its name is what keeps it whole and unmarked.
  Hull navi;
  navi.quad({-300, -50, 5}, {300, -50, 5}, {300, 50, 5}, {-300, 50, 5}, {0, 0, 1});
  env->attachChild(navi.mesh("naviMesh_ground"));
  testing::internal::CaptureStdout();
  // The graph has to be built first, because the division cuts and marks the meshes by the cells
  // it finds.
  buildVis3_buildGraph();
  buildVis3_divideMeshesIntoCells();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("buildVis3_divideMeshesIntoCells:\n   -      total: "), std::string::npos) << out;
  // Asks for the bit of the first room instead of assuming one, so the test does not depend on the
  // order in which cells are numbered.
  const uint32_t cellA = cellsContainingPoint(current.scene.get(), {-100, 0, 100});
  uint32_t rugMasks = 0;
  int rugPieces = 0;
  for (int i = 0; i < env->childCount(); ++i) {
    eNode* n = env->child(i);
    // The pieces keep the name of the mesh they were cut from and stay below the same parent.
    // Their masks are joined: two cells give 1 | 2 = 3.
    if (n->name() == "rug") ++rugPieces, rugMasks |= n->visMask();
    if (n->name() == "naviMesh_ground") EXPECT_EQ(n->visMask(), ALL_CELLS);
  }
  EXPECT_EQ(rugPieces, 2);
  EXPECT_EQ(rugMasks, 3u);
  EXPECT_EQ(inside->visMask(), cellA) << "a mesh inside one cell is only marked";
  // ALL_CELLS stands for a mesh not yet marked, so the first cell replaces it. Later cells are
  // added: 1 | 8 = 9.
  EXPECT_EQ(addCellBits(ALL_CELLS, 8), 8u);
  EXPECT_EQ(addCellBits(1, 8), 9u);
}

// The rebuild of a cut mesh welds the vertices its triangles share and strips it.
TEST(DivideMeshes, TheRebuildOfAMeshWeldsItsSharedVerticesAndStripsIt) {
  eRefPtr<eMaterial> material(new eMaterial);
  eRefPtr<egeo::Box> box(new egeo::Box("box", nullptr, material.get(), eBox3{{0, 0, 0}, {10, 10, 10}}));
  eGeoSet* set = box->geoSet();
  const int32_t before = set->vertexCount();
  const int triangles = set->getNumTriangles();
  // Faces of a box that meet can share vertices once they are welded, so the count falls. The
  // number of triangles must be the same whether they are read from a list or from strips.
  eWSGroup::rebuildMesh(box.get());
  EXPECT_LT(set->vertexCount(), before);
  EXPECT_TRUE(set->hasStrips());
  EXPECT_EQ(set->getNumTriangles(), triangles);
}

TEST(DivideMeshes, MoreThanMaxPlanesIsFatal) {
  eArray<eTriMesh*> none;
  eArray<uint8_t> flags;
  eArray<ePoint4> planes;
  // The loop includes MAX_PLANES and so adds 33 planes, one more than allowed. The mesh list is
  // empty, so the limit is checked even with nothing to cut.
  for (int i = 0; i <= MAX_PLANES; ++i) planes.append(ePoint4{1, 0, 0, float(i)});
  eVisGroup cell;
  eDivisionTimes times;
  EXPECT_EQ(fatalMessageOf([&] { divideMeshesByPlaneSet(none, flags, planes, 1, cell, times); }),
            "divideMeshesByPlaneSet: Too many planes in planeSet(33).\nIncrease MAX_PLANES(32).");
}

TEST(InstanceMasks, AnInstanceGetsTheCellsItsSphereTouchesAndTheHeroNone) {
  CurrentScene current;
  auto* env = new eEnvironment("global_env");
  current.scene->attachChild(env);
  Hull hull;
  hull.rooms(-ROOM, 2);
  env->attachChild(hull.mesh("visibility"));
  testing::internal::CaptureStdout();
  buildVis3_buildGraph();
  auto* across = new eProxy("across");
  env->attachChild(across);
  // Reaches from -50 to 50 across the wall at x = 0, so the instance touches both cells and gets 1
  // | 2 = 3.
  new egeo::Box("body", across, nullptr, eBox3{{-50, -50, 50}, {50, 50, 150}});
  auto* hero = new eProxy("$hero");
  env->attachChild(hero);
  // The same box in the same place as the one above, so only the name $hero can explain why this
  // instance stays visible from every cell.
  new egeo::Box("body", hero, nullptr, eBox3{{-50, -50, 50}, {50, 50, 150}});
  buildVis3_computeVisMasksForInstances();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(across->visMask(), 3u);
  EXPECT_EQ(hero->visMask(), ALL_CELLS);
}

TEST(Optimize, MeshesOfOneMaterialMergeWithinTheSizeLimitAndTheGroupsDissolve) {
  eRefPtr<eMaterial> stone(new eMaterial);
  eRefPtr<eGroup> root(new eGroup("root", nullptr));
  auto* holder = new eGroup("holder", root.get());
  quadMesh(holder, "a", 0, 100, stone.get());
  quadMesh(holder, "b", 200, 300, stone.get());
  quadMesh(holder, "c", 400, 500, stone.get());
  new eGroup("+kept", root.get());
  // Here -1 leaves the size limit at its default of 1024. The three strips reach from 0 to 500
  // together and fit.
  eOptimize optimizer(false, -1, false, false);
  optimizer.run(nullptr, root.get());
  EXPECT_EQ(optimizer.groupsRemoved(), 1);
  // Counts the meshes that went into another one: three become one, which makes two. The merged
  // mesh is attached anew and so stands behind +kept, which survives empty because of the plus in
  // its name.
  EXPECT_EQ(optimizer.meshesCombined(), 2);
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(0)->name(), eString("+kept"));
  EXPECT_EQ(root->child(1)->name(), eString("a + b + c"));

  eRefPtr<eGroup> wide(new eGroup("wide", nullptr));
  // Each strip is only 100 long. What counts is the box around both, from 0 to 1025.
  quadMesh(wide.get(), "left", 0, 100, stone.get());
  quadMesh(wide.get(), "right", 925, 1025, stone.get());
  eOptimize limited(false, -1, false, false);
  limited.run(nullptr, wide.get());
  EXPECT_EQ(limited.meshesCombined(), 0) << "a joint box 1025 long is past the default limit of 1024";
  EXPECT_EQ(wide->childCount(), 2);
}

TEST(Optimize, KeylessControllersDoNotKeepAGroupAndAModifierIsNeverDroppedUnbaked) {
  eRefPtr<eMaterial> stone(new eMaterial);
  eRefPtr<eGroup> root(new eGroup("root", nullptr));
  auto* still = new eTransform("still", root.get());
  // Both controllers are present but have no keys. If their mere presence counted, the transform
  // would stay and the mesh could not move up to the root.
  still->setCtrl(new eSRPCombineCtrl(nullptr, nullptr, nullptr));
  still->setVisibilityCtrl(new eFloatLeafCtrl);
  quadMesh(still, "a", 0, 100, stone.get());
  eOptimize optimizer(false, -1, false, false);
  optimizer.run(nullptr, root.get());
  EXPECT_EQ(optimizer.groupsRemoved(), 1) << "controllers without keys animate nothing";
  ASSERT_EQ(root->childCount(), 1);
  EXPECT_EQ(root->child(0)->name(), eString("a"));

  // The test rests on there being no draw context. With one, the modifier could be baked in and
  // removed.
  ASSERT_EQ(eDrawContext::global(), nullptr);
  eRefPtr<eGroup> flat(new eGroup("flat", nullptr));
  eTriMesh* tinted = quadMesh(new eGroup("holder", flat.get()), "tinted", 0, 100, stone.get());
  struct Tint : eModifier {
    void apply(eGeoSet*, eDrawContext&) override {}
  };
  tinted->setModifier(new Tint);
  // The third argument is the only difference from the optimizers above; even with it set, the
  // modifier must survive.
  eOptimize flattenAll(false, -1, true, false);
  flattenAll.run(nullptr, flat.get());
  EXPECT_NE(tinted->modifier(), nullptr) << "with nothing to bake it in, the modifier stays";
}
}  // namespace

namespace {
TEST(Optimize, AForestRebuiltFlattensItsSubtreeAndMergesItsMeshesWhateverTheirExtent) {
  CurrentScene current;
  eRefPtr<eMaterial> bark(new eMaterial);
  eRefPtr<eForest> forest(new eForest);
  current.scene->attachChild(forest.get());
  auto* model = new eTransform("model", forest.get());
  model->setPositionXYZ(0, 0, 10);
  quadMesh(model, "trunk", 0, 100, bark.get());
  // The joint box reaches from 0 to 5100, far beyond the 1024 that stops a merge in the test
  // above, so a forest has to merge without that limit.
  quadMesh(new eGroup("+crown", model), "crown", 5000, 5100, bark.get());
  forest->rebuild(false);
  ASSERT_NE(findNodeByNameStartsWith(forest.get(), "+crown", nullptr), nullptr) << "a group named '+' stays, emptied";
  EXPECT_EQ(static_cast<eGroup*>(findNodeByNameStartsWith(forest.get(), "+crown", nullptr))->childCount(), 0);
  // The merged mesh takes the names of both parts, joined with a plus, so the search by its
  // beginning still finds it under the first one's name.
  eNode* merged = findNodeByNameStartsWith(forest.get(), "trunk", nullptr);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->name(), eString("trunk + crown"));
  EXPECT_FLOAT_EQ(vertex(static_cast<eTriMesh*>(merged), 0).z, 10) << "the transform is baked into the vertices";
}
}  // namespace
