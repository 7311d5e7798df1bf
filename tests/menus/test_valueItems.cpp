/*
 * Exercises the menu rows and pages that change a setting: counters, switches, cheat rows, key
 * bindings, the screen offset, the boot page, the accept latch and the nick keyboard. Input is
 * faked through the shared pad state, hold() or the raw key and joystick tables, and takes effect
 * when an update or a query reads it. A press counts on the change from up to down, so several
 * tests need a poll with the input released before the next press. Many settings are globals,
 * which is why flags, tables and the installed cheat state are put back after use.
 */
#include <memory>
#include <string>

#include "core/FatalMessage.h"
#include "engine/input/FrameState.h"
#include "engine/render/GLUtil.h"
#include "engine/sound/SpatialEmiters.h"
#include "engine/sound/musicManager.h"
#include "framework/menu/BootMenu.h"
#include "framework/menu/CheatCode.h"
#include "framework/menu/ConfigMenu.h"
#include "framework/menu/MenuState.h"
#include "framework/menu/NickMenu.h"
#include "framework/menu/Question.h"
#include "framework/menu/SavePanel.h"
#include "framework/menu/ValueItems.h"
#include "menus/MenuTestUtil.h"

class ValueItemTest : public MenuTest {};

TEST_F(ValueItemTest, AHeldStickStepsAtThePushThenAt140UpdatesAndEvery20AfterThat) {
  eSoundVolumeCounter counter;
  counter.setValue(0);
  counter.onItemSelected();
  pad().leftX = 1;
  std::vector<int> steps;
  for (int update = 1; update <= 200; ++update) {
    const int before = counter.value();
    counter.updateAsItem(1);
    if (counter.value() != before) steps.push_back(update);
  }
  // The first step comes with the push, the second 140 updates later at 1 + 140 = 141, and the
  // rest 20 apart. Four steps of a tenth from zero give the volume of 0.4 checked next.
  EXPECT_EQ(steps, (std::vector<int>{1, 141, 161, 181}));
  EXPECT_FLOAT_EQ(theMusicManager()->getEffectsVolume(), 0.4f);
  counter.setValue(10);
  pad().leftX = 0;
  counter.updateAsItem(1);
  counter.increase();
  EXPECT_EQ(counter.value(), 10) << "clamped silently";
}

TEST_F(ValueItemTest, ASwitchTogglesOnTheAcceptPressOnlyNotWhileItIsHeld) {
  eMIGYesNo yesNo;
  EXPECT_TRUE(yesNo.value());
  hold(KF_ACCEPT);
  for (int i = 0; i < 5; ++i) yesNo.updateAsItem(1);
  EXPECT_FALSE(yesNo.value());
  hold(KF_ACCEPT, false);
  // This update sees the accept action up; without it the following hold would be the same press
  // and would not toggle.
  yesNo.updateAsItem(1);
  hold(KF_ACCEPT);
  yesNo.updateAsItem(1);
  EXPECT_TRUE(yesNo.value());
  EXPECT_TRUE(yesNo.getValueText() == theLang.convertText("menu_yes"));
}

TEST_F(ValueItemTest, RestoreValuePutsTheBoundSettingBackAtOnce) {
  eInvXAxis invertX;
  EXPECT_EQ(invertXAxis, 0) << "construction clears the flag";
  invertX.rememberValue();
  invertX.increase();
  EXPECT_EQ(invertXAxis, 1);
  invertX.restoreValue();
  EXPECT_EQ(invertXAxis, 0);

  eSoundModeMenuItem mode;
  // Written behind the row's back: the row remembers its own value, which is still on, so
  // restoring brings mono back although the flag was false when rememberValue ran.
  monoOutput = false;
  mode.rememberValue();
  mode.decrease();
  EXPECT_FALSE(monoOutput);
  mode.restoreValue();
  EXPECT_TRUE(monoOutput) << "on is mono";
  // The flag is global and would stay mono for later tests.
  monoOutput = false;

  eMusicVolumeCounter music;
  music.setValue(3);
  music.rememberValue();
  music.increase();
  EXPECT_FLOAT_EQ(theMusicManager()->getMusicVolume(), 0.4f);
  // Restoring applies the remembered value to the music manager itself: 3 went to 4, which gave
  // 0.4, and goes back to 0.3.
  music.restoreValue();
  EXPECT_FLOAT_EQ(theMusicManager()->getMusicVolume(), 0.3f);

  eCameraControlState camera;
  camera.rememberValue();
  camera.increase();
  EXPECT_EQ(theMenuState.cameraAnalog, 1);
  camera.restoreValue();
  EXPECT_EQ(theMenuState.cameraAnalog, 0);
}

