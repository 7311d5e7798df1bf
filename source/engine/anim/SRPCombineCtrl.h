#pragma once
// eSRPCombineCtrl: an SRP assembled from a scale, a rotation and a position controller.
#include "engine/anim/Ctrl.h"

class eSRPCombineCtrl : public eCtrl<eSRP> {
  E_DECLARE_CLASS(eSRPCombineCtrl)
 public:
  eSRPCombineCtrl() = default;
  eSRPCombineCtrl(eFloatCtrl* scale, eRotationCtrl* rotation, ePoint3Ctrl* position)
      : scaleCtrl(scale), rotationCtrl(rotation), positionCtrl(position) {}
  eSRPCombineCtrl(const eSRPCombineCtrl* source, Cloner& cloner);

  eObject* clone(Cloner& cloner) override;
  void serialize(Archive& ar) override;
  void print(std::ostream& os, int indent) const override;
  bool isAnimated() const override;
  bool equals(const eCtrlBase* other) const override;
  uint32_t uid() const override;
  eSRP evaluate(float t) const override;
  eSRP evaluateAnim(const eAnimate& anim) const override;

  eRefPtr<eFloatCtrl> scaleCtrl;        // null: scale 1
  eRefPtr<eRotationCtrl> rotationCtrl;  // null: identity
  eRefPtr<ePoint3Ctrl> positionCtrl;    // null: origin
};
