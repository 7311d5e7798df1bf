#include <gtest/gtest.h>

#include "engine/app/GlutDriver.h"
#include "engine/geometry/Primitives.h"
#include "engine/input/FrameState.h"
#include "game/Ortho2D.h"
#include "engine/material/MaterialState.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "lights/drawSceneFrame.h"
#include "particle/ParticleGeometry.h"
#include "render/RenderTestUtil.h"
#include "tcpdrv/theMPGame.h"

namespace {
eRefPtr<eMaterial> flatMaterial(uint32_t colour) {
  eRefPtr<eMaterial> m = plainMaterial(colour);
  auto* state = new eMaterialState;
  state->setLit(false);
  state->emissive = {1, 1, 1, 1};
  m->setState(state);
  return m;
}

// One white particle of half size 8 at the origin, its quad built around the camera of the frame.
class OneParticle : public eParticleGeometry {
 public:
  OneParticle() {
    resize(1);
    setLiveCount(1);
    positions()[0] = {0, 0, 0, 8};
    colours()[0] = {1, 1, 1, 1};
    setFlags(NEVER_CULLED);
  }
  void innerDraw(eDrawContext& ctx) override {
    buildQuads(liveCount());
    eParticleGeometry::innerDraw(ctx);
  }
};

constexpr int CENTRE = PORT_GL_TEST_WINDOW_SIZE / 2;
constexpr Rgba BLACK{0, 0, 0, 255};
}  // namespace

class ParticleDrawTest : public GLTest {};

