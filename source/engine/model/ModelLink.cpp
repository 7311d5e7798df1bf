/*
 * Keeps a group of nodes on one model xform, in either of two ways. The gadget's begin registers
 * the source name with the actor's model cache, binds a new link to the returned slot and attaches
 * it to the actor. A normal link composes its SRP from the xform controllers in update; a lazy one
 * skips update and at draw time loads the matrix that the cache holds for the xform. Both resolve
 * the slot again on each use, so a change of the cache's model is picked up.
 */
#include "engine/model/ModelLink.h"

#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/anim/Animate.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eModelLink, eModelLink, nullptr)
E_IMPLEMENT_TABLE_CLASS(eModelLinkCtor, eModelLinkCtor, &eModelLinkCtor::classHandler)
E_IMPLEMENT_TABLE_CLASS(eXformMsg, eXformMsg, &defaultClassHandler)

int eModelLink::followedXform() const {
  const eModel* model = m_cache ? m_cache->model() : nullptr;
  if (!model || m_virtualSlot < 0 || m_virtualSlot >= eModel::VIRTUAL_XFORM_SLOTS) return -1;
  const int x = model->virtualXformSlot(m_virtualSlot);
  return x == eModel::FREE_VIRTUAL_SLOT || x >= model->xformCount() ? -1 : x;
}

void eModelLink::setLazyUpdate(bool lazy) {
  m_lazy = lazy;
  if (!lazy) return;
  setScale(LAZY_SCALE);
  invalidateBound();
}

void eModelLink::update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) {
  if (m_lazy) return;
  // Without a followed xform the link behaves as a plain transform.
  const int x = followedXform();
  if (x < 0) {
    eTransform::update(anim, step, time, parentWorld, moved);
    return;
  }
  const eModel* model = m_cache->model();
  auto local = [&](int i) {
    const eSRPCtrl* c = model->xform(i).srpCtrl.get();
    if (!c) return eSRP::identity();
    return anim ? c->evaluateAnim(*anim) : c->evaluate(time);
  };
  eSRP srp = local(x);
  // Composes from the xform up through its parents but stops before xform 0. With parents 5 -> 3
  // -> 0 the result is local(5) times local(3); eModelSet::createInstance gives the root's
  // controller to the actor itself, so its motion comes in with parentWorld.
  for (int p = model->xform(x).parent; p != 0; p = model->xform(p).parent) srp.multiply(local(p));
  m_previousWorld = m_world;
  m_local = srp;
  m_world = m_local;
  if (parentWorld) m_world.multiply(*parentWorld);
  if (eALBox* box = getALBox()) box->setCenter(m_world.pos);
  // Calls the group's update, not eTransform's, because m_local and m_world are already set here;
  // moved is passed as true whatever the caller said.
  eGroup::update(anim, step, time, &m_world, true);
}

void eModelLink::innerDraw(eDrawContext& ctx) {
  if (!m_lazy) {
    eGroup::innerDraw(ctx);
    return;
  }
  if (!m_cache || !m_cache->isCurrent(ctx)) return;
  const int x = followedXform();
  if (x < 0) return;
  // Several draws may fall in one frame, but the children advance just once. They are updated
  // against the scene's world, since the xform's matrix is applied below through the matrix stack.
  if (ctx.frameNumber != m_lastFrame) {
    m_lastFrame = ctx.frameNumber;
    if (eScene* scene = eScene::current())
      eGroup::update(&scene->anim(), scene->anim().lastStep(), ctx.currentTime, &scene->world(), true);
  }
  const eMatrix4& m = m_cache->matrix(x);
  // The length of the first three elements serves as the matrix's scale: (0, 2, 0) gives 2.
  const float s = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2]);
  ctx.matrixStack.push();
  ctx.matrixStack.load(m, s);
  ctx.invalidateLoadedTransform();
  eGroup::innerDraw(ctx);
  ctx.matrixStack.pop();
  // The loaded transform is stale after the pop as well as after the load, so both need the
  // invalidation.
  ctx.invalidateLoadedTransform();
}

void eModelLink::restart(eAnimate* anim) {
  eTransform::restart(anim);
  // Makes the next lazy draw update the children even if the frame number has not changed.
  m_lastFrame = -1;
}

int eModelLinkCtor::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("source", offsetof(eModelLinkCtor, source), "");
    e->enumStringProp("target", offsetof(eModelLinkCtor, target), DEFAULT_TARGET);
    e->enumBoolProp("lazyUpdate", offsetof(eModelLinkCtor, lazyUpdate), false);
#pragma GCC diagnostic pop
  }
  return defaultClassHandler(object, msg);
}

void eModelLinkCtor::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eModelCache* cache = getModelCache(actor);
  if (!cache) error("no eModelCache. use <prop misc.models> to create it.");
  const int slot = cache->registerVirtualXform(source);
  eRefPtr<eModelLink> link(new eModelLink());
  link->setName(target);
  link->bind(cache, slot);
  link->setLazyUpdate(lazyUpdate);
  actor->attachChild(link.get());
}
