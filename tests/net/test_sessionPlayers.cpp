// The players of a session between the manager and the game: what a client sends of its stick, how it replays its
// unconfirmed inputs, the frame packet's scene time, the answers a dedicated server owes its first client, the
// chat lines a receiver draws, "$hero" targets of another machine's hero, and energy given outside a hit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "IdleNetDrv.h"
#include "core/lang/Message.h"
#include "core/math/Crc32.h"
#include "engine/input/Pad.h"
#include "engine/scene/Scene.h"
#include "engine/script/events/EventSys.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "match/Chat.h"
#include "match/PowerUpMP.h"
#include "net/InputHistory.h"
#include "net/NetFrame.h"
#include "net/NetMgr.h"
#include "net/Replicator.h"
#include "net/splitscreen/theMPGame.h"

namespace {
constexpr int INPUT_AT = 8;  // the eNetInput in an input packet
// Byte offset of the scene time in the packet buildFramePacket writes; the float is copied out
// from here.
constexpr int SCENE_TIME_AT = 16;

struct SentPackets : IdleNetDrv {
  std::vector<std::vector<uint8_t>> packets;
  // One client's first valid packet (no frame acknowledged, no record), handed out once.
  int32_t firstPacketFrom = 0;
  // The bytes are copied because the data is only borrowed for the call. Receiver and value are
  // dropped, so a test tells packets apart by their order alone.
  void send(int32_t, uint32_t, const void* data, int length) override {
    packets.emplace_back(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
  }
  int receive(int32_t* from, uint32_t* value, void* buffer, int bufferSize) override {
    constexpr int INPUT_BYTES = 24;
    // Answering 0 means nothing has arrived. A buffer under 24 bytes leaves the packet waiting,
    // since firstPacketFrom is cleared only further down.
    if (!firstPacketFrom || bufferSize < INPUT_BYTES) return 0;
    *from = firstPacketFrom;
    *value = 0;
    firstPacketFrom = 0;
    memset(buffer, 0, INPUT_BYTES);
    // The leading four bytes must be -1 for "no frame acknowledged"; left zeroed they would read
    // as frame number 0.
    const int32_t noAck = -1;
    memcpy(buffer, &noAck, sizeof noAck);
    return INPUT_BYTES;
  }
};

struct Lines : eNetLog {
  std::vector<std::string> lines;
  void addMessage(const char* text) override { lines.push_back(text); }
};

std::vector<std::string> s_received;
// Handlers are registered as plain function pointers and cannot carry a test's state, so names go
// to a list at file level, in order of arrival. Both heroes share it: it tells what arrived, not
// who got it.
int recordMessage(eObject*, eMsg* msg) {
  s_received.push_back(msg->name().c_str());
  return 1;
}

// Gives each test two players, "$hero" at index 0 and "$hero-2" at index 1, running one script and
// recording their messages.
class SessionPlayers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { eCrc32::initTable(); }
  void SetUp() override {
    s_received.clear();
    script = new Script;
    script->addState(script.get());
    for (int i = 0; i < 2; ++i) {
      heroes[i] = new Actor;
      heroes[i]->setName(i == 0 ? "$hero" : "$hero-2");
      heroes[i]->setScript(script.get());
      heroes[i]->registerMsgHandler(nullptr, &recordMessage, nullptr, nullptr);
      theMPGame().addPlayer(heroes[i].get(), nullptr);
    }
    theMPGame().setPlayersInGame(2);
  }
  // The player list, the actor list and the input history are global and outlive the fixture. They
  // are emptied here, before the fixture's own references to the heroes go, so the next test finds
  // one player and no leftovers.
  void TearDown() override {
    theMPGame().removeAllPlayers();
    theMPGame().setPlayersInGame(1);
    theMPGame().setViewPlayer(eMPGame::ALL_VIEWS);
    theMPGame().setServer(false);
    theActors.clear();
    theInputHistory().clear();
  }

