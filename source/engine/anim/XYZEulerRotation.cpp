/*
 * Builds a rotation from three float controllers, one angle in radians each, where a missing axis
 * counts as angle 0. evaluate samples the axes at one time, passes them with the order word to
 * eulerToQuat and flips the sign of w. The other methods walk the same three references in X, Y, Z
 * order.
 */
#include "engine/anim/XYZEulerRotation.h"

#include <cmath>
#include <ostream>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"

E_IMPLEMENT_TABLE_CLASS(eXYZEulerRotation, eXYZEulerRotation, &defaultClassHandler)

eQuat eulerToQuat(float a0, float a1, float a2, int32_t order) {
  // The default word 36 is binary 100100, which gives i = 0, j = 1 and k = 2.
  int i = order & 3, j = (order >> 2) & 3, k = (order >> 4) & 3;
  bool odd = order & EULER_ODD_PARITY;
  if (order & EULER_ROTATING_FRAME) std::swap(a0, a2);
  // Odd parity negates the middle angle here and q[j] after the products; the two belong together.
  if (odd) a1 = -a1;
  float ti = a0 * 0.5f, tj = a1 * 0.5f, th = a2 * 0.5f;
  float ci = std::cos(ti), cj = std::cos(tj), ch = std::cos(th);
  float si = std::sin(ti), sj = std::sin(tj), sh = std::sin(th);
  float cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;
  float q[4] = {0, 0, 0, 0};  // an axis index of 3 in a malformed word lands in q[3], which is dropped
  float w;
  if (order & EULER_REPEAT) {
    q[i] = cj * (cs + sc);
    q[j] = sj * (cc + ss);
    q[k] = sj * (cs - sc);
    w = cj * (cc - ss);
  } else {
    q[i] = cj * sc - sj * cs;
    q[j] = cj * ss + sj * cc;
    q[k] = cj * cs - sj * sc;
    w = cj * cc + sj * ss;
  }
  if (odd) q[j] = -q[j];
  return eQuat{q[0], q[1], q[2], w};
}

namespace {
float angleOf(const eFloatCtrl* axis, float t) { return axis ? axis->evaluate(t) : 0; }
}  // namespace

// The clone shares the axis controllers with its source, so a change made inside one of them shows
// in both.
eXYZEulerRotation::eXYZEulerRotation(const eXYZEulerRotation* source, Cloner& cloner)
    : eCtrl<eQuat>(source, cloner), X(source->X), Y(source->Y), Z(source->Z), order(source->order) {}

eObject* eXYZEulerRotation::clone(Cloner& cloner) { return new eXYZEulerRotation(this, cloner); }

void eXYZEulerRotation::serialize(Archive& ar) {
  ar.serializeRef(X);
  ar.serializeRef(Y);
  ar.serializeRef(Z);
  ar.serializeInt(order);
}

void eXYZEulerRotation::print(std::ostream& os, int indent) const {
  os << ctrlIndent(indent) << "[" << getTypeInfo()->name << "]"
     << "\n";
  printCtrlOr(os, X.get(), indent, "no X ctrl");
  printCtrlOr(os, Y.get(), indent, "no Y ctrl");
  printCtrlOr(os, Z.get(), indent, "no Z ctrl");
}

bool eXYZEulerRotation::isAnimated() const {
  return (X && X->isAnimated()) || (Y && Y->isAnimated()) || (Z && Z->isAnimated());
}

bool eXYZEulerRotation::equals(const eCtrlBase* other) const {
  if (other == this) return true;
  if (!other || !other->isKindOf(staticTypeInfo())) return false;
  const auto* o = static_cast<const eXYZEulerRotation*>(other);
  return ctrlEquals(X.get(), o->X.get()) && ctrlEquals(Y.get(), o->Y.get()) && ctrlEquals(Z.get(), o->Z.get());
}

uint32_t eXYZEulerRotation::uid() const {
  // A missing axis counts as 0 but h is still rotated, so each axis keeps its own place in the
  // result.
  uint32_t h = (X ? X->uid() : 0) ^ 0x90400000u;
  h = (Y ? Y->uid() : 0) ^ rotl16(h);
  h = (Z ? Z->uid() : 0) ^ rotl16(h);
  return h;
}

eQuat eXYZEulerRotation::evaluate(float t) const {
  eQuat q = eulerToQuat(angleOf(X.get(), t), angleOf(Y.get(), t), angleOf(Z.get(), t), order);
  // Negating only w of a unit quaternion gives the inverse rotation, so the result turns the
  // opposite way to eulerToQuat's.
  q.w = -q.w;
  return q;
}
