/*
 * Delivers an emitted signal to its linked receivers and runs a receiver's handler if its state is
 * active.
 */
#include "engine/script/runtime/Signal.h"

#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Script.h"

void SignalSource::removeReceiver(const Actor* receiver) {
  // Runs backwards so that a removal shifts only entries already checked.
  for (int i = m_pairs.count() - 1; i >= 0; --i)
    if (m_pairs[i].receiver == receiver) m_pairs.removeOrdered(i);
}

bool SignalSource::contains(const Pair& pair) const {
  for (const Pair& p : m_pairs)
    if (p.receiver == pair.receiver && p.index == pair.index) return true;
  return false;
}

void SignalSource::fire(Actor* emitter, int index) {
  eArray<SignalSource>& sources = emitter->signalSources();
  if (index < 0 || index >= sources.count()) return;
  // Handlers may unlink receivers or change the sources, so the loop walks a copy and checks each
  // pair against the live list before calling it.
  eArray<Pair> pairs(sources[index].m_pairs);
  for (const Pair& p : pairs)
    if (index < sources.count() && sources[index].contains(p)) p.receiver->handleSignal(p.index);
}

void SignalHandler::fire(Actor* actor) const {
  Script* script = actor->script();
  State* state = script ? script->stateAt(stateIndex) : nullptr;
  if (!state || !handler || !state->isOnActivePath(actor)) return;
  state->runCode(handler.get(), actor, false);
}
