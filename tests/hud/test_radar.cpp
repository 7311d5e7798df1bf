/*
 * Drives an eRadar through its messages and direct calls, and checks where its points land, which
 * targets it keeps and how its root is shown. The fixture begins the radar for the scene's hero
 * and ends it before the scene goes down; targetAt and send supply the target nodes and the
 * messages that carry them. A message changes the target list or the root, while the tests that
 * read point slots call update first, since that is the step that brings the slots in line with
 * the list.
 */
#include <gtest/gtest.h>

#include "HudScene.h"
#include "core/FatalMessage.h"
#include "core/lang/Message.h"
#include "engine/geometry/TriMesh.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Transform.h"
#include "ui/Radar.h"

namespace {
struct Radar : HudScene {
  eRefPtr<eRadar> radar{new eRadar};
  void SetUp() override {
    HudScene::SetUp();
    eLogf_SetThrowExceptions(true);
    storePicture("menu\\ui\\radar.tga");
    storePicture(eRadar::POINT_ICON);
    radar->begin(hero.get(), nullptr);
  }
  void TearDown() override {
    radar->end();
    // The game object is reached through a global function, so an observer left in entry 0 would
    // still be there for the next test.
    theMPGame().entry(0).observer = nullptr;
    HudScene::TearDown();
  }
  eRefPtr<eTransform> targetAt(float x, float y) {
    eRefPtr<eTransform> t = new eTransform("target", scene.get());
    t->setPosition({x, y, 0});
    return t;
  }
  void send(const char* name, eTransform* target) {
    eRefPtr<eRefMsg> msg = new eRefMsg(name, target);
    radar->receiveMsg(msg.get());
  }
};
}  // namespace

TEST_F(Radar, DefaultsPutTheCentreInTheTopRightCornerOfA4To3Overlay) {
  radar->update(nullptr);
  const ePoint3 centre = radar->root()->local().pos;
  // 448 times 4/3, times 612/640, is 571.2; taking off 128 and adding 64 leaves the 507.2 of the
  // next check.
  EXPECT_NEAR(centre.x, 448.0f * 4 / 3 / 640 * 612 - 128 + 64, 1e-3f);
  EXPECT_NEAR(centre.x, 507.2f, 0.05f);
  EXPECT_FLOAT_EQ(centre.y, 84);
  EXPECT_EQ(radar->targetCount(), 0);
}

TEST_F(Radar, PointsSitByOffsetAndStopAtTheRim) {
  struct Case {
    ePoint3 offset;
    float yaw;
    float x, y;
  } cases[] = {
      {{0, 0, 0}, 0, 2, 0},          // at the owner
      {{-4096, 0, 0}, 0, 50, 0},     // twice the range along +x: on the rim, L = 48, plus the shift of 2
      {{0, 1024, 0}, 0, 2, 24},      // half the range ahead
      {{-2048, 0, 0}, 90, 2, 48},    // along world +x with the camera turned by 90 degrees: the vertical axis
  };
  for (const Case& c : cases) {
    // 48 units stand for a range of 2048: 1024 gives 24, and 4096 would give 96 but is cut to 48.
    // The shift of 2 comes after the turn, so the turned case still has x = 2.
    const ePoint3 p = radar->pointOffset(c.offset, c.yaw);
    EXPECT_NEAR(p.x, c.x, 0.05f) << c.offset.x << "," << c.offset.y << " yaw " << c.yaw;
    EXPECT_NEAR(p.y, c.y, 0.05f) << c.offset.x << "," << c.offset.y << " yaw " << c.yaw;
  }
}

TEST_F(Radar, UpdateShowsEnabledTargetsInTheirSlotsUnderTheCamera) {
  theMPGame().entry(0).observer = new eObserver(ePoint3{0, 0, 0}, 0, 90);
  eRefPtr<eTransform> east = targetAt(2048, 0), hidden = targetAt(0, 100);
  hidden->clearFlags(eNode::ENABLED);
  // The disabled target goes in first and keeps slot 0 with its node switched off, so east appears
  // in slot 1 instead of moving up.
  send("addTarget", hidden.get());
  send("addTarget", east.get());
  scene->update(1, 0);
  radar->update(nullptr);
  EXPECT_FALSE(radar->targetXform(0)->flags() & eNode::ENABLED);
  ASSERT_TRUE(radar->targetXform(1)->flags() & eNode::ENABLED);
  EXPECT_NEAR(radar->targetXform(1)->local().pos.x, 2, 0.05f);
  EXPECT_NEAR(std::abs(radar->targetXform(1)->local().pos.y), 48, 0.05f);
  EXPECT_FALSE(radar->targetXform(2)->flags() & eNode::ENABLED);
}

TEST_F(Radar, TargetListKeepsOneEntryPerNodeAndEmptiesOnRestart) {
  eRefPtr<eTransform> a = targetAt(1, 0), b = targetAt(2, 0), absent = targetAt(3, 0);
  send("addTarget", a.get());
  send("addTarget", a.get());
  send("addTarget", b.get());
  send("removeTarget", absent.get());
  ASSERT_EQ(radar->targetCount(), 2);
  send("removeTarget", a.get());
  ASSERT_EQ(radar->targetCount(), 1);
  EXPECT_EQ(radar->target(0), b.get());
  radar->restart();
  radar->update(nullptr);
  EXPECT_EQ(radar->targetCount(), 0);
  for (int i = 0; i < radar->m_maxNumTargets; ++i) EXPECT_FALSE(radar->targetXform(i)->flags() & eNode::ENABLED);
}

TEST_F(Radar, MoreTargetsThanSlotsIsFatal) {
  // Fills the radar exactly to its limit, so the fatal text below comes from the one target beyond
  // it.
  for (int i = 0; i < radar->m_maxNumTargets; ++i) send("addTarget", targetAt(float(i), 0).get());
  eRefPtr<eTransform> extra = targetAt(99, 0);
  EXPECT_EQ(fatalMessageOf([&] { radar->addTarget(extra.get()); }), "too many targets in radar !");
}

// A target taken out of the scene is dropped instead of being read after its owner let it go.
TEST_F(Radar, DetachedTargetsAreDropped) {
  eRefPtr<eTransform> gone = targetAt(10, 0), kept = targetAt(20, 0);
  send("addTarget", gone.get());
  send("addTarget", kept.get());
  gone->detach();
  radar->update(nullptr);
  ASSERT_EQ(radar->targetCount(), 1);
  EXPECT_EQ(radar->target(0), kept.get());
}

TEST_F(Radar, ShowHideAndScaleActOnTheRoot) {
  send("hideRadar", nullptr);
  EXPECT_FALSE(radar->root()->flags() & eNode::ENABLED);
  send("showRadar", nullptr);
  EXPECT_TRUE(radar->root()->flags() & eNode::ENABLED);
  radar->setScl(2);
  EXPECT_FLOAT_EQ(radar->root()->local().scale, 2);
  // Holding a reference keeps the old mesh alive; if it were freed, the new one could get the same
  // address and the comparison would fail.
  eRefPtr<eTriMesh> before = radar->icon();
  radar->reloadIcon("menu\\ui\\radar.tga");
  EXPECT_NE(radar->icon(), before.get());
  EXPECT_EQ(radar->m_radarIconName, "menu\\ui\\radar.tga");
}
