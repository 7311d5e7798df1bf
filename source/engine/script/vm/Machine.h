#pragma once
// The script virtual machine: one interpreter loop over an actor's own value and frame stacks.
#include <cstdint>

#include "core/lang/ScriptCell.h"
#include "engine/script/vm/Bytecode.h"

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
  ScriptCell* base;    // first local cell
  const uint32_t* pc;  // the word where the routine goes on
  Actor* actor;        // whose code it is
  ScriptCell* top;     // the stack top to go on with; a caller's lacks the target and arguments of its call
};

// Opcodes of the machine's words only. A fused instruction runs a common sequence as one step: it takes the place
// of the opcode in the sequence's first word, and the other words stay, so that a jump into the sequence runs its
// instructions one by one. Each group is followed by one opcode per operation of its kind, in the order of
// FUSED_COMPARES or FUSED_OPERATIONS (for two float operations, the first's position times
// FUSED_FLOAT_OPERATION_COUNT plus the second's).
constexpr int FUSED_COMPARE_COUNT = 6;
constexpr int FUSED_OPERATION_COUNT = 8;
constexpr int FUSED_FLOAT_OPERATION_COUNT = 4;
enum FusedOpcode : uint8_t {
  FUSED_LOCAL_IMM_BRANCH = OPCODE_COUNT,  // load; push_i; compare; bf or bt
  FUSED_LOCAL_IMM_OP_STORE = FUSED_LOCAL_IMM_BRANCH + FUSED_COMPARE_COUNT,  // load; push; operation; store
  FUSED_LOCAL_IMM_OP = FUSED_LOCAL_IMM_OP_STORE + FUSED_OPERATION_COUNT,    // load; push; operation
  FUSED_IMM_OP_STORE = FUSED_LOCAL_IMM_OP + FUSED_OPERATION_COUNT,          // push; operation; store
  FUSED_OP_STORE = FUSED_IMM_OP_STORE + FUSED_OPERATION_COUNT,              // operation; store
  FUSED_LOCAL_LOCAL_OP = FUSED_OP_STORE + FUSED_OPERATION_COUNT,            // load; load; operation
  FUSED_OP_PUT_FIELD = FUSED_LOCAL_LOCAL_OP + FUSED_OPERATION_COUNT,        // operation; put_field
  FUSED_FIELD_IMM_OP = FUSED_OP_PUT_FIELD + FUSED_OPERATION_COUNT,          // get_field; push; operation
  FUSED_FIELD_LOCAL_OP = FUSED_FIELD_IMM_OP + FUSED_OPERATION_COUNT,        // get_field; load; operation
  FUSED_FIELD_IMM_OP_PUT = FUSED_FIELD_LOCAL_OP + FUSED_OPERATION_COUNT,    // get_field; push; operation; put_field
  FUSED_FIELD_LOCAL_OP_PUT = FUSED_FIELD_IMM_OP_PUT + FUSED_OPERATION_COUNT,  // get_field; load; operation; put_field
  FUSED_IMM_OP_PUT = FUSED_FIELD_LOCAL_OP_PUT + FUSED_OPERATION_COUNT,      // push; operation; put_field
  // load; push_f; operation; push_f; operation; store, for each pair of float operations
  FUSED_LOCAL_TWO_IMM_STORE = FUSED_IMM_OP_PUT + FUSED_OPERATION_COUNT,
  FUSED_LOCAL_LOCAL = FUSED_LOCAL_TWO_IMM_STORE + FUSED_FLOAT_OPERATION_COUNT * FUSED_FLOAT_OPERATION_COUNT,  // load; load
  FUSED_LOCAL_RETURN = FUSED_LOCAL_LOCAL + 1,                               // load; return
  FUSED_OPCODE_END = FUSED_LOCAL_RETURN + 1,
};
// The integer compares of FUSED_LOCAL_IMM_BRANCH, and the operations of the other groups: the integer ones take
// a push_i for "push", the float ones (from FUSED_FIRST_FLOAT_OPERATION) a push_f.
constexpr uint8_t FUSED_COMPARES[FUSED_COMPARE_COUNT] = {OP_ILT, OP_ILE, OP_IGT, OP_IGE, OP_INE, OP_IEQ};
constexpr uint8_t FUSED_OPERATIONS[FUSED_OPERATION_COUNT] = {OP_IADD, OP_ISUB, OP_IMUL, OP_IXOR,
                                                             OP_FADD, OP_FSUB, OP_FMUL, OP_FDIV};
constexpr int FUSED_FIRST_FLOAT_OPERATION = FUSED_OPERATION_COUNT - FUSED_FLOAT_OPERATION_COUNT;
static_assert(FUSED_OPCODE_END < 0xFF, "fused opcodes stay below the code end word");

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
