// A recursive-descent parser with precedence climbing for the grammar of Parser.y. It builds the tree the
// grammar's actions build, in the same shape and with the same positions, and gives up on anything the grammar
// would report: the caller then parses again with the generated parser, which gives the diagnostics.
#include "core/scanner/Scanner.h"
#include "core/scanner/SymbolTable.h"
#include "engine/script/compiler/Parser.h"
#include "engine/script/compiler/ParserInternal.h"
#include "engine/script/compiler/parseActions.h"
#include "engine/script/vm/ScriptType.h"

namespace {
// Nesting of the parse functions. Each level holds at most eight symbols of the generated parser's stack, so the
// generated parser stays below PARSER_MAX_STACK on anything parsed here.
constexpr int MAX_DESCENT_DEPTH = 1000;
// With 1000 levels this demands a stack of more than 8100 entries, so raising the depth limit
// stops the build until PARSER_MAX_STACK is large enough too.
static_assert(8 * MAX_DESCENT_DEPTH + 100 < PARSER_MAX_STACK);

// Thrown to give up the parse.
struct GiveUp {};

// Binary operators by token code: the node's operator and the precedence (1 binds least, 0: no operator).
struct BinaryOperator {
  uint8_t op;
  uint8_t precedence;
};
// Token codes up to TYPE_NAME index the table directly; binaryRest must turn away larger codes
// before it looks one up.
constexpr int OPERATOR_TABLE_SIZE = TYPE_NAME + 1;
// Built at compile time. Entries the constructor doesn't set keep precedence 0, which is how ','
// or ')' ends an operand chain in binaryRest. A new operator needs an entry here, with a
// precedence that fits between its neighbours.
constexpr struct OperatorTable {
  BinaryOperator of[OPERATOR_TABLE_SIZE] = {};
  constexpr OperatorTable() {
    of[TOK_OR_OR] = {BINOP_OR_OR, 1};
    of[TOK_AND_AND] = {BINOP_AND_AND, 2};
    of['|'] = {BINOP_OR, 3};
    of['^'] = {BINOP_XOR, 4};
    of['&'] = {BINOP_AND, 5};
    of[TOK_EQ] = {BINOP_EQ, 6};
    of[TOK_NE] = {BINOP_NE, 6};
    of[TOK_LT] = {BINOP_LT, 7};
    of[TOK_GT] = {BINOP_GT, 7};
    of[TOK_LE] = {BINOP_LE, 7};
    of[TOK_GE] = {BINOP_GE, 7};
    of[TOK_SHL] = {BINOP_SHL, 8};
    of[TOK_SHR] = {BINOP_SHR, 8};
    of[TOK_USHR] = {BINOP_USHR, 8};
    of['+'] = {BINOP_ADD, 9};
    of['-'] = {BINOP_SUB, 9};
    of['*'] = {BINOP_MUL, 10};
    of['/'] = {BINOP_DIV, 10};
    of['%'] = {BINOP_MOD, 10};
  }
} OPERATORS;

// Answers 0 for a token that is no modifier; modifiers() relies on that to stop its loop, so a
// modifier bit must never be 0.
uint16_t modifierBit(int code) {
  switch (code) {
    case TOK_DEFAULT: return MOD_DEFAULT;
    case TOK_TERMINAL: return MOD_TERMINAL;
    case TOK_PERSISTENT: return MOD_PERSISTENT;
    case TOK_SIMULATED: return MOD_SIMULATED;
    case TOK_EDITABLE: return MOD_EDITABLE;
    case TOK_OVERRIDDEN: return MOD_OVERRIDDEN;
    case TOK_FINAL: return MOD_FINAL;
    case TOK_LATENT: return MOD_LATENT;
    case TOK_SESSION: return MOD_SESSION;
  }
  return 0;
}

// A type name without a symbol yields TYPE_ERROR instead of a null dereference.
int typeCodeOf(const TokenValue& v) { return v.symbol ? v.symbol->data : TYPE_ERROR; }
const char* nameOf(const TokenValue& v) { return v.symbol ? v.symbol->name : ""; }

// True for int and float literals alone, so a minus before a bool, string or null literal stays an
// operator node.
bool isNumberLiteral(const SyntaxNode* n) {
  return n->kind == NODE_LITERAL && n->type && (n->type->code == TYPE_INT || n->type->code == TYPE_FLOAT);
}

// The integer is negated as unsigned, because negating the smallest int32 as a signed number would
// overflow. 5 becomes 0 - 5 modulo 2^32, which converts to -5, while -2147483648 maps to itself.
void negateLiteral(SyntaxNode* literal) {
  if (literal->type && literal->type->code == TYPE_FLOAT)
    literal->setFloatValue(-literal->floatValue());
  else
    literal->value = int32_t(0u - uint32_t(literal->value));
}

// Whether unescapeString takes the text without a report.
bool knownEscapes(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p != '\\') continue;
    // A backslash at the end of the text is refused here too, since p[1] is then the terminating
    // zero.
    if (p[1] != 'n' && p[1] != '\\') return false;
    // Steps over the second character of the pair, so that an escaped backslash is not taken for
    // the start of another escape: two backslashes followed by t pass as one backslash and a plain
    // t.
    ++p;
  }
  return true;
}

