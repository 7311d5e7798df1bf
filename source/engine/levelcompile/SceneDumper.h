#pragma once
// The scene dumper: a text picture of a scene graph (header, counts by flags, the node tree with one line of
// attributes per node, the events of zones and sensors, the lights of environments, a summary of the classes),
// and the node line it shares with the scene viewer.
#include <ctime>
#include <ostream>
#include <string>

#include "core/lang/Array.h"

class eLight;
class eNode;
class eActionTable;
class eTypeInfo;

// The switches of a dump, read from the debug keys when the dump starts.
struct eDumpOptions {
  bool passDisabled = false;         // key 'v': dump the children of disabled groups
  bool skipHidden = false;           // key 'A': leave hidden nodes out with their subtrees
  bool lightingConnections = true;
  bool dumpActions = true;
  bool dumpTransformations = false;  // key 'g'
  bool alBoxInfo = false;            // key 'J'
  bool skipProxies = false;          // the "Proxies" display category is off

  static eDumpOptions fromDebugKeys();
};

// The indentation and line hooks of a text dumper, and what every dumper writes about a node.
class eSceneDumperBase {
 public:
  virtual ~eSceneDumperBase() = default;
  virtual void indent(int) {}
  virtual void beginLine() {}
  virtual void endLine() {}

  // The attributes that follow the class name on a node's line, without the line end.
  std::string nodeLine(eNode* node) const;
  // One line per environment below the root, in walk order, whose light list holds the light.
  void dumpEnvsByLight(std::ostream& os, eNode* root, eLight* light);

  const eDumpOptions& options() const { return m_options; }
  void setOptions(const eDumpOptions& options) { m_options = options; }

 protected:
  eDumpOptions m_options;
};

class eSceneDumper : public eSceneDumperBase {
 public:
  static constexpr int SEPARATOR_HYPHENS = 77;
  static constexpr int INDENT_STEP = 4;
  static constexpr int DETAIL_INDENT = 8;

  // created: the time the header gives.
  eSceneDumper(std::ostream& os, time_t created);

  void indent(int change) override { m_indent += change; }
  void beginLine() override { writeIndent(); }
  void endLine() override;

  // The whole dump of a scene root; any other node gives the tree alone.
  void dumpScene(eNode* root);
  void dumpNode(eNode* node);
  // "label: accepted, rejected, total." over the nodes whose flags hold every bit of the mask.
  void countNodes(eNode* root, uint32_t mask, const char* label);

 private:
  struct Kind {
    const eTypeInfo* type;
    int count;
  };

  void write(const std::string& text);
  void line(const std::string& text);
  void writeIndent();
  void separator();
  void header(eNode* root);
  void statistics(eNode* root);
  void summary();
  void eventList(const char* name, const eActionTable& table);
  void environmentLights(eNode* node);
  void countKind(const eTypeInfo* type);

  std::ostream& m_os;
  time_t m_created;
  int m_indent = 0;
  bool m_atLineStart = true;
  eNode* m_root = nullptr;
  eArray<Kind> m_kinds;
};

// A dump of the subtree to the stream with the options of the debug keys.
void dumpSceneToStream(eNode* root, std::ostream& os, time_t created = time(nullptr));
