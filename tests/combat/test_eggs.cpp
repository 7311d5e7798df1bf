/*
 * Exercises egg pools, the throwers that draw on them and the targets they aim at, by starting
 * small scripted actors and calling their gadgets directly. A factory lends eggs from a pool of
 * fixed size; a thrower links one to its bone and releases it a set time after a throw message;
 * targets are listed in one static registry, from which an ending target must vanish. Time moves
 * only when a test ticks a gadget, so the tick counts are exact. Googletest builds a new fixture,
 * and so a new scene, for each Eggs test, but the registry, the viewport size and the dump filter
 * outlive a single test.
 */
#include <gtest/gtest.h>

#include "CombatScene.h"
#include "combat/EggTarget.h"
#include "combat/EggsFactory.h"
#include "combat/MultiTargetThrower.h"
#include "core/lang/Cloner.h"
#include "core/lang/Message.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/input/FrameState.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TraverseAction2.h"
#include "engine/script/vm/DumpMgr.h"
#include "game/GameTestUtil.h"

namespace {
constexpr char EGG_CLASS[] = "actor Egg {\n}\n";

// A nest of eggs with a thrower whose link bone is its "hand".
std::string throwerClass(const char* factory, int maxEggs) {
  // The maxEggs given here is the pool size the tests count against. The same text serves both
  // factory classes, since only the gadget's type name changes.
  return std::string("?actor Thrower {\n  gadget ") + factory + " eggs(maxEggs = " + std::to_string(maxEggs) +
         ")\n  prop eggs.meshName = \"scripts/egg.def\"\n  gadget eMultiTargetThrower thrower\n"
         "  prop thrower.linkBoneName = \"hand\"\n}\n";
}

// SetUp writes the egg class before a test adds an actor, because the meshName of every factory
// made here names that file.
struct Eggs : testing::Test {
  CombatScene s;
  void SetUp() override { s.files.write("scripts/egg.def", EGG_CLASS); }
  // The "hand" transform is hung under the actor before the start, so that the bone named by
  // linkBoneName exists once the gadgets begin.
  Actor* addThrower(const char* factory = "eEggsFactory", int maxEggs = 3) {
    const std::string text = throwerClass(factory, maxEggs);
    Actor* a = s.add(text.c_str());
    new eTransform("hand", a);
    CombatScene::start(a);
    return a;
  }
  // The actor is placed before it starts, and the target is enabled by hand afterwards. A test
  // that builds a target in another way must set enabled itself.
  Actor* addTarget(const ePoint3& at) {
    Actor* a = s.add("?actor Target {\n  gadget eEggTarget target\n}\n");
    CombatScene::place(a, at, eQuat::identity());
    CombatScene::start(a);
    target(a)->enabled = true;
    return a;
  }
  // The lookup goes by the type info of the base class and also finds an eEggsNotStatic, so one
  // helper serves both kinds of factory.
  static eEggsFactory* factory(Actor* a) { return static_cast<eEggsFactory*>(a->findGadget(eEggsFactory::staticTypeInfo())); }
  static eMultiTargetThrower* thrower(Actor* a) {
    return static_cast<eMultiTargetThrower*>(a->findGadget(eMultiTargetThrower::staticTypeInfo()));
  }
  static eEggTarget* target(Actor* a) { return static_cast<eEggTarget*>(a->findGadget(eEggTarget::staticTypeInfo())); }
};
}  // namespace

// The index is padded with a space to two characters: 0 gives "egg 0" and 10 gives "egg10", with
// no further separator.
TEST(EggNames, ThePrototypesNameAndTheIndexInTwoCharacters) {
  EXPECT_STREQ(eEggsFactory::eggName(eString("egg"), 0).c_str(), "egg 0");
  EXPECT_STREQ(eEggsFactory::eggName(eString("egg"), 9).c_str(), "egg 9");
  EXPECT_STREQ(eEggsFactory::eggName(eString("egg"), 10).c_str(), "egg10");
}

