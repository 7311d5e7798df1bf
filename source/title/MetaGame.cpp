/*
 * Keeps track of the game mode, the players and whose turn it is, and unlocks levels in the
 * single-player and multiplayer lists together. Starting a game resets the player count and mode,
 * so players are added after it and fill the profile slots in order. In a sequence, the
 * current-player index decides which profile and statistic belong to the hero on screen; otherwise
 * the hero's own index does. Unlocking also marks the level in the hall of fame, and a later
 * multiplayer start reads those marks to open the levels again. The native functions at the top
 * expose these methods to scripts.
 */
#include "title/MetaGame.h"

#include "engine/scene/LightControl.h"

#include <cstdio>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/ScriptOptions.h"
#include "net/splitscreen/theMPGame.h"
#include "session/HOF.h"
#include "session/LevelList.h"
#include "title/playerStatistic.h"

E_IMPLEMENT_TABLE_CLASS(eMetaGame, eMetaGame, &eMetaGame::handleClassMsg)

namespace {
constexpr const char* UNLOCK_ALL_OPTION = "-unlockall";
constexpr const char* LEVEL_PARAM = "levelParam";

eMetaGame* self(eObject* object) { return static_cast<eMetaGame*>(object); }

ScriptCell nativeSwitchToNextPlayerInSequence(eObject* object, ScriptCell) {
  self(object)->switchToNextPlayerInSequence();
  return 0;
}
ScriptCell nativeHasSequenceFinished(eObject* object, ScriptCell) {
  return cellFromInt(self(object)->hasSequenceFinished());
}
ScriptCell nativeIsSingleplayer(eObject* object, ScriptCell) { return cellFromInt(self(object)->isSingleplayer()); }
ScriptCell nativeIsMultiplayer(eObject* object, ScriptCell) { return cellFromInt(self(object)->isMultiplayer()); }
ScriptCell nativeIsMultiplayerSequence(eObject* object, ScriptCell) {
  return cellFromInt(self(object)->isMultiplayerSequence());
}
ScriptCell nativeIsMultiplayerDuel(eObject* object, ScriptCell) {
  return cellFromInt(self(object)->isMultiplayerDuel());
}
ScriptCell nativePlayMultiplayerSequence(eObject* object, ScriptCell) {
  self(object)->playMultiplayerSequence();
  return 0;
}
ScriptCell nativePlayMultiplayerDuel(eObject* object, ScriptCell) {
  self(object)->playMultiplayerDuel();
  return 0;
}
ScriptCell nativeUnlockNextGroupOfLevels(eObject* object, ScriptCell) {
  return cellFromInt(self(object)->unlockNextGroupOfLevels());
}
ScriptCell nativeGetPlayerProfile(eObject* object, ScriptCell actor) {
  return cellFromObject(self(object)->getPlayerProfile(cellToObject<Actor>(actor)));
}

// A level without the parameter counts as 0, and fractions are cut off, so 1.9 and 1 compare as
// equal in groupEnd.
int levelParam(const eLevelList& game, int index) { return int(game.getLevelParam(index, LEVEL_PARAM, 0)); }

// Unlocks the level of the current list at the index; answers whether it was locked. No level there: false.
bool unlockInCurrentList(eLevelList& game, int index) {
  eLevelDesc* level = game.getLevel(index);
  if (!level) return false;
  // Read before unlock(), which changes the very state being reported.
  const bool wasLocked = !level->progress.available;
  level->unlock();
  return wasLocked;
}
}  // namespace

eMetaGame::eMetaGame() {
  setName(GADGET_NAME);
  // Every slot is filled here, so profile() and statistic() return null only for a slot out of
  // range.
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    m_profiles[i] = new ePlayerProfile;
    m_statistics[i] = new ePlayerStatistic;
  }
}

eMetaGame::~eMetaGame() = default;

