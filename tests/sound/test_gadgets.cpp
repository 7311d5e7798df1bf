/*
 * Checks speech files chosen by language, emitters while sound is off, and the emitter a model
 * makes for itself. The tests drive engine objects directly and read results from getters or from
 * the log of device calls. The language hooks and the sound switch are global, so the tests that
 * change them put them back at their end.
 */
#include <gtest/gtest.h>

#include <string>

#include "SoundTestUtil.h"
#include "core/TestFiles.h"
#include "engine/model/Model.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/Snd.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SpatialEmiters.h"
#include "synthSound.h"

namespace {
using SoundGadgets = SoundTest;

struct SpeechCase {
  const char* language;
  // Compared with the sound's stored value 0: a cell of 0 gives a sample with a buffer, a cell of
  // 1 one with an envelope only.
  float cellValue;
  const char* expected;  // the sample's name, empty when refused
  bool buffer;
};

TEST_F(SoundGadgets, SpeechLoadsTheLineOfTheLanguageOrRefusesABadCode) {
  TestFiles files;
  const std::vector<uint8_t> image = makeWave(std::vector<int16_t>(4000, 300), 1, 22050);
  files.write("sound/voices_fr/intro.wav", std::string(image.begin(), image.end()));
  // Static because the hook lambdas capture nothing and so cannot read automatic locals.
  static const char* s_language = nullptr;
  static float s_cell = 0;
  eSnd::voiceLanguage = [] { return s_language; };
  eSnd::persistentFloat = [](int cell) { return cell == 3 ? s_cell : 0.0f; };
  for (const SpeechCase& c : {SpeechCase{"fr", 0, "voices_fr\\intro.wav", true},
                              SpeechCase{"fr", 1, "voices_fr\\intro.wav", false},
                              SpeechCase{"../fr", 0, "", false}, SpeechCase{"f", 0, "", false}}) {
    // Both fr cases share one sample name, so a cached sample with a buffer would spoil the
    // second.
    releaseAllSamples();
    s_language = c.language;
    s_cell = c.cellValue;
    eRefPtr<eSnd> snd = new eSnd;
    snd->m_wave = "voices/intro.wav";
    snd->m_isSpeech = true;
    snd->m_persistantFloatID = 3;
    snd->m_persistantFloatValue = 0;
    snd->begin(nullptr, nullptr);
    EXPECT_EQ(speechUploadCount(), 1);
    uploadAllSpeech();
    EXPECT_EQ(speechUploadCount(), 0);
    EXPECT_EQ(snd->workingWave(), c.expected) << c.language;
    eSample* sample = snd->speechSample();
    EXPECT_EQ(sample != nullptr, *c.expected != 0);
    if (sample) {
      EXPECT_TRUE(sample->hasEnvelope());
      EXPECT_EQ(sample->hasBuffer(), c.buffer);
    }
    snd->end();
  }
  eSnd::voiceLanguage = nullptr;
  eSnd::persistentFloat = nullptr;
}

TEST_F(SoundGadgets, WithSoundOffEmittersAnswerTheSilentSoundAndTouchNoBuffer) {
  eRefPtr<eSample> sample = makeSample("loop.wav", 2205, true);
  switchSoundOff();
  eRefPtr<eSndEmiterAmb> emitter = new eSndEmiterAmb;
  dsound::takeCallLog();
  eSound* sound = emitter->playSample(sample.get(), 1, 1, 0, nullptr);
  // Callers get an object rather than null, so stop and markFinished need no test for sound being
  // off.
  EXPECT_EQ(sound, silentSound());
  sound->stop();
  sound->markFinished();
  emitter->update(nullptr, 1, 0, nullptr, false);
  EXPECT_EQ(emitter->soundCount(), 0);
  EXPECT_TRUE(dsound::takeCallLog().empty());
  useOfflineSoundDevice();
}

TEST_F(SoundGadgets, AModelWithoutAnEmitterGetsAnOmniEmitterThatTheModelUpdates) {
  eRefPtr<eGroup> root = new eGroup;
  eRefPtr<eModel> model = new eModel;
  model->build(root.get(), "walker", nullptr);
  ASSERT_NE(model->soundEmitter(), nullptr);
  // Checked before the cast below, since static_cast does not verify the kind.
  ASSERT_TRUE(model->soundEmitter()->isKindOf<eSndEmiterOmni>());
  auto* omni = static_cast<eSndEmiterOmni*>(model->soundEmitter());
  float inner = 0, outer = 0;
  omni->getRadii(&inner, &outer);
  EXPECT_EQ(inner, eModel::DEFAULT_EMITTER_INNER_RADIUS);
  EXPECT_EQ(outer, eModel::DEFAULT_EMITTER_OUTER_RADIUS);
  EXPECT_FALSE(omni->alwaysUpdate());
}
}  // namespace
