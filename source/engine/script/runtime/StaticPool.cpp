/*
 * Keeps two fixed-size tables: the pool of shared gadgets and named nodes, and the throwers that
 * actors refer to by index. Registration fills the pool in order and treats duplicates and
 * overflow as fatal, after which begin, restart and end run over the gadgets in that same order.
 * Both tables hold plain pointers and own nothing.
 */
#include "engine/script/runtime/StaticPool.h"

#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/platform/Log.h"
#include "engine/script/runtime/ActorThrower.h"
#include "engine/script/runtime/Gadget.h"

E_IMPLEMENT_TABLE_ABSTRACT(eActorThrower, eActorThrower, &defaultClassHandler)

StaticPool theStaticPool;
ActorThrowerTable theActorThrowerTable;

void StaticPool::registerGadget(Gadget* gadget) {
  const char* name = gadget->name().c_str();
  const char* type = gadget->getTypeInfo()->name;
  for (int i = 0; i < m_gadgetCount; ++i) {
    if (m_gadgets[i] == gadget)
      eFatal("StaticPool: gadget %s [%s] already registered (object duplication).", name, type);
  }
  if (indexOfName(name) >= 0)
    eFatal("StaticPool: gadget %s [%s] already registered (name duplication).", name, type);
  // The match is on the exact class, so a gadget of a derived class may stand beside one of its
  // base.
  if (indexOfType(gadget->getTypeInfo()) >= 0)
    eFatal("StaticPool: gadget %s [%s] already registered (type duplication).", name, type);
  if (m_gadgetCount >= MAX_GADGETS)
    eFatal("StaticPool: too many gadgets in pool [increase MAX_GADGETS(%i)]; gadget: %s [%s]", MAX_GADGETS, name, type);
  m_gadgets[m_gadgetCount++] = gadget;
}

void StaticPool::registerNode(const char* name, const eTypeInfo* type, eNode** target, const char* classKey) {
  if (indexOfName(name) >= 0)
    eFatal("StaticPool: node %s [%s] already registered (name duplication).", name, type->name);
  if (m_nodeCount >= MAX_NODES)
    eFatal("StaticPool: too many gadgets in pool [increase MAX_NODES(%i)]; node: %s [%s]", MAX_NODES, name,
           type->name);
  // The name and class key are kept as pointers, so their text must outlive the entry.
  m_nodes[m_nodeCount++] = NodeEntry{name, type, target, classKey, nullptr};
}

void StaticPool::reset() {
  // Only the counts drop; the old pointers stay in the arrays until overwritten.
  m_gadgetCount = 0;
  m_nodeCount = 0;
}

void StaticPool::beginGadgets() {
  // Pool gadgets belong to no actor or state, so their begin must accept null for both.
  for (int i = 0; i < m_gadgetCount; ++i) m_gadgets[i]->begin(nullptr, nullptr);
}

void StaticPool::restartGadgets() {
  for (int i = 0; i < m_gadgetCount; ++i) m_gadgets[i]->restart();
}

void StaticPool::endGadgets() {
  for (int i = 0; i < m_gadgetCount; ++i) m_gadgets[i]->end();
}

void StaticPool::clearNodeLinks() {
  for (int i = 0; i < m_nodeCount; ++i) m_nodes[i].scriptType = nullptr;
}

int StaticPool::indexOfGadget(const eObject* object) const {
  for (int i = 0; i < m_gadgetCount; ++i)
    if (m_gadgets[i] == object) return i;
  return -1;
}

int StaticPool::indexOfType(const eTypeInfo* type) const {
  for (int i = 0; i < m_gadgetCount; ++i)
    if (m_gadgets[i]->getTypeInfo() == type) return i;
  return -1;
}

int StaticPool::indexOfName(const char* name) const {
  // Comparing lengths first keeps a name from matching a longer one that merely starts with it.
  size_t n = strlen(name);
  for (int i = 0; i < m_gadgetCount; ++i) {
    const eString& g = m_gadgets[i]->name();
    if (size_t(g.length()) == n && memcmp(g.c_str(), name, n) == 0) return i;
  }
  return -1;
}

// ---- ActorThrowerTable ----

void ActorThrowerTable::add(eActorThrower* thrower) {
  int slot = -1;
  // Fresh slots are used up before freed ones. If slot 3 is removed early, at(3) stays null until
  // all 255 have been handed out; then the next thrower takes slot 3, and old references to it
  // reach the new one.
  if (m_count < MAX_THROWERS) {
    slot = m_count++;
  } else {
    for (int i = 0; i < MAX_THROWERS && slot < 0; ++i)
      if (!m_throwers[i]) slot = i;
    if (slot < 0) eFatal("Too many throwers (%i).", m_count);
  }
  m_throwers[slot] = thrower;
  thrower->throwerSlot = slot;
}

void ActorThrowerTable::remove(eActorThrower* thrower) {
  int slot = thrower->throwerSlot;
  // Comparing the entry as well guards a slot that now belongs to another thrower, as can happen
  // after clear.
  if (slot < 0 || slot >= m_count || m_throwers[slot] != thrower) return;
  m_throwers[slot] = nullptr;
  // REMOVED_INDEX is negative as an int32_t, so at() answers null for it and a second remove does
  // nothing. m_count stays, because it counts slots handed out.
  thrower->throwerSlot = REMOVED_INDEX;
}

void ActorThrowerTable::clear() {
  for (eActorThrower*& t : m_throwers) t = nullptr;
  m_count = 0;
}
