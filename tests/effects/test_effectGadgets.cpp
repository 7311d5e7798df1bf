/*
 * Runs the skin, trail, ifl and sky colour gadgets on a small actor and checks their results and
 * the exact texts of their errors. GadgetTest builds a scene with one actor; a test hangs meshes
 * below the actor, creates a gadget with add(), sets its properties and then calls begin(), which
 * looks up the meshes and reports what is wrong. TearDown ends and releases the gadgets while the
 * scene still exists. The vertex colour test works on a bare geometry set and needs no begin().
 */
#include <gtest/gtest.h>

#include "EffectsTestUtil.h"
#include "core/FatalMessage.h"
#include "effects/MeshEffects.h"
#include "effects/OMB.h"
#include "effects/SkinManager.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/TraverseAction2.h"

namespace {
// Builds one texture layer for each image name. The bitmaps get a name and no pixels, which is
// enough because the skins are found by file name.
eRefPtr<eMaterial> materialOf(std::initializer_list<const char*> images) {
  eRefPtr<eMaterial> m(new eMaterial);
  for (const char* name : images) {
    auto* bitmap = new eBitmap;
    bitmap->setName(name);
    m->appendTexture(new eTexture(bitmap));
  }
  return m;
}

eTriMesh* texturedMesh(const char* name, eMaterial* material, eGroup* parent) {
  eTriMesh* mesh = meshOf(name, indexedSet({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}).get(), parent);
  mesh->setMaterial(material);
  return mesh;
}

class GadgetTest : public testing::Test {
 protected:
  void SetUp() override {
    m_scene = new eScene;
    eScene::setCurrent(m_scene.get());
    m_actor = new Actor("hero", m_scene.get());
  }
  void TearDown() override {
    // Gadgets go first, since end() may still touch the actor, which m_actor holds only as a raw
    // pointer into the scene. Those already ended by their test, or whose begin() failed, are just
    // released.
    for (Gadget* g : m_gadgets) {
      if (g->isBegun()) g->end();
      g->unref();
    }
    eScene::setCurrent(nullptr);
    m_scene = nullptr;
  }
  template <class T>
  T* add() {
    T* g = new T;
    // This reference belongs to the fixture and is given back in TearDown, so a test can use the
    // raw pointer freely.
    g->ref();
    m_gadgets.push_back(g);
    return g;
  }
  std::string beginError(Gadget* g) { return gadgetErrorText(fatalMessageOf([&] { g->begin(m_actor, nullptr); })); }

  eRefPtr<eScene> m_scene;
  Actor* m_actor = nullptr;
  std::vector<Gadget*> m_gadgets;
};
}  // namespace

