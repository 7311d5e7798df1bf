/*
 * Flattens the node trees of the running game into rows for a tree dialog, and runs the dialog
 * that edits the dumper filters. rows() rebuilds two parallel arrays, the records and the shown
 * rows; a row number coming back from the dialog indexes both, so it is valid only for the latest
 * rows() call. The text of a row comes from the scene dumper base, whose options are set before
 * the walk. Both dialogs are guarded by a flag while they are up, and the remembered row is a file
 * static, so it outlives the viewer object.
 */
#include "framework/levelprep/SceneViewer.h"

#include <cctype>
#include <cstdio>

#include "engine/geometry/Geometry.h"
#include "engine/geometry/TriMesh.h"
#include "engine/navi/NaviMesh.h"
#include "engine/render/Light.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Environment.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/XRef.h"
#include "engine/scene/Zone.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/TouchSensor.h"
#include "engine/script/vm/DumpMgr.h"
#include "engine/spline/BezierSplineNode.h"
#include "effects/particles/ParticleEmiter.h"
#include "framework/menu/Menu.h"
#include "ui/UIItemBase.h"
#include "ui/UIManager.h"

namespace {
// Bytes below this value are dropped from row texts. printable() compares them as unsigned, so
// bytes from 128 up are kept.
constexpr char FIRST_PRINTABLE = 16;

// The row selected when a viewer last closed.
int s_rememberedRow = -1;
bool s_viewerOpen = false;
bool s_dumperDialogOpen = false;

std::string printable(const std::string& text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= FIRST_PRINTABLE) out += c;
  return out;
}

// Replaces whatever cannot stand in an identifier by '_' and keeps the length: "3d-box" becomes
// "_d_box", the digit being refused only in first place. Different names can give the same
// identifier.
std::string identifier(const eString& name) {
  std::string id = name.c_str();
  for (size_t i = 0; i < id.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(id[i]);
    if (!std::isalnum(c) || (i == 0 && !std::isalpha(c))) id[i] = '_';
  }
  return id;
}

// The world transform of the nearest transform at or above the node, so a plain mesh reports the
// placement of the transform that carries it. The identity is static because a reference to it is
// returned when there is no transform on the way up.
const eSRP& worldOf(const eNode* node) {
  static const eSRP identity = eSRP::identity();
  for (const eNode* n = node; n; n = n->parent())
    if (n->isKindOf<eTransform>()) return static_cast<const eTransform*>(n)->world();
  return identity;
}

void setEnabledBelow(eNode* node, bool on) {
  forEachNode(node, [on](eNode* n) { on ? n->setFlags(eNode::ENABLED) : n->clearFlags(eNode::ENABLED); });
}
}  // namespace

eSceneViewer::eSceneViewer(const std::vector<eNode*>& roots) {
  for (eNode* root : roots)
    if (root) m_roots.push_back(root);
}

// The order of the list matters, because isKindOf also accepts base classes: Actor and eScene are
// pivots too and have to stand before ePivot to get 1 and 3 instead of 2. A node that matches
// nothing gets 0.
int eSceneViewer::iconOf(const eNode* node) {
  const struct {
    const eTypeInfo* type;
    int icon;
  } icons[] = {{Actor::staticTypeInfo(), 1},           {eScene::staticTypeInfo(), 3},
               {eDrawProxy::staticTypeInfo(), 20},     {ePivot::staticTypeInfo(), 2},
               {eEnvironment::staticTypeInfo(), 5},    {eTouchSensor::staticTypeInfo(), 11},
               {eProxy::staticTypeInfo(), 12},         {eObserver::staticTypeInfo(), 7},
               {eTransform::staticTypeInfo(), 6},      {eMultiTransform::staticTypeInfo(), 14},
               {eParticleEmiter::staticTypeInfo(), 10}, {eOrtho2D::staticTypeInfo(), 21},
               {eGroup::staticTypeInfo(), 4},          {eTriMesh::staticTypeInfo(), 8},
               {eGeometry::staticTypeInfo(), 9},       {eXRefProxy::staticTypeInfo(), 13},
               {eDirectionalLight::staticTypeInfo(), 15}, {eLight::staticTypeInfo(), 16},
               {eZone::staticTypeInfo(), 17},          {eBezierSplineNode::staticTypeInfo(), 18},
               {eNaviMesh::staticTypeInfo(), 19}};
  for (const auto& i : icons)
    if (node->isKindOf(i.type)) return i.icon;
  return 0;
}

