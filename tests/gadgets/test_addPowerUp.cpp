// The power-up attachment: under the actor with a scale that cancels the actor's, in the scene's shared group,
// forwarded messages, the visibility status, an empty class name, and the reattach path.
#include "ScriptedGadgets.h"
#include "core/FatalMessage.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/gadgets/AddPowerUp.h"
#include "engine/scene/ALBox.h"
#include "engine/script/compiler/compileScriptClass.h"

namespace {
// The gadget under test creates a second actor from a class file when its owner starts, and the
// tests cover three places for it: under the owner, in a group shared by the scene, or in place of
// a named child node. Glow prints a line when pinged, so a message forwarded by the holder can be
// seen in the captured output. The class file has to be written before the holder starts.
constexpr const char* GLOW = "actor Glow {\n  when world.ping() {\n    println(\"Glow: ping\")\n  }\n}\n";

// The properties follow the gadget's name directly, so they may be empty, a list in parentheses,
// or such a list with further prop lines after it.
std::string holderClass(const char* properties) {
  return std::string("?actor Holder {\n  gadget eAddPowerUp power") + properties +
         "\n  prop power.powerUpName = \"scripts/glow.def\"\n  void ping() {\n    power.forward(\"ping\")\n  }\n}\n";
}
}  // namespace

TEST(AddPowerUp, HangsUnderTheActorCancellingItsScaleAndForwards) {
  ScriptedScene s;
  s.files.write("scripts/glow.def", GLOW);
  const std::string text = holderClass("");
  Actor* a = s.add(text.c_str());
  ASSERT_TRUE(a);
  a->setScale(4);
  a->computeWorldSRP();
  ScriptedScene::start(a);
  auto* power = static_cast<eAddPowerUp*>(a->findGadget(eAddPowerUp::staticTypeInfo()));
  ASSERT_TRUE(power->powerUp());
  EXPECT_EQ(power->powerUp()->parent(), a);
  EXPECT_STREQ(power->powerUp()->name().c_str(), eAddPowerUp::POWER_UP_NAME);
  // The owner's scale of 4 times 0.25 is 1, so the power-up keeps its own size in the world.
  EXPECT_FLOAT_EQ(power->powerUp()->local().scale, 0.25f);
  EXPECT_TRUE(power->status("isTargetVisible", nullptr));
  power->powerUp()->clearFlags(eNode::SHOWN);
  EXPECT_FALSE(power->status("isTargetVisible", nullptr));

  // The call runs the holder's ping function, which forwards the message to Glow's handler, and
  // that prints the line.
  EXPECT_EQ(ScriptedScene::call(a, "ping"), "Glow: ping\n");
  // This reference keeps the power-up alive after the owner's end, so that its missing parent can
  // be checked.
  eRefPtr<Actor> kept = power->powerUp();
  a->end();
  EXPECT_EQ(kept->parent(), nullptr);
}

TEST(AddPowerUp, PowerUpsShareTheScenesGroupAndAnEmptyClassOnlyPrints) {
  ScriptedScene s;
  s.files.write("scripts/glow.def", GLOW);
  const std::string text = holderClass("(attachToSceneRoot = true)");
  Actor* a = s.add(text.c_str());
  Actor* b = s.add(text.c_str());
  ScriptedScene::start(a);
  ScriptedScene::start(b);
  auto* pa = static_cast<eAddPowerUp*>(a->findGadget(eAddPowerUp::staticTypeInfo()));
  auto* pb = static_cast<eAddPowerUp*>(b->findGadget(eAddPowerUp::staticTypeInfo()));
  ASSERT_TRUE(pa->powerUp() && pb->powerUp());
  EXPECT_EQ(pa->powerUp()->parent(), pb->powerUp()->parent());
  EXPECT_STREQ(pa->powerUp()->parent()->name().c_str(), eAddPowerUp::SCENE_GROUP_NAME);

  Actor* empty = s.add("?actor Empty {\n  gadget eAddPowerUp power\n}\n");
  // Without a class name the start prints this and carries on, leaving the gadget with no
  // power-up.
  EXPECT_EQ(ScriptedScene::start(empty), "b: nodeName or powerUpName not initialized correctly\nActor: Empty\n");
  EXPECT_EQ(static_cast<eAddPowerUp*>(empty->findGadget(eAddPowerUp::staticTypeInfo()))->powerUp(), nullptr);
}

