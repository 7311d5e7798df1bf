#pragma once
// eNetMgr: the network manager: the session of up to four players (one server, clients that join it), its
// per-frame steps before and after the simulation, the join packet, the players' records and the level hooks.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/lang/String.h"
#include "engine/script/runtime/ReplicationClient.h"
#include "net/driver/NetDrv.h"

class Actor;
class eScene;
struct eBodyRecord;
struct dxBody;

// One player as the session describes it; also a wire format.
struct eNetPlayerRecord {
  static constexpr uint8_t NONE = 255;
  static constexpr int NAME_UNITS = 14;
  uint8_t model;
  uint8_t color;
  uint8_t avatar;
  uint8_t spare;
  char16_t name[NAME_UNITS];

  bool isComplete() const { return model != NONE && avatar != NONE; }
};
static_assert(sizeof(eNetPlayerRecord) == 32);

// The game a session plays: limits, type and level.
struct eNetGameBlock {
  static constexpr int LEVEL_NAME_BYTES = 24;
  uint16_t timeLimit;
  uint16_t fragLimit;
  uint16_t gameType;
  uint16_t wt;
  char levelName[LEVEL_NAME_BYTES];
};
static_assert(sizeof(eNetGameBlock) == 32);

// The session description the server sends every joining client, and LAN discovery hands out.
struct eJoinPkt {
  static constexpr uint8_t PROTOCOL_VERSION = 35;
  static constexpr uint8_t SLOT_FULL = 255;
  static constexpr int MAX_PLAYERS = 4;
  uint8_t version;
  uint8_t playerCount;
  uint8_t maxPlayers;
  uint8_t slot;
  uint8_t playersMask;
  uint8_t mode;
  uint8_t readyMask;
  uint8_t spare;
  eNetGameBlock game;
  eNetPlayerRecord players[MAX_PLAYERS];
};
static_assert(sizeof(eJoinPkt) == 168);

// The visible state of an actor in a frame (56 bytes in memory; sent field by field).
struct eActorState {
  static constexpr int MAX_SLOTS = 4;
  uint16_t stateWord;
  int16_t tid;
  uint32_t sne;
  float scale;
  float pos[3];
  int16_t rot[3];
  uint16_t mvb;
  uint8_t track[MAX_SLOTS];
  float time[MAX_SLOTS];
  uint8_t blend[MAX_SLOTS];
};
static_assert(sizeof(eActorState) == 56);

// A client's input of one frame; a wire format.
struct eNetInput {
  static constexpr int BUTTONS = 6;
  static constexpr int FIRST_BUTTON_ACTION = 7;
  uint8_t buttons;
  int8_t stickX;
  int8_t stickY;
  uint8_t weapon;
  float look[3];
};
static_assert(sizeof(eNetInput) == 16);

// Change bits of diffActorRecord and the record header bits they map to.
namespace eActorChange {
constexpr uint32_t STATE = 0x01, TID = 0x02, SNE = 0x04, POSITION = 0x08, ROTATION = 0x10, SCALE = 0x20,
                   ANIMATION = 0x40, MVB = 0x80;
}

// The "/l" rule: letters, digits and underscores, at least one, at most 23, terminated within its 24 bytes.
bool isValidLevelName(const char* name, int bytes);
// A discovery reply worth listing: a whole join packet of this protocol with a valid level name.
bool isListableServerInfo(const uint8_t* info, int length);

// One line of text arrives for the game (chat, notices, command answers).
class eNetLog {
 public:
  virtual ~eNetLog() = default;
  virtual void addMessage(const char* text) = 0;
};

// Writes received publicNetData bytes into an attached buffer in place of a plain copy.
class eNetDataMutator {
 public:
  virtual ~eNetDataMutator() = default;
  virtual void apply(void* buffer, const uint8_t* received, int size) = 0;
};

// A remote actor's motion between packets (client).
struct eActorSmoothing {
  float pos[3];
  float rot[4];
  float velocity[3];
  int32_t missed;
};

// One frame of the server: its replicated messages and the state of every actor.
struct eNetFrame;

