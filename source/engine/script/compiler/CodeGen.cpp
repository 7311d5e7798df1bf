/*
 * Turns checked syntax trees into bytecode, one routine at a time. generateCode clears the compile
 * marks on the Script, then runs one CodeGenerator over ctx.functions; beginRoutine resets its
 * position and context, generateStatements walks the tree, and the finished bytes go to the
 * routine's Fnct. processTree dispatches on the node kind, and an expression's code leaves its
 * value on the stack and answers its type. That type drives the next step: a caller converts the
 * value while it is still on top, or a statement list pops it by its cell count. Types and
 * bindings must already be on the nodes, since they select opcodes and operands here.
 */
#include "engine/script/compiler/CodeGen.h"

#include <cmath>
#include <cstring>

#include "core/platform/Log.h"
#include "core/scanner/ErrorList.h"
#include "engine/scene/Node.h"
#include "engine/script/compiler/Features.h"
#include "engine/script/compiler/Parser.h"
#include "engine/script/compiler/Scope.h"
#include "engine/script/compiler/SyntaxNode.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/vm/Builtins.h"
#include "engine/script/vm/Bytecode.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/ScriptApi.h"
#include "engine/script/vm/ScriptType.h"

namespace {

const char* binarySign(int op) { return op >= 0 && op < BINARY_OP_COUNT ? binaryOpSigns[op] : "?"; }
const char* unarySign(int op) { return op >= 0 && op < UNARY_OP_COUNT ? unaryOpSigns[op] : "?"; }

// Opcodes of the integer, float and bool columns; OP_BAD where the column has none.
struct BinaryOpcodes {
  // The integer column also serves byte, short and reference operands, since they share the int
  // instructions.
  uint8_t integer, real, boolean;
};
// Indexed by the binary operator, so the rows must stay in the order of the operator codes. "&&"
// and "||" never read this table, because generateBinary returns once their branch is patched. The
// bool column reuses the integer opcodes for and, or, equal and not equal.
const BinaryOpcodes binaryOpcodes[BINARY_OP_COUNT] = {
    {OP_IADD, OP_FADD, OP_BAD}, {OP_ISUB, OP_FSUB, OP_BAD}, {OP_IMUL, OP_FMUL, OP_BAD}, {OP_IDIV, OP_FDIV, OP_BAD},
    {OP_IREM, OP_FREM, OP_BAD}, {OP_IXOR, OP_BAD, OP_BAD},  {OP_BAD, OP_BAD, OP_BAD},   {OP_BAD, OP_BAD, OP_BAD},
    {OP_IAND, OP_BAD, OP_IAND}, {OP_IOR, OP_BAD, OP_IOR},   {OP_ISAR, OP_BAD, OP_BAD},  {OP_ISAL, OP_BAD, OP_BAD},
    {OP_ISHR, OP_BAD, OP_BAD},  {OP_ILE, OP_FLE, OP_BAD},   {OP_ILT, OP_FLT, OP_BAD},   {OP_IGE, OP_FGE, OP_BAD},
    {OP_IGT, OP_FGT, OP_BAD},   {OP_IEQ, OP_FEQ, OP_IEQ},   {OP_INE, OP_FNE, OP_INE}};

const ScriptType* builtin(int code) { return builtinScriptType(code); }
// The type a signature digit names: a built-in type, or any class for "ref".
const ScriptType* signatureType(int code) {
  // TYPE_REF reaches the built-in table only while refCounterScriptType is unset. A code without a
  // built-in type becomes the error type, which convertValue lets pass without a report.
  if (code == TYPE_REF && refCounterScriptType) return refCounterScriptType;
  const ScriptType* t = builtinScriptType(code);
  return t ? t : builtinScriptType(TYPE_ERROR);
}
// A null type counts as the error type, so callers can test a node's type without a null check.
int codeOf(const ScriptType* t) { return t ? t->code : TYPE_ERROR; }
// These range tests depend on the numeric order of the type and operator codes; a code inserted in
// the middle of a range joins it. Bool counts as integral here, though generateBinary gives it its
// own opcode column.
bool isIntegral(int code) { return code >= TYPE_BOOL && code <= TYPE_INT; }
bool isReference(int code) { return (code >= TYPE_GADGET && code <= TYPE_OBJECT) || code == TYPE_REF; }
bool isComparison(int op) { return op >= BINOP_LE && op <= BINOP_NE; }
bool isShift(int op) { return op >= BINOP_SHR && op <= BINOP_USHR; }

// The class record that a built-in reference type stands for.
const ScriptType* referenceType(const ScriptType* t) {
  // OP_CAST names its target by index in the class type table, so a built-in gadget, node, actor
  // or object type must be swapped for its class record before the lookup.
  switch (codeOf(t)) {
    case TYPE_GADGET:
      return gadgetScriptType;
    case TYPE_NODE:
      return nodeScriptType;
    case TYPE_ACTOR:
      return actorScriptType;
    case TYPE_OBJECT:
      return refCounterScriptType;
    default:
      return t;
  }
}

const eTypeInfo* nativeClassOf(const ScriptType* t) {
  switch (codeOf(t)) {
    case TYPE_GADGET:
      return Gadget::staticTypeInfo();
    case TYPE_NODE:
      return eNode::staticTypeInfo();
    case TYPE_ACTOR:
      return Actor::staticTypeInfo();
    case TYPE_OBJECT:
      return eRefCounter::staticTypeInfo();
    default:
      return t ? t->nativeClass : nullptr;
  }
}

// A value of from may stand where to is expected without a check.
bool derivesFrom(const ScriptType* from, const ScriptType* to) {
  if (from == to) return true;
  // When the target has a Script, the source needs a Script of that kind; sharing the native class
  // is not enough. A target without one is compared by native class, so a script class built on a
  // gadget can stand for TYPE_GADGET but not the reverse. Incomplete class types must be completed
  // before this is asked.
  const Script* toScript = codeOf(to) == TYPE_REF ? to->script.get() : nullptr;
  if (toScript) {
    const Script* fromScript = codeOf(from) == TYPE_REF ? from->script.get() : nullptr;
    return fromScript && fromScript->isKindOf(toScript);
  }
  const eTypeInfo* fromClass = nativeClassOf(from);
  const eTypeInfo* toClass = nativeClassOf(to);
  return fromClass && toClass && fromClass->isKindOf(toClass);
}

// Vector types that share a layout convert without code.
bool sameFamily(int a, int b, bool cast) {
  // Without a cast only two-component types mix with each other, and point types with each other.
  // A cast also lets any two three-component types, or any two four-component types, trade places.
  if (isTwoComponentType(a) && isTwoComponentType(b)) return true;
  if (cast)
    return (isThreeComponentType(a) && isThreeComponentType(b)) || (isFourComponentType(a) && isFourComponentType(b));
  return isPoint3Type(a) && isPoint3Type(b);
}

bool isLiteral(const SyntaxNode* n, int code) { return n && n->kind == NODE_LITERAL && codeOf(n->type) == code; }

// An int literal, also behind a unary minus.
bool intLiteralValue(const SyntaxNode* n, int32_t& value) {
  if (isLiteral(n, TYPE_INT)) {
    value = int32_t(n->value);
    return true;
  }
  // A negative number is a unary minus over a positive literal, so "-5" is matched here as
  // UNOP_NEG over 5. Without this, assigning -5 to a byte would need a cast.
  if (n && n->kind == NODE_UN_OP && n->op == UNOP_NEG && isLiteral(n->child(0), TYPE_INT)) {
    // The subtraction is unsigned because negating the lowest int would overflow a signed one:
    // 0x80000000 comes out as 0x80000000 again, which is -2147483648.
    value = int32_t(0u - uint32_t(n->child(0)->value));
    return true;
  }
  return false;
}

bool intLiteralWithin(const SyntaxNode* n, int32_t low, int32_t high) {
  int32_t v;
  return intLiteralValue(n, v) && v >= low && v <= high;
}

// The number of a blend argument literal.
double numericLiteral(const SyntaxNode* n) {
  double sign = 1;
  if (n && n->kind == NODE_UN_OP && n->op == UNOP_NEG) {
    sign = -1;
    n = n->child(0);
  }
  // A float literal keeps its bit pattern in value, so the bits are copied into a float rather
  // than converted as a number.
  if (isLiteral(n, TYPE_FLOAT)) {
    float f;
    const uint32_t bits = uint32_t(n->value);
    memcpy(&f, &bits, 4);
    return sign * f;
  }
  // Whatever is not a float literal is read as an int, and a missing node gives 0. The arguments
  // must therefore be literals, since an expression would not be evaluated.
  return n ? sign * int32_t(n->value) : 0;
}

const char* nodeName(const SyntaxNode* n) { return n && n->name ? n->name : ""; }

const char* stringLiteralText(const SyntaxNode* n) { return n->text() ? n->text() : ""; }

// The name node of a call: the method of a member call, else the function identifier.
const SyntaxNode* callNameNode(const SyntaxNode* call) { return call->child(1) ? call->child(1) : call->child(0); }

// A variable or a vector component of one: the nodes whose binding tells where the value lives.
bool isVariable(const SyntaxNode* n) {
  // Only a component taken directly from a variable counts. A component of a call result or of
  // another access has no binding to load from or store to.
  return n->kind == NODE_VAR || (n->kind == NODE_ACCESS && n->child(0) && n->child(0)->kind == NODE_VAR);
}

// The name a diagnostic gives an assignment target.
const char* targetName(const SyntaxNode* n) {
  if (n->kind == NODE_ACCESS || n->kind == NODE_FN_INVOKE) return nodeName(callNameNode(n));
  return nodeName(n);
}

[[noreturn]] void fatalFrom(const char* source, const char* fmt, int value) {
  eLogf_SetLocation(source, 0);
  // The call must not return, because control running past it into __builtin_unreachable would be
  // undefined.
  eLogf_Error(fmt, value);
  __builtin_unreachable();
}

}  // namespace

