/*
 * Runs a network game session as either server or client, from command-line request to teardown,
 * and ties it to the engine's frame loop through function hooks. A session is first requested,
 * then started by beginSession; after that preUpdate sends, polls connections and receives, and
 * postUpdate records the frame or the local input. The server keeps a new connection in a pending
 * list until joinPending gives it a player slot, and a client takes its slot from the join packet.
 * Both roles share m_hostInfo, the description of players, match and mode, whose masks hold one
 * bit for each player index. Level start must allocate the frames and compute the actor checksum
 * before collectActors fills the frame ring that later deltas build on.
 */
#include "net/NetMgr.h"

#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/lang/Message.h"
#include "core/lang/TypeInfo.h"
#include "core/math/Crc32.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/app/GlutDriver.h"
#include "engine/gadgets/LevelChanger.h"
#include "engine/scene/Observer.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/vm/Script.h"
#include "net/InputHistory.h"
#include "net/NetDemo.h"
#include "net/NetFrame.h"
#include "net/driver/TcpNetDrv.h"
#include "net/splitscreen/theMPGame.h"

namespace {
// Goes into the level checksum in place of a type id when an entry of theObjects is empty, so both
// machines must use the same value.
constexpr uint32_t EMPTY_OBJECT_UID = 0xfeeefeeeu;
// XORed with a public data entry's size in the checksum: a plain 4-byte entry counts as 4, one
// with a mutator as 0x100004.
constexpr uint32_t MUTATOR_CRC_BIT = 0x100000;
// Bit flags for sendPlayerUpdate, so a changed record can ask for both with PLAYER_MODEL |
// PLAYER_NAME.
constexpr int PLAYER_MODEL = 1, PLAYER_NAME = 2;
constexpr int LISTENER_TEXT = 1024;
constexpr int COLOR_COUNT = 7;
constexpr int JOIN_POLL_MS = 1;
constexpr int MAX_LEVEL_NAME = eNetGameBlock::LEVEL_NAME_BYTES - 1;
// Heroes start their first frame far away, so each client gets their real place with its first delta.
constexpr float PARKED_POSITION = 1000000;

// Tests on a shared machine move the protocol's ports, keeping their distances, to a base of their own.
constexpr const char* PORT_BASE_VARIABLE = "PAMMARO_NET_PORT_BASE";

// The caller takes ownership of the returned driver: createDriver puts it in m_driver or hands it
// to the demo recorder.
eNetDrv* createTcpDriver() {
  eTcpNetDrv* driver = new eTcpNetDrv;
  driver->setServerInfoFilter(&isListableServerInfo);
  if (const char* base = getenv(PORT_BASE_VARIABLE)) {
    const int b = atoi(base);
    // Text that is not a number gives 0 from atoi and leaves the standard ports in place. With a
    // base of 40000, a port that normally lies 2 above the game port becomes 40002.
    if (b > 0 && b < 65000) {
      const eNetPorts standard;
      driver->ports() = eNetPorts{uint16_t(b), uint16_t(b + standard.discovery - standard.game),
                                  uint16_t(b + standard.clockServer - standard.game),
                                  uint16_t(b + standard.clockClient - standard.game)};
    }
  }
  return driver;
}

bool isLevelNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Clears the whole field first and copies at most NAME_UNITS - 1 characters, so the result ends
// with a zero and carries no leftovers from an earlier name.
void widenName(char16_t* out, const char* name) {
  memset(out, 0, sizeof(char16_t) * eNetPlayerRecord::NAME_UNITS);
  // The step through uint8_t stops a negative char from being sign-extended: byte 0xE9 becomes
  // 0x00E9, not 0xFFE9.
  for (int i = 0; i < eNetPlayerRecord::NAME_UNITS - 1 && name[i]; ++i) out[i] = char16_t(uint8_t(name[i]));
}

std::string narrowName(const char16_t* name) {
  std::string s;
  // Stops at NAME_UNITS even if the name has no terminator. The typographic apostrophe is mapped
  // by hand because its low byte, 0x19, is a control character; other units just lose their high
  // byte.
  for (int i = 0; i < eNetPlayerRecord::NAME_UNITS && name[i]; ++i)
    s += name[i] == u'\u2019' ? '\'' : char(name[i] & 0xFF);
  return s;
}

// Hashes from the last character to the first, wrapping at 32 bits. For "ab", h is 98 after 'b',
// then 31 * 98 + 0 + 97 = 3135. assignColor uses the result as a player's preferred color.
uint32_t nameHash(const char16_t* name) {
  int n = 0;
  while (n < eNetPlayerRecord::NAME_UNITS && name[n]) ++n;
  uint32_t h = 0;
  for (int i = n - 1; i >= 0; --i) h = 31 * h + (h >> 16) + name[i];
  return h;
}

void printProf(const char* label, int64_t t0) { printNetProf(label, netSecondsSince(t0)); }

// Its one static instance installs the hooks during static initialization, before main. The
// lambdas call theNetMgr() when they run, so installing them does not yet create the manager.
struct NetFrameHookBinder {
  NetFrameHookBinder() {
    netFrameHooks.parseOption = [](const char* text) { return theNetMgr().parseOption(text); };
    netFrameHooks.beginSession = [] { return theNetMgr().beginSession(false); };
    netFrameHooks.endSession = [] { theNetMgr().endSession(); };
    netFrameHooks.preUpdate = [](float dt) { theNetMgr().preUpdate(dt); };
    netFrameHooks.postUpdate = [](float dt) { theNetMgr().postUpdate(dt); };
    netFrameHooks.collectActors = [] { theNetMgr().collectActors(); };
    netFrameHooks.isDrawingEnabled = [] { return theNetMgr().isDrawingEnabled(); };
    netFrameHooks.skipsDrawing = [] {
      return !theNetMgr().isDrawingEnabled() && theMPGame().viewPlayer() >= 0 && theMPGame().isServer();
    };
    netFrameHooks.isClientJoined = [] { return theNetMgr().isClientJoined(); };
    netFrameHooks.isSessionOn = [] { return theNetMgr().isSessionOn(); };
    // A server without a local player also has index -1, so servers are excluded here and the hook
    // is true just for a client still without a slot.
    netFrameHooks.isLocalSlotUnassigned = [] {
      const eNetMgr& net = theNetMgr();
      return net.isSessionOn() && !net.isServer() && net.localIndex() < 0;
    };
    clientWaitingForServer = [] { return theNetMgr().isWaitingForSync(); };
    eLevelChanger::currentGameType = [] { return int(theNetMgr().currentGame().gameType); };
  }
} s_netFrameHookBinder;
}  // namespace

