/*
 * Works out the heading of a strafing actor, turning it step by step toward a centre. The
 * strafe_center message names the centre gadget, and scripts switch the active flag by message and
 * read it back as a status. computeRotation keeps its last turned heading and returns it again
 * while there is no centre to turn to.
 */
#include "camera/StrafeTarget.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eStrafeTarget, eStrafeTarget, &eStrafeTarget::handleClassMsg)

using namespace strafeAngles;

int eStrafeTarget::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    for (const char* name : {"acquireRotation", "activate", "deactivate"}) e->enumMessage(name, nullptr);
    e->enumStatus("isActive", nullptr);
    e->enumBoolProp("constrain", offsetof(eStrafeTarget, constrain), true);
    e->enumFloatProp("actorYawStep", offsetof(eStrafeTarget, actorYawStep), 90);
#pragma GCC diagnostic pop
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<eStrafeTarget>()) {
    eStrafeTarget* t = static_cast<eStrafeTarget*>(object);
    if (msg->is("acquireRotation")) {
      if (t->owner()) t->rotation = t->owner()->world().rot;
      return 1;
    }
    if (msg->is("activate") || msg->is("deactivate")) {
      t->active = msg->is("activate");
      return 1;
    }
  }
  return defaultClassHandler(object, msg);
}

void eStrafeTarget::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  actor->registerMsgHandler(this, &eStrafeTarget::onStrafeCenter, "strafe_center",
                            &eClassTable::record(eClassRow::eEggTarget));
}

int eStrafeTarget::onStrafeCenter(eObject* receiver, eMsg* msg) {
  eStrafeTarget* t = static_cast<eStrafeTarget*>(receiver);
  eRefCounter* v = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
  // A message without a gadget clears the centre.
  t->center = v && v->isKindOf<Gadget>() ? static_cast<Gadget*>(v) : nullptr;
  return 1;
}

bool eStrafeTarget::status(const eString& name, eRefCounter* argument) {
  if (name == "isActive") return active;
  return Gadget::status(name, argument);
}

void eStrafeTarget::restart() {
  center = nullptr;
  active = false;
}

eQuat eStrafeTarget::computeRotation(float dt) {
  Actor* actor = owner();
  if (constrain && actor) return actor->initialSRP().rot;
  if (center && center->owner() && actor) {
    // At identity the axis (0, -1, 0) has an atan2 heading of 180, so adding 180 gives a whole
    // turn, the same as yaw 0. b gets the same shift.
    const float a = headingDegrees(actor->world().rot, ePoint3{0, -1, 0}) + 180;
    const ePoint3 d = center->owner()->world().pos - actor->world().pos;
    const float b = std::atan2(d.x, d.y) * DEGREES + 180;
    const float limit = dt * actorYawStep;
    // Wrapping picks the shorter way round: a = 350 and b = 10 differ by -340, which becomes 20.
    // With dt 0.02 and a yaw step of 90 the limit is 1.8, so the new yaw is 351.8.
    const float e = std::clamp(wrapDegrees(b - a), -limit, limit);
    rotation = yawDegrees(a + e);
  }
  return rotation;
}
