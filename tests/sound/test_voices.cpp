/*
 * Checks how a sound's volume, pitch and pan turn into device calls, and how voices are given out,
 * paused, refreshed and released. An emitter makes sounds with playSample, but their voices start
 * and receive values in its update, so the tests call update before looking at a voice. They empty
 * the call log before the step under test, and reading it through loggedCalls empties it again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "SoundTestUtil.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/Sound.h"
#include "engine/sound/VirtualSound.h"

namespace {
using Voices = SoundTest;

TEST_F(Voices, VolumePanAndPitchLawsSendTheirExactValues) {
  struct Case {
    float volume;
    int32_t units;
  };
  // Volumes are DirectSound's hundredths of a decibel, from -10000 to 0. Volume 1 lies slightly
  // below the device maximum, and halving it costs 606 units. At 0.0001 and below the result is
  // full silence, while a value just above still gives -8084.
  for (const Case& c : {Case{1.0f, -31}, Case{0.5f, -637}, Case{0.1f, -2044}, Case{0.00010001f, -8084},
                        Case{0.0001f, -10000}, Case{0, -10000}, Case{VirtualSound::VOLUME_LAW_TOP, 0}, Case{5.0f, 0}})
    EXPECT_EQ(VirtualSound::deviceVolume(c.volume), c.units) << c.volume;
  // The sign flips: engine pan 1 is the device's -10000, which is full left.
  EXPECT_EQ(VirtualSound::devicePan(1), -10000);
  EXPECT_EQ(VirtualSound::devicePan(-1), 10000);
  // Pitch multiplies a base of 22050, so 2.5 gives 55125.
  EXPECT_EQ(VirtualSound::deviceFrequency(2), 44100u);
  EXPECT_EQ(VirtualSound::deviceFrequency(2.5f), 55125u);
}

TEST_F(Voices, ParametersReachTheDeviceOnlyWhenTheyChange) {
  eRefPtr<eSndEmiterAmb> emitter = new eSndEmiterAmb;
  eRefPtr<eSample> sample = makeSample("loop.wav", 22050, true);
  eSound* sound = emitter->playSample(sample.get(), 1, 1, 0, nullptr);
  ASSERT_NE(sound, nullptr);
  dsound::takeCallLog();
  emitter->update(nullptr, 1, 0, nullptr, false);
  // The voice starts silent and gets its real volume afterwards, hence two calls.
  EXPECT_EQ(loggedCalls("SetVolume"), (std::vector<std::string>{"SetVolume -10000", "SetVolume -31"}));
  VirtualSound* voice = sound->voice();
  // A change of 0.0005 is too small to be sent.
  voice->setVolume(1.0005f);
  EXPECT_TRUE(loggedCalls("SetVolume").empty());
  voice->setVolume(0);
  voice->setPan(1);
  voice->setPitch(2);
  EXPECT_EQ(loggedCalls("Set"), (std::vector<std::string>{"SetVolume -10000", "SetPan -10000", "SetFrequency 44100"}));
  voice->setVolume(40);  // far above the law's top: clamped, not rejected
  EXPECT_EQ(loggedCalls("SetVolume"), (std::vector<std::string>{"SetVolume 0"}));
}

TEST_F(Voices, SoundFactorsCombineClampAndReachTheVoice) {
  eRefPtr<eSndEmiterAmb> emitter = new eSndEmiterAmb;
  emitter->setVolume(0.5f);
  eRefPtr<eSample> sample = makeSample("loop.wav", 22050, true);
  eSound* sound = emitter->playSample(sample.get(), 0.5f, 3.0f, 0.8f, nullptr);
  dsound::takeCallLog();
  emitter->update(nullptr, 1, 0, nullptr, false);
  // Emitter and sound volumes multiply: 0.5 * 0.5 = 0.25, two halvings below -31, gives -1243.
  // Pitch 3 is clamped to 2.5.
  EXPECT_EQ(loggedCalls("Set"), (std::vector<std::string>{"SetVolume -10000", "SetVolume -1243", "SetPan -8000",
                                                           "SetFrequency 55125"}));
  sound->setPitch(0.1f);
  sound->setPan(2);
  emitter->update(nullptr, 1, 0, nullptr, false);
  // Pitch 0.1 is raised to 0.5 and pan 2 lowered to 1. The volume did not change, so no SetVolume
  // appears.
  EXPECT_EQ(loggedCalls("Set"), (std::vector<std::string>{"SetPan -10000", "SetFrequency 11025"}));
}

TEST_F(Voices, NineVoicesOfOneSampleAndOneHundredTwentyEightInAll) {
  eRefPtr<eSndEmiterAmb> emitter = new eSndEmiterAmb;
  eRefPtr<eSample> sample = makeSample("same.wav", 2205, true);
  std::vector<eSound*> sounds;
  for (int i = 0; i < 10; ++i) sounds.push_back(emitter->playSample(sample.get(), 1, 1, 0, nullptr));
  emitter->update(nullptr, 1, 0, nullptr, false);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(sounds[size_t(i)]->voice()->slot(), i);
  // The tenth sound of the same sample stays in the emitter but gets no voice.
  EXPECT_FALSE(sounds[9]->voice()->isActive());
  emitter->restart(nullptr);
  EXPECT_EQ(activeVoiceCount(), 0);

  std::vector<eRefPtr<eSample>> samples;
  for (int i = 0; i < 129; ++i) {
    // Each sound gets its own sample, so the limit per sample cannot stop it before the overall
    // limit does.
    samples.push_back(makeSample(("s" + std::to_string(i) + ".wav").c_str(), 2205, true));
    emitter->playSample(samples.back().get(), 1, 1, 0, nullptr);
  }
  emitter->update(nullptr, 1, 0, nullptr, false);
  EXPECT_EQ(activeVoiceCount(), VirtualSound::MAX_SLOTS);
  EXPECT_FALSE(emitter->sound(128)->voice()->isActive());
}

TEST_F(Voices, PausedVoicesPlayUntilResumedAndOneShotsEndAtTheirEnd) {
  eRefPtr<eSndEmiterAmb> emitter = new eSndEmiterAmb;
  eRefPtr<eSample> shot = makeSample("shot.wav", 441);
  // A one-shot answers null where a looped sound answers a pointer, so it is reached through
  // sound(0) below.
  EXPECT_EQ(emitter->playSample(shot.get(), 1, 1, 0, nullptr), nullptr);
  emitter->update(nullptr, 1, 0, nullptr, false);
  VirtualSound* voice = emitter->sound(0)->voice();
  pauseAllVoices();
  EXPECT_TRUE(isPausedAll());
  std::vector<int16_t> out(2 * 4096);
  // Mixing while paused must not use up the shot. After the resume, the same 4096 frames outlast
  // its 441 samples.
  soundDevice()->mix(out.data(), 4096);
  EXPECT_TRUE(voice->isPlaying());
  resumeAllVoices();
  soundDevice()->mix(out.data(), 4096);
  EXPECT_FALSE(voice->isPlaying());
  // This update drops the finished sound, so the voice pointer must not be used after it.
  emitter->update(nullptr, 1, 0, nullptr, false);
  EXPECT_EQ(emitter->soundCount(), 0);
}

TEST_F(Voices, FlaggedVoicesAreRefreshedByTheirEmitter) {
  eRefPtr<eSndEmiterAmb> emitter = new eSndEmiterAmb;
  eRefPtr<eSample> sample = makeSample("loop.wav", 22050, true);
  eSound* sound = emitter->playSample(sample.get(), 1, 1, 0, nullptr);
  emitter->update(nullptr, 1, 0, nullptr, false);
  sound->setVolume(0.5f);
  dsound::takeCallLog();
  // The emitter's own update is not called here; the flag alone has to bring the new volume to the
  // device, and the refresh then clears it.
  markAllVoicesForRefresh();
  updateFlaggedVoices(1, 0);
  EXPECT_EQ(loggedCalls("SetVolume"), (std::vector<std::string>{"SetVolume -637"}));
  EXPECT_FALSE(sound->voice()->isMarkedForRefresh());
}

TEST_F(Voices, SpeechCallbackFadesOutInTwentyNineUpdates) {
  eRefPtr<eSpeechSoundCallback> callback = new eSpeechSoundCallback;
  callback->target = 0;
  eSound silent;
  // Starts at 1 because the final call, which answers false, never reaches the loop body.
  int updates = 1;
  while (callback->onSoundUpdate(&silent, nullptr, 1, 0)) ++updates;
  EXPECT_EQ(updates, 29);
  EXPECT_EQ(silent.volume(), 0);
}

TEST_F(Voices, SampleWithoutBufferIsSilentNotFatal) {
  WaveData wave;
  wave.name = "voices_en\\line.wav";
  wave.samples.assign(2000, 100);
  // PCM, mono, 22050 Hz, 22050 * 2 = 44100 bytes a second, 2 bytes a frame, 16 bits.
  wave.format = WaveFormatRecord{1, 1, 22050, 44100, 2, 16};
  eRefPtr<eSample> sample = new eSample(wave, true, true);
  EXPECT_FALSE(sample->hasBuffer());
  eRefPtr<eSndEmiterAmb> emitter = new eSndEmiterAmb;
  eRefPtr<eSpeechSoundCallback> callback = new eSpeechSoundCallback;
  emitter->playSampleWithCallback(sample.get(), callback.get());
  EXPECT_TRUE(callback->attached);
  emitter->update(nullptr, 1, 0, nullptr, false);
  // The first update finds nothing to play but keeps the sound; the second removes it and detaches
  // the callback.
  EXPECT_FALSE(emitter->sound(0)->voice()->isActive());
  emitter->update(nullptr, 1, 0, nullptr, false);
  EXPECT_EQ(emitter->soundCount(), 0);
  EXPECT_FALSE(callback->attached);
}
}  // namespace
