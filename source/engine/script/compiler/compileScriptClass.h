#pragma once
// Script class loading: the class cache by key, the compile driver, the base-class rule, actor prototypes
// and the completion of the class types the compiler knows.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/String.h"

class Actor;
class Script;
struct FeatureList;
struct ScriptType;
class ScriptCompileContext;
struct SyntaxNode;

// Nested compiles beyond this depth report circular extends.
constexpr int MAX_COMPILE_DEPTH = 16;

// Compiles in progress.
extern int32_t compileDepth;
// Lenient mode ("-lps"): no global symbols, gadget, node and property declarations, routines or deadlock check.
extern bool scriptLenientMode;

// The part of a class key that names the class: up to the first '?' after the leading character of an inline
// key, or the first '?' of a file key.
eString cutClassKey(const char* key);
// The class cache's name of a key: normalised in lower case, inline keys kept as they are.
eString classCacheName(const char* key);

// The compiled class of the key, compiled and cached on first use.
eRefPtr<Script> findScriptClass(const eString& key);
// Compiles the key's source into a new Script; a compile that fails leaves no class in the cache.
eRefPtr<Script> compileScriptClass(const eString& key);
// The base Script of a class, or null for the class named exactly "Actor" without an extends clause.
Script* resolveBaseClass(const char* className, SyntaxNode* extends, const eString& currentKey);
// The stored actor of the key, or a clone when it is in use.
eRefPtr<Actor> getActorPrototype(const eString& key);

// Adds the Script to the class cache under the key (the check driver, before its second pass).
void addScriptToClassCache(const eString& key, Script* script);
// Removes a class from the cache; a compile that fails after its class entered it calls this.
void removeScriptFromClassCache(const eString& key, const Script* script);

// The class type of a feature table (named after the Script's key when a Script is given); takes over the
// table when the type has none, and deletes it otherwise.
ScriptType* registerFeatureType(FeatureList* features, Script* script);
void completeScriptType(ScriptType* type);
// Completes the incomplete class types of this compile's generation or later.
void completePendingScriptTypes();
// Deletes every class type and the null type and clears the static pool's node bindings.
void releaseScriptClasses();
// Binds every static pool node to its class type (an Actor entry without a class key to the native Actor), then
// completes the pending types.
void linkStaticPoolNodes();
