/*
 * Sets the game's time scale after each scene update. The scale is the product of a script factor,
 * the hero's closeness to a tracked enemy and a decay that runs after the leader's death. Scripts
 * change these inputs through the native functions and the "startTrackingEnemy" message; begin()
 * and end() add and remove the scene listener that drives postUpdate(), which passes the result of
 * step() to the gadget host.
 */
#include "engine/gadgets/SlowMotionCtrl.h"

#include <cmath>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eSlowMotionCtrl, eSlowMotionCtrl, &eSlowMotionCtrl::classHandler)

namespace {
// The cast is unchecked, so callers must already know the object's type, as classHandler() does
// through isKindOf.
eSlowMotionCtrl* self(eObject* object) { return static_cast<eSlowMotionCtrl*>(object); }

ScriptCell nativeLeaderDied(eObject* object, ScriptCell) {
  self(object)->leaderDied();
  return 0;
}
ScriptCell nativeStopTrackingEnemy(eObject* object, ScriptCell) {
  self(object)->trackEnemy(nullptr);
  return 0;
}
ScriptCell nativeShowDeadFrames(eObject*, ScriptCell frames) {
  theGadgetHost().setSimulationStopped(cellToInt(frames));
  return 0;
}
ScriptCell nativeIsTrackingEnemy(eObject* object, ScriptCell) {
  return cellFromInt(self(object)->trackedEnemy() != nullptr);
}
ScriptCell nativeSetSlowDownFactor(eObject* object, ScriptCell factor) {
  self(object)->setSlowDownFactor(cellToFloat(factor));
  return 0;
}
}  // namespace

void eSlowMotionCtrl::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (eScene* scene = eScene::current()) scene->addUpdateListener(this);
}

eSlowMotionCtrl::eSlowMotionCtrl() { setName(GADGET_NAME); }
eSlowMotionCtrl::~eSlowMotionCtrl() = default;

void eSlowMotionCtrl::end() {
  if (eScene* scene = eScene::current()) scene->removeUpdateListener(this);
  m_enemy = nullptr;
  Gadget::end();
}

void eSlowMotionCtrl::restart() {
  m_sinceLeaderDied = 0;
  m_leaderDied = false;
  m_enemy = nullptr;
  m_factor = 1;
}

void eSlowMotionCtrl::trackEnemy(Actor* enemy) { m_enemy = enemy; }

// An enemy that is no longer begun counts as untracked although m_enemy still refers to it, so
// step() stops slowing for it without being told.
Actor* eSlowMotionCtrl::trackedEnemy() const { return m_enemy && m_enemy->isBegun() ? m_enemy.get() : nullptr; }

// The distance is horizontal, from the hero to a point that turns with the enemy's rotation, and
// is not taken below NEAREST_DISTANCE, which keeps the scale from reaching 0 at contact. For
// example, half of SLOW_DISTANCE gives 0.5 if that is above the minimum; one LEADER_DEATH_DECAY
// after the death this is multiplied by about 0.37, giving 0.18. Without a hero or an enemy, that
// part stays 1.
float eSlowMotionCtrl::step(float dt) {
  float a = 1;
  Actor* hero = theGadgetHost().getHero();
  if (Actor* enemy = trackedEnemy(); enemy && hero) {
    const ePoint3 p = enemy->local().pos + enemy->local().rot.rotateVector(ePoint3{0, 0, ENEMY_POINT_HEIGHT});
    const float dx = hero->world().pos.x - p.x;
    const float dy = hero->world().pos.y - p.y;
    const float d = sqrtf(dx * dx + dy * dy);
    if (d < SLOW_DISTANCE) a = (d > NEAREST_DISTANCE ? d : NEAREST_DISTANCE) / SLOW_DISTANCE;
  }
  if (m_leaderDied) {
    m_sinceLeaderDied += dt;
    a *= expf(-m_sinceLeaderDied / LEADER_DEATH_DECAY);
  }
  return m_factor * a;
}

void eSlowMotionCtrl::postUpdate() {
  eScene* scene = eScene::current();
  theGadgetHost().setTimeScale(step(scene ? scene->anim().lastStep() : 0));
}

int eSlowMotionCtrl::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    e->enumSimpleProc("leaderDied", &nativeLeaderDied, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("stopTrackingEnemy", &nativeStopTrackingEnemy, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("showDeadFrames", &nativeShowDeadFrames, type, nativeSignature(TYPE_VOID, TYPE_INT));
    e->enumMessage("startTrackingEnemy", Actor::staticTypeInfo());
    e->enumSimpleProc("isTrackingEnemy", &nativeIsTrackingEnemy, type, nativeSignature(TYPE_BOOL));
    e->enumSimpleProc("setSlowDownFactor", &nativeSetSlowDownFactor, type, nativeSignature(TYPE_VOID, TYPE_FLOAT));
    return defaultClassHandler(object, msg);
  }
  // Apart from enumeration, only "startTrackingEnemy" carrying an Actor is accepted. Anything
  // else, a null reference included, answers -1 and leaves the tracked enemy unchanged.
  if (!object || !object->isKindOf<eSlowMotionCtrl>() || !msg->is("startTrackingEnemy") ||
      !msg->isKindOf<eRefMsg>())
    return -1;
  eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
  if (!v || !v->isKindOf<Actor>()) return -1;
  self(object)->trackEnemy(static_cast<Actor*>(v));
  return 1;
}

// The controller is created on the first call and shared by all callers. The extra reference taken
// here is never released, so it stays alive when other holders let go of theirs.
eSlowMotionCtrl* theSlowMotionCtrl() {
  static eSlowMotionCtrl* s_ctrl = [] {
    auto* c = new eSlowMotionCtrl;
    c->ref();
    return c;
  }();
  return s_ctrl;
}
