/*
 * Turns textual node paths into scene nodes. resolve() stores the request in members and picks the
 * root or the actor as start; step() and resolveFrom() then call each other down the path.
 * Failures are reported from the same members, and failMode decides between a fatal stop, a
 * printed warning and silence. findAll() runs this search with m_collection set, so that it
 * gathers matches instead of stopping at the first, while findActorOfClass() wraps a single search
 * and adds a check of the script class.
 */
#include "engine/script/runtime/NodeDesc.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneDumpHook.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/ScriptOptions.h"
#include "engine/script/vm/Script.h"

E_IMPLEMENT_TABLE_CLASS(NodeDesc, NodeDesc, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(NodeRefLinker, NodeRefLinker, &NodeRefLinker::classHandler)

namespace {
// '*' matches any run of characters (also none), '?' any one; case-sensitive.
bool wildcardMatch(const char* name, const char* pattern, size_t patternLength) {
  const char* p = pattern;
  const char* pEnd = pattern + patternLength;
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (p < pEnd && (*p == '?' || *p == *name)) {
      ++p;
      ++name;
    } else if (p < pEnd && *p == '*') {
      // The star first matches nothing, and its place is remembered. On a later mismatch it takes
      // one more character and matching resumes: for "abcb" against "a*b" the first b leaves "cb"
      // over, so the star grows to "bc" and the last b fits.
      star = p++;
      resume = name;
    } else if (star) {
      p = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (p < pEnd && *p == '*') ++p;
  return p == pEnd;
}

// A null type accepts every node, but a null node never passes.
bool hasType(const eNode* node, const eTypeInfo* type) { return node && (!type || node->isKindOf(type)); }

eString className(const eNode* node) {
  if (node && node->isKindOf<Actor>()) {
    const Actor* a = static_cast<const Actor*>(node);
    return a->script() ? a->script()->name() : a->className;
  }
  return node ? eString(node->getTypeInfo()->name) : eString();
}

const char* NO_PARENT = "No parent node for '..' command.";
}  // namespace

eObject* NodeDesc::clone(Cloner&) { eFatal("< NOT implemented!!! >"); }

eNode* NodeDesc::resolve(eNode* scene, eNode* actor, const eString& path) const {
  return findActorOfClass(scene, actor, m_name, path, m_type, m_script);
}

int NodeRefLinker::classHandler(eObject* object, eMsg* msg) {
  if (const char* option = optionText(object, msg)) {
    // An option's index is the failMode it sets, so the order here must follow the mode values.
    static const char* const OPTIONS[] = {"-bonrl", "-lnrl", "-snrl"};
    for (int mode = FAIL_FATAL; mode <= FAIL_SILENT; ++mode) {
      if (strcmp(option, OPTIONS[mode]) == 0) {
        failMode = mode;
        return 1;
      }
    }
    return -1;
  }
  return defaultClassHandler(object, msg);
}

eNode* NodeRefLinker::resolve(eNode* root, eNode* actor, const eString& declaredName, const eString& path,
                              const eTypeInfo* type) {
  m_root = root;
  m_actor = actor;
  m_path = path;
  m_declaredName = declaredName;
  m_type = type;
  // The path pointers handed down the search point into m_path, so it must not change until the
  // search is over.
  const char* p = m_path.c_str();
  if (p[0] == '/') {
    if (p[1] == 0) {
      if (hasType(root, type)) return root;
      reportFailure("Node not found.", nullptr);
      return nullptr;
    }
    return step(root, p + 1);
  }
  return step(actor, p);
}

void NodeRefLinker::findAll(eArray<eNode*>* collection, eNode* root, eNode* actor, const eString& declaredName,
                            const eString& path, const eTypeInfo* type) {
  if (path.length() == 0) return;
  m_collection = collection;
  int before = collection->count();
  resolve(root, actor, declaredName, path, type);
  // Left set, it would make the next plain resolve() append to this caller's array and answer
  // null.
  m_collection = nullptr;
  if (collection->count() == before) reportFailure("Node not found.", nullptr);
}

// While collecting, a hit is stored and null is answered, so the loops in resolveFrom() that
// return on the first hit go on to the remaining children.
eNode* NodeRefLinker::step(eNode* node, const char* path) {
  eNode* r = resolveFrom(node, path);
  if (!m_collection) return r;
  if (r) m_collection->append(r);
  return nullptr;
}

eNode* NodeRefLinker::parentOf(eNode* cur, const char* path) {
  eNode* parent = cur ? cur->parent() : nullptr;
  if (!parent) {
    reportFailure(NO_PARENT, path);
    return nullptr;
  }
  if (!hasType(parent, m_type)) {
    // m_type cannot be null here, since hasType() rejects an existing node only when a type is
    // given.
    eString reason = eString("node is not a ") + m_type->name + ", found " + parent->getTypeInfo()->name;
    reportFailure(reason.c_str(), path);
    return nullptr;
  }
  return parent;
}

eNode* NodeRefLinker::resolveFrom(eNode* cur, const char* path) {
  if (!cur) return nullptr;
  if (strcmp(path, ".") == 0) return cur;
  for (;;) {
    // A final ".." is tested before the prefix is stripped, because its parent is the result and
    // must have the wanted type. Parents passed on the way are not tested: "../../gun" climbs
    // twice and then looks for "gun" among the children.
    if (strcmp(path, "..") == 0 || strcmp(path, "../") == 0) return parentOf(cur, path);
    if (strcmp(path, "..*") == 0) {
      for (eNode* n = cur->parent(); n; n = n->parent())
        if (hasType(n, m_type)) return n;
      reportFailure(NO_PARENT, path);
      return nullptr;
    }
    if (strncmp(path, "../", 3) != 0) break;
    path += 3;
    cur = cur->parent();
    if (!cur) {
      reportFailure(NO_PARENT, path);
      return nullptr;
    }
    if (strcmp(path, ".") == 0) return cur;
  }
  if (path[0] == '/') {
    reportSyntax("noderef syntax error: syntax confused with \"/\"", path);
    return nullptr;
  }
  if (strncmp(path, "*/*/", 4) == 0) {
    reportSyntax("noderef syntax error: confused with '*/*/'", path);
    return nullptr;
  }
  if (strncmp(path, "*/", 2) == 0) {
    if (eNode* r = step(cur, path + 2)) return r;
    if (!cur->isKindOf<eGroup>()) return nullptr;
    eGroup* g = static_cast<eGroup*>(cur);
    for (int i = 0; i < g->childCount(); ++i)
      if (eNode* r = step(g->child(i), path)) return r;
    return nullptr;
  }
  const char* slash = strchr(path, '/');
  size_t headLength = slash ? size_t(slash - path) : strlen(path);
  // Only the last segment has to be of the wanted type; in "arm/hand" the node "arm" must be a
  // group, as the search goes on inside it.
  const eTypeInfo* segmentType = slash ? eGroup::staticTypeInfo() : m_type;
  if (!cur->isKindOf<eGroup>()) return nullptr;
  eGroup* g = static_cast<eGroup*>(cur);
  for (int i = 0; i < g->childCount(); ++i) {
    eNode* child = g->child(i);
    if (hasType(child, segmentType) && wildcardMatch(child->name().c_str(), path, headLength)) {
      if (!slash) {
        if (!m_collection) return child;
        m_collection->append(child);
        continue;
      }
      // When the rest fails below this child, the loop goes on, so a later sibling that also
      // matches the segment gets its turn.
      if (eNode* r = step(child, slash + 1)) return r;
    } else if (child->name().c_str()[0] == '#' && child->isKindOf<eGroup>()) {
      // Groups whose name starts with '#' are transparent: the unchanged path is tried inside
      // them, so "gun" is found in a child "#parts" without naming that group.
      if (eNode* r = step(child, path)) return r;
    }
  }
  return nullptr;
}

// A malformed path is fatal even when the options ask for a warning or silence.
void NodeRefLinker::reportSyntax(const char* reason, const char* context) {
  int mode = failMode;
  failMode = FAIL_FATAL;
  reportFailure(reason, context);
  failMode = mode;
}

void NodeRefLinker::reportFailure(const char* reason, const char* context) {
  if (failMode == FAIL_SILENT) return;
  const char* typeName = m_type ? m_type->name : "";
  eString text = eString::format("Failed to link: %s %s(\"%s\").\n\nreason: %s\n\nactor:  %s\nscript: %s", typeName,
                                 m_declaredName.c_str(), m_path.c_str(), reason ? reason : "node not found",
                                 m_actor ? m_actor->getFullName().c_str() : "",
                                 m_actor && m_actor->isKindOf<Actor>() ? static_cast<Actor*>(m_actor)->className.c_str()
                                                                       : "");
  if (context) text += eString::format("\nlinker context: <%s>.", context);
  if (text.length() > MAX_REPORT_CHARS) text = text.left(MAX_REPORT_CHARS);
  if (failMode == FAIL_FATAL) {
    // A level that is still loading is not the current scene yet: its root is the one searched.
    eNode* scene = eScene::current() ? eScene::current() : m_root;
    if (dumpSceneHook && scene) {
      std::ostringstream dump;
      dumpSceneHook(scene, dump);
      printf("%s", dump.str().c_str());
    }
    eFatal("%s", text.c_str());
  }
  printf(" ------------------------------------------------\nWARNING: %s\n ------------------------------------------------\n",
         text.c_str());
}

eNode* findActorOfClass(eNode* root, eNode* actor, const eString& declaredName, const eString& path,
                        const eTypeInfo* type, const Script* expectedClass) {
  // An empty path means no link, which gives null without a report.
  if (path.length() == 0) return nullptr;
  NodeRefLinker linker;
  eNode* r = linker.resolve(root, actor, declaredName, path, type);
  if (!r) {
    linker.report("Node not found.");
    return nullptr;
  }
  bool matches = r->isKindOf<Actor>() && static_cast<Actor*>(r)->hasScriptClass(expectedClass);
  if (expectedClass && !matches) {
    eString reason = "Bad actor script:\n - expected: \"" + expectedClass->name() + "\"\n - found: \"" +
                     className(r) + "\"\n";
    linker.report(reason.c_str());
  }
  return r;
}
