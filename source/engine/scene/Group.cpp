/*
 * Keeps the tree of nodes: a group holds counted references to its children, and they point back
 * to it. attachChild and detachChild change the tree; both run an action over the moved subtree
 * when the group lies in a scene, keep per-bit counts of the children's draw pass and collision
 * bits, and then refresh the bound, the pass flags and the mask. Walks for update, drawing and
 * actions allow for children that come and go meanwhile. Messages and script methods end in the
 * same attach and detach calls, while loading fills the child list directly, after checking that
 * it forms a tree.
 */
#include "engine/scene/Group.h"

#include <cstdio>
#include <ostream>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
#include "engine/physics/IsectAction.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/ActorHooks.h"
#include "engine/scene/Scene.h"

E_IMPLEMENT_TABLE_CLASS(eGroup, eGroup, &eGroup::classHandler)

namespace {
constexpr int KEY_SHOW_DISABLED = 118;  // 'v'
constexpr int KEY_BOXES = 74;           // 'J'

// Registers the collision boxes of a subtree that enters a scene.
class eAttachToScene : public eTraverseAction {
 public:
  explicit eAttachToScene(eScene* scene) : m_scene(scene) {}
  int visit(eNode* node) override {
    if (eALBox* box = node->getALBox()) box->registerIn(m_scene);
    // What was cached under the former ancestors no longer applies at the new place in the tree.
    node->setCachedTransform(nullptr);
    node->getParentTransform();
    return CONTINUE;
  }

 private:
  eScene* m_scene;
};

// Unregisters the collision boxes of a subtree that leaves a scene; zones forget the actors in it.
class eDetachFromScene : public eTraverseAction {
 public:
  explicit eDetachFromScene(eScene* scene) : m_scene(scene) {}
  int visit(eNode* node) override {
    if (eALBox* box = node->getALBox()) box->unregister();
    node->setCachedTransform(nullptr);
    if (isActor(node)) m_scene->collisionMgr().forgetNode(node);
    return CONTINUE;
  }

 private:
  eScene* m_scene;
};

class eFindByName : public eTraverseAction {
 public:
  explicit eFindByName(const eString& name) : m_name(name) {}
  int visit(eNode* node) override {
    if (!(node->name() == m_name)) return CONTINUE;
    found = node;
    return STOP;
  }
  eNode* found = nullptr;

 private:
  // A reference, not a copy: the name has to outlive the action.
  const eString& m_name;
};

class eFindByType : public eTraverseAction {
 public:
  explicit eFindByType(const eTypeInfo* type) : m_type(type) {}
  int visit(eNode* node) override {
    if (!node->isKindOf(m_type)) return CONTINUE;
    found = node;
    return STOP;
  }
  eNode* found = nullptr;

 private:
  const eTypeInfo* m_type;
};

// Answers null for a message without a payload or with one of another type, which handleGroupMsg
// treats as nothing to do.
eString2* stringPayload(eMsg* msg) {
  if (!msg->isKindOf<eRefMsg>()) return nullptr;
  eRefCounter* value = static_cast<eRefMsg*>(msg)->value.get();
  return value && value->isKindOf<eString2>() ? static_cast<eString2*>(value) : nullptr;
}

eNode* nodePayload(eMsg* msg) {
  if (!msg->isKindOf<eRefMsg>()) return nullptr;
  eRefCounter* value = static_cast<eRefMsg*>(msg)->value.get();
  return value && value->isKindOf<eNode>() ? static_cast<eNode*>(value) : nullptr;
}

// ---- script methods ----

eGroup* self(eObject* object) { return static_cast<eGroup*>(object); }

// A node that is the group or above it would become its own ancestor: it is refused with a warning.
ScriptCell nativeAttachChild1(eObject* object, ScriptCell child) {
  eNode* node = cellToObject<eNode>(child);
  if (!node) return 0;
  for (const eNode* p = self(object); p; p = p->parent()) {
    if (p != node) continue;
    printf("WARNING: eGroup::attachChild1(): '%s' cannot be attached below itself ('%s').\n",
           node->getFullName().c_str(), self(object)->getFullName().c_str());
    return 0;
  }
  self(object)->attachChild(node, -1);
  return 0;
}
ScriptCell nativeNumChildren(eObject* object, ScriptCell) { return cellFromInt(self(object)->childCount()); }
// An index outside the children answers no node.
ScriptCell nativeGetIthChild(eObject* object, ScriptCell index) {
  const int i = cellToInt(index);
  return i >= 0 && i < self(object)->childCount() ? cellFromObject(self(object)->child(i)) : 0;
}
}  // namespace