int eMetaGame::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    e->enumSimpleProc("switchToNextPlayerInSequence", &nativeSwitchToNextPlayerInSequence, type,
                      nativeSignature(TYPE_VOID));
    e->enumSimpleProc("hasSequenceFinished", &nativeHasSequenceFinished, type, nativeSignature(TYPE_BOOL));
    e->enumSimpleProc("isSingleplayer", &nativeIsSingleplayer, type, nativeSignature(TYPE_BOOL));
    e->enumSimpleProc("isMultiplayer", &nativeIsMultiplayer, type, nativeSignature(TYPE_BOOL));
    e->enumSimpleProc("isMultiplayerSequence", &nativeIsMultiplayerSequence, type, nativeSignature(TYPE_BOOL));
    e->enumSimpleProc("isMultiplayerDuel", &nativeIsMultiplayerDuel, type, nativeSignature(TYPE_BOOL));
    e->enumSimpleProc("playMultiplayerSequence", &nativePlayMultiplayerSequence, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("playMultiplayerDuel", &nativePlayMultiplayerDuel, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("unlockNextGroupOfLevels", &nativeUnlockNextGroupOfLevels, type, nativeSignature(TYPE_BOOL));
    e->enumSimpleProc("getPlayerProfile", &nativeGetPlayerProfile, type, nativeSignature(TYPE_OBJECT, TYPE_ACTOR));
    return defaultClassHandler(object, msg);
  }
  if (const char* option = optionText(object, msg)) {
    // Compares only the option's own length, so text that goes on after "-unlockall" matches too.
    // Other options are left to the default handler.
    if (strncmp(option, UNLOCK_ALL_OPTION, strlen(UNLOCK_ALL_OPTION)) != 0) return defaultClassHandler(object, msg);
    // Only the flag is set here; the levels open at the next beginStart.
    unlockAllLevels = true;
    return 1;
  }
  return defaultClassHandler(object, msg);
}

// Shared first step of both kinds of start. Names already in the profiles stay until addPlayer
// overwrites them or quitGame clears them.
void eMetaGame::beginStart(const char* banner, bool multiplayer) {
  printf("%s\n", banner);
  m_playerCount = 0;
  m_duel = false;
  if (unlockAllLevels) theGame().unlockAll();
  m_multiplayer = multiplayer;
  // A global copy of m_multiplayer for code that doesn't go through this object; the two must
  // change together.
  multiplayerGameFlag = multiplayer ? 1 : 0;
}

void eMetaGame::startSingleplayer() {
  beginStart("eMetaGame::startSingleplayer", false);
  unlockLevelInSPandMP(1, false);
}

void eMetaGame::startMultiplayer() {
  beginStart("eMetaGame::startMultiplayer", true);
  for (int index : MULTIPLAYER_START_LEVELS) unlockLevelInSPandMP(index, false);
  eLevelList& game = theGame();
  for (int i = 0; i < game.getLevelCount(); ++i) {
    const eHOF::LevelBlock* block = theHOF().levelBlock(i);
    // Reopens what earlier unlocks marked. This acts on the list selected at the moment, unlike
    // unlockLevelInSPandMP, which handles both.
    if (!block || !block->mark) continue;
    consoleColorLightYellow();
    printf("unlocking level #%i", i);
    consoleColorDefault();
    printf("\n");
    game.getLevel(i)->unlock();
  }
}

void eMetaGame::addPlayer(const eWString& name) {
  printf("eMetaGame::addPlayer: '%s'\n", name.toString().c_str());
  // Refusing here keeps m_playerCount at or below MAX_PLAYERS, so it stays usable as the index of
  // the next free slot.
  if (m_playerCount >= MAX_PLAYERS) {
    eWarning("eMetaGame::addPlayer: no slot for '%s': at most %i players (MAX_PLAYERS).", name.toString().c_str(),
             MAX_PLAYERS);
    return;
  }
  m_profiles[m_playerCount]->setName(name);
  ++m_playerCount;
}

// Returns true if the level was locked in at least one of the two lists. The index is checked
// against the list selected on entry; a level absent from the other list is passed over there.
bool eMetaGame::unlockLevelInSPandMP(int index, bool save) {
  printf("eMetaGame::unlockLevelInSPandMP: unlocking level #%i\n", index);
  eLevelList& game = theGame();
  if (index < 0 || index >= game.getLevelCount()) return false;
  const bool wasMultiplayer = game.isMPMode();
  game.setMPMode(true);
  bool unlocked = unlockInCurrentList(game, index);
  game.setMPMode(false);
  // The call stands left of || so that the second list is unlocked even when the first has already
  // given true.
  unlocked = unlockInCurrentList(game, index) || unlocked;
  // The mark is set even if the level was open in both lists, so a true return isn't needed for it
  // to be reopened later.
  theHOF().markLevel(index, save);
  // The level list is shared, so the caller's mode has to be put back after the two switches.
  game.setMPMode(wasMultiplayer);
  return unlocked;
}

// A group is a run of levels whose parameter strictly rises. With parameters 1, 2, 3, 1, 2,
// groupEnd(0) is 2 and groupEnd(3) is 4; an equal value also starts a new group.
int eMetaGame::groupEnd(int first) {
  const eLevelList& game = theGame();
  int last = first;
  while (last + 1 < game.getLevelCount() && levelParam(game, last + 1) > levelParam(game, last)) ++last;
  return last;
}

