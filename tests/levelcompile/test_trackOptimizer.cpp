// The track optimizer over actors of one mesh, the offline compile driver with its history and the level
// name it accepts, and the small passes of the level pipeline.
#include <gtest/gtest.h>

#include <string>

#include "core/FatalMessage.h"
#include "core/platform/Log.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/anim/Track.h"
#include "engine/geometry/TriMesh.h"
#include "engine/levelcompile/arCompileScene.h"
#include "engine/gadgets/DebugGadgets.h"
#include "engine/levelcompile/levelPasses.h"
#include "engine/levelcompile/trackOptimizer.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

namespace {
// A controller without keys has the same value at all times, which lets the optimizer replace it
// with a plain number.
eRefPtr<eFloatLeafCtrl> constantFloat(float v) { return eRefPtr<eFloatLeafCtrl>(new eFloatLeafCtrl(v)); }

// Two keys, at times 0 and 10, make the value change, so this controller cannot be reduced to one
// alpha.
eRefPtr<eFloatLeafCtrl> animatedFloat() {
  eRefPtr<eFloatLeafCtrl> c(new eFloatLeafCtrl(0));
  eFloatKey a, b;
  a.time = 0, b.time = 10, b.value = 1;
  c->addKey(a);
  c->addKey(b);
  return c;
}

// An actor with three tracks and a mesh whose visibility follows them.
Actor* walker(eGroup* parent, const char* name, eTriMesh** mesh, const eRefPtr<eFloatLeafCtrl> entries[3]) {
  // The tracks run from 0 to 10 with loop type 1. Entry i of the visibility controller belongs to
  // track i, so the tracks and the entries must stay equal in number and order.
  auto* actor = new Actor(name, parent);
  for (const char* track : {"idle", "walk", "run"})
    actor->anim().tracks().append(eRefPtr<eTrack>(new eTrack(track, 0, 10, 1)));
  *mesh = new eTriMesh;
  (*mesh)->setName("com_body");
  actor->attachChild(*mesh);
  eRefPtr<eMultiFloatCtrl> vis(new eMultiFloatCtrl);
  for (int i = 0; i < 3; ++i) vis->subCtrls.append(entries[i]);
  (*mesh)->setVisibilityCtrl(vis.get());
  return actor;
}

TEST(TrackOptimizer, UnusedTracksGoAndConstantVisibilityBecomesAnAlpha) {
  eRefPtr<eScene> scene(new eScene);
  eTriMesh* mesh = nullptr;
  const eRefPtr<eFloatLeafCtrl> entries[3] = {constantFloat(0.3f), constantFloat(1), animatedFloat()};
  Actor* actor = walker(scene.get(), "w1", &mesh, entries);
  auto* stray = new eTriMesh;
  stray->setName("helmet");
  actor->attachChild(stray);
  trackOptimizer::Entry entry("walker");
  entry.actors.append(eRefPtr<eNode>(actor));
  trackOptimizer::processEntry(entry);
  // A removed track keeps its slot and only its name changes, so the indices of the other tracks
  // remain valid.
  EXPECT_STREQ(actor->anim().tracks()[1]->name.c_str(), "<removed>") << "a script that names no animation uses track 0";
  EXPECT_STREQ(actor->anim().tracks()[2]->name.c_str(), "<removed>");
  EXPECT_STREQ(actor->anim().tracks()[0]->name.c_str(), "idle");
  EXPECT_EQ(entry.tracksRemoved, 2);
  EXPECT_EQ(entry.ctrlsKilled, 2);
  EXPECT_EQ(entry.nodesKilled, 0) << "without an Anim's prefix every mesh may show";
  EXPECT_EQ(stray->parent(), actor);
  EXPECT_EQ(entry.ctrlsUnplugged, 1);
  EXPECT_EQ(mesh->visibilityCtrl(), nullptr);
  EXPECT_FLOAT_EQ(mesh->alpha(), 0.3f);
  EXPECT_FALSE(mesh->hasFlags(eNode::SHOWN)) << "an alpha of 0.3 hides the node";
}

// Actor a is the model that b is compared with. Each case breaks one property, the count, a name,
// an interval or a loop type, and expects the fatal text that names both sides.
TEST(TrackOptimizer, ActorsOfOneMeshMustShareTheirTracks) {
  eRefPtr<eScene> scene(new eScene);
  scene->setName("$");
  eTriMesh* mesh = nullptr;
  const eRefPtr<eFloatLeafCtrl> entries[3] = {constantFloat(1), constantFloat(1), constantFloat(1)};
  Actor* a = walker(scene.get(), "a", &mesh, entries);
  Actor* b = walker(scene.get(), "b", &mesh, entries);
  const struct {
    const char* what;
    void (*change)(Actor* b);
    const char* fatal;
  } cases[] = {
      {"count", [](Actor* b) { b->anim().tracks().append(eRefPtr<eTrack>(new eTrack("jump", 0, 1, 0))); },
       "walker: [$/a [] (3) vs $/b [] (4)] numTracks does not match."},
      {"name", [](Actor* b) { b->anim().tracks()[1] = eRefPtr<eTrack>(new eTrack("trot", 0, 10, 1)); },
       "walker: [$/a/walk vs $/b/trot] track 1 name does match."},
      {"interval", [](Actor* b) { b->anim().tracks()[2] = eRefPtr<eTrack>(new eTrack("run", 0, 11, 1)); },
       "walker: [$/a/run vs $/b/run] track 2 inverval does match."},
      {"loop", [](Actor* b) { b->anim().tracks()[0] = eRefPtr<eTrack>(new eTrack("idle", 0, 10, 2)); },
       "walker: [$/a/idle/1 vs $/b/idle/2] track 0 looptype does match."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // b gets new copies of a's tracks before each case, which undoes the previous change. The
    // later cases still find a's tracks under their own names, so the comparison has to come
    // before any track is removed.
    eTrackPtrArray copy;
    for (int i = 0; i < 3; ++i) copy.append(eRefPtr<eTrack>(new eTrack(*a->anim().tracks()[i])));
    b->anim().tracks() = copy;
    c.change(b);
    trackOptimizer::Entry entry("walker");
    entry.actors.append(eRefPtr<eNode>(a));
    entry.actors.append(eRefPtr<eNode>(b));
    EXPECT_EQ(fatalMessageOf([&] { trackOptimizer::processEntry(entry); }), c.fatal);
  }
}

// With nothing registered the pass still prints its line of totals, all zero, and does not fail.
TEST(TrackOptimizer, AnEmptyRegistryPrintsItsTotals) {
  testing::internal::CaptureStdout();
  runTrackOptimizer();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "trackOptimizer: 0 tracks, 0 ctrls, 0 nodes, 0 ctrls unplugged.\n");
}

// The driver accepts only the current scene as its root, so the fixture installs a new one for
// each test and afterwards restores the one before.
class CompileDriver : public testing::Test {
 protected:
  void SetUp() override {
    m_previous = eScene::current();
    scene = new eScene;
    eScene::setCurrent(scene.get());
  }
  void TearDown() override { eScene::setCurrent(m_previous); }
  eRefPtr<eScene> scene;

