// Pads through SDL's virtual joysticks: plugged in while the game runs, read in DirectInput's layout into the pad
// records through the bindings, and rumbling while vibration is requested.
#include <gtest/gtest.h>

#include <SDL.h>

#include "InputTestUtil.h"
#include "port/input/Pads.h"

namespace {
// Feeds SDL virtual joysticks through the real polling code and checks the results at each stage:
// the raw axis and button tables, the scaled values, and the players' pad records. A test sets
// axes or buttons, calls pollInput() and reads the tables, since nothing changes in them before
// the poll. Rumble runs the other way, from a request through the poll to a callback of the
// virtual pad. That callback can capture nothing, so it reports through these two file-level
// variables.
int s_rumbleCalls = 0;
uint16_t s_lastRumble = 0;

// SDL's device indexes shift when a device comes or goes while the instance id stays, so the index
// is looked up anew each time. The answer is -1 once the device is gone.
int deviceIndexOf(SDL_JoystickID id) {
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
  return -1;
}

class VirtualPad : public FakeInput {
 protected:
  void SetUp() override {
    mouseX = mouseY = MOUSE_UNITS / 2;
    start(true);
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // The virtual call works here because SetUp() runs on the finished object; in the constructor,
    // PlainJoystick's override would not be reached.
    d.type = kind();
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.Rumble = [](void*, Uint16 low, Uint16) {
      ++s_rumbleCalls;
      s_lastRumble = low;
      return 0;
    };
    const int index = SDL_JoystickAttachVirtualEx(&d);
    ASSERT_GE(index, 0) << SDL_GetError();
    m_id = SDL_JoystickGetDeviceInstanceID(index);
    m_joystick = SDL_JoystickOpen(index);
    ASSERT_NE(m_joystick, nullptr);
    // The counter outlives each test, so it starts again from zero here.
    s_rumbleCalls = 0;
  }
  // Copes with a pad that a test has already closed or detached: a null m_joystick is not closed
  // again, and an id no longer listed is not detached.
  void TearDown() override {
    if (m_joystick) SDL_JoystickClose(m_joystick);
    if (deviceIndexOf(m_id) >= 0) SDL_JoystickDetachVirtual(deviceIndexOf(m_id));
    FakeInput::TearDown();
  }
  virtual SDL_JoystickType kind() const { return SDL_JOYSTICK_TYPE_GAMECONTROLLER; }
  // Maps -1..1 to SDL's range by cutting off the fraction: -0.7 becomes -22936.
  void axis(SDL_GameControllerAxis a, float v) { SDL_JoystickSetVirtualAxis(m_joystick, a, Sint16(v * 32767)); }
  void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(m_joystick, b, down); }

  SDL_Joystick* m_joystick = nullptr;
  SDL_JoystickID m_id = -1;
};

// A plain joystick, read axis by axis in its own order (X, Y, Z, RX, ...).
class PlainJoystick : public VirtualPad {
 protected:
  SDL_JoystickType kind() const override { return SDL_JOYSTICK_TYPE_UNKNOWN; }
  void rawAxis(int a, Sint16 v) { SDL_JoystickSetVirtualAxis(m_joystick, a, v); }
};

}  // namespace

TEST_F(VirtualPad, APadPluggedInDuringTheGameSteersTheFirstPlayer) {
  axis(SDL_CONTROLLER_AXIS_LEFTX, 1);
  // The stick is 70 % up. Less the dead zone that is (0.7 - 0.4) / (1 - 0.4) = 0.5, and the sign
  // turns because SDL counts down as positive.
  axis(SDL_CONTROLLER_AXIS_LEFTY, -0.7f);
  button(SDL_CONTROLLER_BUTTON_A, true);
  pollInput();
  ASSERT_EQ(getJoystickCount(), 1);
  EXPECT_FLOAT_EQ(padRecord(1).leftX, 1);
  EXPECT_NEAR(padRecord(1).leftY, 0.5f, 0.002f);  // up, beyond the 40 % dead zone
  EXPECT_NE(padRecord(1).actions[KF_JUMP], 0);   // the lower face button is button 1
  // The same button is the action key in record 0 but the jump key in the first player's record.
  EXPECT_NE(padRecord(0).actions[KF_ACTION], 0);
  EXPECT_EQ(joystickButtonStates[0][1], 1);
  EXPECT_EQ(rawJoystickAxes[0], 1000);

  // 0.3 lies within the dead zone, so the record falls to 0, while the was-pushed flag below stays
  // set from the earlier full push.
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0.3f);
  button(SDL_CONTROLLER_BUTTON_A, false);
  pollInput();
  EXPECT_EQ(padRecord(1).leftX, 0);
  EXPECT_EQ(padRecord(1).actions[KF_JUMP], 0);
  EXPECT_TRUE(rawJoystickAxisWasPushed[0]);
}

