// The reliable channel of each connection and the text commands that travel on it: names, models, avatars, the
// next level with its rules, restarts and the start of a match; other texts go to the message listener.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/lang/Message.h"
#include "engine/app/Application.h"
#include "engine/scene/Node.h"
#include "engine/script/runtime/Actor.h"
#include "net/NetMgr.h"
#include "net/splitscreen/theMPGame.h"

namespace {
// Leaves the last byte of the name array zero, so a level name cut to this length still ends
// properly.
constexpr int MAX_LEVEL_NAME = eNetGameBlock::LEVEL_NAME_BYTES - 1;
constexpr int COMMAND_TEXT = 1024;

bool isNameChar(char c) { return std::isalnum(uint8_t(c)) || c == '_'; }

const char* skipSpace(const char* s) {
  while (*s && std::isspace(uint8_t(*s))) ++s;
  return s;
}

// The command's argument when the text begins with it (case ignored); null otherwise.
const char* commandArgument(const char* text, const char* command) {
  // Only the prefix is compared, so "/nBob" and "/n Bob" both give "Bob" for "/n". A command
  // without an argument yields a pointer to the ending zero rather than null, which is why callers
  // also test *arg.
  const size_t n = strlen(command);
  return strncasecmp(text, command, n) == 0 ? skipSpace(text + n) : nullptr;
}

// Stops at the first zero or after NAME_UNITS, so a name filling its whole array is read without
// overrun. The curly apostrophe is mapped first, because keeping its low byte alone would turn it
// into a control character.
std::string narrow(const char16_t* name) {
  std::string s;
  for (int i = 0; i < eNetPlayerRecord::NAME_UNITS && name[i]; ++i) s += name[i] == u'\u2019' ? '\'' : char(name[i] & 0xFF);
  return s;
}

// The whole array is cleared and its last unit never written, so the result is terminated and
// carries no remains of a longer earlier name.
void widen(char16_t* out, const char* text) {
  memset(out, 0, sizeof(char16_t) * eNetPlayerRecord::NAME_UNITS);
  for (int i = 0; i < eNetPlayerRecord::NAME_UNITS - 1 && text[i]; ++i) out[i] = char16_t(uint8_t(text[i]));
}
}  // namespace

// ---- reliable channel ----

void eBaseNetInfo::reset() {
  // The weapon, the acknowledged net data and the net data in flight outlive a reset; they are put
  // aside because the assignment below returns every member to its default.
  const uint8_t keptWeapon = weapon;
  uint8_t acked[MAX_NET_DATA], inFlightData[MAX_NET_DATA];
  memcpy(acked, ackedNetData, sizeof acked);
  memcpy(inFlightData, inFlightNetData, sizeof inFlightData);
  const int32_t inFlightSize = inFlightNetDataSize;
  *this = eBaseNetInfo{};
  weapon = keptWeapon;
  memcpy(ackedNetData, acked, sizeof acked);
  memcpy(inFlightNetData, inFlightData, sizeof inFlightData);
  inFlightNetDataSize = inFlightSize;
}

// Moves what is waiting into the in-flight state, leaving dirty and pendingText free to collect
// changes for the next send. It overwrites the previous in-flight state, so that send must first
// be settled by processAck().
void eBaseNetInfo::beginSend(int32_t frame) {
  ++sendCount;
  inFlight = dirty;
  dirty = 0;
  inFlightFrame = frame;
  memcpy(inFlightText, pendingText, size_t(pendingTextLength));
  inFlightTextLength = pendingTextLength;
  pendingTextLength = 0;
}

// The peer reports success by a changed bit. With inFlightFrame 120, an ack of 119 says nothing
// yet; an ack of 120 or more means lost if the bit equals peerBit, and delivered if it differs.
void eBaseNetInfo::processAck(int32_t ack, int32_t bit) {
  if (inFlight == 0 || ack < inFlightFrame) return;
  if (bit == peerBit) {
    onLost();
    return;
  }
  peerBit = bit;
  onDelivered();
}

