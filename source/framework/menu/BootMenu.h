#pragma once
// eBootMenu: the text page shown at start-up and before saving or loading: it checks the save medium, shows the
// "card_checking" text while a check runs and asks what to do when the medium is missing, unformatted, full or
// holds no save. eMainMenu: the main menu page over the same mechanism.
#include <cstdint>

#include "framework/menu/MenuItem.h"

class eBootMenu : public eTextMenu {
 public:
  // Medium states.
  enum MediumState : int32_t {
    MEDIUM_READY = 0, MEDIUM_FULL = 1, MEDIUM_MISSING = 2, MEDIUM_NO_SAVE = 3, MEDIUM_UNFORMATTED = 4,
    MEDIUM_PASSED_5 = 5, MEDIUM_PASSED_6 = 6, MEDIUM_NOT_CHECKED = 7
  };
  static constexpr float BUSY_TIME = 90;
  static constexpr int32_t ROOM_NEEDED = 138240;
  static constexpr int32_t MIN_FREE = 4096;
  static constexpr int SAVE_SLOTS = 6;
  static constexpr uint32_t NO_ANSWER = 0xFFF00;

  eBootMenu();

  eMenuResult update(float dt) override;
  int handleInput(float dt) override;
  eMenuResult answer(uint32_t code) override;
  eMenuItemGroup* getQuestion() override;
  uint32_t activateItem(eMenuItemGroup*& panel, eMenuListener* listener) override;
  void draw(eDrawContext& ctx, eFont* font, float t, float alpha) override;
  bool isClosable() override { return false; }
  void selectFirst() override {}
  void selectionChanged(int, int) override {}

  virtual eWString getSecondText() { return eWString(); }
  virtual void buildQuestions(bool loading);
  virtual eWString getNoRoomText();
  virtual void resetCheck();
  virtual bool hidesRows() { return false; }
  virtual bool checkMedium(int slot);

  // Used by the level start driver: true when the check failed.
  bool startCheck();
  void leaveBusy();
  void disableCheck() { m_checkEnabled = 0; }
  static bool isUsable(int32_t state) { return state == MEDIUM_READY || state == MEDIUM_FULL || state == MEDIUM_NOT_CHECKED; }

  int32_t state() const { return m_state; }
  bool isBusy() const { return m_busy != 0; }
  uint32_t pendingAnswer() const { return m_answer; }
  void setCheckSaves(bool on) { m_checkSaves = on; }
  void setAlternate(bool on) { m_alternate = on; }
  // Scans the card for the save files and counts those named like the slots.
  int countSaves();

  eMenuItemGroup questionMissing, questionNoSave, questionFormat, questionMissing2, questionNoSave2;

 protected:
  int32_t m_state = MEDIUM_NOT_CHECKED;
  uint8_t m_checkSaves = 1;
  float m_waitTimer = 0;
  uint8_t m_busy = 0;
  uint32_t m_answer = NO_ANSWER;
  uint8_t m_alternate = 0;
  uint8_t m_checkEnabled = 1;
};

class eMainMenu : public eBootMenu {
 public:
  void selectFirst() override;
  eMenuResult update(float dt) override;
  void onEnter() override;
  void draw(eDrawContext& ctx, eFont* font, float t, float alpha) override;
  bool isAcceptPressed() override;
  bool allowsNavigation() override { return true; }
  eMenuItemGroup* getQuestion() override { return nullptr; }
  bool hidesRows() override { return false; }
  eMenuResult answer(uint32_t code) override;
  void buildQuestions(bool loading) override;
  void setClosable(bool on) override { m_closable = on; }
  bool isClosable() override { return m_closable != 0; }

  void setAcceptLatch(bool on) { m_acceptLatch = on; }
  void setRecheck(bool on) { m_recheck = on; }
  bool skipSaving() const { return m_skip != 0; }
  int32_t saveQuestionState() const { return m_saveQuestion; }

  eMenuItemGroup questionNoRoom;

 private:
  uint8_t m_recheck = 0;
  uint8_t m_acceptLatch = 0;
  float m_timer = 0;
  uint8_t m_skip = 0;
  int32_t m_saveQuestion = 0;
  uint8_t m_closable = 1;
};
