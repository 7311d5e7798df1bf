/*
 * Draws particles and split-screen views into a real GL window and reads pixels back, and compares
 * generated quad corners with a plain formula. The pixel tests build a scene, make it current,
 * update it, draw it and then sample points whose colour is known. Materials are unlit, so the
 * colours do not depend on lights. Much of the drawing state is global, including the current
 * scene, the render switches, the instance matrix and the viewport size, so tests put back what
 * they change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "effects/particles/ParticleGeometry.h"
#include "engine/app/GlutDriver.h"
#include "engine/geometry/Primitives.h"
#include "engine/input/FrameState.h"
#include "engine/material/MaterialState.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Scene.h"
#include "lights/drawSceneFrame.h"
#include "net/splitscreen/theMPGame.h"
#include "render/RenderTestUtil.h"

namespace {
// The emissive white replaces lighting, so a pixel shows the material's colour unchanged. The
// lowest byte of the colour is red: 0xFF0000FF draws as opaque red.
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
    // Keeps the culling test from dropping the particle, so a black pixel cannot come from that.
    setFlags(NEVER_CULLED);
  }
  void innerDraw(eDrawContext& ctx) override {
    // Quads face the camera, so they are built at draw time, before the base class draws them.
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
  // The scene must be current and updated before it is drawn.
  scene->update(1, 0);
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  drawSceneFrame(*ctx, scene.get(), observer.get());
  EXPECT_EQ(pixelAt(CENTRE, CENTRE), (Rgba{255, 255, 255, 255}));
  // With a half size of 8 seen from 400 units away, the quad must end within 50 pixels of the
  // centre. A much larger quad would still pass the centre check alone.
  EXPECT_EQ(pixelAt(CENTRE + 50, CENTRE), BLACK);
  EXPECT_EQ(pixelAt(CENTRE, CENTRE - 50), BLACK);
  renderSwitches &= ~RENDER_SWITCH_PARTICLE_GEOMETRY;
  drawSceneFrame(*ctx, scene.get(), observer.get());
  // The switches are global, so the bit is set again before the result is checked.
  renderSwitches |= RENDER_SWITCH_PARTICLE_GEOMETRY;
  EXPECT_EQ(pixelAt(CENTRE, CENTRE), BLACK) << "the render switch removes particle geometry";
  // The current scene is a global; it is cleared before the local references to the scene go.
  eScene::setCurrent(nullptr);
}

// The corners of every quad, bit for bit, against the plain formula: random particles around a turned camera,
// with and without an instance matrix.
TEST_F(ParticleDrawTest, QuadCornersMatchThePlainFormulaBitForBit) {
  // An odd count leaves a remainder for any loop that handles quads in even-sized blocks.
  constexpr int COUNT = 257;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> any(-100, 100);
  eRefPtr<eObserver> observer = new eObserver(ePoint3{0, -400, 0}, 0, 0);
  eQuat q{any(rng), any(rng), any(rng), any(rng)};
  // Only a unit quaternion gives a pure rotation, and the random one has an arbitrary length.
  const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  q = {q.x / len, q.y / len, q.z / len, q.w / len};
  observer->setWorldSRP(eSRP{q, {0, 0, 0}, 1});
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  // No frame is drawn here, so the observer is put into the context by hand.
  ctx->observer = observer.get();
  eMatrix4 camera;
  camera.setRotation(q);
  // The two camera axes that span every quad.
  const ePoint3 r{camera.m[0], camera.m[1], camera.m[2]}, u{camera.m[4], camera.m[5], camera.m[6]};
  eMatrix4 instance;
  // Sixteen arbitrary values up to 2 in size, so the matrix also shears and scales unevenly.
  for (float& f : instance.m) f = any(rng) / 50;
  eRefPtr<eParticleGeometry> g = new eParticleGeometry;
  g->resize(COUNT);
  g->setLiveCount(COUNT);
  for (int i = 0; i < COUNT; ++i) {
    g->positions()[i] = {any(rng), any(rng), any(rng), any(rng) / 10};
    g->rotations()[i] = {0, 0, any(rng) / 100, any(rng) / 100};
    g->colours()[i] = {any(rng), any(rng), any(rng), any(rng)};
  }
  const eMatrix4* const matrices[] = {nullptr, &instance};
  for (const eMatrix4* mx : matrices) {
    activeInstanceMatrix = mx;
    g->buildQuads(COUNT);
    // Reset before the assertions, because a failing ASSERT leaves the function and would leave
    // the global pointing at a local matrix.
    activeInstanceMatrix = nullptr;
    // The length of the first three elements alone scales the size, even when the matrix stretches
    // the other axes differently.
    const float k = mx ? std::sqrt(mx->m[0] * mx->m[0] + mx->m[1] * mx->m[1] + mx->m[2] * mx->m[2]) : 1.0f;
    for (int i = 0; i < COUNT; ++i) {
      const ePoint4 c = g->positions()[i];
      ePoint3 p{c.x, c.y, c.z};
      float s = c.w;
      if (mx) {
        const float* M = mx->m;
        p = {M[0] * p.x + M[4] * p.y + M[8] * p.z + M[12], M[1] * p.x + M[5] * p.y + M[9] * p.z + M[13],
             M[2] * p.x + M[6] * p.y + M[10] * p.z + M[14]};
        s *= k;
      }
      // Rotation z acts as the sine and w as the cosine. With z = 0, w = 1 and size 2, a is -2u
      // and b is 2r, so the first corner is p - 2r + 2u and the third p + 2r - 2u.
      const float o = s * g->rotations()[i].z, w = s * g->rotations()[i].w;
      const ePoint3 a{o * r.x - w * u.x, o * r.y - w * u.y, o * r.z - w * u.z};
      const ePoint3 b{w * r.x + o * u.x, w * r.y + o * u.y, w * r.z + o * u.z};
      const ePoint3 corners[4] = {{p.x - a.x - b.x, p.y - a.y - b.y, p.z - a.z - b.z},
                                  {p.x + a.x - b.x, p.y + a.y - b.y, p.z + a.z - b.z},
                                  {p.x + a.x + b.x, p.y + a.y + b.y, p.z + a.z + b.z},
                                  {p.x - a.x + b.x, p.y - a.y + b.y, p.z - a.z + b.z}};
      // Each quad owns four consecutive vertices, compared in one block, so the corner order is
      // checked as well.
      ASSERT_EQ(std::memcmp(corners, g->vertexPositions() + 4 * i, sizeof(corners)), 0)
          << "quad " << i << (mx ? " with" : " without") << " the instance matrix";
      // The colours lie far outside 0 to 1, so clamping them on the way to the vertices would fail
      // here.
      for (int j = 0; j < 4; ++j)
        ASSERT_EQ(std::memcmp(&g->colours()[i], g->vertexColours() + 4 * i + j, sizeof(ePoint4)), 0) << "quad " << i;
    }
  }
}

TEST_F(ParticleDrawTest, AParticleOnTheOverlayLiesInScreenUnits) {
  eRefPtr<eScene> scene = new eScene;
  scene->setBackgroundColor(0, 0, 0);
  eRefPtr<eObserver> observer = new eObserver(ePoint3{0, -400, 0}, 0, 0);
  scene->attachChild(observer.get());
  auto* overlay = new eOrtho2D;
  scene->attachChild(overlay);
  auto* particle = new OneParticle;
  // Overrides the origin set by the constructor. On the overlay both the position and the half
  // size of 8 are in virtual screen units.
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
  // Large enough to fill each player's view, so any pixel inside a view is red.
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
  // Blue marks what no view has drawn. The clear is done here, before the views, so the unused
  // quarter keeps it.
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  game.drawViews(*ctx, scene.get());
  glFinish();
  // A quarter of the window is the middle of the upper left view, and three quarters the middle of
  // the views on the far side. Pixel rows count from the top.
  const int q = PORT_GL_TEST_WINDOW_SIZE / 4;
  EXPECT_EQ(pixelAt(q, q), (Rgba{255, 0, 0, 255})) << "player 0, upper left";
  EXPECT_EQ(pixelAt(3 * q, q), (Rgba{255, 0, 0, 255})) << "player 1, upper right";
  EXPECT_EQ(pixelAt(q, 3 * q), (Rgba{255, 0, 0, 255})) << "player 2, lower left";
  EXPECT_EQ(pixelAt(3 * q, 3 * q), (Rgba{0, 0, 255, 255})) << "no fourth player";
  // After the last view the index is back at -1 and the virtual height at its full-screen value,
  // so later drawing is not laid out for a quarter view.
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
  // A 4:3 picture fills three quarters of the square's height, which leaves an eighth for each
  // band.
  reshapeCallback(PORT_GL_TEST_WINDOW_SIZE, PORT_GL_TEST_WINDOW_SIZE);  // 4:3 inside a square: bands above and below
  const int border = getLetterboxY();
  // The samples lie at half the border and two pixels beyond it, so a border this small would not
  // separate them.
  ASSERT_GT(border, 2);
  eScene::setCurrent(scene.get());
  scene->update(1, 0);
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  glViewport(0, 0, PORT_GL_TEST_WINDOW_SIZE, PORT_GL_TEST_WINDOW_SIZE);
  // The bands are blue before the views are drawn, so a view that spills over the letterbox shows
  // as red there.
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  game.drawViews(*ctx, scene.get());
  glFinish();
  const int x = PORT_GL_TEST_WINDOW_SIZE / 2;
  EXPECT_EQ(pixelAt(x, border / 2), (Rgba{0, 0, 255, 255})) << "the band above the views";
  // Only two pixels inside the edge, so a view that starts too low fails as well.
  EXPECT_EQ(pixelAt(x, border + 2), (Rgba{255, 0, 0, 255})) << "player 0's view";
  EXPECT_EQ(pixelAt(x, PORT_GL_TEST_WINDOW_SIZE - border - 2), (Rgba{255, 0, 0, 255})) << "player 1's view";
  EXPECT_EQ(pixelAt(x, PORT_GL_TEST_WINDOW_SIZE - border / 2), (Rgba{0, 0, 255, 255})) << "the band below";
  // The letterbox is global; a window of exactly 4:3 removes it for the tests that follow.
  reshapeCallback(PORT_GL_TEST_WINDOW_SIZE, 3 * PORT_GL_TEST_WINDOW_SIZE / 4);  // no bands
  game.removeAllPlayers();
  eScene::setCurrent(nullptr);
}
