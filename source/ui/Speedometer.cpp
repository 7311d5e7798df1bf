/*
 * Turns a counted value into a dial angle and prints a separate four-digit number over the dial.
 * begin builds the node tree, onCountChanged then swings the pointer part of the way to the angle
 * of the new count, and draw, called through the proxy, writes the odometer in 2D. The two numbers
 * are independent: the pointer follows the count, while the digits show m_counter, which changes
 * only through setCounter and the reset in begin.
 */
#include "ui/Speedometer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/ScriptCell.h"
#include "core/math/Random.h"
#include "engine/app/builtInFonts.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Transform.h"
#include "ui/enumPointProps.h"

E_IMPLEMENT_TABLE_CLASS(eUISpeedometer, eUISpeedometer, &eUISpeedometer::classHandler)

namespace {
// 65536 / 360, so 105 degrees becomes 19114 once the product is truncated to an integer.
constexpr float ANGLE16_PER_DEGREE = 182.04445f;
constexpr float FULL_SPEED_BASE = 100;
// The digit zero in the fonts' code order.
constexpr int ZERO_GLYPH = 48;
const ePoint3 POINTER_AT{0, 17, 0};
const ePoint3 AXIS_AT{1, 22, 0};
const ePoint3 POINTER_AXIS{0, 0, -1};

// How far the pointer trembles at a share of full speed.
float trembleOf(float v, float full) {
  // The tests run from the highest share down, and the first match wins. With full = 130 the steps
  // lie at 110.5, 65 and 39, and below 39 the pointer is steady.
  if (v >= 0.85f * full) return 0.2f;
  if (v >= 0.5f * full) return 0.085f;
  if (v >= 0.3f * full) return 0.05f;
  return 0;
}

// Gives null for an empty name, so a picture is optional and callers must test the result before
// attaching it.
eRefPtr<eNode> picture(const eString& name, const ePoint2& size) {
  if (name.isEmpty()) return eRefPtr<eNode>();
  return eRefPtr<eNode>(
      createCenteredIconFromFile(eString(eUIItemBase::PANE_FOLDER) + name, size.x, size.y).get());
}

eUISpeedometer* self(eObject* object) { return static_cast<eUISpeedometer*>(object); }

ScriptCell nativeSetCounter(eObject* object, ScriptCell n) {
  self(object)->setCounter(cellToInt(n));
  return 0;
}
ScriptCell nativeGetCounter(eObject* object, ScriptCell) { return cellFromInt(self(object)->counter()); }
}  // namespace

eUISpeedometer::eUISpeedometer() = default;

eUISpeedometer::~eUISpeedometer() {
  // The root outlives the item in its UI group: its proxy must not draw a deleted target.
  if (m_proxy) m_proxy->detach();
}

void eUISpeedometer::begin(Actor* actor, State* state) {
  eUIItemBase::begin(actor, state);
  m_root->setName("eUISpeedometer");
  m_body = picture(m_filenameBody, m_sizeBody);
  if (m_body) m_root->attachChild(m_body.get(), -1);
  // On a repeated begin the old proxy has to let go of this item first, because the destructor can
  // detach only the proxy that m_proxy holds last.
  if (m_proxy) m_proxy->detach();
  m_proxy = new eDrawProxy(this);
  m_root->attachChild(m_proxy.get(), -1);
  m_pointerTransform = new eTransform("Speedometer - Pointer", m_root.get());
  m_pointerTransform->setPosition(POINTER_AT);
  m_pointer = picture(m_filenamePointer, m_sizePointer);
  if (m_pointer) m_pointerTransform->attachChild(m_pointer.get(), -1);
  m_axisTransform = new eTransform("Speedometer - Axis", m_root.get());
  m_axisTransform->setPosition(AXIS_AT);
  m_axis = picture(m_filenameAxis, m_sizeAxis);
  if (m_axis) m_axisTransform->attachChild(m_axis.get(), -1);
  m_counter = 0;
}

void eUISpeedometer::setCounter(int32_t n) {
  // The unsigned comparison rejects both ends at once: -1 becomes 4294967295 and fails like 10000
  // does. A rejected value leaves the old count in place, and draw relies on the number never
  // needing more than four digits.
  if (uint32_t(n) <= uint32_t(MAX_ODOMETER)) m_counter = n;
}

