/*
 * Lets option rows be edited in place and carries the result into the settings they stand for. A
 * push of the left stick, found in updateAsItem(), becomes increase() or decrease(), which changes
 * the value held by the widget; the concrete rows then write it on through changed(), applyValue()
 * or a direct store. restoreValue() takes the same way back from the remembered copy. Bars and
 * arrows also take the cursor, and they do so while drawing, because their rectangles are computed
 * only there.
 */
#include "framework/menu/ValueItems.h"

#include <cmath>
#include <cstdio>

#include "core/platform/Log.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/input/ActionBinding.h"
#include "engine/input/Pad.h"
#include "engine/input/Vibrate.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/GLUtil.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SpatialEmiters.h"
#include "engine/sound/musicManager.h"
#include "framework/menu/CheatCode.h"
#include "framework/menu/Menu.h"
#include "framework/menu/MenuState.h"
#include "framework/menu/Question.h"
#include "port/gl/GL.h"


namespace {
constexpr eMenuColour SELECTED_LABEL = {1, 1, 0};
// Offsets from the value column, which starts 200 right of the row's x: the 100 units of the bar
// run from x + 168 to x + 268, inside a frame that runs from x + 160 to x + 274.
constexpr float BAR_LEFT = -32;
constexpr float BAR_TOP = 5;
constexpr float BAR_HEIGHT_LESS = 8;
constexpr float BAR_HIT_LEFT = -40;
constexpr float BAR_HIT_HEIGHT_LESS = 7;
constexpr float FRAME_LEFT = -40;
constexpr float GLASS_LEFT = -36;
constexpr float FRAME_LENGTH = 114;
constexpr float ZERO_FRACTION = 0.05f;
constexpr float INT_LABEL_SCALE = 1.1f;
constexpr float ARROW_GAP = 10;
constexpr float INFINITY_LIFT = 8;
constexpr int VIBRATION_PAD = 0;

// The full height of the texture is used, and only its horizontal span ua to ub varies, which lets
// two quads share one bar. Without a material or a current menu nothing is drawn, so a missing
// texture does not stop the rest of the row.
void quadOf(eMaterial* material, float x, float y, float w, float h, float ua, float ub, float alpha) {
  eMenu* menu = eMenu::current();
  if (!material || !menu) return;
  eDrawContext::global()->setMaterial(material, 0);
  glColor4f(1, 1, 1, alpha);
  drawQuad2DUV(x, y, w, h, ua, 0, ub, 1);
}
}  // namespace

// ---- eInteractiveMIG ----

eInteractiveMIG::eInteractiveMIG() { selected = -1; }

// Such a row is changed where it stands and opens no page, so activating it is a fatal error.
uint32_t eInteractiveMIG::activateItem(eMenuItemGroup*&, eMenuListener*) { eFatal("xx"); }

void eInteractiveMIG::drawAsItem(eDrawContext&, eFont* font, float x, float y, float scale, eMenuItem* row,
                                 eMenuColour colour, float alpha) {
  drawMenuText(font, label, x, y, scale, row->textFlags, m_rowSelected ? SELECTED_LABEL : colour, alpha);
}

// m_repeat remembers the direction already served, so 0.9 followed by 0.95 steps once, and a
// reading below 0.85 arms the next step. A swing straight from right to left steps without a stop
// in the middle, because 1 differs from -1.
void eInteractiveMIG::stickRepeat() {
  m_stick = getPadLeftX();
  if (std::fabs(m_stick) < STICK_PUSHED) {
    m_repeat = 0;
  } else if (m_stick > STICK_PUSHED && m_repeat != 1) {
    m_repeat = 1;
    increase();
  } else if (m_stick <= -STICK_PUSHED && m_repeat != -1) {
    decrease();
    m_repeat = -1;
  }
}

void eInteractiveMIG::updateAsItem(float) { stickRepeat(); }

// The base class holds no value; a step that reaches it shows up only as text on the console.
void eInteractiveMIG::increase() { printf(" inc \n"); }
void eInteractiveMIG::decrease() { printf(" dec \n"); }

void eInteractiveMIG::playSelectSound() {
  if (eMenu* menu = eMenu::current()) menu->playSound(eMenu::SND_SELECT);
}

// ---- on/off ----

void eMIGOnOff::updateAsItem(float) {
  // The latch keeps accept's state from the last update: holding the button flips the switch once,
  // on the update where it goes down.
  stickRepeat();
  const bool a = widgetAcceptHeld();
  if (a && !m_acceptLatch) increase();
  m_acceptLatch = a;
}

void eMIGOnOff::increase() {
  m_value = !m_value;
  playSelectSound();
  changed();
}