TEST_F(Eggs, ThePoolLendsItsEggsAndTakesBackTheHiddenOnes) {
  Actor* a = addThrower("eEggsFactory", 2);
  eEggsFactory* f = factory(a);
  ASSERT_EQ(f->eggCount(), 2);
  const eString first = f->egg(0)->name();
  // Only the ending is compared, so the check does not depend on the name that the egg's prototype
  // gets.
  EXPECT_EQ(std::string(first.c_str()).substr(first.length() - 2), " 0");
  eFloat two(2), three(3);
  EXPECT_TRUE(f->status("isNumEggsFree", &two));
  EXPECT_FALSE(f->status("isNumEggsFree", &three));
  // Two eggs are in the pool, so the first two calls succeed and the third gives null instead of
  // making another egg.
  Actor* lent = f->takeFreeEgg();
  ASSERT_TRUE(lent);
  EXPECT_TRUE(f->takeFreeEgg());
  EXPECT_EQ(f->takeFreeEgg(), nullptr);
  EXPECT_FALSE(f->status("isFreeEgg", nullptr));

  // An egg comes back by being hidden: collectHiddenEggs takes the lent egg out of the scene and
  // marks it as returned. The second egg was lent too but never hidden, so the free count is 1,
  // not 2.
  s.scene->attachChild(lent);
  lent->clearFlags(eNode::SHOWN);
  f->collectHiddenEggs();
  EXPECT_EQ(lent->parent(), nullptr);
  EXPECT_EQ(lent->throwerIndex(), Actor::RETURNED_TO_FACTORY);
  EXPECT_EQ(f->countFreeEggs(), 1);
  // The thrower itself is no egg of this pool. The checked call treats that as a fatal error,
  // whose text is caught here.
  EXPECT_NE(fatalText([&] { f->markEggAsFreeChecked(a, eEggsFactory::EGG_FREE); }).find("not found in factory"),
            std::string::npos);
}

// One egg is lent and one stays free, and the test attaches neither to the scene. A walk over the
// scene's children alone could miss them, so they have to be reached through the factory.
TEST_F(Eggs, AWalkThatEntersTheActorsStatesVisitsEveryEggLentOrFree) {
  Actor* a = addThrower("eEggsFactory", 2);
  eEggsFactory* f = factory(a);
  ASSERT_TRUE(f->takeFreeEgg());
  struct Seen : eTraverseAction2 {
    eArray<eNode*> nodes;
    int visit(eNode* node) override {
      nodes.append(node);
      // The visitor itself asks for the actor's states to be walked; returning CONTINUE only
      // carries on the ordinary traversal.
      walkActorStates(node);
      return CONTINUE;
    }
  } seen;
  a->accept(seen);
  for (int i = 0; i < f->eggCount(); ++i) {
    bool visited = false;
    for (eNode* n : seen.nodes) visited = visited || n == f->egg(i);
    EXPECT_TRUE(visited) << "egg " << i;
  }
}

TEST_F(Eggs, TheScriptDumpFlagsTheEggsAFactoryHoldsLentOrFree) {
  Actor* a = addThrower("eEggsFactory", 2);
  eEggsFactory* f = factory(a);
  // One egg is put in the scene and the other stays in the pool, so both situations are covered by
  // the one dump.
  s.scene->attachChild(f->takeFreeEgg());
  testing::internal::CaptureStdout();
  // The filter is global and is set back straight after the dump, before any expectation runs. The
  // captured text is thrown away, because the run flags are what counts.
  theDumpMgr.setMsgDumperFilter("egg.def");
  dumpSceneScripts();
  theDumpMgr.setMsgDumperFilter("");
  testing::internal::GetCapturedStdout();
  for (int i = 0; i < f->eggCount(); ++i) EXPECT_TRUE(f->egg(i)->runFlags & MESSAGE_DUMP) << "egg " << i;
  // The thrower's class mentions egg.def in a property but is not made from that file, so it must
  // stay unflagged.
  EXPECT_FALSE(a->runFlags & MESSAGE_DUMP);
}

