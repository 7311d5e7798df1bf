#pragma once
// eWorldMap: the single-player hub's 2D screen: a film strip of chapters (worlds) and one of the levels of the
// chosen world, a hanging board with the picture or the story movie of the selection, and the buttons that play
// a movie, go back to the chapters or start the chosen level ("changeLevel" to the owning actor's script).
#include <cstdint>
#include <vector>

#include "core/lang/Object.h"
#include "core/math/Maths.h"
#include "engine/material/ImageFileList.h"
#include "engine/material/Material.h"
#include "engine/script/runtime/Gadget.h"
#include "ui/UIButton.h"
#include "ui/UIItemBase.h"

class eDrawContext;

// One column of 128 × 128 tiles: where it stands, how far it is scrolled and slid, its scroll arrows.
struct eFilmStrip {
  static constexpr float TILE = 128;
  static constexpr float ARROW_HEIGHT = 64;
  static constexpr int32_t SCROLL_FRAMES = 10;
  // The arrows scroll while more than this many tiles lie below the top one.
  static constexpr int32_t VISIBLE_TILES = 4;
  // An arrow faded in past this takes a click.
  static constexpr float ARROW_SHOWN = 0.5f;

  int32_t first = 0;
  int32_t count = 0;
  int32_t top = 0;
  int32_t scrollTimer = 0;
  float upAlpha = 0, downAlpha = 0;
  float scrollOffset = 0;
  float x = 0;
  // The slide from one horizontal offset to another, eased by a quarter cosine over 20 frames.
  eCosineEase slide{0, 0, 0};
  std::vector<eRefPtr<eMaterial>> tiles;

  // Back to the top, timers and fades cleared.
  void reset(int32_t tileCount, float left);
  void slideBetween(float from, float to);
  void placeAt(float offset);
  // The tile under the cursor (screen pixels), or -1.
  int hitTest(float cursorX, float cursorY, float screenHeight) const;
  void scrollByArrows();
  bool isScrolling() const { return scrollTimer > 0; }
  // The horizontal position this frame (slide eased by a quarter cosine).
  float drawnX();
  // The vertical scroll this frame; the timer runs down by whole steps.
  float drawnScroll(float dt);
};

class eWorldMap : public Gadget, public eDrawProxyTarget {
  E_DECLARE_CLASS(eWorldMap)
 public:
  enum Mode : int32_t { CHAPTER_MODE = 0, LEVEL_MODE = 1 };
  static constexpr int MAX_WORLD_ENTRIES = 7;
  static constexpr int MAX_LEVEL_STRIPS = 5;
  static constexpr float CAMERA_DELAY = 7;
  static constexpr float SWING_START = 15;
  static constexpr float SWING_APPLY = 7.5f;
  // A new level selection waits until the swing is below this.
  static constexpr float SWING_SETTLED = -10;
  static constexpr float SWING_END = -15;
  static constexpr float STRIP_OUT = 256;
  static constexpr float STRIP_MARGIN = 160;
  static constexpr int ACTION_BUTTON = 28;
  static constexpr int32_t MOVIE_SIZE = 512;
  static constexpr const char* FOLDER = "menu\\UserInterface\\worldMap\\";
  static constexpr int OUTRO_LANGUAGES = 6;
  static const char* const OUTRO_LANGUAGE_CODES[OUTRO_LANGUAGES];
  static constexpr int DEFAULT_OUTRO_LANGUAGE = 1;
  static const int32_t NO_MOVIE_LEVELS[];

  enum Button : int { PLAY = 0, SECOND_PLAY, BACK, CAMERA, PLAY_CHAPTER, BUTTON_COUNT };

  eWorldMap();
  ~eWorldMap() override;
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;
  void draw(eDrawContext& ctx) override;

  virtual int levelIdOf(int entry) const { return entry; }
  virtual void initializeWorldList();
  virtual int getSelectedLevelIndex() const;
  virtual void updateButtons(float alpha);
  virtual bool isMPLevelRequested() const { return m_mpLevelRequested; }
  virtual void createButtons();
  virtual void setMode(int mode);
  virtual void loadWorldTextures();
  virtual void selectLevel(int level);
  virtual bool isLevelUnlocked(int level) const;
  virtual bool isWorldUnlocked(int entry) const;
  // The multiplayer map's play button asks the hub before it starts a level.
  virtual bool isMultiplayerMap() const { return false; }

