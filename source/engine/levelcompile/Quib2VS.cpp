/*
 * Traversal sorts the nodes into four lists by name prefix, and build() then turns the names into
 * actions on the zones. The order is fixed: setModeFromName(), the traversal, then build(), which
 * wraps the layers before it writes any action, since the actions aim at the wrapping groups.
 * Switches, start zones and forwarders share parseTargets() and addToggleActions() and differ in
 * which zones they pass. Two checks follow: one along chains of zones and layers, one for zones or
 * touch sensors that aim at their own ancestors.
 */
#include "engine/levelcompile/Quib2VS.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/platform/Log.h"
#include "engine/scene/Group.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Zone.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/TouchSensor.h"

// The comma joins both calls into one expression, so the macro can be the body of an if without
// braces; the location must be set before the error that uses it.
#define vsFatal(...) (eLogf_SetLocation("quib2vs", __LINE__), eLogf_Error(__VA_ARGS__))

namespace {
constexpr const char* LAYER_PREFIX = "VS-";
constexpr const char* SWITCH_PREFIX = "SW:";
constexpr const char* START_ZONE_PREFIX = "ZS:";
constexpr const char* FORWARDER_PREFIX = "MF:";
constexpr int PREFIX_LENGTH = 3;
constexpr const char* GROUP_NAME_PREFIX = "xform of ";
constexpr const char* DUMMY_GROUP_PREFIX = "#vs_dummy_group of ";
constexpr const char* MULTIPLAYER_PREFIX = "mp";
constexpr int32_t UNWRAPPED_PROXY_CATEGORY = eProxy::CATEGORY_GEOPROXY;
constexpr float MIN_HALF_DEPTH = 100;
constexpr float BOX_GAP = 5;
constexpr uint32_t ENTER_BOX_COLOUR = 0x0000FFFF;  // yellow, red in the low byte
constexpr uint32_t LEAVE_BOX_COLOUR = 0x00FFFF00;  // cyan
constexpr int MAX_SWITCH_REFERENCES = 2;

// The box zone a switch, start zone or forwarder names: the node itself, or the only child of a group, which
// then hands its name to the zone.
eBoxZone* acceptedZone(eNode* node, bool* throughGroup) {
  *throughGroup = false;
  // A group "SW:a" over one box zone ends as "xform of SW:a" over a zone "SW:a". The zone is named
  // first, while the group still has the name to give.
  if (node->isKindOf<eBoxZone>()) return static_cast<eBoxZone*>(node);
  if (!node->isKindOf<eGroup>()) return nullptr;
  auto* group = static_cast<eGroup*>(node);
  if (group->childCount() != 1 || !group->child(0)->isKindOf<eBoxZone>()) return nullptr;
  auto* zone = static_cast<eBoxZone*>(group->child(0));
  zone->setName(group->name());
  group->setName(GROUP_NAME_PREFIX + group->name());
  *throughGroup = true;
  return zone;
}

// Actors and proxies other than geoproxies switch through a group of their own.
bool isWrapped(const eNode* node) {
  if (node->isKindOf<Actor>()) return true;
  return node->isKindOf<eProxy>() && static_cast<const eProxy*>(node)->category() != UNWRAPPED_PROXY_CATEGORY;
}

// A node counts as its own ancestor here, so a zone that aims at itself is found too.
bool isSelfOrAncestor(const eNode* candidate, const eNode* node) {
  for (const eNode* n = node; n; n = n->parent())
    if (n == candidate) return true;
  return false;
}

// A zone of the dependency check with the layers (by the nodes their actions reach) that hold it.
struct Dependency {
  eZone* zone;
  eArray<eNode*> layers;
  bool visited = false;
};

class DependencyWalk {
 public:
  explicit DependencyWalk(eArray<Dependency>& records) : m_records(records) {}

  // The path from the zone's actions to an already visited zone; empty when there is none.
  eString followZone(eZone* zone) {
    // Depth-first search together with followTarget(). The path text is put together on the way
    // back, each level setting its own target in front of what the deeper levels found.
    eActionTable* tables[2] = {&zone->enterActions(), &zone->leaveActions()};
    for (eActionTable* table : tables)
      for (int i = 0; i < table->count(); ++i) {
        eRefCounter* target = table->at(i).target();
        if (!target || !target->isKindOf<eNode>()) continue;
        eString path = followTarget(static_cast<eNode*>(target));
        if (path.length() > 0) return "\n + " + static_cast<eNode*>(target)->getFullName() + path;
      }
    return eString();
  }

