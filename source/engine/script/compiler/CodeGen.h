#pragma once
// The code generator: turns the checked tree of every routine into bytecode and stores it in its Fnct.
#include <cstdint>

#include "engine/script/compiler/ScriptCompileContext.h"

class Script;
class State;
struct ScriptType;
struct SyntaxNode;

// The code buffer, reused for every routine.
constexpr int BUF_SZ = 16384;
// Forward jumps and "after" bodies are patched in the two-byte index form.
constexpr int MAX_JUMP_DISTANCE = 0x7FFF;
// The first blend argument of a shift fits one signed byte within this bound, else it takes the long form.
constexpr int MAX_SHORT_BLEND = 127;
// Further blend arguments (ease in and out).
constexpr int MAX_BLEND_EASE = 50;

// Binding storage classes of variables, bits 24 to 27 of the binding word.
enum VarBinding : int32_t {
  VAR_LOCAL = 0,
  VAR_FIELD = 1,
  VAR_GADGET = 2,
  VAR_NODE = 3,
  VAR_SPECIAL = 4,
  VAR_GLOBAL_GADGET = 5,
  VAR_GLOBAL_NODE = 6,
  VAR_MODEL_NODE = 7,
};
// Binding storage classes of calls.
enum CallBinding : int32_t {
  CALL_FUNCTION = 1,
  CALL_BUILTIN = 2,
  CALL_NATIVE = 3,
  CALL_CONVERSION = 4,
  CALL_MESSAGE = 5,
};
inline int bindingClass(int32_t binding) { return binding < 0 ? 0 : binding >> 24 & 0xF; }
inline int bindingIndex(int32_t binding) { return binding & 0xFFFF; }
// A local's or parameter's frame cell: the low 16 bits as a signed number.
inline int bindingCell(int32_t binding) { return int16_t(binding & 0xFFFF); }
// The opcode base of a message or model operation, bits 16 to 23.
inline int bindingOpcode(int32_t binding) { return binding >> 16 & 0xFF; }

class CodeGenerator {
 public:
  explicit CodeGenerator(ScriptCompileContext& ctx);
  CodeGenerator(const CodeGenerator&) = delete;
  CodeGenerator& operator=(const CodeGenerator&) = delete;
  ~CodeGenerator();

  // Generates the routine's tree and hands the code to its Fnct; nothing in lenient mode.
  void generateRoutine(const RoutineRecord& routine);
  // Empties the buffer and sets the routine's context.
  void beginRoutine(State* state, int blockKind, const ScriptType* returnType);
  // Generates one expression or statement; answers its type (void for statements).
  const ScriptType* processTree(SyntaxNode* node);
  // Generates a statement list, dropping the values of expression statements.
  const ScriptType* generateStatements(SyntaxNode* list);
  // Emits the code that converts a value of type from to type to; cast selects the explicit conversions.
  void convert(SyntaxNode* at, const ScriptType* from, const ScriptType* to, bool cast, const char* context) {
    if (from != to) convertValue(at, from, to, cast, context);
  }

  // The single emitter; fatal once the buffer is full.
  void emit(uint8_t byte) {
    if (m_position >= BUF_SZ) overrun();
    m_buffer[m_position++] = byte;
  }
  void emitIndex(int value) {
    if (value >= 0 && value < INDEX_LONG_BIT) return emit(uint8_t(value));
    emitCheckedIndex(value);
  }
  // Little-endian.
  void emitI32(int32_t value);
  void emitF32(float value);
  // The opcode and a two-byte placeholder; answers the placeholder's position.
  int emitForwardJump(uint8_t opcode);
  // Writes the distance from the end of the placeholder to the current position.
  void patchJump(int placeholder);
  // A backward jump to the loop start, in the two-byte form.
  void emitBackJump(int loopStart);

  const uint8_t* code() const { return m_buffer; }
  int position() const { return m_position; }

 private:
  const ScriptType* generateLiteral(SyntaxNode* node);
  const ScriptType* generateLoad(SyntaxNode* node, int elementOffset);
  const ScriptType* generateAssign(SyntaxNode* node);
  const ScriptType* generateUnary(SyntaxNode* node);
  const ScriptType* generatePostfix(SyntaxNode* node);
  const ScriptType* generateBinary(SyntaxNode* node);
  const ScriptType* generateIf(SyntaxNode* node);
  const ScriptType* generateWhile(SyntaxNode* node);
  const ScriptType* generateReturn(SyntaxNode* node);
  const ScriptType* generateOwner(SyntaxNode* node);
  const ScriptType* generateAfter(SyntaxNode* node);
  const ScriptType* generateShift(SyntaxNode* node);
  const ScriptType* generateCtor(SyntaxNode* node);
  const ScriptType* generateCall(SyntaxNode* node);
  const ScriptType* generatePrint(SyntaxNode* node, bool newline);
  const ScriptType* generateMessage(SyntaxNode* node);
  void emitIndexTwoBytes(int at, int value);
  void emitCheckedIndex(int value);
  void convertValue(SyntaxNode* at, const ScriptType* from, const ScriptType* to, bool cast, const char* context);
  [[noreturn]] static void overrun();

  ScriptCompileContext& m_ctx;
  uint8_t* m_buffer;
  int m_position = 0;
  State* m_state = nullptr;
  Script* m_script = nullptr;
  const ScriptType* m_returnType = nullptr;
  int m_blockKind = 0;
};

// Generates every routine the checks recorded, then runs the "code generator" phase check.
void generateCode(ScriptCompileContext& ctx, SyntaxNode* tree);
