/*
 * Tests the game camera's stack of weighted views and what acts on it: controllers, cuts, blends,
 * shake, stick input, hints and the debug view. FakeCtrl and FakeTarget stand in for a real
 * controller and its subject; they return fixed values and count the calls they get, so a test can
 * tell what an update did. A controller set on the camera stays pending until updateCameraCtrl
 * runs, which is why most tests set one and update once before they begin. The fixture writes the
 * shake resource before it constructs a camera, because the constructor needs it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "camera/CameraCtrl2.h"
#include "camera/GameCamera.h"
#include "core/TestFiles.h"
#include "core/io/Archive.h"
#include "core/lang/Message.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/input/Pad.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Group.h"
#include "game/GameTestUtil.h"
#include "port/input/Hid.h"
#include "port/input/Keyboard.h"
#include "port/input/Mouse.h"

namespace {
// Counts the calls that matter to the tests and keeps the look point it was last oriented to. The
// public fields let a test choose sub-steps and blending.
struct FakeTarget : eCameraViewTarget {
  void updateActorTransform() override { ++actorUpdates; }
  void storePreviousPosition() override { ++stores; }
  void updateTracePoint(float, float) override {}
  ePoint3 getLookPoint() const override { return look; }
  void computePitchAndFov(eGameCamera*, const ePoint3& l, float) override { oriented = l; }
  bool wantsSubsteps() const override { return substeps; }
  float slaveCameraBlendTime() const override { return blendTime; }
  bool canBlendOnChange() const override { return blendOnChange; }
  void resetFilterHistory() override { ++filterResets; }
  eObject* targetObject() override { return nullptr; }
  ePoint3 look{0, 100, 0};
  ePoint3 oriented{0, 0, 0};
  bool substeps = false;
  bool blendOnChange = false;
  float blendTime = 10;
  int actorUpdates = 0;
  int stores = 0;
  int filterResets = 0;
};

// A controller with a fixed eye and view whose target is its own member, so the target lives
// exactly as long as the controller.
struct FakeCtrl : eCameraCtrl2 {
  void setHint(eRefCounter* p, eTransform*) override { hint = p, ++hints; }
  // The comma operator counts the call first and then yields canBlend.
  bool prepareBlendIn() override { return ++prepares, canBlend; }
  void resetView() override { ++viewResets; }
  void resetTarget() override { ++targetResets; }
  void update(float dt) override { ++updates, lastDt = dt; }
  bool canStickYaw() override { return true; }
  bool canStickPitch() override { return true; }
  bool useAltStickMapping() override { return alt; }
  bool canShowStickIcon() override { return true; }
  bool useR2ToFB() override { return false; }
  ePoint3 getEyePoint() override { return eye; }
  ePoint3 getLookPoint() override { return target.look; }
  float getVerticalFov() override { return 1.0f; }
  float getRoll() override { return 0; }
  void onCutToCamera(eCamera*) override { ++cuts; }
  eCameraViewTarget* getTarget() override { return &target; }
  FakeTarget target;
  ePoint3 eye{0, -300, 50};
  eRefCounter* hint = nullptr;
  bool canBlend = true;
  bool alt = false;
  int hints = 0, prepares = 0, viewResets = 0, targetResets = 0, updates = 0, cuts = 0;
  float lastDt = 0;
};

// A game camera with a shake resource whose offset is (0, 0, 1) all along.
struct CameraFixture : testing::Test {
  TestFiles files;
  eRefPtr<eGameCamera> camera;
  FakeCtrl ctrl;
  void SetUp() override {
    eRefPtr<eGroup> root(new eGroup("shake", nullptr));
    eRefPtr<eTransform> dummy(new eTransform(eGameCamera::SHAKE_DUMMY, root.get()));
    eRefPtr<eLeafCtrl<ePoint3Key>> offset(new eLeafCtrl<ePoint3Key>(ePoint3{0, 0, 1}));
    // Only the third control, the offset, is given; the other two are null.
    dummy->setCtrl(new eSRPCombineCtrl(nullptr, nullptr, offset.get()));
    saveArchive(eGameCamera::SHAKE_RESOURCE, root.get(), Archive::SCENE_VERSION);
    // The constructor looks for the shake resource, so the archive has to be saved by now.
    camera = new eGameCamera;
    camera->reset();
  }
  void TearDown() override {
    // The camera goes before the storage is cleared, and clearing makes the next test load its own
    // shake archive.
    camera = nullptr;
    eResourceStorage::instance().clearAll();
  }
  void update(float dt) { camera->updateCameraCtrl(dt, 0); }
};
}  // namespace

TEST_F(CameraFixture, TheFirstUpdateCutsToTheControllersView) {
  EXPECT_STREQ(camera->name().c_str(), "Observer");
  camera->setController(&ctrl, true, false);
  // Nothing is cut yet: the controller is only noted, and the update below makes it the sole view
  // with full weight.
  EXPECT_EQ(camera->pendingController(), &ctrl);
  update(1);
  ASSERT_EQ(camera->viewCount(), 1);
  EXPECT_EQ(camera->view(0).weight, 1.0f);
  EXPECT_EQ(camera->currentTarget(), &ctrl.target);
  EXPECT_EQ(ctrl.viewResets, 1);
  EXPECT_FLOAT_EQ(camera->local().pos.y, -300);
  // Controllers give the angle in radians and the camera keeps degrees: 1 radian is 57.29578.
  EXPECT_FLOAT_EQ(camera->fov(), 1.0f * 57.29578f);
  EXPECT_FLOAT_EQ(ctrl.target.oriented.y, 100);
  EXPECT_EQ(ctrl.target.actorUpdates, 1);
  EXPECT_EQ(ctrl.target.stores, 1);
}

TEST_F(CameraFixture, SubStepsFollowTheFrameTime) {
  camera->setController(&ctrl, true, false);
  ctrl.target.substeps = true;
  const struct {
    float dt;
    int steps;
  } cases[] = {{0.5f, 3}, {0.1f, 1}, {0.3f, 2}, {5, 3}};
  for (const auto& c : cases) {
    ctrl.updates = 0;
    update(c.dt);
    EXPECT_EQ(ctrl.updates, c.steps) << c.dt;
    EXPECT_FLOAT_EQ(ctrl.lastDt, c.dt / float(c.steps)) << c.dt;
  }
  // The target decides: if it does not want sub-steps, even a long frame is one update with the
  // whole time.
  ctrl.target.substeps = false;
  ctrl.updates = 0;
  update(0.5f);
  EXPECT_EQ(ctrl.updates, 1);
}

// Views are stacked with the oldest at index 0. A finished blend hides all that lies below it, so
// those views can be removed and the indices move down.
TEST_F(CameraFixture, BlendsStackAndFoldWhenTheNewestIsComplete) {
  camera->setController(&ctrl, true, false);
  update(1);
  eRefPtr<eCamera> a(new eCamera);
  eRefPtr<eCamera> b(new eCamera);
  a->setPosition(ePoint3{100, 0, 0});
  b->setPosition(ePoint3{200, 0, 0});
  camera->blendToCamera(a.get(), eGameCamera::SEARCH_NONE);
  camera->blendToCamera(a.get(), eGameCamera::SEARCH_NONE);  // already on top: nothing
  EXPECT_EQ(camera->viewCount(), 2);
  update(4);
  camera->blendToCamera(b.get(), eGameCamera::SEARCH_NONE);
  EXPECT_EQ(camera->viewCount(), 3);
  update(4);
  EXPECT_EQ(camera->viewCount(), 3);
  // Two updates of 4 have passed since this blend began, yet the weight is 4 / 10: the first
  // update after a push counts as zero. The next two bring it to 8 and then 12, past the duration
  // of 10.
  EXPECT_FLOAT_EQ(camera->view(1).weight, 0.4f);
  update(4);
  update(4);  // the first blend is complete: the controller's view below it goes
  ASSERT_EQ(camera->viewCount(), 2);
  EXPECT_EQ(camera->view(0).camera, a.get());
  // The blend to b started one update later, so it completes one update later and removes a.
  update(4);
  ASSERT_EQ(camera->viewCount(), 1);
  EXPECT_EQ(camera->view(0).camera, b.get());
  // Back to the game camera, with the controller's blend time.
  eRefPtr<eMsg> back(new eMsg("blend_to_game_camera"));
  camera->receiveMsg(back.get());
  // The message pushes the controller as a new view on top of b instead of digging out the old
  // one, which was already removed.
  ASSERT_EQ(camera->viewCount(), 2);
  EXPECT_EQ(camera->view(1).duration, eGameCamera::CONTROLLER_BLEND_TIME);
  EXPECT_EQ(camera->view(1).controller, &ctrl);
}

TEST_F(CameraFixture, CutsReplaceTheStackAndACutBackNeedsANamedCamera) {
  camera->setController(&ctrl, true, false);
  update(1);
  eRefPtr<eMsg> cutBack(new eMsg("cut_to_game_camera"));
  camera->receiveMsg(cutBack.get());
  // The count of 1 comes from the first update; the message must add nothing to it.
  EXPECT_EQ(ctrl.viewResets, 1);  // only the controller's view: nothing to cut back from
  eRefPtr<eCamera> a(new eCamera);
  eRefPtr<eRefMsg> cut(new eRefMsg("cut_to_camera_fwd_search", a.get()));
  camera->receiveMsg(cut.get());
  ASSERT_EQ(camera->viewCount(), 1);
  EXPECT_EQ(camera->view(0).camera, a.get());
  // The controller is told that a named camera took over, and its target drops its filter history
  // so that old samples do not smear across the cut.
  EXPECT_EQ(ctrl.cuts, 1);
  EXPECT_EQ(ctrl.target.filterResets, 1);
  camera->receiveMsg(cutBack.get());
  EXPECT_EQ(camera->view(0).controller, &ctrl);
  // Cutting back resets the controller's view again, so it starts clean instead of from where it
  // was left.
  EXPECT_EQ(ctrl.viewResets, 2);
}

TEST_F(CameraFixture, ARemoteCameraIgnoresCutsAndBlends) {
  camera->setController(&ctrl, true, false);
  update(1);
  // These three hooks describe a client whose own player is 0. Player 1 therefore belongs to
  // another machine, and its camera is remote.
  theCameraNetworkHooks.isNetworkGame = [] { return true; };
  theCameraNetworkHooks.isNetworkServer = [] { return false; };
  theCameraNetworkHooks.localNetworkPlayer = [] { return 0; };
  camera->setPlayer(1);
  EXPECT_TRUE(camera->isRemote());
  EXPECT_EQ(camera->padIndex(), 1);
  eRefPtr<eCamera> a(new eCamera);
  camera->cutToCamera(a.get(), 0);
  camera->blendToCamera(a.get(), 0);
  // Neither call may add or replace a view, so the controller's view stays alone.
  EXPECT_EQ(camera->viewCount(), 1);
  // The hooks are global, so they go back to their defaults before any further check and before
  // the next test.
  theCameraNetworkHooks = eCameraNetworkHooks();
  camera->setPlayer(2);
  EXPECT_FALSE(camera->isRemote());
  // The pad index is not simply the player number: the remote player 1 gave 1, while the local
  // player 2 gives 3.
  EXPECT_EQ(camera->padIndex(), 3);
}

TEST_F(CameraFixture, ANinthViewDropsTheBottomOne) {
  eRefPtr<eCamera> cameras[9];
  for (int i = 0; i < 9; ++i) {
    cameras[i] = new eCamera;
    // The first view has a duration of 0 and the others 10. No update runs, so nothing can fold
    // and the stack fills up.
    camera->pushView(nullptr, nullptr, nullptr, cameras[i].get(), 0, i == 0 ? 0 : 10);
  }
  ASSERT_EQ(camera->viewCount(), eGameCamera::MAX_VIEWS);
  // The stack holds 8. The ninth push removes camera 0 and moves the rest down, so index i now
  // holds cameras[i + 1].
  EXPECT_EQ(camera->view(0).camera, cameras[1].get());
  EXPECT_EQ(camera->view(7).camera, cameras[8].get());
}

namespace {
// How far the camera moved along its local z.
float alongLocalZ(const eGameCamera& c) { return c.local().pos.dot(c.local().rot.rotateVector(ePoint3{0, 0, 1})); }
}  // namespace

// The resource's offset is 1 along z at every time, so each running slot adds exactly its strength
// and the sums below can be read off.
TEST_F(CameraFixture, ShakeSlotsAddUpAndAFourthIsDropped) {
  for (int i = 0; i < 4; ++i) camera->startShake(1);
  camera->setPosition(ePoint3{0, 0, 0});
  // Three slots of strength 1 give 3; the fourth start found no free slot and has no effect.
  camera->applyShake(10);
  EXPECT_NEAR(alongLocalZ(*camera), 3, 1e-5);
  camera->startShake(1);  // all three still running
  camera->applyShake(10);
  // The position was not reset, and shake is added to wherever the camera stands: 3 + 3 = 6.
  EXPECT_NEAR(alongLocalZ(*camera), 6, 1e-5);
  EXPECT_FLOAT_EQ(camera->shakeTimer(0), 20);
  // Starting anew puts the slot's timer back to 0 and gives it strength 2, while slots 1 and 2
  // keep their old strength.
  camera->startShake(2);  // slot 0 is free at 20
  EXPECT_FLOAT_EQ(camera->shakeTimer(0), 0);
  camera->setPosition(ePoint3{0, 0, 0});
  camera->applyShake(1);
  EXPECT_NEAR(alongLocalZ(*camera), 2 + 1 + 1, 1e-5);  // the others' last step at 20
}

// A kick given as three numbers drives a spring, unlike the numbered strengths that play the shake
// resource.
TEST_F(CameraFixture, TheSpringKickSwingsBackAndSettles) {
  eRefPtr<eFloatTriple> kick(eFloatTriple::eFloatTripleXYZ(0, 0, 2));
  eRefPtr<eRefMsg> msg(new eRefMsg("shake", kick.get()));
  camera->receiveMsg(msg.get());
  const float expected[] = {-5, 0.25f};
  for (float z : expected) {
    // The camera is put back before each step, so the value read is that step's offset alone and
    // not a sum. The change of sign is the swing back.
    camera->setPosition(ePoint3{0, 0, 0});
    camera->applyShake(1);
    EXPECT_NEAR(alongLocalZ(*camera), z, 1e-4) << z;
  }
  for (int i = 0; i < 400; ++i) camera->applyShake(1);
  camera->setPosition(ePoint3{0, 0, 0});
  camera->applyShake(1);
  // The comparison is exact: the spring has to come to rest at zero and not merely become small.
  EXPECT_EQ(camera->local().pos.length(), 0.0f);
}

// Pitch is a weighted sum of recent samples. A full push of -1 gives -1 * 0.4; one sample later it
// weighs 0.3, and the new one counts as 0, which leaves -0.3.
TEST_F(CameraFixture, TheCameraStickDecaysAndAveragesItsSamples) {
  camera->sampleCameraStick(1, 0, 0, -1, 1, true);
  EXPECT_TRUE(camera->lookButtonHeld());
  EXPECT_FLOAT_EQ(camera->pitchInput(), -0.4f);  // the newest sample weighs 0.4
  const float yaw = camera->yawInput();
  EXPECT_GT(yaw, 0);
  camera->sampleCameraStick(1, 0, 0, 0.3f, 0, false);  // inside the dead zone
  EXPECT_FLOAT_EQ(camera->pitchInput(), -0.3f);
  // Yaw does not stop at once when the stick is let go: it falls to 0.6 of its value plus 38 *
  // 0.00005 = 0.0019.
  EXPECT_NEAR(camera->yawInput(), yaw + (38 * (0.001f * 0.05f)) - 0.4f * yaw, 1e-6);
}

// Hints are entered with a zone and a sender but left by the sender alone. The controller is given
// the zone on top of the stack.
TEST_F(CameraFixture, HintsStackAndAnUnknownLeaveClearsThem) {
  camera->setController(&ctrl, true, false);
  update(1);
  eRefPtr<eRefCounter> zoneA(new eRefCounter);
  eRefPtr<eRefCounter> zoneB(new eRefCounter);
  eRefPtr<eTransform> senderA(new eTransform("a", nullptr));
  eRefPtr<eTransform> senderB(new eTransform("b", nullptr));
  camera->enterHint(zoneA.get(), senderA.get());
  camera->enterHint(zoneB.get(), senderB.get());
  EXPECT_EQ(ctrl.hint, zoneB.get());
  camera->leaveHint(senderB.get());
  // Leaving the top zone hands the one below back to the controller.
  EXPECT_EQ(ctrl.hint, zoneA.get());
  eRefPtr<eTransform> stranger(new eTransform("c", nullptr));
  EXPECT_EQ(capturedStdout([&] { camera->leaveHint(stranger.get()); }),
            "[MC1]::leaveHint(): Unable to pop. clearing everyting.\n");
  EXPECT_EQ(camera->hintCount(), 0);
  // The controller must also be told that no hint is left, or it would keep following zoneA.
  EXPECT_EQ(ctrl.hint, nullptr);
}

// Controllers and targets can end before the camera does. Each has to be taken out explicitly, and
// forgetting a controller removes its views as well.
TEST_F(CameraFixture, EndedControllersAndListEntriesAreForgotten) {
  camera->setController(&ctrl, true, false);
  update(1);
  eRefPtr<eTransform> second(new eTransform("second", nullptr));
  camera->set2ndTarget(second.get());
  camera->forgetController(&ctrl);
  camera->removeSecondTarget(second.get());
  EXPECT_EQ(camera->viewCount(), 0);
  EXPECT_EQ(camera->currentController(), nullptr);
  EXPECT_EQ(camera->secondTargets().count(), 0);
  update(1);  // nothing left to run
}

// While debugging is on, the camera holds two views and swaps them: the game's view is put in for
// the update and the developer's view comes back after it.
TEST_F(CameraFixture, TheDebugViewKeepsTheGameViewApart) {
  camera->setController(&ctrl, true, false);
  update(1);
  eGameCamera::setCameraDebug(true);
  EXPECT_EQ(camera->getCameraCtrl(), nullptr);
  update(1);  // saves the game view, puts the debug view back
  camera->setPosition(ePoint3{5, 5, 5});  // the developer flies the camera
  update(1);
  // This update must not pull the camera to the controller's eye, so the flown position survives.
  EXPECT_FLOAT_EQ(camera->local().pos.x, 5);
  // Every debug section that an update opens is closed again, so the depth is back at 0 between
  // updates.
  EXPECT_EQ(eGameCamera::debugDepth(), 0);
  eGameCamera::setCameraDebug(false);
  update(1);
  // Leaving debug mode gives the camera back to the controller, whose eye is at y = -300.
  EXPECT_FLOAT_EQ(camera->local().pos.y, -300);
  EXPECT_NE(camera->getCameraCtrl(), nullptr);
}

// The game's view is stored when a section ends and restored when the next begins. A roll turns up
// and right but not the viewing direction, so these two vectors show whether it was kept.
TEST_F(CameraFixture, ARolledGameViewKeepsItsRollThroughTheDebugSections) {
  eGameCamera::setCameraDebug(true);
  camera->beginCameraDebug();
  camera->setAnglesWithRoll(10, 30, 0.6f, camera->look());  // the game's logic rolls its own view
  const ePoint3 up = camera->up(), right = camera->right();
  camera->endCameraDebug();
  camera->beginCameraDebug();
  EXPECT_NEAR((camera->up() - up).length(), 0, 1e-4f);
  EXPECT_NEAR((camera->right() - right).length(), 0, 1e-4f);
  camera->endCameraDebug();
  eGameCamera::setCameraDebug(false);
}

// The front end shares the mouse; the camera of the level after it takes the mouse back for the game.
TEST_F(CameraFixture, ACameraSectionTakesTheMouseBackFromTheFrontEnd) {
  eInputDevices devices;
  auto owned = std::make_unique<portFakeMouse>();
  // The devices take over ownership below, so a plain pointer is kept to look at the fake
  // afterwards.
  portFakeMouse* mouse = owned.get();
  devices.mouse = std::move(owned);
  initInputDevices(std::move(devices));
  // This is the state the front end leaves behind: the mouse is shared with the system.
  setMouseExclusive(false);
  update(1);
  EXPECT_TRUE(isMouseExclusive());
  // Both the input layer's own flag and the device have to change.
  EXPECT_TRUE(mouse->exclusive);
  shutdownInput();
}

TEST(Camera, DefaultsAndVerticalFieldOfView) {
  eRefPtr<eCamera> c(new eCamera);
  EXPECT_STREQ(c->name().c_str(), "observer");
  EXPECT_TRUE(c->followsGameTarget());
  // The angle is returned in radians and converted here, giving about 59.8 degrees.
  EXPECT_NEAR(c->verticalFov() * 57.29578f, 59.8f, 0.05f);
  eRefPtr<eTransform> node(new eTransform("target", nullptr));
  eRefPtr<eRefMsg> msg(new eRefMsg("setTarget", node.get()));
  EXPECT_EQ(c->receiveMsg(msg.get()), 1);
  // Giving the camera a target of its own ends its following of the game's target.
  EXPECT_FALSE(c->followsGameTarget());
  EXPECT_EQ(c->lookTarget(), node.get());
}

TEST(Camera, AShakeResourceWithoutItsDummyIsFatal) {
  TestFiles files;
  eRefPtr<eGroup> root(new eGroup("shake", nullptr));
  // The archive itself is valid and holds a node, so only the missing name can cause the error.
  eRefPtr<eTransform> other(new eTransform("other", root.get()));
  saveArchive(eGameCamera::SHAKE_RESOURCE, root.get(), Archive::SCENE_VERSION);
  EXPECT_EQ(fatalText([] { eRefPtr<eGameCamera> c(new eGameCamera); }),
            "shaking_camera_offset.ar: dummy '+Dummy01' not found.");
  eResourceStorage::instance().clearAll();
}
