#include "engine/scene/AxisList.h"

#include <algorithm>

#include "engine/scene/ALBox.h"
#include "engine/scene/CollisionMgr.h"

AxisList::AxisList(int axis)
    : m_axisBit(uint8_t(eALBox::OVERLAP_X << (2 * axis))),
      m_ends{AxisEnd{HEAD_VALUE, HEAD_END}, AxisEnd{TAIL_VALUE, TAIL_END}} {}

// The pair of the two ends' boxes flips the given bits; passes within one box are ignored.
inline void AxisList::pass(eCollisionMgr& mgr, int32_t e, int32_t q, uint8_t bits) {
  int32_t a = boxOf(e), b = boxOf(q);
  if (a == b) return;
  int32_t high = std::max(a, b), low = std::min(a, b);
  int change = eALBox::flipPairBit(eCollisionMgr::pairTable(mgr.boxAt(high)), low, bits);
  if (change) eALBox::overlapChanged(mgr.boxAt(high), mgr.boxAt(low), change);
}

// The entry walks through the array, each entry it passes taking its place: backwards past the entries at or
// above x, forwards past those below x. Flipping the pair bit of an end of the other kind is branch-free;
// before the rare change of a whole overlap the entry is stored where it has got to, as the overlap
// messages may move boxes, and it is looked up again afterwards.
void AxisList::walkTo(eCollisionMgr& mgr, int32_t p, float x) {
  const AxisEnd e = m_ends[size_t(p)];
  const int32_t id = boxOf(e.end);
  const bool forwards = m_ends[size_t(p) + 1].value < x;
  const int32_t step = forwards ? 1 : -1;
  const uint8_t axisBit = m_axisBit;
  AxisEnd* a = m_ends.data();
  int32_t* at = m_at.data();
  eALBox* const* boxes = mgr.boxTable();
  uint8_t* mine = eCollisionMgr::pairTable(boxes[id]);
  do {
    const AxisEnd q = a[p + step];
    a[p] = q;
    at[q.end] = p;
    p += step;
    const int32_t other = boxOf(q.end);
    if (other == id) continue;
    const bool mineHigh = id > other;
    const int32_t low = mineHigh ? other : id;
    uint8_t* table = mineHigh ? mine : eCollisionMgr::pairTable(boxes[other]);
    const int change = eALBox::flipPairBit(table, low, uint8_t(axisBit & -((q.end ^ e.end) & 1)));
    if (!change) continue;
    a[p] = e;
    at[e.end] = p;
    eALBox::overlapChanged(mgr.boxAt(mineHigh ? id : other), mgr.boxAt(low), change);
    p = positionOf(e.end);
    if (p == UNLINKED) return;
    a = m_ends.data();
    at = m_at.data();
    boxes = mgr.boxTable();
    mine = eCollisionMgr::pairTable(boxes[id]);
  } while ((a[p + step].value < x) == forwards);
  a[p] = AxisEnd{x, e.end};
  at[e.end] = p;
}

void AxisList::insert(eCollisionMgr& mgr, int32_t boxId, float min, float max) {
  const int32_t minEnd = endOf(boxId, 0), maxEnd = endOf(boxId, 1);
  int32_t i = 1;
  for (; i < size() - 1 && m_ends[size_t(i)].value <= min; ++i) pass(mgr, m_ends[size_t(i)].end, minEnd, m_axisBit);
  int32_t j = i;
  for (; j < size() - 1 && m_ends[size_t(j)].value <= max; ++j)
    if (!isMaxOf(m_ends[size_t(j)].end)) pass(mgr, m_ends[size_t(j)].end, maxEnd, m_axisBit);
  insertAt(i, j, boxId, min, max);
}

void AxisList::insertAround(int32_t boxId, float min, float max, int32_t aroundId) {
  insertAt(positionOf(endOf(aroundId, 0)), positionOf(endOf(aroundId, 1)) + 1, boxId, min, max);
}

void AxisList::insertAt(int32_t i, int32_t j, int32_t boxId, float min, float max) {
  m_ends.resize(m_ends.size() + 2);
  auto at = m_ends.begin();
  std::copy_backward(at + j, m_ends.end() - 2, m_ends.end());
  std::copy_backward(at + i, at + j, at + j + 1);
  m_ends[size_t(i)] = AxisEnd{min, endOf(boxId, 0)};
  m_ends[size_t(j) + 1] = AxisEnd{max, endOf(boxId, 1)};
  if (m_at.size() < size_t(endOf(boxId, 1)) + 1) m_at.resize(size_t(endOf(boxId, 1)) + 1, UNLINKED);
  renumber(i);
}

void AxisList::remove(int32_t boxId) {
  // Unsigned, an unlinked end comes after every position.
  int32_t from = int32_t(std::min(uint32_t(positionOf(endOf(boxId, 0))), uint32_t(positionOf(endOf(boxId, 1)))));
  if (from == UNLINKED) return;
  auto kept = std::remove_if(m_ends.begin() + from, m_ends.end(),
                             [boxId](const AxisEnd& e) { return boxOf(e.end) == boxId; });
  m_ends.erase(kept, m_ends.end());
  m_at[size_t(endOf(boxId, 0))] = m_at[size_t(endOf(boxId, 1))] = UNLINKED;
  renumber(from);
}

void AxisList::assign(const std::vector<AxisEnd>& ends) {
  clear();
  m_ends.insert(m_ends.begin() + 1, ends.begin(), ends.end());
  int32_t last = -1;
  for (const AxisEnd& e : ends) last = std::max(last, e.end);
  m_at.assign(size_t(last + 1), UNLINKED);
  renumber(1);
}

void AxisList::clear() {
  m_ends.erase(m_ends.begin() + 1, m_ends.end() - 1);
  m_at.clear();
}

void AxisList::renumber(int32_t from) {
  for (int32_t p = from; p < size() - 1; ++p) place(p);
}

bool AxisList::isConsistent(int n) const {
  if (size() != n + 2 || m_ends.front().end != HEAD_END || m_ends.back().end != TAIL_END) return false;
  for (int32_t p = 1; p < size() - 1; ++p) {
    const AxisEnd& e = m_ends[size_t(p)];
    if (e.end < 0 || positionOf(e.end) != p) return false;
    if (p > 1 && !(e.value >= m_ends[size_t(p) - 1].value)) return false;
  }
  return true;
}