// The generator owns this one buffer and reuses it for each routine. A routine's bytes stay intact
// only until the next beginRoutine rewinds the position.
CodeGenerator::CodeGenerator(ScriptCompileContext& ctx) : m_ctx(ctx), m_buffer(new uint8_t[BUF_SZ]) {}

CodeGenerator::~CodeGenerator() { delete[] m_buffer; }

void CodeGenerator::beginRoutine(State* state, int blockKind, const ScriptType* returnType) {
  m_position = 0;
  m_state = state;
  m_script = m_ctx.script.get();
  m_blockKind = blockKind;
  // A missing return type means void, so generateReturn can compare codes without a null check.
  m_returnType = returnType ? returnType : builtin(TYPE_VOID);
}

void CodeGenerator::generateRoutine(const RoutineRecord& routine) {
  // In lenient mode no routine gets code, and a record without a Fnct has nowhere to put any.
  if (scriptLenientMode || !routine.fnct) return;
  Fnct* fnct = routine.fnct.get();
  beginRoutine(routine.state, fnct->blockKind, fnct->returnType);
  generateStatements(routine.tree);
  fnct->setCode(m_buffer, m_position);
}

void CodeGenerator::overrun() { fatalFrom("compile", "converToCode: buffer overrun (BUF_SZ=%i).", BUF_SZ); }

void CodeGenerator::emitCheckedIndex(int value) {
  if (value < 0 || value > MAX_INDEX_OPERAND)
    eFatal("bytecode: index operand %i outside 0..%i (MAX_INDEX_OPERAND).", value, MAX_INDEX_OPERAND);
  // Values below INDEX_LONG_BIT take one byte. Larger ones take two, high byte first, with
  // INDEX_LONG_BIT set in the first byte to mark the long form: 300 (0x12C) becomes 0x01 |
  // INDEX_LONG_BIT, then 0x2C.
  if (value < INDEX_LONG_BIT) return emit(uint8_t(value));
  emit(uint8_t(value >> 8 | INDEX_LONG_BIT));
  emit(uint8_t(value));
}

void CodeGenerator::emitI32(int32_t value) {
  // Room for all four bytes is tested once, so the loop below stores without further tests.
  if (m_position > BUF_SZ - 4) overrun();
  // Full words go low byte first, the opposite of index operands: 0x11223344 is stored as 44 33 22
  // 11.
  const uint32_t u = uint32_t(value);
  // The position moves first: byte stores could otherwise make it be read again after each.
  uint8_t* const out = m_buffer + m_position;
  m_position += 4;
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(u >> 8 * i);
}

void CodeGenerator::emitF32(float value) {
  uint32_t bits;
  memcpy(&bits, &value, 4);
  emitI32(int32_t(bits));
}

