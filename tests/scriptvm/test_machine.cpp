// The virtual machine: arithmetic, calls and returns, defaults, stack limits, yields, delayed bodies and sends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "VmTestUtil.h"
#include "core/lang/Cloner.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Gadget.h"

namespace {
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

constexpr int32_t INT_MIN32 = std::numeric_limits<int32_t>::min();
constexpr int32_t INT_MAX32 = std::numeric_limits<int32_t>::max();

class Machine : public VmTest {};

TEST_F(Machine, IntegerOperationsWrapAndRoundTowardZero) {
  struct Case {
    uint8_t op;
    int32_t a, b, expected;
  };
  // Results keep their low 32 bits: 65536 * 65536 is 2^32, which leaves 0. Shift counts use their
  // low five bits, so 8 shifted right by 33 moves by 1 and gives 4, and a shift by 32 changes
  // nothing. The remainder takes the sign of the dividend.
  const Case cases[] = {
      {OP_IADD, INT_MAX32, 1, INT_MIN32},
      {OP_ISUB, 3, 5, -2},
      {OP_IMUL, 65536, 65536, 0},
      {OP_IDIV, -7, 2, -3},
      {OP_IDIV, 7, -2, -3},
      {OP_IREM, -7, 2, -1},
      {OP_IREM, 7, -2, 1},
      {OP_IREM, INT_MIN32, -1, 0},
      {OP_IAND, 12, 10, 8},
      {OP_IOR, 12, 10, 14},
      {OP_IXOR, 12, 10, 6},
      {OP_ISHR, -8, 1, -4},
      {OP_ISAR, -8, 1, -4},
      {OP_ISHR, 8, 33, 4},
      {OP_ISAL, 1, 31, INT_MIN32},
      {OP_ISAL, 3, 32, 3},
      {OP_ILT, -1, 0, 1},
      {OP_ILE, 2, 2, 1},
      {OP_IGT, 2, 2, 0},
      {OP_IGE, 2, 3, 0},
      {OP_INE, 2, 3, 1},
      {OP_IEQ, 2, 3, 0},
  };
  for (const Case& c : cases) {
    BytecodeWriter w;
    // The left operand is pushed first and the right one lies on top, so OP_ISUB on 3 and 5 gives
    // -2. The result goes to field 0, where the test can read it after the run.
    w.op(OP_PUSH_I).i32(c.a).op(OP_PUSH_I).i32(c.b).op(c.op).op(OP_PUT_FIELD, 0);
    EXPECT_EQ(run(w), RUN_FINISHED);
    EXPECT_EQ(field(0), c.expected) << opcodeNames[c.op] << " " << c.a << ", " << c.b;
  }
  struct Unary {
    uint8_t op;
    int32_t a, expected;
  };
  // The negative of INT_MIN32 does not fit and stays INT_MIN32. The narrowing conversions keep the
  // low bits and extend their sign: 0x18000 keeps 0x8000, which is -32768, and 0x1FF keeps 0xFF,
  // which is -1.
  const Unary unary[] = {
      {OP_INEG, INT_MIN32, INT_MIN32}, {OP_INEG, 5, -5},   {OP_INOT, 0, -1}, {OP_ZNOT, 5, 0}, {OP_ZNOT, 0, 1},
      {OP_I2S, 0x18000, -32768},       {OP_I2B, 0x1FF, -1}};
  for (const Unary& c : unary) {
    BytecodeWriter w;
    w.op(OP_PUSH_I).i32(c.a).op(c.op).op(OP_PUT_FIELD, 0);
    run(w);
    EXPECT_EQ(field(0), c.expected) << opcodeNames[c.op] << " " << c.a;
  }
}

TEST_F(Machine, FloatOperationsFollowIeee) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    uint8_t op;
    float a, b;
    float expected;  // a comparison's 1 or 0 is compared as an int
    bool isInt;
  };
  const Case cases[] = {
      {OP_FDIV, 1, 0, inf, false},     {OP_FDIV, -1, 0, -inf, false},        {OP_FMUL, 1.5f, 4, 6, false},
      {OP_FREM, 7.5f, 2, 1.5f, false}, {OP_FADD, 0.25f, 0.5f, 0.75f, false}, {OP_FSUB, 1, 3, -2, false},
      {OP_FNE, nan, nan, 1, true},     {OP_FEQ, nan, nan, 0, true},          {OP_FLT, 1, 2, 1, true},
      {OP_FGE, 1, 2, 0, true}};
  for (const Case& c : cases) {
    BytecodeWriter w;
    w.op(OP_PUSH_F).f32(c.a).op(OP_PUSH_F).f32(c.b).op(c.op).op(OP_PUT_FIELD, 0);
    run(w);
    // A cell carries no type, so the test must know whether to read it as an int or as a float:
    // the int 1 from a comparison read as float bits would be a tiny number, not 1.0.
    if (c.isInt)
      EXPECT_EQ(field(0), int(c.expected)) << opcodeNames[c.op];
    else
      EXPECT_EQ(floatField(0), c.expected) << opcodeNames[c.op];
  }
  // This case stands apart from the table because NaN is unequal to itself, so an EXPECT_EQ on the
  // result could not succeed.
  BytecodeWriter nanDivide;
  nanDivide.op(OP_PUSH_F).f32(0).op(OP_PUSH_F).f32(0).op(OP_FDIV).op(OP_PUT_FIELD, 0);
  run(nanDivide);
  EXPECT_TRUE(std::isnan(floatField(0)));

  struct Conversion {
    float in;
    int32_t out;
  };
  // Conversion cuts off the fraction toward zero, -2.7 to -2. NaN and values beyond the int range,
  // such as 3e9, give INT_MIN32.
  const Conversion conversions[] = {{-2.7f, -2}, {2.7f, 2}, {nan, INT_MIN32}, {3e9f, INT_MIN32}};
  for (const Conversion& c : conversions) {
    BytecodeWriter w;
    w.op(OP_PUSH_F).f32(c.in).op(OP_F2I).op(OP_PUT_FIELD, 0);
    run(w);
    EXPECT_EQ(field(0), c.out) << c.in;
  }
  BytecodeWriter toFloat;
  toFloat.op(OP_PUSH_I).i32(-3).op(OP_I2F).op(OP_PUT_FIELD, 0);
  run(toFloat);
  EXPECT_EQ(floatField(0), -3.0f);
}

