#pragma once
// Node references: NodeDesc is a class's compiled node declaration; NodeRefLinker resolves reference paths
// against the scene and reports failures in the mode chosen by option.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"

class eNode;
class Script;

class NodeDesc : public eRefCounter {
  E_DECLARE_CLASS(NodeDesc)
 public:
  NodeDesc() = default;
  NodeDesc(const eString& name, const eTypeInfo* type, int slot, Script* script, bool inStateScope)
      : m_name(name), m_type(type), m_slot(slot), m_script(script), m_inStateScope(inStateScope ? 1 : 0) {}

  // Cloning is not supported: fatal.
  eObject* clone(Cloner& cloner) override;

  // The node the path names from the actor in the scene, checked against the class's type and script class.
  eNode* resolve(eNode* scene, eNode* actor, const eString& path) const;

  const eString& name() const { return m_name; }
  const eTypeInfo* type() const { return m_type; }
  int slot() const { return m_slot; }
  Script* script() const { return m_script; }
  bool inStateScope() const { return m_inStateScope != 0; }

 private:
  eString m_name;
  const eTypeInfo* m_type = nullptr;
  int32_t m_slot = 0;
  Script* m_script = nullptr;  // not counted: the declaring class
  int32_t m_inStateScope = 0;
};

class NodeRefLinker : public eObject {
  E_DECLARE_CLASS(NodeRefLinker)
 public:
  enum FailMode : int { FAIL_FATAL = 0, FAIL_WARN = 1, FAIL_SILENT = 2 };
  // Reports are cut to this many characters.
  static constexpr int MAX_REPORT_CHARS = 2048;

  eNode* resolve(eNode* root, eNode* actor, const eString& declaredName, const eString& path, const eTypeInfo* type);
  // Collect mode: every match is appended to the collection.
  void findAll(eArray<eNode*>* collection, eNode* root, eNode* actor, const eString& declaredName,
               const eString& path, const eTypeInfo* type);

  // Reports a failure of the last lookup in the current mode.
  void report(const char* reason) { reportFailure(reason, nullptr); }

  static int classHandler(eObject* object, eMsg* msg);
  // "-bonrl" fatal (the default), "-lnrl" warn, "-snrl" silent.
  static inline int failMode = FAIL_FATAL;

 private:
  eNode* step(eNode* node, const char* path);
  eNode* resolveFrom(eNode* cur, const char* path);
  eNode* parentOf(eNode* cur, const char* path);
  void reportFailure(const char* reason, const char* context);
  void reportSyntax(const char* reason, const char* context);

  eNode* m_root = nullptr;
  eNode* m_actor = nullptr;
  eString m_path;
  eString m_declaredName;
  const eTypeInfo* m_type = nullptr;
  eArray<eNode*>* m_collection = nullptr;
};

// The actor the path names, checked against the expected class when one is given; null for an empty path.
eNode* findActorOfClass(eNode* root, eNode* actor, const eString& declaredName, const eString& path,
                        const eTypeInfo* type, const Script* expectedClass);
