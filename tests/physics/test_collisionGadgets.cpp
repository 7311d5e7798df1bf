/*
 * Tests the gadgets that tie collision volumes to an actor: touch volumes, the precipice check and
 * the box rebuilder. In the Gadgets fixture, touch() plays the part of a query and stores contact
 * bits on the sphere. update() then turns the change since the previous frame into messages, which
 * RecordingActor keeps for comparison. The sphere answers queries while it is enabled and its
 * state is entered. The precipice and rebuilder tests build worlds of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsTestUtil.h"
#include "core/FatalMessage.h"
#include "core/lang/Message.h"
#include "engine/gadgets/ALBoxGadgets.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/gadgets/Collision.h"
#include "engine/gadgets/ExtraAlbox.h"
#include "engine/physics/CurrentHero.h"
#include "engine/physics/VolumeIsectActions.h"
#include "engine/script/runtime/Actor.h"

namespace {
// An actor that records the names of the messages it receives.
class RecordingActor : public Actor {
 public:
  using Actor::Actor;
  int receiveMsg(eMsg* msg) override {
    // Recorded before the base class handles the message, so the order of names is the order of
    // arrival even if handling one message sends another.
    names.push_back(msg->name().c_str());
    if (msg->isKindOf<eRefMsg>()) {
      eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
      // Messages with a null value or another type leave lastInt as it was, so it holds the latest
      // integer received, or -1 if there was none.
      if (v && v->isKindOf<eInt>()) lastInt = static_cast<eInt*>(v)->value;
    }
    return Actor::receiveMsg(msg);
  }
  std::vector<std::string> names;
  int lastInt = -1;
};

struct Gadgets : testing::Test {
  // Declared before actor, whose initialiser already uses the scene.
  ColliderScene world;
  RecordingActor* actor = new RecordingActor("actor", world.scene.get());
  eRefPtr<eCollisionSphere> sphere{new eCollisionSphere};

  void SetUp() override {
    new eALBox(actor, eALBoxCoords{{-50, -50, -50, 50, 50, 50}});
    sphere->begin(actor, nullptr);
    // Without this step the sphere would not be found by queries, as the test with leaveState
    // shows.
    sphere->enterState(nullptr);
  }
  // A query of a sphere that every gadget meets.
  bool touch(uint8_t bits) {
    eSphereIsectAction probe;
    probe.setSphere(100, {0, 0, 0});
    // Needed because the sphere has no hero response: a probe without this setting passes it by.
    probe.setTestAllGadgets(true);
    const bool hit = probe.traverseColliders(world.scene->collisionMgr());
    // Contact bits are stored on a hit alone, so a disabled sphere gets no contact and its next
    // update has nothing to report.
    if (hit) sphere->setTouchedBy(bits, actor);
    return hit;
  }
  std::vector<std::string> update() {
    // Drops messages from set-up and earlier frames, so the returned list belongs to this one
    // update.
    actor->names.clear();
    sphere->update(nullptr);
    return actor->names;
  }
};

using Names = std::vector<std::string>;
}  // namespace

TEST_F(Gadgets, TouchBeginsAndEndsWithTheNextUpdates) {
  ASSERT_TRUE(touch(eCollision::NORMAL_CONTACT));
  EXPECT_EQ(update(), Names{"heroTouch"});
  EXPECT_TRUE(sphere->status("isNormalCollision", nullptr)) << "the previous frame's contact still counts";
  // No touch() came before this update, so the contact of the last frame runs out here: the end is
  // reported one update after the beginning, and once.
  EXPECT_EQ(update(), Names{"heroUntouch"});
  EXPECT_FALSE(sphere->status("isNormalCollision", nullptr));
  EXPECT_EQ(sphere->toucher(), nullptr);
  EXPECT_EQ(update(), Names{});
}

TEST_F(Gadgets, AnAttackAfterANormalContactTouchesAgain) {
  touch(eCollision::NORMAL_CONTACT);
  EXPECT_EQ(update(), Names{"heroTouch"});
  // The contact set changes from normal to attack, which counts as a new touch; no heroUntouch
  // comes in between.
  touch(eCollision::ATTACK_CONTACT);
  EXPECT_EQ(update(), Names{"heroTouch"});
  EXPECT_TRUE(sphere->status("isAttackCollision", nullptr));
  touch(eCollision::ATTACK_CONTACT);
  EXPECT_EQ(update(), Names{}) << "the same set again";
}

TEST_F(Gadgets, DisabledAndInactiveGadgetsAreNeitherTestedNorUpdated) {
  eMsg off("setDisabled");
  off.ref();
  sphere->receiveMsg(&off);
  EXPECT_FALSE(touch(eCollision::NORMAL_CONTACT));
  EXPECT_EQ(update(), Names{});
  eMsg on("setEnabled");
  on.ref();
  sphere->receiveMsg(&on);
  sphere->leaveState(nullptr);
  EXPECT_FALSE(touch(eCollision::NORMAL_CONTACT));
  sphere->enterState(nullptr);
  EXPECT_TRUE(touch(eCollision::NORMAL_CONTACT));
}

TEST_F(Gadgets, OnlyTestAllActionsSeeGadgetsWithoutHeroResponse) {
  eSphereIsectAction probe;
  probe.setSphere(100, {0, 0, 0});
  // The same sphere as in touch(), which does hit; the missing setTestAllGadgets is the sole
  // difference.
  EXPECT_FALSE(probe.traverseColliders(world.scene->collisionMgr()));
}

TEST_F(Gadgets, RadiusMessagesAndTheDefaultBone) {
  EXPECT_EQ(sphere->bone(), actor) << "no node \"Kolizja\": the actor itself";
  eRefMsg decrease("decrease", new eFloat(15));
  decrease.ref();
  sphere->receiveMsg(&decrease);
  EXPECT_FLOAT_EQ(sphere->getRadius(), 0);
}

TEST_F(Gadgets, ABeginningGadgetMakesTheActorCollidable) {
  Actor* other = new Actor("other", world.scene.get());
  other->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  eRefPtr<eCollisionCylinder> cylinder = new eCollisionCylinder;
  cylinder->begin(other, nullptr);
  // begin alone clears the mask; the cylinder's state has not been entered.
  EXPECT_EQ(other->collisionMask(), 0);
}

TEST_F(Gadgets, HitHeroWithoutATouchHurtsTheApplicationsHero) {
  // Static so that the lambda below can reach it without a capture. It is assigned on a separate
  // line because a static's initialiser runs just once, while the hero must be new on each run.
  static RecordingActor* hero = nullptr;
  hero = new RecordingActor("hero", world.scene.get());
  currentHeroFinder = [] { return static_cast<Actor*>(hero); };
  eRefMsg hit("hitHero", new eFloat(12.7f));
  hit.ref();
  sphere->receiveMsg(&hit);
  // The finder is global and the hero belongs to this test's scene, so it must not outlive the
  // test.
  currentHeroFinder = nullptr;
  EXPECT_EQ(hero->names, (Names{"death_type", "decrease_energy_position", "decrease_energy"}));
  // The damage of 12.7 arrives as an integer with its fraction cut off, not rounded to 13.
  EXPECT_EQ(hero->lastInt, 12);
}

TEST(Precipice, ColumnBelowTheActor) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, int32_t>> floors;  // height, surface code
    ePrecipiceCheckStatus expected;
  };
  // The actor's box stands on height 0, so a floor's height is its distance below the actor. A
  // marker at -50 lies within 100 and gives PRECIPICE_NEAR even with ground at -500; one at -300
  // is too deep for that and counts as ground.
  const Case cases[] = {
      {"nothing", {}, PRECIPICE_NO_GROUND},
      {"ordinary ground far below", {{-3000, 0}}, PRECIPICE_GROUND},
      {"a precipice marker within 100 below, ground further down", {{-50, 0x12}, {-500, 0}}, PRECIPICE_NEAR},
      {"a precipice marker deep below and nothing else", {{-300, 0x12}}, PRECIPICE_GROUND},
  };
  for (const Case& c : cases) {
    ColliderScene world;
    Actor* actor = new Actor("walker", world.scene.get());
    new eALBox(actor, eALBoxCoords{{-10, -10, 0, 10, 10, 100}});
    // A code of 0 makes a mesh without any material, so ordinary ground here is ground with no
    // surface set.
    for (const auto& [z, code] : c.floors) world.add(makeMesh(floorQuad(-200, -200, 200, 200, z), code).get());
    eRefPtr<eExtraAlbox> extra = new eExtraAlbox;
    extra->begin(actor, nullptr);
    world.scene->collisionMgr().flushRequests();
    EXPECT_EQ(extra->checkPrecipice(0, 0), c.expected) << c.what;
    extra->end();
  }
}

TEST(ALBoxRebuilder, TheBoxFollowsTheGeometryPartAndShrinksBack) {
  ColliderScene world;
  Actor* actor = new Actor("swinger", world.scene.get());
  new eALBox(actor, eALBoxCoords{{-1, -1, -1, 1, 1, 1}});
  auto* arm = new eTransform("arm", actor);
  arm->setPositionXYZ(2.5f, 0, 0);
  // Nothing updates world transforms in this test, so it is set by hand; it equals the local one
  // because the actor stands at the origin.
  arm->setWorldSRP(arm->local());
  auto* part = new eSphNode;
  part->setRadius(0.5f);
  arm->attachChild(part);
  eRefPtr<eALBoxRebuilder> rebuilder = new eALBoxRebuilder;
  rebuilder->begin(actor, nullptr);
  rebuilder->setGeoNode(part);
  // The part reaches x = 2.5 + 0.5 = 3 and the box grows evenly to both sides, from -3 to 3. In y
  // the part reaches 0.5, less than the initial 1, which therefore stays.
  rebuilder->update(nullptr);
  eALBoxCoords b = actor->getALBox()->getBox();
  EXPECT_FLOAT_EQ(b.v[3], 3);
  EXPECT_FLOAT_EQ(b.v[0], -3);
  EXPECT_FLOAT_EQ(b.v[4], 1) << "the initial half-extent in y";
  part->clearFlags(eNode::ENABLED);
  // With the part disabled nothing enlarges the box, so x returns to its initial half-extent of 1.
  rebuilder->update(nullptr);
  b = actor->getALBox()->getBox();
  EXPECT_FLOAT_EQ(b.v[3], 1);
}

TEST(ALBoxRebuilder, AnActorWithoutABoxStopsWithTheMessage) {
  ColliderScene world;
  Actor* actor = new Actor("boxless", world.scene.get());
  eRefPtr<eALBoxRebuilder> rebuilder = new eALBoxRebuilder;
  // Searches for the text inside the message, so anything the fatal handler adds around it does
  // not matter.
  EXPECT_NE(fatalMessageOf([&] { rebuilder->begin(actor, nullptr); })
                .find("no albox in actor. eALBoxRebuilder is not needed here."),
            std::string::npos);
}
