#pragma once
// eMiniTutorial: the full-screen frame every minigame runs in. Over the running level it shows the level's
// tutorial page (title, description and controls beside the animated hero), the next-player and question screens,
// and the results: win or lose with the dog's act, the level statistics of every player with medals, and the
// high-score table. The level script drives it through native methods and hears the player's choices as events;
// the frame reads players and results only from the meta game. While it runs it is the autosaver's question
// presenter and the current provider of the pads' requirements. It is no player's HUD item: the UI manager's
// switches between the players' HUDs leave it alone.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "framework/menu/NickMenu.h"
#include "session/AskCallback.h"
#include "ui/UIItemBase.h"

class eCursor;
class eEnvironment;
class eFont;
class eMaterial;
class eNode;
class ePivot;
class eSndEmiter;
class eSound;
class eUIButton;

class eMiniTutorial : public eUIItemBase, public eDrawProxyTarget, public eAskCallback, public eWiiPadRequirements {
  E_DECLARE_CLASS(eMiniTutorial)
 public:
  static constexpr const char* TUTORIAL_FOLDER = "menu\\UserInterface\\tutorials\\";
  static constexpr const char* COMMON_FOLDER = "menu\\UserInterface\\tutorials\\common\\";
  static constexpr const char* HERO_MODEL = "characters\\vimbo_dwenn\\scripts\\vimboTutorial.def";
  static constexpr const char* DOG_MODEL = "characters\\Frobsel\\scripts\\frobselTutorial.def";
  static constexpr const char* CURSOR_NAME = "tutorialCursor";
  static constexpr int INERT_MULTIPLAYER_TYPE = 3;
  // The frame's times count in frames of 1/30 second; the page slides in over SHOW_FRAMES and out over
  // HIDE_FRAMES.
  static constexpr float FRAMES_PER_SECOND = 30;
  static constexpr float SHOW_FRAMES = 13;
  static constexpr float HIDE_FRAMES = 7;
  static constexpr float FORCED_SHOW_START = 15;
  static constexpr float FADE_FRAMES = 30;
  static constexpr float STATISTICS_FADE_IN = 10;
  static constexpr float PAGE_FRAMES = 300;
  static constexpr float SCALE_AT_RESTART = 0.6f;
  static constexpr int FIRST_POSE_TRACK = 16;
  static constexpr float POSE_RANGE = 5.99f;
  static constexpr float NOT_FINISHED = 7777777;
  static constexpr int CONFIRM_KEY = 57;      // Space
  static constexpr int CONFIRM_ACTION = 10;   // the pad's throw button
  static constexpr int PICK_ACTION = 28;      // the pad's accept button
  static constexpr int HIGHSCORE_ROWS = 5;
  static constexpr int MEDALS = 4;

  enum Button : int { BTN_BACK, BTN_PLAY, BTN_SCORES, BTN_UP, BTN_DOWN, BUTTONS };
  enum Texture : int {
    TEX_BOX, TEX_BOX_MASK, TEX_BAR, TEX_BACKGROUND, TEX_BLACK, TEX_LIGHT, TEX_MEDAL1, TEX_MEDAL2, TEX_MEDAL3,
    TEX_MEDAL4, TEX_VERTICAL_BORDER, TEX_HORIZONTAL_BORDER, TEX_HIGHSCORES, TEXTURES
  };

  // The description with the colour in force at each of its character positions.
  struct ColouredText {
    static constexpr int SPARE_ENTRIES = 16;
    eWString text;
    eArray<ePoint3> colours;
  };

  eMiniTutorial();
  ~eMiniTutorial() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;
  void launch() override;
  void show() override;
  void hide() override;
  void draw(eDrawContext& ctx) override;

  // The question presenter.
  void ask(const char* question, const char* answer1, const char* answer2, const char* answer3,
           bool firstAnswerDefault) override;
  int getAnswer() override;
  // The question with its default answer as a number (1 to 3).
  void askWithDefault(const char* question, const char* answer1, const char* answer2, const char* answer3,
                      int32_t defaultAnswer);