  eRefPtr<Script> script;
  eRefPtr<Actor> heroes[2];
};
}  // namespace

TEST_F(SessionPlayers, AStickHeldTwiceOverGoesOnTheWireAtItsFullRange) {
  eNetMgr client;
  auto* driver = new SentPackets;
  client.setDriver(driver);
  client.startTestSession(false, 1);
  // The stick is limited to -1..1 before it is scaled by 127: 2 gives 127, where a plain product
  // of 254 would wrap to -2 in an int8_t. A half gives 63.5, cut to 63.
  struct Case {
    float held;
    int8_t sent;
  } cases[] = {{2, 127}, {-2, -127}, {0.5f, 63}};
  for (const Case& c : cases) {
    getPadDevice(1)->current.leftY = c.held;  // the bound arrow and the arrow again
    client.sendPacketToServer();
    ASSERT_FALSE(driver->packets.empty());
    eNetInput input;
    memcpy(&input, driver->packets.back().data() + INPUT_AT, sizeof input);
    EXPECT_EQ(input.stickY, c.sent) << c.held;
  }
  // The pad is shared by the whole program, so a stick left held would steer later tests.
  getPadDevice(1)->current = ePadValues{};
}

TEST_F(SessionPlayers, EightUnconfirmedInputsLeaveTheServersStateOfTheHero) {
  eNetMgr client;
  client.startTestSession(false, 1);
  client.setLocalHero(heroes[1].get());
  EXPECT_TRUE(heroes[0]->hasFlags(Actor::OTHER_MACHINE_HERO)) << "the other hero is another machine's";
  EXPECT_FALSE(heroes[1]->hasFlags(Actor::OTHER_MACHINE_HERO));
  eActorState state{};
  state.scale = 1;
  state.pos[0] = 5;
  // The inputs are stamped 10, 11 and so on, all later than the state's 9.5, so the server has
  // confirmed none of them.
  for (int i = 0; i < eNetMgr::MAX_REPLAYED_INPUTS; ++i) theInputHistory().record(eNetInput{}, 10.0f + float(i), 1);
  EXPECT_EQ(client.applyActorState(state, nullptr, 0, nullptr, 9.5f), 0);
  EXPECT_EQ(theInputHistory().count(), 0) << "with exactly eight the history empties";
  EXPECT_EQ(heroes[1]->local().pos.x, 5);
}

TEST_F(SessionPlayers, TheFramePacketCarriesTheScenesTime) {
  eRefPtr<eScene> scene(new eScene);
  eScene* before = eScene::current();
  // The scene is made current for the packet builder and the former one is put back at the end, or
  // later tests would run with this one.
  eScene::setCurrent(scene.get());
  scene->anim().setOuterTime(123.5f);
  eNetMgr server;
  server.startTestSession(true, 0);
  server.allocateFrames();
  server.collectActors();
  std::vector<uint8_t> packet(eNetMgr::PACKET_BUFFER);
  // The buffer starts at the largest packet size and shrinks to the length the builder returns.
  packet.resize(size_t(server.buildFramePacket(1, packet.data(), int(packet.size()))));
  float sceneTime = 0;
  memcpy(&sceneTime, packet.data() + SCENE_TIME_AT, sizeof sceneTime);
  EXPECT_FLOAT_EQ(sceneTime, 123.5f) << "not the session clock, which the level start set to 0";
  eScene::setCurrent(before);
}