// The bits of a modifier set that reports nothing against the allowed bits.
uint16_t allowedModifiers(ModifierSet set, uint16_t allowed) {
  if (set.duplicates || (set.bits & ~allowed)) throw GiveUp{};
  return set.bits;
}

// Where item lists stand: routine bodies and class bodies hold statements only.
enum ItemContext { STATEMENT_ITEMS, STATE_ITEMS, ACTOR_ITEMS };

// What postfix() hands back. The lvalue flag tells operandStatement whether '=', '++' or '--' may
// follow: it is set for a variable or member access and clear for a call.
struct Operand {
  SyntaxNode* node;
  bool lvalue;
};

// Each parse function consumes its construct from a one-token look-ahead and returns the node
// built for it. Anything unexpected throws GiveUp, which unwinds to parse(), so callers never test
// for a failed part. Setting m_hasToken to false is the short way to consume a token that has been
// looked at and whose contents are no longer needed.
class DescentParser {
 public:
  explicit DescentParser(Scanner& source) : m_source(source) {}

  bool parse(SyntaxNode** root, SyntaxNode** classNode);

 private:
  // Takes imports, an optional class declaration and one actor, in that order, with nothing after
  // it. Both results are written at the very end, so they stay untouched when the parse is given
  // up.
  void parseFile(SyntaxNode** root, SyntaxNode** classNode) {
    NodeList list{nullptr, nullptr};
    while (peek() == TOK_IMPORT) {
      const SourcePosition at = take().location;
      list = listAppend(list, makeNode(at, NODE_IMPORT, dottedName()));
    }
    ModifierSet mods = modifiers();
    SyntaxNode* classDecl = nullptr;
    if (peek() == TOK_CLASS) {
      classDecl = actorDecl(mods, false);
      // The modifiers read before the class belong to the class, so the actor needs a set of its
      // own.
      mods = modifiers();
    }
    if (peek() != TOK_ACTOR) throw GiveUp{};
    SyntaxNode* actor = actorDecl(mods, true);
    if (peek() != END_OF_INPUT) throw GiveUp{};
    *root = listAppend(list, actor).first;
    *classNode = classDecl;
  }

  // Counts one level of nesting while it lives.
  class Nesting {
   public:
    explicit Nesting(DescentParser& parser) : m_parser(parser) {
      // When this throws, the destructor doesn't run and m_depth keeps the extra level; that has
      // no effect, because GiveUp ends the whole parse.
      if (++m_parser.m_depth > MAX_DESCENT_DEPTH) throw GiveUp{};
    }
    ~Nesting() { --m_parser.m_depth; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    DescentParser& m_parser;
  };

  // The current token is read only when it is looked at, as the generated parser reads its look-ahead. A taken
  // token stays valid until the next one is read.
  int peek() {
    if (!m_hasToken) read();
    return m_token.code;
  }
  const TokenRecord& current() const { return m_token; }
  // Answers a reference to m_token, which the next read overwrites. A caller that looks further
  // ahead before it is done with the token must copy the record, as item() does with a type name.
  const TokenRecord& take() {
    peek();
    m_hasToken = false;
    return m_token;
  }
  // The position is returned by value, so it outlasts the following tokens.
  SourcePosition expect(int code) {
    if (peek() != code) throw GiveUp{};
    m_hasToken = false;
    return m_token.location;
  }
  void read() {
    // If nextToken throws, the flag stays true, and that is how parse() recognises a failure that
    // came from reading.
    m_reading = true;
    m_token.code = m_source.Scanner::nextToken(&m_token.value, &m_token.location);
    m_reading = false;
    m_hasToken = true;
  }

  SyntaxNode* identNode(const TokenRecord& t) { return makeNodeName(t.location, NODE_IDENTIFIER, nameOf(t.value)); }
  SyntaxNode* ident() {
    if (peek() != IDENTIFIER) throw GiveUp{};
    return identNode(take());
  }
  // The text is kept as the token holds it. Escapes are checked and replaced for string literals
  // in expressions, in unary(), but not for paths, animation names or constant values.
  SyntaxNode* stringLiteral() {
    if (peek() != STRING_LITERAL) throw GiveUp{};
    const TokenRecord& t = take();
    return makeLiteralText(t.location, NODE_LITERAL, TYPE_STR, t.value.string);
  }

  // Collects modifiers in any order without judging them; the construct that follows decides which
  // are allowed. A bit seen twice lands in duplicates: for "final final" the second pass finds the
  // bit already in set.bits.
  ModifierSet modifiers() {
    ModifierSet set{0, 0};
    while (const uint16_t bit = modifierBit(peek())) {
      m_hasToken = false;
      set = ModifierSet{uint16_t(set.bits | bit), uint16_t(set.duplicates | (set.bits & bit))};
      m_anyModifier = true;
    }
    return set;
  }

