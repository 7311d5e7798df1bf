/*
 * Writes a node tree as indented text, one line per node, with braces around groups of several
 * children. dumpScene() reads the options from the debug keys first, since they steer all that
 * follows; for a scene it puts a header and flag statistics before the tree and a table of node
 * kinds after it. dumpNode() recurses, counts kinds for that table as it goes and gets each node's
 * text from nodeLine(). Output passes through write() and endLine(), which share the indent and
 * line-start state. A static object at the end installs the dump as a hook.
 */
#include "engine/levelcompile/SceneDumper.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "core/lang/TypeInfo.h"
#include "engine/geometry/Forest.h"
#include "engine/geometry/Geometry.h"
#include "engine/geometry/TriMesh.h"
#include "engine/input/FrameState.h"
#include "engine/model/Morph.h"
#include "engine/model/Skin.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Light.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Environment.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneDumpHook.h"
#include "engine/scene/XRef.h"
#include "engine/scene/Zone.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/TouchSensor.h"
#include "engine/script/vm/Script.h"

namespace {
constexpr int KEY_PASS_DISABLED = 'v';
constexpr int KEY_SKIP_HIDDEN = 'A';
constexpr int KEY_TRANSFORMATIONS = 'g';
constexpr int KEY_ALBOX_INFO = 'J';
constexpr int KEY_BOX_BOUNDS = 34;
constexpr int KEY_BOUND_SPHERES = ':';
constexpr uint32_t RENDER_FEATURE_PROXIES = eProxy::RENDER_FEATURE_PROXIES;
constexpr float INFINITE_SPHERE_RADIUS = 100000;
constexpr uint32_t MANUAL_DRAW_PASS = eGeometry::MATERIAL_LOCKED;
constexpr uint32_t NO_MATERIAL_CHANGE = eTriMesh::KEEP_COLOUR;
constexpr uint32_t VERTEX_ALPHA = eTriMesh::NO_LIGHTING;
constexpr int EVENT_COLUMN = 20;
constexpr int KIND_COLUMN = 20;
constexpr int LABEL_COLUMN = 7;
constexpr int COUNT_COLUMN = 4;
constexpr int TIME_TEXT_LENGTH = 32;

// A mask may combine the flags of other rows: "pass1" is 0x10000009, the masks of "D1"
// (0x10000000), "E" (8) and "V" (1) together, and "update" is 0x408, those of "U" and "E".
struct StatisticsRow {
  const char* label;
  uint32_t mask;
  bool gapAfter;
};
constexpr StatisticsRow STATISTICS[] = {
    {"total", 0, true},           {"update", 0x408, false},     {"pass1", 0x10000009, false},
    {"pass2", 0x20000009, true},  {"pass3", 0x40000009, false}, {"D1", 0x10000000, false},
    {"D2", 0x20000000, false},    {"D3", 0x40000000, false},    {"DA", 0x800000, false},
    {"U", 0x400, false},          {"V", 1, false},              {"E", 8, true},
};

// Indexed by the sensor's table number, so the order must follow that of the tables in
// eTouchSensor.
const char* const SENSOR_TABLES[eTouchSensor::TABLE_COUNT] = {"touch", "untouch", "corbo_stepped_onto",
                                                               "corbo_stepped_out"};

// Returns the stream so that callers can go on writing after the closing bracket.
std::ostream& point(std::ostream& os, float x, float y, float z) {
  return os << "(" << x << ", " << y << ", " << z << ")";
}
std::ostream& point(std::ostream& os, const ePoint3& p) { return point(os, p.x, p.y, p.z); }
std::ostream& point(std::ostream& os, const float* c) { return point(os, c[0], c[1], c[2]); }

bool isZero(const float* c) { return c[0] == 0 && c[1] == 0 && c[2] == 0; }
bool sameColour(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Colours that agree share one entry: black ambient with white diffuse and specular gives ",
// dfs/spc = (1, 1, 1)". Black ones are left out, and a light with nothing but black is a "<null
// light>".
void lightColours(std::ostream& os, const eLight* light) {
  const float* colours[3] = {light->ambient, light->diffuse, light->specular};
  const char* const names[3] = {"amb", "dfs", "spc"};
  if (isZero(colours[0]) && isZero(colours[1]) && isZero(colours[2])) {
    os << " <null light>";
    return;
  }
  float most[3];
  // The largest value per channel equals every colour that is not black just when these agree. Red
  // (1, 0, 0) and green (0, 1, 0) give (1, 1, 0), which matches neither, so they are listed one by
  // one.
  for (int c = 0; c < 3; ++c) most[c] = std::max({colours[0][c], colours[1][c], colours[2][c]});
  bool allMost = true;
  for (const float* colour : colours)
    if (!isZero(colour) && !sameColour(colour, most)) allMost = false;
  if (allMost) {
    os << ", ";
    const char* joint = "";
    for (int i = 0; i < 3; ++i)
      if (!isZero(colours[i])) os << joint << names[i], joint = "/";
    os << " = ";
    point(os, most);
    return;
  }
  for (int i = 0; i < 3; ++i) {
    if (isZero(colours[i])) continue;
    os << ", " << names[i] << " = ";
    point(os, colours[i]);
  }
}

bool isDrawnInPass1Or2(const eNode* node) { return (node->flags() & (eNode::DRAW_PASS_D1 | eNode::DRAW_PASS_D2)) != 0; }

// Says nothing for the usual case, D1 alone. D1 with D2 gives ", D12", D1 with D3 gives ", D1H",
// and no pass at all gives ", D0".
void drawPasses(std::ostream& os, const eNode* node) {
  const uint32_t passes = node->flags() & eNode::DRAW_PASS_BITS;
  if (passes != eNode::DRAW_PASS_D1) {
    os << ", D";
    if (passes & eNode::DRAW_PASS_D1) os << "1";
    if (passes & eNode::DRAW_PASS_D2) os << "2";
    if (passes & eNode::DRAW_PASS_D3) os << "H";
    if (!passes) os << "0";
  }
  // DA is expected together with D1 or D2 and not without them, so the text marks a departure from
  // that in either direction.
  const bool da = node->hasFlags(eNode::DRAW_PASS_DA);
  if (isDrawnInPass1Or2(node) && !da) os << ", !DA";
  if (!isDrawnInPass1Or2(node) && da) os << ", DA";
}

// A zero scale and a controller are reported whatever the options say; scale, rotation and
// translation need the option and are left out where they are the identity.
void transformItems(std::ostream& os, const eTransform* t, bool dumpTransformations) {
  const eSRP& srp = t->local();
  if (srp.scale == 0) os << ", degenerated";
  if (eSRPCtrl* ctrl = t->getCtrl()) os << (ctrl->isAnimated() ? ", xformAnimated" : ", xformCtrl");
  if (!dumpTransformations) return;
  if (srp.scale != 1) os << ", scl = " << srp.scale;
  const eQuat& q = srp.rot;
  if (q.x != 0 || q.y != 0 || q.z != 0 || q.w != 1) {
    const eAxisAngle16 aa = axisAngleFromQuat(q);
    // The angle is in 65536ths of a turn: 16384 prints as 90 degrees.
    os << ", rot = (";
    point(os, aa.axis) << ", " << float(aa.angle) * 360.0f / 65536.0f << ")";
  }
  if (srp.pos.x != 0 || srp.pos.y != 0 || srp.pos.z != 0) {
    os << ", trn = ";
    point(os, srp.pos);
  }
}

// The number in brackets is the bone count for a skin and the target count for a morpher. For a
// skin, the modifier chained directly under it is named as well, but nothing deeper.
void modifierItems(std::ostream& os, const eModifier* modifier) {
  os << ", mod:" << modifier->getTypeInfo()->name;
  auto morpher = [&os](const eModifier* m) { os << "(" << static_cast<const eMorpherMod*>(m)->targets().count() << ")"; };
  if (modifier->isKindOf<ePhyTriMesh>()) {
    const auto* skin = static_cast<const ePhyTriMesh*>(modifier);
    os << "(" << skin->bones().count() << ")";
    if (const eModifier* under = skin->chained()) {
      os << " over " << under->getTypeInfo()->name;
      if (under->isKindOf<eMorpherMod>()) morpher(under);
    }
  } else if (modifier->isKindOf<eMorpherMod>()) {
    morpher(modifier);
  }
}

void meshItems(std::ostream& os, const eTriMesh* mesh) {
  if (const eModifier* modifier = mesh->modifier()) modifierItems(os, modifier);
  const eGeoSet* set = mesh->geoSet();
  os << ", " << (set ? set->vertexCount() : 0) << " vert(s), " << (set ? set->getNumTriangles() : 0) << " tri(s)";
  if (set && set->hasStrips()) os << ", " << set->stripCount() << " strip(s)";
  if (!mesh->material()) os << ", no mtl";
  if (mesh->hasFlags(NO_MATERIAL_CHANGE)) os << ", noMX";
  if (mesh->hasFlags(VERTEX_ALPHA)) os << ", vertexAlpha";
}

// The target's path is as short as its place allows: the bare name for a sibling of the light,
// "../name" for a sibling of the light's parent, and the full name otherwise. Without a target the
// direction itself is printed.
void directionalLightItems(std::ostream& os, const eDirectionalLight* light) {
  const eTransform* target = light->target();
  if (!target) {
    os << ", dir: ";
    point(os, light->direction);
    return;
  }
  os << ", target: \"";
  const eGroup* parent = light->parent();
  if (target->parent() == parent)
    os << target->name().c_str();
  else if (parent && target->parent() == parent->parent())
    os << "../" << target->name().c_str();
  else
    os << target->getFullName().c_str();
  os << "\"";
}

// One track is the normal case and goes unmentioned; zero reads "no tracks".
void pivotItems(std::ostream& os, const ePivot* pivot) {
  const int tracks = pivot->anim().trackCount();
  if (tracks != 1) {
    os << ", ";
    if (tracks)
      os << tracks;
    else
      os << "no";
    os << " tracks";
  }
  if (!pivot->hasSRPInheritance()) os << ", !srpInheritance";
  if (pivot->pivotCtrl()) os << ", outerXformCtrl";
  if (!pivot->isKindOf<eScene>()) return;
  const auto* scene = static_cast<const eScene*>(pivot);
  // The label is written while the argument is evaluated, so it comes before the colour.
  if (!isZero(scene->backgroundColor())) point(os << ", bgc = ", scene->backgroundColor());
  if (!isZero(scene->ambientColor())) point(os << ", amb = ", scene->ambientColor());
}

void actorItems(std::ostream& os, const Actor* actor) {
  os << ", script: \"" << actor->getScriptName(false).c_str() << "\"";
  const Script* script = actor->script();
  if (!script) return;
  if (script->flags() & State::FLAG_PERSISTENT) os << ", persistent";
  if (script->flags() & State::FLAG_SIMULATED) os << ", simulated";
  // "models" wins over "mesh", and the mesh is shown only if the script has no models text.
  const eString* models = script->getStringPropRef("models");
  const eString* mesh = script->getStringPropRef("mesh");
  if (models && models->length() > 0)
    os << ", misc.models: \"" << models->c_str() << "\"";
  else if (mesh && mesh->length() > 0)
    os << ", misc.mesh: \"" << mesh->c_str() << "\"";
}

// Targets given by role are named without being looked up. A reference to something other than a
// node is shown by its type and the low 32 bits of its address.
std::string eventTarget(const eAction& action) {
  switch (action.targetKind()) {
    case eAction::TARGET_NODE: break;
    case eAction::TARGET_OBSERVER: return "meta $observer";
    case eAction::TARGET_HERO: return "meta $hero";
    default: return std::string("Unknown Target: ") + action.targetName().c_str();
  }
  eRefCounter* target = action.target();
  if (!target) return "null-ref";
  if (target->isKindOf<eNode>()) return static_cast<eNode*>(target)->getFullName().c_str();
  return eString::format("[%s] at 0x%08X", target->getTypeInfo()->name, unsigned(uintptr_t(target))).c_str();
}

// The text is in local time, so it depends on the machine's time zone. With three-letter names and
// a four-digit year it has 24 characters and fits the 32-byte buffer.
std::string createdText(time_t created) {
  char text[TIME_TEXT_LENGTH];
  struct tm local;
  localtime_r(&created, &local);
  strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local);
  return text;
}

// A rejected group counts once and its subtree is not visited, so nodes below it appear in neither
// number. The totals of two masks can therefore differ for the same tree.
class CountNodes : public eTraverseAction {
 public:
  explicit CountNodes(uint32_t mask) : m_mask(mask) {}
  int visit(eNode* node) override {
    if (node->hasFlags(m_mask)) {
      ++accepted;
      return CONTINUE;
    }
    ++rejected;
    return node->isKindOf<eGroup>() ? SKIP_CHILDREN : CONTINUE;
  }
  int accepted = 0;
  int rejected = 0;

