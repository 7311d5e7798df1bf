/*
 * Script-visible values and conditions built on two entry points: classHandler carries out
 * messages that change a gadget, and status answers the named conditions scripts test. When the
 * message is an enumeration request, classHandler instead lists the names and argument types it
 * accepts, so those lists have to match the code that handles them. Float arguments go through
 * shared helpers that unwrap either a boxed number or another Float gadget. CommitableFloat also
 * claims a cell in a fixed table of the gadget host, which commit writes and restart reads back.
 * The key and random gadgets are single instances, created on first use and entered into the
 * static pool.
 */
#include "engine/gadgets/ValueGadgets.h"

#include <cmath>
#include <cstdio>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/input/FrameState.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/StaticPool.h"
#include "engine/script/vm/ScriptType.h"

E_IMPLEMENT_TABLE_CLASS(Float, Float, &Float::classHandler)
E_IMPLEMENT_TABLE_CLASS(SessionFloat, SessionFloat, nullptr)
E_IMPLEMENT_TABLE_CLASS(CommitableFloat, CommitableFloat, nullptr)
E_IMPLEMENT_TABLE_CLASS(Timer, Timer, &Timer::classHandler)
E_IMPLEMENT_TABLE_CLASS(Rnd, Rnd, &Rnd::classHandler)
E_IMPLEMENT_TABLE_CLASS(Key, Key, &Key::classHandler)

eCommittedFloats committedFloats;

namespace {
// A boxed float or a Float-kind gadget, whose value is used.
bool floatOf(eRefCounter* v, float* out) {
  if (v && v->isKindOf<eFloat>()) {
    *out = static_cast<eFloat*>(v)->value;
    return true;
  }
  // Reads the field through value(), not the virtual get(), so using a gadget as an argument never
  // triggers a load that a subclass does in get().
  if (v && v->isKindOf<Float>()) {
    *out = static_cast<Float*>(v)->value();
    return true;
  }
  return false;
}

bool floatPayload(eMsg* msg, float* out) {
  return msg->isKindOf<eRefMsg>() && floatOf(static_cast<eRefMsg*>(msg)->value.get(), out);
}

// Stricter than floatOf: a Float gadget is refused here, which is why Rnd lists only eFloat
// arguments. On false, *out is left unset.
bool boxedFloat(eRefCounter* v, float* out) {
  if (!v || !v->isKindOf<eFloat>()) return false;
  *out = static_cast<eFloat*>(v)->value;
  return true;
}

// Without a current scene a step counts as 1, so incT and decT then act like inc and dec.
float sceneStep() {
  eScene* scene = eScene::current();
  return scene ? scene->anim().lastStep() : 1.0f;
}

// Goes through the virtual get(), so a subclass can refresh its value before the script sees it.
ScriptCell nativeGet(eObject* object, ScriptCell) { return cellFromFloat(static_cast<Float*>(object)->get()); }

const char* const FLOAT_OPERATIONS[] = {"set", "add", "sub", "mul", "div"};
const char* const FLOAT_COMPARISONS[] = {"eq", "ne", "lt", "gt", "le", "ge"};

// Each character's status name, from FIRST_KEY to LAST_KEY.
const char* keyStatusName(int c) {
  // Static storage keeps every returned pointer valid after the call, and each character has its
  // own two bytes, so one name never overwrites another. Character 32 uses slot 0 and 127 uses
  // slot 95.
  static char names[Key::LAST_KEY - Key::FIRST_KEY + 1][2];
  char* n = names[c - Key::FIRST_KEY];
  n[0] = char(c);
  n[1] = 0;
  return n;
}
}  // namespace

// ---- Float ----

void Float::serialize(Archive& ar) { ar.serializeFloat(m_value); }

void Float::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_value = 0;
}

// A comparison needs a numeric argument; with any other argument, or a name not listed here, the
// question passes to Gadget::status. The tests are exact, with no tolerance, so "eq" on a value
// built up from fractional steps may never hold.
bool Float::status(const eString& name, eRefCounter* argument) {
  float a;
  if (floatOf(argument, &a)) {
    if (name.equals("eq")) return m_value == a;
    if (name.equals("ne")) return m_value != a;
    if (name.equals("lt")) return m_value < a;
    if (name.equals("gt")) return m_value > a;
    if (name.equals("le")) return m_value <= a;
    if (name.equals("ge")) return m_value >= a;
  }
  return Gadget::status(name, argument);
}

