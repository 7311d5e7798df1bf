// The garden's sounds as the built data holds them: the first well's water is a looping sound on a box emitter that
// is silent away from the well, fades in between its boxes and is full and centred beside the well; the walker's
// model steps with its walk track through the model's sound emitter.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "DemoLevel.h"
#include "core/io/Archive.h"
#include "core/io/Paths.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/anim/Track.h"
#include "engine/sound/SoundCtrl.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SpatialEmiters.h"

namespace {
// Both tests pass their archive path through loadMedia, which resolves it against the media
// folder.
constexpr const char* GARDEN = "build/levels/psp/demo_garden.ar";
constexpr const char* WELL_WATER = "wellWater";

// The observer lambda captures nothing, so it reaches the first test's local listener through this
// pointer. It is valid only while that test's stack frame lives.
eTransform* s_listener = nullptr;

// Points the game directory at the media folder for the length of the load, then puts the saved
// copy back. The result is a bare pointer, which the callers check for type and then hold in an
// eRefPtr.
eObject* loadMedia(const char* path) {
  const eString gameDirectory = getGameDirectoryCopy();
  setGameDirectory(PAMMARO_MEDIA_DIR "/");
  eObject* loaded = loadArchive(Archive::Source::file(path), Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION);
  setGameDirectory(gameDirectory);
  return loaded;
}

// Searches depth first and tests the node itself before its children, so a parent wins over a
// match below it. Gives nullptr when the branch holds no such node.
template <typename T>
T* firstOfType(eNode* node) {
  if (node->isKindOf<T>()) return static_cast<T*>(node);
  if (!node->isKindOf<eGroup>()) return nullptr;
  auto* group = static_cast<eGroup*>(node);
  for (int i = 0; i < group->childCount(); ++i)
    if (T* found = firstOfType<T>(group->child(i))) return found;
  return nullptr;
}

// Reads in binary so that wave files come through byte for byte. A file that cannot be opened
// gives an empty string, which makes the searches in it fail with npos.
std::string mediaText(const std::string& name) {
  std::ifstream in(std::string(PAMMARO_MEDIA_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

TEST(GardenSounds, TheWellsWaterIsHeardOnlyNearTheWell) {
  eObject* loaded = loadMedia(GARDEN);
  ASSERT_TRUE(loaded && loaded->isKindOf<eScene>());
  // This reference keeps the scene alive for the bare node pointers taken from it below.
  eRefPtr<eScene> root(static_cast<eScene*>(loaded));
  eNode* found = root->findByName(WELL_WATER);
  ASSERT_TRUE(found && found->isKindOf<Actor>()) << WELL_WATER;
  auto* water = static_cast<Actor*>(found);
  eNode* echo = water->findByName(DEMO_WELL_WATER_EMITTER);
  ASSERT_TRUE(echo && echo->isKindOf<eSndEmiterBox>()) << DEMO_WELL_WATER_EMITTER;
  auto* box = static_cast<eSndEmiterBox*>(echo);

  // Its script plays a looping wave on that emitter.
  const std::string script = mediaText(water->className.c_str());
  // The actor's class name doubles as the media path of its script. The match is on the exact
  // text, spaces included.
  EXPECT_NE(script.find("emiterName = \"" + std::string(DEMO_WELL_WATER_EMITTER) + "\""), std::string::npos) << script;
  // The four backslashes are two in the script's text, where the path's single backslash is
  // escaped once more.
  EXPECT_NE(script.find("wave = \"demo\\\\wellWater.wav\""), std::string::npos) << script;
  // "smpl" is the id of the RIFF chunk that holds a wave's loop points.
  EXPECT_NE(mediaText("sound/demo/wellWater.wav").find("smpl"), std::string::npos) << "the wave carries a loop";

  // The emitter stands at the actor; the listener walks away from it along x.
  box->setWorldSRP(water->local());
  eTransform listener;
  s_listener = &listener;
  theSoundListener.observer = [] { return s_listener; };
  struct Case {
    float x;
    bool audible;
    float minVolume, maxVolume;
  } cases[] = {{0, true, 1, 1}, {60, true, 1, 1}, {200, true, 0.2f, 0.8f}, {380, true, 0, 0.1f}, {420, false, 0, 0}};
  // Lies above the full volume of 1, so the first case passes the check that volume does not grow
  // with distance.
  float previous = 2;
  for (const Case& c : cases) {
    eSRP at = water->local();
    at.pos.x += c.x;
    // The pan must not depend on which way the actor happens to face.
    at.rot = eQuat::identity();
    listener.setWorldSRP(at);
    eEmitterOutput out;
    EXPECT_EQ(box->computeVolumeAndPan(out, 0, nullptr), c.audible) << c.x;
    EXPECT_GE(out.volume, c.minVolume) << c.x;
    EXPECT_LE(out.volume, c.maxVolume) << c.x;
    EXPECT_LE(out.volume, previous) << c.x;
    if (c.minVolume == 1) EXPECT_EQ(out.pan, 0) << "centred beside the well";
    previous = out.volume;
  }
  theSoundListener.observer = nullptr;
  s_listener = nullptr;
}

TEST(GardenSounds, TheWalkerStepsTwiceASwayOfItsWalkTrack) {
  eObject* loaded = loadMedia(DEMO_CHARACTER_PATH);
  ASSERT_TRUE(loaded && loaded->isKindOf<eScene>());
  eRefPtr<eScene> root(static_cast<eScene*>(loaded));
  Actor* walker = firstOfType<Actor>(root.get());
  ASSERT_NE(walker, nullptr);
  eSndEmiter* feet = firstOfType<eSndEmiter>(walker);
  ASSERT_NE(feet, nullptr) << "the model's sound emitter";
  // One index serves both lists: the emitter's sound tracks run parallel to the model's animation
  // tracks, so the count is checked before indexing.
  const int walk = walker->anim().findTrack("walk");
  ASSERT_GE(walk, 0);
  ASSERT_GT(feet->tracks().count(), walk) << "a sound track for the walk track";
  const eSoundCtrl* steps = feet->tracks()[walk].get();
  ASSERT_NE(steps, nullptr);
  const eTrack* track = walker->anim().tracks()[walk].get();
  EXPECT_EQ(steps->afterType(), eSoundCtrl::OORT_LOOP) << "the steps go on while the walk loops";
  // Equal intervals keep the steps in time with the feet over repeated loops.
  EXPECT_FLOAT_EQ(steps->intervalStart(), track->start);
  EXPECT_FLOAT_EQ(steps->intervalEnd(), track->end);
  ASSERT_EQ(steps->keys().count(), 2);
  for (const eSoundKey& key : steps->keys()) {
    EXPECT_GE(key.time, track->start);
    // The end is excluded because in a loop it falls together with the start of the next round.
    EXPECT_LT(key.time, track->end);
    std::string file = key.sampleName.c_str();
    // Sample names use backslashes, which do not separate folders in the path opened here.
    for (char& c : file)
      if (c == '\\') c = '/';
    EXPECT_NE(mediaText("sound/" + file).find("WAVE"), std::string::npos) << file;
  }
  EXPECT_NE(steps->keys()[0].time, steps->keys()[1].time);
}
