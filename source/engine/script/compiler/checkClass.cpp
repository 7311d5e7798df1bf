/*
 * Checks the syntax tree of one script class: it declares symbols, resolves names and calls, gives
 * expression nodes their types and bindings, and reports errors at the nodes. checkClass() runs
 * one CheckPass over the list, and each node goes through the same path: enter its context, check
 * its children, type the node, leave the context. Types flow upward, so an operator or call reads
 * what its children were given, and TYPE_ERROR travels along silently so that one mistake isn't
 * reported again by its parents. Scopes, the current state, the current function and the stack of
 * locals live in the shared ScriptCompileContext, and what a node pushes there must be taken off
 * again when it ends. In lenient mode the resolving of variables, operators, accesses and calls is
 * skipped.
 */
#include "engine/script/compiler/checkClass.h"

#include <cstdio>
#include <cstring>

#include "core/lang/Message.h"
#include "engine/scene/Node.h"
#include "engine/script/compiler/ClassBuilder.h"
#include "engine/script/compiler/Features.h"
#include "engine/script/compiler/Scope.h"
#include "engine/script/compiler/ScriptCompileContext.h"
#include "engine/script/compiler/SyntaxNode.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/vm/Builtins.h"
#include "engine/script/vm/Bytecode.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/ScriptApi.h"

namespace {

// Each row reads left type, operator, right type, result type, opcode. Points and vectors share
// opcodes but differ in result: PT3F - PT3F gives a VEC3F, PT3F - VEC3F gives a PT3F, and
// BINOP_MOD is the dot product with a float result. A combination without a row, such as PT3F *
// PT3F, falls to the scalar rules of typeBinary() and is reported there.
constexpr VectorOperator vectorOperators[] = {
    {TYPE_QUATF, BINOP_MUL, TYPE_PT3F, TYPE_PT3F, OP_MUL_Q3},   {TYPE_QUATF, BINOP_MUL, TYPE_VEC3F, TYPE_VEC3F, OP_MUL_Q3},
    {TYPE_PT3F, BINOP_ADD, TYPE_PT3F, TYPE_PT3F, OP_ADD_33},    {TYPE_VEC3F, BINOP_ADD, TYPE_PT3F, TYPE_PT3F, OP_ADD_33},
    {TYPE_PT3F, BINOP_ADD, TYPE_VEC3F, TYPE_PT3F, OP_ADD_33},   {TYPE_VEC3F, BINOP_ADD, TYPE_VEC3F, TYPE_VEC3F, OP_ADD_33},
    {TYPE_VEC3F, BINOP_SUB, TYPE_PT3F, TYPE_PT3F, OP_SUB_33},   {TYPE_PT3F, BINOP_SUB, TYPE_VEC3F, TYPE_PT3F, OP_SUB_33},
    {TYPE_VEC3F, BINOP_SUB, TYPE_VEC3F, TYPE_VEC3F, OP_SUB_33}, {TYPE_PT3F, BINOP_SUB, TYPE_PT3F, TYPE_VEC3F, OP_SUB_33},
    {TYPE_VEC3F, BINOP_MOD, TYPE_PT3F, TYPE_FLOAT, OP_DOT_33},  {TYPE_PT3F, BINOP_MOD, TYPE_VEC3F, TYPE_FLOAT, OP_DOT_33},
    {TYPE_VEC3F, BINOP_MOD, TYPE_VEC3F, TYPE_FLOAT, OP_DOT_33}, {TYPE_PT3F, BINOP_MOD, TYPE_PT3F, TYPE_FLOAT, OP_DOT_33},
    {TYPE_VEC3F, BINOP_MUL, TYPE_FLOAT, TYPE_VEC3F, OP_MUL_3F}, {TYPE_FLOAT, BINOP_MUL, TYPE_VEC3F, TYPE_VEC3F, OP_MUL_F3},
    {TYPE_PT3F, BINOP_MUL, TYPE_FLOAT, TYPE_PT3F, OP_MUL_3F},   {TYPE_FLOAT, BINOP_MUL, TYPE_PT3F, TYPE_PT3F, OP_MUL_F3},
};

}  // namespace

namespace {
// Type codes below this have their operand pairs in a mask; the table's codes all do.
constexpr int MASKED_TYPE_CODES = 32;

// Bit r of entry l is set when the table has a row for the left type l and the right type r.
struct OperandPairs {
  uint32_t rightsOfLeft[MASKED_TYPE_CODES] = {};

  // The masks are derived from the table at compile time, so a new row needs no second edit here.
  constexpr OperandPairs() {
    for (const VectorOperator& row : vectorOperators) rightsOfLeft[row.left] |= 1u << row.right;
  }

  // A false answer is final, while true only means that the table must be scanned, because the
  // operator isn't part of the mask. Codes outside the mask answer true for that reason: the scan
  // then decides, and no shift or index goes out of range.
  bool mayHave(int left, int right) const {
    if (left < 0 || left >= MASKED_TYPE_CODES || right < 0 || right >= MASKED_TYPE_CODES) return true;
    return rightsOfLeft[left] & (1u << right);
  }
};
static_assert(BUILTIN_TYPE_COUNT <= MASKED_TYPE_CODES);
constexpr OperandPairs operandPairs;
}  // namespace

// Returns null when the operands are no vector combination, which typeBinary() takes as the sign
// to try the scalar rules. The result points into the static table, so it stays valid and must not
// be freed.
const VectorOperator* findVectorOperator(int left, int op, int right) {
  if (!operandPairs.mayHave(left, right)) return nullptr;
  for (const VectorOperator& row : vectorOperators) {
    if (row.left == left && row.op == op && row.right == right) return &row;
  }
  return nullptr;
}

