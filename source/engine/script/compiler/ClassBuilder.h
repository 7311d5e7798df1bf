#pragma once
// Class declarations: the operations the declaration passes call on the compile context to turn declarations
// into states, fields, gadget and node declarations, when-handlers and property assignments.
#include <cstdint>

#include "core/lang/String.h"
#include "engine/script/compiler/ScriptCompileContext.h"

class Cloner;
class Property;
class Script;
class State;
class When;
struct ClassFeature;
struct FeatureList;
struct ScriptSymbol;
struct ScriptType;
struct SyntaxNode;

// Symbol kinds, also the feature kinds of the feature tables.
enum SymbolKind : int32_t {
  SYM_PROP = 0,
  SYM_MSG = 1,
  SYM_STATUS = 2,
  SYM_EVENT = 3,
  SYM_CONST = 4,
  SYM_GADGET = 5,
  SYM_GLOBAL_GADGET = 6,
  SYM_NODE = 7,
  SYM_GLOBAL_NODE = 8,
  SYM_FIELD = 9,
  SYM_NATIVE_FNCT = 10,
  SYM_KIND_COUNT = 11,
};
extern const char* const symbolKindNames[SYM_KIND_COUNT];

// States nest at most this deep below the class.
constexpr int MAX_STATE_LEVELS = 12;
// Property target of a "misc" class setting.
constexpr int MISC_PROPERTY_TARGET = 0xFFF;

// Scopes and states.
// The Script becomes the current state; the gadget and node counters continue from its counts.
void beginClass(ScriptCompileContext& ctx, Script* script);
// Stores the counters back and trims the Script's model-node, signal-receiver, state and string tables.
void finishClass(ScriptCompileContext& ctx);
void pushScope(ScriptCompileContext& ctx, State* state);
void popScope(ScriptCompileContext& ctx);
// Pops the scope and makes the parent of the current state current.
void leaveState(ScriptCompileContext& ctx);
// Second pass: the declaration's state (bound by declareState) becomes current and a scope is pushed.
void enterStateScope(ScriptCompileContext& ctx, SyntaxNode* stateDecl);
void recordState(ScriptCompileContext& ctx, State* state, SyntaxNode* stateDecl);

// Symbols.
ScriptSymbol* addSymbol(ScriptCompileContext& ctx, int kind, ScriptType* type, const char* name, int index);
// The type is the class type of the native class and Script, registered from their features when new.
ScriptSymbol* declareTypedSymbol(ScriptCompileContext& ctx, int kind, const eTypeInfo* nativeClass, Script* script,
                                 const char* name, int index);
// Innermost scope first, each in declaration order; case-sensitive.
ScriptSymbol* findSymbol(ScriptCompileContext& ctx, const char* name);
// The field table index of the innermost field symbol of the name, or -1.
int findFieldIndex(ScriptCompileContext& ctx, const char* name);
// The first field of the Script with the name and owner state, or -1.
int findFieldOfState(ScriptCompileContext& ctx, const char* name, int stateIndex);
// The first When of the current state equal to the given one, or -1.
int findWhen(ScriptCompileContext& ctx, const When* when);

// Declarations.
// Appends a field owned by the current state and adds its symbol; answers its field index.
int declareField(ScriptCompileContext& ctx, const char* name, ScriptType* type, uint16_t modifiers);
// Second pass: a symbol for each field the current state owns.
void declareStateFields(ScriptCompileContext& ctx);
// Takes the next gadget slot and appends the declaration to the current state.
ScriptSymbol* declareGadget(ScriptCompileContext& ctx, const eTypeInfo* nativeClass, const char* name);
// A root class's implicit members: the node "me", the gadgets "anim" and "timer".
void declareImplicitMembers(ScriptCompileContext& ctx);
// Symbols for the gadgets (and with nodes, the state-scope nodes) of the current state and its extends chain.
void declareInheritedSymbols(ScriptCompileContext& ctx, bool withNodes);
// A "node" declaration: a native node reference or an actor reference.
void declareNode(ScriptCompileContext& ctx, SyntaxNode* decl);
void declareModelNode(ScriptCompileContext& ctx, SyntaxNode* decl, const char* name, const char* value);
// A "state" declaration: makes or reuses the state, pushes its scope and makes it current; null only when the
// declaration has no name. The declaration's value keeps state index | extended state index << 16.
State* declareState(ScriptCompileContext& ctx, SyntaxNode* decl);
// Copies the source subtree into the new, empty destination.
void inheritState(ScriptCompileContext& ctx, Cloner& cloner, State* destination, State* source, int level);
// Appends the When to the current state, or replaces an equal inherited one.
void declareWhen(ScriptCompileContext& ctx, When* when, SyntaxNode* decl);

// Property assignments.
// A "prop" node (c1 property name, c2 value) assigned to the gadget of the name, or to the class ("misc").
void declareProp(ScriptCompileContext& ctx, SyntaxNode* decl, const char* gadgetName);
// A setting inside a gadget declaration.
void declareGadgetProp(ScriptCompileContext& ctx, SyntaxNode* decl, ScriptSymbol* gadget);
void assignProperty(ScriptCompileContext& ctx, const ClassFeature* feature, const FeatureList* constants,
                    const char* gadgetName, SyntaxNode* nameNode, SyntaxNode* value, int target);
// Null after a reported error.
Property* makeProperty(ScriptCompileContext& ctx, const ClassFeature* feature, const FeatureList* constants,
                       const char* gadgetName, SyntaxNode* nameNode, SyntaxNode* value);
Property* makeScalarProperty(ScriptCompileContext& ctx, int fieldKind, int typeCode, uint32_t literalMask,
                             int nameIndex, const char* gadgetName, SyntaxNode* nameNode, SyntaxNode* value,
                             const FeatureList* constants, int applyOffset);