 private:
  eScene* m_previous = nullptr;
};

// A line is a dot, the given text, the fixed list of passes and a carriage return with line feed.
// The lines add up and do not replace each other, and an empty text leaves the two dots at the
// start of the third.
TEST_F(CompileDriver, EachCompileAppendsOneHistoryLine) {
  testing::internal::CaptureStdout();
  arCompileScene(scene.get(), "[quib]");
  arCompileScene(scene.get(), "[quib]");
  arCompileScene(scene.get(), "");
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(scene->getBuildHistory().c_str(),
               ".[quib].psp.vis3.wsg\r\n.[quib].psp.vis3.wsg\r\n..psp.vis3.wsg\r\n");
}

// The history of the refused scene is still empty, so the check has to run before the line is
// appended.
TEST_F(CompileDriver, TheRootMustBeTheCurrentScene) {
  eRefPtr<eScene> other(new eScene);
  eScene::setCurrent(scene.get());
  EXPECT_EQ(fatalMessageOf([&] { arCompileScene(other.get(), "[quib]"); }),
            "arCompileScene: the root is not the current scene.");
  EXPECT_STREQ(other->getBuildHistory().c_str(), "");
}

// Refused are the empty name, a name with two dots in a row even in its middle, and a name with a
// slash, backslash or colon, all of which have a meaning in paths.
TEST(LevelName, OnlyPlainNamesAreCompiled) {
  const struct {
    const char* name;
    bool plain;
  } cases[] = {{"demo_garden", true}, {"", false},         {"..", false},        {"a..b", false},
               {"/etc/passwd", false}, {"levels/x", false}, {"..\\x", false},     {"c:x", false}};
  for (const auto& c : cases) EXPECT_EQ(isPlainLevelName(c.name), c.plain) << c.name;
}

// The label is set flush right in 30 columns: "abc" takes 3 and leaves the 27 blanks expected
// here.
TEST(LevelPasses, TimeInfoLine) {
  testing::internal::CaptureStdout();
  printTimeInfo("abc", 7);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "TIMEINFO: " + std::string(27, ' ') + "abc:    7 s\n");
}

