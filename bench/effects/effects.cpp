// A frame with the stencil shadow of a 10,000-triangle caster beside the same frame without it, and a frame with
// one full-screen effect pass (the motion blur) beside the plain off-screen frame, in a hidden 800 x 600 window.
#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include <cmath>

#include "effects/Shadows.h"
#include "engine/geometry/GeoSet.h"
#include "engine/input/FrameState.h"
#include "engine/render/DrawContext.h"
#include "engine/render/fullScreenEffects.h"
#include "engine/scene/Observer.h"
#include "port/gl/GL.h"
#include "port/gl/GLUT.h"
#include "port/gl/TestContext.h"

namespace {
constexpr int WINDOW_WIDTH = 800;
constexpr int WINDOW_HEIGHT = 600;
// A grid of 50 x 100 quads: 10,000 triangles.
constexpr int GRID_X = 50;
constexpr int GRID_Y = 100;
// Spacing of the grid points: the sheet spans 200 x 400 units, centred on the origin.
constexpr float CELL = 4;

// Opens the window once for all the benchmarks here. The flag is set only on success, so after a
// failure the next benchmark tries again.
bool openWindow() {
  static bool open = false;
  if (open) return true;
  if (!portGlTestContext()) return false;
  glutReshapeWindow(WINDOW_WIDTH, WINDOW_HEIGHT);
  // A reshape is only a request, so events are pumped until the new width shows, but at most 50
  // times, lest a window system that refuses the size hang the run.
  for (int i = 0; i < 50 && glutGet(GLUT_WINDOW_WIDTH) != WINDOW_WIDTH; ++i) glutMainLoopEvent();
  viewportWidthPixels = WINDOW_WIDTH;
  viewportHeightPixels = WINDOW_HEIGHT;
  open = true;
  return true;
}

struct ShadowScene {
  eRefPtr<eGeoSet> set = new eGeoSet;
  // Built by buildVolumeData, owned by this scene and released with delete[] in the destructor.
  VolumeTri* tris = nullptr;
  eRefPtr<eObserver> observer = new eObserver(ePoint3{0, -400, 400}, 45, 0);
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  eRefPtr<eShadowVolume> volume = new eShadowVolume;
  eRefPtr<eShadowCtrl> begin = new eShadowCtrl(true);
  eRefPtr<eShadowCtrl> end = new eShadowCtrl(false);

  // A wavy sheet 100 units above the ground: most triangles face the light, its rim and folds cast.
  ShadowScene() {
    // A row of 50 quads needs 51 vertices. The whole sheet has 51 * 101 = 5,151, which fits the
    // 16-bit indices below.
    const int vx = GRID_X + 1;
    set->setFlags(eGeoSet::HAS_POSITIONS);
    set->setNumVertices(vx * (GRID_Y + 1));
    // Vertex (x, y) is stored at y * vx + x, and the index loop relies on that. The sine and
    // cosine product stays within 1, so heights run from 90 to 110.
    for (int y = 0; y <= GRID_Y; ++y)
      for (int x = 0; x <= GRID_X; ++x)
        (*set->positions())[y * vx + x] = {CELL * (x - GRID_X / 2), CELL * (y - GRID_Y / 2),
                                           100 + 10 * std::sin(0.3f * x) * std::cos(0.2f * y), 1};
    eRefPtr<eIndexArray> index(new eIndexArray(6 * GRID_X * GRID_Y));
    int e = 0;
    for (int y = 0; y < GRID_Y; ++y)
      for (int x = 0; x < GRID_X; ++x) {
        const int v = y * vx + x;
        // Two triangles share the quad's diagonal and wind the same way. The first quad gives 0,
        // 1, 52 and 0, 52, 51, both counterclockwise seen from above.
        for (int k : {v, v + 1, v + vx + 1, v, v + vx + 1, v + vx}) (*index)[e++] = uint16_t(k);
      }
    set->setIndexArray(index.get());
    // Positions and indices must be complete by now, since the volume data is built from them.
    tris = buildVolumeData(set.get(), nullptr, "bench sheet");
    volume->setGeoSet(set.get(), tris);
  }
  ~ShadowScene() { delete[] tris; }

