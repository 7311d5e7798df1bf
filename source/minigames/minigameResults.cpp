// The minigame frame's results: the win or lose screen with the dog's act, the level statistics of every player
// with medals for the ranking, and the level's high-score table, on its own page or in place of the description.
#include <cmath>
#include <cstdio>

#include "core/platform/Log.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/GLUtil.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/VirtualSound.h"
#include "minigames/MiniTutorial.h"
#include "minigames/MinigamePlayers.h"
#include "session/HOF.h"
#include "session/LevelList.h"
#include "ui/UIButton.h"

namespace {
constexpr const char* WIN_SOUNDS[2] = {"menu\\winandlose\\winR.wav", "menu\\winandlose\\winL.wav"};
constexpr const char* LOSE_SOUNDS[2] = {"menu\\winandlose\\loseR.wav", "menu\\winandlose\\loseL.wav"};
constexpr float RESULT_VOLUME = 0.5f;
constexpr float RESULT_PAN = 1;
constexpr float WIN_SOUND_FRAMES = 231;
constexpr float LOSE_SOUND_FRAMES = 288;
const ePoint3 DOG_STAGE{-300, 0, 0};
constexpr float DOG_SCALE = 2;
constexpr int32_t DOG_TURN = -16384;
constexpr float MAX_DARKENING = 0.7f;
constexpr float DEGREES_TO_RADIANS = 3.14159265f / 180;
constexpr float PULSE_DEGREES_PER_FRAME = 10;
constexpr float SLIDE_DEGREES_PER_FRAME = 9;
// Has to stay at 90 degrees divided by SLIDE_DEGREES_PER_FRAME, so that the sine of a finished
// slide is 1 and the page rests exactly in place.
constexpr float SLIDE_FRAMES = 10;
constexpr float DOG_SLIDE = 500;
constexpr float STATISTICS_DARKENING = 0.58f;
constexpr float COLUMN_X = 230, COLUMN_STEP = 90, ROW_STEP = 20;
constexpr float NICK_WIDTH = 85, NICK_SCALE = 0.6f;
constexpr float MEDAL_SIZE = 40;
constexpr float LABEL_X = 30, LABEL_WIDTH = 195, LABEL_SCALE = 0.6f;
constexpr float BORDER_WIDTH = 540, BORDER_THICKNESS = 4;
constexpr float CELL_SCALE = 0.58f;
// Measured before CELL_SCALE: 141.67 * 0.58 is about 82, which fits the column step of 90.
constexpr float DNF_WIDTH = 141.67f;
constexpr float HOF_PAGE_X = 520, HOF_PAGE_SLIDE = 400;
constexpr float HIGHSCORE_VALUE_X = 390, HIGHSCORE_NICK_X = 80, TIME_SHIFT = 10;
constexpr const char* TIME_ITEM = "statistic_total_time";
constexpr const char* POINTS_ITEM = "statistic_points";
constexpr const char16_t* MISSING_CELL = u"-";
constexpr float WHITE[3] = {1, 1, 1};
constexpr float NICK_RGB[3] = {1, 0.8f, 0.8f};
constexpr float HEADER_RGB[3] = {0, 1, 1};

// Takes the first item with the tag; out is left untouched when there is none, so callers must
// check the result.
bool findItem(int seat, const eString& tag, eMinigamePlayers::StatItem& out) {
  const eMinigamePlayers& players = minigamePlayers();
  for (int i = 0; i < players.statItemCount(seat); ++i) {
    eMinigamePlayers::StatItem item = players.statItem(seat, i);
    if (item.tag == tag) {
      out = item;
      return true;
    }
  }
  return false;
}

// The glyph's height is a share of its texture, hence the product; 0 when the font has no letter
// A.
float glyphHeight(const eFont& font) {
  const int a = font.findGlyph(u'A');
  return a >= 0 ? font.glyph(a).height * float(font.glyph(a).textureHeight) : 0;
}

// Swings between 0 and 1 once in 36 frames: 0.5 at clock 0, 1 at 9 and 0 at 27.
float pulseAt(float clock) { return (std::sin(clock * PULSE_DEGREES_PER_FRAME * DEGREES_TO_RADIANS) + 1) * 0.5f; }

// The slide of a page by the frames since it began: in over 10 frames, out over the last 10.
float slideAngle(float pageTimer) {
  // The timer counts down from PAGE_FRAMES, so t counts up from 0. At t = 5 the angle is 45
  // degrees, from 10 on it holds at 90, and 3 frames before the end it is back at 27. Callers take
  // the sine: 0 is off the page's place, 1 is in it.
  const float t = eMiniTutorial::PAGE_FRAMES - pageTimer;
  const float eased = t <= SLIDE_FRAMES ? t : t < eMiniTutorial::PAGE_FRAMES - SLIDE_FRAMES ? SLIDE_FRAMES
                                                                                            : eMiniTutorial::PAGE_FRAMES - t;
  return eased * SLIDE_DEGREES_PER_FRAME * DEGREES_TO_RADIANS;
}

// A name that fills all NAME_UNITS may have no terminator, so the length is counted within that
// bound and passed on.
eWString recordName(const eHOF::Record& r) {
  int n = 0;
  while (n < eHOF::NAME_UNITS && r.name[n]) ++n;
  return eWString(r.name, size_t(n));
}

// Null when the emitter or the sample is missing. The caller gets a pointer to a sound it does not
// own.
eSound* playResultSound(eSndEmiter* emitter, const char* path) {
  eSample* sample = findOrLoadSample(path, false, false);
  if (!emitter || !sample) return nullptr;
  emitter->playSample(sample, RESULT_VOLUME, 1.0f, RESULT_PAN, nullptr);
  // A one-shot sound stays the emitter's: the newest of its sounds is the one just started.
  return emitter->soundCount() > 0 ? emitter->sound(emitter->soundCount() - 1) : nullptr;
}
}  // namespace

