/*
 * Shows a count as text that stays centred on one point over a background. begin builds the
 * background, the text field under its own transform and the front pane; onCountChanged rewrites
 * the text and places it anew, since its width changes with the digits. The field carries the
 * configured scale and the transform the extra shrinking, so both enter the placement.
 */
#include "ui/ScoreCounter.h"

#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/ScriptCell.h"
#include "engine/app/TextField.h"
#include "engine/app/builtInFonts.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/Material.h"
#include "engine/scene/Transform.h"

E_IMPLEMENT_TABLE_CLASS(eUIScoreCounter, eUIScoreCounter, &eUIScoreCounter::classHandler)

namespace {
constexpr const char* SCORE_PANE = "Common\\paneMirrored.tga";
// The glyph record whose height sets the number's height: the capital A in the fonts' code order.
constexpr int HEIGHT_GLYPH = 65;

// The cast to unsigned makes the shift bring in zeros, and the mask leaves one byte, so a negative
// packed value works too. A byte of 128 gives about 0.502.
float byteOf(int32_t packed, int shift) { return float((uint32_t(packed) >> shift) & 0xFF) / 255.0f; }

float glyphHeight(const eFont* font) {
  // Record 65 exists from 66 glyphs on; a smaller font or none gives height 0, which leaves the
  // number uncentred vertically.
  if (!font || font->glyphCount() <= HEIGHT_GLYPH) return 0;
  const eGlyph& glyph = font->glyph(HEIGHT_GLYPH);
  return glyph.height * glyph.textureHeight;
}

ScriptCell nativeSetColor(eObject* object, ScriptCell c) {
  static_cast<eUIScoreCounter*>(object)->setColor(cellToInt(c));
  return 0;
}
}  // namespace

eUIScoreCounter::eUIScoreCounter() = default;
eUIScoreCounter::~eUIScoreCounter() = default;

void eUIScoreCounter::begin(Actor* actor, State* state) {
  eUIItemBase::begin(actor, state);
  m_root->setName("eUIScoreCounter");
  // An empty name means no material, but the quad is still made and attached.
  m_backgroundMaterial = m_backgroundName.isEmpty()
                             ? eRefPtr<eMaterial>()
                             : createMaterialFromFile(m_backgroundName, eMaterial::TM_BLEND, true, false);
  m_background = createCenteredIconFromMaterial(m_backgroundMaterial.get(), m_backgroundWidth, m_backgroundHeight);
  m_root->attachChild(m_background.get(), -1);
  m_textTransform = new eTransform("ScoreCounter tf xform", m_root.get());
  m_textField = new eTextField(TEXT_CHARS);
  m_textField->scale = m_tfScale;
  m_textField->outline = false;
  m_textField->dropShadow = true;
  m_textField->setShadowAlpha(SHADOW_ALPHA);
  m_textTransform->attachChild(m_textField.get(), -1);
  m_text = "0";
  m_textField->setText(m_text.c_str());
  // The pane takes the background's size, and its size and name are set before loadFrontPane is
  // called.
  m_frontPaneSize[0] = m_backgroundWidth;
  m_frontPaneSize[1] = m_backgroundHeight;
  m_frontPaneFileName = SCORE_PANE;
  loadFrontPane();
}

// Once the field is null, later counts reach just the base and setColor does nothing.
void eUIScoreCounter::end() {
  eUIItemBase::end();
  if (m_textField) m_textField->detach();
  m_textField = nullptr;
}

void eUIScoreCounter::onCountChanged(float count, float maxCount, int powerupType) {
  eUIItemBase::onCountChanged(count, maxCount, powerupType);
  if (!m_textField || !m_textTransform) return;
  // The cast cuts the fraction off: 12.9 shows as 12.
  m_text = eString::format("%d", int32_t(count));
  m_textField->setText(m_text.c_str());
  const float s = count > float(FOUR_DIGITS_MAX) ? FIVE_DIGITS_SCALE : 1;
  m_textTransform->setScale(s);
  const eFont* font = builtInFont.get();
  const eWString wide = eWString::eWStringFromString(m_text);
  const float w = font ? font->getTextWidth(wide.c_str(), m_tfScale) : 0;
  // Moves the origin back by half the drawn size. w already includes m_tfScale, the glyph height
  // does not, hence the extra factor for y. With tfPosX 64 and w 50, x is 39 at full size and 64 -
  // 0.8 * 25 = 44 when shrunk.
  m_textTransform->setPosition({m_tfPosX - s * w / 2, m_tfPosY - s * m_tfScale * glyphHeight(font) / 2, 0});
  m_textTransform->invalidateBound();
}

// The top byte goes first and the lowest last: 0xFF800040 passes 1, 0.502, 0 and 0.251.
void eUIScoreCounter::setColor(int32_t packed) {
  if (m_textField)
    m_textField->setColor(byteOf(packed, 24), byteOf(packed, 16), byteOf(packed, 8), byteOf(packed, 0), -1);
}

int eUIScoreCounter::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("backgroundName", offsetof(eUIScoreCounter, m_backgroundName), "");
    e->enumFloatProp("tfPosX", offsetof(eUIScoreCounter, m_tfPosX), 64);
    e->enumFloatProp("tfPosY", offsetof(eUIScoreCounter, m_tfPosY), 0);
    e->enumFloatProp("tfScale", offsetof(eUIScoreCounter, m_tfScale), 1);
    e->enumFloatProp("backgroundWidth", offsetof(eUIScoreCounter, m_backgroundWidth), 256);
    e->enumFloatProp("backgroundHeight", offsetof(eUIScoreCounter, m_backgroundHeight), 128);
#pragma GCC diagnostic pop
    e->enumSimpleProc("setColor", &nativeSetColor, staticTypeInfo(), nativeSignature(TYPE_VOID, TYPE_INT));
  }
  return eUIItemBase::classHandler(object, msg);
}
