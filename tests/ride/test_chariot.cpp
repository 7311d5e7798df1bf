// The chariot: its set-up on the actor's nodes, the rig in the rigid-body world, driving, braking, crashes,
// bombs, replication and the throw that inherits its speed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "PadHelper.h"
#include "core/FatalMessage.h"
#include "core/lang/Message.h"
#include "engine/input/FrameState.h"
#include "engine/physics/OdeWorld.h"
#include "engine/physics/ThrowableObject.h"
#include "engine/physics/invokeOdeWorldStep.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/State.h"
#include "rides/HorseCtrl.h"
#include "rides/OdeTest.h"
#include "rides/SplineRespawner.h"

namespace {
using testing::HasSubstr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// One scene tick in seconds. The rigid-body world is stepped in seconds, the scene in ticks.
constexpr float STEP_SECONDS = 1.0f / 30;

// Builds the actor's nodes by hand and gives it three gadgets in a fixed order: pad in slot 0,
// respawner in slot 1, chariot in slot 2. Tests rely on that order when they remove the pad or
// declare the slots. A test may still change nodes and scales until it calls begin.
struct Chariot : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  Actor* actor = new Actor("chariot", scene.get());
  eRefPtr<Gadget> pad{makeTestPad()};
  eRefPtr<eSplineRespawner> respawner{new eSplineRespawner};
  eRefPtr<eOdeTest> chariot{new eOdeTest};
  eRefPtr<eHorseCtrl> horseCtrl{new eHorseCtrl};
  Actor* horses[2] = {new Actor("+kon_lewy", actor), new Actor("+kon_prawy", actor)};
  eGroup* models[eOdeTest::MODEL_COUNT] = {};
  float time = 0;

  // Each model with its two wheels (a marker child under each) and its big-wheel scales at the given scale.
  void SetUp() override {
    for (int i = 0; i < eOdeTest::MODEL_COUNT; ++i) {
      models[i] = new eGroup(eOdeTest::MODEL_NAMES[i], actor);
      for (const char* wheel : {"+kolo_lewe", "+kolo_prawe"}) new eTransform("rim", new ePivot(wheel, models[i]));
      for (const char* scale : {"+kolo_lewe2_skala", "+kolo_prawe2_skala"}) new ePivot(scale, models[i]);
    }
    new ePivot("+zaczep", actor);
    actor->gadgets.append(eRefPtr<Gadget>(pad.get()));
    actor->gadgets.append(eRefPtr<Gadget>(respawner.get()));
    actor->gadgets.append(eRefPtr<Gadget>(chariot.get()));
    eScene::setCurrent(scene.get());
  }
  void TearDown() override {
    // A test that stops in the middle of its frames leaves the scratch open, so it is closed here.
    // Some tests have already ended the chariot themselves, so end must stand being called again.
    odeScratchEnd();
    chariot->end();
    eScene::setCurrent(nullptr);
  }

  // Scale 0 goes with the wheels of radius 30 and scale 0.5 with those of 75. The tests set it
  // before begin.
  void setBigWheelScale(float s) {
    for (eGroup* m : models)
      for (const char* scale : {"+kolo_lewe2_skala", "+kolo_prawe2_skala"})
        for (ePivot* pivot : {static_cast<ePivot*>(m->findChild(scale))}) {
          pivot->setScale(s);
          pivot->setInitialScl(s);
        }
  }

  void begin() {
    CaptureStdout();
    chariot->begin(actor, nullptr);
    // The level start restarts every gadget before the first frame.
    chariot->restart();
    log = GetCapturedStdout();
    // The level's ground.
    dCreatePlane(theOdeWorld.staticSpace(), 0, 0, 1, 0);
  }

  // One frame of `ticks` (1/30 s each): the world steps, the scene updates, the nodes follow the bodies.
  void frames(int n, uint32_t buttons = 0, float ticks = 1) {
    // The scratch stays open across all the frames of one call, because both the world step and
    // the chariot's update run inside it.
    odeScratchBegin();
    for (int i = 0; i < n; ++i) {
      // Set again in each frame, ahead of the step that reads the buttons.
      setTestPadButtons(pad.get(), buttons);
      invokeOdeWorldStep(STEP_SECONDS * ticks);
      time += ticks;
      scene->update(ticks, time);
      chariot->update(nullptr);
    }
    odeScratchEnd();
  }

  ePoint3 position(dBodyID body) const { return fromOde(dBodyGetPosition(body)); }

