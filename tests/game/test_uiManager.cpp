/*
 * Drives the process-wide UI manager through its counters, callbacks, items and player groups,
 * then a single item's slide and the value that eases it. The fixture makes a scene with an
 * "OrthoNode" overlay, adds four heroes and only then begins the manager, which looks up that node
 * and builds its groups from the players present. A counter change goes from the manager to the
 * registered callbacks and to the items that listen for that type and player. Time advances only
 * where a test calls postUpdate, tick or step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lang/Message.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "game/GameTestUtil.h"
#include "net/splitscreen/theMPGame.h"
#include "session/LevelList.h"
#include "ui/UIItemBase.h"
#include "ui/UIManager.h"

namespace {
// An item that records what the manager tells it.
struct RecordingItem : eUIItemBase {
  void onCountChanged(float count, float maxCount, int type) override {
    // Noted before the base class reacts, in the form count/maximum#type, so a count of 5 out of
    // 100 for type 2 reads "5/100#2".
    changes.push_back(std::to_string(int(count)) + "/" + std::to_string(int(maxCount)) + "#" + std::to_string(type));
    eUIItemBase::onCountChanged(count, maxCount, type);
  }
  std::vector<std::string> changes;
};

// A level scene with its 2D overlay node and the given number of heroes; the manager begun on it.
struct UIScene : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  eRefPtr<eOrtho2D> ortho{new eOrtho2D};
  std::vector<eRefPtr<Actor>> heroes;
  eUIManager& ui = theUIManager();
  void build(int heroCount) {
    // All of this must come before begin, which searches the current scene for the node by name
    // and fails fatally without it. Heroes added later would have no group.
    eScene::setCurrent(scene.get());
    ortho->setName("OrthoNode");
    scene->attachChild(ortho.get(), -1);
    for (int i = 0; i < heroCount; ++i) {
      heroes.emplace_back(new Actor);
      theMPGame().addPlayer(heroes.back().get(), nullptr);
    }
    ui.begin(nullptr, nullptr);
  }
  void SetUp() override { build(4); }
  void TearDown() override {
    // The manager ends while the scene and the heroes still exist, and the current scene is
    // cleared before the fixture drops its reference.
    ui.end();
    theMPGame().removeAllPlayers();
    eScene::setCurrent(nullptr);
  }
};
}  // namespace

TEST_F(UIScene, BeginBuildsOneGroupPerHeroAndTheCommonGroupLast) {
  // Four heroes and the common group make five. This is an assertion because the lines below index
  // into the groups.
  ASSERT_EQ(ui.uiGroupCount(), 5);
  EXPECT_STREQ(ui.uiGroup(3)->name().c_str(), "UI group for player 3");
  EXPECT_STREQ(ui.uiGroup(4)->name().c_str(), "UI Common Group");
  EXPECT_STREQ(ui.playerContainer()->name().c_str(), "uiEnviroment");
  EXPECT_EQ(ui.getPlayerUIGroup(heroes[2].get(), false), ui.uiGroup(2));
  EXPECT_EQ(ui.getPlayerUIGroup(heroes[2].get(), true), ui.uiGroup(4));
  EXPECT_EQ(ui.getPlayerUIGroup(nullptr, false), ui.uiGroup(4));
  EXPECT_EQ(ui.shownPlayer(), eUIManager::NO_SHOWN_PLAYER);
}

TEST_F(UIScene, CountersClampAsEachOperationSays) {
  // Setting stops at the maximum, 100 here. Modifying stops only at 0, so 100 + 50 gives 150 and
  // 150 - 400 gives 0. A powerup stops at the maximum again: 95 + 20 gives 100.
  ui.setCountFor(3, 250, nullptr);
  EXPECT_EQ(ui.getCountFor(3, nullptr), 100.0f);
  ui.modifyCountFor(3, 50, nullptr);
  EXPECT_EQ(ui.getCountFor(3, nullptr), 150.0f);
  ui.modifyCountFor(3, -400, nullptr);
  EXPECT_EQ(ui.getCountFor(3, nullptr), 0.0f);
  ui.modifyCountFor(3, 95, nullptr);
  ui.powerupEaten(nullptr, 3, 20, eSRP::identity());
  EXPECT_EQ(ui.getCountFor(3, nullptr), 100.0f);
  // Per-player counters exist for all four players.
  ui.setCountFor(25, 7, heroes[3].get());
  EXPECT_EQ(ui.getCountFor(25, heroes[3].get()), 7.0f);
  EXPECT_EQ(ui.getCountFor(25, heroes[0].get()), 0.0f);
  // This actor was never added as a player, so a per-player counter cannot be found for it, which
  // is fatal.
  eRefPtr<Actor> stranger(new Actor);
  EXPECT_EQ(fatalText([&] { ui.getCountFor(24, stranger.get()); }), "Actor is wrong !");
  EXPECT_EQ(fatalText([&] { ui.powerupEaten(nullptr, 32, 1, eSRP::identity()); }),
            " eUIManager::powerupEaten powerupType > MAX_NUM_POWERUPTYPES + MAX_NUM_PER_CHARACTER_POWERUPTYPES");
  testing::internal::CaptureStderr();
  // Outside 0 to 31, setting and reading a counter only log a warning, and the read returns 0.
  // Only powerupEaten treats such an id as fatal.
  ui.setCountFor(40, 1, nullptr);
  EXPECT_EQ(ui.getCountFor(-1, nullptr), 0.0f);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("counter id 40 out of range [0..31]"), std::string::npos);
}

TEST_F(UIScene, CallbacksFireOnTheirThresholds) {
  struct Listener : Actor {
    int receiveMsg(eMsg* msg) override {
      // Joins the message names in the order they arrive, so one comparison checks both which
      // callbacks fired and their order.
      heard += msg->name().c_str() + std::string(" ");
      return 1;
    }
    std::string heard;
  };
  eRefPtr<Listener> target(new Listener);
  const char* names[] = {"emptied", "filled", "decreased", "increased", "changed"};
  // The callback kind is the index into names, so the valid kinds are 0 to 4 and kind 5 is refused
  // below.
  for (int kind = 0; kind < 5; ++kind) ui.registerCallback(6, kind, names[kind], target.get());
  ui.setMaxCountFor(6, 10, nullptr);
  ui.setCountFor(6, 4, nullptr);
  EXPECT_EQ(target->heard, "increased changed ");
  target->heard.clear();
  // 4 + 6 reaches the maximum of 10 exactly, which is what sends "filled".
  ui.modifyCountFor(6, 6, nullptr);
  EXPECT_EQ(target->heard, "filled increased changed ");
  target->heard.clear();
  ui.modifyCountFor(6, 5, nullptr);  // above the maximum: no second "filled"
  EXPECT_EQ(target->heard, "increased changed ");
  target->heard.clear();
  // 15 - 30 is held at 0, and arriving there sends "emptied" ahead of the other two.
  ui.modifyCountFor(6, -30, nullptr);
  EXPECT_EQ(target->heard, "emptied decreased changed ");
  EXPECT_EQ(fatalText([&] { ui.registerCallback(6, 5, "x", target.get()); }),
            "eUIManagerMessageCallbacks callback type id is wrong !");
  EXPECT_EQ(fatalText([&] { ui.registerCallback(6, 0, "x", ui.ownOrtho()); }),
            "eUIManagerMessageCallbacks can be registered only for actors !");
  // A restart drops the registered callbacks, so the change that follows reaches nobody.
  ui.restart();
  target->heard.clear();
  ui.modifyCountFor(6, 1, nullptr);
  EXPECT_EQ(target->heard, "");
}

TEST_F(UIScene, ItemsHearTheirTypesAndAnEndedItemIsNoLongerTicked) {
  eRefPtr<RecordingItem> item(new RecordingItem);
  // The item listens for a shared type, 2, and a per-player type, 26. It belongs to the second
  // hero, so changes made for other heroes must not reach it.
  item->m_powerupType[0] = 2;
  item->m_powerupType[1] = 26;
  item->begin(heroes[1].get(), nullptr);
  // begin has already registered the item, so registering it again is fatal. Only the start of the
  // message is compared.
  EXPECT_EQ(fatalText([&] { ui.registerItem(item.get()); }).substr(0, 6), "UIItem");
  ui.setCountFor(2, 5, nullptr);
  ui.setCountFor(2, 6, heroes[0].get());  // another player's: not told
  ui.setCountFor(26, 3, heroes[1].get());
  ui.setCountFor(26, 1, heroes[2].get());
  EXPECT_EQ(item->changes, (std::vector<std::string>{"5/100#2", "3/100#26"}));
  EXPECT_EQ(item->state(), eUIItemBase::SLIDING_IN);
  EXPECT_EQ(ui.itemCount(), 1);
  item->end();
  EXPECT_EQ(ui.itemCount(), 0);
  // With no items left, this pass must run without ticking the ended one.
  ui.postUpdate();
}

TEST_F(UIScene, HudGroupsSwitchOnceAfterThirtyUnitsWhileAnItemIsOnScreen) {
  eRefPtr<eUIItemBase> item(new eUIItemBase);
  item->m_showTime = 1;
  item->begin(nullptr, nullptr);
  item->show();
  // The wanted player is read from a persistent cell of the game; a value of 1 there makes player
  // 2 the shown one.
  theGame().setPersistentFloat(eUIManager::SHOWN_PLAYER_PERSISTENT_FLOAT, 1);
  // Each postUpdate now counts as 10 units, so the groups switch in the third call, when 30 have
  // passed.
  scene->anim().setLastDelta(10);
  ui.postUpdate();
  EXPECT_EQ(ui.shownPlayer(), 2);
  EXPECT_EQ(item->state(), eUIItemBase::HIDDEN);  // hidden by the switch, then ticked
  // The first pass hid the item. Showing it again keeps an item on screen, the case in which the
  // groups wait before they switch.
  item->show();
  ui.postUpdate();
  EXPECT_TRUE(ui.uiGroup(0)->hasFlags(eNode::ENABLED));  // 20 of the 30 units have passed
  ui.postUpdate();
  EXPECT_FALSE(ui.uiGroup(0)->hasFlags(eNode::ENABLED));
  EXPECT_TRUE(ui.uiGroup(2)->hasFlags(eNode::ENABLED));
  item->end();
  // The cell belongs to the process-wide game, so it is cleared for the tests that follow.
  theGame().setPersistentFloat(eUIManager::SHOWN_PLAYER_PERSISTENT_FLOAT, 0);
}

TEST_F(UIScene, SetSenderMustComeFromAnActor) {
  eRefPtr<eMsg> msg(new eMsg("setSender"));
  EXPECT_EQ(fatalText([&] { ortho->sendMsg(&ui, msg.get()); }), "setSender can ba called only from character actor !");
  heroes[0]->sendMsg(&ui, msg.get());
  EXPECT_EQ(ui.sender(), heroes[0].get());
}

TEST(UIManagerBegin, AMissingOrthoNodeIsFatal) {
  // The scene has no overlay node. The UIScene fixture would add one, so this test does without
  // it.
  eRefPtr<eScene> scene(new eScene);
  eScene::setCurrent(scene.get());
  EXPECT_EQ(fatalText([] { theUIManager().begin(nullptr, nullptr); }), "UI MANAGER: Cannot find ORTHO2D Node in scsnegraph.");
  theUIManager().end();
  eScene::setCurrent(nullptr);
}

TEST(UIItemBase, SlidesInStaysAndSlidesOut) {
  eRefPtr<eScene> scene(new eScene);
  eRefPtr<eOrtho2D> ortho(new eOrtho2D);
  ortho->setName("OrthoNode");
  scene->attachChild(ortho.get(), -1);
  eScene::setCurrent(scene.get());
  theUIManager().begin(nullptr, nullptr);
  eRefPtr<eUIItemBase> item(new eUIItemBase);
  item->m_showTime = 4;
  item->m_timeOnScreen = 6;
  // The item sits 200 above its hidden place at y 600, closer than the 300 to the left edge or the
  // 400 to the top.
  item->m_screenPos = ePoint3{300, 400, 0};
  item->begin(nullptr, nullptr);
  item->restart();  // the bottom edge is nearest
  EXPECT_EQ(item->hideDirection(), eUIItemBase::HIDE_BOTTOM);
  EXPECT_EQ(item->state(), eUIItemBase::SLIDING_IN);
  item->tick(2);
  // Halfway through the slide the weight is the sine of 45 degrees, about 0.707 and not 0.5, so y
  // is already near 458.6 on its way from 600 to 400.
  EXPECT_NEAR(item->getRoot()->local().pos.y, 400 * 0.70710677f + 600 * 0.29289323f, 1e-3);
  item->tick(2);
  EXPECT_EQ(item->state(), eUIItemBase::SHOWN);
  EXPECT_FLOAT_EQ(item->getRoot()->local().pos.y, 400);
  item->hide();
  item->show();  // sliding out, then in again with the time left
  EXPECT_EQ(item->state(), eUIItemBase::SLIDING_IN);
  item->tick(4);
  // 7 is more than the 6 units the item stays on screen, so it starts to slide out.
  item->tick(7);
  EXPECT_EQ(item->state(), eUIItemBase::SLIDING_OUT);
  item->tick(4);
  EXPECT_EQ(item->state(), eUIItemBase::HIDDEN);
  EXPECT_FLOAT_EQ(item->getRoot()->local().pos.y, 600);
  item->tick(1);
  EXPECT_FALSE(item->getRoot()->hasFlags(eNode::ENABLED));
  item->m_screenPos = ePoint3{100, 100, 0};
  item->restart();
  EXPECT_EQ(item->hideDirection(), eUIItemBase::HIDE_TOP);  // left and top tie
  item->end();
  theUIManager().end();
  eScene::setCurrent(nullptr);
}

TEST(AnimatedValue, StepsTowardItsTargetAndEases) {
  eAnimatedValue v;
  v.setDuration(10);
  // A distance of 1 over a duration of 10 moves 0.1 per unit: 0.5 after 5 units and 0.9 after 9.
  // The next step of 4 would overshoot, so it ends at the target and returns true.
  v.setTarget(1);
  EXPECT_FALSE(v.step(5));
  EXPECT_FLOAT_EQ(v.current, 0.5f);
  EXPECT_FLOAT_EQ(v.output, 0.5f);  // the middle of the ease in and out
  EXPECT_FALSE(v.step(4));
  EXPECT_TRUE(v.step(4));
  EXPECT_FLOAT_EQ(v.output, 1.0f);
  EXPECT_TRUE(v.step(1));  // at its target: done on the next step
  eAnimatedValue idle;
  // With no duration, step reports that it is done at once and leaves the current value where it
  // was.
  idle.setDuration(0);
  idle.setTarget(1);
  EXPECT_TRUE(idle.step(1));
  EXPECT_EQ(idle.current, 0.0f);
  eAnimatedValue sine;
  sine.setSineMode();
  sine.current = 1.0f / 3;
  // In sine mode, setting the duration also converts the current value: one third of a quarter
  // turn is 30 degrees, whose sine is 0.5.
  sine.setDuration(5);
  EXPECT_FLOAT_EQ(sine.current, 0.5f);
}
