#pragma once
// The controls page: eConfigMenuGroup, whose binding rows (eKeyConfigMenuGroup widgets) capture a new key, pad
// button or axis direction and mouse button for one action; eConfigMenu, a plain options page; eSCMenu, the
// screen-position page.
#include <cstdint>

#include "framework/menu/MenuItem.h"

class eConfigMenuGroup;

class eKeyConfigMenuGroup : public eMenuItemGroup {
 public:
  // Pad binding codes of the bound axes: positive direction, then negative, in the order Z, RX, RY, RZ, slider 1,
  // slider 2.
  static constexpr int32_t AXIS_POSITIVE = 20608;
  static constexpr int32_t AXIS_NEGATIVE = 20614;
  static constexpr int AXES = 6;
  static constexpr int32_t LAST_AXIS_CODE = AXIS_NEGATIVE + AXES - 1;
  static constexpr int32_t RAW_PUSHED = 800;
  static constexpr int KEY_ESCAPE = 1;
  static constexpr int KEY_CODES = 256;
  static constexpr int PAD_BUTTONS = 16;
  static constexpr int MOUSE_BUTTONS = 8;
  // Actions below this take a pad button; the right-stick actions also take axes; the movement actions show no pad.
  static constexpr int PAD_BUTTON_ACTIONS = 30;

  eKeyConfigMenuGroup();
  float getMinWidth() override { return 520; }
  uint32_t activateItem(eMenuItemGroup*&, eMenuListener*) override { return MENU_NO_CODE; }
  void selectFirst() override {}
  eMenuResult update(float dt) override;
  void onEnter() override;
  void onLeave() override { m_capturing = 0; }
  void drawAsItem(eDrawContext& ctx, eFont* font, float x, float y, float scale, eMenuItem* row, eMenuColour colour,
                  float alpha) override;
  bool isAcceptPressed() override { return m_gotInput && !m_waitRelease; }
  bool allowsNavigation() override { return !m_capturing; }

  // The text of a pad binding: "pad%i", an axis name, or "???".
  static eWString padText(int32_t pad);

  int32_t mouse = -1;
  int32_t key = -1;
  int32_t pad = -1;
  eWString label;
  int32_t action = 0;
  eConfigMenuGroup* page = nullptr;
  bool isCapturing() const { return m_capturing != 0; }
  // The bindings the last capture changed, -1 for each it left as it was: only these leave the other rows.
  int32_t newKey() const { return key != m_before[0] ? key : -1; }
  int32_t newPad() const { return pad != m_before[1] ? pad : -1; }
  int32_t newMouse() const { return mouse != m_before[2] ? mouse : -1; }

 private:
  int32_t capturePad();

  uint8_t m_waitRelease = 0;
  uint8_t m_gotInput = 0;
  uint8_t m_capturing = 0;
  int32_t m_before[3] = {-1, -1, -1};  // key, pad and mouse when the capture began
};

class eConfigMenuGroup : public eMenuItemGroup {
 public:
  static constexpr int ACTION_ROWS = 34;
  static constexpr float CAPTURE_ROW_SCALE = 0.4f;
  static constexpr float BINDING_ROW_SCALE = 0.35f;

  uint32_t activateItem(eMenuItemGroup*& panel, eMenuListener* listener) override;
  void selectFirst() override {}
  eMenuResult update(float dt) override;
  void onEnter() override;
  void selectionChanged(int, int) override {}
  bool isAcceptPressed() override;
  bool isClosable() override { return false; }
  // No navigation while a row captures: the keys and buttons pressed are the new binding.
  bool allowsNavigation() override { return !m_editing; }
  bool spareFlagB() override { return false; }

  // Removes the code from every binding row but the given one.
  void dropBinding(eKeyConfigMenuGroup* keep, int32_t key, int32_t pad, int32_t mouse);
  eKeyConfigMenuGroup* bindingRow(int i);

  int32_t bindingRows = 0;
  eKeyConfigMenuGroup* editing() const { return m_editing; }

 private:
  void finishCapture();
  eKeyConfigMenuGroup* m_editing = nullptr;
};

class eConfigMenu : public eMenuItemGroup {};

class eSCMenu : public eBaseTextMenu {
 public:
  static constexpr float PUSHED = 0.85f;

  eSCMenu();
  eMenuResult update(float dt) override;
  void draw(eDrawContext& ctx, eFont* font, float t, float alpha) override;
  void backupValue();
  void restoreBackupValue();
  // Entering the page: the offsets the game has now (a loaded profile's among them), backed up.
  void enter();

  float maxX = 25, maxY = 20;
  float offsetX = 0, offsetY = 0;
  float step = 1;

 private:
  void apply();
  float m_backupX = 0, m_backupY = 0;
  float m_repeatX = 0, m_repeatY = 0;
};