// The search starts at the node itself, so a scene finds itself, and the nearest scene wins. The
// depth limit ends the climb after MAX_TREE_DEPTH nodes; a scene further up is not found.
eScene* findSceneOf(eNode* node) {
  const eTypeInfo* const scene = eScene::staticTypeInfo();
  int depth = 0;
  for (eNode* n = node; n && depth < eGroup::MAX_TREE_DEPTH; n = n->parent(), ++depth)
    if (n->getTypeInfo()->isKindOf(scene)) return static_cast<eScene*>(n);
  return nullptr;
}

// ---- construction ----

eGroup::eGroup(const eString& name, eGroup* parent) : eNode(name, nullptr) {
  ++s_liveCount;
  if (parent) attachTo(parent, -1);
}

eGroup::eGroup(const eGroup* source, Cloner& cloner) : eNode(source, cloner) {
  ++s_liveCount;
  m_children.setCapacity(source->m_children.count());
  // Attaching rather than appending gives the copies their parent and builds the counts, flags and
  // mask of the new group from them.
  for (const eRefPtr<eNode>& c : source->m_children) attachChild(cloner.cloneAs(c.get()), -1);
}

eGroup::~eGroup() {
  --s_liveCount;
  // A child may outlive the group when others hold references to it, and must not keep a pointer
  // to a destroyed parent. No scene action runs here.
  for (eRefPtr<eNode>& c : m_children)
    if (c->parent() == this) c->setParent(nullptr);
  m_children.freeStorage();
}

// ---- tree ----

bool eGroup::attachChild(eNode* node, int index) {
  // A child that is already here keeps its place whatever the index; reattach detaches first for
  // this reason. The node must not be this group or one above it, which nativeAttachChild1 checks
  // for scripts.
  if (node->parent() == this) return true;
  // The former parent may hold the only reference, and detach() would then destroy the node before
  // it is appended here.
  eRefPtr<eNode> hold(node);
  node->detach();
  m_children.append(node);
  // The new child moves down from the end by swaps, so the others keep their order: d put at index
  // 1 of a, b, c gives a, d, b, c. A negative index, or one past the end, leaves it last.
  if (index >= 0)
    for (int k = m_children.count() - 1; k > index; --k) std::swap(m_children[k], m_children[k - 1]);
  // The parent link and the counts come before the scene visit: the visit asks nodes for their
  // parent transform, and a mask change during it makes childMaskChanged take back what countChild
  // noted.
  node->setParent(this);
  countChild(node);
  if (eScene* scene = findSceneOf(this)) {
    eAttachToScene action(scene);
    node->accept(action);
  }
  hold.release();
  invalidateBound();
  updateDrawPassFlags();
  updateCollisionMask();
  return true;
}

void eGroup::detachChild(eNode* node) {
  int i = indexOfChild(node);
  if (i < 0) return;
  // The child's last reference goes only once the children are in order again: its destruction may detach others.
  eRefPtr<eNode> keep(node);
  // The action runs while the node is still linked to this group, so its callbacks can still walk
  // up to the scene.
  if (eScene* scene = findSceneOf(this)) {
    eDetachFromScene action(scene);
    node->accept(action);
  }
  node->setParent(nullptr);
  uncountChild(node);
  if (i == m_children.count() - 1) m_children.pop();
  else m_children.removeOrdered(i);
  invalidateBound();
  updateDrawPassFlags();
  updateCollisionMask();
}