  // The parts are chained through next and the first is returned, so a.b.c comes back as a list of
  // three identifiers in source order.
  SyntaxNode* dottedName() {
    SyntaxNode* first = ident();
    for (SyntaxNode* last = first; peek() == '.';) {
      m_hasToken = false;
      last = last->next = ident();
    }
    return first;
  }

  // Serves both declarations: with actor false the body takes statement items, with actor true it
  // takes state items and initial blocks.
  SyntaxNode* actorDecl(ModifierSet mods, bool actor) {
    const SourcePosition at = take().location;
    SyntaxNode* name = ident();
    SyntaxNode* extends = nullptr;
    if (peek() == TOK_EXTENDS) {
      m_hasToken = false;
      extends = dottedName();
    }
    expect('{');
    NodeList items{nullptr, nullptr};
    while (peek() != '}') {
      if (!actor)
        items = listAppend(items, item(STATEMENT_ITEMS));
      else if (peek() == TOK_INITIAL)
        items = listAppend(items, initialBlock());
      else
        items = listAppend(items, item(STATE_ITEMS));
    }
    m_hasToken = false;
    SyntaxNode* node = makeNode(at, NODE_ACTOR, name, extends, nullptr, items.first);
    // The modifiers are tested after the body has been parsed, so a wrong one gives up late but
    // with the same outcome.
    node->setModifiers(allowedModifiers(mods, MOD_PERSISTENT | MOD_SIMULATED));
    return node;
  }

  SyntaxNode* stateDecl(ModifierSet mods) {
    const SourcePosition at = take().location;
    SyntaxNode* name = ident();
    SyntaxNode* extends = nullptr;
    if (peek() == TOK_EXTENDS) {
      m_hasToken = false;
      extends = statePath(nullptr);
    }
    SyntaxNode* anim = nullptr;
    if (peek() == '(') {
      const SourcePosition open = take().location;
      if (peek() == STRING_LITERAL) {
        anim = stringLiteral();
      } else {
        // "auto" and empty parentheses give the same result, a "." literal placed at the opening
        // parenthesis; without parentheses anim stays null.
        if (peek() == TOK_AUTO) m_hasToken = false;
        anim = makeLiteralText(open, NODE_LITERAL, TYPE_STR, parserIntern("."));
      }
      expect(')');
    }
    expect('{');
    NodeList items{nullptr, nullptr};
    while (peek() != '}') items = listAppend(items, item(STATE_ITEMS));
    m_hasToken = false;
    SyntaxNode* node = makeNode(at, NODE_STATE, name, extends, anim, items.first);
    node->setModifiers(allowedModifiers(mods, MOD_DEFAULT | MOD_TERMINAL | MOD_OVERRIDDEN | MOD_FINAL));
    return node;
  }

  // Prefixes add up into the reference's value: two TOK_SUCC_OF and one TOK_PRED_OF give 1 + 1 - 1
  // = 1. With a prefix, the node's position moves from the name to the first prefix.
  SyntaxNode* stateRef() {
    int32_t offset = 0;
    SourcePosition at{};
    bool prefixed = false;
    for (int code; (code = peek()) == TOK_SUCC_OF || code == TOK_PRED_OF; m_hasToken = false) {
      if (!prefixed) at = current().location;
      prefixed = true;
      offset += code == TOK_SUCC_OF ? 1 : -1;
    }
    SyntaxNode* ref = ident();
    ref->value += offset;
    if (prefixed) setNodePosition(ref, at);
    return ref;
  }

  // A state path; first is its first reference when that has been read already.
  SyntaxNode* statePath(SyntaxNode* first) {
    if (!first) first = stateRef();
    for (SyntaxNode* last = first; peek() == ':';) {
      m_hasToken = false;
      // The separator is two ':' tokens in a row, so a single ':' gives up.
      expect(':');
      last = last->next = stateRef();
    }
    return first;
  }

  SyntaxNode* initialBlock() {
    const SourcePosition at = take().location;
    expect('{');
    NodeList entries{nullptr, nullptr};
    while (peek() != '}') {
      const SourcePosition entryAt = current().location;
      SyntaxNode* path = nullptr;
      // A leading identifier may be the variable itself or the start of a state path, and the
      // token after it decides. In "_a = 1" the '=' makes it the variable; in "A::B._a = 1" it is
      // passed on to statePath as the first reference.
      if (peek() == IDENTIFIER) {
        SyntaxNode* name = ident();
        if (peek() == '=') {
          m_hasToken = false;
          entries = listAppend(entries, makeNode(entryAt, NODE_INITIAL_ENTRY, nullptr, name, constValue()));
          continue;
        }
        path = statePath(name);
      } else {
        path = statePath(nullptr);
      }
      expect('.');
      SyntaxNode* name = ident();
      expect('=');
      entries = listAppend(entries, makeNode(entryAt, NODE_INITIAL_ENTRY, path, name, constValue()));
    }
    m_hasToken = false;
    return makeNode(at, NODE_INITIAL_BLOCK, entries.first);
  }

