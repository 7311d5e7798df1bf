/*
 * Keeps a list of target transforms and draws a point for them over a radar picture. Targets
 * arrive as messages through classHandler, while begin builds one root with the picture and a
 * fixed pool of disabled point transforms below it. update then pairs list entry i with pool entry
 * i on every run, so a point belongs to a place in the list and not to a particular target. The
 * root has to exist before the picture or the points can be attached, and end drops the whole
 * tree.
 */
#include "ui/Radar.h"

#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/lang/ScriptCell.h"
#include "core/platform/Log.h"
#include "engine/geometry/TriMesh.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "net/splitscreen/theMPGame.h"
#include "ui/UIManager.h"

E_IMPLEMENT_TABLE_CLASS(eRadar, eRadar, &eRadar::classHandler)

#define radarFatal(...) (eLogf_SetLocation("radar", __LINE__), eLogf_Error(__VA_ARGS__))

namespace {
// A full turn is 65536 units, so 90 degrees become 16384.
constexpr float DEGREES_TO_ANGLE16 = 182.04445f;
constexpr float DEFAULT_POS_X = 612;
constexpr float DEFAULT_POS_Y = 20;
constexpr const char* TARGET_MESSAGES[] = {"addTarget", "removeTarget"};
constexpr const char* SWITCH_MESSAGES[] = {"showRadar", "hideRadar"};

eRadar* self(eObject* object) { return static_cast<eRadar*>(object); }

// Answers null when the message carries no reference, a null one or an object of another type;
// classHandler then leaves the list alone but still counts the message as handled.
eTransform* transformArgument(eMsg* msg) {
  if (!msg->isKindOf<eRefMsg>()) return nullptr;
  eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
  return v && v->isKindOf<eTransform>() ? static_cast<eTransform*>(v) : nullptr;
}

ScriptCell nativeSetScl(eObject* object, ScriptCell s) {
  self(object)->setScl(cellToFloat(s));
  return 0;
}
ScriptCell nativeReloadIcon(eObject* object, ScriptCell name) {
  self(object)->reloadIcon(cellToString(name));
  return 0;
}

// Detaches before letting go, because the pointer is still needed to take the node out of its
// parent. A null pointer is left as it is, so begin and end can call this at any stage.
void release(eRefPtr<eTriMesh>& node) {
  if (node) node->detach();
  node = nullptr;
}
void release(eRefPtr<eTransform>& node) {
  if (node) node->detach();
  node = nullptr;
}

// The observer of the owner's player: the first player's for the first player's hero, else the second's.
eObserver* playerObserver(Actor* owner) {
  eMPGame& game = theMPGame();
  const bool first = game.entry(0).actor.get() == owner;
  return game.entry(first ? 0 : 1).observer.get();
}
}  // namespace

eRadar::eRadar() {
  m_radarPosX.set(DEFAULT_POS_X);
  m_radarPosY.set(DEFAULT_POS_Y);
}

eRadar::~eRadar() = default;

void eRadar::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (eScene* scene = eScene::current()) {
    m_radarPosX.setClock(&scene->eventSys());
    m_radarPosY.setClock(&scene->eventSys());
  }
  eGroup* group = theUIManager().getPlayerUIGroup(actor, false);
  // Releasing the previous root first lets begin run again without leaving an old radar in the
  // group.
  release(m_root);
  m_root = new eTransform("_radarXform", nullptr);
  if (group) group->attachChild(m_root.get(), -1);
  reloadIcon(m_radarIconName);
  for (eRefPtr<eTriMesh>& p : m_points) release(p);
  for (eRefPtr<eTransform>& t : m_targetXforms) release(t);
  m_points.clear();
  m_targetXforms.clear();
  // One transform and point per allowed target are made up front and start disabled; update
  // enables those that have a target to show.
  for (int i = 0; i < m_maxNumTargets; ++i) {
    eRefPtr<eTransform> xform = new eTransform("_targetXforms", nullptr);
    m_targetXforms.append(xform);
    m_root->attachChild(xform.get(), -1);
    xform->clearFlags(eNode::ENABLED);
    eRefPtr<eTriMesh> point = createIconFromFile(POINT_ICON, m_targetSize, true);
    m_points.append(point);
    xform->attachChild(point.get(), -1);
    xform->setPosition({0, 0, 0});
  }
  m_root->setPosition(
      {virtualScreenWidth() / LAYOUT_WIDTH * m_radarPosX.getValue() - LAYOUT_SHIFT, m_radarPosY.getValue(), 0});
  prepareSceneForDrawing(m_root.get());
}

