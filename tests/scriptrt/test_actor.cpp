/*
 * Runs actors on hand-built script classes and checks their life cycle, gadgets, fields, signals,
 * messages and archives. An actor gets its gadgets when its script is set, binds nodes and signal
 * masks in begin(), and enters its states in startScript(). The fixture provides a current scene
 * as the default parent, and a derived fixture adds two switches and a door that count signals.
 * Declarations and signal handlers have to be in the class before the actors that use them begin.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ScriptTestUtil.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "engine/gadgets/ValueGadgets.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/ScriptOptions.h"
#include "engine/script/runtime/When.h"

namespace {
struct ActorTest : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  void SetUp() override {
    // Makes the scene current before a test creates actors, and TearDown takes it away again
    // before the fixture releases the scene.
    eScene::setCurrent(scene.get());
    LogGadget::log.clear();
  }
  void TearDown() override { eScene::setCurrent(nullptr); }

  // The parent keeps the actor alive, so the returned pointer is only borrowed and is no longer
  // valid once the actor is detached and freed.
  Actor* addActor(const char* name, Script* script, eGroup* parent = nullptr) {
    Actor* a = new Actor(name, parent ? parent : scene.get());
    a->setScript(script);
    return a;
  }
};
}  // namespace

// The slots follow the order of declaration, outer 0, inner 1 and base 2, but begin() goes by
// state: the class first, then the base of open, then open itself. The expected log therefore
// differs from the slot order.
TEST_F(ActorTest, BeginNotifiesGadgetsBasesFirstAndOuterStatesFirst) {
  eRefPtr<Script> script(newClass("Door"));
  State* open = addState(script.get(), script.get(), "open");
  eRefPtr<State> base(new State("base"));
  open->setExtendsBase(base.get());
  declareGadget(script.get(), script.get(), LogGadget::staticTypeInfo(), "outer");
  declareGadget(script.get(), open, LogGadget::staticTypeInfo(), "inner");
  declareGadget(script.get(), base.get(), LogGadget::staticTypeInfo(), "base");
  // The path is relative to the door, so "../frame" means a sibling in the scene. It is bound in
  // begin() and cleared again in end().
  int frame = declareNode(script.get(), open, "frame", eNode::staticTypeInfo(), "../frame");
  new eNode("frame", scene.get());
  Actor* door = addActor("door", script.get());

  door->begin();
  EXPECT_EQ(LogGadget::log, (std::vector<std::string>{"begin outer", "begin base", "begin inner"}));
  auto* inner = static_cast<LogGadget*>(door->gadgets[1].get());
  EXPECT_EQ(inner->speed, 2.5f);  // the declared default
  EXPECT_EQ(inner->polled, 7);    // a property without storage keeps its own value
  // A gadget has a tag only between begin() and end().
  EXPECT_NE(inner->tag(), eRefCounter::NO_TAG);
  ASSERT_NE(door->nodes[frame], nullptr);
  EXPECT_STREQ(door->nodes[frame]->name().c_str(), "frame");
  EXPECT_EQ(scene->sendMsgByName(door, "ping"), 1);
  EXPECT_EQ(static_cast<LogGadget*>(door->gadgets[0].get())->pings, 1);  // the first listener takes it
  // Until startScript() no state below the class is active, although the gadgets of open have
  // already begun.
  EXPECT_EQ(door->activePath[1], nullptr);

  door->begin();  // once begun, only the pivot part runs again
  EXPECT_EQ(LogGadget::log.size(), 3u);
  door->startScript();
  EXPECT_EQ(LogGadget::log.back(), "launch inner");
  EXPECT_EQ(door->activePath[0], script.get());
  door->end();
  EXPECT_EQ(LogGadget::log.back(), "end inner");
  EXPECT_EQ(door->nodes[frame], nullptr);
  EXPECT_EQ(inner->tag(), eRefCounter::NO_TAG);
  EXPECT_FALSE(door->isBegun());

  Actor* idle = addActor("idle", script.get());
  LogGadget::log.clear();
  idle->end();  // never begun: nothing to end
  EXPECT_TRUE(LogGadget::log.empty());
}

// A gadget whose clone is a new object, like Float, exists once per actor. Rnd returns itself as
// its clone, so both actors point to the same one.
TEST_F(ActorTest, GadgetsArePerActorUnlessTheirCloneIsTheObject) {
  eRefPtr<Script> script(newClass("C"));
  declareGadget(script.get(), script.get(), Float::staticTypeInfo(), "f");
  declareGadget(script.get(), script.get(), Rnd::staticTypeInfo(), "r");
  Actor* a = addActor("a", script.get());
  Actor* b = addActor("b", script.get());
  EXPECT_NE(a->gadgets[0], b->gadgets[0]);
  EXPECT_EQ(a->gadgets[1], b->gadgets[1]);
  EXPECT_STREQ(a->gadgets[0]->name().c_str(), "f");
  EXPECT_EQ(a->findGadget(Rnd::staticTypeInfo()), a->gadgets[1].get());

  Cloner cloner;
  eRefPtr<Actor> copy(static_cast<Actor*>(cloner.clone(a)));
  EXPECT_EQ(copy->script(), a->script());
  // Cloning an actor shares the script but makes new gadgets, otherwise the copy would change the
  // values of the original.
  EXPECT_NE(copy->gadgets[0], a->gadgets[0]);
  EXPECT_TRUE(copy->gadgets[0]->isKindOf<Float>());

  eRefPtr<Script> broken(newClass("Broken"));
  static eTypeInfo abstractType("Nothing", 0x7F100002u, Gadget::staticTypeInfo(), nullptr, nullptr,
                                eTypeInfo::ABSTRACT);
  declareGadget(broken.get(), broken.get(), &abstractType, "n");
  eRefPtr<Actor> c(new Actor);
  // The type is abstract and has no factory. Gadgets are made in setScript, so the error appears
  // there and not at begin().
  EXPECT_EQ(fatalMessageOf([&] { c->setScript(broken.get()); }), "Class Nothing cannot be instantiated.");
}

// Editable values follow the last '?' of the class name as name=value pairs joined by '&'. They
// override the cell defaults, but only for fields that carry the EDIT bit.
TEST_F(ActorTest, EditableValuesAndSessionFields) {
  eRefPtr<Script> script(newClass("E"));
  constexpr uint16_t EDIT = 0x10, SESSION = 0x200;
  int speed = addField(script.get(), "speed", TYPE_FLOAT, EDIT);
  int locked = addField(script.get(), "locked", TYPE_BOOL, EDIT);
  int count = addField(script.get(), "count", TYPE_INT, EDIT);
  int hp = addField(script.get(), "hp", TYPE_SHORT, EDIT | SESSION);
  addField(script.get(), "fixed", TYPE_INT, 0);
  int label = addField(script.get(), "label", TYPE_STR, 0);
  // Goes from field index to cell, as the two differ once a wide field comes before.
  auto cell = [&](Actor* a, int field) { return a->cells[script->fields()[field].cell()]; };
  script->cellDefaults()[script->fields()[count].cell()] = 5;
  // The default of a string field is the index of a string constant, and after begin() the actor's
  // cell reads as that string.
  script->cellDefaults()[script->fields()[label].cell()] = uint32_t(script->addStringConst("door"));

  Actor* a = addActor("a", script.get());
  // Mixes good and bad pairs: count gets a float for an int field, fixed is not editable, and
  // ghost does not exist. Each of these three only causes a warning, and the pairs after it are
  // still applied.
  a->className = "?actor E {}?speed=2.5 & locked=1&count=3.0 & fixed=2 & ghost=1 & hp=-70000";
  testing::internal::CaptureStdout();
  a->begin();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(cellToFloat(cell(a, speed)), 2.5f);
  EXPECT_EQ(cell(a, locked), 1);
  EXPECT_EQ(cell(a, count), 5);
  // The value is cut to 16 bits without a warning: -70000 becomes -4464.
  EXPECT_EQ(cell(a, hp), int16_t(-70000));
  EXPECT_STREQ(cellToString(cell(a, label)).c_str(), "door");
  EXPECT_NE(out.find("WARNING: parseEditables: value does not match field 'int count' (fl=1, at '3.0').\n"),
            std::string::npos);
  EXPECT_NE(out.find("WARNING: parseEditables: field 'int fixed' is not editable'd.\n"), std::string::npos);
  EXPECT_NE(out.find("WARNING: parseEditables: field 'ghost' not found ($/a / ?actor E {}?speed"),
            std::string::npos);

  a->cells[script->fields()[hp].cell()] = 44;
  a->cells[script->fields()[speed].cell()] = 0;
  testing::internal::CaptureStdout();
  a->restart(nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(cell(a, hp), 44);  // a session field keeps its value over restarts
  // The cell was set to 0 above and has no default of its own, so 2.5 shows that restart applies
  // the editables again.
  EXPECT_EQ(cellToFloat(cell(a, speed)), 2.5f);

  struct Case {
    const char* editables;
    const char* message;
  } cases[] = {
      {"speed=2x", "parseEditables: next field '&' separator expected at 'x' (while parsing string 'speed=2x')"},
      {" =1", "parseEditables: field name expected at '=1' (while parsing string ' =1')"},
      {"speed 1", "parseEditables: field/value Separator '=' expected at '1' (while parsing string 'speed 1')"},
  };
  // Broken syntax is fatal, unlike a wrong name or type, and the message quotes both the rest of
  // the text and the full string.
  for (const Case& c : cases) {
    a->className = eString("scripts/e.def?") + c.editables;
    EXPECT_EQ(fatalMessageOf([&] { a->parseEditables(true); }), c.message);
  }
}

// Only persistent fields are copied, packed one after another, and the return value is the next
// free position. Starting at 10, the vector takes 10 to 13 and lives takes 14, so the result is 15
// and scratch leaves no gap.
TEST_F(ActorTest, PersistentFieldsGoToAndFromSaveGames) {
  eRefPtr<Script> script(newClass("P"));
  constexpr uint16_t PERSISTENT = 0x4;
  int where = addField(script.get(), "where", TYPE_VEC4F, PERSISTENT);
  addField(script.get(), "scratch", TYPE_INT, 0);
  int lives = addField(script.get(), "lives", TYPE_INT, PERSISTENT);
  Actor* a = addActor("a", script.get());
  a->begin();
  for (int i = 0; i < 4; ++i) a->cells[script->fields()[where].cell() + i] = i + 1;
  a->cells[script->fields()[lives].cell()] = 9;
  int32_t buffer[128] = {};
  EXPECT_EQ(a->copyFieldsToSaveGame(buffer, 10, 128), 15);
  EXPECT_EQ(buffer[10], 1);
  EXPECT_EQ(buffer[14], 9);
  a->cells[script->fields()[lives].cell()] = 0;
  EXPECT_EQ(a->copySaveGameToFields(buffer, 10, 128), 15);
  EXPECT_EQ(a->cells[script->fields()[lives].cell()], 9);
  // Four cells from 125 would end at 129, past the limit of 128.
  EXPECT_EQ(fatalMessageOf([&] { a->copyFieldsToSaveGame(buffer, 125, 128); }),
            "copyFieldsToSaveGame buffer overrun...\nptr=125, width=4, E_MAX_PERSISTENT_CELLS=128.");
  // From 124 the vector just fits, up to 127, so the overrun comes only with the next field, at
  // position 128.
  EXPECT_EQ(fatalMessageOf([&] { a->copySaveGameToFields(buffer, 124, 128); }),
            "copySaveGameToFields buffer overrun\nptr=128, width=1, E_MAX_PERSISTENT_CELLS=128.");
  EXPECT_NE(a->addToSaveGameCrc(0), 0u);
}

namespace {
struct Signals : ActorTest {
  // Members are initialised in the order they are declared, so doorClass has to come before the
  // state and the field added to it.
  eRefPtr<Script> switchClass{newClass("Switch")};
  eRefPtr<Script> doorClass{newClass("Door")};
  State* closed = addState(doorClass.get(), doorClass.get(), "closed");
  int opened = addField(doorClass.get(), "opened", TYPE_INT, 0);
  Actor* door = nullptr;
  Actor* sw1 = nullptr;
  Actor* sw2 = nullptr;

  void SetUp() override {
    ActorTest::SetUp();
    switchClass->addSignal("open");
    sw1 = addActor("sw1", switchClass.get());
    sw2 = addActor("sw2", switchClass.get());
    door = addActor("door", doorClass.get());
  }
  // Adds a handler for "open" that raises the opened field by 1. Call it before beginAll(),
  // because the door resolves its masks in begin().
  void receive(const char* mask, State* state) {
    SignalHandler h;
    h.mask = mask;
    h.signal = "open";
    h.stateIndex = state->index();
    h.handler = countingRoutine(doorClass->fields()[opened].cell());
    doorClass->signalReceivers().append(h);
  }
  int openedCount() { return int(door->cells[doorClass->fields()[opened].cell()]); }
  void beginAll() {
    // The emitters begin first and the door last.
    for (Actor* a : {sw1, sw2, door}) {
      a->begin();
      a->startScript();
    }
  }
};
}  // namespace

// Spaces around the masks are ignored. The first signal only counts, the second completes the
// round and runs the handler, and the counter returns to 0. The third emission therefore logs "1
// of 2" again.
TEST_F(Signals, AMaskOverTwoEmittersFiresOnlyAfterTheSecond) {
  receive(" ../sw1 ,../sw2", doorClass.get());
  beginAll();
  ASSERT_EQ(door->signalCounters()[0].needed, 2);
  testing::internal::CaptureStdout();
  sw1->emitSignal(0);
  EXPECT_EQ(openedCount(), 0);
  sw2->emitSignal(0);
  EXPECT_EQ(openedCount(), 1);
  sw2->emitSignal(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "handleSignal 'open': $/door/0: 1 of 2\nhandleSignal 'open': $/door/0: 2 of 2\n"
            "handleSignal 'open': $/door/0: 1 of 2\n");
  door->restart(nullptr);
  // The third signal had left the count at 1, and a restart drops such a half-finished round.
  EXPECT_EQ(door->signalCounters()[0].arrived, 0);
}

// Only the class state is active, so the handler in closed must not run. The single needed signal
// still completes the round, which puts arrived back to 0.
TEST_F(Signals, AHandlerOfAnInactiveStateCompletesTheCountButRunsNothing) {
  receive("../sw1", closed);
  beginAll();
  testing::internal::CaptureStdout();
  sw1->emitSignal(0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(openedCount(), 0);
  EXPECT_EQ(door->signalCounters()[0].arrived, 0);
}

TEST_F(Signals, AReceiverThatEndsIsNeverCalledAgain) {
  // The wildcard matches both switches, so both must drop the door when it ends or is freed.
  receive("../sw*", doorClass.get());
  beginAll();
  door->end();
  testing::internal::CaptureStdout();
  sw1->emitSignal(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Beginning again connects the door anew, so the next part checks a live connection and not the
  // one that end() removed. After detach() the door pointer must not be used.
  door->begin();
  door->detach();  // the last reference: the receiver is freed while its emitters live
  testing::internal::CaptureStdout();
  sw2->emitSignal(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(Signals, AMaskWithoutEmittersOfTheSignalIsFatal) {
  // The second mask leads to the door itself, whose class does not declare the signal. This is
  // noticed in begin(), before anything is emitted.
  receive("../sw1, ../door", doorClass.get());
  sw1->begin();
  EXPECT_EQ(fatalMessageOf([&] { door->begin(); }),
            "door: Signal mask '../door' does NOT produce signal 'open' (1 source(s)).");
}

// Message names are given as string constant indexes of the receiver's class. WhenActorClass
// accepts a sender whose class derives from the named one, so a Hero counts as a Creature.
// WhenGadget accepts only the gadget in its slot, here 0.
TEST_F(ActorTest, WhenHandlersMatchTheirSenders) {
  eRefPtr<Script> base(newClass("Creature"));
  eRefPtr<Script> hero(newClass("Hero", base.get()));
  eRefPtr<Script> mine(newClass("Mine"));
  int hit = mine->addStringConst("hit");
  declareGadget(mine.get(), mine.get(), Float::staticTypeInfo(), "f");
  Actor* self = addActor("self", mine.get());
  Actor* sender = addActor("sender", hero.get());
  eRefPtr<When> byClass(new WhenActorClass(nullptr, int16_t(hit), uint16_t(mine->addStringConst("Creature"))));
  eRefPtr<When> byGadget(new WhenGadget(nullptr, int16_t(hit), 0));
  eRefPtr<When> anyone(new WhenMe(nullptr, int16_t(hit)));
  eMsg msg("hit");
  msg.ref();
  msg.setSender(sender);
  EXPECT_TRUE(byClass->matches(&msg, self));
  EXPECT_FALSE(byGadget->matches(&msg, self));
  EXPECT_TRUE(anyone->matches(&msg, self));
  msg.setSender(self->gadgets[0].get());
  EXPECT_FALSE(byClass->matches(&msg, self));
  EXPECT_TRUE(byGadget->matches(&msg, self));
  eMsg other("miss");
  other.ref();
  EXPECT_FALSE(anyone->matches(&other, self));
  EXPECT_STREQ(byClass->describeSender(self).c_str(), "<actor Creature>");
  EXPECT_STREQ(byGadget->describeSender(self).c_str(), "f");
  EXPECT_TRUE(anyone->equals(eRefPtr<When>(new WhenMe(nullptr, int16_t(hit))).get()));
  // Both handlers wait for the same message, but handlers of different kinds are never equal.
  EXPECT_FALSE(anyone->equals(eRefPtr<When>(new WhenWorld(nullptr, int16_t(hit))).get()));
}

TEST_F(ActorTest, NativeListenersMatchByNameAndPayload) {
  eRefPtr<Script> script(newClass("L"));
  Actor* a = addActor("a", script.get());
  // Lambdas without captures can reach these counters only because they are static. Statics keep
  // their values between runs, so they are set to 0 each time.
  static int floats, plains;
  floats = plains = 0;
  // The comma expression counts the call and then returns 1, which marks the message as taken.
  a->registerMsgHandler(a, [](eObject*, eMsg*) { return ++floats, 1; }, "go", eFloat::staticTypeInfo());
  a->registerMsgHandler(a, [](eObject*, eMsg*) { return ++plains, 1; }, nullptr, nullptr);
  eRefMsg withFloat("go", new eFloat(1)), empty("go", nullptr), withInt("go", new eInt(1));
  eMsg plain("go");
  // The messages live on the stack, so each gets a reference of its own before it is handed out.
  // The casts give the list one common pointer type.
  for (eMsg* m : {static_cast<eMsg*>(&withFloat), static_cast<eMsg*>(&empty), static_cast<eMsg*>(&withInt), &plain})
    m->ref();
  a->receiveMsg(&withFloat);
  // A null payload still satisfies the listener that asks for an eFloat, so floats reaches 2.
  a->receiveMsg(&empty);
  // The record without a name answers every message the named one leaves: a foreign payload and a plain message.
  a->receiveMsg(&withInt);
  a->receiveMsg(&plain);
  EXPECT_EQ(floats, 2);
  EXPECT_EQ(plains, 2);
}

TEST_F(ActorTest, MessagesStatesAndNames) {
  eRefPtr<Script> script(newClass("S"));
  State* walk = addState(script.get(), script.get(), "walk");
  State* fast = addState(script.get(), walk, "fast");
  Actor* a = addActor("a", script.get());
  // The active path is filled in by hand, from the class down to the deepest state, and the depth
  // of 3 includes the class itself.
  a->activePath[0] = script.get();
  a->activePath[1] = walk;
  a->activePath[2] = fast;
  a->activeDepth = 3;
  // State names leave out the class and are compared as whole parts. An outer state of the path
  // matches as well, but a partial name like "wal" or a path deeper than the active one does not.
  EXPECT_TRUE(a->isInState("walk"));
  EXPECT_TRUE(a->isInState("walk::fast"));
  EXPECT_FALSE(a->isInState("wal"));
  EXPECT_FALSE(a->isInState("walk::fast::x"));

  EXPECT_EQ(scene->sendMsgByName(a, "sleep"), 1);
  EXPECT_FALSE(a->hasFlags(eNode::UPDATABLE));
  EXPECT_EQ(scene->sendMsgByName(a, "awake"), 1);
  EXPECT_TRUE(a->hasFlags(eNode::UPDATABLE));
  EXPECT_EQ(scene->sendFloatTripleMsg(a, "setLocalPos", ePoint3{1, 2, 3}), 1);
  EXPECT_EQ(a->local().pos.z, 3);

  a->className = "?actor x {\n}?speed=1";
  // For an inline class the name is the first line of its source, '?' included. For a file it is
  // the part before the editables.
  EXPECT_STREQ(a->getScriptName(false).c_str(), "?actor x {");
  a->className = "scripts/a.def?speed=1";
  EXPECT_STREQ(a->getScriptName(true).c_str(), "scripts/a.def");
  // A known option returns 1 and sets a static flag shared by all actors, and an unknown one
  // returns -1.
  EXPECT_EQ(offerOption(Actor::staticTypeInfo(), "-noxrefs"), 1);
  EXPECT_TRUE(Actor::noXrefs);
  EXPECT_EQ(offerOption(Actor::staticTypeInfo(), "-xrefs"), -1);
}

TEST_F(ActorTest, ArchivesInTheFullAndTheShortForm) {
  eRefPtr<Actor> a(new Actor("a", nullptr));
  a->className = "scripts/door.def";
  a->setPosition(ePoint3{1, 2, 3});
  auto save = [](Actor* actor, bool shortForm) {
    Archive ar;
    ar.SaveOpen(Archive::SCENE_VERSION, shortForm);
    eObject* root = actor;
    ar.SerializeObject(&root);
    ar.SaveClose();
    // Copies the bytes out, because the archive and its buffer go away when the lambda returns.
    return std::vector<uint8_t>(ar.buffer(), ar.buffer() + ar.length());
  };
  auto load = [](const std::vector<uint8_t>& bytes, bool shortForm) {
    Archive ar;
    ar.Open(Archive::Source::memory(bytes.data(), int32_t(bytes.size())));
    // The short form flag must be the one used for saving, since the reader is told the form.
    ar.LoadOpen(Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION, shortForm);
    eObject* root = nullptr;
    ar.SerializeObject(&root, Actor::staticTypeInfo());
    ar.LoadClose();
    return eRefPtr<Actor>(static_cast<Actor*>(root));
  };
  for (bool shortForm : {false, true}) {
    std::vector<uint8_t> bytes = save(a.get(), shortForm);
    eRefPtr<Actor> back = load(bytes, shortForm);
    EXPECT_STREQ(back->className.c_str(), "scripts/door.def");
    EXPECT_EQ(back->local().pos.y, 2);
    // Saving the loaded actor again must give the same bytes, which also covers fields not checked
    // one by one above.
    EXPECT_EQ(save(back.get(), shortForm), bytes);
  }
}