 private:
  uint32_t m_mask;
};

// The dumper supplies the indent and the line end while the text goes straight to the stream, so
// both must write to the same one.
class DumpEnvsByLight : public eTraverseAction {
 public:
  DumpEnvsByLight(std::ostream& os, eSceneDumperBase& dumper, eLight* light)
      : m_os(os), m_dumper(dumper), m_light(light) {}
  int visit(eNode* node) override {
    if (!node->isKindOf<eEnvironment>()) return CONTINUE;
    auto* env = static_cast<eEnvironment*>(node);
    for (int i = 0; i < env->lightCount(); ++i) {
      if (env->light(i) != m_light) continue;
      m_dumper.beginLine();
      m_os << "[" << ++m_count << "]  ";
      if (m_light->parent() == env)
        m_os << "../" << env->name().c_str();
      else
        m_os << env->getFullName().c_str();
      m_dumper.endLine();
      // An environment that holds the light twice is still listed once.
      break;
    }
    return CONTINUE;
  }

 private:
  std::ostream& m_os;
  eSceneDumperBase& m_dumper;
  eLight* m_light;
  int m_count = 0;
};
}  // namespace

// The options for lighting connections and actions have no key here and keep their defaults.
// Proxies are skipped while their render feature is off, so the dump follows what is being
// rendered.
eDumpOptions eDumpOptions::fromDebugKeys() {
  eDumpOptions o;
  o.passDisabled = isKeyToggled(KEY_PASS_DISABLED);
  o.skipHidden = isKeyToggled(KEY_SKIP_HIDDEN);
  o.dumpTransformations = isKeyToggled(KEY_TRANSFORMATIONS);
  o.alBoxInfo = isKeyToggled(KEY_ALBOX_INFO);
  o.skipProxies = (renderFeatureMask & RENDER_FEATURE_PROXIES) == 0;
  return o;
}

