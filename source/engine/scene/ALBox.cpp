#include "engine/scene/ALBox.h"

#include <cstdio>
#include <iostream>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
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
  if (!node) return false;
  const eTypeInfo* const actor = &eClassTable::record(eClassRow::Actor);
  const eTypeInfo* const observer = eObserver::staticTypeInfo();
  const eTypeInfo* const rain = &eClassTable::record(eClassRow::eRain);
  for (const eTypeInfo* r = node->getTypeInfo(); r; r = r->base)
    if (r == actor || r == observer || r == rain) return true;
  return false;
}

// ---- construction ----

namespace {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define E_ALBOX_HEAP 1  // the sanitizer watches each box on its own
#endif
#endif

// The boxes of a thread: freed ones linked through their first bytes, then the rest of the newest block. Blocks
// are never handed back; each links to the one before it, so that they stay reachable.
struct BoxBlocks {
  void* freed;
  char* next;
  char* end;
  void* newest;
};
thread_local BoxBlocks t_boxes{};
constexpr size_t BOXES_PER_BLOCK = 128;
constexpr size_t BLOCK_LINK = 16;  // the link to the block before, ahead of the boxes

void* newBoxBlock(BoxBlocks& b) {
  char* block = static_cast<char*>(memAllocChecked(BLOCK_LINK + BOXES_PER_BLOCK * sizeof(eALBox)));
  *reinterpret_cast<void**>(block) = b.newest;
  b.newest = block;
  b.next = block + BLOCK_LINK + sizeof(eALBox);
  b.end = block + BLOCK_LINK + BOXES_PER_BLOCK * sizeof(eALBox);
  return block + BLOCK_LINK;
}
}  // namespace

void* eALBox::operator new(size_t size) {
#if !defined(E_ALBOX_HEAP)
  if (size == sizeof(eALBox)) {
    BoxBlocks& b = t_boxes;
    if (void* p = b.freed) {
      b.freed = *static_cast<void**>(p);
      return p;
    }
    if (b.next == b.end) [[unlikely]]
      return newBoxBlock(b);
    void* p = b.next;
    b.next += sizeof(eALBox);
    return p;
  }
#endif
  return ::operator new(size);
}

void eALBox::operator delete(void* p, size_t size) noexcept {
#if !defined(E_ALBOX_HEAP)
  if (size == sizeof(eALBox) && p) {
    BoxBlocks& b = t_boxes;
    *static_cast<void**>(p) = b.freed;
    b.freed = p;
    return;
  }
#endif
  ::operator delete(p);
}

eALBox::eALBox() { ++s_liveCount; }

eALBox::eALBox(eNode* node, const eALBoxCoords& box) : eALBox() { bindToNode(node, box); }

eALBox::eALBox(const eALBox* source, Cloner& cloner)
    : eRefCounter(source, cloner), m_coords(source->m_coords), m_kind(source->m_kind) {
  ++s_liveCount;
  m_owner = cloner.cloneAs(source->m_owner);
}

eALBox::~eALBox() {
  --s_liveCount;
  if (m_scene) {
    eCollisionMgr& mgr = m_scene->collisionMgr();
    mgr.removeForgetter(m_id);
    if (m_kind == STATIC) {
      unregisterStatic(mgr);
    } else {
      endAllOverlaps(mgr);
      unlinkEnds(mgr);
    }
    m_scene = nullptr;
  }
  if (m_table && m_table->boxAt(m_id) == this) m_table->setBoxSlot(m_id, nullptr);
}

void eALBox::bindToNode(eNode* node, const eALBoxCoords& box) {
  unregister();
  node->setALBox(this);
  m_owner = node;
  if (m_kind < STATIC) m_kind = isActiveNode(node) ? ACTIVE : PASSIVE;
  // Four lanes at a time: the first four coordinates and the last four, the middle two alike in both.
  storeFloat4(&m_coords.v[0], AxisList::clampCoords(loadFloat4(&box.v[0])));
  storeFloat4(&m_coords.v[2], AxisList::clampCoords(loadFloat4(&box.v[2])));
  if (m_kind == STATIC) {
    if (eScene* scene = findSceneOf(node)) assignId(scene->collisionMgr());
  } else {
    registerInScene();
  }
}

// ---- coordinates ----

eALBoxCoords eALBox::getBox() const { return m_coords; }

