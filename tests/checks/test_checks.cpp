// The two semantic passes through the whole compile: their diagnostics, and the tables they fill.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "compiler/CompilerTestUtil.h"
#include "engine/script/vm/Script.h"

using testing::HasSubstr;

namespace {

// The fatal report of an inline class T whose body is the text.
std::string bodyError(const std::string& body) { return compileError(("?actor T {\n" + body + "\n}\n").c_str()); }

// Passes a null parent through, so a chain of lookups can be checked by one assertion at the end
// instead of crashing at the first missing state.
State* childNamed(State* parent, const char* name) { return parent ? parent->findChild(name) : nullptr; }

}  // namespace

TEST(DeclarationChecks, ReportEachRuleViolation) {
  CompilerFiles files;
  // Each body goes into its own class T, so one fatal report cannot hide another. The override
  // rows show that a nested state must say <overridden>, that the word needs a function in the
  // super context, and that <latent> has to match in both directions.
  const struct {
    const char* body;
    const char* message;
  } cases[] = {
      {"enter {} enter {}", "multiple <enter> blocks."},
      {"void f() {} void f() {}", "function 'f' already declared elsewhere."},
      {"void f() {} state s { void f() {} }", "overriding function 'f' requires explicit <overridden> modifier."},
      {"overridden void g() {}", "function 'g' has <overridden> modifier, but not found in super context."},
      {"final void f() {} state s { overridden void f() {} }", "function 'f' marked as <final> and can't be overridden."},
      {"void f() {} state s { overridden latent void f() {} }",
       "function 'f' declared with <latent> modifier, but super without it."},
      {"latent void f() {} state s { overridden void f() {} }",
       "function 'f' declared without <latent> modifier, but super with it."},
      {"int _a int _a", "Field '_a' redeclared."},
      {"state s { editable int _e }", "editable field can be placed only in topmost state (field '_e')."},
      {"persistent str _s", "persistent <str> not supported (field '_s')."},
      {"when door.opened() {}", "gadget 'door' not found."},
      {"int _f when _f.x() {}", "'_f' is not a gadget (got 'field')."},
      {"when timer.bogus() {}", "event 'bogus' not exported by [c++ gadget Timer] 'timer'."},
      {"gadget Timer timer", "Gadget name 'timer' already used."},
  };
  // Only a part of the report is compared, because the position stands in front of the message.
  // The body is printed on failure to tell the rows apart.
  for (const auto& c : cases) EXPECT_THAT(bodyError(c.body), HasSubstr(c.message)) << c.body;
}

