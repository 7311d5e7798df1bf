// Pushable blocks: push and sound transitions, falling off an edge and landing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PhysicsTestUtil.h"
#include "RecordingActor.h"
#include "core/FatalMessage.h"
#include "core/lang/Message.h"
#include "engine/gadgets/PushableObject.h"
#include "engine/script/runtime/Actor.h"

namespace {
struct Crate : ePushableObject {
  void setGravity(float g) { m_gravity = g; }
  void setRadius(float r) { m_cylinderR = r; }
  bool sounding() const { return m_soundOn; }
};

// A floor from x = -500 to 0 at z = 0 and a lower floor from 0 to 500 at z = -300.
struct Ledge : testing::Test {
  ColliderScene world;
  RecordingActor* actor = new RecordingActor("crate", world.scene.get());
  eRefPtr<Crate> crate{new Crate};

  void SetUp() override {
    eTransform* upper = world.add(makeMesh(floorQuad(-500, -500, 0, 500, 0)).get());
    eTransform* lower = world.add(makeMesh(floorQuad(0, -500, 500, 500, -300)).get());
    auto* box = new eALBox(actor, eALBoxCoords{{-1000, -1000, -1000, 1000, 1000, 1000}});
    box->overlapBegin(upper->getALBox());
    box->overlapBegin(lower->getALBox());
    eScene::setCurrent(world.scene.get());
    actor->setPositionXYZ(-100, 0, 0);
    actor->setWorldSRP(actor->local());
    crate->setRadius(20);
    crate->begin(actor, nullptr);
    crate->restart();
  }
  void TearDown() override { eScene::setCurrent(nullptr); }
};

TEST_F(Ledge, PushAndSoundEventsComeOnlyOnChanges) {
  crate->startPush(nullptr);
  crate->startPush(nullptr);
  EXPECT_EQ(actor->count("startPush"), 1);
  crate->setSoundActive(true);
  crate->setSoundActive(true);
  EXPECT_EQ(actor->count("startSnd"), 1);
  crate->endPush(nullptr);
  EXPECT_EQ(actor->count("endSnd"), 1);
  EXPECT_EQ(actor->count("endPush"), 1);
  eMsg detach("detachMe");
  crate->receiveMsg(&detach);
  EXPECT_EQ(actor->count("endPush"), 1);
}

// A holder that lets go of the block through the block's own end of the push, as the hero's push does.
struct Holder : ePushHolder {
  ePushableObject* block = nullptr;
  int released = 0;
  void computeHoldPosition(const eQuat&) override {}
  void releasePushed() override {
    ++released;
    block->endPush(this);
  }
};

// Two heroes hold the block: the second one's start says nothing, the first one letting go ends nothing while the
// other still holds, and "detachMe" lets every holder go, ending the push once.
TEST_F(Ledge, ThePushEndsWhenItsLastHolderLetsGoAndDetachMeReleasesEveryHolder) {
  Holder first, second;
  first.block = second.block = crate.get();
  crate->startPush(&first);
  crate->startPush(&second);
  EXPECT_EQ(actor->count("startPush"), 1);
  crate->endPush(&first);
  EXPECT_TRUE(crate->isPushed()) << "the second hero still holds it";
  EXPECT_EQ(actor->count("endPush"), 0);
  crate->startPush(&first);
  EXPECT_EQ(actor->count("startPush"), 1);
  eMsg detach("detachMe");
  crate->receiveMsg(&detach);
  EXPECT_EQ(first.released, 1);
  EXPECT_EQ(second.released, 1);
  EXPECT_FALSE(crate->isPushed());
  EXPECT_EQ(actor->count("endPush"), 1);
}

// Two heroes hold the block; each frame each tells whether its step moved it, in either order: the block scrapes
// while any step moved it and stops once none did, whichever spoke last.
TEST_F(Ledge, ThePushSoundFollowsWhetherAnyHoldersStepMovedTheBlockThatFrame) {
  crate->startPush(nullptr);
  struct Frame {
    bool first, second, sounding;
  } frames[] = {{true, false, true}, {false, true, true}, {true, true, true}, {false, false, false}, {false, true, true}};
  for (const Frame& f : frames) {
    crate->notePushStep(f.first);
    crate->notePushStep(f.second);
    crate->update(nullptr);
    EXPECT_EQ(crate->sounding(), f.sounding) << f.first << f.second;
  }
  EXPECT_EQ(actor->count("startSnd"), 2);
  EXPECT_EQ(actor->count("endSnd"), 1);
}

TEST_F(Ledge, ABlockPushedOverTheEdgeFallsVerticallyAndStopsOnTheFloorBelow) {
  crate->setGravity(2);
  crate->setVelocity({30, 0, 0});
  bool fellVertically = false;
  for (int i = 0; i < 200; ++i) {
    crate->update(nullptr);
    fellVertically = fellVertically || crate->isFallVertical();
  }
  EXPECT_TRUE(fellVertically);
  EXPECT_GT(actor->local().pos.x, 0);
  EXPECT_LT(actor->local().pos.z, -200);
  EXPECT_LT(crate->velocity().length(), 1);
  EXPECT_FALSE(crate->isFalling());
}

TEST(Pushable, NeedsABox) {
  eRefPtr<eScene> scene = new eScene;
  Actor* actor = new Actor("crate", scene.get());
  eRefPtr<ePushableObject> crate = new ePushableObject;
  EXPECT_NE(fatalMessageOf([&] { crate->begin(actor, nullptr); })
                .find("Unable to create eALBox:ENTRY - no source ALBox.\nuse prop misc.sphere.r or CollisionMesh\n"),
            std::string::npos);
}
}  // namespace