// The terminator must lie within the given bytes, so a field filled to its end is refused, as is
// an empty name. Once this returns true, the field can be used as a C string.
bool isValidLevelName(const char* name, int bytes) {
  int n = 0;
  while (n < bytes && name[n]) {
    if (!isLevelNameChar(name[n])) return false;
    ++n;
  }
  return n > 0 && n <= MAX_LEVEL_NAME && n < bytes;
}

// The length is compared before the copy, so memcpy reads exactly one packet. Copying also avoids
// reading the struct through a byte pointer that may not be aligned for it.
bool isListableServerInfo(const uint8_t* info, int length) {
  if (length != int(sizeof(eJoinPkt))) return false;
  eJoinPkt p;
  memcpy(&p, info, sizeof p);
  return p.version == eJoinPkt::PROTOCOL_VERSION && isValidLevelName(p.game.levelName, eNetGameBlock::LEVEL_NAME_BYTES);
}

int findReplicatedActorIndex(const Actor* actor) {
  for (int i = 0; i < theActors.count(); ++i)
    if (theActors[i] == actor) return i;
  return -1;
}

// Built on the first call, which lets code that runs during static initialization use it too.
eNetMgr& theNetMgr() {
  static eNetMgr s_manager;
  return s_manager;
}

eNetMgr::eNetMgr() {
  m_localPlayer.model = 0;
  m_localPlayer.avatar = eNetPlayerRecord::NONE;
  widenName(m_localPlayer.name, DEFAULT_NAME);
  m_driverFactory = &createTcpDriver;
}

eNetMgr::~eNetMgr() { freeFrames(); }

// Options just record what is wanted; beginSession acts on it later. Returns true if the text was
// recognized.
bool eNetMgr::parseOption(const char* text) {
  if (!strcmp(text, "-net")) {
    requestSession(eString());
    // A host needs at least one slot besides its own, while a larger count set earlier is kept.
    if (theMPGame().playersInGame() <= 1) theMPGame().setPlayersInGame(2);
    return true;
  }
  if (!strncmp(text, "-net=", 5)) {
    // "-net=" with nothing after it falls back to DEFAULT_SERVER, because an empty address would
    // turn the request into one to host.
    requestSession(eString(text[5] ? text + 5 : DEFAULT_SERVER));
    return true;
  }
  // The assignment yields false, and the negation turns that into the "recognized" result. The
  // lines below assign true and return it directly.
  if (!strcmp(text, "-dedicated")) return !(m_serverHasLocalPlayer = false);
  if (!strcmp(text, "-logpkts")) return m_logPackets = true;
  if (!strcmp(text, "-record")) return m_recordDemo = true;
  if (!strcmp(text, "-play")) return m_playDemo = true;
  return false;
}

// An empty address means this machine is the server.
void eNetMgr::requestSession(const eString& address) {
  m_sessionRequested = true;
  m_serverAddress = address;
  m_isServer = address.length() == 0;
}

void eNetMgr::resetClientInfos() {
  m_sv.reset();
  for (eBaseNetInfo& c : m_cl) c.reset();
  m_pendingJoinCount = 0;
}

// Expects 0 or 1 local players, the two values its callers pass.
void eNetMgr::initHostInfo(int localPlayers) {
  memset(&m_hostInfo, 0, sizeof m_hostInfo);
  m_hostInfo.version = eJoinPkt::PROTOCOL_VERSION;
  m_hostInfo.playerCount = uint8_t(localPlayers);
  // The count doubles as the mask for these two values: 0 sets no bit, and 1 sets bit 0, which is
  // player 0.
  m_hostInfo.playersMask = uint8_t(localPlayers);
  if (localPlayers == 1) m_hostInfo.players[0] = m_localPlayer;
  // Model NONE marks a record as unused, which is how assignColor knows to ignore its color.
  for (int i = localPlayers; i < MAX_NET_PLAYERS; ++i) {
    m_hostInfo.players[i].model = eNetPlayerRecord::NONE;
    m_hostInfo.players[i].avatar = eNetPlayerRecord::NONE;
  }
}

// Keeps a driver that already exists. Playing a demo wins over recording one, and the recorder
// wraps the driver from the factory so that a live session runs underneath it.
void eNetMgr::createDriver() {
  if (m_driver) return;
  if (m_playDemo)
    m_driver = std::make_unique<eNetDemoPlayer>();
  else if (m_recordDemo)
    m_driver = std::make_unique<eNetDemoRecorder>(m_driverFactory());
  else
    m_driver.reset(m_driverFactory());
  m_driver->init();
}

// Returns true when there is nothing to start as well as on success. The request is consumed at
// once, so a second call does not start the session again.
bool eNetMgr::beginSession(bool retry) {
  if (!m_sessionRequested) return true;
  m_sessionRequested = false;
  resetClientInfos();
  initHostInfo(m_serverHasLocalPlayer ? 1 : 0);
  m_restartPending = false;
  memset(m_pendingGame.levelName, 0, sizeof m_pendingGame.levelName);
  m_frameID = 0;
  m_lastPktRemoteFrameID = -1;
  m_stats = Stats{};
  createDriver();
  m_sessionOn = true;
  if (m_isServer) {
    // Needs the player record that initHostInfo filled in above, since the color comes from the
    // name.
    assignColor(0);
    setWarmupMode();
    if (!m_driver->startServer()) {
      printf("unable to startServer. (Only one server allowed on this machine)\n");
      endSession();
      return false;
    }
    setWindowTitle("quib2mp - server");
    m_localIndex = m_serverHasLocalPlayer ? 0 : -1;
    theMPGame().setViewPlayer(0);
    theMPGame().setServer(true);
    return true;
  }
  // Ends without a limit in its header: receiveJoinPacket returns false just while tries remain,
  // and on the last try it either succeeds or stops with a fatal error.
  for (int tries = 1;; ++tries) {
    if (!m_driver->connect(m_serverAddress.c_str(), retry)) {
      endSession();
      return false;
    }
    m_serverTimeOffset = m_driver->getServerTimeOffset();
    // Reports connection changes through connection() and disconnection(), which keep m_sv.netId
    // up to date. receiveJoinPacket reads 0 there as a closed connection.
    m_driver->checkConnections(this);
    setWindowTitle("quib2mp - client");
    if (receiveJoinPacket(tries == JOIN_TRIES)) return true;
    printf("[NET] the server closed the connection before the join packet: connecting again (%i of %i).\n", tries + 1,
           JOIN_TRIES);
    fflush(stdout);
  }
}