namespace {

// The position of a letter is its component index: 'x' is 0 and 'z' is 2.
constexpr const char* componentNames = "xyzw";

// Null nodes and unnamed nodes give "", so the result can go straight into strcmp or a %s.
const char* nameOf(const SyntaxNode* node) { return node && node->name ? node->name : ""; }
// A missing type counts as TYPE_ERROR, so untyped nodes take the same silent path as nodes that
// have already failed.
int codeOf(const ScriptType* type) { return type ? type->code : TYPE_ERROR; }
ScriptType* typeOf(int code) { return builtinScriptType(code); }

// These four tests are the operand families of the operators. Float is arithmetic but not logical,
// bool is logical but not arithmetic, and isScalar covers both.
bool isIntegral(int code) { return code == TYPE_BYTE || code == TYPE_SHORT || code == TYPE_INT; }
bool isArithmetic(int code) { return isIntegral(code) || code == TYPE_FLOAT; }
bool isLogical(int code) { return isIntegral(code) || code == TYPE_BOOL; }
bool isScalar(int code) { return isArithmetic(code) || code == TYPE_BOOL; }

// The kinds that check() does work for before their children, or that leave locals behind.
constexpr uint64_t CONTEXT_KINDS =
    ((uint64_t(1) << (NODE_REGULAR_FN + 1)) - (uint64_t(1) << NODE_ENTER_FN)) | uint64_t(1) << NODE_ACTOR |
    uint64_t(1) << NODE_STATE | uint64_t(1) << NODE_FIELD | uint64_t(1) << NODE_PROP | uint64_t(1) << NODE_PROP_LIST |
    uint64_t(1) << NODE_NODE | uint64_t(1) << NODE_MODEL_NODE | uint64_t(1) << NODE_WHEN | uint64_t(1) << NODE_HANDLE |
    uint64_t(1) << NODE_INITIAL_BLOCK | uint64_t(1) << NODE_BLOCK | uint64_t(1) << NODE_LOCAL | uint64_t(1) << NODE_AFTER;
// Each kind needs its own bit in the 64-bit mask.
static_assert(NODE_KIND_COUNT <= 64);
// The subtraction in the mask sets a run of bits: for kinds 3 to 6 it would be 128 - 8 = 120,
// which is bits 3, 4, 5 and 6. The function kinds must therefore stay consecutive in the enum. A
// kind that gets a case in check() must also be in the mask, or check() hands it to checkPlain()
// and the case never runs. Unknown kinds count as context, which is the slower but complete path.
bool opensContext(int kind) { return kind < 0 || kind >= NODE_KIND_COUNT || (CONTEXT_KINDS >> kind & 1); }

class CheckPass {
 public:
  // m_script is a plain pointer borrowed from the context, so the context must keep its script for
  // as long as the pass runs.
  explicit CheckPass(ScriptCompileContext& ctx) : m_ctx(ctx), m_script(ctx.script.get()) {}

  // Checks the siblings in order and then drops the locals they declared. With 2 locals on entry
  // and 3 declared, entries 4, 3 and 2 are removed; taking the last one each time keeps the order
  // of the rest, which findDeclaration() depends on. m_listMark is saved because nested lists set
  // their own.
  void checkList(SyntaxNode* list) {
    const int mark = m_ctx.locals.count();
    const int outerMark = m_listMark;
    m_listMark = mark;
    for (SyntaxNode* node = list; node; node = node->next) {
      __builtin_prefetch(node->next);
      if (node->kind != NODE_LITERAL || countChildren(node)) check(node);  // a literal leaf has its type
    }
    m_listMark = outerMark;
    while (m_ctx.locals.count() > mark) m_ctx.locals.removeSwap(m_ctx.locals.count() - 1);
  }

 private:
  // Tells what kind of body encloses the current node. Latent calls and <yield> need IN_CODE, and
  // <super> is refused in the other two.
  enum HandlerKind { IN_CODE, IN_WHEN, IN_HANDLE };

  // A node that opens no context: its children restore what they change, and their lists drop the locals they
  // declare.
  void checkPlain(SyntaxNode* node) {
    // Children come first because typeNode() reads their types.
    checkChildren(node);
    typeNode(node);
  }

  // A single child that opens no context needs no list of its own.
  void checkChildren(SyntaxNode* node) {
    prefetchAhead(node);
    for (int i = 0; i < SyntaxNode::CHILD_SLOTS; ++i) __builtin_prefetch(node->child(i));
    for (int i = 0; i < SyntaxNode::CHILD_SLOTS; ++i) {
      SyntaxNode* child = node->child(i);
      if (!child) continue;
      // A child that opens a context must go through a list even when it is alone: a single
      // NODE_LOCAL leaves its entry on the locals stack, and checkList() is what removes it.
      if (child->next || opensContext(child->kind)) {
        checkList(child);
      } else if (countChildren(child)) {
        checkPlain(child);
      } else if (child->kind != NODE_LITERAL) {  // a literal leaf has its type
        typeNode(child);
      }
    }
  }