TEST_F(Machine, ComparisonsFollowedByABranchTakeTheSameWayAsTheirValue) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    uint8_t op;
    float a, b;
    bool holds;
    bool isFloat;
  };
  const Case cases[] = {
      {OP_ILT, -1, 0, true, false}, {OP_ILT, 0, 0, false, false}, {OP_ILE, 2, 2, true, false},
      {OP_IGT, 3, 2, true, false},  {OP_IGE, 2, 3, false, false}, {OP_IEQ, 5, 5, true, false},
      {OP_INE, 5, 5, false, false}, {OP_FLT, 1, 2, true, true},   {OP_FLE, 2, 1, false, true},
      {OP_FGT, 2, 1, true, true},   {OP_FGE, nan, 1, false, true}, {OP_FEQ, nan, nan, false, true},
      {OP_FNE, nan, nan, true, true}};
  // Operands as constants (the pair a compare can run with) and as fields (the compare alone).
  for (bool fromFields : {false, true})
    for (uint8_t branch : {OP_BF, OP_BT})
      for (const Case& c : cases) {
        // The branch jumps over this body, so field 0 becomes 1 exactly when the branch was not
        // taken.
        BytecodeWriter body;
        body.op(OP_PUSH_I).i32(1).op(OP_PUT_FIELD, 0);
        BytecodeWriter w;
        for (int operand : {1, 2}) {
          const float v = operand == 1 ? c.a : c.b;
          if (fromFields) {
            w.op(OP_GET_FIELD, operand);
          } else if (c.isFloat) {
            w.op(OP_PUSH_F).f32(v);
          } else {
            w.op(OP_PUSH_I).i32(int32_t(v));
          }
        }
        w.op(c.op).jump(branch, body.size()).append(body);
        // The same actor serves all the cases, so field 0 is cleared to keep an earlier body's 1
        // from counting. Fields 1 and 2 hold the operands for the variant that loads them from
        // fields.
        actor->cells[0] = cellFromInt(0);
        actor->cells[1] = c.isFloat ? cellFromFloat(c.a) : cellFromInt(int32_t(c.a));
        actor->cells[2] = c.isFloat ? cellFromFloat(c.b) : cellFromInt(int32_t(c.b));
        EXPECT_EQ(run(w), RUN_FINISHED);
        const bool bodyRan = field(0) == 1;
        // OP_BF jumps when the comparison is false, so the body runs when it holds; OP_BT is the
        // reverse. For -1 < 0, bf falls into the body and bt skips it. A NaN operand makes each
        // ordered comparison here false.
        EXPECT_EQ(bodyRan, branch == OP_BF ? c.holds : !c.holds)
            << opcodeNames[c.op] << " " << c.a << ", " << c.b << " " << opcodeNames[branch] << (fromFields ? " fields" : "");
      }
}

