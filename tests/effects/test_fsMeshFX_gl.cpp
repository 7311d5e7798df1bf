/*
 * Loads a small effect scene from an archive, lets the gadget draw it over the frame and checks
 * both the rebuilt scene and the resulting pixels. Each test first saves a scene under SCENE_NAME;
 * begin() loads it, and "showEffect" makes the gadget the renderer's current mesh effect. The
 * pixel test also needs initFSMB() before frame(), because the frame is drawn off screen and then
 * copied to the window. The resource cache, the current scene and the current effect are global,
 * so SetUp and TearDown reset them.
 */
#include <gtest/gtest.h>

#include "EffectsTestUtil.h"
#include "core/TestFiles.h"
#include "core/io/Archive.h"
#include "effects/FSMeshFX.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/MaterialState.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ortho2D.h"
#include "port/gl/FrameBuffer.h"
#include "render/RenderTestUtil.h"

namespace {
constexpr const char* SCENE_NAME = "fx/screen";
// HALF is the middle of the window, and HALF / 2 and HALF + HALF / 2 are the middles of its two
// halves, far from any edge.
constexpr int HALF = PORT_GL_TEST_WINDOW_SIZE / 2;
const Rgba RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255};

eRefPtr<eMaterial> unlitMaterial() {
  eRefPtr<eMaterial> m = plainMaterial(0xFFFFFFFFu);
  auto* state = new eMaterialState;
  // Without light and with white emissive, the mesh passes the colours of the frame image through
  // unchanged, so pixels can be compared exactly.
  state->setLit(false);
  state->emissive = {1, 1, 1, 1};
  m->setState(state);
  return m;
}

class FSMeshFXTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    // Tests save different scenes under the same name. Without clearing the cache, begin() could
    // get the scene of an earlier test.
    eResourceStorage::instance().clearAll();
    eScene::setCurrent(world.get());
    // The fixture's own reference keeps the effect alive through end() until TearDown gives it
    // back.
    effect->ref();
    effect->sceneName = SCENE_NAME;
  }
  void TearDown() override {
    if (effect->isBegun()) effect->end();
    effect->unref();
    eResourceStorage::instance().clearAll();
    eScene::setCurrent(nullptr);
    releaseFSMB();
    portBindFrameBuffer(nullptr);
  }
  // The effect scene: one quad in the 480 x 272 window, over the left half of it when asked, blue behind it.
  void saveEffectScene(eMaterial* material, bool leftHalf) {
    eRefPtr<eScene> scene(new eScene);
    scene->setBackgroundColor(0, 0, 1);
    auto* place = new eTransform("place", scene.get());
    const float w = leftHalf ? eFSMeshFX::SCREEN_WIDTH / 2 : eFSMeshFX::SCREEN_WIDTH;
    // The plane takes half sizes around its centre. For the left half w is 240, so a plane at x =
    // 120 with half width 120 covers 0 to 240.
    place->setPosition({w / 2, eFSMeshFX::SCREEN_HEIGHT / 2, 0});
    new egeo::Plane("screen", place, material, w / 2, eFSMeshFX::SCREEN_HEIGHT / 2, false, 1,
                    egeo::Plane::FACING_Z);
    // The tests expect world to be the current scene after begin(), so it has to be current
    // beforehand.
    eScene::setCurrent(world.get());
    const std::string file = std::string(SCENE_NAME) + ".ar";
    files.write(file, "");
    saveArchive(file.c_str(), scene.get(), Archive::SCENE_VERSION);
  }
  void begin() { effect->begin(owner, nullptr); }
  int send(const char* name) {
    eMsg msg(name);
    return effect->receiveMsg(&msg);
  }
  // A frame whose upper half is red and lower half green, with the effects, copied to the window.
  void frame() {
    makePBufferCurrent();
    glViewport(0, 0, PORT_GL_TEST_WINDOW_SIZE, PORT_GL_TEST_WINDOW_SIZE);
    // The whole buffer is cleared to green, then the scissor limits a red clear to the upper half,
    // as GL counts rows from the bottom. The scissor must be off again before the effects are
    // drawn, or they would be cut to that half.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, HALF, PORT_GL_TEST_WINDOW_SIZE, HALF);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    drawFullScreenEffects();
    // The window must be current again before the caller reads pixels, as the effects were drawn
    // with the off-screen buffer current.
    returnToWindowContext();
    glFinish();
  }

  TestFiles files;
  eRefPtr<eScene> world{new eScene};
  // Members are initialised in the order of declaration, so world has to stand above owner, which
  // is attached to it.
  Actor* owner = new Actor("tv", world.get());
  eFSMeshFX* effect = new eFSMeshFX;
  eRefPtr<eDrawContext> ctx = new eDrawContext;
};
}  // namespace

