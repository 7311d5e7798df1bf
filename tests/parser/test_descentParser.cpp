// The hand-written parser against the generated one: the same trees, positions and diagnostics on generated
// programs, their damaged copies and inputs that need diagnostics from the scanner, the preprocessor or the
// grammar's actions.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ParserTestUtil.h"
#include "engine/script/compiler/ParserInternal.h"
#include "engine/script/vm/ScriptType.h"

namespace {
// The damaged-copies test takes a third of this number, 100 programs with 4 copies each, so
// raising it lengthens both tests.
constexpr int GENERATED_PROGRAMS = 300;
constexpr int DAMAGED_COPIES = 4;

// Random programs of the whole grammar, valid by construction.
class ProgramGenerator {
 public:
  explicit ProgramGenerator(unsigned seed) : m_random(seed) {}

  // Sets the mode back to a return with value, since the last routine of the program before may
  // have left it off. The parts then follow the order the grammar wants: up to two imports, in one
  // of four programs a class with plain statements as its body, and the actor with one to six
  // items.
  std::string program() {
    m_returnsValue = true;
    std::string s;
    for (int i = pick(3); i > 0; --i) s += "import " + dotted() + "\n";
    if (chance(4)) s += maybe("persistent ") + "class " + name() + extends() + " {\n" + statements(2) + "}\n";
    s += maybe("simulated ") + "actor " + name() + extends() + " {\n";
    for (int i = 1 + pick(6); i > 0; --i) s += chance(6) ? initialBlock() : stateItem(2);
    return s + "}\n";
  }

