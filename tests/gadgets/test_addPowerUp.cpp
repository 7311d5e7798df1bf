// The power-up attachment: under the actor with a scale that cancels the actor's, in the scene's shared group,
// forwarded messages, the visibility status and an empty class name.
#include "ScriptedGadgets.h"
#include "engine/gadgets/AddPowerUp.h"

namespace {


constexpr const char* GLOW = "actor Glow {\n  when world.ping() {\n    println(\"Glow: ping\")\n  }\n}\n";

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
  EXPECT_FLOAT_EQ(power->powerUp()->local().scale, 0.25f);
  EXPECT_TRUE(power->status("isTargetVisible", nullptr));
  power->powerUp()->clearFlags(eNode::SHOWN);
  EXPECT_FALSE(power->status("isTargetVisible", nullptr));

  EXPECT_EQ(ScriptedScene::call(a, "ping"), "Glow: ping\n");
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
  EXPECT_EQ(ScriptedScene::start(empty), "b: nodeName or powerUpName not initialized correctly\nActor: Empty\n");
  EXPECT_EQ(static_cast<eAddPowerUp*>(empty->findGadget(eAddPowerUp::staticTypeInfo()))->powerUp(), nullptr);
}
