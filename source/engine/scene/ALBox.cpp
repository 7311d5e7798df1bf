#include "engine/scene/ALBox.h"

#include <cstdio>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/app/AppFrame.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/ActorHooks.h"
#include "engine/scene/CollisionMgr.h"
#include "engine/scene/Group.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"

E_IMPLEMENT_TABLE_CLASS(eALBox, eALBox, &defaultClassHandler)

namespace {
constexpr int KEY_TOUCH_TRACE = 76;  // 'L'
constexpr int KEY_BOXES = 74;        // 'J'
constexpr int BOXES_ALL_NODES_BIT = 8;
const char* const STATIC_GROUP_PREFIX = "#static albox of";
}  // namespace

bool isActiveNode(const eNode* node) {
  return node && (node->isKindOf<eObserver>() || isActor(node) ||
                  node->isKindOf(&eClassTable::record(eClassRow::eRain)));
}

// ---- construction ----

static void initEnds(eALBoxEndpoints* ends) {
  for (int axis = 0; axis < 3; ++axis) {
    ends[axis].min.axis = ends[axis].max.axis = uint8_t(axis);
    ends[axis].min.isMax = 0;
    ends[axis].max.isMax = 1;
  }
}

eALBox::eALBox() {
  ++s_liveCount;
  initEnds(m_ends);
}

eALBox::eALBox(eNode* node, const eALBoxCoords& box) : eALBox() { bindToNode(node, box); }

eALBox::eALBox(const eALBox* source, Cloner& cloner) : eRefCounter(source, cloner), m_kind(source->m_kind) {
  ++s_liveCount;
  m_owner = cloner.cloneAs(source->m_owner);
  for (int axis = 0; axis < 3; ++axis) {
    m_ends[axis].min.value = source->m_ends[axis].min.value;
    m_ends[axis].max.value = source->m_ends[axis].max.value;
  }
  initEnds(m_ends);
}

eALBox::~eALBox() {
  --s_liveCount;
  if (m_scene) {
    eCollisionMgr& mgr = m_scene->collisionMgr();
    if (m_kind == STATIC)
      unregisterStatic(mgr);
    else
      endAllOverlaps(mgr);
    m_scene = nullptr;
  }
  if (m_table && m_table->boxAt(m_id) == this) m_table->setBoxSlot(m_id, nullptr);
}

void eALBox::bindToNode(eNode* node, const eALBoxCoords& box) {
  unregister();
  node->setALBox(this);
  m_owner = node;
  if (m_kind < STATIC) m_kind = isActiveNode(node) ? ACTIVE : PASSIVE;
  initEnds(m_ends);
  for (int axis = 0; axis < 3; ++axis) {
    m_ends[axis].min.value = AxisList::clampCoord(box.v[axis]);
    m_ends[axis].max.value = AxisList::clampCoord(box.v[axis + 3]);
  }
  if (m_kind == STATIC) {
    if (eScene* scene = findSceneOf(node)) assignId(scene->collisionMgr());
  } else {
    registerInScene();
  }
}

// ---- coordinates ----

eALBoxCoords eALBox::getBox() const {
  eALBoxCoords c;
  for (int axis = 0; axis < 3; ++axis) {
    c.v[axis] = m_ends[axis].min.value;
    c.v[axis + 3] = m_ends[axis].max.value;
  }
  return c;
}

void eALBox::setBox(const eALBoxCoords& box) {
  if (m_scene) {
    eCollisionMgr& mgr = m_scene->collisionMgr();
    for (int axis = 0; axis < 3; ++axis) {
      m_ends[axis].min.moveTo(mgr, AxisList::clampCoord(box.v[axis]));
      m_ends[axis].max.moveTo(mgr, AxisList::clampCoord(box.v[axis + 3]));
    }
  } else {
    for (int axis = 0; axis < 3; ++axis) {
      m_ends[axis].min.value = AxisList::clampCoord(box.v[axis]);
      m_ends[axis].max.value = AxisList::clampCoord(box.v[axis + 3]);
    }
  }
}

