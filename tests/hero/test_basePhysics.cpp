/*
 * Drives the shared hero physics through a small subclass that replaces the motion calculation and
 * the move with counted stubs, so a test can tell whether a step ran them. The fixture puts an
 * actor with a collision box in a collider scene, begins the history and the physics on it, and
 * links the two. Tests then call step, status, receiveMsg or update and read the results from the
 * actor's transform, the history or the debug graph's channels. Those channels and the key press
 * counts live outside the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../physics/PhysicsTestUtil.h"
#include "core/lang/Message.h"
#include "engine/anim/Animate.h"
#include "engine/input/FrameState.h"
#include "engine/physics/ShapeNodes.h"
#include "engine/script/runtime/Actor.h"
#include "hero/BasePhysics.h"
#include "hero/History.h"

namespace {
// Moves by a fixed step per frame; its move records the ground the history sees.
class StepPhysics : public eBasePhysics {
  E_DECLARE_LOCAL_CLASS(StepPhysics, "TestStepPhysics", 0x7E57F001u, eBasePhysics)
 public:
  ePoint3 computeMotion() override {
    ++motions;
    // The offset goes into newSRP as well as the returned motion, and the actor is not touched
    // here. It shows up in the actor's transform only if step writes newSRP back.
    newSRP.pos += ePoint3{1, 2, 0};
    return ePoint3{1, 2, 0};
  }
  void move() override {
    ++moves;
    history->setGroundType(3);
  }
  int motions = 0;
  int moves = 0;
};

struct BasePhysics : testing::Test {
  ColliderScene world;
  Actor* hero = new Actor("hero", world.scene.get());
  eRefPtr<eHistory> history{new eHistory};
  eRefPtr<StepPhysics> physics{new StepPhysics};

  void SetUp() override {
    new eALBox(hero, eALBoxCoords{{-30, -30, 0, 30, 30, 100}});
    history->begin(hero, nullptr);
    // The qualified call bypasses virtual dispatch, so an override of begin further down the
    // hierarchy does not run. The history is therefore linked by hand afterwards.
    physics->Gadget::begin(hero, nullptr);
    physics->history = history.get();
  }
};

TEST_F(BasePhysics, OverGroundHeightAndTheSteepSlopeRule) {
  struct Case {
    float height;
    bool steep;
    float argument;
    bool expected;
  } cases[] = {{10, true, 35, true}, {10, true, 34.9f, false}, {10, false, 35, false},
               {eBasePhysics::NO_GROUND_HEIGHT, false, 999, true}, {eBasePhysics::NO_GROUND_HEIGHT, false, 1000, false}};
  // Height 10 is not above 35, so the third row is false, yet the same numbers are true over a
  // steep slope; 34.9 pins the edge of that rule. The last two rows bracket NO_GROUND_HEIGHT,
  // which counts as above 999 but not above 1000.
  for (const Case& c : cases) {
    physics->heightOverGround = c.height;
    physics->overSteepSlope = c.steep;
    eRefPtr<eFloat> argument = new eFloat(c.argument);
    EXPECT_EQ(physics->status("overGroundHeightGT", argument.get()), c.expected) << c.height << " " << c.argument;
  }
}

TEST_F(BasePhysics, AStepMovesWritesBackAndLetsTheHistoryLatch) {
  physics->step(1);
  EXPECT_EQ(physics->motions, 1);
  EXPECT_EQ(physics->moves, 1);
  EXPECT_FLOAT_EQ(hero->local().pos.x, 1);
  EXPECT_FLOAT_EQ(hero->local().pos.y, 2);
  EXPECT_EQ(history->latchedGroundType(), 3);
  EXPECT_TRUE(history->status("ground_ear", nullptr));
}

TEST_F(BasePhysics, AfterTheEndTheActorIsWrittenBackButNeverMoved) {
  auto* platform = new eTransform("platform", world.scene.get());
  auto* deck = new eTransform("deck", platform);
  platform->setWorldSRP(eSRP{eQuat::identity(), {0, 0, 5}, 1});
  // The hero stands on the deck, which was not moved itself. Its 5 units come from the parent
  // platform, so the carry has to follow world transforms.
  history->setStandOnNode(deck);
  physics->endOfBasePhysics = true;
  physics->step(1);
  EXPECT_EQ(physics->motions, 0);
  EXPECT_EQ(physics->moves, 0);
  EXPECT_TRUE(physics->motion.isZero());
  EXPECT_FLOAT_EQ(hero->local().pos.z, 5) << "carried by the platform";
  physics->reset();
  EXPECT_FALSE(physics->endOfBasePhysics);
}

TEST_F(BasePhysics, TheShapeIsBuiltFromTheHistoryOnceAndResized) {
  eHShape* shape = physics->getOrCreateHShape();
  ASSERT_NE(shape, nullptr);
  EXPECT_FLOAT_EQ(shape->totalHeight(), 115);
  EXPECT_FLOAT_EQ(shape->segmentRadius(1), 30);
  EXPECT_EQ(physics->getOrCreateHShape(), shape);
  physics->updateShape(40, true);
  EXPECT_FLOAT_EQ(history->topHeight, 40);
  EXPECT_EQ(history->envState() & eHistory::UNDER_GIRAFFE_WATER, eHistory::UNDER_GIRAFFE_WATER);
  EXPECT_FLOAT_EQ(shape->totalHeight(), 115) << "only a neck lifts the shape";
}

TEST_F(BasePhysics, MessagesSetTheRateAndTheGroundEffectNeedsAnEffect) {
  eFloatMsg rate("setAnimRate", 0.5f);
  EXPECT_EQ(physics->receiveMsg(&rate), 1);
  EXPECT_FLOAT_EQ(physics->animRate, 0.5f);
  eMsg ground("playFXAtGroundPoint");
  EXPECT_EQ(physics->receiveMsg(&ground), 1);
  EXPECT_FALSE(physics->fxAtGroundPending);
  eMsg unknown("noSuchMessage");
  EXPECT_EQ(physics->receiveMsg(&unknown), -1);
}

TEST_F(BasePhysics, DiscardingRollAndPitchKeepsTheHeading) {
  eQuat tilted;
  tilted.setAxisAngle(0.3f, 0.2f, 1, 1.1f);
  tilted.normalize();
  hero->setRotation(tilted);
  const ePoint3 before = tilted.rotateVector({0, -1, 0});
  eMsg discard("discardRollPitch");
  physics->receiveMsg(&discard);
  const ePoint3 after = hero->local().rot.rotateVector({0, -1, 0});
  EXPECT_NEAR(after.z, 0, 1e-4f);
  EXPECT_NEAR(std::atan2(after.x, after.y), std::atan2(before.x, before.y), 2e-3f);
}
}  // namespace

namespace {
TEST_F(BasePhysics, ItsDebugGraphPagePlotsTheMotion) {
  struct Case {
    int presses;
    bool plotted;
  } cases[] = {{eBasePhysics::MOTION_GRAPH_PAGE, true}, {eBasePhysics::MOTION_GRAPH_PAGE + DEBUG_GRAPH_PAGES, true},
               {eBasePhysics::MOTION_GRAPH_PAGE - 1, false}};
  eAnimate anim;
  anim.setLastDelta(2);
  for (const Case& c : cases) {
    for (int i = 0; i < STATISTICS_PROBE_VALUES; ++i) setDebugGraphChannel(i, nullptr, -1);
    // Presses wrap around the number of pages: a full round of DEBUG_GRAPH_PAGES more lands on the
    // same page, one press fewer on another.
    setKeyPressCount(DEBUG_GRAPH_KEY, c.presses);
    hero->setPreviousWorldSRP(eSRP{eQuat::identity(), {0, 0, 0}, 1});
    hero->setWorldSRP(eSRP{eQuat::identity(), {6, 8, 10}, 1});
    history->motionV = ePoint3{3, 4, 7};
    physics->update(&anim);
    if (!c.plotted) {
      EXPECT_EQ(statisticsProbeLabels[0], nullptr) << c.presses;
      continue;
    }
    EXPECT_STREQ(statisticsProbeLabels[0], "vel.z/(5.0f) + 50.0f");
    // The actor rose 10 in a step of length 2, so vel.z is 5 and 5/5 + 50 gives 51.
    EXPECT_FLOAT_EQ(statisticsProbeValues[0], 51) << "the world displacement over the step";
    EXPECT_FLOAT_EQ(statisticsProbeValues[1], 1) << "the history's horizontal velocity";
    EXPECT_FLOAT_EQ(statisticsProbeValues[2], 6);
    EXPECT_FLOAT_EQ(statisticsProbeValues[3], 0) << "no platform";
  }
  // The count outlives the fixture, so leaving it set would carry the page over into later tests.
  clearKeyPressCount(DEBUG_GRAPH_KEY);
}
}  // namespace
