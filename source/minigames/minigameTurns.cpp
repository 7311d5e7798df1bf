// The minigame frame's duties about who plays: the next-player screen of a multiplayer sequence, the question
// the autosaver asks through it when a save fails, and the pads' requirements it publishes.
#include <cmath>
#include <cstdio>

#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/input/Pad.h"
#include "engine/render/Font.h"
#include "engine/render/GLUtil.h"
#include "framework/menu/Menu.h"
#include "minigames/MiniTutorial.h"
#include "minigames/MinigamePlayers.h"
#include "net/splitscreen/theMPGame.h"
#include "session/LevelList.h"
#include "ui/UIManager.h"

namespace {
constexpr float ZOOM = 20;
constexpr float PULSE_DEGREES_PER_FRAME = 10;
constexpr float DEGREES_TO_RADIANS = 3.14159265f / 180;
constexpr float QUESTION_SCALE = 0.8f;
constexpr float QUESTION_X = 80, QUESTION_Y = 70, QUESTION_LINE = 25, QUESTION_MARGIN = 10;
constexpr float ANSWERS_BELOW = 120, ANSWER_STEP = 40;
constexpr float DIM_ANSWER_ALPHA = 0.5f;
constexpr int ANSWERS = 3;
// A question cut into more lines than this shows those.
constexpr int MAX_QUESTION_LINES = 32;
constexpr float WHITE[3] = {1, 1, 1};
}  // namespace

// ---- the next player ----

void eMiniTutorial::drawNextPlayer(eDrawContext& ctx) {
  // The text zooms while it fades. Sliding in takes scale from 21 down to 1 as alpha climbs from 0
  // to 1, and sliding out runs the other way; at m_animTime 5, sliding in has g 0.5, alpha 0.5 and
  // scale 11. Other states keep both at 1.
  float alpha = 1, scale = 1;
  if (m_state == SLIDING_IN) {
    const float g = std::fmin(m_animTime / 10, 1.0f);
    alpha = g;
    scale = (1 - g) * ZOOM + 1;
  } else if (m_state == SLIDING_OUT) {
    const float g = 1 - m_animTime / HIDE_FRAMES;
    alpha = g;
    scale = (1 - g) * ZOOM + 1;
  }
  printf("eMiniTutorial next player: state %d, animation time %g, display time %g\n", int(m_state),
         double(m_animTime), double(m_timer));
  printf("eMiniTutorial next player: alpha %g\n", double(alpha));
  // The sine is shifted into 0 to 1, one full pulse taking 36 units of m_clock. The prompt
  // multiplies it by alpha, so it still fades along with the other texts.
  const float pulse = (std::sin(m_clock * PULSE_DEGREES_PER_FRAME * DEGREES_TO_RADIANS) + 1) * 0.5f;
  const eMinigamePlayers& players = minigamePlayers();
  drawText(ctx, theLang.convertText("next_player"), 0, 130, scale, false, WHITE, alpha);
  drawText(ctx, players.playerName(players.currentPlayer()), 0, 170, scale, false, WHITE, alpha);
  drawText(ctx, theLang.convertAndReplace("press_A_button_to_play", u"#SPACE#", u"#JUMP#"), 0, 380, scale, false,
           WHITE, pulse * alpha);
}

// ---- the question ----

void eMiniTutorial::ask(const char* question, const char* answer1, const char* answer2, const char* answer3,
                        bool firstAnswerDefault) {
  askWithDefault(question, answer1, answer2, answer3, firstAnswerDefault ? 1 : 0);
}

void eMiniTutorial::askWithDefault(const char* question, const char* answer1, const char* answer2,
                                   const char* answer3, int32_t defaultAnswer) {
  printf(" eMiniTutorial::ask %s\n", question);
  // Asking again while a question is open must not activate the cursor twice, as drawQuestion
  // deactivates it once.
  if (!m_questionActive) activateCursor();
  m_questionActive = true;
  m_answered = false;
  const char* tags[4] = {question, answer1, answer2, answer3};
  for (int i = 0; i < 4; ++i) m_question[i] = theLang.convertText(tags[i] ? tags[i] : "");
  // Default answers count from 1 and rows from 0: 3 selects row 2, and 0 or less falls back to the
  // first row. The value holds until drawQuestion works out the row under the cursor.
  m_hovered = defaultAnswer - 1 < 0 ? 0 : defaultAnswer - 1;
}

