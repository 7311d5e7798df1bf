/*
 * Holds a routine's bytecode and turns it into the 32-bit words that wordAt hands out. setCode
 * copies the bytes; loadWords then decodes them, checks local operands and jump targets, fills in
 * the jump distances and lets fuseWords overwrite the first opcode of common sequences. Parameters
 * and the local cell count must be set before setCode, as the checks use them. The bytes stay
 * beside the words: dump and traverse decode them afresh, so neither sees fused opcodes. Routines
 * without code share static tables, which is why code is compared with s_noCode before it is
 * freed.
 */
#include "engine/script/vm/Fnct.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "core/platform/Log.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Builtins.h"
#include "engine/script/vm/Bytecode.h"
#include "engine/script/vm/Machine.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/ScriptApi.h"

namespace {
const char* const s_blockNames[Fnct::BLOCK_COUNT] = {"<enter>",      "<update>",         "<leave>",    "<beginSession>",
                                                     "<endSession>", "<restartSession>", "<statecode>"};
// Printed after "status" and "send" by the opcode's low three bits.
const char* const s_paramSuffixes[8] = {"", "g", "ag", "n", "t", "f", "ff", "fff"};

// A stream manipulator for the end of coloured text. The colour belongs to the console, so both
// output buffers are emptied before it changes, or waiting text would come out in the wrong
// colour; other streams pass through untouched.
std::ostream& defaultColor(std::ostream& os) {
  if (&os == &std::cout) {
    os.flush();
    fflush(stdout);
    restoreConsoleColor();
  }
  return os;
}

[[noreturn]] void unknownOp(const char* file, int op) {
  eLogf_SetLocation(file, __LINE__);
  eLogf_Error("unknown op 0x%02X", op);
}

// A state of the class by table index: its qualified name, or its number without a script.
eString stateText(const Script* script, int index) {
  const State* s = script ? script->stateAt(index) : nullptr;
  if (!s) return eString::eStringFromInt(index);
  eString text = s->getQualifiedName(script);
  if (s->name().length() > 0 && s->name()[0] == '@') text += "/" + eString::eStringFromInt(index);
  return text;
}

eString quoted(const eString& s) {
  eString out("\"");
  for (int i = 0; i < s.length(); ++i) {
    if (s[i] == '\\')
      out += "\\\\";
    else if (s[i] == '\n')
      out += "\\n";
    else
      out += s[i];
  }
  return out + "\"";
}

// The first operand is an entry of the state's shift table. Without a state, or past the table's
// end, the operand itself is taken as the target and the common ancestor keeps its default. The
// opcode gives the number of blend operands: OP_SHIFT2 is 5, 5 - 3 = 2, so blend and easeFrom are
// read and easeTo is not.
ShiftRequest shiftFrom(const Instruction& ins, const State* state) {
  ShiftRequest r;
  const int entry = ins.operands[0];
  if (state && entry < state->shiftTable().count()) {
    r.target = state->shiftTable()[entry].target;
    r.commonAncestor = state->shiftTable()[entry].commonAncestor;
  } else {
    r.target = int16_t(entry);
  }
  r.blendArgs = uint8_t(ins.opcode - OP_SHIFT0);
  if (r.blendArgs >= 1) r.blend = float(ins.operands[1]);
  if (r.blendArgs >= 2) r.easeFrom = uint8_t(ins.operands[2]);
  if (r.blendArgs >= 3) r.easeTo = uint8_t(ins.operands[3]);
  r.origin = state;
  return r;
}

// The instruction text after the offset column.
void writeInstruction(std::ostream& os, const Instruction& ins, const uint8_t* code, const Script* script,
                      const State* state) {
  const int op = ins.opcode;
  const int a = ins.operands[0];
  const char* name = opcodeNames[op];
  auto hex3 = [&os](long v) {
    char buf[16];
    snprintf(buf, sizeof buf, " [0x%03lX]", v);
    os << buf;
  };
  auto stringAt = [script](int i) -> eString {
    return script && i < script->stringConstCount() ? script->stringConst(i) : "#" + eString::eStringFromInt(i);
  };
  if (op == OP_BAD || (op >= OP_PAD0 && op < OP_STATUS)) return;
  if (op >= OP_SHIFT0 && op <= OP_SHIFT3) {
    ShiftRequest r = shiftFrom(ins, state);
    os << "shift " << stateText(script, r.target).c_str();
    if (r.blendArgs >= 1) {
      os << " [" << ins.operands[1];
      for (int e = 2; e <= r.blendArgs; ++e) os << ", " << ins.operands[e];
      os << "]";
    }
    if (r.commonAncestor >= 0) os << "(using " << stateText(script, r.commonAncestor).c_str() << ")";
    os << "[tId=" << r.target << ", pId=" << r.commonAncestor << "]";
  } else if (op == OP_INVOKE) {
    os << "invoke " << (a < BUILTIN_FUNCTION_COUNT ? builtinFunctions[a].name : "?");
  } else if (op == OP_FN_INVOKE) {
    os << "fn_invoke #" << a << " (" << ins.operands[1] << " cells, retType=" << nameOfType(ins.operands[2]) << ")";
  } else if (op == OP_INVOKE_SIMPLE_MEMBER || op == OP_INVOKE_STACK_MEMBER) {
    os << name << " " << (a < nativeSymbolTable.count() ? nativeSymbolTable[a].name : "?");
  } else if (op == OP_PUSH_F) {
    os << "push_f " << ins.floatValue;
  } else if (op == OP_PUSH_I) {
    os << "push_i " << ins.intValue;
  } else if (op == OP_PUSH_T) {
    os << "push_t ";
    if (script && a < script->stringConstCount())
      os << quoted(script->stringConst(a)).c_str();
    else
      os << a;
  } else if (op >= OP_LOAD && op < OP_GET_FIELD) {
    os << name << " #" << a - LOCAL_BIAS;
  } else if ((op >= OP_GET_FIELD && op < OP_YIELD) || (op >= OP_GET_GADGET && op <= OP_GET_SPECIAL)) {
    os << name << " #" << a;
  } else if (op == OP_AFTER || (op >= OP_BF && op <= OP_B)) {
    os << name << " +" << a;
    // Distances run from the end of the operand. A two-byte branch at 0x010 with +5 ends at 0x012
    // and prints target 0x017.
    hex3(long(ins.next - code) + a);
  } else if (op == OP_BK) {
    os << name << " -" << a;
    hex3(long(ins.next - code) - a);
  } else if (op == OP_SIGNAL) {
    os << "signal ";
    if (script && a < script->signalNames().count())
      os << script->signalNames()[a].c_str();
    else
      os << "#" << a;
    os << "()";
  } else if (op == OP_MDL_SHOW || op == OP_MDL_HIDE) {
    os << (op == OP_MDL_SHOW ? "show " : "hide ");
    if (script && a < script->modelNodes().count())
      os << script->modelNodes()[a].name.c_str();
    else
      os << "#" << a;
  } else if (op == OP_CAST || op == OP_NEW) {
    os << (op == OP_CAST ? "cast #" : "new #") << a << " "
       << (a < scriptTypeList.count() && scriptTypeList[a] ? scriptTypeList[a]->name.c_str() : "?");
  } else if (op >= OP_STATUS) {
    // The kind sits in the low three bits because both opcode groups start at a multiple of eight:
    // 131 is OP_SEND + 3, and 131 & 7 = 3 picks "n".
    os << (op < OP_SEND ? "status " : "send ") << stringAt(a).c_str() << "(" << s_paramSuffixes[op & 7] << ")";
  } else {
    os << name;
  }
}

// Each opcode's position in FUSED_COMPARES and in FUSED_OPERATIONS, or -1.
struct FusedPositions {
  int8_t compare[256];
  int8_t operation[256];
  constexpr FusedPositions() : compare(), operation() {
    // Filled before the positions go in, because 0 is a valid position and could not mean absent.
    for (int op = 0; op < 256; ++op) compare[op] = operation[op] = -1;
    for (int i = 0; i < FUSED_COMPARE_COUNT; ++i) compare[FUSED_COMPARES[i]] = int8_t(i);
    for (int i = 0; i < FUSED_OPERATION_COUNT; ++i) operation[FUSED_OPERATIONS[i]] = int8_t(i);
  }
};
constexpr FusedPositions s_fused;

// The fused operation for a constant push and an operation: the push must be of the operation's type.
int immediateOperation(uint32_t push, uint32_t operation) {
  // Integer operations come before the float ones in FUSED_OPERATIONS, so the position tells which
  // push fits. An integer push before a float operation gives -1 and is not fused.
  const int i = s_fused.operation[operation & 0xFF];
  if (i < 0) return -1;
  return push == (i < FUSED_FIRST_FLOAT_OPERATION ? OP_PUSH_I : OP_PUSH_F) ? i : -1;
}

}  // namespace

