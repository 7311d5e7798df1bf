/*
 * Turns wall contact bits into script messages when a contact starts or ends, and answers status
 * queries about the contacts held now. Two masks carry the state from frame to frame: beginFrame
 * moves the current one into the previous one, the physics ORs in new bits, and
 * sendContactMessages compares the two. One table ties a bit to its names, so messages, statuses
 * and enumeration stay in step.
 */
#include "engine/gadgets/ContactNotifier.h"

#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eContactNotifier, eContactNotifier, &eContactNotifier::classHandler)

namespace {
struct ContactEvent {
  int32_t bit;
  const char* on;
  const char* off;
};
constexpr ContactEvent CONTACT_EVENTS[] = {
    {eContactNotifier::CONTACT_LEFT, "leftContact", "leftContactOff"},
    {eContactNotifier::CONTACT_RIGHT, "rightContact", "rightContactOff"},
    {eContactNotifier::CONTACT_FRONT, "frontContact", "frontContactOff"},
};
constexpr float ANGLE_UNITS_PER_DEGREE = 182.04445f;
}  // namespace

bool eContactNotifier::status(const eString& name, eRefCounter* argument) {
  for (const ContactEvent& c : CONTACT_EVENTS)
    if (name.equals(c.on)) return (m_contacts & c.bit) != 0;
  return Gadget::status(name, argument);
}

// Has to run before the frame's bits are added, since it clears them; a contact that is not added
// again then counts as ended.
void eContactNotifier::beginFrame() {
  m_previousContacts = m_contacts;
  m_contacts = 0;
}

void eContactNotifier::sendContactMessages(eQuat& rotation) {
  for (const ContactEvent& c : CONTACT_EVENTS) {
    if ((m_contacts & c.bit) && !(m_previousContacts & c.bit)) {
      if (owner()) sendMsgByName(owner(), c.on);
      printf("%s\n", c.on);
    }
  }
  // Ends go out after all starts: a swap from left to right within one frame sends rightContact
  // first, then leftContactOff.
  for (const ContactEvent& c : CONTACT_EVENTS) {
    if (!(m_contacts & c.bit) && (m_previousContacts & c.bit)) {
      if (owner()) sendMsgByName(owner(), c.off);
      printf("%s\n", c.off);
    }
  }
  if (!m_allowRotationModification) return;
  eScene* scene = eScene::current();
  const float a = (scene ? scene->anim().lastStep() : 0) * m_rotationStep;
  float turn = 0;
  // Left wins when both side bits are set, and a front contact alone leaves the rotation as it
  // was.
  if (m_contacts & CONTACT_LEFT)
    turn = a;
  else if (m_contacts & CONTACT_RIGHT)
    turn = -a;
  else
    return;
  eQuat q;
  // With a last step of 2 and a rotationStep of 3 the turn is 6 degrees, or 1092 angle units once
  // the fraction is cut off.
  q.setAxisAngle16(ePoint3{0, 0, 1}, int(turn * ANGLE_UNITS_PER_DEGREE));
  eQuat product;
  product.setProduct(q, rotation);
  rotation = product;
}

int eContactNotifier::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    for (const ContactEvent& c : CONTACT_EVENTS) e->enumStatus(c.on, nullptr);
    for (const ContactEvent& c : CONTACT_EVENTS) {
      e->enumEvent(c.on, nullptr);
      e->enumEvent(c.off, nullptr);
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("frontAngleThreshold", offsetof(eContactNotifier, m_frontAngleThreshold), 30);
    e->enumFloatProp("rotationStep", offsetof(eContactNotifier, m_rotationStep), 3);
    e->enumBoolProp("allowRotationModification", offsetof(eContactNotifier, m_allowRotationModification), false);
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}
