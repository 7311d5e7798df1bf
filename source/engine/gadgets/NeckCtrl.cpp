/*
 * Aims a bone by working out, on each active update, the direction between a reference transform
 * and the target point, then handing the result to the look-at base class. The usual path makes
 * two clamped angles, one horizontal and one vertical, optionally swayed by a procedural wobble;
 * the other path builds a full rotation and uses neither limits nor wobble. Bone and reference
 * names are resolved in begin, while messages switch the aiming, its horizontal part and the
 * target at run time. The base update runs last so that it sees the angles set in the same call.
 */
#include "engine/gadgets/NeckCtrl.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/anim/Animate.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/gadgets/DirectionCtrl.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/vm/State.h"

E_IMPLEMENT_TABLE_CLASS(eNeckCtrl, eNeckCtrl, &eNeckCtrl::classHandler)

namespace {
constexpr float DEG = 3.14159265f / 180;

// Limits arrive in degrees and are compared in angle units: 45 degrees becomes 8192, so an angle
// of 10000 is cut to 8192.
int32_t limited(int32_t angle, float minDegrees, float maxDegrees) {
  const int32_t lo = int32_t(minDegrees * eNeckCtrl::ANGLE_UNITS_PER_DEGREE);
  const int32_t hi = int32_t(maxDegrees * eNeckCtrl::ANGLE_UNITS_PER_DEGREE);
  return angle < lo ? lo : (angle > hi ? hi : angle);
}

// Axis 0 is x and 2 is z; every other value, the default 1 included, gives y.
ePoint3 unitAxis(int32_t axis) {
  return axis == 0 ? ePoint3{1, 0, 0} : (axis == 2 ? ePoint3{0, 0, 1} : ePoint3{0, 1, 0});
}
}  // namespace

eNeckCtrl::eNeckCtrl() = default;
eNeckCtrl::~eNeckCtrl() = default;

// The bone name is looked up here, ahead of the base class's begin, so a wrong name is reported
// together with the actor's name. The reference is cleared before its own lookup, so one from an
// earlier begin does not linger when the property is empty; update then measures from the actor
// itself.
void eNeckCtrl::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (!actor) return;
  const eString fallback(DEFAULT_BONE);
  const eString bone = state ? state->getGadgetStringProp(this, "boneName", fallback) : fallback;
  if (!actor->findByName(bone)) error("eNeckCtrl cannot find bone %s in actor %s", bone.c_str(), actor->name().c_str());
  eLookAtCtrl::begin(actor, state);
  const eString reference = state ? state->getGadgetStringProp(this, "referenceBone", eString()) : eString();
  m_referenceBone = nullptr;
  if (reference.length() > 0) {
    eNode* found = actor->findByName(reference);
    if (!found || !found->isKindOf<eTransform>())
      error("eNeckCtrl cannot find refernece bone %s in actor %s", reference.c_str(), actor->name().c_str());
    m_referenceBone = static_cast<eTransform*>(found);
  }
  m_active = true;
}

// A target set by script survives a restart, while the wobble starts over and both switches return
// to on.
void eNeckCtrl::restart() {
  eLookAtCtrl::restart();
  m_proceduralTime = 0;
  m_pitchEnabled = true;
  m_active = true;
}

// A script target wins over the hero, and the hero over the observer; with none of them the point
// is the origin. The local offset applies to the hero alone and turns with it.
ePoint3 eNeckCtrl::targetPoint() const {
  if (m_target) return m_target->world().pos;
  if (const Actor* hero = theGadgetHost().getHero()) {
    const ePoint3 h = hero->world().pos;
    if (m_localTargetOffset.squaredLength() < MIN_OFFSET_SQUARED) return h;
    // With m_targetOffsetOnMove set, the offset counts only while the hero moves: a change of 3
    // since its previous position is under STANDING_MOVE, so k is 0 and the hero's own position is
    // returned.
    const bool standing = (h - hero->previousWorld().pos).length() < STANDING_MOVE;
    const float k = m_targetOffsetOnMove && standing ? 0.0f : 1.0f;
    return h + hero->world().rot.rotateVector(m_localTargetOffset * k);
  }
  const eTransform* observer = theGadgetHost().getObserverNode();
  return observer ? observer->local().pos : ePoint3{0, 0, 0};
}

