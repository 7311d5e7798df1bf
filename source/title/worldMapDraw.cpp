// The world map's picture: the landscape with clouds and carriages, the film strips, the hanging board with the
// selection's picture or the running movie, and the camera that announces a movie.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/Pad.h"
#include "engine/material/ImageFileList.h"
#include "engine/material/Material.h"
#include "engine/movie/mpegPlayback.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "port/gl/GL.h"
#include "title/WorldMap.h"

namespace {
constexpr int CLOUDS = 4;
constexpr float CLOUD_SPAN = 256;
constexpr float CLOUD_PHASE = 479;
constexpr float CLOUD_RETURN_X = 352;
constexpr float CARRIAGE_TINT[3] = {1, 1, 0.7f};
constexpr float CARRIAGE_A_FRAMES = 180, CARRIAGE_B_FRAMES = 150, CARRIAGE_B_RESTART = 0.3f;
constexpr float PERFORATION_WIDTH = 32;
constexpr float PERFORATION_TILES = 4;
constexpr float ARROW_FADE = 4;
constexpr float HIGHLIGHT_LIFT = 2, HIGHLIGHT_HEIGHT = 130;
constexpr float COUNTDOWN_RATE = 4;
constexpr float BOARD_HEIGHT = 337.5f;
constexpr float BOARD_BLEND = 0.6f;
constexpr float BUTTON_FADE = 5;
constexpr float MOVIE_DARKNESS = 0.65f, MOVIE_ALPHA = 0.5f;
constexpr float MOVIE_WIDTH = 298, MOVIE_CUT = 10;
constexpr float BLACK[3] = {0, 0, 0};
constexpr float WHITE[3] = {1, 1, 1};

// A null material draws nothing, so callers can pass optional pictures unchecked. The colour is
// set on each call because the GL colour persists from one quad to the next.
void put(eDrawContext& ctx, eMaterial* material, float x, float y, float w, float h, float alpha = 1,
         const float rgb[3] = WHITE) {
  if (!material) return;
  ctx.setMaterial(material, 0);
  glColor4f(rgb[0], rgb[1], rgb[2], alpha);
  drawQuad2D(x, y, w, h);
}

void putUV(eDrawContext& ctx, eMaterial* material, float x, float y, float w, float h, float ua, float va, float ub,
           float vb, float alpha = 1) {
  if (!material) return;
  ctx.setMaterial(material, 0);
  glColor4f(1, 1, 1, alpha);
  drawQuad2DUV(x, y, w, h, ua, va, ub, vb);
}

bool inside(float px, float py, float x0, float y0, float x1, float y1) {
  return px >= x0 && px <= x1 && py >= y0 && py <= y1;
}

float quarterSine(float t) { return std::sin(t * float(M_PI) / 2); }
}  // namespace

// For a timer above zero the board rolls up and down again: SWING_START gives 1, half of it 0, and
// zero 1 once more. From zero down to SWING_END it makes a small rebound: at a third of
// SWING_START below zero the quarter sine is 0.5, so the result is 1 - 0.5 * 0.5 / 2 = 0.875, the
// lowest point of the dip.
float eWorldMap::boardUnrollFor(float s) {
  if (s > SWING_END && s <= 0)
    return 1 - std::fabs(quarterSine(s / SWING_START) * (1 - quarterSine(std::fabs(s) / SWING_START)) / 2);
  return 1 - std::sin(s / SWING_START * float(M_PI));
}

// The buttons fade in after the swing passes zero: at -2.5 the alpha is 1 - 2.5 / 5 = 0.5, and
// from -5 downwards it is 1.
float eWorldMap::buttonAlphaFor(float s) {
  if (s <= -BUTTON_FADE) return 1;
  if (s > -BUTTON_FADE && s < 0.5f) return 1 - (s + BUTTON_FADE) / BUTTON_FADE;
  return 0;
}

