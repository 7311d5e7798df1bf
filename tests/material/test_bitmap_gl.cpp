/*
 * Uploads bitmaps to a real OpenGL context and checks them by drawing a quad or reading the
 * texture back. SetUp skips a test when there is no display and otherwise clears the texture
 * binding, and the tests bind or draw through the fixture's ctx. The binding, the bind count and
 * glObjectsAbandoned are shared by the whole program, so tests compare differences or put the old
 * value back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/material/Material.h"
#include "engine/material/MaterialContext.h"
#include "port/gl/GL.h"
#include "port/gl/TestContext.h"

namespace {

// Applies texture flags the way the draw context does, without its caching.
class PlainContext : public eMaterialContext {
 public:
  void setTextureParams(int32_t flags) override {
    const GLint mag = (flags & eTexture::LINEAR_MAG) ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    // A mipmap filter needs all smaller levels; without them OpenGL treats the texture as
    // incomplete. With NO_MIPMAPS the magnification filter serves both ways.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (flags & eTexture::NO_MIPMAPS) ? mag : GL_LINEAR_MIPMAP_LINEAR);
  }
  void setTexTransform(eTexTransform*) override {}
  void forgetMaterial(eMaterial*) override {}
};

class BitmapGLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP leaves SetUp at once and keeps the test body from running, so no OpenGL call is
    // made without a context.
    if (!portGlTestContext()) GTEST_SKIP() << "no X display";
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  // Reads level 0 of the bound texture. w and h must be its real size, because glGetTexImage
  // writes the whole level whatever the vector holds.
  std::vector<uint8_t> textureImage(int w, int h) {
    std::vector<uint8_t> out(size_t(w * h * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
  }

  // Draws the texture over the whole viewport and reads the centre pixel.
  std::vector<uint8_t> drawnCentre(eTexture& texture) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    // GL_REPLACE passes the texel through unchanged by the current colour, so exact bytes can be
    // compared.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    texture.apply(ctx);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    std::vector<uint8_t> pixel(4);
    glReadBuffer(GL_BACK);
    // The point lies a quarter of the window size from the left and bottom edges. With a viewport
    // that fills the window, this is the middle of the lower-left texel of a 2 x 2 image.
    glReadPixels(PORT_GL_TEST_WINDOW_SIZE / 4, PORT_GL_TEST_WINDOW_SIZE / 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixel.data());
    return pixel;
  }

  PlainContext ctx;
};

TEST_F(BitmapGLTest, TexturedQuadShowsTheBitmap) {
  eRefPtr<eBitmap> b(new eBitmap(2, 2, eBitmap::RGB8));
  const uint8_t colours[] = {10, 200, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  memcpy(b->pixels(), colours, sizeof colours);
  eRefPtr<eTexture> t(new eTexture(b.get()));
  t->setFlags(eTexture::NO_MIPMAPS);
  EXPECT_EQ(drawnCentre(*t), (std::vector<uint8_t>{10, 200, 30, 255}));  // the lower-left texel
  EXPECT_TRUE(b->isUploaded());
}

TEST_F(BitmapGLTest, UnusableImagesDrawAsOpaqueRed) {
  // The count runs on across tests, so only its growth is checked: one bind for each of the three
  // draws.
  const int32_t before = eBitmap::bindCount();
  // One case per reason: sides that are no powers of two, a side over the limit, and a format that
  // cannot be uploaded. The bitmap itself changes to the fallback size.
  for (auto [w, h, format] : {std::tuple{33, 17, eBitmap::RGBA8}, std::tuple{4096, 4, eBitmap::PAL8_RGBX8},
                              std::tuple{8, 8, eBitmap::DXT1}}) {
    eRefPtr<eBitmap> b(new eBitmap(w, h, format));
    eRefPtr<eTexture> t(new eTexture(b.get()));
    t->setFlags(eTexture::NO_MIPMAPS);
    EXPECT_EQ(drawnCentre(*t), (std::vector<uint8_t>{255, 0, 0, 255})) << w << "x" << h;
    EXPECT_EQ(b->width(), eBitmap::FALLBACK_SIZE);
    EXPECT_EQ(b->height(), eBitmap::FALLBACK_SIZE);
  }
  EXPECT_EQ(eBitmap::bindCount(), before + 3);
}

TEST_F(BitmapGLTest, PalettisedUploadExpandsThroughThePalette) {
  eRefPtr<eBitmap> b(new eBitmap(2, 1, eBitmap::PAL8_RGBA8));
  b->pixels()[0] = 3;
  b->pixels()[1] = 0;
  const uint8_t entry0[] = {1, 2, 3, 4}, entry3[] = {9, 8, 7, 6};
  memcpy(b->palette(), entry0, 4);
  // Byte 12 is the start of entry 3. The indices are 3 and 0, so the entries come out in reverse
  // order.
  memcpy(b->palette() + 12, entry3, 4);
  b->bind(ctx);
  EXPECT_EQ(textureImage(2, 1), (std::vector<uint8_t>{9, 8, 7, 6, 1, 2, 3, 4}));
}

TEST_F(BitmapGLTest, UpdateReuploadsAndKeepsTheBindingReleaseDeletes) {
  eRefPtr<eBitmap> b(new eBitmap(1, 1, eBitmap::RGBA8));
  b->setNoMipmaps(true);
  b->clear(0x01020304);
  b->bind(ctx);
  const GLuint name = b->textureName();
  ASSERT_NE(name, 0u);
  // With nothing bound, the check below shows that updateTexture puts back the binding it found.
  glBindTexture(GL_TEXTURE_2D, 0);
  b->clear(0x0A0B0C0D);
  b->markDirty();
  b->updateTexture();
  EXPECT_FALSE(b->isDirty());
  GLint bound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);
  glBindTexture(GL_TEXTURE_2D, name);
  EXPECT_EQ(textureImage(1, 1), (std::vector<uint8_t>{0x0D, 0x0C, 0x0B, 0x0A}));
  b->releaseTexture();
  EXPECT_EQ(b->textureName(), 0u);
  EXPECT_FALSE(glIsTexture(name));
}

TEST_F(BitmapGLTest, OnceTheContextIsGoneTexturesAreForgottenNotDeleted) {
  GLuint name = 0;
  {
    eRefPtr<eBitmap> b(new eBitmap(1, 1, eBitmap::RGBA8));
    b->setNoMipmaps(true);
    b->bind(ctx);
    name = b->textureName();
    ASSERT_NE(name, 0u);
    // Set inside the block, so that the flag is already up when the last reference goes and the
    // bitmap is destroyed.
    glObjectsAbandoned = true;
  }
  // Lowered again at once, or later tests would leave their textures behind too. The texture left
  // over here is deleted by hand.
  glObjectsAbandoned = false;
  EXPECT_TRUE(glIsTexture(name));
  glDeleteTextures(1, &name);
}

}  // namespace
