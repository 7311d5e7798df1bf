#pragma once
// SyntaxNode: the syntax tree of a script class, shared by the parser, the checks and the code generator;
// node construction, sibling lists, positioned compile errors and the tree dump.
#include <cstddef>
#include <cstdint>
#include <new>

#include "core/scanner/Token.h"

struct ScriptType;
class eTypeInfo;

// Node kinds; the numbers index syntaxNodeKindNames.
enum SyntaxNodeKind : int32_t {
  NODE_ENTER_FN = 0,
  NODE_UPDATE_FN = 1,
  NODE_LEAVE_FN = 2,
  NODE_BEGIN_FN = 3,
  NODE_END_FN = 4,
  NODE_RESTART_FN = 5,
  NODE_STATE_FN = 6,
  NODE_REGULAR_FN = 7,
  NODE_FN_END = 8,  // "?.fn.?": bounds the routine kinds
  NODE_IMPORT = 9,
  NODE_ACTOR = 10,
  NODE_STATE = 11,
  NODE_GADGET = 12,
  NODE_FIELD = 13,
  NODE_PROP = 14,
  NODE_PROP_LIST = 15,
  NODE_NODE = 16,
  NODE_MODEL_NODE = 17,
  NODE_WHEN = 18,
  NODE_HANDLE = 19,
  NODE_INITIAL_BLOCK = 20,
  NODE_INITIAL_ENTRY = 21,
  NODE_CODE_END = 22,  // "?.code.?": bounds the declaration kinds
  NODE_IDENTIFIER = 23,
  NODE_LITERAL = 24,
  NODE_ASSIGN = 25,
  NODE_VAR = 26,
  NODE_BIN_OP = 27,
  NODE_UN_OP = 28,
  NODE_BLOCK = 29,
  NODE_PARAM = 30,
  NODE_ACCESS = 31,
  NODE_FN_INVOKE = 32,
  NODE_CTOR = 33,
  NODE_RETURN = 34,
  NODE_IF = 35,
  NODE_WHILE = 36,
  NODE_LOCAL = 37,
  NODE_CAST = 38,
  NODE_SHIFT = 39,
  NODE_YIELD = 40,
  NODE_OWNER = 41,
  NODE_SUPER = 42,
  NODE_AFTER = 43,
  NODE_SIGNAL = 44,
  NODE_NEW = 45,
  NODE_POSTFIX = 46,
  NODE_TOP_END = 47,  // "?.top.?"
  NODE_KIND_COUNT = 48,
};

extern const char* const syntaxNodeKindNames[NODE_KIND_COUNT];

// The kinds that the declaration pass visits; it only passes through the others.
constexpr uint64_t DECLARING_KINDS = uint64_t(1) << NODE_IMPORT | uint64_t(1) << NODE_ACTOR |
                                     uint64_t(1) << NODE_STATE | uint64_t(1) << NODE_LOCAL | uint64_t(1) << NODE_NEW |
                                     uint64_t(1) << NODE_FIELD | uint64_t(1) << NODE_WHEN;
static_assert(NODE_KIND_COUNT <= 64);
inline bool isDeclaringKind(int kind) { return unsigned(kind) < NODE_KIND_COUNT && (DECLARING_KINDS >> kind & 1); }
// Whether the declaration pass does anything at a node of the kind with that first child: a declaring kind (a
// local, field or new only with a class identifier) or a shift.
inline bool actsInDeclarationPass(int kind, const void* child0) {
  if (kind == NODE_SHIFT) return true;
  if (!isDeclaringKind(kind)) return false;
  return child0 || (kind != NODE_LOCAL && kind != NODE_NEW && kind != NODE_FIELD);
}
// The kind's printed name; "?" outside the table.
const char* syntaxNodeKindName(int kind);

// Operator codes of "un_op" (the parser never builds UNOP_PLUS).
enum UnaryOp : uint8_t { UNOP_NEG = 0, UNOP_PLUS = 1, UNOP_NOT = 2, UNOP_INV = 3, UNARY_OP_COUNT = 4 };
extern const char* const unaryOpSigns[UNARY_OP_COUNT];

// Operator codes of "bin_op".
enum BinaryOp : uint8_t {
  BINOP_ADD = 0,
  BINOP_SUB = 1,
  BINOP_MUL = 2,
  BINOP_DIV = 3,
  BINOP_MOD = 4,
  BINOP_XOR = 5,
  BINOP_AND_AND = 6,
  BINOP_OR_OR = 7,
  BINOP_AND = 8,
  BINOP_OR = 9,
  BINOP_SHR = 10,
  BINOP_SHL = 11,
  BINOP_USHR = 12,
  BINOP_LE = 13,
  BINOP_LT = 14,
  BINOP_GE = 15,
  BINOP_GT = 16,
  BINOP_EQ = 17,
  BINOP_NE = 18,
  BINARY_OP_COUNT = 19,
};
extern const char* const binaryOpSigns[BINARY_OP_COUNT];

// Operator codes of "postfix".
enum PostfixOp : uint8_t { POSTFIX_DEC = 0, POSTFIX_INC = 1 };