TEST_F(Machine, IntegerDivisionFaultsAreFatalNamingTheRoutine) {
  struct Case {
    uint8_t op;
    int32_t a, b;
    const char* what;
  };
  // INT_MIN32 / -1 would be 2147483648, one more than an int can hold, so it is a fault, whereas
  // the remainder of the same pair is a plain 0.
  const Case cases[] = {{OP_IDIV, 1, 0, "integer division by zero"},
                        {OP_IREM, 1, 0, "integer remainder by zero"},
                        {OP_IDIV, INT_MIN32, -1, "integer division overflow (-2147483648 / -1)"}};
  for (const Case& c : cases) {
    BytecodeWriter w;
    w.op(OP_PUSH_I).i32(c.a).op(OP_PUSH_I).i32(c.b).op(c.op);
    CaptureStdout();
    // The fault is reported at the dividing instruction: two push_i of five bytes each put it at
    // offset 10.
    EXPECT_EQ(fatalMessageOf([&] { run(w); }),
              std::string(c.what) + " in 'test'/65535 at 10.\nin actor hero\nin state Test\nin script Test\n");
    GetCapturedStdout();
  }
}

TEST_F(Machine, CallsSeeArgumentsBelowTheBaseAndZeroedLocals) {
  // g(a, b) with 3 locals: l0 = a, l2 = b, return float(l0 - l2 + l1), l1 never written.
  BytecodeWriter g;
  // The operands are written here as raw bytes, in which a local's slot is stored plus 16: 14 and
  // 15 are the parameters at -2 and -1, and 16 to 18 are locals 0 to 2.
  g.op(OP_LOAD).index(14).op(OP_STORE).index(16).op(OP_LOAD).index(15).op(OP_STORE).index(18);
  g.op(OP_LOAD).index(16).op(OP_LOAD).index(18).op(OP_ISUB).op(OP_LOAD).index(17).op(OP_IADD).op(OP_I2F).op(OP_RETURN);
  addFunction("g", g, {TYPE_INT, TYPE_INT}, TYPE_FLOAT, 3);
  BytecodeWriter caller;
  // Seven cells are filled with 77 and popped again, OP_POP + 3 taking four and OP_POP + 2 three.
  // The callee's locals later land on these used cells, so an l1 that was not zeroed would give 84
  // instead of 10 - 3 + 0 = 7.
  for (int i = 0; i < 7; ++i) caller.op(OP_PUSH_I).i32(77);
  caller.op(OP_POP + 3).op(OP_POP + 2);
  // The 99 lies below the call's target and arguments. Finding it in field 0 afterwards proves
  // that the call removed just its own cells.
  caller.op(OP_PUSH_I).i32(99).op(OP_GET_OBJ).op(OP_PUSH_I).i32(10).op(OP_PUSH_I).i32(3);
  caller.op(OP_FN_INVOKE).index(0).index(2).byte(TYPE_FLOAT).op(OP_PUT_FIELD, 1).op(OP_PUT_FIELD, 0);
  EXPECT_EQ(run(caller), RUN_FINISHED);
  EXPECT_EQ(field(0), 99);
  EXPECT_EQ(floatField(1), 7.0f);
  EXPECT_EQ(stackUse(), 0);
  EXPECT_EQ(frameUse(), 0);
}

TEST_F(Machine, CallsThatRunNothingPushTheReturnTypesDefault) {
  // There is no OP_RETURN, so this routine ends without a value and the call has to supply the
  // default for its int return type.
  BytecodeWriter fallsOff;
  fallsOff.op(OP_PUSH_I).i32(5).op(OP_POP);
  addFunction("fallsOff", fallsOff, {}, TYPE_INT);
  BytecodeWriter five;
  five.op(OP_PUSH_I).i32(5).op(OP_RETURN);
  addFunction("five", five, {TYPE_INT}, TYPE_INT);
  struct Case {
    const char* what;
    int fn;
    int returnType;
    bool nullTarget;
  };
  const Case cases[] = {{"falling off the end", 0, TYPE_INT, false},
                        {"null actor, int", 1, TYPE_INT, true},
                        {"null actor, vec3f", 1, TYPE_VEC3F, true},
                        {"null actor, str", 1, TYPE_STR, true},
                        {"null actor, void", 1, TYPE_VOID, true}};
  for (const Case& c : cases) {
    // Fields start at -1 so that a default of 0 written by the call can be told from a field left
    // untouched.
    for (int i = 0; i < FIELD_COUNT; ++i) actor->cells[i] = cellFromInt(-1);
    BytecodeWriter w;
    // The 42 marks the stack level below the call: if too many or too few result cells were
    // pushed, the last store would not find it.
    w.op(OP_PUSH_I).i32(42).op(c.nullTarget ? OP_PUSH_0 : OP_GET_OBJ);
    if (c.fn == 1) w.op(OP_PUSH_I).i32(8);
    w.op(OP_FN_INVOKE).index(c.fn).index(c.fn == 1 ? 1 : 0).byte(uint8_t(c.returnType));
    const int cells = cellsOfType(c.returnType);
    // The last result cell is on top, so the stores run downward. A vec3f fills fields 3, 2 and 1,
    // and the marker then goes to field 0.
    for (int i = cells; i >= 1; --i) w.op(OP_PUT_FIELD, i);
    w.op(OP_PUT_FIELD, 0);
    run(w);
    EXPECT_EQ(field(0), 42) << c.what;
    for (int i = 1; i <= cells; ++i)
      EXPECT_EQ(actor->cells[i], c.returnType == TYPE_STR ? cellFromString(eString()) : 0) << c.what;
    // The field after the last result is still -1, so nothing was stored beyond the type's cells.
    // For void that is already field 1.
    EXPECT_EQ(field(cells + 1), -1) << c.what;
  }
}

