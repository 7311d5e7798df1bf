/*
 * Checks a group as the owner of an ordered child list: attaching, detaching, traversal, update,
 * drawing and archiving. Changes to the list or to a child must reach the group's combined state,
 * such as the collision mask, and its parents above. Nodes made with a parent are attached by
 * their constructor and held by it, so the tests keep plain pointers to them and an eRefPtr to the
 * root. The update and draw tests also change global masks and key counts, which they put back for
 * the tests that follow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "SceneTestUtil.h"
#include "engine/input/FrameState.h"
#include "engine/scene/Group.h"
#include "engine/script/runtime/Actor.h"

namespace {
// The returned pointer owns the message; in calls such as send(g, refMsg(...).get()) it lives
// until the whole expression ends, so the message outlasts its handling.
eRefPtr<eRefMsg> refMsg(const char* name, eRefCounter* payload) { return eRefPtr<eRefMsg>(new eRefMsg(name, payload)); }

int send(eNode* node, eMsg* msg) { return node->receiveMsg(msg); }

std::vector<std::string> childNames(const eGroup* g) {
  std::vector<std::string> names;
  for (int i = 0; i < g->childCount(); ++i) names.push_back(g->child(i)->name().c_str());
  return names;
}

// Visits every node, detaching those named in the list.
class DetachNamed : public eTraverseAction {
 public:
  // Only the pointer is kept, so the name must outlive the action; the tests pass string literals.
  explicit DetachNamed(const char* name) : m_name(name) {}
  int visit(eNode* node) override {
    // Recorded before the decision, so a node about to be detached still appears in the list.
    visited.push_back(node->name().c_str());
    return node->name().equals(m_name) ? DETACH : CONTINUE;
  }
  std::vector<std::string> visited;

 private:
  const char* m_name;
};
}  // namespace

TEST(Group, AttachingKeepsOneParentAndRecomputesBothGroups) {
  eRefPtr<eGroup> a(new eGroup("a", nullptr));
  eRefPtr<eGroup> b(new eGroup("b", nullptr));
  eNode* x = new eNode("x", a.get());
  new eNode("y", a.get());
  x->setCollisionMask(0x0F);
  // The mask is the AND over both children: y has the default 0xFF, so x alone narrows it to 0x0F.
  EXPECT_EQ(a->collisionMask() & 0xFF, 0xFF & 0x0F);
  a->attachChild(x);  // already a child: stays where it is
  EXPECT_EQ(childNames(a.get()), (std::vector<std::string>{"x", "y"}));

  // Attaching a node that has a parent moves it: it leaves a before it joins b, and both masks are
  // worked out anew. Left with y, a returns to 0xFF.
  b->attachChild(x, 0);
  EXPECT_EQ(childNames(a.get()), (std::vector<std::string>{"y"}));
  EXPECT_EQ(childNames(b.get()), (std::vector<std::string>{"x"}));
  EXPECT_EQ(x->parent(), b.get());
  EXPECT_EQ(a->collisionMask() & 0xFF, 0xFF);
  EXPECT_EQ(b->collisionMask() & 0xFF, 0x0F);
  // The single reference is b's; one that a failed to release would show as 2.
  EXPECT_EQ(x->refCount(), 1);

  b->attachChild(new eNode("z", nullptr), 0);
  // An index past the end appends, so 99 puts w last, while index 0 put z ahead of x.
  b->attachChild(new eNode("w", nullptr), 99);
  EXPECT_EQ(childNames(b.get()), (std::vector<std::string>{"z", "x", "w"}));
}

// Children leave from the front, the back and between, and come back at either end and between, while the
// list keeps the order of a plain one and lets go of each child it drops.
TEST(Group, ChildListKeepsItsOrderAsChildrenLeaveAndComeFromAnywhere) {
  // The fixed seed gives the same sequence on each run, so a failing round number can be
  // reproduced.
  std::mt19937 random(5);
  eRefPtr<eGroup> g(new eGroup("g", nullptr));
  std::vector<eRefPtr<eNode>> nodes;
  // This list holds its own reference to each node, so detaching one from the group does not
  // destroy it and it can be attached again later.
  for (int i = 0; i < 64; ++i) nodes.emplace_back(new eNode(("n" + std::to_string(i)).c_str(), nullptr));
  std::vector<std::string> expected;
  auto nameOf = [&](int i) { return std::string(nodes[size_t(i)]->name().c_str()); };
  for (int round = 0; round < 3000; ++round) {
    const int pick = int(random() % nodes.size());
    eNode* node = nodes[size_t(pick)].get();
    // One draw steers both branches. When a child leaves, 0 to 2 take the first, 3 and 4 the last,
    // and 5 to 7 the picked node; when one joins, 0 to 3 append, 4 and 5 insert at the front, and
    // 6 and 7 insert at a random place.
    const int where = int(random() % 8);
    if (node->parent() == g.get()) {
      // Mostly the first or last child, as a list emptied from an end.
      eNode* leaving = where < 3 ? g->child(0) : where < 5 ? g->child(g->childCount() - 1) : node;
      expected.erase(std::find(expected.begin(), expected.end(), std::string(leaving->name().c_str())));
      g->detachChild(leaving);
    } else {
      // The + 1 makes the place after the last child a possible result and keeps the divisor above
      // zero while the list is empty.
      const int at = where < 4 ? -1 : where < 6 ? 0 : int(random() % (expected.size() + 1));
      g->attachChild(node, at);
      expected.insert(at < 0 ? expected.end() : expected.begin() + at, nameOf(pick));
    }
    ASSERT_EQ(childNames(g.get()), expected) << "round " << round;
  }
  // An attached node has two holders, this list and the group; a detached one must be down to the
  // list's reference.
  for (const eRefPtr<eNode>& n : nodes) EXPECT_EQ(n->refCount(), n->parent() ? 2 : 1) << n->name().c_str();
}

TEST(Group, CollisionMaskIsTheAndOfTheChildrenAndPropagatesUp) {
  eRefPtr<eGroup> top(new eGroup);
  eGroup* g = new eGroup("g", top.get());
  // With no children the result is 0xFF, which leaves any mask unchanged when combined by AND.
  EXPECT_EQ(g->computeCollisionMask(), 0xFF);
  eNode* c1 = new eNode("c1", g);
  eNode* c2 = new eNode("c2", g);
  c1->setCollisionMask(0x0F);
  c2->setCollisionMask(0xF3);
  // 0x0F & 0xF3 = 0x03. The group's only parent has no other child, so it ends up with the same
  // value.
  EXPECT_EQ(g->collisionMask() & 0xFF, 0x03);
  EXPECT_EQ(top->collisionMask() & 0xFF, 0x03);
  EXPECT_TRUE(top->isCollidable());
}

TEST(Group, BoundOfNoneOneAndManyChildren) {
  eRefPtr<eGroup> g(new eGroup);
  new eNode("a", g.get());
  new eNode("b", g.get());
  // A negative radius means no bound, and children without one leave the group without one as
  // well.
  EXPECT_LT(g->getBound().radius, 0);

  eRefPtr<eGroup> single(new eGroup);
  eNode* only = new eNode("only", single.get());
  only->setBound(eSphere{{1, 2, 3}, -4});
  // A single child's bound is handed on as it stands, even with a negative radius: centre and -4
  // both come through.
  EXPECT_EQ(single->getBound().centre, (ePoint3{1, 2, 3}));
  EXPECT_EQ(single->getBound().radius, -4);

  eRefPtr<eGroup> two(new eGroup);
  (new eNode("l", two.get()))->setBound(eSphere{{-10, 0, 0}, 1});
  (new eNode("r", two.get()))->setBound(eSphere{{10, 0, 0}, 1});
  (new eNode("none", two.get()))->setBound(eSphere{{500, 0, 0}, -1});
  // On the x axis the spheres cover -11 to -9 and 9 to 11, so the enclosing one has centre 0 and
  // radius 11. The child at 500 has a negative radius and must not pull it outwards.
  EXPECT_EQ(two->getBound().centre, (ePoint3{0, 0, 0}));
  EXPECT_FLOAT_EQ(two->getBound().radius, 11);
}

TEST(Group, TraversalDetachesOnThreeAndVisitsTheNextSibling) {
  eRefPtr<eGroup> g(new eGroup("g", nullptr));
  for (const char* n : {"one", "two", "three"}) new eNode(n, g.get());
  DetachNamed action("two");
  // A detached child does not end the walk: the result is 0, as for a full traversal, and "three"
  // is visited although it moved into the freed place.
  EXPECT_EQ(g->accept(action), 0);
  EXPECT_EQ(action.visited, (std::vector<std::string>{"g", "one", "two", "three"}));
  EXPECT_EQ(childNames(g.get()), (std::vector<std::string>{"one", "three"}));

  struct StopAt : eTraverseAction {
    int visit(eNode* n) override {
      ++count;
      return n->name().equals("one") ? STOP : CONTINUE;
    }
    int count = 0;
  } stop;
  // A stopped walk answers 2. The count is 2 as well, for the group itself and "one"; the sibling
  // after it is not reached.
  EXPECT_EQ(g->accept(stop), 2);
  EXPECT_EQ(stop.count, 2);
}

TEST(Group, AVisitThatInsertsSiblingsBeforeItselfDetachesTheVisitedChild) {
  // A splitter puts pieces in front of the node it replaces, then asks for that node to go.
  struct SplitTwo : eTraverseAction {
    int visit(eNode* n) override {
      visited.push_back(n->name().c_str());
      if (!n->name().equals("two")) return CONTINUE;
      // Inserting at the node's own index pushes it from 1 to 2. A walk that then detached by the
      // index it had remembered would drop "piece" instead of "two".
      n->parent()->attachChild(new eNode("piece", nullptr), n->parent()->indexOfChild(n));
      return DETACH;
    }
    std::vector<std::string> visited;
  } split;
  eRefPtr<eGroup> g(new eGroup("g", nullptr));
  for (const char* n : {"one", "two", "three"}) new eNode(n, g.get());
  EXPECT_EQ(g->accept(split), 0);
  EXPECT_EQ(childNames(g.get()), (std::vector<std::string>{"one", "piece", "three"}));
  // "piece" is missing here: a sibling inserted ahead of the visited child is not visited in the
  // same walk.
  EXPECT_EQ(split.visited, (std::vector<std::string>{"g", "one", "two", "three"}));
}

TEST(Group, ScriptReachableFaultsDoNothing) {
  eRefPtr<eGroup> g(new eGroup("g", nullptr));
  eRefPtr<eNode> stranger(new eNode("stranger", nullptr));
  new eNode("kid", g.get());
  g->detachChild(stranger.get());
  EXPECT_EQ(g->childCount(), 1);
  // The message is answered with 1, as handled, even though the node is no child and the list
  // stays the same.
  EXPECT_EQ(send(g.get(), refMsg("detachChild", stranger.get()).get()), 1);
  EXPECT_EQ(g->childCount(), 1);
  eMsg reattach("reattachMe");
  // The message lives on the stack, so the test holds a reference of its own; the count then
  // cannot reach zero when a handler releases one.
  reattach.ref();
  EXPECT_EQ(send(g.get(), &reattach), 1);  // no parent: nothing happens
  EXPECT_EQ(g->parent(), nullptr);
  EXPECT_EQ(g->getIthChild(-1), nullptr);
  EXPECT_EQ(g->getIthChild(1), nullptr);
  EXPECT_EQ(g->getIthChild(0)->name(), "kid");
}

TEST(Group, DetachAndReattachMessages) {
  eRefPtr<eGroup> top(new eGroup("top", nullptr));
  eGroup* a = new eGroup("a", top.get());
  new eGroup("b", top.get());
  eGroup* c = new eGroup("c", top.get());
  new eNode("deep", c);
  eMsg first("reattachAsFirst");
  first.ref();
  send(c, &first);
  // The message goes to the child, which has its parent move it: c jumps to the front here, and
  // the later reattachMe puts it behind b.
  EXPECT_EQ(childNames(top.get()), (std::vector<std::string>{"c", "a", "b"}));
  eMsg last("reattachMe");
  last.ref();
  send(c, &last);
  EXPECT_EQ(childNames(top.get()), (std::vector<std::string>{"a", "b", "c"}));

  // This search goes below the direct children: "deep" hangs under c, yet the message is sent to
  // top.
  EXPECT_EQ(send(top.get(), refMsg("findAndDetachChild", new eString2("deep")).get()), 1);
  EXPECT_EQ(c->childCount(), 0);
  EXPECT_EQ(send(top.get(), refMsg("detachChild", new eString2("deep")).get()), 1);  // not a direct child
  EXPECT_EQ(send(top.get(), refMsg("detachChild", new eString2("b")).get()), 1);
  // The payload may be the node itself instead of its name.
  EXPECT_EQ(send(top.get(), refMsg("detachChild", a).get()), 1);
  EXPECT_EQ(childNames(top.get()), (std::vector<std::string>{"c"}));
  // A payload that is neither a string nor a node is still answered with 1.
  EXPECT_EQ(send(top.get(), refMsg("findAndDetachChild", new eFloat(1)).get()), 1);
}

TEST(Group, UpdateReachesUpdatableEnabledVisibleChildren) {
  eRefPtr<eGroup> g(new eGroup);
  RecorderNode* plain = new RecorderNode("plain", g.get());
  RecorderNode* notUpdatable = new RecorderNode("u", g.get());
  RecorderNode* disabled = new RecorderNode("d", g.get());
  RecorderNode* masked = new RecorderNode("m", g.get());
  notUpdatable->clearFlags(eNode::UPDATABLE);
  disabled->clearFlags(eNode::ENABLED);
  // 0x2 and the frame mask 0x1 share no bit, so this child counts as not visible and is not
  // updated.
  masked->setVisMask(0x2);
  // The mask is a global that other tests read as well, so its old value is kept and put back
  // below.
  uint32_t savedMask = frameVisMask;
  frameVisMask = 0x1;
  g->update(nullptr, 1, 0, nullptr, false);
  EXPECT_EQ(plain->updates, 1);
  EXPECT_EQ(notUpdatable->updates, 0);
  EXPECT_EQ(disabled->updates, 0);
  EXPECT_EQ(masked->updates, 0);
  debugKeyPressCounts['v'] = 1;  // the debug key updates disabled children too
  g->update(nullptr, 1, 0, nullptr, false);
  debugKeyPressCounts['v'] = 0;
  frameVisMask = savedMask;
  EXPECT_EQ(disabled->updates, 1);
}

TEST(Group, DrawWalkCullsByPassMaskAndView) {
  eRefPtr<eGroup> g(new eGroup);
  RecorderNode* tested = new RecorderNode("tested", g.get());
  RecorderNode* never = new RecorderNode("never", g.get());
  RecorderNode* wrongPass = new RecorderNode("wrongPass", g.get());
  eRefPtr<Actor> actor(new Actor("actor", g.get()));
  for (eNode* n : {static_cast<eNode*>(tested), static_cast<eNode*>(never), static_cast<eNode*>(actor.get())})
    n->setDrawPassFlags(eNode::DRAW_PASS_D1);
  never->setFlags(eNode::NEVER_CULLED);
  wrongPass->setDrawPassFlags(eNode::DRAW_PASS_D2);

  RecordingContext ctx;
  ctx.passFilter = eNode::DRAW_PASS_D1 | eNode::DRAW_PASS_DA;
  // The context answers each sphere test with this value; 0x00 stands for wholly outside the view.
  ctx.sphereResult = 0x00;
  g->innerDraw(ctx);
  EXPECT_EQ(tested->draws, 0);
  EXPECT_EQ(never->draws, 1);
  EXPECT_EQ(wrongPass->draws, 0);
  // The NEVER_CULLED child is drawn without a test, and the one in the wrong pass is dropped
  // before it would be tested.
  EXPECT_EQ(ctx.sphereTests, 2);  // tested and the actor

  ctx.sphereResult = 0x80;
  g->innerDraw(ctx);
  EXPECT_EQ(tested->draws, 1);
  EXPECT_EQ(ctx.cullState, uint32_t(eObserver::VF_ISECT));  // restored after each child

  ctx.cullState = 0x40;  // the group lies wholly inside: no tests below it
  ctx.sphereTests = 0;
  uint32_t savedFeatures = renderFeatureMask;
  renderFeatureMask &= ~RENDER_FEATURE_ACTORS;
  g->innerDraw(ctx);
  // Restored straight after the draw, ahead of the checks, so the cleared bit cannot leak into
  // other tests.
  renderFeatureMask = savedFeatures;
  EXPECT_EQ(ctx.sphereTests, 0);
  EXPECT_EQ(tested->draws, 2);
}

TEST(Group, ArchiveRoundTripAndBrokenTrees) {
  eRefPtr<eGroup> g(new eGroup("g", nullptr));
  eGroup* inner = new eGroup("inner", g.get());
  new eNode("leaf", inner);
  std::vector<uint8_t> bytes = saveToBytes(g.get());
  eRefPtr<eGroup> back = loadFromBytes<eGroup>(bytes);
  ASSERT_EQ(back->childCount(), 1);
  auto* innerBack = static_cast<eGroup*>(back->child(0));
  // The parent links are in place again after loading, at both levels.
  EXPECT_EQ(innerBack->parent(), back.get());
  EXPECT_EQ(innerBack->child(0)->parent(), innerBack);
  EXPECT_EQ(saveToBytes(back.get()), bytes);

  // A group that lists itself as its own child.
  eRefPtr<eGroup> loop(new eGroup("loop", nullptr));
  std::vector<uint8_t> self = saveToBytes(loop.get());
  int32_t zero = 0, selfRef = 2;  // the count, then a reference to the object entered first
  // An empty group's record ends with its four-byte child count. The check below confirms those
  // bytes are zero, so a changed layout fails there instead of patching some other field.
  size_t countAt = self.size() - 4;
  ASSERT_EQ(memcmp(&self[countAt], &zero, 4), 0);
  int32_t one = 1;
  memcpy(&self[countAt], &one, 4);
  // With the count raised to 1, the loader reads these four appended bytes as the one child.
  self.insert(self.end(), reinterpret_cast<uint8_t*>(&selfRef), reinterpret_cast<uint8_t*>(&selfRef) + 4);
  std::string message = fatalMessageOf([&] { loadFromBytes<eGroup>(self); });
  EXPECT_NE(message.find("eGroup refers back to eGroup (reference 0), whose record holds it"), std::string::npos)
      << message;

  // A node that names itself as its parent.
  eRefPtr<eGroup> own(new eGroup("own", nullptr));
  // Sets only the parent link, without attachChild, so the loop runs upwards and the child list
  // stays empty.
  own->setParent(own.get());
  std::vector<uint8_t> ownBytes = saveToBytes(own.get());
  // Undone once the bytes are made, so the group no longer points at itself when its eRefPtr lets
  // go.
  own->setParent(nullptr);
  message = fatalMessageOf([&] { loadFromBytes<eGroup>(ownBytes); });
  EXPECT_NE(message.find("is its own ancestor"), std::string::npos) << message;
}
