/*
 * Builds text lines, and optionally an icon, under the scene node named OrthoNode, and runs a
 * timer and a counter that write to them. begin creates the fields afresh, update in those two
 * gadgets passes the current text to writeLine, and end takes fields and icon out of the scene.
 * Script messages enter through each classHandler, which acts on the ones it knows and hands the
 * rest to its base; the same handler lists properties and messages for an enumeration request.
 * Times stay in scene clock ticks, TICKS_PER_SECOND to the second, until formatTime turns them
 * into text.
 */
#include "ui/TextWriterFields.h"

#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/app/TextField.h"
#include "engine/app/theLang.h"
#include "engine/gadgets/ValueGadgets.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/ResourceStorage.h"
#include "engine/material/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/events/EventSys.h"
#include "engine/script/runtime/Actor.h"
#include "session/LevelList.h"

E_IMPLEMENT_TABLE_CLASS(eShowPosition, eShowPosition, nullptr)
E_IMPLEMENT_TABLE_CLASS(eTextWriterFields2, eTextWriterFields2, &eTextWriterFields2::classHandler)
E_IMPLEMENT_TABLE_CLASS(eTimerGadget, eTimerGadget, &eTimerGadget::classHandler)
E_IMPLEMENT_TABLE_CLASS(eScreenCounter, eScreenCounter, &eScreenCounter::classHandler)

namespace {
constexpr float LINE_STEP = 20;
constexpr float ICON_LEFT = 35;
constexpr float ICON_DOWN = 11;
constexpr uint32_t ENABLED_FLAGS = eNode::ENABLED | eNode::INITIALLY_ENABLED;
constexpr int SECONDS_PER_HOUR = 3600;
constexpr int SECONDS_PER_MINUTE = 60;

// Without a current scene the clock reads 0.
float sceneClock() {
  eScene* scene = eScene::current();
  return scene ? scene->eventSys().clock() : 0;
}

eNode* orthoNode() {
  eScene* scene = eScene::current();
  return scene ? scene->findByName("OrthoNode") : nullptr;
}

// Null for a message that carries no reference, so callers test the pointer before its type.
eRefCounter* messageValue(eMsg* msg) {
  return msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
}
}  // namespace

// Minutes and seconds come from whole seconds, the hundredths from the ticks left over. For t =
// 2745, s is 91 and f is 15, which gives 01:31:50. Fractions are cut off, not rounded.
eString formatTime(float t) {
  int s = int(t / eTimerGadget::TICKS_PER_SECOND);
  float f = std::fmod(t, eTimerGadget::TICKS_PER_SECOND);
  return eString::format("%02d:%02d:%02d", (s % SECONDS_PER_HOUR) / SECONDS_PER_MINUTE, s % SECONDS_PER_MINUTE,
                         int(f * 100 / eTimerGadget::TICKS_PER_SECOND));
}

// ---- eTextWriterFields2 ----

eTextWriterFields2::eTextWriterFields2() = default;
eTextWriterFields2::~eTextWriterFields2() = default;

// May run again without an end in between: old fields and icon are detached before they are
// replaced. With no scene, or an OrthoNode that is not a group, the fields still exist and take
// text but hang nowhere.
void eTextWriterFields2::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eNode* node = orthoNode();
  eGroup* group = node && node->isKindOf<eGroup>() ? static_cast<eGroup*>(node) : nullptr;
  for (int i = 0; i < LINES; ++i) {
    if (m_textFields[i]) m_textFields[i]->detach();
    m_textFields[i] = new eTextField(lineChars());
    m_textFields[i]->setName(name() + eString::format("_textField%d", i));
    m_textFields[i]->x = 0;
    // A provisional place, 0 for the first line and 20 for the second; writeLine sets the real one
    // from the margins.
    m_textFields[i]->y = LINE_STEP * float(i);
    m_lineTexts[i] = eWString();
    if (group) group->attachChild(m_textFields[i].get(), 0);
  }
  // Dropped even when no new icon follows, so that a null m_iconRoot tells setIconShown there is
  // nothing to switch.
  if (m_iconRoot) m_iconRoot->detach();
  m_iconRoot = nullptr;
  if (m_useIcon && group) buildIcon(group);
}

