/*
 * Moves an actor through its tree of states and runs the code blocks attached to them. The actor
 * holds the active path, one state per level, and its activeDepth: enter extends the path and
 * leave shortens it. A block that ends with a non-negative result has requested a shift, which
 * performShift carries out by leaving states up to the common ancestor and activating the target.
 * As a block can shift in the middle of another step, a true result from enter, leave, activate or
 * leaveBranch tells the caller to drop its remaining work.
 */
#include "engine/script/vm/State.h"

#include <cctype>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/platform/FrameCounters.h"
#include "core/platform/Log.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/NotifyComponentsAction.h"
#include "engine/script/vm/DumpMgr.h"
#include "engine/script/vm/Machine.h"
#include "engine/script/vm/Script.h"

E_IMPLEMENT_TABLE_CLASS(State, State, &defaultClassHandler)

namespace {
// The active state of the level, or null when the path does not reach it.
State* activeAt(const Actor* actor, int level) {
  return level < actor->activeDepth && level < Actor::MAX_STATE_LEVELS ? actor->activePath[level] : nullptr;
}

// Levels beyond the path array are dropped silently; activeAt answers null for them.
void setActiveAt(Actor* actor, int level, State* state) {
  if (level < Actor::MAX_STATE_LEVELS) actor->activePath[level] = state;
}
}  // namespace

// Handlers and routines are shared with the source, while child states and properties are cloned.
// The gadget declarations are not copied: they stay with the source and are reached through the
// extends base.
State::State(const State* source, Cloner& cloner)
    : eRefCounter(source, cloner),
      m_name(source->m_name),
      m_handlers(source->m_handlers),
      m_functionMap(source->m_functionMap),
      m_shiftTable(source->m_shiftTable),
      m_animName(source->m_animName),
      m_secondText(source->m_secondText),
      m_animIndex(source->m_animIndex),
      m_index(source->m_index),
      m_parentIndex(source->m_parentIndex),
      m_flags(source->m_flags),
      m_level(source->m_level) {
  m_extendsBase = const_cast<State*>(source);
  for (int k = 0; k < Fnct::BLOCK_COUNT; ++k) m_routines[k] = source->m_routines[k];
  for (const eRefPtr<State>& child : source->m_children) m_children.append(cloner.cloneAs(child.get()));
  for (const eRefPtr<Property>& p : source->m_properties) m_properties.append(cloner.cloneAs(p.get()));
}

// Parents are kept as indices into the Script's state table, so without a Script each state looks
// like a root.
State* State::getParentState(const Script* script) const {
  return m_parentIndex >= 0 && script ? script->stateAt(m_parentIndex) : nullptr;
}

// Recurses outward first: state B inside a root A gives "A::B".
eString State::getQualifiedName(const Script* script) const {
  const State* parent = getParentState(script);
  return parent ? parent->getQualifiedName(script) + "::" + m_name : m_name;
}

State* State::findChild(const eString& name) const {
  for (const eRefPtr<State>& c : m_children)
    if (c->m_name == name) return c.get();
  return nullptr;
}

// The first child with the flag wins. The -1 answer is what ends the descent in activate.
int State::getDefaultChild() const {
  for (int i = 0; i < m_children.count(); ++i)
    if (m_children[i]->m_flags & FLAG_DEFAULT) return i;
  return -1;
}

// The child takes over index, level and function map as they stand now, so they must be set on
// this state before children are added.
void State::addChild(State* child) {
  m_children.append(child);
  child->m_parentIndex = m_index;
  child->m_level = uint8_t(m_level + 1);
  child->m_functionMap = m_functionMap;
}

// Each ancestor must also hold its own level; one mismatch on the way up is enough to fail.
bool State::isOnActivePath(const Actor* actor) const {
  const Script* script = actor->script();
  for (const State* s = this; s; s = s->getParentState(script))
    if (s->m_level >= Actor::MAX_STATE_LEVELS || actor->activePath[s->m_level] != s) return false;
  return true;
}