// Polls for the join packet, then checks it field by field before any of it becomes session state.
// False means the server closed the connection early and another try is left; other failures end
// the session and are fatal.
bool eNetMgr::receiveJoinPacket(bool lastTry) {
  int32_t from = 0;
  uint32_t value = 0;
  // One byte more than the packet, so that a packet one byte too long is not mistaken for one of
  // the right length.
  uint8_t buffer[sizeof(eJoinPkt) + 1];
  int length = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(JOIN_WAIT_MS);
  while ((length = m_driver->receive(&from, &value, buffer, sizeof buffer)) == 0) {
    m_driver->checkConnections(this);
    if (m_sv.netId == 0 && !lastTry) return false;
    if (m_sv.netId == 0 || std::chrono::steady_clock::now() > deadline) {
      endSession();
      eFatal("%s", m_sv.netId == 0 ? "Lost the server while waiting for eJoinPkt." : "Timed out waiting for eJoinPkt.");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(JOIN_POLL_MS));
  }
  // Zeroed so that a shorter packet leaves zeros in the fields it does not reach. The version is
  // compared before the length, so a server whose protocol has another packet size is reported as
  // a version mismatch.
  eJoinPkt p{};
  memcpy(&p, buffer, length < int(sizeof p) ? size_t(length) : sizeof p);
  // A join that cannot be played ends the session, and the start with it.
  if (p.version != eJoinPkt::PROTOCOL_VERSION) {
    endSession();
    eFatal("Invalid protocol version.\nServer uses version %i.\nYou've got version %i.", int(p.version),
           int(eJoinPkt::PROTOCOL_VERSION));
  }
  if (length != int(sizeof(eJoinPkt))) {
    endSession();
    eFatal("Unable to recv eJoinPkt. (%i bytes recv)", length);
  }
  // Has to come before the printf below, whose %s relies on the terminator this check establishes.
  if (!isValidLevelName(p.game.levelName, eNetGameBlock::LEVEL_NAME_BYTES)) {
    endSession();
    eFatal("Wrong level name in eJoinPkt.");
  }
  m_hostInfo = p;
  printf("_hostInfo recv'd: level: %s, #P = %i / %i, slot = %i, PM = %x, GT = %i\n", p.game.levelName,
         int(p.playerCount), int(p.maxPlayers), int(p.slot), unsigned(p.playersMask), int(p.game.gameType));
  for (int i = 0; i < MAX_NET_PLAYERS; ++i)
    if (p.playersMask & (1 << i))
      printf("player#%i: %s, mdl=%i, avatar=%i, color=%i\n", i, narrowName(p.players[i].name).c_str(),
             int(p.players[i].model), int(p.players[i].avatar), int(p.players[i].color));
  // The slot indexes the player records and maxPlayers sets the number of players in the game, so
  // both are checked before they are stored.
  if (p.slot >= MAX_NET_PLAYERS || p.maxPlayers > MAX_NET_PLAYERS) {
    endSession();
    eFatal("Server is Full.");
  }
  m_currentGame = p.game;
  m_localIndex = p.slot;
  // The server's record for this slot holds just a host name and no model, so the local player's
  // own record replaces it in this machine's copy.
  m_hostInfo.players[p.slot] = m_localPlayer;
  theMPGame().setViewPlayer(p.slot);
  theMPGame().setServer(false);
  theMPGame().setPlayersInGame(p.maxPlayers);
  // Answering matters: the server holds the connection as pending and closes it if nothing valid
  // arrives within PENDING_JOIN_SECONDS.
  sendLevelName(p.game.levelName);
  return true;
}

// Prints before ending the session, because the text may come from the driver, which endSession
// destroys.
void eNetMgr::endSessionWith(const char* message) {
  printf("%s\n", message);
  fflush(stdout);
  endSession();
}

// Also works when there is no driver, as after startTestSession. Afterwards the manager is back to
// local play with all views, and m_driver is null, so code that runs later in the same frame must
// test it.
void eNetMgr::endSession() {
  if (m_driver) {
    freeFrames();
    m_driver->disconnect();
    m_driver->releaseSocket();
    m_driver.reset();
  }
  m_sessionOn = false;
  m_pendingJoinCount = 0;
  // A demo is played for one session; the next request gets a driver for a live one unless playing
  // is asked for again.
  m_playDemo = false;
  m_localIndex = 0;
  theMPGame().setViewPlayer(eMPGame::ALL_VIEWS);
  theMPGame().setServer(false);
  setInitialMode();
  memset(m_pendingGame.levelName, 0, sizeof m_pendingGame.levelName);
  m_restartPending = false;
}

// Sets the role directly and creates no driver, which is why methods reachable from such a session
// test m_driver before using it.
void eNetMgr::startTestSession(bool server, int localIndex) {
  m_sessionOn = true;
  m_isServer = server;
  m_localIndex = localIndex;
  if (server) initHostInfo(m_serverHasLocalPlayer ? 1 : 0);
}

void eNetMgr::pollConnections() {
  if (m_driver) m_driver->checkConnections(this);
}

// Sends m_hostInfo as it stands, including its slot field, so a caller sets the slot meant for
// this client first.
void eNetMgr::sendHostInfo(int32_t clientId) { m_driver->send(clientId, 0xFFFFFFFFu, &m_hostInfo, sizeof m_hostInfo); }

int eNetMgr::findClientIndex(int32_t netId) const {
  // Index 0 is skipped when the server has its own player, who has no connection. A netId of 0
  // marks a free slot, so passing 0 would find one of those.
  for (int i = m_serverHasLocalPlayer ? 1 : 0; i < theMPGame().playersInGame() && i < MAX_NET_PLAYERS; ++i)
    if (m_cl[i].netId == netId) return i;
  return -1;
}

