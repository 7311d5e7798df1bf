// The direction control's answers about the hero, the camera and another actor.
#include "ScriptedGadgets.h"
#include "core/FatalMessage.h"
#include "core/lang/Message.h"
#include "engine/gadgets/DirectionCtrl.h"
#include "engine/physics/TraceVariants.h"

namespace {
// The watcher is not moved after its creation. The tests place only the others, so their
// coordinates read as offsets from the watcher.
struct DirectionTest : testing::Test {
  TestHost host;
  ScriptedScene s;
  Actor* me = nullptr;
  Actor* hero = nullptr;
  eDirectionCtrl* dir = nullptr;

  void SetUp() override {
    hero = s.add("?actor Hero {\n}\n");
    me = s.add("?actor Watcher {\n  gadget eDirectionCtrl dir\n}\n");
    ASSERT_TRUE(hero && me);
    host.hero = hero;
    ScriptedScene::start(me);
    dir = static_cast<eDirectionCtrl*>(me->findGadget(eDirectionCtrl::staticTypeInfo()));
  }
  // Setting the position changes the local placement, so the world transform is computed at once
  // for the questions that follow.
  void place(eTransform* t, float x, float y, float z) {
    t->setPositionXYZ(x, y, z);
    t->computeWorldSRP();
  }
  bool ask(const char* status, float argument) {
    // The smart pointer keeps the boxed argument alive for the length of the call and releases it
    // afterwards.
    eRefPtr<eFloat> f(new eFloat(argument));
    return dir->status(status, f.get());
  }
  bool ask(const char* status) { return dir->status(status, nullptr); }
};
}  // namespace

// With both actors at one point all three offsets are zero, and zero falls to the left, back and
// bottom sides. The second placement moves off each plane, which gives the opposite answers.
TEST_F(DirectionTest, PlanesCountAsLeftBehindAndBelow) {
  place(hero, 0, 0, 0);
  EXPECT_TRUE(ask("isLeft"));
  EXPECT_TRUE(ask("isBack"));
  EXPECT_TRUE(ask("isBottom"));
  place(hero, -10, -5, 3);  // forward is -y, left +x
  EXPECT_TRUE(ask("isRight"));
  EXPECT_TRUE(ask("isFront"));
  EXPECT_TRUE(ask("isTop"));
  EXPECT_FALSE(ask("isLeft"));
}

// The same wording has two meanings. At 10 units to the side, a limit of 5 is true and 20 is
// false; at 10 units ahead, 5 is false and 20 is true. A hero on the wrong side gives false even
// when the distance would fit, as the left and the last back case show.
TEST_F(DirectionTest, OverDistantMeansFartherSidewaysAndNearerAhead) {
  struct Case {
    float x, y;
    const char* status;
    float d;
    bool expected;
  } cases[] = {
      {-10, 0, "isRightOverDistant", 5, true},  {-10, 0, "isRightOverDistant", 20, false},
      {-10, 0, "isLeftOverDistant", 5, false},  {0, -10, "isFrontOverDistant", 5, false},
      {0, -10, "isFrontOverDistant", 20, true}, {0, 10, "isBackOverDistant", 20, true},
      {0, -10, "isBackOverDistant", 20, false},
  };
  for (const Case& c : cases) {
    place(hero, c.x, c.y, 0);
    EXPECT_EQ(ask(c.status, c.d), c.expected) << c.status << " " << c.x << "," << c.y << " d=" << c.d;
  }
}

