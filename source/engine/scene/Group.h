#pragma once
// eGroup: a node with an ordered array of children; the tree walks of update, draw, commit and traversal.
#include "engine/scene/Node.h"

class eScene;

class eGroup : public eNode {
  E_DECLARE_CLASS(eGroup)
 public:
  // The recursive walks go at most this deep.
  static constexpr int MAX_TREE_DEPTH = 8192;

  eGroup() { ++s_liveCount; }
  eGroup(const eString& name, eGroup* parent);
  eGroup(const eGroup* source, Cloner& cloner);
  ~eGroup() override;

  int receiveMsg(eMsg* msg) override;
  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eGroup(this, cloner); }
  void childHook() override;
  void print(std::ostream& os, int indent) override;
  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override;
  void innerDraw(eDrawContext& ctx) override;
  int accept(eTraverseAction& action) override;
  int acceptIsect(eIsectAction& action) override;
  void computeBound() override;
  void commit() override;
  void restart(eAnimate* anim) override;
  // Answers true; a node that already is a child stays where it is.
  virtual bool attachChild(eNode* node, int index = -1);
  // Nothing for a node that is not a direct child.
  virtual void detachChild(eNode* node);
  // Detaches every child, first to last, as detachChild does one; the list is not shifted for each.
  void detachAllChildren();
  // True when this group or one above it is disabled, which hides its subtree from queries. What it found holds
  // until a parent or an ENABLED bit changes anywhere.
  bool isSubtreeDisabled() const {
    return m_disabledFoundAt == treeChanges() ? m_subtreeDisabled : findSubtreeDisabled();
  }
  virtual void updateDrawPassFlags();
  virtual void updateCollisionMask();
  virtual uint8_t computeCollisionMask();
  // A child's draw-pass bits or collision mask changed: its share of the group's is counted again.
  void childPassBitsChanged(eNode* child);
  void childMaskChanged(eNode* child);

  static int handleGroupMsg(eGroup* group, eMsg* msg);
  static int classHandler(eObject* object, eMsg* msg);

  int childCount() const { return m_children.count(); }
  eNode* child(int i) const { return m_children[i].get(); }
  // The child at i, or null outside 0 .. count - 1.
  eNode* getIthChild(int i) const { return i >= 0 && i < m_children.count() ? m_children[i].get() : nullptr; }
  int indexOfChild(const eNode* node) const;
  bool isChild(const eNode* node) const { return node && node->parent() == this; }
  eNode* findChild(const eString& name) const;
  // Depth first, this group included.
  eNode* findByName(const eString& name);
  eNode* findByType(const eTypeInfo* type);
  // The draw-pass bits of the children together.
  uint32_t collectDrawPassFlags() const;

  static int liveCount() { return s_liveCount; }

 protected:
  // Updates the children that are updatable, enabled and visible in this frame.
  void updateChildren(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved);
  // The group part of print: the children at indent + 4.
  void printChildren(std::ostream& os, int indent);
  void reattach(int index);
  // Fatal when loaded children would bring a node twice into the subtree (this group included) or nest it too
  // deep; checked before the group takes them, so that a broken list leaves no cycle of references.
  void checkLoadedSubtree(const char* source, const eArray<eRefPtr<eNode>>& children);

  eFrontArray<eRefPtr<eNode>> m_children;

 private:
  static constexpr int PASS_BITS = 3;   // D1, D2, D3
  static constexpr int PASS_SHIFT = 28;  // of D1
  static constexpr int MASK_BITS = 8;   // the collision mask's low byte
  // The children's bits are kept as counts, so that a child coming or going costs the same at any list length:
  // each child holds what was counted of it, which is what leaves the counts with it.
  void countChild(eNode* child);
  void uncountChild(const eNode* child);
  void recountChildren();
  bool findSubtreeDisabled() const;

  int32_t m_passCounts[PASS_BITS] = {};     // children drawn in each pass
  int32_t m_clearMaskCounts[MASK_BITS] = {};  // children whose collision mask lacks each bit
  mutable uint64_t m_disabledFoundAt = 0;  // treeChanges() when m_subtreeDisabled was found
  mutable bool m_subtreeDisabled = false;
  static inline int s_liveCount = 0;
};

// The scene that holds the node: the node itself or its nearest ancestor that is an eScene; null when none.
eScene* findSceneOf(eNode* node);