void CodeGenerator::emitIndexTwoBytes(int at, int value) {
  // The long form is written even for small values, because two bytes were reserved and the code
  // after them can't move: 5 becomes INDEX_LONG_BIT, 5.
  m_buffer[at] = uint8_t(value >> 8 | INDEX_LONG_BIT);
  m_buffer[at + 1] = uint8_t(value);
}

int CodeGenerator::emitForwardJump(uint8_t opcode) {
  emit(opcode);
  // The answer is the position of the operand, not of the opcode, and patchJump expects exactly
  // that. Each placeholder has to be patched once the target is reached.
  const int placeholder = m_position;
  emit(INDEX_LONG_BIT);
  emit(0);
  return placeholder;
}

void CodeGenerator::patchJump(int placeholder) {
  // The distance counts from the byte after the two operand bytes. With the operand at 11 and 12
  // and the target at 20, it is 20 - (11 + 2) = 7.
  const int distance = m_position - (placeholder + 2);
  if (distance > MAX_JUMP_DISTANCE) fatalFrom("compile", "If/then/else(?) stmt too large. fixed = %i.", distance);
  emitIndexTwoBytes(placeholder, distance);
}

void CodeGenerator::emitBackJump(int loopStart) {
  emit(OP_BK);
  // OP_BK is already out, so adding 2 for the operand gives the position after the whole
  // instruction, from which the jump counts back. For a loop starting at 10 and OP_BK at 30, that
  // is 31 + 2 - 10 = 23, and 33 - 23 is 10 again. The operand always uses the long form, so its
  // size is known before the distance is.
  const int distance = m_position + 2 - loopStart;
  if (distance > MAX_JUMP_DISTANCE) fatalFrom("compile", "If/then/else(?) stmt too large. fixed = %i.", distance);
  emit(uint8_t(distance >> 8 | INDEX_LONG_BIT));
  emit(uint8_t(distance));
}

const ScriptType* CodeGenerator::generateStatements(SyntaxNode* list) {
  for (SyntaxNode* s = list; s; s = s->next) {
    __builtin_prefetch(s->next);
    if (s->kind == NODE_BLOCK) {
      generateStatements(s->child(0));
      continue;
    }
    const ScriptType* type = processTree(s);
    const int cells = type ? type->cells() : 0;
    // An expression used as a statement leaves its value behind, and it is dropped here to keep
    // the stack level between statements. The pops for one, two and more cells must be consecutive
    // opcodes: a three-cell vector uses OP_POP + 2.
    if (cells > 0) emit(uint8_t(OP_POP + cells - 1));
  }
  return builtin(TYPE_VOID);
}

const ScriptType* CodeGenerator::processTree(SyntaxNode* n) {
  prefetchAhead(n);
  const ScriptType* voidType = builtin(TYPE_VOID);
  switch (n->kind) {
    case NODE_NODE:
      return n->type ? n->type : voidType;
    case NODE_LITERAL:
      return generateLiteral(n);
    case NODE_ASSIGN:
      return generateAssign(n);
    case NODE_VAR:
      return generateLoad(n, 0);
    case NODE_ACCESS:
      if (!isVariable(n)) {
        // No instruction picks a component out of a computed vector.
        reportAtNode(n, "component '%s' of a computed value is not supported.", targetName(n));
        return builtin(TYPE_ERROR);
      }
      // For a component access the node's value is the component's cell offset within the
      // variable.
      return generateLoad(n, int(n->value));
    case NODE_BIN_OP:
      return generateBinary(n);
    case NODE_UN_OP:
      return generateUnary(n);
    case NODE_BLOCK:
      return generateStatements(n->child(0));
    case NODE_FN_INVOKE:
      return generateCall(n);
    case NODE_CTOR:
      return generateCtor(n);
    case NODE_RETURN:
      return generateReturn(n);
    case NODE_IF:
      return generateIf(n);
    case NODE_WHILE:
      return generateWhile(n);
    case NODE_LOCAL:
      // A local's declaration emits nothing; loads and stores take its cell from the binding of
      // the variable node.
      return voidType;
    case NODE_CAST: {
      const ScriptType* from = processTree(n->child(0));
      convert(n->child(0), from, n->type, true, "cast");
      // The answer is the cast's type even when convert found nothing to emit, so the surrounding
      // code sees the type that was asked for.
      return n->type ? n->type : builtin(TYPE_ERROR);
    }
    case NODE_SHIFT:
      return generateShift(n);
    case NODE_YIELD:
      emit(OP_YIELD);
      return voidType;
    case NODE_OWNER:
      return generateOwner(n);
    case NODE_SUPER:
      emit(OP_SUPER);
      return voidType;
    case NODE_AFTER:
      return generateAfter(n);
    case NODE_SIGNAL:
      emit(OP_SIGNAL);
      emitIndex(bindingIndex(n->binding));
      return voidType;
    case NODE_NEW: {
      // The class comes from the node itself if it already has a class type, otherwise from its
      // first child. The operand is the class's index in the type table, so a class without an
      // entry there can't be created.
      const ScriptType* type = codeOf(n->type) == TYPE_REF ? n->type : n->child(0) ? n->child(0)->type : nullptr;
      const int index = indexOfScriptType(type);
      if (index < 0) {
        reportAtNode(n, "class of <new> not found.");
        return builtin(TYPE_ERROR);
      }
      emit(OP_NEW);
      emitIndex(index);
      return type;
    }
    case NODE_POSTFIX:
      return generatePostfix(n);
    default:
      break;
  }
  eLogf_SetLocation("compile", 0);
  eLogf_Error("processTree: unknown node kind '%i' [%s].", int(n->kind), syntaxNodeKindName(n->kind));
  return voidType;
}

const ScriptType* CodeGenerator::generateLiteral(SyntaxNode* n) {
  const int code = codeOf(n->type);
  // The null type is recognised by identity before the switch, because its code alone does not
  // tell it from other types.
  if (n->type && n->type == nullScriptType) {
    emit(OP_PUSH_0);
    return n->type;
  }
  switch (code) {
    case TYPE_BOOL:
      // Both bool values have an opcode without an operand, so they take one byte instead of the
      // five of OP_PUSH_I.
      emit(n->value ? OP_PUSH_I1 : OP_PUSH_0);
      break;
    case TYPE_INT:
      emit(OP_PUSH_I);
      emitI32(int32_t(n->value));
      break;
    case TYPE_FLOAT:
      emit(OP_PUSH_F);
      // The node already holds the float's bits, so they go out unchanged as a 32-bit word.
      emitI32(int32_t(n->value));
      break;
    case TYPE_STR:
      emit(OP_PUSH_T);
      // The text lives in the Script's string table, and the code carries only its index.
      emitIndex(m_script->addStringConst(stringLiteralText(n)));
      break;
    default:
      if (code == TYPE_REF) {
        emit(OP_PUSH_0);
        break;
      }
      eFatal("Bad literal type '%s'.", nameOfType(code));
  }
  return n->type;
}

