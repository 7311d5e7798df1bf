/*
 * Computes a float, point or rotation from a list of keys, or from one constant when there are no
 * keys. evaluate picks the before or after type by where the time lies, folds the time into the
 * key range for the cycling types and hands it to interpolate, which finds the pair of keys around
 * it. The arithmetic that differs per value type sits in the KeyOps structs, so the controller
 * code is written once for the three key types. Evaluation relies on keys in ascending time, so
 * whoever fills the list must add them in that order.
 */
#include "engine/anim/LeafCtrl.h"

#include <cmath>
#include <ostream>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "engine/anim/Track.h"

// Each key type has its own row in the class table, so the type record is specialised instead of
// generic. A further key type needs its own specialisation, binder, KeyOps and explicit
// instantiation.
template <>
eTypeInfo* eLeafCtrl<eFloatKey>::staticTypeInfo() {
  return &eClassTable::record(eClassRow::eLeafCtrl_eFloatKey);
}
template <>
eTypeInfo* eLeafCtrl<ePoint3Key>::staticTypeInfo() {
  return &eClassTable::record(eClassRow::eLeafCtrl_ePoint3Key);
}
template <>
eTypeInfo* eLeafCtrl<eRotationKey>::staticTypeInfo() {
  return &eClassTable::record(eClassRow::eLeafCtrl_eRotationKey);
}

// The binders are constructed during static initialisation, so the class table must be able to
// hand out its records by then.
static eClassBinder s_binderFloatLeaf(eLeafCtrl<eFloatKey>::staticTypeInfo(), &eCreateInstance<eLeafCtrl<eFloatKey>>,
                                      &defaultClassHandler);
static eClassBinder s_binderPoint3Leaf(eLeafCtrl<ePoint3Key>::staticTypeInfo(), &eCreateInstance<eLeafCtrl<ePoint3Key>>,
                                       &defaultClassHandler);
static eClassBinder s_binderRotationLeaf(eLeafCtrl<eRotationKey>::staticTypeInfo(),
                                         &eCreateInstance<eLeafCtrl<eRotationKey>>, &defaultClassHandler);

eQuat scaleRotation(const eQuat& q, float f) {
  eQuat unit = q;
  unit.normalize();
  eAxisAngle16 aa = axisAngleFromQuat(unit);
  // fmod drops whole turns, which bounds the number before the integer cast, and keeps the sign,
  // so a negative factor turns the other way. An angle of 101 units with f = 0.5 gives 50.5,
  // truncated to 50.
  float scaled = std::fmod(float(aa.angle) * f, float(ANGLE16_UNITS_PER_TURN));
  // Casting NaN or infinity to int32_t is undefined, so a non-finite product becomes an angle of
  // 0.
  aa.angle = std::isfinite(scaled) ? int32_t(scaled) : 0;
  aa.axis.normalize();
  eQuat r;
  r.setAxisAngle16(aa);
  return r.normalize();
}