TEST_F(FSMeshFXTest, BeginMovesTheEffectSceneUnderAFixedOverlayAndGivesItsMeshAPlaceholderImage) {
  eRefPtr<eMaterial> material = unlitMaterial();
  saveEffectScene(material.get(), false);
  begin();
  EXPECT_EQ(eScene::current(), world.get());
  eScene* scene = effect->effectScene();
  ASSERT_NE(scene, nullptr);
  // The scene's name joins the owner's name "tv" and the sceneName.
  EXPECT_STREQ(scene->name().c_str(), "eFSMeshFX: tv.fx/screen");
  ASSERT_EQ(scene->childCount(), 1);
  ASSERT_TRUE(scene->child(0)->isKindOf<eOrtho2D>());
  auto* overlay = static_cast<eOrtho2D*>(scene->child(0));
  EXPECT_FALSE(overlay->fitsToScreen());
  EXPECT_EQ(overlay->right(), 480);
  EXPECT_EQ(overlay->top(), 272);
  EXPECT_EQ(overlay->bottom(), 0);
  ASSERT_EQ(overlay->childCount(), 1);
  // The former child of the scene now hangs below the overlay, which has become the scene's only
  // child.
  EXPECT_STREQ(overlay->child(0)->name().c_str(), "place");

  eMaterial* used = effect->effectMaterial();
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used, static_cast<eTriMesh*>(scene->findByType(eTriMesh::staticTypeInfo()))->material());
  EXPECT_TRUE(used->isTwoSided());
  const eBitmap* placeholder = used->layer(0)->bitmap();
  EXPECT_EQ(placeholder->width(), 8);
  EXPECT_EQ(placeholder->height(), 8);
  EXPECT_EQ(placeholder->format(), eBitmap::RGBX8);
  EXPECT_FALSE(effect->isClearAllowed());
  EXPECT_EQ(effect->clearColour()[2], 1);
}

TEST_F(FSMeshFXTest, AnEffectSceneWithoutAUsableMeshIsAGadgetError) {
  struct Case {
    const char* expected;
    // A function rather than a finished node, so that each pass of the loop builds its node and
    // hands it to a fresh scene.
    std::function<eNode*()> make;
  };
  const Case cases[] = {
      {"no eTriMesh found.", [] { return new eTransform("empty", nullptr); }},
      {"eTriMesh found, but has no material.",
       [] { return new egeo::Plane("bare", nullptr, nullptr, 1, 1, false, 1, egeo::Plane::FACING_Z); }},
      {"no textures in material.",
       [] { return new egeo::Plane("untextured", nullptr, new eMaterial, 1, 1, false, 1, egeo::Plane::FACING_Z); }},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same archive, so the copy loaded for the case before must be
    // forgotten first.
    eResourceStorage::instance().clearAll();
    eRefPtr<eScene> scene(new eScene);
    scene->attachChild(c.make());
    eScene::setCurrent(world.get());
    files.write("fx/screen.ar", "");
    saveArchive("fx/screen.ar", scene.get(), Archive::SCENE_VERSION);
    EXPECT_EQ(gadgetErrorText(fatalMessageOf([&] { begin(); })), c.expected);
    // A failed begin() must put the current scene back too, not only a successful one.
    EXPECT_EQ(eScene::current(), world.get()) << c.expected;
  }
  eResourceStorage::instance().clearAll();
  // The archive is readable, but its root is a transform where a scene is required.
  eRefPtr<eTransform> notAScene(new eTransform("root", nullptr));
  saveArchive("fx/screen.ar", notAScene.get(), Archive::SCENE_VERSION);
  const std::string message = fatalMessageOf([&] { begin(); });
  EXPECT_NE(message.find("fx/screen.ar: holds no scene."), std::string::npos) << message;
  EXPECT_EQ(eScene::current(), world.get());
}

TEST_F(FSMeshFXTest, ShowAndHideSetTheRenderersMeshEffectAndEndingOrDeletingItClearsIt) {
  saveEffectScene(unlitMaterial().get(), false);
  begin();
  EXPECT_EQ(send("showEffect"), 1);
  EXPECT_EQ(currentFSMeshFX(), effect);
  EXPECT_EQ(send("hideEffect"), 1);
  EXPECT_EQ(currentFSMeshFX(), nullptr);
  send("showEffect");
  effect->restart();
  EXPECT_EQ(currentFSMeshFX(), nullptr);
  send("showEffect");
  effect->end();
  EXPECT_EQ(currentFSMeshFX(), nullptr);

  auto* other = new eFSMeshFX;
  other->ref();
  eMsg show("showEffect");
  other->receiveMsg(&show);
  EXPECT_EQ(currentFSMeshFX(), other);
  // This drops the last reference. The effect was shown without begin() or end(), so its deletion
  // alone has to clear the renderer's pointer.
  other->unref();
  EXPECT_EQ(currentFSMeshFX(), nullptr);
}

TEST_F(FSMeshFXTest, TheMeshShowsTheFrameImageUpsideDownAndTheClearLeavesTheBackgroundBesideIt) {
  initFSMB(true);
  ASSERT_NE(currentPBuffer(), nullptr);
  saveEffectScene(unlitMaterial().get(), false);
  begin();
  send("showEffect");
  frame();
  // Here y counts from the top of the window. The frame's upper half was red, so green at the top
  // means the image is flipped.
  EXPECT_EQ(pixelAt(HALF, HALF / 2), GREEN) << "the top of the screen shows the bottom of the frame";
  EXPECT_EQ(pixelAt(HALF, HALF + HALF / 2), RED);
  effect->end();
  EXPECT_EQ(currentFSMeshFX(), nullptr);

  eResourceStorage::instance().clearAll();
  saveEffectScene(unlitMaterial().get(), true);
  // Set before begin(), together with a mesh that leaves the right half of the screen uncovered.
  effect->clearAllowed = true;
  begin();
  send("showEffect");
  frame();
  EXPECT_EQ(pixelAt(HALF / 2, HALF / 2), GREEN);
  EXPECT_EQ(pixelAt(HALF / 2, HALF + HALF / 2), RED);
  // Without the clear, the red and green frame would still be visible beside the mesh; blue is the
  // background of the effect scene.
  EXPECT_EQ(pixelAt(HALF + HALF / 2, HALF / 2), BLUE);
  EXPECT_EQ(pixelAt(HALF + HALF / 2, HALF + HALF / 2), BLUE);
}
