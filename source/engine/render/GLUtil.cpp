/*
 * Issues fixed-function OpenGL calls directly through small free functions. The quad helpers end
 * in one triangle-strip routine, and the text helpers end in GLUT bitmap characters drawn in one
 * shared font. Functions that switch the matrix mode leave GL_MODELVIEW current, and the 2D
 * overlays save both matrices on the GL stacks, so each push needs its pop. The projection setters
 * instead overwrite the projection matrix. Most state set here outlives the call unless attributes
 * are pushed around it.
 */
#include "engine/render/GLUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
#include "engine/material/ImageFiles.h"
#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "port/gl/GLUT.h"

namespace {
// Near and far are minus and plus this value, so z hardly matters to clipping in a 2D overlay.
constexpr double ORTHO_2D_DEPTH = 1000000;
// A full turn is 65536 angle units: 16384 units come out as 90 degrees.
constexpr float ANGLE16_TO_DEGREES = 360.0f / 65536.0f;
constexpr int TEXT_BOX_LEFT_MARGIN = 12;
constexpr int TEXT_BOX_RIGHT_MARGIN = 4;
constexpr int TEXT_BOX_ABOVE = 16;
constexpr int TEXT_BOX_BELOW = 8;

// The texture overview: its debug key, the names it looks at and its two grids.
constexpr int KEY_TEXTURE_OVERVIEW = 'T';
constexpr GLuint MAX_OVERVIEW_TEXTURE_NAME = 999;
// These bits are tested in the key press count. Counts 0 and 1 give the coarse opaque grid, 2 and
// 3 the fine opaque one, 4 and 5 coarse with blending, 6 and 7 fine with blending; then the cycle
// repeats.
constexpr int OVERVIEW_FINE_GRID_BIT = 2;
constexpr int OVERVIEW_BLEND_BIT = 4;
// Both grids keep the 4 to 3 shape of the overview area, so tiles are square: 4 / 16 = 3 / 12 =
// 0.25, and 4 / 28 = 3 / 21.
constexpr int OVERVIEW_COLUMNS = 16, OVERVIEW_ROWS = 12;
constexpr int OVERVIEW_FINE_COLUMNS = 28, OVERVIEW_FINE_ROWS = 21;
constexpr float OVERVIEW_WIDTH = 4, OVERVIEW_HEIGHT = 3;

constexpr int32_t RGBX8_BYTES = 4;

// Shared by both drawBitmapText overloads, and through them by the text box; a change lasts until
// the next setBitmapFont.
void* s_bitmapFont = GLUT_BITMAP_8_BY_13;

// The corners go in zigzag order, as a strip needs to fill the rectangle with two triangles; going
// round the edge would cross them. The uv pairs must follow the same order.
void quadStrip(float x, float y, float w, float h, const float uv[8]) {
  glBegin(GL_TRIANGLE_STRIP);
  glTexCoord2f(uv[0], uv[1]);
  glVertex3f(x, y, 0);
  glTexCoord2f(uv[2], uv[3]);
  glVertex3f(x + w, y, 0);
  glTexCoord2f(uv[4], uv[5]);
  glVertex3f(x, y + h, 0);
  glTexCoord2f(uv[6], uv[7]);
  glVertex3f(x + w, y + h, 0);
  glEnd();
}
}  // namespace

float virtualScreenWidth() { return virtualScreenWidthUnits; }
float virtualScreenHeight() { return virtualScreenHeightUnits; }

// ---- 2D overlays and quads ----

