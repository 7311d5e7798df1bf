#include "engine/scene/AxisList.h"

#include "engine/scene/ALBox.h"
#include "engine/scene/CollisionMgr.h"

namespace {
// The pair of the two entries' boxes flips its bit of the entries' axis when mask is all ones; passes within
// one box are ignored. Branch-free but for the rare change of a whole overlap.
inline void pass(eCollisionMgr& mgr, const AxisListEntry* e, const AxisListEntry* q, uint8_t mask) {
  if (e->boxId == q->boxId) return;
  bool eHigh = e->boxId > q->boxId;
  const AxisListEntry* high = eHigh ? e : q;
  int32_t low = eHigh ? q->boxId : e->boxId;
  int change = eALBox::flipPairBit(high->pairs, low, uint8_t((eALBox::OVERLAP_X << (2 * e->axis)) & mask));
  if (change) eALBox::overlapChanged(mgr.boxAt(high->boxId), mgr.boxAt(low), change);
}

inline uint8_t maskIfDiffer(uint8_t a, uint8_t b) { return uint8_t(-int(a != b)); }
}  // namespace

void AxisListEntry::walkTo(eCollisionMgr& mgr, float x) {
  if (x < value) {
    AxisListEntry* q = prev;
    while (q->value >= x) {
      pass(mgr, this, q, maskIfDiffer(q->isMax, isMax));
      q = q->prev;
    }
    unlink();
    linkAfter(q);
  } else {
    AxisListEntry* q = next;
    while (q->value < x) {
      pass(mgr, this, q, maskIfDiffer(q->isMax, isMax));
      q = q->next;
    }
    unlink();
    linkBefore(q);
  }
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
    pass(mgr, q, m, 0xFF);
    q = q->next;
  }
  m->linkBefore(q);
  AxisListEntry* big = &pair.max;
  q = m->next;
  while (q->value <= big->value && q != m_tail) {
    pass(mgr, q, big, maskIfDiffer(q->isMax, 1));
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
