/*
 * Writes and reads messages and boxed values, and implements eObject's shortcuts for sending them.
 * A shortcut builds its message on the stack, wraps a plain number or triple in a boxed object
 * first, and returns what sendMsg answers. Nothing built here outlives the call.
 */
#include "core/lang/Message.h"

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"

E_IMPLEMENT_TABLE_CLASS(eMsg, eMsg, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eFloatMsg, eFloatMsg, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eStringMsg, eStringMsg, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(ePoint3Msg, ePoint3Msg, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eBoolMsg, eBoolMsg, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eIntMsg, eIntMsg, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eBoxMsg, eBoxMsg, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eQuatMsg, eQuatMsg, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eRefMsg, eRefMsg, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eObjectMsg, eObjectMsg, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eRangeMsg, eRangeMsg, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eFloat, eFloat, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eFloatTriple, eFloatTriple, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eInt, eInt, &defaultClassHandler)
E_IMPLEMENT_TABLE_CLASS(eFloatPair, eFloatPair, &defaultClassHandler)

void eMsg::serialize(Archive& ar) {
  // One routine serves loading and saving, so the order of these calls is the stored layout: name,
  // then sender, then whatever a derived message adds.
  serializeString(ar, m_name);
  // Passed by address so that loading can set the pointer.
  ar.SerializeObject(&m_sender);
}

void eFloatMsg::serialize(Archive& ar) {
  eMsg::serialize(ar);
  ar.serializeFloat(value);
}

void eStringMsg::serialize(Archive& ar) {
  eMsg::serialize(ar);
  serializeString(ar, value);
}

void eBoolMsg::serialize(Archive& ar) {
  eMsg::serialize(ar);
  ar.serializeBool(value);
}

void eIntMsg::serialize(Archive& ar) {
  eMsg::serialize(ar);
  ar.serializeInt(value);
}

void eRefMsg::serialize(Archive& ar) {
  eMsg::serialize(ar);
  ar.serializeRef(value);
}

void eFloat::serialize(Archive& ar) { ar.serializeFloat(value); }

void eFloatTriple::serialize(Archive& ar) {
  ar.serializeFloat(value.x);
  ar.serializeFloat(value.y);
  ar.serializeFloat(value.z);
}

void eInt::serialize(Archive& ar) { ar.serializeInt(value); }

void eFloatPair::serialize(Archive& ar) {
  ar.serializeFloat(first);
  ar.serializeFloat(second);
}

// ---- message shortcuts of eObject ----

int eObject::sendMsgByName(eObject* target, const char* name) {
  eMsg msg(name);
  // The extra reference keeps the count at 1 or more while receivers ref and release in pairs,
  // because reaching zero would delete an object that lives on the stack. A receiver must not keep
  // the message after the send.
  msg.ref();
  return sendMsg(target, &msg);
}

int eObject::sendRefMsg(eObject* target, const char* name, eRefCounter* value) {
  // The message counts the value while it exists, so a value that no one else holds does not
  // survive the send.
  eRefMsg msg(name, value);
  msg.ref();
  return sendMsg(target, &msg);
}

namespace {
// A boxed value made for one send: its count starts at 1 so the message's release never deletes it.
template <typename Boxed, typename Value>
int sendBoxed(eObject* sender, eObject* target, const char* name, const Value& v) {
  Boxed boxed(v);
  boxed.ref();
  // Declared after the box, so it is destroyed first and its release still finds a live object.
  eRefMsg msg(name, &boxed);
  msg.ref();
  return sender->sendMsg(target, &msg);
}
}  // namespace

// The receiver gets an eRefMsg whose value is an eFloat, not an eFloatMsg, so a handler has to
// look for the number inside the box.
int eObject::sendFloatMsg(eObject* target, const char* name, float value) {
  return sendBoxed<eFloat>(this, target, name, value);
}

int eObject::sendIntMsg(eObject* target, const char* name, int value) {
  return sendBoxed<eInt>(this, target, name, value);
}

int eObject::sendFloatTripleMsg(eObject* target, const char* name, const ePoint3& value) {
  return sendBoxed<eFloatTriple>(this, target, name, value);
}
