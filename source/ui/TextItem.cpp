/*
 * Implements a HUD item with an icon and a line of text, and a timer built on top of it. The text
 * item shows a prefix and the last count, and steps through an image list when its icon is one.
 * The timer replaces that text with minutes and seconds: while started, each update adds the step
 * to m_elapsed, derives m_counter from it, decides on the alarm and redraws the text. Reaching the
 * limit stops it and sends "finished" to the owner. Both kinds build their nodes in begin, so the
 * text and clock helpers tolerate being called before that.
 */
#include "ui/TextItem.h"

#include <algorithm>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/lang/ScriptCell.h"
#include "engine/anim/Animate.h"
#include "engine/app/TextField.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/ImageFileList.h"
#include "engine/material/Material.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SndEmiter.h"

E_IMPLEMENT_TABLE_CLASS(eUITextItem, eUITextItem, &eUITextItem::classHandler)
E_IMPLEMENT_TABLE_CLASS(eUITimerItem, eUITimerItem, &eUITimerItem::classHandler)

namespace {
constexpr const char* IMAGE_LIST_ENDING = "ifl";
constexpr const char* ALARM_CLOCK_LIST = "menu\\UserInterface\\Common\\zegar\\zegar_01.ifl";
constexpr const char* TIMER_PANE = "Common\\pane.tga";
constexpr const char* BEEP_SAMPLE = "menu\\timer\\timeout.wav";
constexpr const char* FAIL_SAMPLE = "menu\\timer\\timeoutFail.wav";
constexpr float ALARM_PITCH = 1;
constexpr float ALARM_PAN = 0;
constexpr int SECONDS_PER_MINUTE = 60;

// The unsigned cast keeps the sign bit from smearing into the result. A packed -1 gives 1 for each
// byte, that is opaque white.
float byteOf(int32_t packed, int shift) { return float((uint32_t(packed) >> shift) & 0xFF) / 255.0f; }

// Without a current scene the clock reads 0, so animations rest at their first frame.
float sceneClock() {
  eScene* scene = eScene::current();
  return scene ? scene->anim().outerTime() : 0;
}

float sceneStep() {
  eScene* scene = eScene::current();
  return scene ? scene->anim().lastStep() : 0;
}

eRefPtr<eTriMesh> quadOfList(const eIfl* list, float w, float h) {
  eRefPtr<eTriMesh> quad = createCenteredIconFromMaterial(nullptr, w, h);
  // An empty list leaves the quad without a material instead of asking for a frame that isn't
  // there.
  if (list && list->frameCount() > 0) quad->setMaterial(list->frame(0));
  return quad;
}

eUITextItem* textItem(eObject* object) { return static_cast<eUITextItem*>(object); }
eUITimerItem* timerItem(eObject* object) { return static_cast<eUITimerItem*>(object); }

ScriptCell nativeSetColor(eObject* object, ScriptCell c) {
  textItem(object)->setColor(cellToInt(c));
  return 0;
}
// Moves the limit only; the count and the elapsed time stay as they are, unlike with setCounter.
ScriptCell nativeSetMaxCounter(eObject* object, ScriptCell s) {
  timerItem(object)->m_maxCounter = cellToFloat(s);
  return 0;
}
ScriptCell nativeSetCounter(eObject* object, ScriptCell s) {
  timerItem(object)->setCounter(cellToFloat(s));
  return 0;
}
ScriptCell nativeGetCounter(eObject* object, ScriptCell) { return cellFromFloat(timerItem(object)->counterSeconds()); }
// Switches direction without rewinding. A running timer recomputes its count from m_elapsed on the
// next update, so 20 seconds gone of 60 turns into 40 left.
ScriptCell nativeSetShowElapsedTime(eObject* object, ScriptCell on) {
  timerItem(object)->m_showElapsedTime = cellToInt(on) != 0;
  return 0;
}
ScriptCell nativeResetCounter(eObject* object, ScriptCell) {
  timerItem(object)->resetCounter();
  return 0;
}
}  // namespace

// ---- eUITextItem ----

eUITextItem::eUITextItem() = default;
eUITextItem::~eUITextItem() = default;