// The reliable channel of one connection end: content resent until the peer's echoed bit confirms it.
struct eBaseNetInfo {
  static constexpr int MAX_TEXT = 256;
  static constexpr int MAX_NET_DATA = 128;
  static constexpr int FRAME_RING = 64;
  static constexpr uint8_t TEXT_SEPARATOR = 1;
  int32_t netId = 0;
  float sendTimer = 0;
  int32_t remoteFrameID = -1;
  int32_t frameAck = -1;
  int32_t peerBit = 0;
  int32_t ownBit = 0;
  uint16_t dirty = 0;
  uint16_t inFlight = 0;
  int32_t inFlightFrame = -1;
  int32_t sendCount = 0;
  char inFlightText[MAX_TEXT] = {};
  int32_t inFlightTextLength = 0;
  char pendingText[MAX_TEXT] = {};
  int32_t pendingTextLength = 0;
  float frameTimes[FRAME_RING] = {};
  float lastValue = -1;
  // The client's end: the server's frame time (microseconds) of the packet that synchronised the level.
  int64_t syncFrameTime = 0;
  // Game seconds since the peer's last valid packet (server side).
  float silentSeconds = 0;
  uint8_t weapon = 0;
  // publicNetData as the peer confirmed it, and as the block in flight carries it (server side).
  uint8_t ackedNetData[MAX_NET_DATA] = {};
  uint8_t inFlightNetData[MAX_NET_DATA] = {};
  int32_t inFlightNetDataSize = 0;

  void reset();
  void beginSend(int32_t frame);
  void processAck(int32_t ack, int32_t bit);
  void toggleRcBit() { ownBit = !ownBit; }
  void onDelivered();
  void onLost();
  // False (with its console line) when the text does not fit the channel.
  bool appendText(const char* text);
};

class eNetMgr : public eNetConnectNotify {
 public:
  static constexpr int MAX_NET_PLAYERS = eJoinPkt::MAX_PLAYERS;
  static constexpr int MAX_ACTORS = 450;
  static constexpr int MAX_BODIES = 32;
  static constexpr int MAX_NODE_REFS = 33;
  // A client gives up waiting for the join packet after this long.
  static constexpr int JOIN_WAIT_MS = 30000;
  // A client connects this many times while the server closes its connection before the join packet (a server
  // under a flood of connections may take it for a silent one).
  static constexpr int JOIN_TRIES = 3;
  static constexpr const char* DEFAULT_SERVER = "127.0.0.1";
  static constexpr const char* DEFAULT_NAME = "player";
  static constexpr float SEND_INTERVAL = 1.0f / 60;
  static constexpr float SEND_REST_CAP = 1.0f / 120;
  static constexpr int PACKET_BUFFER = 16384;
  static constexpr int FRAME_RING = eBaseNetInfo::FRAME_RING;
  static constexpr float SWITCH_TICKS = 15;
  // Dirty bits of the reliable channel.
  static constexpr uint16_t SV_TEXT = 0x200;
  static constexpr uint16_t CL_TEXT = 0x4;

  enum Mode : uint8_t { MODE_INITIAL = 0, MODE_WARMUP = 1, MODE_READY_STEADY_GO = 2, MODE_GAME = 3, MODE_FINISHED = 4 };

  eNetMgr();
  ~eNetMgr() override;

  bool parseOption(const char* text);
  void requestSession(const eString& address);
  bool beginSession(bool retry);
  void endSession();
  void createDriver();
  void pollConnections();
  void preUpdate(float dt);
  void postUpdate(float dt);
  bool isWaitingForSync() const;

  // On a server a connection is offered a slot in the join packet and takes it with its first valid packet; one
  // that sends nothing valid within PENDING_JOIN_SECONDS is closed. Two connections may be offered one slot when
  // no other is free: the first that sends takes it, and the other is closed.
  bool connection(int32_t clientId, const char* hostName) override;
  void disconnection(int32_t clientId) override;
  static constexpr float PENDING_JOIN_SECONDS = 15;
  // Connections that wait for a slot at once; one more closes the one that waited longest, so that silent
  // connections never fill the TCP driver's ten beside four players.
  static constexpr int MAX_PENDING_JOINS = 5;
  // A joined player that sends no valid packet for this long while the game runs (a client sends every frame) is
  // dropped and its slot freed.
  static constexpr float SILENT_PLAYER_SECONDS = 8;

