/*
 * Interprets a routine's decoded words on the value stack and frame stack of one actor, the owner,
 * while calls may move the running actor from one object to another. runCode starts or resumes a
 * run and runAfterBody runs a delayed body; both fill a Registers record for execute, which jumps
 * from instruction to instruction through a table of label addresses. Script calls push a
 * CallFrame and stay inside the same execute. Native code may start a nested run, so the owner's
 * stackTop and frameTop are written back before it is called. A run ends finished, yielded,
 * abandoned because its state is no longer current, or with a shift request for the caller.
 */
#include "engine/script/vm/Machine.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/runtime/StaticPool.h"
#include "engine/script/vm/Builtins.h"
#include "engine/script/vm/Bytecode.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/PrintNatives.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/ScriptApi.h"

namespace {
// The widths of the stack-overflow line: the actor fields and the stack picture.
constexpr int OVERFLOW_ACTOR_COLUMNS = 30;
constexpr int OVERFLOW_STACK_COLUMNS = 55;

// The text fitted to a column: padded with blanks, or its first and last characters around "...".
eString fitted(const eString& text, int width) {
  if (text.length() <= width) return text + eString::eStringFill(' ', width - text.length());
  // Width 30 leaves 27 characters beside the dots: the head gets 27 / 2 = 13 and the tail the
  // other 14, so an odd character goes to the tail.
  int head = (width - 3) / 2;
  int tail = width - 3 - head;
  return text.left(head) + "..." + text.right(tail);
}

// The script stands in as the state when the active path is empty; otherwise the last entry
// counts, so a depth of 3 reads activePath[2]. An actor without a script gives an empty name.
eString innermostStateName(const Actor* actor) {
  const Script* script = actor->script();
  if (!script) return eString();
  const State* s = actor->activeDepth > 0 ? actor->activePath[actor->activeDepth - 1] : script;
  return s ? s->getQualifiedName(script) : eString();
}

eString actorField(const Actor* actor) {
  return fitted(actor->name() + "(" + innermostStateName(actor) + ")", OVERFLOW_ACTOR_COLUMNS);
}

// The cells carry no types, so the format is chosen by value. A cell with the bits of 2.0f prints
// as "2. ", while the integer 3 is a tiny fraction when read as a float and prints as "3 ". A
// float such as 1.5f prints as the integer of its bits, 1069547520.
eString stackPicture(const Actor* owner, const ScriptCell* base, const ScriptCell* top) {
  eString text;
  // The second bound matters when top has moved past the array, as it can after a native stack
  // procedure.
  for (const ScriptCell* c = owner->stack; c < top && c < owner->stack + MACHINE_STACK_CELLS; ++c) {
    // The bar shows where the running routine's own cells begin; when base equals top it is not
    // drawn.
    if (c == base) text += "| ";
    float f = cellToFloat(*c);
    if (std::isfinite(f) && f != 0 && f == std::trunc(f) && std::fabs(f) < 1e9f)
      text += eString::format("%.0f. ", f);
    else
      text += eString::format("%d ", cellToInt(*c));
  }
  // A deep stack loses its middle, so the report keeps the oldest cells and the newest ones.
  return fitted(text, OVERFLOW_STACK_COLUMNS);
}

// The registers of a run.
struct Registers {
  Fnct* fnct;
  State* state;
  // The running actor. It differs from the owner of the stacks inside a call to another actor's
  // function.
  Actor* actor;
  Script* script;
  // The next word to read. While an instruction runs, it is already past that instruction's first
  // word.
  const uint32_t* pc;
  const uint32_t* end;
  // The first cell of the routine's locals. The call's target and arguments lie directly below it,
  // which is why local operands are signed.
  ScriptCell* base;
  // One past the last cell in use, so the newest value is top[-1].
  ScriptCell* top;
};

// Where and in what a fault of running code happened, for its report.
[[noreturn]] __attribute__((noinline, cold)) void codeFault(const char* what, const Registers& r, const uint32_t* at) {
  const Script* script = r.script;
  // The word's position is turned back into a byte offset, so the report refers to the bytecode
  // and not to the decoded words. State and script may be null here and then print as empty text.
  eFatal("%s in '%s'/%i at %i.\nin actor %s\nin state %s\nin script %s\n", what, r.fnct->printedName().c_str(),
         r.fnct->blockKind, r.fnct->byteOffsetOf(at), r.actor->name().c_str(),
         r.state ? r.state->getQualifiedName(script).c_str() : "", script ? script->name().c_str() : "");
}

// The value stack's report names the routine only; a full frame stack adds its limit.
[[noreturn]] __attribute__((noinline, cold)) void stackOverflow(const Actor* owner, const Registers& r,
                                                                const uint32_t* at, bool framesFull) {
  // The columns are the running actor, the owner of the stacks and the cells. The owner's column
  // stays blank when both are the same actor.
  eString line = actorField(r.actor) + "|" +
                 (owner == r.actor ? eString::eStringFill(' ', OVERFLOW_ACTOR_COLUMNS) : actorField(owner)) + "|  " +
                 stackPicture(owner, r.base, r.top);
  // This must come first, since codeFault does not return.
  printf("%s\n", line.c_str());
  if (framesFull)
    codeFault(eString::format("stack overflow (%i frames, MACHINE_MAX_FRAMES)", MACHINE_MAX_FRAMES).c_str(), r, at);
  codeFault("stack overflow", r, at);
}

[[noreturn]] __attribute__((noinline, cold)) void unknownOp(int op) { eFatal("unknown op 0x%02X", op); }

// The active state at the state's level is the state or was extended from it.
inline bool isStateCurrent(const Actor* actor, const State* state) {
  // The active path is indexed by level, so a state of level 2 is compared with activePath[2] and
  // the states that one extends. A state that was replaced by one extending it therefore still
  // counts as current. The state must not be null; a level past the array counts as not current,
  // which keeps the index in range.
  int level = state->level();
  if (level >= Actor::MAX_STATE_LEVELS) return false;
  for (const State* s = actor->activePath[level]; s; s = s->extendsBase())
    if (s == state) return true;
  return false;
}

// A report and not a fault: it returns, and the native call that follows still takes place. The
// running state must not be null.
__attribute__((noinline, cold)) void reportExternalShift(const Registers& r) {
  // This flush writes out earlier text and the one below writes out the report, so that the colour
  // covers the report alone.
  fflush(stdout);
  consoleColorLightRed();
  printf("<shift> inside <%s>\n   script: %s\n    actor: %s\n   invkSt: %s\n    newSt: %s\n     fnct: '%s'\n\n",
         "<BEGIN_CHECK_EXT_SHIFT>", r.script ? r.script->name().c_str() : "", r.actor->name().c_str(),
         r.state->getQualifiedName(r.script).c_str(), innermostStateName(r.actor).c_str(),
         r.fnct->printedName().c_str());
  fflush(stdout);
  consoleColorDefault();
}

// The number of frames in use. A fresh run takes it as its entry depth, so that it does not return
// into the frames of an outer run.
inline int frameCount(const Actor* owner) { return int(owner->frameTop - owner->frames); }

// The machine's type of a native signature digit: the object kinds count as references.
inline int machineType(int code) { return code >= TYPE_GADGET && code <= TYPE_OBJECT ? TYPE_REF : code; }

// A one-cell result of native code by its return type.
inline ScriptCell resultCell(int type, ScriptCell r) {
  // Native code hands back a whole cell, of which a small type may define just the low bits. Bytes
  // and shorts are sign-extended, so 0xFF as TYPE_BYTE becomes -1, and a bool keeps bit 0. Types
  // without a case, such as references, pass unchanged.
  switch (type) {
    case TYPE_BOOL:
      return r & 1;
    case TYPE_BYTE:
      return cellFromInt(int8_t(r));
    case TYPE_SHORT:
      return cellFromInt(int16_t(r));
    case TYPE_INT:
    case TYPE_FLOAT:
      return cellFromInt(int32_t(r));
    default:
      return r;
  }
}

// The default value of a return type, pushed for a call that runs nothing.
inline ScriptCell* pushDefault(ScriptCell* top, int type) {
  // A string result needs a cell made from an eString, so zero cells will not do for it.
  if (type == TYPE_STR) {
    *top++ = cellFromString(eString());
    return top;
  }
  // No room is checked here; PUSH_DEFAULT does that before it calls.
  for (int n = cellsOfType(machineType(type)); n > 0; --n) *top++ = 0;
  return top;
}

// Truncates toward zero, so -1.9 gives -1. The lower bound is the next float below -2147483648,
// which lets -2147483648 itself through to the conversion. The test is written as a negation
// because NaN fails both comparisons and so lands on INT32_MIN as well.
inline int32_t floatToInt(float f) {
  // Out of range and NaN give the indefinite integer, as the processor's truncation does.
  if (!(f > -2147483904.0f && f < 2147483648.0f)) return INT32_MIN;
  return int32_t(f);
}

// Signed overflow is undefined in C++, so these three compute in unsigned arithmetic, which wraps:
// 2147483647 + 1 gives -2147483648.
inline int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t wrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

// Without a current scene the step counts as 1, so scripts still get a nonzero time.
float sceneStepTime() {
  eScene* scene = eScene::current();
  return scene ? scene->anim().lastStep() : 1.0f;
}

// The boxed parameter of a status or send; the cells lie above the target.
eRefCounter* boxParameter(int kind, const ScriptCell* cells) {
  // A reference is handed on as it is, while the string and float kinds create a new object around
  // the value. L_MESSAGE puts either one in an eRefPtr, which ends with the message's block.
  switch (kind) {
    case PARAM_REF:
      return cellToObject<eRefCounter>(cells[0]);
    case PARAM_STR:
      return new eString2(cellToString(cells[0]));
    case PARAM_FLOAT:
      return new eFloat(cellToFloat(cells[0]));
    case PARAM_FLOAT2:
      return new eFloatPair(cellToFloat(cells[0]), cellToFloat(cells[1]));
    case PARAM_FLOAT3:
      return eFloatTriple::eFloatTripleXYZ(cellToFloat(cells[0]), cellToFloat(cells[1]), cellToFloat(cells[2]));
    default:
      return nullptr;
  }
}

// Cells that a message parameter takes, indexed by its kind. The kind is the opcode's low three
// bits and could reach 7; the dispatch table sends 6 and 7 to L_BAD_PARAM, so they do not index
// this table.
const int s_paramCells[PARAM_KIND_COUNT] = {0, 1, 1, 1, 2, 3};

// The state whose shift table a routine's shifts use: for a named function, the outermost ancestor that maps the
// function to the same slot.
const State* shiftTableState(const Fnct* fnct, const State* state, const Script* script) {
  // Blocks use the table of the state they run in; the search below is for named functions, whose
  // code can be shared by a state and its ancestors.
  if (!fnct->isNamedFunction()) return state;
  const int n = fnct->functionIndex();
  const uint16_t slot = state->functionSlot(n);
  // The walk goes on to the root and keeps the last match. If the state, its parent and its
  // grandparent map function 4 to slot 9 and the root maps it to slot 2, the grandparent is the
  // definer.
  const State* definer = state;
  for (const State* s = state->getParentState(script); s; s = s->getParentState(script))
    if (s->functionSlot(n) == slot) definer = s;
  return definer;
}

// The routine a state has for the running routine's kind.
Fnct* routineOfKind(const State* s, const Fnct* running, const Script* script) {
  // Block kinds index the state's own routines and function kinds go through the state's slot.
  // BLOCK_WHEN and BLOCK_HANDLE are neither, so handler code gives null and has no counterpart in
  // another state.
  if (running->blockKind < Fnct::BLOCK_COUNT) return s->routine(running->blockKind);
  if (!running->isNamedFunction()) return nullptr;
  uint16_t slot = s->functionSlot(running->functionIndex());
  return slot == State::NO_ROUTINE ? nullptr : script->function(slot);
}

// The registers come by reference: a copy of the freshly written record would stall on its reads.
int execute(ShiftRequest& request, Actor* owner, const Registers& r, int entryDepth, bool fresh, bool afterBody);
}  // namespace