  // The pads' requirements.
  bool twoRemotesRequired() override;
  bool nunchuckRequired() override;
  eWString getPadOwnerName(int pad) override;

  // The script's methods.
  void showAgain();
  void forceShow();
  void showNextPlayer();
  void showSucces(bool win);
  void showDog(bool win);
  void showStatistics();
  void showHighscoreTable();
  void hideHighscoreTable();
  void blockMessages(float frames) { m_inputBlock = frames; }
  bool isInactiveHero() const { return m_inert; }
  void checkWiimote();
  void forceBlendOut();

  // The frame's logic of one drawn frame, with the step in frames.
  void runFrame(float step);

  // What the screens show; public for the tools that check them.
  const eWString& title() const { return m_title; }
  const eWString& description() const { return m_description; }
  const ColouredText& colouredDescription() const { return m_coloured; }
  int32_t lineCount() const { return m_lineCount; }
  float scrollPosition() const { return m_scroll; }
  float hideFraction() const { return m_hideFraction; }
  float boxOffset() const { return m_boxOffset; }
  float resultTimer() const { return m_resultTimer; }
  float statisticsPageTimer() const { return m_statsPageTimer; }
  bool isQuestionActive() const { return m_questionActive; }
  int32_t hoveredAnswer() const { return m_hovered; }
  bool isResultPending() const { return m_resultPending; }
  bool areStatisticsShown() const { return m_statisticsShown; }
  eUIButton* button(int i) const { return m_buttons[i].get(); }

  // A statistics cell as the table shows it: the value by its type, or the text of "dnf" for a time not
  // finished. scale gets the factor that fits a "dnf" cell.
  static eWString statisticCell(float value, int32_t type, float* scale);
  // The cell of a seat in the statistics row of the tag, shown by the row's type; "-" when the seat has no item
  // of that tag.
  static eWString seatCell(int seat, const eString& tag, int32_t type, float* scale);
  // A time of seconds as minutes, seconds and hundredths.
  static eWString timeText(float seconds);
  // The rank of each seat among the first count: how many others did better (a smaller time, more points).
  static void rankSeats(const float* results, int count, bool timeLevel, int* ranks);

  // The resource storage's loader of the hero and dog models: the actor of the script class.
  static eRefPtr<eRefCounter> loadModel(const eString& script);

  // Settings, the script's properties.
  bool m_useFonts = false;
  eString m_gameName;
  eString m_boxBmpName{"box.tga"};
  eString m_boxMaskBmpName{"boxMask.tga"};
  eString m_barBmpName{"bar.tga"};
  eString m_backBmpName{"backgr.tga"};
  eString m_hofTableBmpName;
  ePoint2 m_dwennPos{0, -30};
  ePoint2 m_dwennSize{550, 512};
  float m_barPosY = 374;
  float m_barHeight = 48;
  ePoint2 m_titlePos{260, 380};
  ePoint2 m_titleSize{220, 30};
  ePoint2 m_boxPos{155, -30};
  ePoint2 m_boxSize{440, 440};
  ePoint2 m_textPos{205, 130};
  ePoint2 m_textSize{900, 202};
  float m_textMapH = 0.285f;
  float m_textMarginLeft = 190;
  float m_textMarginRight = 10;
  float m_fadeToBlackTime = 30;
  float m_lightAppearStartTime = 30;
  float m_lightAppearFinishTime = 33;
  float m_scrollSpeed = 0.01f;
  ePoint2 m_btnScoresPos{340, 64};
  ePoint2 m_btnBackPos{235, 58};
  ePoint2 m_btnPlayPos{490, 70};
  ePoint2 m_btnUpPos{540, 294};
  ePoint2 m_btnDnPos{540, 320};
  float m_btnSize = 32;
  float m_btnSensivity = 36;
  float m_scrollBtnSize = 24;

 private:
  // The frame.
  void commonShow(float startTime);
  void animate(float step);
  void pollButtons(float step);
  void pollKeys();
  void forEachButton(void (*action)(eUIButton&));
  void showAllButtons();
  void stopButtonInput();
  void playSounds(float step);
  void drawFade(eDrawContext& ctx);
  void activateCursor();
  void deactivateCursor();
  void send(const char* event);

