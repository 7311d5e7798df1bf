/*
 * Maps time to a point on a path: the percentage from the float controller becomes the parameter
 * of the path node's point query.
 */
#include "engine/spline/PathConstrainCtrl.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"

E_IMPLEMENT_TABLE_CLASS(ePathConstrainCtrl, ePathConstrainCtrl, &defaultClassHandler)

void ePathConstrainCtrl::serialize(Archive& ar) {
  // Path before percent is the archive's layout, so this order must hold for loading and saving
  // alike.
  ar.serializeRef(path);
  ar.serializeRef(percent);
}

void ePathConstrainCtrl::print(std::ostream& os, int indent) const {
  os << ctrlIndent(indent) << "[" << getTypeInfo()->name << "]: path: ";
  if (path)
    os << "\"" << path->name() << "\" " << static_cast<const void*>(path.get()) << " / rc: " << path->refCount();
  else
    os << "none";
  os << "\n";
}

ePoint3 ePathConstrainCtrl::evaluate(float t) const {
  float p = getPercent(t);
  if (std::isnan(p)) {
    static bool warned = false;
    if (!warned) {
      warned = true;
      printf("WARNING: ONCE: percentVal is NAN = %f\n", double(p));
    }
    p = 0;
  }
  // Without a path the result is the origin.
  return path ? path->getPointAt(p) : ePoint3{0, 0, 0};
}
