#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xutil.h>

#include <cstdlib>

#include "LauncherTestSupport.h"
#include "Skin.h"
#include "SkinWindow.h"

namespace {

class SkinWindowTest : public launcher_test::TempFolderTest {
protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
    TempFolderTest::SetUp();
  }

  // Delivers a pointer move at (x, y) as the window system would.
  static void move(SkinWindow& window, int x, int y) {
    Fl::e_x = x;
    Fl::e_y = y;
    window.handle(FL_MOVE);
  }
  // Runs the event loop until the window has drawn what was damaged.
  static void settle(SkinWindow& window) {
    for (int i = 0; i < SETTLE_ROUNDS && window.damage(); ++i) Fl::wait(SETTLE_WAIT_SECONDS);
  }
  // The red byte of the window's pixel as the X server shows it.
  static int shownRed(SkinWindow& window, int x, int y) {
    XImage* image = XGetImage(fl_display, fl_xid(&window), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return -1;
    const int red = int((XGetPixel(image, 0, 0) >> 16) & 0xFF);
    XDestroyImage(image);
    return red;
  }
  static constexpr int SETTLE_ROUNDS = 200;
  static constexpr double SETTLE_WAIT_SECONDS = 0.02;
};

}  // namespace

TEST_F(SkinWindowTest, APointerMoveInsideAHotAreaRedrawsOnlyThatArea) {
  launcher_test::writeSolidBmp(path("mask.bmp"), 200, 100, {0, 0, 0});
  launcher_test::writeSolidBmp(path("hover.bmp"), 200, 100, {255, 255, 255});
  launcher_test::writeText(path("skin.ini"),
                           "[Version]\r\nVer=210\r\n[BITMAPINFO]\r\nMaskBitmap=mask.bmp\r\nMouseOnBitmap=hover.bmp\r\n"
                           "[HOTAREAINFO]\r\nCount=1\r\n1=A, 10, 20, 30, 40, a\r\n");
  launcher::Skin skin;
  skin.loadSkinFile(path("skin.ini"));
  SkinWindow window(skin, "skin");
  window.show();
  settle(window);
  ASSERT_EQ(window.damage(), 0);

  move(window, 15, 25);  // entering the area repaints the skin once more at the next move
  move(window, 16, 26);
  EXPECT_EQ(window.damage(), FL_DAMAGE_USER1);
  settle(window);
  move(window, 17, 27);
  EXPECT_EQ(window.damage(), FL_DAMAGE_USER1);
  settle(window);
  EXPECT_EQ(window.damage(), 0);
  EXPECT_EQ(shownRed(window, 12, 22), 255);
  EXPECT_EQ(shownRed(window, 39, 59), 255);
  EXPECT_EQ(shownRed(window, 40, 60), 0);

  move(window, 70, 70);
  move(window, 71, 70);
  settle(window);
  EXPECT_EQ(shownRed(window, 12, 22), 0);
  window.hide();
}