void eGroup::detachAllChildren() {
  while (!m_children.isEmpty()) {
    // Children that a leaving one's callbacks attach are detached in the next round.
    eFrontArray<eRefPtr<eNode>> leaving;
    // The swap leaves m_children empty, so a callback that asks this group to detach one of the
    // leaving children finds none, and the loop takes that child in its turn.
    leaving.swap(m_children);
    for (eRefPtr<eNode>& slot : leaving) {
      eRefPtr<eNode> node = std::move(slot);
      if (node->parent() != this) continue;
      if (eScene* scene = findSceneOf(this)) {
        eDetachFromScene action(scene);
        node->accept(action);
      }
      node->setParent(nullptr);
      uncountChild(node.get());
    }
  }
  // Refreshed once after the last round instead of once for each child.
  invalidateBound();
  updateDrawPassFlags();
  updateCollisionMask();
}

// Notes on the child the bits that were counted, so that uncountChild can take back exactly these
// after the child's flags have changed. For the mask the clear bits are counted: a child with mask
// 0xFE adds one to the count of bit 0.
void eGroup::countChild(eNode* child) {
  child->m_countedPassBits = uint8_t((child->flags() & DRAW_PASS_BITS) >> PASS_SHIFT);
  child->m_countedMask = uint8_t(child->collisionMask());
  for (int b = 0; b < PASS_BITS; ++b) m_passCounts[b] += (child->m_countedPassBits >> b) & 1;
  for (int b = 0; b < MASK_BITS; ++b) m_clearMaskCounts[b] += (~child->m_countedMask >> b) & 1;
}

// Uses the noted bits, not the present ones, so it must be paired with one earlier countChild.
void eGroup::uncountChild(const eNode* child) {
  for (int b = 0; b < PASS_BITS; ++b) m_passCounts[b] -= (child->m_countedPassBits >> b) & 1;
  for (int b = 0; b < MASK_BITS; ++b) m_clearMaskCounts[b] -= (~child->m_countedMask >> b) & 1;
}

// Starts from zero and needs no earlier counts, as after loading, when children were appended
// without countChild.
void eGroup::recountChildren() {
  for (int32_t& n : m_passCounts) n = 0;
  for (int32_t& n : m_clearMaskCounts) n = 0;
  for (eRefPtr<eNode>& c : m_children) countChild(c.get());
}

void eGroup::childPassBitsChanged(eNode* child) {
  // The child already has its new bits, but its notes still hold the old ones. Counting first
  // would overwrite the notes, and the old contribution would stay in the counts.
  uncountChild(child);
  countChild(child);
  updateDrawPassFlags();
}

void eGroup::childMaskChanged(eNode* child) {
  uncountChild(child);
  countChild(child);
  updateCollisionMask();
}

// Looks from both ends at once: a list emptied from either end finds each child at once.
int eGroup::indexOfChild(const eNode* node) const {
  // With five children the two indices meet at 2, which ends the search; an empty list never
  // enters the loop.
  for (int i = 0, j = m_children.count() - 1; i <= j; ++i, --j) {
    if (m_children[i].get() == node) return i;
    if (m_children[j].get() == node) return j;
  }
  return -1;
}

// Looks at direct children only, while findByName searches the whole subtree, beginning with this
// group itself.
eNode* eGroup::findChild(const eString& name) const {
  for (const eRefPtr<eNode>& c : m_children)
    if (c->name() == name) return c.get();
  return nullptr;
}

eNode* eGroup::findByName(const eString& name) {
  eFindByName action(name);
  accept(action);
  return action.found;
}

eNode* eGroup::findByType(const eTypeInfo* type) {
  eFindByType action(type);
  accept(action);
  return action.found;
}

void eGroup::reattach(int index) {
  eGroup* p = parent();
  if (!p) return;
  // detach() drops the parent's reference, which may be the last one; the parent is also read
  // beforehand, as the link is gone afterwards.
  eRefPtr<eNode> hold(this);
  detach();
  p->attachChild(this, index);
}

