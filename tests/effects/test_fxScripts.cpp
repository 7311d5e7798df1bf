// The effect gadgets as scripts declare and drive them: properties, messages and events through the compiler.
#include <gtest/gtest.h>

#include "FxTestUtil.h"
#include "effects/FSSprite.h"
#include "effects/electricity.h"
#include "effects/particleManager.h"
#include "effects/particles/ParticleEmiter.h"
#include "effects/trialEffect.h"
#include "engine/render/fullScreenEffects.h"
#include "gadgets/ScriptedGadgets.h"
#include "net/NetMgr.h"
#include "net/splitscreen/theMPGame.h"
#include "particles/ParticlesTestUtil.h"

namespace {
// The corners are given with minX above maxX, so the gadget has to sort them. The sparks' z offset
// is set through a member of a property, and the two event handlers print lines that the test
// looks for in the output.
constexpr const char* FENCE = R"(?actor Fence {
  gadget eElectricity arc(minX = 50.0 maxX = -50.0 maxZ = 20.0 numSegments = 4 activeTime = 3.0 notActiveTime = 2.0 blendMode = MATERIAL_BLEND)
  gadget eParticleManager sparks(particleName = "particle/fx/sparks.ar" maxNumParticles = 2 attachToSceneRoot = true offset.z = 5.0)
  gadget eTrialEffectGadget trail(textureName = "fx/streak.tga")
  node eTransform spot("../spot")
  void spawn() {
    sparks.attachTo(spot)
    trail.startTrial()
  }
  void off() {
    arc.disableElectricity()
  }
  when arc.isNotActive() {
    println("Fence: off")
  }
  when arc.isActive() {
    println("Fence: on")
  }
}
)";
}  // namespace

TEST(FxScripts, PropertiesMessagesAndEventsReachTheGadgets) {
  ScriptedScene s;
  auto* emitter = new ePointEmiter;
  plainSet(emitter, 10, 8, 5);
  // The resources are stored under the names the script uses before the actor is created, so the
  // gadgets find them there and no files are needed.
  eResourceStorage::instance().addNamed("particle/fx/sparks.ar", &loadParticleResource, emitter);
  eRefPtr<eBitmap> streak(new eBitmap);
  streak->setName("fx/streak.tga");
  eResourceStorage::instance().addNamed("fx/streak.tga", &loadBitmapResource, streak.get());
  // The node sits directly under the scene, where the script's path finds it by going up one level
  // from the actor.
  auto* spot = new eTransform("spot", s.scene.get());
  spot->setPositionXYZ(1, 2, 3);
  Actor* a = s.add(FENCE);
  ASSERT_NE(a, nullptr);
  ScriptedScene::start(a);
  auto* arc = static_cast<eElectricity*>(a->findGadget(eElectricity::staticTypeInfo()));
  auto* sparks = static_cast<eParticleManager*>(a->findGadget(eParticleManager::staticTypeInfo()));
  auto* trail = static_cast<eTrialEffectGadget*>(a->findGadget(eTrialEffectGadget::staticTypeInfo()));
  ASSERT_TRUE(arc && sparks && trail);
  EXPECT_EQ(arc->minCorner(), (ePoint3{-50, 0, 0}));
  EXPECT_EQ(arc->mesh()->material()->blendMode(), eMaterial::TM_BLEND);
  EXPECT_EQ(sparks->poolSize(), 2);

  ScriptedScene::call(a, "spawn");
  // The holder stands at the spot (1, 2, 3) plus the script's z offset of 5, which gives z = 8.
  EXPECT_EQ(sparks->holder(0)->local().pos, (ePoint3{1, 2, 8}));
  EXPECT_TRUE(trail->isActive());
  ScriptedScene::call(a, "off");
  EXPECT_FALSE(arc->mesh()->hasFlags(eNode::SHOWN));

  // The script has just switched the arc off, so it is restarted to run through its active and
  // inactive times again. Both events must show up within the ten frames; their order is not
  // checked.
  arc->restart();
  const std::string out = ScriptedScene::frames(a, 10);
  EXPECT_NE(out.find("Fence: off"), std::string::npos) << out;
  EXPECT_NE(out.find("Fence: on"), std::string::npos) << out;
  // The storage is shared by the whole process, so the entries would otherwise still be found by
  // later tests.
  eResourceStorage::instance().clearAll();
}

TEST(FxViews, ASpriteOfASplitScreenPlayerBindsToThatPlayersViewInsteadOfTheHook) {
  eRefPtr<eScene> scene(new eScene);
  eScene::setCurrent(scene.get());
  Actor* first = new Actor("$hero", scene.get());
  Actor* second = new Actor("$hero_2", scene.get());
  eMPGame& game = theMPGame();
  game.addPlayer(first, nullptr);
  game.addPlayer(second, nullptr);
  game.setPlayersInGame(2);
  theNetMgr().setPlayerAvatarSlot(0, 0);
  theNetMgr().setPlayerAvatarSlot(1, 1);
  // The hook starts out empty, so a sprite that took it instead of the player's view would show up
  // in the check after begin.
  gleSetFSDrawHook(nullptr);
  eRefPtr<eFSSprite> sprite(new eFSSprite);
  sprite->begin(second, nullptr);
  EXPECT_EQ(sprite->playerIndex(), 1);
  EXPECT_EQ(currentFSDrawHook(), nullptr);
  // The overlay is checked after an update, and for both players, so a sprite bound to the wrong
  // view fails too.
  sprite->update(nullptr);
  EXPECT_EQ(game.entry(1).overlay, sprite.get());
  EXPECT_EQ(game.entry(0).overlay, nullptr);
  // The sprite ends while its player still exists. The player list and the current scene are
  // global and go back to their single-player state for later tests.
  sprite->end();
  game.removeAllPlayers();
  game.setPlayersInGame(1);
  eScene::setCurrent(nullptr);
}