// Returns one of the RUN_ codes or, when a shift unwinds to the entry depth, the shift's number of
// blend arguments with the request filled in. A fresh start expects the routine's parameter cells
// to lie just below the actor's stackTop. The start offset counts bytes of the bytecode and is
// ignored when resuming.
int runCode(ShiftRequest& request, Fnct* fnct, Actor* actor, State* state, bool resume, int startOffset) {
  // The stacks must exist before their tops are read below.
  actor->ensureMachineStacks();
  if (resume) {
    // No saved frame means that no yielded run is waiting, so there is nothing to resume.
    if (actor->frameTop == actor->frames) return RUN_FINISHED;
    // The yield saved its own registers as the topmost frame. The frames below it are the callers
    // that the routine returns to later.
    const CallFrame f = *--actor->frameTop;
    Registers r{f.fnct, f.state, f.actor, f.actor->script(), f.pc, f.fnct->endWord(), f.base, f.top};
    // Entry depth 0 lets the resumed code return through the frames that the yielded run left
    // behind. It is not a fresh run, because its locals exist already and must keep their values.
    return execute(request, actor, r, 0, false, false);
  }
  const uint32_t* start = startOffset == 0 ? fnct->words() : fnct->wordAt(startOffset);
  if (!start) eFatal("runCode: offset %i of '%s' starts no instruction.", startOffset, fnct->printedName().c_str());
  // Base and top both start at the current stackTop, so a run that native code starts in the
  // middle of another one stays above the outer run's cells.
  Registers r{fnct, state, actor, actor->script(), start, fnct->endWord(), actor->stackTop, actor->stackTop};
  return execute(request, actor, r, frameCount(actor), true, false);
}

void runAfterBody(Fnct* fnct, Actor* actor, State* state, int startOffset) {
  const uint32_t* start = fnct->wordAt(startOffset);
  // An offset at which no instruction starts is ignored here, while runCode treats it as fatal.
  if (!start) return;
  actor->ensureMachineStacks();
  // Needed just for the signature: a shift inside such a body is fatal, so the request is not
  // filled.
  ShiftRequest request;
  Registers r{fnct, state, actor, actor->script(), start, fnct->endWord(), actor->stackTop, actor->stackTop};
  // The last argument marks a delayed body: the checks for the current state are left out, and
  // 'shift' and 'yield' become fatal.
  execute(request, actor, r, frameCount(actor), true, true);
}

// Moves the tops without clearing the cells. A yielded run is lost by this: a later resume finds
// no frame and returns RUN_FINISHED.
void resetMachineStacks(Actor* actor) {
  actor->stackTop = actor->stack;
  actor->frameTop = actor->frames;
}