void eTextWriterFields2::buildIcon(eGroup* group) {
  eRefPtr<eBitmap> bitmap = eResourceStorage::instance().getShared<eBitmap>(m_iconTexName, &loadBitmapResource);
  eRefPtr<eMaterial> material = new eMaterial(new eTexture(bitmap.get()));
  // The blend bits are masked out first, since OR-ing TM_BLEND onto another mode would mix the
  // two.
  material->setFlags(uint8_t((material->flags() & ~eMaterial::BLEND_MASK) |
                             (eMaterial::TM_BLEND << eMaterial::BLEND_SHIFT) | eMaterial::TWO_SIDED));
  auto* materialState = new eMaterialState;
  materialState->emissive = ePoint4{1, 1, 1, 1};
  material->setState(materialState);
  m_iconRoot = new eTransform(name() + "_iconRoot", nullptr);
  eRefPtr<eTriMesh> icon = createCenteredIconFromMaterial(material.get(), ICON_SIZE, ICON_SIZE);
  icon->setName("icon");
  m_iconRoot->attachChild(icon.get(), -1);
  // With the default margins of 50 and 300 the icon lands at (15, 311), left of the first line.
  m_iconRoot->setPosition({m_leftMargin - ICON_LEFT, m_topMargin + ICON_DOWN, 0});
  group->attachChild(m_iconRoot.get(), -1);
  // Starts hidden and waits for setIconShown(true).
  m_iconRoot->clearFlags(eNode::SHOWN);
  prepareSceneForDrawing(m_iconRoot.get());
}

// With the fields gone, a later writeLine returns at once. The icon root is detached but still
// held until the next begin lets go of it.
void eTextWriterFields2::end() {
  Gadget::end();
  for (eRefPtr<eTextField>& field : m_textFields) {
    if (field) field->detach();
    field = nullptr;
  }
  if (m_iconRoot) m_iconRoot->detach();
}

// line indexes the arrays unchecked and must lie in 0 to LINES - 1. Before begin and after end
// there is no field, and the text is then not recorded either.
void eTextWriterFields2::writeLine(int line, const eWString& text, uint32_t flags) {
  eRefPtr<eTextField>& field = m_textFields[line];
  if (!field) return;
  // The timer's best line gets here: "best: 01:31:50" has 14 characters against the 10 of
  // LINE_CHARS, so a field made for 14 takes over.
  if (text.length() > field->capacity()) {
    eRefPtr<eTextField> wider = new eTextField(text.length());
    wider->setName(field->name());
    // Parent and index are read while the old field is still attached, because the search could
    // not find it after detach. Inserting at the same index keeps the siblings in order.
    eGroup* parent = field->parent();
    int index = 0;
    while (parent && index < parent->childCount() && parent->child(index) != field.get()) ++index;
    field->detach();
    if (parent) parent->attachChild(wider.get(), index);
    field = wider;
  }
  field->x = m_leftMargin;
  field->y = m_topMargin + (line ? m_lineSpacing : 0);
  field->scale = m_textSize;
  field->setWideText(text.c_str());
  field->setFlags(flags);
  m_lineTexts[line] = text;
}

// Clears just the flags passed in and leaves the text alone, so lineText still returns what was
// last written. The timer and the counter pass different masks.
void eTextWriterFields2::hideLines(uint32_t flags) {
  for (const eRefPtr<eTextField>& field : m_textFields)
    if (field) field->clearFlags(flags);
}

void eTextWriterFields2::setIconShown(bool on) {
  if (!m_iconRoot) return;
  if (on)
    m_iconRoot->setFlags(eNode::SHOWN);
  else
    m_iconRoot->clearFlags(eNode::SHOWN);
}

int eTextWriterFields2::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("topMargin", offsetof(eTextWriterFields2, m_topMargin), 300);
    e->enumFloatProp("leftMargin", offsetof(eTextWriterFields2, m_leftMargin), 50);
    e->enumFloatProp("textSize", offsetof(eTextWriterFields2, m_textSize), 0.5f);
    e->enumFloatProp("lineSpacing", offsetof(eTextWriterFields2, m_lineSpacing), 30);
    e->enumStringProp("iconTexName", offsetof(eTextWriterFields2, m_iconTexName), "menu/interfejs3/celownik.tga");
    e->enumBoolProp("useIcon", offsetof(eTextWriterFields2, m_useIcon), false);
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}

// ---- eShowPosition ----

void eShowPosition::begin(Actor* actor, State* state) {
  eTextWriterFields2::begin(actor, state);
  m_beginClock[0] = m_beginClock[1] = sceneClock();
}

