/*
 * Keeps two level lists side by side and lets m_mpMode choose the current one, so a level index
 * has a meaning only together with the mode. Levels are held through counted references, while the
 * actors and items of a session are plain pointers. For a save game, the lasting part of the state
 * travels as a Content value: saving moves it through an eSaveGame stream, and loading fills a
 * separate Content before the members are touched. The small inline setters do no range checks,
 * and apart from setDirty none of them marks the game as dirty.
 */
#pragma once
// eLevelList: the program's "theGame": the single-player and multiplayer level lists with their chapters, the
// game session of the level being played, the game-wide persistent values, item counters, checkpoint, profile
// name, play time and cheat flags, and the whole of it through the save-game stream.
#include <cstdint>

#include "core/lang/Array.h"
#include "engine/gadgets/PersistentValues.h"
#include "engine/script/runtime/Gadget.h"
#include "session/CheatCodes.h"
#include "session/LevelDesc.h"

class eSaveGame;
class eScene;

class eLevelList : public Gadget {
  E_DECLARE_CLASS(eLevelList)
 public:
  static constexpr const char* GADGET_NAME = "theGame";
  static constexpr const char* LEVELS_FILE = "levels_demo.ini";
  static constexpr const char* ITEMS_FILE = "items.ini";
  static constexpr int MAX_CHAPTERS = 9;
  // Taken from ePersistentValues so that the checkpoint and save arrays below keep one cell for
  // each persistent float when that count changes.
  static constexpr int PERSISTENT_FLOATS = ePersistentValues::PERSISTENT_FLOATS;
  static constexpr int PERSISTENT_BOOLS = ePersistentValues::PERSISTENT_BOOLS;
  static constexpr int E_MAX_ITEMS_TO_COLLECT = eLevelProgress::E_MAX_ITEMS_TO_COLLECT;
  static constexpr int CHECKPOINT_NAME_SIZE = 32;
  static constexpr int CHECKPOINT_DATA_SIZE = 64;
  // Equal to eSaveGame::NAME_UNITS, so a full profile name fits the name field of the save header.
  // If only this one grew, setName would cut longer names at eight units.
  static constexpr int PROFILE_NAME_UNITS = 8;
  static constexpr int MAX_LINE = 1024;

  struct Chapter {
    // Level numbers are stored as bytes here and in levelIds, so a chapter can refer to levels 0
    // to 255 only.
    uint8_t openingLevel = 0;
    eArray<uint8_t> levelIds;
  };

  eLevelList();
  ~eLevelList() override;
  // Hands the cloner this same object instead of a copy, so a clone of anything that refers to it
  // goes on sharing one game state.
  eObject* clone(Cloner&) override { return this; }
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void load();
  // Each file alone, for the level tools and tests.
  void loadLevels(const char* fileName);
  void loadItems(const char* fileName);
  void clearLists();
  // Switches the list behind currentList but leaves m_currentLevel alone. An index set before the
  // switch then counts in the other list, so set the current level again afterwards.
  void setMPMode(bool on) { m_mpMode = on ? 1 : 0; }
  bool isMPMode() const { return m_mpMode != 0; }
  void useSameLevelNamesForMP() { m_sameNames = 1; }
  void setCurrentLevel(int i) { m_currentLevel = i; }
  int currentLevel() const { return m_currentLevel; }
  int lastVisitedLevel() const { return m_lastVisited; }
  int getLevelCount() const { return currentList().count(); }
  eLevelDesc* getLevel(int i) const;
  const eArray<eRefPtr<eLevelDesc>>& singlePlayerLevels() const { return m_spLevels; }
  const eArray<eRefPtr<eLevelDesc>>& multiPlayerLevels() const { return m_mpLevels; }
  // There is no range check: i must be 0 to MAX_CHAPTERS - 1, that is 0 to 8.
  const Chapter& chapter(int i) const { return m_chapters[i]; }

  void beginSession(eScene* scene);
  void syncSession();
  void endSession();
  void discardSession();
  void abandonGame();
  void resetProgress();
  int enterChapter(int c);
  // Level 0 does not count as a session, and neither does the initial -1: the first index that
  // gives true is 1, and only while saving is not disabled.
  bool hasSession() const { return !m_savingDisabled && m_currentLevel > 0; }
  // The array holds raw pointers and no references, so an entry does not keep its actor alive.
  const eArray<Actor*>& sessionActors() const { return m_sessionActors; }
  const eArray<Actor*>& sessionItems() const { return m_sessionItems; }

  void commitCheckpoint(const char* name);
  void clearCheckPointData();
  void restoreCurrentLevelFields();
  void clearCheckpointFloats();
  // The cells that checkpoints commit the CommitableFloats to.
  float* checkpointFloats() { return m_checkpointFloats; }
  // The name of the last committed checkpoint, bounded to 32 characters.
  eString checkpointName() const;
  const uint8_t* checkpointData() const { return m_checkpointData; }