void pushOrtho2D(float left, float right, float bottom, float top) {
  // Saves both matrices, then leaves an identity model-view, so vertices are taken directly in the
  // given units. GL guarantees only two levels of projection stack, so keep nesting shallow.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(left, right, bottom, top, -ORTHO_2D_DEPTH, ORTHO_2D_DEPTH);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void popOrtho2D() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

void drawQuad2D(float x, float y, float w, float h) { drawQuad2DUV(x, y, w, h, 0, 0, 1, 1); }

void drawQuad2DUV(float x, float y, float w, float h, float ua, float va, float ub, float vb) {
  // Expands two opposite texture corners into the four pairs in strip order; swapping ua with ub,
  // or va with vb, mirrors the picture.
  const float uv[8] = {ua, va, ub, va, ua, vb, ub, vb};
  quadStrip(x, y, w, h, uv);
}

void drawQuad2DCorners(float x, float y, float w, float h, const float uv[8]) { quadStrip(x, y, w, h, uv); }

void drawTintedQuad2D(float x, float y, float w, float h, const float rgb[3], float alpha) {
  glColor4f(rgb[0], rgb[1], rgb[2], alpha);
  drawQuad2D(x, y, w, h);
}

void drawColoredQuad2DMode(float x, float y, float w, float h, const float rgb[3], float alpha, int mode) {
  // (ua, va, ub, vb) by mode.
  static const float rectangles[8][4] = {
      {0, 0, 1, 1}, {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 1, 0, 0}, {0, 0, 1, 1}, {1, 1, 0, 0}, {0, 0, 1, 1}, {1, 0, 0, 1},
  };
  // The mask keeps the index inside the table, so mode 9 acts as mode 1. Its row {0, 1, 1, 0} runs
  // v from 1 down to 0, which turns the picture upside down.
  const float* r = rectangles[mode & 7];
  glColor4f(rgb[0], rgb[1], rgb[2], alpha);
  drawQuad2DUV(x, y, w, h, r[0], r[1], r[2], r[3]);
}

// ---- full-screen pictures ----

void drawFullScreenPicture(eRefPtr<eMaterial> picture) {
  if (eDrawContext* ctx = eDrawContext::global()) ctx->setMaterial(picture.get(), 0);
  // White leaves the texture colours untinted when they are modulated by the current colour.
  glColor4f(1, 1, 1, 1);
  // With a 512 texel buffer these limits select 480 by 272 texels (0.9375 * 512 and 0.53125 *
  // 512), stretched over the whole virtual screen.
  drawQuad2DUV(0, 0, virtualScreenWidth(), virtualScreenHeight(), 0, 0, FULL_SCREEN_PICTURE_U,
               FULL_SCREEN_PICTURE_V);
}

eRefPtr<eMaterial> loadFullScreenPicture(const eString& path) {
  eRefPtr<eBitmap> image = bmpLoad(path);
  // Palette indices copied as they are would be read as colours.
  if (image->getBytesPerPixel() != RGBX8_BYTES) image->convertTo(eBitmap::RGBX8);

  eBitmap* buffer = new eBitmap(FULL_SCREEN_PICTURE_SIZE, FULL_SCREEN_PICTURE_SIZE, eBitmap::RGBX8);
  // A picture smaller than the buffer leaves zero pixels at its right and below it.
  buffer->clear(0u);
  // A picture larger than the buffer is cut at its right and bottom edges.
  int32_t rows = std::min(image->height(), buffer->height());
  // The product is formed in 64 bits so that a wide picture cannot overflow it. Rows are copied
  // one by one because the two bitmaps may have different row sizes.
  int64_t rowBytes = std::min<int64_t>(int64_t(image->width()) * image->getBytesPerPixel(), buffer->rowSize());
  for (int32_t y = 0; y < rows; ++y)
    std::memcpy(buffer->pixels() + int64_t(y) * buffer->rowSize(), image->pixels() + int64_t(y) * image->rowSize(),
                size_t(rowBytes));

  eRefPtr<eMaterial> material(new eMaterial(buffer));
  material->setFlags(uint8_t((material->flags() & ~eMaterial::BLEND_MASK) | eMaterial::TWO_SIDED));
  eTexture* texture = material->layer(0);
  // Clamping keeps texture filtering at an edge from mixing in texels of the opposite edge.
  texture->setFlags(texture->flags() | eTexture::CLAMP_S | eTexture::CLAMP_T);
  eMaterialState* state = new eMaterialState;
  // Full emission saturates the lit colour, so the picture does not depend on the scene lights.
  state->emissive = {1, 1, 1, 1};
  material->setState(state);
  material->uploadTextures();
  return material;
}

// ---- GL state ----

bool checkGLError(const char* label) {
  // Must not run between glBegin and glEnd. Reading an error clears it; another one recorded by GL
  // may stay pending for the next call.
  GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    const char* text = reinterpret_cast<const char*>(gluErrorString(error));
    const char* name = label ? label : "?";
    // gluErrorString can answer null for an unknown code, which must not reach the %s below.
    if (!text) text = "";
    printf("%s: GL Error: GLenum=0x%X,  GLmsg: <%s>.\n", name, error, text);
    eLogf_Trace("%s: GL Error: GLenum=0x%X,  GLmsg: <%s>.\n", name, error, text);
  }
  return true;
}

void clearDepthAndStencil() {
  glPushAttrib(GL_DEPTH_BUFFER_BIT);
  // glClear obeys the depth write mask: with writes off, the depth buffer would keep its contents.
  // The attribute push brings the caller's mask back. The stencil write mask is left alone and
  // still limits the stencil clear.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glPopAttrib();
}

uint32_t setDepthFunc(uint32_t func) {
  glDepthFunc(func);
  // The answer depends only on the override flag, not on func or on the function that was set
  // before.
  return depthFuncOverride ? GL_ALWAYS : GL_LEQUAL;
}