// A state counts as its own ancestor.
bool State::hasAncestor(const State* candidate, const Script* script) const {
  for (const State* s = this; s; s = s->getParentState(script))
    if (s == candidate) return true;
  return false;
}

// The subject stays the state being entered or left, even when the gadget was declared by a base
// or by an outer state. Slots that are out of range or empty are skipped.
void State::notifyGadgetsOfChain(void (Gadget::*operation)(State*), Actor* actor, State* subject) {
  if (m_extendsBase) m_extendsBase->notifyGadgetsOfChain(operation, actor, subject);
  for (const GadgetDecl& decl : m_gadgetDecls)
    if (decl.slot >= 0 && decl.slot < actor->gadgets.count() && actor->gadgets[decl.slot])
      (actor->gadgets[decl.slot].get()->*operation)(subject);
}

void State::updateGadgetsOfChain(Actor* actor, bool remoteCopy) {
  if (m_extendsBase) m_extendsBase->updateGadgetsOfChain(actor, remoteCopy);
  for (const GadgetDecl& decl : m_gadgetDecls) {
    if (decl.slot < 0 || decl.slot >= actor->gadgets.count() || !actor->gadgets[decl.slot]) continue;
    Gadget* gadget = actor->gadgets[decl.slot].get();
    if (!remoteCopy || gadget->updatesWhenRemote()) gadget->update(&actor->anim());
  }
}

// The properties are applied and the gadgets told before the <enter> block runs, so its code finds
// the state set up. The walk to the root tells the gadgets of the outer states too and writes the
// whole path again.
bool State::enter(Actor* actor) {
  ++frameCounters.stateEnters;
  if (actor->runFlags & STATE_DUMP) stateDumpHook(actor, this);
  applyProperties(actor);
  const Script* script = actor->script();
  for (State* s = this; s; s = s->getParentState(script)) {
    s->notifyGadgetsOfChain(&Gadget::enterState, actor, this);
    setActiveAt(actor, s->m_level, s);
  }
  // The depth is only raised here; lowering it is left to leave. It must be right before the block
  // runs, because a shift made by the block reads it to find what to leave.
  if (actor->activeDepth < m_level + 1) actor->activeDepth = m_level + 1;
  Fnct* code = routine(BLOCK_ENTER);
  if (!code) return false;
  int r = runCode(code, actor, false);
  if (r == RUN_YIELDED) eFatal("Can't yield obj inside <enter> block.\nState: '%s'.", getQualifiedName(script).c_str());
  // A shift that was refused comes back from runCode as RUN_FINISHED, so it does not count as an
  // interruption.
  return r >= 0 || r == RUN_ABANDONED;
}

// A shift out of the <leave> block can call this again for the same state. With level 2, the first
// call sets the depth to 2 and runs the block; the nested call finds 2 < 2 false, skips the block
// and does the gadget and property work. The first call then returns true without repeating that
// work.
bool State::leave(Actor* actor) {
  if (actor->runFlags & STATE_DUMP) stateDumpHook(actor, this);
  const Script* script = actor->script();
  if (m_level < actor->activeDepth) {
    if (m_level >= Actor::MAX_STATE_LEVELS || actor->activePath[m_level] != this) return false;
    // Lowered before the block runs, so that activeAt no longer finds this state and the block is
    // not started a second time.
    actor->activeDepth = m_level;
    int r = RUN_FINISHED;
    if (Fnct* code = routine(BLOCK_LEAVE)) {
      r = runCode(code, actor, false);
      if (r == RUN_YIELDED)
        eFatal("Can't yield obj inside <leave> block.\nState: '%s'.", getQualifiedName(script).c_str());
    }
    // A shift made by the block may have put another state at this level, and that entry must
    // survive.
    if (actor->activePath[m_level] == this) actor->activePath[m_level] = nullptr;
    if (r >= 0 || r == RUN_ABANDONED) return true;
  }
  // Outer states' gadgets are told as well, with this state as the subject.
  for (State* s = this; s; s = s->getParentState(script)) s->notifyGadgetsOfChain(&Gadget::leaveState, actor, this);
  applyBoundProperties(actor);
  return false;
}

