/*
 * Builds small scene graphs of named groups, runs prepareShadows on them and compares the child
 * names to see how the tree was rearranged around the shadow manager. The fixture makes its scene
 * current before any caster begins. Teardown ends the casters while the scene still exists, then
 * lets go of the scene, and deletes the global manager last so that the next test starts without
 * one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EffectsTestUtil.h"
#include "effects/Shadows.h"

namespace {
// A scene whose nodes are named; pass-1 receivers are meshes.
class ShadowSceneTest : public testing::Test {
 protected:
  void SetUp() override {
    m_scene = new eScene;
    eScene::setCurrent(m_scene.get());
    m_env = new eGroup("global_env", m_scene.get());
  }
  void TearDown() override {
    for (eShadowCaster* c : m_casters) {
      c->end();
      c->unref();
    }
    eScene::setCurrent(nullptr);
    m_scene = nullptr;
    delete theShadowManager;
  }

  eTriMesh* receiver(const char* name, eGroup* parent) {
    eTriMesh* mesh = meshOf(name, nullptr, parent);
    mesh->setDrawPassFlags(eNode::DRAW_PASS_D1);
    return mesh;
  }
  // The disc goes to simpleRoot, the actor itself by default.
  Actor* caster(const char* name, eGroup* parent, const char* simpleRoot = ".") {
    auto* actor = new Actor(name, parent);
    auto* gadget = new eShadowCaster;
    // This reference belongs to the fixture and is dropped by the unref in TearDown.
    gadget->ref();
    gadget->simpleRoot = simpleRoot;
    gadget->restart();
    gadget->begin(actor, nullptr);
    m_casters.push_back(gadget);
    return actor;
  }
  static std::string childNames(const eGroup* group) {
    std::string s;
    for (int i = 0; i < group->childCount(); ++i) s += (i ? " " : "") + std::string(group->child(i)->name().c_str());
    return s;
  }

  eRefPtr<eScene> m_scene;
  eGroup* m_env = nullptr;
  std::vector<eShadowCaster*> m_casters;
};
}  // namespace

TEST_F(ShadowSceneTest, ReceiversGoBeforeTheManagerAndCasterBranchesAfterIt) {
  auto* branch = new eGroup("branch", m_env);
  receiver("floor", branch);
  caster("hero", branch);
  receiver("wall", m_env);
  new eGroup("empty", m_env);
  prepareShadows();
  // The group named branch holds a receiver and a caster, so it is split: a twin with floor stands
  // before the manager, the original with hero after it. The group without any receiver stays
  // behind the manager too.
  EXPECT_EQ(childNames(m_env), "branch wall $ShadowManager branch empty");
  EXPECT_EQ(childNames(branch), "hero");
  EXPECT_EQ(childNames(static_cast<eGroup*>(m_env->child(0))), "floor") << "the twin holds the receiver";
  ASSERT_NE(theShadowManager->beginPassNode(), nullptr);
  EXPECT_EQ(theShadowManager->beginPassNode()->name(), "bgnShadowPass");
  EXPECT_EQ(theShadowManager->endPassNode()->name(), "endShadowPass");
  EXPECT_EQ(m_casters[0]->visibilityAncestor(), m_scene.get());
  EXPECT_TRUE(m_casters[0]->isPrepared());
}

TEST_F(ShadowSceneTest, NestedCastersListTheirBranchOnce) {
  // The discs hang below the scene root, so only the actors lie in the branches.
  auto* first = new eGroup("first", m_env);
  Actor* outer = caster("outer", first, "/");
  auto* vs = new eGroup("VS-room", outer);
  caster("inner", vs, "/");
  auto* second = new eGroup("second", m_env);
  caster("other", second, "/");
  receiver("ground", m_env);
  prepareShadows();
  // Both outer and inner lie below first, yet first appears a single time after the manager.
  EXPECT_EQ(childNames(m_env), "ground $ShadowManager first second");
  // Here the group VS-room stands between the caster and the scene and is the expected ancestor.
  // In the test above nothing of the kind lies between, and the scene itself is expected.
  EXPECT_EQ(m_casters[1]->visibilityAncestor(), vs);
}

TEST_F(ShadowSceneTest, NoCasterLeavesTheSceneAlone) {
  receiver("ground", m_env);
  EXPECT_EQ(theShadowManager, nullptr);
  prepareShadows();
  EXPECT_EQ(childNames(m_env), "ground");
}

TEST_F(ShadowSceneTest, DiscsHaveAtLeastThreeCornersAndCasterMessagesSwitchThem) {
  Actor* actor = caster("hero", m_env);
  // The disc is built in begin, so a changed corner count needs an end and a new begin.
  m_casters[0]->end();
  m_casters[0]->numSimpleVerts = 1;
  m_casters[0]->begin(actor, nullptr);
  ASSERT_NE(m_casters[0]->volume(), nullptr);
  // One requested corner is raised to three, and three corners make 3 - 2 = 1 triangle.
  EXPECT_EQ(m_casters[0]->volume()->meshNode()->geoSet()->getNumTriangles(), 1);
  eMsg off("disableShadowCaster");
  off.ref();
  EXPECT_EQ(m_casters[0]->receiveMsg(&off), 1);
  EXPECT_FALSE(m_casters[0]->isEnabled());
  eShadowCaster* noDisc = new eShadowCaster;
  noDisc->ref();
  noDisc->simpleRadius = 0;
  noDisc->begin(actor, nullptr);
  EXPECT_EQ(noDisc->volume(), nullptr);
  EXPECT_EQ(theShadowManager->casterCount(), 1) << "a caster without a volume is not registered";
  noDisc->end();
  noDisc->unref();
}