const ScriptType* CodeGenerator::generateLoad(SyntaxNode* n, int elementOffset) {
  const ScriptType* type = n->type ? n->type : builtin(TYPE_ERROR);
  const int cells = type->cells();
  const int index = bindingIndex(n->binding) + elementOffset;
  switch (bindingClass(n->binding)) {
    case VAR_LOCAL:
      if (cells == 0) break;
      // One instruction loads the whole value, and the consecutive opcodes encode its cell count.
      // The operand names the first cell: a one-cell component 2 of a vector at cell 4 is OP_LOAD
      // with 4 + 2 + LOCAL_BIAS. Stores must add the same bias.
      emit(uint8_t(OP_LOAD + cells - 1));
      emitIndex(bindingCell(n->binding) + elementOffset + LOCAL_BIAS);
      break;
    case VAR_FIELD: {
      // The binding holds the field's index, while the instruction needs its cell. The two differ
      // as soon as an earlier field takes more than one cell, so the cell is looked up in the
      // Script's field table.
      const int field = bindingIndex(n->binding);
      if (cells == 0) break;
      if (field >= m_script->fields().count()) eFatal("field index %i out of range.", field);
      emit(uint8_t(OP_GET_FIELD + cells - 1));
      emitIndex(m_script->fields()[field].cell() + elementOffset);
      break;
    }
    case VAR_GADGET:
      emit(OP_GET_GADGET);
      emitIndex(index);
      break;
    case VAR_NODE:
      emit(OP_GET_NODE);
      emitIndex(index);
      break;
    case VAR_SPECIAL:
      emit(OP_GET_SPECIAL);
      emitIndex(index);
      break;
    case VAR_GLOBAL_GADGET:
      emit(OP_GET_GLOBAL_GADGET);
      emitIndex(index);
      break;
    case VAR_GLOBAL_NODE:
      emit(OP_GET_GLOBAL_NODE);
      emitIndex(index);
      break;
    default:
      // Nothing was emitted, so the answer is void and no caller pops a value that is not there.
      return builtin(TYPE_VOID);
  }
  return type;
}

const ScriptType* CodeGenerator::generateAssign(SyntaxNode* n) {
  SyntaxNode* target = n->child(0);
  SyntaxNode* value = n->child(1);
  const ScriptType* targetType = target->type ? target->type : builtin(TYPE_ERROR);
  // The value is generated and converted before the store, which then takes it from the top of the
  // stack. The assignment itself answers void, so it leaves nothing for an enclosing expression.
  const ScriptType* from = processTree(value);
  convert(value, from, targetType, false, "assign");
  const int cells = targetType->cells();
  const int offset = target->kind == NODE_ACCESS ? int(target->value) : 0;
  // A target that is not a variable gets -1 and falls to the default branch, since its binding, if
  // it has one, does not name storage.
  switch (isVariable(target) ? bindingClass(target->binding) : -1) {
    case VAR_LOCAL:
      if (cells == 0) break;
      emit(uint8_t(OP_STORE + cells - 1));
      emitIndex(bindingCell(target->binding) + offset + LOCAL_BIAS);
      break;
    case VAR_FIELD: {
      const int field = bindingIndex(target->binding);
      if (cells == 0) break;
      if (field >= m_script->fields().count()) eFatal("field index %i out of range.", field);
      emit(uint8_t(OP_PUT_FIELD + cells - 1));
      emitIndex(m_script->fields()[field].cell() + offset);
      break;
    }
    default:
      // Only locals and fields take stores; the value would stay on the stack.
      if (codeOf(targetType) != TYPE_ERROR) reportAtNode(target, "can't assign to '%s'.", targetName(target));
      if (cells > 0) emit(uint8_t(OP_POP + cells - 1));
      break;
  }
  return builtin(TYPE_VOID);
}

const ScriptType* CodeGenerator::generateUnary(SyntaxNode* n) {
  const ScriptType* type = processTree(n->child(0));
  const int code = codeOf(type);
  const int op = n->op;
  // Minus and bit inversion answer int even for a byte or short operand, so storing the result
  // back into a byte takes a cast. "!" accepts any integral operand and answers bool.
  if (isIntegral(code)) {
    if (op == UNOP_NEG) {
      emit(OP_INEG);
      return builtin(TYPE_INT);
    }
    if (op == UNOP_NOT) {
      emit(OP_ZNOT);
      return builtin(TYPE_BOOL);
    }
    if (op == UNOP_INV) {
      emit(OP_INOT);
      return builtin(TYPE_INT);
    }
    eLogf_SetLocation("compile", 0);
    eLogf_Error("unsupported int unOp '%i' [%s].", op, unarySign(op));
  }
  if (code == TYPE_FLOAT) {
    if (op == UNOP_NEG) {
      emit(OP_FNEG);
      return type;
    }
    eLogf_SetLocation("compile", 0);
    eLogf_Error("unsupported float unOp '%i' [%s].", op, unarySign(op));
  }
  // An operand of the error type is passed over in silence, so that one mistake does not produce a
  // second message.
  if (code != TYPE_ERROR) reportAtNode(n, "bad type for unOp: %s %s.", unarySign(op), describeScriptType(type).c_str());
  return builtin(TYPE_ERROR);
}