// Gadgets update at each level on the way down, but the <update> blocks compete: the deepest
// active state that has one runs it, and the outer ones are skipped.
bool State::update(Actor* actor) {
  updateGadgetsOfChain(actor);
  // The gadget updates may have ended this state; answering true keeps the outer states from
  // running their blocks in this step.
  if (activeAt(actor, m_level) != this) return true;
  if (State* deeper = activeAt(actor, m_level + 1))
    if (deeper->update(actor)) return true;
  Fnct* code = routine(BLOCK_UPDATE);
  if (!code) return false;
  runCode(code, actor, false);
  return true;
}

// Fails without side effects when the target does not exist, or when it lies deeper than this
// state and both are already active.
bool State::performShift(const ShiftRequest& request, Actor* actor) {
  Script* script = actor->script();
  State* target = script ? script->stateAt(request.target) : nullptr;
  if (!target) return false;
  State* ancestor = request.commonAncestor >= 0 ? script->stateAt(request.commonAncestor) : nullptr;
  if (m_level < target->m_level && activeAt(actor, m_level) == this && activeAt(actor, target->m_level) == target)
    return false;
  // The code that asked for the shift is given up here, so no suspended frame of it can be resumed
  // in the new state.
  resetMachineStacks(actor);
  actor->runFlags |= RUN_STATE_CODE_PENDING;
  // The transition starts while the old states are still entered.
  if (request.blendArgs > 0 && actor->gadgets.count() > 0 && actor->gadgets[0])
    actor->gadgets[0]->transition(this, request);
  // When a <leave> block has shifted elsewhere, that shift has already chosen the new state, and
  // activating this target would override it.
  if (!leaveBranch(actor, ancestor)) target->activate(actor, ancestor);
  return true;
}

// Leaves from the deepest level upward. With this state at level 1, a depth of 4 and the ancestor
// at level 0, it leaves levels 3, 2 and 1. Without an ancestor the state itself stays entered.
bool State::leaveBranch(Actor* actor, State* commonAncestor) {
  for (int level = actor->activeDepth - 1; level > m_level; --level)
    if (State* deeper = activeAt(actor, level))
      if (deeper->leave(actor)) return true;
  if (!commonAncestor) return false;
  const Script* script = actor->script();
  for (State* s = this; s && s != commonAncestor; s = s->getParentState(script))
    if (s->leave(actor)) return true;
  return false;
}

// The recursion comes before the enter call, which puts the outermost ancestor first; an
// interruption there stops the inner ones from being entered.
bool State::enterAncestorsBelow(Actor* actor, const State* commonAncestor) {
  State* parent = getParentState(actor->script());
  if (!parent || parent == commonAncestor) return false;
  return parent->enterAncestorsBelow(actor, commonAncestor) || parent->enter(actor);
}

// After the target it follows the default children down, entering each, until a state has none. A
// null ancestor means that no outer state is entered first.
bool State::activate(Actor* actor, State* commonAncestor) {
  if (commonAncestor && enterAncestorsBelow(actor, commonAncestor)) return true;
  for (State* s = this;;) {
    if (s->enter(actor)) return true;
    int d = s->getDefaultChild();
    if (d < 0) return false;
    s = s->m_children[d].get();
  }
}

// The deepest active state is asked first and a -1 passes the message outward. Within a state the
// first matching handler in list order takes it.
int State::handleEvent(eMsg* msg, Actor* actor) {
  if (State* deeper = activeAt(actor, m_level + 1)) {
    int r = deeper->handleEvent(msg, actor);
    if (r != -1) return r;
  }
  for (const eRefPtr<When>& w : m_handlers)
    if (w->matches(msg, actor)) return w->run(actor, this);
  return -1;
}