TEST_F(Machine, SelfCallsNeedAnActiveStateThatMapsTheFunction) {
  BytecodeWriter five;
  five.op(OP_PUSH_I).i32(5).op(OP_RETURN);
  addFunction("five", five, {}, TYPE_INT);
  BytecodeWriter w;
  w.op(OP_GET_OBJ).op(OP_FN_INVOKE).index(0).index(0).byte(TYPE_INT).op(OP_PUT_FIELD, 0);
  run(w);
  EXPECT_EQ(field(0), 5);
  // With no active state there is no function map to look the function up in, so the call answers
  // the int default, 0, which replaces the 5 in field 0.
  actor->activeDepth = 0;
  run(w);
  EXPECT_EQ(field(0), 0);
  actor->activeDepth = 1;
  // Now a state is active, but its map has no routine for this function. Field 0 already holds 0
  // from the run before, so it is set to -1 to make the new 0 visible.
  script->functionMap()[0] = State::NO_ROUTINE;
  actor->cells[0] = cellFromInt(-1);
  run(w);
  EXPECT_EQ(field(0), 0);
}

TEST_F(Machine, CrossActorCallsRunOnTheTargetsFields) {
  BytecodeWriter getF0;
  getF0.op(OP_GET_FIELD, 0).op(OP_PUSH_I).i32(1000).op(OP_IADD).op(OP_RETURN);
  addFunction("getF0", getF0, {}, TYPE_INT);
  eRefPtr<Actor> other = makeActor("other");
  // The routine reads its own field 0, so 7 + 1000 = 1007 shows that it ran on the other actor's
  // cells, while the result came back to the caller's stack.
  other->cells[0] = cellFromInt(7);
  actor->cells[1] = cellFromObject(other.get());
  BytecodeWriter w;
  w.op(OP_GET_FIELD, 1).op(OP_FN_INVOKE).index(0).index(0).byte(TYPE_INT).op(OP_PUT_FIELD, 2);
  run(w);
  EXPECT_EQ(field(2), 1007);
  // The callee must leave nothing behind on the target actor's own stack.
  EXPECT_EQ(int(other->stackTop - other->stack), 0);
}

TEST_F(Machine, TheThirtyThirdFrameIsAStackOverflow) {
  BytecodeWriter recurse;
  // The routine calls itself without end. get_obj is one byte long, which puts the failing call at
  // offset 1.
  recurse.op(OP_GET_OBJ).op(OP_FN_INVOKE).index(0).index(0).byte(TYPE_VOID).op(OP_RETURN);
  Fnct* r = addFunction("r", recurse, {}, TYPE_VOID);
  CaptureStdout();
  EXPECT_EQ(
      fatalMessageOf([&] { run(r); }),
      "stack overflow (32 frames, MACHINE_MAX_FRAMES) in 'r'/7 at 1.\nin actor hero\nin state Test\nin script Test\n");
  GetCapturedStdout();
  // The refused call adds no frame and the fatal error unwinds none, so all 32 remain in use.
  EXPECT_EQ(frameUse(), MACHINE_MAX_FRAMES);
}