// Advances the board by one frame. The target is taken from the timer before it is lowered, and
// the timer stops at SWING_END.
void eWorldMap::swing(float dt) {
  const float u = boardUnrollFor(m_swingTimer);
  if (m_swingTimer > SWING_END) m_swingTimer = std::max(SWING_END, m_swingTimer - dt);
  // Moves 40% of the way to the target on each call, whatever dt is: from 1 towards 0 the board
  // goes to 0.6, then 0.36.
  m_boardOpen = m_boardOpen * BOARD_BLEND + u * (1 - BOARD_BLEND);
  m_boardUnroll = m_boardOpen;
  // The highlighted entry becomes the selection only once the timer has fallen to SWING_APPLY.
  // Setting it to -1 afterwards makes this happen once per highlight. A new chapter starts at its
  // first level.
  if (m_swingTimer <= SWING_APPLY && m_highlighted >= 0) {
    if (m_mode == LEVEL_MODE) {
      m_chosenLevel = m_highlighted;
    } else {
      m_currentChapter = m_highlighted;
      m_chosenLevel = 0;
    }
    m_highlighted = -1;
  }
}

// Chooses the picture for the current selection, or null, which putUV() skips. In chapter mode a
// negative chapter shows the map and chapter 0 the countdown; the entry at m_worldCount is shown
// without an unlock test.
eMaterial* eWorldMap::boardPicture() const {
  if (m_mode == CHAPTER_MODE) {
    if (m_currentChapter < 0) return m_mapPicture.get();
    if (m_currentChapter == 0) return m_countdown ? m_countdown->getMaterialAt(m_time / COUNTDOWN_RATE) : nullptr;
    if (size_t(m_currentChapter) >= m_chapterStrip.tiles.size()) return nullptr;
    if (m_currentChapter == m_worldCount || isWorldUnlocked(m_currentChapter))
      return m_chapterStrip.tiles[size_t(m_currentChapter)].get();
    return m_locked.get();
  }
  if (m_chosenLevel < 0) return nullptr;
  const int level = getSelectedLevelIndex();
  if (!isLevelUnlocked(level)) return m_locked.get();
  // With m_worldCount at 2 the lists are indexed by position in the strip, otherwise by level
  // index minus one, so level 1 uses list 0. The same index picks the list's speed in m_iflSpeeds.
  const int list = m_worldCount == 2 ? m_chosenLevel : level - 1;
  if (list < 0 || size_t(list) >= m_levelIfls.size()) return nullptr;
  return m_levelIfls[size_t(list)]->getMaterialAt(m_time * m_iflSpeeds[size_t(list)]);
}

// Each carriage runs from right to left, and its counter drives both its place and its animation.
// At 90 of 180 the first one stands at w / 2 - 78, midway between w + 100 and -256.
void eWorldMap::drawCarriages(float dt) {
  eDrawContext& ctx = *eDrawContext::global();
  const float w = virtualScreenWidth(), h = virtualScreenHeight();
  if (m_carriage) {
    const float ax = (w + 100) + (m_carriageA / CARRIAGE_A_FRAMES) * (-256 - (w + 100));
    put(ctx, m_carriage->getMaterialAt(m_carriageA), ax, h - 48, 128, 64, 1, CARRIAGE_TINT);
    const float bx = (w + 342) + (m_carriageB / CARRIAGE_B_FRAMES) * (-192 - (w + 342));
    put(ctx, m_carriage->getMaterialAt(m_carriageB), bx, h - 72, 192, 96, 1, CARRIAGE_TINT);
  }
  // The counters advance even when there is no carriage picture.
  m_carriageA += dt;
  m_carriageB += dt;
  if (m_carriageA > CARRIAGE_A_FRAMES) m_carriageA = 0;
  if (m_carriageB > CARRIAGE_B_FRAMES) m_carriageB = CARRIAGE_B_RESTART;
}