  // The function, the handler kind and the number of locals are saved before the switch and
  // restored after the node is typed. The two flags record what was really opened, so that closing
  // matches opening on each path.
  void check(SyntaxNode* node) {
    if (!opensContext(node->kind)) return checkPlain(node);
    Fnct* const savedFunction = m_ctx.currentFunction;
    const HandlerKind savedHandler = m_handler;
    const int savedLocals = m_ctx.locals.count();
    bool scopeOpened = false;
    bool stateEntered = false;

    switch (node->kind) {
      case NODE_ACTOR:
        // The script serves as its own outermost state, so members of the actor and members of a
        // state go through the same code.
        m_ctx.currentState = m_script;
        pushScope(m_ctx, m_script);
        declareStateFields(m_ctx);
        declareInheritedSymbols(m_ctx, true);
        scopeOpened = true;
        break;
      case NODE_STATE:
        // A state node without a bound object is not entered. Its children are still checked, but
        // in the surrounding state, and leaveState() must then not be called.
        if (node->boundObject()) {
          enterStateScope(m_ctx, node);
          declareStateFields(m_ctx);
          declareInheritedSymbols(m_ctx, true);
          stateEntered = true;
        }
        break;
      case NODE_FIELD:
        // A current function means that the node lies inside a routine body, where fields can't be
        // declared.
        if (m_ctx.currentFunction) reportAtNode(node, "Field '%s' declared outside state scope.", nameOf(node->child(1)));
        break;
      case NODE_PROP:
        if (node->child(0)) declareProp(m_ctx, node, nameOf(node->child(0)));
        break;
      case NODE_PROP_LIST:
        // The list holds one shared name in child 0, and each entry under child 1 is declared with
        // it.
        for (SyntaxNode* prop = node->child(1); prop; prop = prop->next) declareProp(m_ctx, prop, nameOf(node->child(0)));
        break;
      case NODE_NODE:
        if (!scriptLenientMode) declareNode(m_ctx, node);
        break;
      case NODE_MODEL_NODE:
        if (!scriptLenientMode) declareModelNode(m_ctx, node, nameOf(node->child(1)), literalText(node->child(2)));
        break;
      case NODE_WHEN:
        beginWhen(node);
        break;
      case NODE_HANDLE:
        beginHandle(node);
        break;
      case NODE_INITIAL_BLOCK:
        // The flag lives in the context, so blocks in different places of the class count
        // together. A repeated block is reported, yet its entries are still processed.
        if (m_ctx.initialSeen) {
          reportAtNode(node, "<initial> block already declared elsewhere.");
        }
        m_ctx.initialSeen = true;
        // The entries are handled completely here, which is why the general walk over the children
        // below leaves this kind out.
        for (SyntaxNode* entry = node->child(0); entry; entry = entry->next) checkInitialEntry(entry);
        break;
      case NODE_BLOCK:
        pushScope(m_ctx, nullptr);
        scopeOpened = true;
        break;
      case NODE_LOCAL:
        // The local is declared before its children are checked, so a name used in those children
        // already finds it.
        declareLocal(node);
        break;
      case NODE_AFTER:
        // A null entry is the <after> barrier. Locals below it are still found by name, but
        // resolveVariable() refuses them. The trimming at the end of check() removes the barrier
        // with the rest.
        m_ctx.locals.append(nullptr);
        break;
      default:
        if (node->kind >= NODE_ENTER_FN && node->kind <= NODE_REGULAR_FN) beginFunction(node);
        break;
    }

    // From here on the order matters: children, then the node itself, and only then the scope and
    // state are closed, so names are looked up while they are still visible.
    if (node->kind != NODE_INITIAL_BLOCK) checkChildren(node);
    typeNode(node);

    if (scopeOpened) popScope(m_ctx);
    if (stateEntered) leaveState(m_ctx);
    // A local must outlive its own node, since the statements after it use it. The enclosing
    // checkList() removes it.
    if (node->kind == NODE_LOCAL) return;
    m_ctx.currentFunction = savedFunction;
    m_handler = savedHandler;
    while (m_ctx.locals.count() > savedLocals) m_ctx.locals.removeSwap(m_ctx.locals.count() - 1);
  }

  // The text of a string literal node; "" for anything else.
  static const char* literalText(const SyntaxNode* node) {
    // Both the node kind and the type must match, so a numeric literal also gives "".
    if (!node || node->kind != NODE_LITERAL || codeOf(node->type) != TYPE_STR) return "";
    return node->text() ? node->text() : "";
  }

  // Uses the handler that the bound When already has, or makes a new void one. The reference in
  // 'made' holds a new Fnct until the record has its own; afterwards the record in ctx.functions
  // keeps it alive while currentFunction points to it.
  void beginWhen(SyntaxNode* node) {
    auto* when = static_cast<When*>(node->boundObject());
    Fnct* fnct = when ? when->handler() : nullptr;
    eRefPtr<Fnct> made;
    if (!fnct) {
      made = new Fnct(nameOf(node->child(1)), typeOf(TYPE_VOID));
      made->blockKind = Fnct::BLOCK_WHEN;
      fnct = made.get();
    }
    m_ctx.functions.append(RoutineRecord{m_ctx.currentState, node->child(2), eRefPtr<Fnct>(fnct)});
    m_ctx.currentFunction = fnct;
    m_handler = IN_WHEN;
  }

  // The new Fnct is shared by reference between the routine record and the signal handler record.
  // The hold is taken before either is built, so the object has an owner throughout.
  void beginHandle(SyntaxNode* node) {
    auto* fnct = new Fnct(nameOf(node->child(1)), typeOf(TYPE_VOID));
    fnct->blockKind = Fnct::BLOCK_HANDLE;
    eRefPtr<Fnct> hold(fnct);
    m_ctx.functions.append(RoutineRecord{m_ctx.currentState, node->child(2), hold});
    SignalHandler record;
    record.mask = literalText(node->child(0));
    record.signal = nameOf(node->child(1));
    // Without a current state the handler is filed under index 0.
    record.stateIndex = m_ctx.currentState ? m_ctx.currentState->index() : 0;
    record.handler = hold;
    m_script->signalReceivers().append(record);
    node->setBoundObject(fnct);
    m_ctx.currentFunction = fnct;
    m_handler = IN_HANDLE;
  }

  // Lays out the parameters of a regular function and makes it the current one. Parameters end up
  // with negative offsets and locals count up from 0, so the two can't collide. With parameters of
  // 1 and 3 cells the first loop gives offsets 0 and 1 and a total of 4, and the last loop turns
  // them into -4 and -3.
  void beginFunction(SyntaxNode* node) {
    auto* fnct = static_cast<Fnct*>(node->boundObject());
    if (node->kind == NODE_REGULAR_FN) {
      int total = 0;
      const int first = m_ctx.locals.count();
      for (SyntaxNode* param = node->child(2); param; param = param->next) {
        const char* name = nameOf(param->child(1));
        // Only the parameters of this function are compared, as the search starts at the count
        // taken before the first of them. Each one is appended after its own test, so it never
        // meets itself.
        for (int i = first; i < m_ctx.locals.count(); ++i) {
          if (sameName(nameOf(m_ctx.locals[i]->child(1)), name)) {
            reportAtNode(param, "Param '%s' redeclared.", name);
            break;
          }
        }
        param->binding = total;
        total += param->type ? param->type->cells() : 0;
        m_ctx.locals.append(param);
      }
      if (total > MAX_PARAM_CELLS) {
        reportAtNode(node, "%i is too many formal params' cells, maximum %i cells.", total, MAX_PARAM_CELLS);
      }
      // The shift needs the final total, so it can't be done in the loop above.
      for (int i = first; i < m_ctx.locals.count(); ++i) m_ctx.locals[i]->binding -= total;
    }
    m_ctx.currentFunction = fnct;
    m_handler = IN_CODE;
  }

