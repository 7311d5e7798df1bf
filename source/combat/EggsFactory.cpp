/*
 * Lends out actors from a pool of clones made in advance. beginPool loads one prototype, prepares
 * it and clones it maxEggs times; takeFreeEgg then lends the clones, and markEgg,
 * collectHiddenEggs or restart gives them back. m_pool and m_free run in parallel, the flag at an
 * index belonging to the egg at that index. The multi factory has no eggs of its own: it lends
 * from one selected factory, but searches all its factories when an egg has to be found.
 */
#include "combat/EggsFactory.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "combat/MultiTargetThrower.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/CollisionMgr.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TraverseAction2.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/Property.h"
#include "engine/script/vm/State.h"
#include "hero/msgValues.h"

E_IMPLEMENT_TABLE_CLASS(eEggsFactory, eEggsFactory, &eEggsFactory::handleClassMsg)
E_IMPLEMENT_TABLE_CLASS(eEggsNotStatic, eEggsNotStatic, nullptr)
E_IMPLEMENT_TABLE_CLASS(eMultiEggsFactory, eMultiEggsFactory, &eMultiEggsFactory::handleClassMsg)

namespace {
// The position in this list is the index into factories, so "factory01" is index 0.
constexpr const char* FACTORY_NAMES[eMultiEggsFactory::MAX_FACTORIES] = {
    "factory01", "factory02", "factory03", "factory04", "factory05", "factory06",
    "factory07", "factory08", "factory09", "factory10", "factory11"};
constexpr const char* NO_MESH_NAME = "noMeshName";

eRefPtr<eRefCounter> loadEggPrototype(const eString& name) {
  // Without the hook the result is null, which beginPool treats as fatal.
  if (!theProxyHooks.createActor) return eRefPtr<eRefCounter>();
  return eRefPtr<eRefCounter>(theProxyHooks.createActor(name).get());
}

void resetTransforms(Actor* a) {
  const eSRP identity = eSRP::identity();
  a->setInitialSRP(identity);
  a->setSRP(identity);
  a->setWorldSRP(identity);
}
}  // namespace

eEggsFactory::~eEggsFactory() = default;

eString eEggsFactory::eggName(const eString& prototypeName, int index) {
  char text[16];
  // The number is padded with a space to two places: with prototype name "egg", index 3 gives "egg
  // 3" and index 12 gives "egg12".
  snprintf(text, sizeof text, "%2d", index);
  return prototypeName + text;
}

