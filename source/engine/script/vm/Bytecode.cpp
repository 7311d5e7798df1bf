/*
 * Encodes and decodes the script machine's instructions. BytecodeWriter appends bytes and
 * operands, and its methods return the writer so that calls can be chained. decodeInstruction
 * reads one instruction back: it looks up the opcode byte in a table of operand forms built at
 * compile time, reads the operands of that form and sets next to the byte after them. Writer and
 * decoder must agree on each encoding, so a change to one needs the same change in the other.
 */
#include "engine/script/vm/Bytecode.h"

#include "core/platform/Log.h"

// clang-format off
const char* const opcodeNames[OPCODE_COUNT] = {
    "bad",       "nop",       "end",        "shift0",     "shift1",      "shift2",      "shift3",
    "i2f",       "i2s",       "i2b",        "f2i",        "invoke",      "fn_invoke",   "invoke_simple_member",
    "invoke_stack_member",    "dup",        "pop",        "pop2",        "pop3",        "pop4",
    "push_f",    "push_i",    "push_0",     "push_i1",    "push_t",      "return",      "load",
    "load2",     "load3",     "load4",      "store",      "store2",      "store3",      "store4",
    "get_field", "get_field2", "get_field3", "get_field4", "put_field",  "put_field2",  "put_field3",
    "put_field4", "yield",    "owner",      "super",      "after",       "get_gadget",  "get_global_gadget",
    "get_node",  "get_global_node", "get_special", "get_obj", "print_i",  "print_t",     "print_f",
    "print_z",   "print_v2",  "print_v3",   "print_v4",   "print_p2",    "print_p3",    "print_pl",
    "print_ln",  "print_q",   "print_r",    "print_nl",   "signal",      "mdl_show",    "mdl_hide",
    "bf",        "bt",        "b",          "bk",         "fdiv",        "fmul",        "frem",
    "fadd",      "fsub",      "fneg",       "idiv",       "imul",        "irem",        "iadd",
    "isub",      "iand",      "ior",        "ixor",       "ishr",        "isar",        "isal",
    "ineg",      "inot",      "znot",       "flt",        "fle",         "fgt",         "fge",
    "fne",       "feq",       "ilt",        "ile",        "igt",         "ige",         "ine",
    "ieq",       "mul_q3",    "add_33",     "sub_33",     "mul_3f",      "mul_f3",      "dot_33",
    "cast",      "new",       "pad-0",      "pad-1",      "pad-2",       "pad-3",       "pad-4",
    "pad-5",     "pad-6",     "status-v",   "status-r",   "status-s",    "status-f",    "status-f2",
    "status-f3", "status-?",  "status-?",   "send-v",     "send-r",      "send-s",      "send-f",
    "send-f2",   "send-f3",   "send-?",     "send-?"};
// clang-format on

BytecodeWriter& BytecodeWriter::byte(uint8_t v) {
  m_bytes.append(v);
  return *this;
}

BytecodeWriter& BytecodeWriter::index(int v) {
  // Checked first because the top bit of the first byte is taken by the length mark. A small value
  // takes one byte; 0x1234 would become 0x12 with INDEX_LONG_BIT set, then 0x34.
  if (v < 0 || v > MAX_INDEX_OPERAND)
    eFatal("bytecode: index operand %i outside 0..%i (MAX_INDEX_OPERAND).", v, MAX_INDEX_OPERAND);
  if (v < INDEX_LONG_BIT) return byte(uint8_t(v));
  byte(uint8_t(v >> 8 | INDEX_LONG_BIT));
  return byte(uint8_t(v));
}

BytecodeWriter& BytecodeWriter::i32(int32_t v) {
  uint32_t u = uint32_t(v);
  // Lowest byte first, whatever the host's byte order: 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) byte(uint8_t(u >> 8 * i));
  return *this;
}

BytecodeWriter& BytecodeWriter::f32(float v) {
  uint32_t bits;
  // Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000 and is written as
  // 00 00 80 3F.
  memcpy(&bits, &v, 4);
  return i32(int32_t(bits));
}

