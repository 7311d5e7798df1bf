// The start countdown: its events, its localised words, their growth and fade, ready-only mode and repeated
// starts.
#include "ScriptedGadgets.h"
#include "engine/gadgets/overlay/ReadySteadyGo.h"

#include <vector>

#include "engine/app/TextField.h"
#include "engine/app/builtInFonts.h"
#include "engine/input/FrameState.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/sceneActions.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"
#include "engine/sound/SoundDevice.h"
#include "synthSound.h"

namespace {
// enter starts the countdown once and again() starts it by call, so one actor covers the first and
// a repeated start. The declaration is the only place where "rsg" ends a line; starter() depends
// on that to put its options there.
constexpr const char* STARTER = R"(?actor Starter {
  gadget eReadySteadyGo rsg
  enter {
    rsg.start()
  }
  void again() {
    rsg.start()
  }
  when rsg.ready() {
    println("ready")
  }
  when rsg.go() {
    println("go")
  }
}
)";

// The frames (scene steps of 1) after which the script printed something, as "frame:line".
std::string events(eScene* scene, eReadySteadyGo* rsg, int frames) {
  // Frames count from 1 within each call, not from the start of the countdown. After calls of 5
  // and 10 frames, "46:go" means an elapsed time of 5 + 10 + 46 = 61. Each line keeps the newline
  // the script printed.
  std::string seen;
  scene->anim().setLastDelta(1);
  for (int f = 1; f <= frames; ++f) {
    StdoutCapture out;
    // The gadget gets no animation here, so the step of 1 comes from the scene, where it was set
    // before the loop.
    rsg->update(nullptr);
    std::string text = out.take();
    if (!text.empty()) seen += std::to_string(f) + ":" + text;
  }
  return seen;
}

// Puts mode right after the gadget's name in the script, as in rsg(readyOnlyMode = true). An empty
// mode leaves the gadget its defaults.
Actor* starter(ScriptedScene& s, const char* mode) {
  std::string text = STARTER;
  text.replace(text.find("rsg\n"), 3, std::string("rsg") + mode);
  // add() gets a pointer into this string, so it is static to outlive the call. The next call
  // overwrites it; each test therefore makes just one starter.
  static std::string keep;
  keep = text;
  return s.add(keep.c_str());
}
// Gives each language tag as its text in brackets.
class LanguageHost : public TestHost {
 public:
  eWString convertLanguageTag(const char* tag) const override {
    return eWString::eWStringFromString(eString("[") + tag + "]");
  }
};
}  // namespace

TEST(ReadySteadyGo, ReadyAtOnceGoAfterSixtyAndTheEndAfterEighty) {
  LanguageHost host;
  ScriptedScene s;
  Actor* a = starter(s, "(go_tag = \"misc_start\")");
  ASSERT_TRUE(a);
  // The start itself prints only the call. "ready" is not sent from within start() but from the
  // first update after it.
  EXPECT_EQ(ScriptedScene::start(a), "rsg.start()\n");
  auto* rsg = static_cast<eReadySteadyGo*>(a->findGadget(eReadySteadyGo::staticTypeInfo()));
  // go_tag replaces the tag of the last word only; the first word keeps its default tag.
  EXPECT_EQ(rsg->text(0), eWString::eWStringFromChars("[misc_ready]"));
  EXPECT_EQ(rsg->text(2), eWString::eWStringFromChars("[misc_start]"));
  EXPECT_EQ(events(s.scene.get(), rsg, 5), "1:ready\n");
  EXPECT_FLOAT_EQ(rsg->word(0).alpha, 1);  // opaque until t = 5
  EXPECT_FLOAT_EQ(rsg->word(0).scale, 1);
  events(s.scene.get(), rsg, 10);
  // Elapsed 15: the fade begins at 5 and takes 25, so alpha is 1 - (15 - 5) / 25 = 0.6.
  EXPECT_FLOAT_EQ(rsg->word(0).alpha, 0.6f);
  EXPECT_FALSE(rsg->word(1).alpha > 0.99f && rsg->word(1).scale > 0);
  EXPECT_EQ(events(s.scene.get(), rsg, 46), "46:go\n");  // elapsed 61: the last word at t = 11
  EXPECT_TRUE(rsg->isRunning());
  // The last word was at t = 11 when elapsed was 61, so it is now at t = 30, where 1 - (30 - 5) /
  // 25 gives 0. The countdown still runs on this frame and ends on the next.
  events(s.scene.get(), rsg, 19);  // elapsed 80: the last word just invisible
  EXPECT_TRUE(rsg->isRunning());
  events(s.scene.get(), rsg, 1);
  EXPECT_FALSE(rsg->isRunning());
  EXPECT_FALSE(rsg->word(2).shown);

  // The frames count from a new start, so "go" comes at 61 again. "ready" stays sent, even over a
  // restart of the actor.
  a->restart(&a->anim());
  ScriptedScene::call(a, "again");
  EXPECT_EQ(events(s.scene.get(), rsg, 100), "61:go\n");  // no second "ready"
  EXPECT_FALSE(rsg->isRunning());
}