namespace {
// Merging the copies of the dispatch jump would undo the threading.
// clang-format off
__attribute__((optimize("no-crossjumping", "no-gcse", "no-jump-tables"))) int execute(ShiftRequest& request, Actor* owner, const Registers& r,
                                                                    int entryDepth, bool fresh, bool afterBody) {
  // One entry per opcode; the threaded dispatch jumps from each instruction straight to the next one's code.
  static const void* const dispatch[256] = {
      &&L_UNKNOWN, &&L_NOP, &&L_END, &&L_SHIFT, &&L_SHIFT, &&L_SHIFT, &&L_SHIFT, &&L_I2F,  // 0
      &&L_I2S, &&L_I2B, &&L_F2I, &&L_INVOKE, &&L_FN_INVOKE, &&L_SIMPLE_MEMBER, &&L_STACK_MEMBER, &&L_DUP,  // 8
      &&L_POP1, &&L_POP2, &&L_POP3, &&L_POP4, &&L_PUSH_F, &&L_PUSH_I, &&L_PUSH_0, &&L_PUSH_I1,  // 16
      &&L_PUSH_T, &&L_RETURN, &&L_LOAD1, &&L_LOADN, &&L_LOADN, &&L_LOADN, &&L_STORE1, &&L_STOREN,  // 24
      &&L_STOREN, &&L_STOREN, &&L_GET_FIELD1, &&L_GET_FIELDN, &&L_GET_FIELDN, &&L_GET_FIELDN, &&L_PUT_FIELD1, &&L_PUT_FIELDN,  // 32
      &&L_PUT_FIELDN, &&L_PUT_FIELDN, &&L_YIELD, &&L_OWNER, &&L_SUPER, &&L_AFTER, &&L_GET_GADGET, &&L_GET_GLOBAL_GADGET,  // 40
      &&L_GET_NODE, &&L_GET_GLOBAL_NODE, &&L_GET_SPECIAL, &&L_GET_OBJ, &&L_PRINT_I, &&L_PRINT_T, &&L_PRINT_F, &&L_PRINT_Z,  // 48
      &&L_PRINT_V2, &&L_PRINT_V3, &&L_PRINT_V4, &&L_PRINT_V2, &&L_PRINT_V3, &&L_PRINT_PL, &&L_PRINT_V3, &&L_PRINT_Q,  // 56
      &&L_PRINT_R, &&L_PRINT_NL, &&L_SIGNAL, &&L_MDL, &&L_MDL, &&L_BF, &&L_BT, &&L_B,  // 64
      &&L_BK, &&L_FDIV, &&L_FMUL, &&L_FREM, &&L_FADD, &&L_FSUB, &&L_FNEG, &&L_IDIV,  // 72
      &&L_IMUL, &&L_IREM, &&L_IADD, &&L_ISUB, &&L_IAND, &&L_IOR, &&L_IXOR, &&L_ISAR,  // 80
      &&L_ISAR, &&L_ISAL, &&L_INEG, &&L_INOT, &&L_ZNOT, &&L_FLT, &&L_FLE, &&L_FGT,  // 88
      &&L_FGE, &&L_FNE, &&L_FEQ, &&L_ILT, &&L_ILE, &&L_IGT, &&L_IGE, &&L_INE,  // 96
      &&L_IEQ, &&L_MUL_Q3, &&L_ADD_33, &&L_SUB_33, &&L_MUL_3F, &&L_MUL_F3, &&L_DOT_33, &&L_CAST,  // 104
      &&L_NEW, &&L_UNKNOWN, &&L_UNKNOWN, &&L_UNKNOWN, &&L_UNKNOWN, &&L_UNKNOWN, &&L_UNKNOWN, &&L_UNKNOWN,  // 112
      &&L_MESSAGE, &&L_MESSAGE, &&L_MESSAGE, &&L_MESSAGE, &&L_MESSAGE, &&L_MESSAGE, &&L_BAD_PARAM, &&L_BAD_PARAM,  // 120
      &&L_MESSAGE, &&L_MESSAGE, &&L_MESSAGE, &&L_MESSAGE, &&L_MESSAGE, &&L_MESSAGE, &&L_BAD_PARAM, &&L_BAD_PARAM,  // 128
      &&L_LIB_LT, &&L_LIB_LE, &&L_LIB_GT, &&L_LIB_GE, &&L_LIB_NE, &&L_LIB_EQ, &&L_LIOS_IADD, &&L_LIOS_ISUB,  // 136
      &&L_LIOS_IMUL, &&L_LIOS_IXOR, &&L_LIOS_FADD, &&L_LIOS_FSUB, &&L_LIOS_FMUL, &&L_LIOS_FDIV, &&L_LIO_IADD, &&L_LIO_ISUB,  // 144
      &&L_LIO_IMUL, &&L_LIO_IXOR, &&L_LIO_FADD, &&L_LIO_FSUB, &&L_LIO_FMUL, &&L_LIO_FDIV, &&L_IOS_IADD, &&L_IOS_ISUB,  // 152
      &&L_IOS_IMUL, &&L_IOS_IXOR, &&L_IOS_FADD, &&L_IOS_FSUB, &&L_IOS_FMUL, &&L_IOS_FDIV, &&L_OS_IADD, &&L_OS_ISUB,  // 160
      &&L_OS_IMUL, &&L_OS_IXOR, &&L_OS_FADD, &&L_OS_FSUB, &&L_OS_FMUL, &&L_OS_FDIV, &&L_LLO_IADD, &&L_LLO_ISUB,  // 168
      &&L_LLO_IMUL, &&L_LLO_IXOR, &&L_LLO_FADD, &&L_LLO_FSUB, &&L_LLO_FMUL, &&L_LLO_FDIV, &&L_OPF_IADD, &&L_OPF_ISUB,  // 176
      &&L_OPF_IMUL, &&L_OPF_IXOR, &&L_OPF_FADD, &&L_OPF_FSUB, &&L_OPF_FMUL, &&L_OPF_FDIV, &&L_FIO_IADD, &&L_FIO_ISUB,  // 184
      &&L_FIO_IMUL, &&L_FIO_IXOR, &&L_FIO_FADD, &&L_FIO_FSUB, &&L_FIO_FMUL, &&L_FIO_FDIV, &&L_FLO_IADD, &&L_FLO_ISUB,  // 192
      &&L_FLO_IMUL, &&L_FLO_IXOR, &&L_FLO_FADD, &&L_FLO_FSUB, &&L_FLO_FMUL, &&L_FLO_FDIV, &&L_FIOP_IADD, &&L_FIOP_ISUB,  // 200
      &&L_FIOP_IMUL, &&L_FIOP_IXOR, &&L_FIOP_FADD, &&L_FIOP_FSUB, &&L_FIOP_FMUL, &&L_FIOP_FDIV, &&L_FLOP_IADD, &&L_FLOP_ISUB,  // 208
      &&L_FLOP_IMUL, &&L_FLOP_IXOR, &&L_FLOP_FADD, &&L_FLOP_FSUB, &&L_FLOP_FMUL, &&L_FLOP_FDIV, &&L_IOP_IADD, &&L_IOP_ISUB,  // 216
      &&L_IOP_IMUL, &&L_IOP_IXOR, &&L_IOP_FADD, &&L_IOP_FSUB, &&L_IOP_FMUL, &&L_IOP_FDIV, &&L_LTIS_FADD_FADD, &&L_LTIS_FADD_FSUB,  // 224
      &&L_LTIS_FADD_FMUL, &&L_LTIS_FADD_FDIV, &&L_LTIS_FSUB_FADD, &&L_LTIS_FSUB_FSUB, &&L_LTIS_FSUB_FMUL, &&L_LTIS_FSUB_FDIV, &&L_LTIS_FMUL_FADD, &&L_LTIS_FMUL_FSUB,  // 232
      &&L_LTIS_FMUL_FMUL, &&L_LTIS_FMUL_FDIV, &&L_LTIS_FDIV_FADD, &&L_LTIS_FDIV_FSUB, &&L_LTIS_FDIV_FMUL, &&L_LTIS_FDIV_FDIV, &&L_LOCAL_LOCAL, &&L_LOCAL_RETURN,  // 240
      &&L_UNKNOWN, &&L_UNKNOWN, &&L_UNKNOWN, &&L_UNKNOWN, &&L_UNKNOWN, &&L_UNKNOWN, &&L_UNKNOWN, &&L_CODE_END  // 248
  };

  // The registers; the running code's class is its actor's, and its end follows from the routine.
  Fnct* fnct = r.fnct;
  State* state = r.state;
  Actor* actor = r.actor;
  const uint32_t* pc = r.pc;
  ScriptCell* base = r.base;
  ScriptCell* top = r.top;
  // The bounds come from the owner because its stack serves the whole run, whichever actor is
  // running.
  ScriptCell* const stackBase = owner->stack;
  ScriptCell* const stackEnd = owner->stack + MACHINE_STACK_CELLS;
  // No instruction starts while more cells are in use.
  ScriptCell* const stackLimit = owner->stack + (MACHINE_STACK_LIMIT - 1);
  // Frames below this one belong to outer runs. A return, a shift or an abandoned routine that
  // gets down to it leaves execute.
  CallFrame* const entryFrame = owner->frames + entryDepth;
  CallFrame* const framesEnd = owner->frames + MACHINE_MAX_FRAMES;
  CallFrame* frameTop = owner->frameTop;  // written back to the actor before native code and on the way out
  uint32_t w = 0;                         // the first word of the instruction that runs
  // The routine the last call found. Only native code can free or rebuild classes, so it holds until the next
  // call-out.
  struct LastCall {
    // State, script and function together are the key. A null state marks the record as empty,
    // since a lookup takes place just for a state that is not null.
    const State* state;
    const Script* script;
    int function;
    // May be null: that a state has no routine for the function is remembered too.
    Fnct* callee;
  } lastCall{nullptr, nullptr, 0, nullptr};

// Read through the actor at each use, because calls and returns change the actor.
#define SCRIPT (actor->script())
#define CODE_LIMIT (fnct->endWord())
#define OPCODE (w & 0xFF)
#define OPERAND (w >> 8)
// The same upper 24 bits as OPERAND, but with their sign, for branches and locals. The word
// 0xFFFFFE45 holds opcode 0x45 and the signed operand -2; OPERAND would give 16777214.
#define SIGNED_OPERAND (int32_t(w) >> 8)
#define REGS (Registers{fnct, state, actor, SCRIPT, pc, CODE_LIMIT, base, top})
  // Every word of an instruction maps to its offset: the last word read names the instruction that runs.
#define OVERFLOW_AT(at) (owner->frameTop = frameTop, stackOverflow(owner, REGS, (at), false))
#define OVERFLOW() OVERFLOW_AT(pc - 1)
#define FRAMES_FULL() (owner->frameTop = frameTop, stackOverflow(owner, REGS, pc - 1, true))
#define FAULT_AT(what, at) codeFault(what, REGS, (at))
#define FAULT(what) FAULT_AT(what, pc - 1)
  // Instructions that push end with NEXT_PUSHED: the next instruction may not start with MACHINE_STACK_LIMIT or
  // more cells in use; the others cannot raise the count.
#define NEXT()                \
  do {                        \
    w = *pc++;                \
    goto* dispatch[w & 0xFF]; \
  } while (0)
// MACHINE_STACK_LIMIT - 1 cells in use still pass. An instruction that starts there and pushes one
// cell writes index MACHINE_STACK_LIMIT - 1 at the highest, so one-cell pushes need no check of
// their own, while wider ones use ROOM.
#define NEXT_PUSHED()                                                \
  do {                                                               \
    if (__builtin_expect(top > stackLimit, 0)) goto pushedPastLimit; \
    NEXT();                                                          \
  } while (0)
  // Room for n more cells, else the report at this instruction.
#define ROOM(n)                           \
  do {                                    \
    if (top + (n) > stackEnd) OVERFLOW(); \
  } while (0)
  // The default result of a call that runs nothing, in place of its target and arguments.
#define PUSH_DEFAULT(cell, type)          \
  do {                                    \
    top = (cell);                         \
    ROOM(cellsOfType(machineType(type))); \
    top = pushDefault(top, (type));       \
  } while (0)
// The right operand is on top and the result replaces the left one: the cells 7, 2 become 5 for a
// - b.
#define INT_BINARY(expr)                  \
  {                                       \
    const int32_t b = cellToInt(top[-1]); \
    const int32_t a = cellToInt(top[-2]); \
    top[-2] = cellFromInt(expr);          \
    --top;                                \
  }                                       \
  NEXT()
#define FLOAT_BINARY(expr)                \
  {                                       \
    const float b = cellToFloat(top[-1]); \
    const float a = cellToFloat(top[-2]); \
    top[-2] = cellFromFloat(expr);        \
    --top;                                \
  }                                       \
  NEXT()
  // A comparison whose result a bf or bt takes at once branches without the cell; top is above the operands.
#define COMPARE_RESULT(cond, operandCells)                                 \
  {                                                                        \
    const bool c_ = (cond);                                                \
    const uint32_t next_ = *pc;                                            \
    if ((next_ & 0xFF) == OP_BF || (next_ & 0xFF) == OP_BT) {              \
      top -= (operandCells);                                               \
      ++pc;                                                                \
      if (c_ == ((next_ & 0xFF) == OP_BT)) pc += int32_t(next_) >> 8;      \
      NEXT();                                                              \
    }                                                                      \
    top[-(operandCells)] = c_ ? 1 : 0;                                     \
    top -= (operandCells) - 1;                                             \
  }                                                                        \
  NEXT()
// With 3 and 5 on the stack, a < b is true. If the next word is a bf, it is consumed, both cells
// are popped and the jump is not taken; otherwise a single 1 replaces them. The branch keeps its
// own word, so a jump straight to it still works.
#define INT_COMPARE(expr)                 \
  {                                       \
    const int32_t b = cellToInt(top[-1]); \
    const int32_t a = cellToInt(top[-2]); \
    COMPARE_RESULT(expr, 2);              \
  }
// With a NaN operand each comparison but != is false, and a branch taken over by COMPARE_RESULT
// follows that result.
#define FLOAT_COMPARE(expr)               \
  {                                       \
    const float b = cellToFloat(top[-1]); \
    const float a = cellToFloat(top[-2]); \
    COMPARE_RESULT(expr, 2);              \
  }
  // The constant b against the top cell a; pc is on the constant.
#define IMM_BINARY(expr)                  \
  {                                       \
    const int32_t b = int32_t(*pc);       \
    const int32_t a = cellToInt(top[-1]); \
    pc += 2;                              \
    top[-1] = cellFromInt(expr);          \
  }                                       \
  NEXT()
// The constant's bits pass through a cell to be read as a float. Adding 2 to pc passes over the
// constant and over the word of the operation that is done here.
#define IMM_FLOAT_BINARY(expr)                              \
  {                                                         \
    const float b = cellToFloat(cellFromInt(int32_t(*pc))); \
    const float a = cellToFloat(top[-1]);                   \
    pc += 2;                                                \
    top[-1] = cellFromFloat(expr);                          \
  }                                                         \
  NEXT()
// pc moves before the comparison, so that COMPARE_RESULT looks for a branch behind the operation's
// word. It is told of one operand cell, since the constant was not pushed.
#define IMM_COMPARE(expr)                 \
  {                                       \
    const int32_t b = int32_t(*pc);       \
    const int32_t a = cellToInt(top[-1]); \
    pc += 2;                              \
    COMPARE_RESULT(expr, 1);              \
  }
  // Before native code runs: a run it starts begins above this routine's cells.
#define BEFORE_CALL()                                                           \
  do {                                                                          \
    lastCall.state = nullptr;                                                   \
    owner->stackTop = top;                                                      \
    owner->frameTop = frameTop;                                                 \
    if (!afterBody && !isStateCurrent(actor, state)) reportExternalShift(REGS); \
  } while (0)
  // After native code that may have changed the actor's states.
#define AFTER_CALL()                                                                    \
  do {                                                                                  \
    if (!afterBody && (!isStateCurrent(actor, state) || owner->frameTop != frameTop)) { \
      frameTop = owner->frameTop;                                                       \
      goto abandon;                                                                     \
    }                                                                                   \
  } while (0)
  // Saves the caller as a frame, checking room for the frame and the callee's locals first.
#define PUSH_FRAME(callee, frameTopCell)                                                       \
  do {                                                                                         \
    if (frameTop >= framesEnd) FRAMES_FULL();                                                  \
    if (top + (callee)->localCells > stackEnd) OVERFLOW();                                     \
    if (top - (callee)->paramCells() < stackBase) FAULT("parameter cells below the stack");    \
    *frameTop++ = CallFrame{fnct, state, base, pc, actor, (frameTopCell)};                      \
  } while (0)
  // Enters a routine whose target and arguments lie below the current top.
#define ENTER(callee)                                      \
  do {                                                     \
    fnct = (callee);                                       \
    base = top;                                            \
    for (int i = 0; i < fnct->localCells; ++i) *top++ = 0; \
    pc = fnct->words();                                    \
  } while (0)
// Leaves top alone on purpose: a return sets it above the copied result, an unwinding shift takes
// it from the frame. Whoever needs the old routine's return type must read it before this replaces
// fnct.
#define RESTORE(f) (fnct = (f).fnct, state = (f).state, base = (f).base, pc = (f).pc, actor = (f).actor)
  // A local operand's cells: the code was verified to address only its frame, which lies in the stack.
#define LOCAL_CELLS (base + SIGNED_OPERAND)
// Checks the whole group of cells: n = 3 at cell 5 needs an actor with at least 8. Unlike a local,
// a field depends on the actor at hand and not on the routine alone, so the check is made when the
// instruction runs.
#define FIELD_CELLS(n)                                                        \
  ({                                                                          \
    const int cell_ = int(OPERAND);                                           \
    if (cell_ + (n) > actor->cells.count()) FAULT("field cell out of range"); \
    actor->cells.data() + cell_;                                              \
  })

  // A fresh run starts with zeroed locals above its parameters. A resumed one skips this, or its
  // locals would be cleared and its top moved.
  if (fresh) {
    // No word has been read yet, so the reports here point at pc itself and not at pc - 1.
    if (top + fnct->localCells > stackEnd) OVERFLOW_AT(pc);
    if (top - fnct->paramCells() < stackBase) FAULT_AT("parameter cells below the stack", pc);
    for (int i = 0; i < fnct->localCells; ++i) *top++ = 0;
  }
  NEXT_PUSHED();

pushedPastLimit:
  // The code end is not an instruction.
  if (pc == CODE_LIMIT) NEXT();
  // The instruction at pc has not started, and the report names it, not the one that pushed the
  // last cell.
  OVERFLOW_AT(pc);

L_NOP:
  NEXT();
L_MDL:
  NEXT();
L_END:
  owner->frameTop = frameTop;
  owner->stackTop = base;
  return RUN_FINISHED;

L_SHIFT: {
  const int entry = int(OPERAND);
  ShiftRequest req;
  req.blendArgs = uint8_t(OPCODE - OP_SHIFT0);
  if (OPCODE >= OP_SHIFT1) {
    // The second word packs the blend in its low 16 bits, signed, then easeFrom and easeTo in 8
    // bits each. For a shift with three arguments, 0x0201000A gives blend 10, easeFrom 1 and
    // easeTo 2. With fewer arguments the later fields keep their default of 0.
    const uint32_t blend = *pc++;
    req.blend = float(int16_t(blend & 0xFFFF));
    if (OPCODE >= OP_SHIFT2) req.easeFrom = uint8_t(blend >> 16);
    if (OPCODE >= OP_SHIFT3) req.easeTo = uint8_t(blend >> 24);
  }
  // runAfterBody drops its request, so a shift from a delayed body would have nobody to carry it
  // out.
  if (afterBody) eFatal("%s: 'shift' with 'after' is not supported.", owner->name().c_str());
  // The entry number counts in the table of the state that defined the function, which may be an
  // ancestor of the running state.
  const State* definer = shiftTableState(fnct, state, SCRIPT);
  if (entry >= definer->shiftTable().count()) FAULT("shift table index out of range");
  req.target = definer->shiftTable()[entry].target;
  req.commonAncestor = definer->shiftTable()[entry].commonAncestor;
  req.origin = definer;
  // Kept because RESTORE changes actor while the frames are popped.
  Actor* const requester = actor;
  // Unwinds to the entry depth, or to a caller of another actor, which gets the default result and goes on.
  for (;;) {
    // At the entry depth the request goes out to the caller of runCode and is not performed here.
    // The stack is cut back to base first.
    if (frameTop <= entryFrame) {
      owner->frameTop = frameTop;
      owner->stackTop = base;
      request = req;
      return req.blendArgs;
    }
    // Must be read before RESTORE replaces fnct by the caller.
    const int calleeType = fnct->returnCode();
    const CallFrame f = *--frameTop;
    RESTORE(f);
    top = f.top;
    // The shift concerns the requester, so another actor's code goes on. If A calls a function of
    // B and that function shifts, B changes state here at once and A continues with the default
    // value of the function's return type.
    if (actor != requester) {
      PUSH_DEFAULT(top, calleeType);
      BEFORE_CALL();
      // Stands between the two call macros because performShift is native code that may change the
      // states of the caller now running, whose code would then be abandoned.
      const_cast<State*>(req.origin)->performShift(req, requester);
      AFTER_CALL();
      NEXT_PUSHED();
    }
  }
}

L_I2F:
  top[-1] = cellFromFloat(float(cellToInt(top[-1])));
  NEXT();
L_I2S:
  // Keeps the low 16 bits with their sign: 40000 becomes -25536.
  top[-1] = cellFromInt(int16_t(top[-1]));
  NEXT();
L_I2B:
  // Keeps the low 8 bits with their sign: 200 becomes -56.
  top[-1] = cellFromInt(int8_t(top[-1]));
  NEXT();
L_F2I:
  top[-1] = cellFromInt(floatToInt(cellToFloat(top[-1])));
  NEXT();

L_INVOKE: {
  const int index = int(OPERAND);
  if (index >= BUILTIN_FUNCTION_COUNT) FAULT("built-in index out of range");
  const BuiltinFunction& b = builtinFunctions[index];
  // A built-in that returns a string or has no routine ends the program when it is called, not
  // when the code is loaded.
  if (b.returnType == TYPE_STR || !b.routine) eFatal("< NOT implemented!!! >");
  // The argument is copied out because its cell is given up before the call, and a nested run may
  // write over it. A built-in without an argument gets a zero cell.
  ScriptCell arg = 0;
  if (b.argumentType != TYPE_VOID) arg = *--top;
  BEFORE_CALL();
  const ScriptCell result = b.routine(&arg);
  if (b.returnType != TYPE_VOID) *top++ = resultCell(b.returnType, result);
  AFTER_CALL();
  NEXT_PUSHED();
}

L_FN_INVOKE: {
  const int fn = int(OPERAND);
  // The second word holds the argument cells in its low half and the return type in its high half:
  // 0x00040002 means two cells and type code 4.
  const uint32_t call = *pc++;
  const int argCells = int(call & 0xFFFF);
  const int returnType = int(call >> 16);
  // The target lies below its arguments: with two argument cells and top at cell 10, the target is
  // cell 7 and the arguments are cells 8 and 9.
  ScriptCell* const targetCell = top - argCells - 1;
  if (targetCell < stackBase) FAULT("argument cells out of range");
  Actor* const target = cellToObject<Actor>(*targetCell);
  Script* const targetScript = target ? target->script() : nullptr;
  Fnct* callee = nullptr;
  State* calleeState = nullptr;
  if (targetScript) {
    // A self-call needs a state on the active path that maps the function to the routine: the innermost one
    // does whenever the path is not empty.
    const int depth = target->activeDepth;
    calleeState = depth > 0 ? target->activePath[depth - 1] : targetScript;
    // With an empty path the script itself serves as the state, but just for a call from another
    // actor. An actor that calls itself with an empty path finds no routine.
    if (calleeState && (depth > 0 || target != actor)) {
      // Repeated calls in a loop skip the slot lookup. BEFORE_CALL empties the record, because
      // native code may have rebuilt the classes since.
      if (calleeState == lastCall.state && targetScript == lastCall.script && fn == lastCall.function) {
        callee = lastCall.callee;
      } else {
        const uint16_t slot = calleeState->functionSlot(fn);
        if (slot != State::NO_ROUTINE) callee = targetScript->function(slot);
        lastCall = LastCall{calleeState, targetScript, fn, callee};
      }
    }
  }
  // A null target, a target without a script and a state without the function all end here. The
  // return type comes from the call's own word, as there is no callee to ask.
  if (!callee) {
    PUSH_DEFAULT(targetCell, returnType);
    NEXT_PUSHED();
  }
  // The target's cell becomes the frame's top, so a return puts the result over the target and the
  // arguments.
  PUSH_FRAME(callee, targetCell);
  // A call to the same actor keeps the caller's state, although the routine was looked up from the
  // innermost active one. Later checks for the current state, super and shifts thus go by the
  // caller's state.
  if (target != actor) {
    actor = target;
    state = calleeState;
  }
  ENTER(callee);
  NEXT_PUSHED();
}

L_SIMPLE_MEMBER: {
  const int index = int(OPERAND);
  if (index >= nativeSymbolTable.count()) FAULT("native symbol index out of range");
  const NativeSymbol& sym = nativeSymbolTable[index];
  const int returnType = machineType(sym.returnType());
  // The object lies above its argument, the reverse of L_FN_INVOKE, so it is popped first.
  eObject* const object = cellToObject<eObject>(*--top);
  ScriptCell arg = 0;
  if (sym.argumentType() > TYPE_VOID) arg = *--top;
  // A call on null is no fault: its argument is popped already, and the default result takes its
  // place.
  if (!object) {
    PUSH_DEFAULT(top, returnType);
    NEXT_PUSHED();
  }
  BEFORE_CALL();
  const ScriptCell result = sym.simpleProc()(object, arg);
  if (returnType != TYPE_VOID) *top++ = resultCell(returnType, result);
  AFTER_CALL();
  NEXT_PUSHED();
}

L_STACK_MEMBER: {
  const int index = int(OPERAND);
  if (index >= nativeSymbolTable.count()) FAULT("native symbol index out of range");
  const NativeSymbol& sym = nativeSymbolTable[index];
  eObject* const object = cellToObject<eObject>(*--top);
  if (!object) {
    // The signature is a number with one digit per type. Without the flag bit and the lowest
    // digit, the argument types remain, and the loop pops the cells of each. The procedure would
    // have done that, but it is not called on null.
    for (uint32_t digits = (sym.signature & ~STACK_PROC_BIT) / SIGNATURE_DIGITS; digits; digits /= SIGNATURE_DIGITS)
      top -= cellsOfType(machineType(int(digits % SIGNATURE_DIGITS)));
    if (top < stackBase) FAULT("argument cells out of range");
    PUSH_DEFAULT(top, machineType(sym.returnType()));
    NEXT_PUSHED();
  }
  // The procedure gets no limit to respect, so the room for its result is checked before it runs.
  ROOM(cellsOfType(machineType(sym.returnType())));
  BEFORE_CALL();
  // The procedure takes its arguments from below top itself and returns the new top, which is
  // checked against both ends of the stack.
  top = sym.stackProc()(object, top);
  if (top < stackBase || top > stackEnd) OVERFLOW();
  AFTER_CALL();
  NEXT_PUSHED();
}

L_DUP:
  top[0] = top[-1];
  ++top;
  NEXT_PUSHED();
L_POP1:
  --top;
  NEXT();
L_POP2:
  top -= 2;
  NEXT();
L_POP3:
  top -= 3;
  NEXT();
L_POP4:
  top -= 4;
  NEXT();
L_PUSH_F: {
  // A constant and the float operation after it run as one step, unless the operation would start at the limit.
  const uint32_t nextOp = pc[1] & 0xFF;
  // pc is on the constant, so pc[1] is the instruction after it, or the end word if there is none.
  // The test is < and not <=, because the separate operation would start with one cell more, the
  // constant, and that count must still be within the limit.
  if (__builtin_expect(top < stackLimit, 1)) {
    if (nextOp == OP_FMUL) goto L_IMM_FMUL;
    if (nextOp == OP_FADD) goto L_IMM_FADD;
    if (nextOp == OP_FSUB) goto L_IMM_FSUB;
    if (nextOp == OP_FDIV) goto L_IMM_FDIV;
  }
  goto L_IMM_PLAIN;
}
L_IMM_FMUL:
  IMM_FLOAT_BINARY(a * b);
L_IMM_FADD:
  IMM_FLOAT_BINARY(a + b);
L_IMM_FSUB:
  IMM_FLOAT_BINARY(a - b);
L_IMM_FDIV:
  IMM_FLOAT_BINARY(a / b);
L_PUSH_I: {
  // A constant and the integer operation after it run as one step, unless the operation would start at the limit.
  const uint32_t nextOp = pc[1] & 0xFF;
  if (__builtin_expect(top < stackLimit, 1)) {
    if (nextOp == OP_ILT) goto L_IMM_ILT;
    if (nextOp == OP_IADD) goto L_IMM_IADD;
    if (nextOp == OP_ISUB) goto L_IMM_ISUB;
    // These opcodes follow one another as ile, igt, ige, ine and ieq, so whatever passes the four
    // tests is ieq. A new opcode within this range would be run as ieq.
    if (nextOp >= OP_ILE && nextOp <= OP_IEQ) {
      if (nextOp == OP_ILE) goto L_IMM_ILE;
      if (nextOp == OP_IGT) goto L_IMM_IGT;
      if (nextOp == OP_IGE) goto L_IMM_IGE;
      if (nextOp == OP_INE) goto L_IMM_INE;
      goto L_IMM_IEQ;
    }
    if (nextOp == OP_IMUL) goto L_IMM_IMUL;
    // The same reliance on order: iand, ior and ixor are neighbours.
    if (nextOp >= OP_IAND && nextOp <= OP_IXOR) {
      if (nextOp == OP_IAND) goto L_IMM_IAND;
      if (nextOp == OP_IOR) goto L_IMM_IOR;
      goto L_IMM_IXOR;
    }
  }
}
// Float and integer constants are pushed alike, as their 32 bits. L_PUSH_I falls through to here
// when the next operation has no combined form. That holds for idiv and irem, whose checks for
// zero stay in their own instructions.
L_IMM_PLAIN:
  *top++ = cellFromInt(int32_t(*pc++));
  NEXT_PUSHED();
L_IMM_IMUL:
  IMM_BINARY(wrapMul(a, b));
L_IMM_IADD:
  IMM_BINARY(wrapAdd(a, b));
L_IMM_ISUB:
  IMM_BINARY(wrapSub(a, b));
L_IMM_IAND:
  IMM_BINARY(a & b);
L_IMM_IOR:
  IMM_BINARY(a | b);
L_IMM_IXOR:
  IMM_BINARY(a ^ b);
L_IMM_ILT:
  IMM_COMPARE(a < b);
L_IMM_ILE:
  IMM_COMPARE(a <= b);
L_IMM_IGT:
  IMM_COMPARE(a > b);
L_IMM_IGE:
  IMM_COMPARE(a >= b);
L_IMM_INE:
  IMM_COMPARE(a != b);
L_IMM_IEQ:
  IMM_COMPARE(a == b);
L_PUSH_0:
  *top++ = 0;
  NEXT_PUSHED();
L_PUSH_I1:
  *top++ = 1;
  NEXT_PUSHED();
L_PUSH_T: {
  const int index = int(OPERAND);
  if (index >= SCRIPT->stringConstCount()) FAULT("string constant index out of range");
  *top++ = cellFromString(SCRIPT->stringConst(index));
  NEXT_PUSHED();
}

L_RETURN: {
  const int cells = fnct->returnCells();
  // At the entry depth the run ends and the result cells are dropped with the rest, as stackTop
  // goes back to base.
  if (frameTop <= entryFrame) {
    owner->frameTop = frameTop;
    owner->stackTop = base;
    return RUN_FINISHED;
  }
  // The popped slot stays intact until the next push, so a reference to it is enough here.
  const CallFrame& f = *--frameTop;
  const ScriptCell* result = top - cells;
  if (cells == 1)
    f.top[0] = result[0];
  else
    for (int i = 0; i < cells; ++i) f.top[i] = result[i];
  // The result moves down, from the callee's top to the cell where the call's target was. Copying
  // from the lowest cell upward stays right if the two ranges overlap. As top does not rise by
  // this, NEXT needs no check of the limit.
  top = f.top + cells;
  RESTORE(f);
  NEXT();
}

L_LOAD1: {
  *top = *LOCAL_CELLS;
  ++top;
  // A load is mostly followed by another load or a constant: those go on without the table.
  const uint32_t next = *pc;
  // The same test that NEXT_PUSHED makes. When it fails, control reaches NEXT_PUSHED below, which
  // reports the overflow.
  if (__builtin_expect(top <= stackLimit, 1)) {
    if ((next & 0xFF) == OP_LOAD) {
      w = next;
      ++pc;
      goto L_LOAD1;
    }
    if ((next & 0xFF) == OP_PUSH_I) {
      w = next;
      ++pc;
      goto L_PUSH_I;
    }
  }
  NEXT_PUSHED();
}
L_LOADN: {
  // The opcode carries the count: OP_LOAD + 2 loads three cells. The store and field instructions
  // count in the same way.
  const int n = OPCODE - OP_LOAD + 1;
  ROOM(n);
  const ScriptCell* p = LOCAL_CELLS;
  for (int i = 0; i < n; ++i) *top++ = p[i];
  NEXT_PUSHED();
}
L_STORE1:
  *LOCAL_CELLS = *--top;
  NEXT();
L_STOREN: {
  const int n = OPCODE - OP_STORE + 1;
  ScriptCell* p = LOCAL_CELLS;
  top -= n;
  for (int i = 0; i < n; ++i) p[i] = top[i];
  NEXT();
}
L_GET_FIELD1:
  *top = *FIELD_CELLS(1);
  ++top;
  NEXT_PUSHED();
L_GET_FIELDN: {
  const int n = OPCODE - OP_GET_FIELD + 1;
  ROOM(n);
  const ScriptCell* p = FIELD_CELLS(n);
  for (int i = 0; i < n; ++i) *top++ = p[i];
  NEXT_PUSHED();
}
L_PUT_FIELD1:
  *FIELD_CELLS(1) = *--top;
  NEXT();
L_PUT_FIELDN: {
  const int n = OPCODE - OP_PUT_FIELD + 1;
  ScriptCell* p = FIELD_CELLS(n);
  top -= n;
  for (int i = 0; i < n; ++i) p[i] = top[i];
  NEXT();
}

L_YIELD:
  // A delayed body has no caller that would resume it.
  if (afterBody) eFatal("%s: 'yield' with 'after' is not supported.", owner->name().c_str());
  if (frameTop >= framesEnd) FRAMES_FULL();
  *frameTop++ = CallFrame{fnct, state, base, pc, actor, top};
  // The frame just pushed is the one runCode pops to resume, and its pc is already behind the
  // yield. stackTop stays at top, not base, so that other runs on this stack leave the waiting
  // routine's cells alone.
  owner->frameTop = frameTop;
  owner->stackTop = top;
  return RUN_YIELDED;

L_OWNER:
  // Calls the update block of the nearest ancestor that has one. If there is none, nothing runs
  // and no cell is pushed.
  for (State* s = state->getParentState(SCRIPT); s; s = s->getParentState(SCRIPT)) {
    if (Fnct* update = s->routine(Fnct::BLOCK_UPDATE)) {
      *top++ = cellFromObject(actor);
      // The actor's cell, pushed just before, serves as the call's target, and a return goes back
      // to it, which removes it again.
      PUSH_FRAME(update, top - 1);
      // From here on the ancestor is the running state, so an owner instruction inside its update
      // block goes on from that state's own parent.
      state = s;
      ENTER(update);
      break;
    }
  }
  NEXT_PUSHED();

L_SUPER: {
  State* found = nullptr;
  // The loop does not stop at the first match. If C extends B, B extends A and the routine is B's
  // own, C and B both yield it; found ends as B, and the search for the callee starts at A.
  for (State* s = state; s; s = s->extendsBase())
    if (routineOfKind(s, fnct, SCRIPT) == fnct) found = s;
  Fnct* callee = nullptr;
  State* calleeState = state;
  if (found && (fnct->blockKind == Fnct::BLOCK_ENTER || fnct->blockKind == Fnct::BLOCK_LEAVE)) {
    // Enter and leave blocks look along the extended states alone, and the running state stays the
    // same.
    for (State* s = found->extendsBase(); s && !callee; s = s->extendsBase()) callee = s->routine(fnct->blockKind);
  } else if (found) {
    // Other kinds try a base with the states it extends, then the base's parent in the same way,
    // and so on outward. calleeState follows the search and ends as the state in which the routine
    // was found.
    for (State* b = found->extendsBase(); b && !callee; b = b->getParentState(SCRIPT))
      for (State* s = b; s && !callee; s = s->extendsBase()) {
        callee = routineOfKind(s, fnct, SCRIPT);
        calleeState = s;
      }
  }
  // When nothing is found, super does nothing and leaves the stack as it was.
  if (callee) {
    *top++ = cellFromObject(actor);
    PUSH_FRAME(callee, top - 1);
    state = calleeState;
    ENTER(callee);
  }
  NEXT_PUSHED();
}

L_AFTER: {
  // The operand counts the words of the body to step over, while the second word holds the body's
  // offset from the code start, which the schedule carries along.
  const int32_t skip = SIGNED_OPERAND;
  const int offset = int(*pc++);
  const float delay = cellToFloat(*--top);
  // State and offset are packed into one number: state 5 at offset 100 gives 5 + 100 * 4096 =
  // 409605. An index of 4096 or more would run into the offset's part.
  if (state->index() >= AFTER_STATE_LIMIT || offset >= AFTER_OFFSET_LIMIT)
    FAULT("'after' beyond AFTER_STATE_LIMIT or AFTER_OFFSET_LIMIT");
  if (!afterBody && !isStateCurrent(actor, state)) reportExternalShift(REGS);
  lastCall.state = nullptr;
  owner->stackTop = top;
  owner->frameTop = frameTop;
  // A number in the guise of a pointer, which must not be dereferenced; Fnct::exec gets it as its
  // activator.
  eObject* const packed = reinterpret_cast<eObject*>(packAfterStart(state->index(), offset));
  // Without a scene there is no event system to wait in. A delay that is not above zero runs the
  // body at once, before the code behind it, and a longer one is dropped.
  if (eScene* scene = eScene::current())
    scene->eventSys().schedule(fnct, actor, packed, delay);
  else if (!(delay > 0))
    fnct->exec(actor, packed);
  frameTop = owner->frameTop;
  // The body's words follow directly and must not run as part of the surrounding code.
  pc += skip;
  NEXT();
}

L_GET_GADGET: {
  const int slot = int(OPERAND);
  if (slot >= actor->gadgets.count()) FAULT("gadget slot out of range");
  *top++ = cellFromObject(actor->gadgets[slot].get());
  NEXT_PUSHED();
}
L_GET_GLOBAL_GADGET: {
  const int index = int(OPERAND);
  if (index >= theStaticPool.gadgetCount()) FAULT("static gadget index out of range");
  *top++ = cellFromObject(theStaticPool.gadget(index));
  NEXT_PUSHED();
}
L_GET_NODE: {
  const int slot = int(OPERAND);
  if (slot >= actor->nodes.count()) FAULT("node slot out of range");
  *top++ = cellFromObject(actor->nodes[slot]);
  NEXT_PUSHED();
}
L_GET_GLOBAL_NODE: {
  const int index = int(OPERAND);
  if (index >= theStaticPool.nodeCount()) FAULT("static node index out of range");
  // The pool entry holds the address of a node pointer, which is followed at each access, so the
  // script sees the node that is set at that moment. A null address gives null.
  eNode** const target = theStaticPool.node(index).target;
  *top++ = cellFromObject(target ? *target : nullptr);
  NEXT_PUSHED();
}
L_GET_SPECIAL:
  *top++ = cellFromFloat(sceneStepTime());
  NEXT_PUSHED();
L_GET_OBJ:
  *top++ = cellFromObject(actor);
  NEXT_PUSHED();

L_PRINT_I:
  printInt(cellToInt(*--top));
  NEXT();
L_PRINT_T:
  printText(cellToString(*--top).c_str());
  NEXT();
L_PRINT_F:
  printFloat(cellToFloat(*--top));
  NEXT();
L_PRINT_Z:
  printBool((cellToInt(*--top) & 1) != 0);
  NEXT();
L_PRINT_V2: {
  top -= 2;
  const float v[2] = {cellToFloat(top[0]), cellToFloat(top[1])};
  printVec2(v);
  NEXT();
}
L_PRINT_V3: {
  top -= 3;
  const float v[3] = {cellToFloat(top[0]), cellToFloat(top[1]), cellToFloat(top[2])};
  printVec3(v);
  NEXT();
}
L_PRINT_V4:
L_PRINT_PL:
L_PRINT_Q: {
  // Three kinds of value share the same four cells; the opcode, still in w, picks the printer.
  top -= 4;
  const float v[4] = {cellToFloat(top[0]), cellToFloat(top[1]), cellToFloat(top[2]), cellToFloat(top[3])};
  if (OPCODE == OP_PRINT_V4)
    printVec4(v);
  else if (OPCODE == OP_PRINT_PL)
    printPlane(v);
  else
    printQuat(eQuat{v[0], v[1], v[2], v[3]});
  NEXT();
}
L_PRINT_R:
  printObject(cellToObject<eObject>(*--top));
  NEXT();
L_PRINT_NL:
  printNewline();
  NEXT();

L_SIGNAL: {
  const int index = int(OPERAND);
  BEFORE_CALL();
  actor->emitSignal(index);
  AFTER_CALL();
  NEXT();
}

L_BF: {
  // The offset counts words from the one behind the branch: -3 in word 10 leads to word 8. That it
  // stays on instructions was verified when the code was set.
  if (cellToInt(*--top) == 0) pc += SIGNED_OPERAND;
  NEXT();
}
L_BT: {
  if (cellToInt(*--top) != 0) pc += SIGNED_OPERAND;
  NEXT();
}
L_B: {
  pc += SIGNED_OPERAND;
  NEXT();
}
L_BK: {
  pc += SIGNED_OPERAND;
  NEXT();
}

// Needs no check for zero, unlike the integer form: float division gives an infinity or NaN.
L_FDIV:
  FLOAT_BINARY(a / b);
L_FMUL:
  FLOAT_BINARY(a * b);
// The result has the sign of the left operand: -5.5 and 2 give -1.5.
L_FREM:
  FLOAT_BINARY(std::fmod(a, b));
L_FADD:
  FLOAT_BINARY(a + b);
L_FSUB:
  FLOAT_BINARY(a - b);
L_FNEG:
  top[-1] = cellFromFloat(-cellToFloat(top[-1]));
  NEXT();

L_IDIV: {
  const int32_t b = cellToInt(top[-1]);
  const int32_t a = cellToInt(top[-2]);
  if (b == 0) FAULT("integer division by zero");
  // The quotient 2147483648 does not fit, and the division is undefined in C++. It is reported and
  // does not wrap as the other integer operations do.
  if (b == -1 && a == INT32_MIN) FAULT("integer division overflow (-2147483648 / -1)");
  top[-2] = cellFromInt(a / b);
  --top;
  NEXT();
}
L_IREM: {
  const int32_t b = cellToInt(top[-1]);
  const int32_t a = cellToInt(top[-2]);
  if (b == 0) FAULT("integer remainder by zero");
  // A remainder by -1 is 0 for whatever a is, and computing it for -2147483648 would be undefined,
  // so the division is left out.
  top[-2] = cellFromInt(b == -1 ? 0 : a % b);
  --top;
  NEXT();
}
L_IMUL:
  INT_BINARY(wrapMul(a, b));
L_IADD:
  INT_BINARY(wrapAdd(a, b));
L_ISUB:
  INT_BINARY(wrapSub(a, b));
L_IAND:
  INT_BINARY(a & b);
L_IOR:
  INT_BINARY(a | b);
L_IXOR:
  INT_BINARY(a ^ b);
L_ISAR:
  // The mask keeps the count in the range C++ defines, 0 to 31: a count of 33 shifts by 1.
  INT_BINARY(a >> (b & 31));
L_ISAL:
  // Shifts as unsigned, so that bits may move into the sign without overflow.
  INT_BINARY(int32_t(uint32_t(a) << (b & 31)));
L_INEG:
  // Subtracting with wraparound leaves -2147483648 as it is, where a plain minus would overflow.
  top[-1] = cellFromInt(wrapSub(0, cellToInt(top[-1])));
  NEXT();
L_INOT:
  top[-1] = cellFromInt(~cellToInt(top[-1]));
  NEXT();
L_ZNOT:
  // Looks at the whole integer: 5 gives 0, where L_INOT would give -6.
  top[-1] = cellToInt(top[-1]) == 0 ? 1 : 0;
  NEXT();

L_FLT:
  FLOAT_COMPARE(a < b);
L_FLE:
  FLOAT_COMPARE(a <= b);
L_FGT:
  FLOAT_COMPARE(a > b);
L_FGE:
  FLOAT_COMPARE(a >= b);
L_FNE:
  FLOAT_COMPARE(a != b);
L_FEQ:
  FLOAT_COMPARE(a == b);
L_ILT:
  INT_COMPARE(a < b);
L_ILE:
  INT_COMPARE(a <= b);
L_IGT:
  INT_COMPARE(a > b);
L_IGE:
  INT_COMPARE(a >= b);
L_INE:
  INT_COMPARE(a != b);
L_IEQ:
  INT_COMPARE(a == b);

L_MUL_Q3: {
  // The quaternion's four cells lie below the vector's three; the rotated vector replaces all
  // seven.
  top -= 7;
  const eQuat q{cellToFloat(top[0]), cellToFloat(top[1]), cellToFloat(top[2]), cellToFloat(top[3])};
  const ePoint3 v = q.rotateVector(ePoint3{cellToFloat(top[4]), cellToFloat(top[5]), cellToFloat(top[6])});
  *top++ = cellFromFloat(v.x);
  *top++ = cellFromFloat(v.y);
  *top++ = cellFromFloat(v.z);
  NEXT();
}
L_ADD_33:
L_SUB_33: {
  top -= 3;
  const float sign = OPCODE == OP_ADD_33 ? 1.0f : -1.0f;
  // top has dropped by three already, so the right vector is at top[0] to top[2] and the left one,
  // which takes the result, at top[-3] to top[-1].
  for (int i = 0; i < 3; ++i) top[i - 3] = cellFromFloat(cellToFloat(top[i - 3]) + sign * cellToFloat(top[i]));
  NEXT();
}
L_MUL_3F: {
  const float f = cellToFloat(*--top);
  for (int i = 1; i <= 3; ++i) top[-i] = cellFromFloat(cellToFloat(top[-i]) * f);
  NEXT();
}
L_MUL_F3: {
  // The factor lies below the vector and its cell receives the first product, so it must be read
  // beforehand. The results end one cell lower than the vector did, and the top cell is then given
  // up.
  const float f = cellToFloat(top[-4]);
  for (int i = 0; i < 3; ++i) top[i - 4] = cellFromFloat(f * cellToFloat(top[i - 3]));
  --top;
  NEXT();
}
L_DOT_33: {
  top -= 6;
  float d = 0;
  for (int i = 0; i < 3; ++i) d += cellToFloat(top[i]) * cellToFloat(top[i + 3]);
  *top++ = cellFromFloat(d);
  NEXT();
}

L_CAST: {
  const int index = int(OPERAND);
  if (index >= scriptTypeList.count() || !scriptTypeList[index]) FAULT("class index out of range");
  const ScriptType* type = scriptTypeList[index];
  eObject* const object = cellToObject<eObject>(top[-1]);
  // A failed cast gives null, not a fault. For a script class the object's type info has to be
  // Actor's own and its script a kind of the wanted one; for a native class isKindOf decides.
  bool keep = false;
  if (object && type->script)
    keep = object->getTypeInfo() == Actor::staticTypeInfo() && static_cast<Actor*>(object)->script() &&
           static_cast<Actor*>(object)->script()->isKindOf(type->script.get());
  else if (object && type->nativeClass)
    keep = object->isKindOf(type->nativeClass);
  if (!keep) top[-1] = 0;
  NEXT();
}
L_NEW: {
  const int index = int(OPERAND);
  if (index >= scriptTypeList.count() || !scriptTypeList[index]) FAULT("class index out of range");
  const ScriptType* type = scriptTypeList[index];
  // Creating and starting an object is native code that may run scripts on this stack, so the tops
  // are written back first.
  BEFORE_CALL();
  // A type without a native class gives null, which is pushed like any other result.
  eObject* const object = type->nativeClass ? type->nativeClass->createInstance() : nullptr;
  if (object && type->script && object->isKindOf<Actor>()) {
    Actor* created = static_cast<Actor*>(object);
    // The script must be in place before the calls that begin, restart and start the new actor.
    created->className = type->script->fileName();
    created->setScript(type->script.get());
    created->begin();
    created->restart(nullptr);
    created->startScript();
  }
  *top++ = cellFromObject(object);
  AFTER_CALL();
  NEXT_PUSHED();
}

L_MESSAGE: {
  // A computed goto runs no destructors: the boxed parameter lives in a block that ends first.
  {
    // The opcode's low three bits are the parameter's kind: 123 and 131 both carry kind 3, the
    // first as a status and the second as a send.
    const int kind = OPCODE & 7;
    const int nameIndex = int(OPERAND);
    if (nameIndex >= SCRIPT->stringConstCount()) FAULT("message name index out of range");
    ScriptCell* const targetCell = top - s_paramCells[kind] - 1;
    if (targetCell < stackBase) FAULT("argument cells out of range");
    eObject* const target = cellToObject<eObject>(targetCell[0]);
    // A null reference as parameter cancels the message: a status answers 0 and a send does
    // nothing.
    const bool refMissing = kind == PARAM_REF && !targetCell[1];
    eRefPtr<eRefCounter> parameter;
    if (target && !refMissing && kind != PARAM_NONE) parameter = boxParameter(kind, targetCell + 1);
    // The parameter is in its box by now, so its cells can be given up before native code runs.
    top = targetCell;
    const eString& name = SCRIPT->stringConst(nameIndex);
    if (OPCODE < OP_SEND) {
      // Just a Gadget can answer a status; for another object, or none, the script gets 0.
      if (target && !refMissing && target->isKindOf<Gadget>()) {
        BEFORE_CALL();
        const bool answer = static_cast<Gadget*>(target)->status(name, parameter.get());
        *top++ = answer ? 1 : 0;
        AFTER_CALL();
      } else {
        *top++ = 0;
      }
    } else if (target && !refMissing) {
      BEFORE_CALL();
      if (kind == PARAM_NONE) {
        eMsg msg(name);
        msg.ref();
        actor->sendMsg(target, &msg);
      } else {
        eRefMsg msg(name, parameter.get());
        msg.ref();
        actor->sendMsg(target, &msg);
      }
      if (replicateSendHook) replicateSendHook(actor, target, nameIndex, parameter.get());
      // AFTER_CALL leaves through a plain goto, which does destroy the parameter on the way out,
      // so it may stand inside the block. The jump in NEXT may not.
      AFTER_CALL();
    }
  }
  // A status puts its answer into the target's cell, so the count of cells does not rise and no
  // limit check is needed.
  NEXT();
}
L_BAD_PARAM:
  eFatal("Unknown param type (%i).", OPCODE & 7);

L_CODE_END: {
  // The same opcode also marks an instruction that could not be decoded, with that instruction's
  // opcode as operand. What tells them apart is the position: the regular end is the routine's
  // last word.
  if (pc - 1 != CODE_LIMIT) unknownOp(int(OPERAND));
  // Falling off the end returns a zero-filled result.
  const int cells = fnct->returnCells();
  if (frameTop <= entryFrame) {
    owner->frameTop = frameTop;
    owner->stackTop = base;
    return RUN_FINISHED;
  }
  // The zeros do not come from the callee's cells and may reach above them, so room is checked,
  // and before the frame is popped, so that the report still names the callee.
  if (frameTop[-1].top + cells > stackEnd) OVERFLOW();
  const CallFrame& f = *--frameTop;
  for (int i = 0; i < cells; ++i) f.top[i] = 0;
  top = f.top + cells;
  RESTORE(f);
  NEXT_PUSHED();
}

  // Fused instructions (see FusedOpcode). Where the sequence would reach the stack limit or a field is out of
  // range, its first instruction runs by itself, and the rest after it, so that the report is the same.
#define UNFUSED(opcode)                         \
  do {                                          \
    w = (w & ~0xFFu) | (opcode);                \
    goto* dispatch[opcode];                     \
  } while (0)
// The argument is the number of cells the separate instructions would have added when their
// operation starts. A load and a constant make 2, although the fused form may not touch the stack
// at all.
#define FITS(cells) __builtin_expect(top + (cells) <= stackLimit, 1)
#define FIELD_FITS(cell) __builtin_expect(int(cell) < actor->cells.count(), 1)
#define WORD_LOCAL(word) (base + (int32_t(word) >> 8))
#define WORD_FIELD(word) (actor->cells.data() + ((word) >> 8))
// The handlers below are written once for both types: T is pasted onto these prefixes, so TYPE_##T
// with int becomes TYPE_int, which is int32_t.
#define TYPE_int int32_t
#define TYPE_float float
#define AS_int(c) cellToInt(c)
#define AS_float(c) cellToFloat(c)
#define CELL_int(v) cellFromInt(v)
#define CELL_float(v) cellFromFloat(v)
#define IMM_int(word) int32_t(word)
#define IMM_float(word) cellToFloat(cellFromInt(int32_t(word)))
// The opcode to fall back to when a sequence that begins with a constant does not fit.
#define PUSH_int OP_PUSH_I
#define PUSH_float OP_PUSH_F
// The words of a sequence stay in place behind the first, whose opcode alone selects the handler.
// In L_LIOS, w is the load, pc[1] the constant and pc[3] the store, and pc += 4 passes the push,
// the constant, the operation and the store. Local 2 = local 1 + 5 runs this way without a write
// to the value stack. The counts added to pc must match the sequence's words.
#define FUSED_HANDLERS(NAME, T, OPCODE_, EXPR)                                      \
  L_LIOS_##NAME: {                                                                 \
    if (!FITS(2)) UNFUSED(OP_LOAD);                                                \
    const TYPE_##T a = AS_##T(base[SIGNED_OPERAND]);                                      \
    const TYPE_##T b = IMM_##T(pc[1]);                                                    \
    *WORD_LOCAL(pc[3]) = CELL_##T(EXPR);                                           \
    pc += 4;                                                                       \
    NEXT();                                                                        \
  }                                                                                \
  L_LIO_##NAME: {                                                                  \
    if (!FITS(2)) UNFUSED(OP_LOAD);                                                \
    const TYPE_##T a = AS_##T(base[SIGNED_OPERAND]);                                      \
    const TYPE_##T b = IMM_##T(pc[1]);                                                    \
    *top++ = CELL_##T(EXPR);                                                       \
    pc += 3;                                                                       \
    NEXT();                                                                        \
  }                                                                                \
  L_IOS_##NAME: {                                                                  \
    if (!FITS(1)) UNFUSED(PUSH_##T);                                               \
    const TYPE_##T a = AS_##T(top[-1]);                                                   \
    const TYPE_##T b = IMM_##T(pc[0]);                                                    \
    *WORD_LOCAL(pc[2]) = CELL_##T(EXPR);                                           \
    --top;                                                                         \
    pc += 3;                                                                       \
    NEXT();                                                                        \
  }                                                                                \
  L_OS_##NAME: {                                                                   \
    const TYPE_##T a = AS_##T(top[-2]);                                                   \
    const TYPE_##T b = AS_##T(top[-1]);                                                   \
    *WORD_LOCAL(pc[0]) = CELL_##T(EXPR);                                           \
    top -= 2;                                                                      \
    pc += 1;                                                                       \
    NEXT();                                                                        \
  }                                                                                \
  L_LLO_##NAME: {                                                                  \
    if (!FITS(2)) UNFUSED(OP_LOAD);                                                \
    const TYPE_##T a = AS_##T(base[SIGNED_OPERAND]);                                      \
    const TYPE_##T b = AS_##T(*WORD_LOCAL(pc[0]));                                        \
    *top++ = CELL_##T(EXPR);                                                       \
    pc += 2;                                                                       \
    NEXT();                                                                        \
  }                                                                                \
  L_OPF_##NAME: {                                                                  \
    if (!FIELD_FITS(pc[0] >> 8)) UNFUSED(OPCODE_);                                 \
    const TYPE_##T a = AS_##T(top[-2]);                                                   \
    const TYPE_##T b = AS_##T(top[-1]);                                                   \
    *WORD_FIELD(pc[0]) = CELL_##T(EXPR);                                           \
    top -= 2;                                                                      \
    pc += 1;                                                                       \
    NEXT();                                                                        \
  }                                                                                \
  L_FIO_##NAME: {                                                                  \
    if (!FITS(2) || !FIELD_FITS(OPERAND)) UNFUSED(OP_GET_FIELD);                   \
    const TYPE_##T a = AS_##T(*WORD_FIELD(w));                                            \
    const TYPE_##T b = IMM_##T(pc[1]);                                                    \
    *top++ = CELL_##T(EXPR);                                                       \
    pc += 3;                                                                       \
    NEXT();                                                                        \
  }                                                                                \
  L_FLO_##NAME: {                                                                  \
    if (!FITS(2) || !FIELD_FITS(OPERAND)) UNFUSED(OP_GET_FIELD);                   \
    const TYPE_##T a = AS_##T(*WORD_FIELD(w));                                            \
    const TYPE_##T b = AS_##T(*WORD_LOCAL(pc[0]));                                        \
    *top++ = CELL_##T(EXPR);                                                       \
    pc += 2;                                                                       \
    NEXT();                                                                        \
  }                                                                                \
  L_FIOP_##NAME: {                                                                 \
    if (!FITS(2) || !FIELD_FITS(OPERAND) || !FIELD_FITS(pc[3] >> 8)) UNFUSED(OP_GET_FIELD); \
    const TYPE_##T a = AS_##T(*WORD_FIELD(w));                                     \
    const TYPE_##T b = IMM_##T(pc[1]);                                             \
    *WORD_FIELD(pc[3]) = CELL_##T(EXPR);                                           \
    pc += 4;                                                                       \
    NEXT();                                                                        \
  }                                                                                \
  L_FLOP_##NAME: {                                                                 \
    if (!FITS(2) || !FIELD_FITS(OPERAND) || !FIELD_FITS(pc[2] >> 8)) UNFUSED(OP_GET_FIELD); \
    const TYPE_##T a = AS_##T(*WORD_FIELD(w));                                     \
    const TYPE_##T b = AS_##T(*WORD_LOCAL(pc[0]));                                 \
    *WORD_FIELD(pc[2]) = CELL_##T(EXPR);                                           \
    pc += 3;                                                                       \
    NEXT();                                                                        \
  }                                                                                \
  L_IOP_##NAME: {                                                                  \
    if (!FITS(1) || !FIELD_FITS(pc[2] >> 8)) UNFUSED(PUSH_##T);                    \
    const TYPE_##T a = AS_##T(top[-1]);                                            \
    const TYPE_##T b = IMM_##T(pc[0]);                                             \
    *WORD_FIELD(pc[2]) = CELL_##T(EXPR);                                           \
    --top;                                                                         \
    pc += 3;                                                                       \
    NEXT();                                                                        \
  }
  // The third argument is the plain opcode that L_OPF falls back to when its field is out of
  // range. Integer division has no fused form, so its faults are raised by L_IDIV alone.
  FUSED_HANDLERS(IADD, int, OP_IADD, wrapAdd(a, b))
  FUSED_HANDLERS(ISUB, int, OP_ISUB, wrapSub(a, b))
  FUSED_HANDLERS(IMUL, int, OP_IMUL, wrapMul(a, b))
  FUSED_HANDLERS(IXOR, int, OP_IXOR, a ^ b)
  FUSED_HANDLERS(FADD, float, OP_FADD, a + b)
  FUSED_HANDLERS(FSUB, float, OP_FSUB, a - b)
  FUSED_HANDLERS(FMUL, float, OP_FMUL, a * b)
  FUSED_HANDLERS(FDIV, float, OP_FDIV, a / b)
