#pragma once
// eGameApplication: the game layer of the application: one hero per local player loaded from a script and placed
// at a start point of the level, the level's start points and checkpoints, the game camera as observer, loading a
// level by name, quick save and load of the hero and the camera, the restart from the active checkpoint, the
// commit and restart requests carried out at the start of the next frame, and the developer keys.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "engine/app/Application.h"

class Archive;

class Actor;
class eNode;

class eGameApplication : public eApplication {
 public:
  enum Request : int32_t { REQUEST_NONE = 0, REQUEST_COMMIT = 1, REQUEST_RESTART = 2 };
  static constexpr int MAX_PLAYERS = 4;
  static constexpr int MAX_MP_CHARACTER = 1;
  static constexpr float HERO_SPACING = 100;
  static constexpr float CAMERA_BOX_HALF = 50;
  static constexpr int QUICK_SAVE_VERSION = 149;
  static constexpr int QUICK_SAVE_MIN_VERSION = 139;
  static constexpr const char* FIRST_START_POINT = "quib01";
  static constexpr const char* DUEL_SCRIPT_FOLDER = "characters/quib/scripts/";
  static constexpr const char* DUEL_HEROES[2] = {"Orvalind", "Talmir"};
  static constexpr const char* CAMERA_DUMP_FILE = "c:\\camera_pos.ms";

  eGameApplication();
  ~eGameApplication() override;

  void createObserver() override;
  void onKey(int key) override;
  void updateFrame(float dt) override;
  void initInput() override;
  void step(float dt, float time) override;
  void draw() override;
  void loadObserver() override;
  void saveObserver() override;
  bool parseOption(const char* text) override;
  bool start() override;
  void launch() override;
  Actor* getHero() const override { return m_hero.get(); }
  int localPlayerCount() const override;
  Actor* localPlayerActor(int player) const override;
  bool isLocalView(const Actor* actor) const override;

  virtual void startHeroes(eString heroDef);
  virtual void loadHero(eString heroDef, bool withObserver);
  virtual void loadLevel(const eString& name);
  // What loadLevel does once the scene is loaded, for a pipeline that loads the scene itself.
  void onLevelLoaded(const eString& name);
  virtual void clearLevelData();
  virtual void onHeroesUnloaded() {}
  void setHero(Actor* hero) override;

  void enumStartPoints();
  void putHeroAtHeroProxy();
  void placeHeroAt(eNode* start);
  void createGameCamera();
  void selectCheckpointStart();
  void scheduleRestart() override;
  void commitCheckpoint(Actor* checkpoint) override;
  float* committedFloatCells() override;
  void requestCommit();
  void setActiveCheckpoint(Actor* checkpoint);
  eNode* findStartPoint(const char* name) const;
  // Writes the camera and hero positions for the level tools; false when the file cannot be written.
  bool dumpCameraPosition();

  const eString& levelName() const { return m_levelName; }
  const eString& startName() const { return m_startName; }
  const eArray<eString>& startNames() const { return m_startNames; }
  const eArray<eNode*>& startNodes() const { return m_startNodes; }
  int currentStart() const { return m_currentStart; }
  void setCurrentStart(int i) { m_currentStart = i; }
  Actor* activeCheckpoint() const override { return m_activeCheckpoint.get(); }
  eNode* listedStartPoint(const char* name) const override;
  int pendingRequest() const { return m_pendingRequest; }
  // The quick-save archive of the current level, below quickSaveRoot().
  eString quickSavePath() const;
  // The game's data folder, beside the level archives; a test's application sets a folder of its own.
  eString quickSaveRoot() const;

  static bool singleMPScript() { return s_singleMPScript != 0; }
  static int32_t mpCharacterChoice() { return s_mpCharacterChoice; }
  static bool multiplayerType() { return s_multiplayerType != 0; }

  // Inserts a start point keeping the names sorted with "quib01" first.
  void addStartPoint(const eString& name, eNode* node);

 protected:
  bool quickSaveActive() const;
  void saveHeroAndObserver(Archive& ar);
  void loadHeroAndObserver(Archive& ar);
  void restartAt(int start);
  // Off for an application that draws the cursors itself, over what it draws after the scene.
  void drawCursorsAfterScene(bool on) { m_cursorsAfterScene = on; }

  eRefPtr<Actor> m_hero;
  eString m_levelName;
  eString m_quickSaveRoot;
  eString m_startName;
  eArray<eString> m_startNames;
  eString m_spareText;
  int32_t m_currentStart = 0;
  eArray<eNode*> m_startNodes;  // not counted
  eRefPtr<Actor> m_activeCheckpoint;
  int32_t m_pendingRequest = REQUEST_NONE;
  bool m_cursorsAfterScene = true;

  static inline uint8_t s_singleMPScript = 0;
  static inline int32_t s_mpCharacterChoice = -1;
  static inline uint8_t s_multiplayerType = 0;
};
