// The static pool through a level's life: its nodes are linked and its gadgets begun by the level start, restarted
// by the launch and ended by the level end, which also empties the thrower table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoLevel.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/ActorThrower.h"
#include "engine/script/runtime/StaticPool.h"
#include "engine/script/vm/ScriptType.h"
#include "framework/LevelStart.h"
#include "net/splitscreen/theMPGame.h"

namespace {
// The log of the probe's calls in the order they came. The test compares the whole list, so an
// extra or missing call fails as well as a misplaced one.
std::vector<std::string> calls;

class PoolProbe : public Gadget {
  E_DECLARE_LOCAL_CLASS(PoolProbe, "PoolProbe", 0x7eaf0101, Gadget)
 public:
  PoolProbe() { setName("poolProbe"); }
  void begin(Actor* actor, State* state) override {
    // The heroes are the last MAX_LOCAL_PLAYERS nodes, which holds because the test registers them
    // just before the start. This is the first of them.
    const StaticPool::NodeEntry& hero = theStaticPool.node(theStaticPool.nodeCount() - eMPGame::MAX_LOCAL_PLAYERS);
    // The plain text "begin" results only with a null actor, a null state and a linked hero.
    // Anything else adds a suffix, such as "begin with an actor", and the comparison fails.
    calls.push_back(std::string("begin") + (actor || state ? " with an actor" : "") +
                    (hero.scriptType ? "" : " before the heroes are linked"));
    // Leaves a mark in the captured output, so the call can be placed between the start's own
    // headings.
    printf("poolProbe: begin\n");
  }
  void restart() override { calls.push_back("restart"); }
  void end() override { calls.push_back("end"); }
};

class ThrowerProbe : public eActorThrower {
  E_DECLARE_LOCAL_CLASS(ThrowerProbe, "ThrowerProbe", 0x7eaf0102, eActorThrower)
};

class LevelApplication : public eApplication {
 public:
  eRefPtr<eScene>& sceneReference() { return m_scene; }
};

// A missing text gives npos, the largest size_t, so it fails wherever it should come before
// another.
size_t at(const std::string& out, const char* text) { return out.find(text); }
}  // namespace

TEST(StaticPoolOrder, TheLevelLinksBeginsRestartsAndEndsThePool) {
  eRefPtr<PoolProbe> probe = new PoolProbe;
  theStaticPool.registerGadget(probe.get());
  theMPGame().registerHeroSymbols(nullptr);
  // The second registration is deliberate: the checks below must hold after a repeated call too.
  theMPGame().registerHeroSymbols(nullptr);
  ASSERT_GE(theStaticPool.nodeCount(), eMPGame::MAX_LOCAL_PLAYERS);
  const int firstHero = theStaticPool.nodeCount() - eMPGame::MAX_LOCAL_PLAYERS;
  EXPECT_STREQ(theStaticPool.node(firstHero).name, "hero");
  EXPECT_STREQ(theStaticPool.node(firstHero + 3).name, "hero4");
  EXPECT_EQ(theStaticPool.node(firstHero + 1).target, theMPGame().heroNodeSlot(1));

  const eString gameDirectory = getGameDirectoryCopy();
  setGameDirectory(PAMMARO_MEDIA_DIR);
  eFS::enableStreams();
  LevelApplication app;
  testing::internal::CaptureStdout();
  try {
    eQuib2Level::start(app, DEMO_LEVEL_NAME, "en");
  } catch (const eException& e) {
    // Recording the failure instead of letting the exception out lets the output capture end
    // normally.
    ADD_FAILURE() << e.getMessage().c_str();
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(calls, std::vector<std::string>{"begin"});
  EXPECT_LT(at(out, ".begin."), at(out, "poolProbe: begin"));
  EXPECT_LT(at(out, "poolProbe: begin"), at(out, ".verify."));
  const ScriptType* heroType = theStaticPool.node(firstHero).scriptType;
  ASSERT_NE(heroType, nullptr);
  EXPECT_EQ(heroType->nativeClass, Actor::staticTypeInfo()) << "a hero without a script class is a plain actor";

  testing::internal::CaptureStdout();
  app.launch();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(calls.back(), "restart");

  ThrowerProbe thrower;
  // The level may bring throwers of its own, so the count is taken relative to them.
  const int levelThrowers = theActorThrowerTable.count();
  // The table now points at a local object; the level end empties it before the object goes out of
  // scope.
  theActorThrowerTable.add(&thrower);
  EXPECT_EQ(theActorThrowerTable.count(), levelThrowers + 1);
  if (eFS::isStreamOpen()) eFS::endGroup();
  eQuib2Level::end(app.sceneReference());
  EXPECT_EQ(calls, (std::vector<std::string>{"begin", "restart", "end"}));
  EXPECT_EQ(theActorThrowerTable.count(), 0);
  EXPECT_EQ(theActorThrowerTable.at(0), nullptr);

  setGameDirectory(gameDirectory);
  // The pool outlives this test, so the probe and hero nodes are cleared for whichever test runs
  // next.
  theStaticPool.reset();
}
