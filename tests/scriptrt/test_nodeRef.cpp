/*
 * Resolves node paths written in scripts against a small scene tree and checks what happens when
 * they fail. find() asks the linker directly, while link() goes through findActorOfClass, which
 * also reports a node that is not there. The static fail mode decides whether such a report is
 * fatal, a printed warning or silent.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestUtil.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/NodeDesc.h"

namespace {
// scene: room { door, shelf { lamp2 }, #props { lamp1 }, actor { enemy1, enemy2, x } }
struct NodeRefs : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  eGroup* room = new eGroup("room", scene.get());
  eNode* door = new eNode("door", room);
  eGroup* shelf = new eGroup("shelf", room);
  eNode* lamp2 = new eNode("lamp2", shelf);
  eGroup* props = new eGroup("#props", room);
  eNode* lamp1 = new eNode("lamp1", props);
  Actor* actor = new Actor("actor", room);
  eNode* enemy1 = new eNode("enemy1", actor);
  eNode* enemy2 = new eNode("enemy2", actor);
  eNode* x = new eNode("x", actor);

  eNode* find(const char* path, const eTypeInfo* type = eNode::staticTypeInfo()) {
    NodeRefLinker linker;
    return linker.resolve(scene.get(), actor, "ref", path, type);
  }
  // As a node declaration resolves: a missing node is reported.
  eNode* link(const char* path) { return findActorOfClass(scene.get(), actor, "ref", path, eNode::staticTypeInfo(), nullptr); }
  // The fail mode is static and some tests change it, so it goes back to fatal.
  void TearDown() override { NodeRefLinker::failMode = NodeRefLinker::FAIL_FATAL; }
};
}  // namespace

TEST_F(NodeRefs, PathsResolveFromTheActorOrTheRoot) {
  // A path starts at the actor unless it begins with "/", which starts at the scene. "../lamp1"
  // goes up to room and finds lamp1 inside "#props" without naming that group, whereas lamp2 is
  // reached through "shelf". "enemy?" fits two nodes and gives the first.
  struct Case {
    const char* path;
    eNode* expected;
  } cases[] = {
      {".", actor},         {"x", x},           {"../door", door},   {"../shelf/lamp2", lamp2},
      {"../lamp1", lamp1},  {"/*/lamp*", lamp1}, {"/", nullptr},      {"/room/door", door},
      {"../../room", room}, {"enemy?", enemy1},
  };
  // Index 6 is the "/" row, which stands for the scene itself; keep the index in step with the
  // table.
  cases[6].expected = scene.get();
  for (const Case& c : cases) EXPECT_EQ(find(c.path), c.expected) << c.path;
  EXPECT_EQ(find("..", eGroup::staticTypeInfo()), room);
  // ".." is the direct parent, while "..*" climbs on, here past room, to an ancestor of the wanted
  // type.
  EXPECT_EQ(find("..*", eScene::staticTypeInfo()), scene.get());
}

TEST_F(NodeRefs, CollectModeGathersEveryMatch) {
  eArray<eNode*> found;
  NodeRefLinker linker;
  // Matches are appended in child order, where resolve() would stop at enemy1.
  linker.findAll(&found, scene.get(), actor, "ref", "enemy*", eNode::staticTypeInfo());
  ASSERT_EQ(found.count(), 2);
  EXPECT_EQ(found[0], enemy1);
  EXPECT_EQ(found[1], enemy2);
}

TEST_F(NodeRefs, FailuresFollowTheFailMode) {
  EXPECT_EQ(fatalMessageOf([&] { link("ghost"); }),
            "Failed to link: eNode ref(\"ghost\").\n\nreason: Node not found.\n\nactor:  $/room/actor\nscript: ");
  // A node of the wrong type is fatal too, and the linker adds its context line here.
  EXPECT_EQ(fatalMessageOf([&] { find("..", Actor::staticTypeInfo()); }),
            "Failed to link: Actor ref(\"..\").\n\nreason: node is not a Actor, found eGroup\n\nactor:  "
            "$/room/actor\nscript: \nlinker context: <..>.");
  // Switches to warnings: the same text is printed and the result is null. "-snrl" below keeps the
  // null but prints nothing.
  EXPECT_EQ(offerOption(NodeRefLinker::staticTypeInfo(), "-lnrl"), 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(link("ghost"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " ------------------------------------------------\nWARNING: Failed to link: eNode ref(\"ghost\").\n\n"
            "reason: Node not found.\n\nactor:  $/room/actor\nscript: \n"
            " ------------------------------------------------\n");
  EXPECT_EQ(offerOption(NodeRefLinker::staticTypeInfo(), "-snrl"), 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(link("ghost"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  for (const char* path : {"*/*/x", "../shelf//lamp2"})  // syntax failures are fatal in every mode
    EXPECT_NE(fatalMessageOf([&] { find(path); }).find("noderef syntax error"), std::string::npos) << path;
}

TEST_F(NodeRefs, ActorReferencesCheckTheClass) {
  eRefPtr<Script> expected(newClass("Enemy"));
  eRefPtr<Script> other(newClass("Friend"));
  Actor* a = new Actor("a", room);
  a->setScript(other.get());
  // An empty path means no reference: it gives null without a report, even in fatal mode.
  EXPECT_EQ(findActorOfClass(scene.get(), actor, "ref", "", Actor::staticTypeInfo(), expected.get()), nullptr);
  EXPECT_EQ(fatalMessageOf([&] {
              findActorOfClass(scene.get(), actor, "ref", "../a", Actor::staticTypeInfo(), expected.get());
            }),
            "Failed to link: Actor ref(\"../a\").\n\nreason: Bad actor script:\n - expected: \"Enemy\"\n - found: "
            "\"Friend\"\n\n\nactor:  $/room/actor\nscript: ");
  NodeRefLinker::failMode = NodeRefLinker::FAIL_SILENT;
  // In silent mode the class mismatch is passed over and the actor is still returned, so a caller
  // may get a "Friend" where it declared an "Enemy".
  EXPECT_EQ(findActorOfClass(scene.get(), actor, "ref", "../a", Actor::staticTypeInfo(), expected.get()), a);
}
