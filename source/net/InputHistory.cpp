/*
 * Keeps entries in a ring where equal head and tail mean empty, so it holds 127 of its 128 slots
 * at most.
 */
#include "net/InputHistory.h"

void eInputHistory::record(const eNetInput& input, float time, float step) {
  if (count() == CAPACITY - 1) m_head = (m_head + 1) % CAPACITY;
  m_entries[m_tail] = Entry{input, time, step};
  m_tail = (m_tail + 1) % CAPACITY;
}

// Relies on entries being recorded in rising time order; one exactly at time stays.
void eInputHistory::dropOlderThan(float time) {
  while (count() > 0 && m_entries[m_head].time < time) m_head = (m_head + 1) % CAPACITY;
}

eInputHistory& theInputHistory() {
  static eInputHistory s_history;
  return s_history;
}
