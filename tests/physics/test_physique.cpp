// Physique skins: bone limits and record checks at load, old archives, and trees whose skins name their own
// ancestors as bones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ArchiveBytes.h"
#include "core/FatalMessage.h"
#include "model/ModelTestUtil.h"

namespace {
// A mesh under a root transform, skinned to `bones` copies of the root; every vertex follows bone `used`.
eRefPtr<eTransform> skinnedTree(int bones, int used = 0, uint8_t influences = 1) {
  // The root is both the mesh's ancestor and each of its bones, so the skin points back up its own
  // tree.
  eRefPtr<eTransform> root = new eTransform("root", nullptr);
  eTriMesh* mesh = addQuad(root.get(), "skinned");
  eArray<ePhyVertex> records;
  for (int32_t v = 0; v < mesh->geoSet()->vertexCount(); ++v)
    records.append(ePhyVertex{{uint8_t(used), 0, 0}, 1, {1, 0, 0}});
  eArray<ePhyTriMesh::Bone> list;
  // The list given to attachSkin stops at MAX_SKIN_BONES and addBone supplies the rest, so a tree
  // with 65 bones can be built and saved, and the limit is met only at load.
  for (int b = 0; b < bones && b < MAX_SKIN_BONES; ++b) list.append(ePhyTriMesh::Bone{root.get(), eMatrix4::identity()});
  ePhyTriMesh* skin = attachSkin(mesh, records, list).get();
  for (int b = MAX_SKIN_BONES; b < bones; ++b) skin->addBone(root.get(), eMatrix4::identity());
  // Changes only vertex 0, the one the load errors name.
  if (influences != 1) (*skin->skinVertices())[0].boneCount = influences;
  return root;
}

ePhyTriMesh* skinOf(eTransform* root) {
  auto* mesh = static_cast<eTriMesh*>(root->child(0));
  // The skin may hang on the mesh or on its geometry set, so both places are looked at.
  return static_cast<ePhyTriMesh*>(mesh->modifier() ? mesh->modifier() : mesh->geoSet()->modifier());
}

TEST(Physique, TreesWhoseSkinsNameTheirAncestorsAreFreed) {
  // Taken before the inner block, at whose end both the built and the loaded tree must be gone; a
  // skin that owned its ancestor would keep its tree alive and the count higher.
  const int before = eNode::liveCount();
  {
    eRefPtr<eTransform> root = skinnedTree(2);
    // The same node entered twice counts twice.
    EXPECT_EQ(ePhyTriMesh::boneHolderCount(root.get()), 2);
    const std::vector<uint8_t> bytes = saveToBytes(root.get());
    eRefPtr<eTransform> loaded = loadFromBytes<eTransform>(bytes);
    ASSERT_EQ(skinOf(loaded.get())->bones().count(), 2);
    // The loaded skin must name the loaded root, not the one that was saved.
    EXPECT_EQ(skinOf(loaded.get())->bones()[0].node, loaded.get());
    EXPECT_EQ(skinOf(loaded.get())->owner(), loaded->child(0));
  }
  EXPECT_EQ(eNode::liveCount(), before);
}

TEST(Physique, ASkinWhoseBoneGoesFirstForgetsIt) {
  eRefPtr<eTransform> root = new eTransform("root", nullptr);
  eRefPtr<eTriMesh> mesh = addQuad(root.get(), "kept");
  eRefPtr<eTransform> bone = new eTransform("bone", nullptr);
  ePhyTriMesh* skin = skinToOneBone(mesh.get(), bone.get());
  // Drops the last reference, which frees the bone: the skin must not hold it. Its entry stays in
  // the list with a null node, so the indices in the vertex records keep their meaning.
  bone = nullptr;
  ASSERT_EQ(skin->bones().count(), 1);
  EXPECT_EQ(skin->bones()[0].node, nullptr);
}

TEST(Physique, SixtyFourBonesLoadAndSixtyFiveAreFatalNamingTheMesh) {
  // Uses index 63, the highest valid one, so both the bone count and the vertex index are at their
  // limits.
  eRefPtr<eTransform> most = skinnedTree(MAX_SKIN_BONES, MAX_SKIN_BONES - 1);
  EXPECT_EQ(skinOf(loadFromBytes<eTransform>(saveToBytes(most.get())).get())->bones().count(), MAX_SKIN_BONES);
  eRefPtr<eTransform> tooMany = skinnedTree(MAX_SKIN_BONES + 1);
  const std::vector<uint8_t> bytes = saveToBytes(tooMany.get());
  EXPECT_EQ(fatalMessageOf([&] { loadFromBytes<eTransform>(bytes); }), "skinned: too many matrices 65 [max 64]");
}

TEST(Physique, RecordsNamingMissingBonesOrTooManyInfluencesAreRefusedAtLoad) {
  struct Case {
    int bones, used;
    uint8_t influences;
    const char* fault;
  };
  // With 2 bones the valid indices are 0 and 1, so index 2 is the first one out of range.
  for (Case c : {Case{2, 2, 1, "skinned: vertex 0 uses bone 2 of 2."},
                 Case{2, 0, 4, "skinned: vertex 0 has 4 influences [max 3]."}}) {
    // Built with a valid index and then altered by hand, so that the fault is first met at load.
    eRefPtr<eTransform> root = skinnedTree(c.bones, c.bones > c.used ? c.used : 0, 1);
    ePhyTriMesh* skin = skinOf(root.get());
    ePhyVertex& first = (*skin->skinVertices())[0];
    first.bones[0] = uint8_t(c.used);
    first.boneCount = c.influences;
    const std::vector<uint8_t> bytes = saveToBytes(root.get());
    EXPECT_EQ(fatalMessageOf([&] { loadFromBytes<eTransform>(bytes); }), c.fault);
  }
}

TEST(Physique, ArchivesBeforeVersion123CarryNoChainedModifier) {
  for (int32_t version : {122, 123}) {
    eRefPtr<eTransform> root = skinnedTree(1);
    skinOf(root.get())->setChained(new ePhyTriMesh);
    // Saving and loading must be told the same version, because it decides whether the chained
    // modifier is in the bytes: 122 leaves it out, 123 has it.
    eRefPtr<eTransform> loaded = loadFromBytes<eTransform>(saveToBytes(root.get(), version), version);
    EXPECT_EQ(skinOf(loaded.get())->chained() != nullptr, version >= SKIN_CHAINED_MODIFIER_VERSION) << version;
  }
}
}  // namespace