void eNeckCtrl::update(eAnimate* anim) {
  Actor* actor = owner();
  if (isEnabled() && m_active && actor) {
    // The wobble clock advances only while the controller is enabled and active, so it resumes
    // where it stopped.
    m_proceduralTime += anim ? anim->lastStep() : actor->anim().lastStep();
    float w1 = 0, w2 = 0;
    // Two waves of unrelated tempo are summed for each angle, giving a sway in degrees that
    // repeats only after a long time. At time 0 the first pair is 1 + 0, so a scale of 0.3 and a
    // range of 90 give w1 = 27.
    if (m_useProceduralAnimation) {
      const float c = m_proceduralTempo * m_proceduralTime;
      w1 = (std::cos(c * 3.3f * DEG) + std::sin(c * 6.2f * DEG)) * m_proceduralScale *
           std::fabs(m_pitchMaxAngle - m_pitchMinAngle);
      w2 = (std::sin(c * 5.1f * DEG) + std::cos(c * 4.5f * DEG)) * m_proceduralScale *
           std::fabs(m_yawMaxAngle - m_yawMinAngle);
    }
    const eTransform* reference = m_referenceBone ? m_referenceBone : actor;
    // The vector runs from the target to the reference, opposite to the line of sight, so a target
    // straight along negative y gives a horizontal angle of zero.
    ePoint3 d = reference->world().pos + m_refOffset - targetPoint();
    eAxisAngle16 ref = axisAngleFromQuat(reference->world().rot);
    // A turn about negative z equals the opposite turn about positive z, so the sign is flipped to
    // get one consistent heading.
    const int32_t refYaw = ref.axis.z < 0 ? -ref.angle : ref.angle;
    // Positive z is laid along the vector from the target, which leaves negative z facing it. The
    // two cross products, taken with the actor's negative y direction, complete a right-handed set
    // of axes.
    if (m_lookAtNegZ) {
      const ePoint3 z = d.normalized();
      const ePoint3 f = actor->world().rot.rotateVector(ePoint3{0, -1, 0});
      const ePoint3 x = z.cross(f).normalized();
      const ePoint3 y = z.cross(x).normalized();
      const float rows[9] = {x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};
      setTargetRotation(matrixToQuat(rows));
    } else {
      // Lowering the difference by AIM_HEIGHT has the same effect as raising the target by it.
      d.z -= AIM_HEIGHT;
      // This is the horizontal angle relative to the reference's heading, although the settings
      // that bound it carry the pitch name; the yaw settings bound the vertical angle below.
      int32_t a = int32_t(std::atan2(d.x, d.y) * ANGLE_UNITS_PER_RADIAN) - int32_t(-w1 * ANGLE_UNITS_PER_DEGREE) - refYaw;
      // The 16-bit cast wraps the difference to the shorter way round: 340 degrees is 61895 units,
      // which becomes -3641, or -20 degrees. It has to come before the clamp, which would
      // otherwise stop at the wrong limit.
      a = int32_t(int16_t(a)) * int32_t(m_pitchMult);
      a = limited(a, m_pitchMinAngle, m_pitchMaxAngle);
      if (m_allowPitch && m_pitchEnabled) setPitch(a);
      const float horizontal = std::sqrt(d.x * d.x + d.y * d.y);
      // The two minus signs cancel, so the elevation is added to the wobble. With d.z and the
      // horizontal distance both 100 it contributes 45 degrees, or 8192 units.
      int32_t b = int32_t(w2 * ANGLE_UNITS_PER_DEGREE) - int32_t(std::atan2(d.z, horizontal) * -ANGLE_UNITS_PER_RADIAN);
      b = int32_t(int16_t(b)) * int32_t(m_yawMult);
      b = limited(b, m_yawMinAngle, m_yawMaxAngle);
      if (m_allowYaw && extraCtrl()) {
        eQuat q;
        q.setAxisAngle16(unitAxis(m_yawAxis), b);
        if (m_yawPostRotated)
          extraCtrl()->preMultiplyExtraRotation(q);
        else
          extraCtrl()->multiplyExtraRotation(q);
      }
    }
  }
  eLookAtCtrl::update(anim);
}

// Answers whether the hero lies in a cone around the bone's negative y direction, with the cone's
// size taken from the float argument. It is false when either the hero or the bone is absent.
bool eNeckCtrl::status(const eString& name, eRefCounter* argument) {
  if (name.equals("heroInsight") && argument && argument->isKindOf<eFloat>()) {
    const Actor* hero = theGadgetHost().getHero();
    const eTransform* b = bone();
    if (!hero || !b) return false;
    return isInsightCone(b->world().rot.rotateVector(ePoint3{0, -1, 0}), hero->local().pos - b->world().pos,
                         static_cast<eFloat*>(argument)->value);
  }
  return Gadget::status(name, argument);
}

