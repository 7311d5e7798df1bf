/*
 * Sets up the type records a class compile relies on and turns names in the source into those
 * types. Names reach a type by two routes: the registry of native classes, and the import list,
 * which is filled by import declarations and by the class chain. Paths are first resolved against
 * the key of the class being compiled and then normalised, so that one class has one key. Failed
 * lookups are reported at a syntax node and the compile carries on.
 */
#include "engine/script/compiler/ScriptCompileContext.h"

#include <cstdlib>

#include "core/io/Paths.h"
#include "engine/scene/Node.h"
#include "engine/script/compiler/Features.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/compiler/Scope.h"
#include "engine/script/compiler/SyntaxNode.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Gadget.h"

ScriptCompileContext::ScriptCompileContext() {
  // nullScriptType doubles as the mark that the shared types exist; initBuiltinTypes creates it
  // after the others.
  if (!nullScriptType) initBuiltinTypes();
}

ScriptCompileContext::~ScriptCompileContext() = default;

// May run more than once in a process, while the function-local static registers the exit handler
// only the first time.
void ScriptCompileContext::initBuiltinTypes() {
  // Registered after every static object it reaches is made, so it runs before they go.
  static const bool releasedAtExit = std::atexit(releaseScriptClasses) == 0;
  (void)releasedAtExit;
  for (int code = 0; code < BUILTIN_TYPE_COUNT; ++code) {
    ScriptType* t = builtinScriptType(code);
    t->name = scriptTypeNames[code];
    t->code = code;
  }
  nodeScriptType = findOrAddScriptType("eNode", eNode::staticTypeInfo());
  gadgetScriptType = findOrAddScriptType("Gadget", Gadget::staticTypeInfo());
  actorScriptType = findOrAddScriptType("Actor", Actor::staticTypeInfo());
  refCounterScriptType = findOrAddScriptType("eRefCounter", eRefCounter::staticTypeInfo());
  // A record that already has its features keeps them.
  for (ScriptType* t : {nodeScriptType, gadgetScriptType, actorScriptType, refCounterScriptType})
    if (!t->features) t->features = extractFeatures(t->nativeClass);
  nullScriptType = new ScriptType;
  nullScriptType->name = "<null>";
  nullScriptType->code = TYPE_REF;
  nullScriptType->nativeClass = eObject::staticTypeInfo();
  nullScriptType->features = new FeatureList;
}

ScriptType* ScriptCompileContext::findType(const char* name) {
  // Native classes win: an import whose visible name equals a registered native class is not
  // reached from here.
  if (const eTypeInfo* native = eTypeInfo::findByName(name)) return findOrAddScriptType(name, native);
  for (const ImportEntry& entry : imports)
    if (entry.name == name) return entry.type;
  return nullptr;
}

// The key is in lower case but the visible name keeps its spelling: with the current key
// "game/orc", importing Goblin gives the key "game/goblin" and the name "Goblin".
ImportEntry& ScriptCompileContext::declareImport(SyntaxNode* dottedName) {
  const eString path = classKeyPath(resolveClassPath(dottedName, key).c_str());
  const SyntaxNode* last = dottedName;
  while (last->next) last = last->next;
  ScriptType* type = findScriptTypeByName(path.c_str());
  if (!type) {
    type = findOrAddScriptType(path.c_str());
    // Only a newly added type takes this location, so a later import of the same class leaves the
    // first position in place.
    type->location.firstLine = dottedName->line();
    type->location.firstColumn = dottedName->column();
    type->location.fileName = dottedName->file();
  }
  // Stamps found and new types alike with the current generation.
  type->generation = scriptTypeGeneration;
  imports.append(ImportEntry{path, last->name, type});
  return imports[imports.count() - 1];
}

// When the name is unknown, the declaration keeps the type it had and an error is reported.
void ScriptCompileContext::resolveDeclaredType(SyntaxNode* declaration, const char* typeName) {
  if (!typeName) return;
  if (ScriptType* type = findType(typeName))
    declaration->type = type;
  else
    reportAtNode(declaration, "Type '%s' not found - must be native, imported, this class or one of its superclasses.",
                 typeName);
}

// Goes from the class to its bases, so where two share a visible name, findType meets the more
// derived one first.
void ScriptCompileContext::declareClassChain(Script* built) {
  for (Script* s = built; s; s = s->extendsScript()) {
    const eString classKey = classKeyOfFile(s->fileName().c_str());
    ScriptType* type = findOrAddScriptType(classKey.c_str());
    if (!type->script) type->script = s;
    imports.append(ImportEntry{classKey, s->name(), type});
  }
}

eString classKeyPath(const char* text) {
  eString path = normalizePath(text, PATH_LOWER);
  path.replaceChar('\\', '/');
  return path;
}

// Cuts the last four characters: "game/orc.def" becomes "game/orc". A path shorter than that gives
// an empty key.
eString classKeyOfFile(const char* text) {
  const eString path = classKeyPath(text);
  return path.length() >= 4 ? path.left(path.length() - 4) : eString();
}

eString resolveClassPath(SyntaxNode* dottedName, const eString& currentKey) {
  eString path;
  for (const SyntaxNode* part = dottedName; part; part = part->next) {
    if (part != dottedName) path += '/';
    path += part->name;
  }
  if ((currentKey.length() > 0 && currentKey[0] == '?') || path.find('/') >= 0) return path;
  // Looks backwards for the last separator. For "game/orc" the cut is at 4, so the folder is
  // "game" and Goblin becomes "game/Goblin"; without a separator, or with an empty key, cut ends
  // at -1 and the name stands alone.
  int cut = currentKey.length() - 1;
  while (cut >= 0 && currentKey[cut] != '/' && currentKey[cut] != '\\') --cut;
  return cut >= 0 ? currentKey.left(cut) + "/" + path : path;
}

const eTypeInfo* checkNativeClass(const char* name, SyntaxNode* at, const eTypeInfo* requiredBase) {
  const eTypeInfo* native = eTypeInfo::findByName(name);
  if (!native) {
    reportAtNode(at, "Class '%s' is not registered.", name);
    return nullptr;
  }
  if (requiredBase && !native->isKindOf(requiredBase))
    reportAtNode(at, "Class '%s' not derived from '%s'.", name, requiredBase->name);
  // Also reached after a wrong base was reported, so a non-null result does not prove the required
  // base.
  return native;
}

// A null class passes silently, which lets callers hand over the result of a failed lookup.
void checkInstantiable(SyntaxNode* at, const eTypeInfo* nativeClass) {
  if (nativeClass && (nativeClass->flags & eTypeInfo::ABSTRACT))
    reportAtNode(at, "unable to instantiate abstract native class '%s'.", nativeClass->name);
}