// Read while a routine is loaded, so a change affects only code set afterwards.
bool Fnct::fuseSequences = true;

// Scratch of class loading, reused from routine to routine.
struct Fnct::LoadBuffers {
  // A jump whose distance waits for its target's word.
  struct Jump {
    int word;
    int offset;   // the jump's byte offset
    long target;  // the target's byte offset
    int words;    // the jump's words
  };
  // Each instruction's opcode (CODE_END for one whose operands are unknown), then OP_BAD for the fusing lookahead.
  std::vector<uint8_t> opcodes;
  std::vector<int32_t> firstWords;  // each instruction's first word
  std::vector<int32_t> wordOfByte;  // -1 where no instruction starts
  std::vector<uint32_t> words;
  std::vector<int32_t> offsets;
  std::vector<Jump> jumps;

  // Instructions take a byte at least and two words at most.
  void prepare(int codeLength) {
    // A routine of n bytes has at most n instructions and 2n words, plus one end word. These
    // buffers only grow, and their old contents are overwritten by loadWords before they are read.
    const size_t most = size_t(codeLength);
    if (firstWords.size() < most) {
      firstWords.resize(most);
      words.resize(2 * most + 1);
      offsets.resize(2 * most + 1);
    }
    // These two are reset in full: fuseWords looks up to five opcodes past the current one and
    // must find OP_BAD there, and an old entry in wordOfByte would make a jump into the middle of
    // an instruction look valid.
    opcodes.assign(most + FUSE_LOOKAHEAD, OP_BAD);
    wordOfByte.assign(most + 1, -1);
    jumps.clear();
  }
};
thread_local Fnct::LoadBuffers Fnct::t_loadBuffers;