  // Draws the ground and, if asked, the shadow volume. The sheet itself is never drawn, so the two
  // kinds of frame differ by the shadow work alone.
  void drawGround(bool shadow) {
    glClearColor(0.3f, 0.5f, 0.3f, 1);
    glClearStencil(0);
    // The stencil is cleared too, so that no shadow of the previous frame is left in it.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    ctx->beginFrame(observer.get());
    ctx->loadMatrixStackTop();
    glColor3f(0.8f, 0.8f, 0.8f);
    glBegin(GL_TRIANGLE_STRIP);
    for (const ePoint3& p : {ePoint3{-1000, -1000, 0}, ePoint3{1000, -1000, 0}, ePoint3{-1000, 1000, 0},
                             ePoint3{1000, 1000, 0}})
      glVertex3fv(&p.x);
    glEnd();
    if (shadow) {
      // The volume's transform and the light position both come from the view matrix of this
      // frame, so they must follow beginFrame and agree with each other.
      volume->setEyeTransform(ctx->viewMatrix());
      shadowLightEye = ctx->viewMatrix().transformPointCopy({0, 0, eShadowCaster::LIGHT_HEIGHT});
      // The two controls bracket the volume: the one made with true comes before it, the one made
      // with false after.
      begin->innerDraw(*ctx);
      volume->innerDraw(*ctx);
      end->innerDraw(*ctx);
    }
    ctx->endFrame();
    glutSwapBuffers();
    // Waits until the GL commands are complete. Without it an iteration could end with its drawing
    // merely queued.
    glFinish();
  }
};

// Built on the first call and shared by both benchmarks, which call it before their loops, so
// building is not timed. They open the window first.
ShadowScene& shadowScene() {
  static ShadowScene scene;
  return scene;
}

void BM_frameWithoutShadow(benchmark::State& state) {
  if (!openWindow()) return state.SkipWithError("no X display");
  ShadowScene& scene = shadowScene();
  for (auto _ : state) scene.drawGround(false);
}
// Real time, because waiting for the graphics card in glFinish may use little processor time.
BENCHMARK(BM_frameWithoutShadow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_frameWithShadowOf10000Triangles(benchmark::State& state) {
  if (!openWindow()) return state.SkipWithError("no X display");
  ShadowScene& scene = shadowScene();
  for (auto _ : state) scene.drawGround(true);
  state.counters["edges"] = double(_EdgeCount);
}
BENCHMARK(BM_frameWithShadowOf10000Triangles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCH_RATIO(BM_frameWithShadowOf10000Triangles, BM_frameWithoutShadow)

struct BlurCtrl : eFSEffectCtrl {
  // Constant, so that each iteration asks for the same effect.
  float effectValue() override { return 1; }
};

void offscreenFrame(bool blur) {
  // Static because the effect code is handed its address, which must stay valid after this call.
  static BlurCtrl ctrl;
  makePBufferCurrent();
  glViewport(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
  glClearColor(0.2f, 0.4f, 0.6f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // Set on every frame: null clears the controller that a blurred run may have left, whatever
  // order the benchmarks run in.
  gleSetFSMotionBlurCtrl(blur ? &ctrl : nullptr);
  drawFullScreenEffects();
  // The effects are drawn with the off-screen buffer current; the window's context has to be back
  // before its buffers are swapped.
  returnToWindowContext();
  glutSwapBuffers();
  swapPBuffer();
  glFinish();
}

// Needs the window first. The buffer is created only if there is none yet, and a null one
// afterwards makes the benchmarks skip with an error.
bool openPixelBuffer() {
  if (!openWindow()) return false;
  if (!currentPBuffer()) initFSMB(true);
  return currentPBuffer() != nullptr;
}

void BM_offscreenFrame(benchmark::State& state) {
  if (!openPixelBuffer()) return state.SkipWithError("no framebuffer objects");
  for (auto _ : state) offscreenFrame(false);
}
BENCHMARK(BM_offscreenFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_offscreenFrameWithMotionBlur(benchmark::State& state) {
  if (!openPixelBuffer()) return state.SkipWithError("no framebuffer objects");
  for (auto _ : state) offscreenFrame(true);
}
BENCHMARK(BM_offscreenFrameWithMotionBlur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCH_RATIO(BM_offscreenFrameWithMotionBlur, BM_offscreenFrame)
}  // namespace
