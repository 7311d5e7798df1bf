// The chariot steered through the input layer: a Wii remote with its Nunchuk, held sideways, steers the team with
// the Nunchuk's stick as the arrow keys do, drives it with A and brakes with Z; the remote's own direction pad goes
// to the right stick, which the chariot does not read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "ChariotNodes.h"
#include "engine/input/ActionBinding.h"
#include "engine/input/Pad.h"
#include "engine/input/PadGadget.h"
#include "engine/physics/OdeWorld.h"
#include "engine/physics/invokeOdeWorldStep.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "port/input/Hid.h"
#include "port/input/Keyboard.h"
#include "port/input/Mouse.h"
#include "rides/OdeTest.h"
#include "rides/SplineRespawner.h"

namespace {
using Bytes = std::vector<uint8_t>;
constexpr float STEP_SECONDS = 1.0f / 30;
constexpr int SC_LEFT = 203, SC_RIGHT = 205, SC_RSHIFT = 54;
// Report 0x37: buttons, acceleration, ten bytes of IR points, six of the Nunchuk.
constexpr size_t IR_AT = 6, NUNCHUK_AT = 16, REPORT_BYTES = 22;
constexpr uint8_t BUTTON_A = 0x08;                                   // second button byte
constexpr uint8_t BUTTON_DOWN = 0x04;                                // first button byte
constexpr uint8_t NUNCHUK_RELEASED = 0x03, NUNCHUK_Z = 0x02;         // low bits of the last byte, 0 = held
// The Nunchuk's stick calibration: minimum, centre and maximum of both axes.
constexpr uint8_t STICK_MIN = 30, STICK_CENTRE = 130, STICK_MAX = 230;
constexpr auto READER_LIMIT = std::chrono::seconds(5);

// The wire byte that the Nunchuk sends for a value.
uint8_t scrambled(uint8_t v) { return uint8_t(uint8_t(v - 0x17) ^ 0x17); }

// A successful reply to a memory read: its data from byte 6.
Bytes readReply(const Bytes& data) {
  constexpr size_t DATA_AT = 6;
  Bytes r(REPORT_BYTES, 0);
  r[0] = 0x21;
  r[3] = 0xF0;
  std::copy(data.begin(), data.end(), r.begin() + DATA_AT);
  return r;
}

struct Remote {
  uint8_t buttons[2] = {0, 0};
  uint8_t stickX = STICK_CENTRE;
  uint8_t nunchukButtons = NUNCHUK_RELEASED;

  Bytes report() const {
    Bytes r(REPORT_BYTES, 0);
    r[0] = 0x37;
    r[1] = buttons[0];
    r[2] = buttons[1];
    r[3] = r[4] = 100, r[5] = 120;  // at rest, one g down the remote's z
    for (size_t i = IR_AT; i < NUNCHUK_AT; ++i) r[i] = 0xFF;
    const uint8_t nunchuk[6] = {stickX, STICK_CENTRE, 100, 100, 150, nunchukButtons};
    for (size_t i = 0; i < 6; ++i) r[NUNCHUK_AT + i] = scrambled(nunchuk[i]);
    return r;
  }
};

struct ChariotByWii : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  Actor* actor = new Actor("chariot", scene.get());
  eRefPtr<ePadGadget> pad{new ePadGadget};
  eRefPtr<eSplineRespawner> respawner{new eSplineRespawner};
  eRefPtr<eOdeTest> chariot{new eOdeTest};
  portFakeKeyboard* keyboard = nullptr;
  portReplayHidDevice* wiimote = nullptr;
  float time = 0;

  void SetUp() override {
    addChariotNodes(actor, {pad.get(), respawner.get(), chariot.get()});
    eScene::setCurrent(scene.get());

    eInputDevices devices;
    auto k = std::make_unique<portFakeKeyboard>();
    keyboard = k.get();
    devices.keyboard = std::move(k);
    devices.mouse = std::make_unique<portFakeMouse>();
    devices.openPads = false;
    auto w = std::make_unique<portReplayHidDevice>();
    wiimote = w.get();
    devices.wiimotes.push_back(std::move(w));
    testing::internal::CaptureStdout();
    initInputDevices(std::move(devices));
    // The remote's calibration (zero 100, one g 120) and the Nunchuk's.
    send(readReply({100, 100, 100, 0, 120, 120, 120}));
    Bytes nunchuk = {100, 100, 100, 0, 150, 150, 150, 0, STICK_MAX, STICK_MIN, STICK_CENTRE, STICK_MAX, STICK_MIN,
                     STICK_CENTRE};
    for (uint8_t& b : nunchuk) b = scrambled(b);
    send(readReply(nunchuk));
    send(Remote{}.report());
    pad->begin(actor, nullptr);
    chariot->begin(actor, nullptr);
    chariot->restart();
    testing::internal::GetCapturedStdout();
    dCreatePlane(theOdeWorld.staticSpace(), 0, 0, 1, 0);
  }
  void TearDown() override {
    odeScratchEnd();
    chariot->end();
    shutdownInput();
    eScene::setCurrent(nullptr);
  }

