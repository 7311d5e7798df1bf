/*
 * Puts an actor's model cache into the scene graph: drawing and restarting the node are passed on
 * to the cache. Scripts reach the cache through the same node, with a setModel message that picks
 * another model of the actor's set by name and a native procedure for the sound attenuation. One
 * message function serves both instances and the class, the latter with a null proxy.
 */
#include "engine/model/ModelProxy.h"

#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "engine/input/FrameState.h"
#include "engine/model/ModelSet.h"
#include "engine/scene/ActorHooks.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/vm/ScriptType.h"

E_IMPLEMENT_TABLE_CLASS(eModelProxy, eModelProxy, &eModelProxy::classHandler)

namespace {
ScriptCell nativeSetSndEmiterAttenuation(eObject* object, ScriptCell attenuation) {
  if (eModelCache* cache = static_cast<eModelProxy*>(object)->cache())
    cache->setSndEmiterAttenuation(cellToFloat(attenuation));
  return 0;
}

eString2* stringPayload(eMsg* msg) {
  eRefCounter* value = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
  return value && value->isKindOf<eString2>() ? static_cast<eString2*>(value) : nullptr;
}

int handleModelProxyMsg(eModelProxy* proxy, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("setModel", eString2::staticTypeInfo());
    e->enumSimpleProc("setSndEmiterAttenuation", &nativeSetSndEmiterAttenuation, eModelProxy::staticTypeInfo(),
                      nativeSignature(TYPE_VOID, TYPE_FLOAT));
    // An enumeration describes the class, so the base gets null even when an instance was asked.
    return eNode::handleNodeMsg(nullptr, msg);
  }
  if (proxy && msg->is("setModel")) {
    // A payload that is not an eString2 changes nothing, yet the message still counts as handled.
    if (eString2* name = stringPayload(msg)) proxy->setModelByName(name->getValue());
    return 1;
  }
  return eNode::handleNodeMsg(proxy, msg);
}
}  // namespace

eModelProxy::eModelProxy(eModelCache* cache) : m_cache(cache) {
  // The bound is fixed rather than computed from the model: centre 50 and radius 150 cover z from
  // -100 to 200 in the actor's space.
  setStaticBound(true);
  setBound(eSphere{{0, 0, BOUND_CENTRE_Z}, BOUND_RADIUS});
  setDrawPassFlags(PROXY_DRAW_PASSES);
}

eModelProxy::eModelProxy(const eModelProxy* source, Cloner& cloner) : eNode(source, cloner) {
  // The cache goes through the cloner instead of being shared by pointer, as it holds state tied
  // to one actor.
  m_cache = cloner.cloneAs(source->m_cache.get());
}

eModelProxy::~eModelProxy() { m_cache.release(); }

int eModelProxy::receiveMsg(eMsg* msg) { return handleModelProxyMsg(this, msg); }

int eModelProxy::classHandler(eObject*, eMsg* msg) { return handleModelProxyMsg(nullptr, msg); }

void eModelProxy::innerDraw(eDrawContext& ctx) {
  if (!m_cache || isKeyToggled(NO_MODELS_KEY)) return;
  // A cloned cache learns its actor here: the actor's clone is finished only after its children.
  if (!m_cache->actor() && parent() && isActor(parent())) m_cache->bindActor(static_cast<Actor*>(parent()));
  m_cache->draw(ctx);
}

void eModelProxy::restart(eAnimate* anim) {
  eNode::restart(anim);
  if (m_cache) m_cache->reset();
}

void eModelProxy::setModelByName(const eString& name) {
  if (!m_cache) return;
  // Only models of the actor's own set can be chosen; an unknown name prints a warning and leaves
  // the current model in place.
  eModelSet* set = eModelSetArray::getModelSetOf(m_cache->actor());
  eModel* model = set ? set->findModel(name.c_str()) : nullptr;
  if (!model) {
    std::printf("WARNING: model %s not found.\n", name.c_str());
    return;
  }
  m_cache->setModel(model);
}