namespace {
// What a routine without code shares: the code tail alone, one end word at offset 0.
uint8_t s_noCode[Fnct::CODE_TAIL] = {Fnct::CODE_END, Fnct::CODE_END, Fnct::CODE_END, Fnct::CODE_END,
                                     Fnct::CODE_END, Fnct::CODE_END, Fnct::CODE_END, Fnct::CODE_END};
// The same form as loaded words and offsets, so readers of m_wordData find an end word and need no
// test for missing code.
const uint32_t s_endWordOnly[1] = {Fnct::CODE_END};
const int32_t s_endWordOffset[1] = {0};
}  // namespace

Fnct::Fnct(const eString& name, const ScriptType* returnType)
    : returnType(returnType), name(name), m_returnCells(returnType ? returnType->cells() : 0) {
  clearCode();
}

Fnct::~Fnct() {
  if (code != s_noCode) free(code);
}

void Fnct::clearCode() {
  if (code != s_noCode) free(code);
  code = s_noCode;
  codeLength = 0;
  m_wordData = s_endWordOnly;
  m_offsetData = s_endWordOffset;
  m_wordCount = 1;
}

void Fnct::setCode(const uint8_t* bytes, int length) {
  // Counted before anything is loaded, as loadWords takes the lowest legal local cell from it. A
  // missing parameter type counts as zero cells.
  m_paramCells = 0;
  for (const ScriptType* t : params) m_paramCells += t ? t->cells() : 0;
  if (length == 0) {
    // A routine without code (every routine until its code is generated) has only the end word.
    clearCode();
    return;
  }
  // The copy is made before the old code is freed, so the bytes passed in may lie in the routine's
  // own code.
  uint8_t* buffer = static_cast<uint8_t*>(memAllocChecked(size_t(length) + CODE_TAIL));
  memcpy(buffer, bytes, size_t(length));
  // The tail lets a last instruction with cut-off operands read end bytes instead of memory behind
  // the buffer.
  memset(buffer + length, CODE_END, CODE_TAIL);
  if (code != s_noCode) free(code);
  code = buffer;
  codeLength = length;
  loadWords(t_loadBuffers);
}

