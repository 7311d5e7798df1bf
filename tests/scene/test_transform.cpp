/*
 * Tests how eTransform and ePivot turn a local SRP into a world SRP, and what controllers,
 * messages, restarts and archives do to both. The usual path is a controller or setter changing
 * the local SRP, then update() passing the result down the tree, marking moved nodes WORLD_CHANGED
 * and carrying their boxes along. Small controllers with known answers make the expected positions
 * simple sums. Some tests drive a bare node with update(), while those that need commit or restart
 * across a tree go through a scene.
 */
#include <gtest/gtest.h>

#include "SceneTestUtil.h"
#include "core/platform/Log.h"
#include "engine/anim/Animate.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"

namespace {
eSRP at(float x, float y, float z) {
  eSRP s = eSRP::identity();
  s.pos = ePoint3{x, y, z};
  return s;
}

// A controller answering one fixed SRP.
class FixedCtrl : public eSRPCtrl {
 public:
  explicit FixedCtrl(const eSRP& v) : value(v) {}
  eSRP evaluate(float) const override { return value; }
  eSRP value;
};

// A position controller moving along x by one unit per frame (Hermite tangents of a straight line).
eSRPCombineCtrl* walkAlongX() {
  auto* pos = new ePoint3LeafCtrl;
  ePoint3Key k0, k1;
  // The tangents equal the distance between the two keys, 100, which makes the Hermite curve a
  // straight line: time 25 gives x = 25. Other tangents would bend it and break the exact sums in
  // the tests.
  k0.time = 0, k0.value = ePoint3{0, 0, 0}, k0.outT = ePoint3{100, 0, 0};
  k1.time = 100, k1.value = ePoint3{100, 0, 0}, k1.inT = ePoint3{100, 0, 0};
  pos->addKey(k0);
  pos->addKey(k1);
  return new eSRPCombineCtrl(nullptr, nullptr, pos);
}

// Returned in an eRefPtr so that a temporary message lives until the end of the full expression,
// which covers a call such as receiveMsg(floatMsg(...).get()).
eRefPtr<eMsg> floatMsg(const char* name, float v) { return eRefPtr<eMsg>(new eRefMsg(name, new eFloat(v))); }
eRefPtr<eMsg> stringMsg(const char* name, const char* v) { return eRefPtr<eMsg>(new eRefMsg(name, new eString2(v))); }
}  // namespace

TEST(Transform, WorldChangesOnlyWhenTheSRPReallyChanges) {
  eRefPtr<eScene> scene(new eScene);
  eTransform* parent = new eTransform("parent", scene.get());
  eTransform* child = new eTransform("child", parent);
  eTransform* grandchild = new eTransform("grandchild", child);
  new eALBox(child, eALBoxCoords{{-1, -1, -1, 1, 1, 1}});
  child->setCtrl(new FixedCtrl(at(5, 0, 0)));

  scene->update(1, 0);
  EXPECT_TRUE(child->hasFlags(eNode::WORLD_CHANGED));
  // The box follows its node: its lower x goes from -1 to -1 + 5 = 4.
  EXPECT_EQ(child->getALBox()->getBox().v[0], 4);
  scene->update(1, 1);
  EXPECT_FALSE(child->hasFlags(eNode::WORLD_CHANGED));  // the same SRP every step
  EXPECT_FALSE(grandchild->hasFlags(eNode::WORLD_CHANGED));

  // Only the parent moves, but the change has to reach the whole chain below it. The grandchild
  // ends at the child's 5 in x plus the parent's 10 in y, and the child's box has its lower y at
  // -1 + 10 = 9.
  parent->setPosition(ePoint3{0, 10, 0});
  scene->update(1, 2);
  for (eTransform* t : {parent, child, grandchild}) EXPECT_TRUE(t->hasFlags(eNode::WORLD_CHANGED)) << t->name().c_str();
  EXPECT_EQ(grandchild->world().pos, (ePoint3{5, 10, 0}));
  EXPECT_EQ(child->getALBox()->getBox().v[1], 9);
}

TEST(Transform, BoundIsInTheParentsSpace) {
  eRefPtr<eTransform> t(new eTransform);
  (new eNode("n", t.get()))->setBound(eSphere{{1, 0, 0}, 2});
  eSRP srp = eSRP::identity();
  // A negative scale mirrors the centre but must not make the radius negative: the centre is 10 +
  // 1 * -3 = 7 and the radius 2 * 3 = 6.
  srp.scale = -3;
  srp.pos = ePoint3{10, 0, 0};
  t->setSRP(srp);
  EXPECT_EQ(t->getBound().centre, (ePoint3{7, 0, 0}));
  EXPECT_EQ(t->getBound().radius, 6);
}

