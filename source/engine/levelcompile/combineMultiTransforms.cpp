/*
 * Reduces the number of multi-transforms in a scene graph with two separate walks. One appends the
 * instances of a later sibling to an earlier one and detaches the later. The other lifts
 * multi-transforms out of plain groups and unanimated transforms into the parent, multiplying the
 * transform into each instance matrix. Lifting can turn nodes of different groups into siblings,
 * which gives the merging walk more to join.
 */
#include "engine/levelcompile/combineMultiTransforms.h"

#include <cstdio>
#include <cstring>

#include "engine/scene/MultiTransform.h"
#include "engine/scene/Transform.h"

namespace {
constexpr const char* GRASS_PREFIX = "MX-";
constexpr const char* LAYER_PREFIX = "VS-";
constexpr char KEEP_PREFIX = '+';
// The walk holds the node it visits.
constexpr int WALK_REFERENCES = 1;

// A count of 1 means the parent alone holds the node; one with another holder neither vanishes in
// a merge nor takes in instances.
bool isCombinable(const eNode* node) {
  return node->isKindOf<eMultiTransform>() && node->refCount() == 1 && node->name().startsWith(GRASS_PREFIX);
}

// The length of the archive key: the characters before the first '/'; 0 when there is none.
int keyLength(const eString& name) {
  const char* slash = strchr(name.c_str(), '/');
  return slash ? int(slash - name.c_str()) : 0;
}

// "MX-grass/12" has the key "MX-grass", length 8. Names without a slash have length 0 and match
// nothing, not even an equal name.
bool sameKey(const eString& a, const eString& b) {
  const int n = keyLength(a);
  return n > 0 && n == keyLength(b) && strncmp(a.c_str(), b.c_str(), size_t(n)) == 0;
}

class CombineMultiTransforms : public eTraverseAction {
 public:
  int visit(eNode* node) override {
    if (!node->isKindOf<eGroup>()) return CONTINUE;
    auto* group = static_cast<eGroup*>(node);
    for (int i = 0; i < group->childCount(); ++i) {
      if (!isCombinable(group->child(i))) continue;
      auto* a = static_cast<eMultiTransform*>(group->child(i));
      for (int j = i + 1; j < group->childCount();) {
        eNode* candidate = group->child(j);
        if (!isCombinable(candidate) || candidate->visMask() != a->visMask() || !sameKey(a->name(), candidate->name())) {
          ++j;
          continue;
        }
        // The reference keeps b alive past detachChild. If a has 3 instances and b has 2, they
        // land in slots 3 and 4. Afterwards j stays put, since the next sibling has moved into its
        // place.
        eRefPtr<eMultiTransform> b(static_cast<eMultiTransform*>(candidate));
        a->setStaticBound(false);
        const int base = a->instanceCount();
        a->setInstanceCount(base + b->instanceCount());
        for (int k = 0; k < b->instanceCount(); ++k) {
          a->setMatrix(base + k, b->instance(k));
          a->setInstanceTag(base + k, eMultiTransform::instanceTag(b->instance(k)));
        }
        group->detachChild(b.get());
        a->rebuild();
        ++count;
      }
    }
    return CONTINUE;
  }
  int count = 0;
};

class MoveMultiTransformsUp : public eTraverseAction {
 public:
  int visit(eNode* node) override {
    const bool plainGroup = node->getTypeInfo() == eGroup::staticTypeInfo();
    const bool plainTransform = node->getTypeInfo() == eTransform::staticTypeInfo();
    if (!plainGroup && !plainTransform) return CONTINUE;
    auto* group = static_cast<eGroup*>(node);
    eGroup* parent = group->parent();
    if (!parent || group->childCount() == 0) return CONTINUE;
    bool any = false, all = true;
    for (int i = 0; i < group->childCount(); ++i) {
      const bool mx = group->child(i)->isKindOf<eMultiTransform>();
      any = any || mx;
      all = all && mx;
    }
    if (!any) return CONTINUE;
    eMatrix4 parentMatrix = eMatrix4::identity();
    if (plainTransform) {
      auto* t = static_cast<eTransform*>(group);
      if (t->getCtrl() && t->getCtrl()->isAnimated()) return CONTINUE;
      t->local().writeMatrix(parentMatrix);
    }
    // A controller or an alpha acts on the whole group and would be lost for children that leave
    // it. The parent and the walk account for two references, so a third means another holder.
    if (group->visibilityCtrl() || group->alpha() != 1 || group->refCount() > 1 + WALK_REFERENCES ||
        group->name().c_str()[0] == KEEP_PREFIX || group->name().startsWithNoCase(LAYER_PREFIX))
      return CONTINUE;
    int at = parent->indexOfChild(group);
    for (int i = 0; i < group->childCount();) {
      eNode* child = group->child(i);
      // In a mixed group only those children move whose key the parent already holds among its own
      // multi-transforms.
      if (!child->isKindOf<eMultiTransform>() || (!all && !parentHoldsKey(parent, child->name()))) {
        ++i;
        continue;
      }
      eRefPtr<eMultiTransform> mx(static_cast<eMultiTransform*>(child));
      mx->setStaticBound(false);
      for (int k = 0; k < mx->instanceCount(); ++k) {
        eMatrix4 m = mx->instance(k);
        const uint32_t tag = eMultiTransform::instanceTag(m);
        // The tag lives in an element of the matrix, so it is cleared for the multiplication,
        // which would otherwise mix it into the product, and written back afterwards.
        m.m[eMultiTransform::TAG_ELEMENT] = 0;
        mx->setMatrix(k, eMatrix4::multiply(parentMatrix, m));
        mx->setInstanceTag(k, tag);
      }
      mx->rebuild();
      ++count;
      // The node leaves the group here, so i stays; at++ places the moved nodes before the group
      // in their old order.
      parent->attachChild(mx.get(), at++);
    }
    return all ? DETACH : CONTINUE;
  }
  int count = 0;

 private:
  static bool parentHoldsKey(const eGroup* parent, const eString& name) {
    for (int i = 0; i < parent->childCount(); ++i)
      if (parent->child(i)->isKindOf<eMultiTransform>() && sameKey(parent->child(i)->name(), name)) return true;
    return false;
  }
};
}  // namespace

void combineMultiTransforms(eNode* node) {
  if (!node) return;
  CombineMultiTransforms combine;
  node->accept(combine);
  if (combine.count > 0) printf("CombineMultiTransforms: %i collapsed\n", combine.count);
}

void moveMultiTransformsUp(eNode* node) {
  if (!node) return;
  MoveMultiTransformsUp move;
  node->accept(move);
  if (move.count > 0) printf("MoveMultiTransformsUp: %i movedUp\n", move.count);
}