// Declaration modifier bits.
enum ModifierBit : uint16_t {
  MOD_DEFAULT = 1 << 0,
  MOD_TERMINAL = 1 << 1,
  MOD_PERSISTENT = 1 << 2,
  MOD_SIMULATED = 1 << 3,
  MOD_EDITABLE = 1 << 4,
  MOD_META_NEW = 1 << 5,  // never set by the parser
  MOD_OVERRIDDEN = 1 << 6,
  MOD_FINAL = 1 << 7,
  MOD_LATENT = 1 << 8,
  MOD_SESSION = 1 << 9,
};
constexpr int MODIFIER_BIT_COUNT = 10;
extern const char* const modifierNames[MODIFIER_BIT_COUNT];

struct ScriptSymbol;
struct SyntaxNode;

constexpr size_t CACHE_LINE_BYTES = 64;

// The fields of a node that the tree walks of the checks and the code generator seldom read: its position, the
// fourth child slot (bodies of routines, states and classes), the bound object, a string literal's text. They lie
// apart from the node so that a walk reads one cache line per node.
struct SyntaxNodeRare {
  SourcePosition at{};
  SyntaxNode* fourth = nullptr;
  void* boundObject = nullptr;  // set by the checks
  const char* text = nullptr;   // interned text of a "str" literal
  const ScriptSymbol* symbol = nullptr;  // bound by later passes
  int32_t height = 0;           // levels of the subtree the node heads, children lists included, as built
  uint16_t modifiers = 0;
};

// One construct of a script. Children by kind: see the parser's grammar. Strings belong to the compile
// context's tables, never to the node. Nodes are made by the construction forms below, never copied.
struct alignas(CACHE_LINE_BYTES) SyntaxNode {
  static constexpr int CHILD_SLOTS = 4;

  // A node as the parser builds it, with its rare fields made at rare; the other fields as by default.
  SyntaxNode(int kind_, ScriptType* type_, SyntaxNode* c0, SyntaxNode* c1, SyntaxNode* c2, SyntaxNode* c3,
             const SourcePosition& at, int32_t height, bool declaresBelow, bool inArena, void* rare)
      : m_child{c0, c1, c2},
        type(type_),
        kind(uint8_t(kind_)),
        m_flags(uint8_t((inArena ? FLAG_IN_ARENA : 0) | (declaresBelow ? FLAG_DECLARES_BELOW : 0) |
                        (c3 ? FLAG_FOURTH : 0))),
        m_rareOffset(int32_t(static_cast<char*>(rare) - reinterpret_cast<char*>(this))) {
    new (rare) SyntaxNodeRare{at, c3, nullptr, nullptr, nullptr, height, 0};
  }
  SyntaxNode(const SyntaxNode&) = delete;
  SyntaxNode& operator=(const SyntaxNode&) = delete;

  SyntaxNode* child(int slot) const {
    if (slot < CHILD_SLOTS - 1) return m_child[slot];
    return m_flags & FLAG_FOURTH ? rare()->fourth : nullptr;
  }
  void setChild(int slot, SyntaxNode* node);

  const SourcePosition& position() const { return rare()->at; }
  int32_t line() const { return rare()->at.line; }
  int32_t column() const { return rare()->at.column; }
  const char* file() const { return rare()->at.fileName; }
  void setPosition(const SourcePosition& at) { rare()->at = at; }

  void* boundObject() const { return rare()->boundObject; }
  void setBoundObject(void* object) { rare()->boundObject = object; }
  const char* text() const { return rare()->text; }
  void setText(const char* text) { rare()->text = text; }
  const ScriptSymbol* symbol() const { return rare()->symbol; }
  void setSymbol(const ScriptSymbol* symbol) { rare()->symbol = symbol; }
  uint16_t modifiers() const { return rare()->modifiers; }
  void setModifiers(uint16_t bits) { rare()->modifiers = bits; }
  int32_t height() const { return rare()->height; }
  // The node or one below it, as built, is one that the declaration pass acts on (actsInDeclarationPass).
  bool declaresBelow() const { return m_flags & FLAG_DECLARES_BELOW; }
  // Freed with its compile context's arena, never by freeTree.
  bool inArena() const { return m_flags & FLAG_IN_ARENA; }

  float floatValue() const;
  void setFloatValue(float f);

 private:
  enum Flag : uint8_t { FLAG_IN_ARENA = 1, FLAG_DECLARES_BELOW = 2, FLAG_FOURTH = 4 };

  SyntaxNodeRare* rare() const {
    return reinterpret_cast<SyntaxNodeRare*>(const_cast<char*>(reinterpret_cast<const char*>(this)) + m_rareOffset);
  }

  SyntaxNode* m_child[CHILD_SLOTS - 1] = {};

 public:
  SyntaxNode* next = nullptr;
  ScriptType* type = nullptr;
  const char* name = nullptr;  // interned identifier text
  int32_t binding = 0;         // set by the checks
  // Literal value (int, float bits, bool 0/1); offset of a succ_of/pred_of state reference; index of a
  // shift's target pair.
  int32_t value = 0;
  uint8_t kind = NODE_ENTER_FN;
  uint8_t op = 0;

