/*
 * Draws small models made of flat quads into a GL test window and reads pixels back to check
 * skinning, lighting, level of detail and hidden meshes; matrices, bone operations and blinking
 * are checked by calling the model cache and the morpher directly. A test builds a node tree,
 * turns it into a model, puts it on an actor and draws through that actor's model cache. The frame
 * number in the draw context ties this together: cache and morpher reuse their results while it
 * stays the same, so the helpers raise it before they draw or update.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ModelTestUtil.h"
#include "engine/geometry/GeoGL.h"
#include "engine/model/BoneCtrl.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelProxy.h"
#include "engine/model/ModelSet.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialState.h"
#include "engine/model/Morph.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/splitScreenView.h"
#include "engine/script/runtime/Actor.h"
#include "port/gl/TestContext.h"

namespace {
constexpr int SIZE = PORT_GL_TEST_WINDOW_SIZE;

class ModelDrawing : public testing::Test {
 protected:
  void SetUp() override {
    if (!portGlTestContext()) GTEST_SKIP() << "no X display";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with the origin at the bottom left, as in glReadPixels, so a test can
    // probe the same coordinates it gave to addQuad.
    glOrtho(0, SIZE, 0, SIZE, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    context = std::make_unique<eDrawContext>();
    context->passFilter = eNode::DRAW_PASS_D1;
    clear();
  }
  // Runs even when SetUp skipped the test, so it must not touch the context, which is null then.
  // What it resets is global and would otherwise carry over into the next test.
  void TearDown() override {
    eModelSetArray::clear();
    vboAvailable = false;
  }

  static void clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  static std::vector<uint8_t> frame() {
    std::vector<uint8_t> pixels(size_t(SIZE) * SIZE * 4);
    glReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  // Tests the red channel alone, which is enough because clear() leaves red at 0. It works for
  // meshes whose colour has some red in it.
  static bool lit(int x, int y) {
    uint8_t p[4];
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return p[0] > 0;
  }

  // An actor wearing the model, drawn in the next frame of the context.
  eRefPtr<Actor> wear(eModel* model) {
    // The cache is reached later through the proxy attached to the actor, not through the local
    // reference, which ends here. Callers keep their own reference to the model while the actor is
    // in use.
    eRefPtr<Actor> actor = new Actor("hero", nullptr);
    eRefPtr<eModelCache> cache = new eModelCache;
    cache->init(actor.get(), model, model->xformCount());
    (new eModelProxy(cache.get()))->attachTo(actor.get());
    return actor;
  }
  void drawFrame(Actor* actor) {
    // Without a new frame number the cache would keep the matrices of the previous draw.
    ++context->frameNumber;
    getModelCache(actor)->draw(*context);
  }

  std::unique_ptr<eDrawContext> context;
};

TEST_F(ModelDrawing, ASkinnedQuadDrawsPixelEqualToTheSameQuadRigid) {
  for (bool vbo : {false, true}) {
    // Set before the models are built and prepared, so that both take the same path. Where the
    // extension is absent, the second round repeats the first without buffers.
    vboAvailable = vbo && GLEW_ARB_vertex_buffer_object;
    eRefPtr<ePivot> rigidRoot = new ePivot("root", nullptr);
    addQuad(addTransform(rigidRoot.get(), "a", {64, 32, 0}), "q", 0, 0, 96, 128);
    eRefPtr<eModel> rigid = buildModel(rigidRoot.get());

    eRefPtr<ePivot> skinnedRoot = new ePivot("root", nullptr);
    eTransform* bone = addTransform(skinnedRoot.get(), "a", {64, 32, 0});
    // The skinned quad hangs directly under the root and gets its offset from the bone alone. Both
    // quads should cover x 64 to 160 and y 32 to 160, so (100, 100) is lit and (10, 10) stays
    // black.
    skinToOneBone(addQuad(skinnedRoot.get(), "q", 0, 0, 96, 128), bone);
    eRefPtr<eModel> skinned = buildModel(skinnedRoot.get());
    rigid->prepare();
    skinned->prepare();

    eRefPtr<Actor> first = wear(rigid.get());
    drawFrame(first.get());
    std::vector<uint8_t> expected = frame();
    clear();
    eRefPtr<Actor> second = wear(skinned.get());
    drawFrame(second.get());
    EXPECT_TRUE(lit(100, 100)) << "vbo " << vbo;
    EXPECT_FALSE(lit(10, 10)) << "vbo " << vbo;
    EXPECT_TRUE(frame() == expected) << "vbo " << vbo;
    if (vboAvailable) {
      EXPECT_GE(skinScratchCapacity(), 4 * 6) << "the upload goes through the scratch buffer";
    }
    clear();
  }
}

// The model lights itself with its own lights; what comes after it is lit by the scene's again.
TEST_F(ModelDrawing, TheSceneLightsAndTheBoundLitStateHoldAfterAModel) {
  eRefPtr<eMaterial> litMaterial = new eMaterial;
  auto* litState = new eMaterialState;
  litState->setLit(true);
  litMaterial->setState(litState);
  // These values differ from GL's default white for light 0, so a light that was reset or
  // overwritten shows up in the comparison below.
  const float sceneDiffuse[4] = {0.25f, 0.5f, 0.75f, 1};
  glLightfv(GL_LIGHT0, GL_DIFFUSE, sceneDiffuse);
  glEnable(GL_LIGHT0);
  context->setMaterial(litMaterial.get(), 0);

  eRefPtr<ePivot> root = new ePivot("root", nullptr);
  addQuad(root.get(), "q", 0, 0, 20, 20);
  eRefPtr<eModel> model = buildModel(root.get());
  eRefPtr<Actor> actor = wear(model.get());
  drawFrame(actor.get());
  EXPECT_TRUE(lit(10, 10));

  // Binds the very material that was bound before the model was drawn. A context that still took
  // it for current and skipped the work would leave the model's light settings in place.
  context->setMaterial(litMaterial.get(), 0);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0)) << "the scene's light is on for the next lit mesh";
  float diffuse[4] = {};
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(diffuse[i], sceneDiffuse[i]) << i;
  EXPECT_EQ(context->materialState(), litState);
  // The GL context outlives the test and SetUp does not reset lights, so light 0 is switched off
  // by hand.
  context->setMaterial(nullptr, 0);
  glDisable(GL_LIGHT0);
}

TEST_F(ModelDrawing, QualityLevelPicksTheLowOrHighMeshes) {
  eRefPtr<ePivot> root = new ePivot("root", nullptr);
  // A mesh with neither _low nor _high in its name is drawn at both quality levels.
  addQuad(root.get(), "body / m", 0, 0, 20, 20);
  addQuad(root.get(), "hat_low / m", 100, 0, 20, 20);
  addQuad(root.get(), "hat_high / m", 200, 0, 20, 20);
  eTransform* ghost = addTransform(root.get(), "ghost");
  ghost->setAlpha(0);
  addQuad(ghost, "gone", 0, 100, 20, 20);
  eRefPtr<eModel> model = buildModel(root.get());
  eRefPtr<Actor> actor = wear(model.get());

  drawFrame(actor.get());
  EXPECT_TRUE(lit(10, 10));
  EXPECT_FALSE(lit(110, 10));
  EXPECT_TRUE(lit(210, 10));
  EXPECT_FALSE(lit(10, 110)) << "an xform of alpha 0 hides its mesh";

  clear();
  testing::internal::CaptureStdout();
  // Bit 0 selects the low meshes; a fresh cache starts with the high ones, as the first frame
  // showed. The call also prints a line that begins with the actor's name, hence the captured
  // output.
  getModelCache(actor.get())->setHighQualityLodBit(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hero - setHighQualityLodBit: 0\n");
  drawFrame(actor.get());
  EXPECT_TRUE(lit(10, 10));
  EXPECT_TRUE(lit(110, 10));
  EXPECT_FALSE(lit(210, 10));
  EXPECT_FLOAT_EQ(context->globalAlpha, 1);
}

TEST_F(ModelDrawing, MatricesAreEvaluatedOncePerFrameAndView) {
  eRefPtr<ePivot> root = new ePivot("root", nullptr);
  addQuad(addTransform(root.get(), "a", {1, 0, 0}), "q");
  eRefPtr<eModel> model = buildModel(root.get());
  eRefPtr<Actor> actor = wear(model.get());
  eModelCache* cache = getModelCache(actor.get());
  context->frameNumber = 3;
  cache->update(*context);
  // The stamp combines view and frame as view index + 8 * frame. With no split view the index is
  // -1, giving 23 in frame 3; view 2 gives 26, which forces a new evaluation although the frame is
  // the same.
  EXPECT_EQ(cache->stamp(), -1 + 8 * 3);
  context->matrixStack.translate({5, 0, 0});
  cache->update(*context);
  EXPECT_FLOAT_EQ(cache->matrix(1).at(3, 0), 1) << "the same frame reuses the matrices";
  splitScreenViewIndex = 2;
  cache->update(*context);
  splitScreenViewIndex = -1;
  EXPECT_EQ(cache->stamp(), 2 + 8 * 3);
  // The bone's own offset of 1 plus the 5 put on the matrix stack, which the earlier update in
  // this frame did not pick up.
  EXPECT_FLOAT_EQ(cache->matrix(1).at(3, 0), 6);
}

// ---- xform operations ----

struct ShiftOp : eXformOp {
  int calls = 0;
  void apply(eMatrix4& m) override {
    ++calls;
    m.at(3, 2) += 1000;
    if (next) next->apply(m);
  }
};

class XformOps : public ModelDrawing {
 protected:
  void SetUp() override {
    ModelDrawing::SetUp();
    // GTEST_SKIP returns from the base SetUp only, so without this check the code below would run
    // without a GL context.
    if (IsSkipped()) return;
    eRefPtr<ePivot> root = new ePivot("root", nullptr);
    for (const char* name : {"+x1", "+x2", "+x3", "+x4", "+x5"}) addTransform(root.get(), name);
    set = new eModelSet;
    set->setName("m");
    set->addModel(buildModel(root.get()).get());
    theModelSets.append(set);
    // Both actors come from one set and share its model, which lets the tests tell what belongs to
    // an actor from what belongs to the model.
    for (eRefPtr<Actor>& a : actors) a = set->createInstance();
  }
  eModelCache* cacheOf(int i) { return getModelCache(actors[i].get()); }
  float shiftAt(int actor, const char* xform) {
    eModelCache* cache = cacheOf(actor);
    ++context->frameNumber;
    cache->update(*context);
    return cache->matrix(cache->model()->findXform(xform)).at(3, 2);
  }

  eRefPtr<eModelSet> set;
  eRefPtr<Actor> actors[2];
};

TEST_F(XformOps, AnOperationRunsOnlyAtTheBoneItWasRegisteredFor) {
  ShiftOp first;
  ShiftOp second;
  cacheOf(0)->registerXformOp(&first, "+x1");
  cacheOf(1)->registerXformOp(&second, "+x2");
  EXPECT_FLOAT_EQ(shiftAt(0, "+x1"), 1000);
  EXPECT_FLOAT_EQ(shiftAt(0, "+x2"), 0);
  EXPECT_FLOAT_EQ(shiftAt(1, "+x1"), 0);
  EXPECT_FLOAT_EQ(shiftAt(1, "+x2"), 1000);
}

TEST_F(XformOps, RegisteringTwiceAddsOnceAndUnregisteringRemoves) {
  ShiftOp op;
  ShiftOp other;
  cacheOf(0)->registerXformOp(&op, "+x1");
  cacheOf(0)->registerXformOp(&other, "+x1");
  cacheOf(0)->registerXformOp(&op, "+x1");
  // One op and one other give 2000; a second entry for op would give 3000 and raise its call count
  // to 2.
  EXPECT_FLOAT_EQ(shiftAt(0, "+x1"), 2000);
  EXPECT_EQ(op.calls, 1);
  cacheOf(0)->unregisterXformOp(&op, "+x1", actors[0].get());
  // Removing an operation that is already gone must do nothing, and other must stay in the chain.
  cacheOf(0)->unregisterXformOp(&op, "+x1", actors[0].get());
  EXPECT_FLOAT_EQ(shiftAt(0, "+x1"), 1000);
  EXPECT_EQ(op.calls, 1);
}

TEST_F(XformOps, AFifthBoneExceedsTheSlots) {
  ShiftOp ops[5];
  const char* names[5] = {"+x1", "+x2", "+x3", "+x4", "+x5"};
  // The four bones are split between two actors, two each, yet the fifth is refused: the limit
  // counts bones across the actors of the model, not per actor.
  for (int i = 0; i < 4; ++i) cacheOf(i % 2)->registerXformOp(&ops[i], names[i]);
  std::string message;
  try {
    cacheOf(0)->registerXformOp(&ops[4], names[4]);
  } catch (const eErrorfException& e) {
    message = e.getMessage().c_str();
  }
  EXPECT_EQ(message, "Too many xform ops, max 4, xform '+x5'.");
}

// ---- blinking ----

TEST_F(ModelDrawing, BlinkRisesAndFallsOncePerDrawnFrameOfMovingTime) {
  eRefPtr<eScene> scene = new eScene;
  eScene* previous = eScene::current();
  eScene::setCurrent(scene.get());
  eMorpherMod morpher;
  std::vector<float> weights;
  for (int frame = 1; frame <= 66; ++frame) {
    scene->anim().setOuterTime(float(frame));
    // Blinking advances with scene time, so the delta must not be zero.
    scene->anim().setLastDelta(1);
    context->frameNumber = frame;
    int a = -1;
    int b = -1;
    float w = -1;
    morpher.chooseBlend(*context, a, b, w);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    weights.push_back(w);
    float again = -1;
    morpher.chooseBlend(*context, a, b, again);
    EXPECT_FLOAT_EQ(again, w) << "a second draw in the same frame does not advance";
  }
  for (int frame = 1; frame <= 60; ++frame) EXPECT_EQ(weights[size_t(frame - 1)], 0) << frame;
  const float pi = 3.14159265f;
  // Frame 60 + d is at index 59 + d. The weight follows half a sine wave over five frames: about
  // 0.588, 0.951, 0.951, 0.588, then 0 at frame 65. Frame 66 is exactly 0 again, with the timer
  // cleared and the next blink drawn from 30 up to but not including 60.
  for (int d = 1; d <= 4; ++d) EXPECT_NEAR(weights[size_t(59 + d)], std::sin(d * pi / 5), 1e-5) << d;
  EXPECT_NEAR(weights[64], 0, 1e-5);
  EXPECT_EQ(weights[65], 0);
  EXPECT_EQ(morpher.blinkTimer(), 0);
  EXPECT_GE(morpher.nextBlink(), 30);
  EXPECT_LT(morpher.nextBlink(), 60);
  // The current scene is global and this one is released at the end of the test, so the previous
  // scene goes back first.
  eScene::setCurrent(previous);
}

}  // namespace