// ---- the script's requests ----

void eMiniTutorial::showSucces(bool win) {
  // Rewinds the whole result sequence, so a second result does not go on from the state of the
  // first. The dog's act is only cleared here; showDog starts it and its sounds.
  pauseAllVoices();
  stopButtonInput();
  m_resultTimer = 0;
  m_dogActStarted = false;
  m_playerWon = win;
  m_resultPending = true;
  m_resultShown = false;
  m_lightPhase = false;
  m_state = SLIDING_IN;
  m_timer = FOREVER;
  m_animTime = 0;
  m_fadeBackground = true;
}

void eMiniTutorial::showDog(bool win) {
  const char* const* sounds = win ? WIN_SOUNDS : LOSE_SOUNDS;
  for (int i = 0; i < 2; ++i) m_resultSounds[i] = playResultSound(m_emitter, sounds[i]);
  // Set even when no sound could be started, so the act's length does not depend on the samples.
  m_soundTime = win ? WIN_SOUND_FRAMES : LOSE_SOUND_FRAMES;
  m_dogActStarted = true;
  m_dogPosition = DOG_STAGE;
  // The sounds and the timing above also serve a frame that has no dog model.
  if (!m_dogModel) return;
  eSRP srp = m_dogModel->local();
  srp.scale = DOG_SCALE;
  srp.rot.setAxisAngle16(ePoint3{0, 0, 1}, DOG_TURN);
  m_dogModel->setSRP(srp);
  sendMsgByName(m_dogModel.get(), win ? "succes" : "lose");
}

// Leaves the result screen and starts the alternation of the two pages at the statistics, with a
// full timer for that page and 0 for the other. The flag and both timers have to be set together,
// as drawStatistics goes by all three.
void eMiniTutorial::showStatistics() {
  stopButtonInput();
  m_statsFadeIn = STATISTICS_FADE_IN;
  m_fadeBackground = false;
  m_hofPageTimer = 0;
  m_highscorePage = false;
  m_statisticsShown = true;
  m_resultPending = false;
  m_statsPageTimer = PAGE_FRAMES;
  m_dogActStarted = false;
  commonShow(0);
}

void eMiniTutorial::showHighscoreTable() {
  if (m_inert) return;
  // Showing only leaves a request here, while hiding also clears the visible flag at once.
  m_hofShowRequested = true;
  m_animTime = 0;
}

void eMiniTutorial::hideHighscoreTable() {
  if (m_inert) return;
  m_hofVisible = false;
  m_animTime = 0;
  m_hofHideRequested = true;
}

// ---- values ----

