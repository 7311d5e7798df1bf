/*
 * Copies an object and everything its clone method reaches, with m_map remembering which copy
 * belongs to which source. The map outlives a call, so cloning the same object again through one
 * Cloner gives the earlier copy.
 */
#include "core/lang/Cloner.h"

#include "core/platform/Log.h"

eObject* Cloner::clone(eObject* object) {
  if (!object) return nullptr;
  if (eObject* copy = findClone(object)) return copy;
  struct Depth {
    explicit Depth(Cloner& c) : cloner(c) { ++cloner.m_depth; }
    ~Depth() {
      if (--cloner.m_depth == 0) cloner.m_whenDone.freeStorage();
    }
    Cloner& cloner;
  } depth(*this);
  // The object's own clone method calls back into this Cloner for its parts, which raises m_depth
  // above 1 for them.
  eObject* copy = object->clone(*this);
  if (!copy) eFatal("no clone in %s.", object->getTypeInfo()->name);
  // The depth is still 1 here, so a clone made inside a binding counts as nested and does not
  // start this loop again.
  if (m_depth == 1)
    for (int i = 0; i < m_whenDone.count(); ++i) m_whenDone[i]();
  return copy;
}

void Cloner::whenDone(std::function<void()> bind) { m_whenDone.append(std::move(bind)); }

void Cloner::add(eObject* source, eObject* copy) { m_map.append({source, copy}); }

eObject* Cloner::findClone(const eObject* source) const {
  for (const Pair& p : m_map)
    if (p.source == source) return p.copy;
  return nullptr;
}