namespace {
// Per-key-type arithmetic of the leaf evaluation.
struct FloatOps {
  static constexpr uint32_t UID_SALT = 0x2F185BCu;
  static bool near(float a, float b) { return std::fabs(a - b) < 0.001f; }
  static float along(float v, float tangent, float f) { return v + f * tangent; }
  static float plus(float a, float b) { return a + b; }
  static float minus(float a, float b) { return a - b; }
  static float times(float a, float n) { return a * n; }
  static float interpolate(const eFloatKey& a, const eFloatKey& b, float s) {
    // Cubic Hermite weights: s = 0 gives exactly a.value and s = 1 exactly b.value. At s = 0.5
    // they are 0.5, 0.5, 0.125 and -0.125, so values 0 and 10 with a.outT = 8 and b.inT = 0 give 5
    // + 1 = 6.
    float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * a.value + (3 * s2 - 2 * s3) * b.value + (s3 - 2 * s2 + s) * a.outT +
           (s3 - s2) * b.inT;
  }
  static void serializeValue(Archive& ar, float& v) { ar.serializeFloat(v); }
};

struct Point3Ops {
  static constexpr uint32_t UID_SALT = 0x8D49134u;
  static bool near(const ePoint3& a, const ePoint3& b) {
    return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f && std::fabs(a.z - b.z) < 0.01f;
  }
  static ePoint3 along(const ePoint3& v, const ePoint3& tangent, float f) { return v + tangent * f; }
  static ePoint3 plus(const ePoint3& a, const ePoint3& b) { return a + b; }
  static ePoint3 minus(const ePoint3& a, const ePoint3& b) { return a - b; }
  static ePoint3 times(const ePoint3& a, float n) { return a * n; }
  static ePoint3 interpolate(const ePoint3Key& a, const ePoint3Key& b, float s) {
    float s2 = s * s, s3 = s2 * s;
    // The same Hermite weights as for floats, computed once and shared by the three axes.
    float h0 = 2 * s3 - 3 * s2 + 1, h1 = 3 * s2 - 2 * s3, h2 = s3 - 2 * s2 + s, h3 = s3 - s2;
    auto mix = [&](float v0, float v1, float o, float i) { return h0 * v0 + h1 * v1 + h2 * o + h3 * i; };
    return ePoint3{mix(a.value.x, b.value.x, a.outT.x, b.inT.x), mix(a.value.y, b.value.y, a.outT.y, b.inT.y),
                   mix(a.value.z, b.value.z, a.outT.z, b.inT.z)};
  }
  static void serializeValue(Archive& ar, ePoint3& v) {
    ar.serializeFloat(v.x);
    ar.serializeFloat(v.y);
    ar.serializeFloat(v.z);
  }
};

struct RotationOps {
  static constexpr uint32_t UID_SALT = 0xBC616F0u;
  static bool near(const eQuat& a, const eQuat& b) {
    return std::fabs(a.x - b.x) < 0.0001f && std::fabs(a.y - b.y) < 0.0001f && std::fabs(a.z - b.z) < 0.0001f &&
           std::fabs(a.w - b.w) < 0.0001f;
  }
  static eQuat along(const eQuat& v, const eQuat& tangent, float f) { return plus(v, scaleRotation(tangent, f)); }
  static eQuat plus(const eQuat& a, const eQuat& b) { return eQuat{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
  static eQuat minus(const eQuat& a, const eQuat& b) { return eQuat{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
  static eQuat times(const eQuat& a, float n) { return a.scaled(n); }
  static eQuat interpolate(const eRotationKey& a, const eRotationKey& b, float s) {
    float r = 1 - s;
    // Bernstein weights of a cubic Bezier curve, which sum to 1. At s = 0.5 they are 0.125, 0.375,
    // 0.375 and 0.125, with the two inner ones going to a.outT and b.inT.
    float w0 = r * r * r, w1 = 3 * s * r * r, w2 = 3 * s * s * r, w3 = s * s * s;
    auto mix = [&](float v0, float o, float i, float v1) { return w0 * v0 + w1 * o + w2 * i + w3 * v1; };
    eQuat q{mix(a.value.x, a.outT.x, b.inT.x, b.value.x), mix(a.value.y, a.outT.y, b.inT.y, b.value.y),
            mix(a.value.z, a.outT.z, b.inT.z, b.value.z), mix(a.value.w, a.outT.w, b.inT.w, b.value.w)};
    // Mixing component by component does not preserve unit length, so the sum must be normalised
    // to be a rotation again.
    return q.normalize();
  }
  static void serializeValue(Archive& ar, eQuat& v) {
    ar.serializeFloat(v.x);
    ar.serializeFloat(v.y);
    ar.serializeFloat(v.z);
    ar.serializeFloat(v.w);
  }
};

// Left undefined on purpose of selection: a key type without a specialisation below fails to
// compile.
template <typename Key>
struct KeyOps;
template <>
struct KeyOps<eFloatKey> : FloatOps {};
template <>
struct KeyOps<ePoint3Key> : Point3Ops {};
template <>
struct KeyOps<eRotationKey> : RotationOps {};
}  // namespace

template <typename Key>
eLeafCtrl<Key>::eLeafCtrl(const eLeafCtrl* source, Cloner& cloner)
    : eCtrl<T>(source, cloner),
      beforeType(source->beforeType),
      afterType(source->afterType),
      keys(source->keys),
      constant(source->constant) {}

template <typename Key>
eObject* eLeafCtrl<Key>::clone(Cloner& cloner) {
  return new eLeafCtrl(this, cloner);
}

template <typename Key>
void eLeafCtrl<Key>::serialize(Archive& ar) {
  ar.serializeInt(beforeType);
  ar.serializeInt(afterType);
  int32_t n = keys.count();
  ar.serializeCount(n, int32_t(sizeof(Key)));
  if (ar.isLoading()) {
    keys.freeStorage();
    keys.setCapacity(n);
    // The raw read below fills records that already exist, so n default keys are constructed
    // first. This also keeps the live counts in step with the key destructors.
    for (int i = 0; i < n; ++i) keys.append(Key());
  }
  // The keys pass through as raw memory, so the struct layout is the stored format. Adding,
  // resizing or reordering a key field changes what existing data means.
  if (n > 0) ar.SerializeBytes(keys.data(), int32_t(int64_t(n) * int64_t(sizeof(Key))));
  KeyOps<Key>::serializeValue(ar, constant);
}

template <typename Key>
void eLeafCtrl<Key>::print(std::ostream& os, int indent) const {
  os << ctrlIndent(indent) << "[" << getTypeInfo()->name << "]";
  if (keys.count() == 0) {
    os << "const value: " << constant << "\n";
    return;
  }
  os << keys.count() << " items"
     << "\n";
  for (int i = 0; i < keys.count(); ++i) {
    const Key& k = keys[i];
    os << "#" << i << ": " << k.time << " -- val: " << k.value << ", inT: " << k.inT << ", outT: " << k.outT << "\n";
  }
}

// Key times and both out-of-range types must match exactly, while values and tangents may differ
// by less than the tolerance of the value type. The constant counts only when there are no keys,
// since evaluate ignores it otherwise.
template <typename Key>
bool eLeafCtrl<Key>::equals(const eCtrlBase* other) const {
  using Ops = KeyOps<Key>;
  if (other == this) return true;
  if (!other || !other->isKindOf(staticTypeInfo())) return false;
  const auto* o = static_cast<const eLeafCtrl*>(other);
  if (beforeType != o->beforeType || afterType != o->afterType || keys.count() != o->keys.count()) return false;
  if (keys.count() == 0) return Ops::near(constant, o->constant);
  for (int i = 0; i < keys.count(); ++i) {
    const Key& a = keys[i];
    const Key& b = o->keys[i];
    if (a.time != b.time || !Ops::near(a.value, b.value) || !Ops::near(a.inT, b.inT) || !Ops::near(a.outT, b.outT))
      return false;
  }
  return true;
}

// Key times, values, tangents and the constant do not enter the fingerprint, so two controllers
// with the same result can still differ; equals decides that.
template <typename Key>
uint32_t eLeafCtrl<Key>::uid() const {
  uint32_t before = uint32_t(beforeType);
  return ((uint32_t(keys.count()) << 16) + KeyOps<Key>::UID_SALT) | (before + 40961u) | (before << 5);
}

template <typename Key>
typename eLeafCtrl<Key>::T eLeafCtrl<Key>::interpolate(float t) const {
  int i = findKeyIndex(t, keys);
  // Needs at least one key, as an empty list would be indexed with -1; evaluate calls this only
  // with two or more.
  if (i >= keys.count() - 1) return keys[keys.count() - 1].value;
  const Key& a = keys[i];
  const Key& b = keys[i + 1];
  float span = b.time - a.time;
  // Two keys at the same time have a span of 0. s then stays 0, which avoids the division and
  // takes the result from the earlier key.
  float s = span > 0 ? (t - a.time) / span : 0;
  return KeyOps<Key>::interpolate(a, b, s);
}

template <typename Key>
typename eLeafCtrl<Key>::T eLeafCtrl<Key>::evaluate(float t) const {
  using Ops = KeyOps<Key>;
  int n = keys.count();
  if (n == 0) return constant;
  const Key& first = keys[0];
  const Key& last = keys[n - 1];
  if (n == 1) return first.value;
  float t0 = first.time, tN = last.time, len = tN - t0;
  // Times between the keys also take afterType, so the cases below must handle a time inside the
  // range too. A time equal to the first key's uses beforeType.
  int32_t type = t <= t0 ? beforeType : afterType;
  bool cycles = type == ORT_REPEAT || type == ORT_REPEAT_ALT || type == ORT_PING_PONG || type == ORT_RELATIVE_REPEAT;
  // With a length of 0 the wrapping below would divide by zero and fmod would return NaN, so an
  // end value is held instead.
  if (cycles && !(len > 0)) return t <= t0 ? first.value : last.value;

  switch (type) {
    case ORT_CONSTANT:
      if (t <= t0) return first.value;
      if (t >= tN) return last.value;
      return interpolate(t);
    case ORT_REPEAT:
    case ORT_REPEAT_ALT: {
      // With keys from 1 to 3, t = 4.5 gives 1 + 1.5 = 2.5, and t = 0.5 also gives 1 + 1.5 = 2.5.
      // Rounding can push the result up to tN, which the next line catches.
      float tw = t0 + positiveFmod(t - t0, len);
      return tw >= tN ? last.value : interpolate(tw);
    }
    case ORT_PING_PONG: {
      // One cycle runs there and back, hence 2 * len. With keys from 0 to 2, t = 3 gives h = 3,
      // past len, so tw = 4 - 3 = 1 on the way back.
      float h = positiveFmod(t - t0, 2 * len);
      if (h == len) return last.value;
      float tw = t0 + (h > len ? 2 * len - h : h);
      return tw >= tN ? last.value : interpolate(tw);
    }
    case ORT_LINEAR:
      if (t <= t0) return Ops::along(first.value, first.inT, t0 - t);
      if (t >= tN) return Ops::along(last.value, last.outT, t - tN);
      return interpolate(t);
    case ORT_RELATIVE_REPEAT: {
      // Counts the completed cycles, each of which adds the change from first to last value. With
      // float keys from 0 to 2 and values from 0 to 10, t = 5 gives whole = 2 and tw = 1, so the
      // result is the value at 1 plus 20. Before the first key whole is negative and the offset is
      // subtracted.
      float whole = std::floor((t - t0) / len);
      float tw = t0 + positiveFmod(t - t0, len);
      T cycle = Ops::minus(last.value, first.value);
      if (tw < tN) return Ops::plus(interpolate(tw), Ops::times(cycle, whole));
      // Rounding has put tw on the end of the cycle, which is the start of the next one, so one
      // more cycle is added to the first value.
      return Ops::plus(first.value, Ops::times(cycle, whole + 1));
    }
    default:
      // An unknown type leaves the time as it is; past the last key there is nothing to interpolate towards.
      return t >= tN ? last.value : interpolate(t);
  }
}

// The member templates are defined only in this source file and the header declares these
// instantiations extern, so leaving one out would cause link errors.
template class eLeafCtrl<eFloatKey>;
template class eLeafCtrl<ePoint3Key>;
template class eLeafCtrl<eRotationKey>;
