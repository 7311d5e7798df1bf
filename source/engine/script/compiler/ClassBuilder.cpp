/*
 * Turns the parsed declarations of a script class into entries of the Script being compiled:
 * states, nodes, gadgets, fields, handlers and property values. The compile context carries the
 * shared state: the current state, the stack of scopes and the next free node and gadget slots.
 * beginClass loads those counters and finishClass writes them back, so declarations belong between
 * the two. declareState copies what a base state offers through inheritState, then makes the new
 * state current until leaveState. Names are resolved through the scopes from the innermost
 * outwards, and property values are checked against the feature lists of the gadget's type.
 */
#include "engine/script/compiler/ClassBuilder.h"

#include <cstdio>
#include <cstring>

#include "core/lang/Cloner.h"
#include "core/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/script/compiler/Features.h"
#include "engine/script/compiler/Scope.h"
#include "engine/script/compiler/SyntaxNode.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/NodeDesc.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/runtime/When.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/ScriptType.h"

// Indexed by symbol kind in error messages, so the order has to follow the SYM_ constants. A kind
// added without a name here would leave a null entry at the end, which kindNameOf would hand to a
// %s.
const char* const symbolKindNames[SYM_KIND_COUNT] = {"prop",        "msg",    "status",        "event",
                                                     "const",       "gadget", "global_gadget", "node",
                                                     "global_node", "field",  "native_fnct"};

