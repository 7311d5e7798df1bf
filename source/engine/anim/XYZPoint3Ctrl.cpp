/*
 * Combines three float controllers into a point, sampling each at the same time and using 0 for a
 * missing axis. Printing, comparing and hashing treat the axes as independent slots that may be
 * null.
 */
#include "engine/anim/XYZPoint3Ctrl.h"

#include <ostream>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"

E_IMPLEMENT_TABLE_CLASS(eXYZPoint3Ctrl, eXYZPoint3Ctrl, &defaultClassHandler)

namespace {
float valueOf(const eFloatCtrl* axis, float t) { return axis ? axis->evaluate(t) : 0; }
}  // namespace

// Only the references are copied: the clone and its source share the same axis controllers.
eXYZPoint3Ctrl::eXYZPoint3Ctrl(const eXYZPoint3Ctrl* source, Cloner& cloner)
    : eCtrl<ePoint3>(source, cloner), X(source->X), Y(source->Y), Z(source->Z) {}

eObject* eXYZPoint3Ctrl::clone(Cloner& cloner) { return new eXYZPoint3Ctrl(this, cloner); }

void eXYZPoint3Ctrl::serialize(Archive& ar) {
  ar.serializeRef(X);
  ar.serializeRef(Y);
  ar.serializeRef(Z);
}

void eXYZPoint3Ctrl::print(std::ostream& os, int indent) const {
  os << ctrlIndent(indent) << "[" << getTypeInfo()->name << "]"
     << "\n";
  printCtrlOr(os, X.get(), indent, "no X ctrl");
  printCtrlOr(os, Y.get(), indent, "no Y ctrl");
  printCtrlOr(os, Z.get(), indent, "no Z ctrl");
}

bool eXYZPoint3Ctrl::isAnimated() const {
  return (X && X->isAnimated()) || (Y && Y->isAnimated()) || (Z && Z->isAnimated());
}

bool eXYZPoint3Ctrl::equals(const eCtrlBase* other) const {
  if (other == this) return true;
  if (!other || !other->isKindOf(staticTypeInfo())) return false;
  const auto* o = static_cast<const eXYZPoint3Ctrl*>(other);
  return ctrlEquals(X.get(), o->X.get()) && ctrlEquals(Y.get(), o->Y.get()) && ctrlEquals(Z.get(), o->Z.get());
}

uint32_t eXYZPoint3Ctrl::uid() const {
  // Without X the value starts at 0x9030. A missing Y or Z is skipped with no rotation of h, so a
  // point without axes yields 0x9030 itself.
  uint32_t h = X ? X->uid() ^ 0x90300000u : 0x9030u;
  if (Y) h = Y->uid() ^ rotl16(h);
  if (Z) h = Z->uid() ^ rotl16(h);
  return h;
}

ePoint3 eXYZPoint3Ctrl::evaluate(float t) const {
  return ePoint3{valueOf(X.get(), t), valueOf(Y.get(), t), valueOf(Z.get(), t)};
}

eFloatLeafCtrl* eXYZPoint3Ctrl::keyedX() const {
  // The result is a borrowed pointer, valid while X holds the controller.
  return X && X->isKindOf(eFloatLeafCtrl::staticTypeInfo()) ? static_cast<eFloatLeafCtrl*>(X.get()) : nullptr;
}
