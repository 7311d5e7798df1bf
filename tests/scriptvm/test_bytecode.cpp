// Operand encodings, the disassembly text and the instruction walker.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "VmTestUtil.h"
#include "engine/script/vm/Bytecode.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/Script.h"

namespace {
// Widens each byte to int, so the results compare directly with the brace lists below and a failed
// comparison prints numbers, not characters.
std::vector<int> bytesOf(const BytecodeWriter& w) { return std::vector<int>(w.data(), w.data() + w.size()); }

TEST(Bytecode, IndexOperandsEncodeInOneOrTwoBytesAndReadBack) {
  struct Case {
    int value;
    std::vector<int> bytes;
  };
  // Values up to 127 take one byte. Larger ones set the top bit of the first byte, put the high
  // seven bits there and the low eight in the second: 300 is 0x12C, so 0x81, 0x2C. That leaves 15
  // bits, hence the limit 0x7FFF.
  const Case cases[] = {{0, {0x00}}, {127, {0x7F}}, {128, {0x80, 0x80}}, {300, {0x81, 0x2C}}, {0x7FFF, {0xFF, 0xFF}}};
  for (const Case& c : cases) {
    BytecodeWriter w;
    w.index(c.value);
    EXPECT_EQ(bytesOf(w), c.bytes) << c.value;
    // The reader advances the pointer it is given, so comparing p with the end of the data proves
    // that it consumed exactly what the writer produced.
    const uint8_t* p = w.data();
    EXPECT_EQ(readIndex(p), c.value);
    EXPECT_EQ(p, w.data() + w.size());
  }
  // The reader goes by the top bit alone: a small value in the two-byte form still reads back as 0
  // and consumes both bytes.
  const uint8_t zeroInTwo[] = {0x80, 0x00};
  const uint8_t* p = zeroInTwo;
  EXPECT_EQ(readIndex(p), 0);
  EXPECT_EQ(p, zeroInTwo + 2);
  EXPECT_EQ(fatalMessageOf([] { BytecodeWriter().index(0x8000); }),
            "bytecode: index operand 32768 outside 0..32767 (MAX_INDEX_OPERAND).");
}

TEST(Bytecode, BlendOperandsEscapeMinus128AndWideValues) {
  struct Case {
    int value;
    std::vector<int> bytes;
  };
  // One signed byte covers -127..127. The byte 0x80 is the escape for a little-endian 16-bit
  // value, so -128, whose own byte would be 0x80, needs the long form too. -300 is 0xFED4, stored
  // as 0x80, 0xD4, 0xFE.
  const Case cases[] = {{0, {0x00}},
                        {127, {0x7F}},
                        {-127, {0x81}},
                        {128, {0x80, 0x80, 0x00}},
                        {-128, {0x80, 0x80, 0xFF}},
                        {-300, {0x80, 0xD4, 0xFE}}};
  for (const Case& c : cases) {
    BytecodeWriter w;
    w.blend(c.value);
    EXPECT_EQ(bytesOf(w), c.bytes) << c.value;
    const uint8_t* p = w.data();
    EXPECT_EQ(readShortOffset(p), c.value);
    EXPECT_EQ(p, w.data() + w.size());
  }
}

TEST(Bytecode, IntAndFloatOperandsAreLittleEndian) {
  BytecodeWriter w;
  w.i32(0x12345678).f32(1.0f);
  // 1.0f has the bit pattern 0x3F800000, so its low zero bytes come first and 0x3F last.
  EXPECT_EQ(bytesOf(w), (std::vector<int>{0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F}));
  const uint8_t* p = w.data();
  EXPECT_EQ(readInt32(p), 0x12345678);
  EXPECT_EQ(readFloat32(p), 1.0f);
}

// A class with a child state "Walk" that the root's shift table names, a signal and a few strings.
class Disassembly : public testing::Test {
 protected:
  Disassembly() {
    script->setName("Test");
    // The script is added as its own first state, which makes the root state 0 and Walk state 1.
    // The shift entry {1, 0} relies on that order: target Walk, common ancestor the root.
    script->addState(script.get());
    script->addChild(walk.get());
    script->addState(walk.get());
    script->shiftTable().append(ShiftEntry{1, 0});
    // A new Script already holds "disable" as string 0 and "enable" as string 1, so these two
    // become 2 and 3, the numbers the tests use as operands.
    script->addStringConst("a\\b\n");
    script->addStringConst("hit");
    script->addSignal("open");
  }
  eRefPtr<Script> script = new Script;
  eRefPtr<State> walk = new State("Walk");
};

TEST_F(Disassembly, ListsEveryOperandForm) {
  BytecodeWriter w;
  w.op(OP_PUSH_I).i32(-5).op(OP_PUSH_F).f32(1.5f).op(OP_PUSH_T, 2).op(OP_LOAD).local(-1).op(OP_STORE).local(0);
  // Jump distances count from the end of the jump instruction. The bf at 0x012 is two bytes long,
  // so +2 leads to 0x016; the bk at 0x016 stores a positive 8 and goes from 0x018 back to 0x010.
  w.op(OP_GET_FIELD + 1, 3).jump(OP_BF, 2).op(OP_NOP).op(OP_NOP).jump(OP_BK, 8);
  w.op(OP_FN_INVOKE).index(1).index(2).byte(TYPE_FLOAT).op(OP_INVOKE, 14);
  // A blend of 10 fits in one byte, so the first shift is three bytes long. -200 needs the
  // three-byte escape, which with the two extra bytes makes the second one seven, from 0x021 to
  // 0x028.
  w.op(OP_SHIFT1, 0).blend(10).op(OP_SHIFT3, 0).blend(-200).byte(5).byte(7);
  w.op(OP_SEND + 3, 3).op(OP_STATUS + 2, 0).op(OP_SIGNAL, 0).op(OP_PAD0).op(OP_END);
  // One local and one int parameter make both local operands valid: parameters lie below zero, so
  // load #-1 reads the parameter and store #0 writes the local.
  eRefPtr<Fnct> f = makeFnct("f", w, 1, TYPE_VOID, Fnct::BLOCK_HANDLE, {TYPE_INT});
  std::ostringstream os;
  f->dump(os, 2, false, script.get(), script.get());
  EXPECT_EQ(os.str(),
            "  numLocals = 1\n"
            "  | 0x000: push_i -5\n"
            "  | 0x005: push_f 1.5\n"
            "  | 0x00A: push_t \"a\\\\b\\n\"\n"
            "  | 0x00C: load #-1\n"
            "  | 0x00E: store #0\n"
            "  | 0x010: get_field2 #3\n"
            "  | 0x012: bf +2 [0x016]\n"
            "  | 0x014: nop\n"
            "  | 0x015: nop\n"
            "  | 0x016: bk -8 [0x010]\n"
            "  | 0x018: fn_invoke #1 (2 cells, retType=float)\n"
            "  | 0x01C: invoke sqrtf\n"
            "  | 0x01E: shift Test::Walk [10](using Test)[tId=1, pId=0]\n"
            "  | 0x021: shift Test::Walk [-200, 5, 7](using Test)[tId=1, pId=0]\n"
            "  | 0x028: send hit(n)\n"
            "  | 0x02A: status disable(ag)\n"
            "  | 0x02C: signal open()\n"
            "  | 0x02E: \n"
            "  | 0x02F: end\n");
}

TEST_F(Disassembly, WithoutAClassNamesStatesAndStringsByNumber) {
  BytecodeWriter w;
  // With no class there is no shift table or string list to look in, so the operands themselves
  // are printed and the common ancestor shows as -1.
  w.op(OP_PUSH_T, 2).op(OP_SHIFT0, 0).op(OP_STATUS + 6, 3).op(OP_SEND + 7, 4);
  eRefPtr<Fnct> f = makeFnct("f", w);
  std::ostringstream os;
  f->dump(os, 0, false, nullptr, nullptr);
  EXPECT_EQ(os.str(),
            "numLocals = 0\n"
            "| 0x000: push_t 2\n"
            "| 0x002: shift 0[tId=0, pId=-1]\n"
            "| 0x004: status #3(ff)\n"
            "| 0x006: send #4(fff)\n");
}

TEST_F(Disassembly, FunctionHeadNamesTypes) {
  BytecodeWriter none;
  eRefPtr<Fnct> f = makeFnct("speed", none, 0, TYPE_FLOAT);
  f->params.append(typeOf(TYPE_INT));
  f->params.append(typeOf(TYPE_VEC3F));
  eRefPtr<Fnct> g = makeFnct("reset", none);
  std::ostringstream os;
  f->dumpHead(os, 4);
  g->dumpHead(os, 0);
  EXPECT_EQ(os.str(), "    float speed( int, vec3f )\nvoid reset()\n");
}

TEST_F(Disassembly, AnOpcodeBeyondTheTableIsFatalInBothTools) {
  BytecodeWriter w;
  // The routine is built outside fatalMessageOf, so building has to accept the unknown byte; the
  // dump and the walker each report it when they reach it after the nop.
  w.op(OP_NOP).byte(0x88);
  eRefPtr<Fnct> f = makeFnct("f", w);
  std::ostringstream os;
  EXPECT_EQ(fatalMessageOf([&] { f->dump(os, 0, false, nullptr, nullptr); }), "unknown op 0x88");
  CodeAction2 action;
  EXPECT_EQ(fatalMessageOf([&] { f->traverse(action, nullptr); }), "unknown op 0x88");
}

// Records the callbacks the walker makes.
class Recorder : public CodeAction2 {
 public:
  std::string trace;
  // The walker goes by what these callbacks return. A nonzero answer to a branch or an "after"
  // makes it skip the bytes covered; zero lets it continue with the next instruction.
  int branchAnswer = 0;
  int afterAnswer = 0;
  // A nonzero value returned here ends the walk and becomes the result of traverse.
  int stopAtSignal = 0;