namespace {

// Literal masks of the scalar properties: bit n accepts a literal of type code n.
constexpr uint32_t BOOL_LITERALS = 61;
// 57 has bits 0, 3, 4 and 5 set, which is the bool mask 61 without bit 2.
constexpr uint32_t INT_LITERALS = 57;
// 121 is the int mask 57 plus bit 6, so a float property takes whatever literal types an int
// property takes and one more.
constexpr uint32_t FLOAT_LITERALS = 121;

const char* nameOf(const SyntaxNode* n) { return n && n->name ? n->name : ""; }
const char* kindNameOf(int kind) { return kind >= 0 && kind < SYM_KIND_COUNT ? symbolKindNames[kind] : "?"; }
int codeOf(const ScriptType* t) { return t ? t->code : TYPE_ERROR; }
bool isName(const SyntaxNode* n) { return n && (n->kind == NODE_IDENTIFIER || n->kind == NODE_VAR) && n->name; }

// A literal, also a negated number; false for anything else.
bool literalOf(const SyntaxNode* n, int& code, uint32_t& value) {
  bool negate = false;
  // The parser keeps a minus sign as a unary node with op 0 around the literal. Only one such
  // level is unwrapped, so a doubly negated number is not a literal here.
  if (n && n->kind == NODE_UN_OP && n->op == 0 && n->child(0) && n->child(0)->kind == NODE_LITERAL) {
    negate = true;
    n = n->child(0);
  }
  if (!n || n->kind != NODE_LITERAL) return false;
  code = codeOf(n->type);
  value = uint32_t(n->value);
  if (negate) {
    // The value travels as raw 32 bits, so the sign change depends on the type. A float flips its
    // top bit: 1.5 is 0x3FC00000 and becomes 0xBFC00000. An integer is negated modulo 2^32: 3
    // becomes 0xFFFFFFFD, which reads as -3 once cast to int32_t. A minus before any other literal
    // type makes the whole value no literal.
    if (code == TYPE_FLOAT)
      value ^= 0x80000000u;
    else if (code == TYPE_INT || code == TYPE_SHORT || code == TYPE_BYTE)
      value = 0u - value;
    else
      return false;
  }
  return true;
}

float floatOfBits(uint32_t bits) {
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

// Reference types may reach this point without a feature list, so it is completed on first use,
// which is why the const is cast away. The result can still be null, and callers test for that.
const FeatureList* featuresOf(const ScriptType* type) {
  if (type && type->code == TYPE_REF && !type->features) completeScriptType(const_cast<ScriptType*>(type));
  return type ? type->features : nullptr;
}

const char* classNameOf(const ScriptType* type) {
  if (!type) return "";
  if (type->nativeClass) return type->nativeClass->name;
  return type->name.c_str();
}

// Only a script class or exactly the native Actor class counts; a native class derived from Actor
// does not.
bool isActorType(const ScriptType* type) {
  return type && (type->script || (type->nativeClass && type->nativeClass == Actor::staticTypeInfo()));
}

// After an unknown property: the gadget's property features, one console line each, padded by the lengths of
// the gadget and type names.
void listGadgetProperties(const FeatureList* features, const char* gadgetName) {
  if (!features) return;
  constexpr int ALIGN_COLUMNS = 39;
  for (const ClassFeature& f : features->features) {
    if (f.kind != FEATURE_PROP) continue;
    const char* typeName = nameOfType(f.type);
    // Puts the dots of the listing in one column. A type name of 5 letters and a gadget name of 4
    // get 39 - 9 = 30 spaces, and 30 + 5 + 1 + 4 puts the dot after column 40. Names of 39 letters
    // or more together get no padding.
    const int pad = ALIGN_COLUMNS - int(strlen(gadgetName)) - int(strlen(typeName));
    printf("%*s%s %s.%s\n", pad > 0 ? pad : 0, "", typeName, gadgetName, f.name.c_str());
  }
}

// A single name is looked up among the imports first: an import whose type already has a script
// gives that script, otherwise the class is found by the import's key. A name with dots, or one
// that is not imported, is resolved relative to the key of the class being compiled. Null means no
// class was named or none was found.
Script* actorClassOf(ScriptCompileContext& ctx, SyntaxNode* dottedName) {
  if (!dottedName) return nullptr;
  if (!dottedName->next) {
    for (ImportEntry& entry : ctx.imports) {
      if (!entry.name.equals(nameOf(dottedName))) continue;
      if (entry.type && entry.type->script) return entry.type->script.get();
      return findScriptClass(entry.key + ".def").get();
    }
  }
  return findScriptClass(resolveClassPath(dottedName, ctx.key) + ".def").get();
}

}  // namespace

// Numbering continues from the counts the script already has, so new nodes and gadgets get slots
// behind the existing ones. The script itself serves as the outermost state.
void beginClass(ScriptCompileContext& ctx, Script* script) {
  ctx.currentState = script;
  ctx.gadgetCounter = script->gadgetCount();
  ctx.nodeCounter = script->nodeCount();
}

// Until this runs, the script's own counts are out of date, because declarations advance only the
// counters in the context.
void finishClass(ScriptCompileContext& ctx) {
  Script* script = ctx.script.get();
  script->setGadgetCount(ctx.gadgetCounter);
  script->setNodeCount(ctx.nodeCounter);
  script->trimTables();
}

// Scopes are recycled through spareScopes instead of being allocated for each block. The reused
// scope is appended to the stack before the spare list lets go of it, so a reference to it exists
// throughout. A null state marks a scope that is not a state's own, which declareNode and
// declareImplicitMembers record in the node descriptions.
void pushScope(ScriptCompileContext& ctx, State* state) {
  if (ctx.spareScopes.isEmpty()) {
    ctx.scopes.append(eRefPtr<Scope>(new Scope(state)));
    return;
  }
  ctx.spareScopes.last()->reset(state);
  ctx.scopes.append(ctx.spareScopes.last());
  ctx.spareScopes.pop();
}

void popScope(ScriptCompileContext& ctx) {
  if (!ctx.scopes.count()) return;
  ctx.scopes.last()->reset(nullptr);
  ctx.spareScopes.append(ctx.scopes.last());
  ctx.scopes.pop();
}

// The counterpart of declareState and enterStateScope, each of which pushes one scope and changes
// the current state. A state without a parent leads back to the script, so currentState does not
// become null here.
void leaveState(ScriptCompileContext& ctx) {
  popScope(ctx);
  if (!ctx.currentState) return;
  State* parent = ctx.currentState->getParentState(ctx.script.get());
  ctx.currentState = parent ? parent : ctx.script.get();
}

void enterStateScope(ScriptCompileContext& ctx, SyntaxNode* stateDecl) {
  // The low 16 bits of the declaration's value are the state index that declareState stored there,
  // and the high 16 bits are the base's index. With 0x00020005 the mask gives state 5. If the
  // script has no such state, the current one is kept, and a scope is still pushed so that
  // leaveState stays balanced.
  State* state = ctx.script->stateAt(int(stateDecl->value & 0xFFFF));
  if (!state) state = ctx.currentState;
  ctx.currentState = state;
  pushScope(ctx, state);
}

void recordState(ScriptCompileContext& ctx, State* state, SyntaxNode* stateDecl) {
  ctx.states.append(state);
  ctx.stateDecls.append(stateDecl);
}

// Symbols have to be added through here: noteSymbolName records the hash that findSymbol asks
// about before it searches, so a symbol put straight into a scope could be missed. Without an open
// scope, one with no state is pushed first.
ScriptSymbol* addSymbol(ScriptCompileContext& ctx, int kind, ScriptType* type, const char* name, int index) {
  if (!ctx.currentScope()) pushScope(ctx, nullptr);
  ScriptSymbol* symbol = ctx.currentScope()->add(name, type, kind, index);
  ctx.noteSymbolName(symbol->nameHash);
  return symbol;
}

// Finds or makes the script type behind a node or gadget symbol, in three steps: a type already
// known, then a type made under the class key if the script is the one being compiled, then one
// registered from the features of the script or native class. With neither a script nor a native
// class the symbol gets the error type, so its type is not null.
ScriptSymbol* declareTypedSymbol(ScriptCompileContext& ctx, int kind, const eTypeInfo* nativeClass, Script* script,
                                 const char* name, int index) {
  ScriptType* type = findScriptTypeFor(nativeClass, script);
  if (!type && script && script == ctx.script.get()) {
    // The class being compiled: its features are complete only after the first pass, which completes it.
    type = findOrAddScriptType(classKeyOfFile(script->fileName().c_str()).c_str());
    // Binding the script to the type now lets a class refer to itself, for example through "me",
    // while it is still being compiled.
    if (!type->script) type->script = script;
  }
  if (!type && (script || nativeClass))
    type = registerFeatureType(script ? scriptClassFeatures(script) : extractFeatures(nativeClass), script);
  return addSymbol(ctx, kind, type ? type : builtinScriptType(TYPE_ERROR), name, index);
}

// Searches from the innermost scope outwards and returns the first symbol of that name whatever
// its kind, so an inner field hides an outer node of the same name. Callers have to check the kind
// themselves.
ScriptSymbol* findSymbol(ScriptCompileContext& ctx, const char* name) {
  const uint32_t hash = scopeNameHash(name);
  if (!ctx.maySymbolNameExist(hash)) return nullptr;
  for (int i = ctx.scopes.count() - 1; i >= 0; --i) {
    const Scope* scope = ctx.scopes[i].get();
    // Most block scopes declare nothing.
    if (scope->count() == 0) continue;
    if (ScriptSymbol* s = scope->find(name, hash)) return s;
  }
  return nullptr;
}

// Unlike findSymbol, this passes over symbols of other kinds, so a gadget or node in an inner
// scope does not hide a field of the same name further out. The hash is compared first to spare
// most string comparisons.
int findFieldIndex(ScriptCompileContext& ctx, const char* name) {
  const uint32_t hash = scopeNameHash(name);
  for (int i = ctx.scopes.count() - 1; i >= 0; --i)
    for (ScriptSymbol* s : ctx.scopes[i]->symbols)
      if (s->kind == SYM_FIELD && s->nameHash == hash && s->name.equals(name)) return s->index;
  return -1;
}

// Searches the script's field table instead of the scopes, so it also works when the state's scope
// is not open. Only fields declared by exactly that state match, not those of its parents.
int findFieldOfState(ScriptCompileContext& ctx, const char* name, int stateIndex) {
  const Script* script = ctx.script.get();
  for (int i = 0; i < script->fields().count(); ++i) {
    const Script::Field& f = script->fields()[i];
    if (f.declaringState() == stateIndex && f.nameIndex() < script->stringConstCount() &&
        script->stringConst(f.nameIndex()).equals(name))
      return i;
  }
  return -1;
}

int findWhen(ScriptCompileContext& ctx, const When* when) {
  const eArray<eRefPtr<When>>& handlers = ctx.currentState->handlers();
  for (int i = 0; i < handlers.count(); ++i)
    if (handlers[i]->equals(when)) return i;
  return -1;
}

// The symbol's index is the position in the script's field table, which is what findFieldIndex
// returns and makeProperty uses to look the field up again.
int declareField(ScriptCompileContext& ctx, const char* name, ScriptType* type, uint16_t modifiers) {
  const int index = ctx.script->addField(name, type, ctx.currentState->index(), modifiers);
  addSymbol(ctx, SYM_FIELD, type, name, index);
  return index;
}

// Makes the field symbols of the current state again in the innermost scope. The table is only
// read, so the indices stay those that declareField handed out; calling declareField again would
// add the fields a second time.
void declareStateFields(ScriptCompileContext& ctx) {
  const Script* script = ctx.script.get();
  const int owner = ctx.currentState->index();
  for (int i = 0; i < script->fields().count(); ++i) {
    const Script::Field& f = script->fields()[i];
    if (f.declaringState() != owner) continue;
    addSymbol(ctx, SYM_FIELD, const_cast<ScriptType*>(f.type), script->stringConst(f.nameIndex()).c_str(), i);
  }
}

// The entry in the state's gadgetDecls outlives the scope; declareInheritedSymbols reads it to
// bring the gadget back with the same slot.
ScriptSymbol* declareGadget(ScriptCompileContext& ctx, const eTypeInfo* nativeClass, const char* name) {
  const int slot = ctx.gadgetCounter++;
  ScriptSymbol* symbol = declareTypedSymbol(ctx, SYM_GADGET, nativeClass, nullptr, name, slot);
  GadgetDecl decl;
  decl.name = name;
  decl.type = nativeClass;
  decl.slot = slot;
  ctx.currentState->gadgetDecls().append(decl);
  return symbol;
}

void declareImplicitMembers(ScriptCompileContext& ctx) {
  Script* script = ctx.script.get();
  // This has to be the first node of a class without inherited ones: declareInheritedSymbols takes
  // slot 0 for "me", and the path "." is simply appended below, which matches the slot only while
  // nodePaths is as long as the slot number.
  const int index = ctx.nodeCounter++;
  declareTypedSymbol(ctx, SYM_NODE, Actor::staticTypeInfo(), script, "me", index);
  const bool inState = ctx.currentScope() && ctx.currentScope()->state();
  ctx.currentState->nodeDecls().append(
      eRefPtr<NodeDesc>(new NodeDesc("me", Actor::staticTypeInfo(), index, script, inState)));
  script->nodePaths().append(".");
  // The order fixes the slots: with the counter at 0, "anim" gets slot 0 and "timer" slot 1.
  for (const char* gadget : {"anim", "timer"}) {
    const char* className = gadget[0] == 'a' ? "Anim" : "Timer";
    const eTypeInfo* type = eTypeInfo::findByName(className);
    if (!type) eFatal("Class '%s' is not registered.", className);
    declareGadget(ctx, type, gadget);
  }
}

void declareInheritedSymbols(ScriptCompileContext& ctx, bool withNodes) {
  // Follows the chain of bases starting at the current state itself. The symbols are marked as not
  // declared here, which is how declareNode tells an allowed override from a second declaration.
  for (State* s = ctx.currentState; s; s = s->extendsBase()) {
    if (withNodes) {
      for (const eRefPtr<NodeDesc>& node : s->nodeDecls()) {
        if (!node->inStateScope()) continue;
        // Slot 0 is "me", so it gets the class being compiled in place of the base class recorded
        // in the description. Without this, "me" in a derived class would have the base's type and
        // miss the derived members.
        Script* script = node->slot() == 0 ? ctx.script.get() : node->script();
        declareTypedSymbol(ctx, SYM_NODE, node->type(), script, node->name().c_str(), node->slot())->declaredHere =
            false;
      }
    }
    for (const GadgetDecl& g : s->gadgetDecls())
      declareTypedSymbol(ctx, SYM_GADGET, g.type, nullptr, g.name.c_str(), g.slot)->declaredHere = false;
  }
}

// Declares a new node or overrides an inherited one. A declaration without a native class name in
// child 0 is an actor, whose class is in child 3. Only the innermost scope is searched for an
// existing name, so a node of the same name in an outer scope is hidden, not overridden.
void declareNode(ScriptCompileContext& ctx, SyntaxNode* decl) {
  Script* classScript = ctx.script.get();
  const char* name = nameOf(decl->child(1));
  const bool overridden = (decl->modifiers() & State::FLAG_OVERRIDDEN) != 0;
  const bool isActor = decl->child(0) == nullptr;
  const eTypeInfo* nativeClass;
  Script* script = nullptr;
  if (!isActor) {
    nativeClass = checkNativeClass(nameOf(decl->child(0)), decl->child(0), eNode::staticTypeInfo());
    if (!nativeClass) return;
  } else {
    nativeClass = Actor::staticTypeInfo();
    script = actorClassOf(ctx, decl->child(3));
  }
  const char* path = decl->child(2) && decl->child(2)->text() ? decl->child(2)->text() : "";
  ScriptSymbol* found = ctx.currentScope() ? ctx.currentScope()->find(name) : nullptr;
  if (!found) {
    if (overridden)
      reportAtNode(decl, "node/actor '%s' has <overridden> modifier, but not found in super context.", name);
    const int index = ctx.nodeCounter++;
    declareTypedSymbol(ctx, SYM_NODE, nativeClass, script, name, index);
    const bool inState = ctx.currentScope() && ctx.currentScope()->state();
    ctx.currentState->nodeDecls().append(eRefPtr<NodeDesc>(new NodeDesc(name, nativeClass, index, script, inState)));
    while (classScript->nodePaths().count() < index) classScript->nodePaths().append("");
    // nodePaths is indexed by slot. If it holds 3 paths and the new slot is 5, the loop above adds
    // two empty ones and the path lands at index 5; a table that is already longer has its entry
    // replaced.
    if (classScript->nodePaths().count() == index)
      classScript->nodePaths().append(path);
    else
      classScript->nodePaths()[index] = path;
    return;
  }
  if (found->kind != SYM_NODE) {
    reportAtNode(decl, "Node name '%s' already used.", name);
    return;
  }
  if (found->declaredHere)
    reportAtNode(decl, "node/actor '%s' already declared.", name);
  else if (found->overridden)
    reportAtNode(decl, "node/actor '%s' already overridden.", name);
  else if (!overridden)
    reportAtNode(decl, "overriding node/actor '%s' requires explicit <overridden> modifier.", name);
  const ScriptType* old = found->type;
  const eTypeInfo* oldClass = old ? old->nativeClass : nullptr;
  const Script* oldScript = old ? old->script.get() : nullptr;
  // An override must keep exactly the same native class and script; even a derived class is
  // reported, because the comparison is by identity.
  if (oldClass != nativeClass || oldScript != script) {
    if (isActor)
      reportAtNode(decl, "Type of actor '%s' overridden from '%s' to 'actor %s'.", name,
                   describeScriptType(old).c_str(), script ? script->name().c_str() : "");
    else if (isActorType(old))
      reportAtNode(decl, "Type of actor '%s' overridden from '%s' to 'native %s'.", name,
                   describeScriptType(old).c_str(), nativeClass->name);
    else
      reportAtNode(decl, "Type of node '%s' overridden from 'native %s' to 'native %s'.", name, classNameOf(old),
                   nativeClass->name);
  }
  // An override keeps the inherited slot and type and changes only the path, so code that
  // addresses the node by slot goes on working.
  if (found->index >= 0 && found->index < classScript->nodePaths().count())
    classScript->nodePaths()[found->index] = path;
  found->overridden = true;
}

void declareModelNode(ScriptCompileContext& ctx, SyntaxNode* decl, const char* name, const char* value) {
  Script* script = ctx.script.get();
  if (script->findModelNode(name) >= 0) {
    reportAtNode(decl, "model_node '%s' already declared.", name);
    return;
  }
  script->modelNodes().append(Script::ModelNode{name, value});
}

// Declares a state below the current one, or reopens one of that name that is already there. On
// return the new state is current and its scope is open, so a leaveState has to follow; only a
// declaration without a name returns null, and then nothing was pushed.
State* declareState(ScriptCompileContext& ctx, SyntaxNode* decl) {
  Script* script = ctx.script.get();
  State* current = ctx.currentState;
  const char* name = decl->child(0) ? decl->child(0)->name : nullptr;
  if (!name) return nullptr;
  const uint16_t modifiers = decl->modifiers();
  SyntaxNode* extends = decl->child(1);
  // Names starting with '@' are not looked up, so each such declaration makes a new state.
  State* state = name[0] == '@' ? nullptr : current->findChild(name);
  const bool isNew = state == nullptr;
  if (!isNew) {
    if (extends) {
      reportAtNode(decl, "state '%s' already exists in super context and cannot be extended.", name);
      extends = nullptr;
    }
    if (state->flags() & State::FLAG_NEW)
      reportAtNode(decl, "state '%s' already declared elsewhere.", name);
    else if (!(modifiers & State::FLAG_OVERRIDDEN))
      reportAtNode(decl, "overriding state '%s' requires explicit <overridden> modifier.", name);
  } else {
    if (modifiers & State::FLAG_OVERRIDDEN)
      reportAtNode(decl, "state '%s' has <overridden> modifier, but not found in super context.", name);
    state = new State;
    script->addState(state);
  }
  pushScope(ctx, state);

  State* base = extends ? resolveStatePath(current, extends, script) : nullptr;
  if (base) {
    if (base->flags() & State::FLAG_FINAL)
      reportAtNode(decl, "state '%s' marked as <final> and can't be overridden.", base->name().c_str());
    Cloner cloner;
    // Registered before copying, so that the cloner knows the current state as the counterpart of
    // the base's parent when properties are cloned.
    if (State* baseParent = base->getParentState(script)) cloner.add(baseParent, current);
    inheritState(ctx, cloner, state, base, current->level() + 1);
    state->setParentIndex(current->index());
  }
  // Packs both indices into the declaration for enterStateScope: state 5 with base 2 gives
  // 0x00020005. Without a base the high half is 0.
  decl->value = int32_t(uint32_t(uint16_t(state->index())) | uint32_t(base ? uint16_t(base->index()) : 0) << 16);
  decl->setBoundObject(state);
  // Name and flags are set after inheritState, which has just copied those of the base over them.
  // FLAG_NEW makes a second declaration of the same name an error.
  state->setName(name);
  state->setFlags(uint16_t(modifiers | State::FLAG_NEW));

  // Siblings can have only one default. One that was declared with FLAG_NEW is a conflict, while
  // any other quietly loses its flag to the state declared now.
  if (modifiers & State::FLAG_DEFAULT) {
    for (const eRefPtr<State>& child : current->children()) {
      if (child.get() == state || !(child->flags() & State::FLAG_DEFAULT)) continue;
      if (child->flags() & State::FLAG_NEW)
        reportAtNode(decl, "<default> state already present.");
      else
        child->setFlags(uint16_t(child->flags() & ~State::FLAG_DEFAULT));
    }
  }
  // The text "." stands for the state's own name. Without this part, an animation name copied from
  // the base stays.
  if (SyntaxNode* anim = decl->child(2)) {
    const char* text = anim->text() ? anim->text() : "";
    state->setAnimName(strcmp(text, ".") == 0 ? eString(name) : eString(text));
  }
  recordState(ctx, state, decl);
  if (isNew) {
    current->addChild(state);
    if (base) state->functionMap() = base->functionMap();
  }
  if (state->level() >= MAX_STATE_LEVELS) reportAtNode(decl, "actor too deep: max %i levels.", MAX_STATE_LEVELS);
  ctx.currentState = state;
  return state;
}

// Copies a state and, recursively, its children into the class being compiled. Level 0 is for a
// destination that keeps its own name and flags. Handlers and routines are shared with the source,
// whereas properties are cloned, so a value assigned in the derived state leaves the base
// untouched.
void inheritState(ScriptCompileContext& ctx, Cloner& cloner, State* destination, State* source, int level) {
  // Entered before the children and properties are copied, so that clones made further down can be
  // mapped to this destination.
  cloner.add(source, destination);
  if (level > 0) {
    destination->setName(source->name());
    destination->setFlags(source->flags());
  }
  destination->setAnimIndex(source->animIndex());
  destination->setAnimName(source->animName());
  destination->setSecondText(source->secondText());
  destination->setLevel(uint8_t(level));
  destination->setExtendsBase(source);
  for (const eRefPtr<State>& child : source->children()) {
    eRefPtr<State> copy = new State;
    ctx.script->addState(copy.get());
    destination->addChild(copy.get());
    inheritState(ctx, cloner, copy.get(), child.get(), level + 1);
  }
  for (const eRefPtr<When>& when : source->handlers()) destination->handlers().append(when);
  for (const eRefPtr<Property>& p : source->properties()) destination->properties().append(cloner.cloneAs(p.get()));
  for (int k = 0; k < Fnct::BLOCK_COUNT; ++k) destination->setRoutine(k, source->routine(k));
  destination->functionMap() = source->functionMap();
}

// Adds the handler, or replaces an equal one in the same position. An entry without a handler, or
// with one flagged FLAG_NO_CODE, counts as a duplicate and is reported; one that has code gives
// way to the new handler. Only the array entry changes, because the When object itself may be
// shared with a base state.
void declareWhen(ScriptCompileContext& ctx, When* when, SyntaxNode* decl) {
  const int i = findWhen(ctx, when);
  eArray<eRefPtr<When>>& handlers = ctx.currentState->handlers();
  if (i < 0) {
    handlers.append(when);
    return;
  }
  const Fnct* handler = handlers[i]->handler();
  if (!handler || (handler->flags & Fnct::FLAG_NO_CODE)) {
    reportAtNode(decl, "when '%s.%s' already defined.", nameOf(decl->child(0)), nameOf(decl->child(1)));
    return;
  }
  handlers[i] = when;
}

void declareProp(ScriptCompileContext& ctx, SyntaxNode* decl, const char* gadgetName) {
  SyntaxNode* nameNode = decl->child(1);
  const char* property = nameOf(nameNode);
  // "misc" names no gadget: its properties are fields of the class, stored under a target of their
  // own. The null constants make makeScalarProperty accept literals only.
  if (strcmp(gadgetName, "misc") == 0) {
    assignProperty(ctx, findClassField(property), nullptr, gadgetName, nameNode, decl->child(2), MISC_PROPERTY_TARGET);
    return;
  }
  // In lenient mode gadget properties are skipped without a message; the misc properties above are
  // still handled.
  if (scriptLenientMode) return;
  eArray<int> assignedSlots;
  for (int i = ctx.scopes.count() - 1; i >= 0; --i) {
    for (ScriptSymbol* s : ctx.scopes[i]->symbols) {
      // More than one gadget of this name may be visible, and each one that has the property gets
      // it. The list of slots keeps a gadget that appears in several scopes from being assigned
      // twice, which assignProperty would report as a duplicate.
      if (s->kind != SYM_GADGET || !s->name.equals(gadgetName) || assignedSlots.indexOf(s->index) >= 0) continue;
      const FeatureList* features = featuresOf(s->type);
      const ClassFeature* feature = features ? features->find(property, FEATURE_PROP) : nullptr;
      if (!feature) continue;
      assignedSlots.append(s->index);
      assignProperty(ctx, feature, features, gadgetName, nameNode, decl->child(2), s->index);
    }
  }
  if (assignedSlots.count()) return;
  reportAtNode(nameNode ? nameNode : decl, "unknown prop '%s.%s'.", gadgetName, property);
  for (int i = ctx.scopes.count() - 1; i >= 0; --i)
    for (ScriptSymbol* s : ctx.scopes[i]->symbols)
      if (s->kind == SYM_GADGET && s->name.equals(gadgetName)) listGadgetProperties(featuresOf(s->type), gadgetName);
}

// For a gadget that is already resolved. An unknown property is reported by assignProperty, and
// the list of valid ones follows that message.
void declareGadgetProp(ScriptCompileContext& ctx, SyntaxNode* decl, ScriptSymbol* gadget) {
  SyntaxNode* nameNode = decl->child(1);
  const FeatureList* features = featuresOf(gadget->type);
  const ClassFeature* feature = features ? features->find(nameOf(nameNode), FEATURE_PROP) : nullptr;
  assignProperty(ctx, feature, features, gadget->name.c_str(), nameNode, decl->child(2), gadget->index);
  if (!feature) listGadgetProperties(features, gadget->name.c_str());
}

void assignProperty(ScriptCompileContext& ctx, const ClassFeature* feature, const FeatureList* constants,
                    const char* gadgetName, SyntaxNode* nameNode, SyntaxNode* value, int target) {
  if (!feature) {
    reportAtNode(nameNode, "unknown prop '%s.%s'.", gadgetName, nameOf(nameNode));
    return;
  }
  // Null means the value was refused, and the state's properties stay as they were.
  eRefPtr<Property> made = makeProperty(ctx, feature, constants, gadgetName, nameNode, value);
  if (!made) return;
  // The target is part of the key compared below, so it has to be set before the loop. Two
  // properties clash only if both target and name agree; a match without the assigned-here mark is
  // overridden without a message.
  made->setTarget(target);
  made->setAssignedHere(true);
  constexpr uint32_t KEY = Property::TARGET_MASK | Property::NAME_MASK;
  for (const eRefPtr<Property>& p : ctx.currentState->properties()) {
    if ((p->word() & KEY) != (made->word() & KEY)) continue;
    if (p->isAssignedHere()) reportAtNode(nameNode, "prop '%s.%s' already defined.", gadgetName, nameOf(nameNode));
    break;
  }
  ctx.currentState->setProperty(made.get());
}

Property* makeProperty(ScriptCompileContext& ctx, const ClassFeature* feature, const FeatureList* constants,
                       const char* gadgetName, SyntaxNode* nameNode, SyntaxNode* value) {
  Script* script = ctx.script.get();
  const char* property = nameOf(nameNode);
  // The name enters the string table before the value is checked, so it stays there even if the
  // property is refused.
  const int nameIndex = script->addStringConst(property);
  Property* made = nullptr;
  switch (feature->type) {
    case TYPE_BOOL:
      // The scalar cases return directly because makeScalarProperty sets the apply offset itself;
      // the assignment at the end serves the other types.
      return makeScalarProperty(ctx, Property::KIND_BOOL, TYPE_BOOL, BOOL_LITERALS, nameIndex, gadgetName, nameNode,
                                value, constants, feature->data);
    case TYPE_INT:
      return makeScalarProperty(ctx, Property::KIND_INT, TYPE_INT, INT_LITERALS, nameIndex, gadgetName, nameNode, value,
                                constants, feature->data);
    case TYPE_FLOAT:
      return makeScalarProperty(ctx, Property::KIND_FLOAT, TYPE_FLOAT, FLOAT_LITERALS, nameIndex, gadgetName, nameNode,
                                value, constants, feature->data);
    case TYPE_GADGET:
    case TYPE_NODE: {
      const bool isGadget = feature->type == TYPE_GADGET;
      const char* what = isGadget ? "gadget" : "node";
      const int kind = isGadget ? SYM_GADGET : SYM_NODE;
      if (!isName(value)) {
        reportAtNode(value ? value : nameNode, "prop '%s.%s' requires -%s- value.", gadgetName, property, what);
        return nullptr;
      }
      // The value has to be the bare name of a visible symbol. Since the innermost symbol of any
      // kind is found, a field that hides the node leads to the message about the wrong kind.
      const ScriptSymbol* s = findSymbol(ctx, value->name);
      if (!s) {
        reportAtNode(value, "%s '%s' not found.", what, value->name);
        return nullptr;
      }
      if (s->kind != kind) {
        reportAtNode(value, "'%s' is not a %s (got '%s').", value->name, what, kindNameOf(s->kind));
        return nullptr;
      }
      const eTypeInfo* have = s->type ? s->type->nativeClass : nullptr;
      // A feature without a parameter class takes any gadget or node; otherwise the symbol's
      // native class must be that class or derive from it.
      if (feature->paramClass && !(have && have->isKindOf(feature->paramClass))) {
        reportAtNode(value, "%s '%s' found, but is not of type '%s' (got '%s').", what, value->name,
                     feature->paramClass->name, classNameOf(s->type));
        return nullptr;
      }
      made = new Property(nameIndex);
      if (isGadget)
        made->setGadget(s->index);
      else
        made->setNode(s->index);
      break;
    }
    case TYPE_STR: {
      if (isName(value)) {
        const int field = findFieldIndex(ctx, value->name);
        if (field < 0) {
          reportAtNode(value, "field '%s' not found.", value->name);
          return nullptr;
        }
        const Script::Field& f = script->fields()[field];
        if (codeOf(f.type) != TYPE_STR) {
          reportAtNode(value, "%s property '%s' requires -%s- field (got '%s').", "str", property, "str",
                       nameOfType(codeOf(f.type)));
          return nullptr;
        }
        // A property bound to a field needs a feature that is not applied by polling; such
        // features accept only literals. makeScalarProperty keeps the same rule.
        if (feature->data == Property::APPLY_POLL) {
          reportAtNode(value, "field '%s' used with pollProp '%s' (please update code to autoProp).", value->name,
                       property);
          return nullptr;
        }
        made = new Property(nameIndex);
        made->bindField(Property::KIND_STRING, f.cell());
      } else if (value && value->kind == NODE_LITERAL && codeOf(value->type) == TYPE_STR) {
        made = new Property(nameIndex);
        made->setString(script->addStringConst(value->text() ? value->text() : ""));
      } else {
        reportAtNode(value ? value : nameNode, "prop '%s.%s' requires -string- value.", gadgetName, property);
        return nullptr;
      }
      break;
    }
    default:
      reportAtNode(nameNode, "prop '%s.%s' requires -%s- value.", gadgetName, property, nameOfType(feature->type));
      return nullptr;
  }
  made->setApplyOffset(feature->data);
  return made;
}

// Makes a bool, int or float property from a constant of the gadget's class, a field of the script
// or a literal. Constants are stored by value, while a field is bound by its cell.
Property* makeScalarProperty(ScriptCompileContext& ctx, int fieldKind, int typeCode, uint32_t literalMask,
                             int nameIndex, const char* gadgetName, SyntaxNode* nameNode, SyntaxNode* value,
                             const FeatureList* constants, int applyOffset) {
  const char* property = nameOf(nameNode);
  const char* typeName = nameOfType(typeCode);
  SyntaxNode* at = value ? value : nameNode;
  Property* made = nullptr;
  if (isName(value)) {
    if (!constants) {
      reportAtNode(at, "'%s.%s': misc prop must be initialized with literal.", gadgetName, property);
      return nullptr;
    }
    // Bool properties do not look at constants. For int and float, a name that is both a constant
    // and a field is refused instead of letting one win.
    const ClassFeature* constant = typeCode != TYPE_BOOL ? constants->find(value->name, FEATURE_CONST) : nullptr;
    const int field = findFieldIndex(ctx, value->name);
    if (constant && field >= 0) {
      reportAtNode(at, "symbol '%s' is ambiguous.", value->name);
      return nullptr;
    }
    if (constant) {
      if (constant->type != typeCode) {
        reportAtNode(at, "%s property '%s' requires -%s- const (got '%s').", typeName, property, typeName,
                     nameOfType(constant->type));
        return nullptr;
      }
      made = new Property(nameIndex);
      if (typeCode == TYPE_FLOAT)
        made->setFloat(constant->floatValue());
      else
        made->setInt(constant->data);
    } else if (field < 0) {
      if (typeCode == TYPE_BOOL)
        reportAtNode(at, "field '%s' not found.", value->name);
      else
        reportAtNode(at, "field/const '%s' not found.", value->name);
      return nullptr;
    } else {
      const Script::Field& f = ctx.script->fields()[field];
      if (codeOf(f.type) != typeCode) {
        reportAtNode(at, "%s property '%s' requires -%s- field (got '%s').", typeName, property, typeName,
                     nameOfType(codeOf(f.type)));
        return nullptr;
      }
      if (applyOffset == Property::APPLY_POLL) {
        reportAtNode(at, "field '%s' used with pollProp '%s' (please update code to autoProp).", value->name, property);
        return nullptr;
      }
      made = new Property(nameIndex);
      made->bindField(Property::Kind(fieldKind), f.cell());
    }
  } else {
    int code = TYPE_ERROR;
    uint32_t bits = 0;
    // The mask decides which literal types are taken, and what passes is converted below. A
    // literal of the error type ends here without a message of its own.
    if (literalOf(value, code, bits) && (literalMask >> code & 1)) {
      if (code == TYPE_ERROR) return nullptr;
      // Only 0 and 1 are bool values. A 2, or a -1 held as 0xFFFFFFFF, leaves made null and is
      // reported below.
      if (typeCode == TYPE_BOOL && bits <= 1) {
        made = new Property(nameIndex);
        made->setBool(bits != 0);
      } else if (typeCode == TYPE_INT) {
        made = new Property(nameIndex);
        made->setInt(int32_t(bits));
      } else if (typeCode == TYPE_FLOAT) {
        made = new Property(nameIndex);
        // A float literal's bits are reinterpreted and an integer's are converted: 0x3FC00000 as a
        // float literal gives 1.5, and the integer literal 3 gives 3.0. Mixing the two up would
        // turn 3 into a tiny number close to zero.
        made->setFloat(code == TYPE_FLOAT ? floatOfBits(bits) : float(int32_t(bits)));
      }
    }
    if (!made) {
      const char* wanted = typeCode == TYPE_BOOL ? "bool" : typeCode == TYPE_INT ? "int" : "float- or -int";
      reportAtNode(at, "prop '%s.%s' requires -%s- value.", gadgetName, property, wanted);
      return nullptr;
    }
  }
  made->setApplyOffset(applyOffset);
  return made;
}