void eALBox::setCenter(float x, float y, float z) {
  const float centre[3] = {x, y, z};
  eALBoxCoords c;
  for (int axis = 0; axis < 3; ++axis) {
    float half = (m_ends[axis].max.value - m_ends[axis].min.value) / 2;
    c.v[axis] = centre[axis] - half;
    c.v[axis + 3] = centre[axis] + half;
  }
  setBox(c);
}

// ---- registration ----

void eALBox::registerInScene() {
  if (m_owner) registerIn(findSceneOf(m_owner));
}

void eALBox::registerIn(eScene* scene) {
  if (m_scene || !scene) return;
  m_scene = scene;
  eCollisionMgr& mgr = scene->collisionMgr();
  if (m_kind == STATIC)
    registerStatic(mgr);
  else
    registerDynamic(mgr);
}

void eALBox::assignId(eCollisionMgr& mgr) {
  m_id = mgr.allocateId(m_kind >= STATIC);
  m_pairs.freeStorage();
  m_pairs.setCapacity((m_id + 1) / 2);
  for (int i = 0; i < (m_id + 1) / 2; ++i) m_pairs.append(0);
  bindPairTable();
  mgr.setBoxSlot(m_id, this);
  m_table = &mgr;
}

void eALBox::writeId() {
  for (eALBoxEndpoints& e : m_ends) e.min.boxId = e.max.boxId = int16_t(m_id);
}

void eALBox::bindPairTable() {
  for (eALBoxEndpoints& e : m_ends) e.min.pairs = e.max.pairs = m_pairs.data();
}

void eALBox::registerDynamic(eCollisionMgr& mgr) {
  assignId(mgr);
  writeId();
  mgr.insertBox(this);
}

