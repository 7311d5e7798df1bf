// The effect attach: a shared root group, placing and playing at a node, hiding on restart.
#include "ScriptedGadgets.h"
#include "core/FatalMessage.h"
#include "core/lang/Message.h"
#include "engine/anim/Track.h"
#include "engine/gadgets/AddFX.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Proxy.h"

namespace {
// Two actors of the same class each get their own effect but share one named root group under the
// scene. The test follows one effect from disabled after the start, through the script's fire
// function, which places it at the spot node and enables it, to restart, which disables it again.
// A gadget without an effect name ends in a fatal message at the start.
constexpr const char* SPARKS = R"(?actor Sparks {
  gadget eAddFX fx(fxArName = "spark")
  node eTransform spot("../spot")
  void fire() {
    fx.attachAndPlayAtNode(spot)
  }
}
)";

void storeEffect(const char* name) {
  eRefPtr<ePivot> effect(new ePivot);
  effect->anim().addTrack(new eTrack("burst", 0, 10, LOOP_SINGLE));
  eResourceStorage::instance().addNamed(name, &loadFxResource, effect.get());
}
}  // namespace

TEST(AddFX, EffectsShareTheRootAndPlayWhereTheyAreSent) {
  ScriptedScene s;
  storeEffect("spark");
  // The script's path "../spot" leads from the actor to its parent, so the node has to hang beside
  // the actors in the scene.
  eTransform* spot = new eTransform("spot", s.scene.get());
  spot->setPositionXYZ(10, 20, 30);
  // Brings the node's world placement up to date with the new position before the effect is sent
  // there.
  spot->computeWorldSRP();
  Actor* a = s.add(SPARKS);
  Actor* b = s.add(SPARKS);
  ASSERT_TRUE(a && b);
  ScriptedScene::start(a);
  ScriptedScene::start(b);
  auto* fa = static_cast<eAddFX*>(a->findGadget(eAddFX::staticTypeInfo()));
  auto* fb = static_cast<eAddFX*>(b->findGadget(eAddFX::staticTypeInfo()));
  ASSERT_TRUE(fa->effect() && fb->effect());
  EXPECT_EQ(fa->root(), fb->root());
  EXPECT_STREQ(fa->root()->name().c_str(), eAddFX::ROOT_GROUP_NAME);
  EXPECT_EQ(fa->root()->parent(), s.scene.get());
  EXPECT_NE(fa->effect(), fb->effect());
  EXPECT_FALSE(fa->effect()->hasFlags(eNode::ENABLED));

  ScriptedScene::call(a, "fire");
  EXPECT_TRUE(fa->effect()->hasFlags(eNode::ENABLED));
  EXPECT_EQ(fa->effect()->local().pos, (ePoint3{10, 20, 30}));
  fa->restart();
  EXPECT_FALSE(fa->effect()->hasFlags(eNode::ENABLED));

  Actor* empty = s.add("?actor Empty {\n  gadget eAddFX fx\n}\n");
  // The compared prefix is exactly 33 characters long; what follows it in the message is left
  // unchecked.
  EXPECT_EQ(fatalMessageOf([&] { ScriptedScene::start(empty); }).substr(0, 33), " 'fxArName' must be initialized\n\n");
}