  // Level hooks.
  void printActors();
  void resetMatchTimers();
  void collectActors();
  void dumpAndResetStats();
  // The index of the first hero's handler "when world.<name>()"; 0 without a hero; fatal when it has none.
  int findWorldHandler(const char* name) const;
  uint32_t checkNodeRefs() const;

  // Packets (called by preUpdate; public for the tests and the packet fuzzer).
  void sendPacketToServer();
  void recvPacketsFromClients();
  void sendPacketToClient(int netIndex);
  void recvPacketFromServer(float ticks);
  // Builds the frame packet for client netIndex into buffer; answers its length.
  int buildFramePacket(int netIndex, uint8_t* buffer, int capacity);
  // Applies one frame packet; false (with error()) on a malformed one.
  bool applyFramePacket(const uint8_t* packet, int length, uint32_t value);
  // Applies one input packet from client netIndex; false on a malformed one.
  bool applyInputPacket(int netIndex, const uint8_t* packet, int length, uint32_t value);
  // Whether an input packet would be applied; false (with packetError()) on a malformed one.
  bool isValidInputPacket(const uint8_t* packet, int length);
  const char* packetError() const { return m_packetError; }
  void allocateFrames();
  void freeFrames();
  bool framesReady() const { return m_frames != nullptr; }
  void captureFrame(eNetFrame& frame);
  eNetFrame& ringFrame(int32_t frameId);
  // A rigid body's state through the physics library's accessors; apply refuses (false) a state it cannot take.
  static void captureBodyRecord(eBodyRecord& record, dxBody* body);
  static bool applyBodyRecord(dxBody* body, const eBodyRecord& record);

  // Client prediction: the server's state of the local hero, then the inputs not yet confirmed replayed on it;
  // answers the number of moves replayed.
  int applyActorState(const eActorState& heroState, const uint8_t* bytes, int count, eReplicationClient* client,
                      float time);
  // Unconfirmed inputs from this many on are dropped and the server's state kept.
  static constexpr int MAX_REPLAYED_INPUTS = 8;

  // Text commands.
  void sendCommand(const char* text) { sendText(text, 0); }
  void sendText(const char* text, int netIndex);
  void handleCommand(const char* text, int netIndex);
  void parsePendingGame(const char* gameString);
  void broadcastText(const char* text);
  void sendToPlayer(int netIndex, const char* text);
  void processTextBlock(const char* block, int length, int netIndex);
  void restartMatch();
  void sendStartMatch() { sendCommand("/startMatch"); }
  void scheduleRestart();
  void sendLevelCommand(const char* level, int tl, int fl, int gt, int wt);
  bool isReliablePending() const;
  bool isLevelChangePending() const;
  void setMessageListener(eNetLog* listener) { m_listener = listener; }
  void notifyListener(const char* text);
  const eNetGameBlock& pendingGame() const { return m_pendingGame; }
  const eNetGameBlock& currentGame() const { return m_currentGame; }
  bool isRestartPending() const { return m_restartPending; }
  bool isLevelSwitchPending() const { return m_pendingGame.levelName[0] && m_levelSwitchTimer >= 0; }
  bool isClientJoined() const { return m_sessionOn && !m_isServer && m_sv.netId != 0; }
  const eBaseNetInfo& serverEnd() const { return m_sv; }
  // Tests hold a session without a driver's connect.
  void startTestSession(bool server, int localIndex);

  // publicNetData: buffers whose bytes every client mirrors.
  static constexpr int E_MAX_NET_DATA_BUFS = 17;
  static constexpr int E_MAX_NET_DATA_SIZE = eBaseNetInfo::MAX_NET_DATA;
  void attachPublicNetData(eNetDataMutator* mutator, void* buffer, int size);
  int gatherPublicNetData(uint8_t* snapshot) const;
  int publicNetDataCount() const { return m_publicNetDataCount; }
  // The size of entry e; -1 for an entry not attached.
  int publicNetDataSize(int e) const { return e >= 0 && e < m_publicNetDataCount ? m_publicNetData[e].size : -1; }