// No drawn mesh uses the wall's material, so its layers are removed in place, without a copy. The
// floor is drawn and keeps its one layer.
TEST(LevelPasses, CollisionOnlyMeshesLoseTheirTextures) {
  eRefPtr<eGroup> root(new eGroup("root", nullptr));
  eRefPtr<eMaterial> shared(new eMaterial(new eTexture));
  eRefPtr<eMaterial> own(new eMaterial(new eTexture));
  auto* wall = new eTriMesh;
  wall->setMaterial(shared.get());
  wall->setFlags(eTriMesh::INVISIBLE);
  root->attachChild(wall);
  auto* floor = new eTriMesh;
  floor->setMaterial(own.get());
  root->attachChild(floor);
  applyGrayMaterialToCollisionOnlyMeshes(root.get());
  EXPECT_EQ(shared->layerCount(), 0);
  EXPECT_EQ(own->layerCount(), 1);
}

// Here the layers cannot be removed in place, since the drawn mesh would lose them too. The
// collision meshes get a copy without layers instead, and the two floors check that the copy is
// made once and then used again.
TEST(LevelPasses, AMaterialThatDrawnMeshesShareKeepsItsTexturesForThem) {
  eRefPtr<eGroup> root(new eGroup("root", nullptr));
  eRefPtr<eMaterial> lawn(new eMaterial(new eTexture));
  auto* drawn = new eTriMesh;
  drawn->setMaterial(lawn.get());
  root->attachChild(drawn);
  eTriMesh* floors[2];
  for (eTriMesh*& floor : floors) {
    floor = new eTriMesh;
    floor->setMaterial(lawn.get());
    floor->setFlags(eTriMesh::INVISIBLE);
    root->attachChild(floor);
  }
  applyGrayMaterialToCollisionOnlyMeshes(root.get());
  EXPECT_EQ(drawn->material(), lawn.get());
  EXPECT_EQ(lawn->layerCount(), 1);
  // An assertion that ends the test, because without a replaced material the checks below would
  // only look at the lawn again.
  ASSERT_NE(floors[0]->material(), lawn.get());
  EXPECT_EQ(floors[0]->material()->layerCount(), 0);
  EXPECT_EQ(floors[1]->material(), floors[0]->material()) << "one plain copy per shared material";
}

// The count of warnings belongs to the whole program, and earlier tests may have raised some. The
// flush without an error can therefore be checked only while the count is still 0.
TEST(LevelPasses, TheFlushMakesReportedWarningsFatal) {
  const int before = eLogf_WarningCount();
  notifyWarningReset(nullptr);
  if (before == 0) {
    EXPECT_EQ(fatalMessageOf(notifyWarningFlush), "<no error>");
  }
  eLogf_SetNoMessageBox();
  testing::internal::CaptureStderr();
  eWarning("a warning");
  testing::internal::GetCapturedStderr();
  // The total includes the warnings from before the reset, so the reset does not set the count to
  // zero: with 2 earlier warnings the text would say 3.
  EXPECT_EQ(fatalMessageOf(notifyWarningFlush), "Too many warnings, " + std::to_string(before + 1) + ".");
}
}  // namespace
