/*
 * Remembers who last sent the owning actor a message, so that a script can answer or inspect that
 * object. begin() registers watchSender() for the actor's messages. A lock keeps the remembered
 * sender while later messages arrive; reply(), restart() and end() release it. The sender is a
 * plain pointer with, where it can be counted, a reference beside it that keeps it alive.
 */
#include "engine/gadgets/BackSender.h"

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eBackSender, eBackSender, &eBackSender::classHandler)

namespace {
eBackSender* self(eObject* object) { return static_cast<eBackSender*>(object); }

ScriptCell nativeReply(eObject* object, ScriptCell name) { return cellFromInt(self(object)->reply(cellToString(name))); }
ScriptCell nativeLock(eObject* object, ScriptCell) {
  self(object)->lock();
  return 0;
}
ScriptCell nativeUnlock(eObject* object, ScriptCell) {
  self(object)->unlock();
  return 0;
}
ScriptCell nativeGetLastSenderZ(eObject* object, ScriptCell) { return cellFromFloat(self(object)->lastSenderZ()); }
ScriptCell nativeGetMsgSender(eObject* object, ScriptCell) { return cellFromObject(self(object)->lastSender()); }
}  // namespace

void eBackSender::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (!actor) return;
  // A record without a name sees every message.
  actor->registerMsgHandler(this, &eBackSender::watchSender, nullptr, nullptr);
}

void eBackSender::end() {
  setSender(nullptr);
  m_locked = false;
  Gadget::end();
}

void eBackSender::restart() {
  setSender(nullptr);
  m_locked = false;
}

void eBackSender::setSender(eObject* sender) {
  m_sender = sender;
  // The owner outlives its gadget: holding it would keep both alive.
  const bool counted = sender && sender != owner() && sender->isKindOf<eRefCounter>();
  m_senderHold = counted ? static_cast<eRefCounter*>(sender) : nullptr;
}

eObject* eBackSender::lastSender() const {
  // The reference can keep an actor's object alive after the actor has ended, so one that is not
  // begun counts as no sender.
  if (m_sender && m_sender->isKindOf<Actor>() && !static_cast<Actor*>(m_sender)->isBegun()) return nullptr;
  return m_sender;
}

int eBackSender::watchSender(eObject* receiver, eMsg* msg) {
  eBackSender* b = self(receiver);
  if (!b->m_locked) b->setSender(msg->sender());
  // -1 reports the message as not taken: the gadget only looks on.
  return -1;
}

bool eBackSender::reply(const eString& name) {
  // The target is read before the lock opens, and the lock is released even when there is nobody
  // to answer.
  eObject* target = lastSender();
  m_locked = false;
  if (!target) {
    warning("msgSender is null");
    return false;
  }
  eRefPtr<eRefCounter> keep = m_senderHold;  // the answer may change the remembered sender
  eRefPtr<eMsg> msg(new eMsg(name));
  // The actor sends the answer; the gadget does so itself only when it has no owner.
  eObject* from = owner() ? static_cast<eObject*>(owner()) : this;
  return from->sendMsg(target, msg.get()) >= 0;
}

float eBackSender::lastSenderZ() const {
  eObject* s = lastSender();
  // 0 also stands for a missing sender and for one that is not a transform.
  return s && s->isKindOf<eTransform>() ? static_cast<eTransform*>(s)->world().pos.z : 0;
}

int eBackSender::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    e->enumSimpleProc("reply", &nativeReply, type, nativeSignature(TYPE_BOOL, TYPE_STR));
    e->enumSimpleProc("lock", &nativeLock, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("unlock", &nativeUnlock, type, nativeSignature(TYPE_VOID));
    e->enumSimpleProc("getLastSenderZ", &nativeGetLastSenderZ, type, nativeSignature(TYPE_FLOAT));
    e->enumSimpleProc("getMsgSender", &nativeGetMsgSender, type, nativeSignature(TYPE_OBJECT));
  }
  return defaultClassHandler(object, msg);
}
