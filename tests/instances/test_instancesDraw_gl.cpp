/*
 * Draws billboards, mesh instances and forests into a GL window and checks pixels together with
 * the state each draw leaves behind. The fixture builds a current scene and a draw context whose
 * pass filter, time and frame number the tests set by hand. Billboard targets have to be begun and
 * built before instances are recorded through the context's matrix stack, and a pass then draws
 * them. The mesh and forest tests use small helper classes that count modifier runs or note where
 * a model was drawn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/TestFiles.h"
#include "core/io/Archive.h"
#include "engine/gadgets/MeshInstance.h"
#include "engine/geometry/AnimBillboard.h"
#include "engine/geometry/Forest.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Modifier.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/ImageFiles.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "render/RenderTestUtil.h"

namespace {

constexpr int SIZE = PORT_GL_TEST_WINDOW_SIZE;
// The lowest byte is red and the highest is alpha, so 0xFF0000FF is opaque red and 0xFFFF0000
// opaque blue.
constexpr uint32_t RED = 0xFF0000FFu;
constexpr uint32_t GREEN = 0xFF00FF00u;
constexpr uint32_t BLUE = 0xFFFF0000u;

class InstancesDrawTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    eResourceStorage::instance().clearAll();
    scene = new eScene;
    eScene::setCurrent(scene.get());
    glMatrixMode(GL_PROJECTION);
    // One unit equals one pixel, with the origin at the lower left, so a position such as (40, 40)
    // can be checked directly as a pixel. Depths from -10 to 10 are visible, which covers the z
    // values the tests use.
    glOrtho(0, SIZE, 0, SIZE, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    context = std::make_unique<eDrawContext>();
    context->cullState = eObserver::VF_INSIDE;
  }
  void TearDown() override {
    // The billboards are shut down while the context and scene still exist, and the scene stops
    // being current before the fixture drops its reference to it.
    animBillboardsShutdown();
    context.reset();
    eScene::setCurrent(nullptr);
    scene = nullptr;
    eResourceStorage::instance().clearAll();
  }

  void writeImage(const char* relative, uint32_t colour) {
    files.write(relative, "");
    // One colour fills the whole bitmap, so the pixel checks don't depend on which texel is
    // sampled.
    eBitmap bitmap(4, 4, eBitmap::RGBA8);
    bitmap.clear(colour);
    bmpSave(relative, bitmap);
  }
  // A target of one image list with its proxy begun; the quad is 20 pixels on each side.
  eRefPtr<eAnimBillboardTarget> addTarget(const char* list, uint8_t sorted) {
    eRefPtr<eAnimBillboardTarget> target(new eAnimBillboardTarget);
    target->name = list;
    // With 0 the target draws in pass D1; with 1 it waits for pass D2 and is ordered by depth.
    target->sorted = sorted;
    target->halfWidth = 10;
    target->halfHeight = 10;
    eAnimBillboardProxy* proxy = new eAnimBillboardProxy(target.get());
    scene->attachChild(proxy);
    proxy->begin();
    return target;
  }
  void recordAt(eAnimBillboardTarget* target, float x, float y, float z) {
    eMatrix4 m = eMatrix4::identity();
    // Elements 12 to 14 hold the translation. The instance takes its place from the matrix stack
    // of the context, so the matrix must be loaded before addInstance.
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    context->matrixStack.load(m, 1);
    target->addInstance(*context);
  }
  void drawPass(uint32_t pass) {
    context->passFilter = pass;
    animBillboardsDraw(*context);
  }

  TestFiles files;
  eRefPtr<eScene> scene;
  std::unique_ptr<eDrawContext> context;
};

TEST_F(InstancesDrawTest, OpaqueTargetsDrawInTheFirstPassBlendedOnesInTheSecondBackToFront) {
  writeImage("red.bmp", RED);
  writeImage("green.bmp", GREEN);
  writeImage("blue.bmp", BLUE);
  files.write("fire.ifl", "red.bmp\ngreen.bmp\n");
  files.write("glow.ifl", "blue.bmp\n");
  eRefPtr<eAnimBillboardTarget> fire = addTarget("fire.ifl", 0);
  eRefPtr<eAnimBillboardTarget> glow = addTarget("glow.ifl", 1);
  // Uses the same image list as the first target but sorted, so one list serves both an opaque and
  // a blended target.
  eRefPtr<eAnimBillboardTarget> blend = addTarget("fire.ifl", 1);
  animBillboardsBuild();
  ASSERT_EQ(fire->images().frameCount(), 2);

  // Time 3.5 falls on the second of the two frames, so the pixel checked below is green and not
  // the red of the first frame.
  context->currentTime = 3.5f;
  recordAt(fire.get(), 40, 40, 0);
  recordAt(glow.get(), 120, 120, -1);
  drawPass(eNode::DRAW_PASS_D1);
  // GL counts y from the bottom and the picture rows run from the top, hence SIZE - 1 - y.
  EXPECT_EQ(pixelAt(40, SIZE - 1 - 40), (Rgba{0, 255, 0, 255}));
  // The sorted target is still white background here and keeps its one instance, while the opaque
  // target has been emptied by its draw.
  EXPECT_EQ(pixelAt(120, SIZE - 1 - 120), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(fire->count(), 0);
  EXPECT_EQ(glow->count(), 1);

  drawPass(eNode::DRAW_PASS_D2);
  EXPECT_EQ(pixelAt(120, SIZE - 1 - 120), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(glow->count(), 0);

  // Recorded at depths -1, -8, -3 and expected as -8, -3, -1: the farthest comes first so that
  // nearer quads blend over it. The slots are read after the pass because drawing is what sorts
  // them.
  recordAt(blend.get(), 60, 60, -1);
  recordAt(blend.get(), 60, 60, -8);
  recordAt(blend.get(), 60, 60, -3);
  drawPass(eNode::DRAW_PASS_D2);
  EXPECT_FLOAT_EQ(blend->instance(0).z, -8);
  EXPECT_FLOAT_EQ(blend->instance(1).z, -3);
  EXPECT_FLOAT_EQ(blend->instance(2).z, -1);
}

// Counts its applications and lifts every vertex by one unit each time.
class Lift : public eModifier {
 public:
  void apply(eGeoSet* set, eDrawContext&) override {
    ++applied;
    e3fXArray* p = set->positions();
    // The positions are changed in place, so the lift shows in any geometry set that shares this
    // array.
    for (int i = 0; i < p->count(); ++i) (*p)[i].z += 1;
  }
  int applied = 0;
};

TEST_F(InstancesDrawTest, EachFrameUpdatesAndModifiesANameOnceAndFreezingStopsOnlyTheScene) {
  eRefPtr<eScene> flag(new eScene);
  eRefPtr<eMaterial> material = plainMaterial(RED);
  // Two-sided, so the centre pixel is painted whichever way the quad faces.
  material->setTwoSided(true);
  eRefPtr<eGeoSet> quad = createQuadGeoSet(SIZE, SIZE, {0, 0, 0, 0}, true);
  flag->attachChild(createTriMeshNode(material.get(), "cloth", quad.get()).get());
  files.write("build/actors/flag.ar", "");
  saveArchive("build/actors/flag.ar", flag.get(), Archive::SCENE_VERSION);
  // A second scene has been built and saved since SetUp; the check after updateAndBuild needs the
  // fixture's scene to be the current one.
  eScene::setCurrent(scene.get());

  eMeshInstanceMgr mgr;
  eRefPtr<eGroup> a(new eGroup("a", nullptr));
  eRefPtr<eGroup> b(new eGroup("b", nullptr));
  mgr.attach(a.get(), "flag");
  mgr.attach(b.get(), "flag");
  mgr.beginInstances();
  eMeshInstanceMgr::Record& record = mgr.record(0);
  eRefPtr<Lift> lift(new Lift);
  // The modifier sits on the record's source mesh, not on the nodes below a and b. One application
  // per update therefore proves that the work is done per name, not per attached group.
  record.meshes[0]->setModifier(lift.get());
  // The record's root has to advance by this delta: its outer time goes from start to start + 2.
  scene->anim().setLastDelta(2);

  const float start = record.root->anim().outerTime();
  mgr.updateAndBuild(*context);
  EXPECT_EQ(lift->applied, 1);
  EXPECT_FLOAT_EQ((*record.geoSets[0]->positions())[0].z, 1);
  EXPECT_EQ(eScene::current(), scene.get());

  auto* made = static_cast<eTriMesh*>(a->child(0));
  context->passFilter = eNode::DRAW_PASS_D1;
  made->innerDraw(*context);
  EXPECT_EQ(pixelAt(SIZE / 2, SIZE / 2), (Rgba{255, 0, 0, 255}));
  // The lists built by an update are deleted before the next update builds new ones.
  mgr.deleteDisplayLists();

  const float afterOne = record.root->anim().outerTime();
  // The hook is static, so it is set back to null right after the call and can't freeze later
  // tests. While it returns true the modifier still runs, taking the count to 2, but the root's
  // time stays put.
  eMeshInstanceMgr::isGameFrozen = [] { return true; };
  mgr.updateAndBuild(*context);
  eMeshInstanceMgr::isGameFrozen = nullptr;
  mgr.deleteDisplayLists();
  EXPECT_EQ(lift->applied, 2);
  EXPECT_FLOAT_EQ(record.root->anim().outerTime(), afterOne);
  EXPECT_FLOAT_EQ(afterOne, start + 2);
  mgr.clear();
}

// Records the translation of the matrix stack it is drawn under.
class Probe : public eNode {
 public:
  Probe() : eNode("probe", nullptr) { setDrawPassFlags(DRAW_PASS_D1); }
  // Element 12 is the x translation, so a tree at x = 10 adds 10 to the list.
  void innerDraw(eDrawContext& ctx) override { drawnAtX.push_back(ctx.matrixStack.top().matrix.m[12]); }
  void computeBound() override { setBoundSphere({{0, 0, 0}, 1}); }
  std::vector<float> drawnAtX;
};

TEST_F(InstancesDrawTest, ForestsDrawTheModelPerTreeAndSnapToTheWindAfterSkippedFrames) {
  eRefPtr<eForest> forest(new eForest);
  scene->attachChild(forest.get());
  context->passFilter = eNode::DRAW_PASS_D1;
  forest->setNumTrees(2);
  // Two trees but no model yet: this draw has nothing to show and must simply get through.
  forest->innerDraw(*context);

  auto* probe = new Probe;
  forest->attachChild(probe);
  forest->getTree(0).position = {10, 0, 0};
  forest->getTree(1).position = {30, 0, 0};
  forest->setHeight(5);
  forest->restart(&scene->anim());
  scene->anim().setLastDelta(1);
  scene->anim().setOuterTime(20);
  // The push comes from x = 31, one unit to the right of tree 1 at x = 30, so that tree's x
  // velocity must end up below the one of tree 0, which is not pushed. The clock then moves on by
  // half a unit before the draw.
  forest->pushTree(1, {31, 0, 1});
  scene->anim().setOuterTime(20.5f);

  const float phi = 3.14159265f / 2;
  context->currentTime = 50 * phi;
  context->frameNumber = 1;
  forest->innerDraw(*context);
  EXPECT_EQ(probe->drawnAtX, (std::vector<float>{10, 30}));
  EXPECT_NE(forest->getTree(0).bendTheta, 0);
  EXPECT_LT(forest->getTree(0).bendTheta, 0.06f);
  EXPECT_LT(forest->getTree(1)._velX, forest->getTree(0)._velX);

  // The frame number jumps from 1 to 40. After such a gap the old bend is dropped: the tree is
  // reset to the present wind and then stepped once. The expected tree repeats these two calls
  // with the scene's delta of 1.
  context->frameNumber = 40;
  forest->innerDraw(*context);
  eForestTree expected;
  eForest::resetBend(expected, {0, eForest::windStrength(context->currentTime), 0});
  eForest::stepBend(expected, {0, eForest::windStrength(context->currentTime), 0}, 1, std::exp(-0.1f));
  EXPECT_FLOAT_EQ(forest->getTree(0).bendTheta, expected.bendTheta);
  EXPECT_FLOAT_EQ(forest->getTree(0).bendYaw, expected.bendYaw);
}

}  // namespace