// Binary search over the ascending byte offsets; null when no instruction starts at the offset.
// The two words of a long instruction share an offset and the first one must be returned: for
// offsets 0, 2, 2, 7, 8 and a request for 2, the middle hit is word 2, its left neighbour also has
// 2, so the search moves left and ends at word 1.
const uint32_t* Fnct::wordAt(int byteOffset) const {
  if (byteOffset == 0) return m_wordData;
  int lo = 0, hi = m_wordCount - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (m_offsetData[mid] < byteOffset) {
      lo = mid + 1;
    } else if (m_offsetData[mid] > byteOffset || (mid > 0 && m_offsetData[mid - 1] == byteOffset)) {
      hi = mid - 1;
    } else {
      return m_wordData + mid;
    }
  }
  return nullptr;
}

// Decodes the instructions up to the first opcode whose operands are unknown, which ends them, and translates
// them: jump distances count words from the end of the jump; local operands lose their bias; the operands that do
// not fit beside the opcode take a second word. Jumps get their distances once every instruction start is known;
// the first fault in code order is fatal.
void Fnct::loadWords(LoadBuffers& b) {
  b.prepare(codeLength);
  // Locals throughout: the byte stores would otherwise reload every member.
  const uint8_t* const start = code;
  const uint8_t* const end = code + codeLength;
  const int lowestCell = -m_paramCells;
  const int frameCells = localCells;
  uint32_t* const words = b.words.data();
  int32_t* const offsets = b.offsets.data();
  int32_t* const wordOfByte = b.wordOfByte.data();
  int32_t* const firstWords = b.firstWords.data();
  uint8_t* const opcodes = b.opcodes.data();
  int count = 0;
  int w = 0;
  int localFault = -1;  // the byte offset of the first local operand outside the frame
  bool complete = true;
  Instruction ins;
  for (const uint8_t* p = start; p < end;) {
    const int offset = int(p - start);
    const uint32_t op = *p;
    const OperandForm form = operandForms.of[op];
    const uint8_t* after = p + 1;
    int a = 0;
    // The two common forms are read here; the others fill ins.
    if (form == FORM_INDEX) {
      a = readIndex(after);
    } else if (form != FORM_NONE) {
      complete = decodeInstruction(p, ins);
      a = ins.operands[0];
      after = ins.next;
    }
    // Noted before the translation, so that every decoded start, even that of the unknown opcode
    // that ends the loop, can be a jump target.
    wordOfByte[offset] = w;
    firstWords[count] = w;
    opcodes[count] = complete ? uint8_t(op) : CODE_END;
    ++count;
    offsets[w] = offset;
    if (!complete) {
      // The machine reports the opcode that its code end word carries.
      words[w++] = CODE_END | op << 8;
      break;
    }
    const long next = long(after - start);
    uint32_t word = op | uint32_t(a) << 8;
    if (op >= OP_LOAD && op < OP_GET_FIELD) {
      const int cell = a - LOCAL_BIAS;
      // Load and store opcodes come in fours, one per cell count: for opcode 31, 31 - 26 = 5 and 5
      // % 4 + 1 = 2 cells.
      const int cells = int(op - OP_LOAD) % 4 + 1;
      // A parameter access must not cross the frame base: cell -1 with two cells ends at -1 + 2 =
      // 1, above 0, and is a fault. The offset is kept rather than reported here, because an
      // earlier bad jump has to be reported first.
      if (localFault < 0 && (cell < lowestCell || cell + cells > (cell < 0 ? 0 : frameCells))) localFault = offset;
      // A negative cell stays in two's complement above the opcode, so cell -1 with OP_LOAD
      // becomes 0xFFFFFF1A.
      word = op | uint32_t(cell) << 8;
    } else if (op == OP_PUSH_I || op == OP_PUSH_F) {
      uint32_t bits = uint32_t(ins.intValue);
      if (op == OP_PUSH_F) memcpy(&bits, &ins.floatValue, 4);
      words[w] = op;
      // Both words get the instruction's byte offset, which keeps the offsets ascending for
      // wordAt.
      offsets[++w] = offset;
      word = bits;
    } else if (op >= OP_BF && op <= OP_BK) {
      // The target is kept as a byte offset for now; a forward jump's target word is not known
      // until the instructions up to it are decoded.
      b.jumps.push_back(LoadBuffers::Jump{w, offset, op == OP_BK ? next - a : next + a, 1});
      word = op;
    } else if (op == OP_FN_INVOKE) {
      words[w] = word;
      offsets[++w] = offset;
      word = uint32_t(ins.operands[1]) | uint32_t(ins.operands[2]) << 16;
    } else if (op >= OP_SHIFT1 && op <= OP_SHIFT3) {
      words[w] = word;
      offsets[++w] = offset;
      // The blend is cut to 16 bits so that the sign of a negative value does not run into the
      // ease bytes: -2 is stored as 0xFFFE.
      word = uint32_t(uint16_t(ins.operands[1])) | uint32_t(ins.operands[2]) << 16 | uint32_t(ins.operands[3]) << 24;
    } else if (op == OP_AFTER) {
      b.jumps.push_back(LoadBuffers::Jump{w, offset, next + a, 2});
      words[w] = op;
      offsets[++w] = offset;
      // The second word holds the byte offset just behind the instruction, where the code that the
      // jump passes over starts.
      word = uint32_t(next);
    }
    words[w++] = word;
    p = after;
  }
  words[w] = CODE_END;
  offsets[w] = codeLength;
  wordOfByte[codeLength] = w;

  auto fail = [this](int at, const char* reason) {
    eFatal("bad code in '%s' at 0x%03X: %s.", printedName().c_str(), unsigned(at), reason);
  };
  // The last instruction's operands may run past the code into its tail.
  const int decodedEnd = complete ? codeLength : int(offsets[w - 1]);
  for (const LoadBuffers::Jump& jump : b.jumps) {
    // Jumps were collected in code order, so stopping at the first one behind a local fault makes
    // the earlier of the two faults the one reported.
    if (localFault >= 0 && localFault < jump.offset) break;
    // The range is tested before the target indexes wordOfByte, and -1 there marks a target inside
    // an instruction.
    if (jump.target < 0 || jump.target > decodedEnd || wordOfByte[jump.target] < 0)
      fail(jump.offset, "jump outside the instructions");
    // Counted from behind the jump's own words: a one-word jump at word 2 to word 6 gets 6 - 3 =
    // 3, and a jump to itself gets -1.
    words[jump.word] |= uint32_t(wordOfByte[jump.target] - (jump.word + jump.words)) << 8;
  }
  if (localFault >= 0) fail(localFault, "local operand outside the frame");
  if (fuseSequences) fuseWords(b.opcodes.data(), b.firstWords.data(), count, words);
  // One block: the words, then their offsets.
  m_wordCount = w + 1;
  m_words.resize(2 * size_t(m_wordCount));
  std::copy(words, words + m_wordCount, m_words.begin());
  std::copy(offsets, offsets + m_wordCount, m_words.begin() + m_wordCount);
  // The pointers are taken after the resize, since it can move the storage.
  m_wordData = m_words.data();
  m_offsetData = reinterpret_cast<const int32_t*>(m_words.data() + m_wordCount);
}