std::string eSceneViewer::declaration(const eNode* node, bool withPath) {
  std::string path;
  if (withPath) {
    for (const eNode* n = node; n && !n->isKindOf<eScene>(); n = n->parent())
      path = "/" + std::string(n->name().c_str()) + path;
  } else {
    std::string name = node->name().c_str();
    for (char& c : name)
      if (c == '/') c = '?';
    path = "/*/" + name;
  }
  return std::string("node ") + node->getTypeInfo()->name + " " + identifier(node->name()) + " (\"" + path + "\")";
}

// Adds the node and then its children, depth first. A node refused by the options returns before
// the recursion, so its whole subtree is left out with it.
void eSceneViewer::add(eNode* node, int depth, bool parentEnabled, const portViewerOptions& options) {
  if (!options.passHidden && isNodeHidden(node)) return;
  const bool enabled = node->hasFlags(eNode::ENABLED);
  if (!enabled && !options.passDisabled) return;
  if (!options.passProxies && (node->isKindOf<eProxy>() || node->isKindOf<eXRefProxy>())) return;
  // The effective state: a node with its own flag set still counts as disabled below a disabled
  // parent.
  const bool recordEnabled = parentEnabled && enabled;
  // The record and the row of a node are both pushed before its children are visited, which keeps
  // the two arrays on the same index.
  m_records.push_back(Record{node, recordEnabled, depth});
  portTreeRow row;
  row.text = printable(node->getTypeInfo()->name + nodeLine(node));
  row.depth = depth;
  row.icon = iconOf(node);
  row.enabled = recordEnabled;
  m_rows.push_back(row);
  if (!node->isKindOf<eGroup>()) return;
  auto* group = static_cast<eGroup*>(node);
  for (int i = 0; i < group->childCount(); ++i) add(group->child(i), depth + 1, recordEnabled, options);
}

std::vector<portTreeRow> eSceneViewer::rows(const portViewerOptions& options) {
  eDumpOptions dump;
  dump.passDisabled = options.passDisabled;
  dump.skipHidden = !options.passHidden;
  dump.lightingConnections = options.lightingConnections;
  dump.dumpTransformations = options.transformationInfo;
  dump.dumpActions = options.passActions;
  dump.alBoxInfo = options.alBoxInfo;
  dump.skipProxies = !options.passProxies;
  setOptions(dump);
  m_records.clear();
  m_rows.clear();
  for (eNode* root : m_roots) add(root, 0, true, options);
  return m_rows;
}

// A row outside the current records, such as -1 for no selection, gives null, and the callers here
// then do nothing or return empty fields.
eNode* eSceneViewer::nodeAt(int row) const {
  return row >= 0 && row < int(m_records.size()) ? m_records[size_t(row)].node : nullptr;
}

portNodeFields eSceneViewer::fields(int row) {
  portNodeFields f;
  eNode* node = nodeAt(row);
  if (!node) return f;
  f.name = node->name().c_str();
  f.type = node->getTypeInfo()->name;
  f.line = m_rows[size_t(row)].text;
  const eSRP& world = worldOf(node);
  f.scale = eString::format("%0.8f", double(world.scale)).c_str();
  f.rotation = eString::format("(%0.5f,%0.5f,%0.5f)", double(world.rot.x), double(world.rot.y), double(world.rot.z)).c_str();
  f.position = eString::format("(%0.5f,%0.5f,%0.5f)", double(world.pos.x), double(world.pos.y), double(world.pos.z)).c_str();
  const eAxisAngle16 aa = axisAngleFromQuat(world.rot);
  f.axis = eString::format("(%0.5f,%0.5f,%0.5f)", double(aa.axis.x), double(aa.axis.y), double(aa.axis.z)).c_str();
  // The angle is in units of 65536 to the full turn: 16384 * 360 / 65536 is shown as 90.00. The
  // two escaped bytes are the degree sign in UTF-8.
  f.angle = eString::format("%0.2f\xc2\xb0", double(float(aa.angle) * 360.0f / 65536.0f)).c_str();
  f.enabled = node->hasFlags(eNode::ENABLED);
  const int depth = m_records[size_t(row)].depth;
  f.enabledUsable = true;
  // Rows are in depth-first order, so the nearest earlier row one level up is the parent. With
  // depths 0, 1, 2, 2 the last row passes over its sibling and finds row 1. The switch is usable
  // only when that parent is effectively enabled; a root keeps true.
  for (int r = row - 1; r >= 0 && depth > 0; --r)
    if (m_records[size_t(r)].depth == depth - 1) {
      f.enabledUsable = m_records[size_t(r)].enabled;
      break;
    }
  return f;
}

