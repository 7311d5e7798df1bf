#pragma once
// eBackSender: remembers who last sent a message to its actor and lets the script reply to that sender,
// fetch it or read its height; "lock" freezes the remembered sender until "unlock", "reply" or a restart.
#include "engine/script/runtime/Gadget.h"

class eBackSender : public Gadget {
  E_DECLARE_CLASS(eBackSender)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  bool queryFlag() override { return false; }
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;

  // Null also once the sender, an actor, has ended.
  eObject* lastSender() const;
  bool reply(const eString& name);
  float lastSenderZ() const;
  void lock() { m_locked = true; }
  void unlock() { m_locked = false; }
  bool isLocked() const { return m_locked; }

  static int classHandler(eObject* object, eMsg* msg);
  static int watchSender(eObject* receiver, eMsg* msg);

 private:
  void setSender(eObject* sender);

  eObject* m_sender = nullptr;
  eRefPtr<eRefCounter> m_senderHold;  // keeps a counted sender alive while remembered
  bool m_locked = false;
};
