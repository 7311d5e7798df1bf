/*
 * Moves the owner vertically along a ballistic curve for a limited time. startActivity records the
 * starting point and sets the active flag, update computes the height from the total elapsed time,
 * and the "stopped" message marks the end.
 */
#include "engine/gadgets/GoUpAndDown.h"

#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/anim/Animate.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eGoUpAndDown, eGoUpAndDown, &eGoUpAndDown::classHandler)

void eGoUpAndDown::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_elapsed = 0;
  m_active = false;
}

void eGoUpAndDown::takeStart() {
  m_elapsed = 0;
  if (owner()) m_start = owner()->world().pos;
}

void eGoUpAndDown::startActivity() {
  takeStart();
  m_active = true;
}

// Takes the current position as the new start and ends a running move without sending "stopped".
void eGoUpAndDown::restart() {
  takeStart();
  m_active = false;
}

void eGoUpAndDown::update(eAnimate* anim) {
  Actor* actor = owner();
  if (!m_active || !actor) return;
  m_elapsed += anim ? anim->lastStep() : actor->anim().lastStep();
  const float t = m_elapsed;
  // The step that passes maxTime is not applied, so the actor stays where the previous update left
  // it.
  if (t > m_maxTime) {
    m_active = false;
    sendMsgByName(actor, "stopped");
    return;
  }
  // With velocity 30 and gravity -1 the actor peaks 450 above the start at t = 30 and is at 400
  // when t = 40.
  actor->setPositionXYZ(m_start.x, m_start.y, m_start.z + m_startVelocity * t + m_gravity * t * t / 2);
  actor->invalidateBound();
}

int eGoUpAndDown::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("startActivity", nullptr);
    e->enumEvent("stopped", nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("startVelocity", offsetof(eGoUpAndDown, m_startVelocity), 30);
    e->enumFloatProp("gravity", offsetof(eGoUpAndDown, m_gravity), -1);
    e->enumFloatProp("maxTime", offsetof(eGoUpAndDown, m_maxTime), 40);
#pragma GCC diagnostic pop
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<eGoUpAndDown>() && msg->is("startActivity")) {
    static_cast<eGoUpAndDown*>(object)->startActivity();
    return 1;
  }
  return defaultClassHandler(object, msg);
}