  // Gives the local the next free cells of the current function: a 1-cell local followed by a
  // 3-cell one get bindings 0 and 1 and leave localCells at 4. Leaving a block doesn't lower the
  // count, so locals of sibling blocks get cells of their own.
  void declareLocal(SyntaxNode* node) {
    const char* name = nameOf(node->child(1));
    // The search starts at the mark of the current list, so an inner list may reuse a name from an
    // outer one. The null test steps over <after> barriers.
    for (int i = m_listMark; i < m_ctx.locals.count(); ++i) {
      SyntaxNode* other = m_ctx.locals[i];
      if (other && other->kind == NODE_LOCAL && sameName(nameOf(other->child(1)), name)) {
        reportAtNode(node, "Local variable '%s' redeclared.", name);
        break;
      }
    }
    Fnct* fnct = m_ctx.currentFunction;
    const int cells = node->type ? node->type->cells() : 0;
    node->binding = fnct ? fnct->localCells : 0;
    if (fnct) fnct->localCells = uint16_t(fnct->localCells + cells);
    m_ctx.locals.append(node);
  }

  // Stores one constant as the default of a field. Child 0 is an optional path to the state, child
  // 1 the field name and child 2 the value. Any failed test returns before something is stored, so
  // the field remains open for another entry.
  void checkInitialEntry(SyntaxNode* entry) {
    State* state = m_script;
    if (entry->child(0)) {
      state = resolveStatePath(m_script, entry->child(0), m_script);
      if (!state) return;
    }
    const char* name = nameOf(entry->child(1));
    const int index = findFieldOfState(m_ctx, name, state->index());
    if (index < 0) {
      reportAtNode(entry, "Field '%s' not found.", name);
      return;
    }
    Script::Field& field = m_script->fields()[index];
    if (field.modifiersAndState & Script::FIELD_INITIALIZED) {
      reportAtNode(entry, "Field '%s' already initialized.", name);
      return;
    }
    const SyntaxNode* value = entry->child(2);
    // Only a literal counts as a constant. Any other expression gets TYPE_ERROR here and so fails
    // the test of each field type below.
    const int valueCode = value && value->kind == NODE_LITERAL ? codeOf(value->type) : TYPE_ERROR;
    uint32_t word = 0;
    switch (codeOf(field.type)) {
      case TYPE_BOOL:
        if (valueCode != TYPE_BOOL) {
          reportAtNode(entry, "Field 'bool %s' must be initialized using -bool constant-.", name);
          return;
        }
        word = value->value ? 1 : 0;
        break;
      case TYPE_BYTE:
      case TYPE_SHORT:
      case TYPE_INT:
        if (valueCode != TYPE_INT) {
          reportAtNode(entry, "Field '%s %s' must be initialized using -integer constant-.", field.type->name.c_str(),
                       name);
          return;
        }
        // The bits of the integer are kept as they are: -1 is stored as 0xFFFFFFFF.
        word = uint32_t(value->value);
        break;
      case TYPE_FLOAT: {
        if (valueCode != TYPE_INT && valueCode != TYPE_FLOAT) {
          reportAtNode(entry, "Field 'float %s' must be initialized using -integer/float constant-.", name);
          return;
        }
        // An integer literal is converted by value first, and then the bits of the float are
        // copied: 2 becomes 2.0f and is stored as 0x40000000. A plain cast to uint32_t would store
        // 2 instead.
        float f = valueCode == TYPE_INT ? float(value->value) : value->floatValue();
        std::memcpy(&word, &f, sizeof word);
        break;
      }
      case TYPE_STR:
        if (valueCode != TYPE_STR) {
          reportAtNode(entry, "Field 'str %s' must be initialized using -str constant-.", name);
          return;
        }
        // The default of a string field is the number that addStringConst() returns, not the text
        // itself.
        word = uint32_t(m_script->addStringConst((value->text() ? value->text() : "")));
        break;
      default:
        return;
    }
    m_script->cellDefaults()[field.cell()] = word;
    // Set only once the default is stored; a second entry for the same field is then reported.
    field.modifiersAndState |= Script::FIELD_INITIALIZED;
  }

  // Types the node after its children.
  void typeNode(SyntaxNode* node) {
    // Cases that return either keep the type the node already has or have set it themselves. Cases
    // that break get void below, and in lenient mode that includes variables, operators, accesses
    // and calls.
    switch (node->kind) {
      case NODE_ENTER_FN:
      case NODE_UPDATE_FN:
      case NODE_LEAVE_FN:
      case NODE_REGULAR_FN:
      case NODE_FIELD:
      case NODE_LITERAL:
      case NODE_PARAM:
      case NODE_LOCAL:
      case NODE_CAST:
        return;
      case NODE_VAR:
        if (!scriptLenientMode) return resolveVariable(node);
        break;
      case NODE_BIN_OP:
        if (!scriptLenientMode) return typeBinary(node);
        break;
      case NODE_UN_OP:
        if (!scriptLenientMode) return typeUnary(node);
        break;
      case NODE_ACCESS:
        if (!scriptLenientMode) return resolveAccess(node);
        break;
      case NODE_FN_INVOKE:
        if (!scriptLenientMode) return resolveCall(node);
        break;
      case NODE_CTOR:
        checkConstructor(node);
        return;
      case NODE_YIELD:
        if (!isLatentContext()) {
          reportAtNode(node, "<yield> can be placed only inside stateCode or inside <latent> functions.");
        }
        break;
      case NODE_SUPER:
        checkSuper(node);
        break;
      case NODE_SIGNAL:
        node->binding = m_script->addSignal(nameOf(node->child(0)));
        break;
      case NODE_NEW:
        if (!scriptLenientMode) return checkNew(node);
        return;
      default:
        break;
    }
    node->type = typeOf(TYPE_VOID);
  }