TEST_F(ValueItemTest, AnIntCounterShowsInfinityForZeroOnlyWithItsFlag) {
  eIntCounter counter;
  counter.setValue(0);
  EXPECT_EQ(counter.valueText().toString(), eString("0"));
  counter.infinity = 1;
  EXPECT_TRUE(counter.valueText() == eWString(u"\u221E"));
  counter.step = 3;
  counter.increase();
  EXPECT_EQ(counter.valueText().toString(), eString("3"));
  counter.setMaximum(4);
  // 3 plus the step of 3 would be 6, so the value stops at 4 and does not stay at 3.
  counter.increase();
  EXPECT_EQ(counter.value(), 4) << "clamped to the maximum";
}

TEST_F(ValueItemTest, AWidgetRowIsNeverActivatedAsAPanel) {
  eMIGCounter counter;
  eMenuItemGroup* panel = nullptr;
  // The fatal error is caught and handed back as its message, so the test can go on and compare
  // the text.
  EXPECT_EQ(fatalMessageOf([&] { counter.activateItem(panel, nullptr); }), "xx");
}

namespace {
struct CountingServer : eCheatCode::SoundServer {
  void playCheatSound() override { ++sounds; }
  int sounds = 0;
};
}  // namespace

TEST_F(ValueItemTest, CheatRowsSwitchTheirFlagsAndTheCheatSoundMarksEachActivation) {
  CountingServer server;
  eCheatCode::SoundServer* old = theCheatCode.soundServer();
  theCheatCode.setSoundServer(&server);
  theCheatCode.resetFlags();
  eCheatCodeEnabled openAll(eCheatCode::OPEN_ALL_LEVELS);
  // The row is put to off first, so that the increase is a real change from off to on.
  openAll.setValue(false);
  openAll.increase();
  EXPECT_TRUE(theCheatCode.isSet(eCheatCode::OPEN_ALL_LEVELS));
  EXPECT_EQ(server.sounds, 1);
  openAll.decrease();
  EXPECT_FALSE(theCheatCode.isSet(eCheatCode::OPEN_ALL_LEVELS));
  EXPECT_EQ(server.sounds, 1) << "switching off is silent";

  // The flag is set as a typed cheat would set it, while the row still shows off. Since
  // activateFlag inverts this flag, a row that simply called it on being switched on would turn
  // the cheat off.
  theCheatCode.activateFlag(eCheatCode::SHOW_HERO_POS);
  eCheatCodeEnabled heroPos(eCheatCode::SHOW_HERO_POS);
  heroPos.setValue(false);
  heroPos.increase();
  EXPECT_TRUE(theCheatCode.isSet(eCheatCode::SHOW_HERO_POS)) << "a row switched on keeps a typed cheat on";
  heroPos.rememberValue();
  heroPos.decrease();
  EXPECT_FALSE(theCheatCode.isSet(eCheatCode::SHOW_HERO_POS));
  // The flag is raised again without the row knowing. The remembered value is on, so restoring has
  // to leave the flag set and not invert it.
  theCheatCode.activateFlag(eCheatCode::SHOW_HERO_POS);
  heroPos.restoreValue();
  EXPECT_TRUE(theCheatCode.isSet(eCheatCode::SHOW_HERO_POS)) << "returning to on keeps the flag on";
  theCheatCode.activateFlag(eCheatCode::SHOW_HERO_POS);
  EXPECT_FALSE(theCheatCode.isSet(eCheatCode::SHOW_HERO_POS)) << "the cheat code itself still inverts";

  theCheatCode.activateFlag(eCheatCode::MP_STRAFE_MODE);
  theCheatCode.activateFlag(eCheatCode::UNLIMITED_ENERGY);
  theCheatCode.activateFlag(eCheatCode::UNLIMITED_ENERGY);
  EXPECT_TRUE(theCheatCode.isSet(eCheatCode::UNLIMITED_ENERGY)) << "a plain flag stays on";
  theCheatCode.resetFlags();
  EXPECT_FALSE(theCheatCode.isSet(eCheatCode::UNLIMITED_ENERGY));
  // resetFlags clears the energy flag but leaves this one as it was.
  EXPECT_TRUE(theCheatCode.isSet(eCheatCode::MP_STRAFE_MODE));
  theCheatCode.setSoundServer(old);
}