TEST_F(ParticleDrawTest, AParticleFacingTheCameraColoursItsCentreOnly) {
  eRefPtr<eScene> scene = new eScene;
  scene->setBackgroundColor(0, 0, 0);
  eRefPtr<eObserver> observer = new eObserver(ePoint3{0, -400, 0}, 0, 0);
  scene->attachChild(observer.get());
  auto* particle = new OneParticle;
  particle->setMaterial(flatMaterial(0xFFFFFFFFu).get());
  scene->attachChild(particle);
  eScene::setCurrent(scene.get());
  scene->update(1, 0);
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  drawSceneFrame(*ctx, scene.get(), observer.get());
  EXPECT_EQ(pixelAt(CENTRE, CENTRE), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(pixelAt(CENTRE + 50, CENTRE), BLACK);
  EXPECT_EQ(pixelAt(CENTRE, CENTRE - 50), BLACK);
  renderSwitches &= ~RENDER_SWITCH_PARTICLE_GEOMETRY;
  drawSceneFrame(*ctx, scene.get(), observer.get());
  renderSwitches |= RENDER_SWITCH_PARTICLE_GEOMETRY;
  EXPECT_EQ(pixelAt(CENTRE, CENTRE), BLACK) << "the render switch removes particle geometry";
  eScene::setCurrent(nullptr);
}

TEST_F(ParticleDrawTest, AParticleOnTheOverlayLiesInScreenUnits) {
  eRefPtr<eScene> scene = new eScene;
  scene->setBackgroundColor(0, 0, 0);
  eRefPtr<eObserver> observer = new eObserver(ePoint3{0, -400, 0}, 0, 0);
  scene->attachChild(observer.get());
  auto* overlay = new eOrtho2D;
  scene->attachChild(overlay);
  auto* particle = new OneParticle;
  particle->positions()[0] = {virtualScreenWidthUnits / 2, virtualScreenHeightUnits / 2, 0, 8};
  particle->setMaterial(flatMaterial(0xFFFFFFFFu).get());
  overlay->attachChild(particle);
  eScene::setCurrent(scene.get());
  scene->update(1, 0);
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  drawSceneFrame(*ctx, scene.get(), observer.get());
  EXPECT_EQ(pixelAt(CENTRE, CENTRE), (Rgba{255, 255, 255, 255})) << "the screen's centre in overlay units";
  EXPECT_EQ(pixelAt(CENTRE + 50, CENTRE), BLACK);
  eScene::setCurrent(nullptr);
}

TEST_F(ParticleDrawTest, ThreePlayersLeaveTheLowerRightQuarterClear) {
  eRefPtr<eScene> scene = new eScene;
  auto* wall = new eTransform("wall", scene.get());
  new egeo::Plane("red", wall, flatMaterial(0xFF0000FFu).get(), 4000, 4000, false, 1, egeo::Plane::FACING_Y);
  eMPGame game;
  for (int i = 0; i < 3; ++i) {
    auto* observer = new eObserver(ePoint3{0, -400, 0}, 0, 0);
    scene->attachChild(observer);
    game.addPlayer(nullptr, observer);
  }
  viewportWidthPixels = viewportHeightPixels = PORT_GL_TEST_WINDOW_SIZE;
  eScene::setCurrent(scene.get());
  scene->update(1, 0);
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  game.drawViews(*ctx, scene.get());
  glFinish();
  const int q = PORT_GL_TEST_WINDOW_SIZE / 4;
  EXPECT_EQ(pixelAt(q, q), (Rgba{255, 0, 0, 255})) << "player 0, upper left";
  EXPECT_EQ(pixelAt(3 * q, q), (Rgba{255, 0, 0, 255})) << "player 1, upper right";
  EXPECT_EQ(pixelAt(q, 3 * q), (Rgba{255, 0, 0, 255})) << "player 2, lower left";
  EXPECT_EQ(pixelAt(3 * q, 3 * q), (Rgba{0, 0, 255, 255})) << "no fourth player";
  EXPECT_EQ(splitScreenViewIndex, -1);
  EXPECT_FLOAT_EQ(virtualScreenHeightUnits, VIRTUAL_SCREEN_UNITS_HIGH);
  game.removeAllPlayers();
  eScene::setCurrent(nullptr);
}

TEST_F(ParticleDrawTest, SplitScreenViewsStayInsideTheLetterbox) {
  eRefPtr<eScene> scene = new eScene;
  auto* wall = new eTransform("wall", scene.get());
  new egeo::Plane("red", wall, flatMaterial(0xFF0000FFu).get(), 4000, 4000, false, 1, egeo::Plane::FACING_Y);
  eMPGame game;
  for (int i = 0; i < 2; ++i) {
    auto* observer = new eObserver(ePoint3{0, -400, 0}, 0, 0);
    scene->attachChild(observer);
    game.addPlayer(nullptr, observer);
  }
  reshapeCallback(PORT_GL_TEST_WINDOW_SIZE, PORT_GL_TEST_WINDOW_SIZE);  // 4:3 inside a square: bands above and below
  const int border = getLetterboxY();
  ASSERT_GT(border, 2);
  eScene::setCurrent(scene.get());
  scene->update(1, 0);
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  glViewport(0, 0, PORT_GL_TEST_WINDOW_SIZE, PORT_GL_TEST_WINDOW_SIZE);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  game.drawViews(*ctx, scene.get());
  glFinish();
  const int x = PORT_GL_TEST_WINDOW_SIZE / 2;
  EXPECT_EQ(pixelAt(x, border / 2), (Rgba{0, 0, 255, 255})) << "the band above the views";
  EXPECT_EQ(pixelAt(x, border + 2), (Rgba{255, 0, 0, 255})) << "player 0's view";
  EXPECT_EQ(pixelAt(x, PORT_GL_TEST_WINDOW_SIZE - border - 2), (Rgba{255, 0, 0, 255})) << "player 1's view";
  EXPECT_EQ(pixelAt(x, PORT_GL_TEST_WINDOW_SIZE - border / 2), (Rgba{0, 0, 255, 255})) << "the band below";
  reshapeCallback(PORT_GL_TEST_WINDOW_SIZE, 3 * PORT_GL_TEST_WINDOW_SIZE / 4);  // no bands
  game.removeAllPlayers();
  eScene::setCurrent(nullptr);
}
