#include <gtest/gtest.h>

#include <cmath>

#include "core/lang/ClassTable.h"
#include "engine/material/ResourceStorage.h"
#include "engine/render/AlternativeProjection.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "gadgets/ScriptedGadgets.h"
#include "minigames/GunCursor.h"

namespace {
struct GunCursor : testing::Test {
  ScriptedScene scene;
  TestHost host;
  eRefPtr<eObserver> camera{new eObserver};
  void SetUp() override {
    eLogf_SetThrowExceptions(true);
    // Has to be in place before a script starts, since the gadget hangs its weapon under this
    // camera.
    host.observer = camera.get();
    eResourceStorage::instance().addNamed("crossBow.ar", &loadObjectsResource, new eTransform("bow", nullptr));
  }
  eGunCursor* gunOf(Actor* a) {
    return static_cast<eGunCursor*>(a->findGadget(&eClassTable::record(eClassRow::eGunCursor)));
  }
};

// The rotation of a pitch about x followed by a yaw about y, both in degrees.
eQuat aim(float pitch, float yaw) {
  eQuat p, y;
  p.setAxisAngle16(ePoint3{1, 0, 0}, int32_t(pitch * ePivot::DEGREES_TO_ANGLE16));
  y.setAxisAngle16(ePoint3{0, 1, 0}, int32_t(yaw * ePivot::DEGREES_TO_ANGLE16));
  return p * y;
}

// Compares component by component, so a quaternion and its negative, though the same rotation,
// would not match.
void expectRotation(const eQuat& a, const eQuat& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
  EXPECT_NEAR(a.w, b.w, 1e-5f);
}
}  // namespace

TEST_F(GunCursor, TheWeaponHangsInFrontOfTheCameraAndRests) {
  Actor* shooter = scene.add("?actor Shooter { gadget ePadGadget pad  gadget eGunCursor gun }");
  ScriptedScene::start(shooter);
  eGunCursor* gun = gunOf(shooter);
  ASSERT_NE(gun, nullptr);
  ASSERT_NE(gun->gun(), nullptr);
  EXPECT_STREQ(gun->gun()->name().c_str(), eGunCursor::GUN_NAME);
  ePivot* pivot = gun->pivot();
  ASSERT_NE(pivot, nullptr);
  EXPECT_EQ(pivot->parent()->parent(), camera.get());
  EXPECT_TRUE(pivot->parent()->isKindOf<eAlternativeProjection>());
  EXPECT_FLOAT_EQ(static_cast<eAlternativeProjection*>(pivot->parent())->fov(), 35);

  gun->update(nullptr);
  expectRotation(pivot->local().rot, aim(-15, -20));  // −40 × 0.5 + 5, 90 × 0.5 − 65

  // The arguments are yaw range, yaw offset, pitch range and pitch offset. At the centre, 60 × 0.5
  // − 30 gives yaw 0 and 20 × 0.5 + 0 gives pitch 10.
  gun->setCursorValues(60, -30, 20, 0);
  gun->update(nullptr);
  expectRotation(pivot->local().rot, aim(10, 0));
  gun->setPivotPos({1, 2, 3});
  EXPECT_FLOAT_EQ(pivot->local().pos.z, 3);

  gun->end();
  // Accepts either outcome of the end: the projection is gone from the camera, or it stays there
  // empty.
  EXPECT_EQ(camera->childCount() > 0 ? static_cast<eGroup*>(camera->child(0))->childCount() : 0, 0);
}

TEST_F(GunCursor, TheCursorSweepsTheAimRanges) {
  eRefPtr<eGunCursor> gun(new eGunCursor);
  EXPECT_FLOAT_EQ(gun->aimAngles(0, 0.5f).y, -65);
  EXPECT_FLOAT_EQ(gun->aimAngles(1, 0.5f).y, 25);
  // The vertical axis is turned over: the top, 0, counts as 1, and −40 × 1 + 5 = −35.
  EXPECT_FLOAT_EQ(gun->aimAngles(0.5f, 0).x, -35);  // the top of the screen
  // With a low bound of 0.25 the left edge no longer maps to 0 but to 0.25, so the yaw starts at
  // −42.5 instead of −65.
  gun->m_viewportScaleLo = {0.25f, 0};
  EXPECT_FLOAT_EQ(gun->aimAngles(0, 0.5f).y, 90 * 0.25f - 65);
}

TEST_F(GunCursor, ItNeedsAPadBesideIt) {
  Actor* shooter = scene.add("?actor LoneGun { gadget eGunCursor gun }");
  try {
    ScriptedScene::start(shooter);
    ADD_FAILURE() << "no error";
  } catch (const eErrorfException& e) {
    EXPECT_NE(std::string(e.getMessage().c_str()).find("Need ePadGadget..."), std::string::npos);
  }
}
