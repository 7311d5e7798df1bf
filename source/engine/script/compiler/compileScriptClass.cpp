/*
 * Finds script classes by key and compiles those the cache lacks: parse, base class, semantic
 * check, code, then the property passes. Finding a base or completing a class type can start
 * another compile inside the current one, so the compile's globals are saved and restored around
 * each. A class enters the cache while it is still being checked, and a compile that fails takes
 * it out again. The same code keeps the list of class types and fills in their feature tables.
 */
#include "engine/script/compiler/compileScriptClass.h"

#include <cstring>

#include "core/platform/Log.h"
#include "engine/material/ResourceStorage.h"
#include "engine/script/compiler/CodeGen.h"
#include "engine/script/compiler/Deadlock.h"
#include "engine/script/compiler/Features.h"
#include "engine/script/compiler/Parser.h"
#include "engine/script/compiler/ScriptCompileContext.h"
#include "engine/script/compiler/SyntaxNode.h"
#include "engine/script/compiler/checkSemantic.h"
#include "engine/script/compiler/createActor.h"
#include "engine/script/compiler/linkPasses.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/StaticPool.h"
#include "engine/script/vm/Script.h"
#include "engine/script/vm/ScriptApi.h"

int32_t compileDepth = 0;
bool scriptLenientMode = false;

namespace {

// The class cache's loader: the storage knows the cache's entries by it.
eRefPtr<eRefCounter> loadScriptClass(const eString& key) { return eRefPtr<eRefCounter>(compileScriptClass(key).get()); }

eRefPtr<eRefCounter> loadActorPrototype(const eString& key) { return eRefPtr<eRefCounter>(createActor(key).get()); }

// Static initialization runs the assignment; the bool exists only to give it a place.
[[maybe_unused]] const bool s_finderInstalled = (Actor::scriptClassFinder = &findScriptClass, true);

// Restores the enclosing compile's globals on every exit.
class CompileScope {
 public:
  // A base class compiles while the derived one is under way, so the outer context and file name
  // are saved before they are replaced. The generation rises with the depth, which lets
  // completePendingScriptTypes tell this compile's types from those of the outer one.
  CompileScope(ScriptCompileContext& context, const eString& key)
      : m_savedContext(compileContext()), m_savedFileName(compiledFileName()) {
    ++compileDepth;
    ++scriptTypeGeneration;
    setCompileContext(&context);
    setCompiledFileName(key.c_str());
  }
  ~CompileScope() {
    setCompiledFileName(m_savedFileName.c_str());
    setCompileContext(m_savedContext);
    --scriptTypeGeneration;
    --compileDepth;
  }
  CompileScope(const CompileScope&) = delete;
  CompileScope& operator=(const CompileScope&) = delete;

 private:
  ScriptCompileContext* m_savedContext;
  eString m_savedFileName;
};

SyntaxNode* firstClassDeclaration(SyntaxNode* list) {
  for (SyntaxNode* n = list; n; n = n->next)
    if (n->kind == NODE_ACTOR) return n;
  return nullptr;
}

}  // namespace

eString cutClassKey(const char* key) {
  // The search starts at the second character, so an inline key keeps its leading '?': "?a?b"
  // gives "?a", and "x.def?y" gives "x.def". The test for an empty key keeps key + 1 inside the
  // string.
  const char* mark = key[0] ? strchr(key + 1, '?') : nullptr;
  return mark ? eString(key, size_t(mark - key)) : eString(key);
}

eString classCacheName(const char* key) { return eResourceStorage::normalise(key); }

eRefPtr<Script> findScriptClass(const eString& key) {
  const eString classKey = cutClassKey(key.c_str());
  const eString name = classCacheName(classKey.c_str());
  eResourceStorage& cache = eResourceStorage::instance();
  // An entry can be there without an object after a failed compile; it counts as a miss and the
  // class is compiled again.
  if (eResourceStorage::Entry* e = cache.find(name, &loadScriptClass); e && e->object)
    return eRefPtr<Script>(static_cast<Script*>(e->object.get()));
  eRefPtr<Script> script = compileScriptClass(classKey);
  // checkSemantic has normally stored the Script under this key already, and then this call
  // changes nothing.
  addScriptToClassCache(classKey, script.get());
  return script;
}

void addScriptToClassCache(const eString& key, Script* script) {
  eResourceStorage& cache = eResourceStorage::instance();
  const eString name = classCacheName(key.c_str());
  if (eResourceStorage::Entry* e = cache.find(name, &loadScriptClass)) {
    // The first Script stored stays, so holders of the cached class and later lookups share one
    // object.
    if (!e->object) e->object = script;
    return;
  }
  cache.addNamed(key, &loadScriptClass, script);
}

void removeScriptFromClassCache(const eString& key, const Script* script) {
  eResourceStorage::Entry* e = eResourceStorage::instance().find(classCacheName(key.c_str()), &loadScriptClass);
  // Only the given Script is taken out; another one under the same key stays. The entry itself
  // remains and can be filled again.
  if (e && e->object.get() == script) e->object = nullptr;
}