// The text starts with a space because dumpNode() puts the type name in front. Most items appear
// only where a node departs from the normal state, so a short line means an ordinary node. The
// type tests are not exclusive: a scene also passes through the transform, group and pivot items.
std::string eSceneDumperBase::nodeLine(eNode* node) const {
  std::ostringstream os;
  os << " \"" << node->name().c_str() << "\"";
  if (node->visibilityCtrl()) os << ", visTrack";
  if (node->visMask() != ALL_VISIBILITY_BITS) os << ", vis=" << eString::format("0x%08X", node->visMask()).c_str();
  if (eALBox* box = node->getALBox()) {
    os << (box->isRegistered() ? ", alBox" : ", alBox-detached");
    if (m_options.alBoxInfo) {
      const eALBoxCoords c = box->getBox();
      os << "-" << box->id() << " at ";
      // The first three values are one corner and the last three the other.
      point(os, c.v[0], c.v[1], c.v[2]);
      point(os, c.v[3], c.v[4], c.v[5]);
    }
  }
  if (node->hasFlags(eNode::NEVER_CULLED)) {
    os << ", inhVFC";
  } else {
    const float radius = node->getBound().radius;
    if (radius > INFINITE_SPHERE_RADIUS)
      os << ", infBS";
    else if (!(radius >= 0))
      os << ", invBS";
  }
  if (node->refCount() != 1) os << ", rc = " << node->refCount();
  drawPasses(os, node);
  const bool geometry = node->isKindOf<eGeometry>();
  if (geometry && node->hasFlags(MANUAL_DRAW_PASS)) os << ", manualDPM";
  if (geometry && isKeyToggled(KEY_BOX_BOUNDS)) {
    auto* g = static_cast<eGeometry*>(node);
    // The box bound is computed on demand, so a stale one has to be renewed before it is read.
    if (g->isBoxBoundDirty()) g->computeBoxBound();
    os << ", bb = ";
    point(os, g->boxBound().min);
    point(os, g->boxBound().max);
  }
  if (isKeyToggled(KEY_BOUND_SPHERES)) {
    const eSphere& s = node->getBound();
    os << ", bs = ";
    point(os, s.centre) << s.radius;
  }
  if (node->alpha() != 1) os << ", alpha = " << node->alpha();
  if (node->isKindOf<eTransform>()) transformItems(os, static_cast<eTransform*>(node), m_options.dumpTransformations);
  if (node->isKindOf<eXRefProxy>()) {
    const eXRefTarget* target = static_cast<eXRefProxy*>(node)->target();
    os << ", target: \"" << (target ? target->name().c_str() : "") << "\"";
  } else if (node->isKindOf<eProxy>()) {
    os << ", target: \"" << static_cast<eProxy*>(node)->targetFile().c_str() << "\"";
  }
  if (node->isKindOf<eMultiTransform>())
    os << ", " << static_cast<eMultiTransform*>(node)->instanceCount() << " matrices";
  if (node->isKindOf<eTriMesh>()) meshItems(os, static_cast<eTriMesh*>(node));
  // Shown under the same condition as the braces in dumpNode(); a single child is plain from the
  // indent.
  if (node->isKindOf<eGroup>() && static_cast<eGroup*>(node)->childCount() > 1)
    os << ", " << static_cast<eGroup*>(node)->childCount() << " children";
  if (node->isKindOf<eForest>()) {
    auto* forest = static_cast<eForest*>(node);
    const int trees = forest->treeCount();
    os << ", " << trees << (trees == 1 ? " tree" : " trees") << ", height = " << forest->height() << ", cylNode = ";
    if (eNode* cylinder = forest->collisionNode())
      os << getRelativeNodePath(cylinder, forest).c_str();
    else
      os << "<null>";
  }
  const bool actor = node->isKindOf<Actor>();
  // Actors are expected to be updatable, so for them the lack of the flag is reported too; for
  // other nodes only its presence is.
  if (node->hasFlags(eNode::UPDATABLE))
    os << ", updatable";
  else if (actor)
    os << ", !updatable";
  if (!node->hasFlags(eNode::ENABLED)) os << ", disabled";
  if (!node->hasFlags(eNode::SHOWN)) os << ", invisible";
  if (node->isKindOf<eEnvironment>()) {
    auto* env = static_cast<eEnvironment*>(node);
    // An environment with fog on but no fog data reads "fogOff".
    if (env->isFogOn()) os << (env->fog() ? ", fogEnv" : ", fogOff");
  }
  if (node->isKindOf<eDirectionalLight>()) directionalLightItems(os, static_cast<eDirectionalLight*>(node));
  if (node->isKindOf<ePivot>()) pivotItems(os, static_cast<ePivot*>(node));
  if (actor) actorItems(os, static_cast<Actor*>(node));
  if (node->isKindOf<eLight>()) lightColours(os, static_cast<eLight*>(node));
  return os.str();
}