#define FUSED_TWO_FLOAT(NAME1, EXPR1, NAME2, EXPR2)                          \
  L_LTIS_##NAME1##_##NAME2: {                                              \
    if (!FITS(2)) UNFUSED(OP_LOAD);                                        \
    const float first = [](float a, float b) { return EXPR1; }(            \
        cellToFloat(base[SIGNED_OPERAND]), IMM_float(pc[1]));              \
    const float second = [](float a, float b) { return EXPR2; }(first, IMM_float(pc[4])); \
    *WORD_LOCAL(pc[6]) = cellFromFloat(second);                            \
    pc += 7;                                                               \
    NEXT();                                                                \
  }
#define FUSED_TWO_FLOAT_AFTER(NAME1, EXPR1)   \
  FUSED_TWO_FLOAT(NAME1, EXPR1, FADD, a + b)  \
  FUSED_TWO_FLOAT(NAME1, EXPR1, FSUB, a - b)  \
  FUSED_TWO_FLOAT(NAME1, EXPR1, FMUL, a * b)  \
  FUSED_TWO_FLOAT(NAME1, EXPR1, FDIV, a / b)
  FUSED_TWO_FLOAT_AFTER(FADD, a + b)
  FUSED_TWO_FLOAT_AFTER(FSUB, a - b)
  FUSED_TWO_FLOAT_AFTER(FMUL, a * b)
  FUSED_TWO_FLOAT_AFTER(FDIV, a / b)
