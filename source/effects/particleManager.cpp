/*
 * Keeps a ring of ready-made particle systems and puts the next one in place when an attachTo
 * message arrives. begin builds the ring, and attachTo does nothing before that. The flags
 * attachToSceneRoot and managerUpdate pick how a member is placed; buildPool, attachTo and restart
 * branch on the same pair, so a change in one has to be matched in the others. m_nextSlot indexes
 * m_pool and m_holders alike.
 */
#include "effects/particleManager.h"

#include <algorithm>
#include <cstddef>

#include "core/io/Paths.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "effects/effectHelpers.h"
#include "effects/particles/ParticleEmiter.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TraverseAction2.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "net/NetMgr.h"
#include "net/Replicator.h"

E_IMPLEMENT_TABLE_CLASS(eParticleManager, eParticleManager, &eParticleManager::handleClassMsg)

namespace {
eParticleEmiter* asEmitter(eNode* node) {
  return node && node->isKindOf<eParticleEmiter>() ? static_cast<eParticleEmiter*>(node) : nullptr;
}

void readyMember(eNode* node) {
  beginScene(node);
  prepareSceneForDrawing(node);
  node->setFlags(eNode::NOT_COMMITTED);
}
}  // namespace

eParticleManager::eParticleManager() = default;
eParticleManager::~eParticleManager() = default;

int eParticleManager::handleClassMsg(eObject* object, eMsg* msg) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("attachTo", eGroup::staticTypeInfo());
    e->enumIntProp("maxNumParticles", offsetof(eParticleManager, maxNumParticles), 3);
    e->enumStringProp("particleName", offsetof(eParticleManager, particleName), "");
    e->enumBoolProp("attachToSceneRoot", offsetof(eParticleManager, attachToSceneRoot), false);
    e->enumBoolProp("ignoreRotation", offsetof(eParticleManager, ignoreRotation), false);
    e->enumBoolProp("managerUpdate", offsetof(eParticleManager, managerUpdate), false);
    e->enumFloatProp("offset.x", offsetof(eParticleManager, offset) + offsetof(ePoint3, x), 0);
    e->enumFloatProp("offset.y", offsetof(eParticleManager, offset) + offsetof(ePoint3, y), 0);
    e->enumFloatProp("offset.z", offsetof(eParticleManager, offset) + offsetof(ePoint3, z), 0);
    e->enumFloatProp("scale", offsetof(eParticleManager, scale), 1);
    return defaultClassHandler(object, msg);
  }
#pragma GCC diagnostic pop
  auto* m = static_cast<eParticleManager*>(object);
  if (!m) return defaultClassHandler(object, msg);
  if (msg->is("attachTo")) {
    eObject* sender = msg->sender();
    m->attachTo(payloadAs<eGroup>(msg),
                sender && sender->isKindOf<eNode>() ? static_cast<eNode*>(sender) : nullptr);
    return 1;
  }
  // Pool members may hang in no scene graph yet, so a traversal is handed to them from here; the
  // answer is 1 even without an action.
  if (msg->is("traverse")) {
    if (msg->isKindOf<eTraverseMsg>())
      if (eTraverseAction* action = static_cast<eTraverseMsg*>(msg)->action)
        for (const eRefPtr<eNode>& member : m->m_pool) member->accept(*action);
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void eParticleManager::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // clone hands out this same object, so begin can come again for another actor that shares it;
  // the pool must not be built twice.
  if (!m_poolBuilt) buildPool();
}

void eParticleManager::buildPool() {
  eRefPtr<eRefCounter> loaded = eResourceStorage::instance().getObject(particleName, &loadParticleResource);
  if (!loaded || !loaded->isKindOf<eNode>())
    error("%s%s: no particle system can be read from it", getBuildDirectory().c_str(), particleName.c_str());
  auto* root = static_cast<eNode*>(loaded.get());
  const int size = std::max(maxNumParticles, int32_t(MIN_POOL_SIZE));
  // The clones are taken before the original is readied, and the original fills the last slot:
  // maxNumParticles 3 gives copies in slots 0 and 1 and the original in 2, while 0 or a negative
  // number gives the original alone.
  for (int i = 0; i < size - 1; ++i) {
    Cloner cloner;
    eRefPtr<eNode> copy(cloner.cloneAs(root));
    readyMember(copy.get());
    m_pool.append(copy);
  }
  readyMember(root);
  m_pool.append(eRefPtr<eNode>(root));
  m_nextSlot = 0;
  m_poolBuilt = true;
  if (!attachToSceneRoot) return;
  // If no group can be had, m_holders stays empty, and attachTo's test of m_nextSlot against its
  // count skips the placement.
  m_group = findOrCreateSceneGroup(GROUP_NAME);
  if (!m_group) return;
  for (int i = 0; i < size; ++i) {
    // With managerUpdate the members sit directly in the group; otherwise slot i gets holder i,
    // which keeps the indices of the two arrays equal.
    if (managerUpdate) {
      m_group->attachChild(m_pool[i].get());
    } else {
      eRefPtr<eTransform> holder(new eTransform(HOLDER_NAME, nullptr));
      m_holders.append(holder);
      m_group->attachChild(holder.get());
    }
  }
}

void eParticleManager::attachTo(eGroup* target, eNode* watch) {
  const Actor* hero = theNetMgr().localHero();
  // A manager owned by the local hero reacts to attachTo just while net messages are being
  // replayed.
  if (hero && owner() == hero && !isReplayingNetMessages) return;
  if (!m_poolBuilt || !target) return;
  eNode* member = m_pool[m_nextSlot].get();
  eParticleEmiter* emitter = asEmitter(member);
  if (!attachToSceneRoot) {
    if (managerUpdate) eFatal("_managerUpdate can be used only with attachToSceenRoot == true \n");
    target->attachChild(member);
  } else if (managerUpdate) {
    if (emitter) emitter->attach(target, watch, offset);
    member->setFlags(eNode::ENABLED);
  } else if (m_nextSlot < m_holders.count()) {
    // The target's world placement is read once, so the effect stays where it was put. The offset
    // turns with the target but is not scaled by it, and ignoreRotation affects the holder's
    // rotation, not the offset.
    const eSRP world = worldSRPOf(target);
    eTransform* holder = m_holders[m_nextSlot].get();
    holder->setFlags(eNode::ENABLED);
    holder->setPosition(world.pos + world.rot.rotateVector(offset));
    holder->setScale(scale);
    holder->invalidateBound();
    holder->setRotation(ignoreRotation ? eQuat::identity() : world.rot);
    holder->attachChild(member);
  }
  // Placement has to come first: restartThenPlay recomputes the world of the parent the member has
  // just been given.
  if (emitter) {
    emitter->setStopped(0);
    emitter->restartThenPlay();
  } else {
    member->setFlags(eNode::ENABLED);
    restartThenPlayEmitters(member);
  }
  m_nextSlot = (m_nextSlot + 1) % m_pool.count();
}

void eParticleManager::restart() {
  Gadget::restart();
  // Members stay under their holders and are hidden with them, whereas those placed straight under
  // a target are detached. m_nextSlot is not reset in either case.
  if (attachToSceneRoot && !managerUpdate) {
    for (const eRefPtr<eTransform>& holder : m_holders) holder->clearFlags(eNode::ENABLED | eNode::INITIALLY_ENABLED);
  } else if (!managerUpdate) {
    for (const eRefPtr<eNode>& member : m_pool)
      if (member->parent()) member->detach();
  }
  if (managerUpdate)
    for (const eRefPtr<eNode>& member : m_pool) member->clearFlags(eNode::ENABLED | eNode::INITIALLY_ENABLED);
}