 private:
  // Answers 0 to n - 1. n must be above zero, since it is the divisor. A plain remainder gives the
  // same number with each standard library, which the standard distributions do not promise.
  int pick(int n) { return int(m_random() % unsigned(n)); }
  bool chance(int oneIn) { return pick(oneIn) == 0; }
  std::string maybe(const char* text) { return chance(3) ? text : ""; }
  std::string name() {
    static const char* const NAMES[] = {"a", "b", "hero", "Walker", "x1", "speed", "go", "clock", "idle"};
    return NAMES[pick(9)];
  }
  std::string field() { return chance(2) ? "_" + name() : name(); }
  std::string type() {
    static const char* const TYPES[] = {"int", "float", "bool", "str", "vec3f", "object"};
    return TYPES[pick(6)];
  }
  std::string dotted() { return chance(2) ? name() : name() + "." + name(); }
  std::string extends() { return chance(3) ? " extends " + dotted() : ""; }
  std::string statePath() {
    std::string s;
    for (int i = pick(3); i > 0; --i) s += chance(2) ? "succ_of " : "pred_of ";
    s += name();
    return chance(3) ? s + "::" + name() : s;
  }
  // Case 6 has no label and ends in the 1e3 below the switch. The string case writes a backslash
  // and n, a name and two backslashes, so its closing quote follows a backslash that is itself
  // escaped and must still end the string.
  std::string literal() {
    switch (pick(7)) {
      case 0: return std::to_string(pick(100000));
      case 1: return std::to_string(pick(100)) + "." + std::to_string(pick(100));
      case 2: return chance(2) ? "2s" : "1.5m";
      case 3: return "\"t\\n" + name() + "\\\\\"";
      case 4: return chance(2) ? "true" : "false";
      case 5: return "null";
    }
    return "1e3";
  }
  std::string constValue() {
    switch (pick(5)) {
      case 0: return "-" + std::to_string(pick(50));
      case 1: return "-0.25";
      case 2: return name();
      case 3: return "\"s\"";
    }
    return std::to_string(pick(9));
  }
  // Writes no to three arguments, with a comma after all but the last, as i counts down to 1. The
  // depth drops here, which ends the recursion through operand(), lvalue() and expression().
  std::string arguments(int depth) {
    std::string s = "(";
    for (int i = pick(4); i > 0; --i) s += expression(depth - 1) + (i > 1 ? ", " : "");
    return s + ")";
  }
  std::string operand(int depth) {
    std::string s = name();
    if (chance(3)) s += arguments(depth);
    for (int i = pick(3); i > 0; --i) s += "." + name() + (chance(2) ? arguments(depth) : "");
    return s;
  }
  // A name or member access, possibly after a call.
  std::string lvalue(int depth) {
    std::string s = name();
    if (chance(3)) s += arguments(depth) + "." + name();
    for (int i = pick(3); i > 0; --i) s += "." + name();
    return s;
  }
  // Depth 0 or less gives a literal or a name, so the recursion ends. Case 9 falls out of the
  // switch to a literal, which keeps short operands in the mix at greater depth too.
  std::string expression(int depth) {
    static const char* const BINARY[] = {"+", "-", "*", "/", "%", "&", "|", "^", ">>", "<<", ">>>", "&&", "||",
                                         ">", ">=", "<", "<=", "==", "!="};
    static const char* const UNARY[] = {"-", "+", "!", "~"};
    if (depth <= 0) return chance(2) ? literal() : name();
    switch (pick(10)) {
      case 0:
      case 1: return expression(depth - 1) + " " + BINARY[pick(19)] + " " + expression(depth - 1);
      // The blank keeps a minus before another minus apart: '- -x' is two negations, while '--'
      // scans as the decrement.
      case 2: return std::string(UNARY[pick(4)]) + " " + expression(depth - 1);
      case 3: return "(" + expression(depth - 1) + ")";
      case 4: return "(" + type() + ") " + expression(depth - 1);
      case 5: return type() + arguments(depth);
      case 6: return "send " + name() + "." + name() + arguments(depth);
      case 7: return "new " + name();
      case 8: return operand(depth);
    }
    return literal();
  }
  std::string declaration(int depth) {
    std::string decl = chance(2) ? type() : name();
    const std::string variable = field();
    if (variable[0] == '_' && chance(3)) decl = "persistent " + decl;
    decl += " " + variable;
    return chance(2) ? decl + " = " + expression(depth) : decl;
  }
  // The first eight cases hold no inner statement, so at depth 0 the choice is cut to them and
  // nesting ends; the compound ones pass depth - 1. Cases 18 and 19 fall through to the call after
  // the switch.
  std::string statement(int depth) {
    switch (pick(depth > 0 ? 20 : 8)) {
      case 0: return declaration(depth);
      case 1: return lvalue(depth) + " = " + expression(depth);
      case 2: return lvalue(depth) + (chance(2) ? "++" : "--");
      case 3: return name() + arguments(depth);
      case 4: return chance(2) ? "yield" : chance(2) ? "owner" : "super";
      case 5: return "signal " + name() + "()";
      case 6: return "shift " + statePath() + (chance(2) ? " [0.5, -1, 2]" : "");
      case 7: return "model_node " + name() + "(\"m\")";
      case 8: return "{ " + statements(depth - 1) + "}";
      case 9: return "if (" + expression(depth) + ") " + statement(depth - 1);
      case 10:
        return "if (" + expression(depth) + ") " + statement(depth - 1) + " else " + statement(depth - 1);
      case 11: return "while (" + expression(depth) + ") " + statement(depth - 1);
      case 12:
        return "for (" + (chance(3) ? "" : declaration(depth)) + ", " + (chance(3) ? "" : expression(depth)) +
               ", " + (chance(3) ? "" : name() + "++") + ") " + statement(depth - 1);
      case 13: return "after (" + expression(depth) + ") " + statement(depth - 1);
      // Follows the mode of the last routine head. With a value after it in a void routine, the
      // value would be read as a statement of its own, and in a routine with a result a return
      // without one is a parse error.
      case 14: return m_returnsValue ? "return " + expression(depth) : "return";
      case 15: return "node " + name() + " " + name() + "(\"n\")";
      case 16: return "overridden actor " + dotted() + " " + name() + "(\"p\")";
      // With no terminator between statements, a leading minus after an expression continues it:
      // 'a = b' and '- c' on the next line make one subtraction.
      case 17: return "- " + expression(depth);
    }
    // Not '(', which after a declaration would make a routine and after a gadget its settings; not a bare name,
    // which with a name after it would make a declaration.
    return lvalue(depth) + arguments(depth);
  }
  std::string statements(int depth) {
    std::string s;
    for (int i = pick(4); i > 0; --i) s += statement(depth) + "\n";
    return s;
  }
  std::string settings() {
    std::string s = "(";
    for (int i = pick(3); i > 0; --i) s += name() + (chance(2) ? "." + name() : "") + " = " + constValue() + " ";
    return s + ")";
  }
  std::string body(int depth) { return chance(3) ? statement(depth) : "{\n" + statements(depth) + "}"; }
  // A routine's body after its head, which decides what "return" scans as.
  std::string routineBody(bool returnsValue, int depth) {
    // Must come before body(), which reads the flag at each return it writes. It stays set after
    // the body, so statements that follow the routine keep its mode.
    m_returnsValue = returnsValue;
    return body(depth);
  }
  std::string function(int depth) {
    std::string s = chance(4) ? "function " : "";
    if (chance(4)) s += chance(2) ? "final " : "latent overridden ";
    const bool returnsValue = !chance(3);
    s += !returnsValue ? "void " : chance(2) ? type() + " " : name() + " ";
    s += name() + "(";
    for (int i = pick(3); i > 0; --i) s += (chance(2) ? type() : name()) + " " + name() + (i > 1 ? ", " : "");
    s += ") ";
    return s + routineBody(returnsValue, depth);
  }
  std::string initialBlock() {
    std::string s = "initial {\n";
    for (int i = pick(3); i > 0; --i) s += (chance(2) ? name() : statePath() + "." + name()) + " = " + constValue() + "\n";
    return s + "}\n";
  }
  std::string stateItem(int depth) {
    static const char* const BLOCKS[] = {"enter", "update", "leave", "beginSession", "endSession", "restartSession"};
    // At depth 0 case 9, the nested state after the switch, is out of reach. From program()'s
    // depth of 2 this gives states at most two deep.
    switch (pick(depth > 0 ? 10 : 9)) {
      case 0: {
        const std::string keyword = BLOCKS[pick(6)];
        return keyword + " " + routineBody(false, 2) + "\n";
      }
      case 1: return "gadget " + name() + " " + name() + (chance(2) ? settings() : "") + "\n";
      case 2: return "prop " + name() + (chance(2) ? settings() : "." + name() + " = " + constValue()) + "\n";
      case 3: {
        // The head is a statement of its own, so its names are drawn before the body; the operands
        // of one + have no fixed order.
        const std::string head = "when " + name() + "." + name() + "() ";
        return head + routineBody(false, 2) + "\n";
      }
      case 4: {
        const std::string head = "handle \"Owner\"." + name() + "() ";
        return head + routineBody(false, 2) + "\n";
      }
      case 5:
      case 6: return function(2) + "\n";
      case 7: return declaration(1) + "\n";
      case 8: return statement(1) + "\n";
    }
    std::string s = maybe("default ") + "state " + name();
    if (chance(3)) s += " extends " + statePath();
    if (chance(2)) s += chance(2) ? "(auto)" : "(\"walk\")";
    s += " {\n";
    for (int i = pick(4); i > 0; --i) s += stateItem(depth - 1);
    return s + "}\n";
  }

