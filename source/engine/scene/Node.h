#pragma once
// eNode: what every object of the scene graph has: name, parent, state flags, bound, masks, collision box.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <new>

#include "core/lang/Object.h"
#include "core/math/Maths.h"
#include "engine/anim/Ctrl.h"

class eAnimate;
class eALBox;
class eDrawContext;
class eGroup;
class eIsectAction;
// The intersection action belongs to the physics library above the scene: the accepts below it call the action
// through its table of virtual operations, without its type information for the sanitizer's vptr check.
#define E_ISECT_ACCEPT __attribute__((no_sanitize("vptr")))
class eNode;
class eTransform;

// The frame visibility mask: a node is updated and drawn only when its visibility mask shares a bit with it.
extern uint32_t frameVisMask;
constexpr uint32_t ALL_VISIBILITY_BITS = 0xFFFFFFFF;

// A visitor sent down the graph, parent before children.
class eTraverseAction {
 public:
  enum Result : int { CONTINUE = 0, SKIP_CHILDREN = 1, STOP = 2, DETACH = 3 };

  virtual ~eTraverseAction() = default;
  virtual int visit(eNode* node) = 0;
};

// Nodes of one size from blocks kept for the thread: freed ones first, then the rest of the current block, then the
// blocks after it. Blocks are never handed back; each links to the one made after it. Once every node of the blocks
// is freed, the next ones are taken from the first block on again, side by side in the order they are made, as the
// nodes of a level are made and torn down together. A node is destroyed on the thread that made it, as the scene
// graph lives on the main thread. Under the address sanitizer every node comes from the heap.
class eNodeBlocks {
 public:
  constexpr eNodeBlocks(size_t size, size_t perBlock) : m_size(size), m_perBlock(perBlock) {}
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define E_NODES_FROM_HEAP 1
#endif
#endif
#if defined(E_NODES_FROM_HEAP)
  void* take() { return ::operator new(m_size); }
  void give(void* p) { ::operator delete(p); }
#else
  void* take() {
    ++m_live;
    if (void* p = m_freed) {
      m_freed = *static_cast<void**>(p);
      return p;
    }
    if (m_next == m_end) [[unlikely]]
      return nextBlock();
    void* p = m_next;
    m_next += m_size;
    return p;
  }
  void give(void* p) {
    // Nodes tend to go in the order they were made: the node two places on is fetched for its turn.
    const uintptr_t ahead = reinterpret_cast<uintptr_t>(p) + 2 * m_size;  // it may lie past the block
    for (size_t line = 0; line < m_size; line += 64) __builtin_prefetch(reinterpret_cast<const void*>(ahead + line));
    if (--m_live == 0) {
      m_freed = nullptr;
      m_next = m_end = m_current = nullptr;
      return;
    }
    *static_cast<void**>(p) = m_freed;
    m_freed = p;
  }
#endif
  // For a class's own operator new and delete: objects of the blocks' size from the blocks, larger ones (of
  // subclasses) from the heap.
  void* take(size_t size) { return size == m_size ? take() : ::operator new(size); }
  void give(void* p, size_t size) {
    if (size == m_size && p) give(p);
    else ::operator delete(p);
  }

 private:
  static constexpr size_t BLOCK_LINK = 16;  // the link to the block after, ahead of the nodes
  void* nextBlock();

  size_t m_size;
  size_t m_perBlock;
  size_t m_live = 0;
  void* m_freed = nullptr;
  char* m_next = nullptr;
  char* m_end = nullptr;
  char* m_first = nullptr;    // the oldest block
  char* m_current = nullptr;  // the block that m_next lies in
};

// Told of every node that is being destroyed while installed: skins drop their references to bones that go.
inline void (*nodeDestroyedHook)(eNode* node) = nullptr;