// Changes the flags of the nodes only. The records and rows keep the state they were built with
// until rows() runs again.
void eSceneViewer::setEnabled(int row, bool on) {
  if (eNode* node = nodeAt(row)) setEnabledBelow(node, on);
}

// Joins the declarations in the order given, with a line break between them and none at the end;
// rows without a node are passed over.
std::string eSceneViewer::copyText(const std::vector<int>& rows, bool withPath) {
  std::string text;
  for (int row : rows) {
    eNode* node = nodeAt(row);
    if (!node) continue;
    if (!text.empty()) text += "\r\n";
    text += declaration(node, withPath);
  }
  return text;
}

std::vector<std::string> eSceneViewer::addSearch(const std::string& text) {
  m_search.add(eString(text.c_str()));
  m_search.save();
  std::vector<std::string> entries;
  for (int i = 0; i < m_search.count(); ++i) entries.push_back(m_search.entry(i).c_str());
  return entries;
}

std::vector<std::string> eSceneViewer::searchHistory() {
  m_search.load();
  std::vector<std::string> entries;
  for (int i = 0; i < m_search.count(); ++i) entries.push_back(m_search.entry(i).c_str());
  return entries;
}

int eSceneViewer::rememberedRow() { return s_rememberedRow; }

void eSceneViewer::remember(int row) { s_rememberedRow = row; }

void eSceneViewer::debugDump() {
  printf("***** run-time dump\n");
  for (size_t i = 0; i < m_records.size(); ++i)
    printf("%s, image=%i\n", m_records[i].node->name().c_str(), m_rows[i].icon);
}

// The dumper's skip flags are turned round into the viewer's pass flags. Lighting connections and
// actions do not follow the debug keys: they start as on and off.
portViewerOptions viewerOptionsFromDebugKeys() {
  const eDumpOptions d = eDumpOptions::fromDebugKeys();
  portViewerOptions o;
  o.passDisabled = d.passDisabled;
  o.passHidden = !d.skipHidden;
  o.lightingConnections = true;
  o.transformationInfo = d.dumpTransformations;
  o.passActions = false;
  o.alBoxInfo = d.alBoxInfo;
  o.passProxies = !d.skipProxies;
  return o;
}

std::vector<eNode*> sceneViewerRoots() {
  return {eScene::current(), theUIManager().ownOrtho(), eMenu::current()};
}

void showSceneViewer() {
  if (s_viewerOpen) return;
  s_viewerOpen = true;
  // The viewer lives on this stack frame, so portSceneViewer() has to return only when the dialog
  // is finished with it.
  eSceneViewer viewer(sceneViewerRoots());
  portSceneViewer(viewer, viewerOptionsFromDebugKeys());
  s_viewerOpen = false;
}

void showDumperDialog() {
  if (s_dumperDialogOpen) return;
  s_dumperDialogOpen = true;
  eDumperHistories& h = theDumperHistories();
  h.loadAll();
  portCombo combos[PORT_DUMPER_COMBOS];
  // Combo i shows history i, so PORT_DUMPER_COMBOS must not exceed the number of histories.
  for (int i = 0; i < PORT_DUMPER_COMBOS; ++i) h.histories[i].fillCombo(combos[i]);
  printf("comboLostFocus \n");
  fflush(stdout);
  // Taken after loading and before the dialog runs, because the callbacks below change the shared
  // histories at once, while the dialog is still open.
  const eDumperHistories backup = h;
  portDumperDialogEvents events;
  events.focused = [](int) {
    printf("comboGetFocus \n");
    fflush(stdout);
  };
  events.selected = [&h](int combo, int index) { h.histories[combo].setLastSelected(index); };
  events.cleared = [&h](portCombo shown[PORT_DUMPER_COMBOS]) {
    for (int i = 0; i < PORT_DUMPER_COMBOS; ++i) {
      h.histories[i].clear();
      h.histories[i].fillCombo(shown[i]);
    }
  };
  if (portDumperDialog(combos, events)) {
    // Adding a text also selects it, and applyDumperHistories() reads the selection, so the texts
    // go in before the filters are applied and the scripts are dumped with them.
    for (int i = 0; i < PORT_DUMPER_COMBOS; ++i) {
      h.histories[i].add(eString(combos[i].text.c_str()));
      h.histories[i].save();
    }
    applyDumperHistories();
    dumpSceneScripts();
  } else {
    // Cancelling undoes the selections and clearings made through the callbacks.
    h = backup;
  }
  s_dumperDialogOpen = false;
}
