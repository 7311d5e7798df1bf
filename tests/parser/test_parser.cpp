/*
 * Fixes what the script parser builds and reports by comparing text: dumps for sources that parse,
 * reports for those that fail. Sources go through the shared fixture, inline by parse() or as a
 * file by parseKey(), and come back as a root list or as null with the report in m_error. bodyOf()
 * narrows the dump to the items of an actor, while positions and other fields that the dump leaves
 * out are read from the nodes. The later tests feed broken, deep and long input and check that no
 * diagnostics stay behind for the next parse.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "ParserTestUtil.h"
#include "core/TestFiles.h"

namespace {
// Two tests rest on this text: one compares its full dump, so an edit here needs the same edit in
// REPRESENTATIVE_DUMP, and one cuts and edits it at places that depend on its length. Times come
// out at 30 to the second, the number keeping its kind: 1s is the int 30 and 0.5s the float 15.00.
// The bare return in the state dead takes no value because the routine head before it,
// restartSession, has no result.
const char* const REPRESENTATIVE_SCRIPT = R"(import lib.Helper
persistent actor Hero extends base.Walker {
  gadget Timer clock(period = 2.5 box.x = -1 name = "t" on = true mode = fast)
  prop clock.period = 3
  prop clock.sub.rate = -2.5
  prop misc(desc = "hero")
  node eNode hand("body/hand")
  overridden actor enemies.Orc buddy("orc")
  model_node head("head")
  int _count = 1
  float speed
  initial {
    _count = 5
    idle::walk.pace = 0.5s
  }
  enter { println("hi\n") }
  update {
    speed = speed * 2 + 1
    after (1s) yield
  }
  when clock.tick() signal done()
  handle "Owner".hit() super
  function int twice(int v) { return v * 2 }
  latent void wait(Orc o, float t) { owner }
  Orc find() { return null }
  default state idle(auto) {
    leave { shift walk [0.5, 10] }
    beginSession {}
    endSession {}
    restartSession {}
    state walk extends succ_of idle {}
  }
  terminal state dead() {
    if (_count > 0 && !(speed < 1.0)) _count-- else _count++
    while (true) { x = ~1 }
    for (int i = 0, i < 10, i++) f(i, (int) speed)
    v = vec3f(1, 2, 3)
    hand.pos = send buddy.go(1)
    o = new Orc
    return
  }
}
)";

// Every construct of the grammar once.
const char* const REPRESENTATIVE_DUMP = R"(import (void)
{
    identifier (void), name = 'lib'
    identifier (void), name = 'Helper'
} // import
actor [persistent] (void) "Hero"
{
    identifier (void), name = 'base'
    identifier (void), name = 'Walker'
    <null>
    gadget (void) "Timer" "clock"
    {
        prop (void)
        {
            <null>
            identifier (void), name = 'period'
            literal (float) '2.50'
        } // prop
        prop (void)
        {
            <null>
            identifier (void), name = 'box.x'
            literal (int) '-1'
        } // prop
        prop (void)
        {
            <null>
            identifier (void), name = 'name'
            literal (str) 't'
        } // prop
        prop (void)
        {
            <null>
            identifier (void), name = 'on'
            literal (bool) 'true'
        } // prop
        prop (void)
        {
            <null>
            identifier (void), name = 'mode'
            identifier (void), name = 'fast'
        } // prop
    } // gadget
    prop (void) "clock" "period"
    {
        literal (int) '3'
    } // prop
    prop (void) "clock" "sub.rate"
    {
        literal (float) '-2.50'
    } // prop
    prop_list (void) "misc"
    {
        prop (void)
        {
            <null>
            identifier (void), name = 'desc'
            literal (str) 'hero'
        } // prop
    } // prop_list
    node (void) "eNode" "hand"
    {
        literal (str) 'body/hand'
    } // node
    node [overridden] (void)
    {
        <null>
        identifier (void), name = 'buddy'
        literal (str) 'orc'
        identifier (void), name = 'enemies'
        identifier (void), name = 'Orc'
    } // node
    model_node (void)
    {
        <null>
        identifier (void), name = 'head'
        literal (str) 'head'
    } // model_node
    field (int)
    {
        <null>
        identifier (void), name = '_count'
    } // field
    assign (void)
    {
        var (void), name = '_count'
        literal (int) '1'
    } // assign
    local (float)
    {
        <null>
        identifier (void), name = 'speed'
    } // local
    initial_block (void)
    {
        initial_entry (void)
        {
            <null>
            identifier (void), name = '_count'
            literal (int) '5'
        } // initial_entry
        initial_entry (void)
        {
            identifier (void), name = 'idle'
            identifier (void), name = 'walk'
            identifier (void), name = 'pace'
            literal (float) '15.00'
        } // initial_entry
    } // initial_block
    enter_fn (void)
    {
        <null>
        <null>
        <null>
        block (void)
        {
            fn_invoke (void) "println"
            {
                <null>
                literal (str) 'hi\n'
            } // fn_invoke
        } // block
    } // enter_fn
    update_fn (void)
    {
        <null>
        <null>
        <null>
        block (void)
        {
            assign (void)
            {
                var (void), name = 'speed'
                bin_op (void) '+'
                {
                    bin_op (void) '*'
                    {
                        var (void), name = 'speed'
                        literal (int) '2'
                    } // bin_op
                    literal (int) '1'
                } // bin_op
            } // assign
            after (void)
            {
                literal (int) '30'
                yield (void)
            } // after
        } // block
    } // update_fn
    when (void) "clock" "tick"
    {
        signal (void) "done"
    } // when
    handle (void)
    {
        literal (str) 'Owner'
        identifier (void), name = 'hit'
        super (void)
    } // handle
    regular_fn (int)
    {
        <null>
        identifier (void), name = 'twice'
        param (int)
        {
            <null>
            identifier (void), name = 'v'
        } // param
        block (void)
        {
            return (void)
            {
                bin_op (void) '*'
                {
                    var (void), name = 'v'
                    literal (int) '2'
                } // bin_op
            } // return
        } // block
    } // regular_fn
    regular_fn [latent] (void)
    {
        <null>
        identifier (void), name = 'wait'
        param (void) "Orc" "o"
        param (float)
        {
            <null>
            identifier (void), name = 't'
        } // param
        block (void)
        {
            owner (void)
        } // block
    } // regular_fn
    regular_fn (void) "Orc" "find"
    {
        <null>
        block (void)
        {
            return (void)
            {
                literal (<null>) '<=null=>'
            } // return
        } // block
    } // regular_fn
    state [default] (void) "idle"
    {
        <null>
        literal (str) '.'
        leave_fn (void)
        {
            <null>
            <null>
            <null>
            block (void)
            {
                shift (void) "walk"
                {
                    literal (float) '0.50'
                    literal (float) '10.00'
                } // shift
            } // block
        } // leave_fn
        begin_fn (void)
        {
            <null>
            <null>
            <null>
            block (void)
        } // begin_fn
        end_fn (void)
        {
            <null>
            <null>
            <null>
            block (void)
        } // end_fn
        restart_fn (void)
        {
            <null>
            <null>
            <null>
            block (void)
        } // restart_fn
        state (void) "walk" "idle"
    } // state
    state [terminal] (void) "dead"
    {
        <null>
        literal (str) '.'
        if (void)
        {
            bin_op (void) '&&'
            {
                bin_op (void) '>'
                {
                    var (void), name = '_count'
                    literal (int) '0'
                } // bin_op
                un_op (void) '!'
                {
                    bin_op (void) '<'
                    {
                        var (void), name = 'speed'
                        literal (float) '1.00'
                    } // bin_op
                } // un_op
            } // bin_op
            postfix (void)
            {
                var (void), name = '_count'
            } // postfix
            postfix (void)
            {
                var (void), name = '_count'
            } // postfix
        } // if
        while (void)
        {
            literal (bool) 'true'
            block (void)
            {
                assign (void)
                {
                    var (void), name = 'x'
                    un_op (void) '~'
                    {
                        literal (int) '1'
                    } // un_op
                } // assign
            } // block
        } // while
        block (void)
        {
            local (int)
            {
                <null>
                identifier (void), name = 'i'
            } // local
            assign (void)
            {
                var (void), name = 'i'
                literal (int) '0'
            } // assign
            while (void)
            {
                bin_op (void) '<'
                {
                    var (void), name = 'i'
                    literal (int) '10'
                } // bin_op
                fn_invoke (void) "f"
                {
                    <null>
                    var (void), name = 'i'
                    cast (int)
                    {
                        var (void), name = 'speed'
                    } // cast
                } // fn_invoke
                postfix (void)
                {
                    var (void), name = 'i'
                } // postfix
            } // while
        } // block
        assign (void)
        {
            var (void), name = 'v'
            ctor (vec3f)
            {
                literal (int) '1'
                literal (int) '2'
                literal (int) '3'
            } // ctor
        } // assign
        assign (void)
        {
            access (void)
            {
                var (void), name = 'hand'
                identifier (void), name = 'pos'
            } // access
            fn_invoke (void)
            {
                var (void), name = 'buddy'
                identifier (void), name = 'go'
                literal (int) '1'
            } // fn_invoke
        } // assign
        assign (void)
        {
            var (void), name = 'o'
            new (void) "Orc"
        } // assign
        return (void)
    } // state
} // actor
)";

// Compares the dump as one text, so a moved, lost or added line fails. The dump shows no positions
// and the same postfix line for ++ and --, which a later test reads from the nodes.
TEST_F(ParserTest, RepresentativeScriptBuildsTheTree) {
  EXPECT_EQ(dumpOf(REPRESENTATIVE_SCRIPT), REPRESENTATIVE_DUMP);
  EXPECT_EQ(m_printed, "");
}

// The dump of the actor's body items for statements written inside it.
std::string bodyOf(ParserTest& t, const std::string& items) {
  SyntaxNode* root = t.parse("actor a {\n" + items + "\n}");
  if (!root) return t.m_error;
  // Starts after parse(), which captures stdout itself: googletest allows one capture of stdout at
  // a time.
  testing::internal::CaptureStdout();
  // Slot 3 of an actor holds its body items, after the two parts of the base name and one more
  // slot. dumpTree() goes on through the siblings, so a source with several statements gives
  // several dumps in a row.
  dumpTree(root->child(3), 0);
  freeTree(root);
  return testing::internal::GetCapturedStdout();
}

// Nothing separates statements, so the parser goes on while the next token fits: 'a = b -c' is one
// subtraction, but 'x = -5 x = - 2.5' is two assignments, because a name cannot follow a number. A
// minus before a number becomes part of the literal, even across the blank; a minus before a name
// stays an un_op, and a plus disappears.
TEST_F(ParserTest, StatementsWithoutTerminatorTakeTheirShapes) {
  struct Case {
    const char* source;
    const char* dump;
  };
  // Operators of one rank group to the left: 'a - b - c' is (a - b) - c, so 9, 3 and 2 give 4 and
  // not 8, and >>> mixes with >> in the same way. A cast or unary operator binds tighter than a
  // binary one. A for turns into a while with the step in its third slot, and a block goes around
  // it if there is a start part. An else belongs to the nearest if, and the values of a shift
  // become floats, -2 giving -2.00.
  const Case cases[] = {
      {"a = b -c",
       "assign (void)\n{\n    var (void), name = 'a'\n    bin_op (void) '-'\n    {\n"
       "        var (void), name = 'b'\n        var (void), name = 'c'\n    } // bin_op\n} // assign\n"},
      {"x = a - b - c",
       "assign (void)\n{\n    var (void), name = 'x'\n    bin_op (void) '-'\n    {\n        bin_op (void) '-'\n"
       "        {\n            var (void), name = 'a'\n            var (void), name = 'b'\n        } // bin_op\n"
       "        var (void), name = 'c'\n    } // bin_op\n} // assign\n"},
      {"x = -5 x = - 2.5",
       "assign (void)\n{\n    var (void), name = 'x'\n    literal (int) '-5'\n} // assign\n"
       "assign (void)\n{\n    var (void), name = 'x'\n    literal (float) '-2.50'\n} // assign\n"},
      {"x = -y",
       "assign (void)\n{\n    var (void), name = 'x'\n    un_op (void) '-'\n    {\n        var (void), name = 'y'\n"
       "    } // un_op\n} // assign\n"},
      {"x = +y", "assign (void)\n{\n    var (void), name = 'x'\n    var (void), name = 'y'\n} // assign\n"},
      {"for (, , ) f()", "while (void)\n{\n    <null>\n    fn_invoke (void) \"f\"\n} // while\n"},
      {"for (i = 0, i < 2, i++) f()",
       "block (void)\n{\n    assign (void)\n    {\n        var (void), name = 'i'\n        literal (int) '0'\n"
       "    } // assign\n    while (void)\n    {\n        bin_op (void) '<'\n        {\n"
       "            var (void), name = 'i'\n            literal (int) '2'\n        } // bin_op\n"
       "        fn_invoke (void) \"f\"\n        postfix (void)\n        {\n            var (void), name = 'i'\n"
       "        } // postfix\n    } // while\n} // block\n"},
      {"if (a) if (b) s1() else s2()",
       "if (void)\n{\n    var (void), name = 'a'\n    if (void)\n    {\n        var (void), name = 'b'\n"
       "        fn_invoke (void) \"s1\"\n        fn_invoke (void) \"s2\"\n    } // if\n} // if\n"},
      {"state s() {} state t(auto) {} state u {}",
       "state (void) \"s\"\n{\n    <null>\n    literal (str) '.'\n} // state\n"
       "state (void) \"t\"\n{\n    <null>\n    literal (str) '.'\n} // state\nstate (void) \"u\"\n"},
      {"shift a::b [0.5] shift succ_of a",
       "shift (void)\n{\n    identifier (void), name = 'a'\n    identifier (void), name = 'b'\n"
       "    literal (float) '0.50'\n} // shift\nshift (void) \"a\"\n"},
      {"shift a [-2, 1, 3.5]",
       "shift (void) \"a\"\n{\n    literal (float) '-2.00'\n    literal (float) '1.00'\n    literal (float) '3.50'\n"
       "} // shift\n"},
      {"state s { int count int _count }",
       "state (void) \"s\"\n{\n    <null>\n    <null>\n    local (int)\n    {\n        <null>\n"
       "        identifier (void), name = 'count'\n    } // local\n    field (int)\n    {\n        <null>\n"
       "        identifier (void), name = '_count'\n    } // field\n} // state\n"},
      {"Orc o = null",
       "local (void) \"Orc\" \"o\"\nassign (void)\n{\n    var (void), name = 'o'\n    literal (<null>) '<=null=>'\n"
       "} // assign\n"},
      // The word return scans as a return without value inside a void routine.
      {"void f() { return 1 }",
       "regular_fn (void)\n{\n    <null>\n    identifier (void), name = 'f'\n    <null>\n    block (void)\n    {\n"
       "        return (void)\n        literal (int) '1'\n    } // block\n} // regular_fn\n"},
      // The switch happens before the body's first token is read, also for a body without braces.
      {"int f() return 1 void g() return 2",
       "regular_fn (int)\n{\n    <null>\n    identifier (void), name = 'f'\n    <null>\n    return (void)\n    {\n"
       "        literal (int) '1'\n    } // return\n} // regular_fn\nregular_fn (void)\n{\n    <null>\n"
       "    identifier (void), name = 'g'\n    <null>\n    return (void)\n} // regular_fn\nliteral (int) '2'\n"},
      {"x = (vec3f(1, 2)) x = (int) y * 2",
       "assign (void)\n{\n    var (void), name = 'x'\n    ctor (vec3f)\n    {\n        literal (int) '1'\n"
       "        literal (int) '2'\n    } // ctor\n} // assign\nassign (void)\n{\n    var (void), name = 'x'\n"
       "    bin_op (void) '*'\n    {\n        cast (int)\n        {\n            var (void), name = 'y'\n"
       "        } // cast\n        literal (int) '2'\n    } // bin_op\n} // assign\n"},
      {"x = !a == ~b",
       "assign (void)\n{\n    var (void), name = 'x'\n    bin_op (void) '=='\n    {\n        un_op (void) '!'\n"
       "        {\n            var (void), name = 'a'\n        } // un_op\n        un_op (void) '~'\n        {\n"
       "            var (void), name = 'b'\n        } // un_op\n    } // bin_op\n} // assign\n"},
      {"x = a >>> b >> c",
       "assign (void)\n{\n    var (void), name = 'x'\n    bin_op (void) '>>'\n    {\n        bin_op (void) '>>>'\n"
       "        {\n            var (void), name = 'a'\n            var (void), name = 'b'\n        } // bin_op\n"
       "        var (void), name = 'c'\n    } // bin_op\n} // assign\n"},
      {"s = \"a\\\\b\\n\"",
       "assign (void)\n{\n    var (void), name = 's'\n    literal (str) 'a\\\\b\\n'\n} // assign\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(bodyOf(*this, c.source), c.dump) << c.source;
}

// Lines count from 1 and columns from 0, in the source without the question mark that parse() puts
// in front. An assignment, a sum and a postfix sit at their operator and not at their first
// operand: in the third line x is at column 2, the equals sign at 4 and the plus at 8.
TEST_F(ParserTest, NodesCarryPositionsOffsetsAndOperatorCodes) {
  SyntaxNode* root = parse(
      "actor a {\n"
      "  final state s extends pred_of pred_of t {}\n"
      "  x = b + -1\n"
      "  o.p++ q--\n"
      "}");
  ASSERT_NE(root, nullptr) << m_error;
  const SyntaxNode* state = root->child(3);
  EXPECT_EQ(state->modifiers(), MOD_FINAL);
  EXPECT_EQ(std::make_pair(state->line(), state->column()), std::make_pair(2, 8));
  // Two pred_of count as -2 in one node, which takes the position of the first of them, column 24.
  EXPECT_EQ(state->child(1)->value, -2);
  EXPECT_EQ(std::make_pair(state->child(1)->line(), state->child(1)->column()), std::make_pair(2, 24));
  const SyntaxNode* assign = state->next;
  EXPECT_EQ(std::make_pair(assign->line(), assign->column()), std::make_pair(3, 4));
  const SyntaxNode* sum = assign->child(1);
  EXPECT_EQ(std::make_pair(sum->column(), int(sum->op)), std::make_pair(8, int(BINOP_ADD)));
  // The minus of -1 belongs to the literal: the node starts at the minus, column 10, with the
  // value -1, and the sum has no un_op below it.
  EXPECT_EQ(std::make_pair(sum->child(1)->column(), sum->child(1)->value), std::make_pair(10, -1));
  const SyntaxNode* inc = assign->next;
  EXPECT_EQ(std::make_tuple(inc->kind, int(inc->op), inc->column()), std::make_tuple(int(NODE_POSTFIX), 1, 5));
  EXPECT_EQ(std::make_pair(int(inc->child(0)->kind), inc->child(0)->column()), std::make_pair(int(NODE_ACCESS), 3));
  EXPECT_EQ(int(inc->next->op), int(POSTFIX_DEC));
  // Nodes name an inline source by its whole text with the question mark, as kept in m_source, so
  // this compares with the key and not with the name test.def that SetUp gave.
  EXPECT_STREQ(root->file(), m_source.c_str());
  freeTree(root);
}

// The class stands between the import and the actor in the source but not in the root list, so
// code that walks the list has to ask parsedClassNode() for it.
TEST_F(ParserTest, ClassDeclarationIsKeptAside) {
  SyntaxNode* root = parse("import x class c { int y } simulated actor a {}");
  ASSERT_NE(root, nullptr) << m_error;
  EXPECT_EQ(listLength(root), 2);
  EXPECT_EQ(root->next->modifiers(), MOD_SIMULATED);
  ASSERT_NE(parsedClassNode(), nullptr);
  // Slot 0 holds the class's own name here, while an actor keeps its name in the node and the
  // first part of its base in slot 0. Body items are in slot 3 for both.
  EXPECT_STREQ(parsedClassNode()->child(0)->name, "c");
  EXPECT_EQ(parsedClassNode()->child(3)->kind, NODE_LOCAL);
  freeTree(root);
}

// A position names the token at which the parser noticed the error, which can lie after its cause:
// with 'final final state' the words are at columns 10, 16 and 22 and the report says 22, and a
// name missing after float is reported at the brace on the next line. Reports keep the order in
// which they arose, so the row with the return before a line end has (2,0) before (1,14).
TEST_F(ParserTest, SyntaxErrorsReportTheirTextsAndPositions) {
  struct Case {
    const char* source;
    const char* diagnostics;
  };
  // Whether a modifier is allowed depends on what follows it: persistent is taken before actor in
  // the representative script but refused for fn, and a plain 'x = 1' refuses final. Text after a
  // parse error may go without a report of its own: 'x = }' followed by '} junk' gives one.
  const Case cases[] = {
      {"actor a {}\n  junk", "(2,2):  junk at the end of file."},
      {"actor a { x = }\n} junk", "(1,14):  parse error"},
      {"", "(1,0):  parse error"},
      {"actor a {", "(1,9):  parse error"},
      {"actor a { final final state s {} }", "(1,22):  duplicated modifier <final> present."},
      {"actor a { latent state s {} }", "(1,17):  invalid modifier 'latent' for state."},
      {"default actor a {}", "(1,8):  invalid modifier 'default' for actor."},
      {"actor a { session int x }", "(1,18):  invalid modifier 'session' for local."},
      {"actor a { terminal int _x }", "(1,19):  invalid modifier 'terminal' for field."},
      {"actor a { persistent int f() {} }", "(1,21):  invalid modifier 'persistent' for fn."},
      {"actor a { final node eNode n(\"p\") }", "(1,16):  invalid modifier 'final' for nodeRef."},
      {"actor a { final actor b.C n(\"p\") }", "(1,16):  invalid modifier 'final' for actorRef."},
      {"actor a { x = final vec3f(1, 2, 3) }", "(1,20):  invalid modifier 'final' for ctor."},
      {"actor a { final x = 1 }", "(1,16):  modifier not allowed."},
      {"actor a { final f() }", "(1,16):  modifier not allowed."},
      {"actor a { gadget Foo }", "(1,21):  nameless gadgets are no longer supported"},
      {"actor a { gadget 3 }", "(1,17):  wrong gadget class"},
      {"actor a { handle 5 }", "(1,17):  wrong <handle> decl"},
      {"actor a { int f(int) {} }", "(1,19):  missing identifier after 'int'."},
      {"actor a { void f(Orc) {} }", "(1,20):  missing identifier after 'Orc'."},
      {"actor a { float\n}", "(2,0):  missing identifier after 'float'."},
      {"actor a { x = \"a\\qb\" }", "(1,14):  unknown escape sequence \\'q'."},
      {"actor a { x = new int }", "(1,14):  <new> can only create reference type: use native or actor type."},
      {"actor a { shift s [1, 2, 3, 4] }", "(1,26):  parse error"},
      {"actor a { int f() { return\n} }",
       "(2,0):  parse error\n(1,14):  missing identifier after 'int'.\n(2,2):  parse error"},
      {"actor a { x = (a).b }", "(1,17):  parse error"},
      // A generic message gives way to a specific one of its line, not to one of another line.
      {"actor a { gadget\n 7 gadget Foo }",
       "(2,1):  wrong gadget class\n(2,14):  nameless gadgets are no longer supported"},
  };
  for (const Case& c : cases) {
    const std::string error = errorOf(c.source);
    // Cuts off the stage summary, so the rows hold the diagnostics alone. If the summary is
    // missing, end is npos, substr() keeps the whole text and the second EXPECT below fails.
    const size_t end = error.find("\n\nparse - ");
    EXPECT_EQ(error.substr(0, end), c.diagnostics) << c.source;
    EXPECT_NE(end, std::string::npos) << c.source;
  }
}

// Pins the full layout of a report: the diagnostics, the count for the parse stage and the name of
// the compiled file, which is the test.def set by SetUp, with a blank line between. Three tokens
// too many at the end still make one error.
TEST_F(ParserTest, FailedParseEndsWithTheStageSummary) {
  EXPECT_EQ(errorOf("actor a {}\n} b c"),
            "(2,0):  junk at the end of file.\n\nparse - 1 error(s)\n\nwhile compiling 'test.def'");
  // A report takes its diagnostics with it: the count is back at zero, so the next parse in the
  // same context starts without the old error.
  EXPECT_EQ(diagnosticCount(), 0);
  EXPECT_EQ(dumpOf("actor a {}"), "actor (void) \"a\"\n");
}

// Malformed input ends in a fatal report, never in a crash or a hang.
TEST_F(ParserTest, MalformedInputFailsCleanly) {
  // The sources go through a real file here, as parse() hands over a C string, which would end at
  // the zero byte of one case.
  TestFiles files;
  struct Case {
    std::string name;
    std::string source;
    const char* expected;  // a part of the report; empty: any report or a tree
  };
  // The deep cases meet two different limits: 20000 open parentheses use up the parser's stack,
  // while 3000 blocks or 5000 additions build a tree deeper than MAX_TREE_DEPTH, which is 1000.
  // The sources with odd bytes give std::string a length, since without it the text would stop at
  // a zero byte.
  const Case cases[] = {
      {"open parentheses", "actor a { x = " + std::string(20000, '('), "parser stack overflow"},
      {"nested blocks", "actor a { " + std::string(3000, '{') + std::string(3000, '}') + " }",
       "nesting too deep (MAX_TREE_DEPTH=1000)."},
      {"long sum",
       "actor a { x = 1" +
           [] {
             std::string s;
             for (int i = 0; i < 5000; ++i) s += " + 1";
             return s;
           }() +
           " }",
       "nesting too deep (MAX_TREE_DEPTH=1000)."},
      {"unary chain", "actor a { x = " + std::string(4000, '!') + "y }", "nesting too deep"},
      {"only braces", std::string(500, '}'), "parse error"},
      {"unterminated string", "actor a { x = \"abc", ""},
      {"binary bytes", std::string("actor a {\x01\x02\xff\x80#\x7f x = 1 }", 22), ""},
      {"nul inside", std::string("actor a {\0 x = 1 }", 18), ""},
      {"missing include", "actor a { x = 1 #include \"nope.def\" y = 2 }", "nope.def"},
      {"stray keywords", "actor actor state extends import class", "parse error"},
      {"many errors",
       [] {
         std::string s = "actor a {";
         // Gives 200 wrong gadget classes on as many lines, more than a report lists in full, so
         // the mark for the rest must appear.
         for (int i = 0; i < 200; ++i) s += "\n gadget 1";
         return s + "}";
       }(),
       "  --- more --- "},
  };
  for (const Case& c : cases) {
    files.write("m.def", c.source);
    SyntaxNode* root = parseKey("m.def");
    if (root) {
      // A tree is accepted for the rows with an empty expected text alone; for the others this
      // comparison fails and prints the report that was due.
      EXPECT_STREQ(c.expected, "") << c.name << " parsed";
      freeTree(root);
    } else {
      // An empty expected text is found at position 0 of any string, so those rows accept any
      // report. The output is cut to 500 characters.
      EXPECT_NE(m_error.find(c.expected), std::string::npos) << c.name << ": " << m_error.substr(0, 500);
    }
    EXPECT_EQ(diagnosticCount(), 0) << c.name;
  }
}

// Every prefix and a set of fixed random edits of a full script: each parses or fails with a report.
TEST_F(ParserTest, CutAndEditedScriptsFailCleanly) {
  const std::string script = REPRESENTATIVE_SCRIPT;
  std::vector<std::string> sources;
  // Takes the lengths 0, 3, 6 and so on below the full size, so cuts fall inside words as well as
  // between them, and the first source is empty.
  for (size_t n = 0; n < script.size(); n += 3) sources.push_back(script.substr(0, n));
  const char* const pieces[] = {"{",   "}",     "(",     ")",       "[",        "]",        ",",      ".",
                                ":",   "=",     "-",     "!",       "\"",       "#",        ";",      " x ",
                                " 1 ", " 2.5 ", " int ", " state ", " return ", " gadget ", " else ", " error "};
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    // Unsigned overflow is defined and wraps at 2 to the 32nd, so the edits are the same on each
    // run: from 12345 the first step gives 3554416254.
    seed = seed * 1103515245u + 12345u;
    // Drops the low eight bits, which repeat in short cycles in a generator of this kind. The
    // first state leaves 13884438, so a range of 4 would answer 2. range must not be zero.
    return (seed >> 8) % range;
  };
  for (int i = 0; i < 400; ++i) {
    std::string edited = script;
    for (int k = 0; k < 3; ++k) {
      // An edit removes at most three characters and adds at least one, so three edits cannot
      // empty a script of this length and the range stays above zero.
      const size_t pos = next(uint32_t(edited.size()));
      // Takes out 0 to 3 characters; with 0 the piece is a pure insertion. Position and length are
      // drawn in statements of their own, which fixes the order of the draws.
      const size_t cut = next(4);
      edited.replace(pos, std::min(cut, edited.size() - pos), pieces[next(std::size(pieces))]);
    }
    sources.push_back(edited);
  }
  int parsed = 0;
  for (const std::string& source : sources) {
    SyntaxNode* root = parse(source);
    if (root) ++parsed;
    // Either outcome is fine, but a failure must carry the stage summary, which shows that it
    // ended as an ordinary report.
    EXPECT_TRUE(root || m_error.find("parse - ") != std::string::npos) << source << "\n" << m_error;
    freeTree(root);
    // Stops at the first leftover, since it could be counted again with the sources after it.
    ASSERT_EQ(diagnosticCount(), 0) << source;
  }
  // Guards the loop above against passing for the wrong reason: a parser that refused every source
  // would meet all its checks.
  EXPECT_GT(parsed, 0);
}

// Statements are siblings linked by next, so 20000 of them do not count as nesting, which is
// limited to 1000. Code that recursed once per statement, while building or freeing the list,
// would need 20000 stack frames here.
TEST_F(ParserTest, LongStatementListsParse) {
  std::string source = "actor a {";
  for (int i = 0; i < 20000; ++i) source += "\n x = f(1, 2) + y";
  SyntaxNode* root = parse(source + "\n}");
  ASSERT_NE(root, nullptr) << m_error;
  EXPECT_EQ(listLength(root->child(3)), 20000);
  freeTree(root);
}
}  // namespace