void eBaseNetInfo::onDelivered() {
  // Delivered net data becomes the new acknowledged copy, but only if this send carried net data;
  // otherwise the older copy stays valid.
  if (inFlight & 0x400) memcpy(ackedNetData, inFlightNetData, size_t(inFlightNetDataSize));
  inFlight = 0;
  sendCount = 0;
  inFlightTextLength = 0;
}

// Puts the lost content back for the next send. The lost text goes in front of text queued since,
// which keeps commands in the order they were given.
void eBaseNetInfo::onLost() {
  dirty |= inFlight;
  inFlight = 0;
  if (inFlightTextLength > 0) {
    char joined[MAX_TEXT];
    int n = inFlightTextLength;
    memcpy(joined, inFlightText, size_t(n));
    // appendText() counts the in-flight text when it accepts a new one, so the joined text fits
    // here.
    if (pendingTextLength > 0 && n + 1 + pendingTextLength <= MAX_TEXT) {
      joined[n++] = char(TEXT_SEPARATOR);
      memcpy(joined + n, pendingText, size_t(pendingTextLength));
      n += pendingTextLength;
    }
    memcpy(pendingText, joined, size_t(n));
    pendingTextLength = n;
    inFlightTextLength = 0;
  }
  // The net data bit is dropped whether it came from the lost send or was set since; ackedNetData
  // still holds the last delivered state.
  dirty &= uint16_t(~0x400);
}

bool eBaseNetInfo::appendText(const char* text) {
  const int length = int(strlen(text));
  // Reserves room for the in-flight text as well, since onLost() may have to join both. With 100
  // bytes in flight, 50 pending and 20 new, needed is 101 + 51 + 22 = 174. A text that does not
  // fit is refused whole, and callers set the dirty bit only on success.
  const int needed = (inFlightTextLength ? inFlightTextLength + 1 : 0) + (pendingTextLength ? pendingTextLength + 1 : 0) +
                     length + 2;
  if (needed > MAX_TEXT) {
    printf("Text buffer overrun: %s\n", text);
    return false;
  }
  if (pendingTextLength) pendingText[pendingTextLength++] = char(TEXT_SEPARATOR);
  memcpy(pendingText + pendingTextLength, text, size_t(length));
  pendingTextLength += length;
  return true;
}

// ---- texts ----

void eNetMgr::notifyListener(const char* text) {
  if (m_listener) m_listener->addMessage(text);
}

// Splits a received block at the separators and runs the pieces in order. The cutting writes
// zeros, so it works on a local copy; length must not exceed MAX_TEXT.
void eNetMgr::processTextBlock(const char* block, int length, int netIndex) {
  char text[eBaseNetInfo::MAX_TEXT + 1];
  memcpy(text, block, size_t(length));
  text[length] = 0;
  char* piece = text;
  for (char* p = text;; ++p) {
    if (*p != char(eBaseNetInfo::TEXT_SEPARATOR) && *p) continue;
    // Must be read before the zero is written, after which a separator and the end of the block
    // look the same.
    const bool last = *p == 0;
    *p = 0;
    handleCommand(piece, netIndex);
    // A command can end the session; the remaining pieces are then dropped.
    if (last || !m_sessionOn) return;
    piece = p + 1;
  }
}

// On the server the text is executed at once as if it came from netIndex; a client queues it for
// the server.
void eNetMgr::sendText(const char* text, int netIndex) {
  if (m_isServer) {
    handleCommand(text, netIndex);
    return;
  }
  if (m_sv.appendText(text)) m_sv.dirty |= CL_TEXT;
}

void eNetMgr::broadcastText(const char* text) {
  if (!m_isServer) return;
  // Slot 0 is skipped when it is the server's own player, who has no connection to send on.
  for (int i = m_serverHasLocalPlayer ? 1 : 0; i < theMPGame().playersInGame() && i < MAX_NET_PLAYERS; ++i)
    if (m_cl[i].netId && m_cl[i].appendText(text)) m_cl[i].dirty |= SV_TEXT;
}

