#pragma once
// Cloner: copies an object graph in one pass, each object once, cycles included.
#include <functional>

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
  // Runs bind once the outermost clone returns: a copy may then refer to the copy of its owner,
  // which is still being constructed while its parts are cloned.
  void whenDone(std::function<void()> bind);

 private:
  struct Pair {
    eObject* source;
    eObject* copy;
  };
  int m_mode = 1;
  int m_depth = 0;
  eArray<Pair> m_map;
  eArray<std::function<void()>> m_whenDone;
};