// ---- eTimerGadget ----

void eTimerGadget::begin(Actor* actor, State* state) {
  eTextWriterFields2::begin(actor, state);
  // m_limit is what the last restart or increment left, 0 for a new gadget.
  m_current = m_limit;
  m_visible = false;
  m_active = false;
  // The best time lasts from one begin to the next; restart does not touch it, so replays compete
  // with it.
  m_hasBest = false;
  m_bestText = "";
}

void eTimerGadget::restart() {
  m_active = false;
  m_visible = false;
  // Seconds become ticks: 60 gives 1800. Setting m_limit anew also drops what increment had added.
  m_limit = m_current = m_initialTimeSec * TICKS_PER_SECOND;
  m_start = sceneClock();
  hideLines(eNode::ENABLED | eNode::SHOWN);
}

// Ignored while running, so a repeated message does not move the start. After stopTiming it counts
// from zero elapsed time and does not resume.
void eTimerGadget::startTiming() {
  if (m_active) return;
  m_recordBroken = false;
  m_active = true;
  m_start = sceneClock();
}

// Takes effect in the next update, which shows or hides the lines.
void eTimerGadget::setVisible(bool on) { m_visible = on; }

// Counts before it looks at m_visible, so a hidden timer keeps running and can still hit its
// limit. A countdown whose limit and start are both 0 stays where it is.
void eTimerGadget::update(eAnimate*) {
  if (m_active) {
    float elapsed = sceneClock() - m_start;
    if (!m_inverse) {
      m_current = elapsed;
    } else if (m_limit > 0 || m_start > 0) {
      // With a limit of 1800 and 450 ticks elapsed, 1350 remain and show as 00:45:00.
      m_current = m_limit - elapsed;
      if (m_current < 0) {
        // Stopping here makes limitHit go out once per countdown. It comes before the message so
        // that a handler that starts the timer again is not undone.
        m_current = 0;
        m_active = false;
        if (owner()) sendMsgByName(owner(), "limitHit");
      }
    }
  }
  if (!m_visible) {
    hideLines(eNode::ENABLED | eNode::SHOWN);
    return;
  }
  const uint32_t shown = eNode::ENABLED | eNode::SHOWN;
  writeLine(0, eWString::eWStringFromString(formatTime(m_current)), shown);
  if (m_hasBest) writeLine(1, eWString::eWStringFromString(m_bestText), shown);
}

// Counting up, less is better; counting down, more time left is. Against a best of 900, 840 breaks
// the record only if m_inverse is off. The first result just becomes the best and leaves
// m_recordBroken as it was.
void eTimerGadget::checkRecord() {
  if (m_hasBest) {
    if (m_inverse ? m_current > m_best : m_current < m_best) {
      m_recordBroken = true;
      m_best = m_current;
    }
  } else {
    m_hasBest = true;
    m_best = m_current;
  }
  m_bestText = "best: " + formatTime(m_best);
}

bool eTimerGadget::status(const eString& name, eRefCounter* argument) {
  if (name.equals("recordBroken")) return m_recordBroken;
  if (name.equals("isActive")) return m_active;
  return eTextWriterFields2::status(name, argument);
}

int eTimerGadget::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("initialTimeSec", offsetof(eTimerGadget, m_initialTimeSec), 0);
    e->enumBoolProp("inverse", offsetof(eTimerGadget, m_inverse), false);
    e->enumBoolProp("allowRecord", offsetof(eTimerGadget, m_allowRecord), false);
#pragma GCC diagnostic pop
    for (const char* name : {"startTiming", "stopTiming", "setVisible", "setInvisible", "checkRecord"})
      e->enumMessage(name, nullptr);
    e->enumMessage("increment", eFloat::staticTypeInfo());
    e->enumEvent("limitHit", nullptr);
    e->enumStatus("recordBroken", nullptr);
    e->enumStatus("isActive", nullptr);
    return eTextWriterFields2::classHandler(object, msg);
  }
  if (!object || !object->isKindOf<eTimerGadget>()) return eTextWriterFields2::classHandler(object, msg);
  eTimerGadget* t = static_cast<eTimerGadget*>(object);
  if (msg->is("startTiming")) return t->startTiming(), -1;
  if (msg->is("stopTiming")) return t->stopTiming(), -1;
  if (msg->is("setVisible")) return t->setVisible(true), 1;
  if (msg->is("setInvisible")) return t->setVisible(false), 1;
  if (msg->is("checkRecord")) return t->checkRecord(), 1;
  // Unlike the messages above, this one goes on to the base handler after taking effect. The
  // amount is in ticks, so 30 adds one second to a countdown. A value that is not an eFloat
  // changes nothing.
  if (msg->is("increment")) {
    eRefCounter* v = messageValue(msg);
    if (v && v->isKindOf<eFloat>()) t->increment(static_cast<eFloat*>(v)->value);
  }
  return eTextWriterFields2::classHandler(object, msg);
}

