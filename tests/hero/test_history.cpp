/*
 * Feeds a history gadget ground codes, ceiling codes and flag bits by hand and checks the
 * messages, statuses and stored values that come out. A recording actor keeps the name of every
 * message it receives, so tests can count events over several frames. Raw values go in first,
 * updateEnvironment latches them, and update sends events from the latched state. The platform
 * tests skip that cycle and call the carrying and remembering steps themselves. The last test
 * builds its own actors and models to follow who holds the sound slots.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../physics/PhysicsTestUtil.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/anim/Animate.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/SndEmiter.h"
#include "hero/History.h"
#include "net/splitscreen/theMPGame.h"

namespace {
class RecordingActor : public Actor {
 public:
  using Actor::Actor;
  // Records the name before passing the message on, so it counts whether or not Actor handles it.
  // Forwarding keeps the actor's normal behaviour and return value.
  int receiveMsg(eMsg* msg) override {
    names.push_back(msg->name().c_str());
    return Actor::receiveMsg(msg);
  }
  // The list holds std::string, so names are compared by text and not by pointer.
  int count(const char* name) const { return int(std::count(names.begin(), names.end(), name)); }
  std::vector<std::string> names;
};

struct History : testing::Test {
  ColliderScene world;
  RecordingActor* hero = new RecordingActor("hero", world.scene.get());
  eRefPtr<eHistory> history{new eHistory};
  eAnimate anim;

  void SetUp() override {
    new eALBox(hero, eALBoxCoords{{-30, -30, 0, 30, 30, 100}});
    history->begin(hero, nullptr);
    // Gives update a time step of 1; the fading test changes it to 30 for a single update.
    anim.setLastDelta(1);
  }

  // One frame: the move's ground and bits, the step's latch, the gadget's update.
  void frame(int32_t ground, uint32_t bits = 0, int32_t ceiling = eHistory::NO_GROUND) {
    history->setGroundType(ground);
    history->setCeilType(ceiling);
    // Bits have to be raised again for every frame. A frame called without them latches them as
    // off, and that is what triggers the "out of" events.
    history->raiseEnvFlag(bits);
    history->updateEnvironment();
    history->update(&anim);
  }
};

// Ordinary ground is reported once, on the change, while hurting ground is reported in all four
// frames. For kill water the pulse depends on skipWater: four messages with it, one without.
// Destroyable ground arrives as ground_normal, and ground_destroyable is not sent.
TEST_F(History, GroundEventsAreSentOnChangeAndHarmfulGroundPulses) {
  struct Case {
    int32_t code;
    bool skipWater;
    const char* event;
    int expected;  // in four frames
  } cases[] = {
      {0, true, "ground_normal", 1},
      {0x2000000d, true, "ground_hurtLava", 4},
      {0x30000009, true, "ground_killWater", 4},
      {0x30000009, false, "ground_killWater", 1},
      {eHistory::DESTROYABLE, true, "ground_normal", 1},
      {eHistory::DESTROYABLE, true, "ground_destroyable", 0},
  };
  for (const Case& c : cases) {
    hero->names.clear();
    history->restart();
    // An airborne frame after the restart makes the first frame on c.code a change of ground. Its
    // own message does no harm, since just c.event is counted.
    frame(eHistory::NO_GROUND);
    history->skipWater = c.skipWater;
    for (int i = 0; i < 4; ++i) frame(c.code);
    EXPECT_EQ(hero->count(c.event), c.expected) << c.event << " skipWater " << c.skipWater;
  }
}

// Unlike harmful ground, a harmful ceiling does not pulse: three frames of lava overhead give one
// message. A destroyable ceiling does have an event of its own.
TEST_F(History, HarmfulCeilingsAndDestroyableCeilingsAreSentOnce) {
  for (int i = 0; i < 3; ++i) frame(0, 0, 0x2000000d);
  EXPECT_EQ(hero->count("ceil_hurtLava"), 1);
  for (int i = 0; i < 2; ++i) frame(0, 0, eHistory::DESTROYABLE);
  EXPECT_EQ(hero->count("ceil_destroyable"), 1);
}

TEST_F(History, StatusesReadTheLatchedFrame) {
  // Ground and ceiling have separate codes: here the ground reads as swampFloor and ceiling code 1
  // as ice.
  frame(0x40000004, eHistory::EDGE_FOUND | eHistory::UNDER_KILL_WATER, 1);
  EXPECT_TRUE(history->status("ground_swampFloor", nullptr));
  EXPECT_TRUE(history->status("ceil_ice", nullptr));
  EXPECT_TRUE(history->status("edge", nullptr));
  EXPECT_TRUE(history->status("isUnderKillWater", nullptr));
  EXPECT_FALSE(history->status("isUnderGiraffeWater", nullptr));
  EXPECT_FALSE(history->status("isLinked", nullptr));
  // The ceiling argument is left at its default, NO_GROUND, which is why ceil_noGround holds as
  // well.
  frame(eHistory::NO_GROUND);
  EXPECT_TRUE(history->status("ground_noGround", nullptr));
  EXPECT_TRUE(history->status("ceil_noGround", nullptr));
}

TEST_F(History, BitEventsAreSentWhenTheBitTurnsOnOrOff) {
  // The water bits stay on for three frames but announce themselves once, then once more when the
  // last frame drops them. The lava contact is sent again in every frame it is raised.
  for (int i = 0; i < 3; ++i) frame(0, eHistory::IN_WATER | eHistory::LAVA_CONTACT | eHistory::UNDER_GIRAFFE_WATER);
  frame(0);
  EXPECT_EQ(hero->count("intoWaterFall"), 1);
  EXPECT_EQ(hero->count("outofWaterFall"), 1);
  EXPECT_EQ(hero->count("intoGiraffeWaterFall"), 1);
  EXPECT_EQ(hero->count("outofGiraffeWater"), 1);
  EXPECT_EQ(hero->count("wall_hurtLava"), 3) << "contact bits are pulses of one frame";
}

TEST_F(History, SteppingFromPlatformToPlatformTellsBoth) {
  auto* first = new RecordingActor("first", world.scene.get());
  auto* second = new RecordingActor("second", world.scene.get());
  // The hero stands on a child node; the messages go to the actor above it.
  auto* a = new eTransform("a", first);
  auto* b = new eTransform("b", second);
  history->motionV = {0, 0, -3};
  history->setStandOnNode(a);
  eSRP srp = eSRP::identity();
  history->carryByPlatform(srp);
  EXPECT_EQ(first->count("corbo_stepped_onto"), 1);
  // Makes the present node the previous one. The next carryByPlatform compares against it, and so
  // can tell the first platform that it was left.
  history->rememberStandOn(history->standOnNode());
  history->setStandOnNode(b);
  history->carryByPlatform(srp);
  EXPECT_EQ(first->count("corbo_stepped_out"), 1);
  EXPECT_EQ(second->count("corbo_stepped_onto"), 1);
  history->rememberStandOn(history->standOnNode());
  // Unlinking tells the platform at once, without waiting for another carryByPlatform.
  history->unlinkFromParent();
  EXPECT_EQ(second->count("corbo_stepped_out"), 1);
  EXPECT_EQ(second->count("corbo_stepped_onto"), 1);
  EXPECT_EQ(history->standOnActor(), nullptr);
}

TEST_F(History, APlatformTakenOutOfTheSceneIsDropped) {
  // The reference keeps the actor alive after detach, so its recorded names can still be read.
  eRefPtr<RecordingActor> platform = new RecordingActor("platform", world.scene.get());
  auto* deck = new eTransform("deck", platform.get());
  history->setStandOnNode(deck);
  eSRP srp = eSRP::identity();
  history->carryByPlatform(srp);
  history->rememberStandOn(history->standOnNode());
  platform->detach();
  // The node is set again on purpose: a move may still report a deck whose platform has left the
  // scene, and carryByPlatform has to drop it.
  history->setStandOnNode(deck);
  history->carryByPlatform(srp);
  EXPECT_EQ(history->standOnNode(), nullptr);
  EXPECT_EQ(history->standOnActor(), nullptr);
  EXPECT_EQ(platform->count("corbo_stepped_out"), 0) << "a platform out of the scene hears nothing";
  history->rememberStandOn(nullptr);
  history->end();
  EXPECT_EQ(history->prevStandOnActor(), nullptr);
  // Leaves the history begun, as SetUp made it.
  history->begin(hero, nullptr);
}

TEST_F(History, ATurningPlatformCarriesAndTurnsTheHero) {
  auto* platform = new eTransform("platform", world.scene.get());
  auto* deck = new eTransform("deck", platform);
  eSRP before = eSRP::identity();
  // The carry is the difference between the platform's previous and present world transforms, so
  // both have to be set.
  platform->setPreviousWorldSRP(before);
  eSRP after = eSRP::identity();
  after.rot.setAxisAngle(0, 0, 1, 0.5f);
  platform->setWorldSRP(after);
  history->setStandOnNode(deck);
  // This local transform hides the fixture's actor of the same name; carryByPlatform changes it in
  // place.
  eSRP hero = eSRP::identity();
  hero.pos = {100, 0, 0};
  history->carryByPlatform(hero);
  EXPECT_NEAR(hero.pos.length(), 100, 1e-3f) << "the hero keeps its place on the platform";
  // Both vectors are 100 long, so dividing by 10000 gives the cosine between them, and 1 means the
  // hero turned by exactly the platform's angle.
  EXPECT_NEAR(hero.pos.dot(after.rot.rotateVector({100, 0, 0})) / 10000, 1, 1e-4f);
  const ePoint3 facing = hero.rot.rotateVector({0, 1, 0});
  const ePoint3 expected = after.rot.rotateVector({0, 1, 0});
  EXPECT_NEAR(facing.x, expected.x, 2e-3f);
  EXPECT_NEAR(facing.y, expected.y, 2e-3f);
}

TEST_F(History, ParentMotionFadesAfterLeavingThePlatform) {
  auto* platform = new eTransform("platform", world.scene.get());
  auto* deck = new eTransform("deck", platform);
  eSRP moved = eSRP::identity();
  moved.pos = {10, 0, 0};
  platform->setWorldSRP(moved);
  history->setStandOnNode(deck);
  history->update(&anim);
  EXPECT_FLOAT_EQ(history->getParentMotion().x, 10);
  history->setStandOnNode(nullptr);
  // One long step shows the exponential fade: 0.02 per time unit over 30 units makes 0.6, so 10
  // shrinks to about 5.49. Had the hero stayed linked, the platform's own motion would count
  // instead.
  anim.setLastDelta(30);
  history->update(&anim);
  EXPECT_NEAR(history->getParentMotion().x, 10 * std::exp(-0.6f), 1e-4f);
}

// The second frame is airborne and far below, and must not overwrite the stored point; x and z
// keep the values of the first.
TEST_F(History, LastGroundPointIsKeptOnGroundedSteps) {
  hero->setWorldSRP(eSRP{eQuat::identity(), {5, 6, 7}, 1});
  frame(0);
  hero->setWorldSRP(eSRP{eQuat::identity(), {50, 60, -300}, 1});
  frame(eHistory::NO_GROUND);
  EXPECT_FLOAT_EQ(history->lastGroundPoint.x, 5);
  EXPECT_FLOAT_EQ(history->lastGroundPoint.z, 7);
}

// Seed and sequence are static, shared by all histories, so setting the same seed again must
// replay the same pitches in the same order. The range includes 0.9 and excludes 1.1.
TEST_F(History, PitchesFollowOneSeedWithinRange) {
  eHistory::setSoundSeed(1);
  const float a = eHistory::nextPitch(), b = eHistory::nextPitch();
  eHistory::setSoundSeed(1);
  EXPECT_FLOAT_EQ(eHistory::nextPitch(), a);
  EXPECT_FLOAT_EQ(eHistory::nextPitch(), b);
  for (int i = 0; i < 1000; ++i) {
    const float p = eHistory::nextPitch();
    ASSERT_GE(p, 0.9f);
    ASSERT_LT(p, 1.1f);
  }
}

TEST_F(History, StartPointNamesAndTheirFatalText) {
  char name[eHistory::START_POINT_NAME_CHARS];
  // The index counts from 0 and the names from 1, so 3 gives "quib04". An index of -1 gives
  // "quib00", the name that the failing lookup below reports.
  for (auto [index, text] : {std::pair{0, "quib01"}, {3, "quib04"}, {-1, "quib00"}}) {
    eHistory::formatStartPointName(index, name);
    EXPECT_STREQ(name, text);
  }
  try {
    history->moveToStartPoint();
    // Reached if no error was raised; the missing start point must not pass silently.
    FAIL();
  } catch (const eErrorfException& e) {
    EXPECT_NE(std::string(e.getMessage().c_str()).find("startPoint 'quib00' not found."), std::string::npos);
  }
}

// The floor lies at height 10, so the hero drops from 50 to 10 and loses its motion. With the
// switch off it stays at 50.
TEST_F(History, PutOnTracePointDropsTheActorOntoTheGround) {
  world.add(makeMesh(floorQuad(-100, -100, 100, 100, 10)).get());
  hero->setPosition({0, 0, 50});
  history->motionV = {1, 2, 3};
  history->putOnTracePoint();
  EXPECT_FLOAT_EQ(hero->local().pos.z, 10);
  EXPECT_TRUE(history->motionV.isZero());
  history->putOnTracePointEnabled = false;
  hero->setPosition({0, 0, 50});
  history->putOnTracePoint();
  EXPECT_FLOAT_EQ(hero->local().pos.z, 50);
}

TEST_F(History, ReplicatedLandingSoundsOutOfRangeAreDropped) {
  EXPECT_EQ(history->onReplicatedMsg(2, 0.5f), -1);
  // The message is still claimed with 1 although its value is out of range; -1 is what the call
  // with 2 returns.
  EXPECT_EQ(history->onReplicatedMsg(1, 7.25f), 1);
  EXPECT_EQ(history->onReplicatedMsg(1, -3.0f), 1);
}
}  // namespace

namespace {
// The sound slots are the actor's memory of the sound windows its animation played; in a network game the history
// lends them to the model link (which hands them to the shared emitter of the current model) or to its own emitter.
TEST(HistorySoundSlots, ANetworkGameLendsThemToTheModelLinkOrTheEmitter) {
  ColliderScene world;
  struct Case {
    bool network;
    bool modelLink;
  } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
  for (const Case& c : cases) {
    theMPGame().setViewPlayer(c.network ? 0 : eMPGame::ALL_VIEWS);
    auto* hero = new Actor("hero", world.scene.get());
    new eALBox(hero, eALBoxCoords{{-30, -30, 0, 30, 30, 100}});
    auto* own = new eSndEmiter;
    hero->attachChild(own);
    eRefPtr<eModel> model = new eModel;
    eRefPtr<eGroup> root = new eGroup;
    model->build(root.get(), "hero", nullptr);
    auto* shared = static_cast<eSndEmiter*>(model->soundEmitter());
    eRefPtr<eModelCache> cache = new eModelCache;
    // Without this the cache is linked to no model, and the history must fall back on the hero's
    // own emitter.
    if (c.modelLink) cache->init(hero, model.get(), 0);
    eRefPtr<eHistory> history = new eHistory;
    history->begin(hero, nullptr);
    const eSoundWindowMemory* lent = c.network ? &history->soundSlots() : nullptr;
    // The model's emitter receives the lent slots in this call, so the checks have to follow it.
    cache->updateSoundEmitter(1);
    EXPECT_EQ(own->windowMemory(), c.modelLink ? nullptr : lent) << c.network << c.modelLink;
    EXPECT_EQ(shared->windowMemory(), c.modelLink ? lent : nullptr) << c.network << c.modelLink;

    eRefPtr<eModelCache> other = new eModelCache;
    // The second actor wears the same model and so shares its emitter. Its update must replace the
    // first hero's slots, or its sounds would use the wrong memory.
    other->init(new Actor("other", world.scene.get()), model.get(), 0);
    other->updateSoundEmitter(1);
    EXPECT_EQ(shared->windowMemory(), nullptr) << "another actor wearing the model plays with its own memory";

    history->end();
    // Ending the history takes the slots back from the link; the shared emitter is brought in line
    // by this update.
    cache->updateSoundEmitter(1);
    EXPECT_EQ(own->windowMemory(), nullptr) << "taken back at end";
    EXPECT_EQ(shared->windowMemory(), nullptr) << "taken back at end";
    hero->detach();
  }
  // Restores the global view setting for the tests that follow.
  theMPGame().setAllPlayerViews();
}
}  // namespace
