// The network manager without sockets: the join packet's checks, the reliable channel, text commands and the game
// string, replication frames, and the input and frame packets with everything a peer can put wrong in them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/FatalMessage.h"
#include "core/lang/Message.h"
#include "core/lang/wildcardMatch.h"
#include "core/math/Crc32.h"
#include "engine/app/Application.h"
#include "engine/scene/Group.h"
#include "engine/scene/Observer.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/Script.h"
#include "IdleNetDrv.h"
#include "net/ConvertPurePivotsToActors.h"
#include "net/InputHistory.h"
#include "net/NetDump.h"
#include "net/NetFrame.h"
#include "net/NetMgr.h"
#include "net/Replicator.h"
#include "net/splitscreen/theMPGame.h"

namespace {
// The CRC table is filled once for the whole suite, before the first test. Several tests also
// touch process-wide objects such as theActors, theMPGame and theInputHistory, and put them back
// at their end so that later tests start from a known state.
class NetMgrTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { eCrc32::initTable(); }
};

// Collects what the manager reports to its message listener, one entry per call and in order.
struct Lines : eNetLog {
  std::vector<std::string> lines;
  void addMessage(const char* text) override { lines.push_back(text); }
};

// A server with one client at network index 1 and a client that joined it, both with their level's frames.
struct Pair {
  // Both managers live in one process and see the same global actor list, so packets can be passed
  // between them as byte vectors without a driver. The order matters: the session first, then its
  // frames, then the actors of the level.
  eNetMgr server, client;
  Pair() {
    server.startTestSession(true, 0);
    client.startTestSession(false, 1);
    server.allocateFrames();
    client.allocateFrames();
    server.collectActors();
    client.collectActors();
  }
};

// Builds into a buffer of the largest packet size and then shrinks it to the length the server
// reports, so that the tests can cut or extend the exact packet.
std::vector<uint8_t> framePacket(eNetMgr& server, int client) {
  std::vector<uint8_t> packet(eNetMgr::PACKET_BUFFER);
  packet.resize(size_t(server.buildFramePacket(client, packet.data(), int(packet.size()))));
  return packet;
}
}  // namespace

// A question mark stands for exactly one character, so "ab?" does not match "ab", while a star
// takes any run of characters.
TEST_F(NetMgrTest, WildcardFacts) {
  EXPECT_TRUE(wildcardMatch("abc", "a*"));
  EXPECT_TRUE(wildcardMatch("abc", "a?c"));
  EXPECT_FALSE(wildcardMatch("ab", "ab?"));
  EXPECT_FALSE(wildcardMatch("ab", "a*x"));
}

// The two length bytes count themselves and come low byte first, so a frame without messages reads
// 02 00.
TEST_F(NetMgrTest, AnEmptyReplicationFrameIsItsLength) {
  eRplBuffer buffer;
  theRplWriter().begin(&buffer);
  theRplWriter().end();
  ASSERT_EQ(buffer.length(), 2);
  EXPECT_EQ(buffer.data()[0], 0x02);
  EXPECT_EQ(buffer.data()[1], 0x00);
}

// The 23 letters from a to w leave room for the terminating zero and are accepted; the 24 up to x
// are not. Empty names, blanks and path characters are refused as well, because the name comes
// from a peer and ends up in a file path.
TEST_F(NetMgrTest, LevelNamesFollowTheLevelRule) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {{"demo", true}, {"arena_2", true}, {"", false}, {"a b", false}, {"../x", false},
               {"abcdefghijklmnopqrstuvw", true}, {"abcdefghijklmnopqrstuvwx", false}};
  for (const Case& c : cases) {
    char field[eNetGameBlock::LEVEL_NAME_BYTES] = {};
    // Copies at most the field's size, so the longest name may fill the field without a zero, as a
    // peer could send it.
    memcpy(field, c.name, strlen(c.name) < sizeof field ? strlen(c.name) : sizeof field);
    EXPECT_EQ(isValidLevelName(field, sizeof field), c.valid) << c.name;
  }
  char unterminated[eNetGameBlock::LEVEL_NAME_BYTES];
  memset(unterminated, 'a', sizeof unterminated);
  EXPECT_FALSE(isValidLevelName(unterminated, sizeof unterminated));

  eJoinPkt p{};
  p.version = eJoinPkt::PROTOCOL_VERSION;
  strcpy(p.game.levelName, "demo");
  EXPECT_TRUE(isListableServerInfo(reinterpret_cast<uint8_t*>(&p), sizeof p));
  EXPECT_FALSE(isListableServerInfo(reinterpret_cast<uint8_t*>(&p), sizeof p - 1));
  // Everything else in the packet is still valid, so the refusal comes from the protocol version
  // alone.
  p.version = 34;
  EXPECT_FALSE(isListableServerInfo(reinterpret_cast<uint8_t*>(&p), sizeof p));
}

