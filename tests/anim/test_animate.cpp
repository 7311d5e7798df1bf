/*
 * Pins how an animation turns elapsed time into track times and blend weights, with values small
 * enough to check by hand. A new eAnimate already plays one endless slot; playTrack() adds or
 * replaces slots, advance() moves them, and the tests read them by age, oldest at 0. The first
 * three arguments of playTrack() are the track index, the blend-in time and the start time within
 * the track. The archive tests put the animation in an AnimHolder, load it back and compare the
 * bytes of a second save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "AnimTestUtil.h"
#include "engine/anim/Animate.h"

namespace {
// An archived owner of an animation, as a pivot is.
class AnimHolder : public eRefCounter {
  E_DECLARE_LOCAL_CLASS(AnimHolder, "TestAnimHolder", 0x7E57A101u, eRefCounter)

 public:
  // Writes nothing of its own, so the record begins with the animation's slot count; the byte
  // search in SlotCountOutsideTheRingIsFatal depends on that.
  void serialize(Archive& ar) override { anim.serialize(ar); }
  eAnimate anim;
};

// The tracks arrive as bare new pointers and the animation's array holds the references. Their
// order in the list gives the indices that playTrack() takes.
eAnimate& withTracks(eAnimate& a, std::initializer_list<eTrack*> tracks) {
  for (eTrack* t : tracks) a.addTrack(t);
  return a;
}
}  // namespace

TEST(Track, ArchiveKeepsFieldsAndSharedReferences) {
  eRefPtr<AnimHolder> holder(new AnimHolder);
  eTrack* walk = new eTrack("walk", 0, 30, LOOP_REPEAT);
  holder->anim.addTrack(walk);
  // The same track is added twice on purpose: after loading, both entries must point to one object
  // with two references, not to two equal copies.
  holder->anim.addTrack(walk);
  std::vector<uint8_t> bytes = saveToBytes(holder.get());

  eRefPtr<AnimHolder> loaded(static_cast<AnimHolder*>(loadFromBytes(bytes)));
  const eTrackPtrArray& tracks = loaded->anim.tracks();
  ASSERT_EQ(tracks.count(), 2);
  EXPECT_EQ(tracks[0].get(), tracks[1].get());
  EXPECT_EQ(tracks[0]->refCount(), 2);
  EXPECT_STREQ(tracks[0]->name.c_str(), "walk");
  EXPECT_EQ(tracks[0]->start, 0);
  EXPECT_EQ(tracks[0]->end, 30);
  EXPECT_EQ(tracks[0]->loopType, LOOP_REPEAT);
  // Saving the loaded copy again also catches a field that is written but not read back, even when
  // no check above names it.
  EXPECT_EQ(saveToBytes(loaded.get()), bytes);
}

TEST(Track, DumpShowsNameIntervalAndLoopLetter) {
  std::ostringstream os;
  eTrack("walk", 0, 30, LOOP_REPEAT).dump(os);
  eTrack("jump", 1.5f, 2, LOOP_QUARTZ).dump(os);
  EXPECT_EQ(os.str(), "(name: walk, interval: (0, 30), LT: R) (name: jump, interval: (1.5, 2), LT: Q) ");
}

TEST(Animate, ConstructionPlaysTheEndlessTimeLine) {
  eAnimate a;
  EXPECT_FALSE(a.isPaused());
  ASSERT_EQ(a.activeSlotCount(), 1);
  EXPECT_EQ(a.newestSlot().loopType, LOOP_QUARTZ);
  EXPECT_EQ(a.newestSlot().intervalEnd, eAnimate::ENDLESS_END);
  // A time this large would show up at once if the endless slot wrapped or stopped early.
  a.advance(1e6f);
  EXPECT_EQ(a.newestSlot().inTime, 1e6f);
}

TEST(Animate, LoopTypesShapeInTrackAndUnwrappedTimes) {
  struct Case {
    int32_t loopType;
    float startTime, advanceBy;
    float inTime, outTime;
  } cases[] = {
      {LOOP_REPEAT, 0, 25, 15, 35}, {LOOP_SINGLE, 0, 25, 20, 35},
      {LOOP_QUARTZ, 0, 25, 25, 25},  // the interval start is not added while advancing
      {LOOP_REPEAT, 25, 0, 15, 35},  // a start past the end is wrapped into the track
      {LOOP_SINGLE, 25, 0, 15, 35}, {LOOP_SINGLE, 5, 0, 15, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loop " << c.loopType << " start " << c.startTime);
    eAnimate a;
    withTracks(a, {new eTrack("t", 10, 20, c.loopType)});
    ASSERT_TRUE(a.playTrack(0, 0, c.startTime, 0));
    if (c.advanceBy > 0) a.advance(c.advanceBy);
    EXPECT_FLOAT_EQ(a.newestSlot().inTime, c.inTime);
    EXPECT_FLOAT_EQ(a.newestSlot().outTime, c.outTime);
  }
}

TEST(Animate, RepeatTrackOfLengthZeroStaysOnItsStart) {
  eAnimate a;
  // With start and end equal there is no length to wrap by, so any start time or advance must
  // leave both times on 7.
  withTracks(a, {new eTrack("pose", 7, 7, LOOP_REPEAT)});
  a.playTrack(0, 0, 3, 0);
  EXPECT_EQ(a.newestSlot().inTime, 7);
  a.advance(4);
  EXPECT_EQ(a.newestSlot().inTime, 7);
  EXPECT_EQ(a.newestSlot().outTime, 7);
}

TEST(Animate, UnblendedStartDropsOtherSlots) {
  eAnimate a;
  withTracks(a, {new eTrack("a", 0, 10, LOOP_REPEAT), new eTrack("b", 40, 50, LOOP_SINGLE)});
  a.playTrack(0, 5, 0, 0);
  // A blend time of 0 gives the new slot full weight at once, so nothing older can show through
  // and only one slot stays active.
  a.playTrack(1, 0, 0, 0);
  ASSERT_EQ(a.activeSlotCount(), 1);
  EXPECT_EQ(a.newestSlot().trackIndex, 1);
  EXPECT_EQ(a.newestSlot().blendFactor, 1);
  EXPECT_EQ(a.newestSlot().inTime, 40);
}

TEST(Animate, BlendInRisesLinearlyAndRetiresOlderSlotsWhenComplete) {
  eAnimate a;
  withTracks(a, {new eTrack("a", 0, 100, LOOP_REPEAT), new eTrack("b", 0, 100, LOOP_REPEAT)});
  a.playTrack(0, 0, 0, 0);
  a.playTrack(1, 10, 0, 0);
  EXPECT_EQ(a.activeSlotCount(), 2);
  EXPECT_EQ(a.newestSlot().blendFactor, 0);
  // Half of the blend time of 10 has passed, so the weight is 5 / 10 = 0.5. The older slot still
  // counts and keeps moving, which is why its time is 5 as well.
  a.advance(5);
  EXPECT_FLOAT_EQ(a.newestSlot().blendFactor, 0.5f);
  EXPECT_EQ(a.activeSlotCount(), 2);
  EXPECT_FLOAT_EQ(a.slotByAge(0).inTime, 5);
  // At full weight the new slot hides the older one, which is then dropped; age 0 now means track
  // 1.
  a.advance(5);
  EXPECT_EQ(a.newestSlot().blendFactor, 1);
  EXPECT_EQ(a.activeSlotCount(), 1);
  EXPECT_EQ(a.slotByAge(0).trackIndex, 1);
}

TEST(Animate, BlendEaseShapesTheWeight) {
  eAnimate a;
  withTracks(a, {new eTrack("a", 0, 100, LOOP_REPEAT), new eTrack("b", 0, 100, LOOP_REPEAT)});
  a.playTrack(0, 0, 0, 0);
  a.playTrack(1, 10, 0, 0);
  a.newestSlot().blendEaseFrom = 0.5f;
  a.newestSlot().blendEaseTo = 0.5f;
  // A quarter of the blend time gives x = 0.25, and 2 * 0.25 * 0.25 = 0.125, where a linear blend
  // would give 0.25.
  a.advance(2.5f);
  EXPECT_FLOAT_EQ(a.newestSlot().blendFactor, 0.125f);  // 2 x^2 below the midpoint
}

TEST(Animate, FifthStartCoversTheOldestWithTheSecondOldest) {
  eAnimate a;
  withTracks(a, {new eTrack("a", 0, 100, LOOP_REPEAT), new eTrack("b", 0, 100, LOOP_REPEAT)});
  a.playTrack(0, 0, 0, 0);
  // None of these blends has advanced, so their weights are still 0 and no slot is retired: the
  // first start and these three fill all four places.
  for (int i = 0; i < 3; ++i) a.playTrack(1, 10, 0, 0);
  ASSERT_EQ(a.activeSlotCount(), 4);
  const eBlendSlot& second = a.slotByAge(1);
  EXPECT_EQ(second.blendFactor, 0);

  // The fifth start takes the place of the oldest slot. The next oldest becomes the bottom layer
  // and is forced to full weight with no blend left, since nothing lies beneath it any more.
  a.playTrack(0, 10, 0, 0);
  EXPECT_EQ(a.activeSlotCount(), 4);
  // The addresses are compared to show that slots stay where they are and only their ages change;
  // the reference taken above therefore still names the same slot.
  EXPECT_EQ(&a.slotByAge(0), &second);
  EXPECT_EQ(second.blendFactor, 1);
  EXPECT_EQ(second.blendTime, 0);
  EXPECT_EQ(a.newestSlot().trackIndex, 0);
  a.advance(1);
  EXPECT_EQ(a.activeSlotCount(), 4);  // the oldest, at full weight, ends the walk
}

TEST(Animate, PlayTrackOutsideTheTracksStartsNothing) {
  eAnimate a;
  withTracks(a, {new eTrack("a", 0, 10, LOOP_REPEAT)});
  // Paused first, to show that a refused start leaves the pause alone as well as the slot: the
  // endless one from construction is still the newest.
  a.pause();
  EXPECT_FALSE(a.playTrack(1, 0, 0, 0));
  EXPECT_FALSE(a.playTrack(-1, 0, 0, 0));
  EXPECT_TRUE(a.isPaused());
  EXPECT_EQ(a.newestSlot().loopType, LOOP_QUARTZ);
}

TEST(Animate, RateEasesLinearlyAndImmediateChangesWin) {
  eAnimate a;
  // The rate goes from 1 to 2 over 10, so halfway it is 1.5, and it stays at 2 once the time is
  // up.
  a.setRate(2, 10);
  a.advance(5);
  EXPECT_FLOAT_EQ(a.getRate(), 1.5f);
  EXPECT_FLOAT_EQ(a.lastStep(), 1.5f * 5);  // the rate is read after the elapsed time grew
  a.advance(5);
  EXPECT_EQ(a.getRate(), 2);
  a.advance(5);
  EXPECT_EQ(a.getRate(), 2);

  // From 2 towards 4, half the time gives 3. The next change must start from that 3, not from the
  // old target, or the speed would jump.
  a.setRate(4, 10);
  a.advance(5);
  a.setRate(0, 10);  // begins from the rate reached so far
  EXPECT_FLOAT_EQ(a.getRate(), 3);
  a.setRate(0.5f, 0);
  EXPECT_EQ(a.getRate(), 0.5f);
}

TEST(Animate, OuterClockRunsWithTheScaledStep) {
  eAnimate a;
  a.setRate(2, 0);
  a.advance(3);
  EXPECT_EQ(a.outerTime(), 6);
  a.pauseOuterAnim();
  a.advance(3);
  EXPECT_EQ(a.outerTime(), 6);
  // Resetting also ends the pause of the outer clock: the next step of 1 at rate 2 counts from 0
  // and gives 2.
  a.resetOuterTime();
  a.advance(1);
  EXPECT_EQ(a.outerTime(), 2);
}

TEST(Animate, FindTrackMatchesExactNamesAndDashSuffixes) {
  eAnimate a;
  withTracks(a, {new eTrack("walk-slow", 0, 1, 0), new eTrack("walk", 0, 1, 0), new eTrack("running", 0, 1, 0),
                 new eTrack("run-fast", 0, 1, 0)});
  // The first match in track order wins, so "walk-slow" at 0 is found before the exact "walk" at
  // 1.
  EXPECT_EQ(a.findTrack("walk"), 0);
  // A longer name matches only when a dash follows the searched part; "running" at 2 is therefore
  // passed over for "run-fast".
  EXPECT_EQ(a.findTrack("run"), 3);
  EXPECT_EQ(a.findTrack("running"), 2);
  EXPECT_EQ(a.findTrack("Walk"), -1);
  EXPECT_EQ(a.findTrack("jump"), -1);
}

TEST(Animate, RestartFollowsAutoplay) {
  eAnimate a;
  // Without tracks, a restart falls back to the endless time line and plays.
  a.restart();
  EXPECT_EQ(a.newestSlot().loopType, LOOP_QUARTZ);
  EXPECT_FALSE(a.isPaused());

  withTracks(a, {new eTrack("idle", 10, 20, LOOP_REPEAT)});
  a.setStartFrame(4);
  a.setAutoplay(false);
  a.setRate(3, 0);
  a.restart();
  EXPECT_TRUE(a.isPaused());
  EXPECT_EQ(a.getRate(), 1);
  // The start frame counts from the start of the track: 10 + 4 = 14.
  EXPECT_EQ(a.newestSlot().inTime, 14);
  EXPECT_FALSE(a.isRunning());  // waiting at the start frame
  // Calling advance() directly moves the slot although restart() left the animation paused.
  a.advance(1);
  EXPECT_TRUE(a.isRunning());
  EXPECT_FALSE(a.isAtEndOfTrack());
  // The slot has now run 4 + 1 + 10 = 15 over a track of length 10, so the end counts as reached
  // even though the track repeats.
  a.advance(10);
  EXPECT_TRUE(a.isAtEndOfTrack());
}

TEST(Animate, SetSlotTimeForcesTheOldestSlotAndOuterClock) {
  eAnimate a;
  withTracks(a, {new eTrack("a", 0, 10, LOOP_REPEAT), new eTrack("b", 0, 10, LOOP_REPEAT)});
  a.playTrack(0, 0, 0, 0);
  a.playTrack(1, 5, 0, 0);
  // Only the oldest slot and the outer clock are set; the newer slot, still blending in, keeps its
  // own time of 0. The previous unwrapped time is set along with the current one, so the jump
  // leaves no step between them.
  a.setSlotTime(7);
  const eBlendSlot& oldest = a.slotByAge(0);
  EXPECT_EQ(oldest.trackIndex, 0);
  EXPECT_EQ(oldest.time, 7);
  EXPECT_EQ(oldest.inTime, 7);
  EXPECT_EQ(oldest.prevOutTime, 7);
  EXPECT_EQ(a.outerTime(), 7);
  EXPECT_EQ(a.newestSlot().time, 0);
}

TEST(Animate, CopyFromSharesTracksAndCopiesSlots) {
  eAnimate a;
  eTrack* track = new eTrack("a", 0, 10, LOOP_REPEAT);
  withTracks(a, {track});
  a.playTrack(0, 0, 3, 0);
  {
    eAnimate b;
    b.copyFrom(a);
    EXPECT_EQ(b.tracks()[0].get(), track);
    // One reference for each animation's array; the inner scope destroys the copy, which must give
    // back its own and leave the original's.
    EXPECT_EQ(track->refCount(), 2);
    EXPECT_EQ(b.newestSlot().inTime, 3);
  }
  EXPECT_EQ(track->refCount(), 1);
}

TEST(Animate, ArchiveRoundTripResavesIdenticalBytes) {
  eRefPtr<AnimHolder> holder(new AnimHolder);
  eAnimate& a = holder->anim;
  withTracks(a, {new eTrack("a", 0, 10, LOOP_REPEAT), new eTrack("b", 5, 9, LOOP_SINGLE)});
  a.playTrack(0, 0, 0, 0);
  a.advance(2);
  a.playTrack(1, 6, 1, 0);
  a.newestSlot().blendEaseFrom = 0.25f;
  // One step into a blend of 6 keeps both slots active, so the archive has to carry a blend in
  // progress and the order of the slots.
  a.advance(1);
  a.setStartFrame(2);
  a.setAutoplay(false);
  std::vector<uint8_t> bytes = saveToBytes(holder.get());

  eRefPtr<AnimHolder> loaded(static_cast<AnimHolder*>(loadFromBytes(bytes)));
  eAnimate& b = loaded->anim;
  ASSERT_EQ(b.activeSlotCount(), 2);
  EXPECT_EQ(b.newestSlotIndex(), 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(b.slotByAge(i).trackIndex, a.slotByAge(i).trackIndex);
    EXPECT_EQ(b.slotByAge(i).inTime, a.slotByAge(i).inTime);
    EXPECT_EQ(b.slotByAge(i).prevOutTime, a.slotByAge(i).prevOutTime);
  }
  EXPECT_EQ(b.slotByAge(1).blendEaseFrom, 0.25f);
  EXPECT_EQ(b.startFrame(), 2);
  EXPECT_FALSE(b.autoplay());
  EXPECT_EQ(saveToBytes(loaded.get()), bytes);
}

TEST(Animate, OldArchivesLoadWithoutOutTimesOrEase) {
  eRefPtr<AnimHolder> holder(new AnimHolder);
  withTracks(holder->anim, {new eTrack("a", 10, 20, LOOP_REPEAT)});
  holder->anim.playTrack(0, 0, 0, 0);
  holder->anim.advance(15);
  holder->anim.newestSlot().blendEaseTo = 0.5f;
  std::vector<uint8_t> oldBytes = saveToBytes(holder.get(), 100);
  std::vector<uint8_t> newBytes = saveToBytes(holder.get());
  // Version 100 lacks the unwrapped times and the ease values of the one active slot, which makes
  // the 16 bytes.
  EXPECT_EQ(newBytes.size() - oldBytes.size(), 16u);

  eRefPtr<AnimHolder> loaded(static_cast<AnimHolder*>(loadFromBytes(oldBytes, 0)));
  const eBlendSlot& slot = loaded->anim.newestSlot();
  EXPECT_EQ(slot.inTime, 15);
  // The live slot had 10 + 15 = 25 here; with no stored value, loading falls back to the time
  // within the track, 15.
  EXPECT_EQ(slot.outTime, 15);
  EXPECT_EQ(slot.blendEaseTo, 0);
}

TEST(Animate, StateOnlyArchivesLeaveTheTracksOut) {
  eRefPtr<AnimHolder> holder(new AnimHolder);
  withTracks(holder->anim, {new eTrack("a", 10, 20, LOOP_REPEAT)});
  // The same flag is passed for saving and loading, since the two forms differ in whether the
  // tracks are in the record.
  std::vector<uint8_t> bytes = saveToBytes(holder.get(), Archive::SCENE_VERSION, true);
  eRefPtr<AnimHolder> loaded(static_cast<AnimHolder*>(loadFromBytes(bytes, Archive::SCENE_MIN_VERSION, true)));
  EXPECT_EQ(loaded->anim.trackCount(), 0);
  EXPECT_EQ(saveToBytes(loaded.get(), Archive::SCENE_VERSION, true), bytes);
}

TEST(Animate, SlotCountOutsideTheRingIsFatal) {
  eRefPtr<AnimHolder> holder(new AnimHolder);
  std::vector<uint8_t> bytes = saveToBytes(holder.get());
  // The slot count is the first word of the holder's record, which ends the archive's fixed header.
  std::vector<uint8_t> pattern = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3f};  // count 1, track 0, weight 1
  auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  ASSERT_NE(at, bytes.end());
  // The nearest counts on either side of the allowed range. Changing the lowest byte is enough, as
  // the other three bytes of the count are 0.
  for (uint8_t bad : {uint8_t(0), uint8_t(5)}) {
    *at = bad;
    EXPECT_EQ(fatalMessageOf([&] { eRefPtr<eRefCounter> o(static_cast<eRefCounter*>(loadFromBytes(bytes))); }),
              "<memory block>: blend slot count " + std::to_string(bad) + " outside 1 to SLOT_COUNT (4).");
  }
}

TEST(Animate, DumpListsTracksAndSlots) {
  eAnimate a;
  withTracks(a, {new eTrack("walk", 0, 30, LOOP_REPEAT)});
  a.playTrack(0, 0, 0, 0);
  a.advance(2);
  std::ostringstream os;
  a.dumpAll(os);
  EXPECT_EQ(os.str(),
            "Tracks: \n"
            " 0: (name: walk, interval: (0, 30), LT: R) \n"
            "\n"
            "Animate: [rate: 1, startFrame: 0]\n"
            " - walk........... t=  2.0 itt=(  0.0,   2.0) ott=(  0.0,   2.0) bt=  0.0 bs=  0.0 bef=0.0 bet=0.0"
            " w=1.000 id=  0\n"
            "\n");
  os.str("");
  // Clearing the text keeps the stream's number format, so this shows that dumpAll() put back the
  // format it changed for its columns.
  os << 0.5f;
  EXPECT_EQ(os.str(), "0.5");
}
