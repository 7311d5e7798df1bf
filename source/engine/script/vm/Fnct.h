#pragma once
// Fnct: a compiled script routine, owning its bytecode; its disassembler and its instruction walker.
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "engine/script/events/EventSys.h"
#include "engine/script/vm/Bytecode.h"
#include "engine/script/vm/ScriptType.h"

class Actor;
class CodeAction2;
class Script;
class State;

// A request to change state, as a shift instruction makes it.
struct ShiftRequest {
  int16_t target = 0;           // index in the class's state table
  int16_t commonAncestor = -1;  // -1: none
  float blend = 0;
  uint8_t easeFrom = 0;
  uint8_t easeTo = 0;
  uint8_t blendArgs = 0;          // 0 to 3
  const State* origin = nullptr;  // the state whose code made the request
};

class Fnct : public eRefCounter, public eExecable {
 public:
  enum BlockKind : uint16_t {
    BLOCK_ENTER = 0,
    BLOCK_UPDATE = 1,
    BLOCK_LEAVE = 2,
    BLOCK_BEGIN_SESSION = 3,
    BLOCK_END_SESSION = 4,
    BLOCK_RESTART_SESSION = 5,
    BLOCK_STATECODE = 6,
    BLOCK_COUNT = 7,
    FIRST_FUNCTION = 7,  // 7 + n: the n-th named function of the class
    BLOCK_WHEN = 0xFFFE,
    BLOCK_HANDLE = 0xFFFF,
  };
  // Set at construction, cleared once code has been generated.
  static constexpr uint16_t FLAG_NO_CODE = 0x20;
  // Bytes kept behind the code, so that a cut-off operand reads no further than the buffer.
  static constexpr int CODE_TAIL = 8;
  // The opcode, invalid in the bytecode, of the word that ends the machine's code.
  static constexpr uint8_t CODE_END = 0xFF;

  Fnct(const eString& name, const ScriptType* returnType);
  Fnct(const Fnct&) = delete;
  Fnct& operator=(const Fnct&) = delete;
  ~Fnct() override;

  // Takes the code and verifies that its branches and "after" bodies stay on its instructions and its local
  // operands in its frame; the locals and parameters must be final. Fatal for code that fails.
  void setCode(const uint8_t* bytes, int length);

  // The block's name for blocks, else the routine's name.
  eString printedName() const;
  static const char* blockName(int kind);
  bool isNamedFunction() const { return blockKind >= FIRST_FUNCTION && blockKind < BLOCK_WHEN; }
  int functionIndex() const { return blockKind - FIRST_FUNCTION; }
  int returnCode() const { return returnType ? returnType->code : TYPE_VOID; }
  int returnCells() const { return m_returnCells; }
  // The code as the machine runs it: one word per instruction (opcode in the low byte, its operand above), a
  // second word for the operands that do not fit, and a last word with the opcode CODE_END. An opcode whose
  // operands are unknown ends the words as CODE_END with that opcode for operand.
  const uint32_t* words() const { return m_wordData; }
  const uint32_t* endWord() const { return m_wordData + m_wordCount - 1; }
  // The byte offset of the instruction that the word belongs to.
  int byteOffsetOf(const uint32_t* word) const { return m_offsetData[int(word - m_wordData)]; }
  // The word of the instruction that starts at the byte offset; null when none starts there.
  const uint32_t* wordAt(int byteOffset) const;
  // The cells of the parameters, as they were when the code was set.
  int paramCells() const { return m_paramCells; }
  // Whether code set from now on runs common sequences as fused instructions (the tests compare runs without).
  static bool fuseSequences;

  // "numLocals = n", then one line per instruction.
  void dump(std::ostream& os, int indent, bool showAddresses, const Script* script, const State* state) const;
  // The function head: return type, name in light green, parameter types.
  void dumpHead(std::ostream& os, int indent) const;
  // 2 when a callback stopped the walk, else 0.
  int traverse(CodeAction2& action, const State* state) const;

  // Runs a delayed "after" body: the sender is the actor, the activator carries the packed start.
  void exec(eObject* sender, eObject* activator) override;
  eRefCounter* execHolder() override { return this; }