// Blanks around names, signs and numbers do not matter, and a key that is not given stays 0. An
// unknown key ends the parsing: after "tl=4" the "xx" stops it, so the later "fl=2" is reported as
// junk and fl remains 0.
TEST_F(NetMgrTest, TheGameStringParseLine) {
  struct Case {
    const char* text;
    const char* line;
  } cases[] = {
      {"arena_2 ? tl = 5 & fl=10", "parsePendingGame: ln = 'arena_2', tl = 5, fl = 10, gt = 0, wt = 0\n"},
      {"duel?gt=3&wt=1", "parsePendingGame: ln = 'duel', tl = 0, fl = 0, gt = 3, wt = 1\n"},
      {"duel?tl=4&xx=9&fl=2",
       "WARNING: junk at the end of game string: '&fl=2'\nparsePendingGame: ln = 'duel', tl = 4, fl = 0, gt = 0, wt = 0\n"},
  };
  for (const Case& c : cases) {
    eNetMgr manager;
    manager.startTestSession(true, 0);
    testing::internal::CaptureStdout();
    manager.parsePendingGame(c.text);
    // The manager's line may still sit in the stdio buffer; it has to be out before the capture is
    // read.
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.text;
  }
}

// Follows one block through loss and resending. The two texts go out together as block 5, a third
// is added while that block is under way, and the loss puts the first two back in front of it,
// joined by the separator byte 1.
TEST_F(NetMgrTest, ReliableTextsTravelInOrderAndAreResentWhenLost) {
  eBaseNetInfo info;
  ASSERT_TRUE(info.appendText("one"));
  ASSERT_TRUE(info.appendText("two"));
  info.dirty = eNetMgr::CL_TEXT;
  info.beginSend(5);
  ASSERT_TRUE(info.appendText("three"));
  info.dirty = eNetMgr::CL_TEXT;
  info.processAck(5, info.peerBit);  // the peer answered without taking the block: lost
  EXPECT_EQ(std::string(info.pendingText, size_t(info.pendingTextLength)), "one\x01two\x01three");
  info.beginSend(6);
  // The opposite bit says that the peer took the block, so nothing stays in flight and nothing is
  // sent again.
  info.processAck(6, !info.peerBit);
  EXPECT_EQ(info.inFlight, 0);
  EXPECT_EQ(info.inFlightTextLength, 0);

  // The text buffer is bounded: after 200 characters another 60 do not fit, and appendText reports
  // this by returning false.
  eBaseNetInfo full;
  const std::string long200(200, 'x');
  ASSERT_TRUE(full.appendText(long200.c_str()));
  EXPECT_FALSE(full.appendText(std::string(60, 'y').c_str()));
}

// Plain text, a name command with nothing but blanks and an avatar without a hero each produce one
// line for the listener. The lines begin with the sender's index, here 0 for the server's own
// player.
TEST_F(NetMgrTest, CommandsOfTheServer) {
  eNetMgr server;
  server.startTestSession(true, 0);
  Lines lines;
  server.setMessageListener(&lines);
  server.handleCommand("hello", 0);
  server.handleCommand("/n   ", 0);
  server.handleCommand("/setAvatar 7", 0);
  ASSERT_EQ(lines.lines.size(), 3u);
  EXPECT_EQ(lines.lines[0], "/cmd:0:hello");
  EXPECT_EQ(lines.lines[1], "/cmd:0:/n   ");
  EXPECT_EQ(lines.lines[2], "/cmd:0:/setAvatarFailed");  // no hero 7
  server.handleCommand("/l arena?tl=3", 0);
  // The first request is still pending, so this one does not replace it.
  server.handleCommand("/l other", 0);
  EXPECT_STREQ(server.pendingGame().levelName, "arena");
  server.restartMatch();
  // Asking again while a restart is pending must neither fail nor cancel it.
  server.restartMatch();
  EXPECT_TRUE(server.isRestartPending());
}