TEST(Transform, ZeroScaleDrawsNothingButStillUpdates) {
  eRefPtr<eTransform> t(new eTransform);
  RecorderNode* n = new RecorderNode("n", t.get());
  // Rules out culling, so the draw count depends on the scale alone.
  n->setFlags(eNode::NEVER_CULLED);
  t->setScale(0);
  RecordingContext ctx;
  t->outerDraw(ctx);
  EXPECT_EQ(n->draws, 0);
  t->update(nullptr, 1, 0, nullptr, false);
  EXPECT_EQ(n->updates, 1);
  t->setScale(1);
  t->outerDraw(ctx);
  EXPECT_EQ(n->draws, 1);
  // After drawing, the context must be back at the transform it had before, here none.
  EXPECT_EQ(ctx.currentTransform, nullptr);
}

TEST(Transform, RestartWithoutAnimationLeavesTheSRPsAndLoadingKeepsNoMovement) {
  eRefPtr<eTransform> parent(new eTransform);
  eTransform* t = new eTransform("t", parent.get());
  t->setCtrl(new FixedCtrl(at(1, 2, 3)));
  // With no animation given the controller is not evaluated, so the position stays at zero and not
  // at (1, 2, 3).
  t->restart(nullptr);
  EXPECT_EQ(t->local().pos, (ePoint3{0, 0, 0}));
  eAnimate anim;
  parent->setPosition(ePoint3{10, 0, 0});
  parent->update(&anim, 1, 0, nullptr, false);
  // Restarting with an animation sets the previous world SRP equal to the current one, 10 + 1 in
  // x, so the node does not seem to have moved since the last step.
  t->restart(&anim);
  EXPECT_EQ(t->world().pos, (ePoint3{11, 2, 3}));
  EXPECT_EQ(t->previousWorld().pos, (ePoint3{11, 2, 3}));

  // With the controller gone nothing can move the loaded node, so the update after loading must
  // leave WORLD_CHANGED clear.
  t->setCtrl(nullptr);
  eRefPtr<eTransform> back = loadFromBytes<eTransform>(saveToBytes(parent.get()));
  auto* loaded = static_cast<eTransform*>(back->child(0));
  EXPECT_TRUE(loaded->previousWorld().equals(loaded->world()));
  back->update(&anim, 1, 0, nullptr, false);
  EXPECT_FALSE(loaded->hasFlags(eNode::WORLD_CHANGED));
}

TEST(Pivot, PlayPicksTracksByIndexOrNameAndReportsMisses) {
  eRefPtr<ePivot> p(new ePivot("hero", nullptr));
  for (const char* name : {"idle", "walk", "run-fast"}) p->anim().addTrack(new eTrack(name, 0, 30, LOOP_REPEAT));
  struct Case {
    eRefPtr<eMsg> msg;
    int track;
    const char* printed;
  };
  // A number is cut towards zero, so 2.9 picks track 2 and -0.5 picks track 0. A string needs to
  // match only the start of a name, as "run" does for "run-fast", and a message without a value
  // plays track 0. A track of -1 marks a miss.
  Case cases[] = {
      {floatMsg("play", 2.9f), 2, ""},
      {floatMsg("play", -0.5f), 0, ""},
      {floatMsg("play", 3), -1, "hero trackID 3 out of range."},
      {stringMsg("play", "run"), 2, ""},
      {stringMsg("play", "jump"), -1, "WARNING: ePivot::play(): Anim <jump> not found in actor 'hero'."},
      {eRefPtr<eMsg>(new eMsg("play")), 0, ""},
  };
  for (Case& c : cases) {
    // Starts each case from track 1, which none of the successful cases selects, so a miss shows
    // as track 1 still being the newest.
    p->anim().playTrack(1, 0, 0, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(p->receiveMsg(c.msg.get()), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.printed), std::string::npos) << out;
    EXPECT_EQ(p->anim().newestSlot().trackIndex, c.track < 0 ? 1 : c.track) << out;
  }

  p->receiveMsg(floatMsg("setRate", 2).get());
  EXPECT_EQ(p->anim().getRate(), 2);
  p->receiveMsg(eRefPtr<eMsg>(new eRefMsg("setRate", new eFloatPair(3, 0))).get());
  EXPECT_EQ(p->anim().getRate(), 3);

  // A pivot kept on restart also ignores play messages, so track 1 stays the newest, and restart()
  // leaves its position alone.
  p->setKeepOnRestart();
  p->anim().playTrack(1, 0, 0, 0);
  p->receiveMsg(floatMsg("play", 0).get());
  EXPECT_EQ(p->anim().newestSlot().trackIndex, 1);
  p->setPosition(ePoint3{1, 1, 1});
  p->restart(nullptr);
  EXPECT_EQ(p->local().pos, (ePoint3{1, 1, 1}));
}

