/*
 * Checks how script syntax nodes are built, linked, dumped and freed, and how errors, message
 * handlers and declarations are worked out from them. Trees are put together by hand, and text
 * that the code prints is captured from stdout and compared. Nodes come from the heap unless a
 * compile context is set, and a test that owns heap nodes must hand each to freeTree exactly once.
 * The dump flag, error column offset, current compile context and diagnostics outlive a single
 * test, so a test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParserTestUtil.h"
#include "core/lang/Message.h"
#include "engine/script/compiler/Scope.h"
#include "engine/script/compiler/parseActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/ScriptType.h"

namespace {
// First and last position are equal, so the token covers a single point; the default file name is
// the one the expected error texts contain.
TokenLocation at(int line, int column, const char* file = "a.def") {
  TokenLocation l{};
  l.firstLine = l.lastLine = line;
  l.firstColumn = l.lastColumn = column;
  l.fileName = file;
  return l;
}

SyntaxNode* ident(const char* name) { return makeNodeName(at(1, 0), NODE_IDENTIFIER, name); }

// GoogleTest allows one stdout capture at a time, so this must not be called while another capture
// is open.
std::string dumped(const SyntaxNode* node) {
  testing::internal::CaptureStdout();
  dumpTree(node, 0);
  return testing::internal::GetCapturedStdout();
}

TEST(SyntaxNode, DumpShowsEmptySlotsModifiersAndInlineNames) {
  // The middle slot is empty but a later one is filled, so it still counts and prints as <null>.
  // The identifier in the first slot moves up into the header line as "a" while inline names are
  // on.
  SyntaxNode* n = makeNode(NODE_IF, ident("a"), nullptr, makeLiteralInt(at(1, 0), NODE_LITERAL, TYPE_INT, 7));
  n->setModifiers(MOD_DEFAULT | MOD_FINAL);
  EXPECT_EQ(countChildren(n), 3);
  EXPECT_EQ(dumped(n), "if [default] [final] (void) \"a\"\n{\n    <null>\n    literal (int) '7'\n} // if\n");
  dumpInlineIdentifiers = false;
  EXPECT_EQ(dumped(n),
            "if [default] [final] (void)\n{\n    identifier (void), name = 'a'\n    <null>\n    literal (int) '7'\n"
            "} // if\n");
  dumpInlineIdentifiers = true;
  freeTree(n);
}

TEST(SyntaxNode, ANodeWithASymbolDumpsItsName) {
  ScriptSymbol symbol;
  symbol.name = "speed";
  SyntaxNode* n = makeNodeSymbol(at(1, 0), NODE_IDENTIFIER, &symbol, ident("a"));
  EXPECT_EQ(n->symbol(), &symbol);
  EXPECT_EQ(dumped(n), "identifier (void) \"a\", symbol = 'speed'\n");
  freeTree(n);
}

TEST(SyntaxNode, LiteralsDumpTheirValueByType) {
  ScriptCompileContext context;  // makes the null literal's type
  struct Case {
    SyntaxNode* node;
    const char* dump;
  };
  // The text case holds five characters, with one backslash and one newline; the dump escapes
  // both, giving seven. Floats print with two decimals, so -1.5 becomes -1.50.
  const Case cases[] = {
      {makeLiteralInt(at(1, 0), NODE_LITERAL, TYPE_BOOL, 0), "literal (bool) 'false'\n"},
      {makeLiteralInt(at(1, 0), NODE_LITERAL, TYPE_INT, -12), "literal (int) '-12'\n"},
      {makeLiteralFloat(at(1, 0), NODE_LITERAL, TYPE_FLOAT, -1.5f), "literal (float) '-1.50'\n"},
      {makeLiteralText(at(1, 0), NODE_LITERAL, TYPE_STR, "a\\b\nc"), "literal (str) 'a\\\\b\\nc'\n"},
      {makeLiteralInt(at(1, 0), NODE_LITERAL, TYPE_REF, 0), "literal (<null>) '<=null=>'\n"},
      {makeNodeAux(at(1, 0), NODE_BIN_OP, BINOP_USHR), "bin_op (void) '>>>'\n"},
      {makeNodeAux(at(1, 0), NODE_UN_OP, UNOP_INV), "un_op (void) '~'\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dumped(c.node), c.dump);
    freeTree(c.node);
  }
}

TEST(SyntaxNode, ListOperations) {
  const int kinds[] = {NODE_STATE, NODE_ENTER_FN, NODE_LITERAL, NODE_GADGET};
  SyntaxNode* list = nullptr;
  // appendSibling accepts a null list and returns the head, so the result has to be assigned back.
  for (int k : kinds) list = appendSibling(list, makeNode(k));
  EXPECT_EQ(listLength(list), 4);
  EXPECT_EQ(lastSibling(list)->kind, NODE_GADGET);
  EXPECT_EQ(findByKind(list, NODE_LITERAL), list->next->next);
  EXPECT_EQ(findByKind(list, NODE_IF), nullptr);

  auto kindsOf = [](const SyntaxNode* n) {
    std::vector<int> v;
    for (; n; n = n->next) v.push_back(n->kind);
    return v;
  };
  SyntaxNode *below, *rest;
  // Kinds that sort before the bound go to the first list and the others to the second, each
  // keeping its order. The literal is the only one here past NODE_CODE_END, so the gadget closes
  // up behind the enter function.
  splitByKind(list, NODE_CODE_END, &below, &rest);
  EXPECT_EQ(kindsOf(below), (std::vector<int>{NODE_STATE, NODE_ENTER_FN, NODE_GADGET}));
  EXPECT_EQ(kindsOf(rest), (std::vector<int>{NODE_LITERAL}));
  // Every kind is below NODE_KIND_COUNT, so the second list must come back as null, not keep its
  // old head. The joined list is evaluated before the two outputs are overwritten.
  splitByKind(appendSibling(below, rest), NODE_KIND_COUNT, &below, &rest);
  EXPECT_EQ(listLength(below), 4);
  EXPECT_EQ(rest, nullptr);
  freeTree(below);
}

// One chain runs 200000 levels through the first child, the other through the fourth, and the
// second hangs off the first as a sibling. Freeing with one stack frame per level could exhaust
// the stack.
TEST(SyntaxNode, FreeTreeTakesLongListsAndDeepChains) {
  SyntaxNode* deep = nullptr;
  for (int i = 0; i < 200000; ++i) deep = makeNode(NODE_UN_OP, deep);
  SyntaxNode* list = makeNode(NODE_BLOCK);
  for (int i = 0; i < 200000; ++i) list = makeNode(NODE_BLOCK, nullptr, nullptr, nullptr, list);
  deep->next = list;
  freeTree(deep);
  freeTree(nullptr);
}

// Each node finds its own position, fourth child, text and bound object, in an arena over several blocks and on
// the heap alike; clearing the fourth child leaves the node with three slots.
TEST(SyntaxNode, RareFieldsStayWithTheirNode) {
  constexpr int NODES = 5000;
  // Every third node is a text literal without children; the others hold their predecessor as
  // fourth child. Node 3 is "odd" in a.def, node 4 points to node 3, and node 6 is "even" in
  // b.def. The modifier mask keeps ten bits, so node 1024 wraps to 0.
  auto build = [] {
    std::vector<SyntaxNode*> nodes;
    SyntaxNode* previous = nullptr;
    for (int i = 0; i < NODES; ++i) {
      SyntaxNode* n = i % 3 == 0 ? makeLiteralText(at(i, i % 97, i % 2 ? "a.def" : "b.def"), NODE_LITERAL, TYPE_STR,
                                                   i % 2 ? "odd" : "even")
                                 : makeNode(at(i, i % 97), NODE_STATE_FN, nullptr, nullptr, nullptr, previous);
      n->setBoundObject(&nodes);
      n->setModifiers(uint16_t(i & 0x3FF));
      nodes.push_back(n);
      previous = n;
    }
    return nodes;
  };
  auto verify = [](const std::vector<SyntaxNode*>& nodes) {
    for (int i = 0; i < NODES; ++i) {
      const SyntaxNode* n = nodes[size_t(i)];
      // A failed ASSERT leaves only this lambda, so the caller carries on with its remaining
      // steps.
      ASSERT_EQ(std::make_pair(n->line(), n->column()), std::make_pair(i, i % 97)) << i;
      EXPECT_STREQ(n->file(), i % 3 == 0 && i % 2 == 0 ? "b.def" : "a.def") << i;
      EXPECT_EQ(n->modifiers(), i & 0x3FF) << i;
      EXPECT_EQ(n->boundObject(), &nodes) << i;
      if (i % 3 == 0) {
        EXPECT_STREQ(n->text(), i % 2 ? "odd" : "even") << i;
        EXPECT_EQ(countChildren(n), 0) << i;
      } else {
        EXPECT_EQ(n->child(3), i ? nodes[size_t(i - 1)] : nullptr) << i;
        EXPECT_EQ(countChildren(n), i ? 4 : 0) << i;
      }
    }
  };
  const std::vector<SyntaxNode*> loose = build();
  verify(loose);
  {
    ScriptCompileContext context;
    // Nodes made while the context is set come from its arena. They are checked before the context
    // goes out of scope and are not passed to freeTree.
    setCompileContext(&context);
    const std::vector<SyntaxNode*> inArena = build();
    setCompileContext(nullptr);
    EXPECT_TRUE(inArena.back()->inArena());
    verify(inArena);
  }
  EXPECT_FALSE(loose.back()->inArena());
  // The last index is 4999, which leaves 1 when divided by 3, so this node has a fourth child to
  // clear. The child count is the highest filled slot plus one: 0 when empty, 3 with only slot 2
  // set.
  SyntaxNode* last = loose.back();
  last->setChild(3, nullptr);
  EXPECT_EQ(countChildren(last), 0);
  last->setChild(2, loose.front());
  EXPECT_EQ(countChildren(last), 3);
  last->setChild(2, nullptr);
  // The nodes are chained through their fourth child, and freeTree follows children. Without
  // unlinking first, freeing node 2 would also free node 1, which the loop has already freed.
  for (SyntaxNode* n : loose)
    if (n->kind == NODE_STATE_FN) n->setChild(3, nullptr);
  for (SyntaxNode* n : loose) freeTree(n);
}

TEST(SyntaxNode, ReportAtNodeMatchesTheTokenReporter) {
  SyntaxNode* n = makeNode(at(3, 7), NODE_VAR);
  for (int offset : {0, 1}) {
    setErrorColumnOffset(offset);
    testing::internal::CaptureStdout();
    reportAt(at(3, 7), "bad %s.", "thing");
    const std::string byToken = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    reportAtNode(n, "bad %s.", "thing");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), byToken);
    EXPECT_EQ(byToken, std::string(getGameDirectory().c_str()) +
                           eString::format("a.def(3,%i):  bad thing.\n", 7 + offset).c_str());
  }
  // Two reporters at two offsets make four diagnostics.
  EXPECT_EQ(diagnosticCount(), 4);
  setErrorColumnOffset(0);
  discardDiagnostics();
  freeTree(n);
}

TEST(SyntaxNode, MessageHandlerRecordsMatchByNameAndParameterClass) {
  eRefPtr<eMsg> payload(new eFloatMsg("x", 1));
  eFloatMsg plain("hit", 2);
  eRefMsg empty("hit", nullptr);
  eRefMsg carrying("hit", payload.get());
  const eTypeInfo* msgClass = eMsg::staticTypeInfo();
  const eTypeInfo* stringMsgClass = eStringMsg::staticTypeInfo();
  struct Case {
    const char* name;
    const eTypeInfo* paramType;
    const eMsg* msg;
    bool matches;
  };
  // A handler without a name takes even a message with a payload. A named one without a parameter
  // type refuses payloads, while one with a type needs an eRefMsg whose payload is null or of that
  // class or a derived one.
  const Case cases[] = {
      {nullptr, nullptr, &carrying, true}, {"hit", nullptr, &plain, true},
      {"miss", nullptr, &plain, false},    {"hit", msgClass, &plain, false},
      {"hit", nullptr, &carrying, false},  {"hit", msgClass, &empty, true},
      {"hit", msgClass, &carrying, true},  {"hit", stringMsgClass, &carrying, false},
  };
  for (const Case& c : cases) {
    const ActorMsgHandler handler{c.name, nullptr, nullptr, c.paramType};
    EXPECT_EQ(matchesMessageHandler(handler, c.msg), c.matches)
        << (c.name ? c.name : "<any>") << " " << c.msg->getTypeInfo()->name << " " << (c.paramType != nullptr);
  }
}

TEST(SyntaxNode, SameOrBaseFollowsDerivation) {
  const eTypeInfo* msg = eMsg::staticTypeInfo();
  const eTypeInfo* floatMsg = eFloatMsg::staticTypeInfo();
  // The base goes first and the derived type second; null matches only null.
  EXPECT_TRUE(isSameOrBase(msg, msg));
  EXPECT_TRUE(isSameOrBase(msg, floatMsg));
  EXPECT_FALSE(isSameOrBase(floatMsg, msg));
  EXPECT_FALSE(isSameOrBase(msg, nullptr));
  EXPECT_TRUE(isSameOrBase(nullptr, nullptr));
}

TEST_F(ParserTest, DeclarationActions) {
  SyntaxNode* joined = joinDottedName(makeNodeName(at(4, 2), NODE_IDENTIFIER, "box"), ident("x"));
  EXPECT_STREQ(joined->name, "box.x");
  EXPECT_EQ(std::make_pair(joined->line(), joined->column()), std::make_pair(4, 2));
  // This compares pointers, not text: the joined name must be the very string held in the symbol
  // table.
  EXPECT_EQ(joined->name, m_context.symbols.findIdentifier("box.x")->name);
  freeTree(joined);

  // The capture spans four calls, of which two report: the unknown escape, which stays in the text
  // unchanged, and the final modifier, which is rejected for a field yet remains set on the node.
  testing::internal::CaptureStdout();
  EXPECT_STREQ(unescapeString(at(1, 0), "a\\nb\\\\"), "a\nb\\");
  EXPECT_STREQ(unescapeString(at(1, 0), "a\\tb"), "a\\tb");
  SyntaxNode* field = makeVarDecl(at(2, 0), MOD_EDITABLE | MOD_FINAL, TYPE_INT, nullptr, ident("_f"));
  SyntaxNode* local = makeVarDecl(at(3, 0), 0, TYPE_FLOAT, nullptr, ident("f"));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::make_pair(int(field->kind), int(field->modifiers())),
            std::make_pair(int(NODE_FIELD), MOD_EDITABLE | MOD_FINAL));
  EXPECT_EQ(std::make_pair(int(local->kind), local->type->code), std::make_pair(int(NODE_LOCAL), int(TYPE_FLOAT)));
  EXPECT_NE(printed.find("a.def(1,0):  unknown escape sequence \\'t'."), std::string::npos) << printed;
  EXPECT_NE(printed.find("a.def(2,0):  invalid modifier 'final' for field."), std::string::npos) << printed;
  EXPECT_EQ(diagnosticCount(), 2);
  freeTree(field);
  freeTree(local);
}
}  // namespace