void eUITextItem::begin(Actor* actor, State* state) {
  eUIItemBase::begin(actor, state);
  m_root->setName("eUITextItem");
  if (!m_hideTextField) {
    m_textTransform = new eTransform("TextFieldTransform", m_root.get());
    // The capacity covers the prefix plus room for the number, so the prefix must be final before
    // begin.
    m_textField = new eTextField(m_prefix.length() + NUMBER_CHARS);
    m_textField->scale = m_tfScale;
    m_textField->x = m_tfPosX;
    m_textField->y = m_tfPosY;
    m_textField->outline = true;
    m_textTransform->attachChild(m_textField.get(), -1);
    setText(m_prefix + "0");
  }
  // Has to follow the creation of the text field, since colouring does nothing without one.
  setColor(m_color);
  // The length test comes first so that right(3) is taken only from names long enough. The name's
  // last three characters decide between an animated list and a still picture.
  if (!(m_iconFileName.length() >= 3 && m_iconFileName.right(3).equals(IMAGE_LIST_ENDING))) {
    // update animates whenever the list and its quad are set, so both are cleared in case an
    // earlier begin made them.
    m_iconList = nullptr;
    m_animatedIcon = nullptr;
    m_stillIcon = nullptr;
    if (m_iconFileName.isEmpty()) return;
    m_stillIcon = createCenteredIconFromFile(eString(PANE_FOLDER) + m_iconFileName, m_iconWidth, m_iconHeight);
    if (m_stillIcon) m_root->attachChild(m_stillIcon.get(), 0);
    return;
  }
  m_stillIcon = nullptr;
  m_iconList = new eIfl;
  m_iconList->load(eString(PANE_FOLDER) + m_iconFileName, eMaterial::TM_BLEND, false);
  m_animatedIcon = quadOfList(m_iconList.get(), m_iconWidth, m_iconHeight);
  m_root->attachChild(m_animatedIcon.get(), -1);
}

// Once the field is gone, setText merely remembers the string and applyColor does nothing.
void eUITextItem::end() {
  if (!m_hideTextField && m_textField) {
    m_textField->detach();
    m_textField = nullptr;
  }
  eUIItemBase::end();
}

void eUITextItem::update(eAnimate* anim) {
  eUIItemBase::update(anim);
  // The frame comes from the scene clock, not from a counter of its own: at clock 10 and rate 0.5
  // it is frame 5.
  if (m_iconList && m_animatedIcon) m_iconList->applyFrameMaterial(m_animatedIcon.get(), sceneClock() * m_animRate);
}

void eUITextItem::onCountChanged(float count, float maxCount, int powerupType) {
  eUIItemBase::onCountChanged(count, maxCount, powerupType);
  // The count is truncated, so 12.9 shows as 12. With the field hidden, m_text keeps its old value
  // too.
  if (!m_hideTextField) setText(m_prefix + eString::format("%d", int32_t(count)));
}

void eUITextItem::setText(const eString& text) {
  m_text = text;
  if (m_textField) m_textField->setText(text.c_str());
}

// Red sits in the top byte and alpha in the lowest: 0xFF8000FF is red 1, green 0.502, blue 0,
// alpha 1.
void eUITextItem::setColor(int32_t packed) {
  applyColor(byteOf(packed, 24), byteOf(packed, 16), byteOf(packed, 8), byteOf(packed, 0));
}

// Leaves m_color untouched, which is what lets the timer turn red for the alarm and later return
// to the configured colour.
void eUITextItem::applyColor(float r, float g, float b, float a) {
  if (!m_hideTextField && m_textField) m_textField->setColor(r, g, b, a, -1);
}

int eUITextItem::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("iconFileName", offsetof(eUITextItem, m_iconFileName), "");
    e->enumFloatProp("iconWidth", offsetof(eUITextItem, m_iconWidth), 64);
    e->enumFloatProp("iconHeight", offsetof(eUITextItem, m_iconHeight), 64);
    e->enumFloatProp("tfPosX", offsetof(eUITextItem, m_tfPosX), 64);
    e->enumFloatProp("tfPosY", offsetof(eUITextItem, m_tfPosY), 0);
    e->enumFloatProp("tfScale", offsetof(eUITextItem, m_tfScale), 1);
    e->enumFloatProp("animRate", offsetof(eUITextItem, m_animRate), 0.5f);
    e->enumStringProp("prefix", offsetof(eUITextItem, m_prefix), "");
    e->enumBoolProp("hideTextField", offsetof(eUITextItem, m_hideTextField), false);
    // The default -1 has all bits set, which setColor unpacks as opaque white.
    e->enumIntProp("color", offsetof(eUITextItem, m_color), -1);
#pragma GCC diagnostic pop
    e->enumSimpleProc("setColor", &nativeSetColor, staticTypeInfo(), nativeSignature(TYPE_VOID, TYPE_INT));
  }
  return eUIItemBase::classHandler(object, msg);
}

// ---- eUITimerItem ----

eUITimerItem::eUITimerItem() = default;
eUITimerItem::~eUITimerItem() = default;