// The old picture goes even when there is no root. Without a root nothing new is made, so a call
// before begin has no lasting effect; begin loads m_radarIconName itself.
void eRadar::reloadIcon(const eString& fileName) {
  release(m_icon);
  if (!m_root) return;
  m_icon = createIconFromFile(fileName, m_radarSize, true);
  m_root->attachChild(m_icon.get(), -1);
  prepareSceneForDrawing(m_icon.get());
}

// Scales the picture and the points together, as both hang under the root. begin makes a new root,
// so an earlier scale does not carry over.
void eRadar::setScl(float s) {
  if (m_root) m_root->setScale(s);
}

// Drops the height, shortens the offset to the range, turns it by the yaw and maps the range onto
// the rim. With size 128 the rim is 64 - 16 = 48. At range 2048 and yaw 0, an offset of (-1024, 0)
// gives x = 48 * 0.5 + 2 = 26, and (-4096, 0) is cut to -2048 and gives 50. The x sign flips
// because the offset runs from target to owner. The range divides, so it must not be zero.
ePoint3 eRadar::pointOffset(const ePoint3& offset, float yawDegrees) const {
  ePoint3 d{offset.x, offset.y, 0};
  const float length = d.length();
  if (length > m_maxRadarRange) d = d * (m_maxRadarRange / length);
  const eQuat turn = eQuat().setAxisAngle16(ePoint3{0, 0, 1}, int32_t(yawDegrees * DEGREES_TO_ANGLE16));
  const ePoint3 v = turn.rotateVector(d) * (1 / m_maxRadarRange);
  const float rim = m_radarSize / 2 - RIM_INSET;
  return {-rim * v.x + POINT_SHIFT_X, rim * v.y, 0};
}

void eRadar::update(eAnimate*) {
  Actor* actor = owner();
  if (!actor || !m_root) return;
  const float half = m_radarSize / 2;
  // With a 640 wide overlay and the defaults, x is 612 - 128 + 64 = 548 and y is 20 + 64 = 84. The
  // position is set anew here because the two FloatValues may change over time.
  m_root->setPosition({virtualScreenWidth() / LAYOUT_WIDTH * m_radarPosX.getValue() - LAYOUT_SHIFT + half,
                       m_radarPosY.getValue() + half, 0});
  m_root->invalidateBound();
  // All points are switched off first, so those left over after the list shrinks or a target is
  // disabled do not linger.
  for (eRefPtr<eTransform>& t : m_targetXforms) t->clearFlags(eNode::ENABLED);
  // Runs backwards so that a removal does not shift an entry that is still to be tested.
  for (int i = m_targets.count() - 1; i >= 0; --i)
    if (!m_targets[i]->parent()) m_targets.removeOrdered(i);
  eObserver* observer = playerObserver(actor);
  const float yaw = observer ? observer->yaw() : 0;
  for (int i = 0; i < m_targets.count() && i < m_targetXforms.count(); ++i) {
    eTransform* target = m_targets[i].get();
    // A disabled target keeps its place in the list and merely shows no point, so it reappears
    // once enabled.
    if (!(target->flags() & eNode::ENABLED)) continue;
    eTransform* xform = m_targetXforms[i].get();
    xform->setFlags(eNode::ENABLED);
    xform->setPosition(pointOffset(actor->world().pos - target->world().pos, yaw));
    xform->invalidateBound();
  }
}

// Duplicates are looked for before the limit is tested, so adding a listed target again to a full
// list is harmless, while a seventeenth new one with the default limit of 16 is fatal.
void eRadar::addTarget(eTransform* target) {
  for (const eRefPtr<eTransform>& t : m_targets)
    if (t.get() == target) return;
  if (m_targets.count() >= m_maxNumTargets) radarFatal("too many targets in radar !");
  m_targets.append(eRefPtr<eTransform>(target));
}

