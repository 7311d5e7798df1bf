/*
 * Builds, edits, frees and prints the syntax tree. The construction forms end in one builder,
 * which derives a node's height and declaration flag from its children and then places it in the
 * current compile context's arena, or on the heap when no context is current. Arena nodes go
 * together with their arena, whose blocks are recycled through a pool for each thread; heap nodes
 * need freeTree. Children must therefore exist before their parent is built, and the derived
 * values are not refreshed by later changes.
 */
#include "engine/script/compiler/SyntaxNode.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "core/io/Paths.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "core/scanner/ErrorList.h"
#include "engine/script/compiler/Parser.h"
#include "engine/script/compiler/Scope.h"
#include "engine/script/compiler/ScriptCompileContext.h"
#include "engine/script/vm/ScriptType.h"

// Indexed by SyntaxNodeKind, so a new kind needs its name at the same position. The order matters
// beyond printing, as splitByKind compares the numbers.
const char* const syntaxNodeKindNames[NODE_KIND_COUNT] = {
    "enter_fn",  "update_fn",  "leave_fn", "begin_fn", "end_fn",        "restart_fn",    "state_fn", "regular_fn",
    "?.fn.?",    "import",     "actor",    "state",    "gadget",        "field",         "prop",     "prop_list",
    "node",      "model_node", "when",     "handle",   "initial_block", "initial_entry", "?.code.?", "identifier",
    "literal",   "assign",     "var",      "bin_op",   "un_op",         "block",         "param",    "access",
    "fn_invoke", "ctor",       "return",   "if",       "while",         "local",         "cast",     "shift",
    "yield",     "owner",      "super",    "after",    "signal",        "new",           "postfix",  "?.top.?",
};

const char* const unaryOpSigns[UNARY_OP_COUNT] = {"-", "+", "!", "~"};

// Indexed by BinaryOp: entry 12, for example, is ">>>" for BINOP_USHR.
const char* const binaryOpSigns[BINARY_OP_COUNT] = {"+",  "-",  "*",   "/",  "%", "^",  "&&", "||", "&", "|",
                                                    ">>", "<<", ">>>", "<=", "<", ">=", ">",  "==", "!="};

// Entry i names the bit 1 << i: "latent" is entry 8, for MOD_LATENT.
const char* const modifierNames[MODIFIER_BIT_COUNT] = {"default",  "terminal",   "persistent", "simulated",
                                                       "editable", "<meta new>", "overridden", "final",
                                                       "latent",   "session"};

bool dumpInlineIdentifiers = true;

namespace {
constexpr int MESSAGE_WORK_AREA = 2048;
constexpr int NODES_PER_BLOCK = 1024;
// Blocks of finished compiles kept for the next ones, so that compiling class after class does not go through
// the heap.
constexpr int KEPT_FREE_BLOCKS = 64;
}  // namespace

// The nodes in parse order, then their rare fields in the same order.
struct NodeBlock {
  NodeBlock* next;
  // Raw storage, so allocating a block constructs no nodes and deleting one runs no node
  // destructors. The alignas is needed because a plain byte array would not guarantee the nodes'
  // cache line alignment. With 1024 nodes of 64 bytes this part takes 65536 bytes.
  alignas(SyntaxNode) unsigned char nodes[NODES_PER_BLOCK * sizeof(SyntaxNode)];
  alignas(SyntaxNodeRare) unsigned char rare[NODES_PER_BLOCK * sizeof(SyntaxNodeRare)];
};

namespace {
struct FreeBlocks {
  NodeBlock* first = nullptr;
  int count = 0;
  ~FreeBlocks() {
    while (first) delete std::exchange(first, first->next);
  }
};
// One pool for each thread, so taking and returning blocks needs no lock. A block joins the pool
// of the thread that destroys its arena.
thread_local FreeBlocks t_freeBlocks;

// A node made outside a compile context, with its rare fields beside it.
struct LooseNode {
  // Must stay the first member: freeTree casts the node's address back to the LooseNode that was
  // allocated.
  alignas(SyntaxNode) unsigned char node[sizeof(SyntaxNode)];
  alignas(SyntaxNodeRare) unsigned char rare[sizeof(SyntaxNodeRare)];
};

inline ScriptType* basicType(int typeCode) {
  return typeCode >= 0 && typeCode < BUILTIN_TYPE_COUNT ? builtinScriptType(typeCode) : nullptr;
}

// The greatest height in a sibling list (0 for none), and whether one of its nodes declaresBelow.
struct ListSummary {
  int32_t height = 0;
  bool declares = false;
};
// Looks only at the siblings themselves, since each node already carries the summary of its own
// subtree. An empty list changes nothing.
inline void addList(ListSummary& summary, const SyntaxNode* first) {
  for (; first; first = first->next) {
    summary.height = std::max(summary.height, first->height());
    summary.declares |= first->declaresBelow();
  }
}
}  // namespace

