/*
 * Draws one cursor into an off-screen frame buffer and reads pixels back to check its place and
 * size. The picture must be in the storage before the cursor is made from its name, and the cursor
 * must be active before drawCursors. The overlay width, the storage and the bound frame buffer are
 * global, so the end of the test resets them.
 */
#include <gtest/gtest.h>

#include "engine/input/Pad.h"
#include "engine/material/Bitmap.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "port/gl/FrameBuffer.h"
#include "render/RenderTestUtil.h"
#include "ui/Cursor.h"

namespace {
constexpr int WIDTH = 640, HEIGHT = 480;
// Reads the same with red and blue swapped, so the byte order of the bitmap does not matter.
constexpr uint32_t MAGENTA = 0xFFFF00FFu;
}  // namespace

class CursorDrawTest : public GLTest {};

TEST_F(CursorDrawTest, AMagentaCursorCoversItsSquareAtThePointer) {
  ASSERT_TRUE(portFrameBuffersSupported());
  portFrameBuffer* frame = portCreateFrameBuffer(WIDTH, HEIGHT);
  ASSERT_NE(frame, nullptr);
  portBindFrameBuffer(frame);
  glViewport(0, 0, WIDTH, HEIGHT);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // 448 * 640 / 480 is about 597.3, which gives a unit the same length in pixels both ways.
  virtualScreenWidthUnits = 448.0f * WIDTH / HEIGHT;

  eRefPtr<eBitmap> picture(new eBitmap(64, 64, eBitmap::RGBA8));
  picture->clear(MAGENTA);
  eResourceStorage::instance().addNamed("menu\\UserInterface\\cursors\\magenta.tga", &loadBitmapResource,
                                        picture.get());
  eRefPtr<eCursor> cursor(new eCursor("magenta.tga", 64));
  cursor->activate();
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  // Fills one record more than there are cursor slots; 0.5 is the middle of the screen.
  for (int record = 0; record <= eCursor::E_MAX_CURSORS; ++record) {
    getPadDevice(record)->current.cursorX = 0.5f;
    getPadDevice(record)->current.cursorY = 0.5f;
  }
  drawCursors(*ctx);
  glFinish();

  auto pixel = [](int x, int y) {
    uint8_t p[4];
    // GL counts rows from the bottom, so y is turned over to run downwards.
    glReadPixels(x, HEIGHT - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgba{p[0], p[1], p[2], p[3]};
  };
  // 64 overlay units of 448 are about 68.6 pixels of 480.
  EXPECT_EQ(pixel(WIDTH / 2, HEIGHT / 2), (Rgba{255, 0, 255, 255}));
  // Half of 68.6 is about 34.3: an offset of 30 is inside the square and one of 40 is outside.
  EXPECT_EQ(pixel(WIDTH / 2 + 30, HEIGHT / 2 - 30), (Rgba{255, 0, 255, 255}));
  EXPECT_EQ(pixel(WIDTH / 2 + 40, HEIGHT / 2), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(pixel(WIDTH / 2, HEIGHT / 2 + 40), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(pixel(WIDTH / 2 - 40, HEIGHT / 2 - 40), (Rgba{255, 255, 255, 255}));

  cursor->passivate();
  portBindFrameBuffer(nullptr);
  portDestroyFrameBuffer(frame);
  eResourceStorage::instance().clearAll();
  virtualScreenWidthUnits = 448.0f * 4.0f / 3.0f;
}
