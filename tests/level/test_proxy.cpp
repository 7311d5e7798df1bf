/*
 * Checks how loadProxyObjects turns the proxies of a scene into real objects. Actor and particle
 * proxies are replaced in their parent by what they load, while geoproxies stay and hang the
 * object below themselves. Actors come from the factory map of the fixture and the other objects
 * from archives that the tests save in a temporary game folder. The remaining tests cover fatal
 * input, the degradation list, collision flags, message passing and saving.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "LevelTestUtil.h"
#include "core/platform/Log.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Zone.h"
#include "engine/script/runtime/Actor.h"
#include "scene/SceneTestUtil.h"

namespace {

class ProxyTest : public LevelTest {
 protected:
  // The base set-up has to run first: it resets the current scene to null, which would undo the
  // setCurrent call here.
  void SetUp() override {
    LevelTest::SetUp();
    scene = new eScene;
    eScene::setCurrent(scene.get());
    level = new eGroup("level", nullptr);
    scene->attachChild(level);
  }

  eRefPtr<eScene> scene;
  // Does not own the group; the pointer stays good while the scene holds it as a child.
  eGroup* level = nullptr;
};

eRefPtr<eNode> gruntWithOwnChild() {
  eRefPtr<ePivot> pivot(new ePivot("grunt", nullptr));
  pivot->attachChild(new eNode("own", nullptr));
  // The returned reference is taken before the local one is released, so the node survives the
  // return.
  return eRefPtr<eNode>(pivot.get());
}

TEST_F(ProxyTest, AReplacementTakesThePlaceTransformMaskChildrenAndEventTargets) {
  level->attachChild(new eNode("first", nullptr));
  // The name reads \\actors\grunt. The leading backslashes are dropped, so the factory is looked
  // up as actors\grunt.
  eProxy* proxy = addProxy(level, "enemy1", "\\\\actors\\grunt", eProxy::CATEGORY_ENEMY);
  level->attachChild(new eNode("last", nullptr));
  proxy->setPosition(ePoint3{10, 20, 30});
  proxy->setVisMask(0x5);
  proxy->attachChild(new eNode("p1", nullptr));
  proxy->attachChild(new eNode("p2", nullptr));
  auto* zone = new eBoxZone(0, 0, 0, 1, 1, 1);
  scene->attachChild(zone);
  // The action points at the proxy, and the load must redirect it to the replacement, or the zone
  // would go on sending to a node that has left the scene.
  zone->addEnterAction(eAction(proxy, "hit", nullptr, 0, false));
  actorFactories()["actors\\grunt"] = &gruntWithOwnChild;
  // The load takes the proxy out of its parent. This reference keeps it alive for the checks on it
  // further down.
  eRefPtr<eProxy> keep(proxy);

  EXPECT_EQ(loadProxyObjects(scene.get(), ALL_PROXY_CATEGORIES, 0), 1);
  EXPECT_EQ(loadProxyObjects(scene.get(), ALL_PROXY_CATEGORIES, 0), 0) << "a loaded proxy is not loaded again";

  ASSERT_EQ(level->childCount(), 3);
  ASSERT_TRUE(level->child(1)->isKindOf<ePivot>());
  auto* pivot = static_cast<ePivot*>(level->child(1));
  EXPECT_STREQ(pivot->name().c_str(), "enemy1");
  EXPECT_EQ(pivot->local().pos, (ePoint3{10, 20, 30}));
  EXPECT_EQ(pivot->world().pos, (ePoint3{10, 20, 30}));
  // The initial transform has to follow the proxy too, not just the current one.
  EXPECT_EQ(pivot->initialSRP().pos, (ePoint3{10, 20, 30}));
  EXPECT_EQ(pivot->visMask(), 0x5u);
  ASSERT_EQ(pivot->childCount(), 3);
  // The object's own children come first, and those of the proxy are appended in their old order.
  EXPECT_STREQ(pivot->child(0)->name().c_str(), "own");
  EXPECT_STREQ(pivot->child(1)->name().c_str(), "p1");
  EXPECT_STREQ(pivot->child(2)->name().c_str(), "p2");
  EXPECT_EQ(proxy->parent(), nullptr);
  EXPECT_EQ(proxy->childCount(), 0);
  EXPECT_EQ(zone->enterActions().at(0).target(), pivot);
  EXPECT_STREQ(proxy->targetFile().c_str(), "actors\\grunt");
}

TEST_F(ProxyTest, LoadedActorsStartFromTheirPlaceAndGetTheirScriptBound) {
  actorFactories()["guard.def"] = [] { return eRefPtr<eNode>(new Actor("guard", nullptr)); };
  eProxy* proxy = addProxy(level, "guard7", "guard.def", eProxy::CATEGORY_FLUFF);
  proxy->setPosition(ePoint3{4, 5, 6});
  // Static, so that the hook's lambda can reach it without a capture. It is cleared because a
  // static outlives one run of the test.
  static std::vector<ePivot*> bound;
  bound.clear();
  theProxyHooks.bindActorScript = [](ePivot* actor) { bound.push_back(actor); };
  loadProxyObjects(scene.get(), ALL_PROXY_CATEGORIES, 0);
  ASSERT_TRUE(level->child(0)->isKindOf<Actor>());
  auto* actor = static_cast<Actor*>(level->child(0));
  EXPECT_STREQ(actor->name().c_str(), "guard7");
  EXPECT_EQ(actor->initialSRP().pos, (ePoint3{4, 5, 6}));
  EXPECT_EQ(bound, std::vector<ePivot*>{actor});
}

TEST_F(ProxyTest, ProxiesThatLoadNothingStayInPlace) {
  struct Case {
    const char* what;
    int32_t category;
    uint32_t mask;
    bool factory;
  };
  // Each case blocks the load in a different way. The mask has one bit per category, so the second
  // case sets every bit except that of the enemy. In the last case no factory is registered and
  // makeActor answers an empty reference.
  const Case cases[] = {
      {"hero", eProxy::CATEGORY_HERO, ALL_PROXY_CATEGORIES, true},
      {"category not in the mask", eProxy::CATEGORY_ENEMY, ~(1u << eProxy::CATEGORY_ENEMY), true},
      {"mask 0", eProxy::CATEGORY_ENEMY, 0, true},
      {"loader gives nothing", eProxy::CATEGORY_FLUFF, ALL_PROXY_CATEGORIES, false},
  };
  for (const Case& c : cases) {
    actorFactories().clear();
    // Emptied for each case, so that nothing kept from an earlier one can stand in for a load.
    eResourceStorage::instance().clearAll();
    if (c.factory) actorFactories()["x"] = &gruntWithOwnChild;
    eProxy* proxy = addProxy(level, "p", "x", c.category);
    loadProxyObjects(scene.get(), c.mask, 0);
    EXPECT_EQ(proxy->parent(), level) << c.what;
    EXPECT_FALSE(proxy->isLoaded()) << c.what;
    EXPECT_EQ(proxy->childCount(), 0) << c.what;
    // Without this the proxy would still be in the level when the next case loads with a different
    // mask.
    level->detachChild(proxy);
  }
}

TEST_F(ProxyTest, BadProxiesAreFatal) {
  eProxy* unknown = addProxy(level, "odd", "thing", 9);
  EXPECT_EQ(fatalMessageOf([&] { loadProxyObjects(scene.get(), ALL_PROXY_CATEGORIES, 0); }),
            "odd[thing]: unknown proxy category 9");
  // Left in place, it would raise its own error again in the second load below.
  level->detachChild(unknown);

  // The factory answers another proxy, which may not serve as the loaded object.
  actorFactories()["inner"] = [] { return eRefPtr<eNode>(new eProxy("inner")); };
  eProxy* outer = addProxy(level, "outer", "inner", eProxy::CATEGORY_OBJECT);
  const std::string path = outer->getScriptPath().c_str();
  EXPECT_EQ(fatalMessageOf([&] { loadProxyObjects(scene.get(), ALL_PROXY_CATEGORIES, 0); }),
            path + ": eProxy to eProxy");
}

TEST_F(ProxyTest, GeoproxiesHangTheirObjectBelowAndASecondUseGetsAClone) {
  eRefPtr<eGroup> rock(new eGroup("root", nullptr));
  rock->attachChild(new eTransform("rockmesh", nullptr));
  saveScene("build/objects/rock.ar", rock.get());
  eRefPtr<eGroup> pair(new eGroup("root", nullptr));
  // Two children under the root, unlike the rock's one. A single child is hung below the proxy
  // directly, while several stay together in a group that bears the archive's name.
  pair->attachChild(new eNode("a", nullptr));
  pair->attachChild(new eNode("b", nullptr));
  saveScene("build/objects/pair.ar", pair.get());

  eProxy* first = addProxy(level, "r1", "rock.ar", eProxy::CATEGORY_GEOPROXY);
  first->setCollisionMask(0x0012);
  eProxy* second = addProxy(level, "r2", "rock.ar", eProxy::CATEGORY_GEOPROXY);
  eProxy* both = addProxy(level, "r3", "pair.ar", eProxy::CATEGORY_GEOPROXY);
  loadProxyObjects(scene.get(), ALL_PROXY_CATEGORIES, 0);

  ASSERT_EQ(first->childCount(), 1);
  ASSERT_EQ(second->childCount(), 1);
  EXPECT_STREQ(first->child(0)->name().c_str(), "rockmesh");
  EXPECT_STREQ(second->child(0)->name().c_str(), "rockmesh");
  // Both proxies name the same archive, yet each needs its own node, since a node has one parent.
  EXPECT_NE(first->child(0), second->child(0));
  EXPECT_TRUE(first->isLoaded());
  // The low byte 0x12 moves to the high byte and the low byte is filled with 0xFF, which gives
  // 0x12FF.
  EXPECT_EQ(first->collisionMask(), 0x12FF);
  ASSERT_EQ(both->childCount(), 1);
  EXPECT_STREQ(both->child(0)->name().c_str(), "objects/pair.ar");
  EXPECT_EQ(static_cast<eGroup*>(both->child(0))->childCount(), 2);

  // A second pass skips loaded proxies; otherwise the rock would be hung below again.
  loadProxyObjects(scene.get(), ALL_PROXY_CATEGORIES, 0);
  EXPECT_EQ(first->childCount(), 1);
}

TEST_F(ProxyTest, ParticlesLoadTheWholeArchiveAndProxiesInsideLoadedObjectsLoadToo) {
  eRefPtr<eGroup> rock(new eGroup("root", nullptr));
  rock->attachChild(new eTransform("rockmesh", nullptr));
  saveScene("build/objects/rock.ar", rock.get());
  eRefPtr<eTransform> fire(new eTransform("fire", nullptr));
  // This proxy is saved inside the particle archive, so it enters the scene only during the load
  // and must be loaded in the same call.
  addProxy(fire.get(), "nested", "rock.ar", eProxy::CATEGORY_GEOPROXY);
  saveScene("build/particle/fire.ar", fire.get());

  eProxy* proxy = addProxy(level, "flame", "fire.ar", eProxy::CATEGORY_PARTICLE);
  proxy->setPosition(ePoint3{0, 0, 5});
  loadProxyObjects(scene.get(), ALL_PROXY_CATEGORIES, 0);

  ASSERT_EQ(level->childCount(), 1);
  eNode* loaded = level->child(0);
  ASSERT_TRUE(loaded->isKindOf<eTransform>());
  // The replacement keeps the name from the archive, whereas a replaced actor takes over the
  // proxy's name. The position does come from the proxy.
  EXPECT_STREQ(loaded->name().c_str(), "fire");
  EXPECT_EQ(static_cast<eTransform*>(loaded)->local().pos, (ePoint3{0, 0, 5}));
  auto* nested = static_cast<eGroup*>(static_cast<eGroup*>(loaded)->child(0));
  ASSERT_TRUE(nested->isKindOf<eProxy>());
  ASSERT_EQ(nested->childCount(), 1);
  EXPECT_STREQ(nested->child(0)->name().c_str(), "rockmesh");
  // The nesting depth must be back at 0 after the load, or the next one would start from a wrong
  // level.
  EXPECT_EQ(proxyLoadingDepth(), 0);
}

TEST_F(ProxyTest, AnObjectThatNamesItselfIsRefused) {
  eRefPtr<eGroup> loop(new eGroup("root", nullptr));
  auto* inner = new eTransform("inner", nullptr);
  loop->attachChild(inner);
  // The archive contains a proxy to itself, so loading it would never end. The message names this
  // inner proxy and not the one in the level that started the load.
  addProxy(inner, "again", "loop.ar", eProxy::CATEGORY_GEOPROXY);
  saveScene("build/objects/loop.ar", loop.get());
  addProxy(level, "start", "loop.ar", eProxy::CATEGORY_GEOPROXY);
  EXPECT_EQ(fatalMessageOf([&] { loadProxyObjects(scene.get(), ALL_PROXY_CATEGORIES, 0); }),
            "again[loop.ar]: the loaded object holds a proxy to itself.");
}

TEST_F(ProxyTest, TargetsResolveInsideTheDataRootOnly) {
  eRefPtr<eGroup> outside(new eGroup("root", nullptr));
  outside->attachChild(new eTransform("secret", nullptr));
  saveScene("x.ar", outside.get());
  // A real archive is put at the place the targets try to reach, so the exception shows that the
  // path was refused, not merely that no file was there. Both kinds of slash are tried.
  TestFiles::writeAt(files.root() / "outside.ar", TestFiles::read(files.gameDirectory() / "x.ar"));
  for (const char* target : {"..\\..\\..\\outside.ar", "../../../outside.ar"}) {
    eResourceStorage::instance().clearAll();
    eProxy* proxy = addProxy(level, "p", target, eProxy::CATEGORY_GEOPROXY);
    EXPECT_THROW(loadProxyObjects(scene.get(), ALL_PROXY_CATEGORIES, 0), eFileNotFoundException) << target;
    EXPECT_EQ(proxy->childCount(), 0);
    level->detachChild(proxy);
  }
}

TEST_F(ProxyTest, TheDegradationListGivesTheFirstMatchingDistanceToSmallGeoproxies) {
  // The order of the lines matters because the first match wins. Tree_Big matches tree*, whatever
  // the case, and gets 2000; rock falls through to * and gets 500.
  files.write(GEOPROXY_DEGRADATION_FILE, "-Verbose\n2000 tree*\n500 *\n");
  testing::internal::CaptureStdout();
  loadGeoproxyDegradationList();
  const std::string rule = "// " + std::string(76, '-') + "\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            rule + "// degradatioon list:\n  2000 - 'tree*'\n   500 - '*'\n" + rule);
  ASSERT_EQ(geoproxyDegradationList().count(), 2);

  eProxy* tree = addProxy(level, "t", "Tree_Big", eProxy::CATEGORY_GEOPROXY);
  eProxy* rock = addProxy(level, "r", "rock", eProxy::CATEGORY_GEOPROXY);
  eProxy* hill = addProxy(level, "h", "tree_hill", eProxy::CATEGORY_GEOPROXY);
  auto* big = new eNode("big", nullptr);
  // The hill also matches tree*, but its content reaches the radius from which objects never fade,
  // so its distance stays 0.
  big->setBound(eSphere{{0, 0, 0}, eProxy::NEVER_FADING_RADIUS});
  hill->attachChild(big);
  testing::internal::CaptureStdout();
  for (eProxy* p : {tree, rock, hill}) setupDegradation(p);
  const std::string verbose = testing::internal::GetCapturedStdout();
  // The radius is -1 because this proxy has nothing below it to measure.
  EXPECT_NE(verbose.find("setupDegradation:    2000 / radius=     -1 - 'Tree_Big'\n"), std::string::npos) << verbose;
  EXPECT_EQ(tree->degradationDist(), 2000);
  EXPECT_EQ(rock->degradationDist(), 500);
  EXPECT_EQ(hill->degradationDist(), 0);
  EXPECT_TRUE(tree->hasFlags(eNode::DRAW_PASS_D1 | eNode::DRAW_PASS_D2 | eNode::DRAW_PASS_DA));

  clearGeoproxyDegradationList();
  EXPECT_EQ(geoproxyDegradationList().count(), 0);
}

TEST_F(ProxyTest, ABadDegradationLineIsFatal) {
  const std::string message = "objects/geoproxy_degradation.TXT(2): parse error. 'dist target_name_wildcard' expected.";
  for (const char* bad : {"1500", "tree 1500"}) {
    files.write(GEOPROXY_DEGRADATION_FILE, std::string("100 a*\n") + bad + "\n");
    EXPECT_EQ(fatalMessageOf([] { loadGeoproxyDegradationList(); }), message) << bad;
    clearGeoproxyDegradationList();
  }
  // In this style the child process runs the test again from its start up to the statement below,
  // so it writes the bad file itself.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With exceptions off, the parse error has to end the process with code 1; reaching exit(0)
  // would mean that it went unnoticed. The pattern is matched against standard error, so standard
  // output is redirected there first.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        eLogf_SetThrowExceptions(false);
        eLogf_SetNoMessageBox();
        loadGeoproxyDegradationList();
        exit(0);
      },
      testing::ExitedWithCode(1),
      "\nobjects/geoproxy_degradation\\.TXT\\(2\\): parse error\\. 'dist target_name_wildcard' expected\\.\n");
}

TEST_F(ProxyTest, NoCollisionFlagsSpreadFromLoadedProxiesIntoTheirSubtrees) {
  eProxy* outer = addProxy(level, "outer", "o", eProxy::CATEGORY_GEOPROXY);
  auto* a = new eNode("a", nullptr);
  outer->attachChild(a);
  auto* inner = new eProxy("inner");
  outer->attachChild(inner);
  auto* b = new eNode("b", nullptr);
  inner->attachChild(b);
  outer->setFlags(eProxy::LOADED);
  inner->setFlags(eProxy::LOADED);
  a->setCollisionMask(0);
  b->setCollisionMask(0);
  inner->setCollisionMask(0x0400);
  // The high byte is what a proxy passes down, combined with its low byte: 0x03 and 0x10 give 0x13
  // for a. The inner proxy adds its own 0x04 to that, so its high byte and the mask of b become
  // 0x17.
  outer->setCollisionMask(0x0310);

  setupNoCollisionFlags(scene.get());
  EXPECT_EQ(a->collisionMask(), 0x13);
  EXPECT_EQ(inner->collisionMask() >> 8, 0x17);
  EXPECT_EQ(b->collisionMask(), 0x17);
}

TEST_F(ProxyTest, MessagesGoToTheChildrenUntilOneAnswers) {
  eProxy* proxy = addProxy(level, "p", "x", eProxy::CATEGORY_OBJECT);
  auto* first = new RecorderNode("r1", nullptr);
  auto* second = new RecorderNode("r2", nullptr);
  proxy->attachChild(first);
  proxy->attachChild(second);
  eRefPtr<eMsg> ping(new eMsg("ping"));
  // The first child answers ping, so the second is not asked. The message touch is not handed down
  // at all, which the unchanged count at the end shows.
  EXPECT_EQ(proxy->receiveMsg(ping.get()), 1);
  EXPECT_EQ(first->received, std::vector<std::string>{"ping"});
  EXPECT_TRUE(second->received.empty());
  eRefPtr<eMsg> touch(new eMsg("touch"));
  proxy->receiveMsg(touch.get());
  EXPECT_EQ(first->received.size(), 1u);
}

TEST_F(ProxyTest, ArchiveRoundTripAndPrint) {
  eRefPtr<eProxy> proxy(new eProxy("tree7"));
  proxy->setDefinitionPath("objects\\tree");
  proxy->setCategory(eProxy::CATEGORY_GEOPROXY);
  proxy->setPosition(ePoint3{1, 2, 3});
  const std::vector<uint8_t> bytes = saveToBytes(proxy.get());
  eRefPtr<eProxy> loaded = loadFromBytes<eProxy>(bytes);
  EXPECT_STREQ(loaded->targetFile().c_str(), "objects\\tree");
  EXPECT_EQ(loaded->category(), eProxy::CATEGORY_GEOPROXY);
  EXPECT_EQ(loaded->local().pos, (ePoint3{1, 2, 3}));
  // Saving the loaded copy must give the same bytes, which also covers fields not compared one by
  // one above.
  EXPECT_EQ(saveToBytes(loaded.get()), bytes);

  std::ostringstream os;
  loaded->print(os, 2);
  // Searching backwards from position 0 can only match at the start, so this tests the first line
  // and leaves the rest of the output open.
  EXPECT_EQ(os.str().rfind("  & eProxy: tree7, target file: objects\\tree  (geoproxy)\n", 0), 0u) << os.str();
}

}  // namespace
