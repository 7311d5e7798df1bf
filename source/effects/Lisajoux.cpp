/*
 * Each curve set goes through idle, flying and arrived states, kept in its active and arrived
 * fields. begin builds the sets from one particle resource, attachTo launches the next set in turn
 * around a node, and postUpdate moves the flying sets until they reach the goal, then hides them
 * once their particles have had time to die down. Time passes only in postUpdate, so the object
 * must have joined the scene updates, which begin does last.
 */
#include "effects/Lisajoux.h"

#include <cmath>
#include <cstddef>

#include "core/io/Paths.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eLisajoux, eLisajoux, &eLisajoux::handleClassMsg)

namespace {
constexpr float DEG = 0.017453292f;
constexpr float X_RATE = 0.033052634f, X_SPIN = 0.10466667f;
constexpr float Y_RATE = 0.044857144f, Y_SPIN = 0.03925f;
constexpr float Z_RATE = 0.015700001f;
constexpr float HALF_TURN = 180, Z_STEP = 15, FULL_TURN = 360, QUARTER_TURN = 90;
}  // namespace

eLisajoux::eLisajoux() = default;
eLisajoux::~eLisajoux() { m_updates.leave(this); }

// Messages are acted on only with an object; the property request needs none. "attachTo" still
// goes to the default handler afterwards, whereas "setTargetByGadget" ends here with 1.
int eLisajoux::handleClassMsg(eObject* object, eMsg* msg) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("attachTo", eTransform::staticTypeInfo());
    e->enumMessage("setTargetByGadget", Gadget::staticTypeInfo());
    e->enumStringProp("particleName", offsetof(eLisajoux, particleName), "eLisajoux particle name is invalid");
    e->enumIntProp("numCurveXforms", offsetof(eLisajoux, numCurveXforms), 2);
    e->enumIntProp("numCurves", offsetof(eLisajoux, numCurves), 3);
    e->enumFloatProp("rx", offsetof(eLisajoux, rx), 48);
    e->enumFloatProp("ry", offsetof(eLisajoux, ry), 48);
    e->enumFloatProp("rz", offsetof(eLisajoux, rz), 48);
    e->enumFloatProp("goUp", offsetof(eLisajoux, goUp), 0);
    e->enumFloatProp("timeScale", offsetof(eLisajoux, timeScale), 4);
    e->enumFloatProp("scale", offsetof(eLisajoux, scale), 1);
    e->enumIntProp("timeBase", offsetof(eLisajoux, timeBase), TIME_SQUARE);
    e->enumIntConst("TIME_LINEAR", TIME_LINEAR);
    e->enumIntConst("TIME_SQUARE", TIME_SQUARE);
    e->enumIntConst("TIME_SINF", TIME_SINF);
    return defaultClassHandler(object, msg);
  }
#pragma GCC diagnostic pop
  auto* g = static_cast<eLisajoux*>(object);
  if (!g) return defaultClassHandler(object, msg);
  if (msg->is("setTargetByGadget")) {
    // A pick-up carries no target link of its own, so its target is the application's (a null target).
    g->m_target = nullptr;
    return 1;
  }
  if (msg->is("attachTo")) g->attachTo(payloadAs<eNode>(msg));
  return defaultClassHandler(object, msg);
}

// Each coordinate is a sine, a cosine or a product of them, so it stays within -1 to 1 and the
// caller scales it by rx, ry and rz. The index k keeps the transforms of a set apart: at t = 0, z
// is 0 for k = 0 and 0.5 for k = 2.
void eLisajoux::curvePoint(ePoint3& out, float t, float k, float phase) {
  const float g = (phase + HALF_TURN * k) * DEG;
  out.x = std::cos(X_RATE * t) * std::sin(HALF_TURN * k * DEG + X_SPIN * t + phase);
  out.y = std::cos(Y_RATE * t + g) * std::cos(Y_SPIN * t - k * g);
  out.z = std::sin(Z_STEP * k * DEG + Z_RATE * t);
}

void eLisajoux::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_target = nullptr;
  // Existing sets are kept when begin runs again without an end; building twice would double the
  // transforms and join the updates a second time.
  if (!m_instances.isEmpty()) return;
  eScene* scene = eScene::current();
  const eString groupName = eString("lisajoux: ") + actor->getScriptName(false) + " / " + name();
  // The group is looked up by a name made of actor and gadget, so a group left from an earlier
  // begin is used again.
  eNode* found = scene ? findNode(scene, groupName) : nullptr;
  if (found && found->isKindOf<eGroup>()) {
    m_group = static_cast<eGroup*>(found);
  } else {
    m_group = new eGroup(groupName, nullptr);
    if (scene) scene->attachChild(m_group.get());
  }
  eRefPtr<eRefCounter> loaded = eResourceStorage::instance().getObject(particleName, &loadParticleResource);
  if (!loaded || !loaded->isKindOf<eNode>())
    error("%s%s: no particle effect can be read from it", getBuildDirectory().c_str(), particleName.c_str());
  // The loaded resource itself is not put into the scene: a clone of it goes under the prototype,
  // and each curve transform is cloned from that. The defaults of 3 curves and 2 transforms make 6
  // copies, each held by both its set and the group.
  Cloner first;
  eRefPtr<eTransform> prototype(new eTransform(TRANSFORM_NAME, nullptr));
  prototype->attachChild(first.cloneAs(static_cast<eNode*>(loaded.get())));
  const ePoint3 home = worldPositionOf(actor);
  for (int c = 0; c < numCurves; ++c) {
    eRefPtr<eLisajouxInstace> set(new eLisajouxInstace);
    m_instances.append(set);
    for (int k = 0; k < numCurveXforms; ++k) {
      Cloner cloner;
      eRefPtr<eTransform> xform(cloner.cloneAs(prototype.get()));
      xform->setPosition(home);
      xform->setScale(scale);
      xform->invalidateBound();
      prepareSceneForDrawing(xform.get());
      set->transforms.append(xform);
      m_group->attachChild(xform.get());
    }
    set->active = 0;
  }
  m_updates.join(this);
}

