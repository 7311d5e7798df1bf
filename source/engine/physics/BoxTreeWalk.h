#pragma once
// The box-tree walk of eIsectAction::testMeshGeometry. Action is eIsectAction itself, whose tests are then
// called through the virtual table, or a final action class, whose record and triangle tests are bound (and
// the record test inlined) at compile time.
#include <utility>

#include "engine/geometry/TriMesh.h"
#include "engine/physics/IsectAction.h"

[[noreturn]] void badBoxTree(const eTriMesh* mesh, const char* fault, int32_t value, int32_t record, int32_t limit);

template <typename Action>
int walkMeshTree(Action& action, eTriMesh* mesh) {
  if (int r = action.rejectGeometry(mesh)) return r;
  const eGeoSet* set = mesh->geoSet();
  if (!set || !set->positions() || set->entryCount() < 3) return eIsectAction::GO_ON;
  if (!action.takeNodeTransform(mesh)) return eIsectAction::GO_ON;
  ++frameCounters.meshTests;
  action.toLocalSpace();
  const int32_t lastFirst = set->entryCount() - 3;
  const eBoxTreeArray* tree = set->boxTree();
  const ePoint4* positions = set->positions()->data();
  const int32_t positionCount = set->positions()->count();
  const uint16_t* indices = set->indices() ? set->indices()->data() : nullptr;
  const eBox3 query = action.localBox();
  // Inlined into the walk: it runs for every leaf reached.
  auto testLeaf = [&](int32_t id, int32_t record) __attribute__((always_inline)) -> int {
    const int32_t first = int32_t(uint32_t(id) & eIsectAction::TRIANGLE_ID_MASK);
    if (first > lastFirst) badBoxTree(mesh, "triangle", first, record, lastFirst);
    ePoint3 corners[3];
    ePoint3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const int32_t v = indices ? int32_t(indices[first + k]) : first + k;
      if (v >= positionCount) badBoxTree(mesh, "vertex", v, record, positionCount);
      const ePoint4& p = positions[v];
      corners[k] = ePoint3{p.x, p.y, p.z};
      lo = ePoint3{minFloat(lo.x, p.x), minFloat(lo.y, p.y), minFloat(lo.z, p.z)};
      hi = ePoint3{maxFloat(hi.x, p.x), maxFloat(hi.y, p.y), maxFloat(hi.z, p.z)};
    }
    const float pad = eIsectAction::TRIANGLE_BOX_PADDING;
    const bool overlaps = (lo.x - pad < query.max.x) & (query.min.x < hi.x + pad) & (lo.y - pad < query.max.y) &
                          (query.min.y < hi.y + pad) & (lo.z - pad < query.max.z) & (query.min.z < hi.z + pad);
    if (!overlaps) return eIsectAction::GO_ON;
    if (uint32_t(id) & eIsectAction::ODD_TRIANGLE) std::swap(corners[1], corners[2]);
    return action.testTriangleCorners(mesh, id, corners);
  };
  if (!tree || tree->count() == 0) {
    int r = testLeaf(0, -1);
    return r == eIsectAction::FINISHED || r == eIsectAction::ABANDON ? r : eIsectAction::GO_ON;
  }
  const int32_t records = tree->count();
  const eABB* nodes = tree->data();
  struct Pending {
    int32_t ref, parent;
  } stack[eIsectAction::MAX_TREE_STACK];
  int depth = 0;
  int32_t ref = 0;
  int32_t parent = -1;
  for (;;) {
    if (ref >= 0) {
      if (ref <= parent || ref >= records) badBoxTree(mesh, "child", ref, parent, records);
      const eABB& record = nodes[ref];
      if (action.testTreeNode(record)) {
        if (depth == eIsectAction::MAX_TREE_STACK)
          badBoxTree(mesh, "MAX_TREE_STACK overflow below child", ref, parent, eIsectAction::MAX_TREE_STACK);
        stack[depth++] = Pending{record.right, ref};
        // The second child lies far from the first in pre-order: fetch it while the first subtree is walked.
        if (record.right > ref && record.right < records) __builtin_prefetch(&nodes[record.right]);
        parent = ref;
        ref = record.left;
        continue;
      }
    } else {
      int r = testLeaf(int32_t(uint32_t(ref) & eIsectAction::LEAF_ID_MASK), parent);
      if (r == eIsectAction::FINISHED || r == eIsectAction::ABANDON) return r;
    }
    if (depth == 0) return eIsectAction::GO_ON;
    --depth;
    ref = stack[depth].ref;
    parent = stack[depth].parent;
  }
}