// On the server a connection gets a slot offer and a pending entry, but m_cl and the player masks
// stay unchanged until joinPending. False means refused because no slot is free.
bool eNetMgr::connection(int32_t clientId, const char* hostName) {
  const int64_t t0 = netTimerTicks();
  if (!m_isServer) {
    m_sv.netId = clientId;
    return true;
  }
  printf("[eNetMgr.connection]: netID = %i\n", clientId);
  fflush(stdout);
  // Makes room by closing the connection that has waited longest, which keeps the fixed array from
  // overflowing.
  if (m_pendingJoinCount == MAX_PENDING_JOINS) {
    int oldest = 0;
    for (int k = 1; k < m_pendingJoinCount; ++k)
      if (m_pendingJoins[k].since < m_pendingJoins[oldest].since) oldest = k;
    closePendingJoin(m_pendingJoins[oldest].netId, "MAX_PENDING_JOINS connections wait after it");
  }
  // Chosen after the oldest entry is closed and before the new one is added, so that the count of
  // offers covers just the other connections still waiting.
  const int i = offeredSlot();
  PendingJoin& p = m_pendingJoins[m_pendingJoinCount++];
  p.netId = clientId;
  p.slot = i < 0 ? eJoinPkt::SLOT_FULL : uint8_t(i);
  p.since = t0;
  snprintf(p.hostName, sizeof p.hostName, "%s", hostName ? hostName : "");
  if (i < 0) {
    // The refused client ends by itself; a connection that stays is closed with the waiting ones.
    printf("'Server is Full': rejecting connection.\n");
    fflush(stdout);
    m_hostInfo.slot = eJoinPkt::SLOT_FULL;
    sendHostInfo(clientId);
    printProf("eNetMgr_connection", t0);
    return false;
  }
  // The session as it is once this client has joined.
  eJoinPkt offer = m_hostInfo;
  // The changes go into a copy, so other players do not see someone who has not joined yet. With
  // one player present and slot 1 offered, the copy has count 2 and mask 3, while m_hostInfo keeps
  // 1 and 1.
  ++offer.playerCount;
  offer.slot = uint8_t(i);
  offer.playersMask |= uint8_t(1 << i);
  eNetPlayerRecord& r = offer.players[i];
  memset(&r, 0, sizeof r);
  widenName(r.name, p.hostName);
  r.model = eNetPlayerRecord::NONE;
  r.avatar = eNetPlayerRecord::NONE;
  m_hostInfo.slot = uint8_t(i);
  m_driver->send(clientId, 0xFFFFFFFFu, &offer, sizeof offer);
  printProf("eNetMgr_connection", t0);
  return true;
}

// Picks the free slot with the fewest pending offers, or -1 if none is free. If 1, 2 and 3 are
// free and one waiting connection holds an offer for 1, slot 2 wins: it has 0 offers, and slot 3
// merely equals that.
int eNetMgr::offeredSlot() const {
  // The starting value is one more than the offers a slot can have, so even a slot offered to
  // every waiting connection beats no slot.
  int best = -1, bestOffers = MAX_PENDING_JOINS + 1;
  for (int i = m_serverHasLocalPlayer ? 1 : 0; i < theMPGame().playersInGame() && i < MAX_NET_PLAYERS; ++i) {
    if (m_cl[i].netId) continue;
    int offers = 0;
    for (int k = 0; k < m_pendingJoinCount; ++k) offers += m_pendingJoins[k].slot == i;
    if (offers < bestOffers) best = i, bestOffers = offers;
  }
  return best;
}

int eNetMgr::findPendingJoin(int32_t netId) const {
  for (int k = 0; k < m_pendingJoinCount; ++k)
    if (m_pendingJoins[k].netId == netId) return k;
  return -1;
}

// Fills the gap with the last entry, so the order of the list is not kept. Loops that remove while
// walking go from the end, where the entry moved into the gap has already been looked at.
void eNetMgr::removePendingJoin(int k) {
  m_pendingJoins[k] = m_pendingJoins[--m_pendingJoinCount];
}

// Does nothing for an id that is not pending. The log line comes first because removal overwrites
// the entry, and the entry is gone before dropClient, so a disconnection reported for it finds
// nothing left to remove.
void eNetMgr::closePendingJoin(int32_t netId, const char* reason) {
  const int k = findPendingJoin(netId);
  if (k < 0) return;
  printf("[NET] netID %i (%s): %s: closed.\n", netId, m_pendingJoins[k].hostName, reason);
  fflush(stdout);
  removePendingJoin(k);
  m_driver->dropClient(netId);
}

// Turns a pending connection into a player and returns the slot, or -1 if it is unknown, was
// refused, or lost its slot to another connection.
int eNetMgr::joinPending(int32_t netId) {
  const int k = findPendingJoin(netId);
  if (k < 0) return -1;
  // A copy, since removePendingJoin overwrites this entry and the slot and host name are still
  // needed.
  const PendingJoin p = m_pendingJoins[k];
  // SLOT_FULL must be tested first, because it is a marker and not an index into m_cl.
  if (p.slot == eJoinPkt::SLOT_FULL || m_cl[p.slot].netId) {
    closePendingJoin(netId, p.slot == eJoinPkt::SLOT_FULL ? "refused, yet it sends" : "its slot was taken meanwhile");
    return -1;
  }
  removePendingJoin(k);
  const int i = p.slot;
  m_cl[i].reset();
  m_cl[i].netId = netId;
  ++m_hostInfo.playerCount;
  m_hostInfo.slot = uint8_t(i);
  m_hostInfo.playersMask |= uint8_t(1 << i);
  eNetPlayerRecord& r = m_hostInfo.players[i];
  memset(&r, 0, sizeof r);
  widenName(r.name, p.hostName);
  r.model = eNetPlayerRecord::NONE;
  r.avatar = eNetPlayerRecord::NONE;
  printf("[NET] netID %i joined as player %i.\n", netId, i);
  fflush(stdout);
  sendModelMsg(i);
  updateServerInfo();
  markPlayersDirty(uint8_t(1 << i), i);
  // Several connections may hold an offer for the same slot, and the first to join gets it. The
  // others are closed now instead of waiting for their time to run out.
  for (int q = m_pendingJoinCount - 1; q >= 0; --q)
    if (m_pendingJoins[q].slot == i) closePendingJoin(m_pendingJoins[q].netId, "its slot was taken");
  return i;
}

void eNetMgr::closeStalePendingJoins() {
  for (int k = m_pendingJoinCount - 1; k >= 0; --k)
    if (netSecondsSince(m_pendingJoins[k].since) >= PENDING_JOIN_SECONDS)
      closePendingJoin(m_pendingJoins[k].netId, "nothing valid came in time");
}

// A client just notes the loss, and preUpdate then ends the session. On the server the connection
// may be pending, a player, or neither; just a player has a slot to clear.
void eNetMgr::disconnection(int32_t clientId) {
  const int64_t t0 = netTimerTicks();
  if (!m_isServer) {
    m_sv.netId = 0;
    return;
  }
  printf("[eNetMgr.disconnection]: netID = %i\n", clientId);
  fflush(stdout);
  if (const int k = findPendingJoin(clientId); k >= 0) removePendingJoin(k);
  const int i = findClientIndex(clientId);
  if (i < 0) return;
  m_cl[i].reset();
  --m_hostInfo.playerCount;
  m_hostInfo.playersMask &= uint8_t(~(1 << i));
  m_hostInfo.slot = uint8_t(i);
  // Must run before the avatar is set to NONE below, because it uses the avatar to find the hero
  // to disable.
  updatePlayerEnable(i, false);
  eNetPlayerRecord& r = m_hostInfo.players[i];
  memset(r.name, 0, sizeof r.name);
  r.model = eNetPlayerRecord::NONE;
  r.avatar = eNetPlayerRecord::NONE;
  updateServerInfo();
  markPlayersDirty(uint8_t(1 << i), i);
  printProf("eNetMgr_disconnection", t0);
}

