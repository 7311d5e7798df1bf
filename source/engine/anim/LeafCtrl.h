#pragma once
// eLeafCtrl<Key>: key-frame controllers of floats, points and rotations with out-of-range types.
#include <cstdint>

#include "engine/anim/Ctrl.h"

struct eFloatKey : eKey {
  using Value = float;
  float value = 0;
  float inT = 0;  // Hermite tangents scaled to one key interval
  float outT = 0;
};

struct ePoint3Key : eKey {
  using Value = ePoint3;
  ePoint3 value{};
  ePoint3 inT{};
  ePoint3 outT{};
};

// inT and outT are the inner control quaternions of a Bezier segment.
struct eRotationKey : eKey {
  using Value = eQuat;
  eQuat value{0, 0, 0, 1};
  eQuat inT{0, 0, 0, 1};
  eQuat outT{0, 0, 0, 1};

  eRotationKey() { ++s_liveCount; }
  eRotationKey(const eRotationKey& other) : eKey(other), value(other.value), inT(other.inT), outT(other.outT) {
    ++s_liveCount;
  }
  eRotationKey& operator=(const eRotationKey&) = default;
  ~eRotationKey() { --s_liveCount; }
  static int liveCount() { return s_liveCount; }

 private:
  static inline int s_liveCount = 0;
};

static_assert(sizeof(eFloatKey) == 16 && sizeof(ePoint3Key) == 40 && sizeof(eRotationKey) == 52,
              "key records are stored as they lie in memory");

// A rotation turned by factor f about its own axis (16-bit angle units, truncated).
eQuat scaleRotation(const eQuat& q, float f);

template <typename Key>
class eLeafCtrl : public eCtrl<typename Key::Value> {
 public:
  using T = typename Key::Value;

  eLeafCtrl() = default;
  explicit eLeafCtrl(const T& value) : constant(value) {}
  eLeafCtrl(const eLeafCtrl& other)
      : eCtrl<T>(other),
        beforeType(other.beforeType),
        afterType(other.afterType),
        keys(other.keys),
        constant(other.constant) {}
  eLeafCtrl(const eLeafCtrl* source, Cloner& cloner);

  static eTypeInfo* staticTypeInfo();
  eTypeInfo* getTypeInfo() const override { return staticTypeInfo(); }

  eObject* clone(Cloner& cloner) override;
  void serialize(Archive& ar) override;
  void print(std::ostream& os, int indent) const override;
  bool isAnimated() const override { return keys.count() > 0; }
  bool equals(const eCtrlBase* other) const override;
  uint32_t uid() const override;
  T evaluate(float t) const override;

  void addKey(const Key& key) { keys.append(key); }

  int32_t beforeType = ORT_CONSTANT;  // used at or before the first key
  int32_t afterType = ORT_CONSTANT;   // used after it
  eArray<Key> keys;                   // ascending time
  T constant = ctrlIdentityValue<T>();

 private:
  // Interpolation between the keys around t, which lies within the keys.
  T interpolate(float t) const;
};

template <>
eTypeInfo* eLeafCtrl<eFloatKey>::staticTypeInfo();
template <>
eTypeInfo* eLeafCtrl<ePoint3Key>::staticTypeInfo();
template <>
eTypeInfo* eLeafCtrl<eRotationKey>::staticTypeInfo();

extern template class eLeafCtrl<eFloatKey>;
extern template class eLeafCtrl<ePoint3Key>;
extern template class eLeafCtrl<eRotationKey>;

using eFloatLeafCtrl = eLeafCtrl<eFloatKey>;
using ePoint3LeafCtrl = eLeafCtrl<ePoint3Key>;
using eRotationLeafCtrl = eLeafCtrl<eRotationKey>;
