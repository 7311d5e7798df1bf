#pragma once
// eContactNotifier: turns the hero's wall contacts, which its movement physics marks each frame, into the
// events "leftContact", "rightContact", "frontContact" and their "...Off" ends; optionally turns the hero
// away from a side wall.
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eContactNotifier : public Gadget {
  E_DECLARE_CLASS(eContactNotifier)
 public:
  enum Contact : int32_t { CONTACT_LEFT = 1, CONTACT_RIGHT = 2, CONTACT_FRONT = 16 };

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  bool status(const eString& name, eRefCounter* argument) override;
  void restart() override { m_contacts = m_previousContacts = 0; }

  // Called by the movement physics once per frame: beginFrame, then the contacts it finds, then
  // sendContactMessages with the hero's rotation.
  void beginFrame();
  void addContact(int32_t bits) { m_contacts |= bits; }
  void sendContactMessages(eQuat& rotation);
  int32_t contacts() const { return m_contacts; }
  // Degrees from the hero's forward within which the physics counts a contact as front.
  float frontAngleThreshold() const { return m_frontAngleThreshold; }

  static int classHandler(eObject* object, eMsg* msg);

 private:
  int32_t m_contacts = 0;
  int32_t m_previousContacts = 0;
  float m_frontAngleThreshold = 30;
  bool m_allowRotationModification = false;
  float m_rotationStep = 3;
};