// With maxEggs 0 there is no egg to offer, yet asking whether 0 eggs are free still answers yes,
// and the number of eggs in use works out as 0 - 0 = 0.
TEST_F(Eggs, AnEmptyPoolAnswersLikeOne) {
  Actor* a = addThrower("eEggsFactory", 0);
  eEggsFactory* f = factory(a);
  eFloat none(0), one(1);
  EXPECT_FALSE(f->status("isFreeEgg", nullptr));
  EXPECT_TRUE(f->status("isNumEggsFree", &none));
  EXPECT_FALSE(f->status("isNumEggsFree", &one));
  EXPECT_EQ(f->maxEggs - f->countFreeEggs(), 0);
}

TEST_F(Eggs, TheMultiFactorySelectsBySlotAndRefusesOtherIndices) {
  Actor* a = addThrower("eEggsNotStatic", 2);
  eEggsFactory* pool = factory(a);
  eRefPtr<eMultiEggsFactory> multi(new eMultiEggsFactory);
  // Only slot 2 is filled. A valid index whose slot is empty therefore selects null, just as an
  // index outside the slots does.
  multi->factories[2] = pool;
  struct Case {
    float index;
    eEggsFactory* current;
  } cases[] = {{2.7f, pool}, {0, nullptr}, {11, nullptr}, {-1, nullptr}};
  for (const Case& c : cases) {
    StdoutCapture out;
    multi->setIndex(c.index);
    EXPECT_EQ(multi->current, c.current) << c.index;
  }
  // The last case left current null, so a slot has to be selected again before eggs can be drawn
  // through the multi factory.
  multi->setIndex(2);
  Actor* egg = multi->takeFreeEgg();
  ASSERT_TRUE(egg);
  EXPECT_TRUE(multi->markEgg(egg, eEggsFactory::EGG_FREE));
  // The unchecked form reports an actor that is no egg by returning false, where
  // markEggAsFreeChecked ends in a fatal error.
  EXPECT_FALSE(multi->markEgg(a, eEggsFactory::EGG_FREE));
}

// The charge of 60 enters the power as it is: 45 units more than 15 raise the result from 1631 to
// 4238, a gain of 2607.
TEST_F(Eggs, TheLaunchPowerGrowsWithTheUnclampedCharge) {
  Actor* a = addThrower();
  EXPECT_FLOAT_EQ(thrower(a)->launchPower(15), 1631);
  EXPECT_FLOAT_EQ(thrower(a)->launchPower(60), 4238);
}

TEST_F(Eggs, TheConeSearchReachesJustShortOfItsRadius) {
  Actor* a = addThrower();
  eMultiTargetThrower* t = thrower(a);
  // The radius is pulled in to the minimum distance, so the search has one bound to test: a target
  // at 1000 is missed and one at 999 is found.
  t->searchRadius = t->minAutoTargetDistance;
  Actor* far = addTarget({0, -1000, 0});
  EXPECT_EQ(t->coneSearch(), nullptr);
  Actor* near = addTarget({0, -999, 0});
  EXPECT_EQ(t->coneSearch(), target(near));
  // This target is only about 412 units away but some 76 degrees off the -y axis on which the
  // others lie. The farther one is still chosen, so distance alone does not decide.
  Actor* aside = addTarget({400, -100, 0});
  EXPECT_EQ(t->coneSearch(), target(near));
  (void)far;
  (void)aside;
}

// Both targets have the same height and distance and differ only in the sign of y, which leaves
// the direction as the sole reason for the refusal.
TEST_F(Eggs, TheScoredSearchRejectsATargetBehind) {
  Actor* a = addThrower();
  eMultiTargetThrower* t = thrower(a);
  addTarget({0, 500, 128});
  EXPECT_EQ(t->scoredSearch(), nullptr);
  Actor* ahead = addTarget({0, -500, 128});
  EXPECT_EQ(t->scoredSearch(), target(ahead));
}