// Covers fields, constants, names, operators, calls and <super>. Where bool and int are mixed in a
// comparison, the message blames the operand that is not bool: the second one for b < i, the first
// one for i < b.
TEST(ExpressionChecks, ReportEachRuleViolation) {
  CompilerFiles files;
  // The parameter limit is met from above here: four vec4f take 16 cells and the int makes 17. An
  // <after> block can reach neither a local nor a parameter, not even for its delay, as the row
  // with after (d) shows.
  const struct {
    const char* body;
    const char* message;
  } cases[] = {
      {"void f() { int _x }", "Field '_x' declared outside state scope."},
      {"void f() { int a int a }", "Local variable 'a' redeclared."},
      {"void f(int a, float a) {}", "Param 'a' redeclared."},
      {"void f(vec4f a, vec4f b, vec4f c, vec4f d, int e) {}", "17 is too many formal params' cells, maximum 16 cells."},
      {"int _q initial { _q = 1 } initial { _q = 2 }", "<initial> block already declared elsewhere."},
      {"int _q initial { _q = 1 _q = 2 }", "Field '_q' already initialized."},
      {"initial { _nope = 1 }", "Field '_nope' not found."},
      {"bool _b initial { _b = 3 }", "Field 'bool _b' must be initialized using -bool constant-."},
      {"int _i initial { _i = 1.5 }", "Field 'int _i' must be initialized using -integer constant-."},
      {"str _t initial { _t = 2 }", "Field 'str _t' must be initialized using -str constant-."},
      {"int x x = q", "variable 'q' not found."},
      {"void f() { int a after (1.0) a = 2 }", "Variable 'a' found, but can't be accessed from <after> scope."},
      {"void f(float d) { after (d) print(1) }", "Variable 'd' found, but can't be accessed from <after> scope."},
      {"vec2f v float x x = v.z", "field 'z' not found in 'vec2f'."},
      {"sinf(1, 2)", "function 'sinf' takes only 1 argument."},
      {"bogus()", "function 'bogus' not found."},
      {"int i bool b b = b < i", "2nd arg for this binary '<' must be bool (unsafe mix of bool type)."},
      {"int i bool b b = i < b", "1st arg for this binary '<' must be bool (unsafe mix of bool type)."},
      {"bool b b = -b", "arg for unary '-' must be float/int/short/byte, got 'bool'."},
      {"float f f = ~f", "arg for unary '~' must be int/short/byte, got 'float'."},
      {"int i i = i >> 1.5", "2nd arg for binary '>>' must be int/short/byte, got 'float'."},
      {"str s int i i = s * 2", "1st arg for binary '*' must be float/int/short/byte, got 'str'."},
      {"when me.hit() { yield }", "<yield> can be placed only inside stateCode or inside <latent> functions."},
      {"vec3f v v = vec3f(1, 2)", "ctor 'vec3f' takes 3 argument(s)."},
      {"latent void w() {} void f() { w() }",
       "<latent> function can be placed only inside stateCode or inside other <latent> functions."},
      {"state s { enter { super } }", "super context not found for <super>."},
      {"int i i.foo()", "Type 'int' must be reference type."},
      {"me.bogus()", "method 'bogus' not found in 'actor T'."},
      {"shift nowhere", "state 'nowhere' cannot be found."},
      {"float _g initial { _g = true }", "Field 'float _g' must be initialized using -integer/float constant-."},
      {"model_node m(\"n\") m.blink()", "'m.blink()': only `disable` or `enable` supported for model_node."},
      {"model_node m(\"n\") m.blink(1)", "'m.blink': arg(s) not allowed for model_node send."},
      {"Timer(1, 2)", "cast to 'Timer' requires single argument."},
      {"void f() { int timer timer = 1 }", "Variable 'timer' is ambiguous."},
      {"bool b b = me == 1", "2nd arg for this binary '==' must be 'ref op ref'."},
      {"when me.hit() { super }", "<super> not supported in <when> block."},
      {"int f() { super return 1 }", "Got 'int' return type."},
      {"void g(int a) { super }", "Got '1' argument(s)."},
  };
  // Every row stops at its first fatal error, so a body must break no other rule before the one it
  // is meant for.
  for (const auto& c : cases) EXPECT_THAT(bodyError(c.body), HasSubstr(c.message)) << c.body;
}

TEST(ExpressionChecks, AcceptValidCodeAndPointAtTheNode) {
  CompilerFiles files;
  // Several bodies are the accepted neighbours of rejected ones: exactly 16 parameter cells, y
  // instead of z on a vec2f, two bools compared, a field instead of a local written inside
  // <after>, and yield in state code or a latent function.
  const char* valid[] = {
      "void f(vec4f a, vec4f b, vec4f c, vec4f d) {}",
      "vec2f v float x x = v.y",
      "vec3f v vec3f w float d d = v % w",
      "quatf q pt3f p p = q * p",
      "bool a bool b a = a == b",
      "print(1, 2, 3) printi(4)",
      "yield",
      "latent void w() { yield } w()",
      "int _f void f() { after (1.0) _f = 2 }",
      "state a {} state b { shift succ_of a }",
  };
  for (const char* body : valid) EXPECT_EQ(bodyError(body), "<no error>") << body;
  const std::string twice = compileError("?actor P {\n  enter {}\n  enter {}\n}\n");
  EXPECT_THAT(twice, HasSubstr("(3,"));
  EXPECT_THAT(twice, HasSubstr("):  multiple <enter> blocks."));
}

// A shift table holds one entry for each distinct target of a state, with the nearest state that
// contains both ends as the common ancestor.
TEST(ShiftTargets, ResolveOncePerPairAndFollowExtendedStates) {
  CompilerFiles files;
  eRefPtr<Script> script = findScriptClass(
      "?actor S {\n state a { shift b shift b state x { shift y } state y {} }\n state b { shift succ_of b }\n"
      " state c extends a {}\n}\n");
  State* a = childNamed(script.get(), "a");
  State* b = childNamed(script.get(), "b");
  State* c = childNamed(script.get(), "c");
  ASSERT_TRUE(a && b && c);
  // State a shifts to b twice, yet both share one entry. As a and b are both children of the top
  // state, the script itself is the common ancestor.
  ASSERT_EQ(a->shiftTable().count(), 1);
  EXPECT_EQ(a->shiftTable()[0].target, b->index());
  EXPECT_EQ(a->shiftTable()[0].commonAncestor, script->index());
  ASSERT_EQ(b->shiftTable().count(), 1);
  EXPECT_EQ(b->shiftTable()[0].target, c->index()) << "succ_of b is the next sibling, c";

  // c extends a and so gets its own x and y. The shift in the inherited x has to be resolved again
  // within c; an entry taken over from a would lead to a's y instead.
  State* cx = childNamed(c, "x");
  State* cy = childNamed(c, "y");
  ASSERT_TRUE(cx && cy);
  ASSERT_EQ(cx->shiftTable().count(), 1);
  EXPECT_EQ(cx->shiftTable()[0].target, cy->index());
  EXPECT_EQ(cx->shiftTable()[0].commonAncestor, c->index());
}

