/*
 * Runs the follow camera controller with a game application, its camera and a collider floor, and
 * compares the eye it places with the position expected from the hero's pose. A test calls place()
 * before start(), so that the controller begins on a posed hero and becomes current by message,
 * and then advances time with frames() or placeCamera(). Camera zones enter and leave through the
 * game camera under a sender, which identifies the hint again on leaving. The current scene, the
 * player table and the debug key count are shared state that the tests put back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "../physics/PhysicsTestUtil.h"
#include "CameraTestUtil.h"
#include "camera/Binoculars.h"
#include "camera/CameraZonePacket.h"
#include "camera/FollowCameraCtrl.h"
#include "core/lang/Message.h"
#include "engine/input/FrameState.h"
#include "engine/render/Ortho2D.h"
#include "engine/script/events/EventSys.h"
#include "engine/script/runtime/Actor.h"
#include "game/GameApplication.h"
#include "net/splitscreen/theMPGame.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
constexpr float PI = 3.14159265f;

struct TestGameApp : eGameApplication {
  void setScene(eScene* scene) { m_scene = scene; }
};

// Takes the first occurrence of the label and needs an equals sign and three bracketed numbers
// right behind it. A missing label or fewer than three numbers gives false, and v may then be
// partly overwritten.
bool readTriple(const std::string& text, const char* label, ePoint3& v) {
  const size_t at = text.find(label);
  return at != std::string::npos &&
         sscanf(text.c_str() + at + strlen(label), " = [%f, %f, %f]", &v.x, &v.y, &v.z) == 3;
}

// The game application's camera over a wide floor at height 0, the hero standing on it with its follow camera.
struct FollowCamera : GameCameraFixture {
  ColliderScene world;
  TestGameApp app;
  Actor* hero = nullptr;
  eGameCamera* gameCamera = nullptr;
  eRefPtr<eFollowCameraCtrl> follow{new eFollowCameraCtrl};

  void SetUp() override {
    GameCameraFixture::SetUp();
    world.add(makeMesh(floorQuad(-3000, -3000, 3000, 3000, 0)).get());
    app.setScene(world.scene.get());
    hero = new Actor("$hero", world.scene.get());
    new eALBox(hero, eALBoxCoords{{-60, -60, -60, 60, 60, 200}});
    app.setHero(hero);
    app.createObserver();
    gameCamera = static_cast<eGameCamera*>(app.getObserver());
    gameCamera->reset();
    host.observer = gameCamera;
  }
  void TearDown() override {
    follow->end();
    app.setScene(nullptr);
    GameCameraFixture::TearDown();
  }
  void place(const ePoint3& p, float headingDegrees) {
    eQuat q;
    q.setAxisAngleVec(ePoint3{0, 0, 1}, headingDegrees * PI / 180);
    hero->setSRP(eSRP{q, p, 1});
    hero->setWorldSRP(hero->local());
    // The box reaches from z = -60 to 200, so its centre is at (200 - 60) / 2 = 70 above the
    // hero's origin; this keeps it around a hero standing at p.
    hero->getALBox()->setCenter(p + ePoint3{0, 0, 70});
  }
  void start() {
    follow->begin(hero, nullptr);
    follow->restart();
    eMsg current("makeCurrent");
    // A failed ASSERT leaves only this helper, and the calling test goes on with a controller that
    // is not current.
    ASSERT_EQ(follow->receiveMsg(&current), 1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      gameCamera->updateCameraCtrl(1, float(i));
      gameCamera->computeWorldSRP();
    }
  }
};

TEST_F(FollowCamera, TheDumpShowsTheCameraBehindTheIdleHero) {
  struct Case {
    ePoint3 position;
    float heading;
  } cases[] = {{{100, 50, 0}, 0}, {{-400, 300, 0}, 90}, {{250, -120, 0}, -135}};
  for (const Case& c : cases) {
    place(c.position, c.heading);
    start();
    frames(20);
    std::string out;
    testing::internal::CaptureStdout();
    app.onKey('`');
    out = testing::internal::GetCapturedStdout();
    ePoint3 eye, quib, target;
    ASSERT_TRUE(readTriple(out, "eye_pos", eye)) << out;
    ASSERT_TRUE(readTriple(out, "quib_pos", quib)) << out;
    ASSERT_TRUE(readTriple(out, "trg_pos", target)) << out;
    // Behind the hero is its local +y side; the eye stands 280 away horizontally and 180 above the floor.
    const ePoint3 behind = hero->world().rot.rotateVector(ePoint3{0, 1, 0});
    // For the first case, heading 0 at (100, 50, 0), the expected eye is (100, 50 + 280, 180).
    EXPECT_NEAR(eye.x, quib.x + behind.x * 280, 0.01f) << c.heading;
    EXPECT_NEAR(eye.y, quib.y + behind.y * 280, 0.01f) << c.heading;
    EXPECT_NEAR(eye.z, quib.z + 180, 0.01f) << c.heading;
    // The camera looks at the look point 120 above the floor point.
    const ePoint3 look = (quib + ePoint3{0, 0, 120} - eye).normalized();
    // The dumped target point lies 200 ahead of the eye, so dividing the difference by 200 gives a
    // unit view direction to compare.
    EXPECT_NEAR(((target - eye) / 200 - look).length(), 0, 1e-3f) << c.heading;
    follow->end();
    gameCamera->reset();
  }
}

TEST_F(FollowCamera, AWallBehindTheHeroPullsTheCameraIn) {
  // A wall across the camera's side, 150 behind the hero: the camera may not stand inside or beyond it.
  world.add(makeMesh({{-500, 150, -100}, {500, 150, -100}, {500, 150, 600},
                      {-500, 150, -100}, {500, 150, 600}, {-500, 150, 600}})
                .get());
  place({0, 0, 0}, 0);
  start();
  frames(30);
  const ePoint3 eye = gameCamera->world().pos;
  // Without the wall the eye would stand at y = 280; the bound is the wall's 150 less the camera
  // radius, with 0.5 of tolerance.
  EXPECT_LT(eye.y, 150 - eCameraIsectAction::CAMERA_RADIUS + 0.5f) << "outside the wall by the camera radius";
  EXPECT_GT(eye.y, 0) << "still behind the hero";
}

TEST_F(FollowCamera, ZonesBlendTheirDistanceAndHeight) {
  place({0, 0, 0}, 0);
  start();
  frames(2);
  eRefPtr<eCameraZonePacket> zone(new eCameraZonePacket);
  zone->optimalR = 400;
  zone->optimalH = 300;
  eRefPtr<eTransform> sender(new eTransform("zone", nullptr));
  gameCamera->enterHint(zone.get(), sender.get());
  // The sign of zoneLength() tells the direction of the blend: it starts at +ZONE_BLEND_TIME on
  // entering, reaches 0 when settled and starts at the negative value on leaving. The optimum
  // changes at once, while currentR() and currentH() approach it over the frames.
  EXPECT_EQ(follow->zoneLength(), eFollowCameraCtrl::ZONE_BLEND_TIME);
  EXPECT_FLOAT_EQ(follow->optimalR(), 400);
  frames(60);
  EXPECT_EQ(follow->zoneLength(), 0) << "settled";
  EXPECT_NEAR(follow->currentR(), 400, 0.5f);
  EXPECT_NEAR(follow->currentH(), 300, 0.5f);
  gameCamera->leaveHint(sender.get());
  EXPECT_FLOAT_EQ(follow->optimalR(), 280) << "leaving drops the zone's optimum at once";
  EXPECT_EQ(follow->zoneLength(), -eFollowCameraCtrl::ZONE_BLEND_TIME);
  frames(31);
  EXPECT_EQ(follow->zone(), nullptr);
}

TEST_F(FollowCamera, AReplacedDirectionZoneIsClearedAfterTheBlendIn) {
  place({0, 0, 0}, 0);
  start();
  eRefPtr<eCameraZonePacket> first(new eCameraZonePacket), second(new eCameraZonePacket);
  first->directionMode = second->directionMode = eCameraZonePacket::FIXED_DIRECTION;
  first->point = {1, 0, 0};
  second->point = {0, 1, 0};
  eRefPtr<eTransform> a(new eTransform("a", nullptr)), b(new eTransform("b", nullptr));
  gameCamera->enterHint(first.get(), a.get());
  frames(40);
  gameCamera->enterHint(second.get(), b.get());
  EXPECT_EQ(follow->previousZone(), first.get()) << "the settled zone fades out over the blend-in";
  frames(40);
  EXPECT_EQ(follow->previousZone(), nullptr) << "then the new zone's direction acts";
  frames(60);
  const ePoint3 e = follow->eye() - hero->world().pos;
  EXPECT_NEAR(std::atan2(e.x, e.y), 0, 0.05f) << "toward the second zone's direction (0, 1)";
}

TEST_F(FollowCamera, AZoneActionReachesTheCameraOfThePlayerWhoEnteredIt) {
  place({0, 0, 0}, 0);
  start();
  frames(2);
  eRefPtr<eCameraZonePacket> packet(new eCameraZonePacket);
  eRefPtr<eTransform> frame(new eTransform("zoneFrame", nullptr));
  eAction enter(nullptr, "enterCameraZone", packet.get(), 0, false);
  enter.setTargetName("$observer");
  // The action is aimed at $observer, and the table entry of the player who caused it leads from
  // that name to a camera, so the hero must be in the table before exec().
  theMPGame().addPlayer(hero, gameCamera);
  enter.exec(frame.get(), hero);
  EXPECT_EQ(follow->zone(), packet.get()) << "the player table names the hero's camera";
  theMPGame().removeAllPlayers();
  gameCamera->leaveHint(frame.get());
  // The first packet has to blend out completely, or zone() could still return it and the check
  // below would not show whether the second exec() reached the camera.
  frames(31);
  enter.exec(frame.get(), hero);
  EXPECT_EQ(follow->zone(), nullptr) << "without players nobody is the observer";
}

TEST_F(FollowCamera, ForcedBehindFromStraightInFrontSwingsBehind) {
  place({0, 0, 0}, 0);
  start();
  eRefPtr<eCameraZonePacket> front(new eCameraZonePacket);
  front->directionMode = eCameraZonePacket::FIXED_DIRECTION;
  front->point = {0, -1, 0};  // the hero faces -y
  eRefPtr<eTransform> sender(new eTransform("front", nullptr));
  gameCamera->enterHint(front.get(), sender.get());
  frames(60);
  // An angle of 0 is the hero's +y side. Straight in front atan2 can give PI or -PI, which is why
  // the check below takes the absolute value.
  auto yaw = [&] {
    const ePoint3 e = follow->eye() - hero->world().pos;
    return std::atan2(e.x, e.y);
  };
  ASSERT_NEAR(std::fabs(yaw()), PI, 1e-3f) << "the zone put the camera in front of the hero";
  gameCamera->leaveHint(sender.get());
  frames(40);
  eMsg behind("forceCameraBehind");
  EXPECT_EQ(follow->receiveMsg(&behind), 1);
  frames(10);
  EXPECT_NEAR(yaw(), 0, 1e-3f) << "behind the hero, its +y side";
}

TEST_F(FollowCamera, GraphPageThreePlotsDistanceAndHeight) {
  place({0, 0, 0}, 0);
  start();
  frames(5);
  setKeyPressCount(DEBUG_GRAPH_KEY, eFollowCameraCtrl::DEBUG_GRAPH_PAGE);
  frames(1);
  clearKeyPressCount(DEBUG_GRAPH_KEY);
  // The labels are the plotted expressions as text, and the values follow from a resting camera
  // with height 180 and distance 280: channel 0 is -70 * 3 + 80 = -130 and channel 1 is -220 * 3 +
  // 70 = -590. Channel 4 at 25 means that _allowInterp is 0.
  struct Case {
    int channel;
    const char* label;
    float value;
  } cases[] = {{0, "(_currentH - 250.f) * 3.f + 80.f", (180 - 250) * 3 + 80.f},
               {1, "(_currentR - 500.f) * 3.f + 70.f", (280 - 500) * 3 + 70.f},
               {2, "_currentH / 10.f + 30.f", 180 / 10 + 30.f},
               {3, "_currentR / 10.f + 30.f", 280 / 10 + 30.f},
               {4, "_allowInterp * 5.f + 25.f", 25},
               {5, "targetPos.z / 10.f + 0.f", follow->getTargetPoint().z / 10},
               {6, "los.z / 10.f + 20.f", (follow->getLookPoint().z - follow->eye().z) / 10 + 20}};
  for (const Case& c : cases) {
    EXPECT_STREQ(statisticsProbeLabels[c.channel], c.label);
    EXPECT_NEAR(statisticsProbeValues[c.channel], c.value, 1e-3f) << c.label;
  }
}

TEST_F(FollowCamera, StandingStillTheEyeStaysAndTheStickTurnsIt) {
  place({0, 0, 0}, 0);
  start();
  frames(3);
  const ePoint3 before = follow->eye();
  follow->placeCamera(1);
  EXPECT_NEAR((follow->eye() - before).length(), 0, 1e-3f) << "no input: the eye stays";
  // The stick is sampled several times and the resulting input is read back, not assumed to be 1,
  // because the expected turn is proportional to it.
  for (int i = 0; i < 5; ++i) gameCamera->sampleCameraStick(1, 0, 0, -1, 0, false);
  const float input = gameCamera->yawInput();
  ASSERT_GT(input, 0);
  const ePoint3 t = follow->getTargetPoint();
  // The eye is behind a hero with heading 0, so both yaws lie near 0 and their difference cannot
  // wrap at PI.
  const float yaw0 = std::atan2(follow->eye().x - t.x, follow->eye().y - t.y);
  follow->placeCamera(1);
  const float yaw1 = std::atan2(follow->eye().x - t.x, follow->eye().y - t.y);
  EXPECT_NEAR(yaw1 - yaw0, follow->m_rsXDegsPerFrame * input * PI / 180, 1e-4f) << "rsXDegsPerFrame at full input";
}
TEST_F(FollowCamera, TheLookButtonSlidesIntoTheSubjectiveViewAndBack) {
  world.scene->attachChild(new eOrtho2D);
  eScene::setCurrent(world.scene.get());
  eRefPtr<eBinoculars> glasses(new eBinoculars);
  glasses->m_name = eString();
  glasses->begin(hero, nullptr);
  glasses->restart();
  place({0, 0, 0}, 0);
  start();
  follow->m_svBinoculars = glasses.get();
  eMsg allow("enableSubjectiveView");
  follow->receiveMsg(&allow);
  // Samples the button and places the camera once per round with a time step of 1, so svClock()
  // counts the rounds while the view slides.
  auto hold = [&](bool button, int n) {
    for (int i = 0; i < n; ++i) {
      gameCamera->sampleCameraStick(1, 0, 0, 0, 0, button);
      follow->placeCamera(1);
    }
  };
  hold(true, 10);
  EXPECT_FLOAT_EQ(follow->svClock(), 10);
  EXPECT_TRUE(follow->useAltStickMapping()) << "the sticks map differently while the view slides in";
  EXPECT_TRUE(hero->hasFlags(eNode::SHOWN)) << "not before the toggle time";
  // Together with the first 10 this makes 35 frames, more than the slide lasts, so the clock must
  // stop at m_svInterpTotal.
  hold(true, 25);
  EXPECT_FLOAT_EQ(follow->svClock(), follow->m_svInterpTotal);
  EXPECT_EQ(follow->svFactor(), 0) << "fully in";
  EXPECT_FALSE(hero->hasFlags(eNode::SHOWN));
  EXPECT_TRUE(glasses->isViewShown());
  // After 28 released frames at most 2 remain on the clock, which is below the 3 at which the hero
  // is shown again; the next 2 frames bring it to 0 and end the overlay.
  hold(false, 28);
  EXPECT_TRUE(hero->hasFlags(eNode::SHOWN)) << "shown again below 3 frames";
  hold(false, 2);
  EXPECT_EQ(follow->svClock(), 0);
  EXPECT_EQ(follow->svFactor(), 1);
  EXPECT_FALSE(glasses->isViewShown()) << "the overlay is removed at the end";
  EXPECT_FLOAT_EQ(follow->currentFov(), 75);
  glasses->end();
  // The current scene is global and would otherwise still point at this fixture's scene after the
  // test.
  eScene::setCurrent(nullptr);
}
}  // namespace
