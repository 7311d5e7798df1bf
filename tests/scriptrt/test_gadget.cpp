/*
 * Tests the values scripts work with and the tables that register gadgets and throwers. A
 * FloatValue follows an event clock, a Property carries a value from an actor into a gadget, and
 * StaticPool and ActorThrowerTable hand out a fixed number of places. Misuse ends in a fatal
 * message, which fatalMessageOf catches so that its whole text can be compared.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptTestUtil.h"
#include "core/lang/Cloner.h"
#include "engine/gadgets/ValueGadgets.h"
#include "engine/script/events/EventSys.h"
#include "engine/script/runtime/ActorThrower.h"
#include "engine/script/runtime/FloatValue.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/runtime/StaticPool.h"

namespace {
// A gadget with one member of each kind a property can write.
class Probe : public Gadget {
 public:
  Probe() { setName("probe"); }
  // Reports Float's type record, so the probe fits the slot declared as Float and shows up as
  // "[Float]probe" in descriptions.
  eTypeInfo* getTypeInfo() const override { return Float::staticTypeInfo(); }
  int receiveMsg(eMsg* msg) override {
    if (msg->isKindOf<ePropChangedMsg>()) {
      auto* p = static_cast<ePropChangedMsg*>(msg);
      changed = p->propertyName->c_str();
      // The message carries the property and the actor, not the value; a field-bound property
      // needs that actor to find its cell.
      changedValue = p->property->getFloat(p->actor);
      return 1;
    }
    return -1;
  }
  bool flag = false;
  float number = 0;
  int32_t count = 0;
  eString text;
  // Starts non-null so that writing a null gadget is visible.
  Gadget* other = this;
  std::string changed;
  float changedValue = 0;
};

eString formatted(const Gadget& g, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  eString s = g.formatMessage(fmt, args);
  va_end(args);
  return s;
}

// Measures a member's distance from the Gadget base rather than from the start of Probe, because a
// property reaches its target through a Gadget pointer. A real instance is used since offsetof is
// not guaranteed for a class with virtual functions.
template <typename M>
int offsetIn(M Probe::*member) {
  static Probe p;
  return int(reinterpret_cast<char*>(&(p.*member)) - reinterpret_cast<char*>(static_cast<Gadget*>(&p)));
}
}  // namespace

TEST(FloatValue, BlendsEaseInAndOutOverTheClock) {
  eEventSys clock;
  FloatValue v;
  v.setClock(&clock);
  v.setBlendTo(10, 2);
  struct Case {
    // The blend goes from 0 to 10 in 2 seconds. After 0.5 s a quarter of the time is gone and the
    // eased share is 2 * 0.25 * 0.25 = 0.125, giving 1.25 where a straight line would give 2.5.
    // Half-way gives 5, and past the end the value stays at 10.
    float dt, expected;
  } cases[] = {{0.5f, 1.25f}, {0.5f, 5}, {1, 10}, {1, 10}};
  for (const Case& c : cases) {
    clock.update(c.dt);
    EXPECT_NEAR(v.getValue(), c.expected, 1e-4f) << clock.clock();
  }
  EXPECT_FALSE(v.isBlending());

  v.setBlendTo(20, 2);
  clock.update(1);
  v.setBlendTo(0, 2);  // starts from the eased 15, not from the old target
  EXPECT_NEAR(v.getValue(), 15, 1e-4f);
  // A duration of 0 sets the value at once and drops the blend that was running.
  v.setBlendTo(7, 0);
  EXPECT_EQ(v.getValue(), 7);
}

TEST(FloatValue, MessagesOfItsPropertyDriveIt) {
  FloatValue v;
  eRefMsg blend("alpha_blend", new eFloatPair(4, 0));
  eRefMsg set("alpha_set", new eFloat(3));
  eMsg setDefault("alpha_setDefault");
  // Begins with "alpha" but lacks the underscore right after it, so it belongs to another property
  // and must be refused with -1.
  eMsg other("alphax_set");
  // These messages live on the stack; the extra reference keeps a ref/unref pair during handling
  // from bringing the count to zero and deleting them.
  for (eMsg* m : {static_cast<eMsg*>(&blend), static_cast<eMsg*>(&set), &setDefault, &other}) m->ref();
  EXPECT_EQ(v.handleClassMsg(nullptr, 0, "alpha", &blend, 9), 1);
  EXPECT_EQ(v.getValue(), 4);
  EXPECT_EQ(v.handleClassMsg(nullptr, 0, "alpha", &set, 9), 1);
  EXPECT_EQ(v.getValue(), 3);
  // The last argument, 9, is the default value that this message restores.
  EXPECT_EQ(v.handleClassMsg(nullptr, 0, "alpha", &setDefault, 9), 1);
  EXPECT_EQ(v.getValue(), 9);
  EXPECT_EQ(v.handleClassMsg(nullptr, 0, "alpha", &other, 9), -1);
  // A blend needs an eFloatPair of target and duration; another parameter class is fatal and is
  // named in the text.
  eRefMsg bad("alpha_blend", new eInt(1));
  bad.ref();
  EXPECT_EQ(fatalMessageOf([&] { v.handleClassMsg(nullptr, 0, "alpha", &bad, 9); }),
            "alpha::blend(): unknown msg type eInt.");
}

TEST(Gadget, MessagesCloningAndStatuses) {
  eRefPtr<Float> g(new Float);
  g->setName("speed");
  // Before begin() there is no actor, so the context is just the gadget line. Once an actor is
  // set, its name and script come first.
  EXPECT_STREQ(formatted(*g, "plain %s", "text").c_str(), "plain text\n\ngadget: Float speed");
  eRefPtr<Actor> actor(new Actor("hero", nullptr));
  actor->className = "scripts/hero.def";
  g->begin(actor.get(), nullptr);
  EXPECT_EQ(fatalMessageOf([&] { g->error("bad %i", 7); }),
            "bad 7\n\nactor:  hero\nscript: scripts/hero.def\ngadget: Float speed");
  g->set(5);
  Cloner cloner;
  eRefPtr<Float> copy(static_cast<Float*>(cloner.clone(g.get())));
  EXPECT_NE(copy.get(), g.get());
  EXPECT_STREQ(copy->name().c_str(), "speed");
  // The clone takes over the name but neither the value 5 nor the owner, so it starts as a fresh
  // gadget.
  EXPECT_EQ(copy->get(), 0);
  EXPECT_EQ(copy->owner(), nullptr);
  EXPECT_EQ(fatalMessageOf([&] { copy->status("nope", nullptr); }), "Undefined status nope");
}

TEST(Property, AppliesByWritingMembersOrByMessage) {
  eRefPtr<Script> script(newClass("C"));
  int field = addField(script.get(), "f", TYPE_FLOAT, 0);
  declareGadget(script.get(), script.get(), Float::staticTypeInfo(), "probe");
  eRefPtr<Actor> a(new Actor("a", nullptr)), b(new Actor("b", nullptr));
  Probe* probe = new Probe;
  for (Actor* x : {a.get(), b.get()}) {
    x->setScript(script.get());
    // Both actors share one probe, so what it holds after an apply shows whose cell was read: 1.5
    // for a, -2 for b.
    x->gadgets[0] = probe;
    x->cells.append(cellFromFloat(x == a.get() ? 1.5f : -2));
  }

  Property flag(script->addStringConst("flag")), number(script->addStringConst("number")),
      count(script->addStringConst("count")), text(script->addStringConst("text")),
      gadget(script->addStringConst("other"));
  flag.setBool(true);
  // Binds to the field's cell index instead of a value; the number is looked up in the given actor
  // at each apply.
  number.bindField(Property::KIND_FLOAT, script->fields()[field].cell());
  count.setInt(-4);
  text.setString(script->addStringConst("hello"));
  // Index -1 means no gadget and is written as a null pointer.
  gadget.setGadget(-1);
  Property* all[] = {&flag, &number, &count, &text, &gadget};
  int offsets[] = {offsetIn(&Probe::flag), offsetIn(&Probe::number), offsetIn(&Probe::count), offsetIn(&Probe::text),
                   offsetIn(&Probe::other)};
  for (int i = 0; i < 5; ++i) {
    all[i]->ref();
    all[i]->setTarget(0);
    all[i]->setApplyOffset(offsets[i]);
    all[i]->apply(a.get());
  }
  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->number, 1.5f);
  EXPECT_EQ(probe->count, -4);
  EXPECT_STREQ(probe->text.c_str(), "hello");
  EXPECT_EQ(probe->other, nullptr);
  number.apply(b.get());  // field-bound: each actor its own value
  EXPECT_EQ(probe->number, -2);
  EXPECT_STREQ(number.describe(a.get()).c_str(),
               eString::format("[Float]probe[ao: %i].number =   1.50", offsets[1]).c_str());

  number.setApplyOffset(Property::APPLY_BY_MESSAGE);
  number.apply(a.get());
  EXPECT_EQ(probe->changed, "number");
  EXPECT_EQ(probe->changedValue, 1.5f);
  // Cleared so that a stray write would show. Neither the poll mode nor a property without a
  // target may write, even when the latter has a valid offset.
  probe->number = 0;
  number.setApplyOffset(Property::APPLY_POLL);
  number.apply(a.get());
  number.setApplyOffset(offsets[1]);
  number.setTarget(Property::NO_TARGET);
  number.apply(a.get());
  EXPECT_EQ(probe->number, 0);
}

TEST(Property, EqualityIgnoresWhereTheValueCameFrom) {
  Property a(3), b(3);
  a.ref();
  b.ref();
  a.setInt(7);
  // Cell index 7 is stored where a keeps its constant 7, so the two compare equal although one is
  // a value and the other a field. Who assigned it does not count either, but the apply offset
  // does.
  b.bindField(Property::KIND_INT, 7);
  b.setAssignedHere(false);
  EXPECT_TRUE(a.equals(&b));
  b.setApplyOffset(0);
  EXPECT_FALSE(a.equals(&b));
  Property n1(1), n2(1);
  n1.ref();
  n2.ref();
  // The values are compared as floats, where NAN differs from itself; comparing the bits would
  // call these two equal.
  n1.setFloat(NAN);
  n2.setFloat(NAN);
  EXPECT_FALSE(n1.equals(&n2));
  EXPECT_EQ(Property().word(), Property::EMPTY_WORD);
  EXPECT_EQ(Property(0x8003).word(), 0x00038FFFu);
}

TEST(StaticPool, LimitsAndDuplicates) {
  StaticPool pool;
  // Holds a reference to each gadget made here until the test ends.
  eArray<eRefPtr<Gadget>> made;
  auto make = [&](const eTypeInfo* type, const char* name) {
    Gadget* g = static_cast<Gadget*>(type->createInstance());
    g->setName(name);
    made.append(g);
    return g;
  };
  Gadget* first = make(Float::staticTypeInfo(), "f");
  pool.registerGadget(first);
  // The first gadget clashes by object, name and type at once, and the object clash is the one
  // reported. The next two cases each break one rule: the Timer reuses a name, the second Float a
  // type.
  EXPECT_EQ(fatalMessageOf([&] { pool.registerGadget(first); }),
            "StaticPool: gadget f [Float] already registered (object duplication).");
  EXPECT_EQ(fatalMessageOf([&] { pool.registerGadget(make(Timer::staticTypeInfo(), "f")); }),
            "StaticPool: gadget f [Timer] already registered (name duplication).");
  EXPECT_EQ(fatalMessageOf([&] { pool.registerGadget(make(Float::staticTypeInfo(), "g")); }),
            "StaticPool: gadget g [Float] already registered (type duplication).");
  EXPECT_EQ(pool.indexOfName("f"), 0);
  EXPECT_EQ(pool.indexOfType(Float::staticTypeInfo()), 0);
  EXPECT_EQ(pool.indexOfType(SessionFloat::staticTypeInfo()), -1);


  StaticPool nodes;
  nodes.registerGadget(first);
  eNode* slot = nullptr;
  // Gadgets and nodes share one set of names, so a node cannot take "f".
  EXPECT_EQ(fatalMessageOf([&] { nodes.registerNode("f", Actor::staticTypeInfo(), &slot, nullptr); }),
            "StaticPool: node f [Actor] already registered (name duplication).");
  // The same node name and type may be registered again and again; only the limit of 16 stops it,
  // at the seventeenth.
  for (int i = 0; i < StaticPool::MAX_NODES; ++i) nodes.registerNode("hero", Actor::staticTypeInfo(), &slot, nullptr);
  EXPECT_EQ(fatalMessageOf([&] { nodes.registerNode("hero", Actor::staticTypeInfo(), &slot, nullptr); }),
            "StaticPool: too many gadgets in pool [increase MAX_NODES(16)]; node: hero [Actor]");
}

TEST(StaticPool, TheThirtyThirdGadgetIsFatal) {
  StaticPool pool;
  eArray<eRefPtr<Gadget>> made;
  // Runs one past the limit: 33 gadgets are made, 32 registered, and the last is kept for the
  // fatal call below.
  for (int i = 0; i <= StaticPool::MAX_GADGETS; ++i) {
    // A class per gadget: subclasses of a test type each have their own record.
    static eTypeInfo* types[StaticPool::MAX_GADGETS + 1];
    static bool ready = false;
    // The pool refuses two gadgets of one type, so a type record is needed for each. They are
    // built on the first pass and reused after that.
    if (!ready) {
      for (int k = 0; k <= StaticPool::MAX_GADGETS; ++k) {
        char* name = new char[16];
        snprintf(name, 16, "PoolTest%i", k);
        types[k] = new eTypeInfo(name, 0x7F000000u + uint32_t(k), Gadget::staticTypeInfo(), nullptr, nullptr, 0);
      }
      ready = true;
    }
    struct Typed : Float {
      eTypeInfo* type;
      eTypeInfo* getTypeInfo() const override { return type; }
    };
    Typed* g = new Typed;
    // Must be set before registering, as the pool asks the gadget for its type.
    g->type = types[i];
    g->setName(eString::format("n%i", i));
    made.append(g);
    if (i < StaticPool::MAX_GADGETS) pool.registerGadget(g);
  }
  EXPECT_EQ(fatalMessageOf([&] { pool.registerGadget(made.last().get()); }),
            "StaticPool: too many gadgets in pool [increase MAX_GADGETS(32)]; gadget: n32 [PoolTest32]");
}

namespace {
class TestThrower : public eActorThrower {};
}  // namespace

TEST(ActorThrowerTable, SlotsAreReusedOnlyOnceAllWereHandedOut) {
  ActorThrowerTable table;
  TestThrower throwers[ActorThrowerTable::MAX_THROWERS + 1];
  // Fills the table in order, so thrower i gets slot i and the last one gets 254.
  for (int i = 0; i < ActorThrowerTable::MAX_THROWERS; ++i) table.add(&throwers[i]);
  EXPECT_EQ(throwers[254].throwerSlot, 254);
  TestThrower& extra = throwers[ActorThrowerTable::MAX_THROWERS];
  EXPECT_EQ(fatalMessageOf([&] { table.add(&extra); }), "Too many throwers (255).");
  table.remove(&throwers[7]);
  EXPECT_EQ(throwers[7].throwerSlot, ActorThrowerTable::REMOVED_INDEX);
  table.remove(&throwers[7]);  // twice: ignored
  TestThrower stranger;
  stranger.throwerSlot = 3;  // a slot that holds another thrower: ignored
  // The slot number alone is not enough: remove() also needs the slot to hold this very thrower,
  // otherwise throwers[3] would lose its place.
  table.remove(&stranger);
  EXPECT_EQ(table.at(3), &throwers[3]);
  table.add(&extra);
  // Slot 7 is the one free place, so the late thrower gets it.
  EXPECT_EQ(extra.throwerSlot, 7);
  EXPECT_EQ(table.count(), ActorThrowerTable::MAX_THROWERS);
}