  std::string log;
};

TEST_F(Chariot, BeginShowsTheSportModelAndPutsAutoPivotsAtTheWheelsAndHitch) {
  horses[0]->gadgets.append(eRefPtr<Gadget>(horseCtrl.get()));
  // Before begin links it to a rig, the horse control answers with a fixed velocity.
  EXPECT_EQ(horseCtrl->getLocalLinVelocityY(), eHorseCtrl::UNLINKED_VELOCITY_Y);
  setBigWheelScale(0);
  begin();
  EXPECT_THAT(log, HasSubstr("horsePosY=-542\n"));
  EXPECT_THAT(log, HasSubstr("WARNING: not a player..."));
  // Index 1 is the model shown at the start; the others are disabled but still get their pivots.
  for (int i = 0; i < eOdeTest::MODEL_COUNT; ++i) EXPECT_EQ(models[i]->hasFlags(eNode::ENABLED), i == 1) << i;
  for (int i = 0; i < eOdeTest::MODEL_COUNT; ++i) {
    ePivot* left = chariot->wheelPivot(i, 0);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->name(), "#autoPivot");
    EXPECT_FALSE(left->hasSRPInheritance());
    EXPECT_TRUE(left->hasAnimInheritance());
    // The children moved over; the old transform stays, empty, beside it.
    EXPECT_NE(left->findChild("rim"), nullptr);
    EXPECT_EQ(static_cast<eGroup*>(models[i]->findChild("+kolo_lewe"))->childCount(), 0);
  }
  EXPECT_EQ(chariot->hitchPivot()->parent(), actor);
  EXPECT_FALSE(horses[0]->hasSRPInheritance());
  EXPECT_EQ(horseCtrl->rig(), chariot.get());
  // Chassis, horses and two wheels.
  EXPECT_EQ(theOdeWorld.bodyCount(), 4);
  EXPECT_EQ(dJointGetBody(chariot->hitch(), 0), chariot->chassis());
}

TEST_F(Chariot, AMissingWheelIsCreatedWithAWarningAndMissingPartsAreErrors) {
  // The detached wheel is gone from model 2. begin makes up for it with a new node and a warning,
  // whereas a missing model or horse is fatal.
  models[2]->detachChild(models[2]->findChild("+kolo_lewe"));
  begin();
  EXPECT_THAT(log, HasSubstr("WARNING: xform '+kolo_lewe' not found.\n"));
  EXPECT_NE(chariot->wheelPivot(2, 0), nullptr);
  EXPECT_NE(actor->findChild("+kolo_lewe"), nullptr);
  chariot->end();

  struct Case {
    const char* removed;
    eGroup* from;
    const char* message;
  } cases[] = {
      {"+pancerny", actor, "group '+pancerny' not found."},
      {"+kon_prawy", actor, "xform '+kon_prawy' not found in 'chariot'."},
  };
  for (const Case& c : cases) {
    // This reference keeps the node alive while it is detached, so that it can be attached again
    // for the next case.
    eRefPtr<eNode> node = c.from->findChild(c.removed);
    c.from->detachChild(node.get());
    // A fresh chariot for each case, since a fatal begin stops half way. The end call below has to
    // cope with that half-built state.
    eRefPtr<eOdeTest> other = new eOdeTest;
    CaptureStdout();
    EXPECT_THAT(fatalMessageOf([&] { other->begin(actor, nullptr); }), HasSubstr(c.message));
    GetCapturedStdout();
    other->end();
    c.from->attachChild(node.get());
  }
  // Slot 0 holds the pad. This case comes last because the pad is not put back.
  actor->gadgets.removeOrdered(0);
  eRefPtr<eOdeTest> other = new eOdeTest;
  EXPECT_THAT(fatalMessageOf([&] { other->begin(actor, nullptr); }), HasSubstr("Need ePadGadget..."));
  other->end();
}