// ---- eScreenCounter ----

void eScreenCounter::begin(Actor* actor, State* state) {
  eTextWriterFields2::begin(actor, state);
  m_recordBroken = false;
  m_hasRecord = false;
  m_value = 0;
  m_record = 0;
  // A negative floatID means the record is not kept between runs.
  if (m_floatID < 0) return;
  float stored = theGame().getPersistentFloat(m_floatID);
  // Zero or less counts as nothing stored.
  if (stored <= 0) return;
  m_record = int32_t(stored);
  m_hasRecord = true;
  makeCaption();
}

// The record reaches persistent storage here and not in checkRecord. Without a record the stored
// value is left as it is.
void eScreenCounter::end() {
  if (m_hasRecord && m_floatID >= 0) theGame().setPersistentFloat(m_floatID, float(m_record));
  eTextWriterFields2::end();
}

// update draws m_caption as it stands, so a new m_record needs this call to show up.
void eScreenCounter::makeCaption() {
  m_caption = theLang.convertText(RECORD_KEY) + eWString::format(": %d", m_record);
}

void eScreenCounter::checkRecord() {
  // A tie does not count. Unlike the timer, the first result sets m_recordBroken too, even with a
  // value of 0.
  if (m_hasRecord && m_record >= m_value) return;
  m_record = m_value;
  m_hasRecord = true;
  m_recordBroken = true;
  makeCaption();
}

// Hiding acts at once because update does nothing while m_visible is off. The lines return with
// the next update, the icon straight away.
void eScreenCounter::setVisible(bool on) {
  m_visible = on;
  if (!on) hideLines(ENABLED_FLAGS);
  setIconShown(on);
}

void eScreenCounter::update(eAnimate*) {
  if (!m_visible) return;
  writeLine(0, eWString::format("%d", m_value), eNode::ENABLED);
  if (m_hasRecord) writeLine(1, m_caption, eNode::ENABLED);
}

// Keeps the record and its caption for the next round.
void eScreenCounter::restart() {
  m_value = 0;
  m_recordBroken = false;
  m_visible = false;
  hideLines(ENABLED_FLAGS);
  setIconShown(false);
}

bool eScreenCounter::status(const eString& name, eRefCounter* argument) {
  if (name.equals("recordBroken")) return m_recordBroken;
  return eTextWriterFields2::status(name, argument);
}

int eScreenCounter::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumIntProp("floatID", offsetof(eScreenCounter, m_floatID), 1);
#pragma GCC diagnostic pop
    for (const char* name : {"inc", "checkRecord", "startCounting", "setVisible", "setInvisible"})
      e->enumMessage(name, nullptr);
    e->enumMessage("setValue", Float::staticTypeInfo());
    e->enumStatus("recordBroken", nullptr);
    return eTextWriterFields2::classHandler(object, msg);
  }
  if (!object || !object->isKindOf<eScreenCounter>()) return eTextWriterFields2::classHandler(object, msg);
  eScreenCounter* c = static_cast<eScreenCounter*>(object);
  if (msg->is("inc")) return c->increment(), 1;
  if (msg->is("checkRecord")) return c->checkRecord(), 1;
  if (msg->is("startCounting")) return c->startCounting(), 1;
  if (msg->is("setVisible")) return c->setVisible(true), 1;
  if (msg->is("setInvisible")) return c->setVisible(false), 1;
  if (msg->is("setValue")) {
    eRefCounter* v = messageValue(msg);
    // Expects a Float, not the eFloat that the timer's increment takes, and drops the fraction:
    // 7.9 becomes 7. Another payload is ignored, yet the message still counts as handled.
    if (v && v->isKindOf<Float>()) c->setValue(int32_t(static_cast<Float*>(v)->value()));
    return 1;
  }
  return eTextWriterFields2::classHandler(object, msg);
}