// The walk up stops at the first group whose finding still holds; only this group keeps what it found.
bool eGroup::findSubtreeDisabled() const {
  const uint64_t now = treeChanges();
  bool disabled = false;
  for (const eGroup* g = this; g; g = g->parent()) {
    // A finding made at the same tree change number covers everything above that group, and the
    // groups passed on the way were all enabled, so it holds for this group too.
    if (g->m_disabledFoundAt == now) {
      disabled = g->m_subtreeDisabled;
      break;
    }
    if (!g->hasFlags(ENABLED)) {
      disabled = true;
      break;
    }
  }
  m_subtreeDisabled = disabled;
  m_disabledFoundAt = now;
  return disabled;
}

uint32_t eGroup::collectDrawPassFlags() const {
  uint32_t bits = 0;
  for (int b = 0; b < PASS_BITS; ++b)
    if (m_passCounts[b] > 0) bits |= 1u << (b + PASS_SHIFT);
  return bits;
}

void eGroup::updateDrawPassFlags() { setDrawPassFlags(collectDrawPassFlags()); }

// The result is the AND of the children's masks without a walk over them: masks 0xFF and 0xFE
// leave a count of one at bit 0 and give 0xFE. A group without children gives 0xFF.
uint8_t eGroup::computeCollisionMask() {
  uint8_t mask = 0xFF;
  for (int b = 0; b < MASK_BITS; ++b)
    if (m_clearMaskCounts[b] > 0) mask &= uint8_t(~(1u << b));
  return mask;
}

void eGroup::updateCollisionMask() {
  uint8_t old = uint8_t(collisionMask());
  uint8_t low = computeCollisionMask();
  setNoCollideLowByte(low);
  // The parent reads the new mask in countChild, so it is told only after the mask is set. The
  // climb ends at the first group whose mask stays the same.
  if (parent() && low != old) parent()->childMaskChanged(this);
}

void eGroup::childHook() {
  for (eRefPtr<eNode>& c : m_children) c->childHook();
}

// ---- walks ----

void eGroup::update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) {
  eNode::update(anim, step, time, parentWorld, moved);
  updateChildren(anim, step, time, parentWorld, moved);
}

void eGroup::updateChildren(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) {
  // The count is read again at each step because an update may change the list; children appended
  // meanwhile are updated in this same pass.
  for (int i = 0; i < m_children.count(); ++i) {
    eNode* c = m_children[i].get();
    uint32_t f = c->flags();
    if (!(f & UPDATABLE) || !c->isFrameVisible()) continue;
    if (!(f & ENABLED) && !isKeyToggled(KEY_SHOW_DISABLED)) continue;
    c->update(anim, step, time, parentWorld, moved);
  }
}

void eGroup::innerDraw(eDrawContext& ctx) {
  drawDebug(ctx);
  for (int i = 0; i < m_children.count(); ++i) {
    eNode* c = m_children[i].get();
    if (!(renderFeatureMask & RENDER_FEATURE_ACTORS) && isExactlyActor(c)) continue;
    // A group carries the pass bits of its children, so a subtree with nothing for this pass is
    // skipped without being entered.
    if (!c->isFrameVisible() || !c->hasFlags(ctx.passFilter)) continue;
    // Once the state says inside, children need no test of their own and are drawn with the state
    // unchanged.
    if (c->hasFlags(NEVER_CULLED) || (ctx.cullState & eObserver::CULL_MASK) == eObserver::VF_INSIDE) {
      c->outerDraw(ctx);
      continue;
    }
    int cull = c->cullTest(ctx);
    if (!(cull & eObserver::CULL_MASK)) continue;
    // The child's own result applies to its subtree alone; the next sibling is tested from the
    // group's state again.
    uint32_t saved = ctx.cullState;
    ctx.cullState = uint32_t(cull);
    c->outerDraw(ctx);
    ctx.cullState = saved;
  }
}