// With two states both directions are the same flip. The qualified call goes past overrides, so
// eVibrationOnOff::decrease() runs its own follow-up once, not twice.
void eMIGOnOff::decrease() { eMIGOnOff::increase(); }

void eMIGOnOff::restoreValue() {
  m_value = m_backup;
  changed();
}

void eMIGOnOff::setValue(bool on) {
  m_value = on;
  changed();
}

eWString eMIGOnOff::getValueText() { return theLang.convertText(m_value ? "vibrations_on" : "vibrations_off"); }

void eMIGOnOff::drawAsItem(eDrawContext& ctx, eFont* font, float x, float y, float scale, eMenuItem* row,
                           eMenuColour colour, float alpha) {
  eInteractiveMIG::drawAsItem(ctx, font, x, y, scale, row, colour, alpha);
  drawMenuText(font, getValueText(), x + VALUE_COLUMN, y, scale, 2, m_rowSelected ? MENU_WHITE : colour, alpha);
}

eWString eMIGYesNo::getValueText() { return theLang.convertText(m_value ? "menu_yes" : "menu_no"); }

// Creating the row resets the setting to off along with the value, since the base starts at on; a
// setting loaded earlier is overwritten here.
eAutoSwitchWeapon::eAutoSwitchWeapon() {
  m_value = m_backup = 0;
  theMenuState.autoSwitchWeapon = 0;
}
void eAutoSwitchWeapon::changed() { theMenuState.autoSwitchWeapon = m_value; }

eInvXAxis::eInvXAxis() {
  m_value = m_backup = 0;
  invertXAxis = 0;
}
void eInvXAxis::changed() { invertXAxis = m_value; }

eInvYAxis::eInvYAxis() {
  m_value = m_backup = 0;
  invertYAxis = 0;
}
void eInvYAxis::changed() { invertYAxis = m_value; }

// A null setting is allowed, and the row then toggles without writing anywhere. The pointed-to
// byte is not owned and must outlive the row.
eSubtitlesOnOff::eSubtitlesOnOff(uint8_t* setting) : m_setting(setting) {
  if (m_setting) *m_setting = 1;
}
void eSubtitlesOnOff::changed() {
  if (m_setting) *m_setting = m_value;
}

// Both texts are measured, so the row keeps its width when the value changes. At scale 1 with a
// wider text of 60 units the result is 200 + 60 + 20 = 280.
float eSoundModeMenuItem::getMinWidth() {
  eFont* font = builtInFont.get();
  const float s = scale;
  float widest = 0;
  if (font) {
    widest = std::fmax(font->getTextWidth(theLang.convertText("stereo").c_str(), s),
                       font->getTextWidth(theLang.convertText("mono").c_str(), s));
  }
  return VALUE_COLUMN * s + widest + 20 * s;
}

eWString eSoundModeMenuItem::getValueText() { return theLang.convertText(m_value ? "mono" : "stereo"); }

void eSoundModeMenuItem::changed() { monoOutput = m_value != 0; }

void eVibrationOnOff::syncVibration() {
  eVibrate::vibrationEnabled = m_value != 0;
  // Switching on starts the count of updateAsItem() again from zero.
  if (m_value) m_demoCounter = 0;
  setPadVibration(VIBRATION_PAD, 0, 0, 0);
}

void eVibrationOnOff::increase() {
  eMIGOnOff::increase();
  syncVibration();
}

void eVibrationOnOff::decrease() {
  eMIGOnOff::decrease();
  syncVibration();
}

void eVibrationOnOff::restoreValue() {
  eMIGOnOff::restoreValue();
  syncVibration();
}

void eVibrationOnOff::updateAsItem(float dt) {
  eMIGOnOff::updateAsItem(dt);
  if (!m_value) return;
  // The count stops at 40, so it cannot overflow on a row that stays selected; from then on every
  // update writes zero vibration to the pad.
  if (m_demoCounter < DEMO_FRAMES) ++m_demoCounter;
  if (m_demoCounter > DEMO_FRAMES - 1) setPadVibration(VIBRATION_PAD, 0, 0, 0);
}

// Replaces the base handler without calling it, so m_rowSelected has to be cleared here too.
void eVibrationOnOff::onItemDeselected() {
  m_rowSelected = 0;
  setPadVibration(VIBRATION_PAD, 0, 0, 0);
}

void eCheatCodeEnabled::applyFlag() {
  eCheatCode& cheats = currentCheatCode();
  if (!m_value)
    cheats.clearFlag(m_flag);
  else if (!cheats.isSet(m_flag))
    cheats.activateFlag(m_flag);
}