  std::mt19937 m_random;
  bool m_returnsValue = true;  // "return" takes a value until a routine head says otherwise
};

// Every field the parser sets, of the sibling list and all below it.
void describe(const SyntaxNode* first, std::string& out) {
  // Walks siblings in a loop and recurses for children, so stack use grows with nesting and not
  // with list length. An empty slot still prints its parentheses, so a child moved from slot 0 to
  // slot 1 changes the text. Null strings become a dash, as they cannot be appended to a
  // std::string.
  for (const SyntaxNode* n = first; n; n = n->next) {
    out += "[" + std::to_string(n->kind) + " op" + std::to_string(n->op) + " m" + std::to_string(n->modifiers()) +
           " t" + std::to_string(n->type ? n->type->code : -1) + " @" + std::to_string(n->line()) + ":" +
           std::to_string(n->column()) + (n->file() ? n->file() : "-") + " v" + std::to_string(n->value) + " " +
           (n->name ? n->name : "-") + " " + (n->text() ? n->text() : "-");
    for (int i = 0; i < SyntaxNode::CHILD_SLOTS; ++i) {
      out += " (";
      describe(n->child(i), out);
      out += ")";
    }
    out += "]";
  }
}

class DescentParserTest : public ParserTest {
 public:
  // Leaves the switch on for later tests, whichever parser ran last.
  void TearDown() override {
    setDescentParsing(true);
    ParserTest::TearDown();
  }

  struct Outcome {
    std::string tree;
    std::string printed;
    std::string error;
    bool byDescent;
  };

  Outcome outcome(const std::string& source, bool descent) {
    setDescentParsing(descent);
    // Rebuilds the context in place, so that the second parser does not see what the first run
    // left in it. The address stays the same, so the pointer SetUp gave to setCompileContext still
    // holds.
    m_context.~ScriptCompileContext();
    new (&m_context) ScriptCompileContext;
    Outcome o;
    SyntaxNode* root = parse(source);
    // A failed parse has a null root and adds nothing. The class node is added on its own because
    // it is not in the root list.
    describe(root, o.tree);
    describe(parsedClassNode(), o.tree);
    o.printed = m_printed;
    o.error = m_error;
    o.byDescent = lastParseByDescent();
    return o;
  }