void eUITimerItem::begin(Actor* actor, State* state) {
  // Must run first: it creates m_root and the text field that the lines below use.
  eUITextItem::begin(actor, state);
  m_alarmClockTransform = new eTransform("AlarmClockTransform", m_root.get());
  m_alarmClockTransform->setPosition({m_alarmClockPos.x, m_alarmClockPos.y, 0});
  m_alarmClock = new eIfl;
  m_alarmClock->load(ALARM_CLOCK_LIST, eMaterial::TM_BLEND, false);
  m_alarmClockQuad = quadOfList(m_alarmClock.get(), m_alarmClockSize.x, m_alarmClockSize.y);
  m_alarmClockTransform->attachChild(m_alarmClockQuad.get(), -1);
  m_alarmClockFrame = 0;
  // Replaces the configured rate. The same field also drives an animated icon, so icon and alarm
  // clock run at one speed.
  m_animRate = ALARM_ANIM_RATE;
  // The field is null when the text is hidden.
  if (m_textField) {
    m_textField->outline = false;
    m_textField->dropShadow = true;
    m_textField->setShadowAlpha(SHADOW_ALPHA);
  }
  eScene* scene = eScene::current();
  m_ambientEmitter = scene ? getSceneAmbientSoundEmitter(scene) : nullptr;
  m_beepSample = findOrLoadSample(BEEP_SAMPLE, false, false);
  m_failSample = findOrLoadSample(FAIL_SAMPLE, false, false);
  // The pane takes the icon's size; size and file name have to be set before loadFrontPane.
  m_frontPaneSize[0] = m_iconWidth;
  m_frontPaneSize[1] = m_iconHeight;
  m_frontPaneFileName = TIMER_PANE;
  loadFrontPane();
}

// Sets the count to the start of the current direction, 0 when counting up and the full count when
// counting down. It doesn't touch m_started.
void eUITimerItem::rewind() {
  m_counter = m_showElapsedTime ? 0 : fullCount();
  m_elapsed = 0;
}

// Returns the timer to its stopped starting state, whereas resetCounter leaves a running timer
// running.
void eUITimerItem::restart() {
  eUITextItem::restart();
  show();
  m_started = false;
  setColor(m_color);
  rewind();
  refreshText();
  m_beepTimer = 0;
  m_alarm = false;
  showClockFrame(0);
}

void eUITimerItem::resetCounter() {
  m_alarm = false;
  setColor(m_color);
  rewind();
  refreshText();
}

// The argument becomes the new limit, not the current count: when counting up, setCounter(90)
// shows 00:00 and runs towards 90.
void eUITimerItem::setCounter(float seconds) {
  m_maxCounter = seconds;
  resetCounter();
}

void eUITimerItem::showClockFrame(int frame) {
  m_alarmClockFrame = frame;
  if (m_alarmClock && m_alarmClockQuad) m_alarmClock->applyFrameMaterial(m_alarmClockQuad.get(), float(frame));
}

void eUITimerItem::playAlarm(eSample* sample) {
  // The emitter is held as a more general type, so its kind is checked before the cast. A missing
  // sample, emitter or scene just means no sound.
  if (sample && m_ambientEmitter && m_ambientEmitter->isKindOf<eSndEmiter>())
    static_cast<eSndEmiter*>(m_ambientEmitter)->playSample(sample, m_alarmVolume, ALARM_PITCH, ALARM_PAN, nullptr);
}

void eUITimerItem::update(eAnimate* anim) {
  eUITextItem::update(anim);
  // The base update has already run, so an animated icon keeps moving while the timer stands
  // still.
  if (!m_started) return;
  float dt = m_useSceneDelta || !anim ? sceneStep() : anim->lastStep();
  // Only the elapsed time is scaled; the beep timer below uses the plain step, so beeps keep their
  // pace when the count is sped up.
  m_elapsed += dt * m_scaleCounter;
  bool finished;
  if (m_showElapsedTime) {
    m_counter = m_elapsed;
    finished = m_elapsed >= fullCount();
  } else {
    m_counter = fullCount() - m_elapsed;
    finished = m_counter <= 0;
  }
  if (finished) {
    // Cleared before the message goes out, so that a handler which starts the timer again isn't
    // cancelled here.
    m_started = false;
    // m_alarm still holds the previous update's result, because it is recomputed further down. The
    // fail sound therefore needs the alarm to have been on before the last step.
    if (m_alarm) playAlarm(m_failSample);
    if (owner()) sendMsgByName(owner(), "finished");
  }
  // A negative m_alarmSeconds turns the alarm off. The counter is in ticks and the settings are in
  // seconds, hence the factor. With a limit of 60 and 10 alarm seconds, the alarm holds from 50
  // seconds when counting up, and from 10 seconds left when counting down.
  m_alarm = m_alarmSeconds >= 0 && (m_showElapsedTime ? m_counter >= (m_maxCounter - m_alarmSeconds) * TICKS_PER_SECOND
                                                       : m_counter <= m_alarmSeconds * TICKS_PER_SECOND);
  if (m_alarm) {
    applyColor(1, 0, 0, 1);
    // The first beep comes one interval after the alarm begins, not at once. With an interval of
    // 7.5 and steps of 3 the timer goes 3, 6, then beeps at 9 and restarts from 0, dropping the
    // extra 1.5.
    if (m_beepTimer + dt < m_beepInterval) {
      m_beepTimer += dt;
    } else {
      m_beepTimer = 0;
      playAlarm(m_beepSample);
    }
    showClockFrame(int(sceneClock() * m_animRate));
  } else {
    // Runs on every update without an alarm, so a colour set by script on a running timer lasts
    // only until the next one.
    setColor(m_color);
    m_beepTimer = 0;
    showClockFrame(0);
  }
  // Clamped only after the finish and alarm tests, so the last step can't show a time beyond the
  // limit or below zero. m_elapsed itself isn't clamped.
  m_counter = m_showElapsedTime ? std::min(m_counter, fullCount()) : std::max(m_counter, 0.0f);
  refreshText();
}