// The flag must follow the fourth pointer, because child() tests it and returns null without
// touching the rare fields when it is clear. Height and declaresBelow keep their values from
// construction, even if the new child is taller or declares something.
void SyntaxNode::setChild(int slot, SyntaxNode* node) {
  if (slot < CHILD_SLOTS - 1) {
    m_child[slot] = node;
    return;
  }
  rare()->fourth = node;
  m_flags = uint8_t(node ? m_flags | FLAG_FOURTH : m_flags & ~FLAG_FOURTH);
}

NodeArena::~NodeArena() {
  FreeBlocks& pool = t_freeBlocks;
  while (m_blocks) {
    // Moves m_blocks on to the next block before this one is deleted or its link is overwritten
    // for the pool.
    NodeBlock* block = std::exchange(m_blocks, m_blocks->next);
    if (pool.count >= KEPT_FREE_BLOCKS) {
      delete block;
      continue;
    }
    block->next = pool.first;
    pool.first = block;
    ++pool.count;
  }
}

// The remaining room of the previous block must be used up first, as the free pointers are simply
// replaced. A pooled block still holds old bytes; that does no harm because the node constructor
// writes the node and its rare fields anew.
void NodeArena::addBlock() {
  FreeBlocks& pool = t_freeBlocks;
  NodeBlock* block = pool.first;
  if (block) {
    pool.first = block->next;
    --pool.count;
  } else {
    block = new NodeBlock;
  }
  block->next = m_blocks;
  m_blocks = block;
  m_freeNode = block->nodes;
  // There is no end pointer for the rare fields: both arrays have the same number of entries and
  // advance together, so they run out at the same node.
  m_nodesEnd = block->nodes + sizeof block->nodes;
  m_freeRare = block->rare;
}

const char* syntaxNodeKindName(int kind) {
  return kind >= 0 && kind < NODE_KIND_COUNT ? syntaxNodeKindNames[kind] : "?";
}

// Copies the bits instead of converting the number: 1.0f is held in value as 1065353216. Going
// through memcpy avoids reading an int32_t through a float pointer, which the aliasing rules
// forbid.
float SyntaxNode::floatValue() const {
  float f;
  memcpy(&f, &value, sizeof f);
  return f;
}

void SyntaxNode::setFloatValue(float f) { memcpy(&value, &f, sizeof f); }

namespace {
inline SyntaxNode* buildNode(const SourcePosition& at, int kind, ScriptType* type, SyntaxNode* c0, SyntaxNode* c1,
                             SyntaxNode* c2, SyntaxNode* c3) {
  ListSummary below;
  addList(below, c0);
  addList(below, c1);
  addList(below, c2);
  addList(below, c3);
  // A leaf has height 1 and an operator over two leaves height 2. A block with three leaves in its
  // list also has height 2, since siblings count by their maximum, not their sum.
  const int32_t height = 1 + below.height;
  // Tests the first child as it is now: a local built without one stays unflagged even if setChild
  // adds it later.
  const bool declares = below.declares || actsInDeclarationPass(kind, c0);
  if (ScriptCompileContext* context = compileContext()) {
    const NodeArena::Room room = context->nodes.allocateRoom();
    return new (room.node) SyntaxNode(kind, type, c0, c1, c2, c3, at, height, declares, true, room.rare);
  }
  LooseNode* loose = new LooseNode;
  return new (loose->node) SyntaxNode(kind, type, c0, c1, c2, c3, at, height, declares, false, loose->rare);
}

inline SyntaxNode* buildLeaf(const SourcePosition& at, int kind, int typeCode) {
  // TYPE_REF on a literal means the null literal, which has its own type record; a type code out
  // of range leaves the type null.
  return buildNode(at, kind, kind == NODE_LITERAL && typeCode == TYPE_REF ? getNullType() : basicType(typeCode),
                   nullptr, nullptr, nullptr, nullptr);
}
}  // namespace

SyntaxNode* initNode(const SourcePosition& at, int kind, int typeCode, SyntaxNode* c0, SyntaxNode* c1, SyntaxNode* c2,
                     SyntaxNode* c3) {
  return buildNode(at, kind, kind == NODE_LITERAL && typeCode == TYPE_REF ? getNullType() : basicType(typeCode), c0,
                   c1, c2, c3);
}