  // Accepts one literal or identifier with an optional minus, not an expression: "2 + 3" ends
  // after the 2, and the caller then meets the '+'.
  SyntaxNode* constValue() {
    SourcePosition minus{};
    const bool negative = peek() == '-';
    if (negative) minus = take().location;
    const TokenRecord& t = take();
    SyntaxNode* value;
    switch (t.code) {
      case FLOAT_LITERAL:
        value = makeLiteralFloat(t.location, NODE_LITERAL, TYPE_FLOAT, t.value.floatValue);
        break;
      case INT_LITERAL:
        value = makeLiteralInt(t.location, NODE_LITERAL, TYPE_INT, t.value.intValue);
        break;
      case STRING_LITERAL:
        value = makeLiteralText(t.location, NODE_LITERAL, TYPE_STR, t.value.string);
        break;
      case TOK_TRUE:
      case TOK_FALSE:
        value = makeLiteralInt(t.location, NODE_LITERAL, TYPE_BOOL, t.code == TOK_TRUE);
        break;
      case IDENTIFIER:
        value = identNode(t);
        break;
      default:
        throw GiveUp{};
    }
    if (negative) {
      // A minus is valid before a number alone. t still describes the value's token here, because
      // nothing has been read since it was taken.
      if (t.code != FLOAT_LITERAL && t.code != INT_LITERAL) throw GiveUp{};
      negateLiteral(value);
      setNodePosition(value, minus);
    }
    return value;
  }

  // Reads name = value pairs up to and including the ')'. The pairs follow each other without a
  // separator, and a name may have one dot, whose two halves joinDottedName merges.
  NodeList settings() {
    NodeList list{nullptr, nullptr};
    while (peek() != ')') {
      const SourcePosition at = current().location;
      SyntaxNode* name = ident();
      if (peek() == '.') {
        m_hasToken = false;
        name = joinDottedName(name, ident());
      }
      expect('=');
      list = listAppend(list, makeNode(at, NODE_PROP, nullptr, name, constValue()));
    }
    m_hasToken = false;
    return list;
  }

  SyntaxNode* gadgetDecl() {
    const SourcePosition at = take().location;
    SyntaxNode* gadgetClass = ident();
    SyntaxNode* name = ident();
    // Without '(' the token just looked at stays unread and begins the next item.
    if (peek() != '(') return makeNode(at, NODE_GADGET, gadgetClass, name);
    m_hasToken = false;
    return makeNode(at, NODE_GADGET, gadgetClass, name, settings().first);
  }

  // Two forms share the start: "owner (" opens a list of settings for one owner, while "owner."
  // sets a single property whose name may itself have one dot.
  SyntaxNode* propStatement() {
    const SourcePosition at = take().location;
    SyntaxNode* owner = ident();
    if (peek() == '(') {
      m_hasToken = false;
      return makeNode(at, NODE_PROP_LIST, owner, settings().first);
    }
    expect('.');
    SyntaxNode* name = ident();
    if (peek() == '.') {
      m_hasToken = false;
      name = joinDottedName(name, ident());
    }
    expect('=');
    return makeNode(at, NODE_PROP, owner, name, constValue());
  }

  // A routine block after its keyword: the body's "return" takes no value.
  SyntaxNode* block(int kind) {
    const SourcePosition at = take().location;
    // Must come before the body's first token is read, because the return kind decides whether a
    // "return" arrives as vreturn or areturn. take() reads nothing beyond the keyword, so the
    // order holds.
    setReturnToken(vreturn);
    return makeNode(at, kind, nullptr, nullptr, nullptr, item(STATEMENT_ITEMS));
  }

  SyntaxNode* whenHandler() {
    const SourcePosition at = take().location;
    setReturnToken(vreturn);
    SyntaxNode* sender = ident();
    expect('.');
    SyntaxNode* message = ident();
    expect('(');
    expect(')');
    return makeNode(at, NODE_WHEN, sender, message, item(STATEMENT_ITEMS));
  }

  SyntaxNode* handleHandler() {
    const SourcePosition at = take().location;
    peek();  // the generated parser reads the look-ahead before it marks the return kind
    setReturnToken(vreturn);
    SyntaxNode* message = stringLiteral();
    expect('.');
    SyntaxNode* name = ident();
    expect('(');
    expect(')');
    return makeNode(at, NODE_HANDLE, message, name, item(STATEMENT_ITEMS));
  }

  // After the routine's name, which the look-ahead '(' follows; resultType is null with a TYPE_NAME or void result.
  SyntaxNode* function(ModifierSet mods, const TokenRecord* typeName, SyntaxNode* resultType, SyntaxNode* name) {
    // typeName must point to a copy of the token, since reading the parameters and the body
    // overwrites m_token long before the type code is needed.
    expect('(');
    NodeList params{nullptr, nullptr};
    if (peek() != ')') {
      // After a ',' the loop demands another parameter, so a trailing comma gives up.
      for (;;) {
        SyntaxNode* param;
        if (peek() == TYPE_NAME) {
          // The type code is fetched before ident() reads the next token over it.
          const int typeCode = typeCodeOf(take().value);
          SyntaxNode* paramName = ident();
          param = initNode(paramName->position(), NODE_PARAM, typeCode, nullptr, paramName);
        } else {
          SyntaxNode* paramClass = ident();
          SyntaxNode* paramName = ident();
          param = makeNode(paramName->position(), NODE_PARAM, paramClass, paramName);
        }
        params = listAppend(params, param);
        if (peek() != ',') break;
        m_hasToken = false;
      }
    }
    expect(')');
    const bool returnsValue = typeName || resultType;
    // Set after the ')' and before the body, for expect() leaves the token behind the parenthesis
    // unread. A type name or class as result makes "return" demand a value.
    setReturnToken(returnsValue ? areturn : vreturn);
    SyntaxNode* body = item(STATEMENT_ITEMS);
    const SourcePosition at = name->position();
    SyntaxNode* node = typeName ? initNode(at, NODE_REGULAR_FN, typeCodeOf(typeName->value), nullptr, name,
                                           params.first, body)
                                : makeNode(at, NODE_REGULAR_FN, resultType, name, params.first, body);
    node->setModifiers(allowedModifiers(mods, MOD_OVERRIDDEN | MOD_FINAL | MOD_LATENT));
    return node;
  }

