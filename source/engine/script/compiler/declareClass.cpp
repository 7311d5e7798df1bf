/*
 * Walks the syntax tree of a class and enters its states, functions, blocks, gadgets, fields and
 * handlers into the Script, so that the expression pass finds them all whatever their order in the
 * source. For an actor or a state it splits the body, opens a scope, declares the items standing
 * directly in it, and only then goes down into the children. Function slots are shared by all
 * states: a slot holds an index into the Script's functions, and an override changes it for its
 * state and those below. Most errors are reported at a node and the walk continues.
 */
#include "engine/script/compiler/declareClass.h"

#include <cctype>
#include <cstring>
#include <unordered_set>

#include "engine/script/compiler/ClassBuilder.h"
#include "engine/script/compiler/Features.h"
#include "engine/script/compiler/Scope.h"
#include "engine/script/compiler/ScriptCompileContext.h"
#include "engine/script/compiler/SyntaxNode.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/runtime/When.h"
#include "engine/script/vm/Script.h"

namespace {

const char* nameOf(const SyntaxNode* node) { return node && node->name ? node->name : ""; }

bool isBlockKind(int kind) { return kind >= NODE_ENTER_FN && kind <= NODE_STATE_FN; }

// Block scopes would stay empty in this pass, so blocks open none.

class DeclarePass {
 public:
  // ctx.script must be set before the pass is made, because the pointer is taken once.
  explicit DeclarePass(ScriptCompileContext& ctx) : m_ctx(ctx), m_script(ctx.script.get()) {}

  // Subtrees in which the pass has nothing to do are passed over.
  void walk(SyntaxNode* list) {
    for (SyntaxNode* node = list; node; node = node->next) {
      if (!node->declaresBelow()) continue;
      if (isDeclaringKind(node->kind)) {
        visit(node);
      } else {
        // A shift declares nothing, so it is only noted before its children are walked.
        if (node->kind == NODE_SHIFT) m_ctx.shiftsOrStatesSeen = true;
        walkChildren(node);
      }
    }
  }

 private:
  // A gadget and its node, kept until the whole body is declared and the settings can be handled.
  struct PendingSettings {
    SyntaxNode* decl;
    ScriptSymbol* gadget;
  };

  void walkChildren(SyntaxNode* node) {
    for (int i = 0; i < SyntaxNode::CHILD_SLOTS; ++i)
      if (SyntaxNode* child = node->child(i)) walk(child);
  }

  void visit(SyntaxNode* node) {
    const bool scoped = node->kind == NODE_ACTOR || node->kind == NODE_STATE;
    // The split comes before the declarations, so that the state-code node it makes is declared
    // like the other blocks.
    if (scoped) splitBody(node);
    bool opened = false;
    switch (node->kind) {
      case NODE_IMPORT:
        m_ctx.declareImport(node->child(0));
        break;
      case NODE_ACTOR:
        beginActor(node);
        opened = true;
        break;
      case NODE_STATE:
        m_ctx.shiftsOrStatesSeen = true;
        // If the state could not be declared, its children are still walked, but its items are not
        // declared and no scope is closed.
        opened = beginState(node);
        break;
      case NODE_LOCAL:
      case NODE_NEW:
      case NODE_FIELD:
        // A field in a body has been resolved by declareBodyItems by now, and resolveOnce then
        // does nothing.
        resolveOnce(node, node->child(0));
        break;
      case NODE_WHEN:
        buildWhen(node);
        break;
      default:
        break;
    }
    // The items come before the children, so a handler can name a gadget that is declared further
    // down in the same body.
    if (scoped && opened) declareBodyItems(node);
    walkChildren(node);
    if (!opened) return;
    if (node->kind == NODE_STATE) {
      leaveState(m_ctx);
    } else {
      popScope(m_ctx);
    }
  }