TEST_F(Machine, NoInstructionPushesPastTheLastCell) {
  BytecodeWriter forever;
  // push_i1 takes one byte and bk two, so going back 3 from the end of the jump returns to the
  // push. Each round adds one cell until the stack is full.
  forever.op(OP_PUSH_I1).jump(OP_BK, 3);
  CaptureStdout();
  EXPECT_EQ(fatalMessageOf([&] { run(forever); }),
            "stack overflow in 'test'/65535 at 1.\nin actor hero\nin state Test\nin script Test\n");
  std::string out = GetCapturedStdout();
  // The picture shows the first twelve cells, dots for those left out, and the last thirteen. The
  // actor and state names fill a column of 30 characters, and the column after it is blank.
  std::string picture = "| ";
  for (int i = 0; i < 12; ++i) picture += "1 ";
  picture += "...";
  for (int i = 0; i < 13; ++i) picture += "1 ";
  EXPECT_NE(out.find("hero(Test)" + std::string(20, ' ') + "|" + std::string(30, ' ') + "|  " + picture + "\n"),
            std::string::npos)
      << out;

  // With 61 cells in use, a four-cell load would end past the stack.
  BytecodeWriter wide;
  // The 60 locals and this push make 61 cells; OP_LOAD + 3 copies four more and would need 65. The
  // whole width has to be checked, since the first of the four cells alone would still fit.
  wide.op(OP_PUSH_I1).op(OP_LOAD + 3).local(0);
  eRefPtr<Fnct> f = makeFnct("wide", wide, 60);
  CaptureStdout();
  EXPECT_EQ(fatalMessageOf([&] { run(f.get()); }),
            "stack overflow in 'wide'/65535 at 1.\nin actor hero\nin state Test\nin script Test\n");
  GetCapturedStdout();

  // The routine has no instructions, so the overflow has to be found while its locals are being
  // set up, before any code runs.
  eRefPtr<Fnct> huge = makeFnct("huge", BytecodeWriter(), MACHINE_STACK_CELLS + 1);
  CaptureStdout();
  EXPECT_EQ(fatalMessageOf([&] { run(huge.get()); }),
            "stack overflow in 'huge'/65535 at 0.\nin actor hero\nin state Test\nin script Test\n");
  GetCapturedStdout();
}

TEST_F(Machine, ParametersBelowTheStackAreAFault) {
  BytecodeWriter w;
  w.op(OP_LOAD).local(-1).op(OP_PUT_FIELD, 0);
  eRefPtr<Fnct> f = makeFnct("needsOne", w, 0, TYPE_VOID, Fnct::FIRST_FUNCTION, {TYPE_INT});
  // run pushes no argument, so on an empty stack the parameter's cell would lie before the first
  // one. The machine reports this instead of reading it.
  EXPECT_EQ(fatalMessageOf([&] { run(f.get()); }),
            "parameter cells below the stack in 'needsOne'/7 at 0.\nin actor hero\nin state Test\nin script Test\n");
  // Puts the argument where a caller would have left it: with one cell in use, the frame starts
  // above it and local -1 is stack[0].
  actor->stack[0] = cellFromInt(12);
  actor->stackTop = actor->stack + 1;
  run(f.get());
  EXPECT_EQ(field(0), 12);
}

TEST_F(Machine, YieldSuspendsTheWholeCallChainUntilResumed) {
  BytecodeWriter waits;
  // Field 0 tells how far the routine got: 1 before the yield, 2 after the resume.
  waits.op(OP_PUSH_I).i32(1).op(OP_PUT_FIELD, 0).op(OP_YIELD).op(OP_PUSH_I).i32(2).op(OP_PUT_FIELD, 0);
  waits.op(OP_PUSH_I).i32(30).op(OP_RETURN);
  addFunction("waits", waits, {}, TYPE_INT, 1);
  BytecodeWriter caller;
  caller.op(OP_GET_OBJ).op(OP_FN_INVOKE).index(0).index(0).byte(TYPE_INT).op(OP_PUSH_I).i32(4).op(OP_IADD);
  caller.op(OP_PUT_FIELD, 1);
  eRefPtr<Fnct> f = makeFnct("caller", caller, 2);
  // Run from outside, the caller is the first frame and waits() the second. The yield leaves both
  // in place instead of returning a value to the caller.
  EXPECT_EQ(run(f.get()), RUN_YIELDED);
  EXPECT_EQ(field(0), 1);
  EXPECT_EQ(frameUse(), 2);
  EXPECT_EQ(stackUse(), 4);  // the caller's two locals, the target cell, the callee's local
  ShiftRequest request;
  // With no routine and true in the fifth argument, runCode continues the suspended frames.
  // waits() returns its 30 into the caller, which adds 4 and stores 34.
  EXPECT_EQ(runCode(request, nullptr, actor.get(), nullptr, true, 0), RUN_FINISHED);
  EXPECT_EQ(field(0), 2);
  EXPECT_EQ(field(1), 34);
  EXPECT_EQ(frameUse(), 0);
  EXPECT_EQ(stackUse(), 0);
}