 private:
  eString followTarget(eNode* target) {
    for (Dependency& r : m_records) {
      bool holds = false;
      for (eNode* layer : r.layers) holds = holds || layer == target;
      if (!holds) continue;
      if (r.visited) return "\nendPt: " + r.zone->getFullName();
      // Marked before the descent, so a record is entered at most once per start and the recursion
      // ends even on a cycle.
      r.visited = true;
      eString path = followZone(r.zone);
      if (path.length() > 0) return path;
    }
    return eString();
  }

  eArray<Dependency>& m_records;
};

// Prints each loop as it is found and goes on, so the log lists them all before checkForLoop()
// raises the error with their number.
class CheckForLoop : public eTraverseAction {
 public:
  int visit(eNode* node) override {
    if (node->isKindOf<eZone>()) {
      auto* zone = static_cast<eZone*>(node);
      check(zone, zone->enterActions());
      check(zone, zone->leaveActions());
    } else if (node->isKindOf<eTouchSensor>()) {
      auto* sensor = static_cast<eTouchSensor*>(node);
      for (int t = 0; t < eTouchSensor::TABLE_COUNT; ++t) check(sensor, sensor->table(t));
    }
    return CONTINUE;
  }
  int count = 0;

 private:
  void check(eNode* zone, eActionTable& table) {
    for (int i = 0; i < table.count(); ++i) {
      eRefCounter* target = table.at(i).target();
      if (!target || !target->isKindOf<eNode>() || !isSelfOrAncestor(static_cast<eNode*>(target), zone)) continue;
      ++count;
      printf("(%i) LOOP: [%s] \n", count, zone->getTypeInfo()->name);
      printf("       \"%s\"\n", zone->getFullName().c_str());
      printf("   has circular dep to \n");
      printf("       \"%s\"\n", static_cast<eNode*>(target)->getFullName().c_str());
    }
  }
};
}  // namespace

eQuib2VS::eQuib2VS(eScene* scene) : m_scene(scene) {}

void eQuib2VS::setModeFromName(const char* levelName) {
  m_mode = strncmp(levelName, MULTIPLAYER_PREFIX, strlen(MULTIPLAYER_PREFIX)) == 0 ? MODE_SHOW : MODE_ENABLE;
}

// A layer's children are still visited, so layers and switches inside it are found. A prefixed
// node without an acceptable box zone is passed over and its children are visited as usual.
int eQuib2VS::visit(eNode* node) {
  const eString& name = node->name();
  if (name.startsWith(LAYER_PREFIX)) {
    m_layers.append(eRefPtr<eNode>(node));
    return CONTINUE;
  }
  struct Kind {
    const char* prefix;
    eArray<eRefPtr<eZone>>* list;
  };
  const Kind kinds[] = {{SWITCH_PREFIX, &m_switches}, {START_ZONE_PREFIX, &m_startZones},
                        {FORWARDER_PREFIX, &m_forwarders}};
  for (const Kind& k : kinds) {
    if (!name.startsWith(k.prefix)) continue;
    bool throughGroup = false;
    eBoxZone* zone = acceptedZone(node, &throughGroup);
    if (!zone) continue;
    k.list->append(eRefPtr<eZone>(zone));
    // The zone under the group now has the prefixed name itself; visiting it would list it a
    // second time.
    return throughGroup ? SKIP_CHILDREN : CONTINUE;
  }
  return CONTINUE;
}

// Returns the node that the actions must aim at. An actor "VS-a" moves into a new group
// "#vs_dummy_group of VS-a" at its own index under the parent; a later call recognises that group
// by its name and adds no second one. A layer without a parent stays as it is.
eNode* eQuib2VS::layerTarget(eNode* layer) {
  if (!isWrapped(layer)) return layer;
  eGroup* parent = layer->parent();
  if (parent && parent->name().equals((DUMMY_GROUP_PREFIX + layer->name()).c_str())) return parent;
  if (!parent) return layer;
  // Holds the layer between leaving its old parent and joining the group.
  eRefPtr<eNode> keep(layer);
  const int index = parent->indexOfChild(layer);
  auto* group = new eGroup;
  group->setName(DUMMY_GROUP_PREFIX + layer->name());
  parent->attachChild(group, index);
  parent->detachChild(layer);
  group->attachChild(layer);
  return group;
}