TEST_F(Eggs, AThrowWaitsItsTimeAndLaunchesOnlyAnAttachedEgg) {
  Actor* a = addThrower();
  eMultiTargetThrower* t = thrower(a);
  eMsg throwMsg("throw");
  CombatScene::send(a, t, throwMsg);
  // Without an attached egg the wait still runs out: the pending flag clears after 40 ticks and
  // nothing is released, so a throw cannot stay pending for an egg linked later.
  for (int i = 0; i < 40; ++i) t->tick(1);
  EXPECT_FALSE(t->throwPending);
  EXPECT_EQ(t->releasedEgg, nullptr);

  // Linking takes an egg for the thrower and stamps it with the thrower's slot, by which the egg
  // can be traced back to its owner.
  ASSERT_TRUE(t->linkEgg(nullptr));
  Actor* egg = t->attachedEgg.get();
  EXPECT_EQ(egg->throwerIndex(), t->throwerSlot);
  CombatScene::send(a, t, throwMsg);
  // The same wait is now split as 39 + 1 ticks to pin the moment of release: not on tick 39, but
  // on tick 40.
  for (int i = 0; i < 39; ++i) t->tick(1);
  EXPECT_EQ(t->releasedEgg, nullptr);
  t->tick(1);
  EXPECT_EQ(t->releasedEgg, egg);
  EXPECT_FALSE(t->status("canShow", nullptr));
  EXPECT_FALSE(t->status("areMyEggsReleased", nullptr));
}

// A target is held by plain pointer in the registry, the lock and the queue. All three must let go
// of it when its actor ends, or they would point at a dead gadget.
TEST_F(Eggs, AnEndingTargetLeavesTheRegistryTheThrowerAndTheQueue) {
  Actor* a = addThrower();
  eMultiTargetThrower* t = thrower(a);
  Actor* first = addTarget({0, -100, 0});
  Actor* second = addTarget({0, -200, 0});
  Actor* third = addTarget({0, -300, 0});
  t->lockedTarget = target(first);
  t->locked = true;
  // The queue holds second, then first. Ending first must remove its entry alone and keep second
  // at index 0.
  t->targetQueue.append(target(second));
  t->targetQueue.append(target(first));
  first->end();
  EXPECT_EQ(t->lockedTarget, nullptr);
  EXPECT_FALSE(t->locked);
  ASSERT_EQ(t->targetQueue.count(), 1);
  EXPECT_EQ(t->targetQueue[0], target(second));
  // Removal fills the gap with the last entry: [first, second, third] becomes [third, second].
  // Registry order is therefore not the order of creation, and an index kept across a removal may
  // name another target.
  const eArray<eEggTarget*>& registry = eEggTarget::registry();
  ASSERT_EQ(registry.count(), 2);
  EXPECT_EQ(registry[0], target(third));
  EXPECT_EQ(registry[1], target(second));
}

TEST_F(Eggs, ATargetStaysCurrentForItsTimeAndAimsWithItsLocalOffset) {
  Actor* a = addTarget({100, 0, 0});
  eEggTarget* t = target(a);
  // Being current lasts five ticks of 1: the flag survives the fourth and drops on the fifth.
  t->setCurrent(true);
  for (int i = 0; i < 4; ++i) t->tick(1);
  EXPECT_TRUE(t->current);
  t->tick(1);
  EXPECT_FALSE(t->current);
  t->offset = ePoint3{10, 0, 0};
  // With this flag the offset turns with the actor. Without the turn the aim would be (110, 0),
  // whereas a yaw of 90 degrees moves the 10 units over to the y axis.
  t->offsetInLocal = true;
  CombatScene::place(a, {100, 0, 0}, yawDegrees(90));
  const ePoint3 aim = t->aimPoint();
  const ePoint3 turned = yawDegrees(90).rotateVector(ePoint3{10, 0, 0});
  EXPECT_NEAR(aim.x, 100 + turned.x, 1e-3f);
  EXPECT_NEAR(aim.y, turned.y, 1e-3f);
}