// Sequences match from the first instruction on, longest first; a fused sequence's other instructions keep
// their words.
void Fnct::fuseWords(const uint8_t* opcodes, const int32_t* firstWords, int count, uint32_t* words) {
  for (int i = 0; i < count;) {
    const uint8_t* op = opcodes + i;
    int fused = -1, length = 1;
    auto take = [&](int opcode, int instructions) {
      fused = opcode;
      length = instructions;
    };
    if (op[0] == OP_LOAD) {
      const int immediate = immediateOperation(op[1], op[2]);
      const int second = s_fused.operation[op[2]];
      const int compare = s_fused.compare[op[2]];
      // The second operation of a load, push, operation, push, operation, store run. The pair is
      // numbered as row and column of the float operations: the second one followed by the first
      // gives 1 * FUSED_FLOAT_OPERATION_COUNT + 0.
      const int then = immediateOperation(op[3], op[4]);
      // The order of these tests matters: a four-instruction form can begin like a
      // three-instruction one, which would otherwise be taken first and hide the longer.
      if (op[1] == OP_PUSH_I && compare >= 0 && (op[3] == OP_BF || op[3] == OP_BT))
        take(FUSED_LOCAL_IMM_BRANCH + compare, 4);
      else if (op[1] == OP_PUSH_F && immediate >= 0 && op[3] == OP_PUSH_F && then >= 0 && op[5] == OP_STORE)
        take(FUSED_LOCAL_TWO_IMM_STORE + (immediate - FUSED_FIRST_FLOAT_OPERATION) * FUSED_FLOAT_OPERATION_COUNT +
                 then - FUSED_FIRST_FLOAT_OPERATION,
             6);
      else if (immediate >= 0 && op[3] == OP_STORE)
        take(FUSED_LOCAL_IMM_OP_STORE + immediate, 4);
      else if (immediate >= 0)
        take(FUSED_LOCAL_IMM_OP + immediate, 3);
      else if (op[1] == OP_LOAD && second >= 0)
        take(FUSED_LOCAL_LOCAL_OP + second, 3);
      else if (op[1] == OP_LOAD)
        take(FUSED_LOCAL_LOCAL, 2);
      else if (op[1] == OP_RETURN)
        take(FUSED_LOCAL_RETURN, 2);
    } else if (op[0] == OP_GET_FIELD) {
      const int immediate = immediateOperation(op[1], op[2]);
      const int second = s_fused.operation[op[2]];
      if (immediate >= 0 && op[3] == OP_PUT_FIELD)
        take(FUSED_FIELD_IMM_OP_PUT + immediate, 4);
      else if (immediate >= 0)
        take(FUSED_FIELD_IMM_OP + immediate, 3);
      else if (op[1] == OP_LOAD && second >= 0 && op[3] == OP_PUT_FIELD)
        take(FUSED_FIELD_LOCAL_OP_PUT + second, 4);
      else if (op[1] == OP_LOAD && second >= 0)
        take(FUSED_FIELD_LOCAL_OP + second, 3);
    } else if (const int pushed = immediateOperation(op[0], op[1]); pushed >= 0 && op[2] == OP_STORE) {
      take(FUSED_IMM_OP_STORE + pushed, 3);
    } else if (pushed >= 0 && op[2] == OP_PUT_FIELD) {
      take(FUSED_IMM_OP_PUT + pushed, 3);
    } else if (const int first = s_fused.operation[op[0]]; first >= 0) {
      if (op[1] == OP_STORE)
        take(FUSED_OP_STORE + first, 2);
      else if (op[1] == OP_PUT_FIELD)
        take(FUSED_OP_PUT_FIELD + first, 2);
    }
    // Only the opcode byte changes, so the first instruction's operand stays readable. The later
    // words are left alone, so a jump into the middle of the sequence still finds ordinary
    // instructions.
    if (fused >= 0) words[firstWords[i]] = (words[firstWords[i]] & ~0xFFu) | uint32_t(fused);
    i += length;
  }
}

