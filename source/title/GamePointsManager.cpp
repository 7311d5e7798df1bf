/*
 * Shows score numbers in bubbles taken from a fixed pool. Starting the gadget joins the scene's
 * post-update listeners and, when the scene has no group of the expected name, builds the pool
 * under a new one. A request to show points claims an idle bubble and fixes its path, text and
 * tint; each post-update then moves and fades the active ones and hides those whose time is up.
 * The active flag links the two: it is set when a bubble is claimed and cleared when it is hidden,
 * which makes it available again.
 */
#include "title/GamePointsManager.h"

#include <algorithm>
#include <cmath>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/app/TextField.h"
#include "engine/geometry/Billboard.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/Material.h"
#include "engine/render/Font.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"

E_IMPLEMENT_TABLE_CLASS(eGamePointsManager, eGamePointsManager, &eGamePointsManager::handleClassMsg)

namespace {
constexpr float QUARTER_TURN = float(M_PI) / 2;
constexpr float HALF_TURN = float(M_PI);
constexpr float FLIPPED_SCALE = -1;
constexpr float NEGATIVE_TINT[4] = {1, 0.2f, 0.2f, 1};
constexpr float POSITIVE_TINT[4] = {1, 1, 1, 1};
constexpr uint32_t SHOWN_FLAGS = eNode::ENABLED;
// Hiding clears both bits but showing sets only ENABLED, so a bubble that has been hidden doesn't
// regain INITIALLY_ENABLED.
constexpr uint32_t HIDDEN_FLAGS = eNode::ENABLED | eNode::INITIALLY_ENABLED;

eGamePointsManager* self(eObject* object) { return static_cast<eGamePointsManager*>(object); }

ScriptCell nativeRotateBillboard(eObject* object, ScriptCell on) {
  self(object)->rotateBillboard(cellToInt(on) != 0);
  return 0;
}
// The four arguments lie below top with the node deepest, and returning top - 4 pops them. A null
// node, or one that isn't a transform, puts the bubble at the origin.
ScriptCell* nativeShowPoints(eObject* object, ScriptCell* top) {
  const eNode* where = cellToObject<eNode>(top[-4]);
  const ePoint3 at = where && where->isKindOf<eTransform>() ? static_cast<const eTransform*>(where)->world().pos
                                                            : ePoint3{0, 0, 0};
  self(object)->showPoints(at, cellToInt(top[-3]), cellToFloat(top[-2]), cellToFloat(top[-1]));
  return top - 4;
}
ScriptCell* nativeShowPointsPt3f(eObject* object, ScriptCell* top) {
  const int points = cellToInt(top[-3]);
  const float duration = cellToFloat(top[-2]), size = cellToFloat(top[-1]);
  // The point lies beneath the three scalars, so these are read and dropped before popPoint3 takes
  // it.
  top -= 3;
  const ePoint3 at = popPoint3(top);
  self(object)->showPoints(at, points, duration, size);
  return top;
}

eQuat creationRotation() {
  eQuat q = eQuat::identity();
  q.setAxisAngle(-1, 0, 0, QUARTER_TURN);
  return q;
}

// Uses the capital A as the measure of a line. The glyph's height is a fraction of its texture:
// 0.125 of a 256-high texture at scale 1 gives 32.
float lineHeight(const eFont* font, float scale) {
  const int index = font ? font->findGlyph(u'A') : eFont::MISSING_GLYPH;
  if (index < 0) return 0;
  const eGlyph& g = font->glyph(index);
  return g.height * float(g.textureHeight) * scale;
}
}  // namespace

eGamePointsManager::eGamePointsManager() { setName(GADGET_NAME); }

eGamePointsManager::~eGamePointsManager() { releaseBubbles(); }

// Each signature must list its arguments in the order in which the native function reads its
// cells. The message goes on to the default handler in either case.
int eGamePointsManager::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    e->enumSimpleProc("rotateBillboard", &nativeRotateBillboard, type, nativeSignature(TYPE_VOID, TYPE_BOOL));
    e->enumStackProc("showPoints", &nativeShowPoints, type,
                     nativeSignature(TYPE_VOID, TYPE_NODE, TYPE_INT, TYPE_FLOAT, TYPE_FLOAT));
    e->enumStackProc("showPointsPt3f", &nativeShowPointsPt3f, type,
                     nativeSignature(TYPE_VOID, TYPE_PT3F, TYPE_INT, TYPE_FLOAT, TYPE_FLOAT));
  }
  return defaultClassHandler(object, msg);
}

// Builds group > billboard > xform, with the icon and textXform side by side under xform and the
// text under textXform. Moving the billboard thus carries everything, while textXform shifts only
// the number. The group and material must be set beforehand, and the caller owns the result.
eGamePointsManager::Bubble* eGamePointsManager::createBubble() {
  auto* b = new Bubble;
  b->xform = new eTransform("GamePoint xform", nullptr);
  b->textXform = new eTransform("GamePoint text xform", nullptr);
  b->billboard = new eBillboard("GamePoint billboard");
  static_cast<eGroup*>(m_group.get())->attachChild(b->billboard.get());
  b->billboard->attachChild(b->xform.get());
  b->xform->setRotation(creationRotation());
  b->xform->setScale(FLIPPED_SCALE);
  b->billboard->setFull(false);
  b->bubble = createCenteredIconFromMaterial(m_material.get(), BUBBLE_SIZE, BUBBLE_SIZE);
  b->xform->attachChild(b->bubble.get());
  b->xform->attachChild(b->textXform.get());
  b->text = new eTextField(TEXT_CHARACTERS);
  b->textXform->attachChild(b->text.get());
  hide(*b);
  return b;
}

