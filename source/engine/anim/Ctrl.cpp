/*
 * Supplies what controllers of the four value types (transform, point, rotation and float) have in
 * common. The template methods pick a time from an animation's slot and pass it to evaluate, then
 * combine results through the overloaded helpers at the end. Those overloads let the same template
 * code serve each type.
 */
#include "engine/anim/Ctrl.h"

#include <ostream>
#include <string>

#include "core/lang/ClassTable.h"
#include "engine/anim/Animate.h"

E_IMPLEMENT_TABLE_CLASS(eCtrlBase, eCtrlBase, &defaultClassHandler)

template <>
eTypeInfo* eCtrl<eSRP>::staticTypeInfo() {
  // These specialisations must precede the binders below, which already call them.
  return &eClassTable::record(eClassRow::eCtrl_eSRP);
}
template <>
eTypeInfo* eCtrl<ePoint3>::staticTypeInfo() {
  return &eClassTable::record(eClassRow::eCtrl_ePoint3);
}
template <>
eTypeInfo* eCtrl<eQuat>::staticTypeInfo() {
  return &eClassTable::record(eClassRow::eCtrl_eQuat);
}
template <>
eTypeInfo* eCtrl<float>::staticTypeInfo() {
  return &eClassTable::record(eClassRow::eCtrl_float);
}

// A further value type needs a table row, a staticTypeInfo, a binder here and an explicit
// instantiation below.
static eClassBinder s_binderSRPCtrl(eCtrl<eSRP>::staticTypeInfo(), nullptr, &defaultClassHandler);
static eClassBinder s_binderPoint3Ctrl(eCtrl<ePoint3>::staticTypeInfo(), nullptr, &defaultClassHandler);
static eClassBinder s_binderRotationCtrl(eCtrl<eQuat>::staticTypeInfo(), nullptr, &defaultClassHandler);
static eClassBinder s_binderFloatCtrl(eCtrl<float>::staticTypeInfo(), nullptr, &defaultClassHandler);

// A negative indent counts as zero; cast to size_t it would become a huge length.
std::string ctrlIndent(int indent) { return std::string(size_t(indent > 0 ? indent : 0), ' '); }

// Swaps the two halves: 0x12345678 becomes 0x56781234.
uint32_t rotl16(uint32_t h) { return (h << 16) | (h >> 16); }

// Two nulls are equal and a null never equals a controller; equals is called only when both exist.
bool ctrlEquals(const eCtrlBase* a, const eCtrlBase* b) { return !a || !b ? a == b : a->equals(b); }

void printCtrlOr(std::ostream& os, const eCtrlBase* part, int indent, const char* missing) {
  if (part)
    part->print(os, indent + 2);
  else
    os << ctrlIndent(indent) << missing << "\n";
}

void eCtrlBase::print(std::ostream& os, int indent) const {
  os << ctrlIndent(indent) << "[" << getTypeInfo()->name << "] - ??? "
     << "\n";
}

template <typename T>
T eCtrl<T>::evaluateAnim(const eAnimate& anim) const {
  // Reads the newest slot alone, so blending with older slots is not done here.
  return evaluate(anim.newestSlot().inTime);
}

template <typename T>
T eCtrl<T>::evaluateDelta(const eBlendSlot& slot) const {
  // Uses the unwrapped times, so a loop does not look like a jump back. Stepping from 18 to 23 in
  // a track of 20 gives a span of 5, where the looped time would go from 18 to 3.
  return ctrlDelta(evaluate(slot.prevOutTime), evaluate(slot.outTime));
}

template <typename T>
T eCtrl<T>::evaluateDeltaAnim(const eAnimate& anim) const {
  return evaluateDelta(anim.newestSlot());
}

// The template bodies live in this source file, so other sources can link only against the types
// instantiated here.
template class eCtrl<eSRP>;
template class eCtrl<ePoint3>;
template class eCtrl<eQuat>;
template class eCtrl<float>;

// The unnamed pointer only selects the overload by type and is never read.
float ctrlIdentity(float*) { return 0; }
ePoint3 ctrlIdentity(ePoint3*) { return ePoint3{0, 0, 0}; }
eQuat ctrlIdentity(eQuat*) { return eQuat{0, 0, 0, 1}; }
eSRP ctrlIdentity(eSRP*) { return eSRP{eQuat{0, 0, 0, 1}, ePoint3{0, 0, 0}, 1}; }

// A weight of 0 gives a and 1 gives b: 10 and 20 at 0.25 give 12.5. The weight is not clamped.
float ctrlBlend(float a, float b, float w) { return a * (1 - w) + b * w; }
ePoint3 ctrlBlend(const ePoint3& a, const ePoint3& b, float w) {
  return ePoint3{ctrlBlend(a.x, b.x, w), ctrlBlend(a.y, b.y, w), ctrlBlend(a.z, b.z, w)};
}
eQuat ctrlBlend(const eQuat& a, const eQuat& b, float w) { return eQuat::slerp(a, b, w); }
eSRP ctrlBlend(const eSRP& a, const eSRP& b, float w) {
  return eSRP{eQuat::slerp(a.rot, b.rot, w), ctrlBlend(a.pos, b.pos, w), ctrlBlend(a.scale, b.scale, w)};
}

float ctrlDelta(float from, float to) { return to - from; }
ePoint3 ctrlDelta(const ePoint3& from, const ePoint3& to) {
  return ePoint3{to.x - from.x, to.y - from.y, to.z - from.z};
}
// Subtracts component by component, so equal rotations give all zeros, not the identity.
eQuat ctrlDelta(const eQuat& from, const eQuat& to) {
  return eQuat{to.x - from.x, to.y - from.y, to.z - from.z, to.w - from.w};
}
eSRP ctrlDelta(const eSRP& from, const eSRP& to) {
  // The difference is to combined with the inverse of from, a relative transform and not a
  // subtraction of fields.
  eSRP d = to;
  return d.multiplyInverse(from);
}

// Comparison is exact, with no tolerance. A quaternion and its negation count as different
// although they describe the same rotation.
bool ctrlDiffers(float a, float b) { return a != b; }
bool ctrlDiffers(const ePoint3& a, const ePoint3& b) { return a.x != b.x || a.y != b.y || a.z != b.z; }
bool ctrlDiffers(const eQuat& a, const eQuat& b) { return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w; }
bool ctrlDiffers(const eSRP& a, const eSRP& b) { return a.differs(b); }
