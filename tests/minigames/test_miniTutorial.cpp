/*
 * Drives the minigame frame through its pages: the tutorial, the next player, the result, the
 * statistics and the questions. Tests begin the frame, step it frame by frame and compare slide
 * states, timers and the messages its actor receives. A slide in takes 13 frames and a slide out
 * 7, which is where the recurring counts come from. Tests that need a second frame end the first
 * one before replacing it, because a begun frame is registered with global services.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/input/FrameState.h"
#include "engine/render/GLUtil.h"
#include "framework/menu/NickMenu.h"
#include "FrameScene.h"
#include "hud/HudScene.h"
#include "minigames/MiniTutorial.h"
#include "minigames/MinigamePlayers.h"
#include "session/Autosaver.h"
#include "session/LevelList.h"
#include "ui/UIButton.h"

using namespace frametest;
using Frame = FrameScene<>;

TEST_F(Frame, AGameNameIsNeeded) {
  frame->m_gameName = "";
  EXPECT_EQ(fatalText([&] { frame->begin(player.get(), nullptr); }), "gameName not set!");
}

TEST_F(Frame, SlidesInAndOut) {
  start();
  EXPECT_EQ(frame->state(), eUIItemBase::SHOWN);
  frame->forceShow();
  run(1);
  EXPECT_EQ(frame->state(), eUIItemBase::SHOWN);  // in place on the next frame
  EXPECT_FLOAT_EQ(frame->boxOffset(), 0);

  frame->hide();
  // Six frames are still sliding and the seventh completes. The actor is told on that frame, once,
  // and not when hide() is called.
  run(6);
  EXPECT_EQ(frame->state(), eUIItemBase::SLIDING_OUT);
  EXPECT_EQ(player->count("finishedHiding"), 0);
  run(1);
  EXPECT_EQ(frame->state(), eUIItemBase::HIDDEN);
  EXPECT_EQ(player->count("finishedHiding"), 1);
  EXPECT_FLOAT_EQ(frame->hideFraction(), 1);

  frame->show();
  run(12);
  EXPECT_EQ(frame->state(), eUIItemBase::SLIDING_IN);
  run(1);
  EXPECT_EQ(frame->state(), eUIItemBase::SHOWN);
  EXPECT_FLOAT_EQ(frame->boxOffset(), 0);
}

// The frame hides and shows every live button, not only its own five.
TEST_F(Frame, AnotherButtonOfTheLevelGoesAndComesWithTheFrame) {
  start();
  eRefPtr<eUIButton> other(new eUIButton(frame.get(), 40, 40, 0, eString(eMiniTutorial::COMMON_FOLDER), eString(),
                                         1, 1, true, nullptr));
  other->show();
  frame->hide();
  // Buttons vanish at once with hide(), without waiting for the slide to finish.
  EXPECT_FALSE(other->isVisible());
  run(7);
  frame->showAgain();
  EXPECT_TRUE(other->isVisible());
}

TEST_F(Frame, WithoutTutorialsThePageNeverShows) {
  ui.setTutorialsOff(true);
  start();
  frame->show();
  // Both messages arrive inside show() itself, before any frame has run, so the actor goes on as
  // if the page had been played and closed.
  ASSERT_EQ(player->heard.size(), 2u);
  EXPECT_EQ(player->heard[0], "finishedHiding");
  EXPECT_EQ(player->heard[1], "btnPlayPressed");
  run(1);
  EXPECT_EQ(frame->state(), eUIItemBase::HIDDEN);
  EXPECT_FLOAT_EQ(frame->hideFraction(), 1);
}

// Space confirms the next player and the statistics; a block and a question keep the keys out.
TEST_F(Frame, KeysConfirmWhenNothingBlocksThem) {
  start();
  frame->showNextPlayer();
  run(13);
  ASSERT_EQ(frame->state(), eUIItemBase::SHOWN);
  frame->blockMessages(60);
  // The key stays held throughout the block: frames 1 to 59 ignore it and the 60th lets it
  // through.
  keyDownTable[eMiniTutorial::CONFIRM_KEY] = 0x80;
  run(59);
  EXPECT_EQ(player->count("btnPlayPressed"), 0);
  run(1);
  EXPECT_EQ(player->count("btnPlayPressed"), 1);

  frame->ask("save_failed", "retry", "skip_saving", "", true);
  // The key is still down, so an unchanged count shows that the open question takes the frame's
  // confirm key away.
  run(3);
  EXPECT_EQ(player->count("btnPlayPressed"), 1);
  EXPECT_TRUE(frame->isQuestionActive());
  EXPECT_EQ(frame->hoveredAnswer(), 0);
  EXPECT_EQ(frame->getAnswer(), 0);

  // Released before the fresh frame begins, so the key cannot confirm anything there ahead of
  // time. The new frame also leaves the unanswered question behind.
  keyDownTable[eMiniTutorial::CONFIRM_KEY] = 0;
  frame->end();
  frame = new eMiniTutorial;
  frame->m_gameName = "drums";
  start();
  frame->showStatistics();
  run(13);
  keyDownTable[eMiniTutorial::CONFIRM_KEY] = 0x80;
  run(1);
  EXPECT_EQ(player->count("playAgain"), 1);
}

TEST_F(Frame, ScrollingStaysWithinTheDescription) {
  start();
  frame->forceShow();
  run(1);
  eUIButton* down = frame->button(eMiniTutorial::BTN_DOWN);
  eUIButton* up = frame->button(eMiniTutorial::BTN_UP);
  // Presses two virtual pixels inside the button's corner; update() takes the position as a
  // fraction of the screen, hence the divisions.
  const auto hold = [](eUIButton* b) {
    b->update((b->hitRect()[0] + 2) / virtualScreenWidth(), (b->hitRect()[1] + 2) / virtualScreenHeight(), true,
              1.0f / 30);
  };
  for (int i = 0; i < 200; ++i) {
    hold(down);
    run(1);
    // The scroll position is a fraction of the text map, so it may go no further than where the
    // visible part, m_textMapH, reaches the end. The tiny margin allows for float rounding.
    ASSERT_LE(frame->scrollPosition(), 1 - frame->m_textMapH + 1e-6f);
  }
  EXPECT_GT(frame->scrollPosition(), 0.7f);
  // Lets go of the down button before the up button is held, so that the two do not pull against
  // each other.
  down->update(0, 0, false, 0);
  for (int i = 0; i < 200; ++i) {
    hold(up);
    run(1);
    ASSERT_GE(frame->scrollPosition(), 0);
  }
  EXPECT_LT(frame->scrollPosition(), 0.01f);
}

TEST_F(Frame, PageTexts) {
  start();
  run(1);
  // With no current level there is no description to look up, and the page falls back to fixed
  // texts.
  EXPECT_EQ(narrow(frame->title()), "User Level");
  EXPECT_EQ(narrow(frame->description()), "User Level - no tutorial.");

  root.write("levels.ini", "drums [duel]\n");
  theGame().loadLevels("levels.ini");
  theGame().loadDisplayNames();
  theGame().setCurrentLevel(0);
  frame->end();
  frame = new eMiniTutorial;
  frame->m_gameName = "drums";
  start();
  run(1);
  // The control scheme is joined to the description, and #ARROWS# is expanded into the four arrow
  // tags.
  EXPECT_EQ(narrow(frame->description()), "Hit the drums.| |The #LARROW##UARROW##DARROW##RARROW# strike.");
  EXPECT_EQ(narrow(frame->title()), "drums");
  EXPECT_EQ(frame->colouredDescription().colours.count(),
            frame->description().length() + eMiniTutorial::ColouredText::SPARE_ENTRIES);
  EXPECT_GE(frame->lineCount(), 2);

  players.names = {eWString(u"Ann"), eWString(u"Bob")};
  // With both flags set the _mp control text is used instead of the single player's.
  players.multiplayer = players.duel = true;
  frame->end();
  frame = new eMiniTutorial;
  frame->m_gameName = "drums";
  start();
  run(1);
  // A nickname is replaced by its coloured form, which ends in a space; the space after
  // %NICKNAME1% in the text stays too, hence two before "left".
  EXPECT_EQ(narrow(frame->description()), "Hit the drums.| |#RED#Ann #WHITE#  left, #RED#Bob #WHITE#  right.");
}

TEST_F(Frame, StatisticsCells) {
  float scale = 0;
  const struct {
    float value;
    int32_t type;
    // Values are cut, not rounded: 12.9 gives 12, and 83.456 seconds is 1 minute 23.456, shown as
    // 1:23:45 and not 46.
    const char* text;
  } cells[] = {{12.9f, eMinigamePlayers::STAT_INT, "12"},
               {55.55f, eMinigamePlayers::STAT_PERCENT, "55.5 %"},
               {83.456f, eMinigamePlayers::STAT_TIME, "1:23:45"},
               {eMiniTutorial::NOT_FINISHED, eMinigamePlayers::STAT_TIME, "DNF"},
               {1, 7, "UNKNWN TYPE"}};
  for (const auto& c : cells) EXPECT_EQ(narrow(eMiniTutorial::statisticCell(c.value, c.type, &scale)), c.text);

  players.names = {eWString(u"Ann"), eWString(u"Bob")};
  players.stats = {{{"statistic_points", 40, eMinigamePlayers::STAT_INT}}, {}};
  EXPECT_EQ(narrow(eMiniTutorial::seatCell(0, "statistic_points", eMinigamePlayers::STAT_INT, &scale)), "40");
  // Seat 1 has no such statistic, which shows as a dash and not as zero.
  EXPECT_EQ(narrow(eMiniTutorial::seatCell(1, "statistic_points", eMinigamePlayers::STAT_INT, &scale)), "-");

  const float times[] = {30, eMiniTutorial::NOT_FINISHED, 20};
  int ranks[3];
  eMiniTutorial::rankSeats(times, 3, true, ranks);
  // Ranks start at 0 and are listed by seat. For times the smallest wins, so 20 is first, 30
  // second, and the unfinished seat last.
  EXPECT_EQ(std::vector<int>(ranks, ranks + 3), (std::vector<int>{1, 2, 0}));
  const float points[] = {30, 50, 30};
  eMiniTutorial::rankSeats(points, 3, false, ranks);
  // For points the largest wins, and the two seats with 30 share rank 1.
  EXPECT_EQ(std::vector<int>(ranks, ranks + 3), (std::vector<int>{1, 0, 1}));
}

TEST_F(Frame, PadOwnerNamesCheckTheirPad) {
  start();
  EXPECT_EQ(narrow(frame->getPadOwnerName(0)), "Ann");  // no profile: the seat's name
  EXPECT_EQ(narrow(frame->getPadOwnerName(1)), "");
  EXPECT_EQ(narrow(frame->getPadOwnerName(-1)), "");
  EXPECT_FALSE(frame->nunchuckRequired());
  EXPECT_FALSE(frame->twoRemotesRequired());
  EXPECT_EQ(eNoPadMenu::padRequirements(), frame.get());
}

// Whatever actor the frame is on, its end takes it back from the autosaver and the pad menu.
TEST_F(Frame, EndWithdrawsTheFrameOffAnyActor) {
  eRefPtr<Hero> other(new Hero);
  frame->begin(other.get(), nullptr);
  frame->restart();
  EXPECT_EQ(theAutosaver().askCallback(), frame.get());
  frame->end();
  EXPECT_EQ(theAutosaver().askCallback(), nullptr);
  EXPECT_EQ(eNoPadMenu::padRequirements(), nullptr);
}

TEST_F(Frame, TheFirstPlayersFrameIsInertInMultiplayer) {
  theGame().setMPMode(true);
  // This is the base scene's hero, not the fixture's player that start() would use.
  frame->begin(hero.get(), nullptr);
  frame->restart();
  EXPECT_TRUE(frame->isInactiveHero());
  EXPECT_EQ(theAutosaver().askCallback(), nullptr);
  frame->forceShow();
  EXPECT_EQ(frame->state(), eUIItemBase::HIDDEN);
}

TEST_F(Frame, ResultsAndStatisticsFollowTheirTimers) {
  start();
  frame->showSucces(false);
  EXPECT_TRUE(frame->isResultPending());
  // The page takes 13 frames to slide in, so after 12 the timer has not moved.
  run(12);
  EXPECT_FLOAT_EQ(frame->resultTimer(), 0);
  run(1);  // the result shows once the page is in: its timer runs from then on
  EXPECT_FLOAT_EQ(frame->resultTimer(), 1);
  run(29);
  // 1 + 29 = 30 frames, the moment at which the light begins to appear.
  EXPECT_FLOAT_EQ(frame->resultTimer(), frame->m_lightAppearStartTime);

  // Going to the statistics drops the pending result, and the page timer stands at its full value
  // before any frame is run.
  frame->showStatistics();
  EXPECT_FALSE(frame->isResultPending());
  EXPECT_TRUE(frame->areStatisticsShown());
  EXPECT_FLOAT_EQ(frame->statisticsPageTimer(), eMiniTutorial::PAGE_FRAMES);
}