  // All three conditions are needed: a <when> or <handle> body is refused by its handler kind,
  // whatever the flags of its function are.
  bool isLatentContext() const {
    return m_handler == IN_CODE && m_ctx.currentFunction && (m_ctx.currentFunction->flags & MOD_LATENT);
  }

  // The parameter or local of the name, innermost first; notes whether an after barrier lies between.
  SyntaxNode* findDeclaration(const char* name, bool& behindBarrier) const {
    behindBarrier = false;
    // The walk goes from the newest entry to the oldest, so the innermost declaration wins. The
    // flag says that a barrier was crossed on the way, so it means something only when a
    // declaration is returned.
    for (int i = m_ctx.locals.count() - 1; i >= 0; --i) {
      SyntaxNode* decl = m_ctx.locals[i];
      if (!decl) {
        behindBarrier = true;
      } else if (sameName(nameOf(decl->child(1)), name)) {
        return decl;
      }
    }
    return nullptr;
  }

  // Tries the possible meanings of a name in a fixed order: declarations and symbols first, then
  // 'dt', then model nodes. A name that is both a local and a symbol is an error rather than a
  // case of hiding.
  void resolveVariable(SyntaxNode* node) {
    const char* name = nameOf(node);
    bool behindBarrier = false;
    SyntaxNode* decl = findDeclaration(name, behindBarrier);
    ScriptSymbol* symbol = findSymbol(m_ctx, name);
    // Symbols of other kinds can't be read as variables, so they are dropped here and don't make a
    // local of the same name ambiguous.
    if (symbol && !symbolBinding(symbol)) symbol = nullptr;
    if (decl && symbol) {
      reportAtNode(node, "Variable '%s' is ambiguous.", name);
      node->type = typeOf(TYPE_ERROR);
    } else if (decl && behindBarrier) {
      reportAtNode(node, "Variable '%s' found, but can't be accessed from <after> scope.", name);
      node->type = typeOf(TYPE_ERROR);
    } else if (decl) {
      node->type = decl->type;
      // Parameters and locals carry their bare cell offset, negative for parameters, whereas the
      // branches below pack a kind into the binding.
      node->binding = decl->binding;
    } else if (symbol) {
      node->type = symbol->type;
      node->binding = makeBinding(symbolBinding(symbol), symbol->index);
    } else if (std::strcmp(name, "dt") == 0) {
      // Reached only when no declaration or usable symbol has this name, so a script's own 'dt'
      // takes precedence.
      node->type = typeOf(TYPE_FLOAT);
      node->binding = makeBinding(BIND_DT, 0);
    } else if (int model = m_script->findModelNode(name); model >= 0) {
      // The type is void, so a model node can't be an operand. resolveMemberCall() recognizes it
      // by its binding instead.
      node->type = typeOf(TYPE_VOID);
      node->binding = makeBinding(BIND_MODEL_NODE, model);
    } else {
      reportAtNode(node, "variable '%s' not found.", name);
      node->type = typeOf(TYPE_ERROR);
    }
  }

  // The 0 for other kinds means "not a variable", so none of the BIND_ values returned here may be
  // 0.
  static int symbolBinding(const ScriptSymbol* symbol) {
    switch (symbol->kind) {
      case FEATURE_GADGET:
        return BIND_GADGET;
      case FEATURE_GLOBAL_GADGET:
        return BIND_GLOBAL_GADGET;
      case FEATURE_NODE:
        return BIND_NODE;
      case FEATURE_GLOBAL_NODE:
        return BIND_GLOBAL_NODE;
      case FEATURE_FIELD:
        return BIND_FIELD;
      default:
        return 0;
    }
  }

  static bool isModelNode(const SyntaxNode* object) {
    // The kind of a packed binding is read from bits 24 to 27. The sign test comes first because a
    // parameter offset is negative: -4 would otherwise read as kind 15.
    return object->kind == NODE_VAR && object->binding >= 0 && (object->binding >> 24 & 0xF) == BIND_MODEL_NODE;
  }

  // Decides by the size of the object what a dot means: with two or more cells it selects a
  // component, otherwise it is a call written without parentheses.
  void resolveAccess(SyntaxNode* node) {
    SyntaxNode* object = node->child(0);
    const int code = codeOf(object ? object->type : nullptr);
    if (code == TYPE_ERROR) {
      node->type = typeOf(TYPE_ERROR);
      return;
    }
    // The error test above has also ruled out a null object and a null type, so both can be used
    // from here on.
    const int cells = code == TYPE_REF ? 1 : object->type->cells();
    if (cells < 2) {
      // The node itself is rewritten, so whoever walks the tree later sees a call with the object
      // and the member name as its first two children.
      node->kind = NODE_FN_INVOKE;
      resolveCall(node);
      return;
    }
    const char* member = nameOf(node->child(1));
    // The name must be exactly one character. The empty name needs the test too, since strchr
    // would find the terminator of "xyzw" and give index 4.
    const char* at = member[0] && !member[1] ? std::strchr(componentNames, member[0]) : nullptr;
    const int component = at ? int(at - componentNames) : -1;
    // For a 3-cell type 'z' passes with index 2, and 'w' with index 3 is reported.
    if (component < 0 || component >= cells) {
      reportAtNode(node, "field '%s' not found in '%s'.", member, object->type->name.c_str());
      node->type = typeOf(TYPE_ERROR);
      return;
    }
    node->type = typeOf(TYPE_FLOAT);
    // The component goes into value while the binding stays that of the object, so both are needed
    // to locate the float.
    node->value = component;
    node->binding = object->binding;
  }

