// The multiplayer power-ups on the machine that decides: fuel units of the magnet, the Dynamite's throw and
// detonation, frags with their floor and warm-up, the attack multiplier's clamp, the panel's texts, and the view cone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/EggsFactory.h"
#include "core/lang/Message.h"
#include "core/math/Crc32.h"
#include "effects/FireFlamerEffect.h"
#include "effects/Shaft.h"
#include "engine/gadgets/ExtraAlbox.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/model/BoneCtrl.h"
#include "engine/physics/TraceVariants.h"
#include "engine/scene/Group.h"
#include "engine/scene/Transform.h"
#include "engine/scene/isInViewCone.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "match/ItemSelector.h"
#include "match/Magnet.h"
#include "match/PowerUpMP.h"
#include "net/NetMgr.h"
#include "net/splitscreen/theMPGame.h"
#include "session/LevelList.h"
#include "ui/UIManager.h"

namespace {
// Both heroes' handlers write to this one list, so an entry tells which event was sent and in what
// order, but not which hero it went to. SetUp empties it, and a test that compares the whole list
// clears it again before the step it checks.
std::vector<std::string> events;
// Notes the name and ignores any payload, so one function can serve both registrations in SetUp.
int recordEvent(eObject*, eMsg* msg) {
  events.push_back(msg->name().c_str());
  return 1;
}

// A sub-factory that always has an egg to lend, or never.
class TestFactory : public eEggsFactory {
 public:
  // Answers from a flag the test flips: with no free egg, the manager behaves as if the one
  // dynamite is already thrown.
  bool hasFreeEgg() override { return free; }
  bool free = true;
};

// Two heroes, each with a manager whose events are recorded; this machine serves a networked game.
class PowerUpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { eCrc32::initTable(); }
  // Builds the shared script first, then the factories, then the heroes, as each manager is given
  // a hero and the factory. Index i is kept the same for hero, player and manager, so managers[1]
  // speaks for the player added second.
  void SetUp() override {
    events.clear();
    script = new Script;
    script->addState(script.get());
    multi = new eMultiEggsFactory;
    dynamite = new TestFactory;
    dynamite->setName("Dynamite");
    glove = new TestFactory;
    glove->setName("Glove");
    // The place in this array is the weapon's offset from FIRST_FACTORY_WEAPON. Places 1 and 2 get
    // no factory here, and factoryItemCount is 4 so that the range reaches the dynamite at 3.
    multi->factories[0] = glove.get();
    multi->factories[3] = dynamite.get();
    for (int i = 0; i < 2; ++i) {
      heroes[i] = new Actor;
      heroes[i]->setName(i == 0 ? "hero" : "hero2");
      heroes[i]->setScript(script.get());
      theMPGame().addPlayer(heroes[i].get(), nullptr);
      managers[i] = new ePowerUpManagerMP;
      heroes[i]->gadgets.append(eRefPtr<Gadget>(managers[i].get()));
      // The qualified call runs Gadget's own begin and not an override in the manager, so the
      // fields below are set by hand.
      managers[i]->Gadget::begin(heroes[i].get(), nullptr);
      managers[i]->gadgetIndex = 0;
      managers[i]->playerIndex = i;
      managers[i]->factory = multi.get();
      managers[i]->factoryItemCount = 4;
      // Registered without a name, this handler receives the various power-up events the tests
      // look for. The registration below names forwardToThrown, whose message is declared with an
      // eString2 argument.
      heroes[i]->registerMsgHandler(nullptr, &recordEvent, nullptr, nullptr);
      heroes[i]->registerMsgHandler(nullptr, &recordEvent, "forwardToThrown", eString2::staticTypeInfo());
    }
    // Two players, one local view and the server flag together make this machine the deciding side
    // of a network game. Tests of split screen switch to ALL_VIEWS.
    theMPGame().setPlayersInGame(2);
    theMPGame().setViewPlayer(0);
    theMPGame().setServer(true);
  }
  // The game and the network manager are process-wide and outlive the fixture, so what a test
  // changed there is put back for the next one. Other globals, such as the gadget host or the
  // partner table, are restored by the tests that touch them.
  void TearDown() override {
    for (auto& h : heroes) h->gadgets.clear();
    theMPGame().removeAllPlayers();
    theMPGame().setPlayersInGame(1);
    theMPGame().setViewPlayer(eMPGame::ALL_VIEWS);
    theMPGame().setServer(false);
    theNetMgr().setInitialMode();
  }
  // Finds the name anywhere since the last clear, whatever its position or count. A check that an
  // event was not sent therefore needs a list in which it has not yet appeared.
  bool sent(const char* name) const {
    for (const std::string& e : events)
      if (e == name) return true;
    return false;
  }