void eUITimerItem::refreshText() {
  // Whole seconds, rounded down: 125.9 seconds shows 02:05, and a countdown reads 00:00 during its
  // last second. Minutes don't roll over into hours, so 3600 seconds shows 60:00.
  int32_t s = int32_t(m_counter / TICKS_PER_SECOND);
  setText(eString::format("%02d:%02d", s / SECONDS_PER_MINUTE, s % SECONDS_PER_MINUTE));
}

bool eUITimerItem::status(const eString& name, eRefCounter* argument) {
  if (name.equals("isStarted")) return m_started;
  if (name.equals("isAlarm")) return m_alarm;
  return eUITextItem::status(name, argument);
}

int eUITimerItem::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("useSceneDelta", offsetof(eUITimerItem, m_useSceneDelta), false);
    e->enumBoolProp("showElapsedTime", offsetof(eUITimerItem, m_showElapsedTime), true);
    e->enumFloatProp("maxCounter", offsetof(eUITimerItem, m_maxCounter), 3600);
    e->enumFloatProp("beepInterval", offsetof(eUITimerItem, m_beepInterval), 7.5f);
    e->enumFloatProp("alarmVolume", offsetof(eUITimerItem, m_alarmVolume), 1);
    e->enumFloatProp("alarmSeconds", offsetof(eUITimerItem, m_alarmSeconds), -1);
    e->enumFloatProp("alarmClockPos.x", offsetof(eUITimerItem, m_alarmClockPos) + offsetof(ePoint2, x), -60);
    e->enumFloatProp("alarmClockPos.y", offsetof(eUITimerItem, m_alarmClockPos) + offsetof(ePoint2, y), -25);
    e->enumFloatProp("alarmClockSize.x", offsetof(eUITimerItem, m_alarmClockSize) + offsetof(ePoint2, x), 64);
    e->enumFloatProp("alarmClockSize.y", offsetof(eUITimerItem, m_alarmClockSize) + offsetof(ePoint2, y), 64);
    e->enumFloatProp("scaleCounter", offsetof(eUITimerItem, m_scaleCounter), 1);
#pragma GCC diagnostic pop
    // These entries only announce the names; the work is done by the tests at the end of this
    // method and in status, so a new name must be added in both places.
    e->enumMessage("start", nullptr);
    e->enumMessage("stop", nullptr);
    e->enumStatus("isStarted", nullptr);
    e->enumStatus("isAlarm", nullptr);
    e->enumEvent("finished", nullptr);
    e->enumSimpleProc("setMaxCounter", &nativeSetMaxCounter, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("setCounter", &nativeSetCounter, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("getCounter", &nativeGetCounter, type, nativeSignature(TYPE_FLOAT));
    e->enumSimpleProc("setShowElapsedTime", &nativeSetShowElapsedTime, type, nativeSignature(TYPE_VOID, TYPE_BOOL));
    e->enumSimpleProc("resetCounter", &nativeResetCounter, type, nativeSignature(TYPE_VOID));
    return eUITextItem::classHandler(object, msg);
  }
  // The object may be null or of another kind, so it is checked before timerItem casts it.
  // Messages other than these two go on to the text item's handler.
  if (object && object->isKindOf<eUITimerItem>()) {
    if (msg->is("start")) return timerItem(object)->start(), 1;
    if (msg->is("stop")) return timerItem(object)->stop(), 1;
  }
  return eUITextItem::classHandler(object, msg);
}