const ScriptType* CodeGenerator::generatePostfix(SyntaxNode* n) {
  SyntaxNode* target = n->child(0);
  const ScriptType* type = target->type ? target->type : builtin(TYPE_ERROR);
  const int code = codeOf(type);
  if (code == TYPE_ERROR) return builtin(TYPE_VOID);
  if (type->cells() != 1) {
    reportAtNode(n, "vector types not supported for postfix operations");
    return builtin(TYPE_VOID);
  }
  // The storage is tested before any code goes out, since the sequence below both loads from and
  // stores to the same place.
  const int storage = isVariable(target) ? bindingClass(target->binding) : -1;
  if (storage != VAR_LOCAL && storage != VAR_FIELD) {
    reportAtNode(target, "can't assign to '%s'.", targetName(target));
    return builtin(TYPE_VOID);
  }
  const bool increment = n->op == POSTFIX_INC;
  // The sequence is load, push 1, add or subtract, store. No copy of the old value is kept and the
  // answer is void, so "x++" works as a statement but not as an operand.
  generateLoad(target, target->kind == NODE_ACCESS ? int(target->value) : 0);
  emit(OP_PUSH_I1);
  if (code == TYPE_FLOAT) {
    // The step is pushed as the int 1 and has to become a float before the float instruction takes
    // it.
    emit(OP_I2F);
    emit(increment ? OP_FADD : OP_FSUB);
  } else {
    emit(increment ? OP_IADD : OP_ISUB);
    // The sum is computed as an int, so it is narrowed before the store: a byte holding 127 gives
    // 128, which is outside the byte range of -128 to 127.
    if (code == TYPE_SHORT) emit(OP_I2S);
    if (code == TYPE_BYTE) emit(OP_I2B);
  }
  const int offset = target->kind == NODE_ACCESS ? int(target->value) : 0;
  if (storage == VAR_LOCAL) {
    emit(OP_STORE);
    emitIndex(bindingCell(target->binding) + offset + LOCAL_BIAS);
  } else {
    const int field = bindingIndex(target->binding);
    if (field >= m_script->fields().count()) eFatal("field index %i out of range.", field);
    emit(OP_PUT_FIELD);
    emitIndex(m_script->fields()[field].cell() + offset);
  }
  return builtin(TYPE_VOID);
}

const ScriptType* CodeGenerator::generateBinary(SyntaxNode* n) {
  SyntaxNode* left = n->child(0);
  SyntaxNode* right = n->child(1);
  const int op = n->op;
  // An opcode already chosen for the node, within this range, is emitted as it stands. Its
  // operands are pushed left to right without conversion, so their types must already fit the
  // instruction.
  if (n->value >= OP_MUL_Q3 && n->value <= OP_DOT_33) {
    processTree(left);
    processTree(right);
    emit(uint8_t(n->value));
    return n->type;
  }
  const ScriptType* lt = left->type ? left->type : builtin(TYPE_ERROR);
  const ScriptType* rt = right->type ? right->type : builtin(TYPE_ERROR);
  const ScriptType* operandType;
  if (op == BINOP_AND_AND || op == BINOP_OR_OR)
    operandType = builtin(TYPE_BOOL);
  else if (isShift(op))
    operandType = builtin(TYPE_INT);
  else if ((op == BINOP_EQ || op == BINOP_NE) && isReference(codeOf(lt)) && isReference(codeOf(rt))) {
    // Null takes the type of the other side, which convert accepts for any reference.
    if (lt == nullScriptType)
      operandType = rt;
    else if (rt == nullScriptType)
      operandType = lt;
    else {
      // derivesFrom reads the class records, so both must be complete before they are compared.
      if (codeOf(lt) == TYPE_REF && !lt->isComplete()) completeScriptType(const_cast<ScriptType*>(lt));
      if (codeOf(rt) == TYPE_REF && !rt->isComplete()) completeScriptType(const_cast<ScriptType*>(rt));
      // The comparison runs in the base type of the two. If neither derives from the other, the
      // left type is taken and converting the right operand reports the mismatch.
      operandType = derivesFrom(lt, rt) ? rt : lt;
    }
  } else
    operandType = codeOf(lt) >= codeOf(rt) ? lt : rt;
  // Otherwise the larger type code wins, so the codes double as the widening order: byte with int
  // works as int, while two bytes stay a byte. A new type code must be placed with this in mind.
  const int code = codeOf(operandType);

  // The checks accept integer operands of "&&" and "||": the branches test them as truth values.
  const bool logical = op == BINOP_AND_AND || op == BINOP_OR_OR;
  // The left operand is converted before the right one is generated, because conversion
  // instructions work on the top of the stack and the right value would cover it.
  processTree(left);
  if (!(logical && isIntegral(codeOf(lt)))) convert(left, lt, operandType, false, "binOp-arg1");
  int shortCut = -1;
  if (logical) {
    // The branch consumes the copy and the original stays as the result when the left side
    // decides. For "a && b" with a false, OP_BF jumps to the end with a on the stack; with a true,
    // OP_POP drops a and b becomes the result.
    emit(OP_DUP);
    shortCut = emitForwardJump(op == BINOP_AND_AND ? OP_BF : OP_BT);
    emit(OP_POP);
  }
  processTree(right);
  if (!(logical && isIntegral(codeOf(rt)))) convert(right, rt, operandType, false, "binOp-arg2");

  const ScriptType* result = isComparison(op) || shortCut >= 0 ? builtin(TYPE_BOOL) : operandType;
  // Code for the operands is already out at this point, but the error type stops further messages
  // about this expression.
  if (code == TYPE_ERROR || codeOf(lt) == TYPE_ERROR || codeOf(rt) == TYPE_ERROR) return builtin(TYPE_ERROR);
  if (shortCut >= 0) {
    // The end of the right operand is the jump target; both paths arrive there with exactly one
    // value on the stack.
    patchJump(shortCut);
    return result;
  }
  if (op < 0 || op >= BINARY_OP_COUNT) {
    eLogf_SetLocation("compile", 0);
    eLogf_Error("unsupported int/short/byte binOp '%i'.", op);
  }
  const BinaryOpcodes& column = binaryOpcodes[op];
  // References are compared as plain integers. Bool is left out on purpose of the range, so "+" on
  // two bools ends in the bool column and is reported.
  if ((code >= TYPE_BYTE && code <= TYPE_INT) || isReference(code)) {
    if (column.integer == OP_BAD) {
      eLogf_SetLocation("compile", 0);
      eLogf_Error("unsupported int/short/byte binOp '%i'.", op);
    }
    emit(column.integer);
    return result;
  }
  if (code == TYPE_FLOAT) {
    if (column.real == OP_BAD) {
      eLogf_SetLocation("compile", 0);
      eLogf_Error("unsupported float binOp '%i'.", op);
    }
    emit(column.real);
    return result;
  }
  if (code == TYPE_BOOL) {
    if (column.boolean == OP_BAD) {
      reportAtNode(n, "unsupported bool binOp '%s'.", binarySign(op));
      return builtin(TYPE_ERROR);
    }
    emit(column.boolean);
    return result;
  }
  reportAtNode(n, "bad type for binOp: '%s' %s '%s'.", describeScriptType(lt).c_str(), binarySign(op),
               describeScriptType(rt).c_str());
  return builtin(TYPE_ERROR);
}