void State::traverse(StateAction& action) {
  action.beginState(this);
  action.visitState(this);
  for (int i = 0; i < m_children.count(); ++i) m_children[i]->traverse(action);
  action.endState(this);
}

void State::applyProperties(Actor* actor) {
  for (const eRefPtr<Property>& p : m_properties) p->apply(actor);
}

void State::applyBoundProperties(Actor* actor) {
  for (const eRefPtr<Property>& p : m_properties)
    if (Property* outer = p->shadowed()) outer->apply(actor);
}

// The rest of the property word is left out of the comparison. A replacement keeps its place in
// the list and so the order in which applyProperties works.
bool State::setProperty(Property* property) {
  constexpr uint32_t KEY = Property::TARGET_MASK | Property::NAME_MASK;
  for (eRefPtr<Property>& p : m_properties) {
    if ((p->word() & KEY) == (property->word() & KEY)) {
      p = property;
      return false;
    }
  }
  m_properties.append(property);
  return true;
}

// Properties name a gadget by its slot, so its position in the owner's array is found first. A
// null gadget, or one without an owner, Script or slot, gives null and is not counted as a lookup.
Property* State::findGadgetProperty(const Gadget* gadget, const char* name) const {
  const Actor* actor = gadget ? gadget->owner() : nullptr;
  const Script* script = actor ? actor->script() : nullptr;
  if (!script) return nullptr;
  int slot = -1;
  for (int i = 0; i < actor->gadgets.count() && slot < 0; ++i)
    if (actor->gadgets[i].get() == gadget) slot = i;
  if (slot < 0) return nullptr;
  ++frameCounters.propertyLookups;
  for (const eRefPtr<Property>& p : m_properties)
    if (p->target() == slot && p->nameIndex() < script->stringConstCount() &&
        countNameTest(script->stringConst(p->nameIndex()).equals(name)))
      return p.get();
  return nullptr;
}

// A property is found only for a gadget that has an owner, so the owner needs no check here or in
// the getters below.
bool State::getGadgetBoolProp(const Gadget* gadget, const char* name, bool defaultValue) const {
  Property* p = findGadgetProperty(gadget, name);
  return p ? p->getBool(gadget->owner()) : defaultValue;
}

eString State::getGadgetStringProp(const Gadget* gadget, const char* name, const eString& defaultValue) const {
  Property* p = findGadgetProperty(gadget, name);
  return p ? p->getString(gadget->owner()) : defaultValue;
}

// A field-bound property has no constant to point to and gives null; otherwise the raw value is an
// index into the Script's string constants, which own the result.
const eString* State::getGadgetStringPropRef(const Gadget* gadget, const char* name) const {
  Property* p = findGadgetProperty(gadget, name);
  if (!p || p->isFieldBound()) return nullptr;
  const Script* script = gadget->owner()->script();
  int i = int(p->rawValue());
  return i >= 0 && i < script->stringConstCount() ? &script->stringConst(i) : nullptr;
}

float State::getGadgetFloatProp(const Gadget* gadget, const char* name, float defaultValue) const {
  Property* p = findGadgetProperty(gadget, name);
  return p ? p->getFloat(gadget->owner()) : defaultValue;
}

int32_t State::getGadgetIntProp(const Gadget* gadget, const char* name, int32_t defaultValue) const {
  Property* p = findGadgetProperty(gadget, name);
  return p ? p->getInt(gadget->owner()) : defaultValue;
}

// The whole tree is walked before the first state is entered, so the launch notices precede any
// <enter> block.
void State::launch(Actor* actor) {
  NotifyComponentsAction action(actor, NotifyComponentsAction::LAUNCH);
  traverse(action);
  activate(actor, nullptr);
}