  int onBranch(int offset, int opcode) override {
    trace += "branch" + std::to_string(opcode) + "+" + std::to_string(offset) + " ";
    return branchAnswer;
  }
  int onAfter(int length) override {
    trace += "after" + std::to_string(length) + " ";
    return afterAnswer;
  }
  int onPushInt(int32_t v) override {
    trace += "int" + std::to_string(v) + " ";
    return 0;
  }
  int onShift(const ShiftRequest& r, int opcode) override {
    trace += "shift" + std::to_string(opcode) + ":" + std::to_string(r.target) + "/" +
             std::to_string(r.commonAncestor) + "/" + std::to_string(int(r.blend)) + " ";
    return 0;
  }
  int onLoad(int local) override {
    trace += "load" + std::to_string(local) + " ";
    return 0;
  }
  int onOther(int opcode) override {
    trace += "op" + std::to_string(opcode) + " ";
    return 0;
  }
  int onSignal(int index) override {
    trace += "signal" + std::to_string(index) + " ";
    return stopAtSignal;
  }
};

TEST_F(Disassembly, WalkerFollowsBranchesAndBodiesOnlyWhenAsked) {
  BytecodeWriter w;
  // The branch distance 5 covers push_i with its four-byte operand, and the after's length 1
  // covers push_0. Local -2 is valid because the vec2f parameter takes two cells.
  w.jump(OP_B, 5).op(OP_PUSH_I).i32(1).jump(OP_AFTER, 1).op(OP_PUSH_0).op(OP_LOAD).local(-2);
  w.op(OP_SHIFT1, 0).blend(4).op(OP_SIGNAL, 0).op(OP_PUSH_I1);
  eRefPtr<Fnct> f = makeFnct("f", w, 0, TYPE_VOID, Fnct::BLOCK_HANDLE, {TYPE_VEC2F});

  Recorder plain;
  EXPECT_EQ(f->traverse(plain, script.get()), 0);
  // With zero answers the walk is linear: the instruction behind the branch and the delayed body
  // are both visited. The shift reads opcode 4, target 1, ancestor 0, blend 4.
  EXPECT_EQ(plain.trace, "branch71+5 int1 after1 op22 load-2 shift4:1/0/4 signal0 op23 ");

  Recorder following;
  following.branchAnswer = 1;
  following.afterAnswer = 1;
  EXPECT_EQ(f->traverse(following, script.get()), 0);
  // int1 and op22 are missing, since the answers of 1 skipped the branched-over push and the body.
  EXPECT_EQ(following.trace, "branch71+5 after1 load-2 shift4:1/0/4 signal0 op23 ");

  Recorder stopping;
  stopping.stopAtSignal = 2;
  EXPECT_EQ(f->traverse(stopping, script.get()), 2);
  EXPECT_EQ(stopping.trace, "branch71+5 int1 after1 op22 load-2 shift4:1/0/4 signal0 ");
}
TEST(ClassLoading, CodeCanGiveWayToNoneAndBack) {
  BytecodeWriter code;
  code.op(OP_PUSH_0).op(OP_POP).op(OP_END);
  eRefPtr<Fnct> f = makeFnct("f", code);
  // Three one-byte instructions become three words, and byte offsets still map to words and back.
  ASSERT_EQ(f->endWord() - f->words(), 3);
  EXPECT_EQ(f->wordAt(1), f->words() + 1);
  EXPECT_EQ(f->byteOffsetOf(f->endWord()), 3);

  // Without code the routine keeps its tail of CODE_END words, so words() can still be read.
  // Offset 0 is then the end and valid; offset 1 has no word.
  f->setCode(nullptr, 0);
  EXPECT_EQ(f->codeLength, 0);
  EXPECT_EQ(f->words(), f->endWord());
  EXPECT_EQ(*f->words(), uint32_t(Fnct::CODE_END));
  EXPECT_EQ(f->byteOffsetOf(f->words()), 0);
  EXPECT_EQ(f->wordAt(0), f->words());
  EXPECT_EQ(f->wordAt(1), nullptr);
  for (int i = 0; i < Fnct::CODE_TAIL; ++i) EXPECT_EQ(f->code[i], Fnct::CODE_END) << i;

  f->setCode(code.data(), code.size());
  EXPECT_EQ(f->endWord() - f->words(), 3);
  EXPECT_EQ(f->words()[1] & 0xFF, uint32_t(OP_POP));
}

TEST(CodeVerification, JumpsMustLandOnInstructionsAndLocalsInTheFrame) {
  struct Case {
    const char* what;
    BytecodeWriter code;
    const char* message;
  };
  BytecodeWriter past, inside, before, body, local, param, jumpFirst, localFirst;
  // Targets, counted from the end of each jump: past goes to 4 in three bytes of code, inside to
  // 3, within push_i's operand, and before to -1. The body of 9 bytes likewise runs over the end.
  past.jump(OP_B, 2).op(OP_NOP);
  inside.jump(OP_BF, 1).op(OP_PUSH_I).i32(0);
  before.op(OP_NOP).jump(OP_BK, 4);
  body.op(OP_PUSH_0).jump(OP_AFTER, 9).op(OP_END);
  // OP_LOAD + 1 reads two cells, here 1 and 2, while the frame's locals are 0 and 1. The store to
  // -2 misses the single parameter at -1.
  local.op(OP_LOAD + 1).local(1);
  param.op(OP_STORE).local(-2);
  // The first fault in code order is the one reported.
  jumpFirst.jump(OP_B, 9).op(OP_LOAD).local(5);
  localFirst.op(OP_LOAD).local(5).jump(OP_B, 9);
  const Case cases[] = {
      {"past the end", past, "bad code in 'f' at 0x000: jump outside the instructions."},
      {"into an operand", inside, "bad code in 'f' at 0x000: jump outside the instructions."},
      {"before the start", before, "bad code in 'f' at 0x001: jump outside the instructions."},
      {"an after body past the end", body, "bad code in 'f' at 0x001: jump outside the instructions."},
      {"two cells past the two locals", local, "bad code in 'f' at 0x000: local operand outside the frame."},
      {"below the one parameter", param, "bad code in 'f' at 0x000: local operand outside the frame."},
      {"a jump past the end before a bad local", jumpFirst, "bad code in 'f' at 0x000: jump outside the instructions."},
      {"a bad local before a jump past the end", localFirst,
       "bad code in 'f' at 0x000: local operand outside the frame."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fatalMessageOf([&] { makeFnct("f", c.code, 2, TYPE_VOID, Fnct::BLOCK_HANDLE, {TYPE_INT}); }), c.message)
        << c.what;
  BytecodeWriter fine;
  // The edges that are still allowed: a two-cell load filling both locals, the parameter at -1,
  // and a jump of 0 that lands exactly on the end of the code.
  fine.op(OP_LOAD + 1).local(0).op(OP_LOAD).local(-1).jump(OP_B, 0);
  EXPECT_EQ(fatalMessageOf([&] { makeFnct("f", fine, 2, TYPE_VOID, Fnct::BLOCK_HANDLE, {TYPE_INT}); }), "<no error>");
}
}  // namespace