BytecodeWriter& BytecodeWriter::blend(int v) {
  if (v < INT16_MIN || v > INT16_MAX) eFatal("bytecode: blend operand %i outside 16 bits.", v);
  // BLEND_ESCAPE itself fails this test and takes the long form, because its byte announces a
  // 16-bit value. 300 is written as the escape, then 0x2C and 0x01: low byte first, unlike index.
  if (v > BLEND_ESCAPE && v <= INT8_MAX) return byte(uint8_t(int8_t(v)));
  byte(uint8_t(BLEND_ESCAPE));
  uint16_t w = uint16_t(int16_t(v));
  byte(uint8_t(w));
  return byte(uint8_t(w >> 8));
}

BytecodeWriter& BytecodeWriter::append(const BytecodeWriter& other) {
  for (uint8_t b : other.m_bytes) byte(b);
  return *this;
}

namespace {
constexpr OperandForm operandForm(int op) {
  // Must come first: the open-ended test for OP_STATUS and above would otherwise give bytes past
  // the last opcode an index operand.
  if (op >= OPCODE_COUNT) return FORM_UNKNOWN;
  if (op >= OP_SHIFT0 && op <= OP_SHIFT3) return FORM_SHIFT;
  if (op == OP_FN_INVOKE) return FORM_FN_INVOKE;
  if (op == OP_PUSH_F) return FORM_F32;
  if (op == OP_PUSH_I) return FORM_I32;
  if (op == OP_MDL_SHOW || op == OP_MDL_HIDE) return FORM_BYTE;
  // The ranges rest on the order of the opcodes. The one from OP_LOAD up to OP_YIELD takes in the
  // loads, stores and field accesses, so an opcode inserted there gets an index operand too.
  if (op == OP_INVOKE || op == OP_INVOKE_SIMPLE_MEMBER || op == OP_INVOKE_STACK_MEMBER || op == OP_PUSH_T ||
      (op >= OP_LOAD && op < OP_YIELD) || (op >= OP_AFTER && op <= OP_GET_SPECIAL) || op == OP_SIGNAL ||
      (op >= OP_BF && op <= OP_BK) || op == OP_CAST || op == OP_NEW || op >= OP_STATUS)
    return FORM_INDEX;
  return FORM_NONE;
}
}  // namespace

constexpr OperandForms::OperandForms() : of() {
  // Covers the 256 values a byte can hold, so decodeInstruction can look up an opcode without a
  // range test.
  for (int op = 0; op < 256; ++op) of[op] = operandForm(op);
}
constexpr OperandForms operandForms;

// Nearly every instruction is one of the first two forms: tests in that order beat a table jump.
bool decodeInstruction(const uint8_t* p, Instruction& out) {
  // Clears what an earlier decode left, since the operands below are added by counting up
  // operandCount.
  out = Instruction();
  // The read helpers move p forward, so operands must be read in the order they were written. No
  // end is passed in: the caller must make sure that the whole instruction is there.
  const uint8_t op = readByte(p);
  out.opcode = op;
  const OperandForm form = operandForms.of[op];
  if (form == FORM_INDEX) {
    out.operands[out.operandCount++] = readIndex(p);
    out.next = p;
    return true;
  }
  if (form == FORM_NONE) {
    out.next = p;
    return true;
  }
  switch (form) {
    case FORM_UNKNOWN:
      // Only the opcode byte has been consumed, so next points right behind it although the answer
      // is false.
      out.next = p;
      return false;
    case FORM_SHIFT:
      out.operands[out.operandCount++] = readIndex(p);
      // Each higher shift opcode adds an operand: OP_SHIFT0 has the index alone, OP_SHIFT1 adds a
      // short offset, OP_SHIFT2 one byte more and OP_SHIFT3 two, which makes four operands.
      if (op >= OP_SHIFT1) out.operands[out.operandCount++] = readShortOffset(p);
      for (int e = OP_SHIFT2; e <= op; ++e) out.operands[out.operandCount++] = readByte(p);
      break;
    case FORM_FN_INVOKE:
      out.operands[0] = readIndex(p);
      out.operands[1] = readIndex(p);
      out.operands[2] = readByte(p);
      out.operandCount = 3;
      break;
    case FORM_F32:
      // The two push forms put their constant in a field of its own and leave operandCount at
      // zero.
      out.floatValue = readFloat32(p);
      break;
    case FORM_I32:
      out.intValue = readInt32(p);
      break;
    case FORM_BYTE:
      out.operands[out.operandCount++] = readByte(p);
      break;
    // Both forms have returned above; they are listed so that the switch names each form.
    case FORM_INDEX:
    case FORM_NONE:
      break;
  }
  out.next = p;
  return true;
}
