/*
 * Runs a scene node under a script class, from binding the class to saving its fields. setScript
 * sizes the gadget and node slots; begin then lists the actor in theActors, fills its cells with
 * defaults, lays the editable values of className over them and hands over to the script, and end
 * undoes this. Between the two, onAnimTime lets the script update and then runs pending state
 * code. Messages pass through the registered handlers, the script, the built-in names and at last
 * ePivot, each seeing only what the ones before declined. The cells, activePath and the stack tops
 * are the state these stages share.
 */
#include "engine/script/runtime/Actor.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/math/Crc32.h"
#include "core/platform/FrameCounters.h"
#include "core/platform/Log.h"
#include "engine/gadgets/Collision.h"
#include "engine/input/FrameState.h"
#include "engine/physics/CurrentHero.h"
#include "engine/physics/IsectAction.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/ActorHooks.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Zone.h"
#include "engine/script/events/EventSys.h"
#include "engine/script/runtime/CreateGadgetsAction.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/runtime/NodeDesc.h"
#include "engine/script/runtime/ScriptOptions.h"
#include "engine/script/vm/DumpMgr.h"
#include "engine/script/vm/Machine.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/ScriptType.h"

E_IMPLEMENT_TABLE_CLASS(Actor, Actor, &Actor::classHandler)

eArray<Actor*> theActors;

namespace {
// The debug key that shows every degraded actor at full alpha.
constexpr int KEY_NO_DEGRADATION = 'c';

// Removes the collision boxes of a subtree, zones excepted; skipFirst keeps the root's.
void removeALBoxes(eNode* node, bool skipFirst) {
  // A zone keeps its own box, but the walk still goes on into its children when the zone is a
  // group.
  if (!skipFirst && !node->isKindOf<eZone>() && node->getALBox()) node->setALBox(nullptr);
  if (node->isKindOf<eGroup>()) {
    eGroup* g = static_cast<eGroup*>(node);
    for (int i = 0; i < g->childCount(); ++i) removeALBoxes(g->child(i), false);
  }
}

// A field without a type takes no cells, so code that adds up widths passes over it.
int fieldWidth(const Script::Field& f) { return f.type ? f.type->cells() : 0; }

// The natives share one signature, a receiver and a single cell. Those registered without a
// parameter ignore the cell, and those registered as void return 0. Each casts its receiver to
// Actor without a test, so it may be called on actors only.
ScriptCell nativeGetOwner(eObject* object, ScriptCell) {
  return cellFromObject(static_cast<Actor*>(object)->owner());
}
ScriptCell nativeSetDegradationDist(eObject* object, ScriptCell d) {
  static_cast<Actor*>(object)->setDegradationDist(cellToFloat(d));
  return 0;
}
ScriptCell nativeGetDegradationDist(eObject* object, ScriptCell) {
  return cellFromFloat(static_cast<Actor*>(object)->degradationDist());
}
ScriptCell nativeSetNoDegradation(eObject* object, ScriptCell) {
  static_cast<Actor*>(object)->setNoDegradation();
  return 0;
}
ScriptCell nativeEnableTwoSidedAlphaDrawing(eObject* object, ScriptCell) {
  static_cast<Actor*>(object)->enableTwoSidedAlphaDrawing();
  return 0;
}

// The constructor of the static object below fills in the hook pointers during static
// initialisation, so code that knows only ePivot or eObject can put questions to actors. The
// theActorHooks entries cast straight away, so their callers must pass an Actor; the first two
// eAction entries test the exact class before they cast.
struct InstallActorHooks {
  InstallActorHooks() {
    theActorHooks.hasScriptClass = [](const ePivot* actor, const eString& name) {
      return static_cast<const Actor*>(actor)->hasScriptClass(name);
    };
    theActorHooks.startScript = [](ePivot* actor) { static_cast<Actor*>(actor)->startScript(); };
    theActorHooks.postRestart = [](ePivot* actor) { static_cast<Actor*>(actor)->runRestartFunction(); };
    theActorHooks.anyActorBegun = [] { return theActors.count() > 0; };
    eAction::ignoresEvents = [](const eObject* activator) {
      return isExactlyActor(activator) && static_cast<const Actor*>(activator)->hasFlags(Actor::EVENTS_IGNORED);
    };
    eAction::isOtherMachineHero = [](const eObject* hero) {
      return isExactlyActor(hero) && static_cast<const Actor*>(hero)->hasFlags(Actor::OTHER_MACHINE_HERO);
    };
    eAction::nodeName = [](const eObject* target) -> const char* {
      return target->isKindOf<eNode>() ? static_cast<const eNode*>(target)->name().c_str() : nullptr;
    };
  }
} s_installActorHooks;
}  // namespace

// ---- construction ----

namespace {
// The stack must stay the first member: Actor keeps only a pointer to it, and the destructor turns
// that pointer back into the whole block.
struct MachineStacks {
  ScriptCell stack[Actor::STACK_CELLS];
  CallFrame frames[Actor::MAX_FRAMES];
};
}  // namespace

namespace {
thread_local eNodeBlocks t_actors(sizeof(Actor), 64);
}  // namespace

void* Actor::operator new(size_t size) { return t_actors.take(size); }

// The destructor is virtual, so size is that of the object's real class, and the pool can tell a
// plain Actor from a larger subclass.
void Actor::operator delete(void* p, size_t size) noexcept { t_actors.give(p, size); }

Actor::Actor() { ++s_liveCount; }

