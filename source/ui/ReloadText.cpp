/*
 * Builds three copies of one upper-case word and flashes them in turn from a single clock. begin
 * creates a transform and a text field per copy and picks side and colour by player; showText
 * starts the clock, update turns it into alphas, and reload stops it and blanks the copies.
 * restart goes through reload, so the item comes back dark until the script calls showText again.
 */
#include "ui/ReloadText.h"

#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/ScriptCell.h"
#include "engine/anim/Animate.h"
#include "engine/app/TextField.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Transform.h"
#include "net/splitscreen/theMPGame.h"
#include "ui/enumPointProps.h"
#include "ui/toUpperWide.h"

E_IMPLEMENT_TABLE_CLASS(eUIReloadText, eUIReloadText, &eUIReloadText::classHandler)

namespace {
constexpr const char* RELOAD_KEY = "reload";
constexpr float COPY_SCALES[eUIReloadText::COPIES] = {0.5f, 0.75f, 1};
// In units of 65536 to the turn, these are about 0, -5 and -10 degrees around TILT_AXIS.
constexpr int32_t COPY_TILTS[eUIReloadText::COPIES] = {0, -910, -1820};
constexpr float LEFT_X = -50;
constexpr float RIGHT_MARGIN = 150;
constexpr int SECOND_PLAYER = 1;
const ePoint3 TILT_AXIS{0, 0, -1};
const float LEFT_COLOUR[4] = {0.52f, 0.8f, 0.88f, 1};
const float RIGHT_COLOUR[4] = {1, 1, 0.5f, 1};

eUIReloadText* self(eObject* object) { return static_cast<eUIReloadText*>(object); }

ScriptCell nativeShowText(eObject* object, ScriptCell) {
  self(object)->showText();
  return 0;
}
ScriptCell nativeReload(eObject* object, ScriptCell) {
  self(object)->reload();
  return 0;
}
}  // namespace

eUIReloadText::eUIReloadText() = default;
eUIReloadText::~eUIReloadText() = default;

void eUIReloadText::begin(Actor* actor, State* state) {
  eUIItemBase::begin(actor, state);
  m_root->setName("eUIReloadText");
  // Only the second player's item goes to the left; a null actor or any other player gets the
  // right side.
  m_leftSide = actor && theMPGame().findPlayerByActor(actor) == SECOND_PLAYER;
  m_text = toUpperWide(theLang.convertText(RELOAD_KEY));
  eFont* font = builtInExtraFont.get();
  const char* names[COPIES] = {"ReloadTextXform1", "ReloadTextXform2", "ReloadTextXform3"};
  for (int i = 0; i < COPIES; ++i) {
    // The width is measured at the copy's own scale so that right-hand copies end at the same
    // margin: on a 640 wide screen a copy 100 wide starts at 640 - 100 - 150 = 390. Without a font
    // the width counts as 0.
    const float w = font ? font->getTextWidth(m_text.c_str(), COPY_SCALES[i]) : 0;
    m_transforms[i] = new eTransform(names[i], m_root.get());
    m_transforms[i]->setPosition(
        {m_leftSide ? LEFT_X : virtualScreenWidth() - w - RIGHT_MARGIN, m_textPos[i].y, 0});
    m_transforms[i]->setScale(COPY_SCALES[i]);
    eQuat tilt;
    tilt.setAxisAngle16(TILT_AXIS, COPY_TILTS[i]);
    m_transforms[i]->setRotation(tilt);
    m_fields[i] = new eTextField(TEXT_CHARS);
    if (font) m_fields[i]->setFont(font);
    m_fields[i]->setWideText(m_text.c_str());
    const float* c = m_leftSide ? LEFT_COLOUR : RIGHT_COLOUR;
    m_fields[i]->setColor(c[0], c[1], c[2], c[3], -1);
    m_transforms[i]->attachChild(m_fields[i].get(), -1);
  }
  m_permanentlyVisible = true;
}

// Starts the cycle from the beginning even if it is already running; the alphas follow at the next
// update.
void eUIReloadText::showText() {
  show();
  m_clock = 0;
  m_running = true;
}

void eUIReloadText::reload() {
  m_clock = 0;
  m_running = false;
  // The fields are null until begin has run, hence the test.
  for (const eRefPtr<eTextField>& field : m_fields)
    if (field) field->setAlpha(0);
}

void eUIReloadText::restart() {
  eUIItemBase::restart();
  reload();
}

void eUIReloadText::update(eAnimate* anim) {
  eUIItemBase::update(anim);
  if (!m_running || !m_fields[0]) return;
  m_clock += anim ? anim->lastStep() : 0;
  // The clock returns to exactly 0, dropping any excess, so each cycle opens with the first copy.
  if (m_clock >= CYCLE) m_clock = 0;
  const float c = m_clock;
  eTextField *one = m_fields[0].get(), *two = m_fields[1].get(), *three = m_fields[2].get();
  // The copies overlap: while one fades over a STEP, the next is already full. At clock 30 the
  // first has alpha 1 - 10 / 20 = 0.5 and the second 1; at 50 the second has 0.5 and the third 1.
  if (c <= STEP) {
    one->setAlpha(1);
    three->setAlpha(0);
  } else if (c <= 2 * STEP) {
    one->setAlpha(1 - (c - STEP) / STEP);
    two->setAlpha(1);
  } else if (c <= 3 * STEP) {
    // A step rarely lands on the boundary, so the faded copy is put to 0 here: clock 39 leaves it
    // at 0.05, and 41 clears it.
    one->setAlpha(0);
    two->setAlpha(1 - (c - 2 * STEP) / STEP);
    three->setAlpha(1);
  } else {
    two->setAlpha(0);
    three->setAlpha(1 - (c - 3 * STEP) / STEP);
  }
}

int eUIReloadText::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    const char* names[COPIES][2] = {
        {"textPos1.x", "textPos1.y"}, {"textPos2.x", "textPos2.y"}, {"textPos3.x", "textPos3.y"}};
    for (int i = 0; i < COPIES; ++i) {
      // The positions lie in one array, so copy i's properties start i points after the first.
      const int at = int(offsetof(eUIReloadText, m_textPos)) + i * int(sizeof(ePoint2));
      enumPointProps(e, names[i][0], names[i][1], at, DEFAULT_TEXT_POS[i]);
    }
#pragma GCC diagnostic pop
    e->enumSimpleProc("showText", &nativeShowText, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("reload", &nativeReload, type, nativeSignature(TYPE_VOID));
  }
  return eUIItemBase::classHandler(object, msg);
}
