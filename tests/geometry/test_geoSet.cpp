/*
 * Exercises geometry sets without drawing: strips and index lists, transforms, merging, cloning,
 * archives, printing and the sorting of skin records. Most tests build a set with makeSet over the
 * same seven points, apply one operation and compare the resulting indices and positions exactly.
 * The archive tests save a set, sometimes after damaging it, and look at what the loader rebuilds,
 * reports or refuses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "GeometryTestUtil.h"
#include "core/lang/Cloner.h"
#include "engine/geometry/GeoSet.h"

namespace {
// The first four points are the corners of a unit square in strip order, so entries 0 1 2 3 make a
// strip of two triangles. Seven vertices also make 7 the first index out of range.
const std::vector<ePoint3> SEVEN_POINTS = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                           {2, 0, 0}, {2, 1, 0}, {3, 0, 0}};

struct RecordTriangles : eTriAction {
  std::vector<std::vector<int>> triangles;
  // Receives the three vertex indices of a triangle in the order forEachTriangle delivers them.
  void visitIndices(eGeoSet*, int a, int b, int c) override { triangles.push_back({a, b, c}); }
};

TEST(GeoSet, StripsEnumerateWithGLWindingAndDestripify) {
  // Strips A B C D and E F G over index entries.
  eRefPtr<eGeoSet> set = makeSet(SEVEN_POINTS, {0, 1, 2, 3, 4, 5, 6}, {4, 3});
  EXPECT_EQ(set->getNumTriangles(), 3);
  EXPECT_EQ(set->getStripKind(), eGeoSet::INDEXED_STRIPS);
  RecordTriangles r;
  set->forEachTriangle(r);
  // A strip of n entries gives n - 2 triangles, here 2 + 1. The second triangle of A B C D comes
  // as C B D, because odd ones swap their first two corners to keep the winding.
  EXPECT_EQ(r.triangles, (std::vector<std::vector<int>>{{0, 1, 2}, {2, 1, 3}, {4, 5, 6}}));
  set->destripify();
  EXPECT_FALSE(set->hasStrips());
  EXPECT_EQ(valuesOf(set->indices()), (std::vector<int>{0, 1, 2, 2, 1, 3, 4, 5, 6}));
  EXPECT_EQ(set->getStripKind(), eGeoSet::INDEXED_LIST);
}

TEST(GeoSet, NegativeScaleTransformFlipsIndexedWindingOnly) {
  eSRP mirror = eSRP::identity();
  // A negative uniform scale mirrors through the origin, which turns front faces into back faces
  // unless the winding is reversed.
  mirror.scale = -2;
  eRefPtr<eGeoSet> strips = makeSet(SEVEN_POINTS, {0, 1, 2, 3}, {4});
  strips->transform(mirror);
  EXPECT_FALSE(strips->hasStrips());
  // The strip first becomes the list 0 1 2, 2 1 3, then each triangle is reversed to 2 1 0 and 3 1
  // 2.
  EXPECT_EQ(valuesOf(strips->indices()), (std::vector<int>{2, 1, 0, 3, 1, 2}));
  EXPECT_EQ((*strips->positions())[3], (ePoint4{-2, -2, 0, 1}));

  // A clone shares the index and position arrays and keeps both.
  eRefPtr<eGeoSet> list = makeSet(SEVEN_POINTS, {0, 1, 2, 2, 1, 3});
  eRefPtr<eGeoSet> clone;
  {
    Cloner cloner;
    clone = cloner.cloneAs(list.get());
  }
  // The transform must copy the shared arrays before writing, or the clone checked below would
  // move and flip too.
  list->transform(mirror);
  EXPECT_EQ(valuesOf(list->indices()), (std::vector<int>{2, 1, 0, 3, 1, 2}));
  EXPECT_EQ(valuesOf(clone->indices()), (std::vector<int>{0, 1, 2, 2, 1, 3}));
  EXPECT_EQ((*clone->positions())[3], (ePoint4{1, 1, 0, 1}));

  eRefPtr<eGeoSet> unindexed = new eGeoSet;
  unindexed->addArrays(eGeoSet::HAS_POSITIONS);
  unindexed->setNumVertices(3);
  unindexed->transform(mirror);
  // Without indices there is nothing to reverse, and the transform does not create an index array
  // for it.
  EXPECT_FALSE(unindexed->isIndexed());
  EXPECT_EQ(unindexed->getNumTriangles(), 1);
}

TEST(GeoSet, MergeFillsArraysTheOtherSetLacks) {
  eRefPtr<eGeoSet> a = makeSet(SEVEN_POINTS, {0, 1, 2});
  a->addArrays(eGeoSet::HAS_COLOURS);
  for (int v = 0; v < 7; ++v) a->colours()->set(v, {1, 1, 1, 1});
  eRefPtr<eGeoSet> b = makeSet({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, {0, 2, 1});
  a->merge(*b);
  EXPECT_EQ(a->vertexCount(), 10);
  // The second set's indices move up by the 7 vertices already present: 0 2 1 becomes 7 9 8.
  EXPECT_EQ(valuesOf(a->indices()), (std::vector<int>{0, 1, 2, 7, 9, 8}));
  ASSERT_EQ(a->colours()->count(), 10);
  // Vertices 7 to 9 come from a set without colours and are filled with zeros, so the colour count
  // still matches the vertex count.
  EXPECT_EQ((*a->colours())[8], (ePoint4{0, 0, 0, 0}));
  EXPECT_EQ((*a->positions())[9], (ePoint4{5, 6, 5, 1}));

  // Strips merged with a list take its triangles as strips of three.
  eRefPtr<eGeoSet> s = makeSet(SEVEN_POINTS, {0, 1, 2, 3}, {4});
  s->merge(*b);
  EXPECT_EQ(valuesOf(s->strips()), (std::vector<int>{4, 3}));
  EXPECT_EQ(s->getNumTriangles(), 3);
}

TEST(GeoSet, DeindexGivesOneVertexPerIndexAndKeepsTheTreeCurrent) {
  eRefPtr<eGeoSet> set = makeSet(SEVEN_POINTS, {0, 1, 2, 2, 1, 3, 4, 5, 6});
  // An empty tree is enough to mark the set as having one; deindex then rebuilds it.
  set->setAABBTree(new eBoxTreeArray);
  set->deindex();
  EXPECT_FALSE(set->isIndexed());
  EXPECT_EQ(set->vertexCount(), 9);
  // New vertex 5 copies the vertex named by index entry 5, which is 3.
  EXPECT_EQ((*set->positions())[5], (ePoint4{1, 1, 0, 1}));
  ASSERT_TRUE(set->boxTree());
  // Each node has two children, either nodes or triangles, so 3 triangles need 2 nodes.
  EXPECT_EQ(set->boxTree()->count(), 2);
}

TEST(GeoSet, CloneOfADeformedSetOwnsItsPositions) {
  eRefPtr<eGeoSet> source = makeSet(SEVEN_POINTS, {0, 1, 2});
  eRefPtr<eGeoSet> shared;
  eRefPtr<eGeoSet> deformed;
  {
    Cloner cloner;
    shared = cloner.cloneAs(source.get());
  }
  // The flag says that the positions are written to, so a clone has to own its copy; the indices
  // can still be shared.
  source->setFlags(eGeoSet::DEFORMED);
  {
    Cloner cloner;
    deformed = cloner.cloneAs(source.get());
  }
  EXPECT_EQ(shared->positions(), source->positions());
  EXPECT_NE(deformed->positions(), source->positions());
  EXPECT_EQ(deformed->indices(), source->indices());
  deformed->positions()->set(0, {9, 9, 9, 1});
  EXPECT_EQ((*source->positions())[0], (ePoint4{0, 0, 0, 1}));
}

TEST(GeoSet, ArchiveRoundTripRebuildsAStoredTree) {
  eRefPtr<eGeoSet> set = makeSet(SEVEN_POINTS, {0, 1, 2, 2, 1, 3, 4, 5, 6});
  set->addArrays(eGeoSet::HAS_TEXCOORDS);
  set->setTexGenMode(0, eGeoSet::TEXGEN_ENVMAP);
  // The five stored nodes do not survive: loading builds a new tree, and three triangles give two
  // nodes.
  set->setAABBTree(new eBoxTreeArray(5));
  eRefPtr<eGeoSet> back = roundTrip(set.get());
  EXPECT_EQ(back->vertexCount(), 7);
  EXPECT_EQ(valuesOf(back->indices()), valuesOf(set->indices()));
  EXPECT_EQ(back->texGenMode(0), eGeoSet::TEXGEN_ENVMAP);
  ASSERT_TRUE(back->boxTree());
  EXPECT_EQ(back->boxTree()->count(), 2);
  EXPECT_FALSE(back->hasFlags(eGeoSet::KEEP_BOX_TREE));
  EXPECT_TRUE(back->loadFault().isEmpty());

  // The version before the texture generation modes has no room for them, so the loaded set falls
  // back to none.
  eRefPtr<eGeoSet> old = roundTrip(set.get(), eGeoSet::VERSION_TEXGEN_MODES - 1);
  EXPECT_EQ(old->texGenMode(0), eGeoSet::TEXGEN_NONE);
}

TEST(GeoSet, ATexCoordSetCountOutsideTheRangeIsFatal) {
  eRefPtr<eGeoSet> set = new eGeoSet;
  std::vector<uint8_t> bytes = saveToBytes(set.get());
  // flags, vertex count, indices, positions, normals, then the set count.
  int32_t five = 5;
  // The first 20 bytes are the header, tag and class; the next 20 are the five 4-byte fields
  // before the set count.
  memcpy(bytes.data() + 20 + 20, &five, 4);
  EXPECT_EQ(fatalMessageOf([&] { loadObject(bytes); }), "invlid number of tex coord arrays: 5\n");
}

// Each case damages one array of a valid set. The load still completes, but it stores a message in
// loadFault and leaves out the tree, whose building would read the unfit data.
TEST(GeoSet, LoadFindsDataThatDoesNotFitTheVertexCount) {
  struct Case {
    const char* name;
    std::function<void(eGeoSet&)> damage;
    const char* fault;
  };
  const std::vector<Case> cases = {
      {"index", [](eGeoSet& s) { s.indices()->set(4, 7); }, "index 7 at entry 4 is at or past the vertex count 7"},
      {"strips", [](eGeoSet& s) { s.setStripArray(indexArray({4, 4, 2})); },
       "3 strips of 10 vertices overrun the 9 indices"},
      {"normals",
       [](eGeoSet& s) {
         s.addArrays(eGeoSet::HAS_NORMALS);
         s.normals()->resize(6);
       },
       "normal array holds 6 elements for 7 vertices"},
      {"texture",
       [](eGeoSet& s) {
         s.setNumTexCoordSets(2);
         s.addArrays(eGeoSet::HAS_TEXCOORDS);
         // Only the second set is short, which shows that each set is checked and that the message
         // carries its number.
         s.texCoords(1)->resize(3);
       },
       "texture coordinate array 1 holds 3 elements for 7 vertices"},
  };
  for (const Case& c : cases) {
    eRefPtr<eGeoSet> set = makeSet(SEVEN_POINTS, {0, 1, 2, 2, 1, 3, 4, 5, 6});
    set->setAABBTree(new eBoxTreeArray);
    c.damage(*set);
    eRefPtr<eGeoSet> back = roundTrip(set.get());
    EXPECT_STREQ(back->loadFault().c_str(), c.fault) << c.name;
    EXPECT_FALSE(back->boxTree()) << c.name;
  }
}

TEST(GeoSet, StripLengthsOfTwoOrFewerMakeNoTriangles) {
  eRefPtr<eGeoSet> set = makeSet(SEVEN_POINTS, {0, 1, 2, 3, 4, 5, 6}, {1, 2, 4});
  // Lengths 1 and 2 must count as zero triangles. Summing length - 2 without a limit would give -1
  // + 0 + 2 = 1 instead of 2.
  EXPECT_EQ(set->getNumTriangles(), 2);
  set->destripify();
  // The short strips still use up entries 0 to 2, so the strip of four starts at entry 3.
  EXPECT_EQ(valuesOf(set->indices()), (std::vector<int>{3, 4, 5, 5, 4, 6}));
}

TEST(GeoSet, PrintSummarisesTheArrays) {
  eRefPtr<eGeoSet> set = makeSet(SEVEN_POINTS, {0, 1, 2, 3}, {4});
  set->setNumTexCoordSets(2);
  set->addArrays(eGeoSet::HAS_TEXCOORDS | eGeoSet::HAS_COLOURS);
  // A removed array keeps its place in the list and prints as null.
  set->setTexCoordArray(1, nullptr);
  std::ostringstream os;
  set->print(os, 2);
  EXPECT_EQ(os.str(), "   7 verts, 2 tris, 1 strips, 4 indices, P[7], C[7], TC[7 | null], I[4]\n");
}

TEST(GeoSet, SkinRecordsSortByBonesThenBoneIndices) {
  ePhyVertex records[4] = {{{0, 0, 1}, 2, {}}, {{5, 0, 0}, 1, {}}, {{0, 0, 0}, 2, {}}, {{1, 0, 0}, 1, {}}};
  uint32_t order[4] = {0, 1, 2, 3};
  // Sorts the numbers in order and leaves the records where they are.
  qsortWithContext(order, records, 4);
  // Records 3 and 1 have one bone and sort by index 1 before 5. Records 2 and 0 have two and
  // differ only in the last index, 0 before 1.
  EXPECT_EQ(std::vector<uint32_t>(order, order + 4), (std::vector<uint32_t>{3, 1, 2, 0}));
}
}  // namespace
