#pragma once
// The script bytecode: one-byte opcodes with packed inline operands, their readers and a writer.
#include <cstdint>
#include <cstring>

#include "core/lang/Array.h"

enum Opcode : uint8_t {
  OP_BAD = 0,
  OP_NOP = 1,
  OP_END = 2,
  OP_SHIFT0 = 3,
  OP_SHIFT1 = 4,
  OP_SHIFT2 = 5,
  OP_SHIFT3 = 6,
  OP_I2F = 7,
  OP_I2S = 8,
  OP_I2B = 9,
  OP_F2I = 10,
  OP_INVOKE = 11,
  OP_FN_INVOKE = 12,
  OP_INVOKE_SIMPLE_MEMBER = 13,
  OP_INVOKE_STACK_MEMBER = 14,
  OP_DUP = 15,
  OP_POP = 16,  // OP_POP + n - 1 drops n cells, n = 1..4
  OP_PUSH_F = 20,
  OP_PUSH_I = 21,
  OP_PUSH_0 = 22,
  OP_PUSH_I1 = 23,
  OP_PUSH_T = 24,
  OP_RETURN = 25,
  OP_LOAD = 26,       // + n - 1 for n cells
  OP_STORE = 30,      // + n - 1
  OP_GET_FIELD = 34,  // + n - 1
  OP_PUT_FIELD = 38,  // + n - 1
  OP_YIELD = 42,
  OP_OWNER = 43,
  OP_SUPER = 44,
  OP_AFTER = 45,
  OP_GET_GADGET = 46,
  OP_GET_GLOBAL_GADGET = 47,
  OP_GET_NODE = 48,
  OP_GET_GLOBAL_NODE = 49,
  OP_GET_SPECIAL = 50,
  OP_GET_OBJ = 51,
  OP_PRINT_I = 52,
  OP_PRINT_T = 53,
  OP_PRINT_F = 54,
  OP_PRINT_Z = 55,
  OP_PRINT_V2 = 56,
  OP_PRINT_V3 = 57,
  OP_PRINT_V4 = 58,
  OP_PRINT_P2 = 59,
  OP_PRINT_P3 = 60,
  OP_PRINT_PL = 61,
  OP_PRINT_LN = 62,
  OP_PRINT_Q = 63,
  OP_PRINT_R = 64,
  OP_PRINT_NL = 65,
  OP_SIGNAL = 66,
  OP_MDL_SHOW = 67,
  OP_MDL_HIDE = 68,
  OP_BF = 69,
  OP_BT = 70,
  OP_B = 71,
  OP_BK = 72,
  OP_FDIV = 73,
  OP_FMUL = 74,
  OP_FREM = 75,
  OP_FADD = 76,
  OP_FSUB = 77,
  OP_FNEG = 78,
  OP_IDIV = 79,
  OP_IMUL = 80,
  OP_IREM = 81,
  OP_IADD = 82,
  OP_ISUB = 83,
  OP_IAND = 84,
  OP_IOR = 85,
  OP_IXOR = 86,
  OP_ISHR = 87,
  OP_ISAR = 88,
  OP_ISAL = 89,
  OP_INEG = 90,
  OP_INOT = 91,
  OP_ZNOT = 92,
  OP_FLT = 93,
  OP_FLE = 94,
  OP_FGT = 95,
  OP_FGE = 96,
  OP_FNE = 97,
  OP_FEQ = 98,
  OP_ILT = 99,
  OP_ILE = 100,
  OP_IGT = 101,
  OP_IGE = 102,
  OP_INE = 103,
  OP_IEQ = 104,
  OP_MUL_Q3 = 105,
  OP_ADD_33 = 106,
  OP_SUB_33 = 107,
  OP_MUL_3F = 108,
  OP_MUL_F3 = 109,
  OP_DOT_33 = 110,
  OP_CAST = 111,
  OP_NEW = 112,
  OP_PAD0 = 113,    // to 119: not instructions
  OP_STATUS = 120,  // + parameter kind
  OP_SEND = 128,    // + parameter kind
  OPCODE_COUNT = 136,
};