class eNode : public eRefCounter {
  E_DECLARE_CLASS(eNode)
 public:
  // Flag bits; bits of derived classes are named with them.
  static constexpr uint32_t SHOWN = 0x00000001;
  static constexpr uint32_t WORLD_CHANGED = 0x00000004;
  static constexpr uint32_t ENABLED = 0x00000008;
  static constexpr uint32_t BOX_DIRTY = 0x00000010;
  static constexpr uint32_t NEVER_CULLED = 0x00000040;
  static constexpr uint32_t BOUND_DIRTY = 0x00000080;
  static constexpr uint32_t STATIC_BOUND = 0x00000100;
  static constexpr uint32_t UPDATABLE = 0x00000400;
  static constexpr uint32_t NOT_COMMITTED = 0x00000800;
  static constexpr uint32_t INITIALLY_ENABLED = 0x00002000;
  static constexpr uint32_t DRAW_PASS_DA = 0x00800000;
  static constexpr uint32_t DRAW_PASS_D1 = 0x10000000;
  static constexpr uint32_t DRAW_PASS_D2 = 0x20000000;
  static constexpr uint32_t DRAW_PASS_D3 = 0x40000000;
  static constexpr uint32_t DRAW_PASS_BITS = 0x70000000;
  static constexpr uint32_t DRAW_PASS_ALL = 0x70800000;
  static constexpr uint32_t DEFAULT_FLAGS = 0x249D;

  static constexpr uint32_t DEFAULT_COLOR_MASK = 0x00FFFFFF;
  static constexpr uint16_t DEFAULT_NO_COLLIDE_MASK = 0x00FF;
  static constexpr uint16_t COLLIDES_WITH_NOTHING = 0x00FF;
  // Alpha below which the visibility controller hides the node.
  static constexpr float MIN_VISIBLE_ALPHA = 0.00390625f;
  // Archives before these versions lack the visibility mask, store it in 2 bytes, lack DA.
  static constexpr int32_t VERSION_VIS_MASK = 141;
  static constexpr int32_t VERSION_VIS_MASK_32 = 144;
  static constexpr int32_t VERSION_DRAW_PASS_DA = 147;

  eNode();
  eNode(const eString& name, eGroup* parent);
  eNode(const eNode* source, Cloner& cloner);
  ~eNode() override;
  // Plain nodes come from blocks kept for the thread (eNodeBlocks); those of larger classes from the heap.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size) noexcept;

  int receiveMsg(eMsg* msg) override;
  void serialize(Archive& ar) override;
  eString toString() const override;