  eRefPtr<Script> script;
  eRefPtr<eMultiEggsFactory> multi;
  eRefPtr<TestFactory> dynamite, glove;
  eRefPtr<Actor> heroes[2];
  eRefPtr<ePowerUpManagerMP> managers[2];
};
}  // namespace

TEST_F(PowerUpTest, TheMagnetBurnsOneUnitPerFiftyTicksUntilItStops) {
  ePowerUpManagerMP& m = *managers[0];
  m.ammo[ePowerUpManagerMP::MAGNET] = 3;
  m.selectWeapon(ePowerUpManagerMP::MAGNET, true);
  m.useWeapon(true);
  EXPECT_EQ(m.canChangeWeapon, 0);
  EXPECT_TRUE(sent("magnetActivated"));
  // The handler here merely records magnetActivated, so the test raises the flag itself before it
  // ticks.
  m.magnetActive = true;
  m.tickMP(1);  // the first unit goes at once, then one each time the 50 ticks of a unit are past
  EXPECT_EQ(m.ammo[ePowerUpManagerMP::MAGNET], 2);
  // A unit lasts until its 50 ticks are past, not just reached: the second unit goes on the 51st
  // tick after the first. Counted from the start, the units go on ticks 1, 52 and 103, which is
  // why the last loop runs 51 times.
  for (int t = 0; t < 50; ++t) m.tickMP(1);
  EXPECT_EQ(m.ammo[ePowerUpManagerMP::MAGNET], 2);
  m.tickMP(1);
  EXPECT_EQ(m.ammo[ePowerUpManagerMP::MAGNET], 1);
  EXPECT_FALSE(sent("magnetInactivated"));
  for (int t = 0; t < 51; ++t) m.tickMP(1);
  EXPECT_EQ(m.ammo[ePowerUpManagerMP::MAGNET], 0);
  EXPECT_TRUE(sent("magnetInactivated"));
  EXPECT_EQ(m.canChangeWeapon, 1);

  // A network client only shows what the server sends.
  theMPGame().setServer(false);
  m.ammo[ePowerUpManagerMP::MAGNET] = 3;
  // At the rate above three units would be gone by tick 103, so 200 ticks leave ample time for a
  // wrong deduction to show.
  for (int t = 0; t < 200; ++t) m.tickMP(1);
  EXPECT_EQ(m.ammo[ePowerUpManagerMP::MAGNET], 3);
  // Without a network session (split screen) a held magnet keeps its units, and a chariot power-up stays active.
  theMPGame().setViewPlayer(eMPGame::ALL_VIEWS);
  theMPGame().setServer(true);
  for (int t = 0; t < 200; ++t) m.tickMP(1);
  EXPECT_EQ(m.ammo[ePowerUpManagerMP::MAGNET], 3);
  m.ammo[ePowerUpManagerMP::CHARIOT_WHEELS] = 2;
  m.selectWeapon(ePowerUpManagerMP::CHARIOT_WHEELS, true);
  m.useWeapon(true);
  EXPECT_TRUE(sent("chariotWheelsActivated"));
  for (int t = 0; t < 200; ++t) m.tickMP(1);
  EXPECT_EQ(m.ammo[ePowerUpManagerMP::CHARIOT_WHEELS], 2);
  EXPECT_FALSE(sent("chariotWheelsInactivated"));
}