  // Statements standing directly in a body move, in order, into one latent state-code node after the
  // declarations.
  void splitBody(SyntaxNode* node) {
    SyntaxNode* declarations = nullptr;
    SyntaxNode** lastDeclaration = &declarations;
    SyntaxNode* statements = nullptr;
    SyntaxNode** lastStatement = &statements;
    for (SyntaxNode* item = node->child(3); item;) {
      SyntaxNode* next = item->next;
      // The link is cut before the item moves, so that both new lists end in null.
      item->next = nullptr;
      // The reference picks one of the two tails, and moving it on advances the right list. The
      // test relies on the order of the kinds, with declarations up to NODE_INITIAL_ENTRY. A body
      // of field a, statement s1, function f, statement s2 becomes a, f and one code node with s1
      // and s2.
      SyntaxNode**& tail = item->kind <= NODE_INITIAL_ENTRY ? lastDeclaration : lastStatement;
      *tail = item;
      tail = &item->next;
      item = next;
    }
    if (statements) {
      SyntaxNode* code = makeNode(NODE_STATE_FN, nullptr, nullptr, nullptr, statements);
      code->setModifiers(MOD_LATENT);
      // Reports about the made node point at its first statement.
      code->setPosition(statements->position());
      *lastDeclaration = code;
    }
    node->setChild(3, declarations);
  }

  void beginActor(SyntaxNode* node) {
    pushScope(m_ctx, m_script);
    declareInheritedSymbols(m_ctx, false);
    // Only a Script that extends no other declares the implicit members; a derived one gets them
    // from the base it was cloned from.
    if (!m_script->extendsScript()) declareImplicitMembers(m_ctx);
    node->setBoundObject(m_script);
  }

  bool beginState(SyntaxNode* node) {
    State* state = declareState(m_ctx, node);
    if (!state) return false;
    node->setBoundObject(state);
    declareInheritedSymbols(m_ctx, false);
    return true;
  }

  // Binds the declared type named by the class identifier, once per node.
  void resolveOnce(SyntaxNode* node, SyntaxNode* classIdentifier) {
    // The set remembers the node, so one reached on two paths is resolved, and an error in it
    // reported, only once.
    if (!classIdentifier || !m_resolved.insert(node).second) return;
    // The error type stands until a type is found, so the node's type is not null if the lookup
    // fails.
    node->type = builtinScriptType(TYPE_ERROR);
    m_ctx.resolveDeclaredType(node, classIdentifier->name);
  }

  void declareBodyItems(SyntaxNode* node) {
    eArray<PendingSettings> settings;
    for (SyntaxNode* item = node->child(3); item; item = item->next) {
      if (isBlockKind(item->kind)) {
        declareBlock(item);
      } else if (item->kind == NODE_REGULAR_FN) {
        declareFunction(item);
      } else if (item->kind == NODE_GADGET) {
        if (ScriptSymbol* gadget = declareGadgetItem(item)) settings.append(PendingSettings{item, gadget});
      } else if (item->kind == NODE_FIELD) {
        declareFieldItem(item);
      }
    }
    // Settings wait until the items of the body are declared, so they can refer to a gadget or
    // field that comes later.
    for (const PendingSettings& pending : settings) {
      for (SyntaxNode* setting = pending.decl->child(2); setting; setting = setting->next) {
        declareGadgetProp(m_ctx, setting, pending.gadget);
      }
    }
  }

  Fnct* makeFnct(SyntaxNode* node, const char* name, const ScriptType* returnType, int blockKind, SyntaxNode* body) {
    auto* fnct = new Fnct(name, returnType);
    // FLAG_NO_CODE marks a function declared in this compile. The checks for duplicates use it to
    // tell such a function from one inherited from the base.
    fnct->flags = uint16_t(node->modifiers() | Fnct::FLAG_NO_CODE);
    fnct->blockKind = uint16_t(blockKind);
    // The parameter types are copied as they are now, so they must be resolved before this call.
    // Blocks have no parameters and leave the list empty.
    for (SyntaxNode* param = node->kind == NODE_REGULAR_FN ? node->child(2) : nullptr; param; param = param->next) {
      fnct->params.append(param->type);
    }
    node->setBoundObject(fnct);
    // The record holds a reference, so the returned pointer stays valid even if the caller reports
    // a duplicate and stores the function nowhere else.
    m_ctx.functions.append(RoutineRecord{m_ctx.currentState, body, eRefPtr<Fnct>(fnct)});
    return fnct;
  }

  void declareBlock(SyntaxNode* node) {
    State* state = m_ctx.currentState;
    Fnct* existing = state->routine(node->kind);
    Fnct* fnct = makeFnct(node, "", builtinScriptType(TYPE_VOID), node->kind, node->child(3));
    // An existing block that has its code comes from the base and is replaced; one without code
    // was declared in this compile and is a duplicate.
    if (existing && (existing->flags & Fnct::FLAG_NO_CODE)) {
      reportAtNode(node, "multiple %s blocks.", Fnct::blockName(node->kind));
      return;
    }
    state->setRoutine(node->kind, fnct);
  }