Actor::Actor(const eString& name, eGroup* parent) : ePivot(name, parent) { ++s_liveCount; }

// Copies the binding to the class, not the run. Cells, message handlers, signal wiring, owner,
// degradation distance and machine stacks are not taken over and start at their defaults.
Actor::Actor(const Actor* source, Cloner& cloner)
    : ePivot(source, cloner),
      className(source->className),
      m_script(source->m_script),
      m_powerUpScale(source->m_powerUpScale),
      m_extent(source->m_extent) {
  ++s_liveCount;
  gadgets.setCapacity(source->gadgets.count());
  for (const eRefPtr<Gadget>& g : source->gadgets) gadgets.append(cloner.cloneAs(g.get()));
  // Only the number of node slots is carried over; the source's pointers are not.
  for (int i = 0; i < source->nodes.count(); ++i) nodes.append(nullptr);
  // The copy is not in theActors, so it must not count as begun until its own begin.
  clearFlags(BEGUN);
}

// The link is told first and then dropped, so nothing below can reach it. end has to run before
// the storage goes, because it still uses the cells, the script and the signal lists. It resolves
// to Actor::end here, whatever the subclass, since virtual calls in a destructor do not reach
// derived classes.
Actor::~Actor() {
  if (m_modelLink) m_modelLink->forgetActor();
  m_modelLink = nullptr;
  end();
  --s_liveCount;
  cells.freeStorage();
  m_signalCounters.freeStorage();
  m_signalSources.freeStorage();
  m_collisionGadgets.freeStorage();
  nodes.freeStorage();
  m_msgHandlers.freeStorage();
  gadgets.freeStorage();
  m_script.release();
  delete reinterpret_cast<MachineStacks*>(stack);
}

// Both tops start at the base of their arrays and move upwards as cells and frames are pushed.
void Actor::makeMachineStacks() {
  auto* block = new MachineStacks;
  stack = stackTop = block->stack;
  frames = frameTop = block->frames;
}

// ---- binding a class ----

void Actor::setScript(Script* script) {
  gadgets.freeStorage();
  nodes.freeStorage();
  // Suspended frames and the active path point into the old class.
  resetMachineStacks(this);
  activeDepth = 0;
  for (State*& state : activePath) state = nullptr;
  m_script = script;
  if (!script) return;
  ensureMachineStacks();
  gadgets.setCapacity(script->gadgetCount());
  // The slots exist, all null, before the traversal, because gadgets are found by slot number. A
  // slot that gets no gadget stays null, which FindGadgetAction allows for.
  for (int i = 0; i < script->gadgetCount(); ++i) gadgets.append(nullptr);
  CreateGadgetsAction create(&gadgets);
  script->traverse(create);
  nodes.setCapacity(script->nodeCount());
  for (int i = 0; i < script->nodeCount(); ++i) nodes.append(nullptr);
}

// The whole className, editable values included, serves as the key. Without a name or an installed
// finder the present binding stays; a finder that returns null unbinds the actor. Clearing BEGUN
// makes the begin that called this go through the full start.
void Actor::loadScriptByName() {
  if (className.length() == 0 || !scriptClassFinder) return;
  eRefPtr<Script> script = scriptClassFinder(className);
  setScript(script.get());
  clearFlags(BEGUN);
}

// Handlers are asked in the order of registration, so an earlier one can keep a message from a
// later one. The name and the receiver are held as plain pointers and must outlive the record.
void Actor::registerMsgHandler(eObject* receiver, ActorMsgHandler::Callback callback, const char* name,
                               const eTypeInfo* paramType) {
  m_msgHandlers.append(ActorMsgHandler{name, receiver, callback, paramType});
}

namespace {
// Finds the first gadget of a type, in traversal order. For each state visited it also climbs the
// extendsBase chain, so gadgets declared in an inherited state are found too. Once found is set,
// further visits end at once.
class FindGadgetAction : public StateAction {
 public:
  FindGadgetAction(const Actor* actor, const eTypeInfo* type) : m_actor(actor), m_type(type) {}
  void visitState(State* state) override {
    for (State* s = state; s && !found; s = s->extendsBase()) {
      for (const GadgetDecl& decl : s->gadgetDecls()) {
        // A declaration may have a negative slot, or one beyond the actor's array, and the slot
        // itself may be null; each of these counts as no gadget.
        Gadget* g = decl.slot >= 0 && decl.slot < m_actor->gadgets.count() ? m_actor->gadgets[decl.slot].get() : nullptr;
        if (g && g->isKindOf(m_type)) {
          found = g;
          return;
        }
      }
    }
  }
  Gadget* found = nullptr;

 private:
  const Actor* m_actor;
  const eTypeInfo* m_type;
};
}  // namespace

Gadget* Actor::findGadget(const eTypeInfo* type) const {
  if (!m_script) return nullptr;
  FindGadgetAction find(this, type);
  m_script->traverse(find);
  return find.found;
}

void Actor::startScript() {
  if (isKeptOnRestart() || !m_script) return;
  m_script->launch(this);
  // Tested after the launch, since the launch may bring the actor into a terminal state. Once the
  // keep flag is set, later calls of startScript and runRestartFunction do nothing.
  if ((m_script->flags() & State::FLAG_PERSISTENT) || isInTerminalState()) setKeepOnRestart();
}

// Function 1 of the class is the one run after a restart. Kept actors skip it, as they were not
// restarted.
void Actor::runRestartFunction() {
  if (m_script && !isKeptOnRestart()) runScriptFunction(1);
}

