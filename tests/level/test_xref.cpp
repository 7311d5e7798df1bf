/*
 * Exercises references from one scene to another stored in a file, from loading to drawing and
 * saving. A proxy stands for one placement and points to a target, which holds the loaded scene
 * once for all its proxies. Drawing takes two steps: each proxy's innerDraw only records matrices
 * in its target, and the manager's innerDraw later draws the target's scene once per recording.
 * The manager is kept inside the current scene, so tests that create other scenes set the
 * fixture's scene current again.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "LevelTestUtil.h"
#include "engine/render/Light.h"
#include "engine/scene/Environment.h"
#include "engine/scene/XRef.h"
#include "engine/script/runtime/Actor.h"
#include "scene/SceneTestUtil.h"

namespace {

// Records the stack top and the xref world matrix translations it is drawn with.
class MatrixProbe : public eNode {
 public:
  MatrixProbe() : eNode("probe", nullptr) { setDrawPassFlags(DRAW_PASS_D1); }
  void innerDraw(eDrawContext& ctx) override {
    stackX.push_back(ctx.matrixStack.top().matrix.m[12]);
    // The -1 marks a draw without a world matrix, which no expected position equals.
    worldX.push_back(currentXRefWorldMatrix ? currentXRefWorldMatrix->m[12] : -1);
  }
  std::vector<float> stackX;
  std::vector<float> worldX;
};

class XRefTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    scene = new eScene;
    eScene::setCurrent(scene.get());
  }
  void TearDown() override {
    scene = nullptr;
    LevelTest::TearDown();
  }

  // A referenced scene: an environment holding a wall with a light, and a roof.
  void writeHouse(const char* name) {
    eRefPtr<eScene> house(new eScene);
    auto* env = new eEnvironment("env");
    house->attachChild(env);
    auto* wall = new eTransform("wall", nullptr);
    env->attachChild(wall);
    wall->attachChild(new eDirectionalLight("lamp", nullptr));
    house->attachChild(new eTransform("roof", nullptr));
    saveScene(name, house.get());
    // The proxies a test creates next belong to the fixture's scene, so it must be the current one
    // again.
    eScene::setCurrent(scene.get());
  }

  eRefPtr<eScene> scene;
};

TEST_F(XRefTest, ReferencesToOneFileUnderAnySpellingLoadItOnceAndStripItsLighting) {
  writeHouse("levels/house.ar");
  testing::internal::CaptureStdout();
  eRefPtr<eXRefProxy> a = createXRefProxy("levels/house.ar");
  eRefPtr<eXRefProxy> b = createXRefProxy("levels/house.ar");
  const std::string out = testing::internal::GetCapturedStdout();

  eXRefManager* manager = eXRefManager::getXRefManager();
  ASSERT_EQ(manager->targetCount(), 1);
  eXRefTarget* target = manager->target(0);
  EXPECT_EQ(a->target(), target);
  EXPECT_EQ(b->target(), target);
  EXPECT_EQ(target->proxyCount(), 2);
  // Two proxies share one target and one stored resource.
  EXPECT_EQ(eResourceStorage::instance().count(), 1);
  eScene* root = target->root();
  EXPECT_STREQ(root->name().c_str(), "$root of levels/house.ar");
  // The environment in the file is dissolved: its wall moves up to the root beside the roof, and
  // the wall has lost its lamp.
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_STREQ(root->child(0)->name().c_str(), "wall");
  EXPECT_STREQ(root->child(1)->name().c_str(), "roof");
  EXPECT_EQ(static_cast<eGroup*>(root->child(0))->childCount(), 0);
  EXPECT_NE(out.find("ta_killing "), std::string::npos) << out;
  EXPECT_NE(out.find(" from levels/house.ar\n"), std::string::npos) << out;

  testing::internal::CaptureStdout();
  // Letter case and the kind of slash do not matter, so this spelling finds the existing target
  // and only raises its proxy count to 3.
  eRefPtr<eXRefProxy> c = createXRefProxy("Levels\\House.ar");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(manager->targetCount(), 1);
  EXPECT_EQ(c->target(), target);
  EXPECT_EQ(target->proxyCount(), 3);
}

TEST_F(XRefTest, AReferencedLoneActorLosesItsScriptName) {
  eRefPtr<eScene> statue(new eScene);
  auto* actor = new Actor("statue", nullptr);
  actor->className = "statue.def";
  statue->attachChild(actor);
  saveScene("statue.ar", statue.get());
  eScene::setCurrent(scene.get());
  // The hook does the clearing, because the script name belongs to Actor; here it empties
  // className.
  theProxyHooks.clearActorScriptName = [](eNode* a) { static_cast<Actor*>(a)->className = eString(); };
  eRefPtr<eXRefProxy> proxy = createXRefProxy("statue.ar");
  eScene* root = proxy->target()->root();
  ASSERT_EQ(root->childCount(), 1);
  ASSERT_TRUE(root->child(0)->isKindOf<Actor>());
  EXPECT_TRUE(static_cast<Actor*>(root->child(0))->className.isEmpty());
}

TEST_F(XRefTest, ReferencedFilesResolveInsideTheDataRootOnly) {
  writeHouse("house.ar");
  // A readable scene really exists outside the game directory, so the exceptions below come from
  // the location and not from a missing file. Both the relative and the absolute path are refused.
  TestFiles::writeAt(files.root() / "outside.ar", TestFiles::read(files.gameDirectory() / "house.ar"));
  EXPECT_THROW(createXRefProxy("../outside.ar"), eFileNotFoundException);
  EXPECT_THROW(createXRefProxy(eString(files.root().c_str()) + "/outside.ar"), eFileNotFoundException);
  eRefPtr<eGroup> group(new eGroup("g", nullptr));
  saveScene("group.ar", group.get());
  // This file loads but contains a plain group, which is a fatal error and not an
  // eFileNotFoundException.
  EXPECT_EQ(fatalMessageOf([] { createXRefProxy("group.ar"); }), "group.ar: holds no scene.");
  // None of the failed attempts may leave a half-made target behind.
  EXPECT_EQ(eXRefManager::getXRefManager()->targetCount(), 0);
}

TEST_F(XRefTest, TheManagerLivesLastInTheDefaultEnvironment) {
  eXRefManager* manager = eXRefManager::getXRefManager();
  eEnvironment* env = getXRefEnvironment();
  EXPECT_EQ(scene->child(scene->childCount() - 1), env);
  EXPECT_STREQ(env->name().c_str(), "$XRefEnv");
  const char* names[] = {"worldspace light #1", "worldspace light #2", "fullbillboard", "$XRefManager"};
  ASSERT_EQ(env->childCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(env->child(i)->name().c_str(), names[i]);
  EXPECT_EQ(env->child(3), manager);
  // Two lights are direct children of the environment; the third hangs below the "fullbillboard"
  // child and is registered all the same.
  ASSERT_EQ(env->lightCount(), 3);
  EXPECT_STREQ(env->light(2)->name().c_str(), "eyespace light");
  EXPECT_EQ(env->light(2)->parent(), env->child(2));
  EXPECT_EQ(manager->boundAsIs().radius, eXRefManager::NEVER_CULLED_RADIUS);
  // A second call finds the existing manager and does not build another.
  EXPECT_EQ(eXRefManager::getXRefManager(), manager);
}

TEST_F(XRefTest, ReservedNamesOfAnotherClassAreFatal) {
  // The name is taken by a node of the wrong class. The lookup must stop there and name the
  // culprit.
  auto* impostor = new eGroup("$XRefEnv", nullptr);
  scene->attachChild(impostor);
  const std::string name = impostor->getFullName().c_str();
  EXPECT_EQ(fatalMessageOf([] { eXRefManager::getXRefManager(); }),
            "eXRefManager::getXRefManager(): " + name + ": invalid node type.");
}

TEST_F(XRefTest, RecordingsGrowTheBufferAndSurviveADepartingProxy) {
  eRefPtr<eScene> root(new eScene);
  eScene::setCurrent(scene.get());
  auto* probe = new MatrixProbe;
  root->attachChild(probe);
  eXRefManager* manager = eXRefManager::getXRefManager();
  eXRefTarget* target = manager->addTarget("t", root.get());
  eRefPtr<eXRefProxy> early = target->createProxy();
  // Only one proxy exists when the target is prepared, and three more follow, so the recordings
  // need more room than at this point.
  target->prepare();

  RecordingContext ctx;
  ctx.cullState = eObserver::VF_INSIDE;
  std::vector<eRefPtr<eTransform>> places;
  std::vector<eRefPtr<eXRefProxy>> proxies;
  for (int i = 0; i < 3; ++i) {
    places.push_back(eRefPtr<eTransform>(new eTransform("place", nullptr)));
    // Stack positions 1 to 3 and world positions 100 to 102 differ on purpose, so a mix-up of the
    // two recorded matrices would show.
    places[i]->setWorldSRP(eSRP{eQuat::identity(), {100.0f + float(i), 0, 0}, 1});
    proxies.push_back(target->createProxy());
    places[i]->attachChild(proxies[i].get());
  }
  // A proxy that goes away takes itself off the target's count: 4 - 1 = 3.
  early = nullptr;
  EXPECT_EQ(target->proxyCount(), 3);
  for (int i = 0; i < 3; ++i) {
    ctx.matrixStack.top().matrix.m[12] = float(i + 1);
    proxies[i]->innerDraw(ctx);
  }
  // Each recording takes two slots, one for the stack matrix and one for the world matrix: 3 * 2 =
  // 6.
  EXPECT_EQ(target->slotsUsed(), 6);

  ctx.passFilter = eNode::DRAW_PASS_D1;
  manager->innerDraw(ctx);
  // The probe is drawn once per recording, in the order of recording, and the world matrix pointer
  // is null again afterwards.
  EXPECT_EQ(probe->stackX, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(probe->worldX, (std::vector<float>{100, 101, 102}));
  EXPECT_EQ(currentXRefWorldMatrix, nullptr);
  EXPECT_EQ(target->lastUpdateFrame(), ctx.frameNumber);

  ctx.passFilter = eNode::DRAW_PASS_D2;
  // After the D2 pass the recordings are used up and the slots are free for the next frame.
  manager->innerDraw(ctx);
  EXPECT_EQ(probe->stackX.size(), 3u) << "the root has no D2 part";
  EXPECT_EQ(target->slotsUsed(), 0);
  EXPECT_EQ(target->skippedFrames(), 0);
  ctx.passFilter = eNode::DRAW_PASS_D1;
  // Nothing has been recorded since, so this draw counts as a skipped frame.
  manager->innerDraw(ctx);
  EXPECT_EQ(target->skippedFrames(), 1);
}

TEST_F(XRefTest, AProxyReadFromAnArchiveCountsForItsTarget) {
  eRefPtr<eScene> root(new eScene);
  eRefPtr<eXRefTarget> target(new eXRefTarget("t", root.get()));
  eRefPtr<eXRefProxy> proxy = target->createProxy();
  proxy->setName("p");
  const std::vector<uint8_t> bytes = saveToBytes(proxy.get());
  eRefPtr<eXRefProxy> loaded = loadFromBytes<eXRefProxy>(bytes);
  ASSERT_TRUE(loaded->target());
  // The loaded proxy brings its own target, and reading registers it there. The count is 1 and
  // does not include the original proxy.
  EXPECT_EQ(loaded->target()->proxyCount(), 1);
  EXPECT_STREQ(loaded->target()->name().c_str(), "t");
  EXPECT_EQ(saveToBytes(loaded.get()), bytes);

  std::ostringstream os;
  // A proxy without a target must still print and have a bound; the radius of -1 marks that bound
  // as empty.
  eRefPtr<eXRefProxy> broken(new eXRefProxy);
  broken->setName("b");
  broken->print(os, 1);
  EXPECT_EQ(os.str().rfind(" & eXRefProxyb, target: <broken>\n", 0), 0u) << os.str();
  EXPECT_EQ(broken->boundAsIs().radius, -1);
}

TEST_F(XRefTest, RecordingsBeyondTheLimitAreRefused) {
  eRefPtr<eScene> root(new eScene);
  eRefPtr<eXRefTarget> target(new eXRefTarget("many", root.get()));
  const eMatrix4 m = eMatrix4::identity();
  // Fills the target exactly to its limit: all 16384 recordings are accepted and the next one is
  // fatal.
  for (int i = 0; i < eXRefTarget::MAX_RECORDS; ++i) target->record(m, m);
  EXPECT_EQ(fatalMessageOf([&] { target->record(m, m); }),
            "many: more than 16384 recordings of an xref scene between two draws (MAX_RECORDS).");
  // Resetting makes the target usable again after the refusal, and counting restarts from the
  // first slot.
  target->resetSlots();
  target->record(m, m);
  EXPECT_EQ(target->slotsUsed(), eXRefTarget::MATRICES_PER_RECORD);
}

TEST_F(XRefTest, ASceneWithReferencesResavesToTheSameBytes) {
  writeHouse("house.ar");
  testing::internal::CaptureStdout();
  eRefPtr<eXRefProxy> a = createXRefProxy("house.ar");
  testing::internal::GetCapturedStdout();
  auto* place = new eTransform("place", nullptr);
  // Index 0 puts the place before the environment that createXRefProxy added, which therefore
  // stays last. It is also why the loaded copy is found at child(0).
  scene->attachChild(place, 0);
  place->attachChild(a.get());
  const std::vector<uint8_t> bytes = saveToBytes(scene.get());
  eRefPtr<eScene> loaded = loadFromBytes<eScene>(bytes);
  // Loading brings in another scene, so the fixture's own is made current again before the second
  // save.
  eScene::setCurrent(scene.get());
  EXPECT_EQ(saveToBytes(loaded.get()), bytes);
  auto* proxy = static_cast<eXRefProxy*>(static_cast<eGroup*>(loaded->child(0))->child(0));
  ASSERT_TRUE(proxy->isKindOf<eXRefProxy>());
  ASSERT_TRUE(proxy->target());
  // Only the proxy read from the archive counts here, since the loaded scene has a target of its
  // own.
  EXPECT_EQ(proxy->target()->proxyCount(), 1);
  EXPECT_STREQ(proxy->target()->root()->name().c_str(), "$root of house.ar");
}

}  // namespace