void eNetMgr::sendToPlayer(int i, const char* text) {
  char line[COMMAND_TEXT];
  snprintf(line, sizeof line, "/cmd:%i:%s", i, text);
  // The server's own player hears its answers directly; on a dedicated server player 0 is a client.
  if (i == m_localIndex) {
    notifyListener(line);
  } else if (i >= 0 && i < MAX_NET_PLAYERS && m_cl[i].netId && m_cl[i].appendText(line)) {
    m_cl[i].dirty |= SV_TEXT;
  }
}

// A client obeys what the server sends and passes unknown texts to the listener. The server
// executes requests, with i as the sender's index; -1 marks its own notices, which the per-player
// commands ignore.
void eNetMgr::handleCommand(const char* text, int i) {
  printf("%s/cl=%i: '%s'\n", m_isServer ? "[server]" : "[client]", i, text);
  const char* arg = nullptr;
  if (!m_isServer) {
    if (!strcasecmp(text, "/r")) {
      scheduleRestart();
    } else if ((arg = commandArgument(text, "/l"))) {
      // The first level wins: further "/l" commands are ignored until updateLevelSwitch() clears
      // the pending name.
      if (m_pendingGame.levelName[0]) return;
      if (!*arg) {
        notifyListener(text);
        return;
      }
      printf("parsing /l command (cl)\n");
      parsePendingGame(arg);
    } else if (!strcasecmp(text, "/startMatch")) {
      m_startMatch = true;
      notifyListener(text);
    } else {
      notifyListener(text);
    }
    return;
  }
  // Guards the players[i] accesses and the 1 << i masks below.
  const bool fromPlayer = i >= 0 && i < MAX_NET_PLAYERS;
  char notice[COMMAND_TEXT];
  if (!strcasecmp(text, "/r")) {
    restartMatch();
    return;
  }
  if (!strcasecmp(text, "/startMatch")) {
    // Queues "/r" ahead of "/startMatch", so clients schedule the restart before they see the
    // start. If a restart is already pending, "/r" is not queued again.
    scheduleRestart();
    broadcastText("/startMatch");
    m_startMatch = true;
    return;
  }
  if ((arg = commandArgument(text, "/setAvatar")) && *arg && fromPlayer) {
    const int avatar = atoi(arg);
    // An index outside the actor list is refused in the same way as a taken avatar. In the loop
    // only complete records of other players block a choice, so a player may pick the current
    // avatar again.
    bool taken = avatar < 0 || avatar >= theMPGame().actorCount();
    for (int j = 0; j < MAX_NET_PLAYERS && !taken; ++j)
      if (j != i && m_hostInfo.players[j].isComplete() && m_hostInfo.players[j].avatar == avatar) taken = true;
    if (taken) {
      sendToPlayer(i, "/setAvatarFailed");
      return;
    }
    m_hostInfo.players[i].avatar = uint8_t(avatar);
    updateServerInfo();
    // One bit per player record: player 3 gives 0x08. With -1 no client is left out, so the sender
    // also receives the changed record.
    markPlayersDirty(uint8_t(1 << i), -1);
    updatePlayerEnable(i, m_hostInfo.players[i].isComplete());
    if (i == m_localIndex && m_hostInfo.players[i].isComplete()) setLocalHero(theMPGame().entry(avatar).actor.get());
    sendToPlayer(i, "/setAvatarPassed");
    return;
  }
  if ((arg = commandArgument(text, "/n")) && *arg && fromPlayer && strncasecmp(text, "/setAvatar", 10) != 0) {
    // Copied before widen() overwrites the record, as the notice needs both names.
    const std::string old = narrow(m_hostInfo.players[i].name);
    widen(m_hostInfo.players[i].name, arg);
    updateServerInfo();
    markPlayersDirty(uint8_t(1 << i), -1);
    snprintf(notice, sizeof notice, "%s renamed to %s", old.c_str(), narrow(m_hostInfo.players[i].name).c_str());
    handleCommand(notice, -1);
    return;
  }
  if ((arg = commandArgument(text, "/m")) && *arg && fromPlayer) {
    const int model = atoi(arg);
    // NONE is the mark for "no model" and cannot be chosen.
    if (model < 0 || model >= eNetPlayerRecord::NONE) return;
    m_hostInfo.players[i].model = uint8_t(model);
    sendModelMsg(i);
    updateServerInfo();
    markPlayersDirty(uint8_t(1 << i), -1);
    snprintf(notice, sizeof notice, "%s uses model %i", narrow(m_hostInfo.players[i].name).c_str(), model);
    handleCommand(notice, -1);
    return;
  }
  // The text is forwarded unchanged, so clients parse the same rules. A bare "/l" falls through to
  // the general case below.
  if ((arg = commandArgument(text, "/l")) && *arg) {
    if (m_pendingGame.levelName[0]) return;
    parsePendingGame(arg);
    broadcastText(text);
    return;
  }
  char line[COMMAND_TEXT];
  // The prefix tells receivers who spoke: "hello" from player 2 goes out as "/cmd:2:hello".
  // Notices with index -1 go out as they are.
  if (i >= 0) {
    snprintf(line, sizeof line, "/cmd:%i:%s", i, text);
    text = line;
  }
  broadcastText(text);
  notifyListener(text);
}