  // After TOK_FUNCTION.
  SyntaxNode* functionDecl() {
    m_hasToken = false;
    // Here the modifiers stand between the keyword and the result type; a routine without the
    // keyword has them in front, where item() collects them.
    const ModifierSet mods = modifiers();
    switch (peek()) {
      case TYPE_NAME: {
        const TokenRecord typeName = take();
        SyntaxNode* name = ident();
        return function(mods, &typeName, nullptr, name);
      }
      case IDENTIFIER: {
        SyntaxNode* resultType = ident();
        SyntaxNode* name = ident();
        return function(mods, nullptr, resultType, name);
      }
      case TOK_VOID: {
        m_hasToken = false;
        SyntaxNode* name = ident();
        return function(mods, nullptr, nullptr, name);
      }
    }
    throw GiveUp{};
  }

  // A field or local after its name, with the initialiser when '=' follows.
  SyntaxNode* declaration(ModifierSet mods, const SourcePosition& typeAt, int typeCode, SyntaxNode* typeClass,
                          const SourcePosition& nameAt, SyntaxNode* name) {
    // A leading underscore makes the name a field: "_speed" may carry the bits of FIELD_MODIFIERS,
    // while a local such as "speed" may carry none.
    const bool field = name->name && name->name[0] == '_';
    if (mods.duplicates || (mods.bits & ~(field ? FIELD_MODIFIERS : 0))) throw GiveUp{};
    SyntaxNode* decl = makeVarDecl(typeAt, mods.bits, typeCode, typeClass, name);
    setNodePosition(decl, nameAt);
    if (peek() == '=') {
      const SourcePosition assignAt = take().location;
      SyntaxNode* init = expression();
      // The initialiser becomes a separate assignment chained behind the declaration, so "int _a =
      // 5" returns two siblings: the declaration of _a and an assignment of 5 to it. Callers must
      // therefore be ready for a chain and not a single node.
      decl->next = makeNode(assignAt, NODE_ASSIGN, makeNodeName(nameAt, NODE_VAR, name->name), init);
    }
    return decl;
  }

  SyntaxNode* refDecl(ModifierSet mods) {
    const TokenRecord& keyword = take();
    const SourcePosition at = keyword.location;
    SyntaxNode* node;
    // Both forms make a NODE_NODE but fill different children: the node form puts its class first,
    // the actor form leaves that child null and puts its dotted class name last. That difference
    // tells them apart later.
    if (keyword.code == TOK_NODE) {
      SyntaxNode* nodeClass = ident();
      SyntaxNode* name = ident();
      expect('(');
      node = makeNode(at, NODE_NODE, nodeClass, name, stringLiteral());
    } else {
      SyntaxNode* actorClass = dottedName();
      SyntaxNode* name = ident();
      expect('(');
      SyntaxNode* path = stringLiteral();
      node = makeNode(at, NODE_NODE, nullptr, name, path, actorClass);
    }
    expect(')');
    node->setModifiers(allowedModifiers(mods, MOD_OVERRIDDEN));
    return node;
  }

  // The result is a float literal even for an integer: "-5" gives -5.0, placed at the minus sign.
  SyntaxNode* blendNumber() {
    const bool negative = peek() == '-';
    const SourcePosition at = current().location;
    if (negative) m_hasToken = false;
    const TokenRecord& t = take();
    float value;
    if (t.code == FLOAT_LITERAL)
      value = t.value.floatValue;
    else if (t.code == INT_LITERAL)
      value = float(t.value.intValue);
    else
      throw GiveUp{};
    return makeLiteralFloat(at, NODE_LITERAL, TYPE_FLOAT, negative ? -value : value);
  }

  SyntaxNode* shiftStatement() {
    const SourcePosition at = take().location;
    SyntaxNode* path = statePath(nullptr);
    if (peek() != '[') return makeNode(at, NODE_SHIFT, path);
    m_hasToken = false;
    NodeList blend = listAppend(NodeList{nullptr, nullptr}, blendNumber());
    // One to three numbers are accepted. With four, the loop stops before the third comma and
    // expect(']') gives up.
    for (int more = 0; more < 2 && peek() == ','; ++more) {
      m_hasToken = false;
      blend = listAppend(blend, blendNumber());
    }
    expect(']');
    return makeNode(at, NODE_SHIFT, path, blend.first);
  }