int Float::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumSimpleProc("get", &nativeGet, staticTypeInfo(), nativeSignature(TYPE_FLOAT));
    for (const char* m : {"inc", "dec", "incT", "decT", "print"}) e->enumMessage(m, nullptr);
    // Each operation is listed twice, once per argument type that floatOf can unwrap. A name added
    // to the array also needs a branch in the message chain below.
    for (const char* m : FLOAT_OPERATIONS) {
      e->enumMessage(m, eFloat::staticTypeInfo());
      e->enumMessage(m, staticTypeInfo());
    }
    for (const char* s : FLOAT_COMPARISONS) {
      e->enumStatus(s, eFloat::staticTypeInfo());
      e->enumStatus(s, staticTypeInfo());
    }
    return defaultClassHandler(object, msg);
  }
  // A null object or one of another class gets the default handling, which makes the cast below
  // valid.
  if (!object || !object->isKindOf<Float>()) return defaultClassHandler(object, msg);
  Float* f = static_cast<Float*>(object);
  if (msg->is("inc")) {
    f->m_value += 1;
  } else if (msg->is("dec")) {
    f->m_value -= 1;
  } else if (msg->is("incT")) {
    f->m_value += sceneStep();
  } else if (msg->is("decT")) {
    f->m_value -= sceneStep();
  } else if (msg->is("print")) {
    printf("Float::print: %s: %g\n", f->name().c_str(), f->m_value);
  } else {
    // The messages from here on need a number. Without one, or with an unknown name, the result is
    // -1 and the value stays unchanged; a handled message returns 1.
    float a;
    if (!floatPayload(msg, &a)) return -1;
    if (msg->is("set")) {
      f->m_value = a;
    } else if (msg->is("add")) {
      f->m_value += a;
    } else if (msg->is("sub")) {
      f->m_value -= a;
    } else if (msg->is("mul")) {
      f->m_value *= a;
    } else if (msg->is("div")) {
      // Zero is reported as fatal before the division, naming the owner if there is one, so that
      // the script at fault can be found.
      if (a == 0)
        eFatal("Division by zero: %s / Float: %s", f->owner() ? f->owner()->getFullName().c_str() : "",
               f->name().c_str());
      f->m_value /= a;
    } else {
      return -1;
    }
  }
  return 1;
}

// ---- CommitableFloat ----

CommitableFloat::~CommitableFloat() { releaseCell(); }

// Claims the first cell without an owner. Float::begin has already set the value to 0, and a
// gadget that begins again while holding a cell keeps it rather than taking a second one.
void CommitableFloat::begin(Actor* actor, State* state) {
  Float::begin(actor, state);
  if (eScene* scene = eScene::current()) scene->addCommitListener(this);
  if (m_cell >= 0) return;
  for (int i = 0; i < eCommittedFloats::MAX_COMMITABLE_FLOATS; ++i) {
    if (!committedFloats.owners[i]) {
      committedFloats.owners[i] = this;
      m_cell = i;
      return;
    }
  }
  // With every cell taken, m_cell stays -1: the gadget still works as a plain Float, but commit
  // does nothing and restart gives 0.
  error("Too many CommitableFloats; max %i.", eCommittedFloats::MAX_COMMITABLE_FLOATS);
}

void CommitableFloat::end() {
  if (eScene* scene = eScene::current()) scene->removeCommitListener(this);
  Float::end();
  // Clears the cell while its index is still known, because releaseCell resets m_cell to -1.
  // Otherwise the next gadget to claim the cell could restart into this one's committed value.
  if (m_cell >= 0) theGadgetHost().committedFloatCells()[m_cell] = 0;
  releaseCell();
}

// Can be called repeatedly: after end() the index is -1, so the destructor's call changes nothing.
// The owner check keeps it from freeing a cell that is registered to another gadget.
void CommitableFloat::releaseCell() {
  if (m_cell >= 0 && committedFloats.owners[m_cell] == this) committedFloats.owners[m_cell] = nullptr;
  m_cell = -1;
}

void CommitableFloat::restart() { m_value = m_cell >= 0 ? theGadgetHost().committedFloatCells()[m_cell] : 0; }

void CommitableFloat::commit() {
  if (m_cell >= 0) theGadgetHost().committedFloatCells()[m_cell] = m_value;
}

// ---- Timer ----

bool Timer::status(const eString& name, eRefCounter* argument) {
  float a;
  // Holds from the moment the argument is reached and stays true as time goes on: for 30 it is
  // false at 29 and true at 30 and at 45.
  return name.equals("elapsed") && floatOf(argument, &a) && a <= m_elapsed;
}