// Starts from the color the name hashes to and moves on while another used record has it. For
// "ab", 3135 % 7 gives 6; if that is taken, the next candidate is 0. If all seven are taken, the
// search is back at the first color and the player shares it.
void eNetMgr::assignColor(int i) {
  const uint32_t h = nameHash(m_hostInfo.players[i].name);
  int color = int((h + h / 333333u) % COLOR_COUNT);
  for (int tries = 0; tries < COLOR_COUNT; ++tries) {
    bool taken = false;
    for (int j = 0; j < MAX_NET_PLAYERS; ++j)
      if (j != i && m_hostInfo.players[j].model != eNetPlayerRecord::NONE && m_hostInfo.players[j].color == color)
        taken = true;
    if (!taken) break;
    color = (color + 1) % COLOR_COUNT;
  }
  m_hostInfo.players[i].color = uint8_t(color);
}

// Sending comes before the frame counter moves on, so packets are built while m_frameID still
// names the frame postUpdate last captured. Connections are polled before packets are received, so
// a client that lost its server stops before trying to read.
void eNetMgr::preUpdate(float dt) {
  if (!m_sessionOn || !framesReady()) return;
  const int64_t t0 = netTimerTicks();
  const float ticks = dt * eApplication::TICKS_PER_SECOND;
  m_lastTicks = ticks;
  updateRestart(ticks);
  if (m_isServer) {
    gatherPublicNetData(m_netDataSnapshot);
    for (int i = m_serverHasLocalPlayer ? 1 : 0; i < MAX_NET_PLAYERS; ++i) {
      eBaseNetInfo& c = m_cl[i];
      if (!c.netId) continue;
      c.silentSeconds += dt;
      // True just in the step that crosses the limit, so the drop is logged and requested once.
      // With a limit of 10 s and steps of 0.5 s, going from 9.75 to 10.25 passes, and the next
      // step to 10.75 does not.
      if (c.silentSeconds >= SILENT_PLAYER_SECONDS && c.silentSeconds - dt < SILENT_PLAYER_SECONDS) {
        printf("[NET] netID %i (player %i, %s) sent nothing for %.1f s: dropped.\n", int(c.netId), i,
               narrowName(m_hostInfo.players[i].name).c_str(), double(c.silentSeconds));
        fflush(stdout);
        m_driver->dropClient(c.netId);
      }
      c.sendTimer += dt;
      // collectActors sets remoteFrameID to -1 at level start, which holds back packets to this
      // client until a frame number from it replaces that value.
      if (c.sendTimer >= SEND_INTERVAL && c.remoteFrameID >= 0) sendPacketToClient(i);
    }
  } else if (m_sv.netId) {
    m_sv.sendTimer += dt;
    if (m_sv.sendTimer >= SEND_INTERVAL) sendPacketToServer();
    printProf("eNetMgr_preUpdate_sendPacketToServer", t0);
  }
  ++m_frameID;
  m_stats.sessionSeconds += dt;
  m_sessionClock += ticks;
  m_timeSinceServerPacket += dt;
  const int64_t t1 = netTimerTicks();
  if (m_driver) m_driver->checkConnections(this);
  printProf("eNetMgr_preUpdate_notifyConnect", t1);
  // A test session has no driver, so everything below that talks to one is skipped.
  if (!m_driver) return;
  if (m_isServer) closeStalePendingJoins();
  if (!m_isServer && m_sv.netId == 0) {
    // Asked for before the session ends, because ending it destroys the driver.
    const char* broke = m_driver->protocolBreak();
    endSessionWith(broke ? broke : "[NET] connection to the server lost.");
    return;
  }
  const int64_t t2 = netTimerTicks();
  if (m_isServer) {
    recvPacketsFromClients();
    printProf("eNetMgr_preUpdate_recvPacketsFromClients", t2);
    // From here until postUpdate calls end(), the writer puts its data into the ring frame for the
    // new m_frameID, the same frame that is captured afterwards.
    theRplWriter().begin(&ringFrame(m_frameID).rpl);
  } else {
    recvPacketFromServer(ticks);
    printProf("eNetMgr_preUpdate_recvPacketFromServer", t2);
  }
}

// The server closes the writer before capturing, so the frame is complete. A client records no
// input while it waits for the level's sync or the application is frozen.
void eNetMgr::postUpdate(float dt) {
  if (!m_sessionOn) return;
  const int64_t t0 = netTimerTicks();
  if (framesReady() && m_isServer) {
    theRplWriter().end();
    captureFrame(ringFrame(m_frameID));
  } else if (framesReady() && m_sv.netId && !isWaitingForSync() &&
             !(theApplication && theApplication->freezeFlags())) {
    updateClientView(dt * eApplication::TICKS_PER_SECOND);
    eNetInput input;
    captureInput(input, m_localIndex);
    theInputHistory().record(input, m_sessionClock, dt * eApplication::TICKS_PER_SECOND);
  }
  // Runs for both roles, even when no frames are allocated.
  updateLevelSwitch(dt * eApplication::TICKS_PER_SECOND);
  printProf("eNetMgr_postUpdate", t0);
}

bool eNetMgr::isWaitingForSync() const {
  // A client waits until the sync flag is cleared and the acknowledged frame lies past the level
  // start. With a start at frame 120, an acknowledgement of 120 still waits and 121 does not.
  return m_sessionOn && !m_isServer && (m_needSync || m_sv.frameAck <= m_levelStartFrame);
}

// ---- level hooks ----

void eNetMgr::printActors() {
  // Besides printing, this prepares a level for the session: it allocates the frames, takes the
  // checksum of the actors, and stores each hero's index in theActors, or -1 where there is no
  // hero.
  if (m_sessionOn) {
    allocateFrames();
    int simulated = 0;
    for (int i = 0; i < theActors.count(); ++i)
      if (!theActors[i]->hasNonSimulatedScript()) ++simulated;
    printf("theActors.length() = %i, numSimulatedActors = %i\n", theActors.count(), simulated);
    fflush(stdout);
    m_replicatedCrc = checkNodeRefs();
    m_needSync = true;
    for (int i = 0; i < MAX_NET_PLAYERS; ++i) {
      Actor* hero = i < theMPGame().actorCount() ? theMPGame().entry(i).actor.get() : nullptr;
      m_heroActorIndexes[i] = hero ? findReplicatedActorIndex(hero) : -1;
    }
  }
  m_startMatch = false;
}

