#pragma once
// eInputHistory: the client's recent inputs with their session times and steps, replayed on top of the server's
// state of the local hero to predict where it stands now.
#include "engine/input/FrameState.h"
#include "net/NetMgr.h"

class Actor;

class eInputHistory {
 public:
  static constexpr int CAPACITY = 128;

  struct Entry {
    eNetInput input;
    float time;
    float step;
  };

  // Drops the oldest entry when full.
  void record(const eNetInput& input, float time, float step);
  void dropOlderThan(float time);
  void clear() { m_head = m_tail = 0; }
  int count() const { return (m_tail - m_head + CAPACITY) % CAPACITY; }
  const Entry& at(int i) const { return m_entries[(m_head + i) % CAPACITY]; }

 private:
  Entry m_entries[CAPACITY] = {};
  int m_head = 0;
  int m_tail = 0;
};

eInputHistory& theInputHistory();
