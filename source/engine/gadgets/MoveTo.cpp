/*
 * Steps an actor toward a target that may itself be moving. The start message arms the flight and
 * records the opening distance; each update then advances the clock, reads the target afresh and
 * either ends the flight or places the actor one step closer. The flight ends through arrive when
 * time runs out, when the notify distance is reached or when the next step would overshoot, so all
 * three report the same event.
 */
#include "engine/gadgets/MoveTo.h"

#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/anim/Animate.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eMoveTo, eMoveTo, &eMoveTo::classHandler)

namespace {
// Angles for setAxisAngle16 count 65536 units to a full turn, which is 2 pi times this factor.
constexpr float ANGLE_UNITS_PER_RADIAN = 10430.378f;
// The heading and pitch offsets of the aim rotation, as the flight has always used them.
constexpr float HEADING_OFFSET = 3.14f;
constexpr float PITCH_OFFSET = 1.57f;

bool isFreePivot(const eTransform* t) {
  return t->isKindOf<ePivot>() && !t->hasFlags(ePivot::SRP_INHERITANCE);
}
}  // namespace

// The walk tests each transform before climbing, so a free pivot's own local placement is still
// included but nothing above it is. A transform that is itself a free pivot gives just its local
// position.
ePoint3 composedWorldPosition(const eTransform* transform) {
  eSRP srp = transform->local();
  for (eTransform* t = const_cast<eTransform*>(transform); !isFreePivot(t);) {
    eTransform* parent = t->getParentTransform();
    if (!parent) break;
    srp.multiply(parent->local());
    t = parent;
  }
  return srp.pos;
}

eTransform* eMoveTo::target() const {
  if (eTransform* t = m_targetProvider ? m_targetProvider->getTargetOrAppDefault() : getTargetOrAppDefault()) return t;
  return theGadgetHost().getObserverNode();
}

void eMoveTo::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  const eTypeInfo& powerUp = eClassTable::record(eClassRow::ePowerUp);
  m_targetProvider = powerUp.create ? findSiblingGadget(state, &powerUp) : nullptr;
}

// Without an owner or a target the start distance is 0, which makes update shrink by elapsed time
// even when distance scaling is on.
void eMoveTo::start() {
  m_elapsed = 0;
  m_moving = true;
  eTransform* t = target();
  m_startDistance = owner() && t ? (composedWorldPosition(owner()) - t->world().pos).length() : 0;
}

void eMoveTo::restart() {
  m_elapsed = 0;
  m_hasMoved = false;
  m_moving = false;
}

// The flag drops before the message goes out, so a receiver that starts the next flight does not
// have it cancelled here.
void eMoveTo::arrive() {
  m_moving = false;
  sendMsgByName(owner(), "targetReached");
}