void CodeGenerator::convertValue(SyntaxNode* at, const ScriptType* from, const ScriptType* to, bool cast,
                                 const char* context) {
  int f = codeOf(from);
  const int t = codeOf(to);
  // An error type on either side has no meaningful conversion, so nothing is emitted or reported.
  if (f == TYPE_ERROR || t == TYPE_ERROR) return;
  // Equal codes mean equal types except for TYPE_REF, which different classes share.
  if (from == to || (f == t && f != TYPE_REF)) return;
  if (sameFamily(f, t, cast)) return;
  switch (t) {
    case TYPE_FLOAT:
      if (isIntegral(f)) return emit(OP_I2F);
      break;
    case TYPE_INT:
    case TYPE_SHORT:
    case TYPE_BYTE:
      // A float becomes an integer only through a cast. Continuing with f as TYPE_INT lets the
      // narrowing below follow: a float cast to byte emits OP_F2I and then OP_I2B.
      if (cast && f == TYPE_FLOAT) {
        emit(OP_F2I);
        f = TYPE_INT;
      }
      if (t == TYPE_INT && isIntegral(f)) return;
      if (t == TYPE_SHORT) {
        if (f == TYPE_BOOL || f == TYPE_BYTE || f == TYPE_SHORT) return;
        // An int literal that fits is accepted without a cast or code: a short takes 100 but not
        // 40000. This looks at the node, so the caller must pass the one that produced the value.
        if (f == TYPE_INT && intLiteralWithin(at, INT16_MIN, INT16_MAX)) return;
        if (f == TYPE_INT && cast) return emit(OP_I2S);
      }
      if (t == TYPE_BYTE) {
        if (f == TYPE_BOOL || f == TYPE_BYTE) return;
        if (f == TYPE_INT && intLiteralWithin(at, INT8_MIN, INT8_MAX)) return;
        // Unlike a short target, a byte also has to narrow a short, and both sources need the
        // cast.
        if ((f == TYPE_INT || f == TYPE_SHORT) && cast) return emit(OP_I2B);
      }
      break;
    // Bool has no case, so nothing but a bool converts to it: an "if" on an int is reported. Only
    // the operands of "&&" and "||" skip this conversion, in generateBinary.
    default:
      break;
  }
  if (isReference(t) && isReference(f)) {
    if (f == TYPE_REF && !from->isComplete()) completeScriptType(const_cast<ScriptType*>(from));
    if (t == TYPE_REF && !to->isComplete()) completeScriptType(const_cast<ScriptType*>(to));
    // Null and any class that derives from the target need no code, since the reference itself
    // does not change.
    if (from == nullScriptType || derivesFrom(from, to)) return;
    // Going from a base to a derived class needs an explicit cast and an instruction naming the
    // target class. Unrelated classes, and targets missing from the type table, fall through to
    // the report.
    if (cast && derivesFrom(to, from)) {
      const int index = indexOfScriptType(referenceType(to));
      if (index >= 0) {
        emit(OP_CAST);
        emitIndex(index);
        return;
      }
    }
  }
  reportAtNode(at, "can't %s from '%s' to '%s' (%s).", cast ? "cast" : "[auto]convert",
               describeScriptType(from).c_str(), describeScriptType(to).c_str(), context);
}

const ScriptType* CodeGenerator::generateIf(SyntaxNode* n) {
  const ScriptType* cond = processTree(n->child(0));
  convert(n->child(0), cond, builtin(TYPE_BOOL), false, "if/cond");
  const int elseJump = emitForwardJump(OP_BF);
  generateStatements(n->child(1));
  if (n->child(2)) {
    const int endJump = emitForwardJump(OP_B);
    // The else jump is patched after OP_B has been emitted, so a false condition lands past it, on
    // the first instruction of the else part.
    patchJump(elseJump);
    generateStatements(n->child(2));
    patchJump(endJump);
  } else {
    patchJump(elseJump);
  }
  return builtin(TYPE_VOID);
}

const ScriptType* CodeGenerator::generateWhile(SyntaxNode* n) {
  // The start is taken before the condition, so each pass evaluates it again.
  const int loopStart = m_position;
  // A loop without a condition gets no exit jump, and -1 keeps the patch at the end from running.
  int exitJump = -1;
  if (n->child(0)) {
    const ScriptType* cond = processTree(n->child(0));
    convert(n->child(0), cond, builtin(TYPE_BOOL), false, "for-while/cond");
    exitJump = emitForwardJump(OP_BF);
  }
  generateStatements(n->child(1));
  emitBackJump(loopStart);
  // Patched after the back jump, so that a false condition lands behind the loop instead of on
  // OP_BK.
  if (exitJump >= 0) patchJump(exitJump);
  return builtin(TYPE_VOID);
}

const ScriptType* CodeGenerator::generateReturn(SyntaxNode* n) {
  SyntaxNode* value = n->child(0);
  if (codeOf(m_returnType) != TYPE_VOID) {
    if (!value)
      reportAtNode(n, "return value expected.");
    else
      convert(value, processTree(value), m_returnType, false, "return value");
  } else if (value) {
    reportAtNode(n, "unexpected return value in void function.");
  }
  emit(OP_RETURN);
  return builtin(TYPE_VOID);
}

const ScriptType* CodeGenerator::generateOwner(SyntaxNode* n) {
  // The keyword needs an update block in a nested state. At the root the current state is the
  // Script itself, which the second test catches.
  if (m_blockKind != Fnct::BLOCK_UPDATE)
    reportAtNode(n, "<owner> keyword outside <update> block not allowed.");
  else if (!m_state || m_state == m_script)
    reportAtNode(n, "<owner> in root update is not allowed.");
  emit(OP_OWNER);
  return builtin(TYPE_VOID);
}

const ScriptType* CodeGenerator::generateAfter(SyntaxNode* n) {
  const ScriptType* delay = processTree(n->child(0));
  convert(n->child(0), delay, builtin(TYPE_FLOAT), false, "after/time");
  // The delay stays on the stack for OP_AFTER. The jump operand spans the body including its
  // OP_END, so the code after the statement can go on without running the body.
  const int body = emitForwardJump(OP_AFTER);
  generateStatements(n->child(1));
  emit(OP_END);
  patchJump(body);
  return builtin(TYPE_VOID);
}