TEST_F(PowerUpTest, ADynamiteIsThrownOnReleaseAndDetonatedOnTheNext) {
  ePowerUpManagerMP& m = *managers[0];
  // Offset 3 is where SetUp placed the factory named "Dynamite".
  const int w = ePowerUpManagerMP::FIRST_FACTORY_WEAPON + 3;
  m.ammo[w] = 1;
  m.selectWeapon(w, true);
  EXPECT_TRUE(m.isDynamite(w));
  m.useWeapon(true);
  EXPECT_TRUE(sent("displayPowerArrow"));
  m.useWeapon(false);
  EXPECT_TRUE(sent("hideThePowerArrow"));
  EXPECT_TRUE(sent("throwItem"));
  // The weapon stays locked while the thrown dynamite is out, and is freed again when it is set
  // off.
  EXPECT_EQ(m.canChangeWeapon, 0);
  EXPECT_FALSE(sent("forwardToThrown"));

  dynamite->free = false;  // the thrown one is out: the next press and release set it off
  // With no ammunition left the release must still detonate, since the dynamite being set off was
  // paid for by the throw.
  m.ammo[w] = 0;
  // Cleared by hand in place of the second press, so that the release below is not taken for the
  // one that threw.
  m.thrownOnThisPress = 0;
  m.useWeapon(false);
  EXPECT_TRUE(sent("forwardToThrown"));
  EXPECT_EQ(m.canChangeWeapon, 1);
}

TEST_F(PowerUpTest, FragsGoToTheKillerAndNeverBelowThePartnerFloor) {
  ePowerUpManagerMP& victim = *managers[1];
  ePowerUpManagerMP& killer = *managers[0];
  victim.setEnergy(40);
  // The raw product would be 120. The killer's multiplier is used, not the victim's, so it is set
  // on heroes[0].
  heroes[0]->setAttackMultiplier(3);  // 40 hit points times 3 is clamped to 100
  victim.setLastAttacker(heroes[0].get());
  victim.hurt(40, false);
  EXPECT_LE(victim.energy(), 0);
  EXPECT_EQ(killer.fragCount, 1);
  // A death uses up its attacker. Without that, the next death, which has none, would be credited
  // to the same killer.
  EXPECT_EQ(victim.lastAttacker(), nullptr);

  victim.setEnergy(10);  // no attacker: the victim's own frag is lost
  victim.hurt(10, false);
  EXPECT_EQ(victim.fragCount, -1);

  theNetMgr().setWarmupMode();  // warm-up keeps every count
  victim.setEnergy(10);
  victim.setLastAttacker(heroes[0].get());
  victim.hurt(10, false);
  EXPECT_EQ(killer.fragCount, 1);
  theNetMgr().setInitialMode();

  // Cut down to 16 bits, 70000 would turn into 4464, a believable but false score.
  killer.setFragCount(70000);  // outside a 16-bit count: ignored
  EXPECT_EQ(killer.fragCount, 1);
  victim.setEnergy(0);
  // The energy check keeps one death from being counted twice when die is reached again.
  victim.die();  // a kill with no energy left changes nothing
  EXPECT_EQ(victim.fragCount, -1);
}

// The frag limit ends the match once, through the text every machine's vote takes: the server broadcasts it, a
// split-screen game tells its own vote.
TEST_F(PowerUpTest, TheFragLimitEndsTheMatchOnce) {
  // Stands in for the message display and keeps the lines in order. It lives on the stack, so it
  // must be taken out of the manager before the test returns.
  struct Texts : eNetLog {
    std::vector<std::string> lines;
    void addMessage(const char* text) override { lines.push_back(text); }
  } texts;
  theNetMgr().setMessageListener(&texts);
  ePowerUpManagerMP& victim = *managers[1];
  ePowerUpManagerMP& killer = *managers[0];
  // Energy and attacker are both set anew each time, because the kill before used them up.
  auto kill = [&] {
    victim.setEnergy(10);
    victim.setLastAttacker(heroes[0].get());
    victim.hurt(10, false);
  };
  // The first round runs inside a server session, the second without one; both must give the same
  // single text.
  for (bool session : {true, false}) {
    texts.lines.clear();
    killer.fragCount = 0;
    if (session) theNetMgr().startTestSession(true, 0);
    // The second argument is the frag limit. With 2, the first kill brings the count to 1 and
    // sends nothing, and the second reaches the limit and sends the text.
    theNetMgr().setMatchSettings(5, 2, 1, 0);
    kill();
    EXPECT_TRUE(texts.lines.empty()) << session;
    kill();
    EXPECT_EQ(texts.lines, std::vector<std::string>{"/finished"}) << session;
    theNetMgr().setFinishedMode();  // what the vote does with the text
    kill();
    EXPECT_EQ(texts.lines.size(), 1u) << "a finished match is not finished again";
    if (session) theNetMgr().endSession();
    theNetMgr().setInitialMode();
  }
  theNetMgr().setMatchSettings(5, 0, 1, 0);  // no limit: frags go on
  kill();
  // The one line is left over from the last round of the loop, so an unchanged size means that
  // this kill added none.
  EXPECT_TRUE(texts.lines.size() == 1u);
  theNetMgr().setMessageListener(nullptr);
}

