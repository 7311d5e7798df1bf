/*
 * Draws a button into an off-screen frame buffer and reads back one pixel at its middle to learn
 * which of its three pictures was used. Each picture is a plain colour stored under the file name
 * the button builds from folder, name and state, so the colour read tells the state. The pointer
 * and the action go straight into the pad records before each draw, and draw itself turns them
 * into hover and press. The steps form one sequence, since the last one needs the press left by
 * the step before.
 */
#include <gtest/gtest.h>

#include "engine/input/Pad.h"
#include "engine/material/Bitmap.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "port/gl/FrameBuffer.h"
#include "render/RenderTestUtil.h"
#include "ui/UIButton.h"

namespace {
constexpr int WIDTH = 640, HEIGHT = 480;
// The lowest byte is red and the highest is alpha, so 0xFF0000FF reads back as 255, 0, 0, 255.
constexpr uint32_t RED = 0xFF0000FFu, GREEN = 0xFF00FF00u, BLUE = 0xFFFF0000u;

void storeColour(const char* fileName, uint32_t colour) {
  eRefPtr<eBitmap> picture(new eBitmap(8, 8, eBitmap::RGBA8));
  picture->clear(colour);
  eResourceStorage::instance().addNamed(fileName, &loadBitmapResource, picture.get());
}

// Writes the same state to records 0 to 2, so the result does not depend on which of them the
// button reads.
void pointAt(float x, float y, bool held) {
  for (int record = 0; record <= 2; ++record) {
    getPadDevice(record)->current.cursorX = x;
    getPadDevice(record)->current.cursorY = y;
    getPadDevice(record)->current.actions[eUIButton::ACTION_BUTTON] = held;
  }
}
}  // namespace

class UIButtonDrawTest : public GLTest {};

// The picture follows the pointer: normal outside, hovered over it, pressed while the action is held; leaving the
// button cancels the press.
TEST_F(UIButtonDrawTest, PictureFollowsHoverPressAndLeave) {
  ASSERT_TRUE(portFrameBuffersSupported());
  portFrameBuffer* frame = portCreateFrameBuffer(WIDTH, HEIGHT);
  ASSERT_NE(frame, nullptr);
  portBindFrameBuffer(frame);
  glViewport(0, 0, WIDTH, HEIGHT);
  // Keeps overlay units square for this frame: 448 * 640 / 480 gives a width of about 597.3 units.
  virtualScreenWidthUnits = 448.0f * WIDTH / HEIGHT;
  storeColour("ui\\play.tga", RED);
  storeColour("ui\\playHovered.tga", GREEN);
  storeColour("ui\\playPressed.tga", BLUE);
  eRefPtr<eUIButton> button = new eUIButton(nullptr, 100, 100, 64, "ui\\", "play", 1, 1, false, nullptr);
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  // The button's middle, (132, 132) overlay units, in pixels.
  const int px = int(132 * WIDTH / virtualScreenWidth()), py = int(132 * HEIGHT / virtualScreenHeight());
  const float fx = 132 / virtualScreenWidth(), fy = 132 / virtualScreenHeight();
  auto drawnColour = [&](float x, float y, bool held) {
    pointAt(x, y, held);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    button->draw(*ctx);
    glFinish();
    uint8_t p[4];
    // OpenGL counts rows from the bottom while py counts from the top, so row 141, for example, is
    // read as 480 - 1 - 141 = 338.
    glReadPixels(px, HEIGHT - 1 - py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgba{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(drawnColour(0.95f, 0.95f, false), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(drawnColour(fx, fy, false), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(drawnColour(fx, fy, true), (Rgba{0, 0, 255, 255}));
  EXPECT_TRUE(button->isPressed());
  // The action stays held here, so only leaving the button can have ended the press.
  EXPECT_EQ(drawnColour(0.95f, 0.95f, true), (Rgba{255, 0, 0, 255}));
  EXPECT_FALSE(button->isPressed());

  // The pad records, the resource storage and the overlay width are global, so they are put back
  // for the tests that follow. The frame buffer is unbound before it is destroyed.
  pointAt(0, 0, false);
  button = nullptr;
  portBindFrameBuffer(nullptr);
  portDestroyFrameBuffer(frame);
  eResourceStorage::instance().clearAll();
  virtualScreenWidthUnits = 448.0f * 4.0f / 3.0f;
}