const char* Fnct::blockName(int kind) { return kind >= 0 && kind < BLOCK_COUNT ? s_blockNames[kind] : nullptr; }

eString Fnct::printedName() const {
  const char* block = blockName(blockKind);
  return block ? eString(block) : name;
}

void Fnct::dump(std::ostream& os, int indent, bool showAddresses, const Script* script, const State* state) const {
  const eString pad = eString::eStringFill(' ', indent);
  os << pad.c_str() << "numLocals = " << localCells << "\n";
  const uint8_t* p = code;
  const uint8_t* end = code + codeLength;
  while (p < end) {
    Instruction ins;
    if (!decodeInstruction(p, ins)) unknownOp("Fnct_dump", ins.opcode);
    char buf[32];
    os << pad.c_str();
    if (showAddresses) {
      snprintf(buf, sizeof buf, "0x%08X", unsigned(uintptr_t(p)));
      os << buf;
    }
    snprintf(buf, sizeof buf, "| 0x%03X: ", unsigned(p - code));
    os << buf;
    writeInstruction(os, ins, code, script, state);
    os << "\n";
    p = ins.next;
  }
}

void Fnct::dumpHead(std::ostream& os, int indent) const {
  os << eString::eStringFill(' ', indent).c_str() << nameOfType(returnCode()) << " " << colorLightGreen << name.c_str()
     << defaultColor;
  if (params.isEmpty()) {
    os << "()\n";
    return;
  }
  os << "( ";
  for (int i = 0; i < params.count(); ++i) os << (i ? ", " : "") << (params[i] ? params[i]->name.c_str() : "<error>");
  os << " )\n";
}