// A split-screen duel respawns its heroes as a network game does; a single hero outside a network game restarts
// the level.
TEST_F(PowerUpTest, ASplitScreenRespawnKeepsTheLevelGoing) {
  // Counts restart requests instead of carrying them out, which tells a level restart from a
  // respawn in place.
  struct Host : eGadgetHost {
    int restarts = 0;
    void scheduleRestart() override { ++restarts; }
  } host;
  setGadgetHost(&host);
  theMPGame().setViewPlayer(eMPGame::ALL_VIEWS);
  theMPGame().setServer(false);
  ePowerUpManagerMP& m = *managers[1];
  m.fragCount = 2;
  m.setEnergy(0);
  eMsg respawn("reincarnateMe");
  // The message is on the stack and is delivered twice. Holding a reference keeps its count above
  // zero when a receiver takes and drops one of its own.
  respawn.ref();
  m.receiveMsg(&respawn);
  EXPECT_EQ(host.restarts, 0);
  EXPECT_EQ(m.energy(), int32_t(m.initialEnergyCount));
  EXPECT_EQ(m.fragCount, 2) << "the match's frags stay";

  // Leaves a single registered hero, the one condition changed between the two deliveries, and the
  // same message now asks for a restart.
  theMPGame().removeAllPlayers();
  theMPGame().addPlayer(heroes[1].get(), nullptr);
  m.receiveMsg(&respawn);
  EXPECT_EQ(host.restarts, 1);
  // The host is a local object, so the global pointer to it is cleared before it goes out of
  // scope.
  setGadgetHost(nullptr);
}

TEST_F(PowerUpTest, APartnerKillCostsTheKillerAFragDownToTheFloor) {
  // Both heroes run this one script, so naming it "Hero" and pairing "Hero" with itself makes them
  // partners.
  script->setName("Hero");
  const ePartnerPair kept = partnerActorPairs[0];
  partnerActorPairs[0] = ePartnerPair{eString("Hero"), eString("Hero")};
  ePowerUpManagerMP& victim = *managers[1];
  ePowerUpManagerMP& killer = *managers[0];
  // From -997 the penalty still fits and gives -998; from -998 it is held there. Both starts must
  // end on the same number.
  for (int start : {-997, -998}) {
    killer.fragCount = int16_t(start);
    victim.setEnergy(10);
    victim.setLastAttacker(heroes[0].get());
    victim.hurt(10, false);
    EXPECT_EQ(killer.fragCount, -998) << start;
  }
  partnerActorPairs[0] = kept;
}

TEST_F(PowerUpTest, ARemoteWeaponByteIsTakenOnlyBelowTwenty) {
  ePowerUpManagerMP& remote = *managers[1];
  theNetMgr().startTestSession(true, 0);
  theNetMgr().setPlayerAvatarSlot(1, 1);
  // The manager of player 1 finds its remote weapon through this mapping, so the rest of the test
  // means nothing unless it holds.
  ASSERT_EQ(theNetMgr().findPlayerBySlot(1), 1);
  theGame().setMPMode(true);
  theNetMgr().setPlayerWeapon(1, 25);
  remote.tickMP(1);
  EXPECT_NE(remote.cursor, 25);
  // The same route with 11 does move the cursor, which shows that 25 was refused for its value and
  // not because the byte never arrived.
  theNetMgr().setPlayerWeapon(1, 11);
  remote.tickMP(1);
  EXPECT_EQ(remote.cursor, 11);
  theGame().setMPMode(false);
  theNetMgr().endSession();
}