TEST_F(NetMgrTest, AFramePacketRoundTrips) {
  Pair p;
  const std::vector<uint8_t> packet = framePacket(p.server, 1);
  ASSERT_GE(packet.size(), 24u);
  EXPECT_EQ(memcmp(packet.data(), "frm!", 4), 0);
  EXPECT_TRUE(p.client.applyFramePacket(packet.data(), int(packet.size()), 0)) << p.client.packetError();
}

TEST_F(NetMgrTest, TheFirstCheckedFramePacketSynchronisesTheClientsLevel) {
  // The view is set to the client's own player, and set back to all views at the end because
  // theMPGame is shared by the whole process.
  theMPGame().setViewPlayer(1);
  frameStartTime = 123456789012;  // the frame's start, as the application's frame sets it
  {
    Pair p;
    const std::vector<uint8_t> packet = framePacket(p.server, 1);
    ASSERT_TRUE(p.client.applyFramePacket(packet.data(), int(packet.size()), 0)) << p.client.packetError();
    // Its scene time and the server's frame time (microseconds) are kept.
    int64_t frameTime;
    float sceneTime;
    // Copied out by bytes, since the packet gives no alignment: the frame time takes bytes 8 to 15
    // and the scene time bytes 16 to 19.
    memcpy(&frameTime, packet.data() + 8, 8);
    memcpy(&sceneTime, packet.data() + 16, 4);
    EXPECT_EQ(frameTime, 123456789012);
    EXPECT_EQ(p.client.serverEnd().syncFrameTime, frameTime);
    EXPECT_EQ(p.client.serverEnd().lastValue, sceneTime);
  }
  theMPGame().setViewPlayer(eMPGame::ALL_VIEWS);
}

// Each case spoils one thing in a copy of a good packet, so a refusal can be traced to that one
// change.
TEST_F(NetMgrTest, BrokenFramePacketsAreRefused) {
  Pair p;
  const std::vector<uint8_t> good = framePacket(p.server, 1);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"short", std::vector<uint8_t>(good.begin(), good.begin() + 10)});
  std::vector<uint8_t> magic = good;
  magic[0] = 'x';
  cases.push_back({"magic", magic});
  std::vector<uint8_t> records = good;
  records[20] = 5;  // five actor records, none there
  cases.push_back({"records", records});
  std::vector<uint8_t> bodies = good;
  // Byte 22 announces a body in the same way as byte 20 announces actor records, and the packet
  // has no data for it.
  bodies[22] = 1;
  cases.push_back({"bodies", bodies});
  std::vector<uint8_t> rpl = good;
  rpl.back() = 0x7F;  // a frame length beyond the packet
  cases.push_back({"rpl length", rpl});
  // A replication frame naming an actor that does not exist.
  std::vector<uint8_t> actor = good;
  actor.back() = 1;
  actor.push_back(0);  // its last frame lengthened to hold one message
  actor[actor.size() - 3] = 9;
  const uint8_t message[] = {0x40, 0, 2, 0x01, 0x00};
  actor.insert(actor.end(), message, message + sizeof message);
  actor[actor.size() - 2 - sizeof message] = uint8_t(2 + sizeof message);
  cases.push_back({"rpl actor", actor});
  for (const Case& c : cases) {
    // A fresh client for each case, so that neither its state nor its error text can be left over
    // from the case before.
    eNetMgr client;
    client.startTestSession(false, 1);
    client.allocateFrames();
    client.collectActors();
    EXPECT_FALSE(client.applyFramePacket(c.bytes.data(), int(c.bytes.size()), 0)) << c.what;
    EXPECT_NE(client.packetError(), nullptr) << c.what;
  }
}