  // Gives a new slot its function in the state and all states below. No override can exist yet, so
  // every value is overwritten.
  void setSlotBelow(State* state, int slot, uint16_t value) {
    while (state->functionMap().count() <= slot) state->functionMap().append(State::NO_ROUTINE);
    state->functionMap()[slot] = value;
    for (const eRefPtr<State>& child : state->children()) setSlotBelow(child.get(), slot, value);
  }

  // Stops at states with their own override. If a slot holds 5 in a state and its child B but 9 in
  // its child C, replacing 5 by 12 changes the state and B; C and the states below it keep theirs.
  void replaceSlotBelow(State* state, int slot, uint16_t from, uint16_t to) {
    state->functionMap()[slot] = to;
    for (const eRefPtr<State>& child : state->children()) {
      if (child->functionSlot(slot) == from) replaceSlotBelow(child.get(), slot, from, to);
    }
  }

  void declareFunction(SyntaxNode* node) {
    // Parameter and return types are resolved first because makeFnct copies them into the
    // function.
    for (SyntaxNode* param = node->child(2); param; param = param->next) resolveOnce(param, param->child(0));
    resolveOnce(node, node->child(0));
    State* state = m_ctx.currentState;
    const char* name = nameOf(node->child(1));
    const uint16_t modifiers = node->modifiers();
    const int slot = m_ctx.functionSlots.find(m_script, state, name);
    // The position the function will take when it is appended below; makeFnct does not touch this
    // list.
    const uint16_t index = uint16_t(m_script->functions().count());

    if (slot < 0) {
      const int newSlot = state->functionMap().count();
      if (modifiers & MOD_OVERRIDDEN) {
        reportAtNode(node, "function '%s' has <overridden> modifier, but not found in super context.", name);
      }
      Fnct* fnct = makeFnct(node, name, node->type, Fnct::FIRST_FUNCTION + newSlot, node->child(3));
      m_script->functions().append(eRefPtr<Fnct>(fnct));
      // Each state gets the new slot, empty at first, and setSlotBelow then fills it where the
      // function is visible. The maps stay equally long, so the count of any one of them gives the
      // next free slot.
      for (int i = 0; i < m_script->stateCount(); ++i) {
        State* s = m_script->stateAt(i);
        while (s->functionMap().count() <= newSlot) s->functionMap().append(State::NO_ROUTINE);
      }
      setSlotBelow(state, newSlot, index);
      return;
    }

    const uint16_t oldIndex = state->functionSlot(slot);
    const Fnct* inherited = m_script->function(oldIndex);
    const State* enclosing = state->getParentState(m_script);
    Fnct* fnct = makeFnct(node, name, node->type, Fnct::FIRST_FUNCTION + slot, node->child(3));
    // A function of this compile may be overridden only if it came down from the enclosing state.
    // With index 5 in both, this is an override; with 5 here and 3 in the enclosing state, this
    // state declared it already. The topmost state has no enclosing one, so there it is a
    // duplicate.
    if ((inherited->flags & Fnct::FLAG_NO_CODE) && !(enclosing && enclosing->functionSlot(slot) == oldIndex)) {
      reportAtNode(node, "function '%s' already declared elsewhere.", name);
      return;
    }
    // At most one of these reports is made for a function, and the override is entered all the
    // same, so later uses of the name still resolve.
    if (inherited->flags & MOD_FINAL) {
      reportAtNode(node, "function '%s' marked as <final> and can't be overridden.", name);
    } else if ((modifiers & MOD_LATENT) && !(inherited->flags & MOD_LATENT)) {
      reportAtNode(node, "function '%s' declared with <latent> modifier, but super without it.", name);
    } else if (!(modifiers & MOD_LATENT) && (inherited->flags & MOD_LATENT)) {
      reportAtNode(node, "function '%s' declared without <latent> modifier, but super with it.", name);
    } else if (!(modifiers & MOD_OVERRIDDEN)) {
      reportAtNode(node, "overriding function '%s' requires explicit <overridden> modifier.", name);
    }
    m_script->functions().append(eRefPtr<Fnct>(fnct));
    replaceSlotBelow(state, slot, oldIndex, index);
  }

