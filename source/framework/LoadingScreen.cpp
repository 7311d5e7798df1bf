/*
 * Shows a picture and a progress bar while a level loads, driven by callbacks from the file
 * system. Beginning loads the pictures and registers the object for stream progress or for file
 * opens; a callback turns its numbers into a fraction, and drawing paints a whole frame, swaps
 * buffers and handles window events. Ending unregisters the callbacks before the materials go, and
 * the destructor does it too, so the file system is not left with a dead object.
 */
#include "framework/LoadingScreen.h"

#include <cerrno>
#include <cmath>

#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "engine/app/GlutDriver.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/input/Pad.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Checkerboard.h"
#include "engine/material/ImageFiles.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "framework/GameSession.h"
#include "net/NetMgr.h"
#include "port/gl/GL.h"
#include "port/gl/GLUT.h"

E_IMPLEMENT_TABLE_CLASS(eLoadingScreen, eLoadingScreen, nullptr)

namespace {
constexpr int32_t PICTURE_TEXTURE_FLAGS = eTexture::CLAMP_S | eTexture::CLAMP_T;
constexpr uint32_t CHECKER_WHITE = 0xFFFFFFFFu;
constexpr uint32_t CHECKER_BLACK = 0xFF000000u;
// Texture coordinate v of a picture drawn over the window without its last quarter.
constexpr float PARTIAL_PICTURE_V = 0.75f;
constexpr float CHECKER_QUAD = 0.5f;
constexpr float TEXT_AREA_DIVISOR = 9;

// A null bitmap still gives a usable material, just without a texture layer; hasTexture() tells
// the two apart.
eRefPtr<eMaterial> twoSidedMaterial(eBitmap* bitmap) {
  eRefPtr<eMaterial> material(new eMaterial);
  if (bitmap) {
    auto* texture = new eTexture(bitmap);
    texture->setFlags(PICTURE_TEXTURE_FLAGS);
    material->appendTexture(texture);
  }
  material->setTwoSided(true);
  return material;
}

bool hasTexture(const eMaterial* m) { return m && m->layerCount() > 0 && m->layer(0) && m->layer(0)->bitmap(); }
}  // namespace

// A missing file gives null, so a level without a picture still loads; other exceptions pass
// through.
eRefPtr<eBitmap> loadPicture(const char* path) {
  try {
    return bmpLoad(eString(path));
  } catch (const eFileNotFoundException&) {
    return nullptr;
  }
}

eLoadingScreen::eLoadingScreen() = default;
eLoadingScreen::~eLoadingScreen() { end(); }

void eLoadingScreen::begin(const char* name, int levelIndex) {
  m_levelIndex = levelIndex;
  // The pictures are read before prepare() registers the callbacks, so on a first start their own
  // file opens draw no frame.
  eRefPtr<eBitmap> bitmap = loadBackground(name, levelIndex);
  loadBarMaterial();
  prepare(bitmap.get());
}

void eLoadingScreen::prepare(eBitmap* bitmap) {
  if (m_disabled || !m_prepareRequested) return;
  // The request is used up here: another call does nothing until it is made again.
  m_prepareRequested = false;
  m_active = true;
  m_background = twoSidedMaterial(bitmap);
  eRefPtr<eBitmap> checker(new eCheckerboard(CHECKER_SIZE, CHECKER_SIZE, CHECKER_CELL, CHECKER_CELL,
                                             eBitmap::PAL8_RGBX8, CHECKER_WHITE, CHECKER_BLACK));
  m_checker = twoSidedMaterial(checker.get());
  // A stream knows its total, so the bar can show true progress. Plain file opens have no known
  // total and make the bar sweep instead.
  if (eFS::streamsEnabled())
    eFS::setStreamProgressCallback(this);
  else
    eFS::setFileOpenCallback(this);
  m_openCount = 0;
}