// A clone takes its class without being bound to it, as a loaded actor does: its first run gives it stacks of its
// own, which a suspended routine keeps apart from those of the actor it was copied from.
TEST_F(Machine, AnActorThatTookItsClassUnboundRunsOnStacksOfItsOwn) {
  BytecodeWriter waits;
  waits.op(OP_PUSH_I).i32(5).op(OP_STORE).local(0).op(OP_YIELD).op(OP_RETURN);
  eRefPtr<Fnct> f = makeFnct("waits", waits, 3);
  Cloner cloner;
  eRefPtr<Actor> copy(static_cast<Actor*>(cloner.clone(actor.get())));
  ASSERT_EQ(copy->script(), script.get());
  // Having taken over the class alone, the copy has no frame and no cell in use before its first
  // run.
  EXPECT_EQ(copy->frameTop, copy->frames);
  EXPECT_EQ(copy->stackTop, copy->stack);

  // Both actors are suspended in the same routine at once. If they shared a stack, the second run
  // would disturb the locals of the first.
  EXPECT_EQ(run(f.get(), copy.get()), RUN_YIELDED);
  EXPECT_EQ(run(f.get()), RUN_YIELDED);
  ASSERT_NE(copy->stack, nullptr);
  EXPECT_NE(copy->stack, actor->stack);
  EXPECT_EQ(int(copy->frameTop - copy->frames), 1);
  // The three cells are the routine's locals, and the 5 it stored in local 0 is still there after
  // the other actor's run.
  EXPECT_EQ(int(copy->stackTop - copy->stack), 3);
  EXPECT_EQ(cellToInt(copy->stack[0]), 5);
  EXPECT_EQ(frameUse(), 1);
  EXPECT_EQ(stackUse(), 3);

  ShiftRequest request;
  EXPECT_EQ(runCode(request, nullptr, copy.get(), nullptr, true, 0), RUN_FINISHED);
  EXPECT_EQ(int(copy->frameTop - copy->frames), 0);
  EXPECT_EQ(int(copy->stackTop - copy->stack), 0);
  // Finishing the copy must leave the original suspended with its one frame, which the next call
  // then resumes.
  EXPECT_EQ(frameUse(), 1);
  EXPECT_EQ(runCode(request, nullptr, actor.get(), nullptr, true, 0), RUN_FINISHED);
  EXPECT_EQ(stackUse(), 0);
}

// An "after" with the delay and a body that stores 1 in field 0, then field 1 := field 0.
BytecodeWriter afterCode(float delay, uint8_t bodyOp = OP_NOP) {
  BytecodeWriter body;
  // bodyOp comes first, so an instruction that is not allowed in a body fails before the stores.
  // OP_END closes the body.
  body.op(bodyOp).op(OP_PUSH_I1).op(OP_PUT_FIELD, 0).op(OP_END);
  BytecodeWriter w;
  // The delay is taken from the stack, and the jump distance is the body's length, so the code
  // after the body does not wait for it. Field 1 therefore records whether the body had already
  // run.
  w.op(OP_PUSH_F).f32(delay).jump(OP_AFTER, body.size()).append(body).op(OP_GET_FIELD, 0).op(OP_PUT_FIELD, 1);
  return w;
}

TEST_F(Machine, AfterRunsItsBodyAtOnceForNoDelayElseWhenDue) {
  // The scene owns the event system in which a delayed body waits, so it has to exist before the
  // routine runs.
  eScene scene;
  run(afterCode(0));
  EXPECT_EQ(field(0), 1);
  EXPECT_EQ(field(1), 1);
  EXPECT_EQ(stackUse(), 0);

  // Both fields are cleared, because the run without delay left 1 in each and would hide that the
  // delayed body has not run yet.
  actor->cells[0] = actor->cells[1] = 0;
  run(afterCode(2));
  EXPECT_EQ(field(0), 0);
  EXPECT_EQ(scene.eventSys().pendingCount(), 1);
  scene.eventSys().update(2);
  EXPECT_EQ(field(0), 0);  // due exactly at the clock: the next update runs it
  scene.eventSys().update(0.5f);
  EXPECT_EQ(field(0), 1);
  // The copy to field 1 was made when the routine itself ran, before the body, so it stays 0 even
  // after the body has set field 0.
  EXPECT_EQ(field(1), 0);
  EXPECT_EQ(stackUse(), 0);
}

TEST_F(Machine, ShiftAndYieldAreFatalInAfterBodies) {
  eScene scene;
  // OP_SHIFT0 0 refers to entry 0 of the shift table, so the entry must exist for the second half
  // of the test to reach the check on shifting.
  script->shiftTable().append(ShiftEntry{0, -1});
  EXPECT_EQ(fatalMessageOf([&] { run(afterCode(0, OP_YIELD)); }), "hero: 'yield' with 'after' is not supported.");
  // The fatal error broke off the run midway, so the actor's stacks are emptied before the next
  // routine starts.
  resetMachineStacks(actor.get());
  BytecodeWriter shifting;
  shifting.op(OP_SHIFT0, 0).op(OP_END);
  BytecodeWriter w;
  w.op(OP_PUSH_F).f32(0).jump(OP_AFTER, shifting.size()).append(shifting);
  EXPECT_EQ(fatalMessageOf([&] { run(w); }), "hero: 'shift' with 'after' is not supported.");
}

TEST_F(Machine, ADelayedBodyKeepsItsRoutineAlive) {
  eScene scene;
  {
    // The test's reference to the routine ends with this block, while the body is still pending.
    // The event has to keep the routine alive, or the update below would run freed code.
    eRefPtr<Fnct> f = makeFnct("later", afterCode(1));
    run(f.get());
  }
  EXPECT_EQ(scene.eventSys().pendingCount(), 1);
  scene.eventSys().update(2);
  EXPECT_EQ(field(0), 1);
}

