#pragma once
// eArray: growable array {count, capacity, data} with the engine's exact growth rules.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

void eArrayAllocFailed(uint64_t bytes);

template <typename T>
class eArray {
 public:
  eArray() = default;
  explicit eArray(int capacity) { setCapacity(capacity); }
  eArray(const eArray& o) {
    setCapacity(o.m_count);
    for (int i = 0; i < o.m_count; ++i) new (&m_data[i]) T(o.m_data[i]);
    m_count = o.m_count;
  }
  eArray& operator=(const eArray& o) {
    if (this != &o) {
      eArray copy(o);
      swap(copy);
    }
    return *this;
  }
  eArray(eArray&& o) noexcept { swap(o); }
  eArray& operator=(eArray&& o) noexcept {
    swap(o);
    return *this;
  }
  ~eArray() { freeStorage(); }

  void swap(eArray& o) noexcept {
    std::swap(m_count, o.m_count);
    std::swap(m_capacity, o.m_capacity);
    std::swap(m_data, o.m_data);
  }

  int count() const { return m_count; }
  int capacity() const { return m_capacity; }
  bool isEmpty() const { return m_count == 0; }
  T* at(int i) { return &m_data[i]; }
  const T* at(int i) const { return &m_data[i]; }
  T& operator[](int i) { return m_data[i]; }
  const T& operator[](int i) const { return m_data[i]; }
  T* data() { return m_data; }
  const T* data() const { return m_data; }
  T* begin() { return m_data; }
  T* end() { return m_data + m_count; }
  const T* begin() const { return m_data; }
  const T* end() const { return m_data + m_count; }
  T& last() { return m_data[m_count - 1]; }

  void append(const T& v) {
    if (m_count + 1 > m_capacity) {
      T keep(v);  // v may live in this array
      setCapacity(2 * m_count + 2);
      new (&m_data[m_count]) T(std::move(keep));
    } else {
      new (&m_data[m_count]) T(v);
    }
    ++m_count;
  }
  // Appends n copies of v (which must not live in this array).
  void appendCopies(int n, const T& v) {
    if (n <= 0) return;
    reserve(n);
    for (int i = 0; i < n; ++i) new (&m_data[m_count + i]) T(v);
    m_count += n;
  }
  void reserve(int n) {
    if (m_count + n > m_capacity) setCapacity(2 * (m_count + n));
  }
  void pop() {
    if (m_count > 0) m_data[--m_count].~T();
  }
  // Removes element i, keeping the order of the rest.
  void removeOrdered(int i) {
    for (int k = i; k + 1 < m_count; ++k) m_data[k] = std::move(m_data[k + 1]);
    pop();
  }
  // Removes element i by moving the last element into its place.
  void removeSwap(int i) {
    if (i != m_count - 1) m_data[i] = std::move(m_data[m_count - 1]);
    pop();
  }
  void clear() {
    while (m_count > 0) pop();
  }
  int indexOf(const T& v) const {
    for (int i = 0; i < m_count; ++i)
      if (m_data[i] == v) return i;
    return -1;
  }

  void setCapacity(int n) {
    if (n == m_capacity) return;
    if (n < 0) n = 0;
    uint64_t bytes = uint64_t(n) * sizeof(T);
    T* block = nullptr;
    if (n > 0) {
      block = static_cast<T*>(malloc(bytes > UINT32_MAX ? SIZE_MAX : size_t(bytes)));
      if (!block) eArrayAllocFailed(bytes);
    }
    int keep = m_count < n ? m_count : n;
    for (int i = 0; i < keep; ++i) {
      new (&block[i]) T(std::move(m_data[i]));
      m_data[i].~T();
    }
    for (int i = keep; i < m_count; ++i) m_data[i].~T();
    free(m_data);
    m_data = block;
    m_capacity = n;
    m_count = keep;
  }
  void freeStorage() {
    if (!m_data) return;  // an array that never held storage, as most of an actor's are
    for (int i = 0; i < m_count; ++i) m_data[i].~T();
    free(m_data);
    m_data = nullptr;
    m_count = m_capacity = 0;
  }

 private:
  int m_count = 0;
  int m_capacity = 0;
  T* m_data = nullptr;
};

// An eArray whose elements may also leave from the front in constant time: removing element i moves the shorter
// side of the array, so emptying it from either end costs each element once. The slots before the front hold
// default values.
template <typename T>
class eFrontArray {
 public:
  int count() const { return m_slots.count() - m_front; }
  bool isEmpty() const { return count() == 0; }
  T& operator[](int i) { return m_slots[m_front + i]; }
  const T& operator[](int i) const { return m_slots[m_front + i]; }
  T* begin() { return m_slots.begin() + m_front; }
  T* end() { return m_slots.end(); }
  const T* begin() const { return m_slots.begin() + m_front; }
  const T* end() const { return m_slots.end(); }

  void append(const T& v) {
    // A full array whose front is at least as long as its elements moves them down before growing.
    if (m_front > 0 && m_slots.count() == m_slots.capacity() && m_front >= count()) {
      T keep(v);  // v may live in this array
      compact();
      m_slots.append(keep);
      return;
    }
    m_slots.append(v);
  }
  void pop() {
    m_slots.pop();
    if (isEmpty()) clear();
  }
  // Removes element i, keeping the order of the rest.
  void removeOrdered(int i) {
    if (i < count() / 2) {
      for (int k = m_front + i; k > m_front; --k) m_slots[k] = std::move(m_slots[k - 1]);
      m_slots[m_front] = T();
      if (++m_front == m_slots.count()) clear();
    } else {
      m_slots.removeOrdered(m_front + i);
    }
  }
  void setCapacity(int n) {
    compact();
    m_slots.setCapacity(n);
  }
  void clear() {
    m_slots.clear();
    m_front = 0;
  }
  void freeStorage() {
    m_slots.freeStorage();
    m_front = 0;
  }
  void swap(eFrontArray& o) noexcept {
    m_slots.swap(o.m_slots);
    std::swap(m_front, o.m_front);
  }

 private:
  // The elements to the start of the slots.
  void compact() {
    if (m_front == 0) return;
    const int n = count();
    for (int i = 0; i < n; ++i) m_slots[i] = std::move(m_slots[m_front + i]);
    while (m_slots.count() > n) m_slots.pop();
    m_front = 0;
  }

  eArray<T> m_slots;
  int m_front = 0;
};