  // The binding keeps the slot, while the bound object and the type come from the function this
  // state has in that slot. Callers must pass a slot that functionSlots.find() has found, as a
  // negative one isn't tested here.
  void bindFunction(SyntaxNode* node, const Script* script, const State* state, int slot) {
    Fnct* fnct = script->function(state->functionSlot(slot));
    node->binding = makeBinding(BIND_FUNCTION, slot);
    node->setBoundObject(fnct);
    node->type = const_cast<ScriptType*>(fnct->returnType);
    const Fnct* caller = m_ctx.currentFunction;
    // A misplaced latent call is reported but keeps its return type, so the surrounding expression
    // is checked as usual.
    if ((fnct->flags & MOD_LATENT) && !(caller && m_handler == IN_CODE && (caller->flags & MOD_LATENT))) {
      reportAtNode(node, "<latent> function can be placed only inside stateCode or inside other <latent> functions.");
    }
  }

  // An argument that has failed makes the whole call an error without a further message. Child 1
  // holds the method name of a member call; a free call has its name in child 0.
  void resolveCall(SyntaxNode* node) {
    for (SyntaxNode* arg = node->child(2); arg; arg = arg->next) {
      if (codeOf(arg->type) == TYPE_ERROR) {
        node->type = typeOf(TYPE_ERROR);
        return;
      }
    }
    if (node->child(1)) {
      resolveMemberCall(node);
    } else {
      resolveFreeCall(node);
    }
  }

  // The parameter signature of the arguments; false when they fit none.
  static bool argumentSignature(const SyntaxNode* args, eString& text, const eTypeInfo*& paramClass) {
    int count = 0;
    bool numeric = true;
    for (const SyntaxNode* arg = args; arg; arg = arg->next) {
      ++count;
      numeric = numeric && isScalar(codeOf(arg->type));
    }
    paramClass = nullptr;
    if (count == 0) {
      text = "";
      return true;
    }
    // Up to three scalars of any kind are all treated as floats, so an int and a bool give "float,
    // float". The limit of three also keeps the index inside the table.
    if (numeric && count <= 3) {
      static const char* const signatures[] = {"float", "float, float", "float, float, float"};
      text = signatures[count - 1];
      paramClass = signatureParameterClass(text.c_str());
      return true;
    }
    // Strings and references are accepted only as the single argument.
    if (count != 1) return false;
    const ScriptType* type = args->type;
    if (codeOf(type) == TYPE_STR) {
      text = "str";
      paramClass = signatureParameterClass("str");
      return true;
    }
    if (codeOf(type) == TYPE_REF) {
      completeScriptType(const_cast<ScriptType*>(type));
      paramClass = type->nativeClass;
      text = describeScriptType(type);
      return true;
    }
    return false;
  }

  // No list means that every sender is accepted, whereas an empty list accepts none. The entry "."
  // accepts the class being compiled when the receiver is of that same class; other entries name a
  // class that this script must be a kind of.
  bool senderAccepted(const ClassFeature* feature, const ScriptType* receiver) const {
    if (!feature->senders) return true;
    for (const eString& sender : *feature->senders) {
      if (sender.equals(".")) {
        if (receiver->script.get() == m_script) return true;
      } else if (m_script->isKindOf(sender.c_str())) {
        return true;
      }
    }
    return false;
  }

  // Looks for the method in the order native function, message or status, script function, and the
  // first match decides. Only when all fail does it report, and then it separates a known name
  // with unsuitable arguments from an unknown name.
  void resolveMemberCall(SyntaxNode* node) {
    SyntaxNode* object = node->child(0);
    const char* method = nameOf(node->child(1));
    ScriptType* type = object ? object->type : nullptr;
    if (codeOf(type) == TYPE_ERROR) {
      node->type = typeOf(TYPE_ERROR);
      return;
    }
    if (codeOf(type) == TYPE_REF && type != nullScriptType) completeScriptType(type);
    // Set in advance, so each failing return below leaves the node as an error.
    node->type = typeOf(TYPE_ERROR);
    const FeatureList* features = codeOf(type) == TYPE_REF ? type->features : nullptr;
    if (!features) {
      // A model node has type void and therefore no features, which brings it here. Its only
      // methods are enable and disable, and the low 16 bits of its binding carry the node index
      // into the operation.
      if (isModelNode(object)) {
        const bool enable = std::strcmp(method, "enable") == 0;
        if (enable || std::strcmp(method, "disable") == 0) {
          node->binding = makeBinding(BIND_OPERATION, object->binding & 0xFFFF,
                                      enable ? BINDING_OP_MDL_SHOW : BINDING_OP_MDL_HIDE);
          node->type = typeOf(TYPE_VOID);
        } else if (node->child(2)) {
          reportAtNode(node, "'%s.%s': arg(s) not allowed for model_node send.", nameOf(object), method);
        } else {
          reportAtNode(node, "'%s.%s()': only `disable` or `enable` supported for model_node.", nameOf(object), method);
        }
      } else {
        reportAtNode(node, "Type '%s' must be reference type.", describeScriptType(type).c_str());
      }
      return;
    }
    // A native function is matched by name alone. Its result type comes from the symbol table when
    // the index is in range, else from the feature, and a code beyond the builtin types becomes
    // TYPE_ERROR.
    if (const ClassFeature* native = features->find(method, FEATURE_NATIVE_FNCT)) {
      node->binding = makeBinding(BIND_NATIVE, native->data);
      const int result = native->data >= 0 && native->data < nativeSymbolTable.count()
                             ? nativeSymbolTable[native->data].returnType()
                             : native->type;
      node->type = typeOf(result < BUILTIN_TYPE_COUNT ? result : TYPE_ERROR);
      return;
    }
    eString signature;
    const eTypeInfo* paramClass = nullptr;
    const uint32_t messageKinds = featureKindBit(FEATURE_MSG) | featureKindBit(FEATURE_STATUS);
    if (argumentSignature(node->child(2), signature, paramClass)) {
      if (const ClassFeature* feature = features->find(method, paramClass, messageKinds)) {
        // The sender rule applies to messages and not to statuses. A refusal also proves that the
        // senders list exists, which the loop below relies on.
        if (feature->kind == FEATURE_MSG && !senderAccepted(feature, type)) {
          reportAtNode(node, "message '%s(%s)' found, but is not acceptable.", method, signature.c_str());
          for (const eString& sender : *feature->senders) {
            if (sender.equals(".")) {
              std::printf("%40s%s\n", "", "note: can accept [special] me");
            } else {
              std::printf("%40s%s%s\n", "", "note: can accept [actorClass] ", sender.c_str());
            }
          }
          return;
        }
        node->binding = makeBinding(BIND_OPERATION, 0, feature->kind == FEATURE_MSG ? BINDING_OP_SEND : BINDING_OP_STATUS);
        node->type = typeOf(feature->type);
        // The binding holds only the operation; which message or status is meant is told by the
        // bound feature.
        node->setBoundObject(const_cast<ClassFeature*>(feature));
        return;
      }
    }
    // Functions of the receiver's own script come last, so a native function or a matching message
    // of the same name is preferred. The script is passed twice because it is also its own
    // outermost state.
    if (Script* script = type->script.get()) {
      int slot = m_ctx.functionSlots.find(script, script, method);
      if (slot >= 0) {
        bindFunction(node, script, script, slot);
        return;
      }
    }
    eString candidates = features->candidates(method, messageKinds);
    if (!candidates.isEmpty()) {
      reportAtNode(node, "method '%s' found in '%s', but can't convert parameter from '(%s)' to '%s'.", method,
                   describeScriptType(type).c_str(), signature.c_str(), candidates.c_str());
    } else {
      reportAtNode(node, "method '%s' not found in '%s'.", method, describeScriptType(type).c_str());
    }
  }