// Calls one handler of the action for each instruction. The answer 2 ends the walk and is
// returned, so that callers can stop too; otherwise the result is 0.
int Fnct::traverse(CodeAction2& action, const State* state) const {
  const uint8_t* p = code;
  const uint8_t* end = code + codeLength;
  while (p < end) {
    Instruction ins;
    if (!decodeInstruction(p, ins)) unknownOp("Fnct_traverse", ins.opcode);
    // Moved on before the handler runs, so that a skip starts at the end of the operand, where the
    // distance is counted from.
    p = ins.next;
    const int op = ins.opcode;
    const int a = ins.operands[0];
    int answer = 0;
    if (op == OP_NOP) {
      answer = action.onNop();
    } else if (op == OP_END) {
      answer = action.onEnd();
    } else if (op >= OP_SHIFT0 && op <= OP_SHIFT3) {
      answer = action.onShift(shiftFrom(ins, state), op);
    } else if (op == OP_INVOKE) {
      answer = action.onInvoke(a);
    } else if (op == OP_FN_INVOKE) {
      answer = action.onFnInvoke(a, ins.operands[1], ins.operands[2]);
    } else if (op == OP_INVOKE_SIMPLE_MEMBER || op == OP_INVOKE_STACK_MEMBER) {
      answer = action.onInvokeMember(a);
    } else if (op == OP_PUSH_F) {
      answer = action.onPushFloat(ins.floatValue);
    } else if (op == OP_PUSH_I) {
      answer = action.onPushInt(ins.intValue);
    } else if (op == OP_PUSH_T) {
      answer = action.onPushString(a);
    } else if (op >= OP_LOAD && op < OP_STORE) {
      answer = action.onLoad(a - LOCAL_BIAS);
    } else if (op >= OP_STORE && op < OP_GET_FIELD) {
      answer = action.onStore(a - LOCAL_BIAS);
    } else if (op >= OP_GET_FIELD && op < OP_PUT_FIELD) {
      answer = action.onGetField(a);
    } else if (op >= OP_PUT_FIELD && op < OP_YIELD) {
      answer = action.onPutField(a);
    } else if (op == OP_OWNER) {
      answer = action.onOwner();
    } else if (op == OP_SUPER) {
      answer = action.onSuper();
    } else if (op == OP_AFTER) {
      answer = action.onAfter(a);
      if (answer == 1) p += a;
    } else if (op == OP_GET_GADGET) {
      answer = action.onGetGadget(a);
    } else if (op == OP_GET_GLOBAL_GADGET) {
      answer = action.onGetGlobalGadget(a);
    } else if (op == OP_GET_NODE) {
      answer = action.onGetNode(a);
    } else if (op == OP_GET_GLOBAL_NODE) {
      answer = action.onGetGlobalNode(a);
    } else if (op == OP_GET_SPECIAL) {
      answer = action.onGetSpecial(a);
    } else if (op == OP_SIGNAL) {
      answer = action.onSignal(a);
    } else if (op == OP_MDL_SHOW || op == OP_MDL_HIDE) {
      answer = action.onShowHide(a, op);
    } else if (op >= OP_BF && op <= OP_BK) {
      answer = action.onBranch(a, op);
      if (answer == 1) p += a;
    } else if (op == OP_CAST) {
      answer = action.onCast(a);
    } else if (op == OP_NEW) {
      answer = action.onNew(a);
    } else if (op >= OP_STATUS && op < OP_SEND) {
      answer = action.onStatus(a, op);
    } else if (op >= OP_SEND) {
      answer = action.onSend(a, op);
    } else {
      answer = action.onOther(op);
    }
    if (answer == 2) return 2;
  }
  return 0;
}

