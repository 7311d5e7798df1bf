/*
 * Checks a forest that repeats one child model at many trees, each with its own position, scale,
 * rotation and bend. Wind and bending are static functions, tested on single trees without a
 * scene. Pushes, bounds and rebuilding use the fixture's forest inside the current scene, whose
 * clock times the pushes. Rebuilding takes the height from the model's meshes and adds a collision
 * cylinder next to the model.
 */
#include <cmath>
#include <numbers>

#include "InstancesTestUtil.h"
#include "engine/geometry/Forest.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/Material.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// A node with a fixed bound sphere.
class Ball : public eNode {
 public:
  Ball(const ePoint3& centre, float radius) : eNode("ball", nullptr), m_sphere{centre, radius} {}
  // The sphere is passed on as given, so that the forest's bound can be worked out by hand.
  void computeBound() override { setBoundSphere(m_sphere); }

 private:
  eSphere m_sphere;
};

class ForestTest : public InstancesTest {
 protected:
  void SetUp() override {
    InstancesTest::SetUp();
    scene = new eScene;
    eScene::setCurrent(scene.get());
    forest = new eForest;
    scene->attachChild(forest.get());
  }
  void TearDown() override {
    forest = nullptr;
    scene = nullptr;
    InstancesTest::TearDown();
  }
  // A push is stamped with the scene's time, so the tests set that clock themselves.
  void setSceneTime(float t) { scene->anim().setOuterTime(t); }

  eRefPtr<eScene> scene;
  eRefPtr<eForest> forest;
};

TEST(ForestWindTest, TheWindSwaysWithAGustBetweenASixthAndFiveSixthsOfHalfATurn) {
  const struct {
    float phi;
    float wind;
  } cases[] = {
      {0, 0},
      {PI / 2, 0.3f * (0.7f - 0.5f)},
      {PI / 12, 0.3f * 0.7f * std::sin(PI / 12)},
      {3 * PI / 2, -0.3f * 0.7f},
      {2 * PI + PI / 2, 0.3f * (0.7f - 0.5f)},
  };
  // The phase is the time divided by 50. At a quarter turn the sway of 0.7 loses a gust of 0.5,
  // which leaves 0.3 * 0.2 = 0.06. PI / 12 comes before the gust starts and 3 * PI / 2 after it
  // ends, so both give the plain sway; the last case shows that the gust returns with each full
  // turn.
  for (const auto& c : cases) EXPECT_NEAR(eForest::windStrength(50 * c.phi), c.wind, 1e-4f) << c.phi;
}

TEST(ForestWindTest, BendsSwingTowardsTheWindInTheTreesFrame) {
  eForestTree tree;
  tree.rotation.setAxisAngle(0, 0, 1, PI / 2);
  eForest::resetBend(tree, {0, 0.06f, 0});
  EXPECT_NEAR(tree.bendTheta, 0.06f, 1e-6f);
  // The bend is kept in the tree's own frame, which is a quarter turn away from the world's.
  // Rotating it back must give the wind again, 0.06 along y.
  const ePoint3 back = tree.rotation.rotateVector(
      {tree.bendTheta * std::cos(tree.bendYaw), tree.bendTheta * std::sin(tree.bendYaw), 0});
  EXPECT_NEAR(back.x, 0, 1e-6f);
  EXPECT_NEAR(back.y, 0.06f, 1e-6f);

  eForestTree still;
  const float damping = std::exp(-0.1f);
  eForest::stepBend(still, {0.5f, 0, 0}, 1, damping);
  // The velocity gains a tenth of the gap between wind and bend: 0.1 * (0.5 - 0) = 0.05. One time
  // unit at that speed bends the tree by 0.05.
  EXPECT_NEAR(still._velX, 0.05f, 1e-6f);
  EXPECT_NEAR(still.bendTheta, 0.05f, 1e-6f);
  EXPECT_NEAR(still.bendYaw, 0, 1e-6f);
  eForest::stepBend(still, {0.5f, 0, 0}, 1, damping);
  // The gap is now 0.5 - 0.05, which adds 0.045, and the earlier velocity of 0.05 is damped before
  // it is added.
  EXPECT_NEAR(still._velX, 0.045f + 0.05f * damping, 1e-6f);
}