  // A function of the current state wins over builtins and casts of the same name. After that the
  // name must be exactly one of the two: neither is "not found", and both together are ambiguous.
  void resolveFreeCall(SyntaxNode* node) {
    const char* name = nameOf(node->child(0));
    node->type = typeOf(TYPE_ERROR);
    if (m_ctx.currentState) {
      int slot = m_ctx.functionSlots.find(m_script, m_ctx.currentState, name);
      if (slot >= 0) {
        bindFunction(node, m_script, m_ctx.currentState, slot);
        return;
      }
    }
    ScriptType* castType = m_ctx.findType(name);
    int builtin = -1;
    for (int i = 0; i < BUILTIN_FUNCTION_COUNT; ++i) {
      if (std::strcmp(builtinFunctions[i].name, name) == 0) builtin = i;
    }
    int argCount = 0;
    for (SyntaxNode* arg = node->child(2); arg; arg = arg->next) ++argCount;
    if (builtin < 0 && !castType) {
      reportAtNode(node, "function '%s' not found.", name);
      return;
    }
    if (builtin < 0) {
      if (argCount != 1) {
        reportAtNode(node, "cast to '%s' requires single argument.", name);
        return;
      }
      node->binding = makeBinding(BIND_CAST, 0);
      node->type = castType;
      return;
    }
    if (castType) {
      reportAtNode(node, "ambiguous: cast vs function call.");
      return;
    }
    const BuiltinFunction& function = builtinFunctions[builtin];
    // TYPE_LIST marks builtins that take any number of arguments; the others take exactly one.
    if (function.argumentType != TYPE_LIST && argCount != 1) {
      reportAtNode(node, "function '%s' takes only 1 argument.", name);
      return;
    }
    node->binding = makeBinding(BIND_BUILTIN, builtin);
    node->type = typeOf(function.returnType);
  }

  static const char* binarySign(int op) { return op < BINARY_OP_COUNT ? binaryOpSigns[op] : "?"; }
  static const char* unarySign(int op) { return op < UNARY_OP_COUNT ? unaryOpSigns[op] : "?"; }

  // Negation and inversion keep the operand's type, so a negated byte remains a byte, while 'not'
  // always gives bool. An operand that has already failed is passed on without a message.
  void typeUnary(SyntaxNode* node) {
    const ScriptType* operand = node->child(0) ? node->child(0)->type : nullptr;
    const int code = codeOf(operand);
    node->type = typeOf(TYPE_ERROR);
    if (code == TYPE_ERROR) return;
    const char* sign = unarySign(node->op);
    // The text is held in a local because 'got' points into it until the messages are written.
    const eString description = describeScriptType(operand);
    const char* got = description.c_str();
    switch (node->op) {
      case UNOP_NEG:
        if (!isArithmetic(code)) {
          reportAtNode(node, "arg for unary '%s' must be float/int/short/byte, got '%s'.", sign, got);
          return;
        }
        node->type = const_cast<ScriptType*>(operand);
        return;
      case UNOP_NOT:
        if (!isLogical(code)) {
          reportAtNode(node, "arg for unary '%s' must be int/short/byte/bool, got '%s'.", sign, got);
          return;
        }
        node->type = typeOf(TYPE_BOOL);
        return;
      case UNOP_INV:
        if (!isIntegral(code)) {
          reportAtNode(node, "arg for unary '%s' must be int/short/byte, got '%s'.", sign, got);
          return;
        }
        node->type = const_cast<ScriptType*>(operand);
        return;
      default:
        node->type = const_cast<ScriptType*>(operand);
        return;
    }
  }

  // Both operands pass the test, else the message for the first that fails; answers whether both passed.
  bool requireBoth(SyntaxNode* node, bool (*test)(int), const char* expected) {
    // Both children must exist, which typeBinary() has made sure of. The left operand is tested
    // first, and at most one message is written.
    const ScriptType* left = node->child(0)->type;
    const ScriptType* right = node->child(1)->type;
    if (!test(codeOf(left))) {
      reportAtNode(node, "1st arg for binary '%s' must be %s, got '%s'.", binarySign(node->op), expected,
                   describeScriptType(left).c_str());
      return false;
    }
    if (!test(codeOf(right))) {
      reportAtNode(node, "2nd arg for binary '%s' must be %s, got '%s'.", binarySign(node->op), expected,
                   describeScriptType(right).c_str());
      return false;
    }
    return true;
  }

