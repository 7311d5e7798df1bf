/*
 * Sends named messages to targets, at once or after a delay. Firing a table hands its enabled
 * actions to the current event system, which runs an undelayed one on the spot and queues a copy
 * of a delayed one in a min-heap on due time. update advances the clock and runs what has come
 * due; finished entries go to a spare list for reuse. "$hero" and "$observer" are looked up when
 * the action runs, not when it is queued.
 */
#include "engine/script/events/EventSys.h"

#include <cstdio>
#include <utility>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/Message.h"

E_IMPLEMENT_TABLE_CLASS(eActionTable, eActionTable, &defaultClassHandler)
// The class handler, which reads option texts, is bound by the script runtime.
E_IMPLEMENT_TABLE_CLASS(eEventSys, eEventSys, nullptr)

ePlayerTable playerTable;

namespace {
eRefCounter* asCounted(eObject* object) {
  return object && object->isKindOf<eRefCounter>() ? static_cast<eRefCounter*>(object) : nullptr;
}

bool isOtherMachineHero(const eObject* hero) {
  return hero && eAction::isOtherMachineHero && eAction::isOtherMachineHero(hero);
}

// Prefers the player whose hero is the activator and falls back to entry 0 when no player matches
// or the match has no such object. If the hero found is steered by another machine, the result is
// null.
eObject* playerTarget(uint8_t kind, eObject* activator) {
  const bool hero = kind != eAction::TARGET_OBSERVER;
  auto pick = [hero](const ePlayerTable::Entry& e) { return hero ? e.hero : e.observer; };
  for (int i = 0; i < playerTable.count && i < ePlayerTable::MAX_PLAYERS; ++i) {
    const ePlayerTable::Entry& e = playerTable.entries[i];
    if (e.hero == activator) {
      if (hero && isOtherMachineHero(e.hero)) return nullptr;
      if (eObject* t = pick(e)) return t;
      break;
    }
  }
  eObject* first = pick(playerTable.entries[0]);
  return hero && isOtherMachineHero(first) ? nullptr : first;
}
}  // namespace

// ---- eAction ----

eAction::eAction(eRefCounter* target, const eString& message, eRefCounter* parameter, float delay, bool once)
    : m_target(target), m_message(message), m_parameter(parameter), m_delay(delay), m_once(once ? 1 : 0) {}

eAction::eAction(const eAction& other, Cloner& cloner) : eAction(other) {
  m_target = cloner.cloneAs(other.m_target.get());
  m_parameter = cloner.cloneAs(other.m_parameter.get());
}

void eAction::setTargetNode(eRefCounter* node) {
  m_target = node;
  m_targetKind = TARGET_NODE;
}

void eAction::setTargetName(const eString& name) {
  // With the node dropped, a name other than the two special ones leaves no target, and exec sends
  // nothing until setTargetNode supplies one.
  m_target.release();
  m_targetName = name;
  resolveTargetKind();
}

void eAction::resolveTargetKind() {
  if (m_targetName.equals("$observer"))
    m_targetKind = TARGET_OBSERVER;
  else if (m_targetName.equals("$hero"))
    m_targetKind = TARGET_HERO;
  else
    m_targetKind = TARGET_NODE;
}

void eAction::exec(eObject* sender, eObject* activator) {
  if (m_targetKind != TARGET_HERO && ignoresEvents && ignoresEvents(activator)) return;
  eObject* target = m_targetKind == TARGET_NODE ? m_target.get() : playerTarget(m_targetKind, activator);
  if (!target || !sender) return;
  if (eEventSys::eventSysLog) {
    const char* name = nodeName ? nodeName(target) : nullptr;
    if (name)
      printf("EventSys: sending '%s' to %s", m_message.c_str(), name);
    else
      printf("EventSys: sending '%s' to 0x%08X / class %s", m_message.c_str(), unsigned(uintptr_t(target)),
             target->getTypeInfo()->name);
    if (m_parameter) printf(" (param: %s)", m_parameter->getTypeInfo()->name);
    printf("\n");
  }
  if (m_parameter) {
    eRefMsg msg(m_message, m_parameter.get());
    // The message lives on the stack; this reference keeps a receiver's own ref and release from
    // bringing the count to zero.
    msg.ref();
    sender->sendMsg(target, &msg);
  } else {
    eMsg msg(m_message);
    msg.ref();
    sender->sendMsg(target, &msg);
  }
}

void eAction::fire(eObject* sender, eObject* activator) {
  if (!m_enabled) return;
  if (eEventSys* es = eEventSys::current()) es->scheduleAction(*this, sender, activator, m_delay);
  // exec does not look at m_enabled, so a copy already queued still runs.
  if (m_once) m_enabled = 0;
}

void eAction::serialize(Archive& ar) {
  ar.serializeRef(m_target);
  // The name is stored just when there is no target. Loading an archive below version 104 without
  // a target gives "$observer". The kind is not stored but worked out from the name.
  if (m_target)
    m_targetName.clear();
  else if (ar.version() >= VERSION_TARGET_NAME)
    serializeString(ar, m_targetName);
  else if (ar.isLoading())
    m_targetName = "$observer";
  if (ar.isLoading()) resolveTargetKind();
  serializeString(ar, m_message);
  ar.serializeRef(m_parameter);
  ar.serializeFloat(m_delay);
  ar.serializeByte(m_once);
  ar.serializeByte(m_enabled);
}