TEST_F(ForestTest, PushesNeedTenTimeUnitsAndAPointWithinTheTreesHeight) {
  forest->setNumTrees(2);
  forest->getTree(1).position = {100, 0, 0};
  forest->setHeight(50);
  setSceneTime(20);
  // Both points miss the tree: -1 lies below its foot, and 50 equals the height, which is no
  // longer part of it.
  forest->pushTree(1, {100, 0, -1});
  forest->pushTree(1, {100, 0, 50});
  EXPECT_EQ(forest->pushedTree(), nullptr);
  forest->pushTree(1, {103, 4, 10});
  ASSERT_EQ(forest->pushedTree(), &forest->getTree(1));
  // The direction runs from the point to the tree, level and of unit length: (100 - 103, 0 - 4) /
  // 5 = (-0.6, -0.8).
  EXPECT_FLOAT_EQ(forest->pushDirection()[0], -0.6f);
  EXPECT_FLOAT_EQ(forest->pushDirection()[1], -0.8f);
  EXPECT_FLOAT_EQ(forest->lastPushTime(), 20);
  setSceneTime(30);
  // Exactly ten units after the push at 20 is still too early, so the earlier tree stays. At 30.5
  // the push is taken.
  forest->pushTree(0, {3, 4, 10});
  EXPECT_EQ(forest->pushedTree(), &forest->getTree(1));
  setSceneTime(30.5f);
  forest->pushTree(0, {3, 4, 10});
  EXPECT_EQ(forest->pushedTree(), &forest->getTree(0));

  forest->restart(&scene->anim());
  EXPECT_EQ(forest->pushedTree(), nullptr);
  // A last push this far back means that no wait is left after a restart.
  EXPECT_LT(forest->lastPushTime(), -1e38f);
  EXPECT_FLOAT_EQ(forest->getTree(0).bendTheta, 0);
  // There are only two trees, so index 7 has to be ignored.
  forest->pushTree(7, {0, 0, 0});
}

TEST_F(ForestTest, TheBoundEnclosesEveryTreeAndStaysEmptyWithoutAModel) {
  forest->setNumTrees(2);
  // Trees alone have no extent: without a model to repeat, the bound is empty, shown by its
  // negative radius.
  EXPECT_LT(forest->getBound().radius, 0);
  forest->attachChild(new Ball({0, 0, 10}, 10));
  forest->getTree(0).position = {100, 0, 0};
  forest->getTree(0).scale = 2;
  forest->getTree(1).position = {-100, 0, 0};
  // Tree 0 doubles the ball, so it spans 80 to 120 in x and 0 to 40 in z; tree 1 spans -110 to -90
  // and 0 to 20. The middle of the joint box is x = 5, z = 20. The farthest ball is tree 1's, 105
  // away in x and 10 in z, plus its radius of 10.
  const eSphere& bound = forest->getBound();
  EXPECT_FLOAT_EQ(forest->templateSphere().radius, 10);
  EXPECT_NEAR(bound.centre.x, 5, 1e-4f);
  EXPECT_NEAR(bound.centre.z, 20, 1e-4f);
  EXPECT_GE(bound.radius + 1e-3f, std::sqrt(105.0f * 105.0f + 10.0f * 10.0f) + 10);
}

TEST_F(ForestTest, RebuildMakesTheCollisionCylinderAndDetachesActors) {
  eRefPtr<eMaterial> material(new eMaterial);
  eRefPtr<eGeoSet> quad = createQuadGeoSet(10, 10, {0, 0, 0, 0}, false);
  eRefPtr<eTriMesh> trunk = createTriMeshNode(material.get(), "trunk", quad.get());
  auto* model = new eTransform("palm", nullptr);
  model->attachChild(trunk.get());
  // This actor is there to be removed: after the rebuild the trunk is the model's only child.
  model->attachChild(new Actor("bird", nullptr));
  // The trunk's own vertices reach 40 up: the trees' height is that of their meshes' geometry.
  for (int32_t v = 0; v < quad->vertexCount(); v += 2) quad->positions()->set(v, {0, 0, 40, 0});
  forest->attachChild(model);
  forest->setNumTrees(3);
  for (int i = 0; i < 3; ++i) forest->getTree(i).position = {float(100 * i), 0, 0};
  forest->rebuild(false);

  EXPECT_FLOAT_EQ(forest->height(), 40);
  EXPECT_EQ(model->childCount(), 1);
  ASSERT_NE(forest->getALBox(), nullptr);
  ASSERT_EQ(forest->childCount(), 2);
  auto* xform = static_cast<eGroup*>(forest->child(1));
  EXPECT_STREQ(xform->name().c_str(), "#forest collision xform");
  ASSERT_EQ(xform->childCount(), 1);
  ASSERT_TRUE(xform->child(0)->isKindOf<eCylNode>());
  auto* cylinder = static_cast<eCylNode*>(xform->child(0));
  EXPECT_EQ(forest->collisionNode(), cylinder);
  EXPECT_FLOAT_EQ(cylinder->radius(), 4);
  EXPECT_FLOAT_EQ(cylinder->height(), 40);
  EXPECT_EQ(cylinder->collisionMask(), 0);
  EXPECT_FALSE(trunk->isCollidable());

  auto* holder = new eTransform("holder", nullptr);
  model->attachChild(holder);
  // This reference keeps the cylinder alive when the group that held it is detached from the
  // forest.
  eRefPtr<eNode> keep(cylinder);
  xform->detach();
  holder->attachChild(cylinder);
  forest->rebuild(true);
  // With the cylinder now inside the model, rebuilding moves its holder out to be the forest's
  // last child and uses that same cylinder instead of making another.
  EXPECT_EQ(forest->child(forest->childCount() - 1), holder);
  EXPECT_EQ(forest->collisionNode(), cylinder);
  EXPECT_EQ(cylinder->getALBox(), nullptr);
}

}  // namespace