  uint8_t getPlayerSlot(int netIndex) const;
  int findPlayerBySlot(int avatar) const;
  void updatePlayerEnable(int netIndex, bool enable);
  void publishServerInfo(const char* levelName);
  // The match limits, type and weapons of the server and session information.
  void setMatchSettings(int timeLimit, int fragLimit, int gameType, int weapons);
  void updateServerInfo();
  void setPlayerName(const char* name);
  void setPlayerNameWide(const char16_t* name);
  void setPlayerModel(uint8_t model);
  void setPlayerRecord(const eNetPlayerRecord& record);
  const eNetPlayerRecord& localPlayer() const { return m_localPlayer; }
  // Bit 0 the model, bit 1 the name.
  void sendPlayerUpdate(int which);
  uint8_t getPlayerAvatar(int netIndex) const;
  // The weapon byte of a player's record; 0 for an index outside the players.
  uint8_t playerWeapon(int netIndex) const {
    return netIndex >= 0 && netIndex < MAX_NET_PLAYERS ? m_cl[netIndex].weapon : 0;
  }
  void setPlayerWeapon(int netIndex, uint8_t weapon) {
    if (netIndex >= 0 && netIndex < MAX_NET_PLAYERS) m_cl[netIndex].weapon = weapon;
  }
  void setPlayerAvatarSlot(int netIndex, uint8_t avatar);
  // The hero's movement history registers itself for its slot and removes itself (null) when it ends.
  void setReplicationClient(int slot, eReplicationClient* client);
  eReplicationClient* getLocalReplicationClient() const;
  Actor* localHero() const { return m_localHero; }
  // The hero of the local player's avatar; every other hero of the game becomes another machine's.
  void setLocalHero(Actor* hero);
  void formatToListener(const char* format, ...) __attribute__((format(printf, 2, 3)));

  void setInitialMode();
  void setWarmupMode();
  void setReadySteadyGoMode();
  void setGameMode();
  void setFinishedMode();
  void setReadyState(int netIndex);
  bool isEveryoneReady() const;

  bool isSessionOn() const { return m_sessionOn; }
  bool isSessionRequested() const { return m_sessionRequested; }
  bool isServer() const { return m_isServer; }
  bool isDrawingEnabled() const { return m_serverHasLocalPlayer; }
  bool serverHasLocalPlayer() const { return m_serverHasLocalPlayer; }
  int32_t localIndex() const { return m_localIndex; }
  int32_t frameId() const { return m_frameID; }
  uint32_t replicatedCrc() const { return m_replicatedCrc; }
  uint8_t enabledMask() const { return m_enabledMask; }
  const eJoinPkt& hostInfo() const { return m_hostInfo; }
  const eString& serverAddress() const { return m_serverAddress; }
  bool logPackets() const { return m_logPackets; }
  bool recordDemo() const { return m_recordDemo; }
  bool playDemo() const { return m_playDemo; }
  eNetDrv* driver() const { return m_driver.get(); }
  // Tests give the manager a driver of their own; it is owned from then on.
  void setDriver(eNetDrv* driver) { m_driver.reset(driver); }
  // Makes the drivers this manager creates; the TCP driver unless set.
  void setDriverFactory(eNetDrv* (*factory)()) { m_driverFactory = factory; }

 private:
  void resetClientInfos();
  void updateRestart(float ticks);
  void updateLevelSwitch(float ticks);
  void markPlayersDirty(uint8_t mask, int except);
  void sendModelMsg(int netIndex);
  void sendLevelName(const char* name);
  void clearAvatars();
  void captureActorRecord(eActorState& record, Actor* actor) const;
  void applyActorRecord(Actor* actor, const eActorState& record, uint32_t flags);
  uint32_t diffActorRecord(const eActorState& base, const eActorState& current, float elapsed, const Actor* actor) const;
  void captureInput(eNetInput& input, int player) const;
  void applyInput(const eNetInput& input, int player, int padPlayer);
  bool packetFail(const char* reason);
  struct InputPacket;
  bool readInputPacket(const uint8_t* packet, int length, InputPacket& out);
  // The slot a new connection is offered: a free one offered to the fewest waiting connections; -1 when the
  // joined players fill the session.
  int offeredSlot() const;
  int findPendingJoin(int32_t netId) const;
  void removePendingJoin(int index);
  // The waiting connection takes its slot; answers it, or -1 when another took it first (it is closed then).
  int joinPending(int32_t netId);
  void closePendingJoin(int32_t netId, const char* reason);
  void closeStalePendingJoins();
  void replayMove(Actor* hero, const eNetInput& input, float time, float step);
  void extrapolateActors();
  void updateClientView(float ticks);
  void initHostInfo(int localPlayers);
  // Waits for the server's join packet; false when the server closed the connection first, unless it is the last
  // try, which is fatal then.
  bool receiveJoinPacket(bool lastTry);
  void sendHostInfo(int32_t clientId);
  void endSessionWith(const char* message);
  int findClientIndex(int32_t netId) const;
  void assignColor(int netIndex);
  void sendEnable(int slot, bool enable);

