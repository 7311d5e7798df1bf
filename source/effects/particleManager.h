#pragma once
// eParticleManager: a fixed pool of copies of one particle system, built at begin, that "attachTo" places at a
// node in turn (the oldest copy is taken again when every slot is busy), under the node, under a holder in the
// scene's shared group, or in that group following the node.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eGroup;
class eNode;
class eTransform;

class eParticleManager : public Gadget {
  E_DECLARE_CLASS(eParticleManager)
 public:
  static constexpr const char* GROUP_NAME = "ParticleManagerTransforms";
  static constexpr const char* HOLDER_NAME = "$pmt";
  // The pool holds at least this many copies, whatever maxNumParticles says.
  static constexpr int MIN_POOL_SIZE = 1;

  eParticleManager();
  ~eParticleManager() override;

  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  // Clones of an actor share one manager.
  eObject* clone(Cloner&) override { return this; }
  void begin(Actor* actor, State* state) override;
  void restart() override;

  // Places the next pool copy at the target; the message's sender watches it with managerUpdate.
  void attachTo(eGroup* target, eNode* watch);

  int poolSize() const { return m_pool.count(); }
  eNode* poolMember(int i) const { return m_pool[i].get(); }
  int holderCount() const { return m_holders.count(); }
  eTransform* holder(int i) const { return m_holders[i].get(); }
  eGroup* transformsGroup() const { return m_group.get(); }
  int nextSlot() const { return m_nextSlot; }
  bool isPoolBuilt() const { return m_poolBuilt; }

  int32_t maxNumParticles = 3;
  eString particleName;
  bool attachToSceneRoot = false;
  ePoint3 offset{0, 0, 0};
  float scale = 1;
  bool ignoreRotation = false;
  bool managerUpdate = false;

 private:
  void buildPool();

  eArray<eRefPtr<eNode>> m_pool;
  eArray<eRefPtr<eTransform>> m_holders;
  eRefPtr<eGroup> m_group;
  int32_t m_nextSlot = 0;
  bool m_poolBuilt = false;
};
