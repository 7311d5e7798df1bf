/*
 * Checks the keyed curves of the particle controllers: evaluating and integrating them, baking
 * them into tables, editing keys and storing them in archives. Expected values are small enough to
 * work out by hand. A bake turns the keys into samples followed by copies of the last one, which
 * the interpolating lookup relies on. The archive tests write to memory and load into fresh
 * objects, once in an older layout. The last controller tested is the global clock, which
 * evaluates its curves as time advances.
 */
#include <gtest/gtest.h>

#include "core/ArchiveBytes.h"
#include "effects/particles/particleCtrls.h"

namespace {
// Adds keys in the order given; an equal time goes after the keys already there.
eLinearCtrl curveOf(std::initializer_list<eLinearCtrl::Key> keys) {
  eLinearCtrl c;
  for (const auto& k : keys) c.addKey(k.time, k.value);
  return c;
}
}  // namespace

TEST(Curves, EvaluateAndIntegrateFollowTheSegments) {
  const eLinearCtrl ramp = curveOf({{0, 0}, {1, 2}});
  EXPECT_FLOAT_EQ(ramp.evaluate(0.5f), 1);
  EXPECT_FLOAT_EQ(ramp.integrate(0.5f), 0.25f);
  EXPECT_FLOAT_EQ(ramp.integrate(1), 1);
  // Areas by segment: 0.25 and 0.25 up to time 1, then 2 for the rise from 0 to 4, which makes 2.5
  // at time 2.
  const eLinearCtrl tent = curveOf({{0, 0}, {0.5f, 1}, {1, 0}, {2, 4}});
  EXPECT_FLOAT_EQ(tent.evaluate(0.75f), 0.5f);
  EXPECT_FLOAT_EQ(tent.evaluate(1.5f), 2);
  EXPECT_FLOAT_EQ(tent.integrate(1), 0.5f) << "the areas of earlier segments accumulate";
  EXPECT_FLOAT_EQ(tent.integrate(2), 2.5f);
}

TEST(Curves, BakedTablesRepeatTheirLastSample) {
  eLinearCtrl ramp = curveOf({{0, 0}, {1, 1}});
  // Four samples at i / 4, so the end value 1 is never stored. Two copies of the sample at 0.75
  // follow.
  ramp.bake(4, 0, 0);
  const float floats[] = {0, 0.25f, 0.5f, 0.75f, 0.75f, 0.75f};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(ramp.floatTable()[i], floats[i]) << i;
  ramp.bake(4, 0, 1);
  // Bytes are value * 255 rounded down: 0.25 gives 63.75 and is stored as 63.
  const uint8_t bytes[] = {0, 63, 127, 191, 191, 191};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ramp.byteTable()[i], bytes[i]) << i;
  EXPECT_EQ(ramp.floatTable(), nullptr) << "a bake frees the other table";
  // The second argument bakes the running integral instead of the value, here x * x / 2.
  ramp.bake(4, 1, 0);
  EXPECT_FLOAT_EQ(ramp.floatTable()[2], 0.125f) << "the integral of x at 0.5";

  e3fCtrl colour;
  colour.addKey(0, 1, 0.5f, 0);
  colour.addKey(1, 1, 0.5f, 0);
  colour.bake(2, 1);
  // x fills the lowest byte and y the next: 1 gives FF, 0.5 gives 7F and z gives 00. Index 3 is
  // the second copy after two samples.
  EXPECT_EQ(colour.packedTable()[0], 0x00007FFF);
  EXPECT_EQ(colour.packedTable()[3], 0x00007FFF);
  colour.bake(2, 0);
  EXPECT_FLOAT_EQ(colour.floatTable()[1].y, 0.5f);
  EXPECT_FLOAT_EQ(colour.floatTable()[1].w, 0);
}

// Fractional, zero and negative lives all end up with one sample, so a table is never empty.
TEST(Curves, ALifeUnderOneTickStillBakesOneSample) {
  for (float life : {0.5f, 0.0f, -3.0f}) {
    eLinearCtrl c = curveOf({{0, 2}, {1, 2}});
    c.bake(life, 0, 0);
    ASSERT_EQ(c.bakedCount(), 1) << life;
    EXPECT_FLOAT_EQ(c.floatTable()[1], 2) << "the lookup of the last sample reads a copy";
  }
}

TEST(Curves, ConstantFlagAndKeyRemoval) {
  eLinearCtrl c = curveOf({{0, 3}, {1, 3}});
  EXPECT_TRUE(c.isConstant());
  c.addKey(0.5f, 4);
  EXPECT_FALSE(c.isConstant());
  // Removal needs a key at that time; 0.25 lies between two keys and changes nothing.
  c.removeKey(0.25f);
  EXPECT_EQ(c.keyCount(), 3) << "no key at that time";
  c.removeKey(0.5f);
  EXPECT_EQ(c.keyCount(), 2);
  EXPECT_FALSE(c.isConstant()) << "cleared for good";
  c.addKey(1, 9);
  // The keys now lie at 0, 1 and 1, so the new one is at index 2.
  EXPECT_EQ(c.key(2).value, 9) << "an equal time goes after the earlier key";
}

