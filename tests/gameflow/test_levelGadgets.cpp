// The link-to-object gadget, the level changer's messages to the game application and the cinema curtains.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/io/Paths.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/gadgets/LevelChanger.h"
#include "engine/gadgets/LinkToObject.h"
#include "engine/movie/CinemaMode.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "net/NetMgr.h"
#include "framework/quib2main.h"

namespace {
// Pi in single precision. The cinema tests also divide it, so HALF_TURN / 4 is 45 degrees in
// radians.
constexpr float HALF_TURN = 3.14159265f;

eQuat turn(float radians) {
  eQuat q;
  q.setAxisAngle(0, 0, 1, radians);
  return q;
}
}  // namespace

// Drives the link by hand through begin(), linkTo(), follow() and unlink(), and checks the owner's
// local placement after each step. Position and rotation behave differently: the offset position
// is taken over at once, while the rotation is eased over the maximum interpolation time.
TEST(LinkToObject, TheOwnerFollowsItsTargetWithTheOffsetAndEasesItsTurn) {
  eRefPtr<Actor> owner(new Actor);
  eRefPtr<eTransform> target(new eTransform);
  eSRP placement = eSRP::identity();
  placement.pos = ePoint3{10, 20, 30};
  placement.rot = turn(HALF_TURN);
  // No update pass runs in this test, so the world placement is set by hand along with the local
  // one.
  target->setSRP(placement);
  target->setWorldSRP(placement);
  eRefPtr<eLinkToObject> link(new eLinkToObject);
  link->setPosOffset(ePoint3{0, 0, 100});
  link->setRotationMaxInterpTime(30);
  link->begin(owner.get(), nullptr);
  link->linkTo(target.get());
  // While linked, the owner must not inherit its parent's placement, since follow() writes the
  // placement itself. unlink() gives the flag back.
  EXPECT_FALSE(owner->flags() & ePivot::SRP_INHERITANCE);

  // 15 of the 30 units of interpolation time is a blend of 0.5 for the rotation. The position is
  // already complete: x stays 10 and z is 30 + 100 = 130.
  link->follow(15);
  EXPECT_FLOAT_EQ(owner->local().pos.x, 10);
  EXPECT_FLOAT_EQ(owner->local().pos.z, 130);
  // Halfway through the ease the owner has turned halfway from its own rotation to the target's.
  EXPECT_NEAR(std::fabs(owner->local().rot.dot(eQuat::slerp(eQuat::identity(), turn(HALF_TURN), 0.5f))), 1, 1e-4);
  // The ease ends on the target's rotation and does not turn past it. The absolute value of the
  // dot product is compared because q and -q are the same rotation.
  link->follow(30);
  EXPECT_NEAR(std::fabs(owner->local().rot.dot(turn(HALF_TURN))), 1, 1e-4);

  link->unlink();
  EXPECT_TRUE(owner->flags() & ePivot::SRP_INHERITANCE);
  EXPECT_EQ(link->target(), nullptr);
  link->end();
}

namespace {
// Creates the application before the level changer, so requests made through the changer have a
// receiver whose pending command can be read back.
class LevelChangerTest : public testing::Test {
 protected:
  void SetUp() override {
    m_app = std::make_unique<eQuib2Gamelet>();
    eLogf_SetThrowExceptions(true);
    m_changer = new eLevelChanger;
  }
  int send(const char* name) {
    eRefPtr<eMsg> msg(new eMsg(name));
    return m_changer->receiveMsg(msg.get());
  }
  std::unique_ptr<eQuib2Gamelet> m_app;
  eRefPtr<eLevelChanger> m_changer;
};
}  // namespace

