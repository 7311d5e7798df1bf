/*
 * Checks the movement side of combat: bullets and gloves, flying eggs, pushed crates, a hero
 * riding a parent, look-at angles and attack sweeps. Pure calculations are called directly with
 * numbers worked out by hand, while behaviour that needs scripts or messages runs on actors in a
 * scene. The tests step time themselves, mostly in units of 1, so limits per time unit can be read
 * straight from the results. For the riding tests the order matters: the hero is made known to the
 * host and started before the parent starts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CombatScene.h"
#include "combat/AttackSphere.h"
#include "combat/FlyingEgg.h"
#include "combat/WaterBullet.h"
#include "engine/anim/Animate.h"
#include "engine/anim/Track.h"
#include "engine/gadgets/Anim.h"
#include "engine/gadgets/PushableObject.h"
#include "engine/input/FrameState.h"
#include "engine/script/runtime/Actor.h"
#include "hero/HeroParent.h"
#include "hero/LookAt.h"
#include "hero/ParentListener.h"
#include "hero/PushPhysics.h"

TEST(Projectiles, ABulletFinishesOnceItsAgePassesItsLifeTime) {
  CombatScene s;
  Actor* a = s.add("?actor Bullet {\n  gadget eWaterBullet b\n  when b.finished() {\n    println(\"finished\")\n  }\n}\n");
  CombatScene::start(a);
  auto* b = static_cast<eWaterBullet*>(a->findGadget(eWaterBullet::staticTypeInfo()));
  // With both velocities at 0 the bullet stays where it is, so that its age is left to end it.
  b->initialVelocity = b->endVelocity = 0;
  b->start();
  StdoutCapture out;
  // The bullet still runs after 51 steps and ends on the 52nd. The script's line is expected once,
  // so the finished event fires a single time.
  for (int i = 0; i < 51; ++i) b->step(1);
  EXPECT_TRUE(b->running);
  b->step(1);
  EXPECT_FALSE(b->running);
  EXPECT_EQ(out.take(), "finished\n");
}

TEST(Projectiles, SweepsAreSampledAFewTimesAndSplinesWrap) {
  eWaterBullet b;
  EXPECT_EQ(b.sampleCount({1000, 0, 0}), 3);
  EXPECT_EQ(b.sampleCount({10, 0, 0}), 1);
  // A radius of 0 gives no usable step length for dividing the sweep, so the count goes to its
  // maximum and remains finite.
  b.radius = 0;
  EXPECT_EQ(b.sampleCount({10, 0, 0}), eWaterBullet::MAX_SAMPLES);
  // Wrapping jumps to the opposite end and drops the excess: 1.02 becomes 0, not 0.02, and -0.1
  // becomes 1, not 0.9.
  EXPECT_FLOAT_EQ(eWaterBullet::wrapSplineParam(1.02f), 0);
  EXPECT_FLOAT_EQ(eWaterBullet::wrapSplineParam(-0.1f), 1);
  EXPECT_FLOAT_EQ(eWaterBullet::wrapSplineParam(0.5f), 0.5f);
}

TEST(Projectiles, AGloveOfRadiusZeroTestsTheHeroesOnceAndHitsOneInReach) {
  CombatScene s;
  Actor* hero = s.addHero({0, -20, 0});
  Actor* a = s.add("?actor Glove {\n  gadget eGloveBullet b\n}\n");
  CombatScene::start(a);
  auto* b = static_cast<eWaterBullet*>(a->findGadget(eWaterBullet::staticTypeInfo()));
  b->radius = 0;
  b->running = true;
  // A huge sweep with radius 0 must still give a finite displacement. Whether it hits does not
  // matter here, so running is set again before the next move.
  const ePoint3 d = b->move({0, 0, 50}, {0, -1e6f, 0});
  EXPECT_TRUE(std::isfinite(d.y));
  b->running = true;
  // The sweep ends at y = -10 with the hero at y = -20; that is within reach, and the hit stops
  // the glove.
  b->move({0, 0, 50}, {0, -10, 0});
  EXPECT_FALSE(b->running);
  (void)hero;
}

TEST(Projectiles, TheEggsReleaseSpeedStaysBetweenItsEnds) {
  eFlyingEgg egg;
  EXPECT_FLOAT_EQ(egg.releaseSpeed(0), 400);
  // By default the speed is the same at both ends. With an end of 100 the value at 50 is halfway,
  // 400 - 300 * 0.5 = 250, and at 500 it is held at 100.
  EXPECT_FLOAT_EQ(egg.releaseSpeed(50), 400);
  egg.endZVelocity = 100;
  EXPECT_FLOAT_EQ(egg.releaseSpeed(50), 250);
  EXPECT_FLOAT_EQ(egg.releaseSpeed(500), 100);
}

TEST(Push, FrictionNeverReversesNorDividesByZero) {
  // The flag starts as true to show that the function writes it even for a body at rest, which has
  // no direction to normalise.
  bool reversed = true;
  const ePoint3 still = ePushPhysics::applyFriction({0, 0, 0}, 1, &reversed);
  EXPECT_EQ(still.x, 0);
  EXPECT_FALSE(reversed);
  // Friction takes 1.5 of speed in one time unit. From 0.5 that would leave -1, so the speed
  // becomes 0 and the flag reports the reversal; from 10 it leaves 8.5.
  const ePoint3 slow = ePushPhysics::applyFriction({0.5f, 0, 0}, 1, &reversed);
  EXPECT_EQ(slow.x, 0);
  EXPECT_TRUE(reversed);
  const ePoint3 fast = ePushPhysics::applyFriction({10, 0, 0}, 1, &reversed);
  EXPECT_FLOAT_EQ(fast.x, 10 - 1.5f);
  EXPECT_FALSE(reversed);
}

TEST(Push, ARotatingObjectTurnsAtMostTwoDegreesATimeUnit) {
  ePushPhysics push;
  push.holdAngle = 0;
  // The target angle is 3 radians away, but one time unit allows 2 degrees. The later request of
  // 0.01 radians, about 0.57 degrees, is under the limit and is turned in full.
  const float turned = push.orbit(3, 1);
  EXPECT_NEAR(turned * 57.29578f, 2, 1e-4f);
  EXPECT_NEAR(push.angularVelocity * 57.29578f, 2, 1e-4f);
  EXPECT_NEAR(push.orbit(push.holdAngle + 0.01f, 1), 0.01f, 1e-6f);
}

// A crate offered to every local hero is taken by a hero facing it only within twice its holding distance (here
// 160: the crate's radius 100 and the hero's share 60), never by one across the level.
TEST(Push, AHeroFacingAnOfferedCrateTakesHoldOfItOnlyWithinReach) {
  eRefPtr<eScene> scene = new eScene;
  Actor* crateActor = new Actor("crate", scene.get());
  eRefPtr<ePushableObject> crate = new ePushableObject;
  // The qualified call runs the base class's begin directly, bypassing any override, and so ties
  // the gadget to its actor without a script.
  crate->Gadget::begin(crateActor, nullptr);
  Actor* hero = new Actor("hero", scene.get());
  eRefPtr<ePushPhysics> push = new ePushPhysics;
  push->Gadget::begin(hero, nullptr);
  struct Case {
    float distance;
    bool takes;
  } cases[] = {{150, true}, {310, true}, {330, false}, {2000, false}};
  for (const Case& c : cases) {
    // North of the crate, facing it (a hero faces its -y).
    hero->setPositionXYZ(0, c.distance, 0);
    // No scene update runs here, so the world placement is copied by hand from the local one.
    hero->setWorldSRP(hero->local());
    EXPECT_EQ(push->tryAttach(crate.get()), c.takes) << c.distance;
  }
}

TEST(HeroParent, TheCollisionStepsFollowTheDistanceMoved) {
  struct Case {
    float distance;
    int steps;
  } cases[] = {{0, 1}, {35, 3}, {80, 5}, {500, 5}};
  for (const Case& c : cases) EXPECT_EQ(eParentListener::pathStepCount(c.distance), c.steps) << c.distance;
}

TEST(LookAt, APoliteTargetOutOfReachGetsNoTurnAForcedOneTheLimit) {
  const eSRP actor{eQuat::identity(), {0, 0, 0}, 1};
  // The target lies 80 degrees to the side of the -y direction the actor faces, at a horizontal
  // distance of 100.
  const float a = 80 / 57.29578f;
  const ePoint3 side{-std::sin(a) * 100, -std::cos(a) * 100, 70};
  // Both angles start at 1, so the zeros after the polite call prove that a refusal clears them
  // too.
  int32_t yaw = 1, pitch = 1;
  EXPECT_FALSE(ePadLookAtCtrl::lookAngles(actor, side, false, &yaw, &pitch));
  EXPECT_EQ(yaw, 0);
  EXPECT_EQ(pitch, 0);
  EXPECT_TRUE(ePadLookAtCtrl::lookAngles(actor, side, true, &yaw, &pitch));
  EXPECT_EQ(std::abs(yaw), ePadLookAtCtrl::MAX_TURN);
}

TEST(LookAt, ThePadAimShowsItsYawAndPitchOnlyOnItsGraphPage) {
  eRefPtr<ePadRot> aim(new ePadRot);
  aim->setEnabled(true);
  aim->yaw = 12;
  aim->pitch = -4;
  for (int page : {1, ePadRot::AIM_GRAPH_PAGE, ePadRot::AIM_GRAPH_PAGE + DEBUG_GRAPH_PAGES}) {
    // The labels are global and are cleared in each round, so a label left by an earlier page
    // cannot pass for a new one.
    statisticsProbeLabels[ePadRot::YAW_CHANNEL] = statisticsProbeLabels[ePadRot::PITCH_CHANNEL] = nullptr;
    // The page is the key's press count modulo the number of pages, which is why the last value
    // wraps round to the aim page.
    setKeyPressCount(DEBUG_GRAPH_KEY, page);
    aim->tick(1);
    const bool shown = page % DEBUG_GRAPH_PAGES == ePadRot::AIM_GRAPH_PAGE;
    ASSERT_EQ(statisticsProbeLabels[ePadRot::YAW_CHANNEL] != nullptr, shown) << page;
    if (!shown) continue;
    EXPECT_STREQ(statisticsProbeLabels[ePadRot::YAW_CHANNEL], "_yaw");
    EXPECT_STREQ(statisticsProbeLabels[ePadRot::PITCH_CHANNEL], "_pitch");
    EXPECT_FLOAT_EQ(statisticsProbeValues[ePadRot::YAW_CHANNEL], 12);
    EXPECT_FLOAT_EQ(statisticsProbeValues[ePadRot::PITCH_CHANNEL], -4);
  }
  setKeyPressCount(DEBUG_GRAPH_KEY, 0);
}

TEST(AttackSpheres, SweepStepsAndTreeIdsFromPeers) {
  EXPECT_EQ(eAttackSphere::stepCount({0, 0, 0}, 10), 1);
  // A sweep of 25 with radius 10 takes 2.5 steps, rounded up to 3. One of 1000 would need 100 but
  // is capped at 3, and no movement still gives 1.
  EXPECT_EQ(eAttackSphere::stepCount({25, 0, 0}, 10), 3);
  EXPECT_EQ(eAttackSphere::stepCount({1000, 0, 0}, 10), 3);
  eForest* forest = nullptr;
  int tree = 0;
  // An id that cannot be resolved is answered with false, including a negative one, so callers
  // must test the result before using the forest or the tree.
  EXPECT_FALSE(eAttackSphere::decodeTreeId(261, &forest, &tree));
  EXPECT_FALSE(eAttackSphere::decodeTreeId(-1, &forest, &tree));
}

TEST(HeroParent, ALinkedHeroFollowsTheParentAndTakesItsTruncatedHurts) {
  CombatScene s;
  Actor* horse = s.add("?actor Horse {\n  gadget eHeroParent rider(linkBone = \"\")\n}\n");
  Actor* hero = s.add(
      "?actor Hero {\n  gadget ePowerUpManager life\n  gadget eEnemyKiller killer\n"
      "  gadget eParentListener listener\n  when listener.linkToParent() {\n    println(\"linked\")\n  }\n}\n");
  // The hero is registered and started before the horse, since the rider gadget must already hold
  // it as its child once the horse has started.
  theMPGame().addPlayer(hero, nullptr);
  s.host.hero = hero;
  CombatScene::start(hero);
  CombatScene::life(hero)->setEnergy(100);
  CombatScene::place(horse, {300, 0, 0}, yawDegrees(90));
  CombatScene::start(horse);
  auto* rider = static_cast<eHeroParent*>(horse->findGadget(eHeroParent::staticTypeInfo()));
  auto* listener = static_cast<eParentListener*>(hero->findGadget(eParentListener::staticTypeInfo()));
  ASSERT_EQ(rider->child, hero);
  eMsg link("linkToMe");
  EXPECT_EQ(CombatScene::send(horse, rider, link), "linked\n");
  EXPECT_TRUE(listener->linked);
  EXPECT_EQ(listener->parent, horse);
  // The link itself is only a state; the tick brings the hero to the parent's position and turn.
  listener->tick(1);
  EXPECT_FLOAT_EQ(hero->world().pos.x, 300);
  EXPECT_NEAR(hero->world().rot.z, yawDegrees(90).z, 1e-5f);

  // The fraction is dropped before the energy falls: 2.7 takes 2, so 100 becomes 98 and not 97.
  eFloatMsg hurt("decreaseEnergy", 2.7f);
  CombatScene::send(horse, rider, hurt);
  EXPECT_EQ(CombatScene::life(hero)->energy(), 98);
  eMsg steer("disableSteering");
  int answer = 0;
  CombatScene::send(horse, hero, steer, &answer);
  EXPECT_FALSE(listener->steering);
  EXPECT_EQ(answer, -1);
  eMsg detach("detachFromMe");
  CombatScene::send(horse, rider, detach);
  EXPECT_FALSE(listener->linked);
  // Detaching also starts the unlink timer at its full time.
  EXPECT_FLOAT_EQ(listener->unlinkTimer, eParentListener::UNLINK_TIME);
}

TEST(HeroParent, TheRiderTakesTheParentsTrackWithItsTimingAndOnlyTheTracksItsScriptPlays) {
  CombatScene s;
  Actor* lift = s.add(
      "?actor Lift {\n  gadget eHeroParent seat(linkBone = \"\")\n  prop anim.blendTime = 7.0\n"
      "  prop anim.blendEaseFrom = 25.0\n  default state rest(\"rest\") {\n    update {\n      shift ride\n    }\n"
      "  }\n  state ride(\"ride\") {\n  }\n}\n");
  Actor* hero = s.add("?actor Hero {\n  gadget eParentListener listener\n}\n");
  // The rider lacks "spare". Starting the lift must not print that name, because no state of the
  // lift plays the track.
  for (const char* track : {"rest", "ride", "spare"}) lift->anim().addTrack(new eTrack(track, 0, 10, LOOP_REPEAT));
  for (const char* track : {"rest", "ride"}) hero->anim().addTrack(new eTrack(track, 0, 10, LOOP_REPEAT));
  s.host.hero = hero;
  CombatScene::start(hero);
  // "spare" is no state's track: the rider need not have it.
  EXPECT_EQ(CombatScene::start(lift).find("spare"), std::string::npos);
  auto* seat = static_cast<eHeroParent*>(lift->findGadget(eHeroParent::staticTypeInfo()));
  auto* listener = static_cast<eParentListener*>(hero->findGadget(eParentListener::staticTypeInfo()));
  eMsg link("linkToMe");
  CombatScene::send(lift, seat, link);
  ASSERT_TRUE(listener->linked);
  // The update block of rest shifts to ride, so one frame is enough to make the lift change its
  // track.
  ScriptedScene::frames(lift, 1);
  float parentTiming[4];
  static_cast<Anim*>(lift->findGadget(Anim::staticTypeInfo()))->lastTiming(parentTiming);
  // The track is matched by name and stored as the hero's own index, as the two actors have
  // different track lists.
  EXPECT_EQ(listener->pending.index, hero->anim().findTrack("ride"));
  // Two of the parent's values are pinned first, so that the comparison of all four cannot pass on
  // timings that were never set.
  EXPECT_FLOAT_EQ(parentTiming[0], 7);
  EXPECT_FLOAT_EQ(parentTiming[2], 0.5f);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(listener->pending.values[i], parentTiming[i]) << i;
}