void eGamePointsManager::hide(Bubble& b) {
  b.active = false;
  b.elapsed = 0;
  // Only the billboard's flags are cleared, since the icon and text hang beneath it.
  b.billboard->clearFlags(HIDDEN_FLAGS);
}

void eGamePointsManager::releaseBubbles() {
  for (Bubble* b : m_bubbles) delete b;
  m_bubbles.clear();
}

void eGamePointsManager::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::current();
  if (!scene) return;
  m_group = scene->findByName(GROUP_NAME);
  if (!m_group) {
    m_group = new eEnvironment(GROUP_NAME);
    scene->attachChild(m_group.get());
    m_material = createMaterialFromFile(BUBBLE_MATERIAL, eMaterial::TM_BLEND, false, false);
    for (int i = 0; i < BUBBLES; ++i) m_bubbles.push_back(createBubble());
    turnCollisionOff(m_group.get(), false, false);
  }
  scene->addUpdateListener(this);
  // Remembered so that end() leaves the scene that was joined, even if another one is current by
  // then.
  m_listenedScene = scene;
}

void eGamePointsManager::end() {
  Gadget::end();
  if (m_group) {
    releaseBubbles();
    m_material = nullptr;
    m_group = nullptr;
  }
  if (m_listenedScene) m_listenedScene->removeUpdateListener(this);
  m_listenedScene = nullptr;
}

void eGamePointsManager::restart() {
  Gadget::restart();
  for (Bubble* b : m_bubbles) hide(*b);
}

void eGamePointsManager::showPoints(const ePoint3& where, int points, float duration, float size) {
  Bubble* free = nullptr;
  for (Bubble* b : m_bubbles)
    if (!b->active) {
      free = b;
      break;
    }
  if (!free) return;
  free->duration = duration;
  free->start = where;
  // The rise is applied here, so a later rotateBillboard call doesn't bend the path of a bubble
  // already in flight.
  free->end = where + free->rise;
  free->billboard->setPosition(where);
  free->billboard->setScale(size);
  free->text->setText(eString::format("%i", points).c_str());
  free->negative = points < 0;
  const float* tint = free->negative ? NEGATIVE_TINT : POSITIVE_TINT;
  free->text->setColor(tint[0], tint[1], tint[2], tint[3], -1);
  eFont* font = free->text->getFont();
  const eWString wide = eWString::eWStringFromString(eString::format("%i", points));
  const float w = font ? font->getTextWidth(wide.c_str(), 1) : 0;
  const float h = lineHeight(font, free->text->scale);
  // Shifts the number back by half its size to centre it on the icon: a 40 by 20 text goes to
  // (-20, -10).
  free->textXform->setPosition(ePoint3{-w / 2, -h / 2, 0});
  free->active = true;
  free->billboard->setFlags(SHOWN_FLAGS);
  free->elapsed = 0;
}

void eGamePointsManager::postUpdate() {
  const eScene* scene = eScene::current();
  const float dt = scene ? scene->lastStep() : 0;
  for (Bubble* b : m_bubbles) {
    if (!b->active) continue;
    // A duration of zero or less would divide badly; t = 1 puts the bubble at its end point, fully
    // faded.
    const float t = b->duration > 0 ? b->elapsed / b->duration : 1;
    // Alpha is 1 at t = 0.75, 0.5 at 0.875 and 0 at 1. The factor 4 is 1 / (1 - FADE_START) and
    // must change with it.
    const float alpha = t < FADE_START ? 1 : std::clamp(1 - (t - FADE_START) * 4, 0.0f, 1.0f);
    b->bubble->setAlpha(alpha);
    const float* tint = b->negative ? NEGATIVE_TINT : POSITIVE_TINT;
    b->text->setColor(tint[0], tint[1], tint[2], alpha, -1);
    b->billboard->setPosition(b->start + (b->end - b->start) * t);
    // Time advances after drawing, so the first update shows the start point. With duration 1 and
    // steps of 0.25, the bubble is drawn at t = 0, 0.25, 0.5, 0.75 and 1, then hidden.
    if (b->elapsed + dt <= b->duration)
      b->elapsed += dt;
    else
      hide(*b);
  }
}

// Changes only the bubbles in the pool at the time of the call; those created later get the
// default rotation and rise.
void eGamePointsManager::rotateBillboard(bool on) {
  eQuat rotation = creationRotation();
  ePoint3 rise{0, 0, RISE};
  if (on) {
    eQuat half = eQuat::identity();
    half.setAxisAngle(0, 0, 1, HALF_TURN);
    rotation = creationRotation() * half;
    // The observer's orientation is its right, look and up axes; the third, up, lifts the bubbles on the screen.
    const eObserver* observer = eBillboard::camera();
    // The camera's up axis is sampled once, so the rise doesn't follow later camera turns until
    // this is called again. Without a camera, z is up.
    rise = (observer ? observer->up() : ePoint3{0, 0, 1}) * TURNED_RISE;
  }
  for (Bubble* b : m_bubbles) {
    b->xform->setRotation(rotation);
    b->rise = rise;
    b->xform->setScale(FLIPPED_SCALE);
    b->billboard->setFull(on);
  }
}

eGamePointsManager& theGamePointsManager() {
  static eGamePointsManager* s_manager = [] {
    auto* m = new eGamePointsManager;
    // The extra reference is never released, so the manager outlives whatever references come and
    // go.
    m->ref();
    return m;
  }();
  return *s_manager;
}