int eEggsFactory::handleClassMsg(eObject* object, eMsg* msg) {
  using F = eEggsFactory;
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // maxEggs is written straight into its field and must be set before begin, since the pool is
    // sized there once.
    e->enumIntProp("maxEggs", offsetof(F, maxEggs), DEFAULT_MAX_EGGS);
#pragma GCC diagnostic pop
    e->enumStringProp("meshName", Property::APPLY_POLL, NO_MESH_NAME);
    e->enumStringProp("paramLine", Property::APPLY_POLL, "");
    e->enumStatus("isFreeEgg", nullptr);
    e->enumStatus("isNumEggsFree", eFloat::staticTypeInfo());
    e->enumMessage("gc", nullptr);
    e->enumMessage("killVisibleEggs", nullptr);
    e->enumSimpleProc(
        "getNumUsedEggs",
        [](eObject* o, ScriptCell) {
          F* f = static_cast<F*>(o);
          // A factory that owns no eggs (a multi factory) has none in use.
          return cellFromInt(f->eggCount() == 0 ? 0 : f->maxEggs - f->countFreeEggs());
        },
        staticTypeInfo(), nativeSignature(TYPE_INT));
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eEggsFactory>()) return defaultClassHandler(object, msg);
  F* f = static_cast<F*>(object);
  if (msg->is("gc")) return f->collectHiddenEggs(), 1;
  if (msg->is("killVisibleEggs")) {
    // Only asks the shown eggs to die; their flags in m_free do not change here.
    for (int i = 0; i < f->m_pool.count(); ++i)
      if (f->m_pool[i]->hasFlags(eNode::SHOWN)) f->sendMsgByName(f->m_pool[i].get(), "dieMyDearEgg");
    return 1;
  }
  if (msg->is("traverse")) {
    // Lent or free, every egg takes the walk.
    if (msg->isKindOf<eTraverseMsg>())
      if (eTraverseAction* action = static_cast<eTraverseMsg*>(msg)->action)
        for (int i = 0; i < f->m_pool.count(); ++i) f->m_pool[i]->accept(*action);
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void eEggsFactory::begin(Actor* actor, State* state) {
  // A factory that already has its eggs keeps them, and a repeated begin does nothing at all.
  if (!m_pool.isEmpty()) return;
  Gadget::begin(actor, state);
  beginPool(state);
}

void eEggsFactory::beginPool(State* state) {
  spare = 0;
  const eString meshName = state ? state->getGadgetStringProp(this, "meshName", eString(NO_MESH_NAME)) : eString(NO_MESH_NAME);
  const eString paramLine = state ? state->getGadgetStringProp(this, "paramLine", eString()) : eString();
  // A non-empty paramLine takes precedence over meshName and is marked by a leading question mark.
  const eString classText = paramLine.isEmpty() ? meshName : "?" + paramLine;
  // With no eggs wanted, the prototype is not even loaded, so a bad mesh name goes unreported.
  if (maxEggs <= 0) return;
  eRefPtr<Actor> prototype = eResourceStorage::instance().getObject<Actor>(classText, &loadEggPrototype);
  if (!prototype || !prototype->isKindOf<Actor>()) eFatal("eEggsFactory::begin: cannot load actor: %s", classText.c_str());
  // The prototype is prepared before the loop because every egg is cloned from it.
  loadProxyObjects(prototype.get(), ALL_PROXY_CATEGORIES, 0);
  prototype->setALBox(nullptr);
  prototype->setFlags(eNode::NOT_COMMITTED);
  prototype->clearFlags(ePivot::SRP_INHERITANCE);
  resetTransforms(prototype.get());
  m_pool.reserve(maxEggs);
  for (int i = 0; i < maxEggs; ++i) {
    Cloner cloner;
    eRefPtr<Actor> egg(cloner.cloneAs(prototype.get()));
    egg->setName(eggName(prototype->name(), i));
    // Throwers carried by an egg are marked before beginScene, so the mark is already there when
    // the egg's scene begins.
    for (int g = 0; g < egg->gadgets.count(); ++g)
      if (egg->gadgets[g]->isKindOf<eMultiTargetThrower>())
        static_cast<eMultiTargetThrower*>(egg->gadgets[g].get())->insideFactory = true;
    beginScene(egg.get());
    m_pool.append(egg);
    // Appended together with the egg to keep both arrays the same length.
    m_free.append(EGG_FREE);
  }
}

void eEggsFactory::freePool() {
  // Eggs still attached to the scene must be detached first, as clearing the pool only gives up
  // the factory's own references.
  for (int i = 0; i < m_pool.count(); ++i)
    if (m_pool[i]->parent()) m_pool[i]->detach();
  m_pool.clear();
  m_free.clear();
}

void eEggsFactory::end() {
  freePool();
  Gadget::end();
}

// Takes back every egg, lent ones included, so a borrower must not go on using an egg after this.
void eEggsFactory::restart() {
  for (int i = 0; i < m_pool.count(); ++i) {
    Actor* egg = m_pool[i].get();
    egg->setFlags(ePivot::SRP_INHERITANCE);
    egg->invalidateBound();
    if (egg->parent()) egg->detach();
    egg->restart(&egg->anim());
    egg->setThrowerIndex(Actor::RETURNED_TO_FACTORY);
    // The transforms are reset after the egg's own restart, so they end at identity whatever that
    // call left in them.
    egg->setInitialSRP(eSRP::identity());
    egg->setSRP(eSRP::identity());
    m_free[i] = EGG_FREE;
  }
  spare = 0;
}

void eEggsFactory::launch() {
  for (int i = 0; i < m_pool.count(); ++i) launchScene(m_pool[i].get());
}

void eEggsFactory::collectHiddenEggs() {
  for (int i = m_pool.count() - 1; i >= 0; --i) {
    Actor* egg = m_pool[i].get();
    // Takes back only eggs that are hidden but still attached. A lent egg that has no parent yet
    // is passed over and stays lent.
    if (egg->hasFlags(eNode::SHOWN) || !egg->parent()) continue;
    egg->detach();
    egg->setThrowerIndex(Actor::RETURNED_TO_FACTORY);
    m_free[i] = EGG_FREE;
  }
}

Actor* eEggsFactory::takeFreeEgg() {
  for (int i = 0; i < m_pool.count(); ++i) {
    // Any flag other than EGG_LENT counts as available here, not just EGG_FREE. The lowest such
    // index wins, and null means that every egg is lent.
    if (m_free[i] == EGG_LENT) continue;
    m_free[i] = EGG_LENT;
    return m_pool[i].get();
  }
  return nullptr;
}

void eEggsFactory::collectEggs(AxisListEntryRequest* request) {
  for (int i = 0; i < m_pool.count(); ++i) request->nodes.append(m_pool[i].get());
}

bool eEggsFactory::eggBox(float out[6]) {
  if (m_pool.isEmpty() || !m_pool[0]->getALBox()) return false;
  // The eggs are clones of one prototype, so the first one's box stands for all.
  const eALBoxCoords c = m_pool[0]->getALBox()->getBox();
  std::copy(c.v, c.v + 6, out);
  return true;
}

bool eEggsFactory::hasFreeEgg() { return countFreeEggs() > 0; }

int eEggsFactory::countFreeEggs() {
  int n = 0;
  // Counts what takeFreeEgg could lend, while countEggsExactlyFree wants EGG_FREE itself. One lent
  // egg, one free egg and one with another flag give 2 here and 1 there.
  for (uint8_t f : m_free) n += f != EGG_LENT;
  return n;
}

int eEggsFactory::countEggsExactlyFree() const {
  int n = 0;
  for (uint8_t f : m_free) n += f == EGG_FREE;
  return n;
}

// Stores any flag value, so it serves for lending as well as returning. False means the actor is
// not from this pool.
bool eEggsFactory::markEgg(Actor* actor, uint8_t flag) {
  for (int i = 0; i < m_pool.count(); ++i) {
    if (m_pool[i].get() != actor) continue;
    m_free[i] = flag;
    return true;
  }
  return false;
}

bool eEggsFactory::holdsEgg(const Actor* actor) const {
  for (int i = 0; i < m_pool.count(); ++i)
    if (m_pool[i].get() == actor) return true;
  return false;
}

void eEggsFactory::markEggAsFreeChecked(Actor* actor, uint8_t flag) {
  // markEgg is virtual, so on a multi factory this looks through all its factories before it
  // reports an error.
  if (!markEgg(actor, flag))
    error("markEggAsFreeChecked(): actor <%s> not found in factory.", actor ? actor->name().c_str() : "");
}

void eEggsFactory::forwardToAll(const char* message) {
  for (int i = 0; i < m_pool.count(); ++i) sendMsgByName(m_pool[i].get(), message);
}

int eEggsFactory::gadgetIndexInEgg(const eTypeInfo* type) const {
  // An empty pool gives 0, while -1 means that the eggs exist but carry no such gadget. The index
  // found in the first egg is meant for its fellow clones too.
  if (m_pool.isEmpty()) return 0;
  const Actor* egg = m_pool[0].get();
  for (int g = 0; g < egg->gadgets.count(); ++g)
    if (egg->gadgets[g]->isKindOf(type)) return g;
  return -1;
}

bool eEggsFactory::status(const eString& name, eRefCounter* argument) {
  if (name.equals("isFreeEgg")) return hasFreeEgg();
  if (name.equals("isNumEggsFree")) {
    const float n = argument && argument->isKindOf<eFloat>() ? static_cast<eFloat*>(argument)->value : 0;
    // Asks for at least n eggs: with 2 free, an argument of 3 fails. Without a float argument n is
    // 0 and the answer is yes.
    return n <= float(countEggsExactlyFree());
  }
  return Gadget::status(name, argument);
}

// ---- the multi factory ----

int eMultiEggsFactory::handleClassMsg(eObject* object, eMsg* msg) {
  using M = eMultiEggsFactory;
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // Each slot is one pointer further into the array; with 8-byte pointers "factory03" lies 16
    // bytes from its start.
    for (int i = 0; i < MAX_FACTORIES; ++i)
      e->enumGadgetProp(FACTORY_NAMES[i], int(offsetof(M, factories) + i * sizeof(eEggsFactory*)),
                        eEggsFactory::staticTypeInfo());
#pragma GCC diagnostic pop
    e->enumMessage("setIndex", eFloat::staticTypeInfo());
    return eEggsFactory::handleClassMsg(object, msg);
  }
  if (object && object->isKindOf<eMultiEggsFactory>() && msg->is("setIndex")) {
    static_cast<M*>(object)->setIndex(msgFloat(msg));
    return 1;
  }
  return eEggsFactory::handleClassMsg(object, msg);
}

