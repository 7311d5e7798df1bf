#pragma once
// eNodeContainer: collects the nodes below a search root whose names begin with a prefix and whose class
// matches kind flags, sorted by name, and forwards plain messages to all, one, a random half or a name of them.
#include "core/lang/Array.h"
#include "engine/script/runtime/Gadget.h"

class eNode;

class eNodeContainer : public Gadget {
  E_DECLARE_CLASS(eNodeContainer)
 public:
  enum KindFlag : int32_t { FLAG_NODE = 0, FLAG_TRANSFORM = 1, FLAG_GROUP = 2, FLAG_TRIMESH = 4, FLAG_ACTOR = 8,
                            FLAG_SPLINE = 16 };
  static constexpr int32_t DEFAULT_FLAGS = 31;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override { m_childIndex = -1; }

  void setObjectIndex(int32_t index);
  int32_t length() const { return m_nodes.count(); }
  // Null outside the collection.
  eNode* at(int32_t index) const;
  void forwardToAll(const eString& name);
  void forwardToIndex(const eString& name);
  void forwardToRandom(const eString& name);
  void forwardToNamed(const eString& name, const eString& nodeName);

  static int classHandler(eObject* object, eMsg* msg);

 private:
  void forward(eNode* node, const eString& name);
  // The collection, each counted for the time of a forwarding whose receivers may end the container.
  eArray<eRefPtr<eNode>> targets() const;
  void dump() const;

  // Sorted by name. Every node but the owner is also held, so that one leaving the scene stays valid
  // until the container ends; the owner outlives its gadget, and holding it would keep both alive.
  eArray<eNode*> m_nodes;
  eArray<eRefPtr<eNode>> m_held;
  int32_t m_childIndex = -1;
  eString m_prefix;
  int32_t m_flags = DEFAULT_FLAGS;
  bool m_localSearch = true;
  bool m_dumpEnabled = false;
};

// Appends the nodes of the root's subtree, the root included, that match the prefix and the kind flags.
eNode* findAllChildren(eNode* root, eArray<eNode*>& out, const eString& prefix, int32_t flags);