const ScriptType* CodeGenerator::generateShift(SyntaxNode* n) {
  SyntaxNode* args = n->child(1);
  const int count = listLength(args);
  if (count > 3) eFatal("shift takes at most 3 blend arguments, got %i.", count);
  // Blend arguments are written into the code as bytes rather than pushed, and the opcode tells
  // how many follow: two arguments give OP_SHIFT0 + 2.
  emit(uint8_t(OP_SHIFT0 + count));
  emitIndex(int(n->value));
  if (!args) return builtin(TYPE_VOID);
  // Fractions are cut toward zero, so -3.7 becomes -3.
  const double first = std::trunc(numericLiteral(args));
  if (first >= -MAX_SHORT_BLEND && first <= MAX_SHORT_BLEND) {
    emit(uint8_t(int8_t(first)));
  } else {
    // A blend outside the short range is clamped to 16 bits and written low byte first behind the
    // BLEND_ESCAPE marker: 40000 becomes 32767, bytes FF 7F. The marker must therefore differ from
    // each byte a short blend can produce.
    const double clamped = first < INT16_MIN ? INT16_MIN : first > INT16_MAX ? INT16_MAX : first;
    const uint16_t word = uint16_t(int16_t(clamped));
    emit(uint8_t(BLEND_ESCAPE));
    emit(uint8_t(word));
    emit(uint8_t(word >> 8));
  }
  for (SyntaxNode* a = args->next; a; a = a->next) {
    const double ease = numericLiteral(a);
    // Written as a negated range test so that a NaN is refused too. The 0 emitted after the report
    // keeps the number of bytes in step with the opcode.
    if (!(ease >= 0 && ease <= MAX_BLEND_EASE)) {
      reportAtNode(a, "blend ease arg out of range [0..50].");
      emit(0);
      continue;
    }
    emit(uint8_t(ease));
  }
  return builtin(TYPE_VOID);
}

const ScriptType* CodeGenerator::generateCtor(SyntaxNode* n) {
  const ScriptType* type = n->type ? n->type : builtin(TYPE_ERROR);
  const ScriptType* argType = type->cells() > 1 ? builtin(TYPE_FLOAT) : type;
  // There is no construct instruction: the converted arguments, left on the stack in order, are
  // the value. A vector takes float components, so each int argument gets an OP_I2F; a one-cell
  // type converts its argument to itself.
  for (SyntaxNode* a = n->child(0); a; a = a->next) convert(a, processTree(a), argType, false, "ctor/arg");
  return type;
}

const ScriptType* CodeGenerator::generateCall(SyntaxNode* n) {
  const int index = bindingIndex(n->binding);
  SyntaxNode* args = n->child(2);
  const char* name = nodeName(callNameNode(n));
  switch (bindingClass(n->binding)) {
    case CALL_FUNCTION: {
      const Fnct* f = static_cast<const Fnct*>(n->boundObject());
      if (!f) eFatal("call of '%s' is not bound to a function.", name);
      // The receiver goes below the arguments: the object of a member call, or the current object
      // when the call names none.
      if (n->child(1))
        processTree(n->child(0));
      else
        emit(OP_GET_OBJ);
      const int given = listLength(args);
      if (given != f->params.count()) {
        reportAtNode(n, "'%s' does not take %i parameters.", name, given);
        // Answering the declared type even after a wrong argument count lets the enclosing
        // expression be checked as usual.
        return f->returnType ? f->returnType : builtin(TYPE_VOID);
      }
      // The instruction needs the stack size of the arguments, not their number: a three-cell
      // vector and an int make 4.
      int cells = 0;
      int i = 0;
      for (SyntaxNode* a = args; a; a = a->next, ++i) {
        convert(a, processTree(a), f->params[i], false, "invoke");
        cells += f->params[i] ? f->params[i]->cells() : 0;
      }
      emit(OP_FN_INVOKE);
      emitIndex(index);
      emitIndex(cells);
      emit(uint8_t(f->returnCode()));
      return f->returnType ? f->returnType : builtin(TYPE_VOID);
    }
    case CALL_BUILTIN: {
      // Built-ins 0 and 1 are the print calls, with 1 adding the newline. They accept any number
      // of arguments of mixed types, so they bypass the single-argument path below.
      if (index == 0 || index == 1) return generatePrint(n, index == 1);
      if (index >= BUILTIN_FUNCTION_COUNT) eFatal("built-in index %i out of range.", index);
      const BuiltinFunction& b = builtinFunctions[index];
      if (args && b.argumentType != TYPE_VOID)
        convert(args, processTree(args), signatureType(b.argumentType), false, "invoke");
      emit(OP_INVOKE);
      emitIndex(index);
      return signatureType(b.returnType);
    }
    case CALL_NATIVE: {
      if (index >= nativeSymbolTable.count()) eFatal("native symbol index %i out of range.", index);
      const NativeSymbol& sym = nativeSymbolTable[index];
      const int expected = nativeArgCount(sym);
      const int given = listLength(args);
      if (given != expected) {
        reportAtNode(n, "Function '%s' requires %i parameter(s), %i provided.", name, expected, given);
        return signatureType(sym.returnType());
      }
      // Without the flag bit and the lowest digit, the signature holds one parameter type per
      // digit, the first parameter lowest. If 3 + 5 * SIGNATURE_DIGITS remains, the first argument
      // has type code 3 and the second 5.
      uint32_t digits = (sym.signature & ~STACK_PROC_BIT) / SIGNATURE_DIGITS;
      for (SyntaxNode* a = args; a; a = a->next, digits /= SIGNATURE_DIGITS)
        convert(a, processTree(a), signatureType(int(digits % SIGNATURE_DIGITS)), false, "invokeMemberFnct");
      // The receiver comes after the arguments and ends on top of the stack, the reverse of a
      // script function call.
      processTree(n->child(0));
      emit(sym.isStackProc() ? OP_INVOKE_STACK_MEMBER : OP_INVOKE_SIMPLE_MEMBER);
      emitIndex(index);
      return signatureType(sym.returnType());
    }
    case CALL_CONVERSION:
      // A type name used as a call acts like a cast, so narrowing is allowed here as it is for
      // NODE_CAST.
      if (args) convert(args, processTree(args), n->type, true, "cast");
      return n->type ? n->type : builtin(TYPE_ERROR);
    case CALL_MESSAGE:
      return generateMessage(n);
    default:
      break;
  }
  eFatal("call of '%s' has no binding (%i).", name, int(n->binding));
  return builtin(TYPE_ERROR);
}