// The scene gets its mode even when there is nothing to build. Without layers or start zones the
// rest is left out, while missing switches are merely reported.
void eQuib2VS::build() {
  if (m_scene) m_scene->setVisNodeMode(uint8_t(m_mode));
  if (m_layers.count() == 0) {
    printf("no vzones...\n");
    return;
  }
  if (m_startZones.count() == 0) {
    printf("no startZones...\n");
    return;
  }
  if (m_switches.count() == 0) printf("no switches...");
  printf("%i startZones, %i switches, %i\n", m_startZones.count(), m_switches.count(), m_layers.count());
  for (const eRefPtr<eNode>& layer : m_layers) {
    eNode* target = layerTarget(layer.get());
    if (m_scene) m_scene->addVisNode(target);
  }
  for (const eRefPtr<eZone>& zone : m_switches) buildSwitch(static_cast<eBoxZone*>(zone.get()));
  for (const eRefPtr<eZone>& zone : m_startZones) buildStartZone(zone.get());
  for (const eRefPtr<eZone>& zone : m_forwarders) buildForwarder(zone.get());
  checkCircularDependencies();
}

void eQuib2VS::buildSwitch(eBoxZone* z) {
  if (z->refCount() > MAX_SWITCH_REFERENCES) printf("WARNING: %s: sw->getRefCount()>2 \n", z->name().c_str());
  const eBox3 box = z->box();
  // The switch box is split across y into an enter box and a leave box with a gap of 10. A box
  // from y 0 to 400 gives -5 to 195 and 205 to 405. One from 0 to 50 has its half depth raised
  // from 25 to 100 and gives -80 to 20 and 30 to 130.
  float h = (box.max.y - box.min.y) / 2;
  if (h < MIN_HALF_DEPTH) h = MIN_HALF_DEPTH;
  const float c = (box.min.y + box.max.y) / 2;
  eRefPtr<eBoxZone> d(new eBoxZone(box.min.x, c + BOX_GAP, box.min.z, box.max.x, c + h + BOX_GAP, box.max.z));
  if (eALZoneSensor* sensor = d->getSensor()) {
    sensor->unregister();
    if (const eALZoneSensor* own = z->getSensor()) sensor->setClassName(own->className());
  }
  z->setBox(eBox3{{box.min.x, c - h - BOX_GAP, box.min.z}, {box.max.x, c - BOX_GAP, box.max.z}});
  z->setColorMask(ENTER_BOX_COLOUR);
  d->setColorMask(LEAVE_BOX_COLOUR);
  // Must come before the renaming: the target list starts after three characters, and the added
  // "E" would shift it.
  parseTargets(z, d.get(), z);
  const eString name = z->name();
  z->setName("E" + name);
  d->setName("D" + name);
  if (eGroup* parent = z->parent()) parent->attachChild(d.get());
}

// Without a second zone, entering turns the listed layers on, and the negated and unlisted ones
// off; leaving does nothing.
void eQuib2VS::buildStartZone(eZone* zone) { parseTargets(zone, nullptr, zone); }

// The same zone twice means on when entered and off when left, and a '-' before a layer has no
// effect.
void eQuib2VS::buildForwarder(eZone* zone) { parseTargets(zone, zone, zone); }

// For a switch "SW:x;-y", entering box a turns x on and y off, and entering box b turns x off and
// y on. Both effects hang on enter actions, unless a and b are one zone.
void eQuib2VS::addToggleActions(eZone* a, eZone* b, eNode* target, bool negated) {
  // The parent is the group that layerTarget() put around the layer, which is why build() wraps
  // the layers first.
  if (isWrapped(target) && target->parent()) target = target->parent();
  const eAction on(target, m_mode == MODE_SHOW ? "show" : "enable", nullptr, 0, false);
  const eAction off(target, m_mode == MODE_SHOW ? "hide" : "disable", nullptr, 0, false);
  if (a && a == b) {
    a->addEnterAction(on);
    a->addLeaveAction(off);
    return;
  }
  eZone* onZone = negated ? b : a;
  eZone* offZone = negated ? a : b;
  if (onZone) onZone->addEnterAction(on);
  if (offZone) offZone->addEnterAction(off);
}

