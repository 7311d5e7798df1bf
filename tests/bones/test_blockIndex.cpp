/*
 * Checks how block index controllers turn a time into two target IDs and a blend fraction, and
 * that they survive an archive round trip. A single controller is asked directly with a time,
 * while the multi controller takes the time and the track from the newest animation slot of its
 * node. It therefore needs a node, a controller for the track and a playing track before it can
 * answer.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "bones/BonesTestUtil.h"
#include "engine/anim/Track.h"
#include "engine/model/BlockIndexCtrl.h"
#include "engine/scene/Pivot.h"

namespace {

// The gap from 10 to 20 belongs to neither block; there the result blends from target 2 to target
// 5.
eRefPtr<eBlockIndexCtrl> twoBlocks() {
  eRefPtr<eBlockIndexCtrl> c(new eBlockIndexCtrl);
  c->addBlock(2, 0, 10);
  c->addBlock(5, 20, 30);
  return c;
}

TEST(BlockIndexCtrl, EvaluateAndLookupAgreeExceptBeforeTheFirstBlock) {
  struct Case {
    float t;
    int evalFrom, evalTo;
    int lookA, lookB;
    float fraction;
  };
  // In the gap the fraction is the share already passed: time 12 gives (12 - 10) / (20 - 10) =
  // 0.2. After the last block its target holds. Before the first one evaluate already answers 2,
  // but lookup answers 0 and still returns true.
  const Case cases[] = {
      {-1, 2, 2, 0, 0, 0},  {0, 2, 2, 2, 2, 0},    {5, 2, 2, 2, 2, 0},  {15, 2, 5, 2, 5, 0.5f},
      {12, 2, 5, 2, 5, 0.2f}, {25, 5, 5, 5, 5, 0}, {40, 5, 5, 5, 5, 0},
  };
  eRefPtr<eBlockIndexCtrl> c = twoBlocks();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.t);
    eBlockIndexCtrl::Result r = c->evaluate(k.t);
    EXPECT_EQ(r.from, k.evalFrom);
    EXPECT_EQ(r.to, k.evalTo);
    EXPECT_FLOAT_EQ(r.fraction, k.evalFrom == k.evalTo ? 0 : k.fraction);
    int a = -1, b = -1;
    float f = -1;
    ASSERT_TRUE(c->lookup(k.t, a, b, f));
    EXPECT_EQ(a, k.lookA);
    EXPECT_EQ(b, k.lookB);
    EXPECT_FLOAT_EQ(f, k.fraction);
  }
}

TEST(BlockIndexCtrl, EmptyAndSingleBlock) {
  eBlockIndexCtrl empty;
  // Without blocks evaluate falls back to target 0, while lookup reports failure, so its outputs
  // aren't read.
  eBlockIndexCtrl::Result r = empty.evaluate(3);
  EXPECT_EQ(r.from, 0);
  EXPECT_EQ(r.to, 0);
  int a, b;
  float f;
  EXPECT_FALSE(empty.lookup(3, a, b, f));

  eBlockIndexCtrl one;
  one.addBlock(7, 10, 20);
  r = one.evaluate(0);
  EXPECT_EQ(r.from, 7);
  EXPECT_EQ(r.to, 7);
  ASSERT_TRUE(one.lookup(15, a, b, f));
  EXPECT_EQ(a, 7);
}

TEST(BlockIndexCtrl, ArchiveRoundTripAndDump) {
  eRefPtr<eBlockIndexCtrl> c = twoBlocks();
  std::vector<uint8_t> bytes = saveToBytes(c.get());
  eRefPtr<eRefCounter> loaded(static_cast<eRefCounter*>(loadFromBytes(bytes)));
  ASSERT_TRUE(loaded->isKindOf<eBlockIndexCtrl>());
  eBlockIndexCtrl* l = static_cast<eBlockIndexCtrl*>(loaded.get());
  ASSERT_EQ(l->blockCount(), 2);
  EXPECT_EQ(l->block(1).targetID, 5);
  EXPECT_EQ(l->block(1).start, 20);
  // Saving the loaded copy again and comparing the bytes also covers the values not checked one by
  // one.
  EXPECT_EQ(saveToBytes(l), bytes);

  std::ostringstream os;
  c->dump(os);
  EXPECT_EQ(os.str(), "     #0: tragetID: 2, interval: (0, 10)\n     #1: tragetID: 5, interval: (20, 30)\n");
}

TEST(MultiBlockIndexCtrl, ReadsTheNewestSlotOfTheNode) {
  eRefPtr<ePivot> pivot(new ePivot);
  pivot->anim().addTrack(new eTrack("speak", 0, 30, LOOP_SINGLE));
  pivot->anim().addTrack(new eTrack("idle", 0, 30, LOOP_SINGLE));
  eRefPtr<eMultiBlockIndexCtrl> multi(new eMultiBlockIndexCtrl);
  multi->setNode(pivot.get());
  // The temporary pointer drops its reference at the end of this statement, so the controller
  // lives on only through multi.
  multi->setTrackCtrl(0, twoBlocks().get());

  int a = -1, b = -1;
  float f = -1;
  ASSERT_TRUE(pivot->anim().playTrack(0, 0, 0, 0));
  pivot->anim().advance(15);
  // The slot's own time is read back and used for the expected fraction, so the test needn't
  // assume that it is exactly 15. It only has to lie in the gap.
  const float t = pivot->anim().newestSlot().inTime;
  ASSERT_GT(t, 10);
  ASSERT_LT(t, 20);
  ASSERT_TRUE(multi->evaluate(a, b, f));
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 5);
  EXPECT_FLOAT_EQ(f, (t - 10) / 10);

  // Track 1 becomes the newest slot and has no controller, so there is no answer.
  ASSERT_TRUE(pivot->anim().playTrack(1, 0, 0, 0));
  EXPECT_FALSE(multi->evaluate(a, b, f));

  std::ostringstream os;
  multi->dump(os);
  EXPECT_EQ(os.str().rfind("dumping track #0\n", 0), 0u);
}

// The owner stores the controller inline, so it is archived through its own serialize.
std::vector<uint8_t> saveInline(eMultiBlockIndexCtrl* multi) {
  Archive ar;
  ar.SaveOpen(Archive::SCENE_VERSION);
  multi->serialize(ar);
  ar.SaveClose();
  return std::vector<uint8_t>(ar.buffer(), ar.buffer() + ar.length());
}

TEST(MultiBlockIndexCtrl, InlineArchiveKeepsTracksAndNode) {
  eRefPtr<ePivot> pivot(new ePivot);
  eRefPtr<eMultiBlockIndexCtrl> multi(new eMultiBlockIndexCtrl);
  multi->setNode(pivot.get());
  // Only index 1 is set, which makes two tracks with an empty first one; the archive must keep
  // that hole.
  multi->setTrackCtrl(1, twoBlocks().get());
  std::vector<uint8_t> bytes = saveInline(multi.get());
  eRefPtr<eMultiBlockIndexCtrl> loaded(new eMultiBlockIndexCtrl);
  Archive ar;
  ar.Open(Archive::Source::memory(bytes.data(), int32_t(bytes.size())));
  ar.LoadOpen(Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION);
  loaded->serialize(ar);
  ar.LoadClose();
  ASSERT_EQ(loaded->trackCount(), 2);
  EXPECT_EQ(loaded->trackCtrl(0), nullptr);
  ASSERT_NE(loaded->trackCtrl(1), nullptr);
  EXPECT_EQ(loaded->trackCtrl(1)->blockCount(), 2);
  ASSERT_NE(loaded->node(), nullptr);
  // Holds a reference to the node that loading created until the test ends.
  eRefPtr<ePivot> keepNode(loaded->node());
  EXPECT_EQ(saveInline(loaded.get()), bytes);
}

}  // namespace