void eWorldMap::drawStrip(eFilmStrip& strip, bool chapters, float dt) {
  eDrawContext& ctx = *eDrawContext::global();
  const float height = virtualScreenHeight();
  const float x = strip.drawnX();
  // The scroll is read once, so tiles, perforation and highlight all use the same offset in this
  // frame.
  const float y = strip.drawnScroll(dt);
  // In chapter mode entry 0 is not a world, so chapter 3 shows the levels of world 2; in level
  // mode m_currentChapter is the world index itself.
  const int world = chapters ? -1 : m_mode == LEVEL_MODE ? m_currentChapter : m_currentChapter - 1;
  for (int i = strip.first; i < strip.count; ++i) {
    // The last tile of a level strip is not tested for being unlocked, and the lock picture never
    // replaces the last tile of either kind of strip.
    const bool last = i == strip.count - 1;
    bool available;
    if (chapters)
      available = i <= m_worldCount && (i == 0 || i == m_worldCount || isWorldUnlocked(i));
    else
      available = !last && world >= 0 && isLevelUnlocked(levelIdOf(m_firstLevel[world] + i));
    eMaterial* tile = size_t(i) < strip.tiles.size() ? strip.tiles[size_t(i)].get() : nullptr;
    if (chapters && i == 0 && m_countdown) tile = m_countdown->getMaterialAt(m_sceneTime / COUNTDOWN_RATE);
    if (!available && !last) tile = m_locked.get();
    const float ty = float(i) * eFilmStrip::TILE - y;
    put(ctx, tile, x, ty, eFilmStrip::TILE, eFilmStrip::TILE);
    put(ctx, m_frame.get(), x, ty, eFilmStrip::TILE, eFilmStrip::TILE);
  }
  // The perforation scrolls by one texture repeat per tile. Taking off whole groups of four keeps
  // the coordinate small without shifting the pattern: a scroll of 4.5 tiles gives 0.5.
  const float d = std::fmod(y / eFilmStrip::TILE, PERFORATION_TILES);
  const float e = d + height / eFilmStrip::TILE;
  putUV(ctx, m_perforation.get(), x - PERFORATION_WIDTH, 0, PERFORATION_WIDTH, height, 0, d, 1, e);
  putUV(ctx, m_perforation.get(), x + eFilmStrip::TILE, 0, PERFORATION_WIDTH, height, 1, d, 0, e);
  // While a movie plays the strip ignores the pointer, and the arrows keep their alpha for later.
  if (m_moviePlaying) return;
  float px = 0, py = 0;
  getPadCursorPos(px, py);
  // The cursor position is a fraction of the screen and is scaled to the units the strip is drawn
  // in.
  px *= virtualScreenWidth();
  py *= height;
  const float fade = dt / ARROW_FADE;
  const bool up = strip.top > 0 && inside(px, py, x, 0, x + eFilmStrip::TILE, eFilmStrip::ARROW_HEIGHT);
  strip.upAlpha = std::clamp(strip.upAlpha + (up ? fade : -fade), 0.0f, 1.0f);
  putUV(ctx, m_cursor.get(), x, 0, eFilmStrip::TILE, eFilmStrip::ARROW_HEIGHT, 0, 0, 1, 1, strip.upAlpha);
  const bool down = strip.count - strip.top > eFilmStrip::VISIBLE_TILES &&
                    inside(px, py, x, height - eFilmStrip::ARROW_HEIGHT, x + eFilmStrip::TILE, height);
  const bool downShown = strip.downAlpha > eFilmStrip::ARROW_SHOWN;
  strip.downAlpha = std::clamp(strip.downAlpha + (down ? fade : -fade), 0.0f, 1.0f);
  if (downShown != (strip.downAlpha > eFilmStrip::ARROW_SHOWN))
    printf("eFilmStrip: down arrow %s\n", downShown ? "hidden" : "shown");
  // The up arrow's picture, turned upside down by swapping the V coordinates.
  putUV(ctx, m_cursor.get(), x, height - eFilmStrip::ARROW_HEIGHT, eFilmStrip::TILE, eFilmStrip::ARROW_HEIGHT, 0, 1,
        1, 0, strip.downAlpha);
  // No tile is highlighted while the strip scrolls.
  const int tile = strip.hitTest(px, py, height);
  if (tile != -1 && strip.scrollTimer == 0)
    put(ctx, m_selection.get(), x, float(tile) * eFilmStrip::TILE - y - HIGHLIGHT_LIFT, eFilmStrip::TILE,
        HIGHLIGHT_HEIGHT);
}