// ---- eActionTable ----

void eActionTable::serialize(Archive& ar) {
  int32_t n = m_actions.count();
  if (ar.isLoading()) {
    ar.serializeCount(n, 4);
    m_actions.freeStorage();
    m_actions.setCapacity(n);
    for (int i = 0; i < n; ++i) {
      m_actions.append(eAction());
      m_actions[i].serialize(ar);
    }
  } else {
    ar.serializeInt(n);
    for (eAction& a : m_actions) a.serialize(ar);
  }
}

void eActionTable::enableAll() {
  for (eAction& a : m_actions) a.setEnabled(true);
}

void eActionTable::copyFrom(const eActionTable& source, Cloner& cloner) {
  // The list is emptied before the source is read, so source has to be another table.
  m_actions.freeStorage();
  for (const eAction& a : source.m_actions) m_actions.append(eAction(a, cloner));
}

int eActionTable::fireAll(eObject* sender, eObject* activator) {
  for (int i = 0; i < m_actions.count(); ++i) m_actions[i].fire(sender, activator);
  return 0;
}

// ---- eEventSys ----

eEventSys::~eEventSys() {
  // reset moves queued actions to the spare list, so the loop below frees them too.
  reset();
  for (LatentAction* a : m_spare) delete a;
  if (s_current == this) s_current = nullptr;
}

void eEventSys::reset() {
  m_clock = 0;
  ++m_resets;
  for (const HeapEntry& e : m_heap) recycle(e.action);
  m_heap.freeStorage();
}

eEventSys::LatentAction* eEventSys::takeAction() {
  if (m_spare.count() == 0) return new LatentAction;
  LatentAction* a = m_spare.last();
  m_spare.pop();
  return a;
}

void eEventSys::recycle(LatentAction* a) {
  // schedule() leaves the action part untouched, so it needs emptying just for queued actions. The
  // test has to come before executable is cleared.
  if (!a->executable) static_cast<eAction&>(*a) = eAction();
  a->executable = nullptr;
  a->heldExecutable.release();
  a->heldSender.release();
  a->heldActivator.release();
  m_spare.append(a);
}

void eEventSys::schedule(eExecable* executable, eObject* sender, eObject* activator, float delay) {
  // The negated test also sends a NaN delay down this path, keeping it out of the heap, whose
  // order it would upset.
  if (!(delay > 0)) {
    executable->exec(sender, activator);
    return;
  }
  LatentAction* a = takeAction();
  a->due = m_clock + delay;
  a->sender = sender;
  a->activator = activator;
  a->executable = executable;
  a->heldExecutable = executable->execHolder();
  a->heldSender = asCounted(sender);
  push(a);
}

void eEventSys::scheduleAction(const eAction& action, eObject* sender, eObject* activator, float delay) {
  if (!(delay > 0)) {
    const_cast<eAction&>(action).exec(sender, activator);
    return;
  }
  LatentAction* a = takeAction();
  static_cast<eAction&>(*a) = action;
  a->due = m_clock + delay;
  a->sender = sender;
  a->activator = activator;
  a->heldSender = asCounted(sender);
  a->heldActivator = asCounted(activator);
  push(a);
}

void eEventSys::update(float dt) {
  m_clock += dt;
  // The test is strict: a call queued at clock 10 with delay 0.5 still waits when the clock reads
  // exactly 10.5. Calls queued from inside the loop are due no earlier than the current clock, so
  // they wait for a later update.
  while (m_heap.count() > 0 && m_clock > m_heap[0].due) {
    LatentAction* root = m_heap[0].action;
    uint32_t resets = m_resets;
    // A reset from inside the call recycles the root; these keep what it runs alive until it returns.
    eRefPtr<eRefCounter> executable = root->heldExecutable;
    eRefPtr<eRefCounter> sender = root->heldSender;
    if (root->executable)
      root->executable->exec(root->sender, root->activator);
    else
      root->exec(root->sender, root->activator);
    // A reset has already recycled the root and emptied the heap; popping now could remove a call
    // queued since.
    if (resets != m_resets) break;
    popRoot();
    recycle(root);
  }
}

// Heap positions are 1-based in the comments' sense: element k lives at index k - 1.
void eEventSys::push(LatentAction* action) {
  m_heap.append(HeapEntry{action->due, action});
  int i = m_heap.count();
  // Pushing 0.5 onto 1, 3, 2 swaps it with 3, then with 1, giving 0.5, 1, 2, 3.
  while (i > 1 && m_heap[i - 1].due < m_heap[i / 2 - 1].due) {
    std::swap(m_heap[i - 1], m_heap[i / 2 - 1]);
    i /= 2;
  }
}

void eEventSys::popRoot() {
  int n = m_heap.count();
  if (n > 1) m_heap[0] = m_heap[n - 1];
  m_heap.pop();
  --n;
  int i = 1;
  for (;;) {
    int c = 2 * i;
    if (c > n) break;
    // Picks the earlier child, if there is a right one. Popping from 1, 2, 3, 4 puts 4 on top,
    // swaps it with 2 and ends as 2, 4, 3.
    if (c + 1 <= n && m_heap[c - 1].due > m_heap[c].due) ++c;
    if (m_heap[c - 1].due >= m_heap[i - 1].due) break;
    std::swap(m_heap[c - 1], m_heap[i - 1]);
    i = c;
  }
}
