#include "core/lang/Cloner.h"

#include "core/platform/Log.h"

eObject* Cloner::clone(eObject* object) {
  if (!object) return nullptr;
  if (eObject* copy = findClone(object)) return copy;
  eObject* copy = object->clone(*this);
  if (!copy) eFatal("no clone in %s.", object->getTypeInfo()->name);
  return copy;
}

void Cloner::add(eObject* source, eObject* copy) { m_map.append({source, copy}); }

eObject* Cloner::findClone(const eObject* source) const {
  for (const Pair& p : m_map)
    if (p.source == source) return p.copy;
  return nullptr;
}