namespace {
// The first three values are the lower corner and the last three the upper one, here the same on
// each axis.
eALBoxCoords boxOf(float lo, float hi) { return eALBoxCoords{{lo, lo, lo, hi, hi, hi}}; }
}  // namespace

TEST(AddPowerUp, ReattachTakesThePlaceholdersControllersAndTheActorsBoxes) {
  // Declared before the scene, so it is destroyed after it and is still installed while the actors
  // end.
  TestHost host;
  ScriptedScene s;
  s.files.write("scripts/glow.def", GLOW);
  const std::string text = holderClass("(reattachToParentSpace = true)\n  prop power.nodeName = \"spot\"");
  Actor* a = s.add(text.c_str());
  ASSERT_TRUE(a);
  eRefPtr<eFloatCtrl> scale(new eFloatLeafCtrl(3));
  eRefPtr<eTransform> spot(new eTransform);
  spot->setName("spot");
  // Only the scale is controlled, by a constant 3; that value turns up again in the last check of
  // this test.
  spot->setCtrl(new eSRPCombineCtrl(scale.get(), nullptr, nullptr));
  a->attachChild(spot.get());
  eRefPtr<eGroup> part(new eGroup("part", a));
  new eALBox(part.get(), boxOf(-5, 1));
  eRefPtr<Actor> prototype = getActorPrototype("scripts/glow.def");
  // The box goes on the class's prototype before the start, so that the actor made from it has
  // one.
  new eALBox(prototype.get(), boxOf(0, 8));
  ScriptedScene::start(a);
  auto* power = static_cast<eAddPowerUp*>(a->findGadget(eAddPowerUp::staticTypeInfo()));
  Actor* p = power->powerUp();
  ASSERT_TRUE(p);
  // The power-up replaces the placeholder, which leaves the tree and survives only through the
  // reference held here.
  EXPECT_EQ(spot->parent(), nullptr);
  ASSERT_TRUE(p->getCtrl() && p->getCtrl()->isKindOf<eSRPCombineCtrl>());
  // The very same controller object is taken over, not a copy of it.
  EXPECT_EQ(static_cast<eSRPCombineCtrl*>(p->getCtrl())->scaleCtrl.get(), scale.get());
  EXPECT_TRUE(p->hasFlags(ePivot::RELATIVE_CTRL));

  eGroup* boxed = p->parent();
  ASSERT_TRUE(boxed);
  EXPECT_EQ(boxed->name(), eString("#albox of Holder"));
  EXPECT_EQ(boxed->child(0), p);
  ASSERT_TRUE(boxed->getALBox());
  // The group's box encloses both boxes. The part's runs from -5 to 1; the power-up's, 0 to 8, is
  // centred to -4 to 4. Together they give -5 to 4.
  const eALBoxCoords c = boxed->getALBox()->getBox();
  EXPECT_FLOAT_EQ(c.v[0], -5);
  EXPECT_FLOAT_EQ(c.v[5], 4);  // the power-up's box, centred on it as it began
  // The boxes have moved into the group's box, so neither the part nor the power-up keeps its own.
  EXPECT_EQ(part->getALBox(), nullptr);
  EXPECT_EQ(p->getALBox(), nullptr);

  eRefPtr<eTransform> camera(new eTransform);
  // The observer is set before billboarding is switched on and updated.
  host.observer = camera.get();
  eRefPtr<eMsg> on(new eMsg("enableBillboarding"));
  power->receiveMsg(on.get());
  power->update(&a->anim());
  EXPECT_FLOAT_EQ(p->local().scale, 3);
}

TEST(AddPowerUp, ReattachNeedsACollisionBoxOnThePowerUp) {
  ScriptedScene s;
  s.files.write("scripts/glow.def", GLOW);
  const std::string text = holderClass("(reattachToParentSpace = true)\n  prop power.nodeName = \"spot\"");
  Actor* a = s.add(text.c_str());
  ASSERT_TRUE(a);
  eRefPtr<eTransform> spot(new eTransform);
  spot->setName("spot");
  a->attachChild(spot.get());
  // The setup matches the previous test's except that no box is added to Glow's prototype, and the
  // start then ends in a fatal message.
  const std::string fault = fatalMessageOf([&] { ScriptedScene::start(a); });
  EXPECT_EQ(fault.substr(0, 62), "target[scripts/glow.def]\"$/Holder/targetPowerUp\" has no ALBox.");
}
