#pragma once
// eCtrlBase and eCtrl<T>: reference-counted controllers answering a value at a time or for an animation state.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/math/Maths.h"

class eAnimate;
struct eBlendSlot;

class eCtrlBase : public eRefCounter {
  E_DECLARE_CLASS(eCtrlBase)
 public:
  eCtrlBase() { ++s_liveCount; }
  eCtrlBase(const eCtrlBase&) : eRefCounter() { ++s_liveCount; }
  eCtrlBase(const eCtrlBase* source, Cloner& cloner) : eRefCounter(source, cloner) { ++s_liveCount; }
  ~eCtrlBase() override { --s_liveCount; }

  // indent spaces, "[class] - ??? " and a line end
  virtual void print(std::ostream& os, int indent) const;
  virtual bool isAnimated() const { return false; }
  virtual bool equals(const eCtrlBase* other) const { return other == this; }
  // A structural fingerprint: equal for trees of the same shape and leaves.
  virtual uint32_t uid() const { return getTypeInfo()->uid; }

  static int liveCount() { return s_liveCount; }

 private:
  static inline int s_liveCount = 0;
};

template <typename T>
class eCtrl : public eCtrlBase {
 public:
  using Value = T;
  using eCtrlBase::eCtrlBase;

  static eTypeInfo* staticTypeInfo();
  eTypeInfo* getTypeInfo() const override { return staticTypeInfo(); }

  // The value at the in-track time of the newest active slot.
  virtual T evaluateAnim(const eAnimate& anim) const;
  virtual T evaluate(float t) const = 0;
  // The change from the value at the slot's previous out time to the value at its out time.
  virtual T evaluateDelta(const eBlendSlot& slot) const;
  virtual T evaluateDeltaAnim(const eAnimate& anim) const;
};

template <>
eTypeInfo* eCtrl<eSRP>::staticTypeInfo();
template <>
eTypeInfo* eCtrl<ePoint3>::staticTypeInfo();
template <>
eTypeInfo* eCtrl<eQuat>::staticTypeInfo();
template <>
eTypeInfo* eCtrl<float>::staticTypeInfo();

extern template class eCtrl<eSRP>;
extern template class eCtrl<ePoint3>;
extern template class eCtrl<eQuat>;
extern template class eCtrl<float>;

using eSRPCtrl = eCtrl<eSRP>;
using ePoint3Ctrl = eCtrl<ePoint3>;
using eRotationCtrl = eCtrl<eQuat>;
using eFloatCtrl = eCtrl<float>;

// What the controllers need of each value type: its neutral value, blend, change and exact comparison.
float ctrlIdentity(float*);
ePoint3 ctrlIdentity(ePoint3*);
eQuat ctrlIdentity(eQuat*);
eSRP ctrlIdentity(eSRP*);
template <typename T>
T ctrlIdentityValue() {
  return ctrlIdentity(static_cast<T*>(nullptr));
}
float ctrlBlend(float a, float b, float w);
ePoint3 ctrlBlend(const ePoint3& a, const ePoint3& b, float w);
eQuat ctrlBlend(const eQuat& a, const eQuat& b, float w);
eSRP ctrlBlend(const eSRP& a, const eSRP& b, float w);
float ctrlDelta(float from, float to);
ePoint3 ctrlDelta(const ePoint3& from, const ePoint3& to);
eQuat ctrlDelta(const eQuat& from, const eQuat& to);
eSRP ctrlDelta(const eSRP& from, const eSRP& to);
bool ctrlDiffers(float a, float b);
bool ctrlDiffers(const ePoint3& a, const ePoint3& b);
bool ctrlDiffers(const eQuat& a, const eQuat& b);
bool ctrlDiffers(const eSRP& a, const eSRP& b);

// Helpers of the controllers' prints and fingerprints.
std::string ctrlIndent(int indent);
uint32_t rotl16(uint32_t h);
// Both absent, or both present and equal.
bool ctrlEquals(const eCtrlBase* a, const eCtrlBase* b);
// The part printed at indent + 2, or the missing line at indent.
void printCtrlOr(std::ostream& os, const eCtrlBase* part, int indent, const char* missing);

// The counted base of key records; the time is the first field of every key.
struct eKey {
  float time = 0;

  eKey() { ++s_liveCount; }
  eKey(const eKey& other) : time(other.time) { ++s_liveCount; }
  eKey& operator=(const eKey& other) {
    time = other.time;
    return *this;
  }
  ~eKey() { --s_liveCount; }

  static int liveCount() { return s_liveCount; }

 private:
  static inline int s_liveCount = 0;
};

// Index of the last key whose time is below t, or of a key whose time equals t; 0 for none or NaN.
template <typename Key>
int findKeyIndex(float t, const eArray<Key>& keys) {
  int hi = keys.count() - 1;
  if (hi <= 0) return 0;
  int lo = 0;
  while (lo < hi) {
    int mid = (lo + hi + 1) / 2;
    float mt = keys[mid].time;
    if (t == mt) return mid;
    if (t > mt)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

// The behaviour of a leaf controller before its first and after its last key.
enum eOutOfRangeType : int32_t {
  ORT_CONSTANT = 0,
  ORT_REPEAT = 1,
  ORT_REPEAT_ALT = 2,
  ORT_PING_PONG = 3,
  ORT_LINEAR = 4,
  ORT_RELATIVE_REPEAT = 5,
};
