/*
 * Walks the script's state tree twice with one visitor and raises a fatal error for a composite
 * state that nothing can lead into. The first walk goes through the routines so that onShift marks
 * targets in m_targets; the second reads the marks. Two walks are needed because a shift may sit
 * in a state visited after the composite it serves.
 */
#include "engine/script/compiler/Deadlock.h"

#include <cstring>

#include "core/platform/Log.h"
#include "engine/script/vm/Script.h"

// Findings are reported from the detector's own source name.
#define deadlockFatal(...) (eLogf_SetLocation("DeadlockDetector", __LINE__), eLogf_Error(__VA_ARGS__))

namespace {

// Pass 1 marks every state some state routine or handler shifts to; pass 2 finds composite states whose
// children are neither default nor marked.
class DeadlockDetector : public StateAction, public CodeAction2 {
 public:
  void run(Script* script) {
    m_script = script;
    m_firstPass = true;
    const int states = script->stateCount();
    if (states > MAX_DEADLOCK_STATES)
      deadlockFatal("%s: too many states (%i, max %i).", script->fileName().c_str(), states,
                    MAX_DEADLOCK_STATES);
    // Clears one mark per state; the limit check comes first because m_targets has room for
    // MAX_DEADLOCK_STATES marks.
    memset(m_targets, 0, size_t(states));
    script->traverse(*this);
    m_firstPass = false;
    script->traverse(*this);
  }

  void visitState(State* state) override {
    if (m_firstPass) {
      visitRoutines(state);
      return;
    }
    if (state->children().count() == 0) return;
    for (const eRefPtr<State>& child : state->children()) {
      const int i = child->index();
      // One default or marked child is enough, so a composite with children A and B passes when a
      // shift targets B alone.
      if ((child->flags() & State::FLAG_DEFAULT) || (i >= 0 && i < MAX_DEADLOCK_STATES && m_targets[i])) return;
    }
    deadlockFatal("Possible deadlock in state '%s'.\nFile: %s\n\nUse <default> modifier or <shift> keyword to "
                  "resolve problem.",
                  state->getQualifiedName(m_script).c_str(), m_script->fileName().c_str());
  }

  int onShift(const ShiftRequest& request, int /*opcode*/) override {
    if (request.target >= 0 && request.target < MAX_DEADLOCK_STATES) m_targets[request.target] = 1;
    return 0;
  }

 private:
  Script* m_script = nullptr;
  bool m_firstPass = true;
  uint8_t m_targets[MAX_DEADLOCK_STATES];
};

}  // namespace

void checkDeadlocks(Script* script) {
  DeadlockDetector detector;
  detector.run(script);
}
