/*
 * Draws a music bar into an off-screen frame buffer, then checks whether the frame shows any
 * colour and which symbol materials were bound. The bar is drawn without begin; it only needs the
 * fonts and its pictures loaded first. The frame buffer binding and the resource storage are
 * global, so the test releases both at the end, after the bar.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HudScene.h"
#include "engine/app/builtInFonts.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "port/gl/FrameBuffer.h"
#include "render/RenderTestUtil.h"
#include "ui/hudfx/MusicBoxBar.h"

namespace {
constexpr int WIDTH = 640, HEIGHT = 480;

// A bar that notes the symbol types it binds while drawing.
struct CountingBar : eMusicBoxBar {
  std::vector<int> bound;
  void bindSymbolMaterial(int type, eDrawContext& ctx) override {
    // Notes the type before the base class binds it, so the list keeps the drawing order and the
    // picture is unchanged.
    bound.push_back(type);
    eMusicBoxBar::bindSymbolMaterial(type, ctx);
  }
};

// Whether any pixel of the frame is not black.
bool anythingDrawn() {
  std::vector<uint8_t> pixels(size_t(WIDTH) * HEIGHT * 4);
  glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // Steps over four bytes a pixel and leaves alpha out, because the clear colour is opaque and
  // would count everywhere.
  for (size_t i = 0; i < pixels.size(); i += 4)
    if (pixels[i] || pixels[i + 1] || pixels[i + 2]) return true;
  return false;
}
}  // namespace

class MusicBoxBarDrawTest : public GLTest {};

TEST_F(MusicBoxBarDrawTest, DrawsOnlyWithSymbolsAndTheInterfaceOnAndNothingRightOf800) {
  ASSERT_TRUE(portFrameBuffersSupported());
  portFrameBuffer* frame = portCreateFrameBuffer(WIDTH, HEIGHT);
  ASSERT_NE(frame, nullptr);
  portBindFrameBuffer(frame);
  glViewport(0, 0, WIDTH, HEIGHT);
  loadBuiltInFonts(false);
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  eRefPtr<CountingBar> bar = new CountingBar;
  for (const eString* name : {&bar->m_materialLeftHand, &bar->m_materialRightHand, &bar->m_materialBar,
                              &bar->m_materialAcceptPoint, &bar->m_materialTimeBar, &bar->m_materialMultiplier,
                              &bar->m_materialMultiplierBar, &bar->m_materialRightHandAlternative,
                              &bar->m_materialLeftHandAletrantive})
    storePicture(name->c_str());
  // Clears both the frame and the list, so each call reports on one draw alone.
  auto drawn = [&] {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    bar->bound.clear();
    bar->draw(*ctx);
    glFinish();
    return anythingDrawn();
  };
  bar->enableInterface(true);
  EXPECT_FALSE(drawn());  // no symbols
  bar->setTempo(1);
  // x = trunc(106 + 2m - 8): 800 at m = 351, 801 at m = 351.5; the base bar draws 4 hand icons too.
  bar->addSymbol(351, eMusicBoxBar::RIGHT_HAND);
  bar->addSymbol(351.5f, eMusicBoxBar::LEFT_HAND);
  bar->enableInterface(false);
  // Symbols are present by now, so only the switched-off interface can keep the frame black.
  EXPECT_FALSE(drawn());
  bar->enableInterface(true);
  bar->showRating(eMusicBoxBar::RATE_OK, 1);
  EXPECT_TRUE(drawn());
  // One symbol at x = 800 and four hand icons make 5; the one at 801 is not bound.
  ASSERT_EQ(bar->bound.size(), 5u);
  // Symbols are bound before the hand icons, so the right hand at the front is the one at 800.
  EXPECT_EQ(bar->bound[0], eMusicBoxBar::RIGHT_HAND);
  // Drawing leaves the pulses of hands 1 to 4 at 1.
  for (float p : {bar->handPulse(1), bar->handPulse(2), bar->handPulse(3), bar->handPulse(4)}) EXPECT_EQ(p, 1);

  // Drops the bar while the GL context and the storage it drew from still exist.
  bar = nullptr;
  portBindFrameBuffer(nullptr);
  portDestroyFrameBuffer(frame);
  eResourceStorage::instance().clearAll();
}