void eLoadingScreen::end() {
  // Makes a second call do nothing, as when the destructor follows an explicit end.
  if (!m_active) return;
  eFS::setStreamProgressCallback(nullptr);
  eFS::setFileOpenCallback(nullptr);
  releaseBarMaterial();
  m_background = nullptr;
  m_checker = nullptr;
  m_active = false;
  // The context may still refer to the material and texture just released, so it is made to forget
  // them.
  if (eDrawContext* ctx = eDrawContext::global()) {
    ctx->unbindMaterial();
    ctx->forgetTexture();
  }
}

eRefPtr<eBitmap> eLoadingScreen::loadBackground(const char* name, int levelIndex) {
  // A negative index means no listed level and takes the default picture; otherwise "arena" reads
  // "levels/arena/loading.bmp".
  if (levelIndex < 0) return loadPicture(DEFAULT_PICTURE);
  return loadPicture((eString("levels/") + name + "/loading.bmp").c_str());
}

void eLoadingScreen::loadBarMaterial() {
  eRefPtr<eBitmap> bar;
  try {
    bar = tgaLoad(eString(BAR_TEXTURE));
  } catch (const eFileNotFoundException&) {
  }
  // Without the file the bar gets a material with no texture, so drawBar() still has one to set.
  m_bar = twoSidedMaterial(bar.get());
}

void eLoadingScreen::releaseBarMaterial() { m_bar = nullptr; }

eWString eLoadingScreen::getText() {
  if (m_levelIndex < 0) return theLang.convertText("loading_in_progress");
  return theGameSession().displayName(m_levelIndex);
}

eScreenRect eLoadingScreen::backgroundRect(int32_t pictureWidth, int32_t pictureHeight, float screenWidth,
                                           float screenHeight, bool full, bool wholePicture) {
  if (pictureWidth == WIDE_PICTURE_WIDTH && pictureHeight == WIDE_PICTURE_HEIGHT) {
    // The wide picture keeps a height of half the width and is centred. In a 480 by 272 window it
    // is 240 high and starts at y 16 when full; otherwise a ninth of the height is kept for the
    // text and it starts at about 0.9.
    const float h = screenWidth / 2;
    const float area = full ? screenHeight : screenHeight - screenHeight / TEXT_AREA_DIVISOR;
    return {0, (area - h) / 2, screenWidth, h, 1, 1};
  }
  // Other sizes are stretched over the window, with the last quarter of the picture cut off unless
  // the whole is asked for.
  return {0, 0, screenWidth, screenHeight, 1, wholePicture ? 1 : PARTIAL_PICTURE_V};
}

// The length still to be hidden: a quarter done on a bar 400 long leaves 300.
int eLoadingScreen::barCover(float fraction, float barLength) { return int((1 - fraction) * barLength); }

float eLoadingScreen::openFraction(int openCount) {
  // -1 tells the caller to draw nothing: one open in OPENS_PER_FRAME gives a frame, which keeps
  // drawing from slowing the load.
  if (openCount % OPENS_PER_FRAME != 1) return -1;
  // The position rises to full and falls back. If SWEEP_FRAMES were 10, position 5 would give 0.5,
  // 10 would give 1, 15 again 0.5, and 20 would wrap to 0.
  const int p = (openCount / OPENS_PER_FRAME) % (2 * SWEEP_FRAMES);
  return p <= SWEEP_FRAMES ? float(p) / SWEEP_FRAMES : float(2 * SWEEP_FRAMES - p) / SWEEP_FRAMES;
}

float eLoadingScreen::streamFraction(int32_t done, int32_t total) {
  // An empty stream counts as finished, which also avoids dividing by zero.
  return total <= 0 ? 1.0f : float(done) / float(total);
}

void eLoadingScreen::drawBackgroundPicture(eDrawContext& ctx, bool full, bool wholePicture) {
  if (!hasTexture(m_background.get())) return;
  const eBitmap* b = m_background->layer(0)->bitmap();
  const eScreenRect r =
      backgroundRect(b->width(), b->height(), virtualScreenWidth(), virtualScreenHeight(), full, wholePicture);
  ctx.setMaterial(m_background.get(), 0);
  drawQuad2DUV(r.x, r.y, r.w, r.h, 0, 0, r.u, r.v);
}

