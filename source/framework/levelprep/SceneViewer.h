#pragma once
// The Scene Viewer: the node trees of the scene, the UI manager and the menu as rows with the scene dumper's
// node lines, node properties, a text search with its history and node declarations for the clipboard; and the
// dialog that edits the dumpers' filter histories.
#include <string>
#include <vector>

#include "core/lang/Array.h"
#include "engine/levelcompile/SceneDumper.h"
#include "framework/levelprep/DumperHistory.h"
#include "port/dialogs/DeveloperDialogs.h"

class eNode;

class eSceneViewer : public eSceneDumperBase, public portSceneViewerModel {
 public:
  // The roots the tree shows, in order; null roots are left out.
  explicit eSceneViewer(const std::vector<eNode*>& roots);

  std::vector<portTreeRow> rows(const portViewerOptions& options) override;
  portNodeFields fields(int row) override;
  void setEnabled(int row, bool on) override;
  std::string copyText(const std::vector<int>& rows, bool withPath) override;
  std::vector<std::string> addSearch(const std::string& text) override;
  std::vector<std::string> searchHistory() override;
  int rememberedRow() override;
  void remember(int row) override;
  void debugDump() override;

  // The icon of a node: the first class of the viewer's list that it belongs to.
  static int iconOf(const eNode* node);
  // "node <class> <identifier> (\"/a/b\")", or with the path "/*/" and the name's '/' as '?'.
  static std::string declaration(const eNode* node, bool withPath);
  eNode* nodeAt(int row) const;

 private:
  struct Record {
    eNode* node;  // not counted: the trees hold their nodes while the viewer is open
    bool enabled;
    int depth;
  };
  void add(eNode* node, int depth, bool parentEnabled, const portViewerOptions& options);

  std::vector<eNode*> m_roots;
  std::vector<Record> m_records;
  std::vector<portTreeRow> m_rows;
  eDumperHistory m_search{"treeViewSearchHistory"};
};

// The dump options the viewer starts with: those of the debug keys.
portViewerOptions viewerOptionsFromDebugKeys();
// The current scene, the UI manager's tree and the menu's tree.
std::vector<eNode*> sceneViewerRoots();
// The two developer dialogs; a dialog that is already open is not opened again.
void showSceneViewer();
void showDumperDialog();