  // There is no node for this loop; it is rewritten as a while. The step is appended behind the
  // body, and a start statement goes with the loop into an enclosing block: "for (i = 0, i < 3,
  // i++) f()" becomes a block of i = 0 and a while on i < 3 with the body f(), i++. Each of the
  // three parts may be empty, and an empty condition leaves a null child.
  SyntaxNode* forStatement() {
    const SourcePosition at = take().location;
    expect('(');
    SyntaxNode* init = peek() == ',' ? nullptr : item(STATEMENT_ITEMS);
    expect(',');
    SyntaxNode* condition = peek() == ',' ? nullptr : expression();
    expect(',');
    SyntaxNode* step = peek() == ')' ? nullptr : item(STATEMENT_ITEMS);
    expect(')');
    SyntaxNode* body = item(STATEMENT_ITEMS);
    SyntaxNode* loop = makeNode(at, NODE_WHILE, condition, appendSibling(body, step));
    return init ? makeNode(at, NODE_BLOCK, appendSibling(init, loop)) : loop;
  }

  // '(' expr ')' statement forms: if, while, after.
  SyntaxNode* conditional(int kind) {
    const SourcePosition at = take().location;
    expect('(');
    SyntaxNode* condition = expression();
    expect(')');
    SyntaxNode* body = item(STATEMENT_ITEMS);
    // An inner "if" reaches this test before the outer one does, so an "else" goes to the nearest
    // "if".
    if (kind == NODE_IF && peek() == TOK_ELSE) {
      m_hasToken = false;
      return makeNode(at, NODE_IF, condition, body, item(STATEMENT_ITEMS));
    }
    return makeNode(at, kind, condition, body);
  }

  // After an lvalue or call that starts a statement.
  SyntaxNode* operandStatement(Operand operand) {
    if (operand.lvalue) {
      const int code = peek();
      if (code == '=') {
        const SourcePosition at = take().location;
        return makeNode(at, NODE_ASSIGN, operand.node, expression());
      }
      if (code == TOK_INC || code == TOK_DEC) {
        const SourcePosition at = take().location;
        return makeNodeAux(at, NODE_POSTFIX, code == TOK_INC ? POSTFIX_INC : POSTFIX_DEC, operand.node);
      }
    }
    // The parser looks for no statement terminator, so a binary operator that follows continues
    // the expression: "f()" and then "-a" on the next line read as one subtraction.
    return binaryRest(operand.node, 1);
  }

  SyntaxNode* item(ItemContext context) {
    Nesting nesting(*this);
    const bool routines = context != STATEMENT_ITEMS;
    // In a statement body these keywords skip this switch, match nothing below either, and make
    // unary() give up.
    if (routines) {
      switch (peek()) {
        case TOK_ENTER: return block(NODE_ENTER_FN);
        case TOK_UPDATE: return block(NODE_UPDATE_FN);
        case TOK_LEAVE: return block(NODE_LEAVE_FN);
        case TOK_BEGIN_SESSION: return block(NODE_BEGIN_FN);
        case TOK_END_SESSION: return block(NODE_END_FN);
        case TOK_RESTART_SESSION: return block(NODE_RESTART_FN);
        case TOK_GADGET: return gadgetDecl();
        case TOK_WHEN: return whenHandler();
        case TOK_HANDLE: return handleHandler();
        case TOK_PROP: return propStatement();
        case TOK_FUNCTION: return functionDecl();
      }
    }
    // Cleared for this item and copied right after, because nested items use the same member.
    m_anyModifier = false;
    const ModifierSet mods = modifiers();
    const bool anyModifier = m_anyModifier;
    switch (peek()) {
      case TOK_STATE:
        if (!routines) throw GiveUp{};
        return stateDecl(mods);
      case TOK_VOID: {
        if (!routines) throw GiveUp{};
        m_hasToken = false;
        SyntaxNode* name = ident();
        if (peek() != '(') throw GiveUp{};
        return function(mods, nullptr, nullptr, name);
      }
      case TOK_NODE:
      case TOK_ACTOR:
        return refDecl(mods);
      case TYPE_NAME: {
        const TokenRecord typeName = take();
        // A type name starts either a declaration, when an identifier follows, or a constructor
        // call that begins an expression, when '(' follows.
        if (peek() == IDENTIFIER) {
          const SourcePosition nameAt = current().location;
          SyntaxNode* name = ident();
          if (routines && peek() == '(') return function(mods, &typeName, nullptr, name);
          return declaration(mods, typeName.location, typeCodeOf(typeName.value), nullptr, nameAt, name);
        }
        if (anyModifier || peek() != '(') throw GiveUp{};
        return binaryRest(constructor(typeName), 1);
      }
      case IDENTIFIER: {
        const TokenRecord first = take();
        // Two identifiers in a row are a class type and a name; a single one starts an expression.
        // The first is copied because this look-ahead overwrites it.
        if (peek() == IDENTIFIER) {
          SyntaxNode* typeClass = identNode(first);
          const SourcePosition nameAt = current().location;
          SyntaxNode* name = ident();
          if (routines && peek() == '(') return function(mods, nullptr, typeClass, name);
          // TYPE_VOID stands in as the type code, as the type is given by the class node.
          return declaration(mods, first.location, TYPE_VOID, typeClass, nameAt, name);
        }
        if (anyModifier) throw GiveUp{};
        return operandStatement(postfix(first));
      }
    }
    // Modifiers have been consumed by now, and none of the statements below can carry them.
    if (anyModifier) throw GiveUp{};
    switch (peek()) {
      case '{': {
        const SourcePosition at = take().location;
        NodeList list{nullptr, nullptr};
        while (peek() != '}') list = listAppend(list, item(STATEMENT_ITEMS));
        m_hasToken = false;
        return makeNode(at, NODE_BLOCK, list.first);
      }
      // Which of the two return tokens arrives was settled by setReturnToken for the enclosing
      // routine, so this form insists on an expression and the next one takes none.
      case areturn: {
        const SourcePosition at = take().location;
        return makeNode(at, NODE_RETURN, expression());
      }
      case vreturn: return makeNode(take().location, NODE_RETURN);
      case TOK_IF: return conditional(NODE_IF);
      case TOK_WHILE: return conditional(NODE_WHILE);
      case TOK_AFTER: return conditional(NODE_AFTER);
      case TOK_FOR: return forStatement();
      case TOK_SHIFT: return shiftStatement();
      case TOK_YIELD: return makeNode(take().location, NODE_YIELD);
      case TOK_OWNER: return makeNode(take().location, NODE_OWNER);
      case TOK_SUPER: return makeNode(take().location, NODE_SUPER);
      case TOK_SIGNAL: {
        const SourcePosition at = take().location;
        SyntaxNode* name = ident();
        expect('(');
        expect(')');
        return makeNode(at, NODE_SIGNAL, name);
      }
      case TOK_MODEL_NODE: {
        const SourcePosition at = take().location;
        SyntaxNode* name = ident();
        expect('(');
        SyntaxNode* path = stringLiteral();
        expect(')');
        return makeNode(at, NODE_MODEL_NODE, nullptr, name, path);
      }
    }
    return expression();
  }