// The minima and the maxima of a box as the first three lanes of two vectors.
static Float4 minLanes(const eALBoxCoords& c) { return loadFloat4(&c.v[0]); }
static Float4 maxLanes(const eALBoxCoords& c) {
  const Float4 v = loadFloat4(&c.v[2]);
  return __builtin_shufflevector(v, v, 1, 2, 3, 3);
}

void eALBox::setBox(const eALBoxCoords& box) {
  moveEnds(AxisList::clampCoords(minLanes(box)), AxisList::clampCoords(maxLanes(box)));
}

void eALBox::setCenter(float x, float y, float z) {
  const Float4 centre{x, y, z, z};
  const Float4 half = (maxLanes(m_coords) - minLanes(m_coords)) / 2.0f;
  moveEnds(AxisList::clampCoords(centre - half), AxisList::clampCoords(centre + half));
}

// Each axis's minimum end moves first, then its maximum end. Both ends of an axis read their places and
// neighbours before the first of them moves, so that the tests of the moves do not wait on those reads; a maximum
// end looks again when its minimum end walked. After overlap callbacks the remaining ends look everything up again.
inline void eALBox::moveEnds(Float4 lo, Float4 hi) {
  const float c[6] = {lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]};
  eScene* const scene = m_scene;
  if (!scene) {
    for (int i = 0; i < 6; ++i) m_coords.v[(i >> 1) + 3 * (i & 1)] = c[i];
    return;
  }
  eCollisionMgr& mgr = scene->collisionMgr();
  mgr.prepareMove();
  AxisList& xs = mgr.listedAxis(0);
  AxisList& ys = mgr.listedAxis(1);
  const int32_t low = AxisList::endOf(m_id, 0), high = low + 1;
  // A box whose ends are going in moves them one by one: it is on x and y, or on none.
  if (!xs.lists(low)) [[unlikely]] {
    moveEndsFrom(0, c);
    return;
  }
  const AxisList::Look lx[2] = {xs.lookListed(low), xs.lookListed(high)};
  if (moveAxisEnds<0>(mgr, xs, lx, high, c)) return;
  const AxisList::Look ly[2] = {ys.lookListed(low), ys.lookListed(high)};
  if (moveAxisEnds<1>(mgr, ys, ly, high, c)) return;
  mgr.testWaitingZ();
  if (!mgr.listedZ().moveBoth(low, c[4], c[5])) {
    moveEndsFrom(4, c);
    return;
  }
  m_coords.v[2] = c[4];
  m_coords.v[5] = c[5];
}

// The moves of an axis's two ends, with their looks; true when overlap callbacks ran, after which the remaining
// ends have been moved too.
template <int AXIS>
inline bool eALBox::moveAxisEnds(eCollisionMgr& mgr, AxisList& list, const AxisList::Look* l, int32_t high,
                                 const float* c) {
  const AxisList::Look& min = l[0];
  int moved = list.moveListed<0>(mgr, min, c[2 * AXIS]);
  m_coords.v[AXIS] = c[2 * AXIS];
  if (moved == 2) {
    moveEndsFrom(2 * AXIS + 1, c);
    return true;
  }
  const AxisList::Look& max = l[1];
  moved = list.moveListed<1>(mgr, AxisList::stillHolds(moved, max, min) ? max : list.lookListed(high),
                             c[2 * AXIS + 1]);
  m_coords.v[AXIS + 3] = c[2 * AXIS + 1];
  if (moved == 2) {
    moveEndsFrom(2 * AXIS + 2, c);
    return true;
  }
  return false;
}

// The overlap messages of a walk may take the box out of its scene, so the scene is looked up again after them.
void eALBox::moveEndsFrom(int from, const float* c) {
  eScene* scene = m_scene;
  for (int i = from; i < 6; ++i) {
    const int axis = i >> 1, isMax = i & 1;
    if (scene) {
      eCollisionMgr& mgr = scene->collisionMgr();
      mgr.prepareMove();
      const int32_t end = AxisList::endOf(m_id, isMax);
      bool called;
      if (axis == 2) mgr.testWaitingZ();
      // Moved from the start, the z ends have already failed to move together.
      if (i == 4 && from < 4 && mgr.listedZ().moveBoth(end, c[4], c[5])) {
        m_coords.v[2] = c[4];
        m_coords.v[5] = c[5];
        return;
      }
      if (axis == 2) {
        called = mgr.listedZ().move(mgr, end, c[i]);
      } else {
        AxisList& list = mgr.listedAxis(axis);
        called = list.moveLooked(mgr, end, list.look(end), c[i]);
      }
      if (called) scene = m_scene;
    }
    m_coords.v[axis + 3 * isMax] = c[i];
  }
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
  if (m_scene == scene && forgetsNodes()) mgr.addForgetter(m_id);
}