TEST_F(Chariot, SetModelSwitchesGroupsAndPrintsValuesOutOfRange) {
  begin();
  eIntMsg armoured("setModel", 2);
  EXPECT_EQ(chariot->receiveMsg(&armoured), -1);
  EXPECT_EQ(chariot->modelIndex(), 2);
  EXPECT_TRUE(models[2]->hasFlags(eNode::ENABLED));
  EXPECT_FALSE(models[1]->hasFlags(eNode::ENABLED));
  // The value is printed as unsigned, so -1 reads 2^32 - 1 = 4294967295. A refused value leaves
  // the model at 2, and the reply is -1 just as for a good one.
  for (auto [value, text] : {std::pair{3, "mdl 3 out of range.\n"}, std::pair{-1, "mdl 4294967295 out of range.\n"}}) {
    eIntMsg bad("setModel", value);
    CaptureStdout();
    EXPECT_EQ(chariot->receiveMsg(&bad), -1);
    EXPECT_EQ(GetCapturedStdout(), text);
    EXPECT_EQ(chariot->modelIndex(), 2);
  }
}

TEST_F(Chariot, RestsOnTheGroundAndFollowsItsBodiesWithTheWheelPivotsOnTheWheels) {
  setBigWheelScale(0);
  begin();
  // Sixty frames, two seconds, let the rig drop and settle before its resting place is noted.
  frames(60);
  EXPECT_NEAR(chariot->wheelRadius(), 30, 1e-4f);
  EXPECT_NEAR(chariot->wheelOffset(), 89, 1e-4f);
  dMass mass;
  dBodyGetMass(chariot->wheel(0), &mass);
  EXPECT_NEAR(mass.mass, 0.25, 1e-6);
  const ePoint3 rest = position(chariot->horses());
  frames(30);
  // One more second may move the team by less than 5 units, so it neither creeps nor slides away.
  EXPECT_LT((position(chariot->horses()) - rest).length(), 5.0f);
  EXPECT_TRUE(chariot->hasContact(eOdeTest::ID_HOOF));
  // The actor, the wheels and the horses sit on their bodies.
  EXPECT_LT((actor->local().pos - position(chariot->chassis())).length(), 1e-3f);
  for (int side = 0; side < 2; ++side)
    EXPECT_LT((chariot->wheelPivot(1, side)->local().pos - position(chariot->wheel(side))).length(), 1e-3f);
  dVector3 p;
  // The left horse's place in the frame of the body that both horses share.
  dBodyGetRelPointPos(chariot->horses(), 60, 40, -84, p);
  EXPECT_LT((horses[0]->local().pos - fromOde(p)).length(), 1e-3f);
}

TEST_F(Chariot, BigWheelScaleGrowsTheWheels) {
  setBigWheelScale(0.5f);
  begin();
  frames(2);
  EXPECT_NEAR(chariot->wheelRadius(), 75, 1e-3f);
  // The wheels grow from 30 to 75, but their offset stays at 89, as it was with scale 0.
  EXPECT_NEAR(chariot->wheelOffset(), 89, 1e-3f);
  // The collision sphere must grow with the stored radius, or the wheel would look large and roll
  // on the small one.
  EXPECT_NEAR(dGeomSphereGetRadius(chariot->wheelGeom(0)), 75, 1e-3);
  dMass mass;
  dBodyGetMass(chariot->wheel(1), &mass);
  EXPECT_NEAR(mass.mass, 6.25, 1e-5);
}

TEST_F(Chariot, TheDriveButtonPullsTheTeamForwardAndTheHorseLinkSeesIt) {
  horses[0]->gadgets.append(eRefPtr<Gadget>(horseCtrl.get()));
  setBigWheelScale(0);
  begin();
  frames(30);
  const ePoint3 start = position(chariot->horses());
  frames(60, eOdeTest::PAD_DRIVE);
  const ePoint3 moved = position(chariot->horses()) - start;
  // Forward is -y.
  EXPECT_LT(moved.y, -100);
  // The drift sideways must stay under a quarter of the way forward.
  EXPECT_LT(std::fabs(moved.x), std::fabs(moved.y) / 4);
  EXPECT_GT(chariot->hoofSpin(0), 0);
  EXPECT_LT(horseCtrl->getLocalLinVelocityY(), 0);
  // The control passes on the rig's own value, so the two are compared exactly.
  EXPECT_EQ(horseCtrl->getLocalLinVelocityY(), chariot->getHorsesLocalVelocityY());
  // The chassis follows on its hitch.
  EXPECT_LT(position(chariot->chassis()).y - start.y, 0);
  EXPECT_FALSE(chariot->isCrashed());

  ePoint3 carried;
  ASSERT_TRUE(chariot->carriedVelocity(carried));
  const ePoint3 v = fromOde(dBodyGetLinearVel(chariot->chassis()));
  // The body's velocity is per second and the carried one per tick, hence the factor 1/30.
  EXPECT_NEAR(carried.y, v.y * 0.033333335f, 1e-4f);
}

