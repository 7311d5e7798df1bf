/*
 * Checks segment traces against meshes, cylinders and spheres, the walk over a scene's colliders,
 * and the distance, vertical and clipping traces. Many tests share RecordingTracer, which keeps
 * the reported crossings so that their count, order, node and id can be compared. A trace runs on
 * one node through traceInNode, or over a whole graph or collider list after setSegment. Hits pile
 * up in the tracer, so a test that reuses one empties the list between walks. The last test covers
 * the actor pairs read from a level's misc.ini.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "PhysicsTestUtil.h"
#include "core/FatalMessage.h"
#include "core/TestFiles.h"
#include "core/text/MiscIni.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/physics/TraceVariants.h"
#include "engine/scene/Pivot.h"

namespace {
struct Hit {
  ePoint3 point;
  eNode* node;
  int32_t id;
  ePoint4 plane;
};

// Records every crossing in the local space of the node under test.
class RecordingTracer : public eTracer {
 public:
  // Find-all is on by default here, so that a trace goes on past its first crossing;
  // CollidersFiltersAndStops turns it off to see the walk end early.
  RecordingTracer() { setFindAll(true); }
  int onTriangleHit(const ePoint3& p, eNode* node, int32_t id, const ePoint4& plane) override {
    hits.push_back(Hit{p, node, id, plane});
    setColliderHit(true);
    return GO_ON;
  }
  std::vector<Hit> hits;
};

void expectNear(const ePoint3& a, const ePoint3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}
}  // namespace

// A crossing counts only strictly between the segment's ends, while the triangle's own edges and
// corners belong to it. Both sides of the face report, so the direction of the segment does not
// matter.
TEST(Tracer, SegmentAgainstOneTriangle) {
  struct Case {
    const char* what;
    ePoint3 start, end;
    bool hit;
    ePoint3 at;
  };
  const Case cases[] = {
      {"through the face", {2, 2, 5}, {2, 2, -5}, true, {2, 2, 0}},
      {"from behind", {2, 2, -5}, {2, 2, 5}, true, {2, 2, 0}},
      {"ending on the plane", {2, 2, 5}, {2, 2, 0}, false, {}},
      {"starting on the plane", {2, 2, 0}, {2, 2, -5}, false, {}},
      {"through an edge", {5, 0, 1}, {5, 0, -1}, true, {5, 0, 0}},
      {"through a corner", {0, 0, 1}, {0, 0, -1}, true, {0, 0, 0}},
      {"beside the triangle", {6, 6, 1}, {6, 6, -1}, false, {}},
      {"in the plane", {-1, 1, 0}, {11, 1, 0}, false, {}},
  };
  // The long edge lies on x + y = 10: (2, 2) is inside, (5, 0) is on an edge, and (6, 6) with its
  // sum of 12 is outside.
  eRefPtr<eTriMesh> mesh = makeMesh({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
  for (const Case& c : cases) {
    RecordingTracer t;
    t.traceInNode(mesh.get(), c.start, c.end);
    ASSERT_EQ(t.hits.size(), c.hit ? 1u : 0u) << c.what;
    if (!c.hit) continue;
    expectNear(t.hits[0].point, c.at);
    EXPECT_EQ(t.hits[0].node, mesh.get()) << c.what;
    EXPECT_EQ(t.hits[0].id, 0) << c.what;
  }
}

TEST(Tracer, DegenerateTrianglesNeverReport) {
  // The first triangle has its three corners on one line, the second has two equal corners.
  // Neither has an area, and the segment passes z = 0 at (2, 2), right on the first one's line.
  eRefPtr<eTriMesh> mesh = makeMesh({{0, 0, 0}, {5, 5, 0}, {10, 10, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}});
  RecordingTracer t;
  t.traceInNode(mesh.get(), {2, 2, 1}, {2, 2, -1});
  EXPECT_TRUE(t.hits.empty());
}

TEST(Tracer, CylinderMantleAndCaps) {
  struct Case {
    const char* what;
    ePoint3 start, end;
    std::vector<ePoint3> points;  // in report order
  };
  const Case cases[] = {
      {"across the mantle, far side first", {-20, 0, 5}, {20, 0, 5}, {{10, 0, 5}, {-10, 0, 5}}},
      {"down through both caps", {0, 0, 30}, {0, 0, -10}, {{0, 0, 20}, {0, 0, 0}}},
      {"down through the top cap's rim", {10, 0, 30}, {10, 0, 25}, {}},
      {"parallel to the axis inside", {3, 0, 5}, {3, 0, 15}, {}},
      {"above the top", {-20, 0, 25}, {20, 0, 25}, {}},
  };
  eRefPtr<eCylNode> cylinder = new eCylNode;
  // Radius 10 and height 20, standing on z = 0 rather than centred on it: the caps are crossed at
  // z = 20 and z = 0.
  cylinder->setSize(10, 20);
  cylinder->setCollisionMask(0);
  for (const Case& c : cases) {
    RecordingTracer t;
    t.traceInNode(cylinder.get(), c.start, c.end);
    ASSERT_EQ(t.hits.size(), c.points.size()) << c.what;
    for (size_t i = 0; i < c.points.size(); ++i) {
      expectNear(t.hits[i].point, c.points[i]);
      // A shape without triangles has no index to report and gives -1, where a mesh gives the
      // triangle's number.
      EXPECT_EQ(t.hits[i].id, -1);
    }
  }
}

TEST(Tracer, SphereReportsTheFarCrossingFirst) {
  eRefPtr<eSphNode> sphere = new eSphNode;
  sphere->setRadius(5);
  sphere->setCollisionMask(0);
  RecordingTracer t;
  t.traceInNode(sphere.get(), {-10, 0, 0}, {10, 0, 0});
  ASSERT_EQ(t.hits.size(), 2u);
  expectNear(t.hits[0].point, {5, 0, 0});
  expectNear(t.hits[1].point, {-5, 0, 0});
  // The plane's normal points out of the sphere, so at the far crossing (5, 0, 0) it runs along
  // +x, the way the segment goes.
  EXPECT_FLOAT_EQ(t.hits[0].plane.x, 1);
}

// The upper floor at z = 10 is of a water kind and the lower one at z = 0 is ordinary ground.
// traceHit answers true when the way to the end is clear, not when something was struck. With
// nothing solid on the way, traceDistance gives the segment's full length: 20 down to 5 is 15.
TEST(Tracer, ClosestDistanceLooksThroughWater) {
  ColliderScene world;
  world.add(makeMesh(floorQuad(-50, -50, 50, 50, 10), 0x30000009).get());
  world.add(makeMesh(floorQuad(-50, -50, 50, 50, 0)).get());
  eClosestDistanceTracer t(0);
  EXPECT_FLOAT_EQ(t.traceDistance(eColliderList(world.scene->collisionMgr()), {0, 0, 20}, {0, 0, -20}), 20);
  EXPECT_FALSE(t.traceHit(eColliderList(world.scene->collisionMgr()), {0, 0, 20}, {0, 0, -20}));
  EXPECT_TRUE(t.traceHit(eColliderList(world.scene->collisionMgr()), {0, 0, 20}, {0, 0, 5}));
  EXPECT_FLOAT_EQ(t.traceDistance(eColliderList(world.scene->collisionMgr()), {0, 0, 20}, {0, 0, 5}), 15);
  EXPECT_TRUE(t.traceHit(eColliderList(world.scene->collisionMgr()), {0, 0, 20}, {0, 0, 0})) << "ends on the ground";
}

TEST(Tracer, TheBoxTreeFindsWhatEveryTriangleTestFinds) {
  // The fixed seed gives the same triangles and segments on each run, so a failing segment number
  // can be traced again.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coord(-100, 100);
  std::vector<ePoint3> points;
  for (int i = 0; i < 600; ++i) {
    // Heights are squeezed to within 20 of zero, and the other two corners add at most 2 and take
    // off at most 3. Segments from z = 60 to z = -60 therefore pass through the whole layer.
    ePoint3 c{coord(random), coord(random), coord(random) * 0.2f};
    points.push_back(c);
    points.push_back(c + ePoint3{8, 1, 2});
    points.push_back(c + ePoint3{-1, 7, -3});
  }
  eRefPtr<eTriMesh> mesh = makeMesh(points);
  // Without a tree the comparison below would still pass and would prove nothing about the tree.
  ASSERT_NE(mesh->geoSet()->boxTree(), nullptr);
  for (int k = 0; k < 60; ++k) {
    const ePoint3 s{coord(random), coord(random), 60}, e{coord(random), coord(random), -60};
    RecordingTracer t;
    t.traceInNode(mesh.get(), s, e);
    int expected = 0;
    for (size_t i = 0; i < points.size(); i += 3) {
      // Each triangle gets a mesh of its own, so its answer cannot depend on the large mesh's
      // tree. The counts are summed and must equal the one trace through that tree.
      eRefPtr<eTriMesh> one = makeMesh({points[i], points[i + 1], points[i + 2]});
      RecordingTracer single;
      single.traceInNode(one.get(), s, e);
      expected += int(single.hits.size());
    }
    ASSERT_EQ(int(t.hits.size()), expected) << "segment " << k;
  }
}

TEST(Tracer, BrokenBoxTreesAreFatalNamingTheLimit) {
  eRefPtr<eTriMesh> mesh = makeMesh(floorQuad(0, 0, 10, 10, 0));
  mesh->setName("floor");
  eGeoSet* set = mesh->geoSet();
  auto trace = [&] {
    RecordingTracer t;
    t.traceInNode(mesh.get(), {5, 5, 5}, {5, 5, -5});
  };
  // Large enough to hold the whole traced segment, so the box test cannot reject a record before
  // its broken child is looked at.
  const eABB wide{-100, -100, -100, 0, 100, 100, 100, 0};
  auto treeOf = [](std::vector<eABB> records) {
    eRefPtr<eBoxTreeArray> tree = new eBoxTreeArray(int32_t(records.size()));
    for (size_t i = 0; i < records.size(); ++i) (*tree)[int32_t(i)] = records[i];
    return tree;
  };
  eABB past = wide;
  // In a child link the top bit marks a triangle and the rest is its number; without that bit the
  // value is the index of another record. Here the left link names record 5 of a tree with one
  // record, and the right link names triangle 0.
  past.left = 5, past.right = int32_t(0x80000000u);
  set->setAABBTree(treeOf({past}).get());
  EXPECT_EQ(fatalMessageOf(trace), "box tree of mesh 'floor': child 5 at record 0 (limit 1)");

  eABB loop = wide;
  // Index 0 is within the tree but leads back to the record itself, which would be followed
  // without end. It is refused with the same message as an index past the tree.
  loop.left = 0, loop.right = int32_t(0x80000000u);
  set->setAABBTree(treeOf({loop}).get());
  EXPECT_EQ(fatalMessageOf(trace), "box tree of mesh 'floor': child 0 at record 0 (limit 1)");

  eABB leaf = wide;
  // With the top bit set, 9 is a triangle number, and it is held against the triangle limit
  // instead of the record count.
  leaf.left = int32_t(0x80000000u | 9), leaf.right = int32_t(0x80000000u);
  set->setAABBTree(treeOf({leaf}).get());
  EXPECT_EQ(fatalMessageOf(trace), "box tree of mesh 'floor': triangle 9 at record 0 (limit 3)");

  // Each record leads to the next and the last one holds two triangles, so every link is valid and
  // only the depth can fail. The limit of 2000 makes 2002 records, and the overflow comes at
  // record 1999, on its way to child 2000.
  std::vector<eABB> chain(eIsectAction::MAX_TREE_STACK + 2, wide);
  for (size_t i = 0; i < chain.size(); ++i) {
    chain[i].left = i + 1 < chain.size() ? int32_t(i + 1) : int32_t(0x80000000u);
    chain[i].right = int32_t(0x80000000u);
  }
  set->setAABBTree(treeOf(chain).get());
  EXPECT_EQ(fatalMessageOf(trace), "box tree of mesh 'floor': MAX_TREE_STACK overflow below child 2000 at record "
                                   "1999 (limit 2000)");
}

namespace {
// Adds nothing to eTriMesh but a class identity of its own, which is enough for the plain
// traversal to pass it over.
class DerivedMesh : public eTriMesh {
  E_DECLARE_LOCAL_CLASS(DerivedMesh, "DerivedMesh", 0x7E570001u, eTriMesh)
};
}  // namespace

TEST(Tracer, PlainTraversalTestsOnlyExactTriMeshes) {
  eRefPtr<eGroup> group = new eGroup;
  group->attachChild(makeMesh({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}).get());
  auto* derived = new DerivedMesh;
  derived->setGeoSet(makeMesh({{20, 0, 0}, {30, 0, 0}, {20, 10, 0}})->geoSet());
  derived->setCollisionMask(0);
  group->attachChild(derived);
  RecordingTracer t;
  // The first segment goes through the exact mesh, the second through the derived one, whose
  // triangle starts at x = 20. Only the first gives a hit, yet the exact mesh is counted in both
  // passes, which makes 2.
  t.setSegment({2, 2, 5}, {2, 2, -5});
  group->accept(t);
  t.setSegment({22, 2, 5}, {22, 2, -5});
  group->accept(t);
  EXPECT_EQ(t.hits.size(), 1u);
  EXPECT_EQ(t.objectCount(), 2) << "the exact mesh, once per traversal";
}

// The result is the point where the segment enters the box, or its start when that is already
// inside. In the last case the segment reaches x = 0 after two thirds of its length, at y = 18.3,
// already above the box's top of 10.
TEST(Tracer, ClipSegmentToBox) {
  const eBox3 box{{0, 0, 0}, {10, 10, 10}};
  ePoint3 out;
  EXPECT_TRUE(clipSegmentToBox(out, {5, 5, 5}, {20, 20, 20}, box));
  expectNear(out, {5, 5, 5});
  EXPECT_TRUE(clipSegmentToBox(out, {-10, 5, 5}, {5, 5, 5}, box));
  expectNear(out, {0, 5, 5});
  EXPECT_FALSE(clipSegmentToBox(out, {-10, 20, 5}, {-5, 30, 5}, box));
  EXPECT_FALSE(clipSegmentToBox(out, {-10, 5, 5}, {5, 25, 5}, box)) << "passes beside the corner";
}

TEST(Walk, CollidersFiltersAndStops) {
  ColliderScene world;
  eRefPtr<eTriMesh> near = makeMesh(floorQuad(-10, -10, 10, 10, 0));
  eRefPtr<eTriMesh> far = makeMesh(floorQuad(-10, -10, 10, 10, -10));
  // The far floor goes in first on purpose: the walk follows the list and not the distance, so
  // with find-all off it stops at z = -10 although the near floor is closer to the start.
  world.add(far.get());
  world.add(near.get());
  const eColliderList all(world.scene->collisionMgr());
  RecordingTracer t;
  t.setFindAll(false);
  t.setSegment({3, -3, 5}, {3, -3, -15});
  EXPECT_TRUE(t.traverseColliders(all));
  ASSERT_EQ(t.hits.size(), 1u) << "the first collider with a hit ends the walk";
  EXPECT_EQ(t.hits[0].node, far.get());

  t.hits.clear();
  t.setFindAll(true);
  far->setCollisionMask(0xFF);
  t.setExcludeMask(0);
  t.traverseColliders(all);
  ASSERT_EQ(t.hits.size(), 1u) << "mask 0xff is never visited";
  EXPECT_EQ(t.hits[0].node, near.get());

  t.hits.clear();
  far->setCollisionMask(32);
  t.setExcludeMask(32);
  t.traverseColliders(all);
  EXPECT_EQ(t.hits.size(), 1u) << "excluded group";

  t.hits.clear();
  near->parent()->clearFlags(eNode::ENABLED);
  t.traverseColliders(all);
  EXPECT_TRUE(t.hits.empty()) << "a disabled group hides its subtree";

  t.hits.clear();
  near->parent()->setFlags(eNode::ENABLED);
  auto* hidden = new ePivot("hidden", world.scene.get());
  hidden->attachChild(near->parent());
  // Both flags are cleared here but only ENABLED is set again below, which shows that ENABLED
  // alone decides whether the walk enters the group.
  hidden->clearFlags(eNode::SHOWN | eNode::ENABLED);
  t.traverseColliders(all);
  EXPECT_TRUE(t.hits.empty()) << "a collider with its own box below a hidden, disabled group";

  hidden->setFlags(eNode::ENABLED);
  t.traverseColliders(all);
  ASSERT_EQ(t.hits.size(), 1u) << "enabling the group above shows the collider again";
  EXPECT_EQ(t.hits[0].node, near.get());
}

TEST(Walk, PrecipiceMarkersAndZeroScaleAreInvisible) {
  ColliderScene world;
  // Kind 0x12 by itself is passed through. The same kind with the SWAMP flag, two units lower,
  // does stop the trace, so the single hit lies at z = -2.
  world.add(makeMesh(floorQuad(-10, -10, 10, 10, 0), 0x12).get());
  world.add(makeMesh(floorQuad(-10, -10, 10, 10, -2), 0x12 | eSurfaceProps::SWAMP).get());
  world.add(makeMesh(floorQuad(-10, -10, 10, 10, -4)).get(), eSRP{eQuat::identity(), {0, 0, 0}, 0});
  // Shrunk to nothing on the trace's line, as a flying pick-up ends: still no hit.
  world.add(makeMesh(floorQuad(-10, -10, 10, 10, 0)).get(), eSRP{eQuat::identity(), {3, -3, -6}, 1e-29f});
  RecordingTracer t;
  t.setSegment({3, -3, 5}, {3, -3, -15});
  t.traverseColliders(eColliderList(world.scene->collisionMgr()));
  ASSERT_EQ(t.hits.size(), 1u);
  EXPECT_FLOAT_EQ(t.hits[0].point.z, -2);
}

TEST(VerticalTrace, DefaultsThresholdsAndWater) {
  ColliderScene world;
  world.add(makeMesh(floorQuad(-50, -50, 50, 50, 0)).get());
  world.add(makeMesh(floorQuad(-50, -50, 50, 50, 40), 0x1000000a).get());
  world.add(makeMesh(floorQuad(-50, -50, 50, 50, 100)).get());
  const eColliderList all(world.scene->collisionMgr());

  eVerticalTrace empty;
  // The offsets count from the point's height, so the range runs from z = -90 to z = 110. With
  // nothing hit, the upper end stands in for the point above and the ground's normal points
  // straight up.
  empty.setVerticalRange({500, 500, 10}, -100, 100, 0);
  empty.traverseColliders(all);
  EXPECT_EQ(empty.aboveCode(), eFreeDirTrace::NO_HIT);
  EXPECT_EQ(empty.belowCode(), eFreeDirTrace::NO_HIT);
  expectNear(empty.abovePoint(), {500, 500, 110});
  expectNear(empty.belowNormal(), {0, 0, 1});

  eVerticalTrace trace;
  // The last value is the lower threshold: a crossing at or below 50 - 10 = 40 counts as ground,
  // which just takes in the water at 40. The floor at 100 is then what lies above.
  trace.setVerticalRange({0, 0, 50}, -200, 200, -10);
  trace.traverseColliders(all);
  EXPECT_EQ(trace.belowCode(), 0x1000000a) << "the water at 40 is the highest ground";
  EXPECT_FLOAT_EQ(trace.abovePoint().z, 100);

  eVerticalTrace dry;
  dry.setVerticalRange({0, 0, 50}, -200, 200, -10);
  // The same trace with water left out of the ground falls through to the floor at z = 0.
  dry.setBelowFilters(true, false);
  dry.traverseColliders(all);
  EXPECT_EQ(dry.belowCode(), 0);
  EXPECT_FLOAT_EQ(dry.belowPoint().z, 0);

  eVerticalTrace level;
  level.setVerticalRange({0, 0, 100}, -200, 200, 0);
  level.traverseColliders(all);
  EXPECT_FLOAT_EQ(level.belowPoint().z, 100) << "a crossing at the lower threshold is ground";
  EXPECT_EQ(level.aboveCode(), eFreeDirTrace::NO_HIT);
}

TEST(PartnerPairs, TheLevelsMiscIniNamesThemAndAnotherLevelForgetsThem) {
  TestFiles files;
  files.write("levels/lvl/misc.ini",
              "partnerPair1First = Dummy\npartnerPair1Second = Fighter\npartnerPair3First = Lonely\n");
  eMiscIni::load("lvl");
  readPartnerActorPairs();
  // The file counts pairs from 1 and the array from 0. A pair that is absent, or has only one of
  // its names, leaves the missing names empty.
  const char* const expected[PARTNER_PAIR_COUNT][2] = {{"Dummy", "Fighter"}, {"", ""}, {"Lonely", ""}};
  for (int i = 0; i < PARTNER_PAIR_COUNT; ++i) {
    EXPECT_STREQ(partnerActorPairs[i].first.c_str(), expected[i][0]) << i;
    EXPECT_STREQ(partnerActorPairs[i].second.c_str(), expected[i][1]) << i;
  }
  eMiscIni::reset();
  // Reading again with no level loaded has to overwrite the earlier names; otherwise one level's
  // pairs would carry over into the next.
  readPartnerActorPairs();
  for (const ePartnerPair& pair : partnerActorPairs) EXPECT_TRUE(pair.first.isEmpty() && pair.second.isEmpty());
}