void eCheatCodeEnabled::increase() {
  eMIGOnOff::increase();
  applyFlag();
}

void eCheatCodeEnabled::decrease() {
  eMIGOnOff::decrease();
  applyFlag();
}

void eCheatCodeEnabled::restoreValue() {
  eMIGOnOff::restoreValue();
  applyFlag();
}

// ---- counters ----

void eMIGCounter::updateAsItem(float) {
  // Automatic repeat: forgetting the served direction makes stickRepeat() take the held stick for
  // a new push. The count must be above 120 and a multiple of 20, so the extra steps come at 140,
  // 160, 180 and so on.
  if (m_repeat != 0 && m_held > REPEAT_AFTER && m_held % REPEAT_EVERY == 0) m_repeat = 0;
  stickRepeat();
  // Any deflection counts, even one too small to step; while the row stays selected only a reading
  // of exactly 0 starts the delay again.
  if (getPadLeftX() != 0)
    ++m_held;
  else
    m_held = 0;
}

void eMIGCounter::onItemSelected() {
  m_rowSelected = 1;
  m_held = 0;
}

void eMIGCounter::increase() {
  if (m_value + 1 > m_maximum) {
    m_value = m_maximum;
    return;
  }
  ++m_value;
  playSelectSound();
}

void eMIGCounter::decrease() {
  if (m_value - 1 < 0) {
    m_value = 0;
    return;
  }
  --m_value;
  playSelectSound();
}

void eMIGCounter::restoreValue() { m_value = m_backup; }

// Stored as given, with neither clamping nor sound. With a maximum of 10, a value of 15 falls to
// 10 on the next increase(), but to 14 on the next decrease().
void eMIGCounter::setValue(int32_t v) { m_value = v; }

void eMIGCounter::drawAsItem(eDrawContext& ctx, eFont* font, float x, float y, float scale, eMenuItem* row,
                             eMenuColour colour, float alpha) {
  eInteractiveMIG::drawAsItem(ctx, font, x, y, scale, row, colour, alpha);
  eMenu* menu = eMenu::current();
  if (!menu) return;
  const float rowHeight = fontLineHeight(font) * scale;
  const float left = x + BAR_LEFT + VALUE_COLUMN;
  const float top = y + BAR_TOP;
  const float h = rowHeight - BAR_HEIGHT_LESS;
  // A value of 3 out of 10 fills 30 of the 100 units. The orange quad then shows the texture from
  // 0 to 0.3 and the black one from 0.3 to 1, so neither picture is squeezed. A maximum of 0 is
  // replaced by 1 to avoid the division.
  const float filled = float(m_value) * BAR_LENGTH / float(m_maximum > 0 ? m_maximum : 1);
  quadOf(menu->texture(eMenu::TEX_BAR_ORANGE), left, top, filled, h, 0, filled / BAR_LENGTH, alpha);
  quadOf(menu->texture(eMenu::TEX_BAR_BLACK), left + filled, top, BAR_LENGTH - filled, h, filled / BAR_LENGTH, 1,
         alpha);
  // Frame and glass come after the two bar quads so that they lie on top, 4 units higher and lower
  // than the bar.
  quadOf(menu->texture(eMenu::TEX_OPTIONS_FRAME), x + FRAME_LEFT + VALUE_COLUMN, top - 4, FRAME_LENGTH, h + 8, 0, 1,
         alpha);
  quadOf(menu->texture(eMenu::TEX_OPTIONS_GLASS), x + GLASS_LEFT + VALUE_COLUMN, top - 4, FRAME_LENGTH, h + 8, 0, 1,
         alpha);
  float fraction = 0;
  if (widgetAcceptHeld() && isCursorInRect(x + VALUE_COLUMN + BAR_HIT_LEFT, top, BAR_LENGTH,
                                           rowHeight - BAR_HIT_HEIGHT_LESS, &fraction, false)) {
    // Rounding up alone would turn any positive fraction into at least 1, so the first 5 percent
    // count as 0. With a maximum of 10, 0.03 gives 0 and 0.42 gives 5. Sound and applyValue()
    // follow only a real change, although this runs on every draw while accept is held.
    const int32_t v = fraction < ZERO_FRACTION ? 0 : int32_t(std::ceil(fraction * float(m_maximum)));
    if (v != m_value) {
      m_value = v;
      playSelectSound();
      applyValue();
    }
  }
}