eRefPtr<Script> compileScriptClass(const eString& key) {
  ScriptCompileContext context;
  context.key = key;
  CompileScope scope(context, key);
  try {
    SyntaxNode* tree = parseScript(key.c_str());
    SyntaxNode* declaration = firstClassDeclaration(tree);
    if (!declaration) eFatal("%s: parse failed: actor has not been parsed.", key.c_str());
    SyntaxNode* extends = declaration->child(1);
    // A class is cached only after its base is resolved, so a circle such as A extends B, B
    // extends A never meets a cached class and would recurse without end. The depth counts this
    // compile: 16 nested ones pass, and the 17th is reported if it has an extends clause.
    if (compileDepth > MAX_COMPILE_DEPTH && extends)
      reportAtNode(extends, "Possible circular extends (infinity recursion).");
    const SyntaxNode* name = declaration->child(0);
    Script* base = resolveBaseClass(name && name->name ? name->name : "", extends, key);
    checkSemantic(context, tree, declaration, base, key);
    eRefPtr<Script> script = context.script;
    generateCode(context, tree);
    completeProperties(script.get());
    linkShadowedProperties(script.get());
    optimizeProperties(script.get());
    if (!scriptLenientMode) checkDeadlocks(script.get());
    return script;
  } catch (...) {
    // context.script is null when the failure came before checkSemantic made the Script, and then
    // there is nothing to remove.
    if (context.script) removeScriptFromClassCache(key, context.script.get());
    throw;
  }
}

// A class without an extends clause gets scripts/Actor.def as its base. "Actor" itself must answer
// null here, or it would look for itself as its own base.
Script* resolveBaseClass(const char* className, SyntaxNode* extends, const eString& currentKey) {
  eString path;
  if (extends)
    path = resolveClassPath(extends, currentKey) + ".def";
  else if (strcmp(className, "Actor") == 0)
    return nullptr;
  else
    path = "scripts/Actor.def";
  // The temporary reference ends with this statement, so the returned pointer relies on the one
  // the cache holds.
  return findScriptClass(path).get();
}

eRefPtr<Actor> getActorPrototype(const eString& key) {
  return eResourceStorage::instance().getObject<Actor>(key, &loadActorPrototype);
}

// The caller gives up the table in both cases and must go on with the features of the returned
// type. The name is read first because the table may be deleted.
ScriptType* registerFeatureType(FeatureList* features, Script* script) {
  const eString name = script ? classKeyOfFile(script->fileName().c_str()) : eString(features->typeInfo->name);
  ScriptType* type = findOrAddScriptType(name.c_str());
  if (type->features) {
    delete features;
    return type;
  }
  type->nativeClass = features->typeInfo;
  type->features = features;
  type->name = name;
  type->script = script;
  return type;
}

void completeScriptType(ScriptType* type) {
  if (type->features) return;
  if (type->nativeClass) {
    type->features = extractFeatures(type->nativeClass);
    return;
  }
  if (!type->script) type->script = findScriptClass(type->name + ".def");
  // The lookup above may compile the class, and that compile may have completed this very type, so
  // the features are tested again before a second table is made.
  if (type->features) return;
  type->nativeClass = Actor::staticTypeInfo();
  type->features = scriptClassFeatures(type->script.get());
}

void completePendingScriptTypes() {
  // Completing a type can compile a class and add types to the list, so the loop goes by index and
  // reads the count anew each time. With the generation at 2, a pending type of generation 1 is
  // left to the outer compile.
  for (int i = 0; i < scriptTypeList.count(); ++i) {
    ScriptType* type = scriptTypeList[i];
    if (!type->isComplete() && type->generation >= scriptTypeGeneration) completeScriptType(type);
  }
}

void releaseScriptClasses() {
  for (ScriptType* type : scriptTypeList) {
    delete type->features;
    delete type;
  }
  scriptTypeList.freeStorage();
  if (nullScriptType) delete nullScriptType->features;
  delete nullScriptType;
  // The null type is deleted apart from the list; the other shared pointers are only cleared, so
  // that none is left pointing at a deleted type.
  nullScriptType = nodeScriptType = gadgetScriptType = actorScriptType = refCounterScriptType = nullptr;
  theStaticPool.clearNodeLinks();
  clearScriptSymbolTable();
}

void linkStaticPoolNodes() {
  for (int i = 0; i < theStaticPool.nodeCount(); ++i) {
    StaticPool::NodeEntry& entry = theStaticPool.node(i);
    if (entry.type == Actor::staticTypeInfo() && entry.classKey)
      entry.scriptType = findOrAddScriptType(classKeyPath(entry.classKey).c_str());
    else
      entry.scriptType = findOrAddScriptType(entry.type->name, entry.type);
  }
  completePendingScriptTypes();
}
