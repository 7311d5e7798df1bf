#pragma once
// The title's links between the game shell and the framework: the level list "theGame" as the framework's game
// session, the memory card as the store of save images, the save panel's profile saves, the movies' host and the
// persistent cells that decide whether a speech gadget's line needs its sound.
#include "framework/GameSession.h"
#include "framework/menu/CheatCode.h"
#include "engine/movie/MovieList.h"
#include "framework/menu/SavePanel.h"
#include "session/CheatCodes.h"
#include "session/SaveStore.h"

class eLevelListSession : public eGameSession {
 public:
  void load() override;
  void loadNames() override;
  bool parseOption(const char* option) override;
  void setMPMode(bool on) override;
  bool isMPMode() const override;
  int levelCount() const override;
  int multiplayerLevelCount() const override;
  eString levelName(int index) const override;
  eWString displayName(int index) const override;
  bool isLevelOpen(int index) const override;
  void setLevelOpen(int index, bool open) override;
  void unlockAll() override;
  int findLevel(const char* name) const override;
  float getLevelParam(int index, const char* key, float fallback) const override;
  void setCurrentLevel(int index) override;
  int progressLevel() const override;
  int memoryCardLevel() const override;
  void setPersistentFloat(int id, float value) override;
  float getPersistentFloat(int id) const override;
  void enablePersistentBool(int id) override;
  bool getPersistentBool(int id) const override;
  void resetProgress() override;
  void setSessionFlag(int32_t v) override;
  void clearLevelMarks() override;
  int enterChapter(int c) override;
  void beginSession(eScene* scene) override;
  void endSession() override;
  void abandonGame() override;
  void printItemReport(const char* label) override;
  void update(float dt) override;
};

class eMemoryCardStore : public eSaveStore {
 public:
  bool saveFile(const char* name, const eWString& description, const eSaveGame& stream) override;
  int commitSave(const eSaveGame& stream) override;
  int32_t fileSize(const char* name) override;
  bool readFile(const char* name, void* buffer, int32_t n) override;
};

// The save panel's saves and loads of a profile: the autosaver and the level list through the save stream.
class eProfileSaveHost : public eSaveHost {
 public:
  int saveProfile(int slot, int32_t* size) override;
  bool loadProfile(const char* fileName, const uint8_t* data, int32_t size) override;
  int currentLevel() override;
  float persistentFloat(int cell) override;
};

// The menus' cheat flags as theGame keeps them; the menus' sound server hears of every change.
class eSessionCheatCode : public eCheatCode, public eCheatListener {
 public:
  void activateFlag(int i) override;
  void clearFlag(int i) override;
  void resetFlags() override;
  bool isSet(int i) const override;
  void arm() override;
  void disarm() override;
  bool isArmed() const override;
  bool isEntryHeld() const override;
  void onCheatChanged() override;
};

// The movies' persistent "seen" bools in theGame and the START block of the menu on screen.
class eShellMovieHost : public eMovieHost {
 public:
  void enablePersistentBool(int id) override;
  void setMenuStartBlocked(bool blocked) override;
};

// Installs them for the run.
void linkGameShell();
