// Scene validation: world transforms and baked controllers, the update flags it decides, collision boxes,
// camera actions, external scenes and the nodes it does not know.
#include <gtest/gtest.h>

#include <string>

#include "camera/Camera.h"
#include "engine/app/Application.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/Material.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/WorldSpaceGroup.h"
#include "engine/scene/XRef.h"
#include "engine/scene/Zone.h"
#include "framework/levelprep/ValidateEverything.h"

// The tests below pass their own scene straight to validateScene, so the factory has no
// application to give.
eApplication* createGameApplication() { return nullptr; }

namespace {
// Gives each test a fresh scene as the current one. TearDown puts the previous scene back before
// the fixture's handle lets go of this one, so the global is not left pointing at a scene that is
// being released.
class Validation : public testing::Test {
 protected:
  void SetUp() override {
    m_previous = eScene::current();
    scene = new eScene;
    scene->setName("$");
    eScene::setCurrent(scene.get());
  }
  void TearDown() override { eScene::setCurrent(m_previous); }
  // Validation reports by printing, so standard output is captured around the call and handed back
  // for the tests to search.
  std::string validate() {
    testing::internal::CaptureStdout();
    validateScene(scene.get());
    return testing::internal::GetCapturedStdout();
  }
  eRefPtr<eScene> scene;

 private:
  eScene* m_previous = nullptr;
};

// An SRP controller that always gives the one transform.
eRefPtr<eSRPCtrl> constantSRP(const eSRP& srp) {
  // The first two controllers are null, so only srp.pos goes in. A rotation or scale set in srp
  // would be lost.
  return eRefPtr<eSRPCtrl>(new eSRPCombineCtrl(nullptr, nullptr, new eLeafCtrl<ePoint3Key>(srp.pos)));
}

TEST_F(Validation, AConstantControllerIsBakedAndItsStaticChildrenStopUpdating) {
  auto* t = new eTransform("door", scene.get());
  eSRP srp = eSRP::identity();
  srp.pos = ePoint3{5, 0, 0};
  t->setCtrl(constantSRP(srp).get());
  auto* child = new eGroup("hinge", t);
  validate();
  // The controller is gone and its value, x = 5, now sits in the local and the world transform.
  EXPECT_EQ(t->getCtrl(), nullptr);
  EXPECT_FLOAT_EQ(t->local().pos.x, 5);
  EXPECT_FLOAT_EQ(t->world().pos.x, 5);
  EXPECT_FALSE(t->hasFlags(eNode::UPDATABLE));
  EXPECT_FALSE(child->hasFlags(eNode::UPDATABLE));
  EXPECT_TRUE(scene->hasFlags(eNode::UPDATABLE)) << "the root always updates";
}

TEST_F(Validation, AMeshUnderAMovingPivotUpdatesOnlyWithACollisionBox) {
  auto* pivot = new ePivot("arm", scene.get());
  eRefPtr<eMaterial> material(new eMaterial);
  // The two meshes hang under the same pivot; the collision box bound to the second is what should
  // make their flags differ.
  auto* plain = new eTriMesh;
  pivot->attachChild(plain);
  auto* boxed = new egeo::Box("boxed", pivot, material.get(), eBox3{{0, 0, 0}, {1, 1, 1}});
  boxed->computeBoxBound();
  eRefPtr<eALBox> box(new eALBox);
  box->bindToNode(boxed, eALBoxCoords{{0, 0, 0, 1, 1, 1}});
  pivot->setInitialPos(ePoint3{100, 0, 0});
  validate();
  EXPECT_TRUE(pivot->hasFlags(eNode::UPDATABLE));
  EXPECT_FALSE(plain->hasFlags(eNode::UPDATABLE));
  EXPECT_TRUE(boxed->hasFlags(eNode::UPDATABLE));
  // Validation replaces the coordinates given at binding: the pivot stands at x = 100, so the
  // box's first value becomes 100 plus the local minimum.
  EXPECT_FLOAT_EQ(box->getBox().v[0], 100 + boxed->boxBound().min.x) << "the box is placed in world space";
}

TEST_F(Validation, UnknownNodesAndEmptyBoxesArePrinted) {
  auto* group = new eGroup("g", scene.get());
  auto* stray = new eWSGroupCtrl;
  stray->setName("strange");
  group->attachChild(stray);
  eRefPtr<eMaterial> material(new eMaterial);
  auto* empty = new eTriMesh("flat", group, material.get(), eBox3::empty());
  eRefPtr<eALBox> box(new eALBox);
  box->bindToNode(empty, eALBoxCoords{{1, 2, 3, 4, 5, 6}});
  // With the dirty flag cleared, the empty bound given above counts as up to date.
  empty->clearFlags(eNode::BOX_DIRTY);
  const std::string out = validate();
  EXPECT_NE(out.find("unrecognized node[eWSGroupCtrl]: strange\n"), std::string::npos) << out;
  EXPECT_TRUE(stray->hasFlags(eNode::UPDATABLE));
  EXPECT_TRUE(group->hasFlags(eNode::UPDATABLE)) << "an unrecognized child counts as dynamic";
  EXPECT_NE(out.find("WARNING: invalid box bound for [eTriMesh]: flat\n"), std::string::npos) << out;
  // The first bound coordinate was 1, so finding it again shows that the empty bound did not
  // overwrite the box.
  EXPECT_FLOAT_EQ(box->getBox().v[0], 1) << "the old box stays";
}

TEST_F(Validation, CameraActionsOfZonesAimAtTheObserver) {
  auto* camera = new eCamera;
  camera->setName("cam");
  scene->attachChild(camera);
  auto* zone = new eBoxZone(0, 0, 0, 10, 10, 10);
  scene->attachChild(zone);
  // Of the three actions only this one has both a camera as its target and a camera message. The
  // next has the message but a group as target, the last has the camera but another message.
  zone->addEnterAction(eAction(camera, "cut_to_camera", nullptr, 0, false));
  auto* door = new eGroup("door", scene.get());
  zone->addEnterAction(eAction(door, "cut_to_camera", nullptr, 0, false));
  zone->addLeaveAction(eAction(camera, "wobble", nullptr, 0, false));
  validate();
  const eAction& cut = zone->enterActions().at(0);
  EXPECT_EQ(cut.targetKind(), eAction::TARGET_OBSERVER);
  // The camera is not lost when the action is turned to the observer: it moves from the target to
  // the parameter.
  EXPECT_EQ(cut.parameter(), camera);
  EXPECT_EQ(zone->enterActions().at(1).target(), door) << "only actions aimed at cameras";
  EXPECT_EQ(zone->leaveActions().at(0).target(), camera) << "only the camera messages";
  EXPECT_TRUE(zone->hasFlags(eNode::UPDATABLE));
}
}  // namespace
