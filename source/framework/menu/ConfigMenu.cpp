/*
 * Lets the player rebind actions and shift the screen picture. Activating a binding row starts a
 * capture; the page then updates that row until input has arrived and been let go, and finally
 * takes the newly bound codes away from the other rows. What counts as new is judged against a
 * snapshot made when the capture began. The screen page writes each step straight to theMenuState
 * and can go back to the offsets it backed up.
 */
#include "framework/menu/ConfigMenu.h"

#include <cmath>
#include <cstdio>

#include "engine/app/theLang.h"
#include "engine/input/ActionBinding.h"
#include "engine/input/FrameState.h"
#include "engine/input/Pad.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "framework/menu/Menu.h"
#include "framework/menu/MenuState.h"
#include "port/gl/GL.h"

namespace {
constexpr int FIRST_BOUND_RAW_AXIS = 2;  // raw axes 0 and 1 are the left stick
constexpr eMenuColour CAPTURE_COLOUR = {1, 1, 0};
constexpr float CAPTURE_X = -20;
constexpr float LABEL_X = 10;
constexpr float KEY_X = 230;
constexpr float PAD_X = 340;

// The range test counts on the four right-stick actions having adjacent values, with KF_RFORWARD
// first and KF_RRIGHT last.
bool isRightStickAction(int a) { return a >= KF_RFORWARD && a <= KF_RRIGHT; }
int oppositeAction(int a) { return a == KF_RFORWARD ? KF_RBACKWARD : a == KF_RBACKWARD ? KF_RFORWARD : a == KF_RLEFT ? KF_RRIGHT : KF_RLEFT; }
// Expects an axis code: 20609 (axis 1, positive) gives 20615, and 20615 gives 20609 again.
int32_t oppositeCode(int32_t code) {
  return code < eKeyConfigMenuGroup::AXIS_NEGATIVE ? code + eKeyConfigMenuGroup::AXES : code - eKeyConfigMenuGroup::AXES;
}
bool isAxisCode(int32_t code) {
  return code >= eKeyConfigMenuGroup::AXIS_POSITIVE && code <= eKeyConfigMenuGroup::LAST_AXIS_CODE;
}
}  // namespace

// ---- eKeyConfigMenuGroup ----

eKeyConfigMenuGroup::eKeyConfigMenuGroup() { selected = -1; }

// The wait for release starts set because the press that activated the row may still be down;
// without it that press would become the binding.
void eKeyConfigMenuGroup::onEnter() {
  m_before[0] = key;
  m_before[1] = pad;
  m_before[2] = mouse;
  m_capturing = 1;
  m_gotInput = 0;
  m_waitRelease = 1;
}

// Buttons are shown counting from one, so code 0 reads "pad1". Axis names are indexed from
// AXIS_POSITIVE: 20614 picks entry 6, the first negative direction.
eWString eKeyConfigMenuGroup::padText(int32_t code) {
  if (code >= 0 && code < AXIS_POSITIVE) return eWString::format("pad%i", code + 1);
  if (isAxisCode(code)) return eWString(padAxisNames[code - AXIS_POSITIVE]);
  return eWString(u"???");
}

// Returns the highest pressed button, or -1. For a right-stick action a pushed axis replaces the
// button, and the last one pushed wins. It also edits other rows: if KF_RLEFT captures 20609, the
// KF_RRIGHT row gets 20615, and other rows holding either code are cleared, so one axis serves
// both directions of a pair.
int32_t eKeyConfigMenuGroup::capturePad() {
  int32_t found = -1;
  if (action >= PAD_BUTTON_ACTIONS || getJoystickCount() <= 0) return found;
  for (int b = 0; b < PAD_BUTTONS; ++b)
    if (joystickButtonStates[rawJoystickIndex][b]) found = b;
  if (!isRightStickAction(action)) return found;
  for (int i = 0; i < AXES; ++i) {
    if (rawJoystickAxisIgnored[FIRST_BOUND_RAW_AXIS + i]) continue;
    const int32_t v = rawJoystickAxes[FIRST_BOUND_RAW_AXIS + i];
    int32_t code = -1;
    if (v > RAW_PUSHED) code = AXIS_POSITIVE + i;
    if (v < -RAW_PUSHED) code = AXIS_NEGATIVE + i;
    if (code < 0) continue;
    found = code;
    const int32_t opposite = oppositeCode(code);
    if (page) {
      for (int r = 0; r < page->itemCount(); ++r) {
        eKeyConfigMenuGroup* row = page->bindingRow(r);
        if (!row || row == this) continue;
        if (row->action == oppositeAction(action))
          row->pad = opposite;
        else if (row->pad == code || row->pad == opposite)
          row->pad = -1;
      }
    }
  }
  printf("Pad = %i\n", found);
  printf("eim::getDIlZ() = %i\n",
         rawJoystickAxisIgnored[FIRST_BOUND_RAW_AXIS] ? 0 : rawJoystickAxes[FIRST_BOUND_RAW_AXIS]);
  return found;
}