  // The tutorial page.
  void buildTexts();
  void buildColouredDescription();
  void createButtons();
  void buildTutorialScene();
  void releaseModels();
  void placeModels();
  void drawPage(eDrawContext& ctx);
  void drawDescription(eDrawContext& ctx);
  void drawColouredLine(eDrawContext& ctx, const eWString& line, int firstIndex, float x, float y, float scale,
                        float alpha);
  void drawTutorialScene(eDrawContext& ctx);

  // Turns and questions.
  void drawNextPlayer(eDrawContext& ctx);
  void drawQuestion(eDrawContext& ctx);

  // Results.
  void drawResult(eDrawContext& ctx);
  void drawStatistics(eDrawContext& ctx);
  void drawStatisticsTable(eDrawContext& ctx, float x, float scale, float alpha);
  void drawHighscoreTable(eDrawContext& ctx, float x, float y, float firstRow, float rowStep, float scale);
  // The seat's value of the result that ranks the players; fatal when it has none.
  float seatResult(int seat, bool timeLevel) const;

  void drawPicture(eDrawContext& ctx, int texture, float x, float y, float w, float h, float alpha);
  // UI-font text; keepX false centres it.
  void drawText(eDrawContext& ctx, const eWString& text, float x, float y, float scale, bool keepX, const float rgb[3],
                float alpha, bool shadow = false);

  // Base item and draw hook.
  eRefPtr<eDrawProxy> m_proxy;
  // Animation.
  float m_animTime = 0;
  float m_hideFraction = 0;
  float m_boxOffset = 0;
  float m_titleOffset = 0;
  float m_heroOffset = 0;
  float m_backgroundScale = 1;
  bool m_fadeBackground = false;
  // The high-score panel.
  bool m_hofShowRequested = false;
  bool m_hofHideRequested = false;
  bool m_hofShowPending = false;
  bool m_hofHidePending = false;
  bool m_hofVisible = false;
  // Page text.
  eWString m_title;
  eWString m_description;
  int32_t m_lineCount = 0;
  float m_scroll = 0;
  float m_descriptionScale = SCALE_AT_RESTART;
  ColouredText m_coloured;
  int32_t m_firstUpdate = 0;
  // Screens.
  bool m_nextPlayerPending = false;
  bool m_resultPending = false;
  bool m_resultShown = false;
  bool m_lightPhase = false;
  bool m_statisticsShown = false;
  bool m_playerWon = false;
  bool m_dogActStarted = false;
  bool m_questionActive = false;
  bool m_answered = false;
  bool m_fadeActive = false;
  bool m_fullyShown = false;
  eWString m_question[4];
  int32_t m_hovered = -1;
  // Timers, in frames.
  float m_step = 1;
  float m_clock = 0;
  float m_inputBlock = 0;
  float m_resultTimer = 0;
  float m_statsFadeIn = 0;
  float m_statsPageTimer = 0;
  float m_hofPageTimer = 0;
  bool m_highscorePage = false;
  float m_soundTime = 0;
  float m_fadeTimer = 0;
  // Resources.
  eRefPtr<eMaterial> m_textures[TEXTURES];
  eRefPtr<eUIButton> m_buttons[BUTTONS];
  eRefPtr<eCursor> m_cursor;
  eRefPtr<ePivot> m_scene;
  eRefPtr<eEnvironment> m_environment;
  eRefPtr<Actor> m_heroModel;
  eRefPtr<Actor> m_dogModel;
  eNode* m_wiimote = nullptr;   // nodes of the hero model
  eNode* m_nunchuck = nullptr;
  eNode* m_cable = nullptr;
  eSndEmiter* m_emitter = nullptr;  // not counted: the scene's
  eSound* m_resultSounds[2] = {};  // not owned: the emitter's
  eNode* m_globalEnvironment = nullptr;  // not counted: the level's
  ePoint3 m_dogPosition{0, 0, 0};
  int32_t m_poseTrack = FIRST_POSE_TRACK;
  // The inert test.
  bool m_inert = false;
  bool m_inBaseRestart = false;
};