 private:
  uint8_t m_flags = 0;
  int32_t m_rareOffset = 0;  // bytes from the node to its rare fields
};
static_assert(sizeof(SyntaxNode) == CACHE_LINE_BYTES, "a node fills one cache line");

struct NodeBlock;

// The nodes of one compile: allocated by blocks, freed all at once when the arena goes.
class NodeArena {
 public:
  NodeArena() = default;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;
  ~NodeArena();

  // Room for one node and its rare fields, in parse order, to be constructed with inArena set.
  struct Room {
    void* node;
    void* rare;
  };
  Room allocateRoom() {
    if (m_freeNode == m_nodesEnd) addBlock();
    const Room room{m_freeNode, m_freeRare};
    m_freeNode += sizeof(SyntaxNode);
    m_freeRare += sizeof(SyntaxNodeRare);
    return room;
  }

 private:
  void addBlock();

  NodeBlock* m_blocks = nullptr;  // the newest first
  // The newest block's unused nodes and rare fields.
  unsigned char* m_freeNode = nullptr;
  unsigned char* m_nodesEnd = nullptr;
  unsigned char* m_freeRare = nullptr;
};

// Construction forms; line, column and file from the location; the height from the children as they are then. While a compile context is current, nodes come
// from its arena; otherwise from the heap. A "literal" built with TYPE_REF gets the
// null literal's type; any other node the built-in type of its code.
SyntaxNode* initNode(const SourcePosition& at, int kind, int typeCode, SyntaxNode* c0 = nullptr,
                     SyntaxNode* c1 = nullptr, SyntaxNode* c2 = nullptr, SyntaxNode* c3 = nullptr);
SyntaxNode* makeNode(const SourcePosition& at, int kind, SyntaxNode* c0 = nullptr, SyntaxNode* c1 = nullptr,
                     SyntaxNode* c2 = nullptr, SyntaxNode* c3 = nullptr);
// Without a source position (line and column 0, no file).
SyntaxNode* makeNode(int kind, SyntaxNode* c0 = nullptr, SyntaxNode* c1 = nullptr, SyntaxNode* c2 = nullptr,
                     SyntaxNode* c3 = nullptr);
SyntaxNode* makeNodeAux(const SourcePosition& at, int kind, int op, SyntaxNode* c0 = nullptr, SyntaxNode* c1 = nullptr);
SyntaxNode* makeNodeSymbol(const SourcePosition& at, int kind, const ScriptSymbol* symbol, SyntaxNode* c0 = nullptr,
                           SyntaxNode* c1 = nullptr);
SyntaxNode* makeNodeName(const SourcePosition& at, int kind, const char* name);
SyntaxNode* makeLiteralText(const SourcePosition& at, int kind, int typeCode, const char* text);
SyntaxNode* makeLiteralFloat(const SourcePosition& at, int kind, int typeCode, float value);
SyntaxNode* makeLiteralInt(const SourcePosition& at, int kind, int typeCode, int32_t value);

void setNodeType(SyntaxNode* node, int typeCode);
void setNodeType(SyntaxNode* node, ScriptType* type);
inline void setNodePosition(SyntaxNode* node, const SourcePosition& at) { node->setPosition(at); }

// Frees the node's next chain and its children recursively, then the node; null and arena nodes are ignored.
void freeTree(SyntaxNode* node);
// The walks of the checks and the code generator move mostly upward through the nodes, which lie in parse order:
// at a node they ask for the memory this far past it.
constexpr int WALK_PREFETCH_DISTANCE = 64 * int(sizeof(SyntaxNode));
inline void prefetchAhead(const SyntaxNode* node) {
  __builtin_prefetch(reinterpret_cast<const char*>(node) + WALK_PREFETCH_DISTANCE);
}
// 1 + the index of the last non-empty child slot; 0 without children.
inline int countChildren(const SyntaxNode* node) {
  for (int i = SyntaxNode::CHILD_SLOTS; i > 0; --i)
    if (node->child(i - 1)) return i;
  return 0;
}
int listLength(const SyntaxNode* first);
SyntaxNode* lastSibling(SyntaxNode* first);
SyntaxNode* findByKind(SyntaxNode* first, int kind);
// Nodes of a kind below the given one go to *below, the others to *rest, both in list order.
void splitByKind(SyntaxNode* first, int kind, SyntaxNode** below, SyntaxNode** rest);

// Compile error at the node's file, line and column; compiling goes on.
void reportAtNode(const SyntaxNode* node, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Prints leading identifier children on their node's line in the tree dump; on from start-up.
extern bool dumpInlineIdentifiers;
// The tree dump of a sibling list, indented four blanks per level.
void dumpTree(const SyntaxNode* first, int indent = 0);

// True when a equals b, or both exist and b derives from a.
bool isSameOrBase(const eTypeInfo* a, const eTypeInfo* b);
ScriptType* getNullType();
ScriptType* getBasicType(int typeCode);
