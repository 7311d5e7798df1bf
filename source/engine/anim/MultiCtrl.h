#pragma once
// eMultiCtrl<T>: one sub-controller per track of a node, blended by the node's blend slots.
#include <cstdint>

#include "engine/anim/Ctrl.h"

template <typename T>
class eMultiCtrl : public eCtrl<T> {
 public:
  using Sub = eCtrl<T>;
  // Most entries a track map of reorderSubCtrls may hold.
  static constexpr int MAX_REORDER_TRACKS = 256;

  eMultiCtrl() = default;
  eMultiCtrl(const eMultiCtrl& other) : eCtrl<T>(other), subCtrls(other.subCtrls) {}
  eMultiCtrl(const eMultiCtrl* source, Cloner& cloner);

  static eTypeInfo* staticTypeInfo();
  eTypeInfo* getTypeInfo() const override { return staticTypeInfo(); }

  eObject* clone(Cloner& cloner) override;
  void serialize(Archive& ar) override;
  void print(std::ostream& os, int indent) const override;
  bool isAnimated() const override;
  bool equals(const eCtrlBase* other) const override;
  uint32_t uid() const override;

  T evaluate(float t) const override;
  T evaluateAnim(const eAnimate& anim) const override;
  T evaluateDelta(const eBlendSlot& slot) const override;
  T evaluateDeltaAnim(const eAnimate& anim) const override;

  // Rebuilds subCtrls in a new track order: element i := old element map[i], or old element 0 when negative.
  void reorderSubCtrls(const int16_t* map, int n);

  // The sub-controller of a track; element 0 stands in for a track without one; null when there is none.
  const Sub* subCtrlFor(int trackIndex) const;

  eArray<eRefPtr<Sub>> subCtrls;
};

template <>
eTypeInfo* eMultiCtrl<eSRP>::staticTypeInfo();
template <>
eTypeInfo* eMultiCtrl<float>::staticTypeInfo();
template <>
eTypeInfo* eMultiCtrl<ePoint3>::staticTypeInfo();
template <>
eTypeInfo* eMultiCtrl<eQuat>::staticTypeInfo();

extern template class eMultiCtrl<eSRP>;
extern template class eMultiCtrl<float>;
extern template class eMultiCtrl<ePoint3>;
extern template class eMultiCtrl<eQuat>;

using eMultiSRPCtrl = eMultiCtrl<eSRP>;
using eMultiFloatCtrl = eMultiCtrl<float>;
using eMultiPoint3Ctrl = eMultiCtrl<ePoint3>;
using eMultiRotationCtrl = eMultiCtrl<eQuat>;
