/*
 * Builds the Script of a parsed class: a clone of the base or a fresh one is named and flagged,
 * filled by the declaration pass and then checked by the expression pass. The Script enters the
 * class cache between the two passes, so a lookup of its own key during the second finds it
 * instead of compiling it again.
 */
#include "engine/script/compiler/checkSemantic.h"

#include "core/lang/Cloner.h"
#include "core/scanner/ErrorList.h"
#include "engine/script/compiler/ClassBuilder.h"
#include "engine/script/compiler/Features.h"
#include "engine/script/compiler/Parser.h"
#include "engine/script/compiler/ScriptCompileContext.h"
#include "engine/script/compiler/SyntaxNode.h"
#include "engine/script/compiler/checkClass.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/compiler/declareClass.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/runtime/StaticPool.h"
#include "engine/script/vm/Script.h"

namespace {

// The static pool's gadgets and nodes as symbols of a scope bound to no state, below the class's scopes.
void registerStaticPoolSymbols(ScriptCompileContext& ctx) {
  pushScope(ctx, nullptr);
  // The scope is pushed before this return, so the closing popScope has one to remove in lenient
  // mode too.
  if (scriptLenientMode) return;
  for (int i = 0; i < theStaticPool.gadgetCount(); ++i) {
    Gadget* g = theStaticPool.gadget(i);
    if (g) declareTypedSymbol(ctx, SYM_GLOBAL_GADGET, g->getTypeInfo(), nullptr, g->name().c_str(), i);
  }
  for (int i = 0; i < theStaticPool.nodeCount(); ++i) {
    const StaticPool::NodeEntry& n = theStaticPool.node(i);
    if (!n.name) continue;
    if (n.scriptType)
      addSymbol(ctx, SYM_GLOBAL_NODE, n.scriptType, n.name, i);
    else
      declareTypedSymbol(ctx, SYM_GLOBAL_NODE, n.type, nullptr, n.name, i);
  }
}

}  // namespace

Script* checkSemantic(ScriptCompileContext& ctx, SyntaxNode* tree, SyntaxNode* classDecl, Script* base,
                      const eString& key) {
  eRefPtr<Script> script;
  if (base) {
    // The base is shared through the class cache, so declarations go into a clone and leave the
    // base unchanged.
    Cloner cloner;
    script = cloner.cloneAs(base);
  } else {
    script = new Script;
    // A fresh Script is its own first state, so loops over the states reach it too.
    script->addState(script.get());
  }
  script->setFileName(key);
  script->setFlags(uint16_t(classDecl->modifiers() | State::FLAG_NEW));
  if (classDecl->child(0) && classDecl->child(0)->name) script->setName(classDecl->child(0)->name);
  ctx.script = script;

  ctx.declareClassChain(script.get());
  registerStaticPoolSymbols(ctx);
  beginClass(ctx, script.get());

  declareClass(tree, ctx);
  stageSummary("semantic check", compiledFileName());

  addScriptToClassCache(key, script.get());

  completePendingScriptTypes();
  checkClass(classDecl, ctx);
  finishClass(ctx);
  resolveShiftTargets(tree, ctx);
  stageSummary("semantic check", compiledFileName());
  popScope(ctx);
  return script.get();
}
