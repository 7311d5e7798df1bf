#pragma once
// The value a message carries, whether typed (eFloatMsg, eIntMsg, eStringMsg, ePoint3Msg) or boxed in a reference
// message (eFloat, eInt, eString2, eFloatTriple), as the engine and the scripts send them.
#include "core/lang/Message.h"
#include "engine/scene/Node.h"
#include "engine/script/runtime/Actor.h"

inline eRefCounter* msgRef(const eMsg* msg) {
  return msg->isKindOf<eRefMsg>() ? static_cast<const eRefMsg*>(msg)->value.get() : nullptr;
}

inline float msgFloat(const eMsg* msg) {
  if (msg->isKindOf<eFloatMsg>()) return static_cast<const eFloatMsg*>(msg)->value;
  if (msg->isKindOf<eIntMsg>()) return float(static_cast<const eIntMsg*>(msg)->value);
  const eRefCounter* v = msgRef(msg);
  if (v && v->isKindOf<eFloat>()) return static_cast<const eFloat*>(v)->value;
  if (v && v->isKindOf<eInt>()) return float(static_cast<const eInt*>(v)->value);
  return 0;
}

// Floats truncate toward zero.
inline int32_t msgInt(const eMsg* msg) {
  if (msg->isKindOf<eIntMsg>()) return static_cast<const eIntMsg*>(msg)->value;
  const eRefCounter* v = msgRef(msg);
  if (v && v->isKindOf<eInt>()) return static_cast<const eInt*>(v)->value;
  return int32_t(msgFloat(msg));
}

inline ePoint3 msgPoint(const eMsg* msg) {
  if (msg->isKindOf<ePoint3Msg>()) return static_cast<const ePoint3Msg*>(msg)->value;
  const eRefCounter* v = msgRef(msg);
  if (v && v->isKindOf<eFloatTriple>()) return static_cast<const eFloatTriple*>(v)->getValue();
  return ePoint3{0, 0, 0};
}

inline eString msgString(const eMsg* msg) {
  if (msg->isKindOf<eStringMsg>()) return static_cast<const eStringMsg*>(msg)->value;
  const eRefCounter* v = msgRef(msg);
  if (v && v->isKindOf<eString2>()) return static_cast<const eString2*>(v)->getValue();
  return eString();
}

// Registers a native handler for both forms of a valued message: boxed in the payload class, and typed.
inline void registerValuedHandler(Actor* actor, eObject* receiver, ActorMsgHandler::Callback callback,
                                  const char* name, const eTypeInfo* payload) {
  actor->registerMsgHandler(receiver, callback, name, payload);
  actor->registerMsgHandler(receiver, callback, name, nullptr);
}
