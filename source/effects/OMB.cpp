/*
 * Draws a trail of fading copies behind an actor's moving geometry. begin gathers the children of
 * a root group under one transform, the original, and adds hidden blended clones of it as later
 * siblings. After each scene update postUpdate places the clones at earlier recorded transforms,
 * then records the current one in a ring. end takes the arrangement apart and puts the nodes back.
 * Throughout, child 0 of the root is the original and the children after it are copies, so nothing
 * else should be inserted there.
 */
#include "effects/OMB.h"

#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "engine/geometry/Geometry.h"
#include "engine/material/Material.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Group.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eOMB, eOMB, &eOMB::classHandler)

namespace {
constexpr const char* MASTER_ALPHA = "masterAlpha";
constexpr int16_t FREED_THROWER_SLOT = -2;
// The blend mode already shifted to its place in the material flags, ready to be combined after
// BLEND_MASK has been cleared.
constexpr uint8_t BLEND_ALPHA_FLAGS = eMaterial::TM_BLEND << eMaterial::BLEND_SHIFT;

struct Converter : eTraverseAction {
  bool noAlphaTest = false;
  int visit(eNode* node) override {
    if (!node->isKindOf<eGeometry>()) return CONTINUE;
    auto* geometry = static_cast<eGeometry*>(node);
    eMaterial* material = geometry->material();
    // Materials that are already transparent keep their own blend mode.
    if (!material || material->isTransparent()) return CONTINUE;
    // The flags are changed on a clone because other geometry may hold the same material and must
    // keep its opaque look.
    Cloner cloner;
    eMaterial* clone = cloner.cloneAs(material);
    uint8_t flags = uint8_t((clone->flags() & ~eMaterial::BLEND_MASK) | BLEND_ALPHA_FLAGS);
    if (noAlphaTest) flags = uint8_t(flags & ~(eMaterial::ALPHA_TEST | 0x04));
    clone->setFlags(flags);
    geometry->setMaterial(clone);
    return CONTINUE;
  }
};

// The node itself counts if it is a transform; otherwise its parent transform is used.
eTransform* nearestTransform(eNode* node) {
  if (node->isKindOf<eTransform>()) return static_cast<eTransform*>(node);
  return node->getParentTransform();
}
}  // namespace

void convertMaterialsToBlended(eNode* root, bool noAlphaTest) {
  Converter converter;
  converter.noAlphaTest = noAlphaTest;
  root->accept(converter);
}

eOMB::eOMB() = default;
eOMB::~eOMB() { m_replacedGeometry.release(); }

int eOMB::classHandler(eObject* object, eMsg* msg) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  const size_t place = offsetof(eOMB, m_masterAlpha);
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumIntProp("numSteps", offsetof(eOMB, numSteps), 10);
    e->enumBoolProp("useScale", offsetof(eOMB, useScale), false);
    e->enumBoolProp("slaveMode", offsetof(eOMB, slaveMode), false);
    e->enumStringProp("rootNode", offsetof(eOMB, rootNode), "");
    e->enumMessage("clear", nullptr);
    // This branch runs before object is tested for null, so a temporary FloatValue declares the
    // property in place of the member.
    FloatValue().handleClassMsg(nullptr, place, MASTER_ALPHA, msg, 0);
    return defaultClassHandler(object, msg);
  }
#pragma GCC diagnostic pop
  auto* omb = static_cast<eOMB*>(object);
  if (!omb) return defaultClassHandler(object, msg);
  if (msg->is("clear")) return omb->clear(), 1;
  // A result of -1 means that masterAlpha did not take the message, which then goes to the default
  // handler.
  const int r = omb->m_masterAlpha.handleClassMsg(omb, place, MASTER_ALPHA, msg, 0);
  return r != -1 ? r : defaultClassHandler(object, msg);
}