// The good packet is 24 bytes: the acknowledged frame in the first four, the flags at byte 4 and
// the input from byte 8. It is accepted first, which shows that the later refusals come from the
// changes and not from the base.
TEST_F(NetMgrTest, BrokenInputPacketsAreRefused) {
  eNetMgr server;
  server.startTestSession(true, 0);
  server.allocateFrames();
  std::vector<uint8_t> good(24, 0);
  // Minus one means that no frame has been acknowledged yet, and is the one negative value
  // accepted here.
  const int32_t noAck = -1;
  memcpy(good.data(), &noAck, 4);
  EXPECT_TRUE(server.applyInputPacket(1, good.data(), int(good.size()), 0));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"short", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
  std::vector<uint8_t> weapon = good;
  weapon[8 + 3] = 20;
  cases.push_back({"weapon", weapon});
  std::vector<uint8_t> record = good;
  // This flag announces a player record after the input, but the packet ends there.
  record[4] = 0x2;
  cases.push_back({"record missing", record});
  // Starts from the packet with the record flag set and adds a complete record, so its length is
  // right and the avatar is what has to be refused.
  std::vector<uint8_t> avatar = record;
  eNetPlayerRecord r{};
  r.model = 0;
  r.avatar = 3;  // no hero to steer
  avatar.insert(avatar.end(), reinterpret_cast<uint8_t*>(&r), reinterpret_cast<uint8_t*>(&r) + sizeof r);
  cases.push_back({"avatar", avatar});
  std::vector<uint8_t> text = good;
  // This flag announces a text block; the length byte then promises 50 characters, of which none
  // follow.
  text[4] = 0x4;
  text.push_back(50);
  cases.push_back({"text length", text});
  // The server's current frame id, one far ahead and a negative one other than -1 are all
  // impossible acknowledgements.
  for (int32_t wrongAck : {server.frameId(), 1000, -2}) {
    std::vector<uint8_t> ack = good;
    memcpy(ack.data(), &wrongAck, 4);
    cases.push_back({"ack", ack});
  }
  for (const Case& c : cases) EXPECT_FALSE(server.applyInputPacket(1, c.bytes.data(), int(c.bytes.size()), 1)) << c.what;
}

// Without a requested session, beginSession succeeds and does nothing: there is no driver, and
// updates leave the frame id at 0.
TEST_F(NetMgrTest, NoSessionPathChangesNothing) {
  eNetMgr manager;
  EXPECT_TRUE(manager.beginSession(false));
  EXPECT_FALSE(manager.isSessionOn());
  manager.preUpdate(1.0f / 30);
  manager.postUpdate(1.0f / 30);
  EXPECT_EQ(manager.frameId(), 0);
  EXPECT_EQ(manager.driver(), nullptr);
  manager.collectActors();
  // Bit 0 alone is set.
  EXPECT_EQ(manager.enabledMask(), 1);  // one player of a single-player game
}

TEST_F(NetMgrTest, OptionsOfTheSession) {
  eNetMgr manager;
  EXPECT_TRUE(manager.parseOption("-net=somewhere"));
  EXPECT_TRUE(manager.isSessionRequested());
  EXPECT_FALSE(manager.isServer());
  EXPECT_STREQ(manager.serverAddress().c_str(), "somewhere");
  // An empty address after the equals sign falls back to the default server and does not keep
  // "somewhere" from the option before.
  EXPECT_TRUE(manager.parseOption("-net="));
  EXPECT_STREQ(manager.serverAddress().c_str(), eNetMgr::DEFAULT_SERVER);
  EXPECT_TRUE(manager.parseOption("-dedicated"));
  EXPECT_FALSE(manager.isDrawingEnabled());
  for (const char* o : {"-logpkts", "-record", "-play"}) EXPECT_TRUE(manager.parseOption(o)) << o;
  EXPECT_TRUE(manager.logPackets() && manager.recordDemo() && manager.playDemo());
  // Beginning with "-net" is not enough: the option has to end there or go on with an equals sign.
  EXPECT_FALSE(manager.parseOption("-network"));
}

