#pragma once
// AxisListEntry and AxisList: the sorted, doubly linked end points of the collision boxes along one axis.
#include <cstdint>

class eCollisionMgr;

struct AxisListEntry {
  AxisListEntry* next = nullptr;
  AxisListEntry* prev = nullptr;
  float value = 0;
  int16_t boxId = -1;
  uint8_t isMax = 0;
  uint8_t axis = 0;
  uint8_t* pairs = nullptr;  // the box's pair table, read when this box has the higher id of a pair

  AxisListEntry() = default;
  AxisListEntry(const AxisListEntry&) = delete;
  AxisListEntry& operator=(const AxisListEntry&) = delete;
  ~AxisListEntry() { unlink(); }

  void unlink() {
    if (!next) return;
    prev->next = next;
    next->prev = prev;
    next = prev = nullptr;
  }
  void linkBefore(AxisListEntry* q) {
    prev = q->prev;
    next = q;
    q->prev->next = this;
    q->prev = this;
  }
  void linkAfter(AxisListEntry* q) {
    prev = q;
    next = q->next;
    q->next->prev = this;
    q->next = this;
  }
  // Moves a linked entry to x, passing every end of the other kind on the way. Sorted order bounds the
  // walk's side: below the value only the entries before can be passed, above only those after.
  void moveTo(eCollisionMgr& mgr, float x) {
    if (x == value) return;
    if (next && (x < value ? x < prev->value : x >= next->value)) walkTo(mgr, x);
    value = x;
  }

 private:
  void walkTo(eCollisionMgr& mgr, float x);
};

// The two ends of one axis of a box.
struct eALBoxEndpoints {
  AxisListEntry min;
  AxisListEntry max;

  // Links min just before the other's min and max just after the other's max.
  void insertAround(eALBoxEndpoints& other);
};

class AxisList {
 public:
  // The guards: -1.0e15 and 1.0e15 rounded to single precision.
  static constexpr float HEAD_VALUE = -999999986991104.0f;
  static constexpr float TAIL_VALUE = 999999986991104.0f;
  // Box coordinates are clamped to this magnitude, strictly inside the guards; NaN becomes 0.
  static constexpr float MAX_COORD = 1.0e14f;

  AxisList();
  ~AxisList();
  AxisList(const AxisList&) = delete;
  AxisList& operator=(const AxisList&) = delete;

  static float clampCoord(float x) { return x == x ? (x < -MAX_COORD ? -MAX_COORD : (x > MAX_COORD ? MAX_COORD : x)) : 0.0f; }

  AxisListEntry* head() { return m_head; }
  AxisListEntry* tail() { return m_tail; }
  AxisListEntry* first() { return m_head->next; }
  bool isEmpty() const { return m_head->next == m_tail; }
  // Links a box's two ends into the list, passing the entries below them.
  void insert(eCollisionMgr& mgr, eALBoxEndpoints& pair);
  // True when the list runs from head to tail through exactly n entries in order of value.
  bool isConsistent(int n) const;

 private:
  AxisListEntry* m_head;
  AxisListEntry* m_tail;
};