TEST(Pivot, WithoutSRPInheritanceTheWorldIsTheLocalSRP) {
  eRefPtr<eTransform> parent(new eTransform);
  ePivot* p = new ePivot("p", parent.get());
  p->setPosition(ePoint3{1, 0, 0});
  eAnimate anim;
  eMsg off("disableSRPInheritance");
  // The message lives on the stack, so the test holds a reference of its own: a receiver that
  // takes one and drops it again cannot bring the count to zero.
  off.ref();
  p->receiveMsg(&off);
  parent->setPosition(ePoint3{0, 50, 0});
  // Cleared by hand so that the check below proves that update() sets it again. The parent has
  // moved while the pivot has not, so the bound in the parent's space is out of date.
  p->clearFlags(eNode::BOUND_DIRTY);
  parent->update(&anim, 1, 0, nullptr, false);
  EXPECT_EQ(p->world().pos, (ePoint3{1, 0, 0}));
  EXPECT_TRUE(p->hasFlags(eNode::BOUND_DIRTY));

  // The bound is brought back into the parent's space, and with nothing above the identity stands in.
  (new eNode("n", p))->setBound(eSphere{{0, 0, 0}, 1});
  // The world position (1, 0, 0) less the parent's (0, 50, 0).
  EXPECT_EQ(p->getBound().centre, (ePoint3{1, -50, 0}));
  eRefPtr<ePivot> lone(new ePivot);
  lone->clearFlags(ePivot::SRP_INHERITANCE);
  lone->setPosition(ePoint3{2, 0, 0});
  (new eNode("n", lone.get()))->setBound(eSphere{{0, 0, 0}, 1});
  EXPECT_EQ(lone->getBound().centre, (ePoint3{2, 0, 0}));
}

TEST(Pivot, ControllersAbsoluteRelativeAndRotZ) {
  eRefPtr<eScene> scene(new eScene);
  ePivot* p = new ePivot("p", scene.get());
  p->anim().addTrack(new eTrack("walk", 0, 100, LOOP_REPEAT));
  p->anim().playTrack(0, 0, 0, 0);
  p->setCtrl(walkAlongX());
  scene->update(10, 0);
  EXPECT_FLOAT_EQ(p->local().pos.x, 10);  // relative: the step's motion is added to the local SRP
  scene->update(10, 10);
  EXPECT_FLOAT_EQ(p->local().pos.x, 20);

  eRefPtr<ePivot> absolute(new ePivot);
  // Without RELATIVE_CTRL the controller's answer replaces the local SRP, so the 500 set below is
  // lost and time 25 gives x = 25.
  absolute->clearFlags(ePivot::RELATIVE_CTRL);
  absolute->anim().addTrack(new eTrack("walk", 0, 100, LOOP_REPEAT));
  absolute->anim().playTrack(0, 0, 0, 0);
  absolute->setCtrl(walkAlongX());
  absolute->setPosition(ePoint3{500, 0, 0});
  absolute->update(nullptr, 25, 0, nullptr, false);
  EXPECT_FLOAT_EQ(absolute->local().pos.x, 25);

  p->receiveMsg(floatMsg("setRotZ", 90).get());
  eQuat expected;
  // A full turn is 65536 in 16-bit angles, so 16384 is the 90 degrees sent in the message.
  expected.setAxisAngle16(ePoint3{0, 0, 1}, 16384);
  EXPECT_EQ(p->local().rot, expected);
}

TEST(Pivot, CommitKeepsRunningAnimationsThroughARestart) {
  eRefPtr<eScene> scene(new eScene);
  ePivot* p = new ePivot("p", scene.get());
  p->anim().addTrack(new eTrack("idle", 0, 30, LOOP_REPEAT));
  p->anim().addTrack(new eTrack("walk", 0, 30, LOOP_REPEAT));
  p->anim().setAutoplay(false);
  p->anim().playTrack(1, 0, 0, 0);
  p->anim().setRate(1, 0);
  // Commit marks the pivot as kept because of its running animation, so the first restart leaves
  // the position at 3.
  scene->commit();
  EXPECT_TRUE(p->isKeptOnRestart());
  p->setPosition(ePoint3{3, 0, 0});
  scene->restart(nullptr);
  EXPECT_EQ(p->local().pos, (ePoint3{3, 0, 0}));
  // Beginning the scene ends that exception and gives the pivot a tag. The next restart therefore
  // returns it to its initial position, and endScene() takes the tag away.
  beginScene(scene.get());
  EXPECT_FALSE(p->isKeptOnRestart());
  EXPECT_NE(p->tag(), eRefCounter::NO_TAG);
  scene->restart(nullptr);
  EXPECT_EQ(p->local().pos, (ePoint3{0, 0, 0}));
  endScene(scene.get());
  EXPECT_EQ(p->tag(), eRefCounter::NO_TAG);
}

TEST(Pivot, ArchiveKeepsTracksAndTakesTheInitialSRPFromTheLocal) {
  eRefPtr<ePivot> p(new ePivot("p", nullptr));
  p->anim().addTrack(new eTrack("walk", 0, 30, LOOP_REPEAT));
  p->setPosition(ePoint3{4, 5, 6});
  std::vector<uint8_t> bytes = saveToBytes(p.get());
  eRefPtr<ePivot> back = loadFromBytes<ePivot>(bytes);
  ASSERT_EQ(back->anim().trackCount(), 1);
  EXPECT_STREQ(back->anim().tracks()[0]->name.c_str(), "walk");
  // The test never sets an initial SRP itself: loading fills it from the archived local one.
  EXPECT_EQ(back->initialSRP().pos, (ePoint3{4, 5, 6}));
  EXPECT_EQ(saveToBytes(back.get()), bytes);
}