void eLoadingScreen::drawText(eDrawContext& ctx, float, float brightness) {
  if (!builtInFont) return;
  ctx.unbindMaterial();
  const float rgb[3] = {brightness, brightness, brightness};
  const eWString text = getText();
  builtInFont->drawText(text.c_str(), TEXT_X, virtualScreenHeight() - TEXT_BOTTOM_OFFSET, TEXT_SCALE, false, rgb, 1,
                        false, false, true);
}

void eLoadingScreen::drawBar(eDrawContext& ctx, float fraction) {
  const float length = virtualScreenWidth() - 2 * BAR_X;
  const float y = virtualScreenHeight() - BAR_BOTTOM_OFFSET;
  ctx.setMaterial(m_bar.get(), 0);
  glColor4f(1, 1, 1, 1);
  drawQuad2D(BAR_X, y, length, -BAR_HEIGHT);
  // The bar is drawn at full length first and its unfinished right end is then painted black. At a
  // quarter of a length of 400 the black part is 300 wide and starts 100 into the bar.
  const int cover = barCover(fraction, length);
  ctx.unbindMaterial();
  glColor4f(0, 0, 0, 1);
  drawQuad2D(BAR_X + length - float(cover), y, float(cover), -BAR_HEIGHT);
  // The colour is lasting GL state; left black it would darken what is drawn next.
  glColor4f(1, 1, 1, 1);
}

void eLoadingScreen::drawBackground(eDrawContext& ctx) { drawBackgroundPicture(ctx, false, false); }

void eLoadingScreen::drawProgress(eDrawContext& ctx, float fraction, float brightness) {
  drawText(ctx, fraction, brightness);
  drawBackground(ctx);
  drawBar(ctx, fraction);
}

void eLoadingScreen::draw(float fraction, bool runHook, float brightness, int, bool wholePicture) {
  // Peers joining or waiting meanwhile are answered, not dropped, during a long load.
  theNetMgr().pollConnections();
  eDrawContext* ctx = eDrawContext::global();
  if (!ctx || !hasGameWindow()) return;
  // A negative fraction asks for the picture alone, with brightness also setting the clear colour,
  // so a fade dims both together. From 0 up the frame is cleared to black and shows the progress
  // instead.
  const float grey = fraction < 0 ? brightness : 0;
  clearFrame(grey, grey, grey);
  glColor4f(1, 1, 1, 1);
  pushOrtho2D(0, virtualScreenWidth(), virtualScreenHeight(), 0);
  ctx->setMaterial(m_checker.get(), 0);
  drawQuad2D(0, 0, CHECKER_QUAD, CHECKER_QUAD);
  if (fraction < 0 && m_drawBackground) {
    if (brightness != 1) glColor4f(brightness, brightness, brightness, 1);
    drawBackgroundPicture(*ctx, true, wholePicture);
    glColor4f(1, 1, 1, 1);
  }
  if (fraction >= 0) drawProgress(*ctx, fraction, 1.0f);
  pollInput();
  popOrtho2D();
  // Called after the projection is restored, so the hook does not draw in this screen's
  // coordinates.
  if (runHook) callOverlayDrawHook();
  // The window's event reads end on a drained queue: that is no failure of the level start's.
  const int callerErrno = errno;
  swapFrameBuffers();
  glutMainLoopEvent();
  errno = callerErrno;
}

void eLoadingScreen::fileOpened() {
  if (!m_active) return;
  // Counted before the test, so the first open has number 1.
  const float fraction = openFraction(++m_openCount);
  if (fraction >= 0) draw(fraction, false, 1.0f, 1, false);
}

void eLoadingScreen::progress(int32_t bytesDone, int32_t bytesTotal) {
  // Unlike file opens, stream reports are not thinned out: while active, each one draws a frame.
  if (m_active) draw(streamFraction(bytesDone, bytesTotal), false, 1.0f, 1, false);
}