eMenuResult eKeyConfigMenuGroup::update(float) {
  int32_t newKey = -1;
  for (int k = 0; k < KEY_CODES; ++k)
    if (k != KEY_ESCAPE && keyDownTable[k]) newKey = k;
  const int32_t newPad = capturePad();
  int32_t newMouse = -1;
  for (int b = 0; b < MOUSE_BUTTONS; ++b)
    if (mouseButtonStates[b]) newMouse = b;
  // Axis codes are left out so that a stick resting off centre cannot hold up the wait for
  // release.
  bool anyButton = newKey >= 0 || newMouse >= 0 || (newPad >= 0 && !isAxisCode(newPad));
  if (!m_waitRelease) {
    // Escape ends the capture at once with the bindings as they were; the key scan above skips it,
    // so it can never be bound.
    if (keyDownTable[KEY_ESCAPE]) m_gotInput = 1;
    if (newKey >= 0 || newPad >= 0 || newMouse >= 0) {
      m_gotInput = 1;
      // A key, button or mouse press must be let go before the capture counts as finished, or the
      // menu could react to the same press. An axis push alone finishes it immediately. Input
      // arriving during the wait is not stored.
      m_waitRelease = !isAxisCode(newPad) || newKey >= 0 || newMouse >= 0;
      if (newKey >= 0) key = newKey;
      if (newPad >= 0) pad = newPad;
      if (newMouse >= 0) mouse = newMouse;
    }
  } else if (!anyButton && !keyDownTable[KEY_ESCAPE]) {
    m_waitRelease = 0;
  }
  return {};
}

void eKeyConfigMenuGroup::drawAsItem(eDrawContext&, eFont* font, float x, float y, float scale, eMenuItem* row,
                                     eMenuColour colour, float alpha) {
  if (!row->visible) return;
  if (m_capturing) {
    drawMenuText(font, theLang.convertText("press_new_key") + u"    " + label, x + CAPTURE_X, y, scale, row->textFlags,
                 CAPTURE_COLOUR, alpha);
    return;
  }
  drawMenuText(font, label, x + LABEL_X, y, scale, row->textFlags, colour, alpha);
  drawMenuText(font, eWString::eWStringFromChars(key >= 0 ? getKeyName(key) : "???"), x + KEY_X, y, scale,
               row->textFlags, colour, alpha);
  if (action < KF_FORWARD) drawMenuText(font, padText(pad), x + PAD_X, y, scale, row->textFlags, colour, alpha);
}

// ---- eConfigMenuGroup ----

eKeyConfigMenuGroup* eConfigMenuGroup::bindingRow(int i) {
  // A bindingRows of 0 sets no limit. Rows whose widget is missing or of another type also give
  // null, so callers have to test the result.
  if (i < 0 || i >= itemCount() || (bindingRows > 0 && i >= bindingRows)) return nullptr;
  return dynamic_cast<eKeyConfigMenuGroup*>(item(i)->widget);
}

void eConfigMenuGroup::onEnter() { printf("eConfigMenuGroup::enter\n"); }

void eConfigMenuGroup::dropBinding(eKeyConfigMenuGroup* keep, int32_t key, int32_t pad, int32_t mouse) {
  for (int i = 0; i < itemCount(); ++i) {
    eKeyConfigMenuGroup* row = bindingRow(i);
    if (!row || row == keep) continue;
    // A code of -1 stands for "none" and matches nothing here; otherwise a capture that changed
    // just the key would also reset pad and mouse bindings.
    if (key >= 0 && row->key == key) row->key = -1;
    if (pad >= 0 && row->pad == pad) row->pad = -1;
    if (mouse >= 0 && row->mouse == mouse) row->mouse = -1;
  }
}

// Runs when a capture completes and also before another row is activated. Duplicates are dropped
// only after a completed capture, and this has to happen before the row's next onEnter, which
// overwrites the snapshot that newKey, newPad and newMouse compare with.
void eConfigMenuGroup::finishCapture() {
  if (!m_editing) return;
  printf("selectionChanged00()\n");
  if (m_editing->isAcceptPressed())
    dropBinding(m_editing, m_editing->newKey(), m_editing->newPad(), m_editing->newMouse());
  m_editing->onLeave();
  if (bindingRow(selected)) item(selected)->scale = BINDING_ROW_SCALE;
  m_editing = nullptr;
}