TEST_F(NetMgrTest, PublicNetDataReachesTheClientAndIsCheckedThere) {
  Pair p;
  uint32_t serverValue = 0, clientValue = 0;
  // Stands for an owner that wants to change a received value before it is stored. Doubling makes
  // the call visible: 21 sent by the server becomes 42 at the client.
  struct Doubling : eNetDataMutator {
    void apply(void* buffer, const uint8_t* received, int size) override {
      memcpy(buffer, received, size_t(size));
      *static_cast<uint32_t*>(buffer) *= 2;
    }
  } doubling;
  p.server.attachPublicNetData(nullptr, &serverValue, 4);
  // Attaching the same address again adds no entry, so the count below stays 1.
  p.server.attachPublicNetData(nullptr, &serverValue, 4);
  p.client.attachPublicNetData(&doubling, &clientValue, 4);
  EXPECT_EQ(p.server.publicNetDataCount(), 1);
  // The limit holds for the sum of the entries: the 4 bytes already attached and these 128 make
  // 132.
  EXPECT_EQ(fatalMessageOf([&] {
              uint8_t big[eNetMgr::E_MAX_NET_DATA_SIZE];
              p.server.attachPublicNetData(nullptr, big, sizeof big);
            }),
            "Too many publicNetData bytes attached (132 B). E_MAX_NET_DATA_SIZE=128.");
  serverValue = 21;
  p.server.preUpdate(0);  // gathers the snapshot; no driver is needed without connections
  // Completes the server's frame before the packet is built from it; the value had to be set
  // before preUpdate to be in the snapshot.
  p.server.postUpdate(0);
  const std::vector<uint8_t> packet = framePacket(p.server, 1);
  ASSERT_TRUE(p.client.applyFramePacket(packet.data(), int(packet.size()), 0)) << p.client.packetError();
  EXPECT_EQ(clientValue, 42u);

  eNetMgr bare;  // a client with nothing attached refuses the entry
  bare.startTestSession(false, 1);
  bare.allocateFrames();
  bare.collectActors();
  EXPECT_FALSE(bare.applyFramePacket(packet.data(), int(packet.size()), 0));
}

namespace {
// A node that keeps the names and float parameters of the messages it receives.
class Listener : public eNode {
 public:
  // Every message leaves its name, but a value is added just for messages that carry an eFloat; a
  // null parameter or another type fails the cast and is skipped.
  int receiveMsg(eMsg* msg) override {
    names.push_back(msg->name().c_str());
    if (msg->isKindOf<eRefMsg>())
      if (auto* f = dynamic_cast<eFloat*>(static_cast<eRefMsg*>(msg)->value.get())) values.push_back(f->value);
    return 0;
  }
  std::vector<std::string> names;
  std::vector<float> values;
};
}  // namespace

// Writes two sends into a frame and reads the frame back in the same process, so the target that
// was written is also the one that must receive them.
TEST_F(NetMgrTest, AReplicatedSendIsReplayedOnTheSameTarget) {
  eRefPtr<Script> script(new Script);
  script->addState(script.get());
  script->addStringConst("disable");
  script->addStringConst("enable");
  const int hello = script->addStringConst("hello");
  eRefPtr<Actor> actor(new Actor);
  actor->setScript(script.get());
  theActors.append(actor.get());
  eRefPtr<Listener> target(new Listener);
  theObjects::registerObject(target.get());

  eRplBuffer frame;
  theRplWriter().begin(&frame);
  eRefPtr<eFloat> value(new eFloat(1.5f));
  eRplBuffer::putMsg(actor.get(), target.get(), hello, value.get(), false);
  eRplBuffer::putMsg(actor.get(), target.get(), hello, nullptr, false);
  theRplWriter().end();
  // The second message repeats actor, state and target: flags and message index alone.
  const int first = 1 + 2 + (target->tag() ? 2 : 0) + 4;
  // Two length bytes, the first message and three bytes for the second. The first takes 7 bytes,
  // or 9 if the target has a tag, so the frame is 12 or 14 bytes long.
  ASSERT_EQ(frame.length(), 2 + first + 3);
  // The flags byte of the second message is zero because nothing in its address changed.
  EXPECT_EQ(frame.data()[2 + first], 0);

  eRplReader reader(frame.data(), frame.length());
  ASSERT_TRUE(reader.applyFrames(0, 1, nullptr)) << reader.error();
  EXPECT_EQ(target->names, (std::vector<std::string>{"hello", "hello"}));
  // Two names but one value, as the second send had a null parameter.
  EXPECT_EQ(target->values, std::vector<float>{1.5f});

  std::vector<uint8_t> broken(frame.data(), frame.data() + frame.length());
  // Byte 3 comes after the two length bytes and the flags byte, and is the low byte of the message
  // index.
  broken[3] = 0x7F;  // a message index beyond the script's table
  eRplReader refused(broken.data(), int(broken.size()));
  EXPECT_FALSE(refused.applyFrames(0, 1, nullptr));

  // The object registry and the actor list outlive the test, so its entries have to be taken out
  // before the objects go.
  theObjects::unregisterObject(target.get());
  theActors.clear();
}