int eGroup::accept(eTraverseAction& action) {
  int r = action.visit(this);
  // DETACH goes to the caller, since only the parent can remove this group; at the root of a walk
  // nothing is removed. SKIP_CHILDREN ends here, so the siblings are still visited.
  if (r == eTraverseAction::DETACH) return r;
  if (r == eTraverseAction::SKIP_CHILDREN) return eTraverseAction::CONTINUE;
  if (r != eTraverseAction::CONTINUE) return eTraverseAction::STOP;
  for (int i = 0; i < m_children.count();) {
    // The visit may insert or remove siblings: find the visited child again before acting on it.
    eRefPtr<eNode> child = m_children[i];
    int a = child->accept(action);
    if (a == eTraverseAction::STOP) return eTraverseAction::STOP;
    // If visiting B in A, B, C puts X before B, B is found at 2 and the walk goes on with C at 3;
    // X is not visited.
    int at = i < m_children.count() && m_children[i].get() == child.get() ? i : indexOfChild(child.get());
    // The visited child has left by itself, and after a plain removal its next sibling has moved
    // into slot i, so i stays.
    if (at < 0) continue;
    if (a == eTraverseAction::DETACH) {
      detachChild(child.get());
      i = at;
    } else {
      i = at + 1;
    }
  }
  return eTraverseAction::CONTINUE;
}

E_ISECT_ACCEPT int eGroup::acceptIsect(eIsectAction& action) { return action.visitGroup(this); }

void eGroup::computeBound() {
  // A negative radius stands for no bound; it remains when there are no children or none of
  // several has a bound.
  eSphere bound{{0, 0, 0}, -1};
  if (m_children.count() == 1) {
    bound = m_children[0]->getBound();
  } else if (m_children.count() > 1) {
    // The first pass finds only the centre: unit spheres at x = 0 and x = 4 span -1 to 5, which
    // gives x = 2. The second grows a sphere of radius 0 from there over the children.
    eBox3 box = eBox3::empty();
    for (eRefPtr<eNode>& c : m_children) {
      const eSphere& s = c->getBound();
      if (s.radius >= 0) box.extendBySphere(s);
    }
    if (!box.isEmpty()) {
      bound = eSphere{box.getCenter(), 0};
      for (eRefPtr<eNode>& c : m_children) {
        const eSphere& s = c->boundAsIs();
        if (s.radius >= 0) bound.extend(s);
      }
    }
  }
  setBoundSphere(bound);
}

void eGroup::commit() {
  eNode::commit();
  for (eRefPtr<eNode>& c : m_children)
    if (!c->hasFlags(NOT_COMMITTED)) c->commit();
}

void eGroup::restart(eAnimate* anim) {
  eNode::restart(anim);
  for (int i = 0; i < m_children.count(); ++i) m_children[i]->restart(anim);
}

void eGroup::print(std::ostream& os, int indent) {
  os << std::string(size_t(indent), ' ') << "+ Group" << toString() << "\n";
  printVisibilityCtrl(os);
  printChildren(os, indent);
}

void eGroup::printChildren(std::ostream& os, int indent) {
  for (eRefPtr<eNode>& c : m_children) {
    // A group that is not collidable is left out with everything below it while this key is on.
    if (isKeyToggled(KEY_BOXES) && !c->isCollidable()) continue;
    if (!c->hasFlags(ENABLED) && !isKeyToggled(KEY_SHOW_DISABLED)) continue;
    c->print(os, indent + 4);
  }
}

// ---- messages ----

int eGroup::receiveMsg(eMsg* msg) { return handleGroupMsg(this, msg); }

int eGroup::classHandler(eObject*, eMsg* msg) { return handleGroupMsg(nullptr, msg); }