void Actor::runScriptFunction(int index) {
  Fnct* fnct = m_script ? m_script->function(index) : nullptr;
  if (fnct) m_script->runCode(fnct, this, false);
}

// Passes one argument by pushing it before the call and popping it afterwards, so the called code
// must leave the stack top where it found it. With a full stack the function is not run at all.
void Actor::invokeScriptFunction(int index, ScriptCell value) {
  Fnct* fnct = m_script ? m_script->function(index) : nullptr;
  if (!fnct) return;
  ensureMachineStacks();
  if (stackTop >= stack + STACK_CELLS) return;
  *stackTop++ = value;
  m_script->runCode(fnct, this, false);
  --stackTop;
}

// Rewinds the machine but keeps its memory. The pending flag makes a later onAnimTime run the
// state code, provided the script agrees through runsStateCode.
void Actor::resetMachine() {
  for (State*& s : activePath) s = nullptr;
  activeDepth = 0;
  frameTop = frames;
  runFlags |= RUN_STATE_CODE_PENDING;
  stackTop = stack;
}

// ---- queries ----

bool Actor::isInState(const char* qualifiedName) const {
  // Level 0 is not part of the name, so a path of depth 1 can match nothing. With the path root,
  // A, B, C the name "A::B" matches: A is compared at level 1, B at level 2, and the name ends
  // there. "A::B::C::D" runs out of levels and fails.
  if (activeDepth < 2) return false;
  const char* p = qualifiedName;
  for (int level = 1; level < activeDepth; ++level) {
    const char* sep = strstr(p, "::");
    size_t n = sep ? size_t(sep - p) : strlen(p);
    const eString& name = activePath[level]->name();
    // The length is compared as well, so a state named "Run" does not answer to "Running", nor the
    // other way round.
    if (size_t(name.length()) != n || memcmp(name.c_str(), p, n) != 0) return false;
    if (!sep) return true;
    p = sep + 2;
  }
  return false;
}

// A terminal state at any level counts, not just the innermost one.
bool Actor::isInTerminalState() const {
  for (int i = 0; i < activeDepth; ++i)
    if (activePath[i] && activePath[i]->isTerminal()) return true;
  return false;
}

bool Actor::hasScriptClass(const eString& name) const { return m_script && m_script->isKindOf(name.c_str()); }

bool Actor::hasScriptClass(const Script* script) const { return m_script && script && m_script->isKindOf(script); }

bool Actor::hasNonSimulatedScript() const { return m_script && !(m_script->flags() & State::FLAG_SIMULATED); }

eString Actor::getScriptName(bool cut) const {
  const char* text = className.c_str();
  // Example: "door.def?speed=2" gives "door.def" with cut and the whole text without it. A leading
  // '?' is skipped in the search, so the inline name "?A?x=1" is cut to "?A" and not to nothing. A
  // '?' beyond the first line has no effect.
  size_t n = strcspn(text, "\r\n");
  if (cut) {
    const char* q = strchr(text + (text[0] == '?' ? 1 : 0), '?');
    if (q && size_t(q - text) < n) n = size_t(q - text);
  }
  return eString(text, n);
}

// The exact opposite of hasNonSimulatedScript: an actor without a script answers true here and
// false there.
bool Actor::queryFlag() { return !m_script || (m_script->flags() & State::FLAG_SIMULATED); }

// ---- messages ----

int Actor::receiveMsg(eMsg* msg) { return handleMsg(this, msg); }

bool matchesMessageHandler(const ActorMsgHandler& handler, const eMsg* msg) {
  if (!handler.name) return true;
  if (!countNameTest(msg->is(handler.name))) return false;
  if (const eRefMsg* ref = dynamic_cast<const eRefMsg*>(msg))
    return handler.paramType && (!ref->value || ref->value->isKindOf(handler.paramType));
  return !handler.paramType;
}

// An object that is not an Actor is treated like no object, so the message is answered as one to
// the class.
int Actor::classHandler(eObject* object, eMsg* msg) {
  return handleMsg(object && object->isKindOf<Actor>() ? static_cast<Actor*>(object) : nullptr, msg);
}