// A static box takes over the sweep-and-prune state of the template box, around which it is linked; without
// a template it is inserted like any other box.
void eALBox::registerStatic(eCollisionMgr& mgr) {
  if (m_id < 0 || mgr.boxAt(m_id) != this) assignId(mgr);
  writeId();
  eALBox* t = mgr.templateBox();
  if (!t || t == this || !t->isRegistered() || t->scene() != m_scene) {
    mgr.insertBox(this);
    return;
  }
  for (int32_t i = 0; i < mgr.boxCount(); ++i) {
    eALBox* other = mgr.boxAt(i);
    if (!other || other == this || !other->isRegistered()) continue;
    uint8_t nibble = other == t ? OVERLAP_ALL : pairBits(t, other);
    setPair(this, other, nibble);
    if ((nibble & OVERLAP_ALL) == OVERLAP_ALL) {
      overlapBegin(other);
      other->overlapBegin(this);
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    m_ends[axis].min.value = t->m_ends[axis].min.value;
    m_ends[axis].max.value = t->m_ends[axis].max.value;
    m_ends[axis].insertAround(t->m_ends[axis]);
  }
}

void eALBox::unregister() {
  if (!m_scene) return;
  eCollisionMgr& mgr = m_scene->collisionMgr();
  if (m_kind == STATIC) {
    unregisterStatic(mgr);
  } else {
    endAllOverlaps(mgr);
    unlinkEnds();
    m_pairs.freeStorage();
    bindPairTable();
    m_id = -1;
    m_table = nullptr;
  }
  m_scene = nullptr;
}

// A static box keeps its id; its overlaps end and its pair bits are cleared so that it can register again.
void eALBox::unregisterStatic(eCollisionMgr& mgr) {
  for (int32_t i = 0; i < mgr.boxCount(); ++i) {
    eALBox* other = mgr.boxAt(i);
    if (!other || other == this) continue;
    if (other->isRegistered() && (pairBits(this, other) & OVERLAP_ALL) == OVERLAP_ALL) {
      overlapEnd(other);
      other->overlapEnd(this);
    }
    setPair(this, other, 0);
  }
  unlinkEnds();
  m_colliders.freeStorage();
}

void eALBox::endAllOverlaps(eCollisionMgr& mgr) {
  for (int32_t i = 0; i < mgr.boxCount(); ++i) {
    eALBox* other = mgr.boxAt(i);
    if (!other || other == this || !other->isRegistered()) continue;
    if ((pairBits(this, other) & OVERLAP_ALL) != OVERLAP_ALL) continue;
    overlapEnd(other);
    other->overlapEnd(this);
  }
  mgr.releaseId(m_id);
}

void eALBox::unlinkEnds() {
  for (eALBoxEndpoints& e : m_ends) {
    e.min.unlink();
    e.max.unlink();
  }
}

// ---- pairs ----

void eALBox::overlapBegin(eALBox* other) {
  if (!canCollect(this, other) || !other->m_owner) return;
  if (m_colliders.indexOf(other->m_owner) < 0) m_colliders.append(other->m_owner);
}

void eALBox::overlapEnd(eALBox* other) {
  if (!canCollect(this, other)) return;
  int i = m_colliders.indexOf(other->m_owner);
  if (i >= 0) m_colliders.removeSwap(i);
}

uint8_t eALBox::pairBits(const eALBox* a, const eALBox* b) {
  if (a->m_id == b->m_id || a->m_id < 0 || b->m_id < 0) return 0;
  return a->m_id > b->m_id ? a->lowerPair(b->m_id) : b->lowerPair(a->m_id);
}

void eALBox::setLowerPair(int32_t lowId, uint8_t nibble) {
  int shift = lowId & 1;
  uint8_t& byte = m_pairs[lowId >> 1];
  byte = uint8_t((byte & ~(PAIR_BITS << shift)) | ((nibble & PAIR_BITS) << shift));
}

void eALBox::setPair(eALBox* a, eALBox* b, uint8_t nibble) {
  if (a->m_id == b->m_id || a->m_id < 0 || b->m_id < 0) return;
  if (a->m_id > b->m_id)
    a->setLowerPair(b->m_id, nibble);
  else
    b->setLowerPair(a->m_id, nibble);
}

void eALBox::togglePairAxis(eALBox* high, eALBox* low, int axis) {
  int change = flipPairBit(high->m_pairs.data(), low->m_id, uint8_t(OVERLAP_X << (2 * axis)));
  if (change) overlapChanged(high, low, change);
}

void eALBox::overlapChanged(eALBox* high, eALBox* low, int change) {
  if (change > 0) {
    high->overlapBegin(low);
    low->overlapBegin(high);
  } else {
    high->overlapEnd(low);
    low->overlapEnd(high);
    sendTouchMessages(high, low->m_owner, false);
  }
}

void sendTouchMessages(eALBox* box, eNode* node, bool touch) {
  eNode* holder = findNodeWithALBox(node);
  if (!holder || !box->owner()) return;
  eALBox* other = holder->getALBox();
  if (other == box || !other->isRegistered() || other->scene() != box->scene()) return;
  if (eALBox::isTouching(box, other) == touch) return;
  const char* name = touch ? "touch" : "untouch";
  if (isKeyToggled(KEY_TOUCH_TRACE)) {
    printf("%s : %s ---> %s\n", name, node->getFullName().c_str(), box->owner()->name().c_str());
    if (holder != node) printf("no albox at : %s\n", node->name().c_str());
  }
  uint8_t bits = eALBox::pairBits(box, other);
  eALBox::setPair(box, other, touch ? uint8_t(bits | eALBox::TOUCH) : uint8_t(bits & ~eALBox::TOUCH));
  eNode* owner = box->owner();
  eRefMsg toOwner(name, node);
  toOwner.ref();
  node->sendMsg(owner, &toOwner);
  eRefMsg toNode(name, owner);
  toNode.ref();
  owner->sendMsg(node, &toNode);
}

// ---- debug drawing ----

void eALBox::draw(eDrawContext& ctx) {
  if (!m_scene) return;
  static const float COLORS[4][3] = {{0, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const float* c = COLORS[m_kind & 3];
  float white[3] = {1, 1, 1};
  bool staticGroup = m_owner && m_owner->isKindOf<eGroup>() && m_owner->name().startsWith(STATIC_GROUP_PREFIX);
  if (staticGroup || (m_owner && m_owner->isKindOf<eObserver>())) c = white;
  if (!staticGroup) {
    if (!isKeyToggled(KEY_BOXES)) return;
    if ((getKeyPressCount(KEY_BOXES) & BOXES_ALL_NODES_BIT) && !isActor(m_owner)) return;
  }
  eALBoxCoords b = getBox();
  ctx.unbindMaterial();
  ctx.matrixStack.push();
  ctx.matrixStack.loadBase();
  // The box is drawn in world space, whatever transform is loaded: load it, and have the next draw reload.
  ctx.invalidateLoadedTransform();
  ctx.loadTransform();
  ctx.setColor(c[0], c[1], c[2]);
  ctx.drawDebugBox(eBox3{{b.v[0], b.v[1], b.v[2]}, {b.v[3], b.v[4], b.v[5]}}, false);
  ctx.matrixStack.pop();
  ctx.invalidateLoadedTransform();
}

// ---- archive ----

int32_t eALBox::encodeLink(const AxisListEntry* e) const {
  if (!e) return 0;
  if (e->boxId < 0) return e->isMax ? LINK_HEAD : LINK_TAIL;
  return e->isMax ? e->boxId + 2 : -(e->boxId + 2);
}

void eALBox::serializeEntry(Archive& ar, AxisListEntry& e, int32_t links[2]) {
  ar.serializeFloat(e.value);
  ar.serializeShort(e.boxId);
  ar.serializeByte(e.isMax);
  ar.serializeByte(e.axis);
  if (ar.isSaving()) {
    links[0] = encodeLink(e.prev);
    links[1] = encodeLink(e.next);
  }
  ar.serializeInt(links[0]);
  ar.serializeInt(links[1]);
}

void eALBox::serialize(Archive& ar) {
  ar.serializePtr(m_scene);
  ar.serializePtr(m_owner);
  m_kind = isActiveNode(m_owner) ? ACTIVE : PASSIVE;
  int32_t reserved = 0;
  ar.serializeInt(reserved);
  ar.serializeInt(m_id);
  for (int axis = 0; axis < 3; ++axis) {
    serializeEntry(ar, m_ends[axis].min, m_links[axis][0]);
    serializeEntry(ar, m_ends[axis].max, m_links[axis][1]);
  }
  int32_t n = m_pairs.count();
  if (ar.isLoading()) {
    ar.serializeCount(n, 1);
    m_pairs.freeStorage();
    m_pairs.setCapacity(n);
    for (int i = 0; i < n; ++i) m_pairs.append(0);
  } else {
    ar.serializeInt(n);
  }
  if (n > 0) ar.SerializeBytes(m_pairs.data(), n);
  if (ar.version() >= VERSION_COLLIDERS) {
    int32_t count = m_colliders.count();
    if (ar.isLoading()) {
      ar.serializeCount(count, 4);
      m_colliders.freeStorage();
      m_colliders.setCapacity(count);
      for (int i = 0; i < count; ++i) {
        eNode* node = nullptr;
        ar.serializePtr(node);
        if (node) m_colliders.append(node);
      }
    } else {
      ar.serializeInt(count);
      for (eNode*& node : m_colliders) ar.serializePtr(node);
    }
  }
  if (ar.isLoading()) {
    if (m_kind == PASSIVE) m_colliders.freeStorage();
    if (m_scene) m_scene->collisionMgr().enterLoadedBox(this, ar.name());
  }
}
