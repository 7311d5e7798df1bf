#pragma once
// Special pages: eNickMenuGroup, the on-screen keyboard on which a profile name is typed with the pad's pointer;
// eMissionObjectives, the two sides' pictures and objectives of a multiplayer mission; eNoPadMenu, the root of the
// menu context that takes over while no pad is connected.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "framework/menu/BootMenu.h"
#include "ui/UIManager.h"

class eMaterial;
class eNickValidator;
class eSample;

class eNickMenuGroup : public eMenuItemGroup {
 public:
  static constexpr int MAX_NAME = 8;
  static constexpr char16_t DELETE_KEY = 0xFA00;
  static constexpr float CARET_BLINK = 20;
  static constexpr float KEY_SOUND_VOLUME = 0.5f;
  static constexpr float TITLE_MAX_WIDTH = 405;

  struct Key {
    float x, y, startX, startY, width, height;
    eWString label;
    uint8_t wide;
  };

  eNickMenuGroup();
  uint32_t activateItem(eMenuItemGroup*& panel, eMenuListener* listener) override;
  eMenuResult update(float dt) override;
  void onEnter() override;
  void onLeave() override { keys = eArray<Key>(); }
  void draw(eDrawContext& ctx, eFont* font, float t, float alpha) override;
  void drawSelectionBar(eDrawContext&, eMenuItem*, float, float) override {}

  // The selection picture and the two key sounds, loaded with the level: a menu plays no sound it would have to
  // load while the game runs.
  void loadResources();
  // The picture and the sounds alone.
  void loadFiles();
  void releaseResources();
  void setValidator(eNickValidator* validator) { m_validator = validator; }
  // The key the point (screen units) lies on, in key order; -1 for none.
  int keyAt(float x, float y) const;
  static bool isRussian();

  int32_t selectedKey = -1;
  int32_t lastKey = -1;
  int32_t acceptKey = -1, backKey = -1;
  eWString name;
  int32_t keyCountEven = 10, keyCountOdd = 10;
  float titleScale = 1.25f;
  float keyScale = 1;
  float oddRowShift = 0;
  float keyGap = 20;
  float rowGapLines = 5;
  uint8_t caretOn = 1;
  float caretTimer = 0;
  float originX = 125, originY = 165;
  float highlightX = -1, highlightY = -1, highlightW = -1, highlightH = -1;
  eMenuItemGroup messagePage;
  eMenuItem continueRow;
  eMenuItem ownRow;
  eArray<Key> keys;

 private:
  void playKeySound(eSample* sample);
  eRefPtr<eMaterial> m_selection;
  eSample* m_typeSound = nullptr;   // owned by the sample cache
  eSample* m_hoverSound = nullptr;  // owned by the sample cache
  eNickValidator* m_validator = nullptr;
};

class eMissionObjectives : public eMenuItemGroup {
 public:
  static constexpr int TEAMS = 3;
  static constexpr int MISSIONS = 10;
  static constexpr int LINES_PER_SIDE = 6;
  static const char* const FIRST_SIDE_TAGS[MISSIONS];
  static const char* const SECOND_SIDE_TAGS[MISSIONS];

  void onEnter() override;
  void onLeave() override {}
  void draw(eDrawContext& ctx, eFont* font, float t, float alpha) override;
  void loadResources();
  void releaseResources();

  int32_t mission = 0;
  eWString title;
  eWString lines[2 * LINES_PER_SIDE];

 private:
  eRefPtr<eMaterial> m_teams[TEAMS];
};

// What the screen on show needs of the pads: two remotes, a nunchuck, and whose pad each is.
class eWiiPadRequirements {
 public:
  virtual ~eWiiPadRequirements() = default;
  virtual bool twoRemotesRequired() = 0;
  virtual bool nunchuckRequired() = 0;
  virtual eWString getPadOwnerName(int pad) = 0;
};

// Also the UI manager's overlay panel of slot 0: the screen dims while no pad is connected.
class eNoPadMenu : public eTextMenu, public eOverlayPanel {
 public:
  // The provider the screen on show publishes, or null.
  static void setPadRequirements(eWiiPadRequirements* provider) { s_padRequirements = provider; }
  static eWiiPadRequirements* padRequirements() { return s_padRequirements; }

  bool isActive() override;
  bool wantsToBeShown() override { return isActive(); }
  void draw(eDrawContext&, float) override {}
  void draw(eDrawContext&, eFont*, float, float) override {}
  uint32_t activateItem(eMenuItemGroup*&, eMenuListener*) override { return MENU_IN_PROGRESS; }
  eMenuResult update(float dt) override;
  bool isClosable() override { return false; }
  void selectFirst() override {}
  void selectionChanged(int, int) override {}

  int32_t spare = 1;
  eBootMenu* bootPage = nullptr;

 private:
  static inline eWiiPadRequirements* s_padRequirements = nullptr;  // not owned
};