namespace {
// A game session's own cheat state, reached through the menus' cheat code.
struct SessionCheats : eCheatCode {
  // Both overrides record the index and touch no flag, so the test sees exactly which calls a row
  // makes.
  void activateFlag(int i) override { toggled.push_back(i); }
  void clearFlag(int i) override { cleared.push_back(i); }
  std::vector<int> toggled, cleared;
};
}  // namespace

TEST_F(ValueItemTest, AnInstalledCheatStateTakesTheRowsSwitchesAndKeepsTheSoundServer) {
  CountingServer server;
  eCheatCode::SoundServer* old = theCheatCode.soundServer();
  theCheatCode.setSoundServer(&server);
  SessionCheats session;
  // Installing hands the current sound server over to the session's state, so the server has to be
  // set before this call.
  installCheatCode(&session);
  EXPECT_EQ(session.soundServer(), &server);
  eCheatCodeEnabled row(eCheatCode::EASY_KILLING);
  row.setValue(false);
  row.increase();
  row.decrease();
  EXPECT_EQ(session.toggled, (std::vector<int>{eCheatCode::EASY_KILLING}));
  EXPECT_EQ(session.cleared, (std::vector<int>{eCheatCode::EASY_KILLING}));
  // Null puts theCheatCode back in charge. It is needed before the test ends, because the session
  // object is a local.
  installCheatCode(nullptr);
  EXPECT_EQ(&currentCheatCode(), &theCheatCode);
  theCheatCode.setSoundServer(old);
}

// Builds a page with four binding rows: 0 is jump, 1 punch, 2 right stick left and 3 right stick
// right. The key table and the axes are globals read by the capture, so they are zeroed both
// before and after each test.
class KeyBindingTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    std::memset(keyDownTable, 0, sizeof keyDownTable);
    for (int a : {KF_JUMP, KF_PUNCH, KF_RLEFT, KF_RRIGHT}) {
      auto* row = new eKeyConfigMenuGroup;
      row->action = a;
      rows.emplace_back(row);
      items.emplace_back(new eMenuItem);
      // The item gets a plain pointer to its widget; rows and items stay owned by the fixture's
      // vectors, not by the page.
      items.back()->widget = row;
      page.addItem(items.back().get());
    }
    page.bindingRows = int(rows.size());
    setJoystickCount(1);
  }
  void TearDown() override {
    std::memset(keyDownTable, 0, sizeof keyDownTable);
    for (int& a : rawJoystickAxes) a = 0;
    setJoystickCount(0);
    MenuTest::TearDown();
  }
  // Activates row i and runs the page until the capture ends (at most 10 updates per step).
  void capture(int i, const std::function<void()>& input) {
    page.selectIndex(i);
    eMenuItemGroup* panel = &page;
    page.activateItem(panel, nullptr);
    ASSERT_TRUE(rows[size_t(i)]->isCapturing());
    EXPECT_FALSE(page.allowsNavigation());
    page.update(1);  // the accept press that started the capture is still released first
    input();
    // The input stays applied for up to three updates. An axis can end the capture here, while
    // other input may need the release below and the updates after it.
    for (int n = 0; n < 3 && page.editing(); ++n) page.update(1);
    std::memset(keyDownTable, 0, sizeof keyDownTable);
    for (int& a : rawJoystickAxes) a = 0;
    for (int n = 0; n < 3 && page.editing(); ++n) page.update(1);
  }
  eConfigMenuGroup page;
  std::vector<std::unique_ptr<eKeyConfigMenuGroup>> rows;
  std::vector<std::unique_ptr<eMenuItem>> items;
};

