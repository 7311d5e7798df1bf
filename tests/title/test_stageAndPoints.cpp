// The stage manager's stages and active targets, and the score bubbles of theGamePointsManager.
#include <gtest/gtest.h>

#include "TitleTestUtil.h"
#include "core/lang/Message.h"
#include "engine/app/TextField.h"
#include "engine/geometry/Billboard.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "title/GamePointsManager.h"
#include "title/StageManager.h"

namespace {
// A named message with a counted argument, from the sender.
int send(eStageManager& manager, eObject* sender, const char* name, eRefCounter* argument) {
  // The arguments are mostly created right in the call and the tests keep no pointer to them, so
  // they rely on the counted message to hold them.
  eRefPtr<eRefMsg> msg(new eRefMsg(name, argument));
  // registerTarget takes the sender as the target and the argument as its stage. targetStarted and
  // targetKilled name the target in the argument, so the tests send those with a null sender.
  msg->setSender(sender);
  return manager.receiveMsg(msg.get());
}

// A target that counts the "stageStarted" it hears.
class Target : public Actor {
 public:
  // Counts first and then hands the message on, so the target still behaves as any other Actor.
  int receiveMsg(eMsg* msg) override {
    if (msg->is("stageStarted")) ++started;
    return Actor::receiveMsg(msg);
  }
  int started = 0;
};

struct Stages : TitleData {
  eRefPtr<eStageManager> manager{new eStageManager};
  eRefPtr<Target> a{new Target}, b{new Target};
};
}  // namespace

TEST_F(Stages, TargetsRegisterByTheirTruncatedStageAndHearItsStart) {
  // 2.9 is cut to stage 2, not rounded to 3. Stage 5 makes the list grow to six entries, 0 to 5,
  // and the stages nobody registered for stay empty.
  EXPECT_EQ(send(*manager, a.get(), "registerTarget", new eFloat(2.9f)), 1);
  EXPECT_EQ(send(*manager, b.get(), "registerTarget", new eFloat(5)), 1);
  ASSERT_EQ(manager->stageCount(), 6);
  EXPECT_EQ(manager->stage(2).size(), 1u);
  EXPECT_TRUE(manager->stage(3).empty());
  const std::string printed = printedBy([&] {
    manager->startStage(2);
    // Stages outside 0 to 5 are only logged, with the prefix E for -1 and L for 9, and no target
    // hears a start.
    manager->startStage(-1);
    manager->startStage(9);
  });
  EXPECT_EQ(a->started, 1);
  EXPECT_EQ(b->started, 0);
  EXPECT_NE(printed.find("E eStageManager::startStage: -1\n"), std::string::npos);
  EXPECT_NE(printed.find("L eStageManager::startStage: 9\n"), std::string::npos);
  // 0.5 is cut to 0, and a target may not register for stage 0. At the upper end MAX_STAGES itself
  // is already refused.
  EXPECT_NE(fatalOf([&] { send(*manager, a.get(), "registerTarget", new eFloat(0.5f)); }).find("stage1b=0."),
            std::string::npos);
  EXPECT_NE(fatalOf([&] { manager->registerTarget(a.get(), float(eStageManager::MAX_STAGES)); }).find("MAX_STAGES"),
            std::string::npos);
  manager->restart();
  EXPECT_EQ(manager->stageCount(), 0);
}

TEST_F(Stages, TheStageEndsWhenEveryStartedTargetIsKilled) {
  EXPECT_TRUE(manager->isFinished()) << "no target has started";
  // The active list takes duplicates: it now holds a, a and b. Each kill removes one entry, so
  // after the first kill a and b are left and the stage goes on.
  send(*manager, nullptr, "targetStarted", a.get());
  send(*manager, nullptr, "targetStarted", a.get());
  send(*manager, nullptr, "targetStarted", b.get());
  send(*manager, nullptr, "targetKilled", a.get());
  EXPECT_FALSE(manager->isFinished()) << "a target that started twice is killed twice";
  send(*manager, nullptr, "targetKilled", a.get());
  send(*manager, nullptr, "targetKilled", b.get());
  EXPECT_TRUE(manager->isFinished());
  a->setName("sheriff");
  // The list is empty by now, so one kill too many gives a warning and no fatal error. The two
  // searches leave room for whatever the message puts before the actor's name.
  const std::string warning = printedBy([&] { send(*manager, nullptr, "targetKilled", a.get()); });
  EXPECT_NE(warning.find("WARNING: eStageManager::targetKilled: actor '"), std::string::npos);
  EXPECT_NE(warning.find("sheriff' not found in active list."), std::string::npos);
}

TEST_F(Stages, TheManagerHoldsItsTargetsUntilItEnds) {
  send(*manager, a.get(), "registerTarget", new eFloat(1));
  send(*manager, nullptr, "targetStarted", b.get());
  // A plain pointer, which holds no reference. It stays valid only because the manager keeps the
  // target, so it must not be used after end().
  Target* stillThere = a.get();
  a = nullptr;
  b = nullptr;
  // The search has to answer 0: the start of an existing stage prints its line with the prefix E
  // too, and nothing comes before it.
  EXPECT_EQ(printedBy([&] { manager->startStage(1); }).find("E eStageManager"), 0u);
  EXPECT_EQ(stillThere->started, 1) << "a registered target released by its level stays until the manager ends";
  // Drops the registered targets as well as the active ones. b was never killed, yet the stage
  // counts as finished.
  manager->end();
  EXPECT_EQ(manager->stageCount(), 0);
  EXPECT_TRUE(manager->isFinished());
}

