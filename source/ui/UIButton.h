#pragma once
// eUIButton: a clickable picture with hovered and pressed variants for pointer-driven screens: an optional
// caption with a shadow that grows when hovered and shrinks when pressed, a hover sound panned to the
// pointer's side, a tooltip panel at the bottom of the screen, and clicks that repeat at a rate or come on
// release. Drawn through a draw proxy; every live button is in one list.
#include <cstdint>
#include <functional>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"
#include "ui/UIItemBase.h"

class eFont;
class eMaterial;
class eSample;
class eSndEmiter;

class eUIButton : public eDrawProxyTarget, public eRefCounter {
 public:
  static constexpr const char* DEFAULT_HOVER_SOUND = "menu\\buttons\\buttonSelect.wav";
  static constexpr float DEFAULT_TEXT_SCALE = 0.4f;
  static constexpr float MIN_ALPHA = 0.01f;
  static constexpr float TICKS_PER_SECOND = 30;
  static constexpr int ACTION_BUTTON = 28;
  static constexpr float HOVER_FACTOR = 1.15f;
  static constexpr float PRESS_FACTOR = 0.75f;

  // The ambient emitter of the menu that is current now; the menu layer installs it.
  static inline eSndEmiter* (*currentMenuEmitter)() = nullptr;

  // A square button of the size; a null sound file plays the default hover sound.
  eUIButton(eUIItemBase* parent, float x, float y, float size, const eString& folder, const eString& name,
            float clickRate, float alpha, bool clickOnRelease, const char* soundFile);
  static eRefPtr<eUIButton> eUIButtonScaled(eUIItemBase* parent, float x, float y, float w, float h,
                                            const eString& folder, const eString& name, float clickRate,
                                            float alpha, bool clickOnRelease, const char* soundFile);
  ~eUIButton() override;

  void show();
  void hide();
  void enableInput();
  void disableInput();
  void lock() { m_locked = true; }
  bool isActive() const { return m_active && m_alpha > 0; }
  bool isVisible() const;
  bool isEnabled() const { return !m_locked; }
  void setAlpha(float a) { m_alpha = a; }
  void setOffset(float x, float y) { m_offset = {x, y}; }
  void setPosition(float x, float y);
  ePoint2 getPosition() const { return m_position; }
  void setTextScale(float s);
  void setTextPos(float x, float y);
  void setFont(eFont* font);
  void setCenteredCaption(bool on);
  eFont* getFont() const { return m_font; }
  float getTextScale() const { return m_textScale; }
  void setCaptionColor(float r, float g, float b, float a) { m_captionColor = {r, g, b, a}; }
  void setShadowColor(float r, float g, float b, float a) { m_shadowColor = {r, g, b, a}; }
  // Upper-cased when the font is the extra font.
  void setCaption(const eWString& text);
  const eWString& getCaption() const { return m_caption; }
  // Case-insensitive for the letters toUpperWide knows, exact for every other character.
  bool captionEquals(const eWString& other) const;
  // Appends the key's text as tooltip lines, cut to the screen's width.
  void setTooltip(const char* key, float scale, float delay);
  void appendTooltipText(const eWString& text, float scale, float delay);
  bool wasClicked();
  void resetState();
  // One frame's input: the pointer as fractions of the overlay, whether the action is held, seconds passed.
  void update(float x, float y, bool held, float seconds);
  bool isCursorInside() const;
  void layoutCaption();
  void draw(eDrawContext& ctx) override;

  const float* hitRect() const { return m_hitRect; }
  bool isPressed() const { return m_pressed; }
  bool isTooltipShown() const { return m_tooltipShown; }
  const eArray<eWString>& tooltipLines() const { return m_tooltipLines; }
  eDrawProxy* drawProxy() const { return m_proxy.get(); }
  float clock() const { return m_clock; }

  static void resetAllUIButtons();
  static void forEachLiveButton(const std::function<void(eUIButton&)>& action);
  static eUIButton* getFirstUIButton();
  static eUIButton* getLastUIButton();
  static int liveButtonCount();

 private:
  eUIButton(eUIItemBase* parent, float x, float y, float w, float h, const eString& folder, const eString& name,
            float clickRate, float alpha, bool clickOnRelease, const char* soundFile);
  void drawCaption(bool hovered);
  void drawTooltip(eDrawContext& ctx);

  eRefPtr<eMaterial> m_normalTexture, m_hoveredTexture, m_pressedTexture;
  eRefPtr<eMaterial> m_tooltipMaterial;
  eRefPtr<eDrawProxy> m_proxy;
  eSndEmiter* m_soundEmitter = nullptr;  // not counted: the menu's
  eSample* m_hoverSound = nullptr;       // the sample cache's
  eWString m_caption;
  eFont* m_font = nullptr;
  float m_textScale = DEFAULT_TEXT_SCALE;
  ePoint2 m_textPos{0, 0};
  ePoint4 m_captionColor{1, 1, 1, 1};
  ePoint4 m_shadowColor{0.5f, 0.5f, 0.5f, 1};
  eArray<eWString> m_tooltipLines;
  float m_tooltipDelay = 0, m_tooltipScale = 1, m_tooltipTimer = 0;
  bool m_tooltipShown = false;
  float m_alpha = 1;
  ePoint2 m_position{0, 0};
  ePoint2 m_size{0, 0};
  float m_hitRect[4] = {};
  float m_lastClickTime = 0, m_clickInterval = 0;
  ePoint2 m_offset{0, 0};
  bool m_visible = true, m_locked = false, m_active = true, m_clickOnRelease = false, m_centeredCaption = false;
  ePoint2 m_pointer{0, 0};
  float m_clock = 0;
  bool m_pressed = false, m_clicked = false;
  float m_captionWidth = 0, m_captionHeight = 0;
  double m_lastDrawSeconds = -1;
};
