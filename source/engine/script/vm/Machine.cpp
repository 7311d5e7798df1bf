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
// The byte behind every routine's code, an invalid opcode, tells the loop that it reached the code end.
constexpr uint8_t CODE_END_SENTINEL = Fnct::CODE_END;

// The most cells that may be in use before each opcode runs: fewer than MACHINE_STACK_LIMIT, and room for what
// the instruction pushes.
struct StackLimits {
  uint8_t maxUsed[256];
  constexpr StackLimits() : maxUsed() {
    for (int op = 0; op < 256; ++op) {
      int growth = 1;
      if (op == OP_LOAD + 2 || op == OP_GET_FIELD + 2 || op == OP_FN_INVOKE || op == OP_INVOKE_SIMPLE_MEMBER ||
          op == OP_INVOKE_STACK_MEMBER)
        growth = 3;
      else if (op == OP_LOAD + 3 || op == OP_GET_FIELD + 3)
        growth = 4;
      int room = MACHINE_STACK_CELLS - growth;
      maxUsed[op] = uint8_t(room < MACHINE_STACK_LIMIT - 1 ? room : MACHINE_STACK_LIMIT - 1);
    }
    maxUsed[CODE_END_SENTINEL] = MACHINE_STACK_CELLS;
  }
};
constexpr StackLimits s_limits;

// The text fitted to a column: padded with blanks, or its first and last characters around "...".
eString fitted(const eString& text, int width) {
  if (text.length() <= width) return text + eString::eStringFill(' ', width - text.length());
  int head = (width - 3) / 2;
  int tail = width - 3 - head;
  return text.left(head) + "..." + text.right(tail);
}

eString innermostStateName(const Actor* actor) {
  const Script* script = actor->script();
  if (!script) return eString();
  const State* s = actor->activeDepth > 0 ? actor->activePath[actor->activeDepth - 1] : script;
  return s ? s->getQualifiedName(script) : eString();
}

eString actorField(const Actor* actor) {
  return fitted(actor->name() + "(" + innermostStateName(actor) + ")", OVERFLOW_ACTOR_COLUMNS);
}

eString stackPicture(const Actor* owner, const ScriptCell* base, const ScriptCell* top) {
  eString text;
  for (const ScriptCell* c = owner->stack; c < top && c < owner->stack + MACHINE_STACK_CELLS; ++c) {
    if (c == base) text += "| ";
    float f = cellToFloat(*c);
    if (std::isfinite(f) && f != 0 && f == std::trunc(f) && std::fabs(f) < 1e9f)
      text += eString::format("%.0f. ", f);
    else
      text += eString::format("%d ", cellToInt(*c));
  }
  return fitted(text, OVERFLOW_STACK_COLUMNS);
}

// The registers of a run.
struct Registers {
  Fnct* fnct;
  State* state;
  Actor* actor;
  Script* script;
  const uint8_t* pc;
  const uint8_t* end;
  ScriptCell* base;
  ScriptCell* top;
};

// Where and in what a fault of running code happened, for its report.
[[noreturn]] __attribute__((noinline, cold)) void codeFault(const char* what, const Registers& r, const uint8_t* at) {
  const Script* script = r.script;
  eFatal("%s in '%s'/%i at %i.\nin actor %s\nin state %s\nin script %s\n", what, r.fnct->printedName().c_str(),
         r.fnct->blockKind, int(at - r.fnct->code), r.actor->name().c_str(),
         r.state ? r.state->getQualifiedName(script).c_str() : "", script ? script->name().c_str() : "");
}

[[noreturn]] __attribute__((noinline, cold)) void stackOverflow(const Actor* owner, const Registers& r,
                                                                 const uint8_t* at) {
  eString line = actorField(r.actor) + "|" +
                 (owner == r.actor ? eString::eStringFill(' ', OVERFLOW_ACTOR_COLUMNS) : actorField(owner)) + "|  " +
                 stackPicture(owner, r.base, r.top);
  printf("%s\n", line.c_str());
  codeFault("stack overflow", r, at);
}

[[noreturn]] __attribute__((noinline, cold)) void unknownOp(int op) { eFatal("unknown op 0x%02X", op); }

// The active state at the state's level is the state or was extended from it.
inline bool isStateCurrent(const Actor* actor, const State* state) {
  int level = state->level();
  if (level >= Actor::MAX_STATE_LEVELS) return false;
  for (const State* s = actor->activePath[level]; s; s = s->extendsBase())
    if (s == state) return true;
  return false;
}