// Moving the level start to the current frame makes isWaitingForSync true on a client until a
// later frame is acknowledged.
void eNetMgr::resetMatchTimers() {
  m_levelStartFrame = m_timersResetFrame = m_frameID;
  m_levelSwitchTimer = m_restartTimer = -1;
  m_restartPending = false;
  m_localHero = nullptr;
}

// The slot is an entry of theMPGame, which means a player's avatar and not the player index. An
// entry without an actor is skipped.
void eNetMgr::sendEnable(int slot, bool enable) {
  Actor* hero = theMPGame().entry(slot).actor.get();
  if (!hero) return;
  eMsg msg(enable ? "enablePlayer" : "disablePlayer");
  // The message lives on the stack. Its own reference keeps the count above zero if a receiver
  // takes and releases one, which would otherwise delete an object that is not on the heap.
  msg.ref();
  theMPGame().sendMsg(hero, &msg);
}

// Brings a new level to its starting state for the session: who is enabled, what the clients have
// acknowledged, and the frames that deltas start from. Outside a network session it just enables
// all heroes.
void eNetMgr::collectActors() {
  m_levelStartFrame = m_frameID;
  const int players = theMPGame().playersInGame();
  if (theMPGame().viewPlayer() < 0 || !m_sessionOn) {
    for (int i = 0; i < players && i < eMPGame::MAX_LOCAL_PLAYERS; ++i) sendEnable(i, true);
    // One bit for each player: 3 players give 7, and 8 give 255. The shift is capped at 8 because
    // the mask is a byte.
    m_enabledMask = uint8_t((1u << (players < 8 ? players : 8)) - 1);
    return;
  }
  if (m_startMatch) {
    setReadySteadyGoMode();
    m_startMatch = false;
  }
  if (theActors.count() > MAX_ACTORS) eFatal("Too many actors (%i, max %i).", theActors.count(), MAX_ACTORS);
  if (netBodyCount() > MAX_BODIES) eFatal("Too many bodies (%i, max %i).", netBodyCount(), MAX_BODIES);
  m_needSync = true;
  // A client that starts its level after the server asks, with no frame acknowledged, for the base frame's delta
  // and the check again: the server sends the check only while the client's acknowledgement is older than its own
  // level start, which the client may already have passed.
  if (!m_isServer) m_sv.remoteFrameID = -1;
  // Acknowledgements from the previous level refer to frames and data that no longer apply, so
  // each connection starts again with nothing confirmed.
  for (eBaseNetInfo& c : m_cl) {
    c.remoteFrameID = -1;
    c.silentSeconds = 0;
    memset(c.ackedNetData, 0, sizeof c.ackedNetData);
    memset(c.inFlightNetData, 0, sizeof c.inFlightNetData);
  }
  if (!m_isServer)
    for (int a = 0; a < theActors.count() && size_t(a) < m_smoothing.size(); ++a) {
      const eSRP& srp = theActors[a]->local();
      m_smoothing[size_t(a)] = eActorSmoothing{{srp.pos.x, srp.pos.y, srp.pos.z}, {srp.rot.x, srp.rot.y, srp.rot.z, srp.rot.w}, {}, 0};
    }
  m_enabledMask = 0;
  bool used[eMPGame::MAX_LOCAL_PLAYERS] = {};
  // m_enabledMask is kept by player index, while used[] and sendEnable go by avatar; the two
  // differ as soon as player 1 plays hero 3. Observers stop updating here, and below a server
  // turns its own player's back on.
  for (int i = 0; i < players && i < MAX_NET_PLAYERS; ++i) {
    if (i < theMPGame().actorCount())
      if (eObserver* view = theMPGame().entry(i).observer.get()) view->clearFlags(eNode::UPDATABLE);
    const eNetPlayerRecord& r = m_hostInfo.players[i];
    if (!(m_hostInfo.playersMask & (1 << i)) || !r.isComplete() || r.avatar >= eMPGame::MAX_LOCAL_PLAYERS) continue;
    used[r.avatar] = true;
    sendModelMsg(i);
    sendEnable(r.avatar, true);
    m_enabledMask |= uint8_t(1 << i);
  }
  for (int i = 0; i < players && i < eMPGame::MAX_LOCAL_PLAYERS; ++i)
    if (!used[i]) sendEnable(i, false);
  if (m_isServer && m_serverHasLocalPlayer && theMPGame().actorCount() > 0)
    if (eObserver* view = theMPGame().entry(0).observer.get()) view->setFlags(eNode::UPDATABLE);
  if (framesReady()) {
    // The entry one past the ring is the base frame, which frame numbers do not overwrite.
    eNetFrame& base = m_frames[FRAME_RING];
    captureFrame(base);
    for (int i = 0; i < players && i < eMPGame::MAX_LOCAL_PLAYERS; ++i) {
      Actor* hero = theMPGame().entry(i).actor.get();
      const int a = hero ? findReplicatedActorIndex(hero) : -1;
      if (a < 0 || a >= int(base.actors.size())) continue;
      eActorState& r = base.actors[size_t(a)];
      r.pos[0] = r.pos[1] = r.pos[2] = PARKED_POSITION;
      memset(r.rot, 0, sizeof r.rot);
      r.scale = 1;
      // A client moves the real hero as well, so that its scene agrees with the base frame.
      if (!m_isServer) {
        eSRP srp = hero->local();
        srp.pos = ePoint3{PARKED_POSITION, PARKED_POSITION, PARKED_POSITION};
        hero->setSRP(srp);
      }
    }
    // The ring is filled while the base still has the captured weapons and player mask. Clearing
    // those in the base comes afterwards, so a delta against the base includes them, while the
    // ring frames keep the real values. Swapping the two steps would blank the ring too.
    for (int f = 0; f < FRAME_RING; ++f) {
      m_frames[f].actors = base.actors;
      memcpy(m_frames[f].weapons, base.weapons, sizeof base.weapons);
      m_frames[f].playersMask = base.playersMask;
      m_frames[f].rpl.clear();
    }
    memset(base.weapons, 0, sizeof base.weapons);
    base.playersMask = 0;
  }
  m_timeSinceServerPacket = 0;
  m_sessionClock = 0;
}

// Releases what the level gave the session: avatars first, then frames. The public data entries
// are forgotten too, so the next level registers its own from index 0.
void eNetMgr::dumpAndResetStats() {
  if (m_sessionOn && framesReady()) {
    clearAvatars();
    freeFrames();
  }
  m_publicNetDataCount = 0;
  m_publicNetDataTotal = 0;
}