// Finds the group that holds the current level and opens the one after it. With the parameters 1,
// 2, 3, 1, 2 and current level 1, the group ends at 2, so levels 3 and 4 are unlocked. Returns
// false if no level is current, if this is the last group, or if the next group was already open.
bool eMetaGame::unlockNextGroupOfLevels() {
  eLevelList& game = theGame();
  const int current = game.currentLevel();
  if (current < 0) return false;
  // Groups are walked from the start because groupEnd needs the first index of a group. Each step
  // moves end forward by at least one, so the walk finishes.
  int end = groupEnd(0);
  while (end < current) end = groupEnd(end + 1);
  const int next = end + 1;
  if (next >= game.getLevelCount()) return false;
  bool any = false;
  const int last = groupEnd(next);
  // The unlock comes before || any; the other way round, the loop would stop unlocking after the
  // first success.
  for (int index = next; index <= last; ++index) any = unlockLevelInSPandMP(index, true) || any;
  if (any) game.setDirty(true);
  return any;
}

eWString eMetaGame::getPlayerName(int index) const {
  const ePlayerProfile* p = profile(index);
  return p ? p->name() : eWString();
}

void eMetaGame::quitGame() {
  printf("eMetaGame::quitGame\n");
  for (const eRefPtr<ePlayerProfile>& p : m_profiles) p->clearName();
}

void eMetaGame::cancelMinigame() {
  printf("eMetaGame::cancelMinigame\n");
  m_currentPlayer = 0;
  for (const eRefPtr<ePlayerStatistic>& s : m_statistics) s->reset();
}

void eMetaGame::switchToNextPlayerInSequence() {
  // The last valid index is MAX_PLAYERS - 1; stopping there keeps m_currentPlayer usable as a
  // slot.
  if (m_currentPlayer + 1 >= MAX_PLAYERS) {
    eWarning("eMetaGame::switchToNextPlayerInSequence: player %i is the last slot (MAX_PLAYERS %i).", m_currentPlayer,
             MAX_PLAYERS);
    return;
  }
  ++m_currentPlayer;
}

void eMetaGame::playMultiplayerSequence() {
  printf("eMetaGame::playMultiplayerSequence\n");
  m_duel = false;
  m_currentPlayer = 0;
}

// Leaves m_currentPlayer as it is, because slotOf consults it only in a sequence.
void eMetaGame::playMultiplayerDuel() {
  printf("eMetaGame::playMultiplayerDuel\n");
  m_duel = true;
}

// In a sequence the players take turns, so the actor serves only to prove it is a hero and the
// turn picks the slot: with m_currentPlayer 1, a hero at index 0 gives 1. In other modes it gives
// 0. A non-hero gives -1.
int eMetaGame::slotOf(Actor* actor) const {
  const int index = theMPGame().findPlayerByActor(actor);
  if (index < 0) return -1;
  return isMultiplayerSequence() ? m_currentPlayer : index;
}

// A null actor gives null without a message, while an actor that isn't a hero is logged first.
ePlayerProfile* eMetaGame::getPlayerProfile(Actor* actor) const {
  if (!actor) return nullptr;
  const int slot = slotOf(actor);
  if (slot < 0) {
    eWarning("eMetaGame::getPlayerProfile(): works only with heros.\nGot '%s'.", actor->getScriptPath().c_str());
    return nullptr;
  }
  return profile(slot);
}

ePlayerStatistic* eMetaGame::getPlayerStatistic(Actor* actor) const {
  if (!actor) return nullptr;
  const int slot = slotOf(actor);
  if (slot < 0)
    eLogf_SetLocation("MetaGame", 244)("eMetaGame::getPlayerStatistic(): works only with heros.\nGot '%s'.",
                                       actor->getScriptPath().c_str());
  // A slot of -1 still gets here after the log call, and statistic() turns it into null.
  return statistic(slot);
}

ePlayerProfile* eMetaGame::profile(int slot) const {
  return slot >= 0 && slot < MAX_PLAYERS ? m_profiles[slot].get() : nullptr;
}

ePlayerStatistic* eMetaGame::statistic(int slot) const {
  return slot >= 0 && slot < MAX_PLAYERS ? m_statistics[slot].get() : nullptr;
}

eMetaGame& theMetaGame() {
  static eMetaGame* s_metaGame = [] {
    auto* m = new eMetaGame;
    // This reference is never given back, so script code that drops its own can't destroy the
    // object.
    m->ref();
    return m;
  }();
  return *s_metaGame;
}