void eSoundVolumeCounter::applyValue() {
  // Scales the steps to a fraction, 7 of 10 being 0.7; m_maximum has to be above 0 here.
  theMusicManager()->setEffectsVolume(float(m_value) / float(m_maximum));
}
void eSoundVolumeCounter::increase() {
  eMIGCounter::increase();
  applyValue();
}
void eSoundVolumeCounter::decrease() {
  eMIGCounter::decrease();
  applyValue();
}
void eSoundVolumeCounter::restoreValue() {
  eMIGCounter::restoreValue();
  applyValue();
}
void eSoundVolumeCounter::setValue(int32_t v) {
  eMIGCounter::setValue(v);
  applyValue();
}

void eMusicVolumeCounter::applyValue() { theMusicManager()->setMusicVolume(float(m_value) / float(m_maximum)); }
void eMusicVolumeCounter::increase() {
  eMIGCounter::increase();
  applyValue();
}
void eMusicVolumeCounter::decrease() {
  eMIGCounter::decrease();
  applyValue();
}
void eMusicVolumeCounter::restoreValue() {
  eMIGCounter::restoreValue();
  applyValue();
}
void eMusicVolumeCounter::setValue(int32_t v) {
  eMIGCounter::setValue(v);
  applyValue();
}

eIntCounter::eIntCounter() { text2 = eWString(u"L1-dec R1-inc &triangle-back"); }

void eIntCounter::increase() {
  // A step that would pass the end lands on it silently: with step 5 and maximum 100, 98 becomes
  // 100.
  if (m_value + step > m_maximum) {
    m_value = m_maximum;
    return;
  }
  m_value += step;
  playSelectSound();
}

void eIntCounter::decrease() {
  if (m_value - step < minimum) {
    m_value = minimum;
    return;
  }
  m_value -= step;
  playSelectSound();
}

eWString eIntCounter::valueText() const {
  if (m_value == 0 && infinity) return eWString(u"\u221E");
  return eWString::format("%i", m_value);
}

void eIntCounter::drawAsItem(eDrawContext&, eFont* font, float x, float y, float scale, eMenuItem* row,
                             eMenuColour colour, float alpha) {
  drawMenuText(font, label, x, y, scale * INT_LABEL_SCALE, row->textFlags, m_rowSelected ? SELECTED_LABEL : colour,
               alpha);
  const float valueX = x + eIntCounter::VALUE_COLUMN;
  if (m_value == 0 && infinity)
    drawMenuText(font, valueText(), valueX, y - INFINITY_LIFT, 2 * scale, 2, colour, alpha);
  else
    drawMenuText(font, valueText(), valueX, y, scale, 2, colour, alpha);
  const eWString left(u"#SIGNLEFT#"), right(u"#SIGNRIGHT#");
  // The width of the left sign serves for both arrows. With valueX 230 and a width of 20, the left
  // arrow covers 200 to 220 and the right one 250 to 270.
  const float arrow = font ? font->getTextWidth(left.c_str(), scale) : 0;
  const float h = fontLineHeight(font) * scale;
  const float leftX = valueX - arrow - ARROW_GAP, rightX = valueX + arrow;
  const bool overLeft = isCursorInRect(leftX, y, arrow, h, nullptr, false);
  const bool overRight = isCursorInRect(rightX, y, arrow, h, nullptr, false);
  drawMenuText(font, left, leftX, y, scale, 2, overLeft ? MENU_WHITE : colour, alpha);
  drawMenuText(font, right, rightX, y, scale, 2, overRight ? MENU_WHITE : colour, alpha);
  const bool a = widgetAcceptHeld();
  // This latch is separate from the stick handling: one press on an arrow gives one step, however
  // long it is held.
  if (a && !m_acceptLatch) {
    if (overRight) increase();
    if (overLeft) decrease();
  }
  m_acceptLatch = a;
}

// ---- camera control ----

void eCameraControlState::toggle() {
  m_value = !m_value;
  playSelectSound();
  theMenuState.cameraAnalog = m_value != 0;
}

void eCameraControlState::increase() { toggle(); }
void eCameraControlState::decrease() { toggle(); }

void eCameraControlState::restoreValue() {
  m_value = m_backup;
  theMenuState.cameraAnalog = m_value != 0;
}

void eCameraControlState::setValue(bool analog) {
  m_value = analog;
  theMenuState.cameraAnalog = m_value != 0;
}

void eCameraControlState::drawAsItem(eDrawContext& ctx, eFont* font, float x, float y, float scale, eMenuItem* row,
                                     eMenuColour colour, float alpha) {
  eInteractiveMIG::drawAsItem(ctx, font, x, y, scale, row, colour, alpha);
  drawMenuText(font, theLang.convertText(m_value ? "analog" : "digital"), x + VALUE_COLUMN, y, scale, 2,
               m_rowSelected ? MENU_WHITE : colour, alpha);
}
