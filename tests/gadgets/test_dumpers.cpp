// The animation dumper as the dump manager's animation filter creates it, and the animation notifier.
#include "ScriptedGadgets.h"
#include "engine/anim/Track.h"
#include "engine/gadgets/AnimDumper.h"
#include "engine/gadgets/AnimNotyfier.h"
#include "engine/script/vm/DumpMgr.h"

namespace {
// A class without a mesh has its endless "default" track 0; walk and jump follow.
void addTracks(Actor* a) {
  // The order of adding fixes the indices that the tests give to playTrack: 1 for walk and 2 for
  // jump.
  ASSERT_EQ(a->anim().addTrack(new eTrack("walk", 0, 30, LOOP_REPEAT)), 1);
  ASSERT_EQ(a->anim().addTrack(new eTrack("jump", 0, 20, LOOP_SINGLE)), 2);
}

// Catches what a single scene update prints, so each expectation below covers exactly one update.
std::string updated(eScene* scene) {
  StdoutCapture out;
  scene->update(0, 0);
  return out.take();
}
}  // namespace

TEST(AnimDumper, TheAnimationFilterMakesOneThatPrintsEachTrackChange) {
  ScriptedScene s;
  Actor* walker = s.add("?actor Walker {\n}\n");
  Actor* other = s.add("?actor Other {\n}\n");
  ASSERT_TRUE(walker && other);
  addTracks(walker);
  addTracks(other);
  walker->begin();
  other->begin();
  {
    // The inner block ends this capture before the helper opens one of its own.
    StdoutCapture out;
    // Setting the filter is followed by a dump pass, and it is in the output of that pass that the
    // registration shows up.
    theDumpMgr.setAnimDumperFilter("\"Walker\"");
    dumpSceneScripts();
    const std::string text = out.take();
    EXPECT_NE(text.find("   registering AnimDumper/PostUpdateCallback for actor Walker\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("actor Other"), std::string::npos);
  }
  ASSERT_EQ(theDumpMgr.dumperCount(), 1);
  EXPECT_EQ(updated(s.scene.get()), "[AD]: Walker              |   0f|  0:           <qurtz> \n");
  walker->anim().playTrack(1, 0, 0, 0);
  // The 30f is the length of the walk track, from 0 to 30. The star appears for walk, which
  // repeats, and not for jump, which plays once.
  EXPECT_EQ(updated(s.scene.get()), "[AD]: Walker              |  30f|  1:              walk*\n");
  EXPECT_EQ(updated(s.scene.get()), "");  // the same track prints once
  walker->anim().playTrack(2, 10, 0, 0);
  eBlendSlot& slot = walker->anim().newestSlot();
  // With both ease values at 0.5 the bracket holds only the blend length of 10.
  slot.blendEaseFrom = slot.blendEaseTo = 0.5f;
  EXPECT_EQ(updated(s.scene.get()), "[AD]: Walker              |  20f|  2:              jump  [10]\n");
  walker->anim().playTrack(1, 10, 0, 0);
  // Uneven ease values are printed after the length as half percentages: 0.5 gives 25 and 1.0
  // gives 50, hence [10,25,50].
  walker->anim().newestSlot().blendEaseFrom = 0.5f;
  walker->anim().newestSlot().blendEaseTo = 1.0f;
  EXPECT_EQ(updated(s.scene.get()), "[AD]: Walker              |  30f|  1:              walk* [10,25,50]\n");

  StdoutCapture out;
  // The dump manager is global, so the test ends by having its dumper unregistered. As with the
  // registration, this takes another dump pass.
  theDumpMgr.setAnimDumperFilter("");
  dumpSceneScripts();
  EXPECT_NE(out.take().find(" unregistering AnimDumper/PostUpdateCallback for actor Walker\n"), std::string::npos);
  EXPECT_EQ(theDumpMgr.dumperCount(), 0);
}

TEST(AnimDumper, ANameOfAnotherActorSilencesIt) {
  ScriptedScene s;
  // The dumper is a gadget of the actor Named but is told to watch Else, so the track change made
  // below prints nothing.
  Actor* a = s.add("?actor Named {\n  gadget AnimDumper dump(name = \"Else\")\n}\n");
  ASSERT_TRUE(a);
  addTracks(a);
  ScriptedScene::start(a);
  a->anim().playTrack(1, 0, 0, 0);
  EXPECT_EQ(updated(s.scene.get()), "");
}

TEST(AnimNotyfier, ReportsEachFrameItCrossesInOrder) {
  ScriptedScene s;
  Actor* a = s.add(R"(?actor Noted {
  gadget eAnimNotyfier notes(frameA = 0 frameB = 2)
  when notes.notifyFrameA() {
    println("A")
  }
  when notes.notifyFrameB() {
    println("B")
  }
}
)");
  ASSERT_TRUE(a);
  a->anim().playTrack(a->anim().addTrack(new eTrack("walk", 0, 4, LOOP_REPEAT)), 0, 0, 0);
  ScriptedScene::start(a);
  auto* notes = static_cast<eAnimNotyfier*>(a->findGadget(eAnimNotyfier::staticTypeInfo()));
  notes->enterState(nullptr);
  std::string seen;
  // The slot time is set by hand, and the bars show which update printed what. At 0 frame A is
  // met; at 1 nothing is; at 3 frame 2 has been passed. On a track of 4 frames, 4.5 wraps to 0.5
  // and 6 to 2, which gives B a second time.
  for (float t : {0.0f, 1.0f, 3.0f, 4.5f, 6.0f}) {
    a->anim().newestSlot().time = t;
    StdoutCapture out;
    notes->update(&a->anim());
    seen += out.take() + "|";
  }
  // Frame 0 after the wrap is skipped: the previous position is the last of the former loop.
  EXPECT_EQ(seen, "A\n||B\n||B\n|");
}
