#pragma once
// StaticPool: the gadget singletons and named nodes every script can use without declaring them; the thrower
// table.
#include <cstdint>

#include "core/lang/Object.h"

class eActorThrower;
class eNode;
class Gadget;
struct ScriptType;

class StaticPool {
 public:
  static constexpr int MAX_GADGETS = 32;
  static constexpr int MAX_NODES = 16;

  struct NodeEntry {
    const char* name;
    const eTypeInfo* type;
    eNode** target;        // where the registering code keeps the node
    const char* classKey;  // for an Actor entry, the class of the actor kept there
    ScriptType* scriptType;  // null until linked
  };

  void registerGadget(Gadget* gadget);
  void registerNode(const char* name, const eTypeInfo* type, eNode** target, const char* classKey);
  void reset();
  // Empties the gadget table at the program's teardown, before the singletons it points at go.
  void clearGadgets() { m_gadgetCount = 0; }

  void beginGadgets();
  void restartGadgets();
  void endGadgets();
  void clearNodeLinks();

  int indexOfGadget(const eObject* object) const;
  // The first gadget whose class is exactly the type.
  int indexOfType(const eTypeInfo* type) const;
  int indexOfName(const char* name) const;

  int gadgetCount() const { return m_gadgetCount; }
  Gadget* gadget(int i) const { return m_gadgets[i]; }
  int nodeCount() const { return m_nodeCount; }
  const NodeEntry& node(int i) const { return m_nodes[i]; }
  NodeEntry& node(int i) { return m_nodes[i]; }

 private:
  Gadget* m_gadgets[MAX_GADGETS] = {};
  int m_gadgetCount = 0;
  NodeEntry m_nodes[MAX_NODES] = {};
  int m_nodeCount = 0;
};
extern StaticPool theStaticPool;

// Gives every thrower gadget a small index by which the actors it threw refer back to it.
class ActorThrowerTable {
 public:
  static constexpr int MAX_THROWERS = 255;
  // A thrower's index once it has been removed.
  static constexpr int32_t REMOVED_INDEX = int32_t(0xdeadbeef);

  void add(eActorThrower* thrower);
  // Ignores a thrower that is not in the table.
  void remove(eActorThrower* thrower);
  void clear();

  eActorThrower* at(int slot) const { return slot >= 0 && slot < m_count ? m_throwers[slot] : nullptr; }
  int count() const { return m_count; }

 private:
  eActorThrower* m_throwers[MAX_THROWERS] = {};
  int m_count = 0;  // slots ever handed out
};
extern ActorThrowerTable theActorThrowerTable;