void eNetMgr::parsePendingGame(const char* s) {
  // Starting from the current rules lets omitted keys keep their values: "arena?tl=10&fl=25" sets
  // the level, timeLimit 10 and fragLimit 25, and leaves gameType and wt alone.
  eNetGameBlock g = m_hostInfo.game;
  memset(g.levelName, 0, sizeof g.levelName);
  int n = 0;
  // Characters beyond the limit are skipped but still consumed, so the tail of a long name is not
  // taken for junk.
  while (isNameChar(s[n])) {
    if (n < MAX_LEVEL_NAME) g.levelName[n] = s[n];
    ++n;
  }
  const char* p = skipSpace(s + n);
  if (*p == '?') {
    ++p;
    for (;;) {
      p = skipSpace(p);
      const char* key = p;
      while (isNameChar(*p)) ++p;
      const int keyLength = int(p - key);
      p = skipSpace(p);
      if (*p != '=') {
        printf("WARNING: junk at the end of game string: '%s'\n", key);
        break;
      }
      p = skipSpace(p + 1);
      const int value = atoi(p);
      while (*p && *p != '&') ++p;
      uint16_t* field = nullptr;
      if (keyLength == 2 && !strncmp(key, "tl", 2)) field = &g.timeLimit;
      if (keyLength == 2 && !strncmp(key, "fl", 2)) field = &g.fragLimit;
      if (keyLength == 2 && !strncmp(key, "gt", 2)) field = &g.gameType;
      if (keyLength == 2 && !strncmp(key, "wt", 2)) field = &g.wt;
      // An unknown key ends the parsing; the name and the values read before it still take effect.
      if (!field) {
        printf("WARNING: junk at the end of game string: '%s'\n", p);
        break;
      }
      *field = uint16_t(value);
      if (*p != '&') break;
      ++p;
    }
  } else if (*p) {
    printf("WARNING: junk at the end of game string: '%s'\n", p);
  }
  m_pendingGame = g;
  printf("parsePendingGame: ln = '%s', tl = %i, fl = %i, gt = %i, wt = %i\n", g.levelName, int(g.timeLimit),
         int(g.fragLimit), int(g.gameType), int(g.wt));
  m_hostInfo.game = g;
  // Negative means the countdown has not begun; updateLevelSwitch() starts it once the reliable
  // channel is empty.
  m_levelSwitchTimer = -1;
  updateServerInfo();
}

void eNetMgr::sendLevelCommand(const char* level, int tl, int fl, int gt, int wt) {
  char text[COMMAND_TEXT];
  snprintf(text, sizeof text, "/l %s?tl=%i&fl=%i&gt=%i&wt=%i", level, tl, fl, gt, wt);
  sendCommand(text);
}

// A client only asks. The server schedules its own restart and broadcasts "/r", which makes the
// client schedule one too.
void eNetMgr::restartMatch() {
  if (m_isServer)
    scheduleRestart();
  else
    sendCommand("/r");
}