#define FUSED_BRANCH(NAME, COND)                                       \
  L_LIB_##NAME: {                                                      \
    if (!FITS(2)) UNFUSED(OP_LOAD);                                    \
    const int32_t a = cellToInt(base[SIGNED_OPERAND]);                 \
    const int32_t b = int32_t(pc[1]);                                  \
    const uint32_t branch = pc[3];                                     \
    pc += 4;                                                           \
    if ((COND) == ((branch & 0xFF) == OP_BT)) pc += int32_t(branch) >> 8; \
    NEXT();                                                            \
  }
  FUSED_BRANCH(LT, a < b)
  FUSED_BRANCH(LE, a <= b)
  FUSED_BRANCH(GT, a > b)
  FUSED_BRANCH(GE, a >= b)
  FUSED_BRANCH(NE, a != b)
  FUSED_BRANCH(EQ, a == b)
L_LOCAL_LOCAL:
  if (!FITS(2)) UNFUSED(OP_LOAD);
  top[0] = base[SIGNED_OPERAND];
  // w holds the first load and pc[0] the second, whose operand is read here without running it.
  top[1] = *WORD_LOCAL(pc[0]);
  top += 2;
  pc += 1;
  NEXT();
L_LOCAL_RETURN:
  if (!FITS(1)) UNFUSED(OP_LOAD);
  *top++ = base[SIGNED_OPERAND];
  pc += 1;
  // L_RETURN takes its cell count from the routine and not from w, which still holds the load.
  goto L_RETURN;

