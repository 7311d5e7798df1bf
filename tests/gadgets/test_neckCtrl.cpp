// The neck control: nothing turns without its switches, the look-at mode turns the bone, deactivation resets it.
#include "ScriptedGadgets.h"
#include "core/FatalMessage.h"
#include "engine/gadgets/NeckCtrl.h"

namespace {
// The given properties follow enabled = true inside the same parentheses. The off method lets a
// test deactivate the gadget through the script.
std::string neckClass(const char* properties) {
  return std::string("?actor Looker {\n  gadget eNeckCtrl neck(enabled = true ") + properties +
         ")\n  prop neck.boneName = \"head\"\n  void off() {\n    neck.deactivate()\n  }\n}\n";
}

struct Looker {
  TestHost host;
  ScriptedScene s;
  std::string text;
  Actor* actor = nullptr;
  eNeckCtrl* neck = nullptr;

  // The hero and the head bone must exist before the start, because the gadget looks for its bone
  // then and a missing one is fatal. The hero stands at 45 degrees between two axes, so there is
  // something to turn towards.
  explicit Looker(const char* properties) : text(neckClass(properties)) {
    Actor* hero = s.add("?actor Hero {\n}\n");
    hero->setPositionXYZ(300, -300, 0);
    hero->computeWorldSRP();
    host.hero = hero;
    actor = s.add(text.c_str());
    new eTransform("head", actor);
    ScriptedScene::start(actor);
    neck = static_cast<eNeckCtrl*>(actor->findGadget(eNeckCtrl::staticTypeInfo()));
  }
  // Answers the identity also when there is no control at all. The first test therefore checks
  // that the control exists before it trusts an unturned result.
  eQuat extra() const { return neck->extraCtrl() ? neck->extraCtrl()->extraRotation : eQuat::identity(); }
};
}  // namespace

TEST(NeckCtrl, WithoutItsSwitchesNothingTurnsAndTheLookAtModeTurns) {
  Looker plain("");
  ASSERT_TRUE(plain.neck && plain.neck->extraCtrl());
  plain.neck->update(&plain.actor->anim());
  EXPECT_EQ(plain.extra(), eQuat::identity());

  Looker yaw("allowYaw = true");
  yaw.neck->update(&yaw.actor->anim());
  EXPECT_NE(yaw.extra(), eQuat::identity());
  // The rotation is back at the identity right after the call, with no further update in between.
  ScriptedScene::call(yaw.actor, "off");
  EXPECT_EQ(yaw.extra(), eQuat::identity());
  EXPECT_FALSE(yaw.neck->isActive());

  // The look-at switch is enough to turn the bone, even though allowYaw is not given here.
  Looker look("lookAtNegZ = true");
  look.neck->update(&look.actor->anim());
  EXPECT_NE(look.extra(), eQuat::identity());
}

TEST(NeckCtrl, AMissingBoneIsFatal) {
  ScriptedScene s;
  // The class does not set enabled, so the bone is looked for whether or not the script asks for
  // it.
  Actor* a = s.add("?actor Headless {\n  gadget eNeckCtrl neck\n  prop neck.boneName = \"head\"\n}\n");
  ASSERT_TRUE(a);
  // Only the first 45 characters are compared, which cuts the actor's name after Head.
  EXPECT_EQ(fatalMessageOf([&] { ScriptedScene::start(a); }).substr(0, 45),
            "eNeckCtrl cannot find bone head in actor Head");
}
