/*
 * Drives an edge gadget and its history by hand in a small collider scene, checking where the hero
 * hangs, how the blend to that pose runs, and when an edge is grabbed or dropped. The base fixture
 * gives the history a ready-made edge on a movable platform, so the hanging tests need no
 * detection. The derived fixture clears that edge and builds a wall whose top edge has to be
 * detected. Gadget and history share the edge through the history's fields, and the scene stays
 * current from SetUp to TearDown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../physics/PhysicsTestUtil.h"
#include "camera/CameraTarget.h"
#include "core/lang/GeoArray.h"
#include "core/lang/Message.h"
#include "engine/anim/Animate.h"
#include "engine/geometry/GeoEdge.h"
#include "engine/script/runtime/Actor.h"
#include "hero/EdgePhysics.h"
#include "hero/History.h"
#include "net/NetMgr.h"
#include "net/splitscreen/theMPGame.h"

namespace {
struct Edge : testing::Test {
  ColliderScene world;
  Actor* hero = new Actor("hero", world.scene.get());
  eTransform* platform = new eTransform("platform", world.scene.get());
  eGeoEdge* ledge = new eGeoEdge;
  eRefPtr<eHistory> history{new eHistory};
  eRefPtr<eEdgePhysics> edge{new eEdgePhysics};
  eRefPtr<eCameraTarget> camera{new eCameraTarget};

  void SetUp() override {
    eScene::setCurrent(world.scene.get());
    world.scene->anim().setLastDelta(1);
    platform->attachChild(ledge);
    new eALBox(hero, eALBoxCoords{{-200, -200, -200, 200, 200, 300}});
    history->begin(hero, nullptr);
    // The qualified name calls Gadget's begin without virtual dispatch, so an override in a
    // derived class does not run. The history link, shape, collision actor and dt are set by the
    // lines below instead.
    edge->Gadget::begin(hero, nullptr);
    edge->history = history.get();
    edge->getOrCreateHShape();
    edge->collisionAction.linkToActor(hero, true, false);
    edge->dt = 1;
    history->edgeOwner = ledge;
    // The point is in the owner's space: moving the platform moves the hanging place with it.
    history->edgeNavyPoint = {0, 0, 200};
    history->edgeNormal = {0, 1, 0};
  }
  void TearDown() override {
    history->end();
    eScene::setCurrent(nullptr);
  }
  // One movement step from the actor's transform.
  void frame() {
    // Start and target both begin at the hero's present transform, so computeMotion works from a
    // fresh step and nothing is left over from the last one.
    edge->startSRP = edge->newSRP = hero->local();
    edge->motion = edge->computeMotion();
    edge->move();
    // Written back so that the next frame() continues from here; the blend test relies on this
    // chaining.
    hero->setPosition(edge->newSRP.pos);
    hero->setRotation(edge->newSRP.rot);
  }
};

// The pose is the edge point in world space, moved d along the flattened normal and H down. With
// the owner at (50, 0, 10), the point (0, 0, 200) becomes (50, 0, 210), and d 20 and H 100 give
// (50, 20, 110). In the last case the normal's z of 0.5 must be dropped before normalizing:
// otherwise x would come out near 17.9 instead of 20, and the height would change.
TEST_F(Edge, TheHangingPoseSitsBehindAndBelowTheEdgePoint) {
  struct Case {
    float d, H;
    eSRP owner;
    ePoint3 normal, expected;
  } cases[] = {
      {0, 0, eSRP::identity(), {0, 1, 0}, {0, 0, 200}},
      {20, 100, eSRP::identity(), {0, 1, 0}, {0, 20, 100}},
      {20, 100, eSRP{eQuat::identity(), {50, 0, 10}, 1}, {0, 1, 0}, {50, 20, 110}},
      {20, 0, eSRP::identity(), {1, 0, 0.5f}, {20, 0, 200}},
  };
  for (const Case& c : cases) {
    edge->d = c.d;
    edge->H = c.H;
    platform->setWorldSRP(c.owner);
    history->edgeNormal = c.normal;
    ePoint3 p;
    eQuat q;
    edge->computeHangTransform(p, q, eEdgePhysics::POSE_ONLY);
    EXPECT_NEAR(p.x, c.expected.x, 0.01f) << c.d;
    EXPECT_NEAR(p.y, c.expected.y, 0.01f) << c.d;
    EXPECT_NEAR(p.z, c.expected.z, 0.01f) << c.d;
    // The hero's forward is -y in its own space, so a dot product of -1 with the horizontal normal
    // means it looks straight at the edge.
    const ePoint3 facing = q.rotateVector({0, -1, 0});
    EXPECT_NEAR(facing.dot(ePoint3{c.normal.x, c.normal.y, 0}.normalized()), -1, 0.001f) << "faces the edge";
  }
}

TEST_F(Edge, TheBlendReachesThePoseAndThenPinsTheCamera) {
  edge->cameraTarget = camera.get();
  edge->hanging = true;
  hero->setPosition({0, 300, 200});
  edge->enterState(nullptr);
  EXPECT_FALSE(edge->status("wasCameraNotified", nullptr));
  // From y 300 the hero covers 100 a step and arrives on the third. The camera count starts on the
  // arrival step, not before, and goes on rising while the hero hangs.
  const float expectedY[] = {200, 100, 0, 0};
  const int expectedCount[] = {0, 0, 1, 2};
  for (int i = 0; i < 4; ++i) {
    frame();
    EXPECT_NEAR(hero->local().pos.y, expectedY[i], 0.01f) << "step " << i + 1;
    EXPECT_EQ(edge->cameraNotifyCount, expectedCount[i]) << "step " << i + 1;
  }
  EXPECT_TRUE(edge->status("wasCameraNotified", nullptr));
  EXPECT_TRUE(camera->isPivotFixed());
  EXPECT_FLOAT_EQ(camera->floorPoint().z, 200);
  EXPECT_EQ(history->standOnNode(), ledge);
  edge->ownState = nullptr;
  // Leaving undoes the camera's fixed pivot and resets the count, so a later hang starts its
  // notification from zero.
  edge->leaveState(nullptr);
  EXPECT_FALSE(camera->isPivotFixed());
  EXPECT_EQ(edge->cameraNotifyCount, 0);
}

TEST_F(Edge, WithoutACameraTargetTheStatusIsTrueAtOnce) {
  // The fixture's camera exists but is not assigned to the gadget here, so there is no
  // notification to wait for. A script waiting on this status would otherwise be stuck.
  EXPECT_TRUE(edge->status("wasCameraNotified", nullptr));
}

TEST_F(Edge, TheHangingHeroFollowsItsOwnerButKeepsTheNormalsHeading) {
  edge->hanging = true;
  // Without a blend time the first frame lands on the pose itself.
  edge->interpTotal = 0;
  edge->enterState(nullptr);
  eQuat turned;
  // Half a turn is 32768 in this unit, so this is a quarter turn. The edge point lies on the
  // turning axis, so only the platform's shift shows in the expected place, (100, 0, 200).
  turned.setAxisAngle16(ePoint3{0, 0, 1}, 16384);
  platform->setWorldSRP(eSRP{turned, {100, 0, 0}, 1});
  frame();
  const ePoint3 moved = eSRP{turned, {100, 0, 0}, 1}.transformPoint({0, 0, 200});
  EXPECT_NEAR(hero->local().pos.x, moved.x, 0.01f);
  EXPECT_NEAR(hero->local().pos.z, moved.z, 0.01f);
  EXPECT_NEAR(hero->local().rot.getHeading(), eQuat::identity().getHeading(), 0.001f);
}

TEST_F(Edge, TheJumpsMessagesReachTheEdgeGadget) {
  eMsg off("disableRotation");
  EXPECT_EQ(edge->receiveMsg(&off), 1);
  EXPECT_FALSE(edge->rotationEnabled);
}

// The count follows the horizontal length and is capped: 120 and 300 both give 10, while a purely
// vertical move of 80 still gets one probe.
TEST_F(Edge, PathProbes) {
  struct Case {
    ePoint3 delta;
    int probes;
  } cases[] = {{{25, 0, 0}, 3}, {{120, 0, 0}, 10}, {{0, 0, 80}, 1}, {{300, 0, 0}, 10}};
  for (const Case& c : cases) EXPECT_EQ(eEdgePhysics::pathProbeCount(c.delta), c.probes) << c.delta.x;
}

TEST_F(Edge, AWallAcrossThePathBlocksIt) {
  // The same path is tested before and after the wall is added, so the second result can come from
  // the wall alone. It stands at x 60, between the path's ends at 0 and 100.
  EXPECT_FALSE(edge->isHangPathBlocked({0, 0, 0}, {100, 0, 0}));
  const std::vector<ePoint3> wall = {{60, -100, -50}, {60, 100, -50}, {60, 100, 200},
                                     {60, -100, -50}, {60, 100, 200}, {60, -100, 200}};
  world.add(makeMesh(wall).get());
  EXPECT_TRUE(edge->isHangPathBlocked({0, 0, 0}, {100, 0, 0}));
}

TEST_F(Edge, LettingGoDropsTheEdgeExceptOnANetworkClient) {
  struct Case {
    bool client;
    bool kept;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    // A single view player without the server role makes this a network client; ALL_VIEWS stands
    // for a game without a network.
    theMPGame().setViewPlayer(c.client ? 0 : eMPGame::ALL_VIEWS);
    theMPGame().setServer(false);
    // Set anew for every case, because the first one ends with the edge dropped.
    history->edgeOwner = ledge;
    edge->hanging = false;
    frame();
    EXPECT_EQ(history->edgeOwner != nullptr, c.kept) << c.client;
    EXPECT_EQ(history->standOnNode(), nullptr);
  }
  // theMPGame is global, so its view setting would carry over into later tests.
  theMPGame().setAllPlayerViews();
}
}  // namespace

namespace {
// A wall whose top edge, at height 140 along y = 100, faces a hero standing at y < 100.
struct EdgeDetector : Edge {
  void SetUp() override {
    Edge::SetUp();
    const std::vector<ePoint3> face = {{-100, 100, 0}, {100, 100, 0}, {100, 100, 140}, {-100, 100, 0}, {100, 100, 140}, {-100, 100, 140}};
    eTransform* wall = world.add(makeMesh(face).get());
    eRefPtr<eGeoArray<ePoint4>> points = new eGeoArray<ePoint4>(2);
    points->set(0, {-100, 100, 140, 1});
    points->set(1, {100, 100, 140, 1});
    auto* top = new eGeoEdge;
    top->setPoints(points.get());
    wall->attachChild(top);
    // Removes the base fixture's ready-made edge, so that an owner found later must come from
    // detection.
    history->edgeOwner = nullptr;
    edge->edgeDetectorR = 40;
    edge->edgeDetectorY = 30;
    edge->edgeDetectorZ = 120;
    // With the normal pointing to -y, these place the hanging hero at y 100 - 35 = 65 and z 140 -
    // 100 = 40.
    edge->d = 35;
    edge->H = 100;
    eQuat facingWall;
    facingWall.setAxisAngle16(ePoint3{0, 0, 1}, 32768);
    edge->newSRP = eSRP{facingWall, {0, 60, 10}, 1};
  }
  // The order matters: detection raises the edge bit, updateEnvironment latches it, and the status
  // reads the latched value.
  bool found() {
    edge->detectEdge();
    history->updateEnvironment();
    return history->status("edge", nullptr);
  }
};

TEST_F(EdgeDetector, AnEdgeWithRoomToHangIsGrabbable) {
  // The gadget serves as its own edge mover; without one the extra check for room fails and the
  // edge is refused.
  edge->edgeMover = edge.get();
  EXPECT_TRUE(found());
  ASSERT_NE(history->edgeOwner, nullptr);
  EXPECT_NEAR(history->edgeNavyPoint.z, 140, 0.01f);
  EXPECT_NEAR(history->edgeNormal.y, -1, 0.001f) << "the normal points to the hero";
}

TEST_F(EdgeDetector, WithoutTheEdgeGadgetOnlyASkippedCheckGrabs) {
  EXPECT_FALSE(found());
  edge->skipExtraEdgeCheck = true;
  EXPECT_TRUE(found());
}

TEST_F(EdgeDetector, ANetworkPlayerLooksForEdgesOnlyOnceTheSessionRuns) {
  edge->edgeMover = edge.get();
  struct Case {
    int viewPlayer;
    bool session;
    bool expected;
  } cases[] = {{eMPGame::ALL_VIEWS, false, true}, {0, false, false}, {0, true, true}};
  // Being a network player is not enough: view player 0 finds the edge just when a session is
  // running.
  for (const Case& c : cases) {
    if (c.session) theNetMgr().startTestSession(true, 0);
    theMPGame().setViewPlayer(c.viewPlayer);
    EXPECT_EQ(found(), c.expected) << c.viewPlayer << " " << c.session;
    theNetMgr().endSession();
  }
}

TEST_F(EdgeDetector, AnObstacleOverTheHangingPlaceRejectsTheEdge) {
  edge->edgeMover = edge.get();
  // A plate at height 120 with an upright triangle at its side, spanning y 50 to 80 and so
  // covering the hanging place at y 65. The edge itself is unchanged; the lack of room rejects it.
  world.add(makeMesh({{-20, 50, 120}, {20, 50, 120}, {20, 80, 120}, {-20, 50, 120}, {20, 80, 120}, {-20, 80, 120},
                      {-20, 50, 110}, {-20, 80, 130}, {-20, 80, 110}})
                .get());
  EXPECT_FALSE(found());
}
}  // namespace