TEST_F(GadgetTest, SkinsNameTheirFilesAndMeshesThatShareAMaterialShareItsSkins) {
  eRefPtr<eMaterial> body = materialOf({"chars\\skin1\\body.tga"});
  eTriMesh* a = texturedMesh("a", body.get(), m_actor);
  eTriMesh* b = texturedMesh("b", body.get(), m_actor);
  texturedMesh("plain", materialOf({"chars\\wood.tga"}).get(), m_actor);
  auto* skins = add<eSkinManager>();
  skins->begin(m_actor, nullptr);
  // Three meshes but two entries: the image of "plain" has no skin number in its path, so that
  // mesh is left out.
  ASSERT_EQ(skins->entryCount(), 2);
  EXPECT_EQ(skins->entry(0).materials[2].get(), skins->entry(1).materials[2].get());
  // Skin indices count from 0 and the numbers in the file names from 1, so index 2 stands for
  // skin3.
  EXPECT_EQ(skins->entry(0).materials[2]->layer(0)->bitmap()->name(), "chars\\skin3\\body.tga");
  skins->changeMaterials(1);
  EXPECT_EQ(a->material(), skins->entry(0).materials[1].get());
  EXPECT_EQ(b->material(), skins->entry(0).materials[1].get());
  // Indices outside the built skins leave the meshes alone.
  for (int bad : {4, 7, -1}) {
    skins->changeMaterials(bad);
    EXPECT_EQ(a->material(), skins->entry(0).materials[1].get()) << bad;
  }
  // "setModel" arrives from the network: a model number outside the skins is ignored too.
  for (auto [model, skin] : {std::pair{2, 2}, {9, 2}, {-3, 2}}) {
    eIntMsg setModel("setModel", model);
    // The first message switches to skin 2; 9 and -3 must leave skin 2 in place. The return value
    // is -1 either way, so it does not tell whether the number was accepted.
    EXPECT_EQ(skins->receiveMsg(&setModel), -1) << model;
    EXPECT_EQ(a->material(), skins->entry(0).materials[skin].get()) << model;
  }
  // Model 1 differs from the shown skin 2, so a comparison of only the first letters would show up
  // as a changed material.
  eIntMsg longer("setModels", 1);
  skins->receiveMsg(&longer);
  EXPECT_EQ(a->material(), skins->entry(0).materials[2].get()) << "a longer name is not \"setModel\"";
  // Index 0 is the material the mesh came with, the same object and not a copy.
  skins->changeMaterials(0);
  EXPECT_EQ(a->material(), body.get());

  skins->textureName = "x";
  // The number goes in front of the first dot, not the last: index 1 turns a.b.tga into a2.b.tga.
  // A name without a dot is a fatal error.
  EXPECT_EQ(skins->skinFileName("a.tga", 1), "a2.tga");
  EXPECT_EQ(skins->skinFileName("a.b.tga", 1), "a2.b.tga");
  EXPECT_EQ(fatalMessageOf([&] { skins->skinFileName("noext", 1); }), "<noext> is invalid bitmap name.");
}

// A walk's own message, sent to the skins, visits each mesh in every skin and puts the shown one back.
TEST_F(GadgetTest, AWalkSentToTheSkinsSeesEachMeshInEverySkinAndLeavesTheShownOne) {
  eRefPtr<eMaterial> body = materialOf({"chars\\skin1\\body.tga"});
  eTriMesh* mesh = texturedMesh("a", body.get(), m_actor);
  auto* skins = add<eSkinManager>();
  skins->numSkinsProperty = 3;
  skins->begin(m_actor, nullptr);
  skins->changeMaterials(1);
  struct Seen : eTraverseAction2 {
    std::vector<eMaterial*> materials;
    int visit(eNode* node) override {
      if (node->isKindOf<eTriMesh>()) materials.push_back(static_cast<eTriMesh*>(node)->material());
      return CONTINUE;
    }
  } seen;
  EXPECT_EQ(skins->receiveMsg(&seen.message()), 1);
  const auto& e = skins->entry(0);
  // The three skins are visited in index order, and afterwards skin 1, shown before the walk, is
  // back on the mesh.
  EXPECT_EQ(seen.materials, (std::vector<eMaterial*>{e.materials[0].get(), e.materials[1].get(), e.materials[2].get()}));
  EXPECT_EQ(mesh->material(), e.materials[1].get());
}

TEST_F(GadgetTest, SkinErrorsHaveTheirTexts) {
  auto* many = add<eSkinManager>();
  many->numSkinsProperty = 5;
  EXPECT_EQ(beginError(many), "Too many skins - 5 (max 4).");
  auto* none = add<eSkinManager>();
  EXPECT_EQ(beginError(none), "skin texture not found. see 'actor dump' in log for details.");
  auto* one = add<eSkinManager>();
  // On the same actor without skin textures, a skin count of 1 makes begin() succeed with no
  // entries, where the default count fails.
  one->numSkinsProperty = 1;
  EXPECT_EQ(beginError(one), "<no error>");
  EXPECT_EQ(one->entryCount(), 0);
}