  void enableDrawProxy(bool on);
  // An event to the owning actor's script.
  void sendEvent(const char* name);
  void deactivateButtons();
  bool isShown() const;
  int getRequestedLevelIndex() const { return m_requestedLevel; }
  // The movie a level shows: itself, else the nearest lower level that has one, else 0.
  static int movieNumberOf(int level);
  static bool hasNoMovie(int level);
  // The board's unroll for the swing timer (before the blend with the last frame's).
  static float boardUnrollFor(float swing);
  static float buttonAlphaFor(float swing);
  // The per-frame step that a selection made with the action button and the cursor at (x, y) takes.
  void select(float cursorX, float cursorY);
  // The pointer button's press on this frame; the frame after still holding it gives false.
  bool actionPressed(bool down);
  // The swing's course of one drawn frame: the board's unroll and the highlight applied at its middle.
  void swing(float dt);

  int mode() const { return m_mode; }
  int worldCount() const { return m_worldCount; }
  int firstLevel(int world) const { return m_firstLevel[world]; }
  int currentChapter() const { return m_currentChapter; }
  int chosenLevel() const { return m_chosenLevel; }
  int highlighted() const { return m_highlighted; }
  float swingTimer() const { return m_swingTimer; }
  float boardOpen() const { return m_boardOpen; }
  float cameraTime() const { return m_cameraTime; }
  bool isMoviePlaying() const { return m_moviePlaying; }
  bool isCameraRequested() const { return m_cameraRequested; }
  bool isMovieEnding() const { return m_movieEnding; }
  bool isSequenceChosen() const { return m_sequenceChosen; }
  bool areButtonsDeactivated() const { return m_buttonsDeactivated; }
  eUIButton* button(int b) const { return m_buttons[b].get(); }
  eFilmStrip& chapterStrip() { return m_chapterStrip; }
  eFilmStrip& levelStrip(int w) { return m_levelStrips[w]; }
  // The level strip of the current world, or null.
  eFilmStrip* currentLevelStrip();
  eDrawProxy* drawNode() const { return m_drawNode.get(); }

  bool showTooltip = false;

 protected:
  void startMovie();
  void stopMovie(bool notify);
  void updateMovie(float dt);
  void setWorldList(int count, const int* firstLevels);
  eRefPtr<eUIButton> makeButton(const char* name, float x, float y, float w, float h, const char* captionTag,
                                float captionShift);
  void drawStrip(eFilmStrip& strip, bool chapters, float dt);
  void drawBoard(float dt);
  void drawCarriages(float dt);
  // Picture of the board for the current selection, or null for none.
  eMaterial* boardPicture() const;
  static eRefPtr<eMaterial> texture(const char* name, bool repeat = false);

  eRefPtr<eDrawProxy> m_drawNode;
  int32_t m_mode = CHAPTER_MODE;
  int32_t m_worldCount = 0;
  int32_t m_firstLevel[MAX_WORLD_ENTRIES] = {};
  int32_t m_currentChapter = 0;
  int32_t m_chosenLevel = 0;
  int32_t m_highlighted = -1;
  int32_t m_requestedLevel = 0;
  bool m_mpLevelRequested = false;
  bool m_moviePlaying = false, m_cameraRequested = false, m_movieEnding = false;
  bool m_sequenceChosen = false;
  bool m_buttonsDeactivated = false;
  float m_boardUnroll = 0, m_boardOpen = 0, m_swingTimer = SWING_APPLY;
  float m_cameraTime = 0, m_cameraDelay = CAMERA_DELAY;
  std::vector<float> m_iflSpeeds;
  eFilmStrip m_chapterStrip;
  eFilmStrip m_levelStrips[MAX_LEVEL_STRIPS];
  std::vector<eRefPtr<eIfl>> m_levelIfls;
  eRefPtr<eMaterial> m_outros[OUTRO_LANGUAGES];
  eRefPtr<eIfl> m_countdown, m_carriage;
  eRefPtr<eUIButton> m_buttons[BUTTON_COUNT];
  uint8_t m_lastAction = 0;
  float m_carriageA = 0, m_carriageB = 0;
  // The map's clock and the time stepped since the last drawn frame, in ticks.
  float m_time = 0, m_frameStep = 0;
  float m_sceneTime = 0;

  eRefPtr<eMaterial> m_background, m_perforation, m_cursor, m_cloud, m_selection, m_mapPicture, m_boardTop,
      m_boardStand, m_boardBottom, m_boardBackground, m_cameraPlaying, m_frame, m_locked, m_dark;
};