// Loads nothing, so m_pool stays empty and the base class's pool loops do nothing. No factory is
// selected until setIndex or restart runs.
void eMultiEggsFactory::beginPool(State*) {
  spare = 0;
  current = nullptr;
}

void eMultiEggsFactory::setIndex(float value) {
  // The conversion drops the fraction: 2.9 selects index 2, which is "factory03", and -0.5 selects
  // index 0.
  currentIndex = int32_t(value);
  if (currentIndex < 0 || currentIndex >= MAX_FACTORIES) {
    warning("setIndex %d outside the factories 0..%d: no current factory", currentIndex, MAX_FACTORIES - 1);
    current = nullptr;
    return;
  }
  // An unfilled slot is null, which leaves the multi factory with nothing to lend, as an index out
  // of range does.
  current = factories[currentIndex];
}

void eMultiEggsFactory::restart() {
  eEggsFactory::restart();
  // Goes back to the first factory, whatever was selected before.
  setIndex(0);
}

Actor* eMultiEggsFactory::takeFreeEgg() { return current ? current->takeFreeEgg() : nullptr; }
bool eMultiEggsFactory::hasFreeEgg() { return current && current->hasFreeEgg(); }

bool eMultiEggsFactory::markEgg(Actor* actor, uint8_t flag) {
  // Searches all factories, not just the current one, because the egg may have been lent before
  // setIndex changed the selection.
  for (eEggsFactory* f : factories)
    if (f && f->markEgg(actor, flag)) return true;
  return false;
}

