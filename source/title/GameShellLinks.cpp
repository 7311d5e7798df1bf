/*
 * Adapts the game's shared objects to the interfaces through which the framework's menus, save
 * code and movies reach them. Most methods forward straight to the level list, memory card,
 * autosaver or cheat state, and the adapters declare no fields of their own, so the state lives in
 * those objects. One function creates the adapters and installs them, and it has to run before the
 * framework can reach the game through them. The save paths share a single save stream, whose
 * content each save or load replaces.
 */
#include "title/GameShellLinks.h"

#include <cstdio>
#include <cstring>

#include "engine/sound/Snd.h"
#include "framework/menu/AskPage.h"
#include "framework/menu/MemoryCard.h"
#include "framework/menu/Menu.h"
#include "net/NetMgr.h"
#include "net/Replicator.h"
#include "session/Autosaver.h"
#include "session/HOF.h"
#include "session/LevelList.h"
#include "session/SaveGame.h"

namespace {
constexpr const char* SAME_NAMES_OPTION = "-usethesamelevelnamesformp";
constexpr int REPORT_RULE_WIDTH = 66;
}  // namespace

void eLevelListSession::load() {
  eLevelList& game = theGame();
  game.load();
  // Follows load() so that the reset acts on the levels just loaded.
  game.resetProgress();
  theHOF().load();
}

void eLevelListSession::loadNames() { theGame().loadDisplayNames(); }

// The option handled here must match in full, case included; others go to the level list, whose
// answer decides whether the option was known.
bool eLevelListSession::parseOption(const char* option) {
  if (strcmp(option, SAME_NAMES_OPTION) == 0) {
    theGame().useSameLevelNamesForMP();
    return true;
  }
  return theGame().parseOptions(option);
}

void eLevelListSession::setMPMode(bool on) { theGame().setMPMode(on); }
bool eLevelListSession::isMPMode() const { return theGame().isMPMode(); }
int eLevelListSession::levelCount() const { return theGame().getLevelCount(); }
int eLevelListSession::multiplayerLevelCount() const { return theGame().multiPlayerLevels().count(); }

eString eLevelListSession::levelName(int index) const {
  const eLevelDesc* level = theGame().getLevel(index);
  return level ? level->fileName : eString();
}

// A level without a display name shows its file name, while an index with no level gives an empty
// string.
eWString eLevelListSession::displayName(int index) const {
  const eLevelDesc* level = theGame().getLevel(index);
  if (!level) return eWString();
  return level->displayName.isEmpty() ? eWString::eWStringFromString(level->fileName) : level->displayName;
}

// An index with no level counts as closed, and setLevelOpen ignores it, so callers needn't check
// the range first.
bool eLevelListSession::isLevelOpen(int index) const {
  const eLevelDesc* level = theGame().getLevel(index);
  return level && level->progress.available;
}

void eLevelListSession::setLevelOpen(int index, bool open) {
  if (eLevelDesc* level = theGame().getLevel(index)) level->progress.available = open ? 1 : 0;
}

void eLevelListSession::unlockAll() { theGame().unlockAll(); }

int eLevelListSession::findLevel(const char* name) const { return theGame().findLevel(name); }
float eLevelListSession::getLevelParam(int index, const char* key, float fallback) const {
  return theGame().getLevelParam(index, key, fallback);
}
void eLevelListSession::setCurrentLevel(int index) { theGame().setCurrentLevel(index); }

// Turns a negative "nothing visited" answer into the first level: -1 gives 0, while 5 stays 5.
int eLevelListSession::progressLevel() const {
  const int last = theGame().lastVisitedLevel();
  return last > 0 ? last : 0;
}

int eLevelListSession::memoryCardLevel() const { return progressLevel(); }
void eLevelListSession::setPersistentFloat(int id, float value) { theGame().setPersistentFloat(id, value); }
float eLevelListSession::getPersistentFloat(int id) const { return theGame().getPersistentFloat(id); }
void eLevelListSession::enablePersistentBool(int id) { theGame().setPersistentBool(id, true); }
bool eLevelListSession::getPersistentBool(int id) const { return theGame().getPersistentBool(id); }
void eLevelListSession::resetProgress() { theGame().resetProgress(); }
void eLevelListSession::setSessionFlag(int32_t v) { theGame().setSessionFlag(v); }

int eLevelListSession::enterChapter(int c) { return theGame().enterChapter(c); }

void eLevelListSession::clearLevelMarks() {
  // Goes over every block rather than just the levels in the list. eMetaGame::startMultiplayer
  // unlocks by these marks, so a cleared level is no longer reopened there.
  for (int i = 0; i < eHOF::MAX_LEVELS; ++i) theHOF().levelBlock(i)->mark = 0;
}

void eLevelListSession::beginSession(eScene* scene) { theGame().beginSession(scene); }
void eLevelListSession::endSession() { theGame().endSession(); }
void eLevelListSession::abandonGame() { theGame().abandonGame(); }
void eLevelListSession::printItemReport(const char* label) {
  printf("%s\nBGN: %s\n", eString::eStringFill('-', REPORT_RULE_WIDTH).c_str(), label);
  theGame().printLevels();
}
void eLevelListSession::update(float dt) { theGame().addPlayTime(dt); }