  // Vector combinations are tried first through the table, and the scalar rules apply only to
  // pairs without a row. The type starts as an error, so each reported case simply returns.
  void typeBinary(SyntaxNode* node) {
    if (!node->child(0) || !node->child(1)) {
      node->type = typeOf(TYPE_ERROR);
      return;
    }
    ScriptType* left = node->child(0)->type;
    ScriptType* right = node->child(1)->type;
    const int l = codeOf(left);
    const int r = codeOf(right);
    // Only a table match puts an opcode into value; for all scalar operations it stays 0.
    node->value = 0;
    node->type = typeOf(TYPE_ERROR);
    if (l == TYPE_ERROR || r == TYPE_ERROR) return;
    if (const VectorOperator* row = findVectorOperator(l, node->op, r)) {
      node->type = typeOf(row->result);
      node->value = row->opcode;
      return;
    }
    const char* sign = binarySign(node->op);
    // The operand with the greater type code gives the result type, with the left one taken on a
    // tie. The scalar codes must therefore be numbered from narrow to wide, so that int + float
    // becomes float on either side.
    ScriptType* wider = l >= r ? left : right;
    switch (node->op) {
      case BINOP_ADD:
      case BINOP_SUB:
      case BINOP_MUL:
      case BINOP_DIV:
      case BINOP_MOD:
        if (requireBoth(node, isArithmetic, "float/int/short/byte")) node->type = wider;
        return;
      case BINOP_AND_AND:
      case BINOP_OR_OR:
        if (requireBoth(node, isLogical, "bool/int/short/byte")) node->type = typeOf(TYPE_BOOL);
        return;
      case BINOP_SHR:
      case BINOP_SHL:
      case BINOP_USHR:
        // Shifts always give int, even for two bytes.
        if (requireBoth(node, isIntegral, "int/short/byte")) node->type = typeOf(TYPE_INT);
        return;
      case BINOP_XOR:
      case BINOP_AND:
      case BINOP_OR:
        if (!isLogical(l)) {
          reportAtNode(node, "1st arg for binary '%s' must be int/short/byte, got '%s'.", sign,
                       describeScriptType(left).c_str());
        } else if (!isLogical(r)) {
          reportAtNode(node, "2nd arg for binary '%s' must be int/short/byte, got '%s'.", sign,
                       describeScriptType(right).c_str());
        } else {
          node->type = wider;
        }
        return;
      case BINOP_EQ:
      case BINOP_NE:
        // Any two references may be compared, whatever their classes are.
        if (l == TYPE_REF) {
          if (r != TYPE_REF) {
            reportAtNode(node, "2nd arg for this binary '%s' must be 'ref op ref'.", sign);
          } else {
            node->type = typeOf(TYPE_BOOL);
          }
          return;
        }
        // A reference on the right side only comes through here and is refused by the tests below.
        [[fallthrough]];
      default:
        // Bool compares only with bool, while the numeric types mix freely: int with float is
        // accepted, bool with int is not.
        if (r == TYPE_BOOL && l != TYPE_BOOL) {
          reportAtNode(node, "1st arg for this binary '%s' must be bool (unsafe mix of bool type).", sign);
        } else if (l == TYPE_BOOL && r != TYPE_BOOL) {
          reportAtNode(node, "2nd arg for this binary '%s' must be bool (unsafe mix of bool type).", sign);
        } else if (requireBoth(node, isScalar, "bool/float/int/short/byte")) {
          node->type = typeOf(TYPE_BOOL);
        }
        return;
    }
  }

  // A constructor takes one argument per cell, so a 3-cell type needs three. Only the number is
  // checked here, not the types of the arguments.
  void checkConstructor(SyntaxNode* node) {
    int count = 0;
    for (SyntaxNode* arg = node->child(0); arg; arg = arg->next) ++count;
    const int cells = node->type ? node->type->cells() : 0;
    if (count != cells) {
      reportAtNode(node, "ctor '%s' takes %i argument(s).", node->type ? node->type->name.c_str() : "", cells);
    }
  }

  // Needs a state that extends a base and a body that is neither <when> nor <handle>. The routine
  // itself must return void and take no parameters, and these last two are tested independently,
  // so both can be reported.
  void checkSuper(SyntaxNode* node) {
    State* state = m_ctx.currentState;
    if (!state || !state->extendsBase()) {
      reportAtNode(node, "super context not found for <super>.");
      return;
    }
    if (m_handler == IN_HANDLE) {
      reportAtNode(node, "<super> not supported in <handle> block.");
      return;
    }
    if (m_handler == IN_WHEN) {
      reportAtNode(node, "<super> not supported in <when> block.");
      return;
    }
    const Fnct* fnct = m_ctx.currentFunction;
    if (!fnct) return;
    if (fnct->returnCode() != TYPE_VOID) {
      reportAtNode(node,
                   "<super> supported only for simple functions ('void fnct()' - no return type, no args) or "
                   "<enter>/<leave>/<update>/<statecode>.");
      reportAtNode(node, "<super> supported only for '_void_ fnct()' or <enter>/<leave>/<update>/<statecode>. Got '%s' return type.",
                   describeScriptType(fnct->returnType).c_str());
    }
    if (fnct->params.count() > 0) {
      reportAtNode(node, "<super> supported only for 'void fnct_()_' or <enter>/<leave>/<update>/<statecode>. Got '%i' argument(s).",
                   fnct->params.count());
    }
  }

  void checkNew(SyntaxNode* node) {
    ScriptType* type = node->type;
    // The type is already on the node. One that is no reference is turned into an error only when
    // the node has a child 0.
    if (codeOf(type) != TYPE_REF) {
      if (node->child(0)) node->type = typeOf(TYPE_ERROR);
      return;
    }
    completeScriptType(type);
    // Read only after the type has been completed. Types with a script skip the native test.
    if (!type->script && type->nativeClass) checkInstantiable(node, type->nativeClass);
  }

  ScriptCompileContext& m_ctx;
  Script* m_script;
  HandlerKind m_handler = IN_CODE;
  int m_listMark = 0;  // the locals of the statement list being checked start here
};

}  // namespace

// Clears the locals and the current function at the end, so no pointer into this tree or to its
// last routine stays behind in those two.
void checkClass(SyntaxNode* actor, ScriptCompileContext& ctx) {
  CheckPass pass(ctx);
  pass.checkList(actor);
  ctx.locals.clear();
  ctx.currentFunction = nullptr;
}