void Fnct::exec(eObject* sender, eObject* activator) {
  if (!sender || !sender->isKindOf<Actor>()) return;
  Actor* actor = static_cast<Actor*>(sender);
  // The activator is no object here but a number in a pointer, and must not be dereferenced. State
  // 3 with byte offset 20 arrives as 20 * AFTER_STATE_LIMIT + 3; the remainder gives the state's
  // index and the quotient the offset.
  const uintptr_t packed = reinterpret_cast<uintptr_t>(activator);
  Script* script = actor->script();
  State* state = script ? script->stateAt(int(packed % AFTER_STATE_LIMIT)) : nullptr;
  const uintptr_t offset = packed / AFTER_STATE_LIMIT;
  if (!state || offset >= uintptr_t(codeLength)) return;
  runAfterBody(this, actor, state, int(offset));
}

int CodeAction2::visit(const Fnct* fnct, const State* state) { return fnct ? fnct->traverse(*this, state) : 0; }

// Covers the enter, update, leave and statecode blocks, then the handlers; the session blocks and
// the function map are not walked. A 2 from one routine stops the rest, and a missing block
// answers 0 through visit.
int CodeAction2::visitRoutines(const State* state) {
  static const int kinds[] = {Fnct::BLOCK_ENTER, Fnct::BLOCK_UPDATE, Fnct::BLOCK_LEAVE, Fnct::BLOCK_STATECODE};
  for (int kind : kinds)
    if (visit(state->routine(kind), state) == 2) return 2;
  for (const eRefPtr<When>& w : state->handlers())
    if (w && visit(w->handler(), state) == 2) return 2;
  return 0;
}