void eALBox::assignId(eCollisionMgr& mgr) {
  m_id = mgr.allocateId(m_kind >= STATIC);
  m_pairs.reset((m_id + 1) / 2);
  mgr.setBoxSlot(m_id, this);
  m_table = &mgr;
  mgr.noteCallbacks(this);
}

void eALBox::setKind(uint8_t kind) {
  if (m_table && m_table->boxAt(m_id) == this) {
    m_table->makeWaitingCalls();
    m_kind = kind;
    m_table->noteCallbacks(this);
    return;
  }
  m_kind = kind;
}

void eALBox::registerDynamic(eCollisionMgr& mgr) {
  assignId(mgr);
  mgr.stampRegistration(this);
  writeId();
  mgr.queueInsert(this);
}

// A static box takes over the sweep-and-prune state of the template box, around which it is listed: the
// template's pair table, a full overlap with the template, the template's pairs with the static boxes at the
// top of the table (down to the first other box; empty slots are passed over) and the template's colliders
// that are not static. Without a listed template it is inserted like any other box. Until it is listed it takes no
// departures, and one in its callbacks leaves at once.
void eALBox::registerStatic(eCollisionMgr& mgr) {
  mgr.settle();
  if (m_id < 0 || mgr.boxAt(m_id) != this) assignId(mgr);
  m_since = UINT64_MAX;
  writeId();
  mgr.enterCallbacks();
  insertStatic(mgr);
  mgr.leaveCallbacks();
  mgr.stampRegistration(this);
}

void eALBox::insertStatic(eCollisionMgr& mgr) {
  eALBox* t = mgr.templateBox();
  if (!t || t == this || t->scene() != m_scene || !mgr.isListed(t)) {
    mgr.insertBox(this);
    return;
  }
  mgr.catchUpPairs(t);
  copyPairsFrom(t);
  setPair(this, t, OVERLAP_ALL);
  overlapBegin(t);
  t->overlapBegin(this);
  for (int32_t i = mgr.boxCount() - 1; i >= 0; --i) {
    eALBox* other = mgr.boxAt(i);
    if (!other || other == this || other == t) continue;
    if (other->m_kind != STATIC) break;
    if (!other->isRegistered()) continue;
    uint8_t nibble = pairBits(t, other);
    setPair(this, other, nibble);
    if ((nibble & OVERLAP_ALL) == OVERLAP_ALL) {
      overlapBegin(other);
      other->overlapBegin(this);
    }
  }
  m_colliders.freeStorage();
  for (eNode* node : t->m_colliders) {
    const eALBox* box = node->getALBox();
    if (!box || box->m_kind != STATIC) m_colliders.append(node);
  }
  m_coords = t->m_coords;
  mgr.insertAround(this, t);
}

void eALBox::unregister() {
  if (!m_scene) return;
  eCollisionMgr& mgr = m_scene->collisionMgr();
  mgr.removeForgetter(m_id);
  if (m_kind == STATIC) {
    unregisterStatic(mgr);
  } else {
    endAllOverlaps(mgr);
    unlinkEnds(mgr);
    m_pairs.reset(0);
    m_id = -1;
    m_table = nullptr;
  }
  m_scene = nullptr;
}

// A static box keeps its id; its overlaps end and its pair bits are cleared so that it can register again.
void eALBox::unregisterStatic(eCollisionMgr& mgr) {
  mgr.settle();
  for (int32_t i = 0; i < mgr.boxCount(); ++i) {
    eALBox* other = mgr.boxAt(i);
    if (!other || other == this) continue;
    if (other->isRegistered() && (pairBits(this, other) & OVERLAP_ALL) == OVERLAP_ALL) {
      overlapEnd(other);
      other->overlapEnd(this);
    }
    setPair(this, other, 0);
  }
  mgr.catchUpPairs(this);
  unlinkEnds(mgr);
  m_colliders.freeStorage();
}

