#include "engine/scene/AxisList.h"

#include "engine/scene/ALBox.h"
#include "engine/scene/CollisionMgr.h"

namespace {
// The pair of the two entries' boxes flips on the entry's axis; passes within one box are ignored.
inline void pass(eCollisionMgr& mgr, const AxisListEntry* e, const AxisListEntry* q) {
  if (e->boxId == q->boxId) return;
  eALBox* a = mgr.boxAt(e->boxId);
  eALBox* b = mgr.boxAt(q->boxId);
  if (!a || !b) return;
  if (a->id() > b->id())
    eALBox::togglePairAxis(a, b, e->axis);
  else
    eALBox::togglePairAxis(b, a, e->axis);
}
}  // namespace

void AxisListEntry::unlink() {
  if (!next) return;
  prev->next = next;
  next->prev = prev;
  next = prev = nullptr;
}

void AxisListEntry::linkBefore(AxisListEntry* q) {
  prev = q->prev;
  next = q;
  q->prev->next = this;
  q->prev = this;
}

void AxisListEntry::linkAfter(AxisListEntry* q) {
  prev = q;
  next = q->next;
  q->next->prev = this;
  q->next = this;
}

void AxisListEntry::moveTo(eCollisionMgr& mgr, float x) {
  if (x == value) return;
  if (!next) {
    value = x;
    return;
  }
  if (x < prev->value) {
    AxisListEntry* q = prev;
    while (q->value >= x) {
      if (q->isMax != isMax) pass(mgr, this, q);
      q = q->prev;
    }
    unlink();
    linkAfter(q);
  } else if (x >= next->value) {
    AxisListEntry* q = next;
    while (q->value < x) {
      if (q->isMax != isMax) pass(mgr, this, q);
      q = q->next;
    }
    unlink();
    linkBefore(q);
  }
  value = x;
}

void eALBoxEndpoints::insertAround(eALBoxEndpoints& other) {
  min.linkBefore(&other.min);
  max.linkAfter(&other.max);
}

AxisList::AxisList() : m_head(new AxisListEntry), m_tail(new AxisListEntry) {
  m_head->value = HEAD_VALUE;
  m_head->isMax = 1;
  m_tail->value = TAIL_VALUE;
  m_tail->isMax = 0;
  m_head->next = m_tail;
  m_tail->prev = m_head;
}

// Entries still linked are cut loose, so that their boxes never reach the freed guards.
AxisList::~AxisList() {
  AxisListEntry* e = m_head->next;
  while (e && e != m_tail) {
    AxisListEntry* next = e->next;
    e->next = e->prev = nullptr;
    e = next;
  }
  m_head->next = nullptr;
  m_tail->prev = nullptr;
  delete m_head;
  delete m_tail;
}

void AxisList::insert(eCollisionMgr& mgr, eALBoxEndpoints& pair) {
  AxisListEntry* m = &pair.min;
  AxisListEntry* q = m_head->next;
  while (q->value <= m->value && q != m_tail) {
    pass(mgr, q, m);
    q = q->next;
  }
  m->linkBefore(q);
  AxisListEntry* big = &pair.max;
  q = m->next;
  while (q->value <= big->value && q != m_tail) {
    if (!q->isMax) pass(mgr, q, big);
    q = q->next;
  }
  big->linkBefore(q);
}

bool AxisList::isConsistent(int n) const {
  const AxisListEntry* p = m_head;
  for (int steps = 0; steps <= n; ++steps) {
    const AxisListEntry* q = p->next;
    if (!q || q->prev != p) return false;
    if (q == m_tail) return steps == n;
    if (p != m_head && !(q->value >= p->value)) return false;
    p = q;
  }
  return false;
}