// A level request is only queued: level 2 becomes command 3, one above the level, and the current
// level stays NO_LEVEL because nothing has carried the command out yet.
TEST_F(LevelChangerTest, LevelRequestsReachTheApplicationAsCommands) {
  m_changer->loadLevelWithMode(2, false);
  EXPECT_EQ(m_app->pendingCommand(), 3);
  EXPECT_EQ(eLevelChanger::sessionMode, 1);
  EXPECT_EQ(m_changer->currentLevel(), eQuib2Gamelet::NO_LEVEL);
  // The index arrives as a float and loses its fraction, so 0.7 is printed as 0 and not rounded to
  // 1. The message still counts as handled, with a result of 1.
  eRefPtr<eFloatMsg> byIndex(new eFloatMsg("activateLevelByIdx", 0.7f));
  testing::internal::CaptureStdout();
  EXPECT_EQ(m_changer->receiveMsg(byIndex.get()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "activateLevelByIdx(): idx = 0 [1_based]\n");
}

TEST_F(LevelChangerTest, StatusesAnswerWithoutFailing) {
  eRefPtr<eFloatMsg> count(new eFloatMsg("n", 3));
  EXPECT_FALSE(m_changer->status(eString("isNumCristalsGE"), count.get()));
  EXPECT_FALSE(m_changer->status(eString("isNumMedalGE"), count.get()));
  EXPECT_FALSE(m_changer->status(eString("isChickenMode"), nullptr));
  // The network manager's match settings outlive this test, so a copy is kept and written back
  // after the check. In between only the game type differs, which shows that the chicken status
  // depends on it alone.
  const eNetGameBlock before = theNetMgr().currentGame();
  theNetMgr().setMatchSettings(before.timeLimit, before.fragLimit, eLevelChanger::CHICKEN_GAME_TYPE, before.wt);
  EXPECT_TRUE(m_changer->status(eString("isChickenMode"), nullptr));
  theNetMgr().setMatchSettings(before.timeLimit, before.fragLimit, before.gameType, before.wt);
  EXPECT_FALSE(m_changer->status(eString("isChickenMode"), nullptr));
  // No level is loaded: level -1 is no record of the list.
  EXPECT_FALSE(m_changer->status(eString("isNextLevelAccessible"), nullptr));
}

namespace {
// Makes a scene with a 2D ortho node current before the gadget begins, and ends the gadget before
// that scene is taken away again. Standard output is captured for the length of each test, so what
// the gadget prints stays out of the test log.
class CinemaTest : public testing::Test {
 protected:
  void SetUp() override {
    m_scene = new eScene;
    m_scene->attachChild(new eOrtho2D);
    eScene::setCurrent(m_scene.get());
    m_actor = new Actor;
    m_cinema = new eCinemaMode;
    m_cinema->begin(m_actor.get(), nullptr);
    testing::internal::CaptureStdout();
  }
  void TearDown() override {
    testing::internal::GetCapturedStdout();
    m_cinema->end();
    m_cinema = nullptr;
    eScene::setCurrent(nullptr);
  }
  bool anyActive() { return m_cinema->status(eString("isAnyActive"), nullptr); }
  eRefPtr<eScene> m_scene;
  eRefPtr<Actor> m_actor;
  eRefPtr<eCinemaMode> m_cinema;
};
}  // namespace

// The curtains' angle grows by 3 degrees per unit of time up to 90, and their offset follows its
// sine. The count of active gadgets changes at once, but the status lasts until the curtains are
// back out of view.
TEST_F(CinemaTest, CurtainsSlideInAndOutAndTheGadgetCountsOnce) {
  ASSERT_NE(m_cinema->upperCurtain(), nullptr);
  EXPECT_FLOAT_EQ(m_cinema->upperCurtain()->local().pos.y, -64);
  for (eTransform* curtain : {m_cinema->upperCurtain(), m_cinema->lowerCurtain()}) {
    // The draw pass bits sit on the mesh below the curtain's transform, so the first child is
    // examined and not the curtain itself.
    const eNode* mesh = curtain->child(0);
    EXPECT_EQ(mesh->flags() & eNode::DRAW_PASS_BITS, eNode::DRAW_PASS_D2) << "curtains draw in the second pass";
  }
  m_cinema->enable();
  // A second enable() must not raise the shared count, or one disable() could not bring it back to
  // 0.
  m_cinema->enable();
  EXPECT_EQ(eCinemaMode::activeCount(), 1);
  m_cinema->moveCurtains(15);
  EXPECT_FLOAT_EQ(m_cinema->curtainAngle(0), 45);
  // At 45 degrees the upper curtain stands at 0.7071 * 60 - 64, about -21.57. The lower one
  // mirrors this from the bottom edge: at 90 degrees it has risen the full 60, from 512 to 452.
  EXPECT_NEAR(m_cinema->upperCurtain()->local().pos.y, std::sin(HALF_TURN / 4) * 60 - 64, 1e-3);
  m_cinema->moveCurtains(30);
  EXPECT_FLOAT_EQ(m_cinema->curtainAngle(1), 90);
  EXPECT_NEAR(m_cinema->lowerCurtain()->local().pos.y, 448 + 64 - 60, 1e-3);

  m_cinema->disable();
  EXPECT_EQ(eCinemaMode::activeCount(), 0);
  // The gadget is no longer counted, yet the status holds while the curtains still have to slide
  // out, which takes another 30 units.
  EXPECT_TRUE(anyActive());
  m_cinema->moveCurtains(30);
  EXPECT_FALSE(anyActive());
}

TEST_F(CinemaTest, HintAndRestart) {
  m_cinema->enable();
  m_cinema->moveCurtains(30);
  m_cinema->enableHint();
  // The hint draws back the upper curtain alone: 10 units at 3 degrees each take it from 90 to 60,
  // while the lower one stays at 90 and the gadget remains counted.
  m_cinema->moveCurtains(10);
  EXPECT_FLOAT_EQ(m_cinema->curtainAngle(0), 60);
  EXPECT_FLOAT_EQ(m_cinema->curtainAngle(1), 90);
  EXPECT_EQ(eCinemaMode::activeCount(), 1);
  // Unlike disable(), a restart ends the status at once, with no further curtain movement needed.
  m_cinema->restart();
  EXPECT_EQ(eCinemaMode::activeCount(), 0);
  EXPECT_FALSE(anyActive());
}