int eNeckCtrl::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("pitchMaxAngle", offsetof(eNeckCtrl, m_pitchMaxAngle), 45);
    e->enumFloatProp("pitchMinAngle", offsetof(eNeckCtrl, m_pitchMinAngle), -45);
    e->enumFloatProp("yawMaxAngle", offsetof(eNeckCtrl, m_yawMaxAngle), 45);
    e->enumFloatProp("yawMinAngle", offsetof(eNeckCtrl, m_yawMinAngle), -45);
    e->enumFloatProp("refOffset.x", offsetof(eNeckCtrl, m_refOffset.x), 0);
    e->enumFloatProp("refOffset.y", offsetof(eNeckCtrl, m_refOffset.y), 0);
    e->enumFloatProp("refOffset.z", offsetof(eNeckCtrl, m_refOffset.z), 0);
    // A polled property has no field offset here; begin reads its value from the state.
    e->enumStringProp("referenceBone", Property::APPLY_POLL, "");
    e->enumBoolProp("allowYaw", offsetof(eNeckCtrl, m_allowYaw), false);
    e->enumBoolProp("allowPitch", offsetof(eNeckCtrl, m_allowPitch), false);
    e->enumBoolProp("yawPostRotated", offsetof(eNeckCtrl, m_yawPostRotated), false);
    e->enumIntProp("yawAxis", offsetof(eNeckCtrl, m_yawAxis), 1);
    e->enumFloatProp("yawMult", offsetof(eNeckCtrl, m_yawMult), 1);
    e->enumFloatProp("pitchMult", offsetof(eNeckCtrl, m_pitchMult), 1);
    e->enumFloatProp("localTargetOffset.x", offsetof(eNeckCtrl, m_localTargetOffset.x), 0);
    e->enumFloatProp("localTargetOffset.y", offsetof(eNeckCtrl, m_localTargetOffset.y), 0);
    e->enumFloatProp("localTargetOffset.z", offsetof(eNeckCtrl, m_localTargetOffset.z), 0);
    e->enumBoolProp("useProceduralAnimation", offsetof(eNeckCtrl, m_useProceduralAnimation), false);
    e->enumFloatProp("proceduralAnimationScale", offsetof(eNeckCtrl, m_proceduralScale), 0.3f);
    e->enumFloatProp("proceduralAnimationTempo", offsetof(eNeckCtrl, m_proceduralTempo), 1);
    e->enumBoolProp("targetOffsetApliedOnTargetMove", offsetof(eNeckCtrl, m_targetOffsetOnMove), false);
    e->enumStatus("heroInsight", eFloat::staticTypeInfo());
    e->enumMessage("activate", nullptr);
    e->enumMessage("deactivate", nullptr);
    e->enumMessage("disablePitch", nullptr);
    e->enumMessage("enablePitch", nullptr);
    e->enumMessage("setTarget", eTransform::staticTypeInfo());
    e->enumBoolProp("lookAtNegZ", offsetof(eNeckCtrl, m_lookAtNegZ), false);
#pragma GCC diagnostic pop
    return eLookAtCtrl::classHandler(object, msg);
  }
  if (object && object->isKindOf<eNeckCtrl>()) {
    auto* n = static_cast<eNeckCtrl*>(object);
    if (msg->is("activate")) {
      n->m_active = true;
      return 1;
    }
    if (msg->is("deactivate")) {
      n->m_active = false;
      // Without this reset the last extra rotation would stay on the bone, since update stops
      // computing new ones.
      if (n->extraCtrl()) n->extraCtrl()->extraRotation = eQuat::identity();
      return 1;
    }
    if (msg->is("disablePitch") || msg->is("enablePitch")) {
      n->m_pitchEnabled = msg->is("enablePitch");
      return 1;
    }
    // A payload that is null or not a transform falls through to the base handler and leaves the
    // present target in place.
    if (msg->is("setTarget") && msg->isKindOf<eRefMsg>()) {
      eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
      if (v && v->isKindOf<eTransform>()) {
        auto* t = static_cast<eTransform*>(v);
        n->m_target = t;
        printf("setTarget\t%s to %s\n", n->owner() ? n->owner()->name().c_str() : "", t->getScriptPath().c_str());
        return 1;
      }
    }
  }
  return eLookAtCtrl::classHandler(object, msg);
}
