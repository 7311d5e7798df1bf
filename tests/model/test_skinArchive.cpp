// Skinned meshes in archives and through de-indexing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ModelTestUtil.h"
#include "core/io/Archive.h"
#include "core/ArchiveBytes.h"

namespace {

// The cast is unchecked, so the archive's root object must be an ePivot. The bytes have to stay
// alive until loadArchive returns, because the source reads from the caller's memory.
eRefPtr<ePivot> loadScene(const std::vector<uint8_t>& bytes) {
  eObject* root = loadArchive(Archive::Source::memory(bytes.data(), int32_t(bytes.size())), 0,
                              Archive::SCENE_VERSION);
  return eRefPtr<ePivot>(static_cast<ePivot*>(root));
}

// Takes the bone count first, while the struct stores the bone indices first. Entries at or beyond
// the count are filler that skinning must ignore.
ePhyVertex record(int boneCount, uint8_t b0, uint8_t b1 = 0, uint8_t b2 = 0, float w0 = 1, float w1 = 0,
                  float w2 = 0) {
  return ePhyVertex{{b0, b1, b2}, uint8_t(boneCount), {w0, w1, w2}};
}

// The offset sits in elements 12 to 14, the fourth group of four.
eMatrix4 translation(float x, float y, float z) {
  eMatrix4 m = eMatrix4::identity();
  m.m[12] = x, m.m[13] = y, m.m[14] = z;
  return m;
}

struct SkinnedVertex {
  ePhyVertex r;
  ePoint4 p;
};

TEST(SkinArchive, SkinnedMeshesLoadWithTheirSkinsAndResaveToTheSameBytes) {
  eRefPtr<ePivot> root = new ePivot("root", nullptr);
  // The first mesh's skin names the bone before the tree reaches it, so the bone and the second skinned mesh
  // below it are written inside the first mesh's vertex set.
  eTriMesh* first = addQuad(root.get(), "first");
  eTransform* bone = addTransform(root.get(), "bone", {1, 2, 3});
  eTriMesh* second = addQuad(bone, "second", 2, 0);
  skinToOneBone(first, bone, 1);
  eArray<ePhyVertex> records;
  // Records are ordered by rising bone count, one-bone vertices before two-bone ones, which is the
  // grouping that the tallies describe. Here that is two and two.
  for (ePhyVertex r : {record(1, 0), record(1, 1), record(2, 0, 1, 0, 0.5f, 0.5f), record(2, 1, 0, 0, 0.25f, 0.75f)})
    records.append(r);
  eArray<ePhyTriMesh::Bone> bones;
  bones.append(ePhyTriMesh::Bone{bone, eMatrix4::identity()});
  // The root is a bone of a mesh inside its own tree, so the archive must also cope with a
  // reference back to a node that is still being written.
  bones.append(ePhyTriMesh::Bone{root.get(), translation(0, 0, 1)});
  attachSkin(second, records, bones);

  std::vector<uint8_t> bytes = saveToBytes(root.get());
  eRefPtr<ePivot> copy = loadScene(bytes);
  auto* loadedFirst = static_cast<eTriMesh*>(copy->child(0));
  auto* loadedBone = static_cast<eTransform*>(copy->child(1));
  auto* loadedSecond = static_cast<eTriMesh*>(loadedBone->child(0));
  struct Expect {
    eTriMesh* mesh;
    int oneBone, twoBones;
  };
  for (const Expect& e : {Expect{loadedFirst, 4, 0}, Expect{loadedSecond, 2, 2}}) {
    SCOPED_TRACE(e.mesh->name().c_str());
    ASSERT_TRUE(e.mesh->modifier() && e.mesh->modifier()->isKindOf<ePhyTriMesh>());
    auto* skin = static_cast<ePhyTriMesh*>(e.mesh->modifier());
    const eGeoSet* set = e.mesh->geoSet();
    // The skin belongs to the mesh, while the geometry set shares its vertex records; the next
    // checks compare pointers, so a copy with equal contents would fail.
    EXPECT_EQ(set->modifier(), nullptr);
    ASSERT_TRUE(set->skinVertices());
    EXPECT_EQ(set->skinVertices(), skin->skinVertices());
    EXPECT_EQ(set->boneCountTally(1), e.oneBone);
    EXPECT_EQ(set->boneCountTally(2), e.twoBones);
    EXPECT_TRUE(set->skinSourcePositions() && set->skinSourceNormals());
    EXPECT_EQ(skin->bones()[0].node, loadedBone);
    EXPECT_EQ(findSkinFault(set, skin->bones().count()), "");
  }
  EXPECT_EQ(saveToBytes(copy.get()), bytes);

  // The skins point at nodes of the trees that contain them, so these references are dropped
  // before the trees are released. This comes after saving, which still needs the bones.
  ePhyTriMesh::unrefPhysiqueBones(copy.get());
  ePhyTriMesh::unrefPhysiqueBones(root.get());
}

TEST(SkinArchive, ADeindexedSkinnedSetSkinsEveryTriangleCornerAsItsIndexedVertex) {
  eRefPtr<ePivot> root = new ePivot("root", nullptr);
  eTriMesh* mesh = addQuad(root.get(), "mesh");
  eGeoSet* set = mesh->geoSet();
  set->setStripArray(nullptr);
  auto* indices = new eIndexArray(6);
  // The corners' bone counts run 1 2 1 3 1 2: no longer grouped once de-indexed.
  const uint16_t order[6] = {0, 2, 1, 3, 1, 2};
  for (int e = 0; e < 6; ++e) indices->set(e, order[e]);
  set->setIndexArray(indices);
  eArray<ePhyVertex> records;
  // Vertex 1 uses one bone but carries index 7 and weight 9 in its spare entries; 7 is outside the
  // three bones, so the spares must be replaced if its count is raised. Vertex 0 has a weight of
  // 0.5 to show that weights are kept and not normalised.
  for (ePhyVertex r : {record(1, 0, 0, 0, 0.5f), record(1, 1, 7, 7, 1, 9, 9), record(2, 0, 1, 0, 0.25f, 0.75f),
                       record(3, 0, 1, 2, 0.5f, 0.25f, 0.25f)})
    records.append(r);
  eArray<ePhyTriMesh::Bone> bones;
  for (int b = 0; b < 3; ++b) bones.append(ePhyTriMesh::Bone{nullptr, eMatrix4::identity()});
  eRefPtr<ePhyTriMesh> skin = attachSkin(mesh, records, bones);
  // Each bone moves along its own axis, so a wrong bone or weight shows up separately. With
  // weights 0.25 and 0.75, vertex 2 moves by (0.25, 7.5, 0).
  const eMatrix4 matrices[3] = {translation(1, 0, 0), translation(0, 10, 0), translation(0, 0, 100)};
  skin->skin(set, matrices);
  std::vector<SkinnedVertex> before;
  for (int v = 0; v < 4; ++v) before.push_back({(*set->skinVertices())[v], (*set->positions())[v]});
  std::vector<ePoint4> bindPose;
  // Read from the skin's source, since positions() already holds skinned results. De-indexing has
  // to expand these unskinned points, or the next skinning would move them twice.
  for (int v = 0; v < 4; ++v) bindPose.push_back((*set->skinSourcePositions())[v]);

  mesh->deindex();
  ASSERT_EQ(set->vertexCount(), 6);
  ASSERT_EQ(set->skinVertices()->count(), 6);
  ASSERT_EQ(set->skinSourcePositions()->count(), 6);
  ASSERT_EQ(set->skinSourceNormals()->count(), 6);
  EXPECT_EQ(findSkinFault(set, 3), "");
  // Corners must keep their triangle order, so they cannot be sorted by bone count. Counts are
  // raised to the highest seen so far instead: 1 2 1 3 1 2 becomes 1 2 2 3 3 3, which tallies as
  // 1, 2 and 3.
  EXPECT_EQ(std::vector<int>({set->boneCountTally(1), set->boneCountTally(2), set->boneCountTally(3)}),
            (std::vector<int>{1, 2, 3}));
  for (int e = 0; e < 6; ++e) EXPECT_EQ((*set->skinSourcePositions())[e], bindPose[order[e]]) << e;
  skin->skin(set, matrices);
  for (int e = 0; e < 6; ++e) {
    const ePhyVertex& r = (*set->skinVertices())[e];
    const ePhyVertex& was = before[order[e]].r;
    EXPECT_EQ((*set->positions())[e], before[order[e]].p) << e;
    for (int b = 0; b < r.boneCount; ++b) {
      // Added entries repeat the vertex's first bone with weight 0. They contribute nothing, so
      // the skinned positions can be compared for exact equality.
      EXPECT_EQ(r.bones[b], b < was.boneCount ? was.bones[b] : was.bones[0]) << e;
      EXPECT_EQ(r.weights[b], b < was.boneCount ? was.weights[b] : 0.0f) << e;
    }
  }
}

}  // namespace