namespace {
struct Points : TitleData {
  eRefPtr<eScene> scene{new eScene};
  eGamePointsManager& manager = theGamePointsManager();
  void SetUp() override {
    TitleData::SetUp();
    // A 4 × 4 white TGA.
    std::string tga(18, '\0');
    // An 18-byte header: bytes 12 and 14 are the low bytes of width and height, and byte 16 is the
    // bits per pixel. 24 bits make 3 bytes a pixel, hence the 4 * 4 * 3 bytes that follow.
    tga[2] = 2;
    tga[12] = tga[14] = 4;
    tga[16] = 24;
    tga += std::string(4 * 4 * 3, '\xFF');
    files.write("menu/UserInterface/shapeRecognition/dymek.tga", tga);
    // Must come before a test calls begin, which looks for its group in the current scene and adds
    // it there.
    eScene::setCurrent(scene.get());
  }
  void TearDown() override {
    // The manager is global and outlives this scene, so it has to let go of its bubbles while the
    // scene is still current.
    manager.end();
    eScene::setCurrent(nullptr);
    TitleData::TearDown();
  }
  // The tests never step the manager themselves. It moves its bubbles because the scene's update
  // reaches it as a listener.
  void steps(float dt, int n) {
    for (int i = 0; i < n; ++i) scene->update(dt, 0);
  }
};
}  // namespace

TEST_F(Points, TwentyBubblesRiseAndFadeOverTheirTimeAsTheScenesListener) {
  manager.begin(nullptr, nullptr);
  ASSERT_EQ(manager.bubbleCount(), eGamePointsManager::BUBBLES);
  ASSERT_NE(scene->findByName(eGamePointsManager::GROUP_NAME), nullptr);
  // Twenty calls take all the bubbles. The next one finds none free and must leave the twenty
  // active.
  for (int i = 0; i < eGamePointsManager::BUBBLES; ++i) manager.showPoints(ePoint3{0, 0, 0}, 10, 30, 1);
  manager.showPoints(ePoint3{0, 0, 0}, -5, 30, 1);
  for (int i = 0; i < manager.bubbleCount(); ++i) EXPECT_TRUE(manager.bubble(i).active);
  // Three quarters of 30 is 22.5, yet after 23 steps the bubble is still opaque and the 24th is
  // the first to fade it. Its end lies one step late in the same way: active after 30 steps, gone
  // after 31.
  steps(1, 23);
  EXPECT_EQ(manager.bubble(0).bubble->alpha(), 1) << "opaque until three quarters of its time";
  steps(1, 1);
  EXPECT_LT(manager.bubble(0).bubble->alpha(), 1);
  EXPECT_GT(manager.bubble(0).billboard->local().pos.z, 0) << "it rises";
  steps(1, 6);
  EXPECT_TRUE(manager.bubble(0).active);
  steps(1, 1);
  EXPECT_FALSE(manager.bubble(0).active) << "gone at the first step beyond its 30";
  EXPECT_FALSE(manager.bubble(0).billboard->flags() & eNode::ENABLED);

  // All bubbles have run out, so the first one is used again and has to take the new colour.
  // Component 1 is green, which is lowered for negative points.
  manager.showPoints(ePoint3{0, 0, 0}, -5, 30, 1);
  const float* red = manager.bubble(0).text->colors(0);
  EXPECT_FLOAT_EQ(red[1], 0.2f) << "negative points are tinted red";
}

TEST_F(Points, TurnedBubblesRiseAlongTheCamerasUpAxis) {
  manager.begin(nullptr, nullptr);
  eRefPtr<eObserver> camera(new eObserver(ePoint3{0, -900, 450}, 30, 20));
  eBillboard::setCamera(camera.get());
  manager.rotateBillboard(true);
  // The direction is fixed when the points are shown, so the switch must be set before. No step
  // runs in between, so bubble 0 is still in use and the next call gets bubble 1.
  manager.showPoints(ePoint3{10, 20, 30}, 10, 30, 1);
  const ePoint3 rise = manager.bubble(0).end - manager.bubble(0).start;
  EXPECT_NEAR((rise - camera->up() * eGamePointsManager::TURNED_RISE).length(), 0, 1e-3);
  EXPECT_TRUE(manager.bubble(0).billboard->isFull());
  manager.rotateBillboard(false);
  manager.showPoints(ePoint3{10, 20, 30}, 10, 30, 1);
  EXPECT_FLOAT_EQ(manager.bubble(1).end.z - manager.bubble(1).start.z, eGamePointsManager::RISE);
  // The camera is set for all billboards, so it is taken back before the local observer goes.
  eBillboard::setCamera(nullptr);
}

TEST_F(Points, ALevelThatHasItsPointsGroupGetsNoBubbles) {
  // The group has to be in the scene before begin, which then creates no bubbles of its own. The
  // calls at the end check nothing; they only have to run through with an empty list.
  scene->attachChild(new eGroup(eGamePointsManager::GROUP_NAME, nullptr));
  manager.begin(nullptr, nullptr);
  EXPECT_EQ(manager.bubbleCount(), 0);
  manager.showPoints(ePoint3{0, 0, 0}, 1, 30, 1);
  steps(1, 1);
}