void eOMB::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_root = nullptr;
  m_replacedGeometry = nullptr;
  // One step means no copies. m_root stays null, which turns postUpdate, clear and end into no-ops
  // for the trail and keeps postUpdate from dividing by a ring size of zero.
  if (numSteps <= 1) return;
  if (numSteps > MAX_STEPS) error("_numSteps out of range [1..%i]", MAX_STEPS);
  if (rootNode.length() > 0) {
    eNode* group = findNodeByNameStartsWith(actor, rootNode.c_str(), eGroup::staticTypeInfo());
    if (group) {
      m_root = static_cast<eGroup*>(group);
    } else if (eNode* geometry = findNodeByNameStartsWith(actor, rootNode.c_str(), eGeometry::staticTypeInfo())) {
      eGroup* parent = geometry->parent();
      // A lone geometry cannot hold copies, so a group takes its index in the parent and the
      // geometry moves inside. m_replacedGeometry keeps it alive through the detach and tells end
      // to undo the swap.
      auto* dummy = new eGroup(DUMMY_ROOT_NAME, nullptr);
      parent->attachChild(dummy, parent->indexOfChild(geometry));
      m_replacedGeometry = static_cast<eGeometry*>(geometry);
      geometry->detach();
      dummy->attachChild(geometry);
      m_root = dummy;
    } else {
      error("%s not found.", rootNode.c_str());
    }
  } else {
    m_root = actor;
    // If the actor's only child is an environment, the copies go inside it and so stay under its
    // influence.
    if (actor->childCount() == 1 && actor->child(0)->isKindOf<eEnvironment>())
      m_root = static_cast<eGroup*>(actor->child(0));
  }
  auto* original = new eTransform(ORIGINAL_NAME, nullptr);
  eRefPtr<eTransform> keepOriginal(original);
  // Detaching shortens the list, so the loop takes child 0 until none is left. The counted
  // reference holds each child while it has no parent.
  while (m_root->childCount() > 0) {
    eRefPtr<eNode> child(m_root->child(0));
    child->detach();
    original->attachChild(child.get());
  }
  // The template is hidden, stripped of collision and made blended once, and the copies are cloned
  // from it. It is never attached itself.
  Cloner baseCloner;
  eRefPtr<eTransform> base(baseCloner.cloneAs(original));
  base->clearFlags(eNode::SHOWN);
  turnCollisionOff(base.get(), false, false);
  convertMaterialsToBlended(base.get(), true);
  // Makes numSteps - 1 copies: 10 steps give 9, at child indices 1 to 9 once the original is
  // inserted in front.
  for (int i = 1; i < numSteps; ++i) {
    Cloner cloner;
    eTransform* copy = cloner.cloneAs(base.get());
    copy->setName(eString::format("#copy#%i", i));
    m_root->attachChild(copy);
  }
  m_root->attachChild(original, 0);
  m_count = 0;
  m_writeIndex = 0;
  m_recordedTransform = nearestTransform(m_root);
  m_followed = actor;
  // In slave mode the nearest actor above the owner is followed, so the trail ends when that
  // actor's thrower slot is marked freed.
  if (slaveMode)
    for (eNode* n = actor->parent(); n; n = n->parent())
      if (n->isKindOf<Actor>()) {
        m_followed = static_cast<Actor*>(n);
        break;
      }
  if (eScene* scene = eScene::current()) scene->addUpdateListener(this);
}

eSRP eOMB::recordedSRP(eTransform* original) const {
  // Later samples read the world transform directly. The first one after begin or clear is
  // composed from local transforms up the parent chain, stopping at the owner or at an actor or
  // pivot that does not inherit, whose world transform completes the product.
  if (m_count > 0) return original->world();
  eSRP srp = original->local();
  for (eNode* n = original->parent(); n; n = n->parent()) {
    if (!n->isKindOf<eTransform>()) continue;
    auto* xform = static_cast<eTransform*>(n);
    if (n == owner()) return srp.multiply(xform->world());
    const eTypeInfo* type = n->getTypeInfo();
    if ((type == Actor::staticTypeInfo() || type == ePivot::staticTypeInfo()) && !n->hasFlags(ePivot::SRP_INHERITANCE))
      return srp.multiply(xform->world());
    srp.multiply(xform->local());
  }
  return srp;
}

