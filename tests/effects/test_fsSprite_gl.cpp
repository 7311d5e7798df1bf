/*
 * Draws the full-screen sprite over a black frame and checks its colour, blend mode, registration
 * and debug graph. The sprite from theFSSprite() is one shared object, so a test changes it
 * through messages and properties and TearDown puts it back. The renderer reaches it through a
 * draw hook set by begin() and cleared by end(). Other full-screen operations, tried here through
 * PlainOp, register a callback with the application instead.
 */
#include <gtest/gtest.h>

#include "EffectsTestUtil.h"
#include "effects/FSSprite.h"
#include "engine/app/Application.h"
#include "engine/input/FrameState.h"
#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "engine/render/fullScreenEffects.h"
#include "render/RenderTestUtil.h"

namespace {
// Adds nothing to eFSOp, so the registration test sees the behaviour of the base class.
struct PlainOp : eFSOp {};

class FSSpriteTest : public GLTest {
 protected:
  void TearDown() override {
    // Sprite and option flag outlive the test. The hook, blend mode, alpha, disabled state and
    // flag are all reset so that the next test starts from the same point.
    m_sprite->end();
    m_sprite->blendMode = eMaterial::TM_BLEND;
    m_sprite->restart();
    noFullScreenSprites = 0;
    GLTest::TearDown();
  }
  void paint(float r, float g, float b) {
    eRefPtr<eMsg> colour(new eRefMsg("setColor", new eFloatTriple({r, g, b})));
    EXPECT_EQ(m_sprite->receiveMsg(colour.get()), 1);
  }
  // A black frame with the full-screen effects over it.
  Rgba frame() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawFullScreenEffects();
    glFinish();
    return pixelAt(PORT_GL_TEST_WINDOW_SIZE / 2, PORT_GL_TEST_WINDOW_SIZE / 2);
  }

  eDrawContext m_ctx;
  // The hook draws the static sprite, whichever sprite set it.
  eFSSprite* m_sprite = theFSSprite();
};

void expectColour(const Rgba& p, int r, int g, int b) {
  // Half of 255 is 127.5, so a small tolerance absorbs the rounding.
  EXPECT_NEAR(p[0], r, 2);
  EXPECT_NEAR(p[1], g, 2);
  EXPECT_NEAR(p[2], b, 2);
}
}  // namespace

TEST_F(FSSpriteTest, HalfARedSpriteOverBlackGivesHalfRedAndNoSpriteOptionLeavesBlack) {
  m_sprite->begin(nullptr, nullptr);
  EXPECT_EQ(m_sprite->playerIndex(), -1);
  ASSERT_NE(currentFSDrawHook(), nullptr);
  paint(1, 0, 0);
  // The alpha is still 0 at this point, so the red sprite does not show.
  expectColour(frame(), 0, 0, 0);
  m_sprite->alpha().set(0.5f);
  expectColour(frame(), 128, 0, 0);
  EXPECT_EQ(offerOptionTo(eFSSprite::staticTypeInfo(), "-nofss"), 1);
  expectColour(frame(), 0, 0, 0);
  noFullScreenSprites = 0;
  // "disableFx" hides the sprite; a restart shows it again with alpha 0.
  eMsg off("disableFx");
  m_sprite->receiveMsg(&off);
  expectColour(frame(), 0, 0, 0);
  // The alpha is untouched, so the black frame above comes from the disabled state.
  EXPECT_FLOAT_EQ(m_sprite->alpha().getValue(), 0.5f);
  m_sprite->restart();
  EXPECT_FALSE(m_sprite->isDisabled());
  EXPECT_FLOAT_EQ(m_sprite->alpha().getValue(), 0);
  m_sprite->end();
  EXPECT_EQ(currentFSDrawHook(), nullptr);
}

TEST_F(FSSpriteTest, TheBlendModeIsWrittenIntoTheMaterialAtBegin) {
  m_sprite->begin(nullptr, nullptr);
  EXPECT_EQ(m_sprite->material()->blendMode(), eMaterial::TM_BLEND);
  EXPECT_TRUE(m_sprite->material()->isTwoSided());
  m_sprite->blendMode = eMaterial::TM_ADDITIVE;
  // Changing the property alone does nothing; the material takes it over at the next begin().
  EXPECT_EQ(m_sprite->material()->blendMode(), eMaterial::TM_BLEND);
  m_sprite->begin(nullptr, nullptr);
  EXPECT_EQ(m_sprite->material()->blendMode(), eMaterial::TM_ADDITIVE);
  paint(0, 0.5f, 0);
  m_sprite->alpha().set(1);
  expectColour(frame(), 0, 128, 0);
}

TEST_F(FSSpriteTest, RegistrationIsReportedOnceEachWay) {
  // An application without the game window: only its post-draw list is used.
  eApplication app;
  // Points at a local object, so it must be null again before the test returns.
  theApplication = &app;
  eRefPtr<PlainOp> op(new PlainOp);
  EXPECT_EQ(capturedStdout([&] { op->end(); }), "eFSOp::end() PostDrawCallback already unregistered.\n");
  op->begin(nullptr, nullptr);
  EXPECT_EQ(capturedStdout([&] { op->begin(nullptr, nullptr); }),
            "eFSOp::begin() PostDrawCallback already registered.\n");
  // The repeated begin() added no second callback, so one end() empties the list.
  EXPECT_EQ(app.postDrawCallbackCount(), 1);
  op->end();
  EXPECT_EQ(app.postDrawCallbackCount(), 0);
  // The sprite and the blur are drawn by the renderer, never from the list.
  m_sprite->begin(nullptr, nullptr);
  EXPECT_EQ(app.postDrawCallbackCount(), 0);
  eRefPtr<eMsg> wrong(new eRefMsg("setColor", new eFloat(3)));
  op->receiveMsg(wrong.get());
  // A single float is no colour triple, so the message is ignored and the red component stays 1.
  EXPECT_FLOAT_EQ(op->colour()[0], 1);
  theApplication = nullptr;
  // After the application has stopped an effect ends silently and forgets it.
  op->begin(nullptr, nullptr);
  EXPECT_EQ(capturedStdout([&] { op->end(); }), "");
}

TEST_F(FSSpriteTest, TheAlphaIsPlottedOnlyOnItsDebugGraphPage) {
  m_sprite->begin(nullptr, nullptr);
  m_sprite->alpha().set(0.7f);
  // The number of key presses selects the page. The third value lies DEBUG_GRAPH_PAGES beyond the
  // sprite's page, and the expectation is taken from debugGraphPage(), not from the count.
  for (int page : {0, eFSSprite::GRAPH_PAGE, eFSSprite::GRAPH_PAGE + DEBUG_GRAPH_PAGES, 2}) {
    // Cleared on each pass, so that a label from the page before cannot pass for a new one.
    statisticsProbeLabels[0] = nullptr;
    statisticsProbeValues[0] = 0;
    setKeyPressCount(DEBUG_GRAPH_KEY, page);
    frame();
    const bool shown = debugGraphPage() == eFSSprite::GRAPH_PAGE;
    EXPECT_EQ(statisticsProbeLabels[0] != nullptr, shown) << page;
    if (shown) {
      EXPECT_STREQ(statisticsProbeLabels[0], "alpha * 50.f + 10.f");
      // 0.7 * 50 + 10 = 45.
      EXPECT_FLOAT_EQ(statisticsProbeValues[0], 45);
    }
  }
  clearKeyPressCount(DEBUG_GRAPH_KEY);
  statisticsProbeLabels[0] = nullptr;
}