void eSceneDumperBase::dumpEnvsByLight(std::ostream& os, eNode* root, eLight* light) {
  if (!root) return;
  DumpEnvsByLight walk(os, *this, light);
  root->accept(walk);
}

eSceneDumper::eSceneDumper(std::ostream& os, time_t created) : m_os(os), m_created(created) {}

// The indent is written with the first text of a line, not after the previous line end. Empty
// lines therefore carry no trailing spaces, and a change of indent takes effect up to the moment
// text arrives.
void eSceneDumper::writeIndent() {
  if (!m_atLineStart) return;
  for (int i = 0; i < m_indent; ++i) m_os << ' ';
  m_atLineStart = false;
}

void eSceneDumper::write(const std::string& text) {
  if (text.empty()) return;
  writeIndent();
  m_os << text;
}

void eSceneDumper::endLine() {
  m_os << '\n';
  m_atLineStart = true;
}

void eSceneDumper::line(const std::string& text) {
  write(text);
  endLine();
}

void eSceneDumper::separator() { line("// " + std::string(SEPARATOR_HYPHENS, '-') + " // "); }

// A root that is not a scene gets the bare tree: header() casts the root to eScene, so it must not
// run for other nodes. The root is kept because the search for a light's environments starts from
// it, not from the light.
void eSceneDumper::dumpScene(eNode* root) {
  if (!root) return;
  m_root = root;
  m_options = eDumpOptions::fromDebugKeys();
  const bool scene = root->isKindOf<eScene>();
  if (scene) {
    header(root);
    statistics(root);
  }
  dumpNode(root);
  if (scene) summary();
}

