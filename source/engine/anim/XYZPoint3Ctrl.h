#pragma once
// eXYZPoint3Ctrl: a point from three float controllers.
#include "engine/anim/Ctrl.h"
#include "engine/anim/LeafCtrl.h"

class eXYZPoint3Ctrl : public eCtrl<ePoint3> {
  E_DECLARE_CLASS(eXYZPoint3Ctrl)
 public:
  eXYZPoint3Ctrl() = default;
  eXYZPoint3Ctrl(eFloatCtrl* x, eFloatCtrl* y, eFloatCtrl* z) : X(x), Y(y), Z(z) {}
  eXYZPoint3Ctrl(const eXYZPoint3Ctrl& other) : eCtrl<ePoint3>(other), X(other.X), Y(other.Y), Z(other.Z) {}
  eXYZPoint3Ctrl(const eXYZPoint3Ctrl* source, Cloner& cloner);

  eObject* clone(Cloner& cloner) override;
  void serialize(Archive& ar) override;
  void print(std::ostream& os, int indent) const override;
  bool isAnimated() const override;
  bool equals(const eCtrlBase* other) const override;
  uint32_t uid() const override;
  ePoint3 evaluate(float t) const override;

  // The X axis when it is a key-frame controller, or null: its out-of-range types and its value without keys serve
  // as the point's modes and sub-controller value.
  eFloatLeafCtrl* keyedX() const;

  eRefPtr<eFloatCtrl> X, Y, Z;
};