void eOMB::postUpdate() {
  if (!m_root || m_root->childCount() == 0) return;
  auto* original = static_cast<eTransform*>(m_root->child(0));
  const float alpha = m_masterAlpha.getValue();
  original->setAlpha(alpha);
  Actor* actor = owner();
  const bool live = actor && actor->hasFlags(eNode::SHOWN | eNode::ENABLED) && alpha > 0 && m_followed &&
                    m_followed->throwerIndex() != FREED_THROWER_SLOT;
  if (!live) {
    // Dropping the history here means a trail that resumes later does not stretch back to the old
    // positions.
    if (m_count > 0) clear();
    return;
  }
  const int ring = numSteps - 1;
  const int b = m_count + 1;
  const eSRP space = m_recordedTransform ? m_recordedTransform->world() : eSRP::identity();
  // Child 1 is the oldest sample and the faintest. With 3 samples b is 4, so the copies get 0.25,
  // 0.5 and 0.75 of the master alpha.
  for (int i = 1; i < b && i < m_root->childCount(); ++i) {
    eNode* copy = m_root->child(i);
    copy->setFlags(eNode::SHOWN);
    const float f = float(i) / float(b);
    // With a ring of 9, m_count 9 and m_writeIndex 12, copy 1 reads slot 3, the oldest, and copy 9
    // reads slot 2, the newest. Adding ring before the second modulo keeps the slot non-negative.
    eSRP srp = m_history[((m_writeIndex + i - m_count - 1) % ring + ring) % ring];
    // The fourth root shrinks old copies gently: f = 0.25 gives a scale of about 0.71.
    if (useScale) srp.scale *= std::pow(f, 0.25f);
    // Samples are stored in world space. Taking out the root's current transform leaves each copy
    // where the original was, even though the root has moved on.
    srp.multiplyInverse(space);
    if (copy->isKindOf<eTransform>()) static_cast<eTransform*>(copy)->setSRP(srp);
    copy->invalidateBound();
    copy->setAlpha(f * alpha);
  }
  // Recording comes after the copies are placed: in a full ring this slot holds the oldest sample,
  // which copy 1 has just used.
  m_history[m_writeIndex % ring] = recordedSRP(original);
  ++m_writeIndex;
  if (m_count < ring) ++m_count;
}

void eOMB::clear() {
  if (!m_root) return;
  m_count = 0;
  m_writeIndex = 0;
  // Starts at 1 so that the original stays visible.
  for (int i = 1; i < m_root->childCount(); ++i) m_root->child(i)->clearFlags(eNode::SHOWN);
}

void eOMB::restart() {
  Gadget::restart();
  clear();
  eScene* scene = eScene::current();
  m_masterAlpha.setClock(scene ? &scene->eventSys() : nullptr);
}

void eOMB::end() {
  if (m_root) {
    if (eScene* scene = eScene::current()) scene->removeUpdateListener(this);
    while (m_root->childCount() > 1) m_root->child(m_root->childCount() - 1)->detach();
    // Copies are gone by now, so child 0 is the original; the reference keeps it alive until it
    // has been emptied and detached.
    eRefPtr<eNode> original(m_root->child(0));
    auto* group = static_cast<eGroup*>(original.get());
    while (group->childCount() > 0) {
      eRefPtr<eNode> child(group->child(0));
      child->detach();
      m_root->attachChild(child.get());
    }
    original->detach();
    if (m_replacedGeometry) {
      eGroup* dummy = m_root;
      eGroup* parent = dummy->parent();
      eRefPtr<eNode> keep(m_replacedGeometry.get());
      m_replacedGeometry->detach();
      // The geometry goes in at the group's index while the group is still attached, which
      // restores its old place among its siblings.
      parent->attachChild(m_replacedGeometry.get(), parent->indexOfChild(dummy));
      dummy->detach();
    }
    m_root = nullptr;
    m_replacedGeometry = nullptr;
    m_recordedTransform = nullptr;
  }
  Gadget::end();
}