// Searches the script of the first hero and returns the index of the matching handler. Without a
// hero or a script it returns 0; a script that lacks the handler is a fatal error.
int eNetMgr::findWorldHandler(const char* name) const {
  const Actor* hero = theMPGame().actorCount() > 0 ? theMPGame().entry(0).actor.get() : nullptr;
  const Script* script = hero ? hero->script() : nullptr;
  if (!script) return 0;
  const eArray<eRefPtr<When>>& handlers = script->handlers();
  for (int i = 0; i < handlers.count(); ++i) {
    // The message is an index into the script's string constants, so its range is checked before
    // the name is looked up.
    const When* when = handlers[i].get();
    if (when && when->isKindOf<WhenWorld>() && when->message() >= 0 && when->message() < script->stringConstCount() &&
        script->stringConst(when->message()).equals(name))
      return i;
  }
  eFatal("'when world.%s()' not found in player.", name);
}

// Computes a checksum of the level's structure, so two machines agree just if they feed equal
// values in the same order. Each count goes in before its elements, which keeps the boundaries
// distinct: one gadget A on the first of two actors gives 1, A, 0, and on the second 0, 1, A.
uint32_t eNetMgr::checkNodeRefs() const {
  uint32_t crc;
  eCrc32::reset(crc);
  eCrc32::addInt(crc, uint32_t(theActors.count()));
  for (int a = 0; a < theActors.count(); ++a) {
    const Actor* actor = theActors[a];
    eCrc32::addInt(crc, uint32_t(actor->gadgets.count()));
    for (int g = 0; g < actor->gadgets.count(); ++g) {
      const Gadget* gadget = actor->gadgets[g].get();
      eCrc32::addInt(crc, gadget ? gadget->getTypeInfo()->uid : 0);
    }
    // Node references have a fixed limit, and a level that exceeds it stops here, at load time.
    if (actor->nodes.count() > MAX_NODE_REFS)
      eFatal("'%s': Too many noderefs (%i, max 32 + 1).", actor->name().c_str(), actor->nodes.count());
    eCrc32::addInt(crc, uint32_t(actor->nodes.count()));
    for (int n = 0; n < actor->nodes.count(); ++n)
      eCrc32::addInt(crc, actor->nodes[n] ? actor->nodes[n]->getTypeInfo()->uid : 0);
    const eTrackPtrArray& tracks = actor->anim().tracks();
    eCrc32::addInt(crc, uint32_t(tracks.count()));
    for (int t = 0; t < tracks.count(); ++t) {
      const eTrack* track = tracks[t].get();
      // Packs both values into one word, with the whole part of the length in the upper half:
      // length 100 with loop type 1 gives 0x640001.
      eCrc32::addInt(crc, (uint32_t(int32_t(track->length())) << 16) | uint32_t(track->loopType));
    }
    const Script* script = actor->script();
    const int messages = script ? script->stringConstCount() : 0;
    eCrc32::addInt(crc, uint32_t(messages));
    // Handlers name their messages by index into these constants, so their order matters as much
    // as their text.
    for (int m = 0; m < messages; ++m) eCrc32::addString(crc, script->stringConst(m));
    eCrc32::addInt(crc, actor->movementController() ? 1 : 0);
  }
  eCrc32::addInt(crc, uint32_t(theObjects::count()));
  for (int i = 0; i < theObjects::count(); ++i) {
    const eRefCounter* object = theObjects::at(i);
    eCrc32::addInt(crc, object ? object->getTypeInfo()->uid : EMPTY_OBJECT_UID);
  }
  eCrc32::addInt(crc, uint32_t(m_publicNetDataCount));
  for (int i = 0; i < m_publicNetDataCount; ++i)
    eCrc32::addInt(crc, uint32_t(m_publicNetData[i].size) ^ (m_publicNetData[i].mutator ? MUTATOR_CRC_BIT : 0));
  eCrc32::finish(crc);
  return crc;
}

// ---- players ----

uint8_t eNetMgr::getPlayerSlot(int i) const {
  // Maps a player to the avatar it plays; findPlayerBySlot goes the other way.
  return i >= 0 && i < MAX_NET_PLAYERS ? m_hostInfo.players[i].avatar : eNetPlayerRecord::NONE;
}

// Returns the first match, or -1. Passing NONE would find a player without an avatar, so callers
// should have a real one.
int eNetMgr::findPlayerBySlot(int avatar) const {
  for (int i = 0; i < theMPGame().playersInGame() && i < MAX_NET_PLAYERS; ++i)
    if (m_hostInfo.players[i].avatar == avatar) return i;
  return -1;
}

// playersMask says who is in the session and changes at once. m_enabledMask remembers which heroes
// were told so, which makes a repeated call send no second message. If the hero does not exist
// yet, just playersMask changes, and collectActors enables the hero at level start.
void eNetMgr::updatePlayerEnable(int i, bool enable) {
  printf("%s: updatePlayerEnable( %i, %i)\n", m_isServer ? "[server]" : "[client]", i, enable ? 1 : 0);
  if (i < 0 || i >= MAX_NET_PLAYERS) return;
  if (enable)
    m_hostInfo.playersMask |= uint8_t(1 << i);
  else
    m_hostInfo.playersMask &= uint8_t(~(1 << i));
  const uint8_t avatar = m_hostInfo.players[i].avatar;
  if (i >= theMPGame().actorCount() || avatar == eNetPlayerRecord::NONE || avatar >= eMPGame::MAX_LOCAL_PLAYERS)
    return;
  const uint8_t bit = uint8_t(1 << i);
  if (enable && !(m_enabledMask & bit)) {
    m_enabledMask |= bit;
    sendEnable(avatar, true);
  } else if (!enable && (m_enabledMask & bit)) {
    m_enabledMask &= uint8_t(~bit);
    sendEnable(avatar, false);
  }
}

// The level name is stored in both the announced block and the current one, cut to the field size
// if needed, and then the driver gets the new server info.
void eNetMgr::publishServerInfo(const char* levelName) {
  if (!m_isServer) return;
  m_hostInfo.maxPlayers = uint8_t(theMPGame().playersInGame());
  snprintf(m_hostInfo.game.levelName, sizeof m_hostInfo.game.levelName, "%s", levelName);
  snprintf(m_currentGame.levelName, sizeof m_currentGame.levelName, "%s", levelName);
  updateServerInfo();
}

// Changes both game blocks together so that they stay equal. The fields have 16 bits, so values
// must lie between 0 and 65535.
void eNetMgr::setMatchSettings(int timeLimit, int fragLimit, int gameType, int weapons) {
  for (eNetGameBlock* game : {&m_hostInfo.game, &m_currentGame}) {
    game->timeLimit = uint16_t(timeLimit);
    game->fragLimit = uint16_t(fragLimit);
    game->gameType = uint16_t(gameType);
    game->wt = uint16_t(weapons);
  }
  updateServerInfo();
}

