/*
 * Checks how emitters choose a sample, work out its volume and pan, and start, silence or drop
 * their sounds, and how sound tracks fire keys into them. Samples come from small wave files
 * written to a test folder or are made in memory, and all of it runs on the offline device set up
 * by the fixture. The distance laws are read against a listener node, so a TestListener has to
 * exist before volume and pan are computed. Mono output, graph channels and key counts are global,
 * so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundTestUtil.h"
#include "core/FatalMessage.h"
#include "core/TestFiles.h"
#include "engine/input/FrameState.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/SoundCtrl.h"
#include "engine/sound/VirtualSound.h"
#include "engine/sound/translationTable.h"
#include "synthSound.h"

namespace {
using Emitters = SoundTest;

// Every name gets the same content, 2205 samples at 22050 Hz, a tenth of a second, so tests can
// tell samples apart only by name. A looped wave has its loop end at the last frame; 0 means no
// loop.
void writeWaves(TestFiles& files, const std::vector<std::string>& names, bool looped = false) {
  const std::vector<uint8_t> image = makeWave(std::vector<int16_t>(2205, 500), 1, 22050, 0, looped ? 2205 : 0);
  for (const std::string& n : names) files.write("sound/" + n, std::string(image.begin(), image.end()));
}

TEST_F(Emitters, TranslationTablePicksTheSurfaceVariant) {
  TestFiles files;
  writeWaves(files, {"quib/stepsoft1.wav", "quib/stepsnow1.wav", "quib/stepwood1.wav", "quib/stepstone1.wav",
                     "quib/stepsand1.wav", "quib/stepmetal1.wav", "characters/pelikan/stepsoft1.wav",
                     "characters/pelikan/step1.wav", "quib/landingsoft.wav", "quib/landingwood.wav",
                     "quib/landingstone.wav", "quib/landingsnow.wav", "quib/landingsand.wav", "quib/landingmetal.wav",
                     "other.wav"});
  // The name is asked for in mixed case while the file was written in lower case, so this also
  // relies on names being normalised.
  eSample* step = findOrLoadSample("quib\\stepSoft1.wav", false, false);
  EXPECT_EQ(cachedSampleCount(), 6);  // the base and its five variants at once
  struct Case {
    const char* base;
    int32_t kind;
    const char* expected;
  };
  // A missing variant falls back to the base: pelikan has no snow step, so 0x8000 answers
  // stepsoft1, while its 0x1000 variant is the plain step1. A sample without variants, such as
  // other.wav, is returned before the kind is even judged, so 0x7777 does no harm there.
  for (const Case& c : {Case{"quib\\stepsoft1.wav", 0x8000, "quib\\stepsnow1.wav"},
                        Case{"quib\\stepsoft1.wav", 0, "quib\\stepsoft1.wav"},
                        Case{"characters\\pelikan\\stepsoft1.wav", 0x8000, "characters\\pelikan\\stepsoft1.wav"},
                        Case{"characters\\pelikan\\stepsoft1.wav", 0x1000, "characters\\pelikan\\step1.wav"},
                        Case{"quib\\landingsoft.wav", 0x1000, "quib\\landingwood.wav"},
                        Case{"other.wav", 0x7777, "other.wav"}}) {
    eSample* base = findOrLoadSample(c.base, false, false);
    EXPECT_EQ(theTranslationTable.lookupVariant(base, c.kind)->name(), c.expected) << c.base << " " << c.kind;
  }
  // The same kind is fatal for a sample that does have variants; 30583 is 0x7777 in decimal.
  EXPECT_EQ(fatalMessageOf([&] { theTranslationTable.lookupVariant(step, 0x7777); }),
            "Unrecognized material type !!! 30583 ");
  EXPECT_EQ(theTranslationTable.itemCount(), 27);

  eRefPtr<eSndEmiterAmb> emitter = new eSndEmiterAmb;
  // The emitter looks up the variant when it is told to play, so the selector has to be set first.
  // The sound then holds the stone sample and not the one passed in.
  emitter->setVariantSelector(0x4000);
  emitter->playSample(step, 1, 1, 0, nullptr);
  EXPECT_EQ(emitter->sound(0)->sample()->name(), "quib\\stepstone1.wav");
}

TEST_F(Emitters, OmniLawFadesBetweenTheRadiiAndPansToTheSide) {
  TestListener listener;
  eRefPtr<eSndEmiterOmni> omni = new eSndEmiterOmni(512, 2048);
  eEmitterOutput out;
  struct Case {
    ePoint3 at;
    bool audible;
    float volume;
    float pan;
  };
  // The radii are compared with twice the distance. At 800 that is 1600, which is 1088 past the
  // inner radius of 512 on a fade 1536 long, so the volume is about 0.29; at 1100 it is 2200,
  // beyond 2048 and silent. Pan grows with the sideways offset up to 0.3 at the inner radius: x =
  // 256 gives -0.3 and x = -100 gives about 0.12.
  for (const Case& c : {Case{{0, 200, 0}, true, 1, 0}, Case{{0, 800, 0}, true, 1 - 1088.0f / 1536, 0},
                        Case{{0, 1100, 0}, false, 0, 0}, Case{{256, 0, 0}, true, 1, -0.3f},
                        Case{{-100, 0, 0}, true, 1, 0.3f * 200 / 512}}) {
    omni->setWorldSRP(eSRP{eQuat::identity(), c.at, 1});
    EXPECT_EQ(omni->computeVolumeAndPan(out, 1, nullptr), c.audible);
    EXPECT_NEAR(out.volume, c.volume, 1e-5f);
    EXPECT_NEAR(out.pan, c.pan, 1e-5f);
  }
  eRefPtr<eSndEmiterDir> dir = new eSndEmiterDir(512, 7, 2048, 9);
  dir->setWorldSRP(eSRP{eQuat::identity(), ePoint3{0, 800, 0}, 1});
  // Filled with values that the law would not produce here, so a call that left the output alone
  // would be noticed.
  out = eEmitterOutput{0.5f, 0.5f, 1};
  EXPECT_TRUE(dir->computeVolumeAndPan(out, 1, nullptr));  // a defined output: the omni law's
  EXPECT_NEAR(out.volume, 1 - 1088.0f / 1536, 1e-5f);
  EXPECT_EQ(out.pan, 0);
  // Uses the position that gave a pan of -0.3 above, so the 0 can only come from the mono setting.
  monoOutput = true;
  omni->setWorldSRP(eSRP{eQuat::identity(), ePoint3{256, 0, 0}, 1});
  omni->computeVolumeAndPan(out, 1, nullptr);
  EXPECT_EQ(out.pan, 0);
  monoOutput = false;
}

TEST_F(Emitters, OnItsGraphPageAnOmniSoundPlotsItsPanAroundTheMiddleLine) {
  TestListener listener;
  eRefPtr<eSndEmiterOmni> omni = new eSndEmiterOmni(512, 2048);
  omni->setWorldSRP(eSRP{eQuat::identity(), ePoint3{256, 0, 0}, 1});
  eEmitterOutput out;
  setDebugGraphChannel(0, nullptr, -1);
  omni->computeVolumeAndPan(out, 1, nullptr);
  EXPECT_EQ(statisticsProbeLabels[0], nullptr) << "nothing plotted on another page";
  // One full round of pages is added to the page number, so the page has to be found by wrapping
  // the key count.
  setKeyPressCount(DEBUG_GRAPH_KEY, eSndEmiterOmni::PAN_GRAPH_PAGE + DEBUG_GRAPH_PAGES);
  omni->computeVolumeAndPan(out, 1, nullptr);
  clearKeyPressCount(DEBUG_GRAPH_KEY);
  ASSERT_NE(statisticsProbeLabels[0], nullptr);
  EXPECT_STREQ(statisticsProbeLabels[0], "p->pan * 50.0f + 50.0f");
  // A pan of -0.3 plots as 35, below the middle line that the second channel draws at 50.
  EXPECT_FLOAT_EQ(statisticsProbeValues[0], -0.3f * 50 + 50);
  EXPECT_STREQ(statisticsProbeLabels[1], "50.0f");
  EXPECT_FLOAT_EQ(statisticsProbeValues[1], 50);
  for (int c = 0; c < 2; ++c) setDebugGraphChannel(c, nullptr, -1);
}

TEST_F(Emitters, BoxLawFadesBetweenTheBoxes) {
  TestListener listener;
  eRefPtr<eSndEmiterBox> box = new eSndEmiterBox(1, 1, 1, 2, 2, 2);
  eEmitterOutput out;
  struct Case {
    ePoint3 listener;
    float volume;
  };
  // Here the listener moves and the box stays. The volume is the distance to the outer box divided
  // by the sum of the distances to both boxes. At (1.2, 1.2, 0) the inner box is 0.28284 away
  // across its edge and the outer 0.8, so the volume is 0.8 / 1.08284, about 0.74.
  for (const Case& c : {Case{{0.5f, 0, 0}, 1}, Case{{1.5f, 0, 0}, 0.5f}, Case{{1.9f, 0, 0}, 0.1f},
                        Case{{1.2f, 1.2f, 0}, 1 - 0.28284f / 1.08284f}}) {
    listener.node->setWorldSRP(eSRP{eQuat::identity(), c.listener, 1});
    EXPECT_TRUE(box->computeVolumeAndPan(out, 1, nullptr));
    EXPECT_NEAR(out.volume, c.volume, 1e-4f);
  }
  listener.node->setWorldSRP(eSRP{eQuat::identity(), ePoint3{2.5f, 0, 0}, 1});
  EXPECT_FALSE(box->computeVolumeAndPan(out, 1, nullptr));
  box->setBox(1, 1, 1, 1.5f, 1.5f, 1.5f);
  listener.node->setWorldSRP(eSRP{eQuat::identity(), ePoint3{1.25f, 0, 0}, 1});
  EXPECT_TRUE(box->computeVolumeAndPan(out, 1, nullptr));
  EXPECT_EQ(out.volume, 0);
}

TEST_F(Emitters, OutOfRangeSoundsStopOrEnd) {
  TestListener listener;
  eRefPtr<eSndEmiterOmni> omni = new eSndEmiterOmni(512, 2048);
  eRefPtr<eSample> loop = makeSample("loop.wav", 22050, true);
  eRefPtr<eSample> shot = makeSample("shot.wav", 22050);
  omni->setWorldSRP(eSRP{eQuat::identity(), ePoint3{0, 5000, 0}, 1});
  // Both sounds begin out of range. The update keeps the loop waiting, since it may come into
  // range later, but drops the one-shot.
  eSound* looping = omni->playSample(loop.get(), 1, 1, 0, nullptr);
  omni->playSample(shot.get(), 1, 1, 0, nullptr);
  omni->update(nullptr, 1, 0, nullptr, false);
  ASSERT_EQ(omni->soundCount(), 1);  // the one-shot out of range never sounded
  EXPECT_FALSE(looping->isStarted());
  omni->setWorldSRP(eSRP{eQuat::identity(), ePoint3{0, 100, 0}, 1});
  omni->update(nullptr, 1, 0, nullptr, false);
  EXPECT_TRUE(looping->voice()->isActive());
  omni->setWorldSRP(eSRP{eQuat::identity(), ePoint3{0, 5000, 0}, 1});
  omni->update(nullptr, 1, 0, nullptr, false);
  EXPECT_EQ(omni->soundCount(), 1);
  // Leaving the range silences the voice but keeps the sound in the list, so it can start again.
  EXPECT_FALSE(looping->voice()->isActive());
  // A loop never ends by itself: it has to be stopped and marked finished, and the next update
  // then removes it.
  looping->stop();
  looping->markFinished();
  omni->update(nullptr, 1, 0, nullptr, false);
  EXPECT_EQ(omni->soundCount(), 0);
}

// Plays the track over the window and answers the times of the keys that started sounds.
std::vector<float> firedTimes(eSoundCtrl& track, float from, float to) {
  // A new emitter for each call means that only the sounds of this window are counted, listed in
  // the order they were started.
  eRefPtr<eSndEmiterAmb> emitter = new eSndEmiterAmb;
  track.fireKeys(from, to, *emitter);
  std::vector<float> times;
  for (int i = 0; i < emitter->soundCount(); ++i) times.push_back(emitter->sound(i)->key()->time);
  return times;
}

TEST_F(Emitters, SoundTracksFireTheKeysOfTheWindow) {
  TestFiles files;
  writeWaves(files, {"a.wav", "b.wav"});
  eRefPtr<eSoundCtrl> track = new eSoundCtrl;
  for (auto [time, name] : {std::pair{10.0f, "a.wav"}, std::pair{20.0f, "b.wav"}}) {
    eSoundKey key;
    key.time = time;
    key.sampleName = name;
    track->addKey(key);
  }
  using Times = std::vector<float>;
  track->setRange(0, 0, 0, 30);
  // The window includes its start and excludes its end: 10 to 20 fires the key at 10 but not the
  // one at 20, which the window from 20 fires. Adjoining windows therefore neither repeat nor miss
  // a key.
  EXPECT_EQ(firedTimes(*track, 5, 15), Times{10});
  EXPECT_EQ(firedTimes(*track, 10, 20), Times{10});
  EXPECT_EQ(firedTimes(*track, 20, 25), Times{20});
  track->setRange(0, eSoundCtrl::OORT_LOOP, 0, 30);
  // The window runs past the end at 30 and goes on from 0 to 15, so it meets only the key at 10.
  EXPECT_EQ(firedTimes(*track, 25, 45), Times{10});
  track->setRange(0, eSoundCtrl::OORT_PINGPONG, 0, 30);
  // After 30 the track runs backwards, and time 55 lies at 5. The key at 20 is therefore passed
  // before the one at 10.
  EXPECT_EQ(firedTimes(*track, 25, 55), (Times{20, 10}));
}

TEST_F(Emitters, ALoopingKeyBracketsItsSound) {
  TestFiles files;
  writeWaves(files, {"hum.wav"}, true);
  eRefPtr<eSoundCtrl> track = new eSoundCtrl;
  eSoundKey key;
  key.time = 4;
  key.sampleName = "hum.wav";
  track->addKey(key);
  // Loading reveals that the sample loops, and the track takes that over: it becomes a loop
  // itself, with its interval ending 30 after the key at 4.
  track->preloadSamples();
  EXPECT_EQ(track->afterType(), eSoundCtrl::OORT_LOOP);
  EXPECT_EQ(track->intervalEnd(), 34);
  eRefPtr<eSndEmiterAmb> emitter = new eSndEmiterAmb;
  EXPECT_NE(emitter->playKey(track->keys()[0]), nullptr);
  EXPECT_EQ(emitter->playKey(track->keys()[0]), nullptr);  // already sounding
  EXPECT_EQ(emitter->soundCount(), 1);
  // A copy of the first key moved to a later time, so that it names the same loop but isn't the
  // key that started it.
  eSoundKey later = track->keys()[0];
  later.time = 9;
  EXPECT_EQ(emitter->playKey(later), nullptr);  // a later key of the same loop ends it
  EXPECT_EQ(emitter->soundCount(), 0);
}

TEST_F(Emitters, WindowMemoryForgetsAfterSixUpdatesOfOtherTracks) {
  eSoundWindowMemory memory;
  memory.lookup(3).track = 3;
  // Five lookups of another track are still tolerated. The check that follows is itself a lookup
  // of track 3 and starts its count afresh, so six more are needed before its entry is given up
  // and -1 comes back.
  for (int i = 0; i < 5; ++i) memory.lookup(7).track = 7;
  EXPECT_EQ(memory.lookup(3).track, 3);
  for (int i = 0; i < 6; ++i) memory.lookup(7).track = 7;
  EXPECT_EQ(memory.lookup(3).track, -1);
}
}  // namespace
