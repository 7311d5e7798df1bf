/*
 * Checks the movement base of the hero: sub-stepping, collision, wall contacts, spline sliding,
 * forces and the repair of a leg animation track. The fixture places a hero in a collider scene,
 * and moveBy feeds one motion through move and returns where it ended. The force tests skip move
 * and call applyVerticalForces, accelerate or reflectVelocity, which read and write the velocity
 * in the shared history. The animation tests stand apart and build a hero without a scene.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../physics/PhysicsTestUtil.h"
#include "core/lang/Message.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/anim/Track.h"
#include "engine/anim/XYZPoint3Ctrl.h"
#include "engine/gadgets/ContactNotifier.h"
#include "engine/gadgets/SplineExtension.h"
#include "engine/input/PadGadget.h"
#include "engine/physics/ShapeNodes.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"
#include "hero/History.h"
#include "hero/Physics.h"

namespace {
// A wall from (x0, y0) to (x1, y1), z -50 to 300.
std::vector<ePoint3> wall(float x0, float y0, float x1, float y1) {
  // Two triangles share the diagonal from the first bottom corner to the second top corner. Their
  // winding puts the normal to the right of the direction from the first point to the second, so
  // the tests below meet walls from either face.
  return {{x0, y0, -50}, {x1, y1, -50}, {x1, y1, 300}, {x0, y0, -50}, {x1, y1, 300}, {x0, y0, 300}};
}

struct Movement : testing::Test {
  ColliderScene world;
  Actor* hero = new Actor("hero", world.scene.get());
  eRefPtr<eHistory> history{new eHistory};
  eRefPtr<ePhysics> physics{new ePhysics};

  void SetUp() override {
    new eALBox(hero, eALBoxCoords{{-200, -200, -200, 200, 200, 300}});
    history->begin(hero, nullptr);
    physics->Gadget::begin(hero, nullptr);
    physics->history = history.get();
    physics->getOrCreateHShape();
    physics->collisionAction.linkToActor(hero, history->skipWater, history->skipHurtObject);
    physics->collisionAction.setNearlyLevelEdgesOnly(false);
    physics->dt = 1;
  }

  // One move from p by m.
  ePoint3 moveBy(const ePoint3& p, const ePoint3& m) {
    physics->startSRP = eSRP{eQuat::identity(), p, 1};
    // newSRP starts equal to startSRP, so a move that writes nothing returns p.
    physics->newSRP = physics->startSRP;
    physics->motion = m;
    physics->move();
    return physics->newSRP.pos;
  }
};

TEST(MovementSteps, SubStepCountsOfAMotion) {
  struct Case {
    ePoint3 m;
    bool spline, wall;
    // A fall of 100 takes 4 steps where 45 across takes 5, so height counts for less than
    // horizontal travel. The long diagonal still gets 5, so the count is capped. A spline forces 1
    // and a wall 10, and the wall wins when both are set.
    int steps;
  } cases[] = {{{45, 0, 0}, false, false, 5}, {{4, 0, 0}, false, false, 1}, {{0, 0, -100}, false, false, 4},
               {{300, 0, -400}, false, false, 5}, {{0, 0, 0}, false, false, 1}, {{45, 0, 0}, true, false, 1},
               {{4, 0, 0}, false, true, 10}, {{45, 0, 0}, true, true, 10}};
  for (const Case& c : cases) EXPECT_EQ(ePhysics::subStepCount(c.m, c.spline, c.wall), c.steps) << c.m;
}

TEST_F(Movement, AFallThatWouldPassTheGroundEndsOnIt) {
  world.add(makeMesh(floorQuad(-200, -200, 200, 200, 0)).get());
  const ePoint3 end = moveBy({0, 0, 20}, {0, 0, -50});
  EXPECT_NEAR(end.z, 0, 1e-3f);
  // The height is the one at the start of the move, 20, not the 0 at which it ended.
  EXPECT_NEAR(physics->heightOverGround, 20, 1e-3f);
}

TEST_F(Movement, HurtNoResponseGroundDoesNotStopAFall) {
  world.add(makeMesh(floorQuad(-200, -200, 200, 200, 0), 0x20000010).get());
  const ePoint3 end = moveBy({0, 0, 20}, {0, 0, -50});
  // The fall matches the test above and only the mesh's second argument differs, so the hero ends
  // at 20 - 50 = -30.
  EXPECT_NEAR(end.z, -30, 1e-3f);
}

TEST_F(Movement, WithoutCollisionNothingIsChecked) {
  world.add(makeMesh(wall(20, -200, 20, 200)).get());
  physics->collision = false;
  const ePoint3 end = moveBy({0, 0, 0}, {40, 0, 0});
  EXPECT_FLOAT_EQ(end.x, 0) << "the move leaves newSRP to the motion";
  physics->collision = true;
  const ePoint3 stopped = moveBy({0, 0, 0}, {40, 0, 0});
  // The wall is 20 away, nearer than the shape's reach, so the hero has to end behind its start,
  // below x = -5.
  EXPECT_LT(stopped.x, 20 - 25) << "the shape stays out of the wall";
}

TEST_F(Movement, WalkingAlongAWallSlides) {
  world.add(makeMesh(floorQuad(-300, -300, 300, 300, 0)).get());
  world.add(makeMesh(wall(-300, 28, 300, 28)).get());
  const ePoint3 end = moveBy({0, 0, 0}, {30, 10, 0});
  EXPECT_GT(end.x, 25);
  // The wall at y = 28 is closer than the shape allows, so the hero is pushed back to y = -1.5 or
  // less instead of gaining the 10, while x keeps most of its 30.
  EXPECT_LE(end.y, 28 - 30 + 0.5f);
  EXPECT_FALSE(std::isnan(end.x));
}

// The hero faces -y: its left is +x.
TEST(MovementContacts, AWallTheStepMeetsReachesTheContactNotifierOnItsSide) {
  // Each wall runs 28 from the origin. The side rows also step 5 forward, and since the whole
  // contact mask is compared, that forward part must not add a front contact.
  struct Case {
    float x0, y0, x1, y1;
    ePoint3 m;
    int32_t side;
  } const cases[] = {
      {-300, -28, 300, -28, {0, -10, 0}, eContactNotifier::CONTACT_FRONT},
      {28, -300, 28, 300, {10, -5, 0}, eContactNotifier::CONTACT_LEFT},
      {-28, -300, -28, 300, {-10, -5, 0}, eContactNotifier::CONTACT_RIGHT},
  };
  // A fixture is abstract without TestBody. The empty one lets each row build its own Movement
  // with a new world, so walls of earlier rows are gone.
  struct Probe : Movement {
    void TestBody() override {}
  };
  for (const Case& c : cases) {
    Probe m;
    // GoogleTest calls SetUp only for tests it runs itself, so a hand-made fixture needs the call.
    m.SetUp();
    m.world.add(makeMesh(floorQuad(-300, -300, 300, 300, 0)).get());
    m.world.add(makeMesh(wall(c.x0, c.y0, c.x1, c.y1)).get());
    eRefPtr<eContactNotifier> notifier(new eContactNotifier);
    m.physics->contactNotifier = notifier.get();
    notifier->beginFrame();
    m.moveBy({0, 0, 0}, c.m);
    EXPECT_EQ(notifier->contacts(), c.side) << c.m;
  }
}

TEST_F(Movement, WithASplineExtensionTheStepSlidesAlongTheTrack) {
  world.add(makeMesh(floorQuad(-300, -300, 1300, 300, 0)).get());
  // The extension takes the spline named after the hero's parent.
  world.scene->setName("track");
  auto* track = new eBezierSplineNode("track spline", world.scene.get());
  auto* path = new eSpline3D;
  // The handles lie on the line y = 0, which makes the track straight from x = 0 to 1000. The
  // sideways -20 of the step must therefore vanish.
  path->appendKnot({0, 0, 0}, {-300, 0, 0}, {300, 0, 0});
  path->appendKnot({1000, 0, 0}, {700, 0, 0}, {1300, 0, 0});
  // The length depends on the knots, so it is computed after the last one is appended.
  path->computeLength();
  track->addSpline(path);
  eScene::setCurrent(world.scene.get());
  eRefPtr<eSplineExtension> rail(new eSplineExtension);
  rail->begin(hero, nullptr);
  physics->splineExtension = rail.get();
  const ePoint3 end = moveBy({0, 0, 0}, {20, -20, 0});
  EXPECT_NEAR(end.y, 0, 0.5f) << "the step stays on the track";
  EXPECT_GT(end.x, 10) << "and slides forward along it";
  rail->end();
  // The current scene is global and outlives this test, while the fixture's scene does not, so it
  // is cleared once the extension has ended.
  eScene::setCurrent(nullptr);
}

TEST_F(Movement, TheKillSpeedSetsIsToKillEvenOnTheGround) {
  history->setGroundType(0);
  history->motionV = {0, 0, -78};
  physics->applyVerticalForces();
  // The limit lies between 78 and 79. The slower fall has to come first, because nothing here
  // resets the flag once it is set.
  EXPECT_FALSE(physics->isToKill);
  history->motionV = {0, 0, -79};
  physics->applyVerticalForces();
  EXPECT_TRUE(physics->isToKill);
}

TEST_F(Movement, FallingGainsSpeedAgainstTheDrag) {
  history->setGroundType(-1);
  physics->gravity = 2;
  physics->newSRP = eSRP::identity();
  for (int i = 0; i < 2000; ++i) physics->applyVerticalForces();
  // At rest between the two forces, drag v * v / 1350 equals gravity 2, so v is the root of 2700,
  // about 52 downward.
  EXPECT_NEAR(history->motionV.z, -std::sqrt(2 * 1350.0f), 0.5f) << "drag balances gravity at the terminal speed";
}

TEST_F(Movement, AccelerationMakesTheLimitTheTerminalSpeed) {
  struct Case {
    // Neither the input nor the step length may shift the final speed: the strong input with dt
    // 0.05 has to settle at the same limit as the weak one with dt 1.
    float input, dt;
  } cases[] = {{1, 1}, {3, 1}, {50, 0.05f}};
  for (const Case& c : cases) {
    history->motionV = {0, 0, 0};
    physics->dt = c.dt;
    for (int i = 0; i < 5000; ++i) physics->accelerate(c.input, 0, 0);
    EXPECT_NEAR(history->motionV.x, physics->maxVelocityXY, 0.5f) << c.input;
  }
  physics->dt = 1;
  // Against a wall the same call slows the hero, even though the input of 5 points along its
  // velocity.
  history->againstWall = true;
  history->motionV = {10, 0, 0};
  physics->accelerate(5, 0, 0);
  EXPECT_LT(history->motionV.x, 10);
}

TEST_F(Movement, ReflectionRemovesTheComponentIntoTheWall) {
  history->motionV = {3, -4, 0};
  // The normal has length 2 on purpose to show it is normalised: used raw, it would turn y from -4
  // into 12. With 0 as the second argument y ends at 0, so there is no bounce.
  physics->reflectVelocity({0, 2, 0}, 0);
  EXPECT_FLOAT_EQ(history->motionV.x, 3);
  EXPECT_FLOAT_EQ(history->motionV.y, 0);
}
}  // namespace

namespace {
TEST_F(Movement, ThePadsSpeedFactorScalesTheLimitOnTheGround) {
  eRefPtr<ePadGadget> pad = new ePadGadget;
  physics->pad = pad.get();
  eRefMsg rate("setMovementRate", new eFloat(0.5f));
  ASSERT_EQ(pad->receiveMsg(&rate), 1);
  struct Case {
    int32_t ground;
    // On the ground the factor 0.5 halves the limit of 17 to 8.5. In the air the pad's factor is
    // ignored.
    float terminal;
  } cases[] = {{0, 8.5f}, {eCorboIA::NO_GROUND, 17}};
  for (const Case& c : cases) {
    physics->collisionAction.groundCode = c.ground;
    history->motionV = {0, 0, 0};
    for (int i = 0; i < 5000; ++i) physics->accelerate(3, 0, 0);
    EXPECT_NEAR(history->motionV.x, c.terminal, 0.5f) << c.ground;
  }
  // The pad is released when this body ends, before the fixture's gadget, so the link is cut
  // first.
  physics->pad = nullptr;
}
}  // namespace

namespace {
// A hero whose second track has a point controller with a key-frame X axis easing from 0 to 10 over 10 ticks.
struct AttackLegsHero {
  eRefPtr<Actor> hero{new Actor("hero", nullptr)};
  eRefPtr<eFloatLeafCtrl> x{new eFloatLeafCtrl};

  AttackLegsHero(const char* trackName, int32_t beforeType) {
    for (int i = 0; i < 2; ++i) {
      eFloatKey key;
      key.time = 10.0f * float(i);
      key.value = 10.0f * float(i);
      x->addKey(key);
    }
    x->beforeType = beforeType;
    x->afterType = ORT_RELATIVE_REPEAT;
    hero->anim().addTrack(new eTrack("stand", 0, 30, LOOP_REPEAT));
    hero->anim().addTrack(new eTrack(trackName, 0, 10, LOOP_SINGLE));
    eRefPtr<eMultiSRPCtrl> ctrl = new eMultiSRPCtrl;
    // Sub-controllers are appended in the order of the tracks, so the keyed one gets index 1, like
    // the named track.
    ctrl->subCtrls.append(new eSRPCombineCtrl(nullptr, nullptr, new ePoint3LeafCtrl(ePoint3{0, 0, 0})));
    ctrl->subCtrls.append(new eSRPCombineCtrl(nullptr, nullptr, new eXYZPoint3Ctrl(x.get(), nullptr, nullptr)));
    hero->setCtrl(ctrl.get());
  }
};

TEST(AttackLegs, ARelativelyRepeatingLegTrackContinuesAlongItsTangents) {
  // Both the track name and the type before the keys must match for a change. In the first row
  // both ends turn linear and the constant is set, while the other rows stay as built.
  struct Case {
    const char* track;
    int32_t before;
    int32_t expectBefore, expectAfter;
    float expectConstant;
    float at15;
  } cases[] = {
      {"attack_legs", ORT_RELATIVE_REPEAT, ORT_LINEAR, ORT_LINEAR, ePhysics::ATTACK_LEGS_VALUE, 10},
      {"attack_legs", ORT_CONSTANT, ORT_CONSTANT, ORT_RELATIVE_REPEAT, 0, 15},
      {"attack_arms", ORT_RELATIVE_REPEAT, ORT_RELATIVE_REPEAT, ORT_RELATIVE_REPEAT, 0, 15},
  };
  for (const Case& c : cases) {
    AttackLegsHero h(c.track, c.before);
    ePhysics::settleAttackLegs(*h.hero);
    EXPECT_EQ(h.x->beforeType, c.expectBefore) << c.track << " " << c.before;
    EXPECT_EQ(h.x->afterType, c.expectAfter) << c.track << " " << c.before;
    EXPECT_EQ(h.x->constant, c.expectConstant) << c.track << " " << c.before;
    // At 15 a relative repeat adds the first cycle's 10 to the value at 5, giving 15. The linear
    // type follows the flat end tangent and stays at 10.
    EXPECT_NEAR(h.x->evaluate(15), c.at15, 1e-4f) << "half a kick past the end: a second kick or the end's rest";
  }
}
}  // namespace
