/*
 * Checks where a sky actor ends up in the scene once its gadget begins. Without a far depth it
 * just becomes the first child of the scene; with one it joins an eDepthless group shared by the
 * skies of that same depth and sorted by layer. The fixture keeps a reference to each gadget and
 * ends them all before it lets go of the scene. The last test covers the sorting of children by
 * name on its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "EffectsTestUtil.h"
#include "effects/SkyManager.h"
#include "engine/render/AlternativeProjection.h"

namespace {
class SkyTest : public testing::Test {
 protected:
  void SetUp() override {
    m_scene = new eScene;
    eScene::setCurrent(m_scene.get());
    // This group takes the first place in the scene, so a sky found at child 0 must have been
    // moved there.
    new eGroup("ground", m_scene.get());
  }
  void TearDown() override {
    for (eSkyManager* g : m_gadgets) {
      g->end();
      g->unref();
    }
    eScene::setCurrent(nullptr);
    m_scene = nullptr;
  }
  // A sky actor below a transform, with a mesh drawn in the blended pass.
  Actor* skyActor(const char* holder, float altDepthFar, int layer) {
    auto* xform = new eTransform(holder, m_scene.get());
    auto* actor = new Actor("sky", xform);
    eTriMesh* mesh = meshOf("dome", indexedSet({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}).get(), actor);
    // Starting in the blended pass lets the tests see whether the mesh was prepared, which moves
    // it to DRAW_PASS_D1.
    mesh->setDrawPassFlags(eNode::DRAW_PASS_D2);
    auto* gadget = new eSkyManager;
    gadget->ref();
    gadget->altDepthFar = altDepthFar;
    gadget->masterLayer = layer;
    gadget->begin(actor, nullptr);
    m_gadgets.push_back(gadget);
    return actor;
  }

  eRefPtr<eScene> m_scene;
  std::vector<eSkyManager*> m_gadgets;
};
}  // namespace

TEST_F(SkyTest, WithoutADepthFarTheSkyOnlyMovesToTheFront) {
  Actor* sky = skyActor("holder", -1, 1);
  EXPECT_EQ(m_scene->child(0), sky);
  EXPECT_EQ(sky->name(), "sky");
  EXPECT_TRUE(sky->child(0)->hasFlags(eNode::DRAW_PASS_D2)) << "no mesh preparation";
  EXPECT_TRUE(m_gadgets[0]->isRegistered());
  EXPECT_FALSE(sky->hasFlags(eNode::UPDATABLE));
}

TEST_F(SkyTest, SkiesOfOneDepthFarShareADepthlessGroupInDescendingLayers) {
  Actor* first = skyActor("clouds", 50000, 1);
  Actor* second = skyActor("stars", 50000, 2);
  ASSERT_TRUE(m_scene->child(0)->isKindOf<eDepthless>());
  auto* group = static_cast<eDepthless*>(m_scene->child(0));
  EXPECT_EQ(group->farClip(), 50000);
  ASSERT_EQ(group->childCount(), 2);
  // Layer 2 comes before layer 1 although it began later.
  EXPECT_EQ(group->child(0), second);
  EXPECT_EQ(group->child(1), first);
  // The new name is the layer followed by the name of the holder the actor came from.
  EXPECT_EQ(second->name(), "2stars");
  eNode* dome = first->child(0);
  EXPECT_TRUE(dome->hasFlags(eNode::DRAW_PASS_D1));
  EXPECT_FALSE(dome->hasFlags(eNode::DRAW_PASS_D2));
  EXPECT_EQ(dome->boundAsIs().radius, eSkyManager::NEVER_CULLED_RADIUS);
  Actor* other = skyActor("far", 90000, 1);
  EXPECT_NE(other->parent(), group);
}

TEST_F(SkyTest, ChildrenSortByNameAndHashGroupsTakeTheirFirstChildsName) {
  eRefPtr<eGroup> root = new eGroup("#top", nullptr);
  new eGroup("b", root.get());
  auto* inner = new eGroup("#inner", root.get());
  new eGroup("z", inner);
  new eGroup("a", root.get());
  sortChildrenByName(root.get());
  std::string names;
  for (int i = 0; i < root->childCount(); ++i) names += root->child(i)->name().c_str() + std::string(" ");
  // The group #inner takes the name z and so sorts last; under its own name it would come first,
  // as # precedes the letters.
  EXPECT_EQ(names, "a b z ");
  EXPECT_EQ(root->name(), "b") << "the first child before sorting";
}
