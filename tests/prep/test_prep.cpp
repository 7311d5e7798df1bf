/*
 * Tests the passes that prepare a loaded scene: splitting large meshes, clearing vertex alpha,
 * sorting skinned vertices by bone and batching meshes into world-space groups. It also covers the
 * instance storage, archiving, fading and option handling of multi-transforms. The geometry comes
 * mostly from stripMesh, whose vertex v lies at x = v, so a position or an index tells which
 * vertex it came from. Messages on stdout are captured and compared word for word, and fatal
 * errors are caught as text. Tests that create a scene reset the current scene at their end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ArchiveBytes.h"
#include "core/FatalMessage.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialState.h"
#include "engine/meshpasses/MeshPasses.h"
#include "engine/model/Skin.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Environment.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TraverseAction2.h"
#include "engine/scene/WorldSpaceGroup.h"

namespace {
// A mesh of `strips` strips of three entries each; strip s uses the vertices s, s + 1, s + 2.
eRefPtr<eTriMesh> stripMesh(const char* name, int strips) {
  eRefPtr<eGeoSet> set = new eGeoSet();
  // Neighbouring strips overlap in two vertices, so n strips need n + 2 of them: strips 0 and 1
  // use 0, 1, 2 and 1, 2, 3. Indices are 16 bits wide, which limits how many strips a test can ask
  // for.
  set->setNumVertices(strips + 2);
  set->addArrays(eGeoSet::HAS_POSITIONS);
  eRefPtr<eIndexArray> lengths = new eIndexArray(strips);
  eRefPtr<eIndexArray> indices = new eIndexArray(3 * strips);
  for (int s = 0; s < strips; ++s) {
    (*lengths)[s] = 3;
    for (int k = 0; k < 3; ++k) (*indices)[3 * s + k] = uint16_t(s + k);
  }
  for (int v = 0; v < strips + 2; ++v) (*set->positions())[v] = ePoint4{float(v), 0, 0, 1};
  set->setIndexArray(indices.get());
  set->setStripArray(lengths.get());
  eRefPtr<eTriMesh> mesh = new eTriMesh();
  mesh->setName(name);
  mesh->setGeoSet(set.get());
  return mesh;
}

TEST(MeshSplitter, SplitsIntoPiecesThatStandWhereTheMeshStood) {
  struct Case {
    int strips;
    const char* name;
    std::vector<int> pieces;  // empty: left whole
  };
  // A mesh of up to 1024 strips stays whole. 1025 strips need two pieces, cut into 512 and 513,
  // and 3000 need three of 1000. The last mesh is far above the limit and is left alone because of
  // its name.
  const Case cases[] = {
      {1024, "m", {}}, {1025, "m", {512, 513}}, {3000, "m", {1000, 1000, 1000}}, {5000, "Object08 / obraz01", {}}};
  for (const Case& c : cases) {
    eRefPtr<eGroup> root = new eGroup();
    eRefPtr<eTriMesh> mesh = stripMesh(c.name, c.strips);
    // The siblings on both sides show that the pieces take over the mesh's place in the child list
    // instead of being appended at the end.
    eRefPtr<eGroup> before = new eGroup();
    eRefPtr<eGroup> after = new eGroup();
    root->attachChild(before.get());
    root->attachChild(mesh.get());
    root->attachChild(after.get());
    testing::internal::CaptureStdout();
    eRandomMeshSplitter splitter;
    root->accept(splitter);
    std::string out = testing::internal::GetCapturedStdout();
    SCOPED_TRACE(c.strips);
    // An untouched mesh must also be silent, so the captured output is compared with an empty
    // text.
    if (c.pieces.empty()) {
      EXPECT_EQ(root->childCount(), 3);
      EXPECT_EQ(root->child(1), mesh.get());
      EXPECT_EQ(out, "");
      continue;
    }
    EXPECT_EQ(out, "eMeshSplitter: m: " + std::to_string(c.pieces.size()) + " sets\n");
    ASSERT_EQ(root->childCount(), int(c.pieces.size()) + 2);
    EXPECT_EQ(root->child(0), before.get());
    EXPECT_EQ(root->child(root->childCount() - 1), after.get());
    // The original has been detached from the tree. The local reference keeps it alive, so its
    // geometry can still be compared with that of the pieces.
    EXPECT_EQ(mesh->parent(), nullptr);
    int firstStrip = 0;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      auto* piece = static_cast<eTriMesh*>(root->child(int(i) + 1));
      EXPECT_EQ(std::string(piece->name().c_str()), "m/" + std::to_string(i));
      ASSERT_EQ(piece->geoSet()->stripCount(), c.pieces[i]);
      EXPECT_EQ(piece->geoSet()->indexCount(), 3 * c.pieces[i]);
      // Strip s begins with vertex s, so a piece's first index equals the number of strips in the
      // pieces before it: the second piece of 1025 begins at 512. Indices are not renumbered,
      // because the pieces go on sharing the full position array, as the next check shows.
      EXPECT_EQ((*piece->geoSet()->indices())[0], firstStrip);
      EXPECT_EQ(piece->geoSet()->positions(), mesh->geoSet()->positions());
      firstStrip += c.pieces[i];
    }
  }
}

TEST(MeshSplitter, PiecesOfAMeshWithACollisionBoxGetTheirOwn) {
  eRefPtr<eScene> scene = new eScene();
  // 2000 strips are split into two pieces, which is why two children are expected below.
  eRefPtr<eTriMesh> mesh = stripMesh("boxed", 2000);
  scene->attachChild(mesh.get());
  eRefPtr<eALBox> box(new eALBox());
  box->bindToNode(mesh.get(), eALBoxCoords{{0, 0, 0, 1, 1, 1}});
  testing::internal::CaptureStdout();
  eRandomMeshSplitter splitter;
  scene->accept(splitter);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(scene->childCount(), 2);
  for (int i = 0; i < 2; ++i) {
    // The original box stays with the original mesh. A piece needs a new box that names the piece
    // as its owner and is registered.
    eALBox* own = scene->child(i)->getALBox();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, box.get());
    EXPECT_EQ(own->owner(), scene->child(i));
    EXPECT_TRUE(own->isRegistered());
  }
  // The current scene is global state, so it is reset before another test can come across this
  // one.
  eScene::setCurrent(nullptr);
}

TEST(ClearVertexAlpha, LitMeshesLoseTheirVertexAlpha) {
  struct Case {
    bool unlit;
    float alpha;
    bool sharedSet;
    float expected;
    const char* fatal;
  };
  // Only a lit mesh with an alpha below 1 needs a change. Changing a set that someone else also
  // uses would alter the other user, so that case is fatal and leaves the alpha at 0.5. The third
  // row shows that sharing does no harm when the alpha is already 1.
  const Case cases[] = {
      {false, 0.5f, false, 1.0f, "<no error>"},
      {true, 0.5f, false, 0.5f, "<no error>"},
      {false, 1.0f, true, 1.0f, "<no error>"},
      {false, 0.5f, true, 0.5f, "root/mesh: clearVertexAlpha: gs->getRefCount() != 1"},
  };
  for (const Case& c : cases) {
    eRefPtr<eGroup> root = new eGroup();
    root->setName("root");
    eRefPtr<eTriMesh> mesh = stripMesh("mesh", 2);
    mesh->setNoLighting(c.unlit);
    eGeoSet* set = mesh->geoSet();
    set->addArrays(eGeoSet::HAS_COLOURS);
    for (int v = 0; v < set->vertexCount(); ++v) (*set->colours())[v] = ePoint4{0.25f, 0.5f, 0.75f, c.alpha};
    // Holding a second reference is enough to make the set count as shared; no second mesh is
    // needed.
    eRefPtr<eGeoSet> sharer = c.sharedSet ? set : nullptr;
    root->attachChild(mesh.get());
    eClearVertexAlpha pass;
    // The fatal text contains the path of the mesh, so the root needs its name as well.
    EXPECT_EQ(fatalMessageOf([&] { root->accept(pass); }), c.fatal);
    EXPECT_EQ((*set->colours())[0].w, c.expected);
    EXPECT_EQ((*set->colours())[0].x, 0.25f);
  }
}

TEST(BoneReorder, SkinnedVerticesAreSortedByBonesAndIndicesFollow) {
  eRefPtr<eTriMesh> mesh = stripMesh("skin", 1);
  eGeoSet* set = mesh->geoSet();
  // Vertices are ordered by bone count first and by bone second. Vertex 2 (bone 3) and vertex 1
  // (bone 7) have one bone each and come before vertex 0 with its two bones, although that one
  // starts with bone 5. Old vertex 0 thus ends at place 2 and old vertex 2 at place 0.
  eRefPtr<eSkinVertexArray> records = new eSkinVertexArray(3);
  (*records)[0] = ePhyVertex{{5, 9, 0}, 2, {0.5f, 0.5f, 0}};
  (*records)[1] = ePhyVertex{{7, 0, 0}, 1, {1, 0, 0}};
  (*records)[2] = ePhyVertex{{3, 0, 0}, 1, {1, 0, 0}};
  set->setSkinVertices(records.get());
  // The skin modifier is what makes the pass treat the mesh as skinned; the rigid mesh at the end
  // has records but no modifier and is left as it is.
  mesh->setModifier(new ePhyTriMesh());
  // Copied by value before the pass runs, because the pass moves the entries of the position
  // array.
  const ePoint4 p0 = (*set->positions())[0];
  const ePoint4 p2 = (*set->positions())[2];
  eBoneReorder pass;
  mesh->accept(pass);
  const eSkinVertexArray& sorted = *set->skinVertices();
  EXPECT_EQ(sorted[0].bones[0], 3);
  EXPECT_EQ(sorted[1].bones[0], 7);
  EXPECT_EQ(sorted[2].boneCount, 2);
  EXPECT_EQ(set->boneCountTally(1), 2);
  EXPECT_EQ(set->boneCountTally(2), 1);
  EXPECT_EQ((*set->positions())[0].x, p2.x);
  EXPECT_EQ((*set->positions())[2].x, p0.x);
  // The one triangle 0, 1, 2 still joins the same three points.
  const eIndexArray& ix = *set->indices();
  // The index entries must be renumbered along with the vertices: 0, 1, 2 becomes 2, 1, 0, and the
  // first corner is still the old vertex 0.
  EXPECT_EQ((*set->positions())[ix[0]].x, p0.x);
  EXPECT_EQ((*set->positions())[ix[2]].x, p2.x);
  EXPECT_EQ((*records)[0].boneCount, 2) << "the old records are replaced, not rewritten";

  eRefPtr<eTriMesh> rigid = stripMesh("rigid", 1);
  rigid->geoSet()->setSkinVertices(records.get());
  rigid->accept(pass);
  EXPECT_EQ(rigid->geoSet()->skinVertices(), records.get());
}

TEST(LoadFixup, ALoadedSceneSplitsItsMeshes) {
  // Splitting at load time goes through this global hook. Without it the load would succeed and
  // leave the mesh whole.
  ASSERT_NE(sceneLoadFixup, nullptr);
  eRefPtr<eScene> scene = new eScene();
  scene->attachChild(stripMesh("big", 1025).get());
  // The scene is saved with the mesh in one piece, so the split and its message can come only from
  // the load that follows.
  std::vector<uint8_t> bytes = saveToBytes(scene.get());
  testing::internal::CaptureStdout();
  eRefPtr<eScene> loaded = loadFromBytes<eScene>(bytes);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "eMeshSplitter: big: 2 sets\n");
  ASSERT_EQ(loaded->childCount(), 2);
  EXPECT_STREQ(loaded->child(0)->name().c_str(), "big/0");
  EXPECT_STREQ(loaded->child(1)->name().c_str(), "big/1");
  eScene::setCurrent(nullptr);
}

// ---- world-space groups ----

class ConstantFloat : public eFloatCtrl {
 public:
  // The value does not matter to the batching test. Having a visibility controller at all is what
  // keeps a mesh out of a world-space group.
  float evaluate(float) const override { return 1; }
};

// With the default arguments the mesh can be batched: opaque, unlit and without a visibility
// controller. A caller changes one argument at a time to see what excludes a mesh. Each call makes
// its own material and state, so the meshes share nothing.
eRefPtr<eTriMesh> batchMesh(eGroup* parent, float alpha = 1, bool lit = false, bool visCtrl = false) {
  eRefPtr<eMaterialState> state = new eMaterialState();
  state->setLit(lit);
  eRefPtr<eMaterial> material = new eMaterial();
  material->setState(state.get());
  eRefPtr<eTriMesh> mesh = stripMesh("mesh", 1);
  mesh->setMaterial(material.get());
  mesh->setAlpha(alpha);
  if (visCtrl) mesh->setVisibilityCtrl(new ConstantFloat());
  parent->attachChild(mesh.get());
  return mesh;
}

TEST(WorldSpaceGroups, BuildingBatchesUnlitOpaqueMeshesInWorldSpace) {
  eRefPtr<eScene> scene = new eScene();
  eRefPtr<eGroup> plain = new eGroup();
  scene->attachChild(plain.get());
  // An alpha of 0.999 still counts as opaque while 0.99 does not, so the limit lies between the
  // two.
  eRefPtr<eTriMesh> batched[] = {batchMesh(plain.get()), batchMesh(plain.get(), 0.999f)};
  // Four reasons to stay behind, in order: translucent, lit, with a visibility controller, and
  // attached directly to the scene.
  eRefPtr<eTriMesh> kept[] = {batchMesh(plain.get(), 0.99f), batchMesh(plain.get(), 1, true),
                              batchMesh(plain.get(), 1, false, true), batchMesh(scene.get())};
  eRefPtr<eTransform> transform = new eTransform();
  plain->attachChild(transform.get());
  eRefPtr<eTriMesh> underTransform = batchMesh(transform.get());
  eRefPtr<eEnvironment> foggy = new eEnvironment();
  // Fog keeps inFog out because this environment lies below another group. The environment called
  // top has the same flag but hangs directly under the scene, and its mesh is batched.
  foggy->setFlags(eEnvironment::FOG_ON);
  plain->attachChild(foggy.get());
  eRefPtr<eTriMesh> inFog = batchMesh(foggy.get());
  eRefPtr<eEnvironment> top = new eEnvironment();
  top->setFlags(eEnvironment::FOG_ON);
  scene->attachChild(top.get());
  eRefPtr<eTriMesh> underTop = batchMesh(top.get());

  // The count is global and may include groups from elsewhere, so only the difference is checked.
  int groupsBefore = eWSGroup::liveCount();
  testing::internal::CaptureStdout();
  // Two groups result, one under plain with two meshes and one under top with one mesh, which
  // gives the 3 in the message. Its spelling must match the printed text exactly.
  buildWSGroups(scene.get());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "INFO: building eWSGroup(s)...\ncreateWSGroups: _numWSGroups: 2, _numMeshesReattched: 3\n");
  EXPECT_EQ(eWSGroup::liveCount(), groupsBefore + 2);
  eNode* ws = plain->child(plain->childCount() - 1);
  ASSERT_TRUE(ws->isKindOf<eWSGroup>());
  EXPECT_STREQ(ws->name().c_str(), "#ws");
  for (auto& m : batched) EXPECT_EQ(m->parent(), ws);
  EXPECT_EQ(kept[0]->parent(), plain.get());
  EXPECT_EQ(kept[1]->parent(), plain.get());
  EXPECT_EQ(kept[2]->parent(), plain.get());
  EXPECT_EQ(kept[3]->parent(), scene.get());
  EXPECT_EQ(underTransform->parent(), transform.get());
  EXPECT_EQ(inFog->parent(), foggy.get());
  EXPECT_TRUE(underTop->parent()->isKindOf<eWSGroup>());

  testing::internal::CaptureStdout();
  // A second run finds nothing left to batch and must neither print nor build anything.
  buildWSGroups(scene.get());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // Takes no argument and works on the current scene. It adds a controller at both ends of the
  // child list, which moves the other children up by one, so the checks that follow use node
  // pointers or the two ends.
  setupWSGroupCtrl();
  ASSERT_TRUE(scene->child(0)->isKindOf<eWSGroupCtrl>());
  EXPECT_TRUE(scene->child(0)->hasFlags(eNode::DRAW_PASS_D2 | eNode::DRAW_PASS_DA));
  eNode* last = scene->child(scene->childCount() - 1);
  ASSERT_TRUE(last->isKindOf<eWSGroupCtrl>());
  EXPECT_TRUE(last->hasFlags(eNode::DRAW_PASS_D1));
  EXPECT_FALSE(last->hasFlags(eNode::UPDATABLE));

  setupColorClipBugFix(scene.get());
  EXPECT_TRUE(batched[0]->geoSet()->hasFlags(eGeoSet::COLOUR_CLIP));
  EXPECT_FALSE(kept[0]->geoSet()->hasFlags(eGeoSet::COLOUR_CLIP));

  eRefPtr<eWSGroup> alone = new eWSGroup();
  batchMesh(alone.get());
  // The pass bits must be up to date before saving, since they are compared with those of the
  // loaded group.
  alone->updateDrawPassFlags();
  std::vector<uint8_t> bytes = saveToBytes(alone.get());
  eRefPtr<eWSGroup> loaded = loadFromBytes<eWSGroup>(bytes);
  EXPECT_EQ(loaded->childCount(), 1);
  EXPECT_EQ(loaded->childPassBits(), alone->childPassBits());
  EXPECT_EQ(saveToBytes(loaded.get()), bytes);
  EXPECT_EQ(fatalMessageOf([&] {
              Cloner cloner;
              cloner.clone(ws);
            }),
            "no clone in eWSGroup.");
  eScene::setCurrent(nullptr);
}

TEST(WorldSpaceGroups, SortKeysHoldBlendBitsAndTheWaterBit) {
  eRefPtr<eMaterial> a = new eMaterial();
  eRefPtr<eMaterial> b = new eMaterial();
  b->setName("other");
  // The name does not enter the key, so materials that differ only in name sort together.
  EXPECT_EQ(computeWSSortKey(a.get()), computeWSSortKey(b.get()));
  EXPECT_EQ(computeWSSortKey(a.get()), 0x40000000u);
  a->setBlend(true);
  a->setAlphaTest(true);
  // Bits 1 to 3 of the material flags become the lowest three bits of the key.
  EXPECT_EQ(computeWSSortKey(a.get()), 0x40000000u | ((uint32_t(a->flags()) >> 1) & 7));
  eSurfaceProps water;
  water.word = eSurfaceProps::WATER;
  b->setSurface(water);
  // Water lacks the 0x40000000 bit. As this material has no blend bits either, its key is 0.
  EXPECT_EQ(computeWSSortKey(b.get()), 0u);
}

// ---- multi-transforms ----

TEST(MultiTransform, InstancesResizeArchiveAndBound) {
  eRefPtr<eMultiTransform> multi = new eMultiTransform();
  eRefPtr<eTriMesh> mesh = stripMesh("piece", 1);
  multi->attachChild(mesh.get());
  multi->setInstanceCount(2);
  eMatrix4 moved = eMatrix4::identity();
  moved.at(3, 0) = 1000;
  multi->setMatrix(1, moved);
  multi->setInstanceTag(1, 0x00FF00);
  // Growing the array must keep matrix and tag of the existing instances and fill the new ones
  // with identity matrices.
  multi->setInstanceCount(4);
  ASSERT_EQ(multi->instanceCount(), 4);
  EXPECT_EQ(multi->instance(1).at(3, 0), 1000);
  EXPECT_EQ(eMultiTransform::instanceTag(multi->instance(1)), 0x00FF00u);
  EXPECT_EQ(multi->instance(3).at(3, 0), 0);
  EXPECT_EQ(multi->instance(3).at(0, 0), 1);

  const eSphere& bound = multi->getBound();
  EXPECT_GE(bound.radius, 500);
  // The mesh spans x = 0 to 2, so with a copy moved by 1000 the whole spans 0 to 1002 and has its
  // centre near 501. After the move to 3000 it spans 0 to 3002, with the centre near 1501, which
  // shows that setMatrix makes the bound be computed again.
  EXPECT_NEAR(bound.centre.x, 501.5f, 1);
  moved.at(3, 0) = 3000;
  multi->setMatrix(1, moved);
  EXPECT_NEAR(multi->getBound().centre.x, 1501.5f, 1);
  EXPECT_EQ(eMultiTransform::instanceTag(multi->instance(1)), 0u) << "the matrix brings its own tag";
  // The tag was lost with the new matrix and is set again, so that the archive check has a
  // non-zero tag to find.
  multi->setInstanceTag(1, 0x00FF00);

  std::vector<uint8_t> bytes = saveToBytes(multi.get());
  eRefPtr<eMultiTransform> loaded = loadFromBytes<eMultiTransform>(bytes);
  EXPECT_EQ(loaded->instanceCount(), 4);
  EXPECT_EQ(eMultiTransform::instanceTag(loaded->instance(1)), 0x00FF00u);
  EXPECT_EQ(saveToBytes(loaded.get()), bytes);
}

TEST(MultiTransform, FadeAlphaByDepth) {
  struct Case {
    float distance, depth, alpha;
  };
  // The fade is 512 units long: 1 - (1256 - 1000) / 512 = 0.5. Larger depths are held at 0 instead
  // of going negative, and a distance of 0 turns fading off, so even depth 5000 keeps alpha 1.
  const Case cases[] = {{1000, 999, 1}, {1000, 1256, 0.5f}, {1000, 1512, 0}, {1000, 5000, 0}, {0, 5000, 1}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(eMultiTransform::fadeAlpha(c.distance, c.depth), c.alpha) << c.depth;
}

TEST(MultiTransform, TheNoInstancingOptionIsTaken) {
  eRefPtr<eRefMsg> option(new eRefMsg("parseOption", new eString2(eString("-nomx"))));
  // A return value of 1 means that the option was taken.
  EXPECT_EQ(eMultiTransform::handleClassMsg(nullptr, option.get()), 1);
  EXPECT_TRUE(eMultiTransform::noInstancing);
  // The flag is static, so it is reset both for later tests and to let the second option prove
  // that it leaves the flag alone.
  eMultiTransform::noInstancing = false;
  eRefPtr<eRefMsg> other(new eRefMsg("parseOption", new eString2(eString("-other"))));
  EXPECT_NE(eMultiTransform::handleClassMsg(nullptr, other.get()), 1);
  EXPECT_FALSE(eMultiTransform::noInstancing);
}
}  // namespace
