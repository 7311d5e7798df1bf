/*
 * Checks a gadget that grows a forest from a model file and a tree count. Its begin loads the
 * model, places and prints the trees and hangs the forest in the current scene; update then sets
 * the forest's lights. The tests read the printed text as well as the forest itself. The model
 * file, the current scene and the random state must therefore be ready before begin runs, which is
 * the fixture's work.
 */
#include <cmath>
#include <numbers>
#include <string>

#include "InstancesTestUtil.h"
#include "core/io/Paths.h"
#include "core/math/Random.h"
#include "engine/anim/Animate.h"
#include "engine/gadgets/ForestHelper.h"
#include "engine/geometry/Forest.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/Material.h"
#include "engine/scene/Trash.h"

namespace {

class ForestHelperTest : public InstancesTest {
 protected:
  void SetUp() override {
    InstancesTest::SetUp();
    eRefPtr<eScene> palm(new eScene);
    eRefPtr<eMaterial> material(new eMaterial);
    eRefPtr<eGeoSet> quad = createQuadGeoSet(4, 4, {0, 0, 0, 0}, false);
    eRefPtr<eTriMesh> trunk = createTriMeshNode(material.get(), "trunk", quad.get());
    // The trunk's own vertices reach 30 up: the height of the model's geometry.
    for (int32_t v = 0; v < quad->vertexCount(); v += 2) quad->positions()->set(v, {0, 0, 30, 0});
    palm->attachChild(trunk.get());
    // The helper is given the bare name palm.ar and looks for it in the objects folder of the
    // build directory, so the model is saved there.
    saveScene((getBuildDirectory() + "objects/palm.ar").c_str(), palm.get());
    scene = new eScene;
    eScene::setCurrent(scene.get());
    // A fixed start gives the same placements on every run.
    randomState = 0;
  }
  void TearDown() override {
    scene = nullptr;
    InstancesTest::TearDown();
  }
  // The mesh and the count have to be set before begin, which uses them. The output is captured
  // around begin alone, as that is where the trees are printed.
  std::string grow(eForestHelper& helper, int n) {
    helper.setMesh("palm.ar");
    helper.setTreeCount(n);
    testing::internal::CaptureStdout();
    helper.begin(nullptr, nullptr);
    return testing::internal::GetCapturedStdout();
  }
  static size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  eRefPtr<eScene> scene;
};

TEST_F(ForestHelperTest, ALoneTreeStandsAtItsPlaceAndTheForestJoinsTheScene) {
  eRefPtr<eForestHelper> helper(new eForestHelper);
  const std::string out = grow(*helper, 1);
  EXPECT_NE(out.find("sizeof(eForestTree) = 64\n"), std::string::npos) << out;
  EXPECT_NE(out.find("tree at (0, -100, 0)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("atan2f( 0.f, 0.f ) = 0\n"), std::string::npos) << out;
  ASSERT_NE(helper->forest(), nullptr);
  EXPECT_EQ(helper->forest()->parent(), scene.get());
  EXPECT_FLOAT_EQ(helper->forest()->height(), 30);
  ASSERT_NE(helper->forest()->collisionNode(), nullptr);

  eAnimate anim;
  helper->update(&anim);
  // The first light stands at a third of a turn, so its direction is about (-0.5, 0.87, 0.5). The
  // level part has length 1 and the height is added to it, so the whole is not a unit vector.
  const float a = 2 * std::numbers::pi_v<float> / 3;
  const eBendLighting& lighting = helper->forest()->bendLighting();
  EXPECT_FLOAT_EQ(lighting.directions[0][0], std::cos(a));
  EXPECT_FLOAT_EQ(lighting.directions[0][1], std::sin(a));
  EXPECT_FLOAT_EQ(lighting.directions[0][2], 0.5f);
  EXPECT_FLOAT_EQ(lighting.colours[2][2], 1);
  EXPECT_FLOAT_EQ(lighting.colours[2][0], 0);
  EXPECT_EQ(theTrash.frameShapeCount(), 0) << "no lines while debug shapes are off";

  // With debug shapes on, each light adds its line.
  theTrash.enableCategory(0);
  // Lines are added during update, so it has to run again after the category is switched on.
  helper->update(&anim);
  EXPECT_EQ(theTrash.frameShapeCount(), 3);
  // The category switch is global and would otherwise stay on for the tests that follow.
  theTrash.disableAllCategories();
  theTrash.endFrame();
}

TEST_F(ForestHelperTest, RandomTreesKeepApartAndTheirCountIsLimited) {
  eRefPtr<eForestHelper> helper(new eForestHelper);
  const std::string out = grow(*helper, 120);
  // Of the 120 trees asked for only 100 are placed and printed, though the forest keeps all 120.
  EXPECT_EQ(countOf(out, "tree at ("), 100u);
  eForest* forest = helper->forest();
  ASSERT_EQ(forest->treeCount(), 120);
  int close = 0;
  for (int i = 0; i < 100; ++i) {
    const eForestTree& t = forest->getTree(i);
    EXPECT_GE(t.scale, 0.5f);
    EXPECT_LT(t.scale, 1.0f);
    EXPECT_GE(t.position.x, -800);
    EXPECT_LT(t.position.x, 1000);
    for (int j = 0; j < i; ++j) {
      const eForestTree& o = forest->getTree(j);
      const float d = std::hypot(t.position.x - o.position.x, t.position.y - o.position.y);
      // The model is 30 high, and two trees must stand at least the sum of their scaled heights
      // apart: scales of 0.5 and 0.7 need a distance of 36.
      if ((t.scale + o.scale) * 30 > d) ++close;
    }
  }
  EXPECT_EQ(close, 0);
  // Tree 110 is past the placed ones and keeps a scale of 1, which a placed tree stays below.
  EXPECT_FLOAT_EQ(forest->getTree(110).scale, 1);

  eRefPtr<eForestHelper> none(new eForestHelper);
  none->setTreeCount(-1);
  none->begin(nullptr, nullptr);
  EXPECT_EQ(none->forest(), nullptr);
  none->restart();
  // A count of -1 grew nothing, but restart finds the forest that the first helper left in the
  // scene.
  EXPECT_EQ(none->forest(), forest);
}

}  // namespace