// The description isn't passed on; the card gets only the stream's bytes and their total size.
bool eMemoryCardStore::saveFile(const char* name, const eWString&, const eSaveGame& stream) {
  return theMC.saveFile(name, stream.image(), stream.totalSize());
}

// Needs nothing from the stream, because saveFile has already handed its bytes to the card.
int eMemoryCardStore::commitSave(const eSaveGame&) {
  return theMC.commitSave();
}

int32_t eMemoryCardStore::fileSize(const char* name) { return theMC.getFileSizeOnDisk(name); }

bool eMemoryCardStore::readFile(const char* name, void* buffer, int32_t n) { return theMC.readFile(name, buffer, n); }

int eProfileSaveHost::saveProfile(int slot, int32_t* size) {
  const int result = theAutosaver().saveGame(slot, true);
  // Read after saveGame, since the stream holds this save's size only then. It is filled in
  // whatever the result, and a caller that doesn't want it passes null.
  if (size) *size = theSaveGameStream().totalSize();
  return result;
}

bool eProfileSaveHost::loadProfile(const char* fileName, const uint8_t* data, int32_t size) {
  // The size is checked before the copy below because the stream's image is a fixed space; an
  // empty or oversized profile leaves the shared stream untouched.
  if (!data || size <= 0 || size > eSaveGame::MAX_SIZE) return false;
  eSaveGame& stream = theSaveGameStream();
  stream.setLoadSource(fileName, eSaveGame::SAVEGAME_KIND);
  memcpy(stream.image(), data, size_t(size));
  // The && keeps the order: the level list takes over the content only if the stream accepts the
  // copied image. By this point the stream's former content is gone, even if the load fails.
  return stream.beginLoad(size) && theGame().swapContent(stream);
}

int eProfileSaveHost::currentLevel() { return theGame().currentLevel(); }
float eProfileSaveHost::persistentFloat(int cell) { return theGame().getPersistentFloat(cell); }

// This toggles, so a second call with the same index turns the flag off again, whereas clearFlag
// gives the same result however often it is called.
void eSessionCheatCode::activateFlag(int i) { theGame().cheats().toggleFlag(i); }
void eSessionCheatCode::clearFlag(int i) { theGame().cheats().setFlag(i, false); }
void eSessionCheatCode::resetFlags() { theGame().cheats().clearFlags(); }
bool eSessionCheatCode::isSet(int i) const { return theGame().cheats().isFlagOn(i); }
void eSessionCheatCode::arm() { theGame().cheats().beginEntry(); }
void eSessionCheatCode::disarm() { theGame().cheats().endEntry(); }
// Entry state is read from static members of eCheatCodeState, though arm and disarm go through the
// game's own instance.
bool eSessionCheatCode::isArmed() const { return eCheatCodeState::isEntryActive(); }
bool eSessionCheatCode::isEntryHeld() const { return eCheatCodeState::isHoldDown(); }

void eSessionCheatCode::onCheatChanged() {
  if (SoundServer* server = soundServer()) server->playCheatSound();
}

void eShellMovieHost::enablePersistentBool(int id) { theGame().setPersistentBool(id, true); }

void eShellMovieHost::setMenuStartBlocked(bool blocked) {
  // With no menu on screen the request is dropped, not kept for the next menu.
  if (eMenu* menu = eMenu::current()) menu->setStartBlocked(blocked);
}

void linkGameShell() {
  // The adapters are function statics because the framework goes on using these pointers after
  // this function returns. A second call would install the same objects again.
  static eSessionCheatCode s_cheats;
  // The same object is the menus' cheat interface and the listener on the game's cheat state, so a
  // flag changed through the menus comes back to it as onCheatChanged.
  theGame().cheats().setListener(&s_cheats);
  installCheatCode(&s_cheats);
  static eLevelListSession s_session;
  static eMemoryCardStore s_store;
  static eProfileSaveHost s_saveHost;
  setGameSession(&s_session);
  setSaveStore(&s_store);
  setSaveHost(&s_saveHost);
  theAutosaver().setAskCallback(&theAskPage());
  static eShellMovieHost s_movieHost;
  setMovieHost(&s_movieHost);
  eSnd::persistentFloat = [](int cell) { return theGame().getPersistentFloat(cell); };
  // A client's own hero sounds when the host's events for it come back; the host replays nothing, so its own
  // hero sounds as it plays.
  eSnd::playsByReplication = [](const Actor* actor) {
    const eNetMgr& net = theNetMgr();
    // True only for the local hero, on a machine that isn't the server, while no messages are
    // being replayed. During a replay it turns false, which lets the sound through; a null actor
    // is false as well.
    return actor && actor == net.localHero() && !net.isServer() && !isReplayingNetMessages;
  };
}