// Actors made from one class, or from two classes that extend one, share the class's plain factory and its pool;
// each has a factory and a pool of its own when the class declares eEggsNotStatic.
TEST_F(Eggs, ActorsOfOneClassShareAPlainFactoryAndEachHasItsOwnNotStaticOne) {
  struct Case {
    const char* factory;
    bool subclasses;
    bool shared;
  } cases[] = {{"eEggsFactory", false, true},
               {"eEggsFactory", true, true},
               {"eEggsNotStatic", false, false},
               {"eEggsNotStatic", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.factory) + (c.subclasses ? ", two subclasses" : ", one class"));
    // The factory's name is part of the path, so the two kinds of factory get separate base
    // classes and cannot share a pool between cases.
    const std::string base = std::string("scripts/duelist_") + c.factory + ".def";
    s.files.write(base.c_str(), (std::string("actor Duelist {\n  gadget ") + c.factory +
                                 " stones(maxEggs = 3)\n  prop stones.meshName = \"scripts/egg.def\"\n}\n")
                                    .c_str());
    // Without subclasses both entries keep the base path, and the two actors come from one class
    // file.
    std::string classes[2] = {base, base};
    if (c.subclasses)
      for (int i = 0; i < 2; ++i) {
        classes[i] = std::string("scripts/duelist_") + c.factory + "_" + std::to_string(i) + ".def";
        const std::string text = std::string("actor Duelist") + std::to_string(i) + " extends scripts.duelist_" +
                                 c.factory + " {\n}\n";
        s.files.write(classes[i].c_str(), text.c_str());
      }
    Actor* a = s.add(classes[0].c_str());
    Actor* b = s.add(classes[1].c_str());
    ASSERT_TRUE(a && b);
    CombatScene::start(a);
    CombatScene::start(b);
    eEggsFactory* fa = factory(a);
    eEggsFactory* fb = factory(b);
    ASSERT_TRUE(fa && fb);
    EXPECT_EQ(fa == fb, c.shared);
    // Draining the first factory shows whose eggs they were: a shared pool leaves the second with
    // 0, while a pool of its own still has all 3.
    while (fa->takeFreeEgg()) {
    }
    EXPECT_EQ(fb->countFreeEggs(), c.shared ? 0 : 3) << "the other's eggs once the first has taken all of its own";
  }
}

TEST(EggFactories, AStaticFactoryIsSharedByClonesAndTheOtherIsNot) {
  eRefPtr<eEggsFactory> shared(new eEggsFactory);
  eRefPtr<eEggsNotStatic> own(new eEggsNotStatic);
  Cloner cloner;
  EXPECT_EQ(shared->clone(cloner), shared.get());
  // The clone is a new object, so it is put in an owning pointer at once. The shared factory's
  // clone is the factory itself, which already has an owner.
  eRefPtr<eRefCounter> copy(static_cast<eRefCounter*>(own->clone(cloner)));
  EXPECT_NE(copy.get(), own.get());
  EXPECT_TRUE(copy->isKindOf<eEggsNotStatic>());
}

namespace {
// A view whose clip w is 100 everywhere: a point (x, y, z) lands at (x / 100, y / 100) on the screen.
struct FlatViewHost : TestHost {
  bool getViewProjection(eMatrix4* out) const override {
    *out = eMatrix4::identity();
    out->m[15] = 100;
    return true;
  }
};
}  // namespace