TEST(Curves, StoredSingleKeysAndEmptyCurvesReloadWithTwoKeys) {
  eRefPtr<ePosCtrl> ctrl = new ePosCtrl;
  // One key at 0.3 gains a second at time 1 with the same value, so the reloaded curve is flat and
  // has a segment to evaluate.
  ctrl->speed.addKey(0.3f, 5);
  const eRefPtr<ePosCtrl> loaded = loadFromBytes<ePosCtrl>(saveToBytes(ctrl.get()));
  ASSERT_EQ(loaded->speed.keyCount(), 2);
  EXPECT_FLOAT_EQ(loaded->speed.key(0).time, 0.3f);
  EXPECT_FLOAT_EQ(loaded->speed.key(1).time, 1);
  EXPECT_FLOAT_EQ(loaded->speed.key(1).value, 5);
  ASSERT_EQ(loaded->rise.keyCount(), 2);
  EXPECT_FLOAT_EQ(loaded->rise.evaluate(0.5f), 1) << "an empty curve becomes (0, 1) - (1, 1)";
}

TEST(Curves, OldPositionControllersKeepTheirFirstSecondAndFourthCurve) {
  eRefPtr<ePosCtrl> ctrl = new ePosCtrl;
  ctrl->speed.addKey(0, 1);
  ctrl->speed.addKey(1, 1);
  ctrl->rise.addKey(0, 2);
  ctrl->rise.addKey(1, 2);
  ctrl->size.addKey(0, 3);
  ctrl->size.addKey(1, 3);
  // A version-58 controller holds one more curve between the rise and the size: store it in the size's place
  // and the size after it.
  Archive ar;
  // The version written here is one below the three-curve layout, which makes the loader expect
  // four curves. They must be written in this order, and the value 7 would show up in the size if
  // the third were not skipped.
  ar.SaveOpen(ePosCtrl::VERSION_THREE_CURVES - 1);
  eLinearCtrl extra = curveOf({{0, 7}, {1, 7}});
  ctrl->speed.serialize(ar);
  ctrl->rise.serialize(ar);
  extra.serialize(ar);
  ctrl->size.serialize(ar);
  ar.SaveClose();
  const std::vector<uint8_t> bytes(ar.buffer(), ar.buffer() + ar.length());
  Archive in;
  in.Open(Archive::Source::memory(bytes.data(), int32_t(bytes.size())));
  in.LoadOpen(0, Archive::SCENE_VERSION);
  ePosCtrl old;
  old.serialize(in);
  in.LoadClose();
  EXPECT_FLOAT_EQ(old.speed.evaluate(0.5f), 1);
  EXPECT_FLOAT_EQ(old.rise.evaluate(0.5f), 2);
  EXPECT_FLOAT_EQ(old.size.evaluate(0.5f), 3);
}

TEST(Curves, AOneShotGlobalClockFinishesAtItsPeriod) {
  eGlobalCtrl global;
  global.loop = 0;
  global.setPeriod(100);
  global.sizeCurve.clearKeys();
  global.sizeCurve.addKey(0, 0);
  global.sizeCurve.addKey(100, 2);
  // Ninety-nine ticks leave the clock one short of its period, which pins the finish to tick 100
  // exactly.
  for (int i = 0; i < 99; ++i) global.advance(1);
  EXPECT_FALSE(global.isFinished());
  global.advance(1);
  EXPECT_TRUE(global.isFinished());
  global.advance(50);
  // The clock is at 150, which wraps to 50, halfway up the size curve from 0 to 2. Being finished
  // does not stop the evaluation.
  EXPECT_FLOAT_EQ(global.block().size, 1) << "evaluated at fmod(150, 100)";
  EXPECT_FLOAT_EQ(global.block().speed, 1) << "speed value times the size value";
  global.rewind();
  EXPECT_FALSE(global.isFinished());
}

// A table baked into bytes (or packed) holds no floats; the archive keeps the curve and no table.
TEST(Curves, AByteBakedCurveSavesNoTableAndReloadsEqual) {
  eLinearCtrl curve = curveOf({{0, 0}, {1, 4}});
  curve.bake(16, 0, 1);
  e3fCtrl colour;
  colour.addKey(0, 0, 0, 0);
  colour.addKey(1, 1, 1, 1);
  colour.bake(16, 1);
  Archive ar;
  ar.SaveOpen(Archive::SCENE_VERSION);
  curve.serialize(ar);
  colour.serialize(ar);
  ar.SaveClose();
  const std::vector<uint8_t> bytes(ar.buffer(), ar.buffer() + ar.length());
  Archive in;
  in.Open(Archive::Source::memory(bytes.data(), int32_t(bytes.size())));
  in.LoadOpen(0, Archive::SCENE_VERSION);
  eLinearCtrl loaded;
  loaded.serialize(in);
  e3fCtrl loadedColour;
  loadedColour.serialize(in);
  in.LoadClose();
  // A count of 0 shows that the loaded curves have no table; they must be baked again before a
  // table lookup. Their keys still evaluate like the originals.
  EXPECT_EQ(loaded.bakedCount(), 0);
  EXPECT_EQ(loadedColour.bakedCount(), 0);
  for (float x : {0.0f, 0.25f, 1.0f}) {
    EXPECT_FLOAT_EQ(loaded.evaluate(x), curve.evaluate(x)) << x;
    EXPECT_FLOAT_EQ(loadedColour.evaluate(x).y, colour.evaluate(x).y) << x;
  }
}