eWString eMiniTutorial::timeText(float seconds) {
  // Cuts off rather than rounds: 83.456 seconds give 8345 hundredths and the text 1:23:45. Minutes
  // are not wrapped into hours, so 3725.5 seconds give 62:05:50.
  const int hundredths = int(seconds * 100);
  return eWString::format("%i:%02i:%02i", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
}

// The scale is 1 for everything but the "dnf" text, whose translation may be too wide for a
// column. The caller must pass a valid pointer, as it is written in every case.
eWString eMiniTutorial::statisticCell(float value, int32_t type, float* scale) {
  *scale = 1;
  switch (type) {
    case eMinigamePlayers::STAT_INT: return eWString::format("%d", int(value));
    case eMinigamePlayers::STAT_PERCENT: return eWString::format("%.1f %c", double(value), '%');
    case eMinigamePlayers::STAT_TIME: {
      // NOT_FINISHED is a marker in place of a time and is compared exactly; it must not reach
      // timeText.
      if (value != NOT_FINISHED) return timeText(value);
      const eWString& dnf = theLang.convertText("dnf");
      if (eFont* font = builtInFont.get()) *scale = font->fitScale(dnf.c_str(), DNF_WIDTH, 1);
      return dnf;
    }
    default: return eWString(u"UNKNWN TYPE");
  }
}

// The type comes from the caller, not from the seat's own item, so a row is formatted alike for
// all seats. A seat without the item shows a dash.
eWString eMiniTutorial::seatCell(int seat, const eString& tag, int32_t type, float* scale) {
  eMinigamePlayers::StatItem cell;
  *scale = 1;
  return findItem(seat, tag, cell) ? statisticCell(cell.value, type, scale) : eWString(MISSING_CELL);
}

// A rank is the number of seats with a strictly better result, less being better for time and more
// for points. Equal results share a rank and the next one is left out: points of 80, 80 and 50
// give 0, 0 and 2.
void eMiniTutorial::rankSeats(const float* results, int count, bool timeLevel, int* ranks) {
  for (int j = 0; j < count; ++j) {
    ranks[j] = 0;
    for (int k = 0; k < count; ++k)
      if (k != j && (timeLevel ? results[k] < results[j] : results[k] > results[j])) ++ranks[j];
  }
}

float eMiniTutorial::seatResult(int seat, bool timeLevel) const {
  eMinigamePlayers::StatItem item;
  // A value of -1 counts as undefined, just like a missing item.
  if (!findItem(seat, timeLevel ? TIME_ITEM : POINTS_ITEM, item) || item.value == -1)
    eFatal("No stats defined ! Time stats required ? %d", timeLevel ? 1 : 0);
  return item.value;
}

// ---- drawing ----

void eMiniTutorial::drawResult(eDrawContext& ctx) {
  const float w = virtualScreenWidth(), h = virtualScreenHeight();
  if (m_resultShown || m_lightPhase) {
    // A fade time of 0 means dark at once and avoids a division by zero. The cap of 0.7 keeps the
    // scene visible: with a fade time of 100 the darkness is 0.35 at 35 and stays at 0.7 from 70
    // on.
    const float fade = m_fadeToBlackTime > 0 ? std::fmin(m_resultTimer, m_fadeToBlackTime) / m_fadeToBlackTime : 1;
    drawPicture(ctx, TEX_BLACK, 0, 0, w, h, std::fmin(fade, MAX_DARKENING));
    if (m_lightPhase) {
      const float span = m_lightAppearFinishTime - m_lightAppearStartTime;
      const float light = span > 0 ? (m_resultTimer - m_lightAppearStartTime) / span : 1;
      drawPicture(ctx, TEX_LIGHT, 0, 0, w, h, std::fmin(light, 1.0f));
    }
  }
  // The verdict waits until the light has fully appeared.
  if (m_resultTimer > m_lightAppearFinishTime) {
    // With nothing hidden the text pulses between 1.4 and 1.5; the hide fraction blows it up, to
    // at least 8.4 at one half.
    const float scale = (m_hideFraction * 10 + 1) * 1.4f + pulseAt(m_clock) * 0.1f;
    drawText(ctx, theLang.convertText(m_playerWon ? "you_win" : "you_lose"), 0, m_playerWon ? 60 : 50, scale, false,
             WHITE, 1);
  }
  if (m_dogModel) {
    // Only y and z come from the stored position; x is 0 until hiding starts and then moves to the
    // left.
    m_dogModel->setPosition({-DOG_SLIDE * std::sin(m_hideFraction * SLIDE_DEGREES_PER_FRAME * DEGREES_TO_RADIANS),
                             m_dogPosition.y, m_dogPosition.z});
    m_dogModel->invalidateBound();
  }
}

// Drawing also advances the fade and the page timers by m_step, so this has to run once a frame; a
// second call would make the pages turn faster.
void eMiniTutorial::drawStatistics(eDrawContext& ctx) {
  const float w = virtualScreenWidth(), h = virtualScreenHeight();
  // Both are taken before the fade is stepped, so the first frame starts at full growth and alpha
  // 0. The text then shrinks to its normal size as it becomes opaque.
  const float grow = m_statsFadeIn + 1;
  const float alpha = 1 - m_statsFadeIn / STATISTICS_FADE_IN;
  const bool fadingIn = m_statsFadeIn > 0;
  m_statsFadeIn = std::fmax(m_statsFadeIn - m_step, 0.0f);
  drawPicture(ctx, TEX_BLACK, 0, 0, w, h, STATISTICS_DARKENING);
  drawText(ctx, theLang.convertText("level_statistic"), 0, 40, grow, false, WHITE, alpha);
  // The page on is the one whose timer runs; a timer that falls below 0 hands over to the other page. A flag, not
  // the timers, tells the page on: a timer that reaches 0 exactly still has its page on for the next frame.
  if (!m_highscorePage) {
    const float angle = slideAngle(m_statsPageTimer);
    // During the fade-in the table stands still, as growth and alpha are its entrance. Afterwards
    // the sine moves it between -w, just off the left edge, and 0.
    drawStatisticsTable(ctx, fadingIn ? 0 : std::sin(angle) * w - w, grow, alpha);
    m_statsPageTimer -= m_step;
    if (m_statsPageTimer < 0) {
      // A full timer makes slideAngle start at 0, so the next page begins its slide from outside.
      m_hofPageTimer = PAGE_FRAMES;
      m_statsPageTimer = 0;
      m_highscorePage = true;
    }
  } else {
    const float angle = slideAngle(m_hofPageTimer);
    // Slides between x 520 and 120, from the right, opposite to the statistics.
    drawHighscoreTable(ctx, HOF_PAGE_X - std::sin(angle) * HOF_PAGE_SLIDE, 120, 245, 50, 0.7f);
    m_hofPageTimer -= m_step;
    if (m_hofPageTimer < 0) {
      m_statsPageTimer = PAGE_FRAMES;
      m_hofPageTimer = 0;
      m_highscorePage = false;
    }
  }
  const float pulse = pulseAt(m_clock);
  drawText(ctx, theLang.convertText("press_space_to_play_again"), 0, 380, 0.01f * pulse + 0.7f * grow, false, WHITE,
           (0.5f * pulse + 0.5f) * alpha);
}

void eMiniTutorial::drawStatisticsTable(eDrawContext& ctx, float x, float grow, float alpha) {
  eFont* font = builtInFont.get();
  if (!font) return;
  const eMinigamePlayers& players = minigamePlayers();
  // The arrays below hold MAX_PLAYERS entries, so a larger player count must not get through.
  const int seats = std::min(players.playerCount(), eMinigamePlayers::MAX_PLAYERS);
  // The first seat's items decide the rows and their order; an item that only another seat has is
  // not shown.
  const int rows = players.statItemCount(0);
  const float h = virtualScreenHeight();
  // Centres the rows on the screen: with a height of 480 and 6 rows the first is at 240 - 10 * 6 =
  // 180.
  const float top = h / 2 - ROW_STEP / 2 * float(rows);
  const float glyph = glyphHeight(*font);
  const bool timeLevel = theGame().getLevelFlag(theGame().currentLevel(), "time", false);
  float results[eMinigamePlayers::MAX_PLAYERS] = {};
  int ranks[eMinigamePlayers::MAX_PLAYERS] = {};
  // A single player gets no ranking, so seatResult, which is fatal without a result item, is not
  // asked.
  if (seats > 1) {
    for (int j = 0; j < seats; ++j) results[j] = seatResult(j, timeLevel);
    rankSeats(results, seats, timeLevel, ranks);
  }
  const float borderTop = top - 10 - glyph * 0.3f;
  for (int j = 0; j < seats; ++j) {
    const float column = COLUMN_X + COLUMN_STEP * float(j) + x;
    const eWString nick = players.playerName(j);
    const float width = font->getTextWidth(nick.c_str(), 1);
    // A name 170 wide is scaled by 0.5 to fit 85. An empty name has width 0 and takes the fixed
    // scale, so nothing is divided by zero.
    const float scale = width > NICK_WIDTH ? NICK_WIDTH / width : NICK_SCALE;
    const float nickY = top - 10 - glyph * scale / 2 - 3;
    drawText(ctx, nick, column, nickY, scale * grow, true, NICK_RGB, alpha);
    // No medal for a lone player or for one who did not finish a time level. Ranks past the last
    // medal share it, and the medal textures have to be numbered in a row from TEX_MEDAL1.
    if (seats > 1 && !(timeLevel && results[j] == NOT_FINISHED))
      drawPicture(ctx, TEX_MEDAL1 + std::min(ranks[j], MEDALS - 1), column - 8, nickY - MEDAL_SIZE, MEDAL_SIZE,
                  MEDAL_SIZE, alpha);
    drawPicture(ctx, TEX_VERTICAL_BORDER, column - 4, borderTop - 10, BORDER_THICKNESS,
                ROW_STEP * float(rows) + 40, alpha);
  }
  drawPicture(ctx, TEX_HORIZONTAL_BORDER, x + LABEL_X, borderTop + 20, BORDER_WIDTH, BORDER_THICKNESS, alpha);
  for (int row = 0; row < rows; ++row) {
    const eMinigamePlayers::StatItem item = players.statItem(0, row);
    const float y = top + ROW_STEP * float(row);
    const eWString& label = theLang.convertText(item.tag.c_str());
    // The label is fitted at its final size first; growth is applied on top, so it may overrun its
    // width during the fade-in.
    drawText(ctx, label, x + LABEL_X, y, font->fitScale(label.c_str(), LABEL_WIDTH, LABEL_SCALE) * grow, true, WHITE,
             alpha);
    for (int k = 0; k < seats; ++k) {
      const float column = COLUMN_X + COLUMN_STEP * float(k) + x;
      float fit = 1;
      const eWString text = seatCell(k, item.tag, item.type, &fit);
      drawText(ctx, text, column, y, fit * grow * CELL_SCALE, true, WHITE, alpha);
    }
  }
}

void eMiniTutorial::drawHighscoreTable(eDrawContext& ctx, float x, float y, float firstRow, float rowStep,
                                       float scale) {
  const eHOF::LevelBlock* block = theHOF().levelBlock();
  // Without a block for the level not even the background is drawn.
  if (!block) return;
  drawPicture(ctx, TEX_HIGHSCORES, x + 16 * scale, y - 32 * scale, 480 * scale, 512 * scale, 1);
  const float nickX = x + HIGHSCORE_NICK_X * scale, valueX = x + HIGHSCORE_VALUE_X * scale;
  drawText(ctx, theLang.convertText("nick"), nickX, y + 25 * scale, scale, true, HEADER_RGB, 1);
  // The first record names the column for the whole table, so a block is expected to hold one
  // kind; if that record is empty the heading is "score".
  drawText(ctx, theLang.convertText(block->records[0].kind == eHOF::KIND_SECONDS ? "time" : "score"), valueX,
           y + 25 * scale, scale, true, HEADER_RGB, 1);
  for (int i = 0; i < HIGHSCORE_ROWS; ++i) {
    const eHOF::Record& r = block->records[i];
    // Rows are placed from firstRow alone, not from y, so a caller that moves y has to move
    // firstRow as well. With 245, 50 and a scale of 0.7 they fall at 171.5, 196 and 220.5.
    const float rowY = scale * (firstRow + float(i) * rowStep * scale);
    drawText(ctx, recordName(r), nickX, rowY, scale, true, WHITE, 1);
    if (r.kind == eHOF::KIND_POINTS)
      drawText(ctx, eWString::format("%i", int(r.value)), valueX, rowY, scale, true, WHITE, 1);
    else if (r.kind == eHOF::KIND_SECONDS)
      drawText(ctx, timeText(r.value), valueX - TIME_SHIFT, rowY, scale, true, WHITE, 1);
    else
      drawText(ctx, eWString(u"  -"), valueX, rowY, scale, true, WHITE, 1);
  }
}