  // Parses with both parsers; answers whether the hand-written one built the tree.
  bool expectSameOutcome(const std::string& source) {
    const Outcome generated = outcome(source, false);
    const Outcome descent = outcome(source, true);
    EXPECT_EQ(generated.tree, descent.tree) << source;
    EXPECT_EQ(generated.printed, descent.printed) << source;
    EXPECT_EQ(generated.error, descent.error) << source;
    // False means that the hand-written parser was switched on but did not build the result. The
    // comparisons above hold for that case as well.
    return descent.byDescent;
  }
};

TEST_F(DescentParserTest, GeneratedProgramsGiveTheGeneratedParsersTrees) {
  ProgramGenerator generator(33);
  for (int i = 0; i < GENERATED_PROGRAMS; ++i) {
    const std::string source = generator.program();
    // Demanding descent keeps the comparison meaningful: where the generated parser built both
    // trees, it would be compared with itself.
    EXPECT_TRUE(expectSameOutcome(source)) << "not parsed by descent:\n" << source;
  }
}

TEST_F(DescentParserTest, DamagedProgramsGiveTheGeneratedParsersDiagnostics) {
  static const char* const INSERTS[] = {"(", ")", "}", "{", "final", "return", "=", ",", ".", "int", "::", "\"",
                                        "#define", "3q", "-", "handle", "state", "new int", "\\q"};
  ProgramGenerator generator(17);
  // A stream of its own, so that changing the damage leaves the programs as they are.
  std::mt19937 random(5);
  for (int i = 0; i < GENERATED_PROGRAMS / 3; ++i) {
    const std::string source = generator.program();
    for (int k = 0; k < DAMAGED_COPIES; ++k) {
      std::string damaged = source;
      // A program has at least its actor head, so the size is not zero. at stays below it, and
      // erase stops at the end of the text if fewer characters are left than asked for.
      const size_t at = random() % damaged.size();
      if (k == 0)
        damaged.resize(at);
      else if (k == 1)
        damaged.erase(at, 1 + random() % 6);
      else
        damaged.insert(at, std::string(" ") + INSERTS[random() % std::size(INSERTS)] + " ");
      expectSameOutcome(damaged);
    }
  }
}

TEST_F(DescentParserTest, DiagnosticsOfScannerPreprocessorAndActionsAppearOnceInOrder) {
  // Parentheses leave no node in the tree, so the two deep sources load the parsers themselves.
  // The sum nests 1100 additions to the left and so passes the tree limit of 1000 instead, with
  // descent still expected.
  const std::string deepParens = "actor A { x = " + std::string(1100, '(') + "1" + std::string(1100, ')') + " }";
  const std::string tooDeepForStack = "actor A { x = " + std::string(6000, '(') + "1" + std::string(6000, ')') + " }";
  std::string longSum = "actor A { x = 1";
  for (int i = 0; i < 1100; ++i) longSum += " + 1";
  longSum += " }";
  struct Case {
    std::string source;
    bool byDescent;
  };
  const Case cases[] = {
      {"actor A { x = 3q y = \"open\n z = 1 }", true},
      {"#define K 2\n#define K 3\n#bogus\nactor A { x = K }", false},
      {"#include \"missing.def\"\nactor A { x = 3q }", false},
      {"actor A { x = 3q } junk", false},
      {"actor A { x = 3q final final int y z = \"a\\qb\" }", false},
      {"actor A { o = new int w = 2e }", false},
      {"actor A { x = " + std::string(300, '7') + " }", false},
      {"actor A { x = 3q y = ( " + std::string(300, '7') + " }", false},
      {"#macro m(a) { m(a) }\nactor A { x = m(1) }", false},
      {"actor A { handle return int f() return 1 void g() return }", false},
      {"actor A { int f() return 1 enter return update { return } }", true},
      {"actor A { int x = 1 persistent int _y editable float z }", false},
      {deepParens, false},
      {tooDeepForStack, false},
      {longSum, true},
  };
  for (const Case& c : cases) EXPECT_EQ(expectSameOutcome(c.source), c.byDescent) << c.source.substr(0, 80);
}
}  // namespace