// Records the messages it receives.
class Recipient : public eRefCounter {
 public:
  int receiveMsg(eMsg* msg) override {
    names += msg->name().c_str();
    names += " ";
    sender = msg->sender();
    // Messages without a boxed value reset the payload to null, so a value from an earlier message
    // cannot pass for a new one. The counted reference keeps the box alive after the run for the
    // checks.
    payload = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value : eRefPtr<eRefCounter>();
    return 1;
  }
  std::string names;
  eObject* sender = nullptr;
  eRefPtr<eRefCounter> payload;
};

TEST_F(Machine, SendsBoxTheirParameters) {
  const int hit = script->addStringConst("hit");
  eRefPtr<Recipient> target = new Recipient;
  actor->cells[0] = cellFromObject(target.get());
  BytecodeWriter w;
  w.op(OP_GET_FIELD, 0).op(OP_SEND + PARAM_NONE, hit);
  // The target is pushed first and lies under its parameters. The three floats become one
  // eFloatTriple in push order, so the last one, 3, is z.
  w.op(OP_GET_FIELD, 0).op(OP_PUSH_F).f32(1).op(OP_PUSH_F).f32(2).op(OP_PUSH_F).f32(3).op(OP_SEND + PARAM_FLOAT3, hit);
  // An ordinary store after the sends shows that the routine carried on, and the empty stack at
  // the end that each send removed its target and parameters.
  w.op(OP_PUSH_I).i32(5).op(OP_PUT_FIELD, 1);
  run(w);
  EXPECT_EQ(target->names, "hit hit ");
  EXPECT_EQ(target->sender, actor.get());
  ASSERT_TRUE(target->payload && target->payload->isKindOf<eFloatTriple>());
  EXPECT_EQ(static_cast<eFloatTriple*>(target->payload.get())->value.z, 3.0f);
  EXPECT_EQ(field(1), 5);
  EXPECT_EQ(stackUse(), 0);

  BytecodeWriter text;
  // A string parameter arrives boxed as eString2.
  text.op(OP_GET_FIELD, 0).op(OP_PUSH_T, hit).op(OP_SEND + PARAM_STR, hit);
  run(text);
  ASSERT_TRUE(target->payload && target->payload->isKindOf<eString2>());
}

// Answers "isOpen" and remembers the float it was asked with.
class Door : public Gadget {
 public:
  bool status(const eString& name, eRefCounter* argument) override {
    // Names this gadget does not know go to the base class, whose answer to an undeclared status
    // is the fatal error the test below expects.
    if (!name.equals("isOpen")) return Gadget::status(name, argument);
    // -1 marks a missing argument or one of another kind, so a wrongly boxed parameter cannot look
    // like the 1.5 that was sent.
    asked = argument && argument->isKindOf<eFloat>() ? static_cast<eFloat*>(argument)->value : -1;
    return open;
  }
  bool open = true;
  float asked = 0;
};

TEST_F(Machine, StatusAsksTheGadgetWithTheBoxedParameter) {
  const int isOpen = script->addStringConst("isOpen");
  const int isShut = script->addStringConst("isShut");
  eRefPtr<Door> door = new Door;
  actor->cells[0] = cellFromObject(door.get());
  BytecodeWriter w;
  // The status instruction replaces the target and the boxed parameter with an int, 1 or 0, stored
  // in field 1. The same code is run again after the door closes, so the answer comes from the
  // gadget each time.
  w.op(OP_GET_FIELD, 0).op(OP_PUSH_F).f32(1.5f).op(OP_STATUS + PARAM_FLOAT, isOpen).op(OP_PUT_FIELD, 1);
  run(w);
  EXPECT_EQ(field(1), 1);
  EXPECT_EQ(door->asked, 1.5f);
  door->open = false;
  run(w);
  EXPECT_EQ(field(1), 0);
  BytecodeWriter undeclared;
  undeclared.op(OP_GET_FIELD, 0).op(OP_STATUS + PARAM_NONE, isShut);
  EXPECT_EQ(fatalMessageOf([&] { run(undeclared); }), "Undefined status isShut");
}