void eUISpeedometer::onCountChanged(float count, float maxCount, int powerupType) {
  eUIItemBase::onCountChanged(count, maxCount, powerupType);
  // A maximum that truncates to 0, such as 0.9, leaves the pointer alone even when the manual
  // maximum is in use. The transform is null until begin has run.
  if (int32_t(maxCount) == 0 || !m_pointerTransform) return;
  const float m = m_useManagerMaxCount ? maxCount : m_manualMaxCount;
  // Drops the fraction towards 100: 130.7 gives 130, while 99.5 gives 100.
  const float full = FULL_SPEED_BASE + std::trunc(m - FULL_SPEED_BASE);
  // Keeps the division by full below valid.
  if (full <= 0) return;
  const float v = std::clamp(count, 0.0f, full);
  const float amplitude = trembleOf(v, full);
  const float sign = nextRandom() > 0.5f ? 1.0f : -1.0f;
  // The first random draw picks the side, the second the size of the tremble. A count of 65 with
  // full = 130 gives 0.5 plus or minus up to 0.085 times the second draw; the clamp keeps the
  // pointer between its two end angles.
  const float d = std::clamp(v / full + sign * nextRandom() * amplitude, 0.0f, 1.0f);
  const int32_t a0 = int32_t(m_angleMinSpeed * ANGLE16_PER_DEGREE);
  const int32_t a1 = int32_t(m_angleMaxSpeed * ANGLE16_PER_DEGREE);
  // With the default angles a0 is -19114 and a1 is 19114, so d = 0.5 aims at 0, the middle of the
  // dial.
  m_targetAngle = a0 + int32_t(float(a1 - a0) * d);
  eQuat target;
  target.setAxisAngle16(POINTER_AXIS, m_targetAngle);
  m_pointerDelayFactor = std::clamp(m_pointerDelayFactor, 0.0f, 1.0f);
  // Covers only a share of the way on each call: 0.2 closes a fifth of the gap, 1 jumps to the
  // target and 0 never moves. The pointer advances per count change, not per unit of time, so
  // m_targetAngle can be well ahead of what is shown.
  m_pointerTransform->setRotation(eQuat::slerp(m_pointerTransform->world().rot, target, m_pointerDelayFactor));
  m_pointerTransform->invalidateBound();
}

void eUISpeedometer::draw(eDrawContext& ctx) {
  if (!m_displayDigits || !builtInDigitsFont) return;
  // Lighting is switched back on at the end only if it was on at entry, so both tests must use
  // this saved value.
  const bool lit = ctx.isLightingEnabled();
  if (lit) ctx.setLighting(false);
  pushOrtho2D(0, virtualScreenWidth(), virtualScreenHeight(), 0);
  eFont* font = builtInDigitsFont.get();
  const eString text = eString::format("%04d", m_counter);
  // Each digit gets the width of the zero, which keeps the columns still while the number changes.
  // A font without that glyph leaves just the configured spacing.
  const float g = font->glyphCount() > ZERO_GLYPH ? font->getGlyphAdvance(ZERO_GLYPH) : 0;
  const ePoint3 at = m_root ? m_root->world().pos : m_screenPos;
  const float black[3] = {0, 0, 0};
  for (int i = 0; i < ODOMETER_DIGITS; ++i) {
    const char16_t digit[2] = {char16_t(text[i]), 0};
    // The middle spacing shifts the last two digits only. With the default offsets and a zero 10
    // wide, the digits start at -25, -1, 24 and 48 from the item's x.
    const float x = at.x + m_digitsOffset.x + (i < 2 ? 0 : m_middleSpacingX) + float(i) * (g + m_digitsSpacingX);
    font->drawText(digit, x, at.y + m_digitsOffset.y, DIGIT_SCALE, true, black, 1, false, false, false);
  }
  popOrtho2D();
  if (lit) ctx.setLighting(true);
}

int eUISpeedometer::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // The defaults given here repeat the member initialisers in the header; change both together.
    e->enumStringProp("filenameBody", offsetof(eUISpeedometer, m_filenameBody), "");
    e->enumStringProp("filenameAxis", offsetof(eUISpeedometer, m_filenameAxis), "");
    e->enumStringProp("filenamePointer", offsetof(eUISpeedometer, m_filenamePointer), "");
    const ePointProp pairs[] = {
        {"sizeBody.x", "sizeBody.y", int(offsetof(eUISpeedometer, m_sizeBody)), {128, 128}},
        {"sizeAxis.x", "sizeAxis.y", int(offsetof(eUISpeedometer, m_sizeAxis)), {16, 16}},
        {"sizePointer.x", "sizePointer.y", int(offsetof(eUISpeedometer, m_sizePointer)), {16, 132}},
        {"digitsOffset.x", "digitsOffset.y", int(offsetof(eUISpeedometer, m_digitsOffset)), {-25, 4}},
    };
    enumPointProps(e, pairs);
    e->enumFloatProp("digitsSpacingX", offsetof(eUISpeedometer, m_digitsSpacingX), 14);
    e->enumFloatProp("middleSpacingX", offsetof(eUISpeedometer, m_middleSpacingX), 1);
    e->enumFloatProp("angleMinSpeed", offsetof(eUISpeedometer, m_angleMinSpeed), -105);
    e->enumFloatProp("angleMaxSpeed", offsetof(eUISpeedometer, m_angleMaxSpeed), 105);
    e->enumFloatProp("manualMaxCount", offsetof(eUISpeedometer, m_manualMaxCount), 130);
    e->enumFloatProp("pointerDelayFactor", offsetof(eUISpeedometer, m_pointerDelayFactor), 0.2f);
    e->enumBoolProp("useManagerMaxCount", offsetof(eUISpeedometer, m_useManagerMaxCount), false);
    e->enumBoolProp("displayDigits", offsetof(eUISpeedometer, m_displayDigits), true);
#pragma GCC diagnostic pop
    e->enumSimpleProc("setCounter", &nativeSetCounter, type, nativeSignature(TYPE_VOID, TYPE_INT));
    e->enumSimpleProc("getCounter", &nativeGetCounter, type, nativeSignature(TYPE_INT));
  }
  return eUIItemBase::classHandler(object, msg);
}