void enableObjectLinearTexGen(const float sPlane[4], const float tPlane[4]) {
  // GL computes s and t as the dot product of each plane with the untransformed vertex: a plane
  // (0.1, 0, 0, 0) turns x = 5 into s = 0.5. This replaces the supplied s and t until
  // disableTexGen.
  glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glTexGenfv(GL_S, GL_OBJECT_PLANE, sPlane);
  glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glTexGenfv(GL_T, GL_OBJECT_PLANE, tPlane);
  glEnable(GL_TEXTURE_GEN_S);
  glEnable(GL_TEXTURE_GEN_T);
}

void disableTexGen() {
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
}

// ---- text ----

void setBitmapFont(void* font) { s_bitmapFont = font ? font : GLUT_BITMAP_8_BY_13; }

void setDebugTextSize(int size) {
  void* const fonts[DEBUG_TEXT_SIZES] = {GLUT_BITMAP_HELVETICA_10, GLUT_BITMAP_HELVETICA_12, GLUT_BITMAP_8_BY_13,
                                         GLUT_BITMAP_9_BY_15,      GLUT_BITMAP_HELVETICA_18, GLUT_BITMAP_TIMES_ROMAN_24};
  // Sizes count from 1 while the array counts from 0; a size outside 1 to 6 falls back to 3, the 8
  // by 13 font.
  if (size < 1 || size > DEBUG_TEXT_SIZES) size = DEFAULT_DEBUG_TEXT_SIZE;
  setBitmapFont(fonts[size - 1]);
}

void drawBitmapText(int x, int y, const char* text) {
  if (!isGlutInitialized()) return;
  // The raster position goes through the current matrices and takes the current colour at this
  // moment, so colour must be set earlier. If the point is clipped, the whole string disappears.
  glRasterPos2i(x, y);
  // The cast keeps characters above 127 from turning into negative codes where char is signed.
  for (const char* c = text; *c; ++c) glutBitmapCharacter(s_bitmapFont, static_cast<unsigned char>(*c));
}

void drawBitmapText(const ePoint3& position, const char* text) {
  if (!isGlutInitialized()) return;
  glRasterPos3f(position.x, position.y, position.z);
  for (const char* c = text; *c; ++c) glutBitmapCharacter(s_bitmapFont, static_cast<unsigned char>(*c));
}

void drawTextBox(int x, int y, const char* text) {
  if (eDrawContext* ctx = eDrawContext::global()) ctx->unbindMaterial();
  // The current colour is not among the saved groups, so it is still yellow when the box is done.
  glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT);
  double w = getViewportWidth(), h = getViewportHeight();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // One unit is one pixel and y grows downwards; the half-pixel shift puts whole coordinates on
  // pixel centres.
  glOrtho(-0.5, w - 0.5, h - 0.5, -0.5, 0, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // The box must show whichever winding and cull side the caller has chosen.
  glDisable(GL_CULL_FACE);

  // Turns the distance from the bottom into one from the top: in a view 600 high, y = 10 gives
  // 589.
  int baseline = getViewportHeight() - y - 1;
  // The width counts 8 pixels for each character whatever font is set. Five characters at x = 20
  // give a box from 8 to 64.
  const int width = TEXT_BOX_CHAR_WIDTH * int(std::strlen(text));
  int right = x + width + TEXT_BOX_RIGHT_MARGIN;
  int left = x - TEXT_BOX_LEFT_MARGIN;
  glColor3f(0, 0, 0);
  glBegin(GL_QUADS);
  glVertex2i(left, baseline + TEXT_BOX_BELOW);
  glVertex2i(right, baseline + TEXT_BOX_BELOW);
  glVertex2i(right, baseline - TEXT_BOX_ABOVE);
  glVertex2i(left, baseline - TEXT_BOX_ABOVE);
  glEnd();
  glColor3f(1, 1, 0);
  drawBitmapText(x, baseline, text);

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

void printfAt(int x, int y, const char* format, ...) {
  char text[PRINTF_AT_BUFFER_SIZE];
  va_list args;
  va_start(args, format);
  // Longer output is cut to 1023 characters and still ends in a null.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  drawTextBox(x, y, text);
}

// ---- projections and matrices ----

eMatrix4& setPerspective(float fovy, float aspect, float nearDistance, float farDistance, eMatrix4& out) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // fovy is the vertical angle in degrees; both distances must be positive and different.
  gluPerspective(fovy, aspect, nearDistance, farDistance);
  glMatrixMode(GL_MODELVIEW);
  return getProjectionMatrix(out);
}

eMatrix4& setOrthoProjection(float left, float right, float bottom, float top, float nearDistance,
                             float farDistance, eMatrix4& out) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(left, right, bottom, top, nearDistance, farDistance);
  glMatrixMode(GL_MODELVIEW);
  return getProjectionMatrix(out);
}