void eNetMgr::scheduleRestart() {
  if (m_restartPending) return;
  m_restartTimer = -1;
  m_restartPending = true;
  if (m_isServer) broadcastText("/r");
}

// Looks at the bits from 0x100 up; the low byte, which holds the player records on the server
// side, does not count. A client without a server id counts as pending.
bool eNetMgr::isReliablePending() const {
  if (!m_isServer) return m_sv.netId == 0 || m_sv.dirty > 255 || m_sv.inFlight > 255;
  for (int i = m_serverHasLocalPlayer ? 1 : 0; i < theMPGame().playersInGame() && i < MAX_NET_PLAYERS; ++i)
    if (m_cl[i].netId && (m_cl[i].dirty > 255 || m_cl[i].inFlight > 255)) return true;
  return false;
}

// False while a change still waits for the reliable channel; true once its countdown runs.
bool eNetMgr::isLevelChangePending() const {
  return (m_pendingGame.levelName[0] && m_levelSwitchTimer >= 0) || (m_restartPending && m_restartTimer >= 0);
}

// Runs in two stages: wait until the reliable channel has drained, so the command has reached the
// clients, then count SWITCH_TICKS. The call that starts the countdown adds no ticks.
void eNetMgr::updateLevelSwitch(float ticks) {
  if (!m_pendingGame.levelName[0]) return;
  if (m_levelSwitchTimer < 0) {
    if (!isReliablePending()) m_levelSwitchTimer = 0;
    return;
  }
  m_levelSwitchTimer += ticks;
  if (m_levelSwitchTimer < SWITCH_TICKS) return;
  sendLevelName(m_pendingGame.levelName);
  setWarmupMode();
  // The copy must come before the name is cleared, as the empty name is what marks "nothing
  // pending" and admits the next "/l".
  m_currentGame = m_pendingGame;
  memset(m_pendingGame.levelName, 0, sizeof m_pendingGame.levelName);
  clearAvatars();
}

void eNetMgr::updateRestart(float ticks) {
  if (!m_restartPending) return;
  if (m_restartTimer < 0) {
    if (!isReliablePending()) m_restartTimer = 0;
    return;
  }
  m_restartTimer += ticks;
  if (m_restartTimer < SWITCH_TICKS) return;
  // Cleared before the launch, so a restart scheduled during launch() is not wiped out afterwards.
  m_restartPending = false;
  if (theApplication) theApplication->launch();
}

void eNetMgr::sendLevelName(const char* name) {
  if (!theApplication) return;
  // The game application takes the name as a string message.
  eStringMsg msg("setUserLevelName", eString(name));
  msg.ref();
  theMPGame().sendMsg(theApplication, &msg);
}

void eNetMgr::clearAvatars() {
  bool changed = false;
  for (eNetPlayerRecord& r : m_hostInfo.players) {
    changed |= r.avatar != eNetPlayerRecord::NONE;
    r.avatar = eNetPlayerRecord::NONE;
  }
  if (changed) updateServerInfo();
}

void eNetMgr::markPlayersDirty(uint8_t mask, int except) {
  for (int i = m_serverHasLocalPlayer ? 1 : 0; i < theMPGame().playersInGame() && i < MAX_NET_PLAYERS; ++i)
    if (i != except && m_cl[i].netId) m_cl[i].dirty |= mask;
}

void eNetMgr::sendModelMsg(int i) {
  const eNetPlayerRecord& r = m_hostInfo.players[i];
  // The model goes to the actor selected by the player's avatar, so nothing is sent until both
  // have been chosen.
  if (r.model == eNetPlayerRecord::NONE || r.avatar == eNetPlayerRecord::NONE || i >= theMPGame().actorCount() ||
      r.avatar >= theMPGame().actorCount())
    return;
  Actor* hero = theMPGame().entry(r.avatar).actor.get();
  if (!hero) return;
  eIntMsg msg("setModel", r.model);
  msg.ref();
  theMPGame().sendMsg(hero, &msg);
}