void eSceneDumper::header(eNode* root) {
  auto* scene = static_cast<eScene*>(root);
  line(".esd.");
  line("");
  line("created: " + createdText(m_created));
  std::string options = "options:";
  const std::pair<bool, const char*> names[] = {
      {m_options.passDisabled, "passDisabled"},   {m_options.skipHidden, "skipHidden"},
      {m_options.lightingConnections, "lightingConnections"}, {m_options.dumpActions, "dumpActions"},
      {m_options.dumpTransformations, "dumpTransformations"}, {m_options.alBoxInfo, "alBoxInfo"},
      {m_options.skipProxies, "skipProxies"}};
  for (const auto& [on, name] : names)
    if (on) options += std::string(" ") + name;
  line(options);
  line("");
  line(std::string("source:  \"") + scene->source().c_str() + "\"");
  line("");
  line("/*");
  indent(INDENT_STEP);
  const eString history = scene->getBuildHistory();
  const char* text = history.c_str();
  std::string current;
  // Carriage returns and empty lines are dropped, so "a\r\n\nb" gives the two lines "a" and "b".
  for (int i = 0; i < history.length(); ++i) {
    const char c = text[i];
    if (c == '\r') continue;
    if (c != '\n') {
      current += c;
    } else if (!current.empty()) {
      line(current);
      current.clear();
    }
  }
  // Writes a last line that lacks a line end, and one empty line when there is no history at all.
  if (!current.empty() || history.length() == 0) line(current);
  indent(-INDENT_STEP);
  line("*/");
  line("");
  separator();
  line("");
}

