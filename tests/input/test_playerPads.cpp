// The records of the players of a session: a host leaves its remote players' records to the network, a dedicated
// server feeds no player from its own devices, and each pad gadget reads the record of its hero's player.
#include <gtest/gtest.h>

#include "InputTestUtil.h"
#include "core/lang/Message.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/input/PadGadget.h"
#include "engine/script/runtime/Actor.h"

namespace {
// Checks whose input lands in which pad record, and which record each hero's gadget reads. The
// engine asks about the session through two sets of hooks, and here those hooks answer from one
// global Session that a test fills in before it polls. pollInput() then writes the records from
// the fake keyboard, and a gadget's update() picks one of them by its hero's player. Record 0 is
// the merged pad and players count from record 1, so player index 0 belongs to record 1. The W key
// steers the second player and the Up key the first.
constexpr int SC_W = 17, SC_UP = 200;

// The answers given by the hooks. They live in a global because the hook lambdas capture nothing;
// the defaults describe a game with one local player and no network.
struct Session {
  bool hosting = false;
  bool localPlayer = true;
  bool client = false;
  int viewPlayer = -1;
  const Actor* localHero = nullptr;
  std::vector<const Actor*> heroes;  // by player
};
Session s_session;

class PlayerPads : public FakeInput {
 protected:
  void SetUp() override {
    FakeInput::SetUp();
    // A fresh Session for every test, so no hero pointer of an earlier test is left for the hooks
    // to compare.
    s_session = Session{};
    padSessionHooks.isHosting = [] { return s_session.hosting; };
    padSessionHooks.hasLocalPlayer = [] { return s_session.localPlayer; };
    // A player's index is the hero's place in the list; an actor not listed belongs to no player
    // and gets -1.
    padPlayerHooks.playerIndex = [](const Actor* a) {
      for (size_t i = 0; i < s_session.heroes.size(); ++i)
        if (s_session.heroes[i] == a) return int(i);
      return -1;
    };
    // The null check matters because localHero is null by default: without it, a null actor would
    // pass for the local hero.
    padPlayerHooks.isLocalHero = [](const Actor* a) { return a && a == s_session.localHero; };
    padPlayerHooks.viewPlayer = [] { return s_session.viewPlayer; };
    padPlayerHooks.isNetworkClient = [] { return s_session.client; };
  }
  void TearDown() override {
    // Default-made hooks replace the lambdas before the base class tears down the input layer.
    padSessionHooks = ePadSessionHooks{};
    padPlayerHooks = ePadPlayerHooks{};
    FakeInput::TearDown();
  }
  // A hero's pad gadget after one poll of the keys held.
  eRefPtr<ePadGadget> padOf(Actor* hero) {
    eRefPtr<ePadGadget> pad(new ePadGadget);
    pad->begin(hero, nullptr);
    return pad;
  }
};

// Stands in for the game application and notes the name of each message sent on to it, so that a
// test can see what was forwarded and in what order.
class RecordingHost : public eGadgetHost {
 public:
  Actor* getHero() const override { return hero; }
  int sendToGameApplication(eMsg* msg) override {
    forwarded.push_back(msg->name().c_str());
    return 1;
  }
  Actor* hero = nullptr;
  std::vector<std::string> forwarded;
};
}  // namespace

TEST_F(PlayerPads, AHostLeavesTheRemotePlayersRecordsToTheNetwork) {
  setLocalPlayerCount(2);
  s_session.hosting = true;
  getPadDevice(2)->current.leftY = -1;  // a client's input, as the network wrote it
  // W would push the second player's stick up, to a positive value, and clearing would leave 0, so
  // a -1 that survives rules out both.
  keyboard->press(SC_W);
  pollInput();
  EXPECT_EQ(padRecord(2).leftY, -1) << "neither cleared nor read from the fixed keys";
  EXPECT_EQ(padRecord(0).leftY, 0) << "the merged pad has the local player only";

  s_session.localPlayer = false;  // a dedicated server
  // Planted in the same way: the Up key would turn this record positive if the server read its
  // keyboard for the first player.
  getPadDevice(1)->current.leftY = -1;
  keyboard->releaseAll();
  keyboard->press(SC_UP);
  pollInput();
  EXPECT_EQ(padRecord(1).leftY, -1) << "a dedicated server reads no device into a player's record";
  EXPECT_GT(padRecord(0).leftY, 0) << "its own keys go to the menus' pad alone";
}

