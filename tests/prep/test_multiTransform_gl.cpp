/*
 * Draws small scenes into a test window with OpenGL and checks them by reading back single pixels
 * or by counting draws in probe nodes. The window is cut into four columns, and SetUp builds a
 * multi-transform whose child quad fills exactly one of them, so an instance's index shows up as a
 * column on screen. The tests call innerDraw directly with a hand-made draw context instead of
 * running a traversal. Several of them change global switches, which have to be put back before
 * the next test runs.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "core/FatalMessage.h"
#include "engine/geometry/GeoGL.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/input/FrameState.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/LightControl.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/WorldSpaceGroup.h"
#include "engine/scene/drawState.h"
#include "engine/scene/splitScreenView.h"
#include "port/gl/TestContext.h"

namespace {
constexpr int SIZE = PORT_GL_TEST_WINDOW_SIZE;
// Far plane of the projection. placeInstances puts quads at z = -depth, so the depths used by the
// tests must stay below this or the quad is clipped away.
constexpr float FAR_DEPTH = 4000;
constexpr float COLUMN = SIZE / 4.0f;
// Red is the lowest byte of a tag: 0x0000FF is read back from the window as 255, 0, 0.
constexpr uint32_t RED_TAG = 0x0000FF;
using Rgb = std::array<int, 3>;

class MultiTransformDrawTest : public testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is. TearDown
    // therefore may touch globals only, because context and multi are null in that case.
    if (!portGlTestContext()) GTEST_SKIP() << "no X display";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with the origin at the lower left, so the COLUMN sizes given to quads
    // are also the positions glReadPixels uses.
    glOrtho(0, SIZE, 0, SIZE, -1, FAR_DEPTH);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    context = std::make_unique<eDrawContext>();
    context->lightingOn = false;
    context->cullState = eObserver::VF_INSIDE;

    eRefPtr<eBitmap> white = new eBitmap(2, 2, eBitmap::RGBA8);
    white->clear(0xFFFFFFFFu);
    white->setNoMipmaps(true);
    eRefPtr<eMaterial> material = new eMaterial(white.get());
    material->layer(0)->setFlags(eTexture::NO_MIPMAPS);
    material->setTwoSided(true);
    // Blending mixes an instance's alpha with the black background, which turns the fade into a
    // pixel value that can be measured.
    material->setBlend(true);
    multi = new eMultiTransform();
    eRefPtr<eTriMesh> quad =
        createTriMeshNode(material.get(), "quad", createQuadGeoSet(COLUMN, SIZE, {0, 0, 0, 0}, false).get());
    multi->attachChild(quad.get());
  }
  void TearDown() override {
    // Both switches are globals that outlive the fixture. Restoring them here also covers a test
    // that leaves its body early.
    eMultiTransform::noInstancing = false;
    renderFeatureMask = 0x7F;
  }

  // One red instance per depth, each in its own column from the left.
  void placeInstances(std::initializer_list<float> depths) {
    multi->setInstanceCount(int(depths.size()));
    int i = 0;
    for (float depth : depths) {
      eMatrix4 m = eMatrix4::identity();
      m.at(3, 0) = COLUMN * float(i);
      m.at(3, 2) = -depth;
      multi->setMatrix(i, m);
      // The tag has to follow setMatrix, because the matrix is stored together with its own tag
      // and would overwrite one set before it.
      multi->setInstanceTag(i, RED_TAG);
      ++i;
    }
    multi->rebuild();
  }
  static Rgb columnPixel(int column) {
    uint8_t p[4];
    // Samples the middle of the column, half a column away from its edges, so rounding at a quad's
    // border cannot change the result: column 1 is read at x = 1.5 * COLUMN. One RGBA pixel of
    // unsigned bytes fills the four bytes of p exactly.
    glReadPixels(int(COLUMN * (float(column) + 0.5f)), SIZE / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }

  std::unique_ptr<eDrawContext> context;
  eRefPtr<eMultiTransform> multi;
};

TEST_F(MultiTransformDrawTest, InstancesFadeOutBeyondTheFadeDistance) {
  multi->setFadeDistance(1000);
  // Alpha falls from 1 to 0 over the 512 units behind the fade distance. Depth 999 is still
  // opaque, 1256 gives 1 - 256/512 = 0.5 and a red of about 128, 1384 gives 0.25 and about 64, and
  // 1512 gives 0. The depths are not in order, so a column follows the instance index and not the
  // distance.
  placeInstances({999, 1256, 1512, 1384});
  multi->innerDraw(*context);
  EXPECT_EQ(columnPixel(0), (Rgb{255, 0, 0}));
  Rgb half = columnPixel(1);
  EXPECT_NEAR(half[0], 128, 2);
  EXPECT_EQ(half[1], 0);
  EXPECT_EQ(columnPixel(2), (Rgb{0, 0, 0}));
  EXPECT_NEAR(columnPixel(3)[0], 64, 2);
  // Each instance keeps its colour tag after the draw.
  for (int i = 0; i < multi->instanceCount(); ++i) EXPECT_EQ(eMultiTransform::instanceTag(multi->instance(i)), RED_TAG);
}

TEST_F(MultiTransformDrawTest, WithoutAFadeDistanceEveryInstanceIsOpaque) {
  placeInstances({10, 1256, 3000});
  multi->innerDraw(*context);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(columnPixel(c), (Rgb{255, 0, 0})) << c;
}

TEST_F(MultiTransformDrawTest, ChildrenSeeTheMatrixOfTheInstanceTheyAreDrawnFor) {
  struct Recorder : eNode {
    // The translation in x identifies the instance. The value -1 cannot be a column position, so
    // it marks a draw made without an active matrix.
    void outerDraw(eDrawContext&) override { columns.push_back(activeInstanceMatrix ? activeInstanceMatrix->at(3, 0) : -1); }
    std::vector<float> columns;
  };
  // Kept as a raw pointer because the child list of multi holds the node, and multi lives until
  // the fixture is destroyed.
  auto* recorder = new Recorder;
  multi->attachChild(recorder);
  placeInstances({10, 20, 30});
  multi->innerDraw(*context);
  EXPECT_EQ(recorder->columns, (std::vector<float>{0, COLUMN, 2 * COLUMN}));
  EXPECT_EQ(activeInstanceMatrix, nullptr) << "none once the instances are drawn";
}

TEST_F(MultiTransformDrawTest, TheOptionAndTheRenderFeatureBitSwitchInstancingOff) {
  placeInstances({10});
  // The window is not cleared between the three draws, so the two that must leave it black have to
  // come before the one that paints column 0.
  eMultiTransform::noInstancing = true;
  multi->innerDraw(*context);
  EXPECT_EQ(columnPixel(0), (Rgb{0, 0, 0}));
  eMultiTransform::noInstancing = false;
  renderFeatureMask &= ~eMultiTransform::RENDER_FEATURE_MULTI_TRANSFORMS;
  multi->innerDraw(*context);
  EXPECT_EQ(columnPixel(0), (Rgb{0, 0, 0}));
  renderFeatureMask = 0x7F;
  multi->innerDraw(*context);
  EXPECT_EQ(columnPixel(0), (Rgb{255, 0, 0}));
}
}  // namespace

namespace {
// Records how often it was drawn and the light control's added red while drawn.
class Probe : public eNode {
 public:
  void outerDraw(eDrawContext&) override {
    ++drawn;
    redWhileDrawn = lightAddColor[0];
  }
  int drawn = 0;
  // Starts at -1 so that a child drawn with no added light, which records 0, differs from one that
  // was not drawn.
  float redWhileDrawn = -1;
};

TEST_F(MultiTransformDrawTest, AViewSwitchShowsOneChildPerView) {
  struct Case {
    int32_t multiplayer, view, drawnView, passFilter;
    int drawnChild;  // -1: none
  };
  // Child 0 belongs to the switch's own view and child 1 to the other views. Outside multiplayer
  // child 0 is taken although views 1 and 0 differ. In multiplayer the two are compared: 1 and 1
  // give child 0, 1 and 0 give child 1. The last row would also choose child 1, but the pass
  // filter suppresses the draw.
  const Case cases[] = {
      {0, 1, 0, 0, 0},
      {1, 1, 1, 0, 0},
      {1, 1, 0, 0, 1},
      {1, 0, 1, int32_t(eNode::DRAW_PASS_D3), -1},
  };
  for (const Case& c : cases) {
    eRefPtr<eViewSwitch> sw = new eViewSwitch();
    eRefPtr<Probe> own = new Probe();
    eRefPtr<Probe> others = new Probe();
    sw->attachChild(own.get());
    sw->attachChild(others.get());
    sw->set(c.view);
    multiplayerGameFlag = c.multiplayer;
    splitScreenViewIndex = c.drawnView;
    context->passFilter = uint32_t(c.passFilter);
    sw->innerDraw(*context);
    EXPECT_EQ(own->drawn, c.drawnChild == 0 ? 1 : 0) << c.multiplayer << c.view << c.drawnView;
    EXPECT_EQ(others->drawn, c.drawnChild == 1 ? 1 : 0) << c.multiplayer << c.view << c.drawnView;
  }
  // These globals and the filter are put back by hand, since TearDown does not cover them.
  multiplayerGameFlag = 0;
  splitScreenViewIndex = -1;
  context->passFilter = 0;
  // No child to choose: nothing is drawn and nothing is read outside the child list.
  eRefPtr<eViewSwitch> lonely = new eViewSwitch();
  multiplayerGameFlag = 1;
  lonely->innerDraw(*context);
  multiplayerGameFlag = 0;
}

TEST_F(MultiTransformDrawTest, AGlobalLightControlDrawsWithoutTheAddedLight) {
  // Three non-zero values are set so that both halves of the contract can be seen: the child must
  // find the added red at 0 while it is drawn, and all three values must be back afterwards.
  lightAddColor[0] = 0.25f;
  lightAddColorBytes[0] = 64;
  nightFogFactor = 0.5f;
  eRefPtr<eGlobalLightCtrl> ctrl = new eGlobalLightCtrl();
  eRefPtr<Probe> child = new Probe();
  ctrl->attachChild(child.get());
  ctrl->innerDraw(*context);
  EXPECT_EQ(child->drawn, 1);
  EXPECT_EQ(child->redWhileDrawn, 0);
  EXPECT_EQ(lightAddColor[0], 0.25f);
  EXPECT_EQ(lightAddColorBytes[0], 64);
  EXPECT_EQ(nightFogFactor, 0.5f);
  resetLightControlValues();
}

TEST_F(MultiTransformDrawTest, WorldSpaceGroupsQueueAndTheControllersDrawTheirLists) {
  eRefPtr<eBitmap> white = new eBitmap(2, 2, eBitmap::RGBA8);
  white->clear(0xFFFFFFFFu);
  eRefPtr<eMaterial> opaque = new eMaterial(white.get());
  opaque->setTwoSided(true);
  eRefPtr<eMaterial> blended = new eMaterial(white.get());
  blended->setTwoSided(true);
  blended->setBlend(true);
  eRefPtr<eWSGroup> ws = new eWSGroup();
  eRefPtr<eTriMesh> left =
      createTriMeshNode(opaque.get(), "left", createQuadGeoSet(COLUMN, SIZE, {0, 0, 0, 0}, false).get());
  eRefPtr<eTriMesh> right =
      createTriMeshNode(blended.get(), "right", createQuadGeoSet(COLUMN, SIZE, {2 * COLUMN, 0, 0, 0}, false).get());
  // This mesh takes the current GL colour instead of a material colour, so the glColor4f call
  // below is what makes it white.
  left->setNoMaterialColor();
  ws->attachChild(left.get());
  ws->attachChild(right.get());
  // The blended material has to put the mesh into the D2 pass; the list checks below rest on that.
  ASSERT_TRUE(right->hasFlags(eNode::DRAW_PASS_D2));
  eRefPtr<eWSGroupCtrl> first = new eWSGroupCtrl(eNode::DRAW_PASS_D1);
  eRefPtr<eWSGroupCtrl> second = new eWSGroupCtrl(eNode::DRAW_PASS_D2);
  glColor4f(1, 1, 1, 1);

  // Drawing the group only queues it. The D1 controller then paints the opaque left quad and
  // leaves the blended right one in list 1, where the D2 controller finds it. Column 2 therefore
  // stays black until the second controller has run.
  ws->innerDraw(*context);
  first->innerDraw(*context);
  EXPECT_EQ(listedWSMeshes(0), 0);
  ASSERT_EQ(listedWSMeshes(1), 1);
  EXPECT_EQ(listedWSMesh(1, 0), right.get());
  EXPECT_EQ(columnPixel(0), (Rgb{255, 255, 255}));
  EXPECT_EQ(columnPixel(2), (Rgb{0, 0, 0}));
  second->innerDraw(*context);
  EXPECT_EQ(listedWSMeshes(1), 0);
  EXPECT_EQ(columnPixel(2), (Rgb{255, 255, 255}));

  // Column 0 is already white from the first round, so it must be cleared before it can prove that
  // the plain group was drawn.
  glClear(GL_COLOR_BUFFER_BIT);
  setKeyPressCount(eWSGroup::KEY_PLAIN_GROUPS, 1);
  ws->innerDraw(*context);
  first->innerDraw(*context);
  setKeyPressCount(eWSGroup::KEY_PLAIN_GROUPS, 0);
  EXPECT_EQ(listedWSMeshes(1), 0) << "drawn as a plain group, nothing queued";
  EXPECT_EQ(columnPixel(0), (Rgb{255, 255, 255}));

  // Fills the queue to its limit within one frame, so that queuing ws as one more is fatal. The
  // vector keeps the queued groups alive after each loop step.
  std::vector<eRefPtr<eWSGroup>> many;
  for (int i = 0; i < eWSGroup::MAX_QUEUED_GROUPS; ++i) {
    many.push_back(new eWSGroup());
    many.back()->innerDraw(*context);
  }
  EXPECT_EQ(fatalMessageOf([&] { ws->innerDraw(*context); }), "WSGroup buffer overrun.");
  // A frame whose controllers did not run leaves nothing behind for the next one.
  ++context->frameNumber;
  ws->innerDraw(*context);
  first->innerDraw(*context);
  EXPECT_EQ(listedWSMeshes(1), 1);
  ++context->frameNumber;
  second->innerDraw(*context);
  EXPECT_EQ(listedWSMeshes(1), 0);
}
}  // namespace