// Every row walks the tree anew. The walks do not look at the dump options, so these counts can
// differ from the summary, which covers the nodes actually dumped.
void eSceneDumper::statistics(eNode* root) {
  for (const StatisticsRow& row : STATISTICS) {
    countNodes(root, row.mask, row.label);
    if (row.gapAfter) line("");
  }
  separator();
  line("");
}

void eSceneDumper::countNodes(eNode* root, uint32_t mask, const char* label) {
  CountNodes count(mask);
  root->accept(count);
  std::ostringstream os;
  // A width holds for the next item alone and has to be set again for each number.
  os << std::setw(LABEL_COLUMN) << label << ": " << std::setw(COUNT_COLUMN) << count.accepted << " accepted, "
     << std::setw(COUNT_COLUMN) << count.rejected << " rejected, " << std::setw(COUNT_COLUMN)
     << count.accepted + count.rejected << " total.";
  line(os.str());
}

// Kinds are told apart by the address of their type info and stay in the order in which they were
// first met.
void eSceneDumper::countKind(const eTypeInfo* type) {
  for (Kind& k : m_kinds)
    if (k.type == type) {
      ++k.count;
      return;
    }
  m_kinds.append(Kind{type, 1});
}

// A node that is skipped as hidden returns before it is counted, and its subtree is lost with it.
// Disabled nodes and skipped proxies are still counted and get their line and details; only what
// lies below them is left out.
void eSceneDumper::dumpNode(eNode* node) {
  if (m_options.skipHidden && isNodeHidden(node)) return;
  countKind(node->getTypeInfo());
  line(node->getTypeInfo()->name + nodeLine(node));
  if (node->isKindOf<eEnvironment>() && m_options.lightingConnections) environmentLights(node);
  if (node->isKindOf<eLight>() && m_options.lightingConnections) {
    indent(DETAIL_INDENT);
    dumpEnvsByLight(m_os, m_root, static_cast<eLight*>(node));
    indent(-DETAIL_INDENT);
  }
  if (m_options.dumpActions && node->isKindOf<eZone>()) {
    auto* zone = static_cast<eZone*>(node);
    const eALZoneSensor* sensor = zone->getSensor();
    line(std::string("actor class: '") + (sensor ? sensor->className().c_str() : "") + "'");
    eventList("enter", zone->enterActions());
    eventList("leave", zone->leaveActions());
  }
  if (m_options.dumpActions && node->isKindOf<eTouchSensor>()) {
    auto* sensor = static_cast<eTouchSensor*>(node);
    for (int t = 0; t < eTouchSensor::TABLE_COUNT; ++t) eventList(SENSOR_TABLES[t], sensor->table(t));
  }
  if (!node->hasFlags(eNode::ENABLED) && !m_options.passDisabled) {
    // The empty braces show that the group was not opened, whether or not it has children.
    if (node->isKindOf<eGroup>()) line("{ }");
    return;
  }
  if (m_options.skipProxies && node->isKindOf<eProxy>()) return;
  if (node->isKindOf<eGroup>()) {
    auto* group = static_cast<eGroup*>(node);
    // With one child the indent alone shows the nesting; an empty group gets no braces either.
    const bool braces = group->childCount() > 1;
    if (braces) line("{");
    indent(INDENT_STEP);
    for (int i = 0; i < group->childCount(); ++i) dumpNode(group->child(i));
    indent(-INDENT_STEP);
    // A manager's targets are scenes of their own rather than children, so they are dumped here by
    // a separate loop. Targets without a root scene are passed over, and the braces are written
    // even if none remains.
    if (braces) line("}");
  } else if (node->isKindOf<eXRefManager>()) {
    auto* manager = static_cast<eXRefManager*>(node);
    line("{");
    indent(INDENT_STEP);
    for (int i = 0; i < manager->targetCount(); ++i)
      if (eScene* scene = manager->target(i)->root()) dumpNode(scene);
    indent(-INDENT_STEP);
    line("}");
  }
}

