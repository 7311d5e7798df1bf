/*
 * Checks the draw context against the GL state it leaves behind, read back through glGet calls,
 * and against its own counters. The fixture holds one context per test and starts it untextured
 * with its counts cleared. The first tests cover material binding, alpha, mirroring and fog; the
 * next cover view tests and the frame cycle. The batch tests then fill slots by environment,
 * geometry and material and flush them again. Tests that lend the context a transform or an
 * environment take it back before their own references end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RenderTestUtil.h"
#include "engine/geometry/GeoSet.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Transform.h"

namespace {
// Red sits in the lowest byte: 0x00, then 0x80 green, 0xFF blue and 0xFF alpha at the top.
constexpr uint32_t BLUE = 0xFFFF8000u;  // (0, 128, 255)

class DrawContextTest : public GLTest {
 protected:
  // GL as a new context takes it to be: culling on, untextured, opaque.
  void SetUp() override {
    GLTest::SetUp();
    glEnable(GL_CULL_FACE);
    ctx.setMaterial(nullptr, 0);
    // Cleared after the null bind, so that a test's counts hold its own calls and nothing from the
    // set-up.
    ctx.resetCounters();
  }

  static GLfloat fogColour(int i) {
    GLfloat c[4];
    glGetFloatv(GL_FOG_COLOR, c);
    return c[i];
  }
  static GLfloat frontDiffuseAlpha() {
    GLfloat c[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, c);
    return c[3];
  }
  static bool depthWrites() {
    GLboolean on = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &on);
    return on == GL_TRUE;
  }

  eDrawContext ctx;
};

TEST_F(DrawContextTest, RebindingTheBoundLayerCountsARequestButNoChangeAndNoGLCall) {
  eRefPtr<eMaterial> m = plainMaterial(BLUE);
  int binds = eBitmap::bindCount();
  ctx.setMaterial(m.get(), 0);
  EXPECT_TRUE(enabled(GL_TEXTURE_2D));
  glDisable(GL_TEXTURE_2D);  // behind the cache's back
  // Same material and layer as before, so this is counted as a request but sends nothing to GL.
  // Texturing, switched off by hand above, stays off and shows it.
  ctx.setMaterial(m.get(), 0);
  EXPECT_FALSE(enabled(GL_TEXTURE_2D));
  EXPECT_EQ(ctx.stats.bindRequests, 2);
  EXPECT_EQ(ctx.stats.materialChanges, 1);
  EXPECT_EQ(eBitmap::bindCount() - binds, 1);

  ctx.unbindMaterial();
  EXPECT_EQ(ctx.currentMaterial(), nullptr);
  // Unbinding counts as a change too: one for the bind and one for this.
  EXPECT_EQ(ctx.stats.materialChanges, 2);
}

TEST_F(DrawContextTest, LayersAboveTheFirstBlendWithoutAlphaTest) {
  eRefPtr<eMaterial> m = plainMaterial(BLUE, 2);
  m->setAlphaTest(true);
  m->setAlphaRef(0.25f);
  ctx.setMaterial(m.get(), 0);
  EXPECT_FALSE(enabled(GL_BLEND));
  EXPECT_TRUE(enabled(GL_ALPHA_TEST));
  EXPECT_TRUE(depthWrites());

  // A layer above the first is laid over what is already drawn, so it blends, skips the alpha test
  // and leaves the depth buffer alone, although the material itself asks for an alpha test.
  ctx.setMaterial(m.get(), 1);
  EXPECT_TRUE(enabled(GL_BLEND));
  EXPECT_FALSE(enabled(GL_ALPHA_TEST));
  EXPECT_FALSE(depthWrites());
  EXPECT_EQ(intState(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(intState(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);

  // Going back to layer 0 must undo all three switches, or the next opaque draw would write no
  // depth.
  ctx.setMaterial(m.get(), 0);
  EXPECT_FALSE(enabled(GL_BLEND));
  EXPECT_TRUE(enabled(GL_ALPHA_TEST));
  EXPECT_TRUE(depthWrites());
}

TEST_F(DrawContextTest, ALayerPastTheLayersDrawsUntexturedAndForgetsTheTexture) {
  eRefPtr<eMaterial> m = plainMaterial(BLUE);
  int binds = eBitmap::bindCount();
  ctx.setMaterial(m.get(), 0);
  // The material has one layer, so layer 3 has no texture to bind.
  ctx.setMaterial(m.get(), 3);
  EXPECT_FALSE(enabled(GL_TEXTURE_2D));
  ctx.setMaterial(m.get(), 0);
  EXPECT_TRUE(enabled(GL_TEXTURE_2D));
  // The untextured draw also dropped the remembered texture, so the return to layer 0 binds it a
  // second time.
  EXPECT_EQ(eBitmap::bindCount() - binds, 2);
}

TEST_F(DrawContextTest, FractionalAlphaForcesBlendingOnlyAtTheOutermostLevel) {
  eRefPtr<eMaterial> m = plainMaterial(BLUE);
  ctx.setMaterial(m.get(), 0);
  // The call returns the alpha from before it, which the caller hands to restoreAlpha later.
  // Nested factors multiply: 1 becomes 0.5, then 0.25, with 1 and 0.5 returned.
  EXPECT_EQ(ctx.multiplyAlpha(0.5f), 1.0f);
  EXPECT_TRUE(enabled(GL_BLEND));
  EXPECT_EQ(ctx.multiplyAlpha(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(frontDiffuseAlpha(), 0.25f);
  // This ends the inner level alone, so the blending forced by the outer one must hold until alpha
  // is back at 1.
  ctx.restoreAlpha(0.5f);
  EXPECT_TRUE(enabled(GL_BLEND));
  ctx.restoreAlpha(1);
  EXPECT_FALSE(enabled(GL_BLEND));
  EXPECT_FLOAT_EQ(frontDiffuseAlpha(), 1.0f);

  EXPECT_EQ(ctx.multiplyAlpha(1), 1.0f);  // full alpha still forces blending
  EXPECT_TRUE(enabled(GL_BLEND));
  ctx.restoreAlpha(1);
  EXPECT_FALSE(enabled(GL_BLEND));
}

// Each of the two reverses the winding on screen, so one of them culls front faces and both
// together cancel out, back to GL_BACK.
TEST_F(DrawContextTest, MirroringAndNegativeScaleEachTurnTheCulledFace) {
  struct Case {
    bool mirrored;
    float worldScale;
    GLenum face;
  };
  eRefPtr<eTransform> t(new eTransform);
  ctx.currentTransform = t.get();
  for (Case c : {Case{false, 1, GL_BACK}, Case{true, 1, GL_FRONT}, Case{false, -1, GL_FRONT}, Case{true, -1, GL_BACK}}) {
    eSRP world = eSRP::identity();
    world.scale = c.worldScale;
    t->setWorldSRP(world);
    // The culled face is worked out in this call from the flag and the current transform's scale,
    // so the world SRP has to be set first.
    ctx.setMirrored(c.mirrored);
    EXPECT_EQ(GLenum(intState(GL_CULL_FACE_MODE)), c.face) << c.mirrored << " " << c.worldScale;
  }
  // The transform's reference ends with this test body while the context lives on in the fixture,
  // so the pointer is cleared here.
  ctx.currentTransform = nullptr;
  ctx.setMirrored(false);
}

TEST_F(DrawContextTest, AdditiveMaterialsTurnTheFogBlackAndNightFogBlendsTheColour) {
  eRefPtr<eFogEnv> fog(new eFogEnv);
  fog->color[0] = 0.2f, fog->color[1] = 0.4f, fog->color[2] = 0.6f;
  fog->start = 10, fog->end = 100;
  eRefPtr<eMaterial> alpha = plainMaterial(BLUE), additive = plainMaterial(BLUE);
  // The blend mode is held in the flags from BLEND_SHIFT upwards: 1 is alpha blending here, and 2
  // is additive, with GL_ONE as destination factor.
  alpha->setFlags(uint8_t(1 << eMaterial::BLEND_SHIFT));
  additive->setFlags(uint8_t(2 << eMaterial::BLEND_SHIFT));

  ctx.setFog(fog.get());
  EXPECT_TRUE(enabled(GL_FOG));
  ctx.setMaterial(alpha.get(), 0);
  EXPECT_FLOAT_EQ(fogColour(2), 0.6f);
  ctx.setMaterial(additive.get(), 0);
  EXPECT_EQ(intState(GL_BLEND_DST), GL_ONE);
  // An additive surface adds its fogged colour to a picture that is already fogged, so fog of any
  // colour but black would be counted twice.
  EXPECT_FLOAT_EQ(fogColour(2), 0.0f);
  ctx.setMaterial(alpha.get(), 0);
  EXPECT_FLOAT_EQ(fogColour(2), 0.6f);

  eRefPtr<eFogEnv> night(new eFogEnv);
  night->color[2] = 0.6f;
  nightFogColor[2] = 1;
  nightFogFactor = 0.5f;
  ctx.setFog(night.get());
  // The globals are put back before the check, which passes because setFog has already mixed the
  // colour: 0.6 + (1 - 0.6) * 0.5 = 0.8.
  nightFogFactor = 0;
  nightFogColor[2] = 0;
  EXPECT_FLOAT_EQ(fogColour(2), 0.8f);
  ctx.setFog(nullptr);
  EXPECT_FALSE(enabled(GL_FOG));
}

TEST_F(DrawContextTest, SphereAndBoxTestsAgainstTheObserversView) {
  eRefPtr<eObserver> camera(new eObserver);
  ctx.beginFrame(camera.get());
  ctx.matrixStack.loadIdentity();  // test in eye space: the view looks down -z
  float near = camera->nearDistance();
  struct SphereCase {
    ePoint3 centre;
    float radius;
    int answer;
  };
  // A sphere centred on the near plane sticks out of the view but stays within the guard band. A
  // negative radius counts as outside, even at a point that is in view.
  for (SphereCase c : {SphereCase{{0, 0, -1000}, 10, eObserver::VF_INSIDE},
                       SphereCase{{0, 0, -near}, 1, eObserver::GB_INSIDE},
                       SphereCase{{0, 0, 1000}, 10, eObserver::VF_OUTSIDE},
                       SphereCase{{0, 0, -1000}, -1, eObserver::VF_OUTSIDE}})
    EXPECT_EQ(ctx.testSphere(c.centre, c.radius), c.answer) << c.centre.z << " " << c.radius;

  // beginFrame sets VF_ISECT, as the next test asserts; the box cases run with GB_INSIDE in its
  // place.
  ctx.cullState = eObserver::GB_INSIDE;
  struct BoxCase {
    eBox3 box;
    int answer;
  };
  // An empty box is outside. The third box reaches from in front of the eye to behind it and
  // intersects. The last one runs to x = -2000 at a depth of about 1000, past the side of the view
  // but inside the guard band.
  for (BoxCase c : {BoxCase{eBox3::empty(), eObserver::VF_OUTSIDE},
                    BoxCase{{{-10, -10, -1010}, {10, 10, -990}}, eObserver::VF_INSIDE},
                    BoxCase{{{-10, -10, -100}, {10, 10, 10}}, eObserver::VF_ISECT},
                    BoxCase{{{-10, -10, 100}, {10, 10, 200}}, eObserver::VF_OUTSIDE},
                    BoxCase{{{-2000, -10, -1010}, {10, 10, -990}}, eObserver::GB_INSIDE}})
    EXPECT_EQ(ctx.testBox(c.box), c.answer) << c.box.min.x << " " << c.box.max.z;
  // endFrame is fatal when the matrix stack is not empty, so the stack is reset before it.
  ctx.matrixStack.reset();
  ctx.endFrame();
  EXPECT_EQ(ctx.observer, nullptr);
}

TEST_F(DrawContextTest, FramesStartFreshAndAnUnpoppedPushIsFatalAtTheEnd) {
  eRefPtr<eMaterial> m = plainMaterial(BLUE);
  ctx.setMaterial(m.get(), 0);
  // Zeroed so that the check below can tell that beginFrame sets the filter afresh.
  ctx.passFilter = 0;
  int frame = ctx.frameNumber;
  // A frame may begin without an observer. The material bound above must be forgotten all the
  // same.
  ctx.beginFrame(nullptr);
  EXPECT_EQ(ctx.frameNumber, frame + 1);
  EXPECT_EQ(ctx.passFilter, eDrawContext::FRAME_PASS_FLAGS);
  EXPECT_EQ(ctx.cullState, uint32_t(eObserver::VF_ISECT));
  EXPECT_EQ(ctx.currentMaterial(), nullptr);
  EXPECT_EQ(ctx.stats.bindRequests, 0);
  ctx.matrixStack.push();
  EXPECT_EQ(fatalMessageOf([&] { ctx.endFrame(); }), "eMatrixStack::end(): stack is not empty.");
  ctx.matrixStack.reset();
}

class MXBatchTest : public DrawContextTest {
 protected:
  eRefPtr<eGeoSet> geoSet{new eGeoSet};
  eRefPtr<eMaterial> material = plainMaterial(BLUE);
};

TEST_F(MXBatchTest, TheFortyFirstMatrixOpensASecondSlotAndCarriesTheDrawAlpha) {
  for (int i = 0; i < eMXBatch::MAX_MATRICES; ++i) ctx.addMultiXform(geoSet.get(), material.get());
  // The alpha is taken when a matrix is added, not when the batch is flushed: the matrices of the
  // first slot carry 1 and the one added here carries 0.5.
  float previous = ctx.multiplyAlpha(0.5f);
  ctx.addMultiXform(geoSet.get(), material.get());
  ctx.restoreAlpha(previous);
  ASSERT_EQ(ctx.usedBatches(), 2);
  EXPECT_EQ(ctx.batch(0).count, eMXBatch::MAX_MATRICES);
  EXPECT_EQ(ctx.batch(1).count, 1);
  EXPECT_EQ(ctx.batch(0).matrices[0][eMXBatch::ALPHA_ELEMENT], 1.0f);
  EXPECT_EQ(ctx.batch(1).matrices[0][eMXBatch::ALPHA_ELEMENT], 0.5f);
  // A null environment flushes every slot, whichever environment it belongs to.
  ctx.flushMultiXforms(nullptr);
  EXPECT_EQ(ctx.usedBatches(), 0);
}

TEST_F(MXBatchTest, FlushingOneEnvironmentFreesItsSlotsAndTrimsTheTail) {
  eRefPtr<eEnvironment> a(new eEnvironment("a")), b(new eEnvironment("b"));
  // The order a, b, a puts a's two matrices in slot 0 and b's one in slot 1. Flushing b empties
  // the last slot, so the used count drops to 1; had a gone first, its slot would have lain below
  // b's.
  for (eEnvironment* env : {a.get(), b.get(), a.get()}) {
    ctx.environment = env;
    ctx.addMultiXform(geoSet.get(), material.get());
  }
  ctx.environment = nullptr;
  ASSERT_EQ(ctx.usedBatches(), 2);  // the third matrix joined a's slot
  ctx.flushMultiXforms(b.get());
  EXPECT_EQ(ctx.usedBatches(), 1);
  EXPECT_TRUE(ctx.batch(1).isEmpty());
  EXPECT_FALSE(ctx.batch(0).isEmpty());
  ctx.flushMultiXforms(a.get());
  EXPECT_EQ(ctx.usedBatches(), 0);
}

TEST_F(MXBatchTest, AFullBufferTakesASlotOfTheCurrentEnvironmentElseIsFatal) {
  std::vector<eRefPtr<eEnvironment>> envs;
  // One environment more than there are slots, so the last one owns none when the buffer is full.
  for (int i = 0; i <= eDrawContext::MAX_MX_BATCHES; ++i) envs.emplace_back(new eEnvironment("env"));
  for (int i = 0; i < eDrawContext::MAX_MX_BATCHES; ++i) {
    ctx.environment = envs[size_t(i)].get();
    ctx.addMultiXform(geoSet.get(), material.get());
  }
  ctx.environment = envs[0].get();
  eRefPtr<eGeoSet> other(new eGeoSet);
  // Other geometry cannot join the existing slot, and no slot is free.
  ctx.addMultiXform(other.get(), material.get());  // flushes and reuses the slot of env 0
  EXPECT_EQ(ctx.batch(0).geoSet, other.get());
  EXPECT_EQ(ctx.batch(0).count, 1);

  // This environment has no slot that could be flushed to make room, so adding to it must fail.
  ctx.environment = envs.back().get();
  std::string message;
  std::string out = capturedStdout([&] { message = fatalMessageOf([&] { ctx.addMultiXform(geoSet.get(), material.get()); }); });
  EXPECT_EQ(message, "MX buffer overflow.");
  // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
  EXPECT_EQ(out.rfind("MX buffer overflow.\nBGN: MX dump.\n", 0), 0u) << out;
  EXPECT_NE(out.find("  1: [gs:0x"), std::string::npos) << out;
  EXPECT_NE(out.find("END: MX dump.\n"), std::string::npos);
  // The environments die with this test body, before the context does, so the context lets go of
  // them and of the batches that name them.
  ctx.environment = nullptr;
  ctx.flushMultiXforms(nullptr);
}

TEST_F(DrawContextTest, ATexturedQuadBoundThroughTheContextDrawsItsTexel) {
  eRefPtr<eMaterial> m = plainMaterial(BLUE);
  // The fixture turns culling on, and a two-sided material keeps the quad visible whichever way it
  // winds.
  m->setTwoSided(true);
  ctx.setMaterial(m.get(), 0);
  glColor4f(1, 1, 1, 1);
  pushOrtho2D(0, 1, 1, 0);
  // The quad covers 0.25 to 0.75 of the unit square on both axes. Pixel (10, 10) lies outside it
  // and keeps the white background.
  drawQuad2D(0.25f, 0.25f, 0.5f, 0.5f);
  popOrtho2D();
  EXPECT_EQ(pixelAt(128, 128), (Rgba{0, 128, 255, 255}));
  EXPECT_EQ(pixelAt(10, 10), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
// Records the model-view matrix that GL holds when a debug sphere is drawn.
class SphereMatrixContext : public eDrawContext {
 public:
  // Reads the matrix back in place of drawing, since this is the moment at which it matters.
  void drawDebugSphere(const ePoint3&, float, bool) override { getModelviewMatrix(drawnWith); }
  eMatrix4 drawnWith = eMatrix4::identity();
};

TEST_F(GLTest, ANodesDebugSphereIsDrawnInWorldSpaceAndTheTransformReloadedAfter) {
  constexpr int KEY_SPHERES = ':';
  SphereMatrixContext ctx;
  eRefPtr<eTransform> t(new eTransform);
  eSRP world = eSRP::identity();
  world.pos = {0, 80, 0};
  t->setWorldSRP(world);
  eNode* n = new eNode("n", t.get());
  n->setBound(eSphere{{0, 0, 0}, 10});
  ctx.currentTransform = t.get();
  ctx.matrixStack.push();
  // The stack moves x by 50 and the transform moves y by 80. The sphere must be drawn with the 80
  // alone, because its matrix is the world one without the stack.
  ctx.matrixStack.translate({50, 0, 0});
  ctx.loadTransform();
  // A global count that switches the sphere on; it goes back to 0 right after the draw so that
  // later draws are unaffected.
  debugKeyPressCounts[KEY_SPHERES] = 1;
  n->innerDraw(ctx);
  debugKeyPressCounts[KEY_SPHERES] = 0;
  EXPECT_FLOAT_EQ(ctx.drawnWith.m[12], 0);
  EXPECT_FLOAT_EQ(ctx.drawnWith.m[13], 80);
  ctx.loadTransform();
  eMatrix4 now;
  EXPECT_FLOAT_EQ(getModelviewMatrix(now).m[12], 50);
  ctx.matrixStack.pop();
}
}  // namespace