// Sends the notices only; the active path is left as it is.
void State::restart(Actor* actor) {
  NotifyComponentsAction action(actor, NotifyComponentsAction::RESTART);
  traverse(action);
}

Actor* State::createActor() {
  Actor* actor = new Actor;
  if (isKindOf<Script>()) actor->setScript(static_cast<Script*>(this));
  return actor;
}

void State::dump(Actor* actor, std::ostream& os) { dumpStateText(this, actor ? actor->script() : nullptr, os); }

// The request can name another state as its origin, and the shift is then measured from that
// state's level.
int State::runCode(Fnct* fnct, Actor* actor, bool resume) {
  ShiftRequest request;
  int r = ::runCode(request, fnct, actor, this, resume, 0);
  if (r < 0) return r;
  State* origin = request.origin ? const_cast<State*>(request.origin) : this;
  return origin->performShift(request, actor) ? r : RUN_FINISHED;
}

// An empty frame stack means nothing is suspended, so the block starts from its beginning;
// otherwise the suspended frames are resumed and no routine is passed.
void runStateCode(Actor* actor) {
  Script* script = actor->script();
  if (!script) return;
  ShiftRequest request;
  int r;
  if (actor->frameTop == actor->frames) {
    State* inner = actor->activeDepth > 0 ? actor->activePath[actor->activeDepth - 1] : script;
    Fnct* code = inner ? inner->routine(State::BLOCK_STATECODE) : nullptr;
    if (!code) {
      actor->runFlags &= ~RUN_STATE_CODE_PENDING;
      return;
    }
    r = runCode(request, code, actor, inner, false, 0);
  } else {
    r = runCode(request, nullptr, actor, nullptr, true, 0);
  }
  // The pending flag stays set, so a yielded block can continue in a later step.
  if (r == RUN_YIELDED || r == RUN_ABANDONED) return;
  if (r < 0) {
    actor->runFlags &= ~RUN_STATE_CODE_PENDING;
    return;
  }
  // Looked up again because the code that just ran may have changed the active path.
  State* inner = actor->activeDepth > 0 ? actor->activePath[actor->activeDepth - 1] : script;
  if (inner) inner->performShift(request, actor);
}

// ---- text helpers ----

bool endsWithNoCase(const char* text, const char* suffix) {
  size_t n = strlen(text), m = strlen(suffix);
  return m <= n && strcasecmp(text + n - m, suffix) == 0;
}

bool startsWithNoCase(const char* text, const char* prefix) { return strncasecmp(text, prefix, strlen(prefix)) == 0; }

// Shortens the text in place. The cast to unsigned char matters because isspace is undefined for
// negative values.
void trimRight(char* text) {
  size_t n = strlen(text);
  while (n > 0 && isspace(static_cast<unsigned char>(text[n - 1]))) text[--n] = 0;
}

const char* skipWhitespace(const char* text) {
  while (*text && isspace(static_cast<unsigned char>(*text))) ++text;
  return text;
}

// The result points into the given buffer, past the leading blanks, so it must not be freed in
// place of the buffer.
char* trimBoth(char* text) {
  trimRight(text);
  return const_cast<char*>(skipWhitespace(text));
}

// Ignores case. An empty text gives null even for an empty pattern.
const char* findMatchPosition(const char* text, const char* pattern) {
  for (const char* p = text; *p; ++p)
    if (startsWithNoCase(p, pattern)) return p;
  return nullptr;
}

// A negative or too large end means the whole text. For "  ab  " an end of 3 gives "a" and -1
// gives "ab"; a blank text gives an empty string.
eString trimWhitespace(const eString& text, int end) {
  int stop = end < 0 || end > text.length() ? text.length() : end;
  int start = 0;
  while (start < stop && isspace(static_cast<unsigned char>(text[start]))) ++start;
  while (stop > start && isspace(static_cast<unsigned char>(text[stop - 1]))) --stop;
  return text.mid(start, stop - start);
}
