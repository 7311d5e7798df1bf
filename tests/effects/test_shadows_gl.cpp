/*
 * Draws a flat ground under shadow casting actors and reads pixels back to see where it is
 * darkened. The ground has one known grey, so a lit pixel is near 200 and a shadowed one near 100.
 * A test adds its casters, calls prepareShadows and then draws frames, and the tests change
 * between frames what should or should not cast. The switches for shadow volumes are globals, so
 * the fixture resets them both before and after each test.
 */
#include <gtest/gtest.h>

#include "EffectsTestUtil.h"
#include "effects/Shadows.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/MaterialState.h"
#include "engine/render/DrawContext.h"
#include "lights/drawSceneFrame.h"
#include "render/RenderTestUtil.h"

namespace {
constexpr uint32_t GROUND_GREY = 200;

// A grey ground seen from above at 45 degrees, and caster actors with discs 100 units above it.
class ShadowTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    noShadowVolumes = false;
    renderFeatureMask = 0x7F;
    m_scene = new eScene;
    eScene::setCurrent(m_scene.get());
    // Red, green and blue are all 200, so reading the red channel alone is enough to tell the
    // brightness.
    m_material = plainMaterial(GROUND_GREY | GROUND_GREY << 8 | GROUND_GREY << 16 | 0xFFu << 24);
    auto* state = new eMaterialState;
    // Without lighting, the ground's grey depends on the material and the shadow alone.
    state->setLit(false);
    state->emissive = {1, 1, 1, 1};
    m_material->setState(state);
    new egeo::Plane("ground", m_scene.get(), m_material.get(), 2000, 2000, false, 1, egeo::Plane::FACING_Z);
    m_observer = new eObserver(ePoint3{0, -400, 400}, 45, 0);
    m_scene->attachChild(m_observer.get());
    m_ctx = new eDrawContext;
  }
  void TearDown() override {
    for (eShadowCaster* c : m_casters) {
      c->end();
      c->unref();
    }
    m_casters.clear();
    eScene::setCurrent(nullptr);
    m_scene = nullptr;
    delete theShadowManager;
    noShadowVolumes = false;
    renderFeatureMask = 0x7F;
  }

  Actor* addCaster(const char* name, const ePoint3& at) {
    auto* actor = new Actor(name, m_scene.get());
    actor->setPosition(at);
    auto* caster = new eShadowCaster;
    caster->ref();
    caster->simpleRadius = 60;
    caster->simpleOffset = 100;
    caster->restart();
    caster->begin(actor, nullptr);
    m_casters.push_back(caster);
    return actor;
  }

  void drawFrame() {
    m_scene->update(1, 0);
    glClearStencil(0);
    // The stencil is cleared before each frame, so that values left by an earlier one cannot
    // affect the shadow of the next.
    glClear(GL_STENCIL_BUFFER_BIT);
    drawSceneFrame(*m_ctx, m_scene.get(), m_observer.get());
    glFinish();
  }

  // The screen point of a ground point.
  static int grey(int x, int y) { return pixelAt(x, y)[0]; }

  eRefPtr<eScene> m_scene;
  eRefPtr<eMaterial> m_material;
  eRefPtr<eObserver> m_observer;
  eRefPtr<eDrawContext> m_ctx;
  std::vector<eShadowCaster*> m_casters;
};

constexpr int CENTRE = PORT_GL_TEST_WINDOW_SIZE / 2;
}  // namespace

TEST_F(ShadowTest, ACasterHalvesTheGroundInsideItsShadowOnly) {
  addCaster("caster", {0, 0, 0});
  prepareShadows();
  ASSERT_NE(theShadowManager->parent(), nullptr);
  drawFrame();
  // The actor stands at the origin, which the observer sees in the middle of the window.
  const int inside = grey(CENTRE, CENTRE);
  const int outside = grey(CENTRE, 20);
  EXPECT_NEAR(outside, int(GROUND_GREY), 2);
  EXPECT_NEAR(inside, int(GROUND_GREY) / 2, 3);
  EXPECT_NEAR(grey(20, CENTRE), int(GROUND_GREY), 2);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << "darkening leaves lighting as the scene had it: off outside environments";
}

TEST_F(ShadowTest, TheOptionAndTheRenderBitRemoveTheShadow) {
  addCaster("caster", {0, 0, 0});
  prepareShadows();
  EXPECT_EQ(offerOptionTo(eShadowManager::staticTypeInfo(), "-nosv"), 1);
  EXPECT_TRUE(noShadowVolumes);
  drawFrame();
  EXPECT_NEAR(grey(CENTRE, CENTRE), int(GROUND_GREY), 2);
  // The option is taken back before the render bit is cleared, so that each switch is shown to
  // work alone. The last frame, with both back to normal, must show the shadow again.
  noShadowVolumes = false;
  renderFeatureMask &= ~RENDER_FEATURE_SHADOW_VOLUMES;
  drawFrame();
  EXPECT_NEAR(grey(CENTRE, CENTRE), int(GROUND_GREY), 2);
  renderFeatureMask |= RENDER_FEATURE_SHADOW_VOLUMES;
  drawFrame();
  EXPECT_NEAR(grey(CENTRE, CENTRE), int(GROUND_GREY) / 2, 3);
}

TEST_F(ShadowTest, ACasterThatBeginsAfterThePreparationCastsToo) {
  addCaster("first", {-150, 0, 0});
  prepareShadows();
  addCaster("late", {150, 0, 0});
  // This caster missed the preparation and has no ancestor yet; drawing the frame must supply it.
  EXPECT_EQ(m_casters[1]->visibilityAncestor(), nullptr);
  drawFrame();
  EXPECT_EQ(m_casters[1]->visibilityAncestor(), m_scene.get());
  const int left = grey(CENTRE - 44, CENTRE);
  const int right = grey(CENTRE + 44, CENTRE);
  EXPECT_NEAR(left, int(GROUND_GREY) / 2, 3);
  EXPECT_NEAR(right, int(GROUND_GREY) / 2, 3);
  // Discs of radius 60 at -150 and 150 leave a gap of 180 units, so the ground in the middle stays
  // lit.
  EXPECT_NEAR(grey(CENTRE, CENTRE), int(GROUND_GREY), 2);
}