SyntaxNode* makeNode(const SourcePosition& at, int kind, SyntaxNode* c0, SyntaxNode* c1, SyntaxNode* c2,
                     SyntaxNode* c3) {
  return buildNode(at, kind, basicType(TYPE_VOID), c0, c1, c2, c3);
}

SyntaxNode* makeNode(int kind, SyntaxNode* c0, SyntaxNode* c1, SyntaxNode* c2, SyntaxNode* c3) {
  return makeNode(SourcePosition{}, kind, c0, c1, c2, c3);
}

SyntaxNode* makeNodeAux(const SourcePosition& at, int kind, int op, SyntaxNode* c0, SyntaxNode* c1) {
  SyntaxNode* node = buildNode(at, kind, basicType(TYPE_VOID), c0, c1, nullptr, nullptr);
  node->op = uint8_t(op);
  return node;
}

SyntaxNode* makeNodeSymbol(const SourcePosition& at, int kind, const ScriptSymbol* symbol, SyntaxNode* c0,
                           SyntaxNode* c1) {
  SyntaxNode* node = buildNode(at, kind, basicType(TYPE_VOID), c0, c1, nullptr, nullptr);
  node->setSymbol(symbol);
  return node;
}

SyntaxNode* makeNodeName(const SourcePosition& at, int kind, const char* name) {
  SyntaxNode* node = buildLeaf(at, kind, TYPE_VOID);
  node->name = name;
  return node;
}

SyntaxNode* makeLiteralText(const SourcePosition& at, int kind, int typeCode, const char* text) {
  SyntaxNode* node = buildLeaf(at, kind, typeCode);
  // Stores only the pointer, so the text has to outlive the node.
  node->setText(text);
  return node;
}

SyntaxNode* makeLiteralFloat(const SourcePosition& at, int kind, int typeCode, float value) {
  SyntaxNode* node = buildLeaf(at, kind, typeCode);
  node->setFloatValue(value);
  return node;
}

SyntaxNode* makeLiteralInt(const SourcePosition& at, int kind, int typeCode, int32_t value) {
  SyntaxNode* node = buildLeaf(at, kind, typeCode);
  node->value = value;
  return node;
}

// A code outside the built-in range sets the type to null.
void setNodeType(SyntaxNode* node, int typeCode) { node->type = getBasicType(typeCode); }

void setNodeType(SyntaxNode* node, ScriptType* type) { node->type = type; }

// Each heap node must hang in one place only; one reachable by two links would be deleted twice.
void freeTree(SyntaxNode* node) {
  // Iterative, so that long lists and deep trees cannot exhaust the stack; the nodes waiting to be freed are
  // linked through the bound object, which freeing does not read.
  SyntaxNode* waiting = nullptr;
  auto wait = [&waiting](SyntaxNode* n) {
    if (!n || n->inArena()) return;
    // Overwrites whatever the checks had bound to the node.
    n->setBoundObject(waiting);
    waiting = n;
  };
  wait(node);
  while (waiting) {
    SyntaxNode* n = waiting;
    // The link, the sibling and the children are all read before the delete, since they lie in the
    // memory being released.
    waiting = static_cast<SyntaxNode*>(n->boundObject());
    wait(n->next);
    for (int i = 0; i < SyntaxNode::CHILD_SLOTS; ++i) wait(n->child(i));
    delete reinterpret_cast<LooseNode*>(n);
  }
}

int listLength(const SyntaxNode* first) {
  int n = 0;
  for (; first; first = first->next) ++n;
  return n;
}

SyntaxNode* lastSibling(SyntaxNode* first) {
  if (!first) return nullptr;
  while (first->next) first = first->next;
  return first;
}

SyntaxNode* findByKind(SyntaxNode* first, int kind) {
  for (; first; first = first->next)
    if (first->kind == kind) return first;
  return nullptr;
}

// Each tail is the address of the link to fill next, which keeps the order without searching for
// the end. Splitting the kinds 13, 9, 11 at 11 gives 9 in *below and 13, 11 in *rest. The nodes
// are relinked, not copied, so the original list no longer exists afterwards.
void splitByKind(SyntaxNode* first, int kind, SyntaxNode** below, SyntaxNode** rest) {
  SyntaxNode** tails[2] = {below, rest};
  *below = *rest = nullptr;
  while (first) {
    SyntaxNode* next = first->next;
    // Cutting the link here is what ends both result lists with null.
    first->next = nullptr;
    SyntaxNode**& tail = tails[first->kind < kind ? 0 : 1];
    *tail = first;
    tail = &first->next;
    first = next;
  }
}

