/*
 * The Anim gadget is driven by hand here: a test enters a state, sets the time of the newest
 * animation slot and calls update, so no clock is involved. The fixture builds a script with four
 * named states and an actor with three tracks, and collects the values of the "finished" messages
 * the gadget sends. The last test uses the same actor as one of three entries in the printed actor
 * list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/anim/Track.h"
#include "engine/gadgets/Anim.h"
#include "engine/gadgets/dumpActorList.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "core/lang/EnumMsg.h"
#include "engine/script/vm/Script.h"
#include "core/FatalMessage.h"

namespace {
struct AnimTest : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  eRefPtr<Script> script{new Script};
  State* walk = nullptr;
  State* run = nullptr;
  State* jump = nullptr;
  State* rest = nullptr;
  Actor* actor = nullptr;
  Anim* anim = nullptr;
  // The message handler is a static function without access to the fixture, so the values are kept
  // in a static list that SetUp empties for each test.
  static inline std::vector<float> finished;

  State* addState(const char* name, const char* animation) {
    State* s = new State(name);
    s->setAnimName(animation);
    script->addState(s);
    script->addChild(s);
    return s;
  }
  void SetUp() override {
    eScene::setCurrent(scene.get());
    finished.clear();
    script->setName("A");
    script->setAnimName("");
    // The script is itself a state and goes in before the others, with no animation of its own.
    script->addState(script.get());
    walk = addState("walk", "walk");
    run = addState("run", "run");
    jump = addState("jump", "jump");
    rest = addState("rest", "");
    // The gadget's declaration must be in place before the actor begins, since gadget 0 is then
    // taken to be the Anim.
    script->setGadgetCount(1);
    GadgetDecl decl;
    decl.name = "anim";
    decl.type = Anim::staticTypeInfo();
    script->gadgetDecls().append(decl);
    actor = new Actor("a", scene.get());
    eAnimate& a = actor->anim();
    // The order fixes the indices, walk 0, run 1 and jump 2, and the lengths are 1, 0.5 and 2. The
    // times in the tests depend on both.
    a.addTrack(new eTrack("walk", 0, 1, LOOP_REPEAT));
    a.addTrack(new eTrack("run", 0, 0.5f, LOOP_REPEAT));
    a.addTrack(new eTrack("jump", 0, 2, LOOP_SINGLE));
    actor->setScript(script.get());
    actor->begin();
    anim = static_cast<Anim*>(actor->gadgets[0].get());
    actor->registerMsgHandler(actor, &AnimTest::onFinished, "finished", nullptr);
  }
  void TearDown() override { eScene::setCurrent(nullptr); }
  static int onFinished(eObject*, eMsg* msg) {
    finished.push_back(static_cast<eFloatMsg*>(msg)->value);
    return 1;
  }
  // Starting a track can change which slot is newest, so the slot is looked up again at each use.
  eBlendSlot& slot() { return actor->anim().newestSlot(); }
  // Asks the class handler to list its properties, takes the byte offset reported for the wanted
  // name, and writes straight to that place in the gadget.
  void setProperty(const char* name, float value) {
    // The properties a state assigns are written at their places, as the class declares them.
    struct Finder : eEnumMsg {
      const char* wanted;
      int place = -1;
      void enumFloatProp(const char* n, int p, float) override {
        if (strcmp(n, wanted) == 0) place = p;
      }
      void enumBoolProp(const char* n, int p, bool) override {
        if (strcmp(n, wanted) == 0) place = p;
      }
    } finder;
    finder.wanted = name;
    // The finder lives on the stack; the extra reference keeps a ref and unref pair in the handler
    // from deleting it.
    finder.ref();
    Anim::classHandler(nullptr, &finder);
    // A name that is not listed leaves the place at -1 and stops here, before anything is written.
    ASSERT_GT(finder.place, 1) << name;
    // Offsets count from the Gadget base, so the pointer is converted to that type before the
    // offset is added.
    char* member = reinterpret_cast<char*>(static_cast<Gadget*>(anim)) + finder.place;
    // The name's prefix decides the size: "allow" and "send" properties are written as one byte,
    // others as a four-byte float. A bool with another prefix would need its own case.
    if (strncmp(name, "allow", 5) == 0 || strncmp(name, "send", 4) == 0)
      *member = value != 0;
    else
      memcpy(member, &value, 4);
  }
};
}  // namespace

TEST_F(AnimTest, StatesStartTheirTracksAndTheSameTrackIsNotRestarted) {
  EXPECT_EQ(walk->animIndex(), 0);
  EXPECT_EQ(rest->animIndex(), -1);
  anim->enterState(walk);
  EXPECT_EQ(slot().trackIndex, 0);
  // A time other than zero tells a track that plays on from one that was restarted.
  actor->anim().setSlotTime(0.3f);
  anim->enterState(walk);
  EXPECT_FLOAT_EQ(slot().time, 0.3f);
  anim->enterState(rest);  // no animation: the track plays on
  EXPECT_EQ(anim->currentTrack(), 0);
  // After this message the gadget no longer treats walk as already playing, so entering the state
  // again starts it from 0.
  scene->sendMsgByName(anim, "dirty");
  anim->enterState(walk);
  EXPECT_FLOAT_EQ(slot().time, 0);
}

TEST_F(AnimTest, ASingleTrackCarriesItsOvershootIntoTheNext) {
  setProperty("allowLatencyTrackingSingle", 1);
  anim->enterState(jump);
  // Jump ends at 2, so 2.1 overshoots by 0.1. The finished message carries that amount, and walk
  // later starts at 0.1 instead of 0.
  actor->anim().setSlotTime(2.1f);
  anim->update(&actor->anim());
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_NEAR(finished[0], 0.1f, 1e-5f);
  EXPECT_TRUE(anim->isFinished());
  anim->update(&actor->anim());
  EXPECT_EQ(finished.size(), 1u);  // sent once
  anim->enterState(walk);
  EXPECT_NEAR(slot().time, 0.1f, 1e-5f);
}

TEST_F(AnimTest, ARepeatingTrackCountsItsLoops) {
  setProperty("sendFinishedInLooping", 1);
  anim->enterState(walk);
  eRefPtr<eFloat> two(new eFloat(2));
  // Walk has length 1, so of these three times only the step to 1.0 completes a loop; the second
  // loop completes at 2.
  for (float t : {0.5f, 1.0f, 1.5f}) {
    actor->anim().setSlotTime(t);
    anim->update(&actor->anim());
  }
  EXPECT_EQ(finished.size(), 1u);
  EXPECT_FALSE(anim->status("isFinishedN", two.get()));
  actor->anim().setSlotTime(2);
  anim->update(&actor->anim());
  EXPECT_EQ(finished.size(), 2u);
  EXPECT_TRUE(anim->status("isFinishedN", two.get()));
  EXPECT_EQ(fatalMessageOf([&] { anim->status("isRunning", nullptr); }), "Undefined status isRunning");
}

TEST_F(AnimTest, BlendsKeepThePhaseAndTakeTheirEases) {
  anim->enterState(walk);
  actor->anim().setSlotTime(2.25f);
  // The phase is kept, not the time: 2.25 in walk is a quarter into its third loop, and a quarter
  // of run's 0.5 is 0.125.
  anim->startTrack(1, -1.5f, 0, 0, 0);
  EXPECT_NEAR(slot().time, 0.125f, 1e-5f);
  EXPECT_NEAR(slot().blendTime, 0.5f, 1e-5f);

  ShiftRequest request;
  request.blend = 1;
  request.easeFrom = 25;
  request.easeTo = 80;
  request.blendArgs = 3;
  // The request is handed over first and takes effect when the next state is entered. Eases of 25
  // and 80 arrive in the slot as 0.5 and 1.0.
  anim->transition(walk, request);
  anim->enterState(jump);
  EXPECT_FLOAT_EQ(slot().blendEaseFrom, 0.5f);
  EXPECT_FLOAT_EQ(slot().blendEaseTo, 1.0f);
  EXPECT_FLOAT_EQ(slot().blendTime, 1);
}

TEST_F(AnimTest, PlayingBackwardsFinishesBelowZero) {
  anim->enterState(jump);
  // With a negative rate the track ends at its start: 0.5 is still inside it, and -0.01 is past
  // the end.
  actor->anim().setRate(-1, 0);
  actor->anim().setSlotTime(0.5f);
  anim->update(&actor->anim());
  EXPECT_TRUE(finished.empty());
  actor->anim().setSlotTime(-0.01f);
  anim->update(&actor->anim());
  EXPECT_EQ(finished.size(), 1u);
}

TEST_F(AnimTest, AMissingAnimationIsFatalUnlessLenient) {
  State* lost = addState("lost", "nope");
  EXPECT_EQ(fatalMessageOf([&] { anim->trackOfState(lost); }),
            "Animation \"nope\" not found.\n\nstate: \"A::lost\".\n\nactor:  $/a\nscript: \ngadget: Anim anim");
  // The flag is static and would carry over to other tests, so it is cleared at the end. While it
  // is set, a missing animation falls back to track 0.
  Anim::lenientAnimations = true;
  testing::internal::CaptureStdout();
  EXPECT_EQ(anim->trackOfState(lost), 0);
  EXPECT_EQ(anim->trackOfState(lost), 0);
  std::string out = testing::internal::GetCapturedStdout();
  // The first and last match coincide, so two lookups warned no more than once. The next check is
  // needed because both searches also agree when nothing is found.
  EXPECT_EQ(out.find("WARNING: Animation \"nope\" not found."), out.rfind("WARNING: Animation \"nope\" not found."));
  EXPECT_NE(out.find("WARNING: Animation \"nope\" not found."), std::string::npos);
  Anim::lenientAnimations = false;
}

TEST_F(AnimTest, TheActorListCountsEqualLines) {
  eRefPtr<Script> twin(new Script);
  twin->addState(twin.get());
  testing::internal::CaptureStdout();
  for (int i = 0; i < 2; ++i) {
    Actor* a = new Actor("twin", scene.get());
    a->setScript(twin.get());
    a->className = "Scripts/Twin.def?speed=1";
    a->begin();
  }
  // The list drops everything from the question mark and shows backslashes but keeps the case, so
  // this name gets a line of its own beside the two equal ones.
  actor->className = "scripts\\twin.def";
  testing::internal::GetCapturedStdout();
  std::ostringstream log;
  std::streambuf* const saved = std::clog.rdbuf(log.rdbuf());
  testing::internal::CaptureStdout();
  dumpActorList();
  std::string out = testing::internal::GetCapturedStdout();
  // The stream gets its own buffer back before the local log is destroyed, since std::clog
  // outlives this test.
  std::clog.rdbuf(saved);
  EXPECT_EQ(log.str(), out) << "the log stream gets the same lines";
  EXPECT_NE(out.find("theActors.length() = 3\n"), std::string::npos);
  EXPECT_NE(out.find("  2 x                |     - Scripts\\Twin.def\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  1 x                |     - scripts\\twin.def\n"), std::string::npos) << out;
}