  // Out-of-range ids warn and read 0 or change nothing.
  void setPersistentFloat(int pfID, float value);
  float getPersistentFloat(int pfID) const;
  void setCheckpointFloat(int i, float value);
  float getCheckpointFloat(int i) const;
  void setStartFloat(int i, float value);
  void restoreSessionFloats();
  void enableDefaultBool(int id);
  bool getPersistentBool(int i) const;
  void setPersistentBool(int i, bool on);

  int getNumItems(int type) const;
  void setItemCount(int type, int n);

  float getLevelParam(int i, const char* key, float defaultValue) const;
  bool getLevelFlag(int i, const char* key, bool defaultValue) const;
  int getLevelParamInt(int i, const char* key, int defaultValue) const;
  int findLevel(const char* name) const;
  eString resolveLevelName(const char* name) const;
  void unlockAll();
  int countRealLevels() const;
  int countFinishedLevels() const;
  int countAvailableLevels() const;
  int sumItemTotals(int type) const;
  void markCurrentLevelAsFinished();

  // Leaves m_dirty as it is, so passing time alone does not mark the game as changed.
  void addPlayTime(float seconds) { m_playTime += seconds; }
  float playTime() const { return m_playTime; }
  int getPlayMinutes() const;
  void setSessionFlag(int32_t v) { m_sessionFlag = v; }
  bool isDirty() const { return m_dirty != 0; }
  void setDirty(bool on) { m_dirty = on ? 1 : 0; }
  bool isSavingDisabled() const { return m_savingDisabled != 0; }
  bool isSilent() const { return m_silent != 0; }
  const char16_t* profileName() const { return m_profileName; }
  void setProfileName(const eWString& name);

  void loadDisplayNames();
  void printLevels() const;
  void dumpSession(const char* tag) const;
  bool parseOptions(const char* option);

  // The whole state through the stream. A load goes into copies and replaces the state only when it all
  // succeeded; a failed load leaves the game as it was.
  bool swapContent(eSaveGame& save);

  eCheatCodeState& cheats() { return m_cheats; }

 private:
  // What a save game replaces.
  struct Content {
    // The defaults match those of the members, so an untouched Content describes a fresh game. The
    // current level, the item start counts, the mode and the cheats have no field here and are
    // therefore not carried by it.
    int32_t lastVisited = -1;
    float playTime = 0;
    uint8_t checkpointData[CHECKPOINT_DATA_SIZE] = {};
    char checkpointName[CHECKPOINT_NAME_SIZE] = {};
    uint32_t savedValue = 0;
    // The class has no member of its own for the persistent floats and bools, only for the
    // checkpoint floats, so a Content needs its own room for them.
    float persistentFloats[PERSISTENT_FLOATS] = {};
    uint32_t persistentBools[ePersistentValues::BOOL_WORDS] = {};
    float checkpointFloats[PERSISTENT_FLOATS] = {};
    int32_t itemCounters[E_MAX_ITEMS_TO_COLLECT] = {};
    // Unlike m_profileName this has no spare unit: a name of eight units fills it without a
    // closing zero, so a reader must stop at PROFILE_NAME_UNITS.
    char16_t profileName[PROFILE_NAME_UNITS] = {};
  };
  // The stream's swap copies in whichever direction the stream is in, so content must already be
  // filled when saving and is overwritten when loading. The stream stores no field tags; sizes and
  // order must therefore agree between writing and reading.
  bool swapInto(eSaveGame& save, Content& content, eArray<eLevelProgress>& records);
  Content takeContent() const;
  void putContent(const Content& content);

  const eArray<eRefPtr<eLevelDesc>>& currentList() const { return m_mpMode ? m_mpLevels : m_spLevels; }
  void parseChapterLine(const char* line);
  void parseLevelLine(const char* line);
  void parseItemsLine(const char* line);
  void checkLevelId(const char* line, int id) const;

  eArray<eRefPtr<eLevelDesc>> m_spLevels;
  eArray<eRefPtr<eLevelDesc>> m_mpLevels;
  int32_t m_lastVisited = -1;
  int32_t m_currentLevel = -1;
  eArray<Actor*> m_sessionActors;
  eArray<Actor*> m_sessionItems;
  uint8_t m_savingDisabled = 0;
  uint8_t m_silent = 1;
  float m_checkpointFloats[PERSISTENT_FLOATS] = {};
  int32_t m_itemCounters[E_MAX_ITEMS_TO_COLLECT] = {};
  int32_t m_itemStart[E_MAX_ITEMS_TO_COLLECT] = {};
  uint32_t m_savedValue = 0;
  float m_playTime = 0;
  int32_t m_sessionFlag = 1;
  int32_t m_mpMode = 0;
  // A name of 32 characters leaves no room for a closing zero, so the size has to bound each read.
  char m_checkpointName[CHECKPOINT_NAME_SIZE] = {};
  uint8_t m_checkpointData[CHECKPOINT_DATA_SIZE] = {};
  Chapter m_chapters[MAX_CHAPTERS];
  // One unit longer than the longest name, so that eight units can still be followed by a zero for
  // callers of profileName.
  char16_t m_profileName[PROFILE_NAME_UNITS + 1] = {};
  uint8_t m_sameNames = 0;
  uint8_t m_dirty = 0;
  eCheatCodeState m_cheats;
};

eLevelList& theGame();
