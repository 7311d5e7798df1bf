/*
 * Draws a lit white quad through a distance-fading proxy into the test window and checks the
 * brightness of the centre pixel. SetUp builds the GL state, the quad and the proxy; drawAt then
 * moves the observer, selects one draw pass and reads the result back. Over the black clear colour
 * a lower draw alpha gives a darker pixel, so brightness can be compared in place of alpha.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/geometry/GeoGL.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "port/gl/GL.h"
#include "port/gl/TestContext.h"
#include "render/RenderTestUtil.h"

namespace {

constexpr int SIZE = PORT_GL_TEST_WINDOW_SIZE;
constexpr float FADE_START = 1000;

// A white quad over the whole window below a geoproxy that fades from FADE_START on.
class ProxyFadeTest : public testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once, so none of the GL calls below run without a context,
    // and the test body is not run either.
    if (!portGlTestContext()) GTEST_SKIP() << "no X display";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, SIZE, 0, SIZE, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The draw alpha reaches the pixels through the lit diffuse colour: one white light facing the quad.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    context = std::make_unique<eDrawContext>();
    context->cullState = eObserver::VF_INSIDE;
    context->observer = &observer;

    eRefPtr<eMaterial> material = plainMaterial(0xFFFFFFFFu);
    mesh = createTriMeshNode(material.get(), "quad", createQuadGeoSet(SIZE, SIZE, {0, 0, 0, 0}, false).get());
    proxy = new eProxy("rock");
    proxy->setCategory(eProxy::CATEGORY_GEOPROXY);
    proxy->attachChild(mesh.get());
    proxy->setFlags(eProxy::LOADED);
    proxy->setDegradationDist(FADE_START);
    proxy->updateDrawPassFlags();
  }

  // The centre pixel after drawing the proxy with the observer at that distance in that pass.
  Rgba drawAt(float distance, uint32_t pass) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Only the distance to the proxy changes between calls. The projection stays the one from
    // SetUp, so the quad covers the centre pixel at every distance.
    observer.setPosition(ePoint3{distance, 0, 0});
    context->passFilter = pass;
    proxy->outerDraw(*context);
    // The proxy must hand the pass filter back as it got it, because the same context serves the
    // next draw.
    EXPECT_EQ(context->passFilter, pass);
    uint8_t p[4];
    glReadPixels(SIZE / 2, SIZE / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], 255};
  }

  std::unique_ptr<eDrawContext> context;
  eObserver observer;
  eRefPtr<eTriMesh> mesh;
  eRefPtr<eProxy> proxy;
};

TEST_F(ProxyFadeTest, AGeoproxyFadesOutOverTheBandBeyondItsDistance) {
  const int full = drawAt(FADE_START - 1, eNode::DRAW_PASS_D1)[0];
  EXPECT_GT(full, 128);
  EXPECT_EQ(proxy->alpha(), 1.0f);
  EXPECT_EQ(drawAt(FADE_START - 1, eNode::DRAW_PASS_D2)[0], 0) << "an opaque mesh inside the distance has no D2 part";
  EXPECT_EQ(drawAt(FADE_START + eProxy::FADE_BAND / 4, eNode::DRAW_PASS_D1)[0], 0) << "fading is drawn in D2 only";

  // Alpha falls linearly over the band: a quarter of the way in it is 1 - 0.25 = 0.75, three
  // quarters in it is 0.25.
  const int nearer = drawAt(FADE_START + eProxy::FADE_BAND / 4, eNode::DRAW_PASS_D2)[0];
  EXPECT_FLOAT_EQ(proxy->alpha(), 0.75f);
  const int farther = drawAt(FADE_START + 3 * eProxy::FADE_BAND / 4, eNode::DRAW_PASS_D2)[0];
  EXPECT_FLOAT_EQ(proxy->alpha(), 0.25f);
  EXPECT_LT(nearer, full);
  EXPECT_LT(farther, nearer);
  EXPECT_GT(farther, 0);
  // The fade is applied for the proxy's own draw only and must not leak into later nodes.
  EXPECT_EQ(context->globalAlpha, 1.0f);

  EXPECT_EQ(drawAt(FADE_START + eProxy::FADE_BAND, eNode::DRAW_PASS_D2)[0], 0);
  // The mask is global, so it is saved and put back. EXPECT rather than ASSERT lets the test reach
  // the restoring line after a failure.
  const uint32_t savedFeatures = renderFeatureMask;
  renderFeatureMask &= ~eProxy::RENDER_FEATURE_PROXIES;
  EXPECT_EQ(drawAt(FADE_START - 1, eNode::DRAW_PASS_D1)[0], 0);
  renderFeatureMask = savedFeatures;
}

}  // namespace
