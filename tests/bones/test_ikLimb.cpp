/*
 * Exercises two-bone inverse kinematics from the bare solver up to the demo gadget. The solver
 * tests feed lengths and a goal to solveLimb and compare the angles. The chain tests let
 * createChain put slave controllers on bones, evaluate the first slave, and multiply the resulting
 * SRPs to see where the end of the chain lands. Further tests cover stacked chains, child order
 * and archive round trips. The demo tests run the gadget through begin and update, with an actor
 * in the current scene.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "bones/BonesTestUtil.h"
#include "engine/anim/Animate.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/input/FrameState.h"
#include "engine/model/IKLimb.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"

namespace {

constexpr float PI = 3.14159265358979f;

TEST(IKLimb, SolveLimbAngles) {
  struct Case {
    ePoint3 goal;
    float shoulder, elbow, azimuth, elevation;
  };
  // The triangle has sides 30, 20 and 40, the last being the goal's distance. The angle at the
  // shoulder lies opposite the side of 20: cos = (900 + 1600 - 400) / (2 * 30 * 40) = 0.875, which
  // gives 0.5054 rad.
  const float shoulder40 = std::acos((900.0f + 1600 - 400) / 2400);
  // The elbow angle is measured from the straight arm, hence PI minus the triangle's inner angle:
  // cos = (900 + 400 - 1600) / (2 * 30 * 20) = -0.25, inner angle 1.8235, elbow 1.3181. A straight
  // limb has elbow 0 and a folded one PI.
  const float elbow40 = PI - std::acos((900.0f + 400 - 1600) / 1200);
  const Case cases[] = {
      {{50, 0, 0}, 0, 0, 0, 0},                // just out of reach: straight
      {{0, 60, 0}, 0, 0, PI / 2, 0},           // beyond reach, pointing along Y
      {{10, 0, 0}, 0, PI, 0, 0},               // folded
      {{-5, 0, 0}, 0, PI, PI, 0},              // folded, behind
      {{40, 0, 0}, shoulder40, elbow40, 0, 0},  // law of cosines
      {{0, 0, 40}, shoulder40, elbow40, 0, PI / 2},  // straight above the shoulder
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.goal.x << " " << k.goal.y << " " << k.goal.z);
    eIKLimbData limb;
    limb.lengthA = 30;
    limb.lengthB = 20;
    limb.goal = k.goal;
    solveLimb(limb, 1, 1);
    EXPECT_NEAR(limb.shoulderAngle, k.shoulder, 1e-5);
    EXPECT_NEAR(limb.elbowAngle, k.elbow, 1e-5);
    EXPECT_NEAR(limb.azimuth, k.azimuth, 1e-5);
    EXPECT_NEAR(limb.elevation, k.elevation, 1e-5);
  }
  // Pins the expected values themselves to plain numbers, so a slip in the two formulas above
  // cannot go unnoticed.
  EXPECT_NEAR(shoulder40, 0.5054f, 1e-4);
  EXPECT_NEAR(PI - elbow40, 1.8235f, 1e-4);
}

TEST(IKLimb, ScalesShortenTheSegmentsAndSingleSegmentStaysStraight) {
  eIKLimbData limb;
  limb.lengthA = 30;
  limb.lengthB = 20;
  limb.goal = {40, 0, 0};
  solveLimb(limb, 0.5f, 1);  // segments 15 and 10: out of reach
  EXPECT_EQ(limb.shoulderAngle, 0);
  EXPECT_EQ(limb.elbowAngle, 0);
  // At full scale the goal at 40 is within the reach of 50, where two segments would bend the
  // shoulder by 0.5054. With the flag both angles stay 0.
  limb.flags = eIKLimbData::SINGLE_SEGMENT;
  solveLimb(limb, 1, 1);
  EXPECT_EQ(limb.shoulderAngle, 0);
  EXPECT_EQ(limb.elbowAngle, 0);
}

// root -> shoulder -> elbow -> hand, and a goal transform beside the chain under root.
struct ChainTest : testing::Test {
  eRefPtr<eTransform> root{new eTransform("root", nullptr)};
  eTransform* goal = nullptr;
  eTransform* shoulder = nullptr;
  eTransform* elbow = nullptr;
  eTransform* hand = nullptr;
  eRefPtr<eIKLimbChainProxy> chain{new eIKLimbChainProxy};

  void SetUp() override {
    shoulder = new eTransform("shoulder", root.get());
    elbow = new eTransform("elbow", shoulder);
    hand = new eTransform("hand", elbow);
    // The goal is created after the shoulder and so becomes the root's second child. The test of
    // collectIKLimbSlaves starts from this order.
    goal = new eTransform("goal", root.get());
    chain->limb.lengthA = 30;
    chain->limb.lengthB = 20;
    // The limb is filled in by hand here, so its derived frame has to be computed by an explicit
    // call. A limb read from an archive gets it while loading.
    chain->limb.deriveFrame();
    // A chain is given by its last bone, and createChain takes the others from the parents above
    // it. Starting at the hand this yields shoulder, elbow and hand with indices 0, 1 and 2; with
    // SINGLE_SEGMENT only two bones are taken.
    chain->endBone = hand;
  }
  // The cast is unchecked: call this only for a bone whose front controller is known to be a
  // slave, as after createChain.
  eIKLimbSlaveCtrl* slave(eTransform* t) { return static_cast<eIKLimbSlaveCtrl*>(t->getCtrl()); }
  // The hand's position through the slaves' SRPs, in the root's space.
  ePoint3 handPosition() {
    // Copies are multiplied so that the slaves keep what evaluate wrote. The order runs from child
    // to parent: hand, then elbow, then shoulder.
    eSRP s2 = slave(hand)->srp;
    eSRP s1 = slave(elbow)->srp;
    eSRP s0 = slave(shoulder)->srp;
    return s2.multiply(s1).multiply(s0).pos;
  }
};

TEST_F(ChainTest, TheHandReachesAReachableGoal) {
  // createChain prints a report on the bones to standard output. It is captured here to be
  // searched, and in the other tests to keep their output quiet.
  testing::internal::CaptureStdout();
  eIKLimbSlaveCtrl::createChain(chain.get(), goal);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("shoulder"), std::string::npos);
  EXPECT_NE(out.find("i-plane: "), std::string::npos);
  ASSERT_TRUE(shoulder->getCtrl() && shoulder->getCtrl()->isKindOf<eIKLimbSlaveCtrl>());
  EXPECT_EQ(slave(hand)->index, 2);

  // The distances are 40, about 33.5 and 35. All lie between 10 (30 - 20, folded) and 50 (30 + 20,
  // stretched), so the hand can reach each goal exactly.
  const ePoint3 goals[] = {{40, 0, 0}, {20, 25, 10}, {-10, 15, -30}};
  for (const ePoint3& g : goals) {
    SCOPED_TRACE(testing::Message() << g.x << " " << g.y << " " << g.z);
    goal->setPosition(g);
    // setPosition changes the local position only; the world transform has to be brought up to
    // date before the chain is evaluated.
    goal->computeWorldSRP();
    // Evaluating the slave with index 0 solves the limb and fills in the SRPs of the elbow and
    // hand slaves too, which are read next without being evaluated themselves.
    slave(shoulder)->evaluate(0);
    EXPECT_EQ(slave(elbow)->srp.pos.x, 30);
    EXPECT_EQ(slave(hand)->srp.pos.x, 20);
    const ePoint3 p = handPosition();
    EXPECT_NEAR(p.x, g.x, 1e-3);
    EXPECT_NEAR(p.y, g.y, 1e-3);
    EXPECT_NEAR(p.z, g.z, 1e-3);
  }
}

TEST_F(ChainTest, AFrameFollowingTheWorldStillReachesAndIsRestored) {
  // The goal hangs under a node turned by 1.2 rad, so its local and world positions differ and the
  // comparison below can tell which one the hand went to. At a distance of about 30.8 it is within
  // reach.
  eTransform* turned = new eTransform("turned", root.get());
  eQuat q;
  q.setAxisAngle(0, 0, 1, 1.2f);
  turned->setRotation(q);
  turned->computeWorldSRP();
  eTransform* held = new eTransform("held", turned);
  held->setPosition({25, 10, 15});
  held->computeWorldSRP();
  chain->limb.flags = eIKLimbData::FOLLOW_WORLD;
  // Kept to show that evaluating with FOLLOW_WORLD leaves the limb's stored frame as it was; a
  // frame altered for good would carry over into the next evaluation.
  const eIKLimbData before = chain->limb;
  testing::internal::CaptureStdout();
  eIKLimbSlaveCtrl::createChain(chain.get(), held);
  testing::internal::GetCapturedStdout();
  slave(shoulder)->evaluate(0);
  const ePoint3 p = handPosition();
  const ePoint3 g = held->world().pos;
  EXPECT_NEAR(p.x, g.x, 1e-3);
  EXPECT_NEAR(p.y, g.y, 1e-3);
  EXPECT_NEAR(p.z, g.z, 1e-3);
  EXPECT_EQ(chain->limb.restRotation, before.restRotation);
  EXPECT_EQ(chain->limb.axisX.x, before.axisX.x);
  EXPECT_EQ(chain->limb.axisZ.z, before.axisZ.z);
}

TEST_F(ChainTest, SingleSegmentTouchesTwoBonesAndKeepsWrappedValues) {
  chain->limb.flags = eIKLimbData::SINGLE_SEGMENT;
  // The chain now ends at the elbow, so it covers shoulder and elbow, and the hand must be left
  // without a controller.
  chain->endBone = elbow;
  testing::internal::CaptureStdout();
  eIKLimbSlaveCtrl::createChain(chain.get(), goal);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(hand->getCtrl(), nullptr);
  goal->setPosition({0, 50, 0});
  goal->computeWorldSRP();
  slave(shoulder)->evaluate(0);
  // A single segment uses lengthB, 20, as its length and not lengthA, 30. The goal at 50 is
  // therefore out of reach, and the elbow stops at y = 20 on the way to it.
  EXPECT_EQ(slave(elbow)->srp.pos.x, 20);
  // Straight along +Y: the elbow's origin lies on the goal line.
  const ePoint3 p = eSRP(slave(elbow)->srp).multiply(slave(shoulder)->srp).pos;
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.y, 20, 1e-4);
}

TEST_F(ChainTest, ASecondChainOnABoneGoesBehindTheLowerIndexSlave) {
  testing::internal::CaptureStdout();
  eIKLimbSlaveCtrl::createChain(chain.get(), goal);
  eRefPtr<eIKLimbChainProxy> second(new eIKLimbChainProxy);
  second->limb = chain->limb;
  second->limb.flags = eIKLimbData::SINGLE_SEGMENT;
  second->endBone = shoulder;  // bones root (index 0) and shoulder (index 1)
  eIKLimbSlaveCtrl::createChain(second.get(), goal);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(slave(root.get())->chain, second.get());
  // The shoulder now belongs to both chains, with index 0 in the first and index 1 in the second.
  // The lower index stays in front as the bone's controller and holds the other in wrappedCtrl.
  eIKLimbSlaveCtrl* front = slave(shoulder);
  EXPECT_EQ(front->chain, chain.get());
  ASSERT_NE(front->wrappedCtrl, nullptr);
  ASSERT_TRUE(front->wrappedCtrl->isKindOf<eIKLimbSlaveCtrl>());
  eIKLimbSlaveCtrl* behind = static_cast<eIKLimbSlaveCtrl*>(front->wrappedCtrl.get());
  EXPECT_EQ(behind->chain, second.get());
  EXPECT_EQ(behind->index, 1);
  EXPECT_EQ(behind->wrappedCtrl, nullptr);
}

TEST_F(ChainTest, IncompleteChainIsAnErrorNotACrash) {
  eRefPtr<eIKLimbSlaveCtrl> lone(new eIKLimbSlaveCtrl);
  // Only the bone is set, because the error message takes its name from it; limb, goal and slaves
  // stay unset.
  lone->bone = shoulder;
  EXPECT_EQ(fatalMessageOf([&] { lone->evaluate(0); }),
            "eIKLimbSlaveCtrl: the chain of 'shoulder' lacks its limb, goal or slaves.");
}

TEST_F(ChainTest, CollectMovesGoalsInFrontOfTheirBones) {
  testing::internal::CaptureStdout();
  eIKLimbSlaveCtrl::createChain(chain.get(), goal);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(root->child(0), shoulder);
  ASSERT_EQ(root->child(1), goal);
  collectIKLimbSlaves(root.get());
  EXPECT_EQ(root->child(0), goal);
  EXPECT_EQ(root->child(1), shoulder);
  // A second pass must not swap the pair back: once the goal precedes its bone, the order stays.
  collectIKLimbSlaves(root.get());
  EXPECT_EQ(root->child(0), goal);
}

TEST_F(ChainTest, ArchivedChainLoadsWiredAndResavesIdentically) {
  // The chain proxy hangs on the goal as its visibility controller. After loading, the test finds
  // the proxy again through that same place.
  goal->setVisibilityCtrl(chain.get());
  testing::internal::CaptureStdout();
  eIKLimbSlaveCtrl::createChain(chain.get(), goal);
  testing::internal::GetCapturedStdout();
  goal->setPosition({20, 25, 10});
  std::vector<uint8_t> bytes = saveToBytes(root.get());
  eRefPtr<eTransform> loaded(static_cast<eTransform*>(loadFromBytes(bytes)));
  EXPECT_EQ(saveToBytes(loaded.get()), bytes);

  auto* s = static_cast<eTransform*>(loaded->findByName(eString("shoulder")));
  auto* g = static_cast<eTransform*>(loaded->findByName(eString("goal")));
  ASSERT_TRUE(s && g);
  eIKLimbSlaveCtrl* first = slave(s);
  // These links are compared with nodes of the loaded tree, so a pointer that still led to the
  // original objects would fail.
  EXPECT_EQ(first->chain, g->visibilityCtrl());
  EXPECT_EQ(first->goalNode, g);
  EXPECT_EQ(first->bone, s);
  ASSERT_NE(first->slaves[2], nullptr);
  EXPECT_EQ(first->slaves[2]->bone->name(), eString("hand"));
  g->computeWorldSRP();
  first->evaluate(0);
  const ePoint3 p = eSRP(first->slaves[2]->srp).multiply(first->slaves[1]->srp).multiply(first->srp).pos;
  EXPECT_NEAR(p.x, 20, 1e-3);
  EXPECT_NEAR(p.y, 25, 1e-3);
  EXPECT_NEAR(p.z, 10, 1e-3);
}

TEST(IKLimb, ChainProxyArchiveDerivesTheFrame) {
  eRefPtr<eIKLimbChainProxy> chain(new eIKLimbChainProxy);
  chain->limb.lengthA = 30;
  chain->limb.lengthB = 20;
  // The limb's X axis is laid along Y, and axisY is not set at all. The value checked after
  // loading is therefore derived: (0,0,1) x (0,1,0) = (-1,0,0).
  chain->limb.axisX = {0, 1, 0};
  chain->limb.axisZ = {0, 0, 1};
  chain->limb.flags = eIKLimbData::FOLLOW_WORLD;
  std::vector<uint8_t> bytes = saveToBytes(chain.get());
  eRefPtr<eRefCounter> loaded(static_cast<eRefCounter*>(loadFromBytes(bytes)));
  const eIKLimbData& l = static_cast<eIKLimbChainProxy*>(loaded.get())->limb;
  EXPECT_EQ(l.lengthB, 20);
  EXPECT_EQ(l.flags, eIKLimbData::FOLLOW_WORLD);
  EXPECT_NEAR(l.axisY.x, -1, 1e-6);  // Z x X
  const ePoint3 x = l.restRotation.rotateVector({1, 0, 0});
  // The absolute value accepts a rotation in either direction; what matters is that X and Y are
  // mapped onto each other.
  EXPECT_NEAR(std::fabs(x.y), 1, 1e-5);
  EXPECT_EQ(saveToBytes(loaded.get()), bytes);
  EXPECT_EQ(static_cast<eIKLimbChainProxy*>(loaded.get())->evaluate(3), 1.0f);
}

}  // namespace

namespace {

TEST(IKLimbDemo, DrivesItsOwnLimbOrTheNamedGoal) {
  eRefPtr<eScene> scene(new eScene);
  eScene::setCurrent(scene.get());
  Actor* actor = new Actor("a", scene.get());
  eRefPtr<eIKLimbDemo> own(new eIKLimbDemo);
  // With "sph" at its default of true, g is a radius and two angles in degrees. Radius 40 and 90
  // degrees give the goal (0, 40, 0), and "sa" of 180 becomes a twist of PI.
  setProperty(own.get(), &eIKLimbDemo::classHandler, "g.y", 90.0f);
  setProperty(own.get(), &eIKLimbDemo::classHandler, "sa", 180.0f);
  own->begin(actor, nullptr);
  ASSERT_NE(own->node(), nullptr);
  EXPECT_EQ(own->node()->limbData(), &own->limb());
  EXPECT_EQ(own->node()->boundAsIs().radius, eIKLimbDemo::SHOWN_BOUND_RADIUS);
  own->update(nullptr);
  EXPECT_NEAR(own->limb().goal.x, 0, 1e-4);
  EXPECT_NEAR(own->limb().goal.y, 40, 1e-4);
  EXPECT_NEAR(own->limb().twist, 3.14159265f, 1e-5);

  eTransform* goal = new eTransform("goal", actor);
  // Gives the goal a controller so that the test can see begin take it away; the demo places the
  // node itself from then on.
  goal->setCtrl(new eSRPCombineCtrl);
  eRefPtr<eIKLimbChainProxy> chain(new eIKLimbChainProxy);
  goal->setVisibilityCtrl(chain.get());
  eRefPtr<eIKLimbDemo> driven(new eIKLimbDemo);
  setProperty(driven.get(), &eIKLimbDemo::classHandler, "xform", eString("goal"));
  // With "sph" off, g is a plain position, so the default g.x of 40 arrives unchanged as the
  // goal's x.
  setProperty(driven.get(), &eIKLimbDemo::classHandler, "sph", false);
  driven->begin(actor, nullptr);
  EXPECT_EQ(driven->target(), goal);
  EXPECT_EQ(goal->getCtrl(), nullptr);
  EXPECT_EQ(goal->local().pos.x, 40);
  EXPECT_EQ(driven->node()->limbData(), &chain->limb);

  eRefPtr<eIKLimbDemo> missing(new eIKLimbDemo);
  setProperty(missing.get(), &eIKLimbDemo::classHandler, "xform", eString("nowhere"));
  EXPECT_THAT(fatalMessageOf([&] { missing->begin(actor, nullptr); }), testing::HasSubstr("no such xform 'nowhere'."));
  eScene::setCurrent(nullptr);
}

}  // namespace

TEST(IKLimbDemo, HeldKeysMoveTheGoalByTheSceneStep) {
  eRefPtr<eScene> scene(new eScene);
  eScene::setCurrent(scene.get());
  // Held keys move by the scene's last step: with a delta of 2 the goal goes from x = 40 to 42,
  // and the twist changes by 2 degrees, about 0.0349 rad.
  scene->anim().setLastDelta(2);
  Actor* actor = new Actor("a", scene.get());
  eRefPtr<eIKLimbDemo> demo(new eIKLimbDemo);
  setProperty(demo.get(), &eIKLimbDemo::classHandler, "sph", false);
  demo->begin(actor, nullptr);
  keyDownTable[0xC9] = 0x80;  // Page Up
  keyDownTable[0xC7] = keyDownTable[0xCF] = 0x80;  // Home and End together cancel
  keyDownTable[0xCD] = 0x80;  // cursor right
  demo->update(nullptr);
  // The key table is global, so it is cleared here; keys left down would act on later tests that
  // update a demo.
  for (uint8_t& k : keyDownTable) k = 0;
  EXPECT_FLOAT_EQ(demo->limb().goal.x, 42);
  EXPECT_FLOAT_EQ(demo->limb().goal.y, 0);
  EXPECT_NEAR(demo->limb().twist, -2 / 57.29578f, 1e-5f);
  eScene::setCurrent(nullptr);
}