eMatrix4& getModelviewMatrix(eMatrix4& out) {
  glGetFloatv(GL_MODELVIEW_MATRIX, out.m);
  return out;
}

eMatrix4& getProjectionMatrix(eMatrix4& out) {
  glGetFloatv(GL_PROJECTION_MATRIX, out.m);
  return out;
}

void applyQuatRotation(const eQuat& rotation) {
  eAxisAngle16 a = axisAngleFromQuat(rotation);
  // The sign is reversed between the 16-bit angle and GL's: an angle of 16384 becomes a rotation
  // by -90 degrees.
  glRotatef(-float(a.angle) * ANGLE16_TO_DEGREES, a.axis.x, a.axis.y, a.axis.z);
}

void applySRP(const eSRP& srp) {
  ++srpApplicationCount;
  // GL multiplies on the right, so the last call acts on a vertex first: scale, then rotation,
  // then translation. In another order the position itself would be scaled or rotated.
  glTranslatef(srp.pos.x, srp.pos.y, srp.pos.z);
  applyQuatRotation(srp.rot);
  glScalef(srp.scale, srp.scale, srp.scale);
}

void loadSRP(const eSRP& srp) {
  // A load also raises the application count, through applySRP.
  ++srpLoadCount;
  glLoadIdentity();
  applySRP(srp);
}

// ---- vectors and images ----

int majorAxis(const ePoint3& v) {
  float best = std::fabs(v.x);
  int axis = 0;
  // The strict comparison settles ties: (-3, 2, 3) answers 0, as z does not exceed x in magnitude.
  if (std::fabs(v.y) > best) {
    best = std::fabs(v.y);
    axis = 1;
  }
  if (std::fabs(v.z) > best) axis = 2;
  return axis;
}

float powFloat(float base, float exponent) { return std::pow(base, exponent); }

void convolve3x3(uint8_t* pixels, int32_t width, int32_t height, const eConvolutionKernel& kernel) {
  constexpr int CHANNELS = 4;
  if (width <= 0 || height <= 0) return;
  // Results collect in a second buffer because later pixels still need the unfiltered values of
  // their neighbours.
  std::vector<uint8_t> filtered(size_t(width) * size_t(height) * CHANNELS);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      for (int c = 0; c < CHANNELS; ++c) {
        float sum = 0;
        for (int dx = -1; dx <= 1; ++dx) {
          int32_t sx = std::clamp(x + dx, 0, width - 1);
          for (int dy = -1; dy <= 1; ++dy) {
            int32_t sy = std::clamp(y + dy, 0, height - 1);
            sum += kernel.weights[3 * (dx + 1) + (dy + 1)] * pixels[(size_t(sy) * size_t(width) + size_t(sx)) * CHANNELS + size_t(c)];
          }
        }
        // The sum is scaled, clamped and then truncated; converting an out-of-range float to a
        // byte would be undefined. Nine weights of 1 with scale 1/9 average the neighbourhood.
        // Alpha is filtered like the colours.
        filtered[(size_t(y) * size_t(width) + size_t(x)) * CHANNELS + size_t(c)] =
            uint8_t(std::clamp(sum * kernel.scale, 0.0f, 255.0f));
      }
    }
  }
  std::memcpy(pixels, filtered.data(), filtered.size());
}

// ---- texture overview ----

void drawTextureOverview() {
  int presses = getKeyPressCount(KEY_TEXTURE_OVERVIEW);
  glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LIGHTING_BIT);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  if (presses & OVERVIEW_BLEND_BIT) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
  }
  pushOrtho2D(0, OVERVIEW_WIDTH, OVERVIEW_HEIGHT, 0);
  bool fine = (presses & OVERVIEW_FINE_GRID_BIT) != 0;
  int columns = fine ? OVERVIEW_FINE_COLUMNS : OVERVIEW_COLUMNS;
  int rows = fine ? OVERVIEW_FINE_ROWS : OVERVIEW_ROWS;
  float tileWidth = OVERVIEW_WIDTH / float(columns), tileHeight = OVERVIEW_HEIGHT / float(rows);
  int tile = 0;
  for (GLuint name = 1; name <= MAX_OVERVIEW_TEXTURE_NAME; ++name) {
    // Names that are free, or generated but not yet bound, are no textures to GL; skipping them
    // before the tile count leaves no gaps.
    if (!glIsTexture(name)) continue;
    glBindTexture(GL_TEXTURE_2D, name);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    // Tiles fill row by row: in the coarse grid tile 17 is column 1 of row 1, at (0.25, 0.25).
    // Tiles past the last row fall below the visible area.
    drawQuad2D(float(tile % columns) * tileWidth, float(tile / columns) * tileHeight, tileWidth, tileHeight);
    ++tile;
  }
  popOrtho2D();
  glPopAttrib();
}
