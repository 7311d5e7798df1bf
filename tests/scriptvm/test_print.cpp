// The output of the print instructions and of the built-in print functions.
#include <gtest/gtest.h>

#include "VmTestUtil.h"

namespace {
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class Printing : public VmTest {
 protected:
  // The values are pushed in list order, so the last one ends on top of the stack. Capture starts
  // after the bytecode is built, so the answer holds only what the run wrote.
  std::string printed(std::initializer_list<float> values, uint8_t op) {
    BytecodeWriter w;
    for (float v : values) w.op(OP_PUSH_F).f32(v);
    w.op(op);
    CaptureStdout();
    run(w);
    return GetCapturedStdout();
  }
};

TEST_F(Printing, EachValueKindHasItsForm) {
  struct Case {
    std::initializer_list<float> values;
    uint8_t op;
    const char* text;
  };
  // A quaternion is pushed x, y, z, w and printed as axis and angle in degrees. With w = 0 the
  // half angle is 90, which gives 180; the identity has no axis of its own and prints (0, 0, 1)
  // with angle 0.
  const Case cases[] = {
      {{0.1f}, OP_PRINT_F, "0.1"},
      {{1.5f, 2}, OP_PRINT_V2, "(1.5, 2)"},
      {{1.5f, 2}, OP_PRINT_P2, "(1.5, 2)"},
      {{1, 2, 3}, OP_PRINT_V3, "(1, 2, 3)"},
      {{1, 2, 3}, OP_PRINT_LN, "(1, 2, 3)"},
      {{1, 2, 3, 4}, OP_PRINT_V4, "(1, 2, 3, 4)"},
      {{0, 0, 1, 5}, OP_PRINT_PL, "(0, 0, 1)  5"},
      {{0, 0, 0, 1}, OP_PRINT_Q, "((0, 0, 1), 0)"},
      {{1, 0, 0, 0}, OP_PRINT_Q, "((1, 0, 0), 180)"},
  };
  for (const Case& c : cases) EXPECT_EQ(printed(c.values, c.op), c.text) << opcodeNames[c.op];

  BytecodeWriter w;
  const int hi = script->addStringConst("hi");
  w.op(OP_PUSH_I).i32(-5).op(OP_PRINT_I).op(OP_PUSH_I1).op(OP_PRINT_Z).op(OP_PUSH_0).op(OP_PRINT_Z);
  // The same zero cell that printed as false above prints as <null> when taken as a reference.
  w.op(OP_PUSH_T, hi).op(OP_PRINT_T).op(OP_PUSH_0).op(OP_PRINT_R).op(OP_PRINT_NL);
  CaptureStdout();
  run(w);
  EXPECT_EQ(GetCapturedStdout(), "-5truefalsehi<null>\n");
}

TEST_F(Printing, BuiltinPrintFunctionsWriteALineEach) {
  const int hi = script->addStringConst("hi");
  BytecodeWriter w;
  // The operand of OP_INVOKE picks the built-in: 2 takes a float, 4 a bool and 5 a text.
  w.op(OP_PUSH_F).f32(1.5f).op(OP_INVOKE, 2).op(OP_PUSH_I1).op(OP_INVOKE, 4).op(OP_PUSH_T, hi).op(OP_INVOKE, 5);
  CaptureStdout();
  run(w);
  EXPECT_EQ(GetCapturedStdout(), "** 1.5\n** true\n** hi\n");
  // Each built-in has to take its argument off the stack, or three cells would be left here.
  EXPECT_EQ(stackUse(), 0);
}
}  // namespace
