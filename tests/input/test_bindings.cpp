// The default bindings, the records the keyboard and the mouse make of them, and key.ini as it is written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "InputTestUtil.h"
#include "core/TestFiles.h"
#include "engine/input/ActionBinding.h"
#include "engine/input/FrameState.h"
#include "engine/input/Wiimote.h"

namespace {
// These index keyDownTable and are the same numbers that key.ini stores: KF_JUMP_key = 54 is
// SC_RSHIFT.
constexpr int SC_SPACE = 57, SC_LSHIFT = 42, SC_RSHIFT = 54, SC_RIGHT = 205, SC_UP = 200, SC_F4 = 62, SC_LALT = 56;
constexpr int SC_W = 17, SC_D = 32, SC_NUM6 = 77, SC_RETURN = 28;

// Joins the names in the order of the action numbers, not of the key presses, so an expected
// string must list them in that order.
std::string held(const ePadValues& v) {
  std::string s;
  for (int a = 0; a < ACTION_COUNT; ++a)
    if (v.actions[a]) s += std::string(s.empty() ? "" : " ") + actionName(a);
  return s;
}

// Binary mode keeps line ends as written, so the line counts and tails below compare exact bytes.
// A file that cannot be opened gives an empty string.
std::string fileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

using PadRecords = FakeInput;

// A combination can replace an action as well as add some: the space key alone gives KF_ROLL, but
// with the left shift KF_ROLL goes and KF_LEFT_HAND and KF_THROW come. Record 1 is the first
// player's, record 0 the merge of all, and with one player both must agree.
TEST_F(PadRecords, HeldKeysAndCombinationsGiveTheirActions) {
  const struct {
    std::vector<int> keys;
    const char* actions;
  } cases[] = {
      {{SC_SPACE}, "KF_ACTION KF_ROLL"},
      {{SC_SPACE, SC_LSHIFT}, "KF_ACTION KF_LEFT_HAND KF_THROW"},
      {{SC_RSHIFT}, "KF_RIGHT_HAND KF_JUMP KF_L2"},
      {{SC_RETURN}, "KF_ACCEPT"},
      {{SC_RIGHT}, ""},  // the arrows only move the stick
      {{SC_NUM6}, ""},
  };
  for (const auto& c : cases) {
    keyboard->releaseAll();
    for (int k : c.keys) keyboard->press(k);
    pollInput();
    EXPECT_EQ(held(padRecord(1)), c.actions) << c.actions;
    EXPECT_EQ(held(padRecord(0)), c.actions) << "merged";
  }
}

TEST_F(PadRecords, TheArrowsAddToTheBoundKeysOnceMoreForOnePlayer) {
  keyboard->press(SC_RIGHT);
  keyboard->press(SC_UP);
  pollInput();
  // The bound key gives 1 and the arrow adds another 1, which makes 2 in the player's record. The
  // merged record holds 1, as it gets the arrow's step just once.
  EXPECT_EQ(padRecord(1).leftX, 2);
  EXPECT_EQ(padRecord(1).leftY, 2);
  EXPECT_EQ(padRecord(0).leftX, 1);
  EXPECT_EQ(padRecord(0).leftY, 1);
  EXPECT_EQ(joystickLeftStick[0], 1);  // the copy is taken before the arrows add again
  keyboard->press(SC_NUM6);
  pollInput();
  EXPECT_EQ(padRecord(1).rightX, 1);
  EXPECT_NE(keyDownTable[SC_NUM6], 0);

  keyboard->releaseAll();
  pollInput();
  EXPECT_EQ(padRecord(1).leftX, 0);
  // Each poll moves the current values to previous before reading new ones, so the 2 from the last
  // poll is still there after the release.
  EXPECT_EQ(getPadDevice(1)->previous.leftX, 2);
}

// The left shift is jump for the second player but not for the first, whose jump is the right
// shift. The merged record takes it from either.
TEST_F(PadRecords, TheSecondSplitScreenPlayerUsesFixedKeys) {
  setLocalPlayerCount(2);
  keyboard->press(SC_W);
  keyboard->press(SC_D);
  keyboard->press(SC_LSHIFT);
  pollInput();
  EXPECT_EQ(padRecord(2).leftX, 1);
  EXPECT_EQ(padRecord(2).leftY, 1);
  EXPECT_NE(padRecord(2).actions[KF_JUMP], 0);
  EXPECT_EQ(padRecord(1).actions[KF_JUMP], 0);
  EXPECT_NE(padRecord(0).actions[KF_JUMP], 0);
}

TEST_F(PadRecords, MenuModeLeavesInputOnlyInTheMergedPadButKeepsCursors) {
  setPadMenuMode(true);
  // The cursor starts at the middle, so a move to the right must bring it above 0.5 even though
  // record 1 gets no actions in this mode.
  mouse->next.dx = 100;
  keyboard->press(SC_SPACE);
  pollInput();
  EXPECT_NE(padRecord(0).actions[KF_ACTION], 0);
  EXPECT_EQ(padRecord(1).actions[KF_ACTION], 0);
  EXPECT_GT(padRecord(1).cursorX, 0.5f);
  EXPECT_EQ(padRecord(0).cursorX, padRecord(1).cursorX);
}

TEST_F(PadRecords, TheMouseMovesTheCursorWithinTheWindowAndPressesItsButtons) {
  ASSERT_TRUE(isMouseExclusive());
  // The huge step stops at the right edge, 1. The step of -7 counts double and moves the cursor
  // from 512 to 498 of 1024 units.
  mouse->next.dx = 100000;
  mouse->next.dy = -7;
  // A set high bit means the button is down; one button can carry several actions, here both
  // reload and cancel.
  mouse->next.buttons[1] = 0x80;
  pollInput();
  EXPECT_EQ(padRecord(1).cursorX, 1);
  EXPECT_NEAR(padRecord(1).cursorY, (512 - 14) / 1024.0f, 1e-6f);
  EXPECT_EQ(held(padRecord(1)), "KF_RELOAD KF_CANCEL");
  EXPECT_EQ(mouseButtonStates[1], 1);

  // Without exclusive use the cursor comes from the pointer's place in the window instead of from
  // steps: 200 / 800 and 100 / 400 are both 0.25.
  setMouseExclusive(false);
  mouse->next.moved = true;
  mouse->next.x = 200;
  mouse->next.y = 100;
  mouse->next.windowWidth = 800;
  mouse->next.windowHeight = 400;
  pollInput();
  EXPECT_EQ(padRecord(1).cursorX, 0.25f);
  EXPECT_EQ(padRecord(1).cursorY, 0.25f);
  EXPECT_FALSE(mouse->exclusive);
}

TEST_F(PadRecords, ALostKeyboardReadsNothingAndAltF4IsAnEdge) {
  keyboard->press(SC_SPACE);
  keyboard->lost = true;
  pollInput();
  EXPECT_EQ(held(padRecord(1)), "");
  keyboard->lost = false;
  keyboard->press(SC_LALT);
  keyboard->press(SC_F4);
  pollInput();
  // Asking uses up the press: the second call is false although both keys are still held.
  EXPECT_TRUE(isAltF4Pressed());
  EXPECT_FALSE(isAltF4Pressed());
  disableKeyboardInput();
  keyboard->releaseAll();
  pollInput();
  EXPECT_NE(keyDownTable[SC_F4], 0);  // not read while the chat has the keyboard
  enableKeyboardInput();
}

TEST_F(PadRecords, KeyNamesComeFromTheKeyboard) {
  EXPECT_STREQ(getKeyName(SC_SPACE), "Space");
  EXPECT_STREQ(getKeyName(0), "???");
  EXPECT_STREQ(getKeyName(255), "???");
}

TEST(ActionBindings, DefaultsAndPadAxisNames) {
  // A changed key first, so that the 54 below can only come from the reset.
  actionBindings[KF_JUMP].key = 3;
  resetActionBindings();
  const eActionBinding& jump = getActionBinding(KF_JUMP);
  EXPECT_EQ(jump.key, 54);
  EXPECT_EQ(jump.pad, 1);
  EXPECT_EQ(jump.mouse, -1);
  EXPECT_EQ(getActionBinding(KF_RFORWARD).pad, 0x5089);
  EXPECT_EQ(getActionBinding(KF_CANCEL).mouse, 1);
  EXPECT_STREQ(actionName(KF_RESET_CAMERA), "KF_RESET_CAMERA");
  EXPECT_EQ(std::u16string(padAxisNames[0]), u"axisZ");
  EXPECT_EQ(std::u16string(padAxisNames[11]), u"-slider2");
}

TEST(KeyIni, TheBindingsSectionListsTheMenusActions) {
  resetActionBindings();
  // The setting is global, so it is put back right after the writing and before any check that
  // could end the test early.
  invertYAxis = 1;
  std::ostringstream out;
  writeKeyIni(out);
  invertYAxis = 0;
  const std::string text = out.str();
  const std::string head = "[qwerty]\nKF_JUMP_key   = 54\nKF_JUMP_pad   = 1\nKF_JUMP_mouse = -1\nKF_PUNCH_";
  EXPECT_EQ(text.substr(0, head.size()), head);
  // 20617 is 0x5089 in decimal, the pad value that the defaults give this action.
  EXPECT_NE(text.find("\nKF_RFORWARD_pad   = 20617\n"), std::string::npos);
  EXPECT_EQ(text.find("KF_ACTION"), std::string::npos);
  const std::string tail = "\ninvertXAxis = 0\ninvertYAxis = 1\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  // One line for the section head, three for each of the 17 listed actions and two for the axis
  // settings make 54.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 17 * 3 + 2);
}

TEST(KeyIni, SavedWholeWithASafeNickname) {
  TestFiles files;
  eKeyIniSettings s;
  s.musicVolume = 0.5f;
  s.sfxVolume = 1;
  // The quote turns into an apostrophe and the line break is dropped, since either would break the
  // quoted value in the file. The backslash stays, and the end is cut, which leaves a'bc\d-very-l.
  s.nick = "a\"b\nc\\d-very-long-name";
  s.model = 3;
  s.autoSwitch = false;
  ASSERT_TRUE(saveKeyIni(s));
  const std::string text = fileText(files.gameDirectory() / "key.ini");
  const std::string tail = "[music]\nmusicVolume = 0.5\nsfxVolume = 1\n[mp]\nnick = \"a'bc\\d-very-l\"\nmodel = 3\nautoSwitch = 0\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(keyIniNickname("0123456789abcdefgh").length(), MAX_NICKNAME_CHARS);
}

TEST(KeyIni, TheDefaultFilesListEveryAction) {
  TestFiles files;
  ASSERT_TRUE(writeDefaultKeyFiles());
  const std::string keys = fileText(files.gameDirectory() / "key.ini");
  const std::string head = "[qwerty]\nKF_ACTION_key   = 57\nKF_ACTION_pad   = 1\nKF_ACTION_mouse   = 0\n";
  EXPECT_EQ(keys.substr(0, head.size()), head);
  // All 34 actions are listed here, more than the 17 of the menu, and no axis lines follow, so the
  // file has 1 + 102 lines.
  EXPECT_EQ(std::count(keys.begin(), keys.end(), '\n'), 1 + 34 * 3);
  const std::string menu = fileText(files.gameDirectory() / "menuLang.ini");
  EXPECT_NE(menu.find("[KF_RESET_CAMERA]\npl = \"RESET_CAMERA\"\nen = \"RESET_CAMERA\"\nfr = \"RESET_CAMERA\"\n"
                      "de = \"RESET_CAMERA\"\n"),
            std::string::npos);
}

TEST_F(PadRecords, WiiRemotesFeedTheirRecordsAndRumbleOnRequest) {
  // SetUp has already started the input without remotes, so it is shut down and started again with
  // one.
  shutdownInput();
  std::vector<std::unique_ptr<portHidDevice>> remotes;
  auto first = std::make_unique<portReplayHidDevice>();
  // The input layer takes ownership of the device below; this plain pointer is kept to read what
  // was written to it and is valid only while the input runs.
  portReplayHidDevice* device = first.get();
  remotes.push_back(std::move(first));
  start(false, std::move(remotes));
  ASSERT_EQ(getWiimotes().size(), 1u);
  getWiimotes()[0]->handleReport(std::vector<uint8_t>{0x30, 0x00, 0x08}.data(), 3);  // A
  pollInput();
  EXPECT_NE(padRecord(1).actions[KF_JUMP], 0);
  EXPECT_NE(padRecord(0).actions[KF_JUMP], 0);
  setPadVibration(1, 0, 0, 1);
  pollInput();
  // The lowest bit of the second byte is the motor: 0x05 is on, 0x04 off. The request is checked
  // after a poll, but the stop must have reached the device without one.
  EXPECT_EQ(device->written().back(), (std::vector<uint8_t>{0x13, 0x05}));
  stopAllVibration();
  EXPECT_EQ(device->written().back(), (std::vector<uint8_t>{0x13, 0x04}));
}

TEST(KeyIni, ReadsBackTheMusicAndThePlayerButNeverTheBindings) {
  TestFiles files;
  // With no key.ini yet, loading still succeeds and gives the default name.
  EXPECT_STREQ(loadKeyIni().nick.c_str(), "player");
  files.write("key.ini", "[qwerty]\nKF_JUMP_key   = 1\n[music]\nmusicVolume = 0.25\n[mp]\nnick = \"\"\nmodel = 300\n"
                         "autoSwitch = 0\n");
  resetActionBindings();
  const eKeyIniSettings s = loadKeyIni();
  // The file says 1, but bindings in it are not read back, so the default 54 stays.
  EXPECT_EQ(actionBindings[KF_JUMP].key, 54);
  EXPECT_FLOAT_EQ(s.musicVolume, 0.25f);
  // The file has no sfxVolume line, and a missing volume reads as 0.
  EXPECT_EQ(s.sfxVolume, 0);
  EXPECT_STREQ(s.nick.c_str(), "player");
  // The model is kept in one byte, so 300 becomes 44.
  EXPECT_EQ(s.model, 300 & 0xFF);
  EXPECT_FALSE(s.autoSwitch);

  // A round trip through the file: the name set here and the default autoSwitch must come back as
  // saved, replacing the 0 of the earlier file.
  eKeyIniSettings saved;
  saved.nick = "Zoe";
  ASSERT_TRUE(saveKeyIni(saved));
  const eKeyIniSettings again = loadKeyIni();
  EXPECT_STREQ(again.nick.c_str(), "Zoe");
  EXPECT_TRUE(again.autoSwitch);
}