// The higher boxes' tables take over the pairs' axis bits from the lists, which this box is about to leave.
void eALBox::endAllOverlaps(eCollisionMgr& mgr) {
  mgr.settle();
  for (int32_t i = mgr.endOverlapsOfLeaving(this); i < mgr.boxCount(); ++i) {
    eALBox* other = mgr.boxAt(i);
    if (!other || other == this || !other->isRegistered()) continue;
    uint8_t bits = pairBits(this, other);
    if (i > m_id) other->setLowerPair(m_id, bits);
    if ((bits & OVERLAP_ALL) != OVERLAP_ALL) continue;
    overlapEnd(other);
    other->overlapEnd(this);
  }
  mgr.releaseId(m_id);
}

void eALBox::unlinkEnds(eCollisionMgr& mgr) { mgr.unlinkBox(m_id); }

// ---- pairs ----

const eArray<eNode*>& eALBox::colliders() const {
  if (m_table) m_table->settle();
  return m_colliders;
}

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
  const eALBox* high = a->m_id > b->m_id ? a : b;
  const eALBox* low = high == a ? b : a;
  uint8_t stored = high->lowerPair(low->m_id);
  const eCollisionMgr* mgr = high->m_table;
  if (!mgr || low->m_table != mgr || !mgr->isListed(high) || !mgr->isListed(low)) return stored;
  return uint8_t((stored & TOUCH) | mgr->overlapBits(high->m_id, low->m_id));
}

uint8_t eALBox::putNibble(uint8_t byte, int32_t lowId, uint8_t nibble) {
  int shift = lowId & 1;
  return uint8_t((byte & ~(PAIR_BITS << shift)) | ((nibble & PAIR_BITS) << shift));
}

void eALBox::setPair(eALBox* a, eALBox* b, uint8_t nibble) {
  if (a->m_id == b->m_id || a->m_id < 0 || b->m_id < 0) return;
  if (a->m_id > b->m_id)
    a->setLowerPair(b->m_id, nibble);
  else
    b->setLowerPair(a->m_id, nibble);
}

void eALBox::togglePairAxis(eALBox* high, eALBox* low, int axis) {
  uint8_t old = high->lowerPair(low->m_id);
  uint8_t now = uint8_t(old ^ (OVERLAP_X << (2 * axis)));
  high->setLowerPair(low->m_id, now);
  bool was = (old & OVERLAP_ALL) == OVERLAP_ALL, is = (now & OVERLAP_ALL) == OVERLAP_ALL;
  if (was != is) overlapChanged(high, low, is ? 1 : -1);
}

void eALBox::overlapChanged(eALBox* high, eALBox* low, int change) {
  eCollisionMgr* mgr = high->m_table;
  mgr->makeWaitingCalls();
  mgr->enterCallbacks();
  if (change > 0) {
    high->overlapBegin(low);
    low->overlapBegin(high);
  } else {
    high->overlapEnd(low);
    low->overlapEnd(high);
    sendTouchMessages(high, low->m_owner, false);
  }
  mgr->leaveCallbacks();
}

void eALBox::setLowerPair(int32_t lowId, uint8_t nibble) {
  const uint8_t byte = m_pairs.byte(lowId >> 1);
  if ((nibble & PAIR_BITS) && !(byte & (PAIR_BITS << (lowId & 1))) && m_table) m_table->noteNibble(lowId, m_id);
  if ((nibble & TOUCH) && m_table) m_table->noteTouch(lowId, m_id);
  m_pairs.setByte(lowId >> 1, putNibble(byte, lowId, nibble));
}

void eALBox::copyPairsFrom(const eALBox* source) {
  for (int32_t i = 0; i < m_pairs.count() && i < source->m_pairs.count(); ++i)
    for (int32_t low = 2 * i; low < 2 * i + 2; ++low) setLowerPair(low, source->lowerPair(low));
}