// Each state maps a function slot to a routine. An override changes the entry for its own state
// and those nested in it, while sibling states keep the one from the top.
TEST(FunctionMap, OverridesReplaceTheSlotDownTheStateTree) {
  CompilerFiles files;
  eRefPtr<Script> script = findScriptClass(
      "?actor F {\n void f() {}\n state s { overridden void f() {} default state inner {} }\n default state t {}\n}\n");
  State* s = childNamed(script.get(), "s");
  State* inner = childNamed(s, "inner");
  State* t = childNamed(script.get(), "t");
  ASSERT_TRUE(s && inner && t);
  // f is the only function of the class, so its slot is 0.
  const int slot = 0;
  const uint16_t top = script->functionSlot(slot);
  // Checked first, because the comparison with t would also hold if both entries were empty.
  EXPECT_NE(top, State::NO_ROUTINE);
  EXPECT_EQ(t->functionSlot(slot), top);
  EXPECT_NE(s->functionSlot(slot), top);
  // inner declares nothing itself and takes the routine of s, its nearest state with an override,
  // not the one from the top.
  EXPECT_EQ(inner->functionSlot(slot), s->functionSlot(slot));
  EXPECT_STREQ(script->function(s->functionSlot(slot))->name.c_str(), "f");
}

TEST(LenientMode, SkipsTheChecksThatNeedTheNativeClasses) {
  CompilerFiles files;
  // The flag is global, so it is cleared at the end; otherwise later tests in this process would
  // compile in lenient mode too.
  scriptLenientMode = true;
  const char* bodies[] = {
      "when door.opened() {}",
      "gadget NoSuchGadget g",
      "int x x = q + 1",
      "bogus(1)",
  };
  for (const char* body : bodies) EXPECT_EQ(bodyError(body), "<no error>") << body;
  // Repeated enter blocks can be seen from the source alone, so this check stays active in lenient
  // mode.
  EXPECT_THAT(bodyError("enter {} enter {}"), HasSubstr("multiple <enter> blocks."));
  scriptLenientMode = false;
}

TEST(MessageSenders, ScriptClassMessagesAcceptOnlyTheirSenders) {
  CompilerFiles files;
  // The handlers decide who may send a message. ping accepts only the actor itself and kick only a
  // Hero, while wave has a world handler besides its me handler and so accepts anyone.
  files.write("E.def", "actor E {\n when me.ping() {}\n when Hero.kick() {}\n when world.wave() {}\n when me.wave() {}\n}\n");
  const char* ref = "actor E e(\"x\")\n";
  // The reference is declared in front of each call, so the sender is class T, which is neither e
  // itself nor a Hero.
  const struct {
    const char* call;
    const char* result;
    const char* note;  // the console line below the message
  } cases[] = {
      {"e.wave()", "<no error>", ""},
      {"e.ping()", "message 'ping()' found, but is not acceptable.", "note: can accept [special] me"},
      {"e.kick()", "message 'kick()' found, but is not acceptable.", "note: can accept [actorClass] Hero"},
      {"e.ping(1)", "method 'ping' found in 'actor E', but can't convert parameter from '(float)' to '()'.", ""},
  };
  // Output is captured anew for each row, so a note printed for one call cannot satisfy the check
  // of another.
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    const std::string error = bodyError(std::string(ref) + c.call);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(error, HasSubstr(c.result)) << c.call;
    // An empty note means that the console text is not checked for that row. Otherwise the note
    // must follow 40 spaces of indentation.
    if (*c.note) {
      EXPECT_THAT(out, HasSubstr(std::string(40, ' ') + c.note)) << c.call;
    }
  }
  // The call refused for T compiles in a class named Hero, which shows that the compiler compares
  // the name of the sending class with the handler's.
  EXPECT_EQ(compileError(("?actor Hero {\n" + std::string(ref) + "e.kick()\n}\n").c_str()), "<no error>");
}