// Time is measured from the latest state entry, so each state change starts the count again.
void Timer::enterState(State*) { m_elapsed = 0; }

void Timer::update(eAnimate* anim) {
  // The absolute value keeps the timer rising even when the animation step is negative.
  if (anim) m_elapsed += fabsf(anim->lastStep());
}

int Timer::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumStatus("elapsed", eFloat::staticTypeInfo());
    e->enumStatus("elapsed", Float::staticTypeInfo());
    e->enumMessage("set", eFloat::staticTypeInfo());
    e->enumMessage("print", nullptr);
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<Timer>()) return defaultClassHandler(object, msg);
  Timer* t = static_cast<Timer*>(object);
  float a;
  if (msg->is("set") && floatPayload(msg, &a)) {
    t->m_elapsed = a;
    return 1;
  }
  if (msg->is("print")) {
    printf("Timer::value: %g\n", t->m_elapsed);
    return 1;
  }
  return -1;
}

// ---- Rnd ----

void Rnd::chooseNumber(float range) {
  int32_t previous = m_chosen;
  int32_t candidate = previous;
  for (int draws = 0; draws < MAX_CHOOSE_DRAWS && (draws < MIN_CHOOSE_DRAWS || candidate == previous); ++draws)
    candidate = int32_t(randomFloat01() * range);
  m_chosen = candidate;
}

bool Rnd::status(const eString& name, eRefCounter* argument) {
  float x;
  if (boxedFloat(argument, &x)) {
    // The larger the argument, the rarer a true: with 4, only draws of 0.25 or less pass. Every
    // query draws anew.
    if (name.equals("random")) return randomFloat01() * x <= 1.0f;
    // The argument is truncated before comparing, so 2.9 matches a chosen 2.
    if (name.equals("isChoosenNumber")) return int32_t(x) == m_chosen;
  }
  return Gadget::status(name, argument);
}

int Rnd::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("chooseNumber", eFloat::staticTypeInfo());
    e->enumMessage("printChosenNumber", nullptr);
    e->enumStatus("random", eFloat::staticTypeInfo());
    e->enumStatus("isChoosenNumber", eFloat::staticTypeInfo());
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<Rnd>()) return defaultClassHandler(object, msg);
  Rnd* r = static_cast<Rnd*>(object);
  if (msg->is("chooseNumber") && msg->isKindOf<eRefMsg>()) {
    float x;
    if (!boxedFloat(static_cast<eRefMsg*>(msg)->value.get(), &x)) return -1;
    r->chooseNumber(x);
    return 1;
  }
  if (msg->is("printChosenNumber")) {
    printf("Rnd::_choosenNumber : %i\n", r->m_chosen);
    return 1;
  }
  return -1;
}

// ---- Key ----

bool Key::status(const eString& name, eRefCounter* argument) {
  // Names that are not one character long become -1 and fail the range test. The unsigned cast
  // turns bytes above 127 into 128 to 255 rather than negative numbers, so they fail it too.
  int c = name.length() == 1 ? uint8_t(name.c_str()[0]) : -1;
  if (c < FIRST_KEY || c > LAST_KEY) return Gadget::status(name, argument);
  if (!isKeyToggled(c)) return false;
  // Clearing the count uses up the press, so the first query that sees it takes it from any later
  // one.
  debugKeyPressCounts[c] = 0;
  return true;
}

int Key::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    for (int c = FIRST_KEY; c <= LAST_KEY; ++c) e->enumStatus(keyStatusName(c), nullptr);
    return defaultClassHandler(object, msg);
  }
  return defaultClassHandler(object, msg);
}

// ---- the program's static gadgets ----

namespace {
// Takes a reference that is never released, so balanced ref and release calls by users cannot
// bring the count to zero and destroy the object.
template <typename G>
G* heldForever() {
  G* g = new G;
  g->ref();
  return g;
}
}  // namespace

// The local static is built on the first call, so the gadget exists whenever it is asked for,
// whatever the start-up order. Its clone() returns itself, so cloned scripts share it.
Key* theKeyGadget() {
  static Key* s_key = heldForever<Key>();
  return s_key;
}

Rnd* theRndGadget() {
  static Rnd* s_rnd = heldForever<Rnd>();
  return s_rnd;
}

void registerScriptModuleGadgets() {
  theStaticPool.registerGadget(theKeyGadget());
  theStaticPool.registerGadget(theRndGadget());
}