void eWorldMap::drawBoard(float dt) {
  eDrawContext& ctx = *eDrawContext::global();
  // Has to run before the picture is chosen: it may apply the pending selection, and it sets the
  // opening used below.
  swing(dt);
  const float u = m_boardOpen;
  put(ctx, m_boardStand.get(), 196, -18, 48, 600);
  // Even at u = 0 a tenth of the background remains visible. At u = 0.5 the background is 0.55 and
  // the picture 0.505 of its full height, and V ends at 0.505 too, so the picture is uncovered
  // rather than squashed.
  const float o = std::min(u * 0.9f + 0.1f, 1.0f);
  const float p = u * 0.99f + 0.01f;
  const float v = std::min(p, 1.0f);
  putUV(ctx, m_boardBackground.get(), 28, 40, 360, o * BOARD_HEIGHT, 0, 0, 1, v);
  if (!m_moviePlaying) {
    putUV(ctx, boardPicture(), 64, 79, 288, 0.8f * p * BOARD_HEIGHT, 0, 0, 1, v);
    updateButtons(buttonAlphaFor(m_swingTimer));
  }
  put(ctx, m_boardTop.get(), 16, -26, 384, 96);
  put(ctx, m_boardBottom.get(), 16, u * 300 + 64, 384, 24);
  if (!m_moviePlaying || m_movieEnding) return;
  // When playback reports its end, only the flag is set here; the selection's picture stays hidden
  // for as long as m_moviePlaying is set.
  if (!mpegPlaybackUpdate()) {
    m_movieEnding = true;
    return;
  }
  // Darkens everything drawn so far, strips and board included, before the movie goes on top; the
  // camera is drawn later and keeps its brightness.
  put(ctx, m_dark.get(), 0, 0, virtualScreenWidth(), virtualScreenHeight(), MOVIE_DARKNESS, BLACK);
  mpegPlaybackBindMaterial(ctx);
  glColor4f(1, 1, 1, MOVIE_ALPHA);
  drawQuad2DUV(64, 79, MOVIE_WIDTH, p * BOARD_HEIGHT * 0.8f - MOVIE_CUT, 0, 0, FULL_SCREEN_PICTURE_U,
               FULL_SCREEN_PICTURE_V);
  mpegPlaybackUnbindMaterial(ctx);
}

void eWorldMap::draw(eDrawContext& ctx) {
  // The step is used up here, so a second draw without a new step moves nothing twice.
  const float dt = m_frameStep;
  m_frameStep = 0;
  const bool lit = ctx.isLightingEnabled();
  if (lit) ctx.setLighting(false);
  const float w = virtualScreenWidth(), h = virtualScreenHeight();
  pushOrtho2D(0, w, h, 0);
  put(ctx, m_background.get(), 0, 0, w, h);
  for (int k = 0; k < CLOUDS; ++k) {
    // Each cloud runs from -256 to w and wraps, a fifth slower than the one before it. Odd clouds
    // are mirrored around CLOUD_RETURN_X and so drift the other way.
    const float p = std::fmod((1 - 0.2f * float(k)) * m_time + CLOUD_PHASE * float(k), w + CLOUD_SPAN) - CLOUD_SPAN;
    const float size = 0.8f + 0.1f * float(k);
    put(ctx, m_cloud.get(), k % 2 == 0 ? p : CLOUD_RETURN_X - p, float(k * (2 * k + 40)), size * 256, size * 128);
  }
  drawCarriages(dt);
  if (m_mode == CHAPTER_MODE) {
    drawStrip(m_chapterStrip, true, dt);
    // Only chapters 1 to m_worldCount - 1 have a level strip to show beside the chapters; the
    // bound also keeps the index inside m_levelStrips.
    if (m_currentChapter > 0 && m_currentChapter < m_worldCount && m_currentChapter - 1 < MAX_LEVEL_STRIPS)
      drawStrip(m_levelStrips[m_currentChapter - 1], false, dt);
  } else if (eFilmStrip* strip = currentLevelStrip()) {
    drawStrip(*strip, false, dt);
  }
  drawBoard(dt);
  if (m_cameraRequested || m_moviePlaying || m_movieEnding) {
    // The camera rises from 385 to 265 as its time reaches the delay, passing 325 halfway. Without
    // a delay it stays at 385, which also avoids dividing by zero.
    const float y = 385 - (m_cameraDelay > 0 ? m_cameraTime / m_cameraDelay : 0) * 120;
    put(ctx, m_cameraPlaying.get(), 170, y, 100, 200);
  }
  popOrtho2D();
  if (lit) ctx.setLighting(true);
}