TEST_F(KeyBindingTest, AKeyBoundToAnotherActionMovesToTheNewOne) {
  rows[1]->key = 57;
  // Key 57 already belongs to row 1, so binding it to row 0 has to take it away there.
  capture(0, [] { keyDownTable[57] = 1; });
  EXPECT_FALSE(page.editing());
  EXPECT_EQ(rows[0]->key, 57);
  EXPECT_EQ(rows[1]->key, -1) << "the other action shows \"???\" now";
  EXPECT_FALSE(rows[0]->isCapturing());
}

TEST_F(KeyBindingTest, ANewKeyLeavesThePadAndMouseBindingsItSharesWithOtherRows) {
  // Only a key is captured below, so the search for other rows with the same binding must stay
  // within the keys. If it compared pad and mouse codes too, these shared values would be wiped
  // from the other rows.
  for (const auto& row : rows) row->pad = 1, row->mouse = 0;  // the same pad and mouse button on every row
  rows[0]->key = 54;
  rows[1]->key = 57;
  capture(0, [] { keyDownTable[44] = 1; });
  EXPECT_EQ(rows[0]->key, 44);
  EXPECT_EQ(rows[1]->key, 57);
  for (const auto& row : rows) {
    EXPECT_EQ(row->pad, 1) << "action " << row->action << " keeps \"pad2\"";
    EXPECT_EQ(row->mouse, 0) << "action " << row->action;
  }
}

TEST_F(KeyBindingTest, EscapeEndsTheCaptureAndKeepsTheOldBinding) {
  rows[0]->key = 30;
  capture(0, [] { keyDownTable[eKeyConfigMenuGroup::KEY_ESCAPE] = 1; });
  EXPECT_FALSE(page.editing());
  EXPECT_EQ(rows[0]->key, 30);
}

TEST_F(KeyBindingTest, TheAcceptPressThatStartsACaptureIsNotTheNewBinding) {
  keyDownTable[28] = 1;  // Return, still held from the press that started the capture
  page.selectIndex(0);
  eMenuItemGroup* panel = &page;
  page.activateItem(panel, nullptr);
  // Key 28 stays down through all five updates, so the capture is still waiting and nothing is
  // bound.
  for (int n = 0; n < 5; ++n) page.update(1);
  EXPECT_TRUE(page.editing()) << "waits until everything is released";
  EXPECT_EQ(rows[0]->key, -1);
}

TEST_F(KeyBindingTest, PushingTheRightStickAxisLeftOnRLeftBindsBothDirections) {
  rows[1]->pad = eKeyConfigMenuGroup::AXIS_POSITIVE + 1;  // PUNCH happened to hold "axisRX"
  // Index 3 is the RX axis. A negative push gives row 2 the negative direction and row 3 the
  // opposite one; that opposite code was held by PUNCH, which therefore drops to -1.
  capture(2, [] { rawJoystickAxes[3] = -1000; });
  EXPECT_FALSE(page.editing()) << "an axis needs no release";
  EXPECT_EQ(eKeyConfigMenuGroup::padText(rows[2]->pad).toString(), eString("-axisRX"));
  EXPECT_EQ(eKeyConfigMenuGroup::padText(rows[3]->pad).toString(), eString("axisRX"));
  EXPECT_EQ(rows[1]->pad, -1);
}