TEST_F(PowerUpTest, TheMagnetsChainRestsWithNothingAheadAndAnEmptyVictimGetsNoMessage) {
  eRefPtr<eExtraAlbox> box(new eExtraAlbox);
  eRefPtr<eMagnet> magnet(new eMagnet);
  magnet->extraAlbox = box.get();
  magnet->Gadget::begin(heroes[0].get(), nullptr);
  magnet->managers[0] = managers[0].get();
  magnet->managers[1] = managers[1].get();
  // The wearer is player 0, which leaves managers[1] as the possible victim.
  magnet->ownIndex = 0;
  eRefPtr<eGroup> chain(new eGroup("chain", nullptr));
  eTransform* parent = nullptr;
  // Each link hangs from the one before, and the first from the group, so the offsets of -20 add
  // up to a chain running straight ahead. Nodes and controllers are appended in the same order
  // because they are matched by index.
  for (int i = 0; i < eMagnet::CHAIN_NODES; ++i) {
    auto* link = new eTransform("link", parent ? static_cast<eGroup*>(parent) : chain.get());
    link->setPosition(ePoint3{0, -20, 0});
    // Starts as null and is filled in by the call below, which takes it by reference; the check
    // further down relies on that.
    eExtraPosMultiCtrl* ctrl = nullptr;
    installExtraPosCtrl(link, ctrl);
    magnet->chainNodes.append(link);
    magnet->chainControllers.append(ctrl);
    parent = link;
  }
  // No scene update runs here, so world placements are computed by hand, and for the second hero
  // after its position is set.
  heroes[0]->computeWorldSRP();
  heroes[1]->setPosition(ePoint3{0, -100, 0});
  heroes[1]->computeWorldSRP();
  heroes[1]->setFlags(eNode::ENABLED);
  managers[1]->setEnergy(0);
  managers[0]->magnetActive = true;
  magnet->step(1);
  for (int i = 1; i < eMagnet::CHAIN_NODES; ++i) {
    ASSERT_NE(magnet->chainControllers[i], nullptr);
    EXPECT_FLOAT_EQ(magnet->chainControllers[i]->scaleFactor, 1);
    EXPECT_FLOAT_EQ(magnet->chainControllers[i]->worldOffset.y, 0);
  }
  // The cooldown starts over even though the victim had no energy to give and no message went out.
  EXPECT_FLOAT_EQ(magnet->cooldown, eMagnet::COOLDOWN_TICKS);
  EXPECT_FALSE(sent("magnetTakeEnergy"));
  managers[1]->setEnergy(50);
  // Six ticks are enough for the cooldown to run out, so the magnet tries again, this time on a
  // victim with 50 energy.
  for (int t = 0; t < 6; ++t) magnet->step(1);
  EXPECT_TRUE(sent("magnetTakeEnergy"));
  EXPECT_TRUE(sent("magnetGiveEnergy"));
  // Draining marks the wearer as the last attacker, so a death that follows is credited as a frag.
  EXPECT_EQ(managers[1]->lastAttacker(), heroes[0].get());
}

TEST(ViewCone, StraightAheadIsInsideAndPastTheLimitIsNot) {
  eRefPtr<Actor> a(new Actor), b(new Actor);
  a->computeWorldSRP();
  // The actor at the origin looks along negative y. The yaw limit is 30 degrees to either side,
  // and a pitchLimit of -1 turns the height test off: the target at height 200 and distance 100
  // stands about 63 degrees up, inside with -1 and outside with 45.
  struct Case {
    ePoint3 target;
    float pitchLimit;
    bool inside;
  } cases[] = {
      {{0, -100, 0}, -1, true},     // straight ahead: 0 degrees
      {{58, -100, 0}, -1, false},   // about 30.1 degrees aside
      {{50, -100, 0}, -1, true},    // about 26.6 degrees
      {{0, -100, 200}, -1, true},   // the magnet's limit ignores height
      {{0, -100, 200}, 45, false},  // a pitch limit does not
      {{0, 0, 300}, 45, false},     // straight above: its yaw difference (90 degrees from a zero vector) decides
  };
  for (const Case& c : cases) {
    b->setPosition(c.target);
    b->computeWorldSRP();
    EXPECT_EQ(isInViewCone(a.get(), b.get(), 30, nullptr, c.pitchLimit), c.inside)
        << c.target.x << ", " << c.target.y << ", " << c.target.z;
  }
}