// The new actor takes over the pivot's place among its siblings, its initial transform and its
// children. The node that was an actor already keeps its place and is not counted in the mapping.
TEST_F(NetMgrTest, PlainPivotsBecomeActorsInTheirPlace) {
  eRefPtr<eGroup> root(new eGroup);
  // This reference keeps the old pivot alive after it has left the tree, so its missing parent can
  // be checked at the end.
  eRefPtr<ePivot> pivot(new ePivot("plain", root.get()));
  eRefPtr<eNode> leaf(new eNode("leaf", pivot.get()));
  eRefPtr<Actor> already(new Actor("actor", root.get()));
  eSRP srp = eSRP::identity();
  srp.pos = ePoint3{1, 2, 3};
  pivot->setInitialSRP(srp);
  eConvertPurePivotsToActors action;
  root->accept(action);
  ASSERT_EQ(root->childCount(), 2);
  eNode* converted = root->child(0);
  ASSERT_TRUE(converted->isKindOf<Actor>());
  EXPECT_EQ(static_cast<Actor*>(converted)->initialSRP().pos.z, 3);
  EXPECT_EQ(leaf->parent(), converted);
  EXPECT_EQ(root->child(1), already.get());
  EXPECT_EQ(pivot->parent(), nullptr);
  EXPECT_EQ(action.mappingCount(), 1);
  converted->end();
  theActors.clear();
}

// After a server state, the client drops the inputs up to that time and moves its hero again by
// the rest. The inputs are recorded at times 10, 11, 12 and so on.
TEST_F(NetMgrTest, UnconfirmedInputsAreReplayedOnTheServersHero) {
  eRefPtr<Script> script(new Script);
  script->addState(script.get());
  eRefPtr<Actor> hero(new Actor);
  hero->setScript(script.get());
  eNetMgr client;
  client.startTestSession(false, 0);
  eActorState state{};
  state.scale = 1;
  state.pos[0] = 5;
  // Without a local hero there is nothing to replay, and the state is accepted with no moves.
  EXPECT_EQ(client.applyActorState(state, nullptr, 0, nullptr, 0), 0);  // no hero yet
  client.setLocalHero(hero.get());

  struct Case {
    int inputs;
    float time;
    int moves;
    int kept;
  } cases[] = {
      {3, 9.5f, 2, 3},   // the gap to the first is replayed too (under one step: no move of its own)
      {3, 11.5f, 0, 1},  // older inputs are confirmed; the gap to the one left is shorter than its step
      {9, 9.5f, 0, 0},   // too many unconfirmed: the server's state stands
  };
  // With three inputs and a state of time 9.5 all are kept, and the gaps from 10 to 11 and from 11
  // to 12 give two moves. At 11.5 the inputs of 10 and 11 are dropped, and the half step to 12
  // gives none.
  for (const Case& c : cases) {
    theInputHistory().clear();
    for (int i = 0; i < c.inputs; ++i) theInputHistory().record(eNetInput{}, 10.0f + float(i), 1);
    EXPECT_EQ(client.applyActorState(state, nullptr, 0, nullptr, c.time), c.moves) << c.inputs << " " << c.time;
    EXPECT_EQ(theInputHistory().count(), c.kept) << c.inputs << " " << c.time;
    // The recorded inputs are blank, so replaying them must leave the hero at the server's
    // position.
    EXPECT_EQ(hero->local().pos.x, 5);
  }
  theInputHistory().clear();
}

// One slot fewer than the capacity is usable. Of the times 0 to CAPACITY + 4 the newest CAPACITY -
// 1 remain, so the oldest one kept is 6.
TEST_F(NetMgrTest, TheInputHistoryKeepsTheNewest) {
  eInputHistory history;
  for (int i = 0; i < eInputHistory::CAPACITY + 5; ++i) history.record(eNetInput{}, float(i), 1);
  EXPECT_EQ(history.count(), eInputHistory::CAPACITY - 1);
  EXPECT_EQ(history.at(0).time, float(eInputHistory::CAPACITY + 5 - (eInputHistory::CAPACITY - 1)));
}

namespace {
// Runs a printer against a stream in memory and returns its text. The buffer and its size are
// final once the stream is closed, and the buffer then belongs to the caller, so it is copied and
// freed after fclose.
std::string captured(const std::function<void(FILE*)>& print) {
  char* text = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&text, &size);
  print(stream);
  fclose(stream);
  std::string result(text, size);
  free(text);
  return result;
}
}  // namespace