uint32_t eConfigMenuGroup::activateItem(eMenuItemGroup*& panel, eMenuListener* listener) {
  finishCapture();
  eMenuItem* row = getSelectedItem();
  if (!row || !row->widget) return eMenuItemGroup::activateItem(panel, listener);
  // Only a binding row among the first ACTION_ROWS starts a capture; other rows with a widget do
  // nothing here. Rows without a widget have already gone to the base class.
  if (selected < ACTION_ROWS) {
    if (auto* binding = dynamic_cast<eKeyConfigMenuGroup*>(row->widget)) {
      row->scale = CAPTURE_ROW_SCALE;
      binding->page = this;
      m_editing = binding;
      binding->onEnter();
    }
  }
  return MENU_IN_PROGRESS;
}

eMenuResult eConfigMenuGroup::update(float dt) {
  if (m_editing) {
    m_editing->update(dt);
    if (m_editing->isAcceptPressed()) finishCapture();
  }
  return {};
}

bool eConfigMenuGroup::isAcceptPressed() {
  if (m_editing) return m_editing->isAcceptPressed();
  return eMenuItemGroup::isAcceptPressed();
}

// ---- eSCMenu ----

eSCMenu::eSCMenu() { requestedX = requestedY = 0; }

// The stored offsets are twice the page's, with y negated: 3 and 5 are stored as 6 and -10.
// enter() reverses this, so the two must change together.
void eSCMenu::apply() {
  printf(" eSCMenu::setScreenPos() %g %g\n", offsetX, offsetY);
  theMenuState.screenOffsetX = int32_t(2 * offsetX);
  theMenuState.screenOffsetY = int32_t(-2 * offsetY);
}

void eSCMenu::enter() {
  offsetX = float(theMenuState.screenOffsetX) / 2;
  offsetY = float(-theMenuState.screenOffsetY) / 2;
  backupValue();
}

void eSCMenu::backupValue() {
  m_backupX = offsetX;
  m_backupY = offsetY;
  printf("backupValue: %g %g\n", offsetX, offsetY);
}

void eSCMenu::restoreBackupValue() {
  offsetX = m_backupX;
  offsetY = m_backupY;
  apply();
  printf("restoreBackupValue %g %g\n", offsetX, offsetY);
}

// One push moves the picture by one step. m_repeatX and m_repeatY remember the direction already
// served and return to 0 once the input drops below PUSHED, so holding the stick does not repeat.
// A digital press counts as full deflection, and opposite presses cancel out. Offsets are clamped:
// with the defaults, a step right from 24.5 stops at 25.
eMenuResult eSCMenu::update(float) {
  const float h = getPadLeftX() + (isPadButtonDown(KF_DIG_RIGHT) ? 1.f : 0.f) - (isPadButtonDown(KF_DIG_LEFT) ? 1.f : 0.f);
  if (std::fabs(h) < PUSHED) {
    m_repeatX = 0;
  } else if (h > PUSHED && m_repeatX != 1) {
    m_repeatX = 1;
    offsetX = std::fmin(offsetX + step, maxX);
    apply();
  } else if (h <= -PUSHED && m_repeatX != -1) {
    offsetX = std::fmax(offsetX - step, -maxX);
    apply();
    m_repeatX = -1;
  }
  const float v = getPadLeftY() + (isPadButtonDown(KF_DIG_UP) ? 1.f : 0.f) - (isPadButtonDown(KF_DIG_DOWN) ? 1.f : 0.f);
  if (std::fabs(v) < PUSHED) {
    m_repeatY = 0;
  } else if (v > PUSHED && m_repeatY != 1) {
    m_repeatY = 1;
    offsetY = std::fmin(offsetY + step, maxY);
    apply();
  } else if (v <= -PUSHED && m_repeatY != -1) {
    offsetY = std::fmax(offsetY - step, -maxY);
    apply();
    m_repeatY = -1;
  }
  return {};
}

void eSCMenu::draw(eDrawContext& ctx, eFont* font, float, float) {
  drawCentredText(ctx, font, theLang.convertText("ps2_calibrate_screen"), 1);
  eMenu* menu = eMenu::current();
  if (!menu) return;
  const auto line = [&](int texture, float x, float y, float w, float h) {
    if (eMaterial* m = menu->texture(texture)) ctx.setMaterial(m, 0);
    glColor4f(1, 1, 1, 1);
    drawQuad2D(x, y, w, h);
  };
  // The four bars meet at the corners: the right one covers x 610 to 614 and runs from y 22 to
  // 424, the lower edge of the bottom bar, closing the corner where that bar ends at x 610.
  line(eMenu::TEX_SEPARATION_BAR_V, 30, 22, 580, 4);
  line(eMenu::TEX_SEPARATION_BAR_V, 30, 420, 580, 4);
  line(eMenu::TEX_SEPARATION_BAR, 30, 22, 4, 398);
  line(eMenu::TEX_SEPARATION_BAR, 610, 22, 4, 402);
}
