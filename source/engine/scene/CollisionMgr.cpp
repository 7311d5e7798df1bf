#include "engine/scene/CollisionMgr.h"

#include <cstdlib>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

E_IMPLEMENT_TABLE_CLASS(eCollisionMgr, eCollisionMgr, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(AxisListEntryRequest, AxisListEntryRequest, &defaultClassHandler)

eCollisionMgr::eCollisionMgr() { m_freeIds.append(0); }

eCollisionMgr::~eCollisionMgr() { reset(); }

int32_t eCollisionMgr::allocateId(bool isStatic) {
  int32_t id;
  if (isStatic) {
    id = m_boxes.count();
  } else {
    for (;;) {
      if (m_freeIds.isEmpty()) m_freeIds.append(m_boxes.count());
      id = m_freeIds.last();
      m_freeIds.pop();
      if (m_freeIds.isEmpty()) m_freeIds.append(id + 1);
      if (id > m_highestId) m_highestId = id;
      if (id >= m_boxes.count() || !m_boxes[id]) break;
    }
  }
  if (id >= MAX_BOXES) eFatal("eCollisionMgr: more than MAX_BOXES (%i) collision boxes.", MAX_BOXES);
  while (m_boxes.count() <= id) m_boxes.append(nullptr);
  for (int32_t i = id + 1; i < m_boxes.count(); ++i)
    if (eALBox* box = m_boxes[i]) box->setLowerPair(id, 0);
  return id;
}

void eCollisionMgr::releaseId(int32_t id) {
  if (id < 0 || id >= m_boxes.count()) return;
  m_freeIds.append(id);
  m_boxes[id] = nullptr;
}

void eCollisionMgr::insertBox(eALBox* box) {
  for (int axis = 0; axis < 3; ++axis) m_axes[axis].insert(*this, box->m_ends[axis]);
}

void eCollisionMgr::reset() {
  for (AxisList& list : m_axes) {
    while (!list.isEmpty()) {
      AxisListEntry* e = list.first();
      eALBox* box = boxAt(e->boxId);
      if (box && box->isRegistered() && box->m_table == this)
        box->unregister();
      else
        e->unlink();
    }
  }
  for (eALBox*& box : m_boxes) {
    if (!box) continue;
    box->m_table = nullptr;
    box->m_id = -1;
    box = nullptr;
  }
  m_boxes.freeStorage();
  m_freeIds.freeStorage();
  m_freeIds.append(0);
  m_highestId = 0;
  m_loading = false;
}

void eCollisionMgr::forgetNode(eNode* node) {
  for (int32_t i = 0; i < m_boxes.count(); ++i)
    if (eALBox* box = m_boxes[i])
      if (box->isRegistered()) box->forgetNode(node);
}

// ---- static requests ----

void eCollisionMgr::makeStaticBox(eNode* node, const eALBoxCoords& box) {
  eALBox* old = node->getALBox();
  if (old && old->kind() == eALBox::STATIC) return;
  if (old) old->unregister();
  eALBox* b = new eALBox;
  b->setKind(eALBox::STATIC);
  b->bindToNode(node, box);
}

void eCollisionMgr::flushRequests() {
  for (eRefPtr<AxisListEntryRequest>& r : m_requests)
    for (eNode* node : r->nodes) makeStaticBox(node, r->box);
  for (eRefPtr<AxisListEntryRequest>& r : m_requests) {
    eNode* node = r->node;
    if (!node) continue;
    eALBox* old = node->getALBox();
    if (old && old->kind() == eALBox::REQUEST) continue;
    if (old) old->unregister();
    node->setALBox(nullptr);
    eALBox* b = new eALBox;
    b->setKind(eALBox::REQUEST);
    b->bindToNode(node, r->box);
  }
  m_requests.freeStorage();
  m_templateBox = nullptr;
}

// ---- archive ----

void eCollisionMgr::serialize(Archive& ar) {
  int32_t n = m_freeIds.count();
  if (ar.isLoading()) {
    ar.serializeCount(n, 4);
    reset();
    m_freeIds.freeStorage();
    m_freeIds.setCapacity(n);
    for (int i = 0; i < n; ++i) {
      int32_t id = 0;
      ar.serializeInt(id);
      if (id < 0 || id >= MAX_BOXES)
        eFatal("%s: free collision box id %i outside 0 .. MAX_BOXES (%i).", ar.name(), id, MAX_BOXES);
      m_freeIds.append(id);
    }
  } else {
    ar.serializeInt(n);
    for (int32_t& id : m_freeIds) ar.serializeInt(id);
  }
  ar.serializeInt(m_highestId);
  if (ar.isLoading()) {
    if (m_highestId < 0 || m_highestId >= MAX_BOXES)
      eFatal("%s: highest collision box id %i outside 0 .. MAX_BOXES (%i).", ar.name(), m_highestId, MAX_BOXES);
    m_boxes.setCapacity(m_highestId + 1);
    for (int32_t i = 0; i <= m_highestId; ++i) m_boxes.append(nullptr);
    m_loading = true;
  }
}

void eCollisionMgr::enterLoadedBox(eALBox* box, const char* source) {
  int32_t id = box->m_id;
  if (!m_loading) eFatal("%s: collision box %i belongs to a scene that is not being loaded.", source, id);
  if (id < 0 || id >= MAX_BOXES)
    eFatal("%s: collision box id %i outside 0 .. MAX_BOXES (%i).", source, id, MAX_BOXES);
  while (m_boxes.count() <= id) m_boxes.append(nullptr);
  if (m_boxes[id]) eFatal("%s: two collision boxes have the id %i.", source, id);
  if (box->m_pairs.count() != (id + 1) / 2)
    eFatal("%s: collision box %i has %i pair bytes, not %i.", source, id, box->m_pairs.count(), (id + 1) / 2);
  for (int axis = 0; axis < 3; ++axis) {
    AxisListEntry* ends[2] = {&box->m_ends[axis].min, &box->m_ends[axis].max};
    for (int end = 0; end < 2; ++end) {
      AxisListEntry* e = ends[end];
      if (e->boxId != id || e->axis != axis || e->isMax != end)
        eFatal("%s: collision box %i has a mislabelled end point.", source, id);
      e->value = AxisList::clampCoord(e->value);
    }
  }
  m_boxes[id] = box;
  box->m_table = this;
  box->bindPairTable();
}

void eCollisionMgr::rebuildLists(const char* source) {
  m_loading = false;
  int registered = 0;
  for (int32_t id = 0; id < m_boxes.count(); ++id) {
    eALBox* box = m_boxes[id];
    if (!box) continue;
    ++registered;
    for (int axis = 0; axis < 3; ++axis) {
      AxisListEntry* ends[2] = {&box->m_ends[axis].min, &box->m_ends[axis].max};
      for (int end = 0; end < 2; ++end) {
        AxisListEntry* e = ends[end];
        for (int side = 0; side < 2; ++side) {
          int32_t link = box->m_links[axis][end][side];
          AxisListEntry* target = nullptr;
          if (link == eALBox::LINK_HEAD) {
            target = m_axes[axis].head();
          } else if (link == eALBox::LINK_TAIL) {
            target = m_axes[axis].tail();
          } else if (link != 0) {
            eALBox* other = boxAt(std::abs(link) - 2);
            if (other) target = link > 0 ? &other->m_ends[axis].max : &other->m_ends[axis].min;
          }
          if (!target) eFatal("%s: collision box %i has a broken link %i.", source, id, link);
          if (side == 0) {
            e->prev = target;
            if (target == m_axes[axis].head()) target->next = e;
          } else {
            e->next = target;
            if (target == m_axes[axis].tail()) target->prev = e;
          }
        }
      }
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    if (m_axes[axis].isConsistent(2 * registered)) continue;
    for (int a = 0; a < 3; ++a) {
      AxisList& list = m_axes[a];
      list.head()->next = list.tail();
      list.tail()->prev = list.head();
    }
    for (eALBox* box : m_boxes)
      if (box)
        for (eALBoxEndpoints& e : box->m_ends) e.min.next = e.min.prev = e.max.next = e.max.prev = nullptr;
    eFatal("%s: the collision box list of axis %c is broken.", source, "xyz"[axis]);
  }
}