bool eMultiEggsFactory::holdsEgg(const Actor* actor) const {
  for (const eEggsFactory* f : factories)
    if (f && f->holdsEgg(actor)) return true;
  return false;
}

void eMultiEggsFactory::collectEggs(AxisListEntryRequest* request) {
  for (eEggsFactory* f : factories)
    if (f) f->collectEggs(request);
}

bool eMultiEggsFactory::eggBox(float out[6]) {
  bool any = false;
  for (eEggsFactory* f : factories) {
    float b[6];
    // Empty slots and factories without a box are left out, so they do not stretch the result.
    if (!f || !f->eggBox(b)) continue;
    if (!any) {
      std::copy(b, b + 6, out);
    } else {
      // The first three values are minima and the last three maxima. Joining (-1, -1, 0, 1, 1, 2)
      // with (-2, 0, 0, 0.5, 1, 3) gives (-2, -1, 0, 1, 1, 3).
      for (int k = 0; k < 3; ++k) out[k] = std::min(out[k], b[k]);
      for (int k = 3; k < 6; ++k) out[k] = std::max(out[k], b[k]);
    }
    any = true;
  }
  // When this is false, out has not been written.
  return any;
}

bool eMultiEggsFactory::status(const eString& name, eRefCounter* argument) {
  if (name.equals("isFreeEgg")) return hasFreeEgg();
  return eEggsFactory::status(name, argument);
}