eNode* eQuib2VS::findLayer(const eString& name) const {
  for (const eRefPtr<eNode>& layer : m_layers)
    if (layer->name() == name) return layer.get();
  return nullptr;
}

// "SW:a; -b" gives the entries "a" and "-b": spaces are skipped after a ';' but not before one. A
// trailing ';' leaves an empty entry, which looks for a layer named just "VS-".
void eQuib2VS::parseTargets(eZone* a, eZone* b, eZone* named) {
  const int n = m_layers.count();
  eArray<bool> listed;
  for (int i = 0; i < n; ++i) listed.append(false);
  const eString& zoneName = named->name();
  const char* p = zoneName.c_str() + (zoneName.length() >= PREFIX_LENGTH ? PREFIX_LENGTH : zoneName.length());
  while (true) {
    const char* end = strchr(p, ';');
    const eString entry(p, end ? size_t(end - p) : strlen(p));
    if (entry.equals("*")) {
      for (int i = 0; i < n; ++i) {
        listed[i] = true;
        addToggleActions(a, b, m_layers[i].get(), false);
      }
    } else {
      const bool negated = entry.startsWith("-");
      const eString layerName = negated ? entry.right(entry.length() - 1) : entry;
      eNode* layer = findLayer(LAYER_PREFIX + layerName);
      if (!layer) vsFatal("'%s' not found [switch: %s]", layerName.c_str(), zoneName.c_str());
      for (int i = 0; i < n; ++i)
        if (m_layers[i].get() == layer) listed[i] = true;
      addToggleActions(a, b, layer, negated);
    }
    if (!end) break;
    p = end + 1;
    while (*p && isspace(static_cast<unsigned char>(*p))) ++p;
  }
  // A start zone sets the state of all layers, so those it does not list are turned off on entry.
  // Passing it as the second zone yields the off action alone.
  if (b) return;
  for (int i = 0; i < n; ++i)
    if (!listed[i]) addToggleActions(nullptr, a, m_layers[i].get(), false);
}

void eQuib2VS::checkCircularDependencies() {
  eArray<Dependency> records;
  auto add = [&](const eArray<eRefPtr<eZone>>& zones) {
    for (const eRefPtr<eZone>& zone : zones) {
      Dependency r{zone.get(), {}};
      for (const eRefPtr<eNode>& layer : m_layers) {
        // Recorded as the wrapping group where there is one, because followTarget() compares it
        // with the targets of the actions.
        eNode* holder = isWrapped(layer.get()) && layer->parent() ? layer->parent() : layer.get();
        const bool holds =
            layer->isKindOf<eGroup>() ? isSelfOrAncestor(layer.get(), zone.get()) : layer.get() == zone.get();
        if (holds) r.layers.append(holder);
      }
      records.append(r);
    }
  };
  add(m_switches);
  add(m_forwarders);
  add(m_startZones);
  for (Dependency& start : records) {
    // Each start needs fresh marks; its own mark lets a path that comes back to it end there.
    for (Dependency& r : records) r.visited = false;
    start.visited = true;
    DependencyWalk walk(records);
    const eString path = walk.followZone(start.zone);
    if (path.length() > 0)
      vsFatal("circularDep:\n\n%s\n\nPlease detach this switch/startZone/forwarder from any layer.",
             ("startPt: " + start.zone->getFullName() + path).c_str());
  }
}

void createVS(eScene* scene, const char* name) {
  printf("createVS: ");
  // The layers join the current scene if there is one, though the nodes are collected from the
  // scene passed in.
  eScene* current = eScene::current() ? eScene::current() : scene;
  {
    eQuib2VS vs(current);
    vs.setModeFromName(name);
    if (scene) scene->accept(vs);
    vs.build();
  }
  checkForLoop(scene);
}

void checkForLoop(eNode* node) {
  if (!node) return;
  CheckForLoop check;
  node->accept(check);
  if (check.count > 0) vsFatal("%i loop(s) found. Remove circular dependency.", check.count);
}