TEST_F(PlayerPads, EachHeroReadsThePadOfItsPlayer) {
  setLocalPlayerCount(2);
  eRefPtr<Actor> first(new Actor("$hero", nullptr)), second(new Actor("$hero-2", nullptr));
  s_session.heroes = {first.get(), second.get()};
  eRefPtr<ePadGadget> pad1 = padOf(first.get()), pad2 = padOf(second.get());
  keyboard->press(SC_W);
  // One poll serves both gadgets, so any difference between them comes from the record each one
  // reads.
  pollInput();
  pad1->update(nullptr);
  pad2->update(nullptr);
  EXPECT_EQ(pad1->playerIndex(), 0);
  EXPECT_EQ(pad2->playerIndex(), 1);
  EXPECT_TRUE(pad1->isStickIdle()) << "W is the second player's";
  EXPECT_TRUE(pad2->status("stickUp", nullptr));

  keyboard->releaseAll();
  keyboard->press(SC_UP);
  pollInput();
  pad1->update(nullptr);
  pad2->update(nullptr);
  EXPECT_TRUE(pad1->status("stickUp", nullptr));
  EXPECT_TRUE(pad2->isStickIdle());
}

TEST_F(PlayerPads, OnAClientOnlyTheLocalHeroSteers) {
  eRefPtr<Actor> remote(new Actor("$hero", nullptr)), local(new Actor("$hero-2", nullptr)),
      nobody(new Actor("crate", nullptr));
  // The local hero is player 1, yet this machine's Up key fills record 1, the one that index 0
  // would normally read. On a client he must therefore be led to the machine's own record and not
  // to the one of his index.
  s_session.heroes = {remote.get(), local.get()};
  s_session.client = true;
  s_session.viewPlayer = 1;
  s_session.localHero = local.get();
  eRefPtr<ePadGadget> remotePad = padOf(remote.get()), localPad = padOf(local.get()), crate = padOf(nobody.get());
  keyboard->press(SC_UP);
  pollInput();
  for (ePadGadget* p : {remotePad.get(), localPad.get(), crate.get()}) p->update(nullptr);
  EXPECT_TRUE(localPad->status("stickUp", nullptr)) << "the local hero reads this machine's record";
  EXPECT_TRUE(remotePad->isStickIdle()) << "another player's hero reads none of this machine's input";
  EXPECT_EQ(crate->playerIndex(), -1);
  // 0 and not NO_STICK: the gadget still has its initial state, as update() left it untouched.
  EXPECT_EQ(crate->getButtonState(), 0u) << "an actor of no player is not updated on a client";

  s_session.client = false;  // the server: an actor without a player reads no input either
  s_session.viewPlayer = 0;
  s_session.localHero = nullptr;
  // Off the client the same gadget does get updated, and then reports an idle stick.
  crate->update(nullptr);
  EXPECT_TRUE(crate->isStickIdle());
}

TEST_F(PlayerPads, SteeringMessagesReachTheGameApplication) {
  RecordingHost host;
  eRefPtr<Actor> hero(new Actor("$hero", nullptr)), other(new Actor("$hero-2", nullptr));
  host.hero = hero.get();
  // The host is a local object behind a global pointer, so it has to be unset before the test
  // returns.
  setGadgetHost(&host);
  eRefPtr<ePadGadget> pad = padOf(hero.get()), otherPad = padOf(other.get());
  eMsg disable("disableSteering"), enable("enableSteering");
  // The messages live on the stack. The extra reference keeps their counts from falling to zero,
  // where a counted object would be deleted, when a receiver takes and drops its own.
  disable.ref();
  enable.ref();
  EXPECT_EQ(pad->receiveMsg(&disable), -1);
  EXPECT_TRUE(pad->isSteeringDisabled());
  // The other hero's pad disables itself as well but tells the host nothing, which is why three
  // messages handled leave two names in the list.
  EXPECT_EQ(otherPad->receiveMsg(&disable), -1);
  EXPECT_TRUE(otherPad->isSteeringDisabled());
  EXPECT_EQ(pad->receiveMsg(&enable), -1);
  EXPECT_FALSE(pad->isSteeringDisabled());
  setGadgetHost(nullptr);
  EXPECT_EQ(host.forwarded, (std::vector<std::string>{"disableSteering", "enableSteering"}))
      << "only the application's hero disables the application's steering";
}
