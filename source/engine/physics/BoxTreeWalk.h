#pragma once
// The box-tree walk of eIsectAction::testMeshGeometry. Action is eIsectAction itself, whose tests are then
// called through the virtual table, or a final action class, whose record and triangle tests are bound (and
// the record test inlined) at compile time. Leaves hand their corners, loaded for the grown-box test, to the
// action's testTriangleCorners.
#include <algorithm>
#include <utility>

#include "engine/geometry/TriMesh.h"
#include "core/math/Float4.h"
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
  const Float4 queryMin{query.min.x, query.min.y, query.min.z, 0}, queryMax{query.max.x, query.max.y, query.max.z, 0};
  // Inlined into the walk: it runs for every leaf reached.
  auto testLeaf = [&](int32_t id, int32_t record) __attribute__((always_inline)) -> int {
    const int32_t first = int32_t(uint32_t(id) & eIsectAction::TRIANGLE_ID_MASK);
    if (first > lastFirst) badBoxTree(mesh, "triangle", first, record, lastFirst);
    // An unindexed triangle's corners are read where they lie, unless odd winding reorders them.
    ePoint4 copied[3];
    const ePoint4* corners = copied;
    if (indices) {
      for (int k = 0; k < 3; ++k) {
        const int32_t v = indices[first + k];
        if (v >= positionCount) badBoxTree(mesh, "vertex", v, record, positionCount);
        copied[k] = positions[v];
      }
    } else {
      if (first + 2 >= positionCount) badBoxTree(mesh, "vertex", std::max(first, positionCount), record, positionCount);
      corners = positions + first;
    }
    const Float4 p0 = loadFloat4(&corners[0]), p1 = loadFloat4(&corners[1]), p2 = loadFloat4(&corners[2]);
    const Float4 lo = minFloat4(minFloat4(minFloat4(splat(1e30f), p0), p1), p2);
    const Float4 hi = maxFloat4(maxFloat4(maxFloat4(splat(-1e30f), p0), p1), p2);
    const Float4 pad = splat(eIsectAction::TRIANGLE_BOX_PADDING);
    if (!allXYZ((lo - pad < queryMax) & (queryMin < hi + pad))) return eIsectAction::GO_ON;
    if (uint32_t(id) & eIsectAction::ODD_TRIANGLE) {
      storeFloat4(&copied[0], p0);
      storeFloat4(&copied[1], p2);
      storeFloat4(&copied[2], p1);
      corners = copied;
    }
    return action.testTriangleCorners(mesh, id, corners);
  };
  // The plain box test of eIsectAction::testTreeNode, against the query box held in registers.
  auto testRecord = [&](const eABB& record) __attribute__((always_inline)) -> bool {
    if constexpr (Action::TESTS_RECORDS_BY_BOX)
      return allXYZ((loadFloat4(&record.minX) < queryMax) & (queryMin < loadFloat4(&record.maxX)));
    else
      return action.testTreeNode(record);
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
      if (testRecord(record)) {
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