// A team nobody drives, nudged as by a drop onto the course, slows down and never speeds up, whatever way it faces
// and however long the frames are (a busy machine runs the scene's steps at up to two ticks).
TEST_F(Chariot, ANudgedTeamThatNobodyDrivesSlowsDownAtAnyFrameRate) {
  constexpr float SETTLE_TICKS = 90, COAST_TICKS = 1200;
  constexpr float NUDGE = 60;  // units a second, forward
  setBigWheelScale(0);
  for (const float heading : {0.0f, 37.0f, 90.0f}) {
    // A quaternion holds the sine and cosine of half the angle, so degrees become radians with pi
    // / 360: 90 gives about 0.785, and z and w of about 0.707 each.
    const float half = heading * 3.1415927f / 360;
    actor->setPosition({0, 0, 0});
    actor->setRotation({0, 0, std::sin(half), std::cos(half)});
    // The world transform is set before begin, which places the bodies from the actor's nodes.
    actor->setWorldSRP(actor->local());
    begin();
    for (const float ticks : {0.5f, 1.0f, 2.0f}) {
      SCOPED_TRACE(testing::Message() << "facing " << heading << " degrees, frames of " << ticks << " ticks");
      // Each frame length starts from the rig's set-up again, so no speed is left over from the
      // run before.
      chariot->restart();
      // The time to settle is the same for all: 90 ticks are 180 frames of half a tick or 45
      // frames of two.
      frames(int(SETTLE_TICKS / ticks), 0, ticks);
      const ePoint3 forward = actor->local().rot.rotateVector({0, -NUDGE, 0});
      // All four bodies get the same velocity. Pushing one alone would make the joints tug at the
      // others and change the speed being measured.
      for (dBodyID body : {chariot->chassis(), chariot->horses(), chariot->wheel(0), chariot->wheel(1)})
        dBodySetLinearVel(body, forward.x, forward.y, 0);
      float fastest = 0;
      for (int i = 0; i < int(COAST_TICKS / ticks); ++i) {
        frames(1, 0, ticks);
        // The peak is kept as well as the final speed, so a team that speeds up first and slows
        // later still fails: the limit is 63 on the way and 30 after 1200 ticks.
        fastest = std::max(fastest, fromOde(dBodyGetLinearVel(chariot->horses())).length());
      }
      EXPECT_LT(fastest, NUDGE * 1.05f);
      EXPECT_LT(fromOde(dBodyGetLinearVel(chariot->horses())).length(), NUDGE / 2);
      EXPECT_FALSE(chariot->isCrashed());
    }
    chariot->end();
  }
}

TEST_F(Chariot, HoofContactsGoToTheStatisticsGraphInItsSecondMode) {
  setBigWheelScale(0);
  begin();
  frames(20);
  // Two key presses select the graph's second mode. The count is global, so it is set back after
  // the one frame that needs it.
  setKeyPressCount(92, 2);
  frames(1);
  setKeyPressCount(92, 0);
  EXPECT_STREQ(statisticsProbeLabels[3], "70. + 7. * hasHorseWheelContact(3)");
  EXPECT_EQ(statisticsProbeValues[0], 47);
  // The label gives the sum: hoof 3 is on the ground, so 70 + 7 * 1 = 77.
  EXPECT_EQ(statisticsProbeValues[3], 77);
}

// The using-declaration makes the member reachable, so the test can switch inheritance on and off.
struct Stone : eThrowableObject {
  using eThrowableObject::m_inheritThrowerVelocity;
};