// A null group means the class is asked: it lists the messages and script methods and passes on.
// With a group, each message named here answers 1, even when its payload is unsuitable or no node
// is found.
int eGroup::handleGroupMsg(eGroup* group, eMsg* msg) {
  if (eEnumMsg* e = group ? nullptr : enumRequest(msg)) {
    e->enumMessage("detachChild", eString2::staticTypeInfo());
    e->enumMessage("detachChild", eNode::staticTypeInfo());
    e->enumMessage("findAndDetachChild", eString2::staticTypeInfo());
    e->enumMessage("reattachMe", nullptr);
    e->enumMessage("reattachAsFirst", nullptr);
    const eTypeInfo* type = staticTypeInfo();
    e->enumSimpleProc("attachChild1", &nativeAttachChild1, type, nativeSignature(TYPE_VOID, TYPE_NODE));
    e->enumSimpleProc("numChildren", &nativeNumChildren, type, nativeSignature(TYPE_INT));
    e->enumSimpleProc("getIthChild", &nativeGetIthChild, type, nativeSignature(TYPE_NODE, TYPE_INT));
  }
  if (!group) return eNode::handleNodeMsg(nullptr, msg);
  if (msg->is("findAndDetachChild")) {
    if (eString2* name = stringPayload(msg))
      if (eNode* found = group->findByName(name->getValue())) found->detach();
    return 1;
  }
  if (msg->is("detachChild")) {
    if (eString2* name = stringPayload(msg)) {
      if (eNode* found = group->findChild(name->getValue())) group->detachChild(found);
    } else if (eNode* node = nodePayload(msg)) {
      group->detachChild(node);
    }
    return 1;
  }
  if (msg->is("reattachMe")) {
    group->reattach(-1);
    return 1;
  }
  if (msg->is("reattachAsFirst")) {
    group->reattach(0);
    return 1;
  }
  return eNode::handleNodeMsg(group, msg);
}

// ---- archive ----

// Records may reach a group again through any reference; what is loaded must still be a tree.
void eGroup::checkLoadedSubtree(const char* source, const eArray<eRefPtr<eNode>>& children) {
  struct Item {
    eNode* node;
    int depth;
  };
  // Holding this group from the start also catches a reference from below back to it. The walk
  // uses its own stack, so the depth of the records does not become call depth.
  std::unordered_set<const eNode*> seen{this};
  std::vector<Item> pending;
  for (const eRefPtr<eNode>& c : children) pending.push_back(Item{c.get(), 1});
  while (!pending.empty()) {
    Item item = pending.back();
    pending.pop_back();
    if (!seen.insert(item.node).second)
      eFatal("%s: node \"%s\" appears twice in the tree below \"%s\".", source, item.node->name().c_str(),
             name().c_str());
    if (item.depth > MAX_TREE_DEPTH)
      eFatal("%s: the tree below \"%s\" is deeper than MAX_TREE_DEPTH (%i).", source, name().c_str(), MAX_TREE_DEPTH);
    if (!item.node->isKindOf<eGroup>()) continue;
    auto* g = static_cast<eGroup*>(item.node);
    for (eRefPtr<eNode>& c : g->m_children) pending.push_back(Item{c.get(), item.depth + 1});
  }
}

void eGroup::serialize(Archive& ar) {
  eNode::serialize(ar);
  int32_t n = m_children.count();
  if (ar.isSaving()) {
    ar.serializeInt(n);
    for (eRefPtr<eNode>& c : m_children) ar.serializeRef(c);
  } else if (ar.isLoading()) {
    ar.serializeCount(n, 4);
    m_children.freeStorage();
    // The references are gathered apart, and m_children stays empty until the check has passed.
    // Empty references are dropped.
    eArray<eRefPtr<eNode>> children(n);
    for (int i = 0; i < n; ++i) {
      eRefPtr<eNode> c;
      ar.serializeRef(c);
      if (c) children.append(c);
    }
    checkLoadedSubtree(ar.name(), children);
    m_children.setCapacity(children.count());
    for (const eRefPtr<eNode>& c : children) m_children.append(c);
    for (eRefPtr<eNode>& c : m_children) c->setParent(this);
    // The children were appended directly, so the counts must be rebuilt before
    // collectDrawPassFlags reads them.
    recountChildren();
    // Archives from before VERSION_DRAW_PASS_DA get that flag here when a child is in pass D1 or
    // D2.
    if (ar.version() < VERSION_DRAW_PASS_DA && (collectDrawPassFlags() & (DRAW_PASS_D1 | DRAW_PASS_D2)))
      setFlags(DRAW_PASS_DA);
  }
}