TEST_F(Machine, NullTargetsAndNullReferencesSendNothingAndAnswerNoStatus) {
  eRefPtr<Recipient> target = new Recipient;
  actor->cells[0] = cellFromObject(target.get());
  // Starts at -1 so that the 0 answered for the null target can be seen to have been written.
  actor->cells[1] = cellFromInt(-1);
  BytecodeWriter w;
  w.op(OP_PUSH_0).op(OP_SEND + PARAM_NONE, 0);
  // Here the target is real and the reference parameter is null. The message is dropped as well,
  // so the recipient's list of names stays empty.
  w.op(OP_GET_FIELD, 0).op(OP_PUSH_0).op(OP_SEND + PARAM_REF, 0);
  // Although nobody is asked, the float parameter has to leave the stack and a 0 has to take the
  // target's place; the final stack count checks the balance.
  w.op(OP_PUSH_0).op(OP_PUSH_F).f32(1).op(OP_STATUS + PARAM_FLOAT, 0).op(OP_PUT_FIELD, 1);
  run(w);
  EXPECT_EQ(target->names, "");
  EXPECT_EQ(field(1), 0);
  EXPECT_EQ(stackUse(), 0);

  BytecodeWriter bad;
  // The target is null, yet the unknown parameter kind 6 is still fatal: a null target does not
  // hide a bad instruction.
  bad.op(OP_PUSH_0).op(OP_SEND + 6, 0);
  EXPECT_EQ(fatalMessageOf([&] { run(bad); }), "Unknown param type (6).");
  BytecodeWriter unknown;
  unknown.op(OP_PAD0 + 2);
  EXPECT_EQ(fatalMessageOf([&] { run(unknown); }), "unknown op 0x73");
}

TEST_F(Machine, BuiltinsTakeAndGiveCellsByTheirTypes) {
  BytecodeWriter w;
  // Builtin 14 is sqrtf, which takes a float cell and gives one back, 16 to 4. Builtin 3 takes the
  // int and prints it, with no result stored here.
  w.op(OP_PUSH_F).f32(16).op(OP_INVOKE, 14).op(OP_PUT_FIELD, 0).op(OP_PUSH_I).i32(5).op(OP_INVOKE, 3);
  CaptureStdout();
  run(w);
  EXPECT_EQ(GetCapturedStdout(), "** 5\n");
  EXPECT_EQ(floatField(0), 4.0f);
  BytecodeWriter print;
  // Builtin 0 has an entry but no implementation, and calling it is fatal.
  print.op(OP_PUSH_0).op(OP_INVOKE, 0);
  EXPECT_EQ(fatalMessageOf([&] { run(print); }), "< NOT implemented!!! >");
}

TEST_F(Machine, NewBindsAndStartsAScriptClassAndCastChecksKinds) {
  script->setFileName("scripts/Test.def");
  ScriptType testType{"Test", TYPE_REF, Actor::staticTypeInfo(), script};
  ScriptType nodeType{"eNode", TYPE_REF, eNode::staticTypeInfo(), nullptr};
  ScriptType stateType{"State", TYPE_REF, State::staticTypeInfo(), nullptr};
  // The types are appended behind those already in the list, so their numbers, used as operands
  // below, start at its current length.
  const int first = scriptTypeList.count();
  scriptTypeList.append(&testType);
  scriptTypeList.append(&nodeType);
  scriptTypeList.append(&stateType);
  BytecodeWriter w;
  // Storing pops the cell, so the new object is duplicated before each use; the last cast takes
  // the remaining copy.
  w.op(OP_NEW, first).op(OP_DUP).op(OP_PUT_FIELD, 0);
  w.op(OP_DUP).op(OP_CAST, first).op(OP_PUT_FIELD, 1).op(OP_DUP).op(OP_CAST, first + 1).op(OP_PUT_FIELD, 2);
  // The actor is not a State, so this cast gives null, while the casts to its own class and to
  // eNode pass the same reference through.
  w.op(OP_CAST, first + 2).op(OP_PUT_FIELD, 3);
  run(w);
  eRefPtr<Actor> created = cellToObject<Actor>(actor->cells[0]);
  ASSERT_TRUE(created);
  EXPECT_EQ(created->script(), script.get());
  EXPECT_EQ(created->className, "scripts/Test.def");
  // At least one active state means that OP_NEW has started the class and not just created the
  // object and bound it.
  EXPECT_GE(created->activeDepth, 1);
  EXPECT_EQ(actor->cells[1], actor->cells[0]);
  EXPECT_EQ(actor->cells[2], actor->cells[0]);
  EXPECT_EQ(actor->cells[3], 0);
  // The list holds pointers to this test's local variables, so it is cut back to its old length
  // before they go out of scope.
  scriptTypeList.setCapacity(first);
}

TEST_F(Machine, GetSpecialIsTheScenesStep) {
  BytecodeWriter w;
  w.op(OP_GET_SPECIAL, 0).op(OP_PUT_FIELD, 0);
  // With no scene in existence the step reads as 1. Once there is one, the value is the step of
  // its latest update, here 0.5.
  run(w);
  EXPECT_EQ(floatField(0), 1.0f);
  eScene scene;
  scene.update(0.5f, 0);
  run(w);
  EXPECT_EQ(floatField(0), 0.5f);
}
}  // namespace