TEST_F(DirectionTest, ConesHeightsAndReach) {
  const float r = 100;
  // Divides by the degrees in a radian, as the sine and cosine below need radians.
  const float a = 20 / 57.295776f;
  place(hero, r * std::sin(a), -r * std::cos(a), 0);  // 20 degrees off the forward -y
  // The limits 30 and 10 enclose the real 20 degrees, so the pair checks the angle and not just
  // the side.
  EXPECT_TRUE(ask("heroInsight", 30));
  EXPECT_FALSE(ask("heroInsight", 10));
  // Forward along -x: the two angles straddle 180 degrees.
  EXPECT_TRUE(isInsightCone(ePoint3{-1, 0, 0}, ePoint3{-100, -10, 0}, 30));
  // An offset of 10 in 100 is about 5.7 degrees, so the two targets lie near +174 and -174
  // degrees. A plain subtraction from 180 would make one of them about 354 degrees off. The
  // diagonal target below is 45 degrees off and fails in earnest.
  EXPECT_TRUE(isInsightCone(ePoint3{-1, 0, 0}, ePoint3{-100, 10, 0}, 30));
  EXPECT_FALSE(isInsightCone(ePoint3{-1, 0, 0}, ePoint3{-100, -100, 0}, 30));
  place(hero, 0, 0, 40);
  EXPECT_TRUE(ask("heroAtHeight", 50));
  EXPECT_FALSE(ask("heroUnder", 30));
  // The limit itself counts as inside: the hero is exactly 40 away, so 40 passes and 39 does not.
  // The whole distance is in height, so z is part of the measure.
  EXPECT_TRUE(ask("heroInside", 40));
  EXPECT_FALSE(ask("heroInside", 39));
  EXPECT_TRUE(dir->isLeaderInDistant(41));

  Actor* other = s.add("?actor Other {\n}\n");
  place(other, 300, 0, 100);
  // This status takes the other actor itself as its argument, not a number.
  EXPECT_TRUE(dir->status("isPlayerMyEnemyAndIsInAttackRange", other));
  place(other, 300, 0, 129);  // above the attack height, though within range horizontally
  EXPECT_FALSE(dir->status("isPlayerMyEnemyAndIsInAttackRange", other));
  place(other, 300, 0, 0);
  // The pair table is global, so the entry is emptied again below. Asking once more after that
  // shows that the pair alone had changed the answer.
  partnerActorPairs[0] = {"Other", "Watcher"};
  EXPECT_FALSE(dir->status("isPlayerMyEnemyAndIsInAttackRange", other));  // partners are no enemies
  partnerActorPairs[0] = {};
  EXPECT_TRUE(dir->status("isPlayerMyEnemyAndIsInAttackRange", other));
  EXPECT_FALSE(ask("trackerIsLastAttacker"));
  // An unknown status ends in a fatal message and is not answered with false.
  EXPECT_EQ(fatalMessageOf([&] { ask("isAbove"); }), "Undefined status isAbove");
}

TEST_F(DirectionTest, WithoutAHeroOrCameraEveryTargetQuestionIsFalse) {
  // Left and right are both false here, so one cannot be taken as the negation of the other. Even
  // a reach of 1e9 does not make a missing hero count as inside.
  host.hero = nullptr;
  EXPECT_FALSE(ask("isLeft"));
  EXPECT_FALSE(ask("isRight"));
  EXPECT_FALSE(ask("heroInside", 1e9f));
  EXPECT_FALSE(ask("isCameraOnLeft"));
  eRefPtr<eTransform> camera(new eTransform);
  host.observer = camera.get();
  // At x = 5 the camera is on the +x side, which is left, and 5 exceeds the limit of 4 asked
  // below.
  place(camera.get(), 5, 0, 0);
  EXPECT_TRUE(ask("isCameraOnLeft"));
  EXPECT_TRUE(ask("isCameraOnLeftOverDistant", 4));
}

TEST(DirectionCtrl, TheLastAttackerWithoutAKillerWarnsOnEnteringAState) {
  ScriptedScene s;
  Actor* a = s.add("?actor Avenger {\n  gadget eDirectionCtrl dir(useLastAttackerInsteadOfHero = true)\n}\n");
  ASSERT_TRUE(a);
  // The actor has no eQuibKiller gadget, so starting it prints the warning. The text is searched,
  // not compared whole, so other output does no harm.
  EXPECT_NE(ScriptedScene::start(a).find("eDirectionCtrl::useLastAttackerInsteadOfHero = true needs eQuibKiller gadget!"),
            std::string::npos);
}