// Lights are numbered from 1 and named relative to the environment. A fog maximum is printed only
// when it is not 1.
void eSceneDumper::environmentLights(eNode* node) {
  auto* env = static_cast<eEnvironment*>(node);
  indent(DETAIL_INDENT);
  for (int i = 0; i < env->lightCount(); ++i) {
    eLight* light = env->light(i);
    std::ostringstream os;
    os << "[" << i + 1 << "]" << light->getTypeInfo()->name << "  \"" << getRelativeNodePath(light, env).c_str()
       << "\"";
    lightColours(os, light);
    line(os.str());
  }
  if (env->isFogOn() && env->fog()) {
    const eFogEnv* fog = env->fog();
    std::ostringstream os;
    os << "eFogEnv: start = " << fog->start << ", end = " << fog->end << ", color = ";
    point(os, fog->color);
    if (fog->fogMax != 1) os << ", max = " << fog->fogMax;
    line(os.str());
  }
  indent(-DETAIL_INDENT);
}

// An empty table leaves no trace, not even its heading. The widths line up short names, while
// longer ones are written in full and push the rest to the right.
void eSceneDumper::eventList(const char* name, const eActionTable& table) {
  if (table.count() == 0) return;
  line(std::string("[") + name + "]");
  indent(DETAIL_INDENT);
  for (int i = 0; i < table.count(); ++i) {
    const eAction& action = table.at(i);
    std::ostringstream os;
    os << "(" << i + 1 << "): " << std::setw(EVENT_COLUMN) << action.message().c_str() << " to "
       << std::setw(EVENT_COLUMN) << eventTarget(action);
    if (action.delay() != 0) os << " delay(" << action.delay() << ")";
    line(os.str());
  }
  indent(-DETAIL_INDENT);
}

void eSceneDumper::summary() {
  // The stable sort keeps kinds with equal counts in the order of their first appearance, so the
  // same tree gives the same table.
  std::stable_sort(m_kinds.begin(), m_kinds.end(), [](const Kind& a, const Kind& b) { return a.count > b.count; });
  int total = 0;
  for (const Kind& k : m_kinds) total += k.count;
  line("");
  separator();
  line("");
  line(std::to_string(total) + " nodes, " + std::to_string(m_kinds.count()) + " kinds");
  line("");
  for (const Kind& k : m_kinds) {
    std::ostringstream os;
    os << std::setw(KIND_COLUMN) << k.type->name << " - " << k.count;
    line(os.str());
  }
  line("");
  separator();
  line("");
}

void dumpSceneToStream(eNode* root, std::ostream& os, time_t created) {
  eSceneDumper dumper(os, created);
  dumper.dumpScene(root);
}

namespace {
// The hook passes no creation time, so this wrapper leaves that argument to its default.
void dumpNow(eNode* root, std::ostream& os) { dumpSceneToStream(root, os); }

// The constructor runs during static initialisation, so the hook is set without any call from
// elsewhere and its users need not know the dumper.
struct DumpHookInstaller {
  DumpHookInstaller() { dumpSceneHook = &dumpNow; }
} s_dumpHookInstaller;
}  // namespace
