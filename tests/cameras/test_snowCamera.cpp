/*
 * Drives the snow camera controller over a two-part floor and checks where its snow point and
 * target end up. The fixture builds the floor and the actor; a test then moves the actor and runs
 * a frame, which hands the actor's transform to the controller before the trace and stores the
 * position for the next frame last. The surface test needs no scene: it calls a static function on
 * one triangle, first without normals and then with them.
 */
#include <gtest/gtest.h>

#include <string>

#include "../physics/PhysicsTestUtil.h"
#include "camera/SnowCameraCtrl.h"
#include "engine/script/runtime/Actor.h"

namespace {
// A floor at height 0 for x < 0 and at the given height beyond; the actor starts over the first part.
struct SnowCamera : testing::Test {
  ColliderScene world;
  Actor* actor = nullptr;
  eRefPtr<eSnowCameraCtrl> snow{new eSnowCameraCtrl};

  // Has to run before moveTo() from a test or frame(), since the actor is null until then. The
  // quads meet at x = 0, and the actor is put at x = -100 before the controller begins, so its
  // first state comes from the part at height 0.
  void build(float farHeight) {
    world.add(makeMesh(floorQuad(-1000, -1000, 0, 1000, 0)).get());
    world.add(makeMesh(floorQuad(0, -1000, 1000, 1000, farHeight)).get());
    actor = new Actor("sledge", world.scene.get());
    new eALBox(actor, eALBoxCoords{{-1100, -100, -200, 1100, 100, 200}});
    moveTo({-100, 0, 0});
    snow->begin(actor, nullptr);
    snow->restart();
    snow->resetTarget();
  }
  // Copies the local transform to the world one by hand, as the fixture runs no scene update that
  // would do it.
  void moveTo(const ePoint3& p) {
    actor->setPosition(p);
    actor->setWorldSRP(actor->local());
  }
  void frame() {
    snow->updateActorTransform();
    snow->updateTracePoint(1, 1);
    snow->storePreviousPosition();
  }
};

TEST_F(SnowCamera, ABumpIsFollowed) {
  build(30);
  moveTo({100, 0, 30});
  frame();
  EXPECT_FLOAT_EQ(snow->snowPoint().z, 30) << "a 30-unit bump: the snow point stays on the floor";
  EXPECT_EQ(snow->fallCounter(), -1);
}

TEST_F(SnowCamera, ADropFreezesTheSnowPointUntilTheActorIsBelowIt) {
  build(-60);
  moveTo({100, 0, 0});
  frame();
  EXPECT_FLOAT_EQ(snow->snowPoint().z, 0) << "a 60-unit drop: the snow point keeps its height";
  EXPECT_GE(snow->fallCounter(), 0);
  // Now the actor is at -60, under the held height of 0, so the snow point may leave it and take
  // the floor's height.
  moveTo({150, 0, -60});
  frame();
  EXPECT_FLOAT_EQ(snow->snowPoint().z, -60) << "the actor landed below it";
}

TEST_F(SnowCamera, TheTargetLiesBetweenSnowPointAndActor) {
  build(0);
  moveTo({-100, 0, 40});
  frame();
  snow->m_traceToTargetRatio.set(1);
  EXPECT_FLOAT_EQ(snow->getTargetPoint().z, 40) << "ratio 1 aims at the actor";
  snow->m_traceToTargetRatio.set(0);
  EXPECT_FLOAT_EQ(snow->getTargetPoint().z, snow->snowPoint().z + snow->offsetValue());
  EXPECT_FALSE(snow->wantsSubsteps());
}

TEST(SnowCameraSurface, CurvedTrianglesBulgeAndFlatOnesStayFlat) {
  eRefPtr<eTriMesh> mesh = makeMesh({{0, 0, 0}, {100, 0, 0}, {0, 100, 0}});
  const ePoint3 hit{30, 30, 0};
  testing::internal::CaptureStdout();
  eSnowCameraCtrl::curvedSurfacePoint(mesh.get(), 0, hit);
  const ePoint3 plain = eSnowCameraCtrl::curvedSurfacePoint(mesh.get(), 0, hit);
  // Two calls were captured, so a repeated warning would exceed the length of one. The check is an
  // upper bound because an earlier call in the same process may already have used up the single
  // warning.
  EXPECT_LE(testing::internal::GetCapturedStdout().size(), std::string("WARNING:  has no normals.\n").size())
      << "the warning comes once per run";
  EXPECT_NEAR((plain - hit).length(), 0, 1e-6f) << "without normals the hit itself";

  eGeoSet* set = mesh->geoSet();
  set->addArrays(eGeoSet::HAS_NORMALS);
  // Each normal leans away from the triangle's middle at its own corner, for example towards -x
  // and -y at the origin.
  const ePoint3 outward[3] = {ePoint3{-1, -1, 1}.normalized(), ePoint3{1, 0, 1}.normalized(), ePoint3{0, 1, 1}.normalized()};
  for (int i = 0; i < 3; ++i) set->normals()->set(i, {outward[i].x, outward[i].y, outward[i].z});
  EXPECT_GT(eSnowCameraCtrl::curvedSurfacePoint(mesh.get(), 0, hit).z, 1) << "normals spread outward: a dome";
  for (int i = 0; i < 3; ++i) set->normals()->set(i, {0, 0, 1});
  EXPECT_NEAR(eSnowCameraCtrl::curvedSurfacePoint(mesh.get(), 0, hit).z, 0, 1e-4f);
}
}  // namespace
