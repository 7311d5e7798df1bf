/*
 * Draws two walls through drawSceneFrame() and reads the centre pixel to see which of them ends up
 * on top. Walls builds the scene, with the near wall either directly in it or under a given group,
 * and draw() renders one frame. The same layout is drawn without and with an eDepthless holder, so
 * a changed pixel comes from the holder alone.
 */
#include <gtest/gtest.h>

#include "engine/geometry/Primitives.h"
#include "engine/material/MaterialState.h"
#include "engine/render/AlternativeProjection.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "lights/drawSceneFrame.h"
#include "render/RenderTestUtil.h"

namespace {
eRefPtr<eMaterial> flatMaterial(uint32_t colour) {
  eRefPtr<eMaterial> m = plainMaterial(colour);
  auto* state = new eMaterialState;
  // Light is off and the emissive colour is white, so the pixel read back can be compared exactly
  // with pure red or green.
  state->setLit(false);
  state->emissive = {1, 1, 1, 1};
  m->setState(state);
  m->setTwoSided(true);
  return m;
}

// A red wall near the camera and a green wall behind it, seen straight on.
struct Walls {
  eRefPtr<eScene> scene = new eScene;
  eRefPtr<eMaterial> red = flatMaterial(0xFF0000FFu);
  eRefPtr<eMaterial> green = flatMaterial(0xFF00FF00u);
  eRefPtr<eObserver> observer = new eObserver(ePoint3{0, -400, 0}, 0, 0);

  explicit Walls(eGroup* nearHolder) {
    eGroup* holder = nearHolder ? nearHolder : scene.get();
    if (nearHolder) scene->attachChild(nearHolder);
    auto* nearWall = new eTransform("near", holder);
    new egeo::Plane("red", nearWall, red.get(), 100, 100, false, 1, egeo::Plane::FACING_Y);
    auto* farWall = new eTransform("far", scene.get());
    // Seen from y = -400 the walls are 400 and 700 away. The far one is attached after the near
    // one, so it can cover it once the near wall leaves no depth.
    farWall->setPosition({0, 300, 0});
    new egeo::Plane("green", farWall, green.get(), 1000, 1000, false, 1, egeo::Plane::FACING_Y);
    scene->attachChild(observer.get());
  }
  // Draws a frame; the caller reads the pixel.
  void draw() {
    eScene::setCurrent(scene.get());
    scene->update(1, 0);
    eRefPtr<eDrawContext> ctx = new eDrawContext;
    drawSceneFrame(*ctx, scene.get(), observer.get());
    glFinish();
    eScene::setCurrent(nullptr);
  }
};
}  // namespace

class DepthlessTest : public GLTest {
 protected:
  static Rgba centre() { return pixelAt(PORT_GL_TEST_WINDOW_SIZE / 2, PORT_GL_TEST_WINDOW_SIZE / 2); }
};

TEST_F(DepthlessTest, ADepthlessGroupIsCoveredByWhatIsDrawnAfterIt) {
  Walls plain(nullptr);
  plain.draw();
  EXPECT_EQ(centre(), (Rgba{255, 0, 0, 255})) << "the near wall hides the far one";
  Walls depthless(new eDepthless);
  depthless.draw();
  EXPECT_EQ(centre(), (Rgba{0, 255, 0, 255}));
  // The group must not leave its depth settings behind for later draws.
  EXPECT_TRUE(opaqueDepthWrite);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}