TEST_F(Chariot, AnObjectThrownFromTheChariotTakesItsVelocityAlong) {
  // The thrower finds the chariot among the gadgets its class declares.
  eRefPtr<Script> cls = new Script;
  cls->setName("Chariot");
  // Three declared slots to match the actor's three gadgets; each declaration's type must fit the
  // gadget at its index.
  cls->setGadgetCount(3);
  const eTypeInfo* types[] = {pad->getTypeInfo(), eSplineRespawner::staticTypeInfo(), eOdeTest::staticTypeInfo()};
  for (int i = 0; i < 3; ++i) {
    GadgetDecl decl;
    decl.name = "g";
    decl.type = types[i];
    decl.slot = i;
    cls->gadgetDecls().append(decl);
  }
  actor->setScript(cls.get());
  // The slots are filled again after the class is set, in the order its declarations give.
  actor->gadgets[0] = pad.get();
  actor->gadgets[1] = respawner.get();
  actor->gadgets[2] = chariot.get();
  setBigWheelScale(0);
  begin();
  frames(30);
  frames(40, eOdeTest::PAD_DRIVE);
  ePoint3 carried;
  ASSERT_TRUE(chariot->carriedVelocity(carried));
  // The chariot has to be moving, or the two throws below would match whether the velocity is
  // inherited or not.
  ASSERT_GT(carried.length(), 1);

  float launched[2][3];
  std::string out;
  // Two equal throws, the first without and the second with the thrower's velocity. Taking one
  // from the other cancels the throw's own speed and leaves what was inherited.
  for (int inherit = 0; inherit < 2; ++inherit) {
    Actor* holder = new Actor("stone", scene.get());
    new eALBox(holder, eALBoxCoords{{-1, -1, -1, 1, 1, 1}});
    eRefPtr<Stone> stone = new Stone;
    stone->m_inheritThrowerVelocity = inherit == 1;
    stone->begin(holder, nullptr);
    stone->restart();
    // This message tells the stone who throws it; the velocity is then looked up through that
    // actor's gadgets.
    eRefMsg eagle("eagle", actor);
    eagle.ref();
    stone->receiveMsg(&eagle);
    eFloatMsg power("throw", 30);
    CaptureStdout();
    stone->receiveMsg(&power);
    out += GetCapturedStdout();
    for (int k = 0; k < 3; ++k) launched[inherit][k] = stone->quasiVelocity()[k];
  }
  EXPECT_THAT(out, HasSubstr("worldThrowerVelocity = "));
  const ePoint3 added{launched[1][0] - launched[0][0], launched[1][1] - launched[0][1], launched[1][2] - launched[0][2]};
  EXPECT_NEAR(added.length(), carried.length(), 1e-3f * carried.length());
}

TEST_F(Chariot, TheBrakeLocksTheWheelsFirstAndReversesOnceTheTeamHasBeenSlow) {
  setBigWheelScale(0);
  chariot->restart();
  begin();
  chariot->restart();
  // Slow time starts at the brake timeout and grows four times a step, by a step of 0 in the level's first.
  frames(1, eOdeTest::PAD_BRAKE);
  // A strong motor on the first wheel and a stop at 0 on the second show the locked state.
  EXPECT_EQ(dJointGetHingeParam(chariot->wheelHinge(0), dParamFMax), 10000);
  EXPECT_EQ(dJointGetHingeParam(chariot->wheelHinge(1), dParamHiStop), 0);
  // Then the wheels roll free between their stops, held back by their rolling friction alone.
  frames(1, eOdeTest::PAD_BRAKE);
  EXPECT_EQ(dJointGetHingeParam(chariot->wheelHinge(0), dParamFMax), 0);
  // Stops at minus and plus pi let the wheel turn all the way round.
  EXPECT_NEAR(dJointGetHingeParam(chariot->wheelHinge(0), dParamLoStop), -3.14159265, 1e-6);
  EXPECT_NEAR(dJointGetHingeParam(chariot->wheelHinge(1), dParamHiStop), 3.14159265, 1e-6);
  const ePoint3 start = position(chariot->horses());
  frames(60, eOdeTest::PAD_BRAKE);
  // Forward is -y, so a growing y means the team is backing up.
  EXPECT_GT(position(chariot->horses()).y - start.y, 20);
  // Driven fast, the team's slow time restarts and the brake locks the wheels again.
  frames(120, eOdeTest::PAD_DRIVE);
  frames(1, eOdeTest::PAD_BRAKE);
  EXPECT_EQ(dJointGetHingeParam(chariot->wheelHinge(0), dParamFMax), 10000);
  EXPECT_EQ(dJointGetHingeParam(chariot->wheelHinge(1), dParamHiStop), 0);
}

