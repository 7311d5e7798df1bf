#pragma once
// Signals: named events one script class emits and another receives once every actor of its mask has emitted.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"

class Actor;
class Fnct;

// The arrival count of one signal an actor receives.
struct SignalReceiver {
  int16_t arrived = 0;
  int16_t needed = 0;
};

// The receivers of one signal an actor emits.
class SignalSource {
 public:
  struct Pair {
    Actor* receiver;  // not counted: a receiver unlinks itself when it ends
    int32_t index;
  };

  void addReceiver(Actor* receiver, int index) { m_pairs.append(Pair{receiver, index}); }
  void removeReceiver(const Actor* receiver);
  bool contains(const Pair& pair) const;
  // handleSignal on every receiver of the emitter's signal, in the order they were added; a receiver that
  // ends meanwhile is not called.
  static void fire(Actor* emitter, int index);
  int count() const { return m_pairs.count(); }
  const Pair& at(int i) const { return m_pairs[i]; }

 private:
  eArray<Pair> m_pairs;
};

// One received signal of a class: its mask, its name, the declaring state and the handler.
struct SignalHandler {
  eString mask;
  eString signal;
  int32_t stateIndex = 0;
  eRefPtr<Fnct> handler;

  // Runs the handler for the actor when the declaring state is on its active path.
  void fire(Actor* actor) const;
};
