// The native symbol table and the member invokes that call through it.
#include <gtest/gtest.h>

#include "VmTestUtil.h"
#include "engine/script/vm/ScriptApi.h"

namespace {
ScriptCell twice(eObject*, ScriptCell arg) { return cellFromInt(2 * cellToInt(arg)); }
ScriptCell half(eObject*, ScriptCell arg) { return cellFromInt(cellToInt(arg) / 2); }
// (int a, int b) -> a - b, taken from the stack.
ScriptCell* difference(eObject*, ScriptCell* top) {
  // The last argument is on top, so b is top[-1] and a is top[-2]. The result replaces a, and
  // returning top - 1 drops b: two cells in, one out.
  top[-2] = cellFromInt(cellToInt(top[-2]) - cellToInt(top[-1]));
  return top - 1;
}

class NativeSymbols : public VmTest {
 protected:
  // The table is global; leftover entries would upset the next test's counts.
  ~NativeSymbols() override { clearScriptSymbolTable(); }
};

TEST_F(NativeSymbols, InterningFindsEqualEntriesOnly) {
  const int a = internSimpleProc("twice", &twice, nativeSignature(TYPE_INT, TYPE_INT));
  EXPECT_EQ(internSimpleProc("twice", &twice, nativeSignature(TYPE_INT, TYPE_INT)), a);
  EXPECT_NE(internSimpleProc("twice", &half, nativeSignature(TYPE_INT, TYPE_INT)), a);
  EXPECT_NE(internSimpleProc("twice", &twice, nativeSignature(TYPE_FLOAT, TYPE_INT)), a);
  // Function and signature both count towards equality: four calls leave three entries.
  EXPECT_EQ(nativeSymbolTable.count(), 3);
  clearScriptSymbolTable();
  EXPECT_EQ(nativeSymbolTable.count(), 0);
}

TEST_F(NativeSymbols, SignatureCodesCountBase25Digits) {
  EXPECT_EQ(nativeSignature(TYPE_FLOAT), 6u);
  // The return type is the lowest digit and the arguments sit above it: 235 = 10 + 25 * 9.
  EXPECT_EQ(nativeSignature(TYPE_OBJECT, TYPE_ACTOR), 235u);
  EXPECT_EQ(nativeArgCount(NativeSymbol{nullptr, "f", 6}), 0);
  EXPECT_EQ(nativeArgCount(NativeSymbol{nullptr, "f", 235}), 1);
  // Four digits are one return type and three arguments; the stack bit is not counted.
  EXPECT_EQ(nativeArgCount(NativeSymbol{nullptr, "f", STACK_PROC_BIT | (5 + 25 * (5 + 25 * (6 + 25 * 16)))}), 3);
  internSimpleProc("max", &twice, MAX_SIMPLE_SIGNATURE);
  EXPECT_EQ(fatalMessageOf([] { internSimpleProc("two", &twice, MAX_SIMPLE_SIGNATURE + 1); }),
            "'enumSimpleProc' cannot be used with more than 1 arg.\nUse 'enumStackProc'.");
}

TEST_F(NativeSymbols, MemberInvokesCallWithTheirArgumentsOrPushDefaultsForNull) {
  const int simple = internSimpleProc("twice", &twice, nativeSignature(TYPE_INT, TYPE_INT));
  const int stack = internStackProc("difference", &difference, nativeSignature(TYPE_INT, TYPE_INT + 25 * TYPE_INT));
  BytecodeWriter w;
  w.op(OP_PUSH_I).i32(21).op(OP_GET_OBJ).op(OP_INVOKE_SIMPLE_MEMBER, simple).op(OP_PUT_FIELD, 0);
  // OP_PUSH_0 supplies a null object: the call is skipped, its arguments are still popped and 0 is
  // pushed.
  w.op(OP_PUSH_I).i32(21).op(OP_PUSH_0).op(OP_INVOKE_SIMPLE_MEMBER, simple).op(OP_PUT_FIELD, 1);
  w.op(OP_PUSH_I).i32(9).op(OP_PUSH_I).i32(4).op(OP_GET_OBJ).op(OP_INVOKE_STACK_MEMBER, stack).op(OP_PUT_FIELD, 2);
  w.op(OP_PUSH_I).i32(9).op(OP_PUSH_I).i32(4).op(OP_PUSH_0).op(OP_INVOKE_STACK_MEMBER, stack).op(OP_PUT_FIELD, 3);
  // Starting at -1 proves that the zeros below were really stored.
  actor->cells[1] = actor->cells[3] = cellFromInt(-1);
  run(w);
  EXPECT_EQ(field(0), 42);
  EXPECT_EQ(field(1), 0);
  EXPECT_EQ(field(2), 5);
  EXPECT_EQ(field(3), 0);
  EXPECT_EQ(stackUse(), 0);
}
}  // namespace