void sendTouchMessages(eALBox* box, eNode* node, bool touch) {
  eNode* holder = findNodeWithALBox(node);
  if (!holder || !box->owner()) return;
  eALBox* other = holder->getALBox();
  if (other == box || !other->isRegistered() || other->scene() != box->scene()) return;
  if (eALBox::isTouching(box, other) == touch) return;
  const char* name = touch ? "touch" : "untouch";
  if (isKeyToggled(KEY_TOUCH_TRACE)) {
    eString trace = eString::format("%s : %s ---> %s\n", name, node->getFullName().c_str(), box->owner()->name().c_str());
    if (holder != node) trace += eString::format("no albox at : %s\n", node->name().c_str());
    if (nodeSurfaceTag) {
      const eString tag = nodeSurfaceTag(node);
      if (!tag.isEmpty()) trace += tag + "\n";
    }
    fputs(trace.c_str(), stdout);
    std::clog << trace.c_str();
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

static int32_t encodeLink(int32_t end) {
  int32_t id = AxisList::boxOf(end);
  if (id < 0) return AxisList::isMaxOf(end) ? eALBox::LINK_HEAD : eALBox::LINK_TAIL;
  return AxisList::isMaxOf(end) ? id + 2 : -(id + 2);
}

void eALBox::encodeLinks(int axis, int isMax, int32_t links[2]) const {
  links[0] = links[1] = 0;
  if (!m_scene) return;
  const int32_t end = AxisList::endOf(m_id, isMax);
  if (axis == 2) {
    const KeyedAxis& z = m_scene->collisionMgr().zAxis();
    if (z.positionOf(end) == KeyedAxis::UNLINKED) return;
    int32_t prev, next;
    z.neighbours(end, prev, next);
    links[0] = encodeLink(prev);
    links[1] = encodeLink(next);
    return;
  }
  const AxisList& list = m_scene->collisionMgr().axis(axis);
  int32_t p = list.positionOf(end);
  if (p == AxisList::UNLINKED) return;
  links[0] = encodeLink(list.at(p - 1).end);
  links[1] = encodeLink(list.at(p + 1).end);
}

eArray<uint8_t> eALBox::archivedPairs() const {
  eArray<uint8_t> pairs;
  pairs.setCapacity(m_pairs.count());
  for (int32_t i = 0; i < m_pairs.count(); ++i) pairs.append(m_pairs.byte(i));
  if (m_table)
    for (int32_t low = 0; low < m_id && low < m_table->boxCount(); ++low)
      if (const eALBox* other = m_table->boxAt(low))
        pairs[low >> 1] = putNibble(pairs[low >> 1], low, pairBits(this, other));
  return pairs;
}

void eALBox::serialize(Archive& ar) {
  // A loading box refers to its scene only once the scene's manager has taken it, so that a record cut short
  // leaves nothing to unlink.
  if (ar.isSaving() && m_table) m_table->settle();
  eScene* scene = m_scene;
  ar.serializePtr(scene);
  ar.serializePtr(m_owner);
  m_kind = isActiveNode(m_owner) ? ACTIVE : PASSIVE;
  int32_t reserved = 0;
  ar.serializeInt(reserved);
  ar.serializeInt(m_id);
  eALBoxLinks links;
  for (int axis = 0; axis < 3; ++axis) {
    for (int isMax = 0; isMax < 2; ++isMax) {
      int16_t endId = m_endId;
      uint8_t maxByte = uint8_t(isMax), axisByte = uint8_t(axis);
      ar.serializeFloat(m_coords.v[axis + 3 * isMax]);
      ar.serializeShort(endId);
      ar.serializeByte(maxByte);
      ar.serializeByte(axisByte);
      int32_t* link = links.link[axis][isMax];
      if (ar.isSaving()) encodeLinks(axis, isMax, link);
      ar.serializeInt(link[0]);
      ar.serializeInt(link[1]);
      if (ar.isLoading()) {
        if (axis == 0 && isMax == 0) m_endId = endId;
        if (maxByte != isMax || axisByte != axis || endId != m_endId)
          eFatal("%s: collision box %i has a mislabelled end point.", ar.name(), m_id);
      }
    }
  }
  int32_t n = m_pairs.count();
  if (ar.isLoading()) {
    ar.serializeCount(n, 1);
    m_pairs.reset(n);
    if (n > 0) ar.SerializeBytes(m_pairs.data(), n);
  } else {
    ar.serializeInt(n);
    if (m_scene) m_scene->collisionMgr().catchUpPairs(this);
    eArray<uint8_t> pairs = archivedPairs();
    if (n > 0) ar.SerializeBytes(pairs.data(), n);
  }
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
    if (scene) scene->collisionMgr().enterLoadedBox(this, links, ar.name());
    m_scene = scene;
  }
}
