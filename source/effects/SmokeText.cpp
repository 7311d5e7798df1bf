/*
 * Flies a fixed pool of items across the player's UI, each item showing one word image at a time.
 * Begin loads one mesh per word and gives every item its own copy of each, so several items can
 * show the same word at once. The sayNextWord message starts the first idle item, update moves and
 * scales the active ones, and the owner receives "done" when a flight ends. Restart stops all
 * flights and reads the path properties again.
 */
#include "effects/SmokeText.h"

#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "effects/effectHelpers.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "ui/UIManager.h"

E_IMPLEMENT_TABLE_CLASS(eSmokeText, eSmokeText, &eSmokeText::handleClassMsg)

namespace {
constexpr float QUARTER_TURN_RADIANS = float(M_PI) / 2;

ScriptCell nativeReset(eObject* object, ScriptCell) {
  static_cast<eSmokeText*>(object)->restart();
  return 0;
}
}  // namespace

eSmokeText::eSmokeText() = default;
eSmokeText::~eSmokeText() = default;

int eSmokeText::handleClassMsg(eObject* object, eMsg* msg) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  // An enumeration request is answered from the class alone, before the object is looked at,
  // because the object may be null.
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumStringProp("smokeFilePrefix", offsetof(eSmokeText, smokeFilePrefix), "dymek");
    e->enumFloatProp("startPosX", offsetof(eSmokeText, startPosX), 100);
    e->enumFloatProp("startPosY", offsetof(eSmokeText, startPosY), 350);
    e->enumFloatProp("endPosX", offsetof(eSmokeText, endPosX), 700);
    e->enumFloatProp("endPosY", offsetof(eSmokeText, endPosY), -100);
    e->enumIntProp("meshCount", offsetof(eSmokeText, meshCount), 11);
    e->enumSimpleProc("reset", &nativeReset, eSmokeText::staticTypeInfo(),
                      nativeSignature(TYPE_VOID));
    e->enumMessage("sayNextWord", eFloat::staticTypeInfo());
    e->enumEvent("done", nullptr);
    return defaultClassHandler(object, msg);
  }
#pragma GCC diagnostic pop
  auto* g = static_cast<eSmokeText*>(object);
  if (g && msg->is("sayNextWord")) {
    if (const eFloat* value = payloadAs<eFloat>(msg)) g->sayNextWord(value->value);
    return 1;
  }
  return defaultClassHandler(object, msg);
}

// The path is copied into the item, so a changed property takes effect at the next begin or
// restart and not during a flight.
void eSmokeText::setPath(eSmokeTextItem* item) const {
  item->start = {startPosX, startPosY, 0};
  item->end = {endPosX, endPosY, 0};
}

void eSmokeText::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Drops the items of an earlier begin, so that repeated calls do not add up.
  releaseItems();
  eGroup* ui = theUIManager().getPlayerUIGroup(nullptr, false);
  for (int i = 0; i < meshCount; ++i) {
    if (i == MISSING_WORD) {
      // The empty entry keeps the array index equal to the word number, so word 4 is still found
      // at index 4.
      m_wordMeshes.append(eRefPtr<eNode>());
      continue;
    }
    const eString file = eString(IMAGE_FOLDER) + smokeFilePrefix + eString::format("%i", i) + ".tga";
    eRefPtr<eTriMesh> mesh = createCenteredIconFromFile(file, ICON_WIDTH, ICON_HEIGHT);
    m_wordMeshes.append(eRefPtr<eNode>(mesh.get()));
  }
  for (int n = 0; n < ITEM_COUNT; ++n) {
    eRefPtr<eSmokeTextItem> item(new eSmokeTextItem);
    m_items.append(item);
    item->transform = new eTransform(TRANSFORM_NAME, nullptr);
    if (ui) ui->attachChild(item->transform.get(), 0);
    item->transform->setFlags(eNode::ENABLED);
    // A word said before the first restart flies the path of the properties.
    setPath(item.get());
    Cloner cloner;
    // A node has one parent, so each item needs its own clones. Missing words are copied as empty
    // entries to keep the indices aligned.
    for (const eRefPtr<eNode>& word : m_wordMeshes) {
      if (!word) {
        item->meshes.append(eRefPtr<eNode>());
        continue;
      }
      eRefPtr<eNode> copy(cloner.cloneAs(word.get()));
      prepareSceneForDrawing(copy.get());
      item->transform->attachChild(copy.get());
      item->meshes.append(copy);
    }
  }
}

void eSmokeText::sayNextWord(float value) {
  // The fraction is dropped, so 2.9 picks word 2. A number without a mesh still starts a flight
  // and still leads to "done", but shows nothing.
  const int k = int(std::trunc(value));
  for (const eRefPtr<eSmokeTextItem>& item : m_items) {
    // The first idle item takes the word. If all are in flight, the word is dropped.
    if (item->active) continue;
    item->time = 0;
    item->active = true;
    item->transform->setFlags(eNode::ENABLED);
    for (int j = 0; j < item->meshes.count(); ++j) {
      eNode* mesh = item->meshes[j].get();
      if (!mesh) continue;
      if (j == k)
        mesh->setFlags(eNode::SHOWN);
      else
        mesh->clearFlags(eNode::SHOWN);
    }
    return;
  }
}

void eSmokeText::update(eAnimate* anim) {
  const float step = anim ? anim->lastStep() : 0;
  for (const eRefPtr<eSmokeTextItem>& item : m_items) {
    if (!item->active) continue;
    const float f = item->time / FLIGHT_TIME;
    eTransform* xform = item->transform.get();
    // Only a value above 1 ends the flight, so an item exactly at 1 is still drawn at its end
    // point.
    if (f > 1) {
      // The item becomes idle before the message goes out, so a word said in reply to "done" can
      // use it.
      item->active = false;
      xform->clearFlags(eNode::ENABLED | eNode::INITIALLY_ENABLED);
      if (owner()) sendMsgByName(owner(), "done");
    } else {
      // The flight starts slowly and speeds up. With the default path, time 75 gives f = 0.5 and e
      // = 0.293, which puts the item near (276, 218) at scale 0.54; at the end the scale is 1.6.
      const float e = 1 - std::cos(f * QUARTER_TURN_RADIANS);
      xform->setPosition(item->start * (1 - e) + item->end * e);
      xform->invalidateBound();
      xform->setScale(START_SCALE + SCALE_GROWTH * e);
      xform->invalidateBound();
    }
    item->time += step;
  }
}

// Flights under way are cut off without sending "done".
void eSmokeText::restart() {
  Gadget::restart();
  for (const eRefPtr<eSmokeTextItem>& item : m_items) {
    item->time = 0;
    item->active = false;
    item->transform->clearFlags(eNode::ENABLED | eNode::INITIALLY_ENABLED);
    setPath(item.get());
  }
}

void eSmokeText::releaseItems() {
  // The nodes are detached first, because the UI group and the transforms would otherwise keep
  // their references after the arrays are freed.
  for (const eRefPtr<eSmokeTextItem>& item : m_items) {
    for (const eRefPtr<eNode>& mesh : item->meshes)
      if (mesh && mesh->parent()) mesh->detach();
    if (item->transform->parent()) item->transform->detach();
  }
  m_items.freeStorage();
  m_wordMeshes.freeStorage();
}

void eSmokeText::end() {
  releaseItems();
  Gadget::end();
}
