/*
 * Gives a node one controller per track and mixes their results by the animation's active blend
 * slots. A slot names its track, subCtrlFor turns that into a sub-controller, and the result is
 * folded into a running value slot by slot. Element 0 doubles as the fallback for tracks without a
 * controller of their own, so its place in the list matters to evaluation, to isAnimated and to
 * reordering. Elements may be null, and the methods test for that before using one.
 */
#include "engine/anim/MultiCtrl.h"

#include <ostream>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "engine/anim/Animate.h"

template <>
eTypeInfo* eMultiCtrl<eSRP>::staticTypeInfo() {
  return &eClassTable::record(eClassRow::eMultiCtrl_eSRPCtrl);
}
template <>
eTypeInfo* eMultiCtrl<float>::staticTypeInfo() {
  return &eClassTable::record(eClassRow::eMultiCtrl_eFloatCtrl);
}
template <>
eTypeInfo* eMultiCtrl<ePoint3>::staticTypeInfo() {
  return &eClassTable::record(eClassRow::eMultiCtrl_ePoint3Ctrl);
}
template <>
eTypeInfo* eMultiCtrl<eQuat>::staticTypeInfo() {
  return &eClassTable::record(eClassRow::eMultiCtrl_eRotationCtrl);
}

static eClassBinder s_binderMultiSRP(eMultiCtrl<eSRP>::staticTypeInfo(), &eCreateInstance<eMultiCtrl<eSRP>>,
                                     &defaultClassHandler);
static eClassBinder s_binderMultiFloat(eMultiCtrl<float>::staticTypeInfo(), &eCreateInstance<eMultiCtrl<float>>,
                                       &defaultClassHandler);
static eClassBinder s_binderMultiPoint3(eMultiCtrl<ePoint3>::staticTypeInfo(), &eCreateInstance<eMultiCtrl<ePoint3>>,
                                        &defaultClassHandler);
static eClassBinder s_binderMultiRotation(eMultiCtrl<eQuat>::staticTypeInfo(), &eCreateInstance<eMultiCtrl<eQuat>>,
                                          &defaultClassHandler);

namespace {
// Added to the element count in the fingerprint, per value type.
uint32_t uidSalt(float*) { return 0x1df8dcd4u; }
uint32_t uidSalt(ePoint3*) { return 0x59ea967cu; }
uint32_t uidSalt(eQuat*) { return 0x77e37350u; }
uint32_t uidSalt(eSRP*) { return 0xefc6e6a0u; }
}  // namespace

// The references are copied as they are, so at this point the copy points at the same
// sub-controllers as its source.
template <typename T>
eMultiCtrl<T>::eMultiCtrl(const eMultiCtrl* source, Cloner& cloner)
    : eCtrl<T>(source, cloner), subCtrls(source->subCtrls) {}

template <typename T>
eObject* eMultiCtrl<T>::clone(Cloner& cloner) {
  return new eMultiCtrl(this, cloner);
}

template <typename T>
void eMultiCtrl<T>::serialize(Archive& ar) {
  int32_t n = subCtrls.count();
  ar.serializeCount(n, 4);
  if (ar.isLoading()) {
    // Loading replaces the list: the old references are dropped before the stored ones are
    // appended in track order.
    subCtrls.freeStorage();
    subCtrls.setCapacity(n);
    for (int i = 0; i < n; ++i) {
      eRefPtr<Sub> sub;
      ar.serializeRef(sub);
      subCtrls.append(sub);
    }
    return;
  }
  for (int i = 0; i < n; ++i) ar.serializeRef(subCtrls[i]);
}

template <typename T>
void eMultiCtrl<T>::print(std::ostream& os, int indent) const {
  os << ctrlIndent(indent) << "[" << getTypeInfo()->name << "]" << subCtrls.count() << " keys"
     << "\n";
  for (int i = 0; i < subCtrls.count(); ++i) {
    const Sub* sub = subCtrls[i].get();
    if (!sub) continue;
    // Only the direct neighbour is compared, so a run of one shared sub-controller prints in full
    // once and then as instance lines. In the order A, B, A the second A prints in full again.
    if (i > 0 && sub == subCtrls[i - 1].get())
      os << ctrlIndent(indent + 2) << "[" << sub->getTypeInfo()->name << "] " << static_cast<const void*>(sub)
         << " <instance>"
         << "\n";
    else
      sub->print(os, indent + 2);
  }
}

// Constant sub-controllers still count as animated when their values differ, because changing
// track then changes the result. Two constants 1 and 2 give true, two constants 1 give false. Null
// elements can be skipped, as they evaluate through element 0, whose value, or the identity if it
// is null, is the reference.
template <typename T>
bool eMultiCtrl<T>::isAnimated() const {
  if (subCtrls.count() == 0) return false;
  const Sub* first = subCtrls[0].get();
  if (first && first->isAnimated()) return true;
  T firstValue = first ? first->evaluate(0) : ctrlIdentityValue<T>();
  for (int i = 0; i < subCtrls.count(); ++i) {
    const Sub* sub = subCtrls[i].get();
    if (sub && (sub->isAnimated() || ctrlDiffers(sub->evaluate(0), firstValue))) return true;
  }
  return false;
}