// A wheel spun on its axle in the air: its rolling friction brakes it by at most its bound a step, never past a
// standstill on the chassis.
TEST_F(Chariot, RollingFrictionBrakesAWheelsSpinOnTheAxleAndStopsIt) {
  setBigWheelScale(0);
  begin();
  frames(2);
  // The wheel's spin relative to the chassis, projected on the hinge axis. Subtracting the chassis
  // matters because the friction acts between the two bodies and must stop at their common spin,
  // not at zero in the world.
  const auto spinOnAxle = [&](int wheel) {
    dVector3 axis;
    dJointGetHingeAxis(chariot->wheelHinge(wheel), axis);
    const dReal* w = dBodyGetAngularVel(chariot->wheel(wheel));
    const dReal* c = dBodyGetAngularVel(chariot->chassis());
    return (w[0] - c[0]) * axis[0] + (w[1] - c[1]) * axis[1] + (w[2] - c[2]) * axis[2];
  };
  // Lifted clear of the ground and kept there, with both wheels spinning, the second one the other way.
  for (dBodyID body : {chariot->chassis(), chariot->horses(), chariot->wheel(0), chariot->wheel(1)}) {
    const dReal* p = dBodyGetPosition(body);
    // All bodies rise by the same amount, which keeps the joints as they were, and without gravity
    // nothing falls back to the ground.
    dBodySetPosition(body, p[0], p[1], p[2] + 1000);
    dBodySetGravityMode(body, 0);
  }
  constexpr dReal SPIN = 3;
  for (int wheel = 0; wheel < 2; ++wheel) {
    dVector3 axis;
    dJointGetHingeAxis(chariot->wheelHinge(wheel), axis);
    const dReal s = wheel == 0 ? SPIN : -SPIN;
    dBodySetAngularVel(chariot->wheel(wheel), s * axis[0], s * axis[1], s * axis[2]);
  }
  dMass mass;
  dBodyGetMass(chariot->wheel(0), &mass);
  // The most a step of the bound takes off the spin, the chassis's share left out.
  const dReal mostPerStep = 100 * STEP_SECONDS / mass.I[0];
  dReal before[2] = {spinOnAxle(0), spinOnAxle(1)};
  frames(1);
  for (int wheel = 0; wheel < 2; ++wheel) {
    const dReal after = spinOnAxle(wheel);
    EXPECT_LT(std::fabs(after), std::fabs(before[wheel])) << wheel;
    // A positive product means the spin kept its sign, so the brake did not push the wheel into
    // turning back.
    EXPECT_GT(after * before[wheel], 0) << wheel << ": not past a standstill";
    // The extra 5 percent leaves room for the chassis, which the opposite torque turns a little.
    EXPECT_LT(std::fabs(before[wheel]) - std::fabs(after), 1.05 * mostPerStep) << wheel;
  }
  // Enough steps to use up the whole spin at the full rate, and ten more to show that it then
  // stays at rest.
  frames(int(SPIN / mostPerStep) + 10);
  for (int wheel = 0; wheel < 2; ++wheel) EXPECT_LT(std::fabs(spinOnAxle(wheel)), 1e-3) << wheel;
}

TEST_F(Chariot, ATurnedChassisBreaksTheHitchAndCrashesLater) {
  setBigWheelScale(0);
  begin();
  frames(5);
  dMatrix3 r;
  // A quarter turn about the vertical axis, given to the chassis alone while the horses keep their
  // heading.
  dRFromAxisAndAngle(r, 0, 0, 1, 1.5707963);
  dBodySetRotation(chariot->chassis(), r);
  frames(1);
  // A joint with no body attached is how the broken hitch shows.
  EXPECT_EQ(dJointGetBody(chariot->hitch(), 0), nullptr);
  // The countdown starts at 150 and already runs in the step that broke the hitch.
  EXPECT_NEAR(chariot->crashTimer(), 149, 1e-4f);
  // From 149 these frames count down to 1, so the crash is still one frame away.
  frames(148);
  EXPECT_FALSE(chariot->isCrashed());
  frames(1);
  EXPECT_TRUE(chariot->isCrashed());
  chariot->restart();
  EXPECT_EQ(dJointGetBody(chariot->hitch(), 0), chariot->chassis());
  // Restart joins the hitch again, and -1 stands for no countdown running.
  EXPECT_EQ(chariot->crashTimer(), -1);
}

TEST_F(Chariot, DisabledItStopsItsBodiesAndAppliesNothing) {
  setBigWheelScale(0);
  begin();
  frames(10);
  chariot->setEnabled(false);
  CaptureStdout();
  frames(1, eOdeTest::PAD_DRIVE);
  // The line is printed on the way into the disabled state. The drive button is held to show that
  // it has no effect there.
  EXPECT_EQ(GetCapturedStdout(), "dBodyDisable(): chariot\n");
  const ePoint3 still = position(chariot->horses());
  frames(20, eOdeTest::PAD_DRIVE);
  EXPECT_EQ(dBodyIsEnabled(chariot->horses()), 0);
  EXPECT_EQ(position(chariot->horses()).y, still.y);
  // With no collide bits the rig's space touches nothing while it is disabled.
  EXPECT_EQ(dGeomGetCollideBits(dGeomID(chariot->space())), 0u);
  chariot->setEnabled(true);
  CaptureStdout();
  frames(1);
  EXPECT_EQ(GetCapturedStdout(), " dBodyEnable(): chariot\n");
}