__attribute__((noinline, cold)) void reportExternalShift(const Registers& r) {
  fflush(stdout);
  consoleColorLightRed();
  printf("<shift> inside <%s>\n   script: %s\n    actor: %s\n   invkSt: %s\n    newSt: %s\n     fnct: '%s'\n\n",
         "<BEGIN_CHECK_EXT_SHIFT>", r.script ? r.script->name().c_str() : "", r.actor->name().c_str(),
         r.state->getQualifiedName(r.script).c_str(), innermostStateName(r.actor).c_str(),
         r.fnct->printedName().c_str());
  fflush(stdout);
  consoleColorDefault();
}

inline int frameCount(const Actor* owner) { return int(owner->frameTop - owner->frames); }

// The machine's type of a native signature digit: the object kinds count as references.
inline int machineType(int code) { return code >= TYPE_GADGET && code <= TYPE_OBJECT ? TYPE_REF : code; }

// A one-cell result of native code by its return type.
inline ScriptCell resultCell(int type, ScriptCell r) {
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
  if (type == TYPE_STR) {
    *top++ = cellFromString(eString());
    return top;
  }
  for (int n = cellsOfType(machineType(type)); n > 0; --n) *top++ = 0;
  return top;
}

inline int32_t floatToInt(float f) {
  // Out of range and NaN give the indefinite integer, as the processor's truncation does.
  if (!(f > -2147483904.0f && f < 2147483648.0f)) return INT32_MIN;
  return int32_t(f);
}

inline int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t wrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

float sceneStepTime() {
  eScene* scene = eScene::current();
  return scene ? scene->anim().lastStep() : 1.0f;
}

// The boxed parameter of a status or send; the cells lie above the target.
eRefCounter* boxParameter(int kind, const ScriptCell* cells) {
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

const int s_paramCells[PARAM_KIND_COUNT] = {0, 1, 1, 1, 2, 3};

// The state whose shift table a routine's shifts use: for a named function, the outermost ancestor that maps the
// function to the same slot.
const State* shiftTableState(const Fnct* fnct, const State* state, const Script* script) {
  if (!fnct->isNamedFunction()) return state;
  const int n = fnct->functionIndex();
  const uint16_t slot = state->functionSlot(n);
  const State* definer = state;
  for (const State* s = state->getParentState(script); s; s = s->getParentState(script))
    if (s->functionSlot(n) == slot) definer = s;
  return definer;
}

// The routine a state has for the running routine's kind.
Fnct* routineOfKind(const State* s, const Fnct* running, const Script* script) {
  if (running->blockKind < Fnct::BLOCK_COUNT) return s->routine(running->blockKind);
  if (!running->isNamedFunction()) return nullptr;
  uint16_t slot = s->functionSlot(running->functionIndex());
  return slot == State::NO_ROUTINE ? nullptr : script->function(slot);
}

int execute(ShiftRequest& request, Actor* owner, Registers r, int entryDepth, bool fresh, bool afterBody);
}  // namespace

int runCode(ShiftRequest& request, Fnct* fnct, Actor* actor, State* state, bool resume, int startOffset) {
  if (resume) {
    if (actor->frameTop == actor->frames) return RUN_FINISHED;
    const CallFrame f = *--actor->frameTop;
    Registers r{f.fnct, f.state, f.actor, f.script, f.pc, f.end, f.base, f.top};
    return execute(request, actor, r, 0, false, false);
  }
  Registers r{fnct, state, actor, actor->script(), fnct->code + startOffset, fnct->code + fnct->codeLength,
              actor->stackTop, actor->stackTop};
  return execute(request, actor, r, frameCount(actor), true, false);
}

void runAfterBody(Fnct* fnct, Actor* actor, State* state, int startOffset) {
  ShiftRequest request;
  Registers r{fnct, state, actor, actor->script(), fnct->code + startOffset, fnct->code + fnct->codeLength,
              actor->stackTop, actor->stackTop};
  execute(request, actor, r, frameCount(actor), true, true);
}

void resetMachineStacks(Actor* actor) {
  actor->stackTop = actor->stack;
  actor->frameTop = actor->frames;
}