TEST(PowerPanel, CountTextsAndGauges) {
  // One more than COUNT_CHARS, for the terminating zero.
  char16_t text[eItemSelector::COUNT_CHARS + 1];
  eItemSelector::formatCount(ePowerUpManagerMP::UNLIMITED, 4, text);
  EXPECT_EQ(std::u16string(text), u"\u221E");
  // The text is the share in percent, not the count: 3 of 4 gives 75.
  eItemSelector::formatCount(3, 4, text);
  EXPECT_EQ(std::u16string(text), u"75");

  eRefPtr<eGeoSet> quad = createQuadGeoSet(64, 64, ePoint4{0, 0, 0, 1}, false);
  eRefPtr<eWeaponIconModifier> gauge(new eWeaponIconModifier);
  gauge->fill = 1.5f;  // clamped and stored back
  gauge->reshape(quad.get());
  EXPECT_FLOAT_EQ(gauge->fill, 1);
  gauge->fill = 0.25f;
  gauge->reshape(quad.get());
  // The quad is cut from its low-y side: 64 * (1 - 0.25) = 48, while vertex 3 stays at 64. The
  // texture coordinate moves by the same share, to 0.75, so the picture is cropped and not
  // squeezed.
  EXPECT_FLOAT_EQ(quad->positions()->data()[0].y, 48);
  EXPECT_FLOAT_EQ(quad->texCoords(0)->data()[0].y, 0.75f);
  EXPECT_FLOAT_EQ(quad->positions()->data()[3].y, 64);
}

TEST(FlameThrower, TheHitReachGrowsOverTheFirstTenTicks) {
  eRefPtr<eFireFlamerEffect> flame(new eFireFlamerEffect);
  flame->startFlame();
  EXPECT_FLOAT_EQ(flame->hitReach(550), 0);
  flame->step(1);
  // One tick of ten gives a tenth of the reach, 550 / 10 = 55; after nine more it is the full 550.
  EXPECT_NEAR(flame->hitReach(550), 55, 1e-3);
  for (int t = 0; t < 9; ++t) flame->step(1);
  EXPECT_FLOAT_EQ(flame->hitReach(550), 550);
  flame->stopFlame();
  flame->step(1);
  EXPECT_FLOAT_EQ(flame->splashCountdown, eFireFlamerEffect::SPLASH_TICKS);
}

TEST_F(PowerUpTest, DeactivatingTheShaftsReportsTheirEndTwice) {
  eRefPtr<eShaft> shaft(new eShaft);
  shaft->Gadget::begin(heroes[0].get(), nullptr);
  shaft->deactivate();  // inactive: nothing
  EXPECT_TRUE(events.empty());
  shaft->activate(false);
  EXPECT_TRUE(sent("shaftActive"));
  // Drops shaftActive, so that the exact comparisons below see nothing but the end reports.
  events.clear();
  shaft->deactivate();
  EXPECT_EQ(events, std::vector<std::string>{"shaftInactive"});
  // Deactivating does not end the shafts at once: it cuts the remaining time to the closing phase
  // at most and sends the first report. The second comes when that phase has run out, hence the
  // step of one tick beyond it.
  EXPECT_LE(shaft->remaining, eShaft::CLOSING_TICKS);
  shaft->step(eShaft::CLOSING_TICKS + 1);
  EXPECT_EQ(events, (std::vector<std::string>{"shaftInactive", "shaftInactive"}));
  EXPECT_FALSE(shaft->isActive());
}
