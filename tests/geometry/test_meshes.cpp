/*
 * Tests the scene nodes that carry geometry: meshes, cylinders, spheres, edges, the generated
 * plane and box, and the box trees over their triangles. Materials decide the draw pass flags,
 * modifiers decide whether clones share a geometry set, and loading decides whether a mesh is
 * shown or refused. Most tests build a small node by hand, change it or send it through an
 * archive, and read its flags, bounds and arrays back. No GL context is set up here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "GeometryTestUtil.h"
#include "core/lang/Cloner.h"
#include "engine/input/FrameState.h"
#include "engine/geometry/GeoEdge.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/convertDrawPass.h"
#include "engine/material/Material.h"
#include "engine/scene/Group.h"
#include "engine/scene/Transform.h"

namespace {
eRefPtr<eMaterial> blendedMaterial() {
  eRefPtr<eMaterial> m = new eMaterial;
  m->setBlend(true);
  return m;
}

// A modifier that writes into its set, and one that lets clones share the set.
class WritingModifier : public eModifier {
 public:
  WritingModifier() = default;
  WritingModifier(const WritingModifier* source, Cloner& cloner) : eModifier(source, cloner) {}
  // Writes nothing even so: cloning is decided by what sharesGeoSet answers, not by what apply
  // does.
  void apply(eGeoSet*, eDrawContext&) override {}
  eObject* clone(Cloner& cloner) override { return new WritingModifier(this, cloner); }
};
class SharingModifier : public WritingModifier {
 public:
  SharingModifier() = default;
  SharingModifier(const SharingModifier* source, Cloner& cloner) : WritingModifier(source, cloner) {}
  // The answer that lets a mesh and its clone keep one geometry set.
  bool sharesGeoSet() const override { return true; }
  // Needed again at this level, because the inherited version would produce a WritingModifier and
  // lose the answer above.
  eObject* clone(Cloner& cloner) override { return new SharingModifier(this, cloner); }
};

// Callers pass the pointer of a temporary. It lives until the full expression ends, by which time
// the mesh holds its own reference.
eRefPtr<eTriMesh> meshOf(eGeoSet* set, const char* name = "mesh") {
  eRefPtr<eTriMesh> mesh = new eTriMesh;
  mesh->setName(name);
  mesh->setGeoSet(set);
  return mesh;
}

// Corners in strip order, with 3 as the highest valid index.
const std::vector<ePoint3> QUAD = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};

TEST(Geometry, TheMaterialsBlendingChoosesTheDrawPass) {
  eRefPtr<eTriMesh> mesh = new eTriMesh;
  mesh->setMaterial(blendedMaterial().get());
  EXPECT_TRUE(mesh->hasFlags(eNode::DRAW_PASS_D2));
  EXPECT_FALSE(mesh->hasFlags(eNode::DRAW_PASS_D1));
  eRefPtr<eMaterial> opaque = new eMaterial;
  // Changing back to an opaque material must clear the second pass as well as set the first, so
  // the flags never name both.
  mesh->setMaterial(opaque.get());
  EXPECT_TRUE(mesh->hasFlags(eNode::DRAW_PASS_D1));
  EXPECT_FALSE(mesh->hasFlags(eNode::DRAW_PASS_D2));

  mesh->setMaterialLocked(true);
  // A locked mesh answers 1 and keeps the material it had.
  EXPECT_EQ(mesh->setMaterial(blendedMaterial().get()), 1);
  EXPECT_EQ(mesh->material(), opaque.get());

  eRefPtr<eCylNode> cylinder = new eCylNode;
  cylinder->setMaterial(blendedMaterial().get());
  // Blending sends a cylinder to the third pass, where a mesh goes to the second.
  EXPECT_TRUE(cylinder->hasFlags(eNode::DRAW_PASS_D3));
  EXPECT_FALSE(cylinder->hasFlags(eNode::DRAW_PASS_D2));
}

TEST(Geometry, MovingASubtreeToTheSecondPassLocksItsMeshesMaterials) {
  struct Case {
    const char* what;
    bool geometry;
    uint32_t passes;
    uint32_t wantPasses;
    bool wantLocked;
  };
  // The first pass bit is replaced by the second and other pass bits stay. A lock follows only
  // when a geometry node was actually moved; a group has no material to lock.
  const Case cases[] = {
      {"mesh in pass 1", true, eNode::DRAW_PASS_D1, eNode::DRAW_PASS_D2, true},
      {"mesh in passes 1 and 3", true, eNode::DRAW_PASS_D1 | eNode::DRAW_PASS_D3,
       eNode::DRAW_PASS_D2 | eNode::DRAW_PASS_D3, true},
      {"mesh in pass 2", true, eNode::DRAW_PASS_D2, eNode::DRAW_PASS_D2, false},
      {"group in pass 1", false, eNode::DRAW_PASS_D1, eNode::DRAW_PASS_D2, false},
  };
  eRefPtr<eGroup> root = new eGroup;
  std::vector<eNode*> nodes;
  for (const Case& c : cases) {
    eRefPtr<eNode> node = c.geometry ? eRefPtr<eNode>(new eTriMesh) : eRefPtr<eNode>(new eGroup);
    // Replaces only the pass bits and keeps the node's other flags.
    node->assignFlags((node->flags() & ~eNode::DRAW_PASS_BITS) | c.passes);
    root->attachChild(node.get());
    // These plain pointers stay valid because root holds the nodes after attachChild.
    nodes.push_back(node.get());
  }
  // Walks the children of root, so one call converts all four cases.
  convertDrawPass1ToDrawPass2(root.get());
  for (size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(nodes[i]->flags() & eNode::DRAW_PASS_BITS, cases[i].wantPasses);
    if (!cases[i].geometry) continue;
    auto* mesh = static_cast<eTriMesh*>(nodes[i]);
    eRefPtr<eMaterial> opaque = new eMaterial;
    // An opaque material would put a mesh back in the first pass, which is what the lock prevents;
    // a return of 1 shows that it was refused.
    EXPECT_EQ(mesh->setMaterial(opaque.get()), cases[i].wantLocked ? 1 : 0);
  }
}

TEST(Geometry, BoxBoundArchivesAndGrowsTheGivenBox) {
  eRefPtr<eGeoEdge> edge = new eGeoEdge;
  // The minimum lies past the maximum on each axis. Such a box comes back as minimum 1 and maximum
  // 0, not with its own numbers.
  edge->setBoxBound(eBox3{{3, 3, 3}, {-3, 0, 0}});
  std::vector<uint8_t> bytes = saveToBytes(edge.get());
  eRefPtr<eGeoEdge> back = loadFromBytes<eGeoEdge>(bytes);
  EXPECT_EQ(back->boxBound().min, (ePoint3{1, 1, 1}));
  EXPECT_EQ(back->boxBound().max, (ePoint3{0, 0, 0}));

  auto* points = new eGeoArray<ePoint4>(3);
  points->set(0, {-1, 0, 0, 1});
  points->set(1, {2, 3, 4, 1});
  points->set(2, {0, -5, 0, 1});
  edge->setPoints(points);
  // Drops the box set by hand above, so the next request is worked out from the new points.
  edge->invalidateBoxBound();
  eBox3 box = eBox3::empty();
  edge->getBoxBound(box);
  EXPECT_EQ(box.min, (ePoint3{-1, -5, 0}));
  EXPECT_EQ(box.max, (ePoint3{2, 3, 4}));
  // The given box is extended, not replaced: x starts at -10 and z ends at 10 from this box, while
  // y runs from -5 to 3 from the points.
  box = eBox3{{-10, 0, 0}, {0, 0, 10}};
  edge->getBoxBound(box);
  EXPECT_EQ(box.min, (ePoint3{-10, -5, 0}));
  EXPECT_EQ(box.max, (ePoint3{2, 3, 10}));
}

TEST(Geometry, OldArchivesHoldAReferenceWhereTheBoxIs) {
  eRefPtr<eCylNode> cylinder = new eCylNode;
  cylinder->setSize(1, 2);
  // Writes and reads the form just before the box was stored. Right values for radius and height
  // show that the reader stayed in step with it.
  eRefPtr<eCylNode> back = roundTrip(cylinder.get(), eGeometry::VERSION_BOX_BOUND - 1);
  EXPECT_EQ(back->radius(), 1);
  EXPECT_EQ(back->height(), 2);
}

TEST(Geometry, OnlyCollidableNodesClearTheMovedFlag) {
  eRefPtr<eTriMesh> mesh = meshOf(makeSet(QUAD, {0, 1, 2}).get());
  eRefPtr<eCylNode> cylinder = new eCylNode;
  // The cylinder opts out of collision and the mesh keeps its default mask; the updates that
  // follow are the same for both.
  cylinder->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  mesh->update(nullptr, 1, 0, nullptr, true);
  cylinder->update(nullptr, 1, 0, nullptr, true);
  EXPECT_FALSE(mesh->hasFlags(eNode::WORLD_CHANGED));
  // The flag stays up on the node that collides with nothing, so code that waits for it to clear
  // cannot count on such nodes.
  EXPECT_TRUE(cylinder->hasFlags(eNode::WORLD_CHANGED));
}

TEST(PrimitiveNodes, BoundsAndArchives) {
  eRefPtr<eCylNode> cylinder = new eCylNode;
  cylinder->setSize(1, 2);
  const eSphere& s = cylinder->getBound();
  // The cylinder stands on the origin and rises along z, so with height 2 its centre is at z = 1.
  EXPECT_EQ(s.centre, (ePoint3{0, 0, 1}));
  // The sphere encloses the box around the cylinder: sqrt(1 + 1 + 1). The rim alone would need
  // only sqrt(2).
  EXPECT_FLOAT_EQ(s.radius, std::sqrt(3.0f));
  eBox3 box = eBox3::empty();
  cylinder->getBoxBound(box);
  EXPECT_EQ(box.min, (ePoint3{-1, -1, 0}));
  EXPECT_EQ(box.max, (ePoint3{1, 1, 2}));

  eRefPtr<eSphNode> sphere = new eSphNode;
  sphere->setRadius(3);
  eRefPtr<eSphNode> back = roundTrip(sphere.get());
  EXPECT_EQ(back->radius(), 3);
  EXPECT_EQ(back->getBound().radius, 3);
}

TEST(TriMesh, AnInvisibleBitmapHidesTheMeshOnLoad) {
  eRefPtr<eBitmap> bitmap = new eBitmap(2, 2, eBitmap::RGBA8);
  // The bitmap's name alone decides this; its pixels play no part.
  bitmap->setName("textures/invisible_wall.tga");
  eRefPtr<eMaterial> material = new eMaterial(bitmap.get());
  eRefPtr<eTriMesh> mesh = meshOf(makeSet(QUAD, {0, 1, 2}).get());
  mesh->setMaterial(material.get());
  eRefPtr<eTriMesh> back = roundTrip(mesh.get());
  EXPECT_TRUE(back->hasFlags(eTriMesh::INVISIBLE));
  EXPECT_FALSE(back->hasFlags(eNode::SHOWN));
  // Hiding keeps the geometry: the vertices are still loaded.
  EXPECT_EQ(back->geoSet()->vertexCount(), 4);

  bitmap->setName("textures/wall.tga");
  // Same mesh and material with only the name changed, so nothing else can be the cause of the
  // hiding.
  EXPECT_TRUE(roundTrip(mesh.get())->hasFlags(eNode::SHOWN));
}

TEST(TriMesh, BadVertexDataIsFatalNamingTheMesh) {
  // The last index is 4, one past the final vertex of QUAD.
  eRefPtr<eGeoSet> set = makeSet(QUAD, {0, 1, 2, 2, 1, 4});
  eRefPtr<eTriMesh> mesh = meshOf(set.get(), "floor");
  std::vector<uint8_t> bytes = saveToBytes(mesh.get());
  // A set loaded alone only records this message in loadFault; the mesh that owns it makes it
  // fatal and adds its name.
  EXPECT_EQ(fatalMessageOf([&] { loadObject(bytes); }),
            "<memory block>: mesh \"floor\": index 4 at entry 5 is at or past the vertex count 4.");
}

TEST(TriMesh, ClonesShareTheSetUnlessTheModifierWritesIntoIt) {
  eRefPtr<eTriMesh> morphed = meshOf(makeSet(QUAD, {0, 1, 2}).get());
  morphed->setModifier(new WritingModifier);
  eRefPtr<eTriMesh> skinned = meshOf(makeSet(QUAD, {0, 1, 2}).get());
  skinned->setModifier(new SharingModifier);
  Cloner cloner;
  eRefPtr<eTriMesh> morphedClone = cloner.cloneAs(morphed.get());
  eRefPtr<eTriMesh> skinnedClone = cloner.cloneAs(skinned.get());
  EXPECT_EQ(skinnedClone->geoSet(), skinned->geoSet());
  // Stops the test if the sets are the same, since the comparison of positions would then mean
  // nothing.
  ASSERT_NE(morphedClone->geoSet(), morphed->geoSet());
  // Cloning marks the source set as deformed, and that flag is what makes the set's own clone copy
  // its positions instead of sharing them.
  EXPECT_TRUE(morphed->geoSet()->hasFlags(eGeoSet::DEFORMED));
  EXPECT_NE(morphedClone->geoSet()->positions(), morphed->geoSet()->positions());
  EXPECT_NE(morphedClone->modifier(), morphed->modifier());
}

TEST(TriMesh, TransformToWorldLeavesASharedSetAlone) {
  eRefPtr<eTransform> parent = new eTransform("parent", nullptr);
  // A pure shift by 10 along x, so the expected world positions are easy to read off.
  parent->setWorldSRP(eSRP{eQuat::identity(), {10, 0, 0}, 1});
  eRefPtr<eTriMesh> mesh = meshOf(makeSet(QUAD, {0, 1, 2}).get());
  parent->attachChild(mesh.get());
  Cloner cloner;
  eRefPtr<eTriMesh> clone = cloner.cloneAs(mesh.get());
  // The rest of the test is meaningful only if both meshes start with one set.
  ASSERT_EQ(clone->geoSet(), mesh->geoSet());
  // Moves the vertices into world space, which requires the mesh to take its own set first. Vertex
  // 1 goes from x = 1 to 11, while the clone still sees 1.
  mesh->transformToWorld();
  EXPECT_NE(clone->geoSet(), mesh->geoSet());
  EXPECT_EQ((*mesh->geoSet()->positions())[1], (ePoint4{11, 0, 0, 1}));
  EXPECT_EQ((*clone->geoSet()->positions())[1], (ePoint4{1, 0, 0, 1}));
  EXPECT_TRUE(mesh->hasFlags(eNode::WORLD_CHANGED));
  eBox3 box = eBox3::empty();
  mesh->getBoxBound(box);
  // The bound follows the moved vertices: vertex 0 now lies at x = 10.
  EXPECT_EQ(box.min.x, 10);
}

TEST(TriMesh, PrintNamesTheModifierAndDumpsWithTheKey) {
  eRefPtr<eTriMesh> mesh = meshOf(makeSet(QUAD, {0, 1, 2}).get());
  mesh->setModifier(new WritingModifier);
  std::ostringstream os;
  mesh->print(os, 1);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix of
  // the line.
  EXPECT_EQ(os.str().rfind(" + TriMesh[eTriMesh]: \"mesh\"", 0), 0u) << os.str();
  // WritingModifier declares no type information of its own, so the name printed is that of its
  // base class.
  EXPECT_NE(os.str().find(" mod: eModifier\n"), std::string::npos);
  // One press of the key adds the arrays and the material to the output. The count is cleared
  // afterwards because other tests read the same global state.
  debugKeyPressCounts['A'] = 1;
  std::ostringstream dump;
  mesh->print(dump, 0);
  debugKeyPressCounts['A'] = 0;
  EXPECT_NE(dump.str().find("     4 verts, 1 tris, 0 strips, 3 indices, P[4], I[3]\n"), std::string::npos);
  EXPECT_NE(dump.str().find("     NULL material \n"), std::string::npos);
}

TEST(Primitives, APlaneFacingZHasOneTreeNodeOverItsTwoTriangles) {
  egeo::Plane plane("floor", nullptr, nullptr, 1024, 1024, true, 1, egeo::Plane::FACING_Z);
  eGeoSet* set = plane.geoSet();
  // Two triangles with three vertices each; the corners on the diagonal are stored twice.
  ASSERT_EQ(set->vertexCount(), 6);
  eBox3 extent = eBox3::empty();
  for (int v = 0; v < 6; ++v) {
    const ePoint4& p = (*set->positions())[v];
    extent.addPoint({p.x, p.y, p.z});
    EXPECT_EQ((*set->normals())[v], (ePoint4{0, 0, 1, 0}));
  }
  // The sizes are half extents: 1024 gives a plane 2048 units wide.
  EXPECT_EQ(extent.min, (ePoint3{-1024, -1024, 0}));
  EXPECT_EQ(extent.max, (ePoint3{1024, 1024, 0}));
  EXPECT_EQ((*set->colours())[0], (ePoint4{1, 0, 0, 1}));
  EXPECT_EQ((*set->texCoords(0))[0], (ePoint2{0, 1}));
  ASSERT_TRUE(set->boxTree());
  ASSERT_EQ(set->boxTree()->count(), 1);
  const eABB& root = (*set->boxTree())[0];
  // The top bit marks a child as a triangle instead of a node, and the low bits give its first
  // entry: 0 and 3.
  EXPECT_EQ(uint32_t(root.left), 0x80000000u);
  EXPECT_EQ(uint32_t(root.right), 0x80000003u);
  // The node's box reaches 2 units past the geometry, which gives the flat plane a thickness from
  // -2 to 2 in z.
  EXPECT_EQ(root.minX, -1026);
  EXPECT_EQ(root.maxY, 1026);
  EXPECT_EQ(root.minZ, -2);
  EXPECT_EQ(root.maxZ, 2);
  EXPECT_EQ(plane.name(), "floor");
}

TEST(Primitives, PlaneTexCoordSetsAreCopiesAndThePlaneArchivesAsAMesh) {
  eRefPtr<egeo::Plane> plane = new egeo::Plane("wall", nullptr, nullptr, 2, 3, false, 3, egeo::Plane::FACING_X);
  eGeoSet* set = plane->geoSet();
  EXPECT_FALSE(set->colours());
  for (int t = 1; t < 3; ++t)
    for (int v = 0; v < 6; ++v) EXPECT_EQ((*set->texCoords(t))[v], (*set->texCoords(0))[v]);
  eRefPtr<eTriMesh> back = roundTrip<eTriMesh>(plane.get());
  // The plane is only a way to build a mesh: its archive holds an eTriMesh, and the loaded object
  // is no longer a Plane.
  EXPECT_EQ(back->getTypeInfo(), eTriMesh::staticTypeInfo());
  eGeoSet* loaded = back->geoSet();
  EXPECT_EQ(loaded->vertexCount(), 6);
  EXPECT_EQ(loaded->texCoordSetCount(), 3);
  EXPECT_EQ(valuesOf(loaded->indices()), valuesOf(set->indices()));
  for (int v = 0; v < 6; ++v) EXPECT_EQ((*loaded->positions())[v], (*set->positions())[v]);
  // Facing x, the first size runs along y and the second along z, so the first vertex is (0, -2,
  // 3).
  EXPECT_EQ((*loaded->positions())[0], (ePoint4{0, -2, 3, 1}));
}

TEST(Primitives, EveryBoxTriangleFacesAwayFromTheCentre) {
  egeo::Box box("box", nullptr, nullptr, eBox3{{-1, -2, -3}, {4, 5, 6}});
  eGeoSet* set = box.geoSet();
  ASSERT_EQ(set->getNumTriangles(), 12);
  // The midpoint of the uneven box on each axis: (-1 + 4) / 2, (-2 + 5) / 2 and (-3 + 6) / 2 are
  // all 1.5.
  ePoint3 centre{1.5f, 1.5f, 1.5f};
  for (int t = 0; t < 12; ++t) {
    // Without shared vertices, triangle t occupies positions 3t to 3t + 2.
    const ePoint4* p = set->positions()->data() + 3 * t;
    ePoint3 a{p[0].x, p[0].y, p[0].z}, b{p[1].x, p[1].y, p[1].z}, c{p[2].x, p[2].y, p[2].z};
    ePoint3 normal = (b - a).cross(c - a);
    // The cross product follows the winding, and corner a lies on the face. A positive dot product
    // with the direction from the centre to a means that the triangle faces outwards.
    EXPECT_GT(normal.dot(a - centre), 0) << "triangle " << t;
  }
  ASSERT_TRUE(set->boxTree());
  // Twelve triangles with two children per node make eleven nodes.
  EXPECT_EQ(set->boxTree()->count(), 11);
}

TEST(GeoEdge, OldArchivesHoldTheirOwnPoints) {
  eRefPtr<eGroup> root = new eGroup("root", nullptr);
  eRefPtr<eGeoArray<ePoint4>> points = new eGeoArray<ePoint4>(2);
  points->set(0, {0, 0, 0, 1});
  points->set(1, {1, 1, 1, 1});
  for (int i = 0; i < 2; ++i) {
    eRefPtr<eGeoEdge> edge = new eGeoEdge;
    // Both edges hold the same array, so the two archive forms can be told apart by whether the
    // sharing survives.
    edge->setPoints(points.get());
    root->attachChild(edge.get());
  }
  eRefPtr<eGroup> current = roundTrip(root.get());
  // The older form writes the points inside each edge, so each one loads its own copy with equal
  // values.
  eRefPtr<eGroup> old = roundTrip(root.get(), eGeoEdge::VERSION_POINTS_BY_REFERENCE - 1);
  auto pointsOf = [](eGroup* g, int i) { return static_cast<eGeoEdge*>(g->child(i))->points(); };
  EXPECT_EQ(pointsOf(current.get(), 0), pointsOf(current.get(), 1));
  EXPECT_NE(pointsOf(old.get(), 0), pointsOf(old.get(), 1));
  EXPECT_EQ((*pointsOf(old.get(), 1))[1], (ePoint4{1, 1, 1, 1}));
}

TEST(BoxTree, TrianglesOnOneSideSplitAtTheMiddleOfTheRange) {
  // Four identical triangles: no centre lies past the middle.
  std::vector<ePoint3> same(12, ePoint3{0, 0, 0});
  eRefPtr<eGeoSet> set = makeSet(same, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  set->buildAABBTree();
  // When one side of a split would be empty, halving the range still makes progress: four
  // triangles become two pairs under a root.
  ASSERT_EQ(set->boxTree()->count(), 3);
  const eABB& root = (*set->boxTree())[0];
  // Without the top bit a child is a node number, so the root points to nodes 1 and 2.
  EXPECT_EQ(root.left, 1);
  EXPECT_EQ(root.right, 2);
  EXPECT_EQ(uint32_t((*set->boxTree())[1].left), 0x80000000u | 0);
  EXPECT_EQ(uint32_t((*set->boxTree())[1].right), 0x80000000u | 3);
  // Triangles are named by their first index entry, so the fourth is 9, not 3.
  EXPECT_EQ(uint32_t((*set->boxTree())[2].right), 0x80000000u | 9);
}

TEST(BoxTree, OddStripTrianglesCarryTheirFlagAndWinding) {
  eRefPtr<eGeoSet> set = makeSet(QUAD, {0, 1, 2, 3}, {4});
  set->buildAABBTree();
  ASSERT_EQ(set->boxTree()->count(), 1);
  const eABB& root = (*set->boxTree())[0];
  uint32_t ids[2] = {uint32_t(root.left), uint32_t(root.right)};
  // Sorting removes any dependence on which triangle became the left child.
  std::sort(ids, ids + 2);
  EXPECT_EQ(ids[0], 0x80000000u);
  // Bit 31 marks a triangle, bit 30 an odd one in its strip, and the rest is entry 1: 0x80000000 +
  // 0x40000000 + 1.
  EXPECT_EQ(ids[1], 0xC0000001u);
  int32_t entries[3];
  // Only the top bit is masked off. The odd flag must stay, since it tells the lookup to swap two
  // corners: 1 3 2 instead of 1 2 3.
  set->getTriangleEntries(int32_t(ids[1] & 0x7FFFFFFF), entries);
  EXPECT_EQ(std::vector<int>(entries, entries + 3), (std::vector<int>{1, 3, 2}));
  eBox3 box = set->getTriangleBox(int32_t(ids[1] & 0x7FFFFFFF));
  // Corners 1, 3 and 2 span 0 to 1 in x and y at z = 0, and the box adds one unit on each side.
  EXPECT_EQ(box.min, (ePoint3{-1, -1, -1}));
  EXPECT_EQ(box.max, (ePoint3{2, 2, 1}));
  // Entry 4 is past the last of the four indices, so the answer is an empty box.
  EXPECT_TRUE(set->getTriangleBox(4).isEmpty());
}
}  // namespace