  uint16_t localCells = 0;
  const ScriptType* const returnType;
  eString name;
  uint16_t blockKind = BLOCK_HANDLE;
  uint16_t flags = FLAG_NO_CODE;
  eArray<const ScriptType*> params;
  int32_t codeLength = 0;
  uint8_t* code = nullptr;

 private:
  struct LoadBuffers;
  static thread_local LoadBuffers t_loadBuffers;
  // The longest fused sequence.
  static constexpr int FUSE_LOOKAHEAD = 6;

  void loadWords(LoadBuffers& buffers);
  // Back to no code: the shared end word and code tail, nothing allocated.
  void clearCode();
  static void fuseWords(const uint8_t* opcodes, const int32_t* firstWords, int count, uint32_t* words);

  int m_returnCells;
  int m_paramCells = 0;
  // The words and their offsets: in m_words once code is set, else the shared end word.
  const uint32_t* m_wordData;
  const int32_t* m_offsetData;
  int m_wordCount;
  std::vector<uint32_t> m_words;  // the words, then their offsets
};

// "after" bodies start at (state index) + (offset from the code start) * AFTER_STATE_LIMIT.
constexpr int AFTER_STATE_LIMIT = 4096;
constexpr int32_t AFTER_OFFSET_LIMIT = 1 << 20;
inline uintptr_t packAfterStart(int stateIndex, int offset) {
  return uintptr_t(stateIndex + offset * AFTER_STATE_LIMIT);
}

// Visitor of a routine's instructions, one operation per kind; answering 2 stops the walk.
class CodeAction2 {
 public:
  virtual ~CodeAction2() = default;
  virtual int onNop() { return 0; }
  virtual int onEnd() { return 0; }
  virtual int onStatus(int /*messageIndex*/, int /*opcode*/) { return 0; }
  virtual int onSend(int /*messageIndex*/, int /*opcode*/) { return 0; }
  virtual int onShift(const ShiftRequest& /*request*/, int /*opcode*/) { return 0; }
  virtual int onOwner() { return 0; }
  virtual int onSuper() { return 0; }
  // Answering 1 skips the body.
  virtual int onAfter(int /*bodyLength*/) { return 0; }
  virtual int onShowHide(int /*modelEntry*/, int /*opcode*/) { return 0; }
  virtual int onReserved(int /*a*/, int /*b*/) { return 0; }
  virtual int onSignal(int /*signalIndex*/) { return 0; }
  // Answering 1 moves the walk forward by the offset.
  virtual int onBranch(int /*offset*/, int /*opcode*/) { return 0; }
  virtual int onOther(int /*opcode*/) { return 0; }
  virtual int onInvoke(int /*builtinIndex*/) { return 0; }
  virtual int onFnInvoke(int /*functionIndex*/, int /*argCells*/, int /*returnType*/) { return 0; }
  virtual int onInvokeMember(int /*symbolIndex*/) { return 0; }
  virtual int onPushFloat(float /*value*/) { return 0; }
  virtual int onPushInt(int32_t /*value*/) { return 0; }
  virtual int onPushString(int /*stringIndex*/) { return 0; }
  virtual int onLoad(int /*local*/) { return 0; }
  virtual int onStore(int /*local*/) { return 0; }
  virtual int onGetField(int /*cell*/) { return 0; }
  virtual int onPutField(int /*cell*/) { return 0; }
  virtual int onGetGadget(int /*slot*/) { return 0; }
  virtual int onGetGlobalGadget(int /*index*/) { return 0; }
  virtual int onGetGlobalNode(int /*index*/) { return 0; }
  virtual int onGetNode(int /*slot*/) { return 0; }
  virtual int onGetSpecial(int /*index*/) { return 0; }
  virtual int onCast(int /*classIndex*/) { return 0; }
  virtual int onNew(int /*classIndex*/) { return 0; }
  // Walks the routine when it is present.
  virtual int visit(const Fnct* fnct, const State* state);
  // The state's enter, update, leave and statecode routines, then each of its handlers' code.
  virtual int visitRoutines(const State* state);
};