// The node must not be null. A message longer than 2047 characters is cut off by vsnprintf.
void reportAtNode(const SyntaxNode* node, const char* fmt, ...) {
  char message[MESSAGE_WORK_AREA];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(message, sizeof message, fmt, ap);
  va_end(ap);
  const SourcePosition& at = node->position();
  // The finished message is appended after formatting, so a percent sign in it is not taken for a
  // format directive. The result is the directory and file, then for example "(12,5):  " and the
  // message.
  const eString text = getGameDirectory() + (at.fileName ? at.fileName : "") +
                       eString::format("(%i,%i):  ", at.line, at.column + errorColumnOffset()) + message;
  printf("%s\n", text.c_str());
  addDiagnostic(text);
}

namespace {
// Pads an empty string to the wanted width: level 2 prints eight blanks, level 0 nothing.
void printIndent(int indent) { printf("%*s", 4 * indent, ""); }

// Only the name gets printed inline, so an identifier with children or a following sibling is
// refused; those would vanish from the dump.
bool isInlineIdentifier(const SyntaxNode* c) {
  return c && c->kind == NODE_IDENTIFIER && countChildren(c) == 0 && c->name && !c->next;
}

void printLiteral(const SyntaxNode* node) {
  printf(" '");
  switch (node->type ? node->type->code : TYPE_ERROR) {
    case TYPE_BOOL:
      printf("%s", node->value ? "true" : "false");
      break;
    case TYPE_INT:
      printf("%i", node->value);
      break;
    case TYPE_FLOAT:
      printf("%.2f", double(node->floatValue()));
      break;
    case TYPE_STR:
      // Escapes backslashes and newlines so that a literal stays on one line of the dump; a null
      // text prints as empty.
      for (const char* p = node->text() ? node->text() : ""; *p; ++p) {
        if (*p == '\\')
          printf("\\\\");
        else if (*p == '\n')
          printf("\\n");
        else
          putchar(*p);
      }
      break;
    case TYPE_REF:
      printf("<=null=>");
      break;
    default:
      break;
  }
  printf("'");
}

void dumpNode(const SyntaxNode* node, int indent) {
  printIndent(indent);
  consoleColorLightGreen();
  printf("%s", syntaxNodeKindName(node->kind));
  restoreConsoleColor();
  for (int bit = 0; bit < MODIFIER_BIT_COUNT; ++bit)
    if (node->modifiers() & (1u << bit)) printf(" [%s]", modifierNames[bit]);
  printf(" (%s)", node->type ? node->type->name.c_str() : "");
  const int children = countChildren(node);
  // Counts the leading children already printed on the node's own line. With an identifier, an
  // empty slot and a block as children, first stops at 1, and the braces then hold "<null>" and
  // the block. If all children fit inline, no braces follow.
  int first = 0;
  if (dumpInlineIdentifiers)
    for (; first < children && isInlineIdentifier(node->child(first)); ++first)
      printf(" \"%s\"", node->child(first)->name);
  if (node->name) printf(", name = '%s'", node->name);
  if (node->symbol()) printf(", symbol = '%s'", node->symbol()->name.c_str());
  if (node->kind == NODE_LITERAL) printLiteral(node);
  if (node->kind == NODE_BIN_OP && node->op < BINARY_OP_COUNT) printf(" '%s'", binaryOpSigns[node->op]);
  if (node->kind == NODE_UN_OP && node->op < UNARY_OP_COUNT) printf(" '%s'", unaryOpSigns[node->op]);
  printf("\n");
  if (first == children) return;
  printIndent(indent);
  printf("{\n");
  for (int i = first; i < children; ++i) {
    if (node->child(i)) {
      dumpTree(node->child(i), indent + 1);
    } else {
      printIndent(indent + 1);
      printf("<null>\n");
    }
  }
  printIndent(indent);
  printf("} // %s\n", syntaxNodeKindName(node->kind));
}
}  // namespace

// Recurses through dumpNode for children but loops over siblings, so stack use grows with the
// depth of the tree and not with the length of its lists.
void dumpTree(const SyntaxNode* first, int indent) {
  for (; first; first = first->next) dumpNode(first, indent);
}

// The order of arguments matters: a is the possible base. Two null pointers count as the same, a
// single null never matches.
bool isSameOrBase(const eTypeInfo* a, const eTypeInfo* b) { return a == b || (a && b && b->isKindOf(a)); }

// Null as long as initBuiltinTypes has not run.
ScriptType* getNullType() { return nullScriptType; }

ScriptType* getBasicType(int typeCode) { return basicType(typeCode); }

