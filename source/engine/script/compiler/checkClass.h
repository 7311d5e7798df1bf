#pragma once
// The expression pass: lays out frames, resolves and types every expression and binds calls and variables.
#include <cstdint>

class ScriptCompileContext;
struct SyntaxNode;

// Binding word: the storage class in bits 24..27 and the index in the low 16 bits.
enum BindingClass : int32_t {
  BIND_FIELD = 1,          // variable: field index; call: script function slot
  BIND_GADGET = 2,         // variable: gadget slot; call: built-in index
  BIND_NODE = 3,           // variable: node index; call: native symbol index
  BIND_DT = 4,             // variable: the step time; call: a cast
  BIND_GLOBAL_GADGET = 5,  // variable: global gadget; call: operation code in bits 16..23
  BIND_GLOBAL_NODE = 6,
  BIND_MODEL_NODE = 7,
  // The same classes as read for calls.
  BIND_FUNCTION = 1,
  BIND_BUILTIN = 2,
  BIND_NATIVE = 3,
  BIND_CAST = 4,
  BIND_OPERATION = 5,
};

constexpr int32_t makeBinding(int storageClass, int index, int operation = 0) {
  return int32_t(uint32_t(storageClass) << 24 | uint32_t(operation & 0xFF) << 16 | uint32_t(index & 0xFFFF));
}
constexpr int BINDING_OP_MDL_SHOW = 67;
constexpr int BINDING_OP_MDL_HIDE = 68;
constexpr int BINDING_OP_STATUS = 120;
constexpr int BINDING_OP_SEND = 128;

// Parameters of a function take at most this many cells.
constexpr int MAX_PARAM_CELLS = 16;

// Vector operator rows; a bin_op typed by one keeps its opcode in the node's value (0: none).
struct VectorOperator {
  int left;
  int op;
  int right;
  int result;
  int opcode;
};
const VectorOperator* findVectorOperator(int left, int op, int right);

void checkClass(SyntaxNode* actor, ScriptCompileContext& ctx);