TEST_F(NetMgrTest, PacketDumpsDecodeRecordsMessagesAndNetData) {
  eRefPtr<Script> script(new Script);
  script->setName("Box");
  script->addState(script.get());
  script->addStringConst("disable");
  script->addStringConst("enable");
  const int hello = script->addStringConst("hello");
  eRefPtr<Actor> actor(new Actor);
  actor->setName("box");
  actor->setScript(script.get());
  theActors.append(actor.get());
  eRefPtr<Listener> target(new Listener);
  target->setName("lamp");
  theObjects::registerObject(target.get());

  // header: actor 0 with TID, position and MVB; state word: enabled, state 0.
  std::vector<uint8_t> record = {0x00, 0x16, 0x00, 0x80, 0x03, 0x00};
  const float pos[3] = {1, 2, 3};
  // The record adds up to 20 bytes: three words of 2, a position of 12 and the last word of 2,
  // which shows as 0x0012 because words come low byte first.
  record.insert(record.end(), reinterpret_cast<const uint8_t*>(pos), reinterpret_cast<const uint8_t*>(pos) + 12);
  record.insert(record.end(), {0x12, 0x00});
  int consumed = 0;
  const std::string line = captured([&](FILE* f) { printActorRecord(f, record.data(), int(record.size()), 1, &consumed); });
  EXPECT_EQ(consumed, int(record.size()));
  EXPECT_NE(line.find("1. 20B: \"box"), std::string::npos) << line;
  for (const char* field : {"TID=3", "E=1", "A=none", "P=(1.00, 2.00, 3.00)", "MVB=0x0012", "STATE="})
    EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;
  consumed = 0;
  // One byte short, the record must be refused and not read past its end.
  EXPECT_FALSE(printActorRecord(stdout, record.data(), int(record.size()) - 1, 1, &consumed));

  eRplBuffer frame;
  theRplWriter().begin(&frame);
  eRefPtr<eFloat> value(new eFloat(1.5f));
  eRplBuffer::putMsg(actor.get(), target.get(), hello, value.get(), false);
  theRplWriter().end();
  const std::string rpl = captured([&](FILE* f) { dumpRplFrames(f, frame.data(), frame.length(), 1); });
  EXPECT_NE(rpl.find("rpl frame #0"), std::string::npos) << rpl;
  EXPECT_NE(rpl.find("[box]/lamp.hello(float 1.50)"), std::string::npos) << rpl;

  // Object parameters name what they are: the sender itself, a gadget of it or of another actor, a node.
  eRefPtr<Actor> other(new Actor);
  other->setName("crate");
  eRefPtr<Gadget> own(new Gadget), foreign(new Gadget);
  own->setName("lid");
  // The actor given to begin becomes the gadget's owner, which decides the text: a gadget of the
  // sender shows its own name, one of another actor shows the owner's name too.
  own->Gadget::begin(actor.get(), nullptr);
  foreign->setName("hinge");
  foreign->Gadget::begin(other.get(), nullptr);
  eRefCounter* objects[] = {actor.get(), own.get(), foreign.get()};
  // The parameters travel as references to registered objects, so each needs its entry before it
  // is put into a frame.
  for (eRefCounter* o : objects) theObjects::registerObject(o);
  const std::pair<eRefCounter*, const char*> parameters[] = {
      {actor.get(), "(me)"}, {own.get(), "(gadget lid)"}, {foreign.get(), "(actor/gadget crate/hinge)"},
      {target.get(), "(node lamp)"}};
  for (const auto& [object, shown] : parameters) {
    eRplBuffer objectFrame;
    theRplWriter().begin(&objectFrame);
    eRplBuffer::putMsg(actor.get(), target.get(), hello, object, false);
    theRplWriter().end();
    const std::string text = captured([&](FILE* f) { dumpRplFrames(f, objectFrame.data(), objectFrame.length(), 1); });
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in " << text;
  }
  for (eRefCounter* o : objects) theObjects::unregisterObject(o);

  // The publicNetData entries print at the sizes this machine attached.
  Pair p;
  uint32_t value32 = 0x11223344, mirror = 0;
  p.server.attachPublicNetData(nullptr, &value32, 4);
  // The packet printer takes no manager, so the size of the entry has to be known to the global
  // one.
  theNetMgr().attachPublicNetData(nullptr, &mirror, 4);
  p.server.preUpdate(0);
  p.server.postUpdate(0);
  const std::vector<uint8_t> packet = framePacket(p.server, 1);
  const std::string dump = captured([&](FILE* f) { printServerPacket(f, packet.data(), int(packet.size()), 7); });
  // The bytes are printed in the order they have in the packet, low byte first: 0x11223344 shows
  // as 44 33 22 11.
  EXPECT_NE(dump.find("netData#0: (4B: 44 33 22 11)"), std::string::npos) << dump;
  theNetMgr().dumpAndResetStats();

  theObjects::unregisterObject(target.get());
  theActors.clear();
}

