/*
 * Runs a script that sorts an actor's children by name prefix into containers and asks the
 * installer to split them over the two views of a static switch. Two calls with an empty side come
 * first and must leave the actor alone; the third does the work. The test then walks the resulting
 * tree by child index.
 */
#include <gtest/gtest.h>

#include "gadgets/ScriptedGadgets.h"
#include "ui/StaticSwitch.h"

namespace {
// The prefix X_ matches none of the children the test attaches, so that container stays empty. The
// child count is printed between the calls because the final tree could not show it.
constexpr const char* SPLITTER = R"(?actor Splitter {
  gadget eNodeContainer left(prefix = "L_")
  gadget eNodeContainer right(prefix = "R_")
  gadget eNodeContainer none(prefix = "X_")
  gadget eInstallStaticSwitch2 installer
  enter {
    installer.process(left, none)
    installer.process(none, right)
    println("children ", me.numChildren())
    installer.process(left, right)
  }
})";

// A switch is ruled out explicitly so that an empty one cannot pass for a placeholder.
bool isPlaceholder(eNode* n) { return n->isKindOf<eGroup>() && !n->isKindOf<eStaticSwitch>() && static_cast<eGroup*>(n)->childCount() == 0; }
}  // namespace

// Each container's nodes move into the switch's child of its view, each leaving an empty group in its place.
TEST(InstallStaticSwitch, SplitsTheNodesBetweenTwoViews) {
  ScriptedScene scene;
  Actor* splitter = scene.add(SPLITTER);
  for (const char* name : {"L_a", "L_b", "R_a"}) splitter->attachChild(new eGroup(eString(name), nullptr), -1);
  const std::string said = ScriptedScene::start(splitter);
  EXPECT_NE(said.find("children 3"), std::string::npos) << said;  // an empty container changes nothing
  // Three placeholders plus the one switch: L_a's place, the switch, L_b's place, R_a's place.
  ASSERT_EQ(splitter->childCount(), 4);
  EXPECT_TRUE(isPlaceholder(splitter->child(0)));
  ASSERT_TRUE(splitter->child(1)->isKindOf<eStaticSwitch>());  // right after the first node's place
  EXPECT_TRUE(isPlaceholder(splitter->child(2)));
  EXPECT_TRUE(isPlaceholder(splitter->child(3)));
  auto* holder = static_cast<eStaticSwitch*>(splitter->child(1));
  ASSERT_EQ(holder->childCount(), 2);
  auto* a = static_cast<eGroup*>(holder->child(0));
  auto* b = static_cast<eGroup*>(holder->child(1));
  ASSERT_EQ(a->childCount(), 2);
  EXPECT_STREQ(a->child(0)->name().c_str(), "L_a");
  EXPECT_STREQ(a->child(1)->name().c_str(), "L_b");
  ASSERT_EQ(b->childCount(), 1);
  EXPECT_STREQ(b->child(0)->name().c_str(), "R_a");
}