  virtual void childHook() {}
  virtual void print(std::ostream& os, int indent);
  // Step and time in ticks of 1/30 s; parentWorld is null where no transform is above.
  virtual void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved);
  virtual void innerDraw(eDrawContext& ctx);
  virtual void outerDraw(eDrawContext& ctx);
  virtual int accept(eTraverseAction& action);
  virtual int acceptIsect(eIsectAction& action);
  virtual int cullTest(eDrawContext& ctx);
  virtual void computeBound();
  virtual void commit();
  virtual void begin();
  virtual void end();
  virtual void restart(eAnimate* anim);

  // The node message handler; with no node only class messages are answered.
  static int handleNodeMsg(eNode* node, eMsg* msg);
  static int classHandler(eObject* object, eMsg* msg);

  void detach();
  void attachTo(eGroup* group, int index = -1);
  eTransform* getParentTransform();
  void setCachedTransform(eTransform* transform) { m_cachedTransform = transform; }
  eString getFullName() const;
  eString getScriptPath() const;

  const eString& name() const { return m_name; }
  void setName(const eString& name) { m_name = name; }
  eGroup* parent() const { return m_parent; }
  void setParent(eGroup* parent) {
    m_parent = parent;
    ++s_treeChanges;
  }

  uint32_t flags() const { return m_flags; }
  bool hasFlags(uint32_t bits) const { return (m_flags & bits) == bits; }
  void setFlags(uint32_t bits) { assignFlags(m_flags | bits); }
  void clearFlags(uint32_t bits) { assignFlags(m_flags & ~bits); }
  void assignFlags(uint32_t flags) {
    s_treeChanges += ((flags ^ m_flags) & ENABLED) != 0;
    m_flags = flags;
  }
  // Counts the changes of any node's parent or ENABLED bit, which tell a group whether what it found of the
  // groups above it still holds (eGroup::isSubtreeDisabled).
  static uint64_t treeChanges() { return s_treeChanges; }

  uint32_t colorMask() const { return m_colorMask; }
  void setColorMask(uint32_t mask) { m_colorMask = mask; }
  float alpha() const { return m_alpha; }
  void setAlpha(float alpha) { m_alpha = alpha; }
  uint16_t collisionMask() const { return m_noCollideMask; }
  void setCollisionMask(uint16_t mask);
  bool isCollidable() const { return m_noCollideMask != COLLIDES_WITH_NOTHING; }
  uint32_t visMask() const { return m_visMask; }
  void setVisMask(uint32_t mask) { m_visMask = mask; }
  bool isFrameVisible() const { return (m_visMask & frameVisMask) != 0; }

  eALBox* getALBox() const { return m_box.get(); }
  void setALBox(eALBox* box);
  eFloatCtrl* visibilityCtrl() const { return m_visCtrl.get(); }
  void setVisibilityCtrl(eFloatCtrl* ctrl) { m_visCtrl = ctrl; }

  // The bound sphere, recomputed first when dirty.
  const eSphere& getBound();
  const eSphere& boundAsIs() const { return m_bound; }
  void setBound(const eSphere& sphere);
  void setStaticBound(bool on);
  void invalidateBound();
  void setDrawPassFlags(uint32_t bits);

 protected:
  // The debug drawing of a node, shared by every node's innerDraw.
  void drawDebug(eDrawContext& ctx);
  // The node part of print: the visibility controller's dump when that switch is on.
  void printVisibilityCtrl(std::ostream& os);
  void setNoCollideLowByte(uint8_t low) { m_noCollideMask = uint16_t((m_noCollideMask & 0xFF00) | low); }
  void setBoundSphere(const eSphere& sphere) { m_bound = sphere; }

 private:
  friend class eGroup;
  static inline uint64_t s_treeChanges = 1;
  eTransform* m_cachedTransform = nullptr;  // not counted
  uint32_t m_colorMask = DEFAULT_COLOR_MASK;
  eGroup* m_parent = nullptr;  // not counted: the parent's child array holds the reference
  eString m_name;
  eRefPtr<eALBox> m_box;
  uint32_t m_flags = DEFAULT_FLAGS;
  eSphere m_bound{{0, 0, 0}, -1};
  uint16_t m_noCollideMask = DEFAULT_NO_COLLIDE_MASK;
  // What the parent counted of this node's draw-pass bits and collision mask (eGroup's child counts).
  uint8_t m_countedPassBits = 0;
  uint8_t m_countedMask = 0xFF;
  uint32_t m_visMask = 0xFFFFFFFF;
  eRefPtr<eFloatCtrl> m_visCtrl;
  float m_alpha = 1;

  static inline int s_liveCount = 0;

 public:
  static int liveCount() { return s_liveCount; }
};

// The node itself or its nearest ancestor with a collision box; null when none has one.
eNode* findNodeWithALBox(eNode* node);
// False when the node is enabled, shown and drawn in pass 1 or 2.
bool isNodeHidden(const eNode* node);
// D1 gives 1, D2 gives 2, D3 gives 4.
int getDrawPassBits(const eNode* node);
int isNeverCulled(const eNode* node);
// The path from the ancestor down to the node: "." for the node itself, the full name when not below it.
eString getRelativeNodePath(const eNode* node, const eNode* ancestor);

// A reference-counted string, so that text can travel in a reference message or an archive.
class eString2 : public eRefCounter {
  E_DECLARE_CLASS(eString2)
 public:
  eString2() = default;
  explicit eString2(const eString& value) : m_value(value) {}
  eString2(const eString2* source, Cloner& cloner) : eRefCounter(source, cloner), m_value(source->m_value) {}

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eString2(this, cloner); }
  eString getValue() const { return m_value; }

 private:
  eString m_value;
};

// The indented trace stream of the draw traces: indent spaces start every line.
class eIndentStream {
 public:
  static constexpr int TRACE_INDENT_STEP = 2;

  void write(const char* text);
  void endLine();
  void indent() { m_indent += TRACE_INDENT_STEP; }
  void outdent() { m_indent -= TRACE_INDENT_STEP; }

 private:
  int m_indent = 0;
  bool m_atLineStart = true;
};
extern eIndentStream theIndentStream;

// Calls f for every node of the subtree, parents before children; answers the walk's result.
template <typename F>
int forEachNode(eNode* root, F f) {
  struct Walk : eTraverseAction {
    F& f;
    explicit Walk(F& fn) : f(fn) {}
    int visit(eNode* node) override {
      f(node);
      return CONTINUE;
    }
  };
  if (!root) return eTraverseAction::CONTINUE;
  Walk walk(f);
  return root->accept(walk);
}