void eMoveTo::update(eAnimate* anim) {
  Actor* actor = owner();
  eTransform* t = target();
  if (m_moving && actor && t) {
    const float dt = anim ? anim->lastStep() : actor->anim().lastStep();
    m_elapsed += dt;
    if (m_elapsed > m_maxTime) {
      arrive();
    } else {
      // With the defaults 100, 0 and 50, the speed at elapsed time 25 is 100 + (0 - 100) * 25 / 50
      // = 50.
      const float v = m_initialVelocity + (m_endVelocity - m_initialVelocity) * m_elapsed / m_maxTime;
      const ePoint3 aim = t->world().pos + t->world().rot.rotateVector(ePoint3{0, 0, m_moveToZOffset});
      // The first update after a restart composes the position from the local placements; later
      // ones read the world placement.
      const ePoint3 c = m_hasMoved ? actor->world().pos : composedWorldPosition(actor);
      ePoint3 d = aim - c;
      const float distance = d.normalizeGetLength();
      const ePoint3 step = d * (v * dt);
      // The second test prevents flying past the aim: at distance 30 a speed of 100 and a time
      // step of 0.5 would move 50, so the flight ends instead.
      if (distance < m_notifyDistance || step.length() > distance) {
        arrive();
      } else {
        float shrink = m_elapsed / m_maxTime;
        if (m_useDistanceScale && m_startDistance > MIN_START_DISTANCE) {
          // A positive m_minDistScale shrinks only within that distance, a negative one over the
          // whole start distance, and zero not at all. With a limit of 200 and a distance of 100,
          // k is 0.5 and shrink 0.25, leaving 0.75 of the scale.
          float limit = -1;
          if (m_minDistScale > 0 && distance < m_minDistScale) limit = m_minDistScale;
          if (m_minDistScale < 0) limit = m_startDistance;
          shrink = 0;
          if (limit > 0 && distance < limit) {
            const float k = 1 - std::fmin(std::fmax(distance / limit, 0.0f), 1.0f);
            shrink = k * k;
          }
        }
        // Heading comes from the horizontal part of the step and pitch from its climb. A level
        // step gives atan2(-h, 0), about -1.57, which the offset brings to roughly zero pitch. A
        // vertical step has no usable heading, so that part stays identity.
        const float h = std::sqrt(step.x * step.x + step.y * step.y);
        eQuat aimRot = eQuat::identity();
        if (h > MIN_HEADING_LENGTH)
          aimRot.setAxisAngle16(ePoint3{0, 0, 1},
                                int32_t((std::atan2(step.x, step.y) + HEADING_OFFSET) * ANGLE_UNITS_PER_RADIAN));
        if (step.length() > MIN_HEADING_LENGTH) {
          eQuat pitch;
          pitch.setAxisAngle16(ePoint3{1, 0, 0},
                               int32_t((std::atan2(-h, step.z) + PITCH_OFFSET) * ANGLE_UNITS_PER_RADIAN));
          aimRot = pitch * aimRot;
        }
        eSRP placement;
        // The scale factor applies to the actor's present world scale, not to a stored one, so it
        // compounds over updates.
        placement.initFromScaleRotPos((1 - shrink) * actor->world().scale,
                                      eQuat::slerp(actor->world().rot, aimRot, TURN_SHARE), c + step);
        // The placement is built in world space and must be turned into the parent's space for an
        // actor that inherits from it.
        if (actor->hasFlags(ePivot::SRP_INHERITANCE))
          if (eTransform* parent = actor->getParentTransform()) placement.multiplyInverse(parent->world());
        actor->setSRP(placement);
      }
    }
  }
  // Set on idle updates too, so a flight started later reads the world placement from its first
  // step.
  m_hasMoved = true;
}

int eMoveTo::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("start", nullptr);
    e->enumMessage("restart", nullptr);
    e->enumEvent("targetReached", nullptr);
    e->enumEvent("timeOut", nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("initialVelocity", offsetof(eMoveTo, m_initialVelocity), 100);
    e->enumFloatProp("endVelocity", offsetof(eMoveTo, m_endVelocity), 0);
    e->enumFloatProp("maxTime", offsetof(eMoveTo, m_maxTime), 50);
    e->enumFloatProp("notifyDistance", offsetof(eMoveTo, m_notifyDistance), 20);
    e->enumBoolProp("allowOscilation", offsetof(eMoveTo, m_allowOscilation), true);
    e->enumBoolProp("useDistanceScale", offsetof(eMoveTo, m_useDistanceScale), false);
    e->enumFloatProp("moveToZOffset", offsetof(eMoveTo, m_moveToZOffset), 50);
    e->enumFloatProp("minDistScale", offsetof(eMoveTo, m_minDistScale), -1);
#pragma GCC diagnostic pop
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eMoveTo>()) return defaultClassHandler(object, msg);
  auto* m = static_cast<eMoveTo*>(object);
  if (msg->is("start")) {
    m->start();
    return 1;
  }
  // This restarts the whole actor, not just this gadget's clock and flags.
  if (msg->is("restart") && m->owner()) {
    m->owner()->restart(&m->owner()->anim());
    return 1;
  }
  return -1;
}
