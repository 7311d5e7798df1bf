// The code generator: the bytes of each construct, conversions, jump patching, its diagnostics and fatal errors,
// and generated code run on the machine.
#include <gmock/gmock.h>

#include "CodeGenTestUtil.h"
#include "engine/script/compiler/Features.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Fnct.h"
#include "engine/script/vm/ScriptApi.h"
#include "engine/script/vm/Machine.h"

namespace {
using testing::HasSubstr;

class CodeGen : public CodeGenFixture {};

// Compares complete byte sequences, so a change in the choice of an instruction, its operand width
// or a conversion shows up here. Each row is a statement; an expression used as a statement must
// end in the drop instruction for its number of cells.
TEST_F(CodeGen, EachConstructEmitsItsBytes) {
  // Nodes hold a plain pointer to the bound function or feature. These are static so that they
  // outlive the trees, which the fixture frees after the test body has ended.
  static Fnct position("pos", T(TYPE_VEC3F));
  static ClassFeature hit;
  hit.kind = FEATURE_MSG;
  hit.name = "hit";
  hit.paramClass = signatureParameterClass("float");
  static ClassFeature move;
  move.kind = FEATURE_MSG;
  move.name = "move";
  move.paramClass = signatureParameterClass("float, float");

  SyntaxNode* shift200 = node(NODE_SHIFT, T(TYPE_VOID), nullptr, lit(200));
  shift200->value = 3;
  // The arguments are constants written into the instruction. -5 becomes the byte 0xFB and 10.9 is
  // cut to 10. The value 200 in the statement above does not fit a signed byte and takes the
  // longer form, 0x80 followed by C8 00.
  SyntaxNode* shiftEase = node(NODE_SHIFT, T(TYPE_VOID), nullptr, list({un(UNOP_NEG, lit(5)), litf(10.9f), lit(50)}));
  shiftEase->value = 1;
  SyntaxNode* vectorAdd = bin(BINOP_ADD, field(FIELD_V, TYPE_VEC3F), field(FIELD_V, TYPE_VEC3F), TYPE_VEC3F);
  // The checks leave the chosen vector instruction in the value of the node, and the generator
  // emits it as it stands.
  vectorAdd->value = OP_ADD_33;
  SyntaxNode* signal = node(NODE_SIGNAL, T(TYPE_VOID));
  signal->binding = 1;
  // The body, OP_YIELD and OP_END, is skipped by the distance 2 that follows OP_AFTER. The int
  // delay is converted to float first.
  SyntaxNode* after = node(NODE_AFTER, T(TYPE_VOID), lit(1), node(NODE_YIELD, T(TYPE_VOID)));
  SyntaxNode* vec = node(NODE_CTOR, T(TYPE_VEC3F), list({lit(1), litf(2), field(FIELD_I, TYPE_INT)}));

  // String constants after the class's own: "hi", then the message name "hit".
  const uint8_t hi = uint8_t(script()->stringConstCount());
  struct Case {
    const char* text;
    SyntaxNode* tree;
    // Operands of OP_LOAD and OP_STORE are the cell plus 16: local 0 is 16 and the first
    // parameter, cell -1, is 15. Local 200 gives 216, which needs two bytes, the high part with
    // 0x80 set and then the low part. Field operands are the cell itself, so _f is 5.
    Bytes expected;
  };
  // Jump distances count from the byte after the distance. In the if row OP_BF skips 10 bytes, 7
  // for the then part and 3 for the jump over the else part. In the while row it skips 9, the 6
  // bytes of the body and the 3 of the jump back, and the jump back covers all 14 bytes of the
  // loop.
  const Case cases[] = {
      {"_i = 5", assign(field(FIELD_I, TYPE_INT), lit(5)), cat({{OP_PUSH_I}, i32Bytes(5), {OP_PUT_FIELD, 0}})},
      {"short s = 4000", assign(local(0, TYPE_SHORT), lit(4000)), cat({{OP_PUSH_I}, i32Bytes(4000), {OP_STORE, 16}})},
      {"short s = -32768", assign(local(0, TYPE_SHORT), un(UNOP_NEG, lit(32768))),
       cat({{OP_PUSH_I}, i32Bytes(32768), {OP_INEG, OP_STORE, 16}})},
      {"byte b = (byte) _i",
       assign(local(1, TYPE_BYTE), cast(TYPE_BYTE, field(FIELD_I, TYPE_INT))),
       {OP_GET_FIELD, 0, OP_I2B, OP_STORE, 17}},
      {"_f = _i",
       assign(field(FIELD_F, TYPE_FLOAT), field(FIELD_I, TYPE_INT)),
       {OP_GET_FIELD, 0, OP_I2F, OP_PUT_FIELD, 5}},
      {"_f = -p (parameter)",
       assign(field(FIELD_F, TYPE_FLOAT), un(UNOP_NEG, local(-1, TYPE_FLOAT))),
       {OP_LOAD, 15, OP_FNEG, OP_PUT_FIELD, 5}},
      {"_v.z = 1.5", assign(access(field(FIELD_V, TYPE_VEC3F), 2), litf(1.5f)),
       cat({{OP_PUSH_F}, f32Bytes(1.5f), {OP_PUT_FIELD, 3}})},
      {"local 200 read", assign(field(FIELD_I, TYPE_INT), local(200, TYPE_INT)), {OP_LOAD, 0x80, 216, OP_PUT_FIELD, 0}},
      {"_v (statement)", field(FIELD_V, TYPE_VEC3F), {OP_GET_FIELD3, 1, OP_POP3}},
      {"pos() (statement)",
       call(CALL_FUNCTION, 2, "pos", nullptr, nullptr, T(TYPE_VEC3F), &position),
       {OP_GET_OBJ, OP_FN_INVOKE, 2, 0, TYPE_VEC3F, OP_POP3}},
      {"_i = _i >> 1", assign(field(FIELD_I, TYPE_INT), bin(BINOP_SHR, field(FIELD_I, TYPE_INT), lit(1), TYPE_INT)),
       cat({{OP_GET_FIELD, 0, OP_PUSH_I}, i32Bytes(1), {OP_ISAR, OP_PUT_FIELD, 0}})},
      {"_i = _i >>> 1", assign(field(FIELD_I, TYPE_INT), bin(BINOP_USHR, field(FIELD_I, TYPE_INT), lit(1), TYPE_INT)),
       cat({{OP_GET_FIELD, 0, OP_PUSH_I}, i32Bytes(1), {OP_ISHR, OP_PUT_FIELD, 0}})},
      {"bool b = _i < _f",
       assign(local(0, TYPE_BOOL), bin(BINOP_LT, field(FIELD_I, TYPE_INT), field(FIELD_F, TYPE_FLOAT), TYPE_BOOL)),
       {OP_GET_FIELD, 0, OP_I2F, OP_GET_FIELD, 5, OP_FLT, OP_STORE, 16}},
      {"b = c && d",
       assign(local(0, TYPE_BOOL), bin(BINOP_AND_AND, local(1, TYPE_BOOL), local(2, TYPE_BOOL), TYPE_BOOL)),
       {OP_LOAD, 17, OP_DUP, OP_BF, 0x80, 3, OP_POP, OP_LOAD, 18, OP_STORE, 16}},
      {"b = c || d",
       assign(local(0, TYPE_BOOL), bin(BINOP_OR_OR, local(1, TYPE_BOOL), local(2, TYPE_BOOL), TYPE_BOOL)),
       {OP_LOAD, 17, OP_DUP, OP_BT, 0x80, 3, OP_POP, OP_LOAD, 18, OP_STORE, 16}},
      {"if (b) _i = 1 else _i = 2",
       node(NODE_IF, T(TYPE_VOID), local(0, TYPE_BOOL), assign(field(FIELD_I, TYPE_INT), lit(1)),
            assign(field(FIELD_I, TYPE_INT), lit(2))),
       cat({{OP_LOAD, 16, OP_BF, 0x80, 10, OP_PUSH_I},
            i32Bytes(1),
            {OP_PUT_FIELD, 0, OP_B, 0x80, 7, OP_PUSH_I},
            i32Bytes(2),
            {OP_PUT_FIELD, 0}})},
      {"while (b) _i++",
       node(NODE_WHILE, T(TYPE_VOID), local(0, TYPE_BOOL), postfix(POSTFIX_INC, field(FIELD_I, TYPE_INT))),
       {OP_LOAD, 16, OP_BF, 0x80, 9, OP_GET_FIELD, 0, OP_PUSH_I1, OP_IADD, OP_PUT_FIELD, 0, OP_BK, 0x80, 14}},
      {"s-- (short)",
       postfix(POSTFIX_DEC, local(0, TYPE_SHORT)),
       {OP_LOAD, 16, OP_PUSH_I1, OP_ISUB, OP_I2S, OP_STORE, 16}},
      {"shift x(200)", shift200, {OP_SHIFT1, 3, 0x80, 0xC8, 0x00}},
      {"shift x(-5, 10.9, 50)", shiftEase, {OP_SHIFT3, 1, 0xFB, 10, 50}},
      {"after (1) yield", after, {OP_PUSH_I, 1, 0, 0, 0, OP_I2F, OP_AFTER, 0x80, 2, OP_YIELD, OP_END}},
      {"println(1, 2.5, \"hi\", _v)",
       call(CALL_BUILTIN, 1, "println", nullptr, list({lit(1), litf(2.5f), lits("hi"), field(FIELD_V, TYPE_VEC3F)}),
            T(TYPE_VOID)),
       cat({{OP_PUSH_I},
            i32Bytes(1),
            {OP_PRINT_I, OP_PUSH_F},
            f32Bytes(2.5f),
            {OP_PRINT_F, OP_PUSH_T, hi, OP_PRINT_T, OP_GET_FIELD3, 1, OP_PRINT_V3, OP_PRINT_NL}})},
      {"_v = vec3f(1, 2.0, _i)", assign(field(FIELD_V, TYPE_VEC3F), vec),
       cat({{OP_PUSH_I}, i32Bytes(1), {OP_I2F, OP_PUSH_F}, f32Bytes(2), {OP_GET_FIELD, 0, OP_I2F, OP_PUT_FIELD3, 1}})},
      {"_v = _v + _v",
       assign(field(FIELD_V, TYPE_VEC3F), vectorAdd),
       {OP_GET_FIELD3, 1, OP_GET_FIELD3, 1, OP_ADD_33, OP_PUT_FIELD3, 1}},
      {"sqrtf(_i) (statement)",
       call(CALL_BUILTIN, 14, "sqrtf", nullptr, field(FIELD_I, TYPE_INT), T(TYPE_FLOAT)),
       {OP_GET_FIELD, 0, OP_I2F, OP_INVOKE, 14, OP_POP}},
      {"g.hit(2)",
       call(CALL_MESSAGE, OP_SEND << 16, "hit", var(VAR_GADGET, 0, T(TYPE_GADGET), "g"), lit(2), T(TYPE_VOID), &hit),
       cat({{OP_GET_GADGET, 0, OP_PUSH_I}, i32Bytes(2), {OP_I2F, uint8_t(OP_SEND + PARAM_FLOAT), uint8_t(hi + 1)}})},
      {"g.move(1, 2.5)",
       call(CALL_MESSAGE, OP_SEND << 16, "move", var(VAR_GADGET, 0, T(TYPE_GADGET), "g"), list({lit(1), litf(2.5f)}),
            T(TYPE_VOID), &move),
       cat({{OP_GET_GADGET, 0, OP_PUSH_I}, i32Bytes(1), {OP_I2F, OP_PUSH_F}, f32Bytes(2.5f),
            {uint8_t(OP_SEND + PARAM_FLOAT2), uint8_t(hi + 2)}})},
      {"door.enable()",
       call(CALL_MESSAGE, OP_MDL_SHOW << 16 | 2, "enable", var(VAR_MODEL_NODE, 2, T(TYPE_VOID)), nullptr, T(TYPE_VOID)),
       {OP_MDL_SHOW, 2}},
      {"signal s", signal, {OP_SIGNAL, 1}},
      {"dt (statement)", var(VAR_SPECIAL, 0, T(TYPE_FLOAT), "dt"), {OP_GET_SPECIAL, 0, OP_POP}},
  };
  // The rows must run in this order, because string constants are numbered when first used:
  // println adds "hi", then hit and move add their names as hi + 1 and hi + 2. Moving a message
  // row would change the expected bytes.
  for (const Case& c : cases) {
    EXPECT_EQ(generate(c.tree), c.expected) << c.text;
    EXPECT_EQ(diagnostics(), "") << c.text;
  }
}

// Never called in these tests; the generator needs just its index and its signature.
ScriptCell halve(eObject*, ScriptCell argument) { return cellFromFloat(cellToFloat(argument) / 2); }

TEST_F(CodeGen, NativeMethodsTakeTheirArgumentsBeforeTheTarget) {
  // Returns float, takes one float: digits 6 and 6.
  const int index = internSimpleProc("halve", &halve, TYPE_FLOAT * SIGNATURE_DIGITS + TYPE_FLOAT);
  SyntaxNode* g = var(VAR_GADGET, 1, T(TYPE_GADGET), "g");
  // The argument is pushed and converted before the gadget, so the target ends up on top of the
  // stack. The number of arguments and the conversion to float follow from the signature. The
  // trailing OP_POP drops the result, which the statement does not use.
  const Bytes code = generate(call(CALL_NATIVE, index, "halve", g, lit(3), T(TYPE_FLOAT)));
  EXPECT_EQ(code, cat({{OP_PUSH_I}, i32Bytes(3),
                       {OP_I2F, OP_GET_GADGET, 1, OP_INVOKE_SIMPLE_MEMBER, uint8_t(index), OP_POP}}));
  EXPECT_EQ(diagnostics(), "");
  // The signature has one digit above the return type, so a call without arguments is one short.
  generate(call(CALL_NATIVE, index, "halve", var(VAR_GADGET, 1, T(TYPE_GADGET), "g"), nullptr, T(TYPE_FLOAT)));
  EXPECT_THAT(diagnostics(), HasSubstr("Function 'halve' requires 1 parameter(s), 0 provided."));
}

TEST_F(CodeGen, ReturnsConvertToTheRoutinesType) {
  // The short in cell 4 is converted to the float the routine returns. No separate step is needed
  // from short to int, since OP_I2F takes it directly.
  EXPECT_EQ(generate(node(NODE_RETURN, T(TYPE_VOID), field(FIELD_S, TYPE_SHORT)), Fnct::FIRST_FUNCTION, TYPE_FLOAT),
            Bytes({OP_GET_FIELD, 4, OP_I2F, OP_RETURN}));
  EXPECT_EQ(generate(node(NODE_RETURN, T(TYPE_VOID))), Bytes({OP_RETURN}));
  EXPECT_EQ(diagnostics(), "");
}

// These faults depend on the type, range or place of an expression at generation time. The trees
// claim to be checked, so the generator has to report them itself and go on.
TEST_F(CodeGen, ReportsWhatOnlyTheGeneratorSees) {
  static Fnct two("two", T(TYPE_VOID));
  two.params.append(T(TYPE_INT));
  two.params.append(T(TYPE_INT));
  // A state below the root, needed because <owner> is refused in the update block of the root.
  eRefPtr<State> child = new State("child");
  script()->addState(child.get());
  script()->addChild(child.get());

  struct Case {
    const char* text;
    SyntaxNode* tree;
    const char* message;
    // Defaults for the rows that are not about the place of the code: the enter block of the root
    // state in a void routine.
    int blockKind = Fnct::BLOCK_ENTER;
    int returnType = TYPE_VOID;
    State* state = nullptr;
  };
  // Int literals convert to a smaller type only if the value fits. 40000 is above the largest
  // short, 32767, and 200 is above the largest byte, 127; the 4000 of the byte table passes
  // without a message.
  const Case cases[] = {
      {"short s = 40000", assign(local(0, TYPE_SHORT), lit(40000)),
       "can't [auto]convert from 'int' to 'short' (assign)."},
      {"byte b = 200", assign(local(0, TYPE_BYTE), lit(200)), "can't [auto]convert from 'int' to 'byte' (assign)."},
      {"_i = _f", assign(field(FIELD_I, TYPE_INT), field(FIELD_F, TYPE_FLOAT)),
       "can't [auto]convert from 'float' to 'int' (assign)."},
      {"if (_f)", node(NODE_IF, T(TYPE_VOID), field(FIELD_F, TYPE_FLOAT), nullptr),
       "can't [auto]convert from 'float' to 'bool' (if/cond)."},
      {"return 1 (void)", node(NODE_RETURN, T(TYPE_VOID), lit(1)), "unexpected return value in void function."},
      {"return (int)", node(NODE_RETURN, T(TYPE_VOID)), "return value expected.", Fnct::FIRST_FUNCTION, TYPE_INT},
      {"owner in enter", node(NODE_OWNER, T(TYPE_VOID)), "<owner> keyword outside <update> block not allowed."},
      {"owner in root update", node(NODE_OWNER, T(TYPE_VOID)), "<owner> in root update is not allowed.",
       Fnct::BLOCK_UPDATE},
      {"shift x(1, 60)", node(NODE_SHIFT, T(TYPE_VOID), nullptr, list({lit(1), lit(60)})),
       "blend ease arg out of range [0..50]."},
      {"_v++", postfix(POSTFIX_INC, field(FIELD_V, TYPE_VEC3F)), "vector types not supported for postfix operations"},
      {"b = c + d (bool)",
       assign(local(0, TYPE_BOOL), bin(BINOP_ADD, local(1, TYPE_BOOL), local(2, TYPE_BOOL), TYPE_BOOL)),
       "unsupported bool binOp '+'."},
      {"\"a\" - \"b\"", bin(BINOP_SUB, lits("a"), lits("b"), TYPE_STR), "bad type for binOp: 'str' - 'str'."},
      {"-\"a\"", un(UNOP_NEG, lits("a")), "bad type for unOp: - str."},
      {"two(1)", call(CALL_FUNCTION, 0, "two", nullptr, lit(1), T(TYPE_VOID), &two),
       "'two' does not take 1 parameters."},
      {"println(wstr)", call(CALL_BUILTIN, 1, "println", nullptr, local(0, TYPE_WSTR), T(TYPE_VOID)),
       "'wstr' is not supported for -print-."},
      {"g = 1 (gadget slot)", assign(var(VAR_GADGET, 0, T(TYPE_INT), "g"), lit(1)), "can't assign to 'g'."},
      {"g++ (gadget slot)", postfix(POSTFIX_INC, var(VAR_GADGET, 0, T(TYPE_INT), "g")), "can't assign to 'g'."},
      {"hero.health = 5",
       assign(call(CALL_MESSAGE, OP_SEND << 16, "health", local(0, TYPE_REF, "hero"), nullptr, T(TYPE_INT)), lit(5)),
       "can't assign to 'health'."},
      {"_f = pos().x",
       assign(field(FIELD_F, TYPE_FLOAT),
              access(call(CALL_FUNCTION, 0, "pos", nullptr, nullptr, T(TYPE_VEC3F), &two), 0)),
       "component 'c' of a computed value is not supported."},
  };
  for (const Case& c : cases) {
    generate(c.tree, c.blockKind, c.returnType, c.state);
    EXPECT_THAT(diagnostics(), HasSubstr(c.message)) << c.text;
    // Without this a later row could find its text among the messages of an earlier one.
    discardDiagnostics();
  }
  // The same statement as in the two rows above is accepted in the update block of a child state.
  generate(node(NODE_OWNER, T(TYPE_VOID)), Fnct::BLOCK_UPDATE, TYPE_VOID, child.get());
  EXPECT_EQ(diagnostics(), "");
  script()->children().clear();
}

// Checks convert alone, apart from the construct that calls for it. The cast flag separates a cast
// written in the script from an automatic conversion and also decides between the two wordings of
// the message.
TEST_F(CodeGen, ConversionsEmitOnlyWhatTheValueNeeds) {
  ScriptType* anim = findOrAddScriptType("Anim", eTypeInfo::findByName("Anim"));
  struct Case {
    int from;
    ScriptType* to;
    bool cast;
    Bytes expected;
    const char* message;
  };
  ScriptType* g = gadgetScriptType;
  const int animIndex = indexOfScriptType(anim);
  // Conversions between types with the same cell layout emit nothing, even where the script must
  // ask for them. Float to short goes through int, so it takes two instructions. Anim to Gadget is
  // free because an Anim is a Gadget; the way back needs a cast, which emits OP_CAST with the
  // index of the type. An error type converts silently, so one fault is not reported twice.
  const Case cases[] = {
      {TYPE_INT, T(TYPE_FLOAT), false, {OP_I2F}, nullptr},
      {TYPE_BOOL, T(TYPE_FLOAT), false, {OP_I2F}, nullptr},
      {TYPE_FLOAT, T(TYPE_INT), true, {OP_F2I}, nullptr},
      {TYPE_FLOAT, T(TYPE_SHORT), true, {OP_F2I, OP_I2S}, nullptr},
      {TYPE_FLOAT, T(TYPE_BYTE), true, {OP_F2I, OP_I2B}, nullptr},
      {TYPE_INT, T(TYPE_SHORT), true, {OP_I2S}, nullptr},
      {TYPE_SHORT, T(TYPE_BYTE), true, {OP_I2B}, nullptr},
      {TYPE_BYTE, T(TYPE_SHORT), false, {}, nullptr},
      {TYPE_BOOL, T(TYPE_INT), false, {}, nullptr},
      {TYPE_VEC3F, T(TYPE_PT3F), false, {}, nullptr},
      {TYPE_PT2F, T(TYPE_VEC2F), false, {}, nullptr},
      {TYPE_VEC3F, T(TYPE_LINEF), true, {}, nullptr},
      {TYPE_VEC4F, T(TYPE_QUATF), true, {}, nullptr},
      {TYPE_ERROR, T(TYPE_INT), false, {}, nullptr},
      {TYPE_FLOAT, T(TYPE_INT), false, {}, "can't [auto]convert from 'float' to 'int' (test)."},
      {TYPE_INT, T(TYPE_SHORT), false, {}, "can't [auto]convert from 'int' to 'short' (test)."},
      {TYPE_VEC3F, T(TYPE_LINEF), false, {}, "can't [auto]convert from 'vec3f' to 'linef' (test)."},
      {TYPE_VEC4F, T(TYPE_QUATF), false, {}, "can't [auto]convert from 'vec4f' to 'quatf' (test)."},
      {TYPE_STR, T(TYPE_INT), true, {}, "can't cast from 'str' to 'int' (test)."},
      {TYPE_INT, T(TYPE_BOOL), false, {}, "can't [auto]convert from 'int' to 'bool' (test)."},
      {-1, g, false, {}, nullptr},  // null
      {-2, g, false, {}, nullptr},  // Anim to Gadget
      {-3, anim, true, {OP_CAST, uint8_t(animIndex)}, nullptr},
      {-3, anim, false, {}, "can't [auto]convert from 'c++ gadget Gadget' to 'c++ gadget Anim' (test)."},
  };
  for (const Case& c : cases) {
    const ScriptType* from = c.from == -1 ? nullScriptType : c.from == -2 ? anim : c.from == -3 ? g : T(c.from);
    SyntaxNode* at = local(0, from->code);
    // The node wants a non-const type pointer; the types are not changed.
    at->type = const_cast<ScriptType*>(from);
    CodeGenerator gen(ctx);
    gen.beginRoutine(script(), Fnct::BLOCK_ENTER, T(TYPE_VOID));
    gen.convert(at, from, c.to, c.cast, "test");
    // This tree is not passed to generate, so it is freed here and not by the fixture.
    freeTree(at);
    const std::string what = from->name.c_str() + std::string(" to ") + c.to->name.c_str();
    EXPECT_EQ(Bytes(gen.code(), gen.code() + gen.position()), c.expected) << what;
    if (c.message)
      EXPECT_THAT(diagnostics(), HasSubstr(c.message)) << what;
    else
      EXPECT_EQ(diagnostics(), "") << what;
    // The next row starts with no messages, which the rows without an expected message rely on.
    discardDiagnostics();
  }
}

// Trees that correct checks would not produce end the compile with a fatal error instead of a
// diagnostic, since no script text is to blame.
TEST_F(CodeGen, FatalErrorsNameTheFault) {
  SyntaxNode* vecLiteral = node(NODE_LITERAL, T(TYPE_VEC3F));
  SyntaxNode* plus = node(NODE_UN_OP, T(TYPE_INT), lit(1));
  // A unary plus has no instruction, so one that reaches the generator is treated as a fault.
  plus->op = UNOP_PLUS;
  struct Case {
    SyntaxNode* tree;
    const char* message;
  };
  const Case cases[] = {
      {node(NODE_PROP, T(TYPE_VOID)), "processTree: unknown node kind '14' [prop]."},
      {vecLiteral, "Bad literal type 'vec3f'."},
      {bin(BINOP_XOR, field(FIELD_F, TYPE_FLOAT), field(FIELD_F, TYPE_FLOAT), TYPE_FLOAT),
       "unsupported float binOp '5'."},
      {plus, "unsupported int unOp '1' [+]."},
  };
  // Each fatal error abandons its routine halfway. The next row starts with a new generator, so
  // nothing of the broken one remains.
  for (const Case& c : cases) EXPECT_EQ(fatalMessageOf([&] { generate(c.tree); }), c.message);
}

TEST_F(CodeGen, ARoutineLongerThanTheBufferIsFatal) {
  // Each "_i = 1" takes 7 bytes; the then part alone overruns the buffer long before its jump would.
  std::vector<SyntaxNode*> statements;
  // BUF_SZ is 16384, so this makes 2341 statements of 7 bytes, or 16387 bytes, more than the
  // buffer holds even without the condition.
  for (int i = 0; i < BUF_SZ / 7 + 1; ++i) statements.push_back(assign(field(FIELD_I, TYPE_INT), lit(1)));
  for (size_t i = 1; i < statements.size(); ++i) statements[i - 1]->next = statements[i];
  SyntaxNode* ifStatement = node(NODE_IF, T(TYPE_VOID), local(0, TYPE_BOOL), statements[0]);
  EXPECT_EQ(fatalMessageOf([&] { generate(ifStatement); }), "converToCode: buffer overrun (BUF_SZ=16384).");

  // Just below the limit the jump is patched in the two-byte form.
  SyntaxNode* body = nullptr;
  // 2338 statements make 16366 bytes. With 5 bytes for the load and the jump in front, the routine
  // stays just under the limit. The list is built back to front, which is harmless because the
  // statements are alike.
  for (int i = 0; i < (BUF_SZ - 16) / 7; ++i) {
    SyntaxNode* s = assign(field(FIELD_I, TYPE_INT), lit(1));
    s->next = body;
    body = s;
  }
  const Bytes code = generate(node(NODE_IF, T(TYPE_VOID), local(0, TYPE_BOOL), body));
  // 16366 is 0x3FEE, so the bytes are 0xBF and 0xEE. They stand at offsets 3 and 4, after OP_LOAD
  // with its operand and OP_BF.
  const int distance = (BUF_SZ - 16) / 7 * 7;
  ASSERT_GT(code.size(), 5u);
  EXPECT_EQ(code[3], 0x80 | distance >> 8);
  EXPECT_EQ(code[4], distance & 0xFF);
}

TEST_F(CodeGen, JumpPatchingWritesTheDistanceInTwoBytes) {
  CodeGenerator gen(ctx);
  gen.beginRoutine(script(), Fnct::BLOCK_ENTER, T(TYPE_VOID));
  // Emits the opcode with two bytes reserved for the distance and returns the place to patch. The
  // distance is unknown until the code to be skipped has been emitted.
  const int placeholder = gen.emitForwardJump(OP_B);
  for (int i = 0; i < 300; ++i) gen.emit(OP_NOP);
  gen.patchJump(placeholder);
  // 300 is 0x012C, written as 0x81 and 0x2C. The distance counts the bytes after the placeholder,
  // so the three bytes of the jump itself are not part of it.
  EXPECT_EQ(gen.code()[1], 0x80 | 300 >> 8);
  EXPECT_EQ(gen.code()[2], 300 & 0xFF);
  // Backwards the jump itself is included, as the distance runs from its end to the target. At
  // position 3 + 300 + 3 = 306, or 0x0132, the bytes are 0x81 and 0x32.
  gen.emitBackJump(0);
  const int back = gen.position();
  EXPECT_EQ(gen.code()[back - 2], 0x80 | back >> 8);
  EXPECT_EQ(gen.code()[back - 1], back & 0xFF);
}

// Generated routines run on the machine for an actor of the class.
class GeneratedRun : public CodeGenFixture {
 protected:
  // Sets up by hand what running code needs: a cell for each cell of the script, starting at zero,
  // and an active path that holds just the root state.
  GeneratedRun() {
    actor->setScript(script());
    for (int i = 0; i < script()->cellCount(); ++i) actor->cells.append(0);
    actor->activePath[0] = script();
    actor->activeDepth = 1;
  }
  // Takes a cell and not a field index; the two are the same for _i, which is cell 0.
  int32_t fieldValue(int cell) const { return cellToInt(actor->cells[cell]); }
  // Generates the statements as an enter block of the root state and runs it at once on the actor.
  // Field values stay in the actor's cells, so one run can prepare the next. The tree is owned by
  // the fixture afterwards.
  void run(SyntaxNode* statements, int localCells = 0) {
    eRefPtr<Fnct> f = new Fnct("test", T(TYPE_VOID));
    f->blockKind = Fnct::BLOCK_ENTER;
    f->localCells = uint16_t(localCells);
    m_trees.push_back(statements);
    CodeGenerator g(ctx);
    g.generateRoutine(RoutineRecord{script(), statements, f});
    ShiftRequest request;
    runCode(request, f.get(), actor.get(), script(), false, 0);
  }
  ~GeneratedRun() override {
    for (SyntaxNode* n : m_trees) freeTree(n);
  }

