/*
 * Drives a whole menu through frames of faked input, with a real GL context and an offline sound
 * device. The fixture builds a main page of four rows and an options page; tests press actions,
 * run updates until the animations end, then check the current page, the call stack, the
 * listener's events and commands, the sounds started and, in some tests, the pixels drawn. Later
 * tests attach questions, the save panels and the global ask page to the same menu. Input has to
 * be set before a frame, and most results are checked after settle(), because page changes and
 * commands wait for an animation.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "core/FatalMessage.h"
#include "core/io/Paths.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/musicManager.h"
#include "framework/menu/AskPage.h"
#include "framework/menu/MemoryCard.h"
#include "framework/menu/Question.h"
#include "framework/menu/SavePanel.h"
#include "framework/menu/ValueItems.h"
#include "menus/MenuTestUtil.h"
#include "port/sound/DirectSound.h"
#include "render/RenderTestUtil.h"

namespace {
// A page that puts up a question while asked to, and records the answers it gets.
struct AskingPage : eMenuItemGroup {
  // The menu shows the question for as long as this returns one. answer() clears the flag, which
  // takes the menu back to the page.
  eMenuItemGroup* getQuestion() override { return asking ? &question : nullptr; }
  eMenuResult answer(uint32_t code) override {
    answers.push_back(code);
    asking = false;
    return {};
  }
  bool asking = false;
  eMenuItemGroup question;
  std::vector<uint32_t> answers;
};
}  // namespace

class MenuNodeTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    eLogf_SetThrowExceptions(true);
    eLogf_SetNoMessageBox();
    // The media directory, language, fonts and sound device come before the menu, whose textures
    // and samples are expected to be present as soon as it exists.
    setGameDirectory(PAMMARO_MEDIA_DIR);
    theLang.setLanguage("en");
    theLang.load();
    loadBuiltInFonts(false);
    useOfflineSoundDevice();
    effectsVolume = 1;
    releaseAll();
    menu = new eMenu(&listener, true);
    // The main page: a row that closes the menu with its command, one that calls the options page, a disabled one.
    play.setText(eWString(u"Play"), 7, nullptr);
    options.setText(eWString(u"Options"), 0, &optionsPage);
    options.setKind(eMenuItem::PUSHES_CALLER);
    disabled.setText(eWString(u"Disabled"), 0, nullptr);
    disabled.enabled = 0;
    quit.setText(eWString(u"Quit"), 9, nullptr);
    // The last row, index 3, gets the focus when the page opens, which the stick test relies on
    // for its starting point.
    quit.defaultFocus = 1;
    for (eMenuItem* row : {&play, &options, &disabled, &quit}) root.addItem(row);
    volume.label = eWString(u"Sound");
    volume.setValue(5);
    volumeRow.widget = &volume;
    volumeRow.caption = eWString();
    back.setText(eWString(u"Back"), 33, nullptr);
    back.setKind(eMenuItem::RETURNS);
    optionsPage.addItem(&volumeRow);
    optionsPage.addItem(&back);
    menu->setContextRoot(0, &root, false, false);
    dsound::setCallLogging(true);
  }
  void TearDown() override {
    dsound::setCallLogging(false);
    // Releases the menu while the pages and rows it points to, which are members of the fixture,
    // still exist.
    menu = nullptr;
    releaseAll();
  }

  void frame(int n = 1) {
    // Each update advances time by 1, so the number of frames is also the number of time units
    // passed.
    for (int i = 0; i < n; ++i) menu->update(nullptr, 1, 0, nullptr, false);
  }
  // Runs frames until the menu's animation is over.
  void settle() {
    // The limit of 200 frames turns an animation that never ends into a failed check instead of a
    // hang. If nothing is animating, no frame is run at all.
    for (int i = 0; i < 200 && menu->animState() != eMenu::ANIM_NONE; ++i) frame();
  }
  void press(int action) {
    // The action is down for exactly one update. The menu learns of the release in the next frame,
    // so pressing the same action twice needs a frame in between to count as two presses.
    hold(action);
    frame();
    hold(action, false);
  }
  void open() {
    press(KF_START);
    settle();
  }
  eMenuItemGroup* current() { return menu->context(0).current; }
  // The samples the menu's emitter has started since the last call.
  std::vector<eSample*> playedSamples() {
    // Starts after the sounds already reported, so a call whose result is dropped just sets a new
    // starting point.
    std::vector<eSample*> out;
    for (int i = m_seenSounds; i < menu->emitter()->soundCount(); ++i) out.push_back(menu->emitter()->sound(i)->sample());
    m_seenSounds = menu->emitter()->soundCount();
    return out;
  }
  int playCalls() {
    int n = 0;
    for (const std::string& line : dsound::takeCallLog()) n += line.find(" Play ") != std::string::npos;
    return n;
  }

  eRefPtr<eDrawContext> ctx = new eDrawContext;
  RecordingListener listener;
  eRefPtr<eMenu> menu;
  eMenuItemGroup root, optionsPage;
  eMenuItem play, options, disabled, quit, volumeRow, back;
  eSoundVolumeCounter volume;
  int m_seenSounds = 0;
};

TEST_F(MenuNodeTest, StartOpensTheRootAtItsDefaultRowAndARowsCommandArrivesOnlyAfterTheClosingAnimation) {
  EXPECT_EQ(menu->textureCount(), eMenu::TEXTURE_COUNT);
  for (int i = 0; i < eMenu::SAMPLE_COUNT; ++i) EXPECT_NE(menu->sample(eMenu::SampleIndex(i)), nullptr) << i;
  hold(KF_START);
  frame();
  EXPECT_TRUE(menu->isOpen());
  EXPECT_EQ(listener.events, (std::vector<std::string>{"opened 2"}));
  EXPECT_EQ(current(), &root);
  EXPECT_EQ(root.selected, 3) << "the default-focus row";
  EXPECT_EQ(playedSamples(), (std::vector<eSample*>{menu->sample(eMenu::SND_APPEAR)}));
  EXPECT_GE(playCalls(), 1);
  // The button stays down over these frames, and a menu that reacted to its state instead of to
  // the press would close again.
  frame(3);
  EXPECT_TRUE(menu->isOpen()) << "START held on is no new press";
  hold(KF_START, false);
  settle();

  hold(KF_ACCEPT);
  // Accepting the focused row starts the closing animation. Its command 9 is kept back until that
  // is over, so the list is still empty here.
  frame();
  EXPECT_TRUE(listener.commands.empty()) << "never in the frame of the press";
  hold(KF_ACCEPT, false);
  settle();
  EXPECT_EQ(listener.commands, (std::vector<int32_t>{9}));
  EXPECT_EQ(listener.events, (std::vector<std::string>{"opened 2", "closed 2"}));
  EXPECT_FALSE(menu->isOpen());
}

TEST_F(MenuNodeTest, StartOnAClosablePageClosesWithoutACommand) {
  open();
  press(KF_START);
  EXPECT_TRUE(menu->isOpen()) << "closing takes the backdrop's animation";
  settle();
  EXPECT_FALSE(menu->isOpen());
  EXPECT_TRUE(listener.commands.empty());
}

TEST_F(MenuNodeTest, TheStickMovesOneRowPerPushSkipsDisabledRowsAndWraps) {
  open();
  // Drops the opening sound, so that the last check counts scroll sounds alone.
  playedSamples();
  const auto stick = [&](float y, int frames) {
    pad().leftY = y;
    frame(frames);
  };
  // Full deflection for five frames is one push and moves one row, from 3 to 0. Easing to -0.8 and
  // back does not count as a new push; returning to 0 does.
  stick(-1, 5);
  EXPECT_EQ(root.selected, 0) << "from the last row down wraps to the first, once for the whole push";
  stick(-0.8f, 1);
  stick(-1, 1);
  EXPECT_EQ(root.selected, 0) << "not back in the dead zone yet";
  stick(0, 1);
  stick(-1, 1);
  EXPECT_EQ(root.selected, 1);
  stick(0, 1);
  stick(-1, 1);
  EXPECT_EQ(root.selected, 3) << "the disabled row is skipped";
  stick(0, 1);
  stick(1, 1);
  EXPECT_EQ(root.selected, 1);
  // Four moves were made, 3 to 0, 0 to 1, 1 to 3 and 3 to 1, with one sound for each.
  EXPECT_EQ(playedSamples(), std::vector<eSample*>(4, menu->sample(eMenu::SND_SCROLL)));
}

TEST_F(MenuNodeTest, AKindZeroRowPushesItsPageAndAReturnRowComesBackWithItsCommand) {
  open();
  // Row 1 is the options row, which pushes its caller, so the page it opens must remember root as
  // the page to go back to.
  root.selectIndex(1);
  std::string out = stdoutOf([&] {
    press(KF_ACCEPT);
    settle();
  });
  EXPECT_NE(out.find("   -- CALL menuPanel saved at #1"), std::string::npos) << out;
  EXPECT_EQ(current(), &optionsPage);
  EXPECT_EQ(optionsPage.backGroup, &root);
  // Row 1 of the options page is the back row. It returns to the caller and carries command 33,
  // which does not close the menu.
  optionsPage.selectIndex(1);
  out = stdoutOf([&] {
    press(KF_ACCEPT);
    settle();
  });
  EXPECT_NE(out.find("MENU_RETURN\n"), std::string::npos) << out;
  EXPECT_NE(out.find("   -- RETURN menuPanel from #0"), std::string::npos) << out;
  EXPECT_EQ(current(), &root);
  EXPECT_EQ(listener.commands, (std::vector<int32_t>{33})) << "sent once the options page has left";
}

TEST_F(MenuNodeTest, AcceptWithCancelOrWhileTheCheatButtonIsHeldDoesNothing) {
  open();
  root.selectIndex(0);
  hold(KF_ACCEPT);
  hold(KF_CANCEL);
  frame();
  hold(KF_ACCEPT, false);
  hold(KF_CANCEL, false);
  // A frame with both actions up, so that the presses below count as new ones and are refused
  // because of the held cheat button alone.
  frame();
  hold(eCheatCode::ENTRY_ACTION);
  press(KF_ACCEPT);
  press(KF_CANCEL);
  hold(eCheatCode::ENTRY_ACTION, false);
  settle();
  EXPECT_TRUE(menu->isOpen());
  EXPECT_EQ(current(), &root);
  EXPECT_TRUE(listener.commands.empty());
}

TEST_F(MenuNodeTest, TheCantEnterSoundPlaysAtMostOncePer14TimeUnits) {
  open();
  playedSamples();
  // The first call plays, the second comes at the same moment and the third 13 units later, so
  // both are dropped. One more frame makes 14 units, and the sound plays again.
  menu->playCantEnterSound();
  menu->playCantEnterSound();
  frame(13);
  menu->playCantEnterSound();
  EXPECT_EQ(playedSamples().size(), 1u);
  frame(1);
  menu->playCantEnterSound();
  EXPECT_EQ(playedSamples(), (std::vector<eSample*>{menu->sample(eMenu::SND_CANT_ENTER)}));
}

TEST_F(MenuNodeTest, AFifthPushOnTheCallStackIsFatalNamingTheLimit) {
  open();
  eMenuItemGroup pages[eMenuContext::MAX_CALL_DEPTH + 1];
  eMenuItem rows[eMenuContext::MAX_CALL_DEPTH + 1];
  root.items[0]->subPanel = &pages[0];
  root.items[0]->kind = eMenuItem::PUSHES_CALLER;
  // Chains five pages and leads the last back to the first, so there is a page to enter from each
  // of them. The presses on root and on pages 0 to 2 fill the four places, and the fifth press, on
  // page 3, overflows the stack.
  for (int i = 0; i < eMenuContext::MAX_CALL_DEPTH + 1; ++i) {
    rows[i].setText(eWString(u"deeper"), 0, i + 1 < eMenuContext::MAX_CALL_DEPTH + 1 ? &pages[i + 1] : &pages[0]);
    rows[i].setKind(eMenuItem::PUSHES_CALLER);
    pages[i].addItem(&rows[i]);
  }
  root.selectIndex(0);
  std::string message;
  for (int i = 0; i < eMenuContext::MAX_CALL_DEPTH + 1 && message.empty(); ++i) {
    // Gives "<no error>" when nothing fatal happened, so the loop goes on until the first real
    // message.
    const std::string m = fatalMessageOf([&] { press(KF_ACCEPT); });
    if (m != "<no error>") message = m;
    settle();
  }
  EXPECT_EQ(message, "menu call stack overflow: more than 4 panels. Increase eMenuContext::MAX_CALL_DEPTH.");
}

TEST_F(MenuNodeTest, AQuestionsHeldAnswerActionWaitsForANewPress) {
  AskingPage page;
  eMenuItem row;
  row.setText(eWString(u"Ask"), 0, nullptr);
  page.addItem(&row);
  // The answer word joins the code the page will receive with the action that chooses it directly,
  // here KF_JUMP.
  setupQuestion(&page.question, &page, eWString(u"Skip?"), 0, answerWord(ANSWER_SKIP_SAVING, KF_JUMP), NO_ANSWERS,
                NO_ANSWERS);
  menu->setContextRoot(0, &page, false, false);
  open();
  // The action goes down before the question appears, so it must not answer it. The frame run
  // after its release lets the menu see it up, and only the next press answers.
  hold(KF_JUMP);
  page.asking = true;
  frame();
  settle();
  EXPECT_EQ(current(), &page.question);
  frame(3);
  EXPECT_TRUE(page.answers.empty()) << "held since the question appeared";
  hold(KF_JUMP, false);
  frame();
  hold(KF_JUMP);
  frame();
  hold(KF_JUMP, false);
  EXPECT_EQ(page.answers, (std::vector<uint32_t>{ANSWER_SKIP_SAVING}));
  settle();
  EXPECT_EQ(current(), &page);
}

// Return (or a click, which the bindings make ACCEPT) and Escape answer every question: Escape with its last answer,
// ACCEPT with the row chosen, or with the last answer where no row is shown (the failed load's lone hidden answer).
TEST_F(MenuNodeTest, EveryQuestionAnswersAcceptAndCancel) {
  const struct {
    const char* question;
    uint32_t first, second;
    int key;
    uint32_t answer;
  } cases[] = {
      {"the failed load, Return", answerWord(ANSWER_SKIP_LOADING, KF_JUMP), NO_ANSWERS, KF_ACCEPT, ANSWER_SKIP_LOADING},
      {"the failed load, Escape", answerWord(ANSWER_SKIP_LOADING, KF_JUMP), NO_ANSWERS, KF_CANCEL, ANSWER_SKIP_LOADING},
      {"retry or skip, Return", answerWord(ANSWER_RETRY, KF_THROW), answerWord(ANSWER_SKIP_SAVING, KF_JUMP), KF_ACCEPT,
       ANSWER_SKIP_SAVING},
      {"yes or no, Return on the default no", answerWord(ANSWER_YES, ANSWER_NO_ACTION),
       answerWord(ANSWER_NO, ANSWER_NO_ACTION), KF_ACCEPT, ANSWER_NO},
      {"yes or no, Escape", answerWord(ANSWER_YES, ANSWER_NO_ACTION), answerWord(ANSWER_NO, ANSWER_NO_ACTION),
       KF_CANCEL, ANSWER_NO},
  };
  for (const auto& c : cases) {
    AskingPage page;
    eMenuItem row;
    row.setText(eWString(u"Ask"), 0, nullptr);
    page.addItem(&row);
    setupQuestion(&page.question, &page, eWString(u"?"), 0, c.first, c.second, NO_ANSWERS);
    menu->setContextRoot(0, &page, false, false);
    // Opens the menu anew for each case, which works because the case before it ended by closing
    // the menu with START.
    open();
    page.asking = true;
    frame();
    settle();
    ASSERT_EQ(current(), &page.question) << c.question;
    press(c.key);
    // Comparing the whole list also proves that the page was answered exactly once.
    EXPECT_EQ(page.answers, (std::vector<uint32_t>{c.answer})) << c.question;
    settle();
    EXPECT_EQ(current(), &page) << c.question;
    press(KF_START);
    settle();
  }
}

TEST_F(MenuNodeTest, AVolumeBarShowsItsValueInOrangeAndTheRestInBlack) {
  open();
  root.selectIndex(1);
  press(KF_ACCEPT);
  settle();
  ASSERT_EQ(current(), &optionsPage);
  optionsPage.selectIndex(0);
  glViewport(0, 0, PORT_GL_TEST_WINDOW_SIZE, PORT_GL_TEST_WINDOW_SIZE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Maps virtual screen units onto the window with y growing downwards, so positions measured in
  // pixels can be converted with a single factor.
  glOrtho(0, virtualScreenWidth(), virtualScreenHeight(), 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT);
  optionsPage.draw(*ctx, builtInFont.get(), 1, 1);
  glFinish();
  // The orange part and the black part of the bar, on the row through the middle of the orange part.
  int orangeLeft = -1, orangeRight = -1, top = -1, bottom = -1;
  for (int y = 0; y < PORT_GL_TEST_WINDOW_SIZE; ++y)
    for (int x = 0; x < PORT_GL_TEST_WINDOW_SIZE; ++x) {
      const Rgba p = pixelAt(x, y);
      // Accepts strong red, middling green and little blue, which leaves room for small
      // differences in the orange that is drawn.
      if (p[0] > 200 && p[1] > 100 && p[1] < 180 && p[2] < 60) {
        if (orangeLeft < 0 || x < orangeLeft) orangeLeft = x;
        orangeRight = std::max(orangeRight, x);
        if (top < 0) top = y;
        bottom = y;
      }
    }
  ASSERT_GE(orangeLeft, 0) << "no orange part drawn";
  // The black part is measured along the orange part's middle row, walking right from its edge
  // until a pixel is no longer dark.
  const int middle = (top + bottom) / 2;
  int blackRight = orangeRight;
  while (blackRight + 1 < PORT_GL_TEST_WINDOW_SIZE && pixelAt(blackRight + 1, middle)[0] < 30) ++blackRight;
  // Window pixels per virtual unit. The checks allow two pixels either way for rounding at the
  // edges.
  const float unit = PORT_GL_TEST_WINDOW_SIZE / virtualScreenWidth();
  const int orange = orangeRight - orangeLeft + 1, black = blackRight - orangeRight;
  EXPECT_NEAR(orange, 50 * unit, 2) << "value 5 of 10 fills half the 100-unit bar";
  EXPECT_NEAR(black, 50 * unit, 2);
  EXPECT_NEAR(orangeLeft, 168 * unit, 2) << "the bar starts 200 units right of the label, less 32";
  volume.setValue(10);
  EXPECT_FLOAT_EQ(theMusicManager()->getEffectsVolume(), 1.0f);
  volume.decrease();
  // One step is a tenth of the range, so going from 10 to 9 sets the effects volume to 0.9.
  EXPECT_FLOAT_EQ(theMusicManager()->getEffectsVolume(), 0.9f);
}

TEST_F(MenuNodeTest, ClickingTheBarSetsTheValueByWhereTheCursorIs) {
  open();
  root.selectIndex(1);
  press(KF_ACCEPT);
  settle();
  optionsPage.selectIndex(0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, virtualScreenWidth(), virtualScreenHeight(), 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  optionsPage.draw(*ctx, builtInFont.get(), 1, 1);
  glFinish();
  int top = -1;
  // Both loops stop at the first orange pixel, which gives the bar's top row.
  for (int y = 0; y < PORT_GL_TEST_WINDOW_SIZE && top < 0; ++y)
    for (int x = 0; x < PORT_GL_TEST_WINDOW_SIZE && top < 0; ++x) {
      const Rgba p = pixelAt(x, y);
      if (p[0] > 200 && p[1] > 100 && p[1] < 180 && p[2] < 60) top = y;
    }
  ASSERT_GE(top, 0);
  // Turns the pixel row back into virtual units, one pixel down so that it lies inside the bar.
  const float barTop = float(top + 1) * virtualScreenHeight() / PORT_GL_TEST_WINDOW_SIZE;
  // The click area starts 40 units left of the value column (200).
  const struct {
    // Offsets into the click area, which starts at 200 - 40 = 160: 4 units in gives 0, 50 gives 5
    // and 96 gives 10, so the end values can be reached without hitting the exact edge.
    float x;
    int value;
  } clicks[] = {{160 + 4, 0}, {160 + 50, 5}, {160 + 96, 10}};
  hold(KF_ACCEPT);
  for (const auto& c : clicks) {
    // The pad's cursor runs from 0 to 1 across the screen, hence the division by the virtual size.
    pad().cursorX = c.x / virtualScreenWidth();
    pad().cursorY = (barTop + 2) / virtualScreenHeight();
    // Drawing the page is what compares the cursor with the bar and sets the value, so no update
    // is run between the clicks.
    optionsPage.draw(*ctx, builtInFont.get(), 1, 1);
    EXPECT_EQ(volume.value(), c.value) << "at " << c.x;
  }
  EXPECT_FLOAT_EQ(theMusicManager()->getEffectsVolume(), 1.0f);
}

TEST_F(MenuNodeTest, CancelGoesBackToTheCallingPageAndPopsItFromTheCallStack) {
  open();
  root.selectIndex(1);
  press(KF_ACCEPT);
  settle();
  ASSERT_EQ(current(), &optionsPage);
  ASSERT_EQ(menu->context(0).depth, 1);
  // Cancel removes the saved caller from the stack too. If the depth stayed at 1, repeated visits
  // would fill the stack.
  const std::string out = stdoutOf([&] {
    press(KF_CANCEL);
    settle();
  });
  EXPECT_NE(out.find("   -- POP backPanel from #0"), std::string::npos) << out;
  EXPECT_EQ(current(), &root);
  EXPECT_EQ(menu->context(0).depth, 0);
  press(KF_CANCEL);
  settle();
  EXPECT_FALSE(menu->isOpen()) << "the root has no page to go back to: cancel closes the menu";
  EXPECT_TRUE(listener.commands.empty());
}

TEST_F(MenuNodeTest, TheOpenMenuDrawsItsBackdropAndPageAndTheClosingDoor) {
  open();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, virtualScreenWidth(), virtualScreenHeight(), 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT);
  menu->innerDraw(*ctx);
  glFinish();
  const Rgba middle = pixelAt(PORT_GL_TEST_WINDOW_SIZE / 2, PORT_GL_TEST_WINDOW_SIZE - 4);
  // The three channels together stay below 384, so on average the pixel is darker than half
  // brightness.
  EXPECT_LT(middle[0] + middle[1] + middle[2], 3 * 128) << "the backdrop darkens the white screen";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  press(KF_START);
  // Draws after each update, so the closing animation is rendered at many stages and not just at
  // its end. settle() then runs whatever is left of it.
  for (int i = 0; i < 30; ++i) {
    frame();
    menu->innerDraw(*ctx);
  }
  glFinish();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  settle();
  EXPECT_FALSE(menu->isOpen());
}

namespace {
struct LoadingHost : eSaveHost {
  int saveProfile(int, int32_t*) override { return eMemoryCard::ABSENT; }
  bool loadProfile(const char*, const uint8_t* data, int32_t size) override {
    // Keeps the bytes it was given, so the test can compare them with the whole saved file.
    loaded = std::string(reinterpret_cast<const char*>(data), size_t(size));
    return true;
  }
  // This level appears again in the last command expected below, LEVEL_COMMAND + 3.
  int currentLevel() override { return 3; }
  float persistentFloat(int) override { return 1; }
  std::string loaded;
};
}  // namespace

TEST_F(MenuNodeTest, LoadingASlotAsksAQuestionInTheMenuAndAcceptingYesLoadsIt) {
  char pattern[] = "/tmp/menuNodeCardXXXXXX";
  const std::string dir = mkdtemp(pattern);
  setGameDirectory(dir.c_str());
  // The lengths are given because the pieces contain zero bytes, at which a plain C string would
  // end. They add up to a 36-byte header, which is then padded to 80 bytes.
  std::string image("esg.v2\n\r", 8);
  image += std::string("O\0l\0a\0\0\0\0\0\0\0\0\0\0\0", 16) + std::string(8, '\0') + std::string("\x2a\0\0\0", 4);
  image.resize(80, 'x');
  ASSERT_TRUE(theMC.saveFile("savegame1.PammaroSaved", image.data(), int32_t(image.size())));
  theMC.setupCardMessages();
  LoadingHost host;
  // The host is a local object registered globally, so it has to be unregistered before the test
  // returns.
  setSaveHost(&host);
  eSavePanelSet set;
  set.setupSavePanels(&root, nullptr);
  set.setPanelListener(&listener);
  root.items[0]->setText(eWString(u"Load"), 0, &set.loadPanel);
  root.items[0]->setKind(eMenuItem::PUSHES_CALLER);

  open();
  root.selectIndex(0);
  press(KF_ACCEPT);
  settle();
  // One more frame after the page change, by which time the panel must have listed the saves.
  frame();
  ASSERT_EQ(current(), &set.loadPanel);
  EXPECT_EQ(set.loadPanel.panelState(), eSavePanel::LISTED);
  set.loadPanel.selectIndex(2);
  press(KF_ACCEPT);
  frame();
  settle();
  ASSERT_EQ(current(), &set.loadPanel.loadQuestion) << "the question replaces the panel";
  // The panel is not left but set aside, and it becomes the current page again once the question
  // is answered.
  EXPECT_EQ(menu->context(0).suspended, &set.loadPanel);
  EXPECT_EQ(set.loadPanel.loadQuestion.selected, 1) << "no has the focus";
  // The focus starts on no, so one push up is needed to reach yes.
  pad().leftY = 1;
  frame();
  pad().leftY = 0;
  EXPECT_EQ(set.loadPanel.loadQuestion.selected, 0);
  press(KF_ACCEPT);
  settle();
  EXPECT_EQ(current(), &set.loadPanel);
  // The answer itself loads nothing yet; the panel is given a few frames to do it after it has
  // returned.
  frame(5);
  EXPECT_EQ(host.loaded, image);
  EXPECT_EQ(listener.commands,
            (std::vector<int32_t>{eSavePanel::SLOT_COMMAND + 1, eSavePanel::LEVEL_COMMAND + 3}));
  setSaveHost(nullptr);
  // Puts the media directory back in place of the temporary one.
  setGameDirectory(PAMMARO_MEDIA_DIR);
}

TEST_F(MenuNodeTest, TheAskPageOpensTheMenuOnTheQuestionAndItsRowAnswersOnce) {
  // Context 0 is emptied and root placed in context 1, where the ask page is expected to take its
  // place for a while.
  menu->setContextRoot(0, nullptr, false, false);
  menu->setContextRoot(1, &root, false, false);
  eAskPage& page = theAskPage();
  page.ask("gcn_load_failed", "retry", "skip_saving", "", true);
  settle();
  EXPECT_TRUE(menu->isOpen());
  EXPECT_EQ(menu->context(1).current, &page);
  ASSERT_EQ(page.itemCount(), 2) << "the empty third answer is left out";
  EXPECT_EQ(page.selected, 0) << "the question opens on its first answer";
  EXPECT_EQ(page.getAnswer(), eAskCallback::ANSWER_NONE);
  EXPECT_FALSE(page.isClosable()) << "the question must be answered";
  // Moves from the first answer to the second. The frame after the release comes before ACCEPT, so
  // the two inputs do not overlap.
  hold(KF_DIG_DOWN);
  frame();
  hold(KF_DIG_DOWN, false);
  frame();
  press(KF_ACCEPT);
  settle();
  EXPECT_FALSE(menu->isOpen());
  // Reading the answer also clears it, so a caller has to keep the value; the next call returns
  // ANSWER_NONE.
  EXPECT_EQ(page.getAnswer(), eAskCallback::ANSWER_SKIP);
  EXPECT_EQ(page.getAnswer(), eAskCallback::ANSWER_NONE) << "an answer is given once";
  EXPECT_EQ(menu->context(1).root, &root) << "the menu's own page is its root again";
}
