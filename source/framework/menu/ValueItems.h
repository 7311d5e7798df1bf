#pragma once
// The widgets of option rows: a row shows its caption on the left and its value 200 units to the right; left and
// right (and accept for switches) change the value in place and write it straight into the setting it edits.
#include <cstdint>

#include "framework/menu/MenuItem.h"

class eInteractiveMIG : public eMenuItemGroup {
 public:
  static constexpr float VALUE_COLUMN = 200;
  static constexpr float STICK_PUSHED = 0.85f;

  eInteractiveMIG();
  float getMinWidth() override { return VALUE_COLUMN + 50; }
  uint32_t activateItem(eMenuItemGroup*& panel, eMenuListener* listener) override;
  void selectFirst() override {}
  eMenuResult update(float) override { return {}; }
  void drawAsItem(eDrawContext& ctx, eFont* font, float x, float y, float scale, eMenuItem* row, eMenuColour colour,
                  float alpha) override;
  bool isAcceptPressed() override { return false; }
  bool isEditing() override { return true; }
  void updateAsItem(float dt) override;
  void onItemSelected() override { m_rowSelected = 1; }
  void onItemDeselected() override { m_rowSelected = 0; }

  virtual void increase();
  virtual void decrease();
  virtual void rememberValue() {}
  virtual void restoreValue() {}

  eWString label;
  bool isRowSelected() const { return m_rowSelected != 0; }

 protected:
  // One step per push of the left stick.
  void stickRepeat();
  // ACCEPT held, as the group-level accept test of a widget without rows.
  bool widgetAcceptHeld() { return eMenuItemGroup::isAcceptPressed(); }
  void playSelectSound();

  uint8_t m_rowSelected = 0;
  float m_repeat = 0;
  float m_stick = 0;
};

class eMIGOnOff : public eInteractiveMIG {
 public:
  void updateAsItem(float dt) override;
  void increase() override;
  void decrease() override;
  void rememberValue() override { m_backup = m_value; }
  void restoreValue() override;
  void drawAsItem(eDrawContext& ctx, eFont* font, float x, float y, float scale, eMenuItem* row, eMenuColour colour,
                  float alpha) override;
  virtual void setValue(bool on);
  virtual eWString getValueText();

  bool value() const { return m_value != 0; }

 protected:
  // Runs after every change: increase, decrease, restoreValue, setValue.
  virtual void changed() {}

  uint8_t m_acceptLatch = 0;
  uint8_t m_value = 1;
  uint8_t m_backup = 1;
};

class eMIGYesNo : public eMIGOnOff {
 public:
  eWString getValueText() override;
};

class eAutoSwitchWeapon : public eMIGYesNo {
 public:
  eAutoSwitchWeapon();

 protected:
  void changed() override;
};

class eInvXAxis : public eMIGYesNo {
 public:
  eInvXAxis();

 protected:
  void changed() override;
};

class eInvYAxis : public eMIGYesNo {
 public:
  eInvYAxis();

 protected:
  void changed() override;
};

class eSubtitlesOnOff : public eMIGOnOff {
 public:
  explicit eSubtitlesOnOff(uint8_t* setting);

 protected:
  void changed() override;

 private:
  uint8_t* m_setting;
};

// On is mono.
class eSoundModeMenuItem : public eMIGOnOff {
 public:
  float getMinWidth() override;
  eWString getValueText() override;

 protected:
  void changed() override;
};

class eVibrationOnOff : public eMIGOnOff {
 public:
  static constexpr int DEMO_FRAMES = 40;
  void updateAsItem(float dt) override;
  void increase() override;
  void decrease() override;
  void restoreValue() override;
  void onItemDeselected() override;

 private:
  void syncVibration();
  int32_t m_demoCounter = 0;
};

// Switches one cheat flag of eCheatCode.
class eCheatCodeEnabled : public eMIGOnOff {
 public:
  explicit eCheatCodeEnabled(int flag) : m_flag(flag) {}
  void increase() override;
  void decrease() override;
  void restoreValue() override;
  int flag() const { return m_flag; }
  // On: the cheat flag is switched on unless it already is; off: it is cleared.
  void applyFlag();

 private:
  int32_t m_flag;
};

class eMIGCounter : public eInteractiveMIG {
 public:
  static constexpr int DEFAULT_MAXIMUM = 10;
  // The held stick steps again once the held count passes this, every REPEAT_EVERY updates.
  static constexpr int REPEAT_AFTER = 120;
  static constexpr int REPEAT_EVERY = 20;
  static constexpr float BAR_LENGTH = 100;

  void updateAsItem(float dt) override;
  void onItemSelected() override;
  void increase() override;
  void decrease() override;
  void rememberValue() override { m_backup = m_value; }
  void restoreValue() override;
  void drawAsItem(eDrawContext& ctx, eFont* font, float x, float y, float scale, eMenuItem* row, eMenuColour colour,
                  float alpha) override;
  virtual void setValue(int32_t v);
  virtual void applyValue() {}

  int32_t value() const { return m_value; }
  int32_t maximum() const { return m_maximum; }
  void setMaximum(int32_t m) { m_maximum = m; }

 protected:
  int32_t m_value = DEFAULT_MAXIMUM;
  int32_t m_maximum = DEFAULT_MAXIMUM;
  int32_t m_held = 0;
  int32_t m_backup = DEFAULT_MAXIMUM;
};

class eSoundVolumeCounter : public eMIGCounter {
 public:
  void increase() override;
  void decrease() override;
  void restoreValue() override;
  void setValue(int32_t v) override;
  void applyValue() override;
};

class eMusicVolumeCounter : public eMIGCounter {
 public:
  void increase() override;
  void decrease() override;
  void restoreValue() override;
  void setValue(int32_t v) override;
  void applyValue() override;
};

// A numeric field with arrows; with the infinity flag 0 shows as "∞".
class eIntCounter : public eMIGCounter {
 public:
  // The value's column, right of the row's x where the label starts.
  static constexpr float VALUE_COLUMN = 230;

  eIntCounter();
  void increase() override;
  void decrease() override;
  void drawAsItem(eDrawContext& ctx, eFont* font, float x, float y, float scale, eMenuItem* row, eMenuColour colour,
                  float alpha) override;

  int32_t minimum = 0;
  int32_t step = 1;
  uint8_t infinity = 0;
  // The text shown for the value.
  eWString valueText() const;

 private:
  uint8_t m_acceptLatch = 0;
};

class eCameraControlState : public eInteractiveMIG {
 public:
  void increase() override;
  void decrease() override;
  void rememberValue() override { m_backup = m_value; }
  void restoreValue() override;
  void drawAsItem(eDrawContext& ctx, eFont* font, float x, float y, float scale, eMenuItem* row, eMenuColour colour,
                  float alpha) override;
  virtual void setValue(bool analog);
  bool value() const { return m_value != 0; }

 private:
  void toggle();
  uint8_t m_value = 0;
  uint8_t m_backup = 0;
};
