#pragma once
// Cloner: copies an object graph in one pass, each object once, cycles included.
#include "core/lang/Object.h"

class Cloner {
 public:
  Cloner() = default;
  Cloner(const Cloner&) = delete;
  Cloner& operator=(const Cloner&) = delete;

  eObject* clone(eObject* object);
  template <typename T>
  T* cloneAs(T* object) {
    return static_cast<T*>(clone(object));
  }
  template <typename T>
  T* cloneRef(eRefPtr<T> ref) {
    return static_cast<T*>(clone(ref.get()));
  }
  void add(eObject* source, eObject* copy);
  eObject* findClone(const eObject* source) const;
  int mode() const { return m_mode; }

 private:
  struct Pair {
    eObject* source;
    eObject* copy;
  };
  int m_mode = 1;
  eArray<Pair> m_map;
};