// Gives 0 until a pick is made, then the row counted from 1. It reads m_hovered, which another
// drawQuestion recomputes, so fetch the answer before drawing again.
int eMiniTutorial::getAnswer() { return m_answered ? m_hovered + 1 : 0; }

void eMiniTutorial::drawQuestion(eDrawContext& ctx) {
  eFont* font = builtInFont.get();
  if (!font) return;
  eWString rest = m_question[0], line;
  int lines = 0;
  for (bool separator = false; lines < MAX_QUESTION_LINES && !rest.isEmpty(); ++lines) {
    const int before = rest.length();
    font->getLine(line, rest, QUESTION_MARGIN, QUESTION_MARGIN, QUESTION_SCALE, false, &separator);
    drawText(ctx, line, QUESTION_X, QUESTION_Y + QUESTION_LINE * float(lines), QUESTION_SCALE, true, WHITE, 1);
    // A getLine call that takes nothing off the rest would only repeat itself, so cutting ends
    // there.
    if (rest.length() >= before) break;
  }
  // The answers follow the question's length: two lines give y0 170 and rows at 170, 210 and 250.
  const float y0 = QUESTION_LINE * float(lines) + ANSWERS_BELOW;
  int drawn = 0;
  // The first empty answer ends the list, so answers must be filled without gaps.
  for (; drawn < ANSWERS && !m_question[drawn + 1].isEmpty(); ++drawn) {
    const bool hovered = drawn == m_hovered;
    drawText(ctx, m_question[drawn + 1], 0, y0 + ANSWER_STEP * float(drawn), hovered ? 1 : QUESTION_SCALE, false,
             WHITE, hovered ? 1 : DIM_ANSWER_ALPHA);
  }
  float px = 0, py = 0;
  setCurrentPad(0);
  getPadCursorPos(px, py);
  const float c = py * virtualScreenHeight();
  // Each row is a band 40 high. With y0 170 and three rows, a cursor at 215 is past the first
  // limit, 210, but under 250, so row 1 is hovered; above 170 or beyond 290 none is.
  if (c < y0 || c > y0 + ANSWER_STEP * float(drawn)) {
    m_hovered = -1;
  } else {
    m_hovered = -1;
    for (int i = 0; i < drawn; ++i)
      if (c < y0 + ANSWER_STEP + ANSWER_STEP * float(i)) {
        m_hovered = i;
        break;
      }
  }
  const bool menuOpen = eMenu::current() && eMenu::current()->isOpen();
  // A press counts only over a row and with no menu or overlay up, so one meant for those does not
  // answer the question underneath.
  if (m_hovered >= 0 && !menuOpen && !theOverlayFaders().isAnyOverlayShown() && isPadButtonDown(PICK_ACTION)) {
    m_answered = true;
    if (m_questionActive) deactivateCursor();
    m_questionActive = false;
  }
}

// ---- the pads' requirements ----

bool eMiniTutorial::twoRemotesRequired() {
  return theGame().isMPMode() && theMPGame().localPlayerCount() == 2 && !m_fullyShown;
}

bool eMiniTutorial::nunchuckRequired() {
  if (m_fullyShown) return false;
  return theGame().getLevelFlag(theGame().currentLevel(), "nunchuck", false);
}

// The pad number serves both as the index of the game's entry and as the seat for playerName,
// which is the fallback when there is no profile name. A pad outside either limit gives an empty
// name.
eWString eMiniTutorial::getPadOwnerName(int pad) {
  eMPGame& players = theMPGame();
  if (pad < 0 || pad >= players.actorCount() || pad >= eMinigamePlayers::MAX_PLAYERS) {
    printf("eMiniTutorial::getPadOwnerName(): no local player: padZeroBased = %i.\n", pad);
    return eWString();
  }
  eWString name;
  if (minigamePlayers().profileName(players.entry(pad).actor.get(), name)) return name;
  printf("eMiniTutorial::getPadOwnerName(): (ps == null): padZeroBased = %i.\n", pad);
  return minigamePlayers().playerName(pad);
}
