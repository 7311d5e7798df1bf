#pragma once
// eGameSession: what the framework game application asks of the game's level list and session ("theGame"):
// the current list's levels, the multiplayer switch, progress, the persistent floats it touches and the session
// life cycle. The game's own level list takes its place through setGameSession; until then the plain level list
// below serves, with the level lines of "levels_demo.ini" and no saved progress.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"

class eScene;

class eGameSession {
 public:
  virtual ~eGameSession() = default;
  // Reads the level files; fatal "%s: No levels." when the current list is empty.
  virtual void load() = 0;
  // The levels' display names and the profile's default name from the language table, once it is loaded; the
  // plain list's names are its file names.
  virtual void loadNames() {}
  virtual bool parseOption(const char* option) = 0;
  virtual void setMPMode(bool on) = 0;
  virtual bool isMPMode() const = 0;
  virtual int levelCount() const = 0;
  virtual int multiplayerLevelCount() const = 0;
  // Entries of the current list, 0-based; the name is the level's file name.
  virtual eString levelName(int index) const = 0;
  virtual eWString displayName(int index) const = 0;
  virtual bool isLevelOpen(int index) const = 0;
  virtual void setLevelOpen(int index, bool open) = 0;
  // Every level of the current list is open.
  virtual void unlockAll() = 0;
  // -1 when the list holds no such name.
  virtual int findLevel(const char* name) const = 0;
  virtual float getLevelParam(int index, const char* key, float fallback) const = 0;
  virtual void setCurrentLevel(int index) = 0;
  virtual int progressLevel() const = 0;
  virtual int memoryCardLevel() const = 0;
  virtual void setPersistentFloat(int id, float value) = 0;
  virtual float getPersistentFloat(int id) const = 0;
  virtual void enablePersistentBool(int id) = 0;
  virtual bool getPersistentBool(int id) const = 0;
  virtual void resetProgress() = 0;
  // A run that starts at the front end clears it; the plain list keeps none.
  virtual void setSessionFlag(int32_t) {}
  virtual void clearLevelMarks() = 0;
  // Starts a new game at chapter c (0-based): answers the entry of the chapter's opening level, -1 for a list
  // without chapters.
  virtual int enterChapter(int c) = 0;
  virtual void beginSession(eScene* scene) = 0;
  virtual void endSession() = 0;
  virtual void abandonGame() = 0;
  virtual void printItemReport(const char* label) = 0;
  virtual void update(float dt) = 0;
};

eGameSession& theGameSession();
// Not owned; null brings the plain level list back.
void setGameSession(eGameSession* session);

// The level list of a level file without progress: single-player and multiplayer lists of level lines.
class ePlainLevelList : public eGameSession {
 public:
  static constexpr const char* LEVEL_FILE = "levels_demo.ini";
  static constexpr int PERSISTENT_FLOATS = 32;
  static constexpr int PERSISTENT_BOOLS = 128;
  static constexpr int MAX_LINE = 1024;

  void load() override;
  bool parseOption(const char* option) override;
  void setMPMode(bool on) override { m_multiplayer = on; }
  bool isMPMode() const override { return m_multiplayer; }
  int levelCount() const override { return list().count(); }
  int multiplayerLevelCount() const override { return m_mpLevels.count(); }
  eString levelName(int index) const override;
  eWString displayName(int index) const override;
  bool isLevelOpen(int index) const override;
  void setLevelOpen(int index, bool open) override;
  void unlockAll() override;
  int findLevel(const char* name) const override;
  float getLevelParam(int, const char*, float fallback) const override { return fallback; }
  void setCurrentLevel(int index) override { m_currentLevel = index; }
  int progressLevel() const override { return 0; }
  int memoryCardLevel() const override { return 0; }
  void setPersistentFloat(int id, float value) override;
  float getPersistentFloat(int id) const override;
  void enablePersistentBool(int id) override;
  bool getPersistentBool(int id) const override;
  void resetProgress() override;
  void clearLevelMarks() override {}
  int enterChapter(int) override { return -1; }
  void beginSession(eScene*) override {}
  void endSession() override;
  void abandonGame() override;
  void printItemReport(const char* label) override;
  void update(float) override {}

  // Adds one level line: a file name part beginning with "mp" is a multiplayer level; "mp:" is cut off.
  void addLevelLine(const char* line);
  int currentLevel() const { return m_currentLevel; }

 private:
  struct Level {
    eString name;
    bool open = false;
  };
  const eArray<Level>& list() const { return m_multiplayer ? m_mpLevels : m_spLevels; }
  eArray<Level>& list() { return m_multiplayer ? m_mpLevels : m_spLevels; }

  eArray<Level> m_spLevels;
  eArray<Level> m_mpLevels;
  bool m_multiplayer = false;
  bool m_sameNamesForMP = false;
  int m_currentLevel = -1;
  float m_floats[PERSISTENT_FLOATS] = {};
  bool m_bools[PERSISTENT_BOOLS] = {};
};