TEST(ReadySteadyGo, ReadyOnlyModeSendsOnlyReadyAndEveryStartEnds) {
  ScriptedScene s;
  Actor* a = starter(s, "(readyOnlyMode = true)");
  ASSERT_TRUE(a);
  ScriptedScene::start(a);
  auto* rsg = static_cast<eReadySteadyGo*>(a->findGadget(eReadySteadyGo::staticTypeInfo()));
  // A hundred frames go past 61, where "go" would come, and past the end at 81.
  EXPECT_EQ(events(s.scene.get(), rsg, 100), "1:ready\n");
  EXPECT_FALSE(rsg->isRunning());
  for (int k = 0; k < eReadySteadyGo::STAGE_COUNT; ++k) EXPECT_FALSE(rsg->word(k).shown);
  ScriptedScene::call(a, "again");
  // With "ready" already sent and "go" left out by the mode, a repeated start sends nothing, yet
  // it must still run to its end.
  EXPECT_EQ(events(s.scene.get(), rsg, 100), "");
  EXPECT_FALSE(rsg->isRunning());
}

TEST(ReadySteadyGo, WordsGrowCentredOnTheOverlayWithTheirSounds) {
  LanguageHost host;
  ScriptedScene s;
  // 2205 samples at 22050 per second make a sound of a tenth of a second.
  const std::vector<uint8_t> wave = makeWave(std::vector<int16_t>(2205, 500), 1, 22050);
  for (const char* name : {"ready", "steady", "go"})
    s.files.write(std::string("sound/readySteadyGo/") + name + ".wav", std::string(wave.begin(), wave.end()));
  useOfflineSoundDevice();
  loadBuiltInFonts(false);
  levelLoading = true;
  auto* overlay = new eOrtho2D;
  // The overlay must be in the scene before the script starts, because the gadget's fields are
  // expected on it right after the start, one for each stage.
  s.scene->attachChild(overlay);
  Actor* a = starter(s, "");
  ASSERT_TRUE(a);
  ScriptedScene::start(a);
  levelLoading = false;
  auto* rsg = static_cast<eReadySteadyGo*>(a->findGadget(eReadySteadyGo::staticTypeInfo()));
  ASSERT_EQ(overlay->childCount(), eReadySteadyGo::STAGE_COUNT);
  auto* emitter = static_cast<eSndEmiter*>(getSceneAmbientSoundEmitter(s.scene.get()));
  ASSERT_TRUE(emitter);

  events(s.scene.get(), rsg, 10);  // elapsed 10: the first word at scale 2
  eTextField* first = rsg->field(0);
  EXPECT_EQ(first->parent(), overlay);
  EXPECT_TRUE(first->hasFlags(eNode::ENABLED));
  EXPECT_FLOAT_EQ(first->scale, 2);
  // The width is measured at the grown scale of 2. A width taken at scale 1 would leave the word
  // off centre as it grows.
  const float width = first->getFont()->getTextWidth(rsg->text(0).c_str(), 2);
  EXPECT_FLOAT_EQ(first->x, (virtualScreenWidthUnits - width) / 2);
  // The offset grows with the scale too: half the height less 0.1 * 2 of it puts y at 0.3 of the
  // height.
  EXPECT_FLOAT_EQ(first->y, virtualScreenHeightUnits / 2 - virtualScreenHeightUnits * 0.1f * 2);
  // Alpha is the fourth colour component: 1 - (10 - 5) / 25 = 0.8.
  EXPECT_FLOAT_EQ(first->colors(first->bufferIndex())[3], 0.8f);
  EXPECT_EQ(emitter->soundCount(), 1) << "only the first word has sounded";
  // At elapsed 55 the last word is at t = 5, so all three sounds have been started.
  events(s.scene.get(), rsg, 45);
  EXPECT_EQ(emitter->soundCount(), 3);

  // Elapsed 85 is past the end. The fields stay on the overlay but are disabled, ready for another
  // start; only the actor's end removes them.
  events(s.scene.get(), rsg, 30);
  EXPECT_FALSE(rsg->isRunning());
  for (int k = 0; k < eReadySteadyGo::STAGE_COUNT; ++k) EXPECT_FALSE(rsg->field(k)->hasFlags(eNode::ENABLED)) << k;
  a->end();
  EXPECT_EQ(overlay->childCount(), 0) << "the fields leave the overlay with the gadget";
}

TEST(ReadySteadyGo, ReplayedStepsOfAReplicatedStateDoNotAdvanceTheCountdown) {
  ScriptedScene s;
  Actor* a = starter(s, "");
  ASSERT_TRUE(a);
  ScriptedScene::start(a);
  auto* rsg = static_cast<eReadySteadyGo*>(a->findGadget(eReadySteadyGo::staticTypeInfo()));
  // The flag is global, so it is cleared before the checks and the later frames.
  isReplayingInput = true;
  const std::string replayed = events(s.scene.get(), rsg, 100);
  isReplayingInput = false;
  EXPECT_EQ(replayed, "");
  EXPECT_TRUE(rsg->isRunning());
  // Frame 1 still brings "ready" and frame 61 "go", so none of the hundred replayed steps was
  // counted.
  EXPECT_EQ(events(s.scene.get(), rsg, 61), "1:ready\n61:go\n");
}