void eNetMgr::updateServerInfo() {
  if (m_isServer && m_driver) m_driver->setServerInfo(&m_hostInfo, sizeof m_hostInfo);
}

void eNetMgr::setPlayerName(const char* name) {
  widenName(m_localPlayer.name, name);
  sendPlayerUpdate(PLAYER_NAME);
}

void eNetMgr::setPlayerNameWide(const char16_t* name) {
  memset(m_localPlayer.name, 0, sizeof m_localPlayer.name);
  for (int i = 0; i < eNetPlayerRecord::NAME_UNITS - 1 && name[i]; ++i) m_localPlayer.name[i] = name[i];
  sendPlayerUpdate(PLAYER_NAME);
}

void eNetMgr::setPlayerModel(uint8_t model) {
  m_localPlayer.model = model;
  sendPlayerUpdate(PLAYER_MODEL);
}

void eNetMgr::setPlayerRecord(const eNetPlayerRecord& record) {
  m_localPlayer = record;
  // The record is taken over whole, so the terminator that other code counts on is set here.
  m_localPlayer.name[eNetPlayerRecord::NAME_UNITS - 1] = 0;
  sendPlayerUpdate(PLAYER_MODEL | PLAYER_NAME);
}

// A client asks the server for the change by command, while a server edits record 0 itself.
// Without a driver nothing is sent; the change stays in m_localPlayer and is used when the next
// session starts.
void eNetMgr::sendPlayerUpdate(int which) {
  if (!m_driver) return;
  char text[64];
  if (!m_isServer && m_sv.netId) {
    if (which & PLAYER_MODEL) {
      snprintf(text, sizeof text, "/m %i", int(m_localPlayer.model));
      sendCommand(text);
    }
    if (which & PLAYER_NAME) {
      snprintf(text, sizeof text, "/n %s", narrowName(m_localPlayer.name).c_str());
      sendCommand(text);
    }
    return;
  }
  if (!m_isServer || !m_serverHasLocalPlayer) return;
  // The color was assigned by the session and is not the player's choice, so it has to survive the
  // copy of the whole record.
  const uint8_t color = m_hostInfo.players[0].color;
  m_hostInfo.players[0] = m_localPlayer;
  m_hostInfo.players[0].color = color;
  sendModelMsg(0);
  updateServerInfo();
  markPlayersDirty(1, -1);
}

// Returns the model, unlike getPlayerSlot, which returns the avatar field. An index or model out
// of range gives 0, so the result can be used as an entry number.
uint8_t eNetMgr::getPlayerAvatar(int i) const {
  if (i < 0 || i >= MAX_NET_PLAYERS) return 0;
  return m_hostInfo.players[i].model < eMPGame::MAX_LOCAL_PLAYERS ? m_hostInfo.players[i].model : 0;
}

void eNetMgr::setPlayerAvatarSlot(int i, uint8_t avatar) {
  if (i < 0 || i >= MAX_NET_PLAYERS) return;
  const uint8_t old = m_hostInfo.players[i].avatar;
  // If the player leaving this avatar was the local hero, the role moves to the new avatar's
  // actor. This needs the old avatar, so it comes before the assignment below.
  if (old < eMPGame::MAX_LOCAL_PLAYERS && avatar < eMPGame::MAX_LOCAL_PLAYERS &&
      theMPGame().entry(old).actor.get() == m_localHero)
    setLocalHero(theMPGame().entry(avatar).actor.get());
  m_hostInfo.players[i].avatar = avatar;
  updateServerInfo();
}

// Marks each other hero as belonging to another machine and clears that mark on this one. Passing
// null just forgets the hero and leaves the marks as they are.
void eNetMgr::setLocalHero(Actor* hero) {
  m_localHero = hero;
  if (!hero) return;
  for (int i = 0; i < theMPGame().actorCount(); ++i)
    if (Actor* actor = theMPGame().entry(i).actor.get()) {
      if (actor == hero)
        actor->clearOtherMachineHero();
      else
        actor->markOtherMachineHero();
    }
}

// The slot is an avatar, since getLocalReplicationClient looks the entry up by the local player's
// avatar.
void eNetMgr::setReplicationClient(int slot, eReplicationClient* client) {
  if (slot >= 0 && slot < MAX_NET_PLAYERS) m_replicationClients[slot] = client;
}

eReplicationClient* eNetMgr::getLocalReplicationClient() const {
  if (m_localIndex < 0 || m_localIndex >= MAX_NET_PLAYERS) return nullptr;
  const uint8_t avatar = m_hostInfo.players[m_localIndex].avatar;
  return avatar < MAX_NET_PLAYERS ? m_replicationClients[avatar] : nullptr;
}

void eNetMgr::formatToListener(const char* format, ...) {
  char text[LISTENER_TEXT];
  va_list ap;
  va_start(ap, format);
  // Longer text is cut to 1023 characters and still terminated.
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  notifyListener(text);
}

void eNetMgr::setInitialMode() {
  printf("setInitialMode\n");
  m_hostInfo.mode = MODE_INITIAL;
}

// Warmup and the finished state clear the ready mask, so players must report ready again; the
// other modes leave it as it is.
void eNetMgr::setWarmupMode() {
  printf("setWarmupMode\n");
  m_hostInfo.mode = MODE_WARMUP;
  m_hostInfo.readyMask = 0;
}

void eNetMgr::setReadySteadyGoMode() {
  printf("setReadySteadyGoMode\n");
  m_hostInfo.mode = MODE_READY_STEADY_GO;
}

void eNetMgr::setGameMode() {
  printf("setGameMode\n");
  m_hostInfo.mode = MODE_GAME;
}

void eNetMgr::setFinishedMode() {
  printf("setFinishedMode\n");
  m_hostInfo.mode = MODE_FINISHED;
  m_hostInfo.readyMask = 0;
}

void eNetMgr::setReadyState(int i) {
  // The range is checked before the shift, so an invalid index changes nothing, though it is still
  // printed.
  if (i < MAX_NET_PLAYERS && i >= 0) m_hostInfo.readyMask |= uint8_t(1 << i);
  printf("setReadyState(): %i, readyMask = %x\n", i, unsigned(m_hostInfo.readyMask));
}

bool eNetMgr::isEveryoneReady() const {
  // False for an empty session. Ready bits of absent players do not matter: with players 0 and 2
  // present (mask 5) and just player 0 ready (mask 1), bit 4 is left over and the result is false.
  return m_hostInfo.playersMask != 0 && (m_hostInfo.playersMask & ~m_hostInfo.readyMask) == 0;
}