  // After '('.
  NodeList arguments() {
    NodeList list{nullptr, nullptr};
    if (peek() != ')') {
      list = listAppend(list, expression());
      while (peek() == ',') {
        m_hasToken = false;
        list = listAppend(list, expression());
      }
    }
    expect(')');
    return list;
  }

  // A name followed by calls and member accesses.
  Operand postfix(const TokenRecord& name) {
    SyntaxNode* id = identNode(name);
    Operand operand{id, true};
    if (peek() == '(') {
      m_hasToken = false;
      operand = Operand{makeNode(name.location, NODE_FN_INVOKE, id, nullptr, arguments().first), false};
    } else {
      // A name that isn't called turns into a variable; a called one keeps the kind
      // NODE_IDENTIFIER, as do member names.
      id->kind = NODE_VAR;
    }
    while (peek() == '.') {
      const SourcePosition at = take().location;
      SyntaxNode* member = ident();
      if (peek() == '(') {
        m_hasToken = false;
        operand = Operand{makeNode(at, NODE_FN_INVOKE, operand.node, member, arguments().first), false};
      } else {
        operand = Operand{makeNode(at, NODE_ACCESS, operand.node, member), true};
      }
    }
    return operand;
  }

  // After the type name, with the look-ahead '('.
  SyntaxNode* constructor(const TokenRecord& typeName) {
    const SourcePosition at = typeName.location;
    const int typeCode = typeCodeOf(typeName.value);
    expect('(');
    return initNode(at, NODE_CTOR, typeCode, arguments().first);
  }

  SyntaxNode* expression() { return binaryRest(unary(), 1); }

  // Operators of at least the given precedence after the left operand, all left-associative.
  SyntaxNode* binaryRest(SyntaxNode* left, int minPrecedence) {
    for (;;) {
      const int code = peek();
      // Must precede the lookup below, which has no entry for such codes.
      if (code >= OPERATOR_TABLE_SIZE) return left;
      const BinaryOperator op = OPERATORS.of[code];
      if (op.precedence < minPrecedence || !op.precedence) return left;
      const SourcePosition at = take().location;
      // Lives for one round of the loop, so a long flat chain such as a + b + c uses up no depth,
      // while nested right operands do.
      Nesting nesting(*this);
      // Asking for a higher precedence on the right makes equal operators group to the left. In 8
      // - 3 - 2 the right side stops at the second '-' (9 is below 10), giving (8 - 3) - 2 = 3; in
      // 1 + 2 * 3 it takes the '*' (10), giving 1 + (2 * 3) = 7.
      SyntaxNode* right = binaryRest(unary(), op.precedence + 1);
      left = makeNodeAux(at, NODE_BIN_OP, op.op, left, right);
    }
  }

