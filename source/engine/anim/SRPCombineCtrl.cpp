/*
 * Builds a scale, rotation and position value by asking three independent controllers and filling
 * in a neutral value for a missing one. Queries are passed on to the parts, whose references are
 * counted and may be shared with other owners. A clone starts out with the same part references as
 * its source.
 */
#include "engine/anim/SRPCombineCtrl.h"

#include <ostream>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"

E_IMPLEMENT_TABLE_CLASS(eSRPCombineCtrl, eSRPCombineCtrl, &defaultClassHandler)

eSRPCombineCtrl::eSRPCombineCtrl(const eSRPCombineCtrl* source, Cloner& cloner)
    : eCtrl<eSRP>(source, cloner),
      scaleCtrl(source->scaleCtrl),
      rotationCtrl(source->rotationCtrl),
      positionCtrl(source->positionCtrl) {}

eObject* eSRPCombineCtrl::clone(Cloner& cloner) { return new eSRPCombineCtrl(this, cloner); }

// This order is the stored format and differs from the order in print.
void eSRPCombineCtrl::serialize(Archive& ar) {
  ar.serializeRef(scaleCtrl);
  ar.serializeRef(rotationCtrl);
  ar.serializeRef(positionCtrl);
}

void eSRPCombineCtrl::print(std::ostream& os, int indent) const {
  os << ctrlIndent(indent) << "[" << getTypeInfo()->name << "] " << static_cast<const void*>(this) << "\n";
  printCtrlOr(os, positionCtrl.get(), indent, "no pos ctrl");
  printCtrlOr(os, rotationCtrl.get(), indent, "no rot ctrl");
  printCtrlOr(os, scaleCtrl.get(), indent, "no scl ctrl");
}

bool eSRPCombineCtrl::isAnimated() const {
  return (scaleCtrl && scaleCtrl->isAnimated()) || (rotationCtrl && rotationCtrl->isAnimated()) ||
         (positionCtrl && positionCtrl->isAnimated());
}

bool eSRPCombineCtrl::equals(const eCtrlBase* other) const {
  if (other == this) return true;
  if (!other || !other->isKindOf(staticTypeInfo())) return false;
  const auto* o = static_cast<const eSRPCombineCtrl*>(other);
  // A missing part equals only a missing part: no scale controller and a constant scale of 1
  // evaluate alike but compare unequal.
  return ctrlEquals(scaleCtrl.get(), o->scaleCtrl.get()) && ctrlEquals(rotationCtrl.get(), o->rotationCtrl.get()) &&
         ctrlEquals(positionCtrl.get(), o->positionCtrl.get());
}

uint32_t eSRPCombineCtrl::uid() const {
  uint32_t h = 0x9020u;
  // The scale replaces the seed instead of being mixed into it; 0x90200000 is 0x9020 shifted up by
  // 16 bits. Without parts the result is 0x9020.
  if (scaleCtrl) h = scaleCtrl->uid() ^ 0x90200000u;
  if (rotationCtrl) h = rotationCtrl->uid() ^ rotl16(h);
  if (positionCtrl) h = positionCtrl->uid() ^ rotl16(h);
  return h;
}

eSRP eSRPCombineCtrl::evaluate(float t) const {
  // The value takes rotation, position, scale, unlike the constructor's scale, rotation, position.
  return eSRP{rotationCtrl ? rotationCtrl->evaluate(t) : eQuat::identity(),
              positionCtrl ? positionCtrl->evaluate(t) : ePoint3{0, 0, 0}, scaleCtrl ? scaleCtrl->evaluate(t) : 1};
}

// Each part receives the whole animation state, so a part with several tracks picks and blends its
// own before the three results are combined.
eSRP eSRPCombineCtrl::evaluateAnim(const eAnimate& anim) const {
  return eSRP{rotationCtrl ? rotationCtrl->evaluateAnim(anim) : eQuat::identity(),
              positionCtrl ? positionCtrl->evaluateAnim(anim) : ePoint3{0, 0, 0},
              scaleCtrl ? scaleCtrl->evaluateAnim(anim) : 1};
}
