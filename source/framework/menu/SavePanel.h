#pragma once
// eSavePanel: the page that lists the six save slots of the memory card and loads a profile from one or saves
// one to it; eSavePanelSet: the application's three such pages (load, new profile, profile) and their rows.
#include <cstdint>

#include "framework/menu/BootMenu.h"

class eMenuListener;

// Checks a new nick: an empty text when it may be used, else the message to show.
class eNickValidator {
 public:
  virtual ~eNickValidator() = default;
  virtual eWString validateNick(const eWString& nick) = 0;
};

// What the save panel needs of the game session (the autosaver, the save stream, the level list); the
// application installs one.
class eSaveHost {
 public:
  virtual ~eSaveHost() = default;
  // Saves the profile into the slot through the autosaver, which writes "savegame%d.PammaroSaved" with
  // theMC.saveFile: the card's status (2 only when the file was written) and the save stream's size.
  virtual int saveProfile(int slot, int32_t* size) = 0;
  // Checks the save image (magic, size, checksum) and loads the game's content from it; its warnings name the file.
  virtual bool loadProfile(const char* fileName, const uint8_t* data, int32_t size) = 0;
  // The level list's current level, -1 when none.
  virtual int currentLevel() = 0;
  virtual float persistentFloat(int cell) = 0;
};
void setSaveHost(eSaveHost* host);
eSaveHost* saveHost();

class eSavePanel : public eBootMenu, public eNickValidator {
 public:
  static constexpr int SLOT_COUNT = 6;
  // A slot's file name holds at most this many characters.
  static constexpr int MAX_SLOT_NAME = 33;
  static constexpr int32_t LOAD_ENTRY_COMMAND = 784;
  static constexpr int32_t SLOT_COMMAND = 1024;
  static constexpr int32_t START_CREATING_PROFILE_COMMAND = 775;
  static constexpr int32_t CLOSE_COMMAND = int32_t(0x80000312u);
  static constexpr int32_t LEVEL_COMMAND = 0x5500;
  static constexpr int32_t QUESTION_YES = 4662;
  static constexpr int32_t QUESTION_NO = 4663;
  static constexpr int32_t QUESTION_LOAD_ENTRY = 4664;
  static constexpr float SAVED_TIME_OUT = 3;
  static constexpr float MESSAGE_TIME_OUT = 45;
  // Persistent floats of the profile's settings: vibration, stereo, effects and music volume, screen x and y.
  static constexpr int SETTINGS_CELL = 20;

  enum State : int32_t {
    IDLE = 0, SCANNING = 1, MEDIUM_FULL_STATE = 2, LISTED = 3, ASKING = 4, BEFORE_ACTION_1 = 5, BEFORE_ACTION_2 = 6,
    BEFORE_ACTION_3 = 7, ACTING = 8, FORMAT_QUESTION = 9, FORMATTING_1 = 10, FORMATTING_2 = 11, FORMATTING_3 = 12,
    FORMATTING_4 = 13, MESSAGE = 14, MESSAGE_NEXT = 15, FAILURE_MESSAGE = 16, LOAD_FAILED = 17, SAVE_FAILED = 18
  };

  struct Slot {
    char fileName[MAX_SLOT_NAME + 1];
    int32_t size;
  };
  static Slot slots[SLOT_COUNT];

  eSavePanel(eMenuItem* slotRows, int32_t mode, bool profileMode = false);

  uint32_t activateItem(eMenuItemGroup*& panel, eMenuListener* listener) override;
  void selectFirst() override { eMenuItemGroup::selectFirst(); }
  eMenuResult update(float dt) override;
  void onEnter() override;
  void onLeave() override;
  void onBack() override;
  void draw(eDrawContext& ctx, eFont* font, float t, float alpha) override;
  bool isAcceptPressed() override;
  bool isClosable() override { return !m_profileMode; }
  bool allowsNavigation() override;
  bool canLockNavigation() override { return false; }
  eMenuResult answer(uint32_t code) override;
  eMenuItemGroup* getQuestion() override;
  eWString getSecondText() override { return eWString(); }
  void buildQuestions(bool loading) override;
  eWString getNoRoomText() override { return eWString(); }
  void resetCheck() override;
  eWString validateNick(const eWString& nick) override;

  virtual void dumpSlots();
  virtual void refreshSlots();
  virtual void updateSlot(int slot, bool filled);

  void onQuestionCommand(int32_t code);
  void deleteSlotFile(int slot);
  bool saveToSlot(int slot);
  bool loadGame(int slot);
  void showMessage(const eWString& text, bool keep);
  void startCreatingProfile(int slot);
  void setListener(eMenuListener* listener) { m_listener = listener; }
  void setOverwriteTarget(eMenuItemGroup* target) { m_overwriteTarget = target; }

  int32_t panelState() const { return m_panelState; }
  int32_t mode() const { return m_mode; }
  int32_t chosenSlot() const { return m_chosen; }
  const eWString& messageText() const { return m_messageText; }
  float messageTimer() const { return m_messageTimer; }

  eMenuItemGroup overwriteQuestion, loadQuestion, loadFailedQuestion, savedQuestion, saveFailedQuestion;

 private:
  void restoreSettings();
  eMenuItem& slotRow(int slot) { return m_slotRows[slot]; }
  void selectChosenRow() { selectIndex(m_chosen + 1); }
  void printEndAskMode();

  int32_t m_panelState = IDLE;
  eMenuItem* m_slotRows;
  int32_t m_mode;
  int32_t m_chosen = 0;
  float m_messageTimer = -1;
  eWString m_messageText;
  uint8_t m_needsRefresh = 1;
  uint8_t m_overwriteAsked = 0;
  uint8_t m_savedOK = 0;
  uint8_t m_resetPending = 0;
  uint8_t m_profileMode = 0;
  eMenuItemGroup* m_overwriteTarget = nullptr;
  eMenuListener* m_listener = nullptr;
};

struct eSavePanelSet {
  eSavePanelSet();

  void setPanelListener(eMenuListener* listener);
  // A nick keyboard (eNickMenuGroup) given as the nick group is validated by the new-profile panel.
  void setupSavePanels(eMenuItemGroup* mainMenu, eMenuItemGroup* nickGroup);
  void setFrontEndRows(bool frontEnd) { loadEntryRow.visible = frontEnd; }
  void handleSavePanelCommand(int32_t command);
  void clearSlotTexts();
  void startCreatingProfile();

  eMenuItem saveRows[eSavePanel::SLOT_COUNT];
  eMenuItem loadRows[eSavePanel::SLOT_COUNT];
  eSavePanel loadPanel;
  eSavePanel newProfilePanel;
  eSavePanel profilePanel;
  eMenuItem loadEntryRow;
  eMenuItem titleRows[2];
  eMenuItem backRow;
};