  ScriptSymbol* declareGadgetItem(SyntaxNode* node) {
    // Null means that no gadget was declared, and the caller then drops its settings as well.
    if (scriptLenientMode) return nullptr;
    const char* className = nameOf(node->child(0));
    const char* name = nameOf(node->child(1));
    const eTypeInfo* nativeClass = checkNativeClass(className, node->child(0), Gadget::staticTypeInfo());
    if (!nativeClass) return nullptr;
    checkInstantiable(node->child(0), nativeClass);
    if (m_ctx.currentScope()->find(name)) {
      reportAtNode(node, "Gadget name '%s' already used.", name);
      return nullptr;
    }
    return declareGadget(m_ctx, nativeClass, name);
  }

  void declareFieldItem(SyntaxNode* node) {
    resolveOnce(node, node->child(0));
    const char* name = nameOf(node->child(1));
    // The search covers the fields of the whole Script, so two states cannot use the same field
    // name.
    if (m_script->findField(name) >= 0) {
      reportAtNode(node, "Field '%s' redeclared.", name);
      return;
    }
    // The field is declared before its modifiers are checked, so a wrong modifier does not also
    // make each use of the field an unknown name.
    declareField(m_ctx, name, node->type, node->modifiers());
    const int code = node->type ? node->type->code : TYPE_ERROR;
    if ((node->modifiers() & MOD_EDITABLE) && m_ctx.currentState != m_script) {
      reportAtNode(node, "editable field can be placed only in topmost state (field '%s').", name);
    }
    if ((node->modifiers() & MOD_PERSISTENT) && code == TYPE_REF) {
      reportAtNode(node, "persistent references not supported (field '%s').", name);
    } else if ((node->modifiers() & MOD_PERSISTENT) && code == TYPE_STR) {
      reportAtNode(node, "persistent <str> not supported (field '%s').", name);
    }
  }

  // The handler's function is made here and generated with the body checked by the expression pass.
  void buildWhen(SyntaxNode* node) {
    const char* sender = nameOf(node->child(0));
    const char* message = nameOf(node->child(1));
    const int16_t messageIndex = int16_t(m_script->addStringConst(message));
    When* when = nullptr;
    // Called only in the branches that make a handler, so a failed gadget lookup creates no
    // function.
    auto handler = [&] {
      auto* fnct = new Fnct(message, builtinScriptType(TYPE_VOID));
      fnct->blockKind = Fnct::BLOCK_WHEN;
      return fnct;
    };
    if (std::strcmp(sender, "me") == 0) {
      when = new WhenMe(handler(), messageIndex);
    } else if (std::strcmp(sender, "world") == 0) {
      when = new WhenWorld(handler(), messageIndex);
    } else if (std::isupper(static_cast<unsigned char>(sender[0]))) {
      when = new WhenActorClass(handler(), messageIndex, uint16_t(m_script->addStringConst(sender)));
    } else if (!scriptLenientMode) {
      ScriptSymbol* symbol = findSymbol(m_ctx, sender);
      if (!symbol) {
        reportAtNode(node->child(0), "gadget '%s' not found.", sender);
      } else if (symbol->kind != FEATURE_GADGET) {
        reportAtNode(node->child(0), "'%s' is not a gadget (got '%s').", sender, featureKindNames[symbol->kind]);
      } else if (!symbol->type || !symbol->type->features || !symbol->type->features->find(message, FEATURE_EVENT)) {
        reportAtNode(node->child(1), "event '%s' not exported by [%s] '%s'.", message,
                     describeScriptType(symbol->type).c_str(), sender);
      } else {
        when = new WhenGadget(handler(), messageIndex, uint16_t(symbol->index));
      }
    }
    // Null after a reported error, or for a gadget sender in lenient mode; the node then stays
    // without a bound object.
    if (!when) return;
    eRefPtr<When> hold(when);
    declareWhen(m_ctx, when, node);
    node->setBoundObject(when);
  }

  ScriptCompileContext& m_ctx;
  Script* m_script;
  // Nodes whose declared type has been looked up, whether or not one was found.
  std::unordered_set<SyntaxNode*> m_resolved;
};

}  // namespace

void declareClass(SyntaxNode* actor, ScriptCompileContext& ctx) {
  DeclarePass pass(ctx);
  // The walk follows the sibling links from the given node, so imports standing beside the class
  // are declared as well.
  pass.walk(actor);
}