  eBaseNetInfo m_sv;
  eBaseNetInfo m_cl[MAX_NET_PLAYERS];
  eNetFrame* m_frames = nullptr;  // FRAME_RING ring frames and the base frame after them
  float m_timeSinceServerPacket = 0;
  int32_t m_lastPktRemoteFrameID = -1;
  float m_lastServerSceneTime = -1;
  eNetGameBlock m_pendingGame{};
  eNetGameBlock m_currentGame{};
  eNetLog* m_listener = nullptr;
  const char* m_packetError = nullptr;
  // Session statistics, zeroed when a session begins.
  struct Stats {
    uint32_t packetsReceived;
    uint32_t spare;
    float sessionSeconds;
    uint32_t roundTripFrames;  // the frame id less the acknowledged one, summed over the clients' packets
    uint32_t rplFramesSent;
    uint32_t bytesSent;
    uint32_t bytesReceived;
    uint32_t packetsSent;
  } m_stats{};
  int32_t m_heroActorIndexes[MAX_NET_PLAYERS] = {-1, -1, -1, -1};
  bool m_sessionRequested = false;
  bool m_sessionOn = false;
  eJoinPkt m_hostInfo{};
  eNetPlayerRecord m_localPlayer{};
  uint8_t m_enabledMask = 0;
  int32_t m_frameID = 0;
  int32_t m_levelStartFrame = 0;
  int32_t m_timersResetFrame = 0;
  int32_t m_localIndex = 0;
  float m_sessionClock = 0;
  float m_levelSwitchTimer = -1;
  float m_restartTimer = -1;
  bool m_restartPending = false;
  bool m_startMatch = false;
  bool m_needSync = false;
  Actor* m_localHero = nullptr;
  std::unique_ptr<eNetDrv> m_driver;
  eNetDrv* (*m_driverFactory)() = nullptr;
  bool m_isServer = false;
  bool m_serverHasLocalPlayer = true;
  eString m_serverAddress;
  uint32_t m_replicatedCrc = 0;
  struct NetDataEntry {
    void* buffer;
    int32_t size;
    eNetDataMutator* mutator;
  };
  NetDataEntry m_publicNetData[E_MAX_NET_DATA_BUFS] = {};
  int m_publicNetDataCount = 0;
  int m_publicNetDataTotal = 0;
  uint8_t m_netDataSnapshot[E_MAX_NET_DATA_SIZE] = {};
  std::vector<eActorSmoothing> m_smoothing;
  int64_t m_serverTimeOffset = 0;
  float m_lastTicks = 0;
  eReplicationClient* m_replicationClients[MAX_NET_PLAYERS] = {};
  bool m_packetThisFrame = false;
  struct PendingJoin {
    int32_t netId;
    uint8_t slot;  // eJoinPkt::SLOT_FULL for a refused connection
    int64_t since;
    char hostName[eNetPlayerRecord::NAME_UNITS];
  };
  PendingJoin m_pendingJoins[MAX_PENDING_JOINS] = {};
  int m_pendingJoinCount = 0;
  // Set while the frame packet being written is dumped.
  bool m_dumping = false;
  bool m_logPackets = false;
  bool m_recordDemo = false;
  bool m_playDemo = false;
};

eNetMgr& theNetMgr();
// The index of an actor in theActors; -1 when it is not there.
int findReplicatedActorIndex(const Actor* actor);