L_UNKNOWN:
  unknownOp(OPCODE);

abandon:
  // The state this code belongs to is no longer active: the code of this actor is dropped down to the entry
  // depth; a caller of another actor gets the default result and goes on.
  for (Actor* const dropped = actor;;) {
    // The test is <= and not ==, as native code may have reset the owner's frames to below the
    // entry depth.
    if (frameTop <= entryFrame) {
      owner->frameTop = frameTop;
      // Lowers stackTop but does not raise it: after resetMachineStacks it is already lower, and
      // the cells above it are given up.
      if (owner->stackTop > base) owner->stackTop = base;
      return RUN_ABANDONED;
    }
    const int calleeType = fnct->returnCode();
    const CallFrame f = *--frameTop;
    RESTORE(f);
    top = f.top;
    // Unlike in L_SHIFT there is nothing left to perform, since the state has changed already. If
    // A calls a function of B and B's state changes during it, the rest of that function is
    // dropped and A goes on with the default result.
    if (actor != dropped) {
      PUSH_DEFAULT(top, calleeType);
      NEXT_PUSHED();
    }
  }
#undef UNFUSED
#undef FITS
#undef FIELD_FITS
#undef WORD_LOCAL
#undef WORD_FIELD
#undef TYPE_int
#undef TYPE_float
#undef AS_int
#undef AS_float
#undef CELL_int
#undef CELL_float
#undef IMM_int
#undef IMM_float
#undef PUSH_int
#undef PUSH_float
#undef FUSED_HANDLERS
#undef FUSED_BRANCH
#undef FUSED_TWO_FLOAT
#undef FUSED_TWO_FLOAT_AFTER
#undef SCRIPT
#undef CODE_LIMIT
#undef OPCODE
#undef OPERAND
#undef SIGNED_OPERAND
#undef REGS
#undef OVERFLOW
#undef OVERFLOW_AT
#undef FAULT_AT
#undef FRAMES_FULL
#undef FAULT
#undef NEXT
#undef INT_BINARY
#undef FLOAT_BINARY
#undef FLOAT_COMPARE
#undef COMPARE_RESULT
#undef INT_COMPARE
#undef IMM_BINARY
#undef IMM_COMPARE
#undef IMM_FLOAT_BINARY
#undef BEFORE_CALL
#undef AFTER_CALL
#undef PUSH_FRAME
#undef ENTER
#undef RESTORE
#undef LOCAL_CELLS
#undef FIELD_CELLS
#undef NEXT_PUSHED
#undef ROOM
#undef PUSH_DEFAULT
}
// clang-format on
}  // namespace
