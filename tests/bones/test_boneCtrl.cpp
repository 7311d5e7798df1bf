/*
 * Checks the controllers that add a rotation or an offset to a bone, and the gadgets that install
 * them. An extra controller wraps the one the bone had, evaluates it first and changes its answer;
 * without a wrapped one it starts from a fixed value. Gadgets put such a controller on the bone in
 * begin and take it out in end, so several can form a chain on one bone. ConstSRPCtrl stands at
 * the inner end of these chains to make the results predictable.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>

#include "bones/BonesTestUtil.h"
#include "engine/anim/Animate.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/model/BoneCtrl.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"

namespace {

using testing::HasSubstr;

// A controller answering a fixed SRP.
class ConstSRPCtrl : public eSRPCtrl {
 public:
  // Both evaluate calls ignore their argument, so a change in a result comes from the wrapping
  // controller alone.
  explicit ConstSRPCtrl(const eSRP& v) : value(v) {}
  eSRP evaluate(float) const override { return value; }
  eSRP evaluateAnim(const eAnimate&) const override { return value; }
  eSRP value;
};

eQuat aboutZ(float angle) {
  eQuat q;
  q.setAxisAngle(0, 0, 1, angle);
  return q;
}

// A quaternion and its negative are the same rotation, so the dot product of two unit quaternions
// may be 1 or -1. Comparing the members would reject the second case.
void expectQuatNear(const eQuat& a, const eQuat& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(std::fabs(a.dot(b)), 1, tolerance) << a.x << " " << a.y << " " << a.z << " " << a.w;
}

eSRP placed(float x, float y, float z) {
  eSRP s = eSRP::identity();
  s.pos = {x, y, z};
  return s;
}

TEST(ExtraRotMultiCtrl, EasesTowardsTheTargetPerEvaluation) {
  eAnimate anim;
  anim.setLastDelta(1);
  const eQuat target = aboutZ(1.0f);
  struct Case {
    bool fixedStep;
    int evaluations;
    float share;  // the blend factor of each nlerp
    int nlerps;
  };
  // Fixed steps of 0.1 per frame of 1: the first frame leaves a float remainder just under 0.1, so two frames
  // make 9 + 10 nlerps.
  const Case cases[] = {{false, 1, 0.2f, 1}, {false, 3, 0.2f, 3}, {true, 2, 0.2f * 0.17f, 19}};
  // The expected value repeats the same nlerps by hand. Without fixed steps there is one of 0.2
  // per evaluation, whatever the target. With them the factor is 0.2 * 0.17 = 0.034 for each step.
  // The wrapped rotation is identity, so the result equals the current rotation.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fixedStep);
    eRefPtr<eExtraRotMultiCtrl> c(new eExtraRotMultiCtrl(new ConstSRPCtrl(eSRP::identity())));
    c->extraRotation = target;
    c->fixedStep = k.fixedStep;
    eQuat expected = eQuat::identity();
    eSRP v{};
    for (int i = 0; i < k.evaluations; ++i) v = c->evaluateAnim(anim);
    for (int n = 0; n < k.nlerps; ++n) expected = quatNlerp(expected, target, k.share);
    expectQuatNear(c->currentRotation, expected);
    expectQuatNear(v.rot, expected);
  }
  // The first nlerp of 0.2 covers a fifth of the angle (to first order for a small turn).
  eRefPtr<eExtraRotMultiCtrl> c(new eExtraRotMultiCtrl(eSRP::identity()));
  // From 0 towards 0.01 with a factor of 0.2 gives 0.002.
  c->extraRotation = aboutZ(0.01f);
  c->evaluateAnim(anim);
  expectQuatNear(c->currentRotation, aboutZ(0.002f), 1e-9f);
}

TEST(ExtraRotMultiCtrl, CombinesWithTheAnimatedRotation) {
  eAnimate anim;
  eSRP base = placed(1, 2, 3);
  base.rot = aboutZ(0.5f);
  // A unit quaternion, as 0.36 + 0.64 = 1. It turns about Y and the base about Z, so the two
  // orders of multiplication give different results.
  const eQuat extra{0, 0.6f, 0, 0.8f};
  for (bool post : {false, true}) {
    eRefPtr<eExtraRotMultiCtrl> c(new eExtraRotMultiCtrl(new ConstSRPCtrl(base)));
    // The current rotation already equals the target, so the easing changes nothing and only the
    // combination is tested.
    c->extraRotation = c->currentRotation = extra;
    c->postMultiply = post;
    eSRP v = c->evaluateAnim(anim);
    expectQuatNear(v.rot, post ? base.rot * extra : extra * base.rot);
    EXPECT_EQ(v.pos.y, 2);
  }
  eRefPtr<eTransform> parent(new eTransform("parent", nullptr));
  parent->setRotation(aboutZ(0.3f));
  // The world rotation has to be computed after setRotation and before the controller reads it.
  parent->computeWorldSRP();
  eRefPtr<eExtraRotMultiCtrl> c(new eExtraRotMultiCtrl(new ConstSRPCtrl(base)));
  c->extraRotation = c->currentRotation = extra;
  c->applyInWorld = true;
  c->worldTransform = parent.get();
  // In world mode the animated rotation drops out: the result is the extra rotation times the
  // inverse of the parent's world rotation.
  expectQuatNear(c->evaluateAnim(anim).rot, extra * aboutZ(0.3f).inverse());
}

TEST(ExtraCtrls, WithoutAWrappedControllerAnswerTheFixedValue) {
  eAnimate anim;
  const eSRP fixed = placed(4, 5, 6);
  eRefPtr<eExtraRotMultiCtrl> rot(new eExtraRotMultiCtrl(fixed));
  EXPECT_TRUE(rot->evaluate(2).equals(fixed));
  EXPECT_TRUE(rot->evaluateAnim(anim).equals(fixed));
  EXPECT_TRUE(rot->evaluateDeltaAnim(anim).isIdentity());

  eRefPtr<eTransform> bone(new eTransform("bone", nullptr));
  bone->setPosition({7, 8, 9});
  eExtraPosMultiCtrl* pos = nullptr;
  // The bone has no controller to wrap, so its local SRP becomes the fixed value. The new
  // controller is handed back through the second argument.
  installExtraPosCtrl(bone.get(), pos);
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(bone->getCtrl(), pos);
  EXPECT_TRUE(pos->evaluate(0).equals(bone->local()));
  EXPECT_EQ(pos->evaluateAnim(anim).pos.z, 9);

  // This plain controller doesn't ease: its first evaluation already gives the full rotation.
  eRefPtr<eExtraRotCtrl> plain(new eExtraRotCtrl);
  plain->extraRotation = aboutZ(1);
  expectQuatNear(plain->evaluate(0), aboutZ(1));
}

TEST(ExtraPosMultiCtrl, ScalesOrOffsetsInWorldAxes) {
  eAnimate anim;
  eRefPtr<eTransform> parent(new eTransform("parent", nullptr));
  eTransform* bone = new eTransform("bone", parent.get());
  bone->setCtrl(new ConstSRPCtrl(placed(1, 2, 3)));
  eSRPCtrl* own = bone->getCtrl();
  eExtraPosMultiCtrl* pos = nullptr;
  installExtraPosCtrl(bone, pos);
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(pos->wrappedCtrl.get(), own);
  EXPECT_EQ(pos->worldTransform, parent.get());
  // A second install finds the controller already on the bone and returns it, so extra controllers
  // of this kind don't pile up.
  eExtraPosMultiCtrl* again = nullptr;
  installExtraPosCtrl(bone, again);
  EXPECT_EQ(again, pos);

  // Scale mode multiplies axis by axis: (1, 2, 3) by (2, 3, 4) gives (2, 6, 12).
  pos->positionScale = {2, 3, 4};
  pos->scaleFactor = 0.5f;
  eSRP v = pos->evaluateAnim(anim);
  EXPECT_EQ(v.pos.x, 2);
  EXPECT_EQ(v.pos.y, 6);
  EXPECT_EQ(v.pos.z, 12);
  EXPECT_EQ(v.scale, 0.5f);

  // The parent turned a quarter about Z and scaled 2: a world offset along X is (0, -0.5, 0) in its frame.
  parent->setRotation(aboutZ(3.14159265f / 2));
  parent->setScale(2);
  parent->computeWorldSRP();
  pos->scaleMode = false;
  pos->scaleFactor = 1;
  pos->worldOffset = {1, 0, 0};
  v = pos->evaluateAnim(anim);
  // Undoes the parent's transform: (0, -0.5, 0) turned by a quarter about Z is (0.5, 0, 0), and
  // times 2 it is the world offset (1, 0, 0) again.
  const ePoint3 back = parent->world().rot.rotateVector(v.pos - ePoint3{1, 2, 3}) * 2;
  EXPECT_NEAR(back.x, 1, 1e-5);
  EXPECT_NEAR(back.y, 0, 1e-5);
}

// An actor with a bone below it; gadgets begin without a state (the defaults apply).
struct GadgetTest : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  Actor* actor = nullptr;
  eTransform* bone = nullptr;
  eSRPCtrl* own = nullptr;

  void SetUp() override {
    // The scene is made current before the actor is created in it. TearDown clears the current
    // scene while the fixture still holds its reference.
    eScene::setCurrent(scene.get());
    actor = new Actor("a", scene.get());
    // With no state the gadgets look for the bone by this default name, so the name is what
    // connects them to it.
    bone = new eTransform(eLookAtCtrl::DEFAULT_BONE, actor);
    own = new ConstSRPCtrl(placed(0, 0, 10));
    bone->setCtrl(own);
  }
  void TearDown() override { eScene::setCurrent(nullptr); }
};

TEST_F(GadgetTest, LookAtWrapsOnceAndEndRestores) {
  eRefPtr<eLookAtCtrl> first(new eLookAtCtrl);
  first->begin(actor, nullptr);
  ASSERT_NE(first->extraCtrl(), nullptr);
  EXPECT_EQ(bone->getCtrl(), first->extraCtrl());
  EXPECT_EQ(first->extraCtrl()->wrappedCtrl.get(), own);

  // A second look-at takes the place of the first one's controller and wraps the original, not the
  // first one.
  eRefPtr<eLookAtCtrl> second(new eLookAtCtrl);
  second->begin(actor, nullptr);
  EXPECT_EQ(bone->getCtrl(), second->extraCtrl());
  EXPECT_EQ(second->extraCtrl()->wrappedCtrl.get(), own);
  second->end();
  EXPECT_EQ(bone->getCtrl(), own);
  // The first gadget's controller is no longer on the bone, so its end can't remove it and raises
  // a fatal error.
  EXPECT_THAT(fatalMessageOf([&] { first->end(); }), HasSubstr("problems"));
}

TEST_F(GadgetTest, EndAfterLookAtAndNeckKeepsTheNeck) {
  eRefPtr<eLookAtCtrl> look(new eLookAtCtrl);
  look->begin(actor, nullptr);
  eRefPtr<eGiraffeNeck> neck(new eGiraffeNeck);
  neck->begin(actor, nullptr);
  ASSERT_EQ(bone->getCtrl(), neck->extraCtrl());
  EXPECT_EQ(neck->extraCtrl()->wrappedCtrl.get(), look->extraCtrl());
  // The chain is neck, look-at, original. Ending the look-at takes its link out of the middle and
  // joins the neck to the original, so gadgets may end in another order than the reverse of their
  // begin.
  look->end();
  EXPECT_EQ(bone->getCtrl(), neck->extraCtrl());
  EXPECT_EQ(neck->extraCtrl()->wrappedCtrl.get(), own);
  neck->end();
  EXPECT_EQ(bone->getCtrl(), own);
}

TEST_F(GadgetTest, BoneWithoutControllerKeepsItsLocalSRP) {
  bone->setCtrl(nullptr);
  bone->setPosition({3, 4, 5});
  eRefPtr<eGiraffeNeck> neck(new eGiraffeNeck);
  neck->begin(actor, nullptr);
  eAnimate anim;
  EXPECT_EQ(neck->extraCtrl()->evaluateAnim(anim).pos.y, 4);
  // World values are computed from the actor down, because the bone's follow from its parent's.
  actor->computeWorldSRP();
  bone->computeWorldSRP();
  neck->setMinHeight(20, true);
  EXPECT_EQ(neck->extraCtrl()->worldOffset.z, 20);
  neck->end();
  // The bone had no controller before, so end leaves it with none and doesn't keep the fixed value
  // installed.
  EXPECT_EQ(bone->getCtrl(), nullptr);
}

TEST_F(GadgetTest, DisabledLookAtResetsItsTarget) {
  eRefPtr<eLookAtCtrl> look(new eLookAtCtrl);
  look->begin(actor, nullptr);
  look->setTargetRotation(aboutZ(1));
  // While disabled, a new target doesn't reach the controller.
  EXPECT_EQ(look->extraCtrl()->extraRotation, eQuat::identity());
  look->setEnabled(true);
  look->setPitch(16384);
  eQuat q;
  q.setAxisAngle16(ePoint3{0, 1, 0}, 16384);
  EXPECT_EQ(look->extraCtrl()->extraRotation, q);
  look->update(&actor->anim());
  EXPECT_EQ(look->extraCtrl()->extraRotation, q);
  // The target is back at identity after the next update; an enabled update, as above, leaves it
  // alone.
  look->setEnabled(false);
  look->update(&actor->anim());
  EXPECT_EQ(look->extraCtrl()->extraRotation, eQuat::identity());
  look->end();
}

TEST_F(GadgetTest, SetRotationTurnsOverMaxTime) {
  eRefPtr<eSetRotation> spin(new eSetRotation);
  spin->begin(actor, nullptr);
  spin->setEnabled(true);
  actor->anim().setLastDelta(1);
  // With a delta of 1 the turn takes ten updates of 9 degrees: 45 after five, 90 after ten, and
  // then it stays there. The steps share one gadget, so their frames add up.
  spin->setRotation(90);
  struct Step {
    int frames;
    float angle;
  };
  for (const Step& s : {Step{5, 45}, Step{5, 90}, Step{3, 90}}) {
    for (int i = 0; i < s.frames; ++i) spin->update(&actor->anim());
    EXPECT_FLOAT_EQ(spin->currentAngle(), s.angle);
  }
  // Asking for the angle already reached makes a full turn more: 90 + 360 = 450. The angle isn't
  // wrapped, and the expected rotation is built from 450 too.
  spin->setRotation(90);
  for (int i = 0; i < 10; ++i) spin->update(&actor->anim());
  EXPECT_FLOAT_EQ(spin->currentAngle(), 450);
  eQuat q;
  q.setAxisAngle16(ePoint3{0, 1, 0}, int32_t(450 * eSetRotation::DEGREES_TO_ANGLE16));
  EXPECT_EQ(spin->extraCtrl()->extraRotation, q);
  spin->end();
}

TEST_F(GadgetTest, Errors) {
  eRefPtr<eLookAtCtrl> look(new eLookAtCtrl);
  bone->setName("elsewhere");
  EXPECT_THAT(fatalMessageOf([&] { look->begin(actor, nullptr); }), HasSubstr("no bone named: 'Dummy01'"));
  // The search now finds the actor itself. Hanging the gadget's controller there is refused as a
  // cycle, by the look-at and by the neck with messages of their own.
  actor->setName(eLookAtCtrl::DEFAULT_BONE);
  EXPECT_THAT(fatalMessageOf([&] { look->begin(actor, nullptr); }),
              HasSubstr("_neckBone==getActor(): cylcle eRef."));
  eRefPtr<eGiraffeNeck> neck(new eGiraffeNeck);
  EXPECT_THAT(fatalMessageOf([&] { neck->begin(actor, nullptr); }), HasSubstr("cyclic eRef..."));
}

TEST(XformOp, LookAtOperationRotatesAndPassesOn) {
  struct Recorder : eXformOp {
    void apply(eMatrix4& m) override { seen = m; }
    eMatrix4 seen{};
  };
  eRefPtr<eLookAtCtrl> look(new eLookAtCtrl);
  Recorder rec;
  look->next = &rec;
  look->setEnabled(true);
  look->setTargetRotation(aboutZ(1));  // no extra controller: the operation's own target
  look->restart();                    // factor 1: the next apply jumps to the target
  look->setTargetRotation(aboutZ(1));
  eMatrix4 m = eMatrix4::identity();
  m.m[12] = 5;
  look->apply(m);
  expectQuatNear(look->currentRotation(), aboutZ(1));
  eMatrix4 r;
  r.setRotation(aboutZ(1));
  // The expected matrix is the translation by 5 along X multiplied by the rotation, in this order;
  // swapped factors would give another result.
  const eMatrix4 expected = eMatrix4::multiply([] {
    eMatrix4 t = eMatrix4::identity();
    t.m[12] = 5;
    return t;
  }(), r);
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(m.m[i], expected.m[i], 1e-6);
    // The next operation must receive the matrix after the rotation, not the one passed in.
    EXPECT_EQ(rec.seen.m[i], m.m[i]);
  }
}

}  // namespace
