/*
 * Checks how eSpeaking plays the voice file of a tag and turns its loudness into rotations of two
 * bones. writeVoice makes the file, speak loads it and starts the sound, and step advances the
 * scene and then the speaker, which smooths the envelope's loudness into a level and sets the
 * bones' extra controllers from mouth target times level. begin has to come before speak, as it
 * installs the controllers and the emitter. The sound flags, the current scene and the random
 * state are global, so the fixture puts the flags back and clears the scene, and the test that
 * predicts a random target seeds the state itself.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/FatalMessage.h"
#include "core/TestFiles.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/app/theLang.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/model/BoneCtrl.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundDevice.h"
#include "engine/sound/musicManager.h"
#include "synthSound.h"
#include "ui/Speaking.h"

namespace {
constexpr int RATE = 22050;
constexpr float STEP = 0.5f;  // one envelope entry per update
// Turns a 16-bit angle, with 65536 to a full turn, into degrees. One unit is about 0.0055 degrees,
// so a tolerance of 0.01 leaves room for rounding to whole units.
constexpr float TO_DEGREES = 360.0f / 65536;

bool isIdentity(const eQuat& q) { return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1; }

// A speaker actor with the bones "jaw" and "lip" in a current scene, on the offline sound device.
struct Speaking : testing::Test {
  TestFiles files;
  eRefPtr<eScene> scene{new eScene};
  // The actor has to stand before the bones: members are initialised in this order, and jaw and
  // lip take it as their parent.
  eRefPtr<Actor> actor{new Actor};
  eRefPtr<eTransform> jaw{new eTransform("jaw", actor.get())};
  eRefPtr<eTransform> lip{new eTransform("lip", actor.get())};
  eRefPtr<eSpeaking> speaker{new eSpeaking};

  // Read while the fixture is constructed, before SetUp opens the offline device, so TearDown can
  // restore what the test found.
  const bool wasReady = soundReady, wasOff = soundOff, wasMuted = volumeMuted;

  void SetUp() override {
    eLogf_SetThrowExceptions(true);
    useOfflineSoundDevice();
    // Asking for a new voice in the middle of a level is fatal, so the tests run as if the level
    // were still loading.
    levelLoading = true;
    theLang.setLanguage("en");
    eScene::setCurrent(scene.get());
    actor->setName("speaker");
    speaker->m_bones[0].name = "jaw";
    speaker->m_bones[1].name = "lip";
  }
  void TearDown() override {
    // The speaker is ended before the samples are released, because it may still hold one. A test
    // that has ended it already is covered by isBegun.
    if (speaker->isBegun()) speaker->end();
    releaseAllSamples();
    soundReady = wasReady;
    soundOff = wasOff;
    volumeMuted = wasMuted;
    levelLoading = false;
    eScene::setCurrent(nullptr);
  }
  // The voice of the tag: seconds of 16-bit mono frames of constant magnitude.
  void writeVoice(const char* padded, float seconds, int16_t magnitude) {
    const std::vector<int16_t> frames(size_t(seconds * RATE), magnitude);
    const std::vector<uint8_t> image = makeWave(frames, 1, RATE);
    files.write(std::string("sound/voices_en/") + padded + ".wav", std::string(image.begin(), image.end()));
  }
  void step() {
    // The speaker gets no animation to read a delta from, so the half unit comes from the scene,
    // which has to be advanced first.
    scene->update(STEP, 0);
    speaker->update(nullptr);
  }
  eExtraRotMultiCtrl* ctrl(int i) const { return speaker->bone(i).ctrl.get(); }
};

// The properties the class declares: offset and default of each.
struct DeclaredProperties : eEnumMsg {
  struct Entry {
    int offset;
    std::string defaultValue;
  };
  std::map<std::string, Entry> props;
  void enumBoolProp(const char* n, int p, bool v) override { props[n] = {p, v ? "1" : "0"}; }
  void enumFloatProp(const char* n, int p, float v) override { props[n] = {p, std::to_string(v)}; }
  void enumStringProp(const char* n, int p, const char* v) override { props[n] = {p, v}; }
  DeclaredProperties() {
    // The object is not on the heap, so it holds a reference to itself: a counted pointer taken
    // and dropped during the call would otherwise bring its count to zero.
    ref();
    eSpeaking::classHandler(nullptr, this);
  }
};

void sendBone(eSpeaking* speaker, const char* message, float bone) {
  // Messages number the bones from 1, bone(i) from 0: a message with 2 reaches bone(1).
  eRefMsg msg(message, new eFloat(bone));
  EXPECT_EQ(speaker->receiveMsg(&msg), 1) << message;
}
}  // namespace

TEST_F(Speaking, BeginInstallsOneExtraControllerPerBone) {
  eRefPtr<eExtraRotMultiCtrl> existing = new eExtraRotMultiCtrl;
  // lip gets an extra controller in advance and jaw has none, so one begin covers both reusing a
  // controller and making one.
  lip->setCtrl(existing.get());
  speaker->begin(actor.get(), nullptr);
  ASSERT_NE(ctrl(0), nullptr);
  EXPECT_EQ(jaw->getCtrl(), ctrl(0));
  EXPECT_EQ(ctrl(0)->wrappedCtrl.get(), nullptr) << "a bone without a controller keeps its local placement";
  EXPECT_EQ(ctrl(1), existing.get()) << "an extra controller already on the bone is reused, not stacked";
  EXPECT_EQ(lip->getCtrl(), existing.get());
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(ctrl(i)->fixedStep && ctrl(i)->postMultiply) << i;
  ASSERT_NE(speaker->emitter(), nullptr);
  EXPECT_EQ(speaker->emitter()->name(), "&SceneAmbSndEmtr");
}

TEST_F(Speaking, TheRegistryMakesItAndItsPropertiesLandOnTheirMembersWithTheirDefaults) {
  eTypeInfo* type = eTypeInfo::findByName("eSpeaking");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->uid, 0x3BF132FAu);
  eObject* made = type->createInstance();
  ASSERT_TRUE(made && made->isKindOf<eSpeaking>());
  eRefPtr<eSpeaking> held = static_cast<eSpeaking*>(made);
  eSpeaking* fresh = held.get();
  const DeclaredProperties declared;
  EXPECT_EQ(declared.props.size(), 20u);
  const auto memberOf = [&](const char* name) -> const void* {
    if (!declared.props.count(name)) return nullptr;
    // Adds the declared offset to the start of a real object, so an offset that belongs to another
    // member gives an address that differs from the one in the table.
    return reinterpret_cast<const char*>(fresh) + declared.props.at(name).offset;
  };
  // Each float property: its member, which starts at the declared default.
  struct Case {
    const char* name;
    const float* member;
  } cases[] = {
      {"tempo", &fresh->m_tempo},
      {"scale", &fresh->m_scale},
      {"speakAngle", &fresh->m_speakAngle},
      {"bone1MinAngle", &fresh->m_bones[0].minAngle},
      {"bone2MaxAngle", &fresh->m_bones[1].maxAngle},
      {"bone1Axsis.x", &fresh->m_bones[0].axis.x},
      {"bone2Axsis.y", &fresh->m_bones[1].axis.y},
      {"bone2Axsis.z", &fresh->m_bones[1].axis.z},
      {"bone1Offset", &fresh->m_bones[0].offset},
      {"bone1Scale", &fresh->m_bones[0].scale},
      {"bone2Offset", &fresh->m_bones[1].offset},
      {"bone2Scale", &fresh->m_bones[1].scale},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(memberOf(c.name), c.member) << c.name;
    EXPECT_EQ(declared.props.at(c.name).defaultValue, std::to_string(*c.member)) << c.name;
  }
  EXPECT_EQ(memberOf("bone2Name"), &fresh->m_bones[1].name);
  EXPECT_EQ(memberOf("disableTextWriterControl"), &fresh->m_disableTextWriterControl);
  EXPECT_EQ(fresh->m_bones[1].scale, -1);
  EXPECT_EQ(fresh->m_bones[0].offset, -10);
}

TEST_F(Speaking, BoneAnglesFollowTheMouthAngleOffsetsScalesAndFactors) {
  struct Case {
    float mouth;
    float factor1, factor2;
    float degrees1, degrees2;
  } cases[] = {
      {20, 1, 1, 30, -20},  // the default offsets -10 and 0, scales 1 and -1
      {0, 1, 1, 10, 0},     // bone 1 stands open by its offset at rest
      {20, 0, 1, 0, -20},   // "enableBone" 1
      {20, 1, 0, 30, 0},    // "enableBone" 2
  };
  for (const Case& c : cases) {
    speaker->setBoneFactor(0, c.factor1);
    speaker->setBoneFactor(1, c.factor2);
    // The angle is (mouth - offset) * scale * factor: (20 + 10) * 1 = 30 for bone 1 and (20 - 0) *
    // -1 = -20 for bone 2. A factor of 0 takes away the offset too, so the bone is at 0 and not at
    // 10.
    EXPECT_NEAR(speaker->boneAngle16(0, c.mouth) * TO_DEGREES, c.degrees1, 0.01) << c.mouth;
    EXPECT_NEAR(speaker->boneAngle16(1, c.mouth) * TO_DEGREES, c.degrees2, 0.01) << c.mouth;
  }
}

TEST_F(Speaking, ATwoSecondVoiceMovesTheBonesUntilItsClosingEntriesAndEnds) {
  writeVoice("0012", 2, 20000);
  speaker->begin(actor.get(), nullptr);
  speaker->speak("12");
  ASSERT_NE(speaker->sample(), nullptr);
  EXPECT_EQ(speaker->sample()->name(), "voices_en\\0012.wav");
  EXPECT_EQ(speaker->sample()->envelopeCount(), 121);
  // 121 envelope entries at half a unit each.
  EXPECT_FLOAT_EQ(speaker->duration(), 60.5f);
  EXPECT_TRUE(speaker->isSpeaking());
  EXPECT_EQ(speaker->emitter()->soundCount(), 1);
  EXPECT_FLOAT_EQ(speaker->callback()->current, 0.9f);

  const float half = speaker->m_speakAngle / 2;
  randomState = 12345;
  // Makes the speaker's draws in advance: the first number is thrown away, the second places the
  // target between half and the full speak angle. The seed is then set again so the speaker draws
  // the same numbers.
  randomFloat01();
  const float firstTarget = half + randomFloat01() * half;  // a draw is discarded before each choice
  randomState = 12345;
  float previousTarget = 0, previousLevel = 0;
  int moves = 0;
  for (int i = 0; i < 120; ++i) {
    step();
    ASSERT_NE(speaker->sample(), nullptr) << i;
    EXPECT_FLOAT_EQ(ctrl(0)->interpolationFactor, 0.3f);
    EXPECT_FLOAT_EQ(ctrl(1)->interpolationFactor, 0.29f);
    if (speaker->mouthTarget() != previousTarget) {
      if (++moves == 1) {
        EXPECT_FLOAT_EQ(speaker->mouthTarget(), firstTarget);
        EXPECT_EQ(i, 10) << "the first choice waits for the tempo";
      }
      // Targets alternate: after a nearly closed mouth the next one lies in the upper half of the
      // speak angle, after an open one at no more than 0.4 of it.
      if (previousTarget <= half)
        EXPECT_TRUE(speaker->mouthTarget() >= half && speaker->mouthTarget() <= 2 * half) << i;
      else
        EXPECT_LE(speaker->mouthTarget(), 0.4f * speaker->m_speakAngle) << i;
      previousTarget = speaker->mouthTarget();
    }
    const float a = speaker->mouthTarget() * speaker->level();
    for (int b = 0; b < 2; ++b) {
      eQuat expected;
      expected.setAxisAngle16({0, 0, 1}, speaker->boneAngle16(b, a));
      EXPECT_FLOAT_EQ(ctrl(b)->extraRotation.z, expected.z) << i << " bone " << b;
    }
    // The level becomes 0.91 of its old value plus 0.09 of the loudness. For 111 entries a
    // loudness of 1 makes it climb; after that the loudness counts as 0 and only the 0.91 is left,
    // so the mouth closes before the voice ends.
    if (i < 111)
      EXPECT_GT(speaker->level(), previousLevel) << i;
    else
      EXPECT_FLOAT_EQ(speaker->level(), 0.91f * previousLevel) << "closing entry " << i;
    previousLevel = speaker->level();
  }
  EXPECT_GT(moves, 2);
  // The 121st update runs past the last entry: the sample is let go and the bones come to rest.
  step();
  EXPECT_EQ(speaker->sample(), nullptr);
  EXPECT_EQ(speaker->level(), 0);
  EXPECT_TRUE(isIdentity(ctrl(0)->extraRotation) && isIdentity(ctrl(1)->extraRotation));
  EXPECT_EQ(speaker->callback()->target, 0);
  for (int i = 0; i < 40 && speaker->isSpeaking(); ++i) scene->update(STEP, 0);
  EXPECT_FALSE(speaker->isSpeaking()) << "the voice fades out and the sound layer lets it go";
}

TEST_F(Speaking, QuietEnvelopeValuesCountAsSilence) {
  struct Case {
    const char* tag;
    const char* padded;
    int16_t magnitude;
    float loudness;
  } cases[] = {{"1", "0001", 511, 0}, {"2", "0002", 512, 0.7f}, {"3", "0003", 9999, 0.7f}, {"4", "0004", 10000, 1}};
  speaker->begin(actor.get(), nullptr);
  for (const Case& c : cases) {
    writeVoice(c.padded, 1, c.magnitude);
    speaker->speak(c.tag);
    step();
    EXPECT_EQ(speaker->amplitude(), c.magnitude) << c.tag;
    // This is the first update from a level of 0, so a loudness of 0.7 gives 0.063. speak has to
    // start from 0 again, or the last case would carry over 0.91 * 0.063.
    EXPECT_FLOAT_EQ(speaker->level(), 0.09f * c.loudness) << c.tag;
  }
}

TEST_F(Speaking, StoppingFadesTheVoiceAndRestsTheBones) {
  writeVoice("0012", 2, 20000);
  speaker->begin(actor.get(), nullptr);
  speaker->speak("12");
  for (int i = 0; i < 20; ++i) step();
  speaker->stopSpeaking();
  EXPECT_TRUE(isIdentity(ctrl(0)->extraRotation) && isIdentity(ctrl(1)->extraRotation));
  EXPECT_EQ(speaker->callback()->target, 0);
  // The bones rest at once, but the sample is kept for 5 units while the voice fades: nine updates
  // of 0.5 leave 0.5, and the tenth drops it and rewinds the position.
  EXPECT_FLOAT_EQ(speaker->stopTime(), 5);
  for (int i = 0; i < 9; ++i) step();
  EXPECT_FLOAT_EQ(speaker->stopTime(), 0.5f);
  EXPECT_NE(speaker->sample(), nullptr);
  step();
  EXPECT_EQ(speaker->sample(), nullptr);
  EXPECT_EQ(speaker->position(), 0);
}

TEST_F(Speaking, TheMusicDropsToAQuarterWhileAVoicePlaysAndComesBackAfterIt) {
  writeVoice("0012", 2, 20000);
  speaker->begin(actor.get(), nullptr);
  struct Case {
    const char* ending;
    bool stopped;
  } cases[] = {{"the voice's end", false}, {"stopSpeaking", true}};
  for (const Case& c : cases) {
    theMusicManager()->setDuckTarget(1);
    speaker->speak("12");
    EXPECT_FLOAT_EQ(theMusicManager()->duckTarget(), 0.25f) << c.ending;
    for (int i = 0; i < 20; ++i) step();
    EXPECT_FLOAT_EQ(theMusicManager()->duckTarget(), 0.25f) << c.ending;
    if (c.stopped) speaker->stopSpeaking();
    // A full voice takes 121 updates, so the limit of 130 is not what ends the loop; the sample
    // going away does.
    for (int i = 0; i < 130 && speaker->sample(); ++i) step();
    EXPECT_FLOAT_EQ(theMusicManager()->duckTarget(), 1) << c.ending;
  }
}

TEST_F(Speaking, EnableBoneHoldsABoneAtRestUntilDisableBoneAndRestart) {
  writeVoice("0012", 2, 20000);
  speaker->begin(actor.get(), nullptr);
  speaker->speak("12");
  sendBone(speaker.get(), "enableBone", 2);
  // The first mouth target is chosen in the 11th update. Before that the mouth angle is 0, and
  // bone 2 with its offset of 0 would rest even without the message.
  for (int i = 0; i < 20; ++i) step();
  EXPECT_FALSE(isIdentity(ctrl(0)->extraRotation));
  EXPECT_TRUE(isIdentity(ctrl(1)->extraRotation));
  sendBone(speaker.get(), "disableBone", 2);
  step();
  EXPECT_FALSE(isIdentity(ctrl(1)->extraRotation));
  sendBone(speaker.get(), "enableBone", 1);
  sendBone(speaker.get(), "enableBone", 2);
  speaker->restart();
  EXPECT_EQ(speaker->bone(0).factor, 1);
  EXPECT_EQ(speaker->bone(1).factor, 1);
  EXPECT_EQ(speaker->sample(), nullptr);
  for (int i = 0; i < 2; ++i) {
    // Back from the 0.3 and 0.29 that are used while speaking.
    EXPECT_EQ(ctrl(i)->interpolationFactor, 1) << i;
    EXPECT_TRUE(isIdentity(ctrl(i)->extraRotation)) << i;
  }
}

TEST_F(Speaking, WithSoundOffNothingPlaysButTheTimingRuns) {
  writeVoice("0012", 2, 20000);
  soundOff = true;
  speaker->begin(actor.get(), nullptr);
  speaker->speak("12");
  EXPECT_FALSE(speaker->isSpeaking()) << "a writer waiting for its speaker goes on at once";
  EXPECT_EQ(speaker->emitter()->soundCount(), 0);
  EXPECT_FLOAT_EQ(speaker->duration(), 60.5f);
  step();
  // No mouth target has been chosen after one update; bone 1 has moved because its offset alone
  // opens it by 10 degrees.
  EXPECT_FALSE(isIdentity(ctrl(0)->extraRotation));
}

TEST_F(Speaking, MissingBonesVoicesAndBadBoneNumbersAreFatal) {
  speaker->begin(actor.get(), nullptr);
  soundReady = false;
  EXPECT_EQ(fatalMessageOf([&] { speaker->speak("12"); }), "NO SAMPLE Actor speaker tag 12 ");
  soundReady = true;
  struct Case {
    const char* message;
    float bone;
    const char* text;
  } cases[] = {{"disableBone", 3, "disableBone cannot be otheer than 1 or 2"},
               {"enableBone", 0, "enabledBone cannot be otheer than 1 or 2"}};
  for (const Case& c : cases)
    EXPECT_EQ(fatalMessageOf([&] { sendBone(speaker.get(), c.message, c.bone); }), c.text) << c.message;
  speaker->end();
  eRefPtr<eSpeaking> other = new eSpeaking;
  other->m_bones[1].name = "tongue";
  // rfind with position 0 can only match at the start, so this tests a prefix and leaves the rest
  // of the message open.
  EXPECT_EQ(fatalMessageOf([&] { other->begin(actor.get(), nullptr); }).rfind("no bone tongue in actor speaker\n", 0),
            0u);
}