// Can stop at the first match because addTarget keeps entries unique; an unlisted target changes
// nothing.
void eRadar::removeTarget(eTransform* target) {
  for (int i = 0; i < m_targets.count(); ++i) {
    if (m_targets[i].get() != target) continue;
    m_targets.removeOrdered(i);
    return;
  }
}

// Switches the root's flag, which update never touches, so a hidden radar stays hidden while its
// points are kept current.
void eRadar::showRadar(bool on) {
  if (!m_root) return;
  if (on)
    m_root->setFlags(eNode::ENABLED);
  else
    m_root->clearFlags(eNode::ENABLED);
}

// Forgets the targets but keeps the nodes. Targets have to be added again, and the next update
// switches the old points off.
void eRadar::restart() { m_targets = eArray<eRefPtr<eTransform>>(); }

// The root goes last, after the nodes attached to it. With m_root null, update, setScl, showRadar
// and reloadIcon then do nothing visible.
void eRadar::end() {
  Gadget::end();
  release(m_icon);
  for (eRefPtr<eTriMesh>& p : m_points) release(p);
  for (eRefPtr<eTransform>& t : m_targetXforms) release(t);
  m_points.clear();
  m_targetXforms.clear();
  release(m_root);
  m_targets.clear();
}

int eRadar::classHandler(eObject* object, eMsg* msg) {
  // Declaring the two position properties needs no object, so one shared FloatValue does it for
  // the class; reads and writes go to the object's own values further down.
  static FloatValue posDeclaration;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  const size_t posXPlace = offsetof(eRadar, m_radarPosX);
  const size_t posYPlace = offsetof(eRadar, m_radarPosY);
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    e->enumFloatProp("radarSize", offsetof(eRadar, m_radarSize), 128);
    e->enumFloatProp("targetSize", offsetof(eRadar, m_targetSize), 16);
    e->enumFloatProp("maxRadarRange", offsetof(eRadar, m_maxRadarRange), 2048);
    e->enumIntProp("maxNumTargets", offsetof(eRadar, m_maxNumTargets), 16);
    e->enumStringProp("radarIconName", offsetof(eRadar, m_radarIconName), "menu\\ui\\radar.tga");
#pragma GCC diagnostic pop
    for (const char* name : TARGET_MESSAGES) e->enumMessage(name, eTransform::staticTypeInfo());
    for (const char* name : SWITCH_MESSAGES) e->enumMessage(name, nullptr);
    for (const char* name : TARGET_MESSAGES) e->enumListener(name, &classHandler, eTransform::staticTypeInfo());
    for (const char* name : SWITCH_MESSAGES) e->enumListener(name, &classHandler, nullptr);
    e->enumSimpleProc("setScl", &nativeSetScl, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    e->enumSimpleProc("reloadIcon", &nativeReloadIcon, type, nativeSignature(TYPE_VOID, TYPE_STR));
    posDeclaration.handleClassMsg(nullptr, posXPlace, "radarPosX", msg, DEFAULT_POS_X);
    posDeclaration.handleClassMsg(nullptr, posYPlace, "radarPosY", msg, DEFAULT_POS_Y);
    return defaultClassHandler(object, msg);
  }
  // self casts without a check, so the type has to be tested before it is used.
  if (!object || !object->isKindOf<eRadar>()) return defaultClassHandler(object, msg);
  eRadar* radar = self(object);
  if (msg->is("addTarget") || msg->is("removeTarget")) {
    eTransform* target = transformArgument(msg);
    if (target && msg->is("addTarget")) radar->addTarget(target);
    if (target && msg->is("removeTarget")) radar->removeTarget(target);
    return 1;
  }
  if (msg->is("showRadar")) return radar->showRadar(true), 1;
  if (msg->is("hideRadar")) return radar->showRadar(false), 1;
  int answer = radar->m_radarPosX.handleClassMsg(object, posXPlace, "radarPosX", msg, DEFAULT_POS_X);
  // -1 means that the property did not take the message, and the next handler gets its turn.
  if (answer != -1) return answer;
  answer = radar->m_radarPosY.handleClassMsg(object, posYPlace, "radarPosY", msg, DEFAULT_POS_Y);
  if (answer != -1) return answer;
  return defaultClassHandler(object, msg);
}