TEST_F(Chariot, BombsPushByDistanceAndAreCountedOnce) {
  begin();
  struct Case {
    float distance;
    // Within range the force is 3e8 over the distance, and below 800 the divisor stays at 800: 500
    // gives 375000 and 1000 gives 300000. At 1600 there is none.
    double chassisForce;
  } cases[] = {{1600, 0}, {1000, 3e8 / 1000}, {500, 3e8 / 800}};
  const ePoint3 at = position(chariot->chassis());
  for (const Case& c : cases) {
    // Forces add up on a body until the world steps, and no step runs here, so each case starts
    // from zero.
    dBodySetForce(chariot->chassis(), 0, 0, 0);
    CaptureStdout();
    chariot->bombPush(at + ePoint3{c.distance, 0, 0});
    GetCapturedStdout();
    const dReal* f = dBodyGetForce(chariot->chassis());
    // The bomb lies on the +x side and pushes towards -x, hence the sign. The small constant gives
    // the case with zero force a tolerance.
    EXPECT_NEAR(-f[0], c.chassisForce, 1e-3 * c.chassisForce + 1e-6) << c.distance;
  }

  eRefPtr<Script> bombClass = new Script;
  bombClass->setName("ChariotBomb");
  Actor* bomb = new Actor("bomb", scene.get());
  bomb->setScript(bombClass.get());
  bomb->setPosition(at + ePoint3{0, 900, 0});
  bomb->setWorldSRP(bomb->local());
  CaptureStdout();
  // The same bomb touches twice; the second touch must neither count nor print the line again.
  for (int i = 0; i < 2; ++i) {
    eRefMsg touch("touch", bomb);
    touch.ref();
    chariot->receiveMsg(&touch);
  }
  const std::string out = GetCapturedStdout();
  EXPECT_EQ(chariot->bombs().count(), 1);
  const std::string line = std::string(43, 'C') + "\n";
  // First and last match at the same place mean the line was printed once at most; the next check
  // makes sure it is there at all.
  EXPECT_EQ(out.find(line), out.rfind(line));
  EXPECT_NE(out.find(line), std::string::npos);
  EXPECT_THAT(out, HasSubstr(" touch: bomb\n"));
}

TEST_F(Chariot, TheControlRecordIsTwentyOneBytesAndDumpsInDegrees) {
  setBigWheelScale(0);
  begin();
  eMsg speedup("beginSpeedup");
  EXPECT_EQ(chariot->receiveMsg(&speedup), 1);
  frames(3, eOdeTest::PAD_DRIVE);
  uint8_t bytes[64] = {};
  // One float of steering, four floats of hoof spin and a byte for the speed-up: 4 + 16 + 1 = 21.
  ASSERT_EQ(chariot->write(bytes), 21);
  EXPECT_EQ(bytes[20], 1);

  eRefPtr<eOdeTest> remote = new eOdeTest;
  remote->read(bytes, 21);
  // The record carries the float's bytes as they are, so the values match exactly.
  EXPECT_EQ(remote->control().omega[3], chariot->hoofSpin(3));
  const eOdeTest::Control c{0.5f, {1, 2, 3, 4.5f}, 0};
  uint8_t packed[21];
  // Packed field by field, because the struct may be padded after its last member while the record
  // is not.
  std::memcpy(packed, &c.leftSteering, 4);
  std::memcpy(packed + 4, c.omega, 16);
  packed[20] = 0;
  char text[256] = {};
  FILE* stream = fmemopen(text, sizeof text, "w");
  remote->dump(stream, packed, 21);
  // Closing the stream flushes the text into the buffer, so it must come before the comparison.
  // The steering of 0.5 radians reads 28.6479 degrees.
  fclose(stream);
  EXPECT_STREQ(text, "cp.lsteer = 28.6479 degrees\ncp.omega[] = 1, 2, 3, 4.5\ncp.hasSpeedup = 0\n");
}
}  // namespace