// The result -1 means that the message was not handled. A handler or script that returns it lets
// the next stage try; any other result ends the search and is returned.
int Actor::handleMsg(Actor* actor, eMsg* msg) {
  if (actor && (actor->runFlags & MESSAGE_DUMP)) messageDumpHook(actor, msg);
  // Options go to the class, not to actors.
  if (const char* option = actor ? nullptr : optionText(nullptr, msg)) {
    if (strcmp(option, "-noxrefs") != 0) return -1;
    noXrefs = true;
    return 1;
  }
  if (actor && actor->m_script) {
    for (int i = 0; i < actor->m_msgHandlers.count(); ++i) {
      const ActorMsgHandler& h = actor->m_msgHandlers[i];
      if (!matchesMessageHandler(h, msg)) continue;
      int r = h.callback(h.receiver, msg);
      if (r != -1) return r;
    }
    // The script comes before the built-in names, so a class can give "sleep" or "setLocalPos" a
    // meaning of its own.
    int r = actor->m_script->handleEvent(msg, actor);
    if (r != -1) return r;
  }
  // An enumeration request to the class lists the messages and natives of Actor, after which
  // ePivot adds its own to the same request.
  if (eEnumMsg* e = actor ? nullptr : enumRequest(msg)) {
    const eTypeInfo* self = staticTypeInfo();
    e->enumMessage("sleep", nullptr);
    e->enumMessage("awake", nullptr);
    e->enumMessage("setLocalPos", eFloatTriple::staticTypeInfo());
    e->enumSimpleProc("getOwner", &nativeGetOwner, self, nativeSignature(TYPE_ACTOR));
    e->enumSimpleProc("setDegradationDist", &nativeSetDegradationDist, self, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("getDegradationDist", &nativeGetDegradationDist, self, nativeSignature(TYPE_FLOAT));
    e->enumSimpleProc("setNoDegradation", &nativeSetNoDegradation, self, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("enableTwoSidedAlphaDrawing", &nativeEnableTwoSidedAlphaDrawing, self,
                      nativeSignature(TYPE_VOID));
    return ePivot::handlePivotMsg(nullptr, msg);
  }
  if (actor) {
    if (msg->is("sleep")) {
      actor->clearFlags(UPDATABLE);
      return 1;
    }
    if (msg->is("awake")) {
      actor->setFlags(UPDATABLE);
      return 1;
    }
    // With a payload that is null or of another class the message is not consumed here and goes on
    // to ePivot.
    if (msg->is("setLocalPos") && msg->isKindOf<eRefMsg>()) {
      eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
      if (v && v->isKindOf<eFloatTriple>()) {
        actor->setPosition(static_cast<eFloatTriple*>(v)->value);
        return 1;
      }
    }
    // With a model link the message counts as handled even when it carries no integer; without one
    // it goes on to ePivot.
    if (msg->is("setModel") && actor->m_modelLink) {
      if (auto* i = dynamic_cast<eIntMsg*>(msg)) actor->m_modelLink->selectModel(i->value);
      return 1;
    }
  }
  return ePivot::handlePivotMsg(actor, msg);
}

// ---- life cycle ----

void Actor::onAnimTime(float dt) {
  // The sound emitter follows its model even on an actor without a script, so this comes before
  // the script test.
  if (m_modelLink) m_modelLink->updateSoundEmitter(dt);
  if (!m_script) return;
  float seconds = 0;
  {
    // The inner block ends the timer's life before seconds is added to the counters below.
    const eFrameTimer timer(seconds);
    m_script->update(this);
    // Tested after update, so if update raises the flag, the state code runs in the same step.
    if ((runFlags & RUN_STATE_CODE_PENDING) && m_script->runsStateCode(this)) runStateCode(this);
  }
  frameCounters.actorSeconds += seconds;
  // The hero's time goes into both sums, so heroSeconds is a part of actorSeconds and not an
  // addition to it.
  if (this == currentHero()) frameCounters.heroSeconds += seconds;
}

// Takes the first complete shape among cylinder, sphere and box; -1 stands for a missing constant,
// and sizes must be positive. A cylinder of radius 20 and height 50 gives half sizes 50, 50 and
// 100, a sphere of radius 40 gives 60 each way, and box.x = 80 gives 40, since box constants are
// full sizes. The box is centred on the present world position. The script must be bound.
void Actor::buildCollisionBox() {
  const ePoint3 p = world().pos;
  float r = m_script->getFloatConst("cylinder.radius", -1);
  float h = m_script->getFloatConst("cylinder.height", -1);
  ePoint3 half{0, 0, 0};
  bool make = false;
  if (r > 0 && h > 0) {
    half = ePoint3{2.5f * r, 2.5f * r, 2 * h};
    make = true;
  } else if ((r = m_script->getFloatConst("sphere.radius", -1)) > 0) {
    half = ePoint3{1.5f * r, 1.5f * r, 1.5f * r};
    make = true;
  } else {
    float x = m_script->getFloatConst("box.x", -1);
    float y = m_script->getFloatConst("box.y", -1);
    float z = m_script->getFloatConst("box.z", -1);
    if (x > 0 && y > 0 && z > 0) {
      half = ePoint3{x / 2, y / 2, z / 2};
      make = true;
    }
  }
  if (make)
    setALBox(new eALBox(this, eALBoxCoords{{p.x - half.x, p.y - half.y, p.z - half.z, p.x + half.x, p.y + half.y,
                                            p.z + half.z}}));
  // Once the actor has a box, be it new or one it had before, the boxes below it are removed, so
  // that its own stands for the whole subtree.
  if (getALBox()) removeALBoxes(this, true);
}

bool Actor::isRunning() const { return isBegun() && theActors.indexOf(const_cast<Actor*>(this)) >= 0; }

void Actor::begin() {
  ePivot::begin();
  m_owner = nullptr;
  if (!m_script) loadScriptByName();
  // A second begin on a running actor stops here, before its cells are refilled. The class must be
  // loaded first, as loading clears BEGUN.
  if (!m_script || isRunning()) return;
  setFlags(BEGUN);
  buildCollisionBox();
  theActors.append(this);
  cells.freeStorage();
  cells.setCapacity(m_script->cellCount());
  // The cells must exist before the next two calls, which write by index and skip cells that are
  // out of range.
  for (int i = 0; i < m_script->cellCount(); ++i) cells.append(0);
  initFieldCells(true);
  // Comes after the defaults so that the values in className replace them; the script then begins
  // with both in place and an empty machine.
  parseEditables(true);
  resetMachine();
  m_script->beginActor(this);
}

void Actor::end() {
  eNode::end();
  // Looked up before the flag is cleared. An actor that carries the flag without being in the list
  // gets -1 and skips the script part, as does a second end, such as the one from the destructor.
  const int listed = isBegun() ? theActors.indexOf(this) : -1;
  clearFlags(BEGUN);
  if (listed >= 0) {
    resetMachine();
    // The script ends while its cells still exist; they are freed only afterwards.
    if (m_script) m_script->endActor(this);
    cells.freeStorage();
    m_collisionGadgets.freeStorage();
    // The list stays in begin order, hence the ordered removal.
    theActors.removeOrdered(listed);
    if (theActors.count() == 0) theActors.freeStorage();
  }
  unlinkSignals();
  activeDepth = 0;
  m_owner = nullptr;
}

void Actor::restart(eAnimate* anim) {
  // Arrivals are forgotten on kept actors as well, while the needed counts stay, because the
  // wiring has not changed.
  for (SignalReceiver& r : m_signalCounters) r.arrived = 0;
  // An actor without a script is restarted even when it is marked as kept.
  if (!m_script || !isKeptOnRestart()) {
    setFlags(SHOWN | UPDATABLE);
    setDegradationDist(0);
    ePivot::restart(anim);
    if (m_script) {
      // With false, fields with the session modifier keep their values, both here and in
      // parseEditables.
      initFieldCells(false);
      parseEditables(false);
      resetMachine();
      // The qualified name calls the version of State directly, without virtual dispatch.
      m_script->State::restart(this);
    }
  }
  m_owner = nullptr;
  m_throwerIndex = NO_THROWER;
}

void Actor::updateKeepFlag() {
  if (!m_script) {
    ePivot::updateKeepFlag();
    return;
  }
  // A persistent class is not marked here; startScript does that after the launch.
  if ((m_script->flags() & State::FLAG_PERSISTENT) || isKeptOnRestart()) return;
  if (isInTerminalState()) setKeepOnRestart();
}

// ---- signals ----

void Actor::emitSignal(int index) { SignalSource::fire(this, index); }

void Actor::handleSignal(int j) {
  // j is checked against both arrays, as unlinkSignals empties the counters while the class keeps
  // its table.
  if (!m_script || j < 0 || j >= m_signalCounters.count() || j >= m_script->signalReceivers().count()) return;
  SignalReceiver& r = m_signalCounters[j];
  const SignalHandler& h = m_script->signalReceivers()[j];
  ++r.arrived;
  printf("handleSignal '%s': %s/%i: %i of %i\n", h.signal.c_str(), getFullName().c_str(), j, r.arrived, r.needed);
  // With three signals needed, the first two arrivals only count and the third fires. The test is
  // for equality, so an arrival during the handler goes past the needed number and does not fire
  // it again. A receiver with nothing needed never fires, since the count is at least 1 here.
  if (r.arrived == r.needed) {
    h.fire(this);
    // Indexed anew instead of through r, because the handler may end this actor, and that frees
    // the counters.
    if (j < m_signalCounters.count()) m_signalCounters[j].arrived = 0;
  }
}

namespace {
// A text of blanks only gives an empty string. The casts keep characters above 127 within the
// range that isspace accepts.
void trimInto(const char* from, const char* to, eString& out) {
  while (from < to && isspace(uint8_t(*from))) ++from;
  while (to > from && isspace(uint8_t(to[-1]))) --to;
  out = eString(from, size_t(to - from));
}
}  // namespace

// Each received signal has a mask, a comma-separated list of node references that is resolved in
// the current scene. Each actor found that declares the signal is given this receiver and raises
// the needed count by one. With the mask "doorA, doorB" and one such actor for each item, two
// signals are needed before the handler fires.
void Actor::linkSignalReceivers() {
  const eArray<SignalHandler>& table = m_script->signalReceivers();
  m_signalCounters.freeStorage();
  m_signalCounters.setCapacity(table.count());
  for (int i = 0; i < table.count(); ++i) m_signalCounters.append(SignalReceiver{});
  eNode* root = eScene::current();
  for (int i = 0; i < table.count(); ++i) {
    const SignalHandler& h = table[i];
    const char* mask = h.mask.c_str();
    while (*mask) {
      const char* comma = strchr(mask, ',');
      const char* itemEnd = comma ? comma : mask + strlen(mask);
      eString item;
      trimInto(mask, itemEnd, item);
      mask = comma ? comma + 1 : itemEnd;
      eArray<eNode*> found;
      eString declared = "[" + item + "." + h.signal + "] ";
      NodeRefLinker linker;
      linker.findAll(&found, root, this, declared, item, Actor::staticTypeInfo());
      int sources = 0;
      for (eNode* n : found) {
        // The cast relies on the Actor type passed to findAll, which asks for actors only.
        Actor* emitter = static_cast<Actor*>(n);
        Script* es = emitter->m_script.get();
        int signal = es ? es->findSignal(h.signal.c_str()) : -1;
        if (signal < 0) continue;
        // An emitter gets its sources when the first receiver links to it, one for each signal
        // name of its class, so that the number from findSignal is a valid index.
        if (emitter->m_signalSources.count() == 0)
          for (int k = 0; k < es->signalNames().count(); ++k) emitter->m_signalSources.append(SignalSource());
        emitter->m_signalSources[signal].addReceiver(this, i);
        // Both ends note each other, once per pair, so that whichever actor goes first can remove
        // itself from the other.
        if (m_signalEmitters.indexOf(emitter) < 0) m_signalEmitters.append(emitter);
        if (emitter->m_signalReceiversOf.indexOf(this) < 0) emitter->m_signalReceiversOf.append(this);
        ++sources;
      }
      // Counted for each item of the mask, so one item that finds an emitter does not excuse
      // another that finds none. Outside the fatal mode such an item just adds nothing.
      if (sources == 0 && NodeRefLinker::failMode == NodeRefLinker::FAIL_FATAL)
        eFatal("%s: Signal mask '%s' does NOT produce signal '%s' (%i source(s)).", name().c_str(), item.c_str(),
               h.signal.c_str(), found.count());
      m_signalCounters[i].needed = int16_t(m_signalCounters[i].needed + sources);
    }
  }
}

void Actor::unlinkSignals() {
  // First the receiving side, where the emitters' sources drop this actor, then the emitting side,
  // where its receivers forget it. The lists hold plain pointers, so an entry left behind would
  // dangle once the actor is deleted.
  for (Actor* emitter : m_signalEmitters) {
    for (SignalSource& s : emitter->m_signalSources) s.removeReceiver(this);
    int k = emitter->m_signalReceiversOf.indexOf(this);
    if (k >= 0) emitter->m_signalReceiversOf.removeSwap(k);
  }
  for (Actor* receiver : m_signalReceiversOf) {
    int k = receiver->m_signalEmitters.indexOf(this);
    if (k >= 0) receiver->m_signalEmitters.removeSwap(k);
  }
  m_signalEmitters.freeStorage();
  m_signalReceiversOf.freeStorage();
  m_signalCounters.freeStorage();
  m_signalSources.freeStorage();
}

// ---- field cells, editable values and save games ----

void Actor::initFieldCells(bool atBegin) {
  const eArray<Script::Field>& fields = m_script->fields();
  const eArray<uint32_t>& defaults = m_script->cellDefaults();
  int p = 0;
  for (const Script::Field& f : fields) {
    int w = fieldWidth(f);
    // Session fields take their defaults at begin only and live through restarts.
    bool keep = !atBegin && (f.modifiers() & State::FLAG_SESSION);
    for (int k = 0; k < w && !keep; ++k) {
      int c = p + k;
      if (c >= cells.count() || c >= defaults.count()) break;
      if (f.type && f.type->code == TYPE_STR) {
        // The default of a string field is an index into the class's string constants; an index
        // out of range gives an empty string.
        int index = int(defaults[c]);
        cells[c] = index >= 0 && index < m_script->stringConstCount() ? cellFromString(m_script->stringConst(index))
                                                                       : cellFromString(eString());
      } else {
        // The default is copied as 32 raw bits, whatever the type.
        cells[c] = cellFromInt(int32_t(defaults[c]));
      }
    }
    // Advances for kept fields too, as the position is a running sum: fields of widths 1, 3 and 1
    // lie at cells 0, 1 to 3, and 4.
    p += w;
  }
}

namespace {
const char* skipBlanks(const char* p) {
  while (*p && isspace(uint8_t(*p))) ++p;
  return p;
}
}  // namespace

void Actor::parseEditables(bool atBegin) {
  const char* text = className.c_str();
  // The values follow the first '?' after the first character, as in "door.def?speed=2.5&open=1".
  // The leading '?' of an inline class is not taken for that separator.
  const char* q = strchr(text + (text[0] == '?' ? 1 : 0), '?');
  if (!q || !q[1]) return;
  const char* all = q + 1;
  const char* p = all;
  for (;;) {
    p = skipBlanks(p);
    if (!(isalpha(uint8_t(*p)) || *p == '_'))
      eFatal("parseEditables: field name expected at '%s' (while parsing string '%s')", p, all);
    const char* nameStart = p;
    while (isalnum(uint8_t(*p)) || *p == '_') ++p;
    eString name(nameStart, size_t(p - nameStart));
    int index = m_script->findField(name.c_str());
    // An unknown name is only warned about; parsing goes on behind the next '&', so the fields
    // after it still get their values.
    if (index < 0) {
      consoleColorLightYellow();
      printf("WARNING: parseEditables: field '%s' not found (%s / %s).\n", name.c_str(), getFullName().c_str(),
             className.c_str());
      consoleColorDefault();
      const char* amp = strchr(p, '&');
      if (!amp) return;
      p = skipBlanks(amp + 1);
      continue;
    }
    const Script::Field& f = m_script->fields()[index];
    p = skipBlanks(p);
    if (*p != '=')
      eFatal("parseEditables: field/value Separator '%c' expected at '%s' (while parsing string '%s')", '=', p, all);
    p = skipBlanks(p + 1);
    const char* valueStart = p;
    // A value is an optional minus sign, digits and an optional fraction. Exponents are not read,
    // so "1e3" stops at the 'e' and then fails the test for the separator.
    if (*p == '-') ++p;
    while (isdigit(uint8_t(*p))) ++p;
    bool isFloatText = false;
    if (*p == '.') {
      isFloatText = true;
      ++p;
      while (isdigit(uint8_t(*p))) ++p;
    }
    eString value(valueStart, size_t(p - valueStart));
    // On a restart the values of session fields are still parsed, to reach the next field, but not
    // stored.
    if (atBegin || !(f.modifiers() & State::FLAG_SESSION)) {
      int code = f.type ? f.type->code : TYPE_ERROR;
      const char* typeName = nameOfType(code);
      if (!(f.modifiers() & State::FLAG_EDITABLE)) {
        printf("WARNING: parseEditables: field '%s %s' is not editable'd.\n", typeName, name.c_str());
      } else {
        bool stored = false;
        int32_t v = 0;
        if (code == TYPE_BOOL && value.length() == 1 && (value.c_str()[0] == '0' || value.c_str()[0] == '1')) {
          v = value.c_str()[0] - '0';
          stored = true;
        } else if ((code == TYPE_BYTE || code == TYPE_SHORT || code == TYPE_INT) && !isFloatText &&
                   value.length() > 0) {
          v = atoi(value.c_str());
          // Values beyond the type wrap: 300 in a byte field becomes 44, and 40000 in a short
          // field becomes -25536.
          if (code == TYPE_BYTE) v = int8_t(v);
          if (code == TYPE_SHORT) v = int16_t(v);
          stored = true;
        } else if (code == TYPE_FLOAT && value.length() > 0) {
          float fv = float(atof(value.c_str()));
          // The cell receives the bits of the float, not a rounded integer: 1.0 is stored as
          // 0x3F800000.
          memcpy(&v, &fv, 4);
          stored = true;
        }
        if (stored && f.cell() < cells.count())
          cells[f.cell()] = cellFromInt(v);
        else if (!stored)
          printf("WARNING: parseEditables: value does not match field '%s %s' (fl=%i, at '%s').\n", typeName,
                 name.c_str(), isFloatText ? 1 : 0, value.c_str());
      }
    }
    p = skipBlanks(p);
    // The text may end after a value, but not after a '&', where the next round expects a name.
    if (!*p) return;
    if (*p != '&')
      eFatal("parseEditables: next field '%c' separator expected at '%s' (while parsing string '%s')", '&', p, all);
    p = skipBlanks(p + 1);
  }
}

// Returns the position behind the last cell written, so that several actors can share one buffer.
// An actor without a script takes no room. Loading must visit the same actors in the same order,
// as nothing in the buffer tells them apart.
int Actor::copyFieldsToSaveGame(int32_t* buffer, int position, int capacity) const {
  if (!m_script) return position;
  for (const Script::Field& f : m_script->fields()) {
    if (!(f.modifiers() & State::FLAG_PERSISTENT)) continue;
    int w = fieldWidth(f);
    if (position + w > capacity)
      eFatal("copyFieldsToSaveGame buffer overrun...\nptr=%i, width=%i, E_MAX_PERSISTENT_CELLS=%i.", position, w,
             capacity);
    for (int k = 0; k < w; ++k) {
      int c = f.cell() + k;
      // A missing cell is written as 0 instead of being left out, so that a field takes its full
      // width and the fields after it stay in step.
      buffer[position + k] = c < cells.count() ? cellToInt(cells[c]) : 0;
    }
    position += w;
  }
  return position;
}

int Actor::copySaveGameToFields(const int32_t* buffer, int position, int capacity) {
  if (!m_script) return position;
  for (const Script::Field& f : m_script->fields()) {
    if (!(f.modifiers() & State::FLAG_PERSISTENT)) continue;
    int w = fieldWidth(f);
    if (position + w > capacity)
      eFatal("copySaveGameToFields buffer overrun\nptr=%i, width=%i, E_MAX_PERSISTENT_CELLS=%i.", position, w,
             capacity);
    for (int k = 0; k < w; ++k) {
      int c = f.cell() + k;
      // A value without a cell is dropped, but position still moves past it.
      if (c < cells.count()) cells[c] = cellFromInt(buffer[position + k]);
    }
    position += w;
  }
  return position;
}

uint32_t Actor::addToSaveGameCrc(uint32_t crc) const {
  // An actor whose class reports nothing persistent adds neither name. For the others both names
  // count, so renaming the actor or changing its editable values alters the checksum.
  if (!m_script || !m_script->addPersistentChecksum(crc)) return crc;
  eCrc32::addString(crc, name());
  eCrc32::addString(crc, className);
  return crc;
}

// ---- drawing ----

void Actor::drawFaded(eDrawContext& ctx, float alpha) {
  // The filter and the alpha belong to the context, which the nodes drawn afterwards share, so
  // both are put back after the subtree.
  uint32_t pass = ctx.passFilter;
  ctx.passFilter = (pass & ~eDrawContext::FRAME_PASS_FLAGS) | DRAW_PASS_DA;
  float before = ctx.multiplyAlpha(alpha);
  eTransform::outerDraw(ctx);
  ctx.restoreAlpha(before);
  ctx.passFilter = pass;
}

void Actor::innerDraw(eDrawContext& ctx) {
  // TWO_SIDED_ALPHA is not 0 either, so actors with two-sided drawing get the mirrored pass too.
  if (m_degradationDist != 0 && !(ctx.passFilter & eDrawContext::FRAME_PASS_FLAGS)) {
    ctx.setMirrored(true);
    eTransform::innerDraw(ctx);
    ctx.setMirrored(false);
  }
  eTransform::innerDraw(ctx);
}

void Actor::outerDraw(eDrawContext& ctx) {
  float d = m_degradationDist;
  // The factor 1 leaves the actor's alpha as it is; only the pass filter changes. At full alpha
  // the actor falls through to the plain drawing below, as TWO_SIDED_ALPHA is negative.
  if (d == TWO_SIDED_ALPHA && alpha() < 1) {
    drawFaded(ctx, 1);
    return;
  }
  if (d <= 0 || isKeyToggled(KEY_NO_DEGRADATION)) {
    eTransform::outerDraw(ctx);
    return;
  }
  // Without an observer the distance is measured from the origin.
  ePoint3 eye = ctx.observer ? ctx.observer->world().pos : ePoint3{0, 0, 0};
  ePoint3 at = world().pos;
  float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
  float distance = sqrtf(dx * dx + dy * dy + dz * dz);
  if (distance <= d) {
    eTransform::outerDraw(ctx);
    return;
  }
  // Beyond d the actor is drawn in the D2 pass only, and it fades over the band. With d = 1000 it
  // is plain up to 1000, has the factor (1512 - 1256) / 512 = 0.5 at 1256, and is gone from 1512
  // on.
  if (!(ctx.passFilter & DRAW_PASS_D2) || distance >= d + DEGRADATION_BAND) return;
  drawFaded(ctx, (d + DEGRADATION_BAND - distance) / DEGRADATION_BAND);
}

void Actor::setDegradationDist(float d) {
  m_degradationDist = d;
  updateDrawPassFlags();
}

void Actor::updateDrawPassFlags() {
  if (m_degradationDist == 0) {
    eGroup::updateDrawPassFlags();
    return;
  }
  // The flags do not depend on the distance, which changes as the observer moves. Without D2 here
  // the fading branch of outerDraw might not be reached.
  setDrawPassFlags(collectDrawPassFlags() | DRAW_PASS_D2 | DRAW_PASS_D1);
}

int Actor::acceptIsect(eIsectAction& action) { return action.visitActor(this); }

int Actor::testCollisionGadgets(eIsectAction& action) {
  for (int i = 0; i < m_collisionGadgets.count(); ++i) {
    eCollision* gadget = m_collisionGadgets[i];
    if (!gadget->isEnabled() || !(gadget->heroResponse() || action.testsAllGadgets())) continue;
    int r = gadget->acceptIsect(action);
    if (r == eIsectAction::FINISHED || r == eIsectAction::ABANDON) return r;
  }
  return eIsectAction::GO_ON;
}

uint8_t Actor::computeCollisionMask() {
  // With collision gadgets the actor's own low mask byte replaces the result of eGroup, and the
  // marker COLLIDES_WITH_NOTHING turns into an empty mask.
  if (m_collisionGadgets.count() == 0) return eGroup::computeCollisionMask();
  uint8_t own = uint8_t(collisionMask() & 0xFF);
  return own == COLLIDES_WITH_NOTHING ? 0 : own;
}

// ---- archives, cloning, dumps ----

void Actor::serialize(Archive& ar) {
  // The short form holds the local position, the rotation, a count of strings and className, in
  // this order. Saving and loading run through the same lines, so a change of order alters both
  // the format and its reading.
  if (ar.stateOnly()) {
    eSRP srp = local();
    ar.SerializeBytes(&srp.pos, 12);
    ar.SerializeBytes(&srp.rot, 16);
    int32_t strings = 0;
    ar.serializeCount(strings, 4);
    // Saving writes a count of 0. Loading still reads as many strings as the archive states and
    // drops them, so that className is read from the right place.
    for (int i = 0; i < strings; ++i) {
      eString dropped;
      serializeString(ar, dropped);
    }
    serializeString(ar, className);
    if (ar.isLoading()) setSRP(srp);
    return;
  }
  ePivot::serialize(ar);
  ar.serializeRef(m_script);
  serializeString(ar, className);
  // n goes out as the count when saving and is overwritten when loading. Cells, active path and
  // stacks are not written; begin sets them up anew.
  int32_t n = nodes.count();
  ar.serializeCount(n, 4);
  if (ar.isLoading()) {
    nodes.freeStorage();
    for (int i = 0; i < n; ++i) {
      eNode* node = nullptr;
      ar.serializePtr(node);
      nodes.append(node);
    }
  } else {
    for (eNode*& node : nodes) ar.serializePtr(node);
  }
  n = gadgets.count();
  ar.serializeCount(n, 4);
  if (ar.isLoading()) {
    gadgets.freeStorage();
    for (int i = 0; i < n; ++i) {
      eRefPtr<Gadget> g;
      ar.serializeRef(g);
      gadgets.append(g);
    }
  } else {
    for (eRefPtr<Gadget>& g : gadgets) ar.serializeRef(g);
  }
}

void Actor::print(std::ostream& os, int indent) {
  eString pad = eString::eStringFill(' ', indent);
  os << pad.c_str() << "& Actor[" << getTypeInfo()->name << "]: " << name().c_str() << ", script: "
     << className.c_str() << "\n";
  if (dumpSubtree) {
    ePivot::print(os, indent);
    anim().dump(std::clog);
  } else
    os << "   ---- dump subtree is disabled ----  \n";
  if (!m_script) {
    os << eString::eStringFill(' ', indent + 10).c_str() << "empty actor, no namespace, no states.\n";
    return;
  }
  if (!dumpScript) {
    os << "   ---- dump script is disabled ----  \n";
    return;
  }
  os << eString::eStringFill(' ', indent + 2).c_str();
  if (activeDepth > 0) {
    os << "activePath( " << activeDepth << " item(s) ): ";
    for (int i = 0; i < activeDepth; ++i) os << (i ? "::" : "") << (activePath[i] ? activePath[i]->name().c_str() : "");
    os << "\n\n";
  } else {
    os << "activePath is empty.\n";
  }
  // Goes from the actor's class up through the classes it extends; each dump is given this actor.
  for (Script* s = m_script.get(); s; s = s->extendsScript()) {
    if (s != m_script.get()) os << "--- super ---\n";
    s->dump(this, os);
  }
}
