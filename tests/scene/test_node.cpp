/*
 * Checks the state a single node carries and how it passes changes upwards: flags, bounds,
 * messages, paths, alpha and the archive record. Draw-pass and bound changes climb to the parent,
 * contact messages are answered by it, and restart returns a node to the state last committed. The
 * archive tests write and read the same node at several versions to pin down the rules for older
 * records. The last test covers the block allocator and is built only without E_NODES_FROM_HEAP.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "SceneTestUtil.h"
#include "core/lang/Cloner.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"

namespace {
// A group that counts how often a child tells it that the draw-pass bits changed.
class CountingGroup : public eGroup {
 public:
  using eGroup::eGroup;
  void updateDrawPassFlags() override {
    ++drawPassUpdates;
    // Passes the call on, so the group still takes over its children's bits, which the draw-pass
    // test checks at its end.
    eGroup::updateDrawPassFlags();
  }
  int drawPassUpdates = 0;
};

int sendNamed(eNode* node, const char* name) {
  eMsg msg(name);
  msg.ref();
  return node->receiveMsg(&msg);
}
}  // namespace

TEST(Node, NewNodeDefaultsAndDebugLine) {
  eRefPtr<eNode> n(new eNode("lamp", nullptr));
  EXPECT_EQ(n->flags(), 0x249Du);
  EXPECT_EQ(n->collisionMask(), 0x00FF);
  EXPECT_EQ(n->visMask(), 0xFFFFFFFFu);
  EXPECT_LT(n->boundAsIs().radius, 0);
  EXPECT_EQ(n->tag(), eRefCounter::NO_TAG);
  EXPECT_STREQ(n->toString().c_str(),
               "[eNode]: \"lamp\"[-/V/_{[0x00FF]_____}/E/WSD/SD/__/_/_/_/_/_/U/_] / rc=1");

  // Collision bits work inverted: a cleared bit collides. 0xFF less 0x20 and 0x08 is 0xD7, and the
  // line changes from "_" to "C" with the letters H and C.
  n->setCollisionMask(0x00D7);  // H (0x20) and C (0x08) collide
  // The alpha is printed only now; the line for the untouched node has no such part.
  n->setAlpha(0.5f);
  n->setDrawPassFlags(eNode::DRAW_PASS_D1);
  EXPECT_STREQ(n->toString().c_str(),
               "[eNode]: \"lamp\"[-/V/C{[0x00D7]H_C__}/E/WSD/SD/__/_/D1/_/_/DA/U/_] / rc=1 / alpha=0.50");
}

TEST(Node, DrawPassFlagsAddDaForD1AndD2AndTellTheParentOnlyOnChange) {
  eRefPtr<CountingGroup> g(new CountingGroup);
  eNode* n = new eNode("n", g.get());
  // Calls made while the child was attached are left out by counting from here.
  int before = g->drawPassUpdates;
  n->setDrawPassFlags(eNode::DRAW_PASS_D3);
  EXPECT_FALSE(n->hasFlags(eNode::DRAW_PASS_DA));
  n->setDrawPassFlags(eNode::DRAW_PASS_D1);
  EXPECT_TRUE(n->hasFlags(eNode::DRAW_PASS_D1 | eNode::DRAW_PASS_DA));
  EXPECT_FALSE(n->hasFlags(eNode::DRAW_PASS_D3));
  // One call for setting D3 and one for changing to D1; repeating D1 leaves the flags as they are
  // and adds none.
  EXPECT_EQ(g->drawPassUpdates - before, 2);
  n->setDrawPassFlags(eNode::DRAW_PASS_D1);
  EXPECT_EQ(g->drawPassUpdates - before, 2);
  EXPECT_TRUE(g->hasFlags(eNode::DRAW_PASS_D1 | eNode::DRAW_PASS_DA));
}

TEST(Node, InvalidateBoundStopsBelowAStaticBoundAndAtADirtyNode) {
  eRefPtr<eGroup> top(new eGroup("top", nullptr));
  eGroup* fixed = new eGroup("fixed", top.get());
  eGroup* mid = new eGroup("mid", fixed);
  eNode* leaf = new eNode("leaf", mid);
  // The climb ends at a node that is already dirty, so every node has to start clean or the marks
  // would prove nothing.
  for (eNode* n : {static_cast<eNode*>(top.get()), static_cast<eNode*>(fixed), static_cast<eNode*>(mid), leaf})
    n->clearFlags(eNode::BOUND_DIRTY);
  fixed->setStaticBound(true);
  // The mark climbs from leaf to mid and ends at fixed, which is not marked itself, so top hears
  // nothing either.
  leaf->invalidateBound();
  EXPECT_TRUE(leaf->hasFlags(eNode::BOUND_DIRTY));
  EXPECT_TRUE(mid->hasFlags(eNode::BOUND_DIRTY));
  EXPECT_FALSE(fixed->hasFlags(eNode::BOUND_DIRTY));
  EXPECT_FALSE(top->hasFlags(eNode::BOUND_DIRTY));

  mid->clearFlags(eNode::BOUND_DIRTY);
  leaf->invalidateBound();  // the leaf is already dirty: nothing above changes
  EXPECT_FALSE(mid->hasFlags(eNode::BOUND_DIRTY));
}

TEST(Node, MessagesSteerTheFlagsAndRestartRestoresTheCommittedState) {
  eRefPtr<eNode> n(new eNode);
  EXPECT_EQ(sendNamed(n.get(), "hide"), 1);
  EXPECT_FALSE(n->hasFlags(eNode::SHOWN));
  EXPECT_EQ(sendNamed(n.get(), "show"), 1);
  EXPECT_TRUE(n->hasFlags(eNode::SHOWN));

  sendNamed(n.get(), "disable");
  n->restart(nullptr);
  EXPECT_TRUE(n->hasFlags(eNode::ENABLED));  // initially enabled brings it back
  sendNamed(n.get(), "disable");
  n->commit();
  sendNamed(n.get(), "enable");
  n->restart(nullptr);
  EXPECT_FALSE(n->hasFlags(eNode::ENABLED));  // the commit recorded the disabled state
  sendNamed(n.get(), "enable");
  // Unlike "disable", this also changes the state that restart goes back to, with no commit
  // needed.
  sendNamed(n.get(), "disableForever");
  n->restart(nullptr);
  EXPECT_FALSE(n->hasFlags(eNode::ENABLED));
  // An unknown message gives -1, while handled ones give 1.
  EXPECT_EQ(sendNamed(n.get(), "unknown"), -1);
}

TEST(Node, ContactMessagesGoToTheParent) {
  struct AnsweringGroup : eGroup {
    int receiveMsg(eMsg* msg) override {
      last = msg->name().c_str();
      // Neither 1 nor -1, so a 5 coming out of the child can only be the parent's answer passed
      // through.
      return 5;
    }
    std::string last;
  };
  eRefPtr<eNode> root(new eNode);
  // Without a parent there is nobody to answer, and the message counts as unhandled.
  EXPECT_EQ(sendNamed(root.get(), "touch"), -1);
  eRefPtr<AnsweringGroup> g(new AnsweringGroup);
  eNode* child = new eNode("child", g.get());
  for (const char* name : {"touch", "untouch", "destroy", "corbo_stepped_onto", "corbo_stepped_out"}) {
    EXPECT_EQ(sendNamed(child, name), 5);
    EXPECT_EQ(g->last, name);
  }
}

TEST(Node, QueriesOfTheDeveloperDumps) {
  eRefPtr<eGroup> a(new eGroup("A", nullptr));
  eGroup* b = new eGroup("B", a.get());
  eGroup* c = new eGroup("C", b);
  eNode* n = new eNode("N", c);
  EXPECT_STREQ(getRelativeNodePath(n, n).c_str(), ".");
  EXPECT_STREQ(getRelativeNodePath(n, c).c_str(), "N");
  EXPECT_STREQ(getRelativeNodePath(n, a.get()).c_str(), "B/C/N");
  eRefPtr<eNode> stranger(new eNode("X", nullptr));
  // When the second node is not an ancestor, the path runs from the root and includes the root's
  // name, just as with null.
  EXPECT_STREQ(getRelativeNodePath(n, stranger.get()).c_str(), "A/B/C/N");
  EXPECT_STREQ(getRelativeNodePath(n, nullptr).c_str(), "A/B/C/N");

  // A new node is in no draw pass, which counts as hidden even though SHOWN is set.
  EXPECT_TRUE(isNodeHidden(n));
  n->setDrawPassFlags(eNode::DRAW_PASS_D1);
  EXPECT_FALSE(isNodeHidden(n));
  n->clearFlags(eNode::SHOWN);
  EXPECT_TRUE(isNodeHidden(n));
  n->setDrawPassFlags(eNode::DRAW_PASS_D2 | eNode::DRAW_PASS_D3);
  // D2 and D3 give 2 + 4 = 6; the earlier D1 is gone because setDrawPassFlags replaces the pass
  // bits.
  EXPECT_EQ(getDrawPassBits(n), 6);
  EXPECT_EQ(isNeverCulled(n), 0);
}

TEST(Node, ScriptPathsSkipHashGroupsEnvironmentsAndRepeatedNames) {
  eRefPtr<eScene> scene(new eScene);
  eGroup* level = new eGroup("level", scene.get());
  eEnvironment* env = new eEnvironment("global_env");
  level->attachChild(env);
  eGroup* hidden = new eGroup("#ws", env);
  eGroup* twin = new eGroup("door", hidden);
  eNode* door = new eNode("door", twin);
  // The scene gives "$"; global_env is dropped as an environment and "#ws" for its hash, and the
  // two nested doors shrink to one. The full name below keeps every step.
  EXPECT_STREQ(door->getScriptPath().c_str(), "$/level/door");
  EXPECT_STREQ(door->getFullName().c_str(), "$/level/global_env/#ws/door/door");
}

TEST(Node, AlphaDecidesBetweenPlainBlendedAndNoDrawing) {
  struct Case {
    float alpha;
    int draws;
    int alphaChanges;
  };
  // 0.9999995 is near enough to 1 to be drawn plainly, 0.5 is drawn with one alpha change, and
  // zero or less is not drawn at all.
  for (Case c : {Case{1.0f, 1, 0}, Case{0.9999995f, 1, 0}, Case{0.5f, 1, 1}, Case{0.0f, 0, 0}, Case{-1.0f, 0, 0}}) {
    eRefPtr<RecorderNode> n(new RecorderNode);
    RecordingContext ctx;
    n->setAlpha(c.alpha);
    n->outerDraw(ctx);
    EXPECT_EQ(n->draws, c.draws) << c.alpha;
    EXPECT_EQ(ctx.alphaChanges, c.alphaChanges) << c.alpha;
    // The blended draw has to put the context's alpha back, or later nodes would be drawn with it.
    EXPECT_EQ(ctx.globalAlpha, 1.0f) << c.alpha;
  }
}

TEST(Node, ArchiveRecordAndItsVersionRules) {
  eRefPtr<eNode> n(new eNode("n", nullptr));
  n->setBound(eSphere{{5, 6, 7}, -1});
  n->setVisMask(0x0000F00Fu);
  // setFlags sets the bare bit and, unlike setDrawPassFlags, does not add DA, so a DA found after
  // loading must come from the loader.
  n->setFlags(eNode::DRAW_PASS_D1);
  std::vector<uint8_t> bytes = saveToBytes(n.get());
  EXPECT_EQ(n->boundAsIs().centre, (ePoint3{0, 0, 0}));  // a node without bound is saved with its centre zeroed
  eRefPtr<eNode> back = loadFromBytes<eNode>(bytes);
  EXPECT_STREQ(back->name().c_str(), "n");
  EXPECT_EQ(back->visMask(), 0x0000F00Fu);
  EXPECT_FALSE(back->hasFlags(eNode::DRAW_PASS_DA));  // version 149: no DA added
  EXPECT_EQ(saveToBytes(back.get()), bytes);

  // Before 144 the mask is 2 bytes, sign-extended; before 141 it is absent; before 147 D1 brings DA.
  n->setVisMask(0x8001);
  eRefPtr<eNode> v143 = loadFromBytes<eNode>(saveToBytes(n.get(), 143), 143);
  // 0x8001 has the top bit of its 16 set, so widening fills the upper half with ones: 0xFFFF8001.
  EXPECT_EQ(v143->visMask(), 0xFFFF8001u);
  EXPECT_TRUE(v143->hasFlags(eNode::DRAW_PASS_DA));
  eRefPtr<eNode> v140 = loadFromBytes<eNode>(saveToBytes(n.get(), 140), 140);
  EXPECT_EQ(v140->visMask(), 0xFFFFFFFFu);
  // The two-byte mask is the whole difference in size between these two versions.
  EXPECT_EQ(saveToBytes(n.get(), 140).size() + 2, saveToBytes(n.get(), 143).size());
}

TEST(Node, BareNodesCannotBeClonedButBoxedStringsCan) {
  eRefPtr<eNode> n(new eNode);
  Cloner cloner;
  EXPECT_EQ(fatalMessageOf([&] { cloner.clone(n.get()); }), "no clone in eNode.");

  eRefPtr<eString2> s(new eString2("hello"));
  Cloner c2;
  eRefPtr<eString2> copy(c2.cloneAs(s.get()));
  // The copy is a new box around the same character buffer.
  EXPECT_TRUE(copy->getValue().sharesBufferWith(s->getValue()));
  eRefPtr<eString2> back = loadFromBytes<eString2>(saveToBytes(s.get()));
  EXPECT_STREQ(back->getValue().c_str(), "hello");
  eRefPtr<eString2> blank(new eString2);
  eRefPtr<eString2> empty = loadFromBytes<eString2>(saveToBytes(blank.get()));
  EXPECT_TRUE(empty->getValue().isEmpty());
}

#if !defined(E_NODES_FROM_HEAP)
// Blocks of four: freed places are taken first; once all are freed, the next ones lie side by side from the first
// block on, across into the second.
TEST(NodeBlocks, FreedPlacesFirstThenSideBySideFromTheFirstBlockOnceAllAreFreed) {
  constexpr size_t SIZE = 48;
  eNodeBlocks blocks(SIZE, 4);
  std::vector<void*> made;
  // Six places of four per block fill the first block and use two of the second.
  for (int i = 0; i < 6; ++i) made.push_back(blocks.take());
  for (int i = 1; i < 4; ++i) EXPECT_EQ(static_cast<char*>(made[i]) - static_cast<char*>(made[i - 1]), ptrdiff_t(SIZE));
  // The step from the fourth to the fifth place is not compared, since the two blocks need not lie
  // next to each other in memory.
  EXPECT_EQ(static_cast<char*>(made[5]) - static_cast<char*>(made[4]), ptrdiff_t(SIZE));
  blocks.give(made[2]);
  blocks.give(made[4]);
  // The place given back last is handed out first.
  EXPECT_EQ(blocks.take(), made[4]);
  EXPECT_EQ(blocks.take(), made[2]);
  // Given back in a mixed order on purpose: once no place is in use, the next six follow the
  // original order, not the order of return.
  for (void* p : {made[3], made[0], made[5], made[1], made[2], made[4]}) blocks.give(p);
  for (void* p : made) EXPECT_EQ(blocks.take(), p);
}
#endif