  eRefPtr<Actor> actor = new Actor;

 private:
  // A list of its own, because the one in the base class is private and filled by generate, which
  // these tests do not use.
  std::vector<SyntaxNode*> m_trees;
};

TEST_F(GeneratedRun, ShortCircuitsSkipTheSecondOperand) {
  // _i / _s faults while _s is 0: it must not run when "&&" already has its answer.
  auto divides = [&] {
    // Builds a new tree on each call, since every run takes over the tree it is given. The
    // comparison with 1 makes the quotient a bool that "&&" and "||" can take.
    return bin(BINOP_EQ, bin(BINOP_DIV, field(FIELD_I, TYPE_INT), field(FIELD_S, TYPE_SHORT), TYPE_INT), lit(1),
               TYPE_BOOL);
  };
  run(assign(field(FIELD_I, TYPE_INT), bin(BINOP_AND_AND, lit(0), divides(), TYPE_BOOL)));
  EXPECT_EQ(fieldValue(0), 0);
  // Sets _i to 7 first, so that the 1 read afterwards must come from the "||" and is not left over
  // from before.
  run(assign(field(FIELD_I, TYPE_INT), lit(7)));
  run(assign(field(FIELD_I, TYPE_INT), bin(BINOP_OR_OR, lit(1, TYPE_BOOL), divides(), TYPE_BOOL)));
  EXPECT_EQ(fieldValue(0), 1);
  // With a true left side the division has to run and fault. This shows that the two runs above
  // passed because the operand was skipped and not because the division is harmless.
  EXPECT_NE(fatalMessageOf([&] { run(assign(field(FIELD_I, TYPE_INT), bin(BINOP_AND_AND, lit(1), divides(), TYPE_BOOL))); }),
            "<no error>");
}

TEST_F(GeneratedRun, LoopsBranchesAndShiftsComputeTheirResults) {
  struct Case {
    const char* text;
    SyntaxNode* tree;
    int32_t expected;
  };
  // In the last row the float is cut to 2 and the byte keeps the low eight bits of 300, 300 - 256
  // = 44, so the sum is 46.
  const Case cases[] = {
      {"while (_i < 10) _i++",
       list({assign(field(FIELD_I, TYPE_INT), lit(0)),
             node(NODE_WHILE, T(TYPE_VOID), bin(BINOP_LT, field(FIELD_I, TYPE_INT), lit(10), TYPE_BOOL),
                  postfix(POSTFIX_INC, field(FIELD_I, TYPE_INT)))}),
       10},
      {"if (_i == 3) _i = 1 else _i = 2",
       list({assign(field(FIELD_I, TYPE_INT), lit(3)),
             node(NODE_IF, T(TYPE_VOID), bin(BINOP_EQ, field(FIELD_I, TYPE_INT), lit(3), TYPE_BOOL),
                  assign(field(FIELD_I, TYPE_INT), lit(1)), assign(field(FIELD_I, TYPE_INT), lit(2)))}),
       1},
      {"_i = -8 >> 1", assign(field(FIELD_I, TYPE_INT), bin(BINOP_SHR, lit(-8), lit(1), TYPE_INT)), -4},
      {"_i = -8 >>> 1", assign(field(FIELD_I, TYPE_INT), bin(BINOP_USHR, lit(-8), lit(1), TYPE_INT)), -4},
      {"_i = (int) 2.9 + (byte) 300",
       assign(field(FIELD_I, TYPE_INT),
              bin(BINOP_ADD, cast(TYPE_INT, litf(2.9f)), cast(TYPE_BYTE, lit(300)), TYPE_INT)),
       2 + 44},
  };
  // The rows share one actor and _i keeps its value between them, so a row that reads _i assigns
  // it first.
  for (const Case& c : cases) {
    run(c.tree);
    EXPECT_EQ(fieldValue(0), c.expected) << c.text;
  }
  EXPECT_EQ(diagnostics(), "");
}

}  // namespace