TEST_F(SessionPlayers, ADedicatedServerAnswersItsFirstClient) {
  eNetMgr server;
  ASSERT_TRUE(server.parseOption("-dedicated"));
  SentPackets* driver = new SentPackets;
  server.setDriver(driver);
  // With -1 no player sits at the server itself, so client 7 becomes player 0, the index the
  // command below is given for.
  server.startTestSession(true, -1);
  Lines heard;
  server.setMessageListener(&heard);
  ASSERT_TRUE(server.connection(7, "client"));
  driver->firstPacketFrom = 7;  // the client takes its slot with its first valid packet
  server.recvPacketsFromClients();
  server.handleCommand("/setAvatar 1", 0);
  EXPECT_TRUE(heard.lines.empty()) << "the server's listener hears no answer meant for the client";
  EXPECT_TRUE(server.isReliablePending()) << "the answer waits in client 0's text";
  EXPECT_EQ(server.getPlayerSlot(0), 1);
}

TEST_F(SessionPlayers, ARelayedChatLineIsDrawnAndACommandsAnswerIsNot) {
  eVote vote;
  // Only the "/cmd:1:" prefix is cut off: the colon inside "hello: there" stays. A remainder that
  // starts with a slash is a command's answer and adds no line.
  vote.addMessage("/cmd:1:hello: there");
  vote.addMessage("/cmd:1:/setAvatarPassed");
  vote.addMessage("Talmir renamed to Kell");
  ASSERT_EQ(vote.lineCount(), 2);
  EXPECT_STREQ(vote.line(0), "hello: there");
  EXPECT_STREQ(vote.line(1), "Talmir renamed to Kell");
}

TEST_F(SessionPlayers, HeroTargetsFindNoHeroOfAnotherMachine) {
  heroes[0]->markOtherMachineHero();
  eAction toHero(nullptr, eString("ping"), nullptr, 0, false);
  toHero.setTargetName(eString("$hero"));
  // The second actor decides whom "$hero" means: a player's hero stands for itself, even one named
  // "$hero-2", and any other actor falls back to the first player's hero.
  toHero.exec(heroes[1].get(), heroes[0].get());
  EXPECT_TRUE(s_received.empty()) << "another machine's hero decides its own triggers";
  toHero.exec(heroes[1].get(), heroes[1].get());
  EXPECT_EQ(s_received, std::vector<std::string>{"ping"});
  s_received.clear();
  eRefPtr<Actor> stranger(new Actor);
  toHero.exec(heroes[1].get(), stranger.get());
  EXPECT_TRUE(s_received.empty()) << "the first player's hero stands in only when it is this machine's";
  heroes[0]->clearOtherMachineHero();
  toHero.exec(heroes[1].get(), stranger.get());
  EXPECT_EQ(s_received, std::vector<std::string>{"ping"});
}

TEST_F(SessionPlayers, EnergyGivenOutsideAHitReachesTheClients) {
  eRefPtr<ePowerUpManagerMP> life(new ePowerUpManagerMP);
  heroes[1]->gadgets.append(eRefPtr<Gadget>(life.get()));
  // The qualified name calls Gadget's own begin, not an override in the derived class.
  life->Gadget::begin(heroes[1].get(), nullptr);
  theActors.append(heroes[1].get());
  theMPGame().setViewPlayer(0);
  theMPGame().setServer(true);
  life->setEnergy(50);
  // A frame's length once its messages are in.
  auto frameLength = [](const std::function<void()>& during) {
    eRplBuffer frame;
    theRplWriter().begin(&frame);
    during();
    theRplWriter().end();
    return frame.length();
  };
  const int empty = frameLength([] {});
  eRefPtr<eFloat> amount(new eFloat(20));
  eRefMsg give("giveEnergy", amount.get());
  // The message lives on the stack; this reference keeps its count above zero when a receiver
  // takes and drops one.
  give.ref();
  EXPECT_GT(frameLength([&] { life->receiveMsg(&give); }), empty) << "the server replicates the new energy";
  // 50 plus the 20 given. Setting 70 again below therefore changes nothing and must add no bytes.
  EXPECT_EQ(life->energy(), 70);
  EXPECT_EQ(frameLength([&] { life->setEnergy(70); }), empty) << "an unchanged energy is not sent";
  heroes[1]->gadgets.clear();
}