// Sets are used in rotation, so with three sets the fourth call takes the first one again even if
// it is still flying. The node is not counted and must stay alive until the set arrives, because
// postUpdate reads its position at each step.
void eLisajoux::attachTo(eNode* node) {
  if (m_instances.isEmpty() || !node) return;
  eLisajouxInstace* set = m_instances[m_nextInstance].get();
  m_nextInstance = (m_nextInstance + 1) % m_instances.count();
  set->attachNode = node;
  const ePoint3 at = worldPositionOf(node);
  for (const eRefPtr<eTransform>& xform : set->transforms) {
    if (xform->childCount() > 0) restartThenPlayEmitters(xform->child(0));
    set->active = 1;
    set->time = 0;
    set->arrived = false;
    // Drawn once per transform but stored per set, so the last draw holds for the whole set.
    set->phase = FULL_TURN * randomFloat01();
    xform->setPosition(at);
  }
  // Enabled only after all of them have been moved to the node, so none can appear at its old
  // place.
  for (const eRefPtr<eTransform>& xform : set->transforms) xform->setFlags(eNode::ENABLED);
}

void eLisajoux::postUpdate() {
  ePoint3 target;
  if (const eNode* t = m_target ? m_target : getTargetOrAppDefault()) {
    target = worldPositionOf(t);
  } else {
    // With no target nothing advances, not even the clock of a set that has already arrived.
    return;
  }
  target.z += TARGET_RAISE;
  const float step = sceneAnimStep();
  for (const eRefPtr<eLisajouxInstace>& set : m_instances) {
    if (set->active == 0) continue;
    // With the default timeScale of 4, a set arrives after 12.5 units of step time and is hidden
    // after 50.
    set->time += step * timeScale;
    float f = set->time / FLIGHT_TIME;
    if (set->arrived) {
      if (f <= HIDE_FACTOR) continue;
      for (const eRefPtr<eTransform>& xform : set->transforms) xform->clearFlags(eNode::ENABLED);
      set->active = 0;
      continue;
    }
    ePoint3 goal = target;
    // A positive goUp replaces the target by a point that far above the node, which makes the set
    // rise in place.
    if (goUp > 0 && set->attachNode) goal = worldPositionOf(set->attachNode) + ePoint3{0, 0, goUp};
    const ePoint3 centre = set->attachNode ? worldPositionOf(set->attachNode) : goal;
    // Runs once per flight, because arrived diverts later steps. Clamping f to 1 makes the final
    // placement exactly the goal.
    if (f >= 1) {
      for (const eRefPtr<eTransform>& xform : set->transforms)
        if (xform->childCount() > 0) finishEmitters(xform->child(0));
      set->arrived = true;
      f = 1;
    } else {
      set->arrived = false;
    }
    // The share of the way to the goal. At f = 0.5 it is 0.25 for TIME_SQUARE, about 0.71 for
    // TIME_SINF and 0.5 otherwise.
    const float a = timeBase == TIME_SQUARE ? f * f : timeBase == TIME_SINF ? std::sin(f * QUARTER_TURN * DEG) : f;
    for (int k = 0; k < set->transforms.count(); ++k) {
      ePoint3 c;
      curvePoint(c, set->time, float(k), set->phase);
      const ePoint3 p = centre + ePoint3{rx * c.x, ry * c.y, rz * c.z + CURVE_RAISE};
      eTransform* xform = set->transforms[k].get();
      // Blending the curve point with the goal shrinks the swirl as it travels, until at a = 1 the
      // curve has no influence.
      xform->setPosition(p * (1 - a) + goal * a);
      xform->invalidateBound();
    }
  }
}

// Time, phase and node are left as they are, because attachTo sets them anew before the next
// flight.
void eLisajoux::restart() {
  Gadget::restart();
  m_nextInstance = 0;
  for (const eRefPtr<eLisajouxInstace>& set : m_instances) {
    for (const eRefPtr<eTransform>& xform : set->transforms) {
      if (xform->childCount() > 0 && owner()) xform->child(0)->restart(&owner()->anim());
      set->active = 0;
      xform->clearFlags(eNode::ENABLED | eNode::INITIALLY_ENABLED);
    }
  }
}

void eLisajoux::end() {
  if (!m_instances.isEmpty()) {
    // Emptying the array is also what lets a later begin build the sets again.
    m_instances.freeStorage();
    m_updates.leave(this);
  }
  Gadget::end();
}
