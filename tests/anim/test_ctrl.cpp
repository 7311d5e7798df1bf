/*
 * Checks the animation controllers: key lookup, key interpolation and extrapolation, blending over
 * the slots of an eAnimate, and the shared services of equality, fingerprint, printing, cloning
 * and archiving. Small helpers build keys and straight float ramps, so expected values can be
 * worked out by hand. The playback tests add tracks to an eAnimate, start one with playTrack,
 * usually move time with advance, and then ask a controller for its pose or its delta. Controllers
 * are reference counted, and several tests depend on exact counts or on the same child being
 * reachable from more than one parent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "AnimTestUtil.h"
#include "core/lang/Cloner.h"
#include "engine/anim/Animate.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/anim/XYZEulerRotation.h"
#include "engine/anim/XYZPoint3Ctrl.h"

namespace {
// Leaving out the tangents gives a key with zero slope on both sides, enough where only the key's
// value or time matters.
eFloatKey floatKey(float time, float value, float inT = 0, float outT = 0) {
  eFloatKey k;
  k.time = time;
  k.value = value;
  k.inT = inT;
  k.outT = outT;
  return k;
}

ePoint3Key pointKey(float time, const ePoint3& value, const ePoint3& inT, const ePoint3& outT) {
  ePoint3Key k;
  k.time = time;
  k.value = value;
  k.inT = inT;
  k.outT = outT;
  return k;
}

// A straight float ramp from (t0, v0) to (t1, v1): Hermite tangents equal to the rise.
eFloatLeafCtrl* ramp(float t0, float v0, float t1, float v1, int32_t before = ORT_CONSTANT,
                     int32_t after = ORT_CONSTANT) {
  // With both tangents equal to the rise, the Hermite curve collapses to v0 + (v1 - v0) * u, so
  // ramp(0, 0, 10, 10) has the value t at time t. The object comes back as a raw pointer; callers
  // put it in an eRefPtr or hand it to an owning controller.
  auto* c = new eFloatLeafCtrl;
  c->addKey(floatKey(t0, v0, v1 - v0, v1 - v0));
  c->addKey(floatKey(t1, v1, v1 - v0, v1 - v0));
  c->beforeType = before;
  c->afterType = after;
  return c;
}

eFloatLeafCtrl* constantFloat(float v) { return new eFloatLeafCtrl(v); }

// Compares component by component, so q and -q count as different although they are the same
// rotation. Expected values must therefore carry the sign the engine produces.
void expectQuatNear(const eQuat& a, const eQuat& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
  EXPECT_NEAR(a.w, b.w, tol);
}

void expectPointNear(const ePoint3& a, const ePoint3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Has no member but the time, so the lookup tests compile only as long as findKeyIndex needs
// nothing else from a key.
struct TimedKey {
  float time;
};
}  // namespace

// The index is that of the last key whose time is not above t: 15 lies between 10 and 20 and gives
// 1, while exactly 10 also gives 1. A time before the first key and NaN both fall to 0. An empty
// array answers 0 as well, so a caller must check the count before using the index.
TEST(Ctrl, FindKeyIndexAnswersTheKeyAtOrBelow) {
  eArray<TimedKey> keys;
  for (float t : {0.f, 10.f, 20.f, 30.f}) keys.append(TimedKey{t});
  struct Case {
    float t;
    int index;
  } cases[] = {{15, 1}, {10, 1}, {-5, 0}, {0, 0}, {29.9f, 2}, {30, 3}, {99, 3}, {NAN, 0}};
  for (const Case& c : cases) EXPECT_EQ(findKeyIndex(c.t, keys), c.index) << "t = " << c.t;
  eArray<TimedKey> one;
  one.append(TimedKey{5});
  EXPECT_EQ(findKeyIndex(50.f, one), 0);
  EXPECT_EQ(findKeyIndex(50.f, eArray<TimedKey>()), 0);
}

// The base class has no content to compare, so equals comes down to identity: a second fresh
// instance is unequal. Its fingerprint is simply the class id.
TEST(Ctrl, BaseControllerAnswersItsClassAndItself) {
  eRefPtr<eCtrlBase> a(new eCtrlBase), b(new eCtrlBase);
  EXPECT_EQ(a->uid(), 0x9001u);
  EXPECT_TRUE(a->equals(a.get()));
  EXPECT_FALSE(a->equals(b.get()));
  EXPECT_FALSE(a->isAnimated());
  std::ostringstream os;
  a->print(os, 3);
  EXPECT_EQ(os.str(), "   [eCtrlBase] - ??? \n");
}

TEST(Ctrl, LiveCountsFollowControllersAndKeys) {
  // Counts are read first and compared as differences, because controllers or keys from elsewhere
  // may already be alive.
  int ctrls = eCtrlBase::liveCount(), keys = eKey::liveCount(), rotationKeys = eRotationKey::liveCount();
  {
    eRefPtr<eRotationLeafCtrl> c(new eRotationLeafCtrl);
    // The temporary key is gone after the statement, so the total of 2 further down counts just
    // the copies held by the controller. A rotation key raises both its own counter and the one of
    // eKey.
    c->addKey(eRotationKey());
    c->addKey(eRotationKey());
    EXPECT_EQ(eCtrlBase::liveCount(), ctrls + 1);
    EXPECT_EQ(eKey::liveCount(), keys + 2);
    EXPECT_EQ(eRotationKey::liveCount(), rotationKeys + 2);
  }
  // Leaving the block dropped the only reference, which must free the controller together with its
  // keys.
  EXPECT_EQ(eCtrlBase::liveCount(), ctrls);
  EXPECT_EQ(eKey::liveCount(), keys);
  EXPECT_EQ(eRotationKey::liveCount(), rotationKeys);
}

// Creating an object from a record and asking it for its type must lead back to the same record.
// Abstract classes are registered too, so they can be used for kind checks, but they answer null
// to createInstance.
TEST(Ctrl, RegistryCreatesConcreteControllersOnly) {
  struct Case {
    uint32_t uid;
    const char* name;
  } concrete[] = {{0x9001, "eCtrlBase"},
                  {0x9010, "eMultiCtrl<eSRPCtrl>"},
                  {0x9012, "eMultiCtrl<eFloatCtrl>"},
                  {0x9013, "eMultiCtrl<ePoint3Ctrl>"},
                  {0x9014, "eMultiCtrl<eRotationCtrl>"},
                  {0x9020, "eSRPCombineCtrl"},
                  {0x9030, "eXYZPoint3Ctrl"},
                  {0x9040, "eXYZEulerRotation"},
                  {0xA001, "eLeafCtrl<eFloatKey>"},
                  {0xA002, "eLeafCtrl<ePoint3Key>"},
                  {0xA003, "eLeafCtrl<eRotationKey>"},
                  {0xAC000000, "eTrack"}};
  for (const Case& c : concrete) {
    eTypeInfo* record = eTypeInfo::getTypeInfo(c.uid);
    EXPECT_STREQ(record->name, c.name);
    eObject* o = record->createInstance();
    // Stops the test here on null, since the next line calls through the pointer.
    ASSERT_NE(o, nullptr) << c.name;
    EXPECT_EQ(o->getTypeInfo(), record);
    delete o;
  }
  for (uint32_t uid : {0x9002u, 0x9003u, 0x9004u, 0x9006u}) {
    EXPECT_EQ(eTypeInfo::getTypeInfo(uid)->createInstance(), nullptr);
    EXPECT_EQ(eTypeInfo::getTypeInfo(uid)->flags, eTypeInfo::ABSTRACT);
  }
  // Kind checks climb the base chain: the float leaf is found below the abstract float controller,
  // and the multi controller below eCtrlBase.
  EXPECT_TRUE(eFloatLeafCtrl::staticTypeInfo()->isKindOf(eFloatCtrl::staticTypeInfo()));
  EXPECT_TRUE(eMultiSRPCtrl::staticTypeInfo()->isKindOf(eCtrlBase::staticTypeInfo()));
}

// The ramp has the value t between 0 and 10, so each row shows how time is mapped. Repeat takes 25
// to 5 and -3 to 7. Ping-pong runs the second cycle backwards, so 15 gives 5, and the third
// forwards, so 22 gives 2. Relative repeat adds the rise per finished cycle: 25 gives 2 * 10 + 5.
// Linear multiplies the tangent by the time outside the keys without dividing by the key span, so
// 13 gives 10 + 3 * 10 = 40.
TEST(LeafCtrl, OutOfRangeTypesOfAFloatRamp) {
  struct Case {
    int32_t before, after;
    float t, expected;
  } cases[] = {
      {ORT_CONSTANT, ORT_CONSTANT, 5, 5},
      {ORT_CONSTANT, ORT_CONSTANT, 0, 0},
      {ORT_CONSTANT, ORT_CONSTANT, 10, 10},
      {ORT_CONSTANT, ORT_CONSTANT, 25, 10},
      {ORT_CONSTANT, ORT_CONSTANT, -5, 0},
      {ORT_CONSTANT, ORT_REPEAT, 25, 5},
      {ORT_CONSTANT, ORT_REPEAT_ALT, 25, 5},
      {ORT_REPEAT, ORT_CONSTANT, -3, 7},
      {ORT_CONSTANT, ORT_PING_PONG, 15, 5},
      {ORT_CONSTANT, ORT_PING_PONG, 10, 10},
      {ORT_CONSTANT, ORT_PING_PONG, 30, 10},
      {ORT_CONSTANT, ORT_PING_PONG, 22, 2},
      {ORT_CONSTANT, ORT_RELATIVE_REPEAT, 25, 25},
      {ORT_CONSTANT, ORT_RELATIVE_REPEAT, 20, 20},
      {ORT_RELATIVE_REPEAT, ORT_CONSTANT, -5, -5},
      {ORT_LINEAR, ORT_LINEAR, 13, 10 + 3 * 10},
      {ORT_LINEAR, ORT_LINEAR, -2, 0 + 2 * 10},  // along the in tangent by (t0 - t)
      {ORT_CONSTANT, 9, 25, 10},                 // an unknown type past the last key holds the last value
      {ORT_CONSTANT, 9, 5, 5},
  };
  for (const Case& c : cases) {
    eRefPtr<eFloatLeafCtrl> ctrl(ramp(0, 0, 10, 10, c.before, c.after));
    EXPECT_NEAR(ctrl->evaluate(c.t), c.expected, 1e-4f)
        << "before " << c.before << " after " << c.after << " t " << c.t;
  }
}

TEST(LeafCtrl, EdgesOfTheKeyRange) {
  // A segment uses the out tangent of its first key and the in tangent of its second. Halfway, the
  // Hermite weights are 0.5 for the end value and 0.125 and -0.125 for the tangents, so the two
  // slopes of 1 cancel and 0.5 remains.
  eRefPtr<eFloatLeafCtrl> hermite(new eFloatLeafCtrl);
  hermite->addKey(floatKey(0, 0, 0, 1));
  hermite->addKey(floatKey(1, 1, 1, 0));
  EXPECT_FLOAT_EQ(hermite->evaluate(0.5f), 0.5f);

  // The keys start at 10, so wrapping has to be relative to the first key: 25 is 15 past it, 15
  // modulo 10 is 5, and half of the ramp from 3 to 8 is 5.5.
  eRefPtr<eFloatLeafCtrl> repeat(ramp(10, 3, 20, 8, ORT_CONSTANT, ORT_REPEAT));
  EXPECT_FLOAT_EQ(repeat->evaluate(25), 5.5f);
  EXPECT_FLOAT_EQ(repeat->evaluate(20), 3);  // the next cycle has begun

  // Two finished cycles add 2 * 2 and the half cycle left adds 1, giving 5.
  eRefPtr<eFloatLeafCtrl> relative(ramp(0, 0, 1, 2, ORT_CONSTANT, ORT_RELATIVE_REPEAT));
  EXPECT_FLOAT_EQ(relative->evaluate(2.5f), 5);

  // Without keys the constant is the value at both times asked. One key is enough to replace it,
  // even for times before that key, and also enough to count as animated.
  eRefPtr<eFloatLeafCtrl> none(new eFloatLeafCtrl(4));
  EXPECT_EQ(none->evaluate(-100), 4);
  EXPECT_EQ(none->evaluate(100), 4);
  EXPECT_FALSE(none->isAnimated());
  none->addKey(floatKey(3, 9));
  EXPECT_EQ(none->evaluate(-100), 9);
  EXPECT_TRUE(none->isAnimated());

  // Two keys at one time leave a cycle of length zero, which repeat cannot wrap into. Times before
  // it take the first key's value and times after it the last key's.
  eRefPtr<eFloatLeafCtrl> sameTime(new eFloatLeafCtrl);
  sameTime->addKey(floatKey(5, 1));
  sameTime->addKey(floatKey(5, 2));
  sameTime->beforeType = sameTime->afterType = ORT_REPEAT;
  EXPECT_EQ(sameTime->evaluate(4), 1);
  EXPECT_EQ(sameTime->evaluate(6), 2);
}

TEST(LeafCtrl, DeltaAcrossTheWrapOfARelativeRepeat) {
  eRefPtr<ePoint3LeafCtrl> walk(new ePoint3LeafCtrl);
  walk->addKey(pointKey(0, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}));
  walk->addKey(pointKey(10, {10, 0, 0}, {10, 0, 0}, {10, 0, 0}));
  walk->afterType = ORT_RELATIVE_REPEAT;
  eAnimate anim;
  anim.addTrack(new eTrack("walk", 0, 10, LOOP_REPEAT));
  // Starting at 9 and advancing by 2 passes the track's end at 10 and lands on 1.
  anim.playTrack(0, 0, 9, 0);
  anim.advance(2);
  EXPECT_FLOAT_EQ(anim.newestSlot().inTime, 1);
  // The step over the wrap counts as 2 units forward, not as 1 - 9 = -8; otherwise a walking
  // character would jump back once per cycle. The pose itself is still read at the wrapped time,
  // hence 1 on the next line.
  expectPointNear(walk->evaluateDeltaAnim(anim), {2, 0, 0});
  expectPointNear(walk->evaluateAnim(anim), {1, 0, 0});
}

TEST(LeafCtrl, RotationKeysInterpolateAsNormalisedBezier) {
  eQuat a, b;
  a.setAxisAngle(0, 0, 1, 0);
  b.setAxisAngle(0, 0, 1, E_PI / 2);
  eRefPtr<eRotationLeafCtrl> rot(new eRotationLeafCtrl);
  eRotationKey k0, k1;
  // The tangents are quaternions like the value. Setting each to its own key's value makes the
  // inner control points coincide with the ends, so the curve runs directly from a to b.
  k0.time = 0, k0.value = a, k0.inT = a, k0.outT = a;
  k1.time = 1, k1.value = b, k1.inT = b, k1.outT = b;
  rot->addKey(k0);
  rot->addKey(k1);
  // Halfway, the Bezier sum is the plain average of a and b. For rotations 90 degrees apart its
  // length is only about 0.92, so the unit length checked next comes from the normalising step.
  eQuat mid = rot->evaluate(0.5f);
  EXPECT_NEAR(mid.x * mid.x + mid.y * mid.y + mid.z * mid.z + mid.w * mid.w, 1, 1e-5f);
  EXPECT_NEAR(mid.x, 0, 1e-6f);
  EXPECT_GT(mid.z, 0);
  EXPECT_LT(mid.z, b.z);

  // Linear extrapolation adds the tangent turned by the time past the keys, without normalising.
  rot->afterType = ORT_LINEAR;
  // The time is 0.5 past the last key, so the 90 degree tangent b shrinks to 45 degrees before it
  // is added. The sum has a length of nearly 2, so code that reads a linearly extrapolated
  // rotation must not assume a unit quaternion.
  eQuat past = rot->evaluate(1.5f);
  eQuat turn = scaleRotation(b, 0.5f);
  expectQuatNear(past, eQuat{b.x + turn.x, b.y + turn.y, b.z + turn.z, b.w + turn.w});
}

// The axis stays and the angle is multiplied: half of 90 degrees is 45, and a factor of 0 gives
// the identity.
TEST(LeafCtrl, ScaleRotationScalesTheAngle) {
  eQuat quarter;
  quarter.setAxisAngle(0, 0, 1, E_PI / 2);
  eQuat eighth;
  eighth.setAxisAngle(0, 0, 1, E_PI / 4);
  expectQuatNear(scaleRotation(quarter, 0.5f), eighth, 1e-4f);
  expectQuatNear(scaleRotation(quarter, 0), eQuat::identity());
  // At this size a float angle has no meaningful position within a turn, so the check asks only
  // that no infinity or NaN comes out.
  eQuat huge = scaleRotation(quarter, 1e30f);
  EXPECT_TRUE(std::isfinite(huge.w));
}

// Values are compared with a tolerance: a key that is off by 0.0005 still matches, while constants
// 0.002 apart do not.
TEST(LeafCtrl, EqualityAndFingerprint) {
  eRefPtr<eFloatLeafCtrl> a(ramp(0, 0, 10, 10)), b(ramp(0, 0.0005f, 10, 10));
  EXPECT_TRUE(a->equals(b.get()));
  EXPECT_EQ(a->uid(), b->uid());
  // Changing just the after type makes the two unequal but leaves the fingerprints the same.
  // Matching fingerprints are therefore no proof of equality; equals has to decide.
  b->afterType = ORT_REPEAT;
  EXPECT_FALSE(a->equals(b.get()));
  EXPECT_EQ(a->uid(), b->uid());  // the fingerprint sees only the before type and the key count
  b->beforeType = ORT_REPEAT;
  EXPECT_NE(a->uid(), b->uid());
  EXPECT_EQ(a->uid(), ((2u << 16) + 0x2F185BCu) | 40961u);

  eRefPtr<eFloatLeafCtrl> c(constantFloat(1)), d(constantFloat(1.002f));
  EXPECT_FALSE(c->equals(d.get()));
  // Null and a controller of another class are answered with false, so callers may compare without
  // checking the type first.
  EXPECT_FALSE(c->equals(nullptr));
  eRefPtr<ePoint3LeafCtrl> p(new ePoint3LeafCtrl(ePoint3{0, 0, 0}));
  EXPECT_FALSE(c->equals(p.get()));
  EXPECT_EQ(p->uid(), 0x8D49134u | 40961u);
}

// The indent applies to the header line only; key lines start at the left edge whatever the
// indent.
TEST(LeafCtrl, PrintListsKeysOrTheConstant) {
  std::ostringstream os;
  eRefPtr<eFloatLeafCtrl> c(ramp(0, 0, 10, 10));
  c->print(os, 2);
  eRefPtr<eFloatLeafCtrl>(constantFloat(2.5f))->print(os, 0);
  EXPECT_EQ(os.str(),
            "  [eLeafCtrl<eFloatKey>]2 items\n"
            "#0: 0 -- val: 0, inT: 10, outT: 10\n"
            "#1: 10 -- val: 10, inT: 10, outT: 10\n"
            "[eLeafCtrl<eFloatKey>]const value: 2.5\n");
}

TEST(LeafCtrl, ArchiveRoundTripOfAllKeyTypes) {
  eRefPtr<eFloatLeafCtrl> f(ramp(0, 1, 4, 2, ORT_LINEAR, ORT_PING_PONG));
  // The keys hide this value in evaluation, yet it belongs to the object's state and has to
  // survive the archive.
  f->constant = 7;
  eRefPtr<ePoint3LeafCtrl> p(new ePoint3LeafCtrl(ePoint3{1, 2, 3}));
  p->addKey(pointKey(0, {1, 2, 3}, {0, 0, 1}, {0, 1, 0}));
  p->addKey(pointKey(2, {4, 5, 6}, {1, 0, 0}, {0, 0, 0}));
  eRefPtr<eRotationLeafCtrl> r(new eRotationLeafCtrl(eQuat{0, 0, 0.6f, 0.8f}));
  eRotationKey k;
  k.time = 3, k.value = eQuat{0, 0.6f, 0, 0.8f};
  r->addKey(k);
  eRefPtr<eSRPCombineCtrl> srp(new eSRPCombineCtrl(f.get(), r.get(), p.get()));

  std::vector<uint8_t> bytes = saveToBytes(srp.get());
  // The reference pointer takes over the loaded root, whose children are then kept alive through
  // it.
  eRefPtr<eSRPCombineCtrl> loaded(static_cast<eSRPCombineCtrl*>(loadFromBytes(bytes)));
  EXPECT_TRUE(loaded->equals(srp.get()));
  // At -1 the linear before type gives 1 + 1 * 1 = 2, while a lost type would hold the first
  // value, 1. The check thus covers the stored type as well as the keys.
  EXPECT_EQ(loaded->scaleCtrl->evaluate(-1), f->evaluate(-1));
  EXPECT_EQ(static_cast<eFloatLeafCtrl*>(loaded->scaleCtrl.get())->constant, 7);
  // Saving the loaded tree again must reproduce the same bytes, which also covers fields that
  // equals does not look at.
  EXPECT_EQ(saveToBytes(loaded.get()), bytes);
}

TEST(LeafCtrl, KeyCountBeyondTheArchiveIsFatal) {
  eRefPtr<eFloatLeafCtrl> f(ramp(0, 1, 4, 2));
  std::vector<uint8_t> bytes = saveToBytes(f.get());
  // before, after, count, then two 16-byte keys and the constant end the archive
  size_t countAt = bytes.size() - 4 - 32 - 4;
  // 1 << 24 keys of 16 bytes would need 256 MiB, far more than the archive holds, so reading must
  // end in a fatal error instead of a half-filled controller.
  int32_t huge = 1 << 24;
  // Copied bytewise because the offset into the byte vector need not be aligned for an int32_t.
  memcpy(&bytes[countAt], &huge, 4);
  EXPECT_EQ(fatalMessageOf([&] { eRefPtr<eRefCounter> o(static_cast<eRefCounter*>(loadFromBytes(bytes))); }),
            "archive <memory block> failed to read.");
}

TEST(LeafCtrl, CloneCopiesKeysDeeply) {
  eRefPtr<eFloatLeafCtrl> f(ramp(0, 0, 10, 10, ORT_REPEAT, ORT_LINEAR));
  Cloner cloner;
  eRefPtr<eFloatLeafCtrl> copy(cloner.cloneAs(f.get()));
  ASSERT_NE(copy.get(), f.get());
  EXPECT_TRUE(copy->equals(f.get()));
  // Changes the source after cloning. If the copy shared the key array, its value at 10 would now
  // be 99.
  f->keys[1].value = 99;
  EXPECT_EQ(copy->evaluate(10), 10);
}

TEST(EulerRotation, StaticXYZMatchesRotationsAboutXThenYThenZ) {
  // The order word keeps one axis per two-bit field, the first axis lowest: 0 for X, 1 << 2 for Y
  // and 2 << 4 for Z add up to 36.
  EXPECT_EQ(EULER_ORDER_XYZ, 36);
  eRefPtr<eXYZEulerRotation> onlyX(new eXYZEulerRotation(constantFloat(E_PI / 2), constantFloat(0), constantFloat(0)));
  float s = std::sin(E_PI / 4), c = std::cos(E_PI / 4);
  // (s, 0, 0, -c) is the same rotation as (-s, 0, 0, c). Under q^-1 v q that is a right-handed
  // turn about X. The comparison is strict about signs, so a negated result would fail although it
  // turns vectors alike.
  expectQuatNear(onlyX->evaluate(0), eQuat{s, 0, 0, -c});

  // The engine rotates row vectors by q^-1 v q; order 36 turns about X, then Y, then Z, right-handed.
  float ax = 0.3f, ay = -0.5f, az = 1.1f;
  eRefPtr<eXYZEulerRotation> e(new eXYZEulerRotation(constantFloat(ax), constantFloat(ay), constantFloat(az)));
  eQuat q = e->evaluate(0);
  // The three lambdas are plain axis rotations written without quaternions, which gives the
  // expected vectors a source independent of the code under test.
  auto rx = [](const ePoint3& v, float a) {
    return ePoint3{v.x, std::cos(a) * v.y - std::sin(a) * v.z, std::sin(a) * v.y + std::cos(a) * v.z};
  };
  auto ry = [](const ePoint3& v, float a) {
    return ePoint3{std::cos(a) * v.x + std::sin(a) * v.z, v.y, -std::sin(a) * v.x + std::cos(a) * v.z};
  };
  auto rz = [](const ePoint3& v, float a) {
    return ePoint3{std::cos(a) * v.x - std::sin(a) * v.y, std::sin(a) * v.x + std::cos(a) * v.y, v.z};
  };
  // The innermost call comes first, so X is applied before Y and Y before Z. Comparing rotated
  // vectors makes the overall sign of the quaternion irrelevant here.
  for (ePoint3 v : {ePoint3{1, 0, 0}, ePoint3{0, 1, 0}, ePoint3{0.2f, -0.4f, 0.9f}})
    expectPointNear(q.rotateVector(v), rz(ry(rx(v, ax), ay), az));
}

// Each flag is checked by expressing its result through the plain XYZ order. Odd parity equals
// negating the middle angle and then the y component; a rotating frame equals swapping the first
// and last angles.
TEST(EulerRotation, OrderWordBits) {
  float a0 = 0.3f, a1 = 0.5f, a2 = 0.7f;
  eQuat even = eulerToQuat(a0, -a1, a2, EULER_ORDER_XYZ);
  eQuat odd = eulerToQuat(a0, a1, a2, EULER_ORDER_XYZ | EULER_ODD_PARITY);
  expectQuatNear(odd, eQuat{even.x, -even.y, even.z, even.w});
  expectQuatNear(eulerToQuat(a0, a1, a2, EULER_ORDER_XYZ | EULER_ROTATING_FRAME),
                 eulerToQuat(a2, a1, a0, EULER_ORDER_XYZ));
  // Repetition about X twice: X(a0) then Y(a1) then X(a2) collapses to X(a0 + a2) when a1 is 0.
  expectQuatNear(eulerToQuat(a0, 0, a2, EULER_ORDER_XYZ | EULER_REPEAT), eulerToQuat(a0 + a2, 0, 0, EULER_ORDER_XYZ));
  eQuat zxy = eulerToQuat(a0, 0, 0, 2 | (0 << 2) | (1 << 4));  // first axis Z
  expectQuatNear(zxy, eQuat{0, 0, std::sin(a0 / 2), std::cos(a0 / 2)});
  // The three axis fields all hold 3, which names no axis. The conversion must still return finite
  // numbers for such a word.
  eQuat malformed = eulerToQuat(a0, a1, a2, 0x3F);
  EXPECT_TRUE(std::isfinite(malformed.w));
}

TEST(EulerRotation, CompositeQueriesAndPrint) {
  eRefPtr<eFloatLeafCtrl> x(ramp(0, 0, 1, 1));
  // X is shared with the local pointer, Y is absent and Z is a keyless constant. One animated axis
  // is enough to make the whole controller animated.
  eRefPtr<eXYZEulerRotation> e(new eXYZEulerRotation(x.get(), nullptr, constantFloat(0)));
  EXPECT_TRUE(e->isAnimated());
  eRefPtr<eXYZEulerRotation> f(new eXYZEulerRotation(*e));
  f->order = 100;
  EXPECT_TRUE(e->equals(f.get()));  // the order word is not compared
  // An absent axis and a constant 0 are different to equals.
  f->Y = constantFloat(0);
  EXPECT_FALSE(e->equals(f.get()));
  // The fold starts with the class id already moved to the high half, then goes through X, Y and Z
  // with a 16-bit rotation between them. The absent Y contributes 0 but still costs a rotation, so
  // the position of a gap influences the result.
  uint32_t h = x->uid() ^ 0x90400000u;
  h = 0 ^ rotl16(h);
  h = e->Z->uid() ^ rotl16(h);
  EXPECT_EQ(e->uid(), h);

  std::ostringstream os;
  e->print(os, 1);
  // Child controllers are printed two columns further in than their parent, and a missing axis
  // gets a line of its own at the parent's indent.
  EXPECT_EQ(os.str(),
            " [eXYZEulerRotation]\n"
            "   [eLeafCtrl<eFloatKey>]2 items\n"
            "#0: 0 -- val: 0, inT: 1, outT: 1\n"
            "#1: 1 -- val: 1, inT: 1, outT: 1\n"
            " no Y ctrl\n"
            "   [eLeafCtrl<eFloatKey>]const value: 0\n");
}

// Y rises by 20 over 10 time units, so at 5 it gives 10 between the constants 1 and 3.
TEST(XYZPoint3Ctrl, AxesAndFingerprint) {
  eRefPtr<eXYZPoint3Ctrl> empty(new eXYZPoint3Ctrl);
  EXPECT_EQ(empty->uid(), 0x9030u);
  EXPECT_FALSE(empty->isAnimated());
  eRefPtr<eFloatLeafCtrl> y(ramp(0, 0, 10, 20));
  eRefPtr<eXYZPoint3Ctrl> p(new eXYZPoint3Ctrl(constantFloat(1), y.get(), constantFloat(3)));
  expectPointNear(p->evaluate(5), {1, 10, 3});
  EXPECT_TRUE(p->isAnimated());
  eRefPtr<eXYZPoint3Ctrl> q(new eXYZPoint3Ctrl(nullptr, y.get(), nullptr));
  // Absent axes are skipped without a rotation here, unlike in the Euler controller: only one
  // rotation precedes Y, and a controller with no axes keeps the bare class id.
  EXPECT_EQ(q->uid(), y->uid() ^ rotl16(0x9030u));
}

// Sub-controller i belongs to track i. Blending starts from the oldest slot and moves towards each
// newer one by its weight: 0 + 0.25 * (10 - 0) = 2.5. Evaluating at a plain time involves no slots
// and uses the first sub-controller.
TEST(MultiCtrl, BlendsTheSlotsFromOldestToNewest) {
  eRefPtr<eMultiFloatCtrl> m(new eMultiFloatCtrl);
  m->subCtrls.append(constantFloat(0));
  m->subCtrls.append(constantFloat(10));
  eAnimate anim;
  anim.addTrack(new eTrack("a", 0, 10, LOOP_REPEAT));
  anim.addTrack(new eTrack("b", 0, 10, LOOP_REPEAT));
  anim.playTrack(0, 0, 0, 0);
  anim.playTrack(1, 4, 1, 0);
  // Starting at 1 in a blend of length 4 gives the weight 0.25. The value expected below depends
  // on it, so the test stops if it differs.
  ASSERT_EQ(anim.newestSlot().blendFactor, 0.25f);
  EXPECT_FLOAT_EQ(m->evaluateAnim(anim), 2.5f);
  EXPECT_EQ(m->evaluate(3), 0);

  // A blend length of 0 puts the new slot at full weight at once, which hides the older ones.
  anim.playTrack(0, 0, 0, 0);
  EXPECT_EQ(m->evaluateAnim(anim), 0);
}

// The first element has no rotation or position controller and supplies identity and origin for
// them. At weight 0.5 the scale goes from 1 to 2, the position from 0 to 2 on x, and the rotation
// to 45 of its 90 degrees.
TEST(MultiCtrl, SRPBlendSlerpsRotationAndMixesTheRest) {
  eQuat quarter;
  quarter.setAxisAngle(0, 0, 1, E_PI / 2);
  eRefPtr<eMultiSRPCtrl> m(new eMultiSRPCtrl);
  m->subCtrls.append(new eSRPCombineCtrl(constantFloat(1), nullptr, nullptr));
  m->subCtrls.append(
      new eSRPCombineCtrl(constantFloat(3), new eRotationLeafCtrl(quarter), new ePoint3LeafCtrl(ePoint3{4, 0, 0})));
  eAnimate anim;
  anim.addTrack(new eTrack("a", 0, 10, LOOP_REPEAT));
  anim.addTrack(new eTrack("b", 0, 10, LOOP_REPEAT));
  anim.playTrack(0, 0, 0, 0);
  anim.playTrack(1, 2, 1, 0);
  eSRP v = m->evaluateAnim(anim);
  eQuat eighth;
  eighth.setAxisAngle(0, 0, 1, E_PI / 4);
  expectQuatNear(v.rot, eighth);
  expectPointNear(v.pos, {2, 0, 0});
  EXPECT_FLOAT_EQ(v.scale, 2);
}

TEST(MultiCtrl, SlotsOutsideTheSubControllersFallBackToTheFirst) {
  eRefPtr<eMultiFloatCtrl> m(new eMultiFloatCtrl);
  eAnimate anim;
  for (int i = 0; i < 3; ++i) anim.addTrack(new eTrack("t", 0, 10, LOOP_REPEAT));
  anim.playTrack(2, 0, 5, 0);
  // With no sub-controllers there is no first element to fall back to either, so a float result is
  // 0. The SRP variant at the end returns the identity transform instead.
  EXPECT_EQ(m->evaluateAnim(anim), 0);
  EXPECT_EQ(m->evaluate(1), 0);
  EXPECT_EQ(m->evaluateDeltaAnim(anim), 0);
  EXPECT_FALSE(m->isAnimated());

  m->subCtrls.append(ramp(0, 0, 10, 10));
  m->subCtrls.append(eRefPtr<eFloatCtrl>());
  EXPECT_FLOAT_EQ(m->evaluateAnim(anim), 5);  // track 2 has no element
  // The fallback replaces only the element, not the time: element 0 is read at the slot's own
  // time, 2.
  anim.playTrack(1, 0, 2, 0);
  EXPECT_FLOAT_EQ(m->evaluateAnim(anim), 2);  // element 1 is absent

  eRefPtr<eMultiSRPCtrl> srp(new eMultiSRPCtrl);
  eSRP id = srp->evaluateAnim(anim);
  EXPECT_FALSE(id.differs(eSRP::identity()));
  EXPECT_FALSE(srp->evaluateDeltaAnim(anim).differs(eSRP::identity()));
}

// A slot's delta comes from its own track's controller, and the deltas are then blended like
// poses. In the second part the walk still moves 1 unit during the step and the new slot moves 0,
// so a weight of 0.5 leaves 0.5.
TEST(MultiCtrl, DeltaOfTheSlotsTrack) {
  eRefPtr<eMultiPoint3Ctrl> m(new eMultiPoint3Ctrl);
  eRefPtr<ePoint3LeafCtrl> still(new ePoint3LeafCtrl(ePoint3{0, 0, 0}));
  eRefPtr<ePoint3LeafCtrl> walk(new ePoint3LeafCtrl);
  walk->addKey(pointKey(0, {0, 0, 0}, {0, 10, 0}, {0, 10, 0}));
  walk->addKey(pointKey(10, {0, 10, 0}, {0, 10, 0}, {0, 10, 0}));
  m->subCtrls.append(still);
  m->subCtrls.append(walk);
  eAnimate anim;
  anim.addTrack(new eTrack("idle", 0, 10, LOOP_REPEAT));
  anim.addTrack(new eTrack("walk", 0, 10, LOOP_REPEAT));
  anim.playTrack(1, 0, 0, 0);
  anim.advance(3);
  expectPointNear(m->evaluateDeltaAnim(anim), {0, 3, 0});
  anim.playTrack(0, 2, 0, 0);
  anim.advance(1);  // the new slot is at weight 0.5
  expectPointNear(m->evaluateDeltaAnim(anim), {0, 0.5f, 0});
}

// Keyless children are not animated by themselves, but if their values differ, switching tracks
// changes the pose, so the parent has to report itself as animated.
TEST(MultiCtrl, IsAnimatedCountsTracksRestingInDifferentPoses) {
  eRefPtr<eMultiFloatCtrl> m(new eMultiFloatCtrl);
  m->subCtrls.append(constantFloat(1));
  m->subCtrls.append(constantFloat(1));
  EXPECT_FALSE(m->isAnimated());
  m->subCtrls.append(constantFloat(2));
  EXPECT_TRUE(m->isAnimated());
}

TEST(MultiCtrl, FingerprintEqualityAndPrint) {
  eRefPtr<eMultiFloatCtrl> empty(new eMultiFloatCtrl);
  EXPECT_EQ(empty->uid(), (0u + 0x1df8dcd4u) ^ 0x9010u);
  eRefPtr<eMultiSRPCtrl> emptySRP(new eMultiSRPCtrl);
  EXPECT_EQ(emptySRP->uid(), 0xefc6e6a0u ^ 0x9010u);

  eRefPtr<eFloatLeafCtrl> shared(constantFloat(2));
  eRefPtr<eMultiFloatCtrl> m(new eMultiFloatCtrl);
  m->subCtrls.append(constantFloat(1));
  m->subCtrls.append(shared);
  m->subCtrls.append(shared);
  // The seed mixes the element count with a constant that depends on the value type, so empty
  // controllers of different types differ. The rotation in the loop keeps the two neighbouring
  // entries of the shared child from cancelling each other under XOR.
  uint32_t h = (3u + 0x1df8dcd4u) ^ 0x9010u;
  for (int i = 0; i < 3; ++i) h = m->subCtrls[i]->uid() ^ rotl16(h);
  EXPECT_EQ(m->uid(), h);

  eRefPtr<eMultiFloatCtrl> copy(new eMultiFloatCtrl(*m));
  EXPECT_TRUE(m->equals(copy.get()));
  // Shortening the copy's array must leave the source alone; the source still prints 3 keys below.
  copy->subCtrls.pop();
  EXPECT_FALSE(m->equals(copy.get()));

  std::ostringstream os;
  m->print(os, 0);
  std::ostringstream address;
  // A child that has already been printed appears again only as its address, which changes between
  // runs and so has to be taken from the live object.
  address << static_cast<const void*>(shared.get());
  EXPECT_EQ(os.str(),
            "[eMultiCtrl<eFloatCtrl>]3 keys\n"
            "  [eLeafCtrl<eFloatKey>]const value: 1\n"
            "  [eLeafCtrl<eFloatKey>]const value: 2\n"
            "  [eLeafCtrl<eFloatKey>] " +
                address.str() + " <instance>\n");
}

TEST(MultiCtrl, ReorderSubCtrlsKeepsWhatItNames) {
  eFloatCtrl* a = constantFloat(1);
  eFloatCtrl* b = constantFloat(2);
  eFloatCtrl* c = constantFloat(3);
  // These references keep a and c valid for the pointer comparisons below. The controller's array
  // is the sole owner of b.
  eRefPtr<eFloatCtrl> keepA(a), keepC(c);
  eRefPtr<eMultiFloatCtrl> m(new eMultiFloatCtrl);
  m->subCtrls.append(a);
  m->subCtrls.append(b);
  m->subCtrls.append(c);
  int deleted = eCtrlBase::liveCount();
  // Entry i names the old element that moves to slot i. Old elements may be repeated or dropped,
  // and -1 takes element 0 just as a too large index does.
  const int16_t map[] = {2, -1, 0, 2, 7};
  m->reorderSubCtrls(map, 5);
  ASSERT_EQ(m->subCtrls.count(), 5);
  const eFloatCtrl* expected[] = {c, a, a, c, a};  // an entry past the old elements takes element 0
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m->subCtrls[i].get(), expected[i]);
  EXPECT_EQ(eCtrlBase::liveCount(), deleted - 1);  // B lost its only reference
  // One reference is keepA and three are the slots 1, 2 and 4. For c it is keepC and the slots 0
  // and 3.
  EXPECT_EQ(a->refCount(), 4);
  EXPECT_EQ(c->refCount(), 3);

  // The entries are zero, so the count alone, one above the limit, triggers the fatal error.
  int16_t tooMany[eMultiFloatCtrl::MAX_REORDER_TRACKS + 1] = {};
  EXPECT_EQ(fatalMessageOf([&] { m->reorderSubCtrls(tooMany, eMultiFloatCtrl::MAX_REORDER_TRACKS + 1); }),
            "eMultiCtrl::reorderSubCtrls: 257 tracks, more than MAX_REORDER_TRACKS (256).");
}

TEST(MultiCtrl, ArchiveRoundTripOfAControllerTree) {
  eRefPtr<eFloatLeafCtrl> shared(ramp(0, 0, 10, 1, ORT_CONSTANT, ORT_REPEAT));
  eRefPtr<eMultiSRPCtrl> m(new eMultiSRPCtrl);
  // The same float controller serves as scale, two Euler axes and one position axis, so the
  // archive has to deal with sharing inside a single element.
  m->subCtrls.append(new eSRPCombineCtrl(shared.get(), new eXYZEulerRotation(shared.get(), nullptr, shared.get(), 100),
                                         new eXYZPoint3Ctrl(shared.get(), constantFloat(2), nullptr)));
  m->subCtrls.append(new eSRPCombineCtrl(nullptr, nullptr, nullptr));
  m->subCtrls.append(m->subCtrls[0]);
  std::vector<uint8_t> bytes = saveToBytes(m.get());

  eRefPtr<eMultiSRPCtrl> loaded(static_cast<eMultiSRPCtrl*>(loadFromBytes(bytes)));
  ASSERT_EQ(loaded->subCtrls.count(), 3);
  // Sharing must survive loading: elements 0 and 2 come back as one object, not as two equal ones.
  EXPECT_EQ(loaded->subCtrls[0].get(), loaded->subCtrls[2].get());
  EXPECT_TRUE(loaded->equals(m.get()));
  EXPECT_EQ(loaded->uid(), m->uid());
  EXPECT_FALSE(loaded->evaluate(13).differs(m->evaluate(13)));
  auto* combine = static_cast<eSRPCombineCtrl*>(loaded->subCtrls[0].get());
  // The order word needs a check of its own because equals ignores it.
  EXPECT_EQ(static_cast<eXYZEulerRotation*>(combine->rotationCtrl.get())->order, 100);
  EXPECT_EQ(saveToBytes(loaded.get()), bytes);
}

TEST(MultiCtrl, ArchivedElementOfTheWrongValueTypeIsFatal) {
  eRefPtr<eMultiFloatCtrl> m(new eMultiFloatCtrl);
  m->subCtrls.append(constantFloat(1));
  std::vector<uint8_t> bytes = saveToBytes(m.get());
  uint32_t floatLeaf = 0xA001, pointLeaf = 0xA002;
  // Finds the class id of the stored child in the archive bytes, to swap it for a class that
  // exists but yields points instead of floats.
  auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(&floatLeaf),
                        reinterpret_cast<uint8_t*>(&floatLeaf) + 4);
  ASSERT_NE(at, bytes.end());
  memcpy(&*at, &pointLeaf, 4);
  std::string message =
      fatalMessageOf([&] { eRefPtr<eRefCounter> o(static_cast<eRefCounter*>(loadFromBytes(bytes))); });
  // The message has to name both the class found and the type the array expects.
  EXPECT_NE(message.find("eLeafCtrl<ePoint3Key>"), std::string::npos) << message;
  EXPECT_NE(message.find("eCtrl<float>"), std::string::npos) << message;
}

TEST(SRPCombineCtrl, ComposesPartsAndDefaultsTheMissingOnes) {
  eRefPtr<eSRPCombineCtrl> none(new eSRPCombineCtrl);
  EXPECT_FALSE(none->evaluate(3).differs(eSRP::identity()));
  EXPECT_FALSE(none->isAnimated());
  EXPECT_EQ(none->uid(), 0x9020u);

  eRefPtr<eFloatLeafCtrl> scale(ramp(0, 1, 10, 3));
  eRefPtr<ePoint3LeafCtrl> pos(new ePoint3LeafCtrl(ePoint3{1, 2, 3}));
  eRefPtr<eSRPCombineCtrl> c(new eSRPCombineCtrl(scale.get(), nullptr, pos.get()));
  eSRP v = c->evaluate(5);
  EXPECT_FLOAT_EQ(v.scale, 2);
  EXPECT_EQ(v.pos, (ePoint3{1, 2, 3}));
  EXPECT_EQ(v.rot, eQuat::identity());
  EXPECT_TRUE(c->isAnimated());
  // Scale is folded in first and position last. The absent rotation is skipped without a rotation
  // of the hash, as with the axes of the point controller.
  EXPECT_EQ(c->uid(), pos->uid() ^ rotl16(scale->uid() ^ 0x90200000u));

  eAnimate anim;
  anim.addTrack(new eTrack("a", 0, 10, LOOP_SINGLE));
  anim.playTrack(0, 0, 0, 0);
  // A single-play track stops at its end. If it wrapped, 20 would land on 0 and the scale would be
  // 1 instead of 3.
  anim.advance(20);
  EXPECT_FLOAT_EQ(c->evaluateAnim(anim).scale, 3);

  eRefPtr<eSRPCombineCtrl> other(
      new eSRPCombineCtrl(ramp(0, 1, 10, 3), nullptr, new ePoint3LeafCtrl(ePoint3{1, 2, 3})));
  EXPECT_TRUE(c->equals(other.get()));
  // An identity rotation evaluates like a missing one, but equals compares the structure and tells
  // them apart.
  other->rotationCtrl = new eRotationLeafCtrl(eQuat::identity());
  EXPECT_FALSE(c->equals(other.get()));

  std::ostringstream os, address;
  none->print(os, 2);
  address << static_cast<const void*>(none.get());
  EXPECT_EQ(os.str(), "  [eSRPCombineCtrl] " + address.str() + "\n  no pos ctrl\n  no rot ctrl\n  no scl ctrl\n");
}

TEST(SRPCombineCtrl, DeltaIsTheNewSRPInTheOldOnesSpace) {
  eRefPtr<ePoint3LeafCtrl> pos(new ePoint3LeafCtrl);
  pos->addKey(pointKey(0, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}));
  pos->addKey(pointKey(10, {10, 0, 0}, {10, 0, 0}, {10, 0, 0}));
  eQuat quarter;
  quarter.setAxisAngle(0, 0, 1, E_PI / 2);
  eRefPtr<eSRPCombineCtrl> c(new eSRPCombineCtrl(nullptr, new eRotationLeafCtrl(quarter), pos.get()));
  // The slot is filled by hand with the two times that bound the step; no eAnimate is needed.
  eBlendSlot slot;
  slot.prevOutTime = 2;
  slot.outTime = 5;
  eSRP d = c->evaluateDelta(slot);
  eSRP from = c->evaluate(2);
  // multiply changes its left operand, so the delta is copied first. Applying it to the pose at 2
  // must give the pose at 5. The 3 units of movement are stored relative to the quarter-turned old
  // pose, so checking the product avoids spelling out the delta itself.
  eSRP composed = d;
  composed.multiply(from);
  expectPointNear(composed.pos, {5, 0, 0});
  expectQuatNear(composed.rot, quarter);
  EXPECT_FLOAT_EQ(composed.scale, 1);
}