const ScriptType* CodeGenerator::generatePrint(SyntaxNode* n, bool newline) {
  for (SyntaxNode* a = n->child(2); a; a = a->next) {
    // The opcode is chosen from the static type before the argument is generated, so an
    // unsupported argument is skipped with neither its value nor a print instruction emitted, and
    // the stack stays level.
    const int code = codeOf(a->type);
    uint8_t op;
    if (code == TYPE_ERROR || (code >= TYPE_BYTE && code <= TYPE_INT))
      op = OP_PRINT_I;
    else if (isReference(code))
      op = OP_PRINT_R;
    else {
      switch (code) {
        case TYPE_BOOL:
          op = OP_PRINT_Z;
          break;
        case TYPE_FLOAT:
          op = OP_PRINT_F;
          break;
        case TYPE_STR:
          op = OP_PRINT_T;
          break;
        case TYPE_VEC2F:
          op = OP_PRINT_V2;
          break;
        case TYPE_VEC3F:
          op = OP_PRINT_V3;
          break;
        case TYPE_VEC4F:
          op = OP_PRINT_V4;
          break;
        case TYPE_PT2F:
          op = OP_PRINT_P2;
          break;
        case TYPE_PT3F:
          op = OP_PRINT_P3;
          break;
        case TYPE_PLANEF:
          op = OP_PRINT_PL;
          break;
        case TYPE_LINEF:
          op = OP_PRINT_LN;
          break;
        case TYPE_QUATF:
          op = OP_PRINT_Q;
          break;
        default:
          reportAtNode(a, "'%s' is not supported for -print-.", describeScriptType(a->type).c_str());
          continue;
      }
    }
    processTree(a);
    emit(op);
  }
  if (newline) emit(OP_PRINT_NL);
  return builtin(TYPE_VOID);
}

const ScriptType* CodeGenerator::generateMessage(SyntaxNode* n) {
  const int opcode = bindingOpcode(n->binding);
  const ScriptType* result = n->type ? n->type : builtin(TYPE_VOID);
  if (opcode == OP_MDL_SHOW || opcode == OP_MDL_HIDE) {
    const int entry = bindingIndex(n->binding);
    // The entry is written as one raw byte, not as an index operand, so it can't exceed 0xFF. No
    // receiver or argument is pushed for these two.
    if (entry > 0xFF) eFatal("model node entry %i out of range.", entry);
    emit(uint8_t(opcode));
    emit(uint8_t(entry));
    return builtin(TYPE_VOID);
  }
  if (opcode != OP_STATUS && opcode != OP_SEND) eFatal("unknown message operation %i.", opcode);
  const ClassFeature* feature = static_cast<const ClassFeature*>(n->boundObject());
  const eTypeInfo* param = feature ? feature->paramClass : nullptr;
  SyntaxNode* args = n->child(2);
  const char* message = nodeName(callNameNode(n));
  int kind = PARAM_NONE;
  const ScriptType* paramType = nullptr;
  if (!param) {
    kind = PARAM_NONE;
  } else if (param == signatureParameterClass("float")) {
    kind = PARAM_FLOAT;
    paramType = builtin(TYPE_FLOAT);
  } else if (param == signatureParameterClass("float, float")) {
    // Pairs and triples leave paramType unset here; it becomes float just before the arguments are
    // generated.
    kind = PARAM_FLOAT2;
  } else if (param == signatureParameterClass("float, float, float")) {
    kind = PARAM_FLOAT3;
  } else if (param == signatureParameterClass("str")) {
    kind = PARAM_STR;
    paramType = builtin(TYPE_STR);
  } else if (param->isKindOf(Gadget::staticTypeInfo())) {
    kind = PARAM_REF;
    paramType = builtin(TYPE_GADGET);
  } else if (param->isKindOf(eNode::staticTypeInfo())) {
    kind = PARAM_REF;
    paramType = builtin(TYPE_NODE);
  } else {
    reportAtNode(n, "message '%s' takes an unsupported parameter class '%s'.", message, param->name);
    return builtin(TYPE_ERROR);
  }
  // The receiver is pushed first and lies below the arguments, as in a script function call.
  processTree(n->child(0));
  // Every component of a float pair or triple is converted: an integer argument would reach the receiver as
  // the bits of a float.
  if (kind == PARAM_FLOAT2 || kind == PARAM_FLOAT3) paramType = builtin(TYPE_FLOAT);
  for (SyntaxNode* a = args; a; a = a->next) {
    const ScriptType* t = processTree(a);
    if (paramType) convert(a, t, paramType, false, "invoke");
  }
  // The parameter kind is added to the base opcode, so the variants of OP_STATUS and OP_SEND must
  // follow each base in the order of the PARAM_ values. The message travels by name, as an index
  // into the Script's string table.
  emit(uint8_t(opcode + kind));
  emitIndex(m_script->addStringConst(message));
  return result;
}

void generateCode(ScriptCompileContext& ctx, SyntaxNode* /*tree*/) {
  Script* script = ctx.script.get();
  // These marks are gone from the Script's fields, states and properties before the first routine
  // is generated, so whatever depends on them has to run before generateCode.
  for (Script::Field& f : script->fields()) f.modifiersAndState &= ~Script::FIELD_INITIALIZED;
  for (int i = 0; i < script->stateCount(); ++i) {
    State* s = script->stateAt(i);
    s->setFlags(uint16_t(s->flags() & ~State::FLAG_NEW));
    for (eRefPtr<Property>& p : s->properties()) p->setAssignedHere(false);
  }
  script->setFlags(uint16_t(script->flags() & ~State::FLAG_NEW));
  {
    // One generator serves all routines, and the enclosing block frees its buffer before the stage
    // summary.
    CodeGenerator generator(ctx);
    for (const RoutineRecord& r : ctx.functions) {
      generator.generateRoutine(r);
      // The flag is cleared for each record with a Fnct, including in lenient mode, where
      // generateRoutine returns early.
      if (r.fnct) r.fnct->flags = uint16_t(r.fnct->flags & ~Fnct::FLAG_NO_CODE);
    }
  }
  stageSummary("code generator", compiledFileName());
}