// The parameter kinds of status and send, the opcode's low three bits.
constexpr int PARAM_NONE = 0;
constexpr int PARAM_REF = 1;
constexpr int PARAM_STR = 2;
constexpr int PARAM_FLOAT = 3;
constexpr int PARAM_FLOAT2 = 4;
constexpr int PARAM_FLOAT3 = 5;
constexpr int PARAM_KIND_COUNT = 6;

extern const char* const opcodeNames[OPCODE_COUNT];

// Operand encodings.
constexpr int MAX_INDEX_OPERAND = 0x7FFF;
constexpr uint8_t INDEX_LONG_BIT = 0x80;
constexpr int8_t BLEND_ESCAPE = -128;
// Local operands address the cell (operand - LOCAL_BIAS) from the frame base.
constexpr int LOCAL_BIAS = 16;

// Readers advance the read position.
inline uint8_t readByte(const uint8_t*& p) { return *p++; }
inline uint16_t readWord16(const uint8_t*& p) {
  uint16_t v = uint16_t(p[0] | p[1] << 8);
  p += 2;
  return v;
}
inline int readIndex(const uint8_t*& p) {
  int v = *p++;
  if (v & INDEX_LONG_BIT) v = (v & 0x7F) << 8 | *p++;
  return v;
}
inline int32_t readInt32(const uint8_t*& p) {
  uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  p += 4;
  return int32_t(v);
}
inline float readFloat32(const uint8_t*& p) {
  uint32_t bits = uint32_t(readInt32(p));
  float f;
  memcpy(&f, &bits, 4);
  return f;
}
// A signed byte, or after the escape byte a signed 16-bit word.
inline int readShortOffset(const uint8_t*& p) {
  int8_t b = int8_t(*p++);
  if (b != BLEND_ESCAPE) return b;
  return int16_t(readWord16(p));
}

// One instruction read back by the tools that list or walk code.
struct Instruction {
  uint8_t opcode = OP_BAD;
  int operandCount = 0;
  int operands[4] = {};           // index, blend and byte operands in code order
  int32_t intValue = 0;           // push_i
  float floatValue = 0;           // push_f
  const uint8_t* next = nullptr;  // the end of the last operand
};

// False for opcodes at or above OPCODE_COUNT, whose operands are unknown.
bool decodeInstruction(const uint8_t* p, Instruction& out);

// The operands each opcode carries.
enum OperandForm : uint8_t { FORM_NONE, FORM_INDEX, FORM_SHIFT, FORM_FN_INVOKE, FORM_F32, FORM_I32, FORM_BYTE, FORM_UNKNOWN };
struct OperandForms {
  OperandForm of[256];
  constexpr OperandForms();
};
// By opcode; FORM_UNKNOWN at and above OPCODE_COUNT.
extern const OperandForms operandForms;

// Builds a routine's code; every operand in the encoding its instruction reads.
class BytecodeWriter {
 public:
  BytecodeWriter& op(uint8_t opcode) { return byte(opcode); }
  BytecodeWriter& byte(uint8_t v);
  // 0 to MAX_INDEX_OPERAND; fatal beyond it.
  BytecodeWriter& index(int v);
  BytecodeWriter& i32(int32_t v);
  BytecodeWriter& f32(float v);
  BytecodeWriter& blend(int v);
  // A local operand: the cell counted from the frame base, parameters below it (negative).
  BytecodeWriter& local(int cell) { return index(cell + LOCAL_BIAS); }
  BytecodeWriter& append(const BytecodeWriter& other);

  BytecodeWriter& op(uint8_t opcode, int indexOperand) { return op(opcode).index(indexOperand); }
  // A branch or "after" whose distance runs from the end of its operand.
  BytecodeWriter& jump(uint8_t opcode, int distance) { return op(opcode).index(distance); }

  int size() const { return m_bytes.count(); }
  const uint8_t* data() const { return m_bytes.data(); }
  // Bytes an index operand of that value takes.
  static int indexSize(int v) { return v < INDEX_LONG_BIT ? 1 : 2; }

 private:
  eArray<uint8_t> m_bytes;
};