  // Queues the report and waits until the remote's reader has taken it and found the queue empty again.
  void send(const Bytes& report) {
    const int idle = wiimote->idleReads();
    wiimote->queueReport(report);
    const auto deadline = std::chrono::steady_clock::now() + READER_LIMIT;
    while (wiimote->idleReads() <= idle + 1 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // Frames as the game runs them: input is polled, the pad gadget reads its record, the world steps.
  void frames(int n) {
    odeScratchBegin();
    for (int i = 0; i < n; ++i) {
      pollInput();
      pad->update(nullptr);
      invokeOdeWorldStep(STEP_SECONDS);
      time += 1;
      scene->update(1, time);
      chariot->update(nullptr);
    }
    odeScratchEnd();
  }

  // The team's heading about z, from its forward (−y) direction: growing as it turns left.
  float heading() const {
    dVector3 forward;
    dBodyVectorToWorld(chariot->horses(), 0, -1, 0, forward);
    return float(std::atan2(forward[0], -forward[1]));
  }
  ePoint3 horsesAt() const { return fromOde(dBodyGetPosition(chariot->horses())); }
};

TEST_F(ChariotByWii, TheNunchuksStickSteersAsTheArrowKeysDoAndADrives) {
  constexpr int STEER_FRAMES = 20, DRIVE_FRAMES = 60;
  frames(10);
  // The keyboard's right arrow first, then the Nunchuk's stick pushed right, then left.
  keyboard->press(SC_RIGHT);
  frames(STEER_FRAMES);
  const float byKey = chariot->steering();
  keyboard->release(SC_RIGHT);
  chariot->restart();
  Remote remote;
  remote.stickX = STICK_MAX;
  send(remote.report());
  frames(STEER_FRAMES);
  EXPECT_GT(chariot->steering(), 0);
  EXPECT_NEAR(chariot->steering(), byKey, 1e-3f) << "full deflection to the right, as the key gives";
  remote.stickX = STICK_MIN;
  send(remote.report());
  frames(STEER_FRAMES);
  EXPECT_LT(chariot->steering(), 0);

  // Driven with A while the stick stays left, the team pulls ahead and turns to the left.
  chariot->restart();
  frames(2);
  const float startHeading = heading();
  const ePoint3 start = horsesAt();
  remote.buttons[1] = BUTTON_A;
  send(remote.report());
  frames(DRIVE_FRAMES);
  EXPECT_NE(pad->getButtonState() & eOdeTest::PAD_DRIVE, 0u);
  EXPECT_LT(horsesAt().y - start.y, -100) << "forward is -y";
  EXPECT_GT(heading() - startHeading, 0.05f) << "the left stick turns it left";

  // The same drive with the stick right turns it the other way.
  remote.stickX = STICK_MAX;
  send(remote.report());
  const float leftHeading = heading();
  frames(DRIVE_FRAMES);
  EXPECT_LT(heading() - leftHeading, -0.05f);
}

TEST_F(ChariotByWii, ZBrakesAndTheRemotesOwnDirectionPadDoesNotSteer) {
  frames(10);
  Remote remote;
  // Held sideways, the pad's Down is its stick's right; outside menus it goes to the right stick.
  remote.buttons[0] = BUTTON_DOWN;
  send(remote.report());
  frames(20);
  EXPECT_GT(pad->getRightStickVector().length(), 0.5f);
  EXPECT_EQ(chariot->steering(), 0);

  remote.buttons[0] = 0;
  remote.nunchukButtons = NUNCHUK_Z;
  send(remote.report());
  frames(1);
  EXPECT_NE(pad->getButtonState() & eOdeTest::PAD_BRAKE, 0u);
  // Slow for longer than the brake timeout, the team backs up.
  const ePoint3 start = horsesAt();
  frames(60);
  EXPECT_GT(horsesAt().y - start.y, 20) << "backwards is +y";
}
}  // namespace