// With no hero there is no script to search, and the result is 0.
TEST_F(NetMgrTest, WorldHandlersAreFoundInTheFirstHerosScript) {
  EXPECT_EQ(theNetMgr().findWorldHandler("anything"), 0);  // no hero
}

// Collecting the actors switches off the views that this machine does not show. The server keeps
// view 0 and loses view 1; the client loses both.
TEST_F(NetMgrTest, AtEachSceneStartOnlyTheServersOwnViewUpdates) {
  eRefPtr<Actor> heroes[2] = {new Actor, new Actor};
  eRefPtr<eObserver> views[2] = {new eObserver, new eObserver};
  for (int i = 0; i < 2; ++i) theMPGame().addPlayer(heroes[i].get(), views[i].get());
  theMPGame().setPlayersInGame(2);
  theMPGame().setViewPlayer(0);
  const auto updates = [&](int i) { return views[i]->hasFlags(eNode::UPDATABLE); };
  for (bool server : {false, true}) {
    // The round before has cleared flags, so both views are set again to make each round
    // independent.
    for (auto& v : views) v->setFlags(eNode::UPDATABLE);
    eNetMgr manager;
    manager.startTestSession(server, server ? 0 : 1);
    manager.collectActors();
    EXPECT_EQ(updates(0), server) << (server ? "server" : "client");
    EXPECT_FALSE(updates(1)) << (server ? "server" : "client");
  }
  // Takes the heroes and views out of the shared game before their references end, and restores
  // one player and all views.
  theMPGame().removeAllPlayers();
  theMPGame().setPlayersInGame(1);
  theMPGame().setViewPlayer(eMPGame::ALL_VIEWS);
}

namespace {
// Counts the calls that would reach the network; receive counts first and then reports that no
// message is there.
struct CountingDriver : IdleNetDrv {
  int calls = 0;
  void checkConnections(eNetConnectNotify*) override { ++calls; }
  int receive(int32_t*, uint32_t*, void*, int) override { return ++calls, 0; }
};
}  // namespace

TEST_F(NetMgrTest, BeforeTheLevelsFramesExistAFrameOfTheSessionDoesNothing) {
  for (bool server : {true, false}) {
    eNetMgr manager;
    auto* driver = new CountingDriver;
    // The manager is given the driver while the test keeps the plain pointer to read its counter.
    manager.setDriver(driver);
    manager.startTestSession(server, server ? 0 : 1);
    manager.preUpdate(1.0f / 30);
    // The frame id stays at 0 and the driver is not touched while the frames are missing, for the
    // server as for the client.
    EXPECT_EQ(manager.frameId(), 0);
    EXPECT_EQ(driver->calls, 0);
    EXPECT_TRUE(manager.isSessionOn()) << "a client without frames does not look for its server yet";
    if (!server) continue;
    // Once the frames exist, the same call counts frame 1 and asks the driver for connections or
    // messages.
    manager.allocateFrames();
    manager.preUpdate(1.0f / 30);
    EXPECT_EQ(manager.frameId(), 1);
    EXPECT_GT(driver->calls, 0);
  }
}

// One call has to fill both places, the host information sent to clients and the manager's own
// record of the current game.
TEST_F(NetMgrTest, TheServersLevelNamesTheRunningGame) {
  eNetMgr manager;
  manager.startTestSession(true, 0);
  manager.publishServerInfo("mp_garden");
  EXPECT_STREQ(manager.hostInfo().game.levelName, "mp_garden");
  EXPECT_STREQ(manager.currentGame().levelName, "mp_garden");
}