TEST_F(GadgetTest, EffectErrorsHaveTheirTexts) {
  auto* trail = add<eOMB>();
  trail->numSteps = 21;
  EXPECT_EQ(beginError(trail), "_numSteps out of range [1..20]");
  auto* named = add<eOMB>();
  named->rootNode = "wing";
  EXPECT_EQ(beginError(named), "wing not found.");
  auto* ifl = add<eIflWrapper>();
  ifl->nameBegining = "flag";
  EXPECT_EQ(beginError(ifl), "triMesh 'flag*' not found");
  // The name is a prefix, so "flagpole" matches "flag". The second begin() on the same gadget gets
  // past the search and fails at the material instead.
  meshOf("flagpole", indexedSet({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}).get(), m_actor);
  EXPECT_EQ(beginError(ifl), "needs .ifl material at 'flagpole'.");

  auto* sky = add<eSkyColorModyfier>();
  // The missing cloud group is compared as the whole fatal message; the missing sky mesh below
  // goes through gadgetErrorText().
  EXPECT_EQ(fatalMessageOf([&] { sky->begin(m_actor, nullptr); }), "Cannot find object +clouds !");
  auto* clouds = new eGroup("+chmurki", m_actor);
  texturedMesh("cloud", materialOf({"c.tga"}).get(), clouds);
  new eGroup("+niebo", m_actor);
  EXPECT_EQ(beginError(sky), "Cannot find trimMesh under +niebo") << "a sky without a mesh is a gadget error";
}

TEST_F(GadgetTest, TheTrailBuildsUpAndClears) {
  texturedMesh("body", materialOf({"b.tga"}).get(), m_actor);
  auto* trail = add<eOMB>();
  trail->numSteps = 4;
  trail->begin(m_actor, nullptr);
  // Four steps make four children, "#original" at index 0 and the copies at 1 to 3; the body moves
  // down into these groups.
  ASSERT_EQ(m_actor->childCount(), 4);
  EXPECT_EQ(m_actor->child(0)->name(), "#original");
  EXPECT_EQ(m_actor->child(3)->name(), "#copy#3");
  auto* copyBody = static_cast<eTriMesh*>(static_cast<eGroup*>(m_actor->child(1))->child(0));
  EXPECT_EQ(copyBody->material()->blendMode(), eMaterial::TM_BLEND);
  trail->masterAlpha().set(1);
  m_actor->setFlags(eNode::SHOWN | eNode::ENABLED);
  trail->postUpdate();
  trail->postUpdate();
  // Each postUpdate() adds one history entry. Two entries are enough to show the first copy but
  // not yet the second.
  EXPECT_EQ(trail->historyCount(), 2);
  EXPECT_TRUE(m_actor->child(1)->hasFlags(eNode::SHOWN));
  EXPECT_FLOAT_EQ(m_actor->child(1)->alpha(), 0.5f);
  EXPECT_FALSE(m_actor->child(2)->hasFlags(eNode::SHOWN));
  trail->masterAlpha().set(0);
  trail->postUpdate();
  EXPECT_EQ(trail->historyCount(), 0);
  EXPECT_FALSE(m_actor->child(1)->hasFlags(eNode::SHOWN));
  trail->end();
  // end() removes the groups and puts the body directly under the actor again.
  ASSERT_EQ(m_actor->childCount(), 1);
  EXPECT_EQ(m_actor->child(0)->name(), "body");
}

TEST_F(GadgetTest, VertexColoursRepaintOnlyWhenTheColourChanged) {
  eRefPtr<eGeoSet> set = indexedSet({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
  set->setFlags(eGeoSet::HAS_COLOURS);
  set->setNumVertices(3);
  (*set->colours())[0] = {0, 0, 0, 1};
  (*set->colours())[1] = {0, 0, 0, 0};
  eRefPtr<eVertexColorModyfier> paint(new eVertexColorModyfier);
  paint->colour = {1, 0, 0, 1};
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  paint->apply(set.get(), *ctx);
  EXPECT_EQ((*set->colours())[0], (ePoint4{1, 0, 0, 1}));
  EXPECT_EQ((*set->colours())[1], (ePoint4{0, 0, 0, 0})) << "invisible vertices keep their colour";
  (*set->colours())[0] = {0, 1, 0, 1};
  // The vertex was turned green by hand, so a repaint with the unchanged red would be visible.
  paint->apply(set.get(), *ctx);
  EXPECT_EQ((*set->colours())[0], (ePoint4{0, 1, 0, 1})) << "same colour, no repaint";
}
