/*
 * Drives a small scene step by step and checks when a box zone reports actors as entering or
 * leaving. The zone's sensor gathers actors of a chosen class whose boxes touch it, and the zone
 * then tests one point per actor to fill its inside list. Enter and leave actions send messages to
 * a recorder node, so the tests count message names there. The remaining tests cover script
 * messages, restart, deleted actors, archives and debug drawing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "SceneTestUtil.h"
#include "engine/input/FrameState.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Zone.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"

namespace {
eALBoxCoords cubeAt(const ePoint3& p) { return eALBoxCoords{{p.x - 1, p.y - 1, p.z - 1, p.x + 1, p.y + 1, p.z + 1}}; }

// Holds one scene with one zone spanning 0 to 10 in x and y and 0 to 60 in z. The scene must be
// declared before the recorder, whose initializer uses it.
struct Zones : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  RecorderNode* log = new RecorderNode("log", scene.get());
  eBoxZone* zone = nullptr;
  float clock = 0;
  eRefPtr<Script> creature = makeClass("Creature", nullptr);
  eArray<eRefPtr<Script>> classes;

  void SetUp() override { zone = addZone(scene.get(), eBox3{{0, 0, 0}, {10, 10, 60}}); }

  // The actions of a new zone go to the same recorder, so count() adds up the messages of the
  // fixture's zone and any further one.
  eBoxZone* addZone(eGroup* parent, const eBox3& b) {
    auto* z = new eBoxZone(b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z);
    z->addEnterAction(eAction(log, "entered", nullptr, 0, false));
    z->addLeaveAction(eAction(log, "left", nullptr, 0, false));
    parent->attachChild(z);
    return z;
  }
  static Script* makeClass(const char* name, Script* base) {
    Script* s = new Script;
    s->setName(name);
    s->setExtendsScript(base);
    return s;
  }
  // The class of that name, extending Creature.
  Script* classNamed(const char* name) {
    // Reusing a class that was already made lets two "Hero" actors share one Script object.
    for (const eRefPtr<Script>& s : classes)
      if (s->name().equals(name)) return s.get();
    classes.append(makeClass(name, creature.get()));
    return classes.last().get();
  }
  Actor* addActor(const char* name, const char* scriptClass, const ePoint3& at) {
    Actor* a = new Actor(name, scene.get());
    a->setScript(classNamed(scriptClass));
    a->setPosition(at);
    a->computeWorldSRP();
    // The box is centred on the position just given to the actor, so the two agree from the first
    // step.
    new eALBox(a, cubeAt(at));
    return a;
  }
  // The clock is passed before it is advanced: the first step runs at time 0, the second at 1.
  void step() { scene->update(1, clock++); }
  // Counts from the start of the test, since nothing empties the recorder between steps.
  int count(const char* name) const { return int(std::count(log->received.begin(), log->received.end(), name)); }
};
}  // namespace

TEST_F(Zones, ActorsOfTheChosenClassEnterAndLeave) {
  Actor* hero = addActor("hero", "Hero", ePoint3{5, 5, 0});
  step();
  step();
  EXPECT_EQ(count("entered"), 1);
  ASSERT_EQ(zone->insideList().count(), 1);
  EXPECT_EQ(zone->insideList()[0].actor, hero);
  EXPECT_EQ(log->senders.back(), zone);
  // A further step with the hero still inside adds no message: the action fires on the crossing,
  // not while the actor stays.
  step();
  EXPECT_EQ(count("entered"), 1);

  // x = 50 is well outside the range 0 to 10.
  hero->setPosition(ePoint3{50, 5, 0});
  step();
  step();
  EXPECT_EQ(count("left"), 1);
  EXPECT_EQ(zone->insideList().count(), 0);
}

TEST_F(Zones, OtherClassesAreTrackedOnlyAfterSetActorClass) {
  addActor("villager", "Villager", ePoint3{5, 5, 0});
  step();
  step();
  EXPECT_EQ(count("entered"), 0);
  int index = scene->indexOfChild(zone);
  // Villager extends Creature, so choosing the base class makes the sensor accept it. Before this
  // message the zone ignored the villager, though it stood inside.
  eRefPtr<eRefMsg> msg(new eRefMsg("setActorClass", new eString2("Creature")));
  EXPECT_EQ(zone->receiveMsg(msg.get()), 1);
  // Changing the class must not move the zone among the scene's children.
  EXPECT_EQ(scene->indexOfChild(zone), index);
  EXPECT_STREQ(zone->getSensor()->className().c_str(), "Creature");
  step();
  EXPECT_EQ(count("entered"), 1);
}

TEST_F(Zones, TheTestPointLiesFiftyAboveTheOriginAndFacesCount) {
  addActor("onFace", "Hero", ePoint3{5, 5, 10});  // test point z = 60, on the top face
  addActor("above", "Hero", ePoint3{5, 5, 11});   // overlaps the box, test point outside
  step();
  step();
  EXPECT_EQ(count("entered"), 1);
  // Both cubes overlap the zone, so the sensor lists two actors. The second cube spans z 10 to 12,
  // but its test point is at 11 + 50 = 61, above the face at 60.
  EXPECT_EQ(zone->getSensor()->colliders().count(), 2);
  ASSERT_EQ(zone->insideList().count(), 1);
  EXPECT_STREQ(zone->insideList()[0].actor->name().c_str(), "onFace");
}

TEST_F(Zones, TwoActorsEnteringFireTwiceInSensorOrder) {
  Actor* a = addActor("a", "Hero", ePoint3{2, 2, 0});
  Actor* b = addActor("b", "Hero", ePoint3{8, 8, 0});
  step();
  EXPECT_EQ(count("entered"), 2);
  ASSERT_EQ(zone->insideList().count(), 2);
  // The inside list must follow the sensor's order. Which actor comes first is left open, so the
  // next check accepts both orders.
  EXPECT_EQ(zone->insideList()[0].actor, zone->getSensor()->colliders()[0]);
  EXPECT_TRUE((zone->insideList()[0].actor == a && zone->insideList()[1].actor == b) ||
              (zone->insideList()[0].actor == b && zone->insideList()[1].actor == a));
}

TEST_F(Zones, AZoneMovedByItsParentRefitsItsBoxInTheSameUpdate) {
  eTransform* mover = new eTransform("mover", nullptr);
  scene->attachChild(mover, 0);
  eBoxZone* carried = addZone(mover, eBox3{{0, 0, 0}, {10, 10, 60}});
  addActor("hero", "Hero", ePoint3{105, 5, 0});
  step();
  int before = count("entered");
  // The carried box moves from x 0..10 to 100..110, which takes in the hero at 105. A single step
  // has to refit the box and notice the hero.
  mover->setPosition(ePoint3{100, 0, 0});
  step();
  EXPECT_EQ(count("entered"), before + 1);
  // The first box value is the lower x: 0 + 100.
  EXPECT_EQ(carried->getSensor()->getBox().v[0], 100);
}

TEST_F(Zones, ScriptMessagesAndRestart) {
  addActor("hero", "Hero", ePoint3{5, 5, 0});
  step();
  ASSERT_EQ(zone->insideList().count(), 1);
  eMsg enter("execEnterActions");
  // The message lives on the stack, so the test holds a reference of its own. A receiver that
  // takes and drops one then can't bring the count to zero.
  enter.ref();
  EXPECT_EQ(zone->receiveMsg(&enter), 1);
  // The message runs the enter actions once more but adds no second entry for the hero.
  EXPECT_EQ(count("entered"), 2);
  EXPECT_EQ(zone->insideList().count(), 1);

  // Restart empties the inside list without leave actions, so the next step sees the hero as a
  // newcomer and the count goes from 2 to 3.
  zone->restart(&scene->anim());
  EXPECT_EQ(zone->insideList().count(), 0);
  EXPECT_EQ(count("left"), 0);
  step();
  EXPECT_EQ(count("entered"), 3);

  eMsg empty("emptyInsideInfo");
  empty.ref();
  zone->receiveMsg(&empty);
  EXPECT_EQ(zone->insideList().count(), 0);
  EXPECT_EQ(count("left"), 0);
}

TEST_F(Zones, AnActorThatLeavesTheSceneIsForgottenWithoutLeaveActions) {
  addActor("hero", "Hero", ePoint3{5, 5, 0});
  step();
  ASSERT_EQ(zone->insideList().count(), 1);
  Actor* gone = static_cast<Actor*>(scene->findChild("hero"));
  gone->detach();  // the last reference: the actor is deleted here
  // The entry is gone at once, with no step in between, so neither list is left with a pointer to
  // the deleted actor.
  EXPECT_EQ(zone->insideList().count(), 0);
  EXPECT_TRUE(zone->getSensor()->colliders().isEmpty());
  step();
  EXPECT_EQ(count("left"), 0);
}

TEST_F(Zones, ArchiveKeepsActionsAndClassAndRefusesSensorColliders) {
  // A class other than the one the zone starts with, so the check after loading can't pass by
  // default.
  zone->getSensor()->setClassName("Pirate");
  std::vector<uint8_t> bytes = saveToBytes(scene.get());
  {
    eRefPtr<eScene> back = loadFromBytes<eScene>(bytes);
    auto* z = static_cast<eBoxZone*>(back->findByType(eBoxZone::staticTypeInfo()));
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(z->hasFlags(eNode::WORLD_CHANGED));
    EXPECT_STREQ(z->getSensor()->className().c_str(), "Pirate");
    EXPECT_EQ(z->enterActions().count(), 1);
    EXPECT_STREQ(z->enterActions().at(0).message().c_str(), "entered");
    EXPECT_EQ(z->box().max.z, 60);
    // Saving the loaded scene again must give the same bytes, which also covers fields not
    // compared one by one.
    EXPECT_EQ(saveToBytes(back.get()), bytes);
  }
  // Makes the fixture's scene the current one again after another scene was loaded and released.
  eScene::setCurrent(scene.get());

  // The sensor record: its class uid, then its collider count.
  uint32_t actorUid = 0x07EA0000u;
  auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(&actorUid),
                        reinterpret_cast<uint8_t*>(&actorUid) + 4);
  ASSERT_NE(at, bytes.end());
  std::vector<uint8_t> bad = bytes;
  // The count follows the four uid bytes, so offset 4 is its lowest byte in little-endian order.
  // Setting it to 1 turns a count of 0 into 1, which the loader must refuse.
  bad[size_t(at - bytes.begin()) + 4] = 1;
  EXPECT_EQ(fatalMessageOf([&] { loadFromBytes<eScene>(bad); }), "eALZoneSensor: nonzero number of colliders in stream.");
  eScene::setCurrent(scene.get());
}

TEST_F(Zones, DebugDrawingUsesTheColourMask) {
  struct ColourContext : RecordingContext {
    void setColor(float r, float g, float b) override { colours.push_back(ePoint3{r, g, b}); }
    std::vector<ePoint3> colours;
  } ctx;
  // With the key's press count at zero, nothing may be drawn.
  zone->innerDraw(ctx);
  EXPECT_TRUE(ctx.colours.empty());
  debugKeyPressCounts[eZone::DEBUG_DRAW_KEY] = 1;
  zone->innerDraw(ctx);
  // Green is in bits 8 to 15 and blue in bits 16 to 23; the top byte, 0xAB here, does not affect
  // the colour.
  zone->setColorMask(0xAB00FF00u);
  zone->innerDraw(ctx);
  // The key counts are global, so this one is reset before the assertion below, which would leave
  // the test on failure.
  debugKeyPressCounts[eZone::DEBUG_DRAW_KEY] = 0;
  ASSERT_GE(ctx.colours.size(), 4u);
  EXPECT_EQ(ctx.colours[0], (ePoint3{0, 1, 0}));
  EXPECT_EQ(ctx.colours[2], (ePoint3{0, 1, 0}));
  zone->setColorMask(0x00FF0000u);
  debugKeyPressCounts[eZone::DEBUG_DRAW_KEY] = 1;
  ctx.colours.clear();
  zone->innerDraw(ctx);
  debugKeyPressCounts[eZone::DEBUG_DRAW_KEY] = 0;
  EXPECT_EQ(ctx.colours[0], (ePoint3{0, 0, 1}));
}
