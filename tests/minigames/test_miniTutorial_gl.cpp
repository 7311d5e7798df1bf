#include <gtest/gtest.h>

#include "FrameScene.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Scene.h"
#include "net/splitscreen/theMPGame.h"
#include "render/RenderTestUtil.h"
#include "ui/Cursor.h"
#include "ui/UIButton.h"
#include "ui/UIManager.h"

namespace {
// The level scene of the HUD tests in the GL test window.
struct GLHud : GLTest {
  eRefPtr<eScene> scene{new eScene};
  eRefPtr<eOrtho2D> ortho{new eOrtho2D};
  eRefPtr<Actor> hero{new Actor};
  void SetUp() override {
    GLTest::SetUp();
    eScene::setCurrent(scene.get());
    ortho->setName("OrthoNode");
    scene->attachChild(ortho.get(), -1);
    theMPGame().addPlayer(hero.get(), nullptr);
    theUIManager().begin(nullptr, nullptr);
  }
  void TearDown() override {
    theUIManager().end();
    theMPGame().removeAllPlayers();
    eScene::setCurrent(nullptr);
    eResourceStorage::instance().clearAll();
  }
};

struct FrameDraw : frametest::FrameScene<GLHud> {
  eRefPtr<eDrawContext> ctx{new eDrawContext};
  // Draws the frame's frames of 1/30 second.
  void draw(int frames) {
    scaledFrameTime = 1.0f / 30;
    for (int i = 0; i < frames; ++i) frame->draw(*ctx);
  }
};
}  // namespace

// After the fade to black the frame asks for the front end on every drawn frame until it is restarted.
TEST_F(FrameDraw, TheFadeToBlackEndsInLoadSPOnEveryFrame) {
  start();
  frame->forceShow();
  draw(2);
  frame->forceBlendOut();
  draw(5);
  EXPECT_NEAR(eCursor::globalAlpha(), 1 - 4 * (1 - 25.0f / 30), 1e-5f);
  draw(24);
  EXPECT_EQ(player->count("loadSP"), 0);
  draw(1);
  EXPECT_EQ(player->count("loadSP"), 1);
  EXPECT_FLOAT_EQ(eCursor::globalAlpha(), 0);
  draw(5);
  EXPECT_EQ(player->count("loadSP"), 6);
  frame->restart();
  draw(5);
  EXPECT_EQ(player->count("loadSP"), 6);
}

// The statistics and the high scores take turns, 300 frames each, for as long as the statistics are shown.
TEST_F(FrameDraw, TheStatisticsAndHighScoresTakeTurns) {
  start();
  frame->showStatistics();
  draw(13);
  ASSERT_EQ(frame->state(), eUIItemBase::SHOWN);
  draw(300 - 13);
  EXPECT_FLOAT_EQ(frame->statisticsPageTimer(), 0);  // the table's page ran its 300 frames
  draw(1);
  EXPECT_FLOAT_EQ(frame->statisticsPageTimer(), 0);
  draw(301);
  EXPECT_FLOAT_EQ(frame->statisticsPageTimer(), eMiniTutorial::PAGE_FRAMES);
}