TEST_F(KeyBindingTest, AxesRestingPushedAreSkippedAndAnIgnoredZShowsZero) {
  // A throttle (Z) and a trigger (RY, after RX) rest at their stops; the player pushes RX left.
  constexpr int Z = 2, RX = 3, RY = 4;
  rawJoystickAxisIgnored[Z] = rawJoystickAxisIgnored[RY] = true;
  testing::internal::CaptureStdout();
  // All three axes read -1000 and Z has the lowest index, so the result is RX only if the ignored
  // axes are passed over. The log then shows 0 for Z and not its raw value.
  capture(2, [] { rawJoystickAxes[Z] = rawJoystickAxes[RX] = rawJoystickAxes[RY] = -1000; });
  fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  // The ignore marks are globals that TearDown does not reset.
  rawJoystickAxisIgnored[Z] = rawJoystickAxisIgnored[RY] = false;
  EXPECT_EQ(eKeyConfigMenuGroup::padText(rows[2]->pad).toString(), eString("-axisRX"));
  EXPECT_EQ(eKeyConfigMenuGroup::padText(rows[3]->pad).toString(), eString("axisRX"));
  EXPECT_NE(out.find("eim::getDIlZ() = 0\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("eim::getDIlZ() = -1000"), std::string::npos) << out;
}

TEST_F(KeyBindingTest, ButtonsComeFromTheJoystickReadLast) {
  // The index selects whose button states are read: with 1, button 3 of the second joystick is
  // bound. capture() does not clear the button table, so both are put back by hand below.
  rawJoystickIndex = 1;
  capture(0, [] { joystickButtonStates[1][3] = 1; });
  joystickButtonStates[1][3] = 0;
  rawJoystickIndex = 0;
  EXPECT_EQ(rows[0]->pad, 3);
}

TEST_F(KeyBindingTest, PadCodesShowAsButtonsAxesOrUnknown) {
  const struct {
    int32_t code;
    // A button is shown with its code plus one, so 15 gives pad16. 20619 still names an axis
    // direction, while 20620 just after it, like -1, is unknown.
    const char* text;
  } cases[] = {{0, "pad1"}, {15, "pad16"}, {300, "pad301"}, {20608, "axisZ"}, {20619, "-slider2"},
               {-1, "???"},  {20620, "???"}};
  for (const auto& c : cases) EXPECT_EQ(eKeyConfigMenuGroup::padText(c.code).toString(), eString(c.text)) << c.code;
}

TEST_F(ValueItemTest, TheScreenOffsetStopsAtItsBoundsOneStepPerPush) {
  eSCMenu page;
  for (int i = 0; i < 30; ++i) {
    pad().leftX = 1;
    pad().leftY = -1;
    // Two updates per push show that holding the stick adds no second step; the update with the
    // stick centred arms the next one. Thirty pushes would reach 30 and -30, so the bounds of 25
    // and -20 are what stops the offsets.
    page.update(1);
    page.update(1);
    pad().leftX = pad().leftY = 0;
    page.update(1);
  }
  EXPECT_EQ(page.offsetX, 25);
  EXPECT_EQ(page.offsetY, -20);
  // The menu state holds twice the page's offset, with the sign of y turned: 25 becomes 50 and -20
  // becomes 40.
  EXPECT_EQ(theMenuState.screenOffsetX, 50);
  EXPECT_EQ(theMenuState.screenOffsetY, 40);
}

TEST_F(ValueItemTest, TheBootPageReportsReadyOnTheEmulatedCardAndWhenChecksAreOff) {
  eBootMenu boot;
  EXPECT_TRUE(boot.checkMedium(0));
  EXPECT_EQ(boot.state(), eBootMenu::MEDIUM_READY);
  EXPECT_EQ(boot.getQuestion(), nullptr);
  EXPECT_EQ(boot.update(1).code, 1u);
  boot.disableCheck();
  EXPECT_TRUE(boot.checkMedium(0));
  EXPECT_EQ(boot.state(), eBootMenu::MEDIUM_READY);
  // After this answer the page asks to go back on its next input.
  boot.answer(ANSWER_SKIP_LOADING);
  EXPECT_EQ(boot.handleInput(1), eMenuItemGroup::INPUT_GO_BACK);
}

TEST_F(ValueItemTest, TheMainMenuIgnoresAcceptUntilItsLatchSeesAcceptUp) {
  eMainMenu menu;
  eMenuItem row;
  menu.addItem(&row);
  menu.setAcceptLatch(true);
  hold(KF_ACCEPT);
  EXPECT_FALSE(menu.isAcceptPressed());
  EXPECT_FALSE(menu.isAcceptPressed());
  hold(KF_ACCEPT, false);
  // Accept is still not pressed here, but this query sees it up and releases the latch, so the
  // next press counts.
  EXPECT_FALSE(menu.isAcceptPressed());
  hold(KF_ACCEPT);
  EXPECT_TRUE(menu.isAcceptPressed());
}

namespace {
struct RefusingValidator : eNickValidator {
  // An empty text means that the name is accepted; any other text is the message to show.
  eWString validateNick(const eWString& nick) override { return nick == eWString(u"TAKEN") ? eWString(u"no") : eWString(); }
};
}  // namespace

class NickTest : public MenuTest {
 protected:
  // Puts the cursor on the key and activates it.
  uint32_t type(int key, eMenuItemGroup** out = nullptr) {
    const eNickMenuGroup::Key& k = nick.keys[key];
    // Aims at the middle of the key, away from its edges. Wide keys are placed without originX,
    // while originY applies to both kinds.
    const float x = (k.wide ? 0 : nick.originX) + k.x + k.width / 2, y = nick.originY + k.y + k.height / 2;
    pad().cursorX = x / virtualScreenWidth();
    pad().cursorY = y / virtualScreenHeight();
    // The update moves the selection to the key under the cursor; activateItem then acts on the
    // selected key.
    nick.update(1);
    eMenuItemGroup* panel = &nick;
    const uint32_t code = nick.activateItem(panel, nullptr);
    // activateItem takes the panel by reference and may point it at another page, which the caller
    // can inspect through out.
    if (out) *out = panel;
    return code;
  }
  eNickMenuGroup nick;
};

TEST_F(NickTest, TheNameTakesEightCharactersAndTheDeleteKeyRemovesTheLast) {
  nick.onEnter();
  ASSERT_EQ(nick.keys.count(), 42) << "40 character keys and the two word keys";
  EXPECT_EQ(type(nick.backKey - 2 /* the delete key */), MENU_IN_PROGRESS_NO_COMMAND);
  EXPECT_TRUE(nick.name.isEmpty()) << "nothing to delete";
  // Letters start at key 10, so these are keys 10 to 18. The ninth, I, is dropped because the name
  // is full.
  for (int i = 0; i < 9; ++i) type(10 + i);  // A .. I
  EXPECT_EQ(nick.name.toString(), eString("ABCDEFGH"));
  type(39);
  EXPECT_EQ(nick.name.toString(), eString("ABCDEFG"));
  EXPECT_EQ(type(nick.backKey), MENU_RETURN_NO_COMMAND);
}

TEST_F(NickTest, TheAcceptKeyCannotBeChosenWhileTheNameIsEmptyAndARefusedNameCallsTheMessagePage) {
  RefusingValidator validator;
  nick.setValidator(&validator);
  nick.onEnter();
  // With no name the key cannot be selected, so this call leaves the selection elsewhere.
  type(nick.acceptKey);
  EXPECT_NE(nick.selectedKey, nick.acceptKey);
  // Each index is 10 plus the letter's place counted from A as 0: T is 10 + 19 = 29 and K is 10 +
  // 10 = 20.
  for (int key : {29, 10, 20, 14, 23}) type(key);  // T A K E N
  ASSERT_EQ(nick.name.toString(), eString("TAKEN"));
  eMenuItemGroup* panel = nullptr;
  EXPECT_EQ(type(nick.acceptKey, &panel), MENU_CHANGED_SAVE);
  EXPECT_EQ(panel, &nick.messagePage);
  EXPECT_TRUE(nick.messagePage.caption == eWString(u"no"));
  EXPECT_EQ(nick.name.toString(), eString("TAKEN")) << "the name stays for the return";
}

TEST_F(NickTest, TheRussianKeyboardHas45KeysAndMovesItsOrigin) {
  const eString language = theLang.language();
  theLang.setLanguage("ru");
  nick.onEnter();
  // onEnter has already laid out the keys for the language set at that moment, so the global
  // language can go back before the checks.
  theLang.setLanguage(language);
  EXPECT_EQ(nick.keys.count(), 45 + 2);
  EXPECT_EQ(nick.originX, 100);
  EXPECT_EQ(nick.originY, 155);
}