TEST_F(VirtualPad, TheRightStickFollowsTheAxisCodesOfItsBindings) {
  axis(SDL_CONTROLLER_AXIS_RIGHTX, 1);
  axis(SDL_CONTROLLER_AXIS_RIGHTY, 1);
  pollInput();
  EXPECT_FLOAT_EQ(padRecord(1).rightX, -1);  // 0x5080: Z negated
  EXPECT_FLOAT_EQ(padRecord(1).rightY, 1);   // 0x5089: rotation Z
  invertXAxis = 1;
  actionBindings[KF_RFORWARD].pad = 0x5000;  // no axis
  pollInput();
  invertXAxis = 0;
  EXPECT_FLOAT_EQ(padRecord(1).rightX, 1);
  EXPECT_EQ(padRecord(1).rightY, 0);
  // The new code gives +1 although invertXAxis is 0 again, where the first binding gave -1.
  actionBindings[KF_RRIGHT].pad = 0x5086;
  pollInput();
  EXPECT_FLOAT_EQ(padRecord(1).rightX, 1);
}

TEST_F(VirtualPad, TheOnlyPadGoesToTheSecondPlayerWhenAsked) {
  setLocalPlayerCount(2);
  setSingleJoystickForSecondPlayer(true);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 1);
  pollInput();
  // The setting is global, so it is withdrawn before anything is checked.
  setSingleJoystickForSecondPlayer(false);
  EXPECT_EQ(padRecord(1).leftX, 0);
  EXPECT_FLOAT_EQ(padRecord(2).leftX, 1);
  setJoystickCount(0);
  pollInput();
  EXPECT_EQ(padRecord(1).leftX, 0);
}

TEST_F(VirtualPad, AVibrationRequestRumblesThePadUntilStopped) {
  // The first poll only finds the pad; the request made afterwards reaches it with the second.
  pollInput();
  EXPECT_TRUE(setPadVibration(0, 0, 1, 200));
  pollInput();
  EXPECT_GE(s_rumbleCalls, 1);
  EXPECT_EQ(s_lastRumble, 0xFFFF);
  EXPECT_TRUE(portPads::isRumbling(0));
  // Stopping needs no poll: the callback has already received 0 when the call returns.
  stopAllVibration();
  EXPECT_EQ(s_lastRumble, 0);
  EXPECT_FALSE(isVibrationRequested());
}

TEST_F(VirtualPad, APulledPadIsForgotten) {
  pollInput();
  ASSERT_EQ(portPads::count(), 1);
  SDL_JoystickClose(m_joystick);
  // Null tells TearDown() that the handle is already closed.
  m_joystick = nullptr;
  SDL_JoystickDetachVirtual(deviceIndexOf(m_id));
  pollInput();
  EXPECT_EQ(portPads::count(), 0);
}

TEST_F(PlainJoystick, AnAxisRestingPushedWhenThePadComesIsIgnoredUntilThePadComesAgain) {
  constexpr int Z = 2, RX = 3;
  // Set before the first poll, so the axis is already pushed when the pad is first seen; that is
  // what gets it ignored.
  rawAxis(Z, -32768);  // a throttle at its stop
  pollInput();
  ASSERT_EQ(getJoystickCount(), 1);
  EXPECT_EQ(rawJoystickIndex, 0);
  EXPECT_EQ(rawJoystickAxes[Z], -1000);
  EXPECT_TRUE(rawJoystickAxisIgnored[Z]);
  EXPECT_FALSE(rawJoystickAxisIgnored[RX]);
  rawAxis(RX, -32767);
  rawAxis(Z, 0);
  pollInput();
  EXPECT_EQ(rawJoystickAxes[RX], -1000);
  EXPECT_FALSE(rawJoystickAxisIgnored[RX]) << "pushed after the pad came";
  EXPECT_TRUE(rawJoystickAxisIgnored[Z]) << "the flag stays while the pad stays";
  // A poll at count 0 makes the pad go, and setting 1 lets it come again. Z was moved to its
  // centre before, so this time it arrives at rest and is heeded.
  setJoystickCount(0);
  pollInput();
  setJoystickCount(1);
  rawAxis(RX, 0);
  pollInput();
  EXPECT_FALSE(rawJoystickAxisIgnored[Z]) << "the pad came again with the axis at rest";
}

TEST(PadAxes, TheDeadZoneCoversFortyPercentAndTheRestIsRescaled) {
  EXPECT_EQ(portScaleJoystickAxis(0), 0);
  // 13106 / 32767 is just under 0.4 and so still counts as rest.
  EXPECT_EQ(portScaleJoystickAxis(13106), 0);
  EXPECT_EQ(portScaleJoystickAxis(32767), 1000);
  EXPECT_EQ(portScaleJoystickAxis(-32768), -1000);
  // 22937 is 70 % of the range: (0.7 - 0.4) / 0.6 gives 500 of 1000.
  EXPECT_NEAR(portScaleJoystickAxis(22937), 500, 1);
}