namespace {
int execute(ShiftRequest& request, Actor* owner, Registers r, int entryDepth, bool fresh, bool afterBody) {
  Fnct* fnct = r.fnct;
  State* state = r.state;
  Actor* actor = r.actor;
  Script* script = r.script;
  const uint8_t* pc = r.pc;
  const uint8_t* end = r.end;
  ScriptCell* base = r.base;
  ScriptCell* top = r.top;
  ScriptCell* const stackBase = owner->stack;
  ScriptCell* const stackEnd = owner->stack + MACHINE_STACK_CELLS;
  const uint8_t* at = pc;  // the instruction that runs
  int depthBeforeCall = 0;

#define REGS (Registers{fnct, state, actor, script, pc, end, base, top})
#define OVERFLOW() stackOverflow(owner, REGS, at)
#define FAULT(what) codeFault(what, REGS, at)
#define POP_F() cellToFloat(*--top)
#define POP_I() cellToInt(*--top)
#define PUSH_F(v) (*top++ = cellFromFloat(v))
#define PUSH_I(v) (*top++ = cellFromInt(v))
#define FLOAT_OP(expr)              \
  {                                 \
    float b = POP_F(), a = POP_F(); \
    PUSH_F(expr);                   \
  }                                 \
  break
#define INT_OP(expr)                \
  {                                 \
    int32_t b = POP_I(), a = POP_I(); \
    PUSH_I(expr);                   \
  }                                 \
  break
#define FLOAT_CMP(expr)             \
  {                                 \
    float b = POP_F(), a = POP_F(); \
    PUSH_I((expr) ? 1 : 0);         \
  }                                 \
  break
  // Before native code runs: a run it starts begins above this routine's cells.
#define BEFORE_CALL()                                                       \
  do {                                                                      \
    owner->stackTop = top;                                                  \
    depthBeforeCall = frameCount(owner);                                    \
    if (!afterBody && !isStateCurrent(actor, state)) reportExternalShift(REGS); \
  } while (0)
  // After native code that may have changed the actor's states.
#define AFTER_CALL()                                                                           \
  do {                                                                                         \
    if (!afterBody && (!isStateCurrent(actor, state) || frameCount(owner) != depthBeforeCall)) \
      goto abandon;                                                                            \
  } while (0)
  // Saves the caller as a frame, checking room for the frame and the callee's locals first.
#define PUSH_FRAME(callee, frameTopCell)                                                         \
  do {                                                                                           \
    if (owner->frameTop >= owner->frames + MACHINE_MAX_FRAMES || top + (callee)->localCells > stackEnd) \
      OVERFLOW();                                                                                \
    *owner->frameTop++ = CallFrame{fnct, state, base, pc, end, actor, script, (frameTopCell)};     \
  } while (0)
  // Enters a routine whose target and arguments lie below the current top.
#define ENTER(callee)                                      \
  do {                                                     \
    fnct = (callee);                                       \
    base = top;                                            \
    for (int i = 0; i < fnct->localCells; ++i) *top++ = 0; \
    pc = fnct->code;                                       \
    end = fnct->code + fnct->codeLength;                   \
  } while (0)
#define RESTORE(f)                                                                                      \
  (fnct = (f).fnct, state = (f).state, base = (f).base, pc = (f).pc, end = (f).end, actor = (f).actor, \
   script = (f).script)

  if (fresh) {
    if (top + fnct->localCells > stackEnd) OVERFLOW();
    for (int i = 0; i < fnct->localCells; ++i) *top++ = 0;
  }

  for (;;) {
    at = pc;
    const uint8_t op = *pc++;
    if (top > stackBase + s_limits.maxUsed[op]) OVERFLOW();
    switch (op) {
      case OP_NOP:
        break;
      case OP_MDL_SHOW:
      case OP_MDL_HIDE:
        ++pc;
        break;
      case OP_END:
        owner->stackTop = base;
        return RUN_FINISHED;

      case OP_SHIFT0:
      case OP_SHIFT1:
      case OP_SHIFT2:
      case OP_SHIFT3: {
        const int entry = readIndex(pc);
        ShiftRequest req;
        req.blendArgs = uint8_t(op - OP_SHIFT0);
        if (op >= OP_SHIFT1) req.blend = float(readShortOffset(pc));
        if (op >= OP_SHIFT2) req.easeFrom = readByte(pc);
        if (op >= OP_SHIFT3) req.easeTo = readByte(pc);
        if (afterBody) eFatal("%s: 'shift' with 'after' is not supported.", owner->name().c_str());
        const State* definer = shiftTableState(fnct, state, script);
        if (entry >= definer->shiftTable().count()) FAULT("shift table index out of range");
        req.target = definer->shiftTable()[entry].target;
        req.commonAncestor = definer->shiftTable()[entry].commonAncestor;
        req.origin = definer;
        Actor* requester = actor;
        for (;;) {
          if (frameCount(owner) <= entryDepth) {
            owner->stackTop = base;
            request = req;
            return req.blendArgs;
          }
          const CallFrame f = *--owner->frameTop;
          const int calleeType = fnct->returnCode();
          RESTORE(f);
          top = f.top;
          if (actor != requester) {
            top = pushDefault(top, calleeType);
            BEFORE_CALL();
            const_cast<State*>(req.origin)->performShift(req, requester);
            AFTER_CALL();
            break;
          }
        }
        break;
      }

      case OP_I2F:
        top[-1] = cellFromFloat(float(cellToInt(top[-1])));
        break;
      case OP_I2S:
        top[-1] = cellFromInt(int16_t(top[-1]));
        break;
      case OP_I2B:
        top[-1] = cellFromInt(int8_t(top[-1]));
        break;
      case OP_F2I:
        top[-1] = cellFromInt(floatToInt(cellToFloat(top[-1])));
        break;

      case OP_INVOKE: {
        const int index = readIndex(pc);
        if (index >= BUILTIN_FUNCTION_COUNT) FAULT("built-in index out of range");
        const BuiltinFunction& b = builtinFunctions[index];
        if (b.returnType == TYPE_STR || !b.routine) eFatal("< NOT implemented!!! >");
        ScriptCell arg = 0;
        if (b.argumentType != TYPE_VOID) arg = *--top;
        BEFORE_CALL();
        ScriptCell result = b.routine(&arg);
        if (b.returnType != TYPE_VOID) *top++ = resultCell(b.returnType, result);
        AFTER_CALL();
        break;
      }

      case OP_FN_INVOKE: {
        const int fn = readIndex(pc);
        const int argCells = readIndex(pc);
        const int returnType = readByte(pc);
        ScriptCell* targetCell = top - argCells - 1;
        if (targetCell < stackBase) FAULT("argument cells out of range");
        Actor* target = cellToObject<Actor>(*targetCell);
        Script* targetScript = target ? target->script() : nullptr;
        Fnct* callee = nullptr;
        State* calleeState = nullptr;
        if (targetScript) {
          calleeState = target->activeDepth > 0 ? target->activePath[target->activeDepth - 1] : targetScript;
          const uint16_t slot = calleeState ? calleeState->functionSlot(fn) : State::NO_ROUTINE;
          if (slot != State::NO_ROUTINE) callee = targetScript->function(slot);
          if (callee && target == actor) {
            bool mapped = false;
            for (int k = target->activeDepth - 1; k >= 0 && !mapped; --k)
              mapped = target->activePath[k] && targetScript->function(target->activePath[k]->functionSlot(fn)) == callee;
            if (!mapped) callee = nullptr;
          }
        }
        if (!callee) {
          top = pushDefault(targetCell, returnType);
          break;
        }
        PUSH_FRAME(callee, targetCell);
        if (target != actor) {
          actor = target;
          state = calleeState;
          script = targetScript;
        }
        ENTER(callee);
        break;
      }

      case OP_INVOKE_SIMPLE_MEMBER: {
        const int index = readIndex(pc);
        if (index >= nativeSymbolTable.count()) FAULT("native symbol index out of range");
        const NativeSymbol& sym = nativeSymbolTable[index];
        const int returnType = machineType(sym.returnType());
        eObject* object = cellToObject<eObject>(*--top);
        ScriptCell arg = 0;
        if (sym.argumentType() > TYPE_VOID) arg = *--top;
        if (!object) {
          top = pushDefault(top, returnType);
          break;
        }
        BEFORE_CALL();
        ScriptCell result = sym.simpleProc()(object, arg);
        if (returnType != TYPE_VOID) *top++ = resultCell(returnType, result);
        AFTER_CALL();
        break;
      }

      case OP_INVOKE_STACK_MEMBER: {
        const int index = readIndex(pc);
        if (index >= nativeSymbolTable.count()) FAULT("native symbol index out of range");
        const NativeSymbol& sym = nativeSymbolTable[index];
        eObject* object = cellToObject<eObject>(*--top);
        if (!object) {
          uint32_t digits = (sym.signature & ~STACK_PROC_BIT) / SIGNATURE_DIGITS;
          for (; digits; digits /= SIGNATURE_DIGITS) top -= cellsOfType(machineType(int(digits % SIGNATURE_DIGITS)));
          if (top < stackBase) FAULT("argument cells out of range");
          top = pushDefault(top, machineType(sym.returnType()));
          break;
        }
        BEFORE_CALL();
        top = sym.stackProc()(object, top);
        if (top < stackBase || top > stackEnd) OVERFLOW();
        AFTER_CALL();
        break;
      }

      case OP_DUP:
        top[0] = top[-1];
        ++top;
        break;
      case OP_POP:
      case OP_POP + 1:
      case OP_POP + 2:
      case OP_POP + 3:
        top -= op - OP_POP + 1;
        break;
      case OP_PUSH_F:
      case OP_PUSH_I:
        PUSH_I(readInt32(pc));
        break;
      case OP_PUSH_0:
        *top++ = 0;
        break;
      case OP_PUSH_I1:
        *top++ = 1;
        break;
      case OP_PUSH_T: {
        const int index = readIndex(pc);
        if (index >= script->stringConstCount()) FAULT("string constant index out of range");
        *top++ = cellFromString(script->stringConst(index));
        break;
      }

      case OP_RETURN: {
        const int cells = fnct->returnCells();
        if (frameCount(owner) <= entryDepth) {
          top = base;
          owner->stackTop = base;
          return RUN_FINISHED;
        }
        const CallFrame f = *--owner->frameTop;
        memmove(f.top, top - cells, sizeof(ScriptCell) * size_t(cells));
        RESTORE(f);
        top = f.top + cells;
        break;
      }

      case OP_LOAD:
      case OP_LOAD + 1:
      case OP_LOAD + 2:
      case OP_LOAD + 3: {
        const int n = op - OP_LOAD + 1;
        const ScriptCell* p = base + (readIndex(pc) - LOCAL_BIAS);
        if (p < stackBase || p + n > stackEnd) FAULT("local operand out of range");
        for (int i = 0; i < n; ++i) *top++ = p[i];
        break;
      }
      case OP_STORE:
      case OP_STORE + 1:
      case OP_STORE + 2:
      case OP_STORE + 3: {
        const int n = op - OP_STORE + 1;
        ScriptCell* p = base + (readIndex(pc) - LOCAL_BIAS);
        if (p < stackBase || p + n > stackEnd) FAULT("local operand out of range");
        top -= n;
        for (int i = 0; i < n; ++i) p[i] = top[i];
        break;
      }
      case OP_GET_FIELD:
      case OP_GET_FIELD + 1:
      case OP_GET_FIELD + 2:
      case OP_GET_FIELD + 3: {
        const int n = op - OP_GET_FIELD + 1;
        const int cell = readIndex(pc);
        if (cell + n > actor->cells.count()) FAULT("field cell out of range");
        const ScriptCell* p = actor->cells.data() + cell;
        for (int i = 0; i < n; ++i) *top++ = p[i];
        break;
      }
      case OP_PUT_FIELD:
      case OP_PUT_FIELD + 1:
      case OP_PUT_FIELD + 2:
      case OP_PUT_FIELD + 3: {
        const int n = op - OP_PUT_FIELD + 1;
        const int cell = readIndex(pc);
        if (cell + n > actor->cells.count()) FAULT("field cell out of range");
        ScriptCell* p = actor->cells.data() + cell;
        top -= n;
        for (int i = 0; i < n; ++i) p[i] = top[i];
        break;
      }

      case OP_YIELD:
        if (afterBody) eFatal("%s: 'yield' with 'after' is not supported.", owner->name().c_str());
        if (owner->frameTop >= owner->frames + MACHINE_MAX_FRAMES) OVERFLOW();
        *owner->frameTop++ = CallFrame{fnct, state, base, pc, end, actor, script, top};
        owner->stackTop = top;
        return RUN_YIELDED;

      case OP_OWNER: {
        for (State* s = state->getParentState(script); s; s = s->getParentState(script)) {
          if (Fnct* update = s->routine(Fnct::BLOCK_UPDATE)) {
            *top++ = cellFromObject(actor);
            PUSH_FRAME(update, top - 1);
            state = s;
            ENTER(update);
            break;
          }
        }
        break;
      }

      case OP_SUPER: {
        State* found = nullptr;
        for (State* s = state; s; s = s->extendsBase())
          if (routineOfKind(s, fnct, script) == fnct) found = s;
        if (!found) break;
        Fnct* callee = nullptr;
        State* calleeState = state;
        if (fnct->blockKind == Fnct::BLOCK_ENTER || fnct->blockKind == Fnct::BLOCK_LEAVE) {
          for (State* s = found->extendsBase(); s && !callee; s = s->extendsBase()) callee = s->routine(fnct->blockKind);
        } else {
          for (State* b = found->extendsBase(); b && !callee; b = b->getParentState(script)) {
            for (State* s = b; s && !callee; s = s->extendsBase()) {
              callee = routineOfKind(s, fnct, script);
              calleeState = s;
            }
          }
        }
        if (!callee) break;
        *top++ = cellFromObject(actor);
        PUSH_FRAME(callee, top - 1);
        state = calleeState;
        ENTER(callee);
        break;
      }

      case OP_AFTER: {
        const int length = readIndex(pc);
        const float delay = POP_F();
        const int offset = int(pc - fnct->code);
        if (state->index() >= AFTER_STATE_LIMIT || offset >= AFTER_OFFSET_LIMIT)
          FAULT("'after' beyond AFTER_STATE_LIMIT or AFTER_OFFSET_LIMIT");
        if (pc + length > end) FAULT("'after' body beyond the code end");
        if (!afterBody && !isStateCurrent(actor, state)) reportExternalShift(REGS);
        owner->stackTop = top;
        eObject* packed = reinterpret_cast<eObject*>(packAfterStart(state->index(), offset));
        if (eScene* scene = eScene::current())
          scene->eventSys().schedule(fnct, actor, packed, delay);
        else if (!(delay > 0))
          fnct->exec(actor, packed);
        pc += length;
        break;
      }

      case OP_GET_GADGET: {
        const int slot = readIndex(pc);
        if (slot >= actor->gadgets.count()) FAULT("gadget slot out of range");
        *top++ = cellFromObject(actor->gadgets[slot].get());
        break;
      }
      case OP_GET_GLOBAL_GADGET: {
        const int index = readIndex(pc);
        if (index >= theStaticPool.gadgetCount()) FAULT("static gadget index out of range");
        *top++ = cellFromObject(theStaticPool.gadget(index));
        break;
      }
      case OP_GET_NODE: {
        const int slot = readIndex(pc);
        if (slot >= actor->nodes.count()) FAULT("node slot out of range");
        *top++ = cellFromObject(actor->nodes[slot]);
        break;
      }
      case OP_GET_GLOBAL_NODE: {
        const int index = readIndex(pc);
        if (index >= theStaticPool.nodeCount()) FAULT("static node index out of range");
        eNode** target = theStaticPool.node(index).target;
        *top++ = cellFromObject(target ? *target : nullptr);
        break;
      }
      case OP_GET_SPECIAL:
        readIndex(pc);
        PUSH_F(sceneStepTime());
        break;
      case OP_GET_OBJ:
        *top++ = cellFromObject(actor);
        break;

      case OP_PRINT_I:
        printInt(POP_I());
        break;
      case OP_PRINT_T:
        printText(cellToString(*--top).c_str());
        break;
      case OP_PRINT_F:
        printFloat(POP_F());
        break;
      case OP_PRINT_Z:
        printBool((POP_I() & 1) != 0);
        break;
      case OP_PRINT_V2:
      case OP_PRINT_P2: {
        top -= 2;
        float v[2] = {cellToFloat(top[0]), cellToFloat(top[1])};
        printVec2(v);
        break;
      }
      case OP_PRINT_V3:
      case OP_PRINT_P3:
      case OP_PRINT_LN: {
        top -= 3;
        float v[3] = {cellToFloat(top[0]), cellToFloat(top[1]), cellToFloat(top[2])};
        printVec3(v);
        break;
      }
      case OP_PRINT_V4:
      case OP_PRINT_PL:
      case OP_PRINT_Q: {
        top -= 4;
        float v[4] = {cellToFloat(top[0]), cellToFloat(top[1]), cellToFloat(top[2]), cellToFloat(top[3])};
        if (op == OP_PRINT_V4)
          printVec4(v);
        else if (op == OP_PRINT_PL)
          printPlane(v);
        else
          printQuat(eQuat{v[0], v[1], v[2], v[3]});
        break;
      }
      case OP_PRINT_R:
        printObject(cellToObject<eObject>(*--top));
        break;
      case OP_PRINT_NL:
        printNewline();
        break;

      case OP_SIGNAL: {
        const int index = readIndex(pc);
        BEFORE_CALL();
        actor->emitSignal(index);
        AFTER_CALL();
        break;
      }

      case OP_BF:
      case OP_BT:
      case OP_B: {
        const int distance = readIndex(pc);
        if (pc + distance > end) FAULT("branch beyond the code end");
        if (op == OP_B || (op == OP_BF) == (POP_I() == 0)) pc += distance;
        break;
      }
      case OP_BK: {
        const int distance = readIndex(pc);
        if (pc - distance < fnct->code) FAULT("branch before the code start");
        pc -= distance;
        break;
      }

      case OP_FDIV:
        FLOAT_OP(a / b);
      case OP_FMUL:
        FLOAT_OP(a * b);
      case OP_FREM:
        FLOAT_OP(std::fmod(a, b));
      case OP_FADD:
        FLOAT_OP(a + b);
      case OP_FSUB:
        FLOAT_OP(a - b);
      case OP_FNEG:
        top[-1] = cellFromFloat(-cellToFloat(top[-1]));
        break;

      case OP_IDIV: {
        const int32_t b = POP_I(), a = POP_I();
        if (b == 0) FAULT("integer division by zero");
        if (b == -1 && a == INT32_MIN) FAULT("integer division overflow (-2147483648 / -1)");
        PUSH_I(a / b);
        break;
      }
      case OP_IREM: {
        const int32_t b = POP_I(), a = POP_I();
        if (b == 0) FAULT("integer remainder by zero");
        PUSH_I(b == -1 ? 0 : a % b);
        break;
      }
      case OP_IMUL:
        INT_OP(wrapMul(a, b));
      case OP_IADD:
        INT_OP(wrapAdd(a, b));
      case OP_ISUB:
        INT_OP(wrapSub(a, b));
      case OP_IAND:
        INT_OP(a & b);
      case OP_IOR:
        INT_OP(a | b);
      case OP_IXOR:
        INT_OP(a ^ b);
      case OP_ISHR:
      case OP_ISAR:
        INT_OP(a >> (b & 31));
      case OP_ISAL:
        INT_OP(int32_t(uint32_t(a) << (b & 31)));
      case OP_INEG:
        top[-1] = cellFromInt(wrapSub(0, cellToInt(top[-1])));
        break;
      case OP_INOT:
        top[-1] = cellFromInt(~cellToInt(top[-1]));
        break;
      case OP_ZNOT:
        top[-1] = cellToInt(top[-1]) == 0 ? 1 : 0;
        break;

      case OP_FLT:
        FLOAT_CMP(a < b);
      case OP_FLE:
        FLOAT_CMP(a <= b);
      case OP_FGT:
        FLOAT_CMP(a > b);
      case OP_FGE:
        FLOAT_CMP(a >= b);
      case OP_FNE:
        FLOAT_CMP(a != b);
      case OP_FEQ:
        FLOAT_CMP(a == b);
      case OP_ILT:
        INT_OP(a < b ? 1 : 0);
      case OP_ILE:
        INT_OP(a <= b ? 1 : 0);
      case OP_IGT:
        INT_OP(a > b ? 1 : 0);
      case OP_IGE:
        INT_OP(a >= b ? 1 : 0);
      case OP_INE:
        INT_OP(a != b ? 1 : 0);
      case OP_IEQ:
        INT_OP(a == b ? 1 : 0);

      case OP_MUL_Q3: {
        top -= 7;
        eQuat q{cellToFloat(top[0]), cellToFloat(top[1]), cellToFloat(top[2]), cellToFloat(top[3])};
        ePoint3 v = q.rotateVector(ePoint3{cellToFloat(top[4]), cellToFloat(top[5]), cellToFloat(top[6])});
        PUSH_F(v.x);
        PUSH_F(v.y);
        PUSH_F(v.z);
        break;
      }
      case OP_ADD_33:
      case OP_SUB_33: {
        top -= 3;
        const float sign = op == OP_ADD_33 ? 1.0f : -1.0f;
        for (int i = 0; i < 3; ++i) top[i - 3] = cellFromFloat(cellToFloat(top[i - 3]) + sign * cellToFloat(top[i]));
        break;
      }
      case OP_MUL_3F: {
        const float s = POP_F();
        for (int i = 1; i <= 3; ++i) top[-i] = cellFromFloat(cellToFloat(top[-i]) * s);
        break;
      }
      case OP_MUL_F3: {
        const float s = cellToFloat(top[-4]);
        for (int i = 0; i < 3; ++i) top[i - 4] = cellFromFloat(s * cellToFloat(top[i - 3]));
        --top;
        break;
      }
      case OP_DOT_33: {
        top -= 6;
        float d = 0;
        for (int i = 0; i < 3; ++i) d += cellToFloat(top[i]) * cellToFloat(top[i + 3]);
        PUSH_F(d);
        break;
      }

      case OP_CAST: {
        const int index = readIndex(pc);
        if (index >= scriptTypeList.count() || !scriptTypeList[index]) FAULT("class index out of range");
        const ScriptType* type = scriptTypeList[index];
        eObject* object = cellToObject<eObject>(top[-1]);
        bool keep = false;
        if (object && type->script)
          keep = object->getTypeInfo() == Actor::staticTypeInfo() && static_cast<Actor*>(object)->script() &&
                 static_cast<Actor*>(object)->script()->isKindOf(type->script.get());
        else if (object && type->nativeClass)
          keep = object->isKindOf(type->nativeClass);
        if (!keep) top[-1] = 0;
        break;
      }
      case OP_NEW: {
        const int index = readIndex(pc);
        if (index >= scriptTypeList.count() || !scriptTypeList[index]) FAULT("class index out of range");
        const ScriptType* type = scriptTypeList[index];
        BEFORE_CALL();
        eObject* object = type->nativeClass ? type->nativeClass->createInstance() : nullptr;
        if (object && type->script && object->isKindOf<Actor>()) {
          Actor* created = static_cast<Actor*>(object);
          created->className = type->script->fileName();
          created->setScript(type->script.get());
          created->begin();
          created->restart(nullptr);
          created->startScript();
        }
        *top++ = cellFromObject(object);
        AFTER_CALL();
        break;
      }

      case OP_STATUS + PARAM_NONE:
      case OP_STATUS + PARAM_REF:
      case OP_STATUS + PARAM_STR:
      case OP_STATUS + PARAM_FLOAT:
      case OP_STATUS + PARAM_FLOAT2:
      case OP_STATUS + PARAM_FLOAT3:
      case OP_SEND + PARAM_NONE:
      case OP_SEND + PARAM_REF:
      case OP_SEND + PARAM_STR:
      case OP_SEND + PARAM_FLOAT:
      case OP_SEND + PARAM_FLOAT2:
      case OP_SEND + PARAM_FLOAT3: {
        const int kind = op & 7;
        const int nameIndex = readIndex(pc);
        if (nameIndex >= script->stringConstCount()) FAULT("message name index out of range");
        ScriptCell* targetCell = top - s_paramCells[kind] - 1;
        eObject* target = cellToObject<eObject>(targetCell[0]);
        const bool refMissing = kind == PARAM_REF && !targetCell[1];
        eRefPtr<eRefCounter> parameter;
        if (target && !refMissing) parameter = boxParameter(kind, targetCell + 1);
        top = targetCell;
        const eString& name = script->stringConst(nameIndex);
        if (op < OP_SEND) {
          bool answer = false;
          if (target && !refMissing && target->isKindOf<Gadget>()) {
            BEFORE_CALL();
            answer = static_cast<Gadget*>(target)->status(name, parameter.get());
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
          AFTER_CALL();
        }
        break;
      }
      case OP_STATUS + 6:
      case OP_STATUS + 7:
      case OP_SEND + 6:
      case OP_SEND + 7:
        readIndex(pc);
        eFatal("Unknown param type (%i).", op & 7);

      case CODE_END_SENTINEL:
        if (at != end) unknownOp(op);
        {
          // Falling off the end returns a zero-filled result.
          const int cells = fnct->returnCells();
          if (frameCount(owner) <= entryDepth) {
            owner->stackTop = base;
            return RUN_FINISHED;
          }
          const CallFrame f = *--owner->frameTop;
          for (int i = 0; i < cells; ++i) f.top[i] = 0;
          RESTORE(f);
          top = f.top + cells;
        }
        break;

      default:
        unknownOp(op);
    }
    continue;

  abandon:
    // The state this code belongs to is no longer active: drop the code of this actor down to the entry depth; a
    // caller of another actor gets the default result and goes on.
    for (Actor* dropped = actor;;) {
      if (frameCount(owner) <= entryDepth) {
        if (owner->stackTop > base) owner->stackTop = base;
        return RUN_ABANDONED;
      }
      const CallFrame f = *--owner->frameTop;
      const int calleeType = fnct->returnCode();
      RESTORE(f);
      top = f.top;
      if (actor != dropped) {
        top = pushDefault(top, calleeType);
        break;
      }
    }
  }
#undef REGS
#undef OVERFLOW
#undef FAULT
#undef POP_F
#undef POP_I
#undef PUSH_F
#undef PUSH_I
#undef FLOAT_OP
#undef INT_OP
#undef FLOAT_CMP
#undef BEFORE_CALL
#undef AFTER_CALL
#undef PUSH_FRAME
#undef ENTER
#undef RESTORE
}
}  // namespace