  SyntaxNode* unary() {
    Nesting nesting(*this);
    switch (peek()) {
      case '-': {
        const SourcePosition at = take().location;
        SyntaxNode* operand = unary();
        // A minus before a number is folded into the literal, placed at the minus, so "-5" has no
        // operator node and "- -5" becomes 5. Parentheses leave no trace in the tree, so "-(5)"
        // folds as well.
        if (!isNumberLiteral(operand)) return makeNodeAux(at, NODE_UN_OP, UNOP_NEG, operand);
        negateLiteral(operand);
        setNodePosition(operand, at);
        return operand;
      }
      case '+': {
        const SourcePosition at = take().location;
        SyntaxNode* operand = unary();
        // A plus creates no node; it merely moves the operand's position to the sign.
        setNodePosition(operand, at);
        return operand;
      }
      case '!': {
        const SourcePosition at = take().location;
        return makeNodeAux(at, NODE_UN_OP, UNOP_NOT, unary());
      }
      case '~': {
        const SourcePosition at = take().location;
        return makeNodeAux(at, NODE_UN_OP, UNOP_INV, unary());
      }
      case '(': return parenthesised();
      case FLOAT_LITERAL: {
        const TokenRecord& t = take();
        return makeLiteralFloat(t.location, NODE_LITERAL, TYPE_FLOAT, t.value.floatValue);
      }
      case INT_LITERAL: {
        const TokenRecord& t = take();
        return makeLiteralInt(t.location, NODE_LITERAL, TYPE_INT, t.value.intValue);
      }
      case STRING_LITERAL: {
        const TokenRecord& t = take();
        // Checked before unescapeString runs, so that it has nothing to report during a parse that
        // may be given up and repeated.
        if (t.value.string && !knownEscapes(t.value.string)) throw GiveUp{};
        SyntaxNode* literal = makeLiteralText(t.location, NODE_LITERAL, TYPE_STR, t.value.string);
        literal->setText(unescapeString(t.location, literal->text()));
        return literal;
      }
      case TOK_TRUE: return makeLiteralInt(take().location, NODE_LITERAL, TYPE_BOOL, 1);
      case TOK_FALSE: return makeLiteralInt(take().location, NODE_LITERAL, TYPE_BOOL, 0);
      case TOK_NULL: return makeLiteralInt(take().location, NODE_LITERAL, TYPE_REF, 0);
      case TOK_SEND: {
        m_hasToken = false;
        SyntaxNode* receiver = ident();
        receiver->kind = NODE_VAR;
        // The node is placed at the dot and has the children of an ordinary member call in
        // postfix(), so both forms give the same shape of tree.
        const SourcePosition at = expect('.');
        SyntaxNode* message = ident();
        expect('(');
        return makeNode(at, NODE_FN_INVOKE, receiver, message, arguments().first);
      }
      case TOK_NEW: {
        const SourcePosition at = take().location;
        return makeNode(at, NODE_NEW, ident());
      }
      case TYPE_NAME: {
        const TokenRecord typeName = take();
        return constructor(typeName);
      }
      case IDENTIFIER: {
        const TokenRecord name = take();
        // The lvalue flag is dropped, as nothing can be assigned to inside an expression.
        return postfix(name).node;
      }
    }
    throw GiveUp{};
  }

  // After '(' looked at: a cast, or a parenthesised expression.
  SyntaxNode* parenthesised() {
    const SourcePosition at = take().location;
    if (modifierBit(peek())) throw GiveUp{};
    if (peek() != TYPE_NAME) {
      SyntaxNode* inner = expression();
      expect(')');
      return inner;
    }
    const TokenRecord typeName = take();
    // A ')' right after the type name makes it a cast, which applies to the next unary operand
    // alone: "(int) a + b" converts a and then adds b. Otherwise the type name starts a
    // constructor call within the parentheses.
    if (peek() == ')') {
      m_hasToken = false;
      return initNode(at, NODE_CAST, typeCodeOf(typeName.value), unary());
    }
    SyntaxNode* inner = binaryRest(constructor(typeName), 1);
    expect(')');
    return inner;
  }

  Scanner& m_source;
  TokenRecord m_token{};  // the last token read
  // True while m_token has been read but not yet consumed.
  bool m_hasToken = false;
  bool m_reading = false;  // while the preprocessor reads a token
  bool m_anyModifier = false;
  // Live Nesting objects, compared with MAX_DESCENT_DEPTH.
  int m_depth = 0;
};
// An exception from reading a token gives the parse up; any other one goes on.
bool DescentParser::parse(SyntaxNode** root, SyntaxNode** classNode) {
  try {
    parseFile(root, classNode);
    return true;
  } catch (const GiveUp&) {
    return false;
  } catch (...) {
    // An exception thrown outside read() is no parse failure, and hiding it behind a false result
    // would lose it.
    if (!m_reading) throw;
    return false;
  }
}
}  // namespace

// On true, classNode receives null if the source has no class declaration. On false, source has
// already been read up to the point of giving up and the return kind may have been changed, so the
// caller has to start the scan afresh before parsing again.
bool parseByDescent(Scanner& source, SyntaxNode** root, SyntaxNode** classNode) {
  return DescentParser(source).parse(root, classNode);
}
