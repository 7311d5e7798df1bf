#pragma once
// The script virtual machine: one interpreter loop over an actor's own value and frame stacks.
#include <cstdint>

#include "core/lang/ScriptCell.h"

class Actor;
class eObject;
class eRefCounter;
class Fnct;
class Script;
class State;
struct ShiftRequest;

// Sizes of the machine stacks every actor carries.
constexpr int MACHINE_STACK_CELLS = 64;
constexpr int MACHINE_MAX_FRAMES = 32;
// An instruction may start only while fewer cells are in use.
constexpr int MACHINE_STACK_LIMIT = MACHINE_STACK_CELLS - 1;

// A caller of the running routine, or a suspended routine.
struct CallFrame {
  Fnct* fnct;
  State* state;
  ScriptCell* base;     // first local cell
  const uint32_t* pc;   // the word where the routine goes on
  const uint32_t* end;  // its code end
  Actor* actor;         // whose code it is
  Script* script;
  ScriptCell* top;  // the stack top to go on with; a caller's lacks the target and arguments of its call
};

// Results of a run; 0 to 3 are shift requests with that many blend arguments.
enum RunResult : int {
  RUN_FINISHED = -1,
  RUN_YIELDED = -2,
  RUN_ABANDONED = -3,
};

// Called after each delivered send of a script, with the index of the message name; the network layer installs it.
inline void (*replicateSendHook)(Actor* sender, eObject* target, int nameIndex, eRefCounter* parameter) = nullptr;

// Bit 0 of an actor's runFlags: the state code of its deepest active state is pending.
constexpr uint32_t RUN_STATE_CODE_PENDING = 1;

// Runs a routine for the actor from the start offset in the state, or (resume) goes on with the frame on top of
// the actor's frame stack.
int runCode(ShiftRequest& request, Fnct* fnct, Actor* actor, State* state, bool resume, int startOffset);

// Runs a delayed "after" body from its offset in the routine, as a run of its own.
void runAfterBody(Fnct* fnct, Actor* actor, State* state, int startOffset);

// Empties both machine stacks of the actor.
void resetMachineStacks(Actor* actor);