// The multi-target display: ten cursor frames in the overlay, each holding the 64 x 64 cursor icon; the target
// under the 2D cursor is queued once, and its frame shows at its place on the screen.
TEST_F(Eggs, TheCursorFramesHoldTheCursorIconAndMarkTheQueuedTargetOnTheScreen) {
  constexpr char ICON[] = "menu\\UserInterface\\cannonCursor_frame.tga";
  eRefPtr<eBitmap> bitmap(new eBitmap);
  bitmap->setName(ICON);
  // The bitmap is registered under the icon's name before the actor starts, so that the materials
  // can be compared with this very object further down.
  eResourceStorage::instance().addNamed(ICON, &loadBitmapResource, bitmap.get());
  new eGroup("OrthoNode", s.scene.get());
  FlatViewHost host;
  // The viewport size is global and enters the expected screen positions. The last lines of the
  // test set it to 640 x 480 for whatever runs next.
  viewportWidthPixels = 800;
  viewportHeightPixels = 600;
  Actor* a = s.add(
      "?actor Gun {\n  gadget eEggsFactory eggs(maxEggs = 1)\n  prop eggs.meshName = \"scripts/egg.def\"\n"
      "  gadget eMultiTargetThrower thrower(enableMultiTargetDisplay = true)\n"
      "  prop thrower.linkBoneName = \"hand\"\n}\n");
  new eTransform("hand", a);
  CombatScene::start(a);
  eMultiTargetThrower* t = thrower(a);
  ASSERT_EQ(t->cursorFrames.count(), eMultiTargetThrower::CURSOR_FRAMES);
  for (const eRefPtr<eNode>& frame : t->cursorFrames) {
    ASSERT_TRUE(frame->isKindOf<eGroup>());
    eNode* icon = static_cast<eGroup*>(frame.get())->child(0);
    ASSERT_TRUE(icon && icon->isKindOf<eTriMesh>());
    auto* mesh = static_cast<eTriMesh*>(icon);
    const eGeoArray<ePoint4>& corners = *mesh->geoSet()->positions();
    // Corners 0 and 3 lie diagonally opposite, so their differences give the full width and height
    // of the icon.
    EXPECT_FLOAT_EQ(corners[3].x - corners[0].x, 64);
    EXPECT_FLOAT_EQ(corners[3].y - corners[0].y, 64);
    ASSERT_TRUE(mesh->material() && mesh->material()->layer(0));
    EXPECT_EQ(mesh->material()->layer(0)->bitmap(), bitmap.get());
  }
  // Divided by 100 the point is (0.2, 0.3). From the centre (400, 300) that gives x = 400 + 0.2 *
  // 400 = 480 and y = 300 - 0.3 * 300 = 210, as screen y runs down.
  addTarget({20, 30, 0});  // seen at (480, 210)
  // The cursor is 10 pixels off in each direction, so the target is picked by nearness and not by
  // an exact hit.
  eFloatMsg x("set2DCursorX", 470), y("set2DCursorY", 200);
  t->receiveMsg(&x);
  t->receiveMsg(&y);
  eMsg acquire("tryToAcquireCannontarget");
  t->receiveMsg(&acquire);
  t->receiveMsg(&acquire);
  EXPECT_EQ(t->targetQueue.count(), 1) << "a target is queued once";
  // The queued target gets its frame here, so the frames are examined only after this call.
  t->postUpdate();
  ASSERT_TRUE(t->cursorFrames[0]->hasFlags(eNode::ENABLED));
  const ePoint3 at = static_cast<eTransform*>(t->cursorFrames[0].get())->local().pos;
  EXPECT_FLOAT_EQ(at.x, 480);
  EXPECT_FLOAT_EQ(at.y, 210);
  for (int i = 1; i < eMultiTargetThrower::CURSOR_FRAMES; ++i)
    EXPECT_FALSE(t->cursorFrames[i]->hasFlags(eNode::ENABLED)) << "frame " << i;
  viewportWidthPixels = 640;
  viewportHeightPixels = 480;
}