template <typename T>
bool eMultiCtrl<T>::equals(const eCtrlBase* other) const {
  if (other == this) return true;
  if (!other || !other->isKindOf(staticTypeInfo())) return false;
  const auto* o = static_cast<const eMultiCtrl*>(other);
  if (o->subCtrls.count() != subCtrls.count()) return false;
  for (int i = 0; i < subCtrls.count(); ++i) {
    const Sub* a = subCtrls[i].get();
    const Sub* b = o->subCtrls[i].get();
    // A null element matches only another null, and equals is called only when both exist.
    if (!a || !b ? a != b : !a->equals(b)) return false;
  }
  return true;
}

template <typename T>
uint32_t eMultiCtrl<T>::uid() const {
  // The null pointer only selects the uidSalt overload for T and is not dereferenced.
  uint32_t h = (uint32_t(subCtrls.count()) + uidSalt(static_cast<T*>(nullptr))) ^ 0x9010u;
  for (int i = 0; i < subCtrls.count(); ++i) {
    const Sub* sub = subCtrls[i].get();
    // A null element adds 0 but still rotates the running value, so it keeps its place in the
    // sequence.
    h = (sub ? sub->uid() : 0) ^ rotl16(h);
  }
  return h;
}

// With three elements of which element 1 is null, tracks 1, 7 and -1 all get element 0. That
// element can be null itself, so callers must check the result even when the list is not empty.
template <typename T>
const typename eMultiCtrl<T>::Sub* eMultiCtrl<T>::subCtrlFor(int trackIndex) const {
  if (trackIndex >= 0 && trackIndex < subCtrls.count() && subCtrls[trackIndex]) return subCtrls[trackIndex].get();
  return subCtrls.count() > 0 ? subCtrls[0].get() : nullptr;
}

template <typename T>
T eMultiCtrl<T>::evaluate(float t) const {
  // A plain time carries no track, so track 0 answers.
  const Sub* sub = subCtrlFor(0);
  return sub ? sub->evaluate(t) : ctrlIdentityValue<T>();
}

template <typename T>
T eMultiCtrl<T>::evaluateAnim(const eAnimate& anim) const {
  T v{};
  for (int i = 0; i < anim.activeSlotCount(); ++i) {
    const eBlendSlot& slot = anim.slotByAge(i);
    const Sub* sub = subCtrlFor(slot.trackIndex);
    T value = sub ? sub->evaluate(slot.inTime) : ctrlIdentityValue<T>();
    // The first slot sets the value and its blendFactor is unused; each later slot is blended over
    // the result so far. The order of slotByAge therefore affects the outcome.
    v = i == 0 ? value : ctrlBlend(v, value, slot.blendFactor);
  }
  return v;
}

template <typename T>
T eMultiCtrl<T>::evaluateDelta(const eBlendSlot& slot) const {
  const Sub* sub = subCtrlFor(slot.trackIndex);
  // The change from the identity to itself expresses "no movement" for each value type without a
  // separate constant.
  if (!sub) return ctrlDelta(ctrlIdentityValue<T>(), ctrlIdentityValue<T>());
  return ctrlDelta(sub->evaluate(slot.prevOutTime), sub->evaluate(slot.outTime));
}

template <typename T>
T eMultiCtrl<T>::evaluateDeltaAnim(const eAnimate& anim) const {
  T v{};
  for (int i = 0; i < anim.activeSlotCount(); ++i) {
    const eBlendSlot& slot = anim.slotByAge(i);
    // Each slot's change is measured within its own track and only then blended, so a shift in
    // blend factors does not itself appear as movement.
    T value = evaluateDelta(slot);
    v = i == 0 ? value : ctrlBlend(v, value, slot.blendFactor);
  }
  return v;
}

// map must hold n entries. With elements A, B, C and the map 2, -1, 0 the result is C, A, A: an
// element may be used repeatedly, and one not named is dropped from the list. An index past the
// end or one naming a null element also falls back to element 0.
template <typename T>
void eMultiCtrl<T>::reorderSubCtrls(const int16_t* map, int n) {
  if (n > MAX_REORDER_TRACKS)
    eFatal("eMultiCtrl::reorderSubCtrls: %i tracks, more than MAX_REORDER_TRACKS (%i).", n, MAX_REORDER_TRACKS);
  // The new list is built apart from the old one, since later map entries may still refer to any
  // old element; the swap comes last.
  eArray<eRefPtr<Sub>> reordered(n > 0 ? n : 0);
  for (int i = 0; i < n; ++i) {
    int from = map[i];
    if (from < 0 || from >= subCtrls.count() || !subCtrls[from]) from = 0;
    reordered.append(from < subCtrls.count() ? subCtrls[from] : eRefPtr<Sub>());
  }
  subCtrls.swap(reordered);
}

template class eMultiCtrl<eSRP>;
template class eMultiCtrl<float>;
template class eMultiCtrl<ePoint3>;
template class eMultiCtrl<eQuat>;
