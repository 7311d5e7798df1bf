#pragma once
// eXYZEulerRotation: a rotation from three Euler angle controllers and an Euler order word.
#include <cstdint>

#include "engine/anim/Ctrl.h"

// Euler order word: axis indices i, j, k in bits 0-5, then odd parity, rotating frame, repeated axis.
enum eEulerOrderBits : int32_t {
  EULER_ODD_PARITY = 0x40,
  EULER_ROTATING_FRAME = 0x80,
  EULER_REPEAT = 0x100,
};
constexpr int32_t EULER_ORDER_XYZ = 36;

// Shoemake's conversion of angles (radians) under an order word.
eQuat eulerToQuat(float a0, float a1, float a2, int32_t order);

class eXYZEulerRotation : public eCtrl<eQuat> {
  E_DECLARE_CLASS(eXYZEulerRotation)
 public:
  eXYZEulerRotation() = default;
  eXYZEulerRotation(eFloatCtrl* x, eFloatCtrl* y, eFloatCtrl* z, int32_t order = EULER_ORDER_XYZ)
      : X(x), Y(y), Z(z), order(order) {}
  eXYZEulerRotation(const eXYZEulerRotation& other)
      : eCtrl<eQuat>(other), X(other.X), Y(other.Y), Z(other.Z), order(other.order) {}
  eXYZEulerRotation(const eXYZEulerRotation* source, Cloner& cloner);

  eObject* clone(Cloner& cloner) override;
  void serialize(Archive& ar) override;
  void print(std::ostream& os, int indent) const override;
  bool isAnimated() const override;
  bool equals(const eCtrlBase* other) const override;
  uint32_t uid() const override;
  eQuat evaluate(float t) const override;

  eRefPtr<eFloatCtrl> X, Y, Z;
  int32_t order = EULER_ORDER_XYZ;
};
