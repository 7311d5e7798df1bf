/*
 * Keeps a list of distinct actors in one shared gadget, created on the first call of
 * theObjectThrowerPool. Scripts reach it through classHandler, which checks the message's argument
 * and passes it to add or remove. The end method empties the list.
 */
#include "engine/gadgets/ObjectThrowerPool.h"

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eObjectThrowerPool, eObjectThrowerPool, &eObjectThrowerPool::classHandler)

eObjectThrowerPool::eObjectThrowerPool() { setName(GADGET_NAME); }
eObjectThrowerPool::~eObjectThrowerPool() = default;

void eObjectThrowerPool::end() {
  m_actors.freeStorage();
  Gadget::end();
}

void eObjectThrowerPool::add(Actor* actor) {
  // A second registration of the same actor is ignored, so remove may stop at its first match.
  for (const eRefPtr<Actor>& a : m_actors)
    if (a.get() == actor) return;
  m_actors.append(actor);
}

void eObjectThrowerPool::remove(Actor* actor) {
  for (int i = 0; i < m_actors.count(); ++i) {
    if (m_actors[i].get() == actor) {
      m_actors.removeSwap(i);
      return;
    }
  }
  warning("unregister: object '%s' not found in pool.", actor->name().c_str());
}

int eObjectThrowerPool::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("register", Actor::staticTypeInfo());
    e->enumMessage("unregister", Actor::staticTypeInfo());
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eObjectThrowerPool>() || !msg->isKindOf<eRefMsg>()) return -1;
  eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
  // The casts below need a non-null Actor; anything else is answered with -1.
  if (!v || !v->isKindOf<Actor>()) return -1;
  auto* pool = static_cast<eObjectThrowerPool*>(object);
  if (msg->is("register")) {
    pool->add(static_cast<Actor*>(v));
  } else if (msg->is("unregister")) {
    pool->remove(static_cast<Actor*>(v));
  } else {
    return -1;
  }
  return 1;
}

eObjectThrowerPool* theObjectThrowerPool() {
  static eObjectThrowerPool* s_pool = [] {
    auto* p = new eObjectThrowerPool;
    // This reference is not given back, so the pool outlives any that come and go.
    p->ref();
    return p;
  }();
  return s_pool;
}
