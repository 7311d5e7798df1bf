// The triangle box tree of a vertex set: padded boxes, two children to a node, numbered in pre-order.
#include "core/lang/GeoArray.h"
#include "core/lang/Array.h"
#include "engine/geometry/GeoSet.h"

namespace {
// A child reference with this bit is a leaf holding a triangle id; without it, it is a node
// number. An id is the triangle's first entry plus the odd bit, which leaves 30 bits for the
// entry.
constexpr uint32_t LEAF_BIT = 0x80000000u;
constexpr uint32_t ODD_STRIP_TRIANGLE = 0x40000000u;
constexpr uint32_t TRIANGLE_ID_MASK = 0x3FFFFFFFu;
// Each triangle's box and then each node's box grow by this much on every side.
constexpr float BOX_PADDING = 1;

float axisOf(const ePoint3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

void addBox(eBox3& box, const eBox3& other) { box.extend(other); }

eBox3 grown(const eBox3& box, float by) {
  return eBox3{box.min - ePoint3{by, by, by}, box.max + ePoint3{by, by, by}};
}

struct TreeBuilder {
  const eGeoSet& set;
  eGeoArray<uint32_t>& ids;
  eGeoArray<eABB>& nodes;
  int32_t counter = 0;

  // Both ends of the range are included. The triangle boxes are already padded, so a node around a
  // triangle from 0 to 10 runs from -2 to 12.
  eBox3 unionOf(int32_t lo, int32_t hi) const {
    eBox3 box = eBox3::empty();
    for (int32_t i = lo; i <= hi; ++i) addBox(box, set.getTriangleBox(int32_t(ids[i])));
    return box;
  }

  // Splits at the middle of the box's longest axis and returns the last index of the lower part.
  // Centres 1, 9, 2, 8 with middle 5 are reordered to 1, 2, 8, 9 and give index 1. The range must
  // hold at least two triangles.
  int32_t partition(int32_t lo, int32_t hi, const eBox3& box) {
    ePoint3 extent = box.max - box.min;
    int axis = 0;
    if (extent.y > extent.x) axis = 1;
    if (extent.z > axisOf(extent, axis)) axis = 2;
    float middle = (axisOf(box.min, axis) + axisOf(box.max, axis)) / 2;
    int32_t i = lo;
    int32_t j = hi;
    while (j >= i) {
      if (axisOf(set.getTriangleBox(int32_t(ids[i])).getCenter(), axis) > middle) {
        std::swap(ids[i], ids[j]);
        --j;
      } else {
        ++i;
      }
    }
    // When all centres fall on one side the range is halved by index instead, so neither part is
    // ever empty and the build ends.
    if (j >= lo && j < hi) return j;
    return (lo + hi) / 2;
  }

  // Pre-order without recursion, so that no input can exhaust the stack.
  void build(int32_t n) {
    struct Pending {
      int32_t lo, hi;
      int32_t parent;  // -1 for the root
      bool right;
    };
    eArray<Pending> stack;
    stack.append(Pending{0, n - 1, -1, false});
    while (!stack.isEmpty()) {
      Pending p = stack.last();
      stack.pop();
      int32_t ref;
      if (p.lo == p.hi) {
        ref = int32_t(ids[p.lo] | LEAF_BIT);
      } else {
        eBox3 box = unionOf(p.lo, p.hi);
        int32_t u = counter;
        eBox3 outer = grown(box, BOX_PADDING);
        eABB& node = nodes[u];
        node.minX = outer.min.x, node.minY = outer.min.y, node.minZ = outer.min.z;
        node.maxX = outer.max.x, node.maxY = outer.max.y, node.maxZ = outer.max.z;
        int32_t s = partition(p.lo, p.hi, box);
        // A tree with n leaves has n - 1 inner nodes, exactly the size buildAABBTree allocates.
        ++counter;
        // The right part goes on the stack first so that the left one is popped and numbered next,
        // which gives the pre-order.
        stack.append(Pending{s + 1, p.hi, u, true});
        stack.append(Pending{p.lo, s, u, false});
        ref = u;
      }
      // A child's number is known only once it is popped, so it is then written into its parent.
      if (p.parent >= 0) (p.right ? nodes[p.parent].right : nodes[p.parent].left) = ref;
    }
  }
};
}  // namespace

// The flag makes rebuildAABBTree build a tree even when the pointer is null, as it is after a
// build with fewer than two triangles.
void eGeoSet::setAABBTree(eBoxTreeArray* tree) {
  m_boxTree = tree;
  if (tree)
    m_flags |= KEEP_BOX_TREE;
  else
    m_flags &= ~KEEP_BOX_TREE;
}

void eGeoSet::buildAABBTree() {
  int32_t n = getNumTriangles();
  if (n < 2) {
    m_boxTree.release();
    return;
  }
  eRefPtr<eGeoArray<uint32_t>> ids = new eGeoArray<uint32_t>(n);
  if (!m_strips) {
    for (int32_t i = 0; i < n; ++i) ids->set(i, uint32_t(3 * i));
  } else {
    int32_t entries = entryCount();
    int32_t t = 0;
    int32_t s = 0;
    for (int32_t i = 0; i < m_strips->count(); ++i) {
      int32_t length = (*m_strips)[i];
      if (length > entries - s) break;
      // A strip of 5 entries starting at 10 gives ids 10, 11 with the odd bit, and 12.
      for (int32_t k = 2; k < length; ++k)
        ids->set(t++, uint32_t(s + k - 2) | ((k & 1) ? ODD_STRIP_TRIANGLE : 0));
      s += length;
    }
  }
  m_boxTree = new eBoxTreeArray(n - 1);
  TreeBuilder builder{*this, *ids, *m_boxTree};
  builder.build(n);
}

void eGeoSet::rebuildAABBTree() {
  if ((m_flags & KEEP_BOX_TREE) || m_boxTree) buildAABBTree();
}

void eGeoSet::getTriangleEntries(int32_t id, int32_t entries[3]) const {
  // The mask also drops the leaf bit, so a leaf reference can be passed unchanged. Odd strip
  // triangles swap their last two entries to keep the winding of the even ones.
  int32_t first = int32_t(uint32_t(id) & TRIANGLE_ID_MASK);
  bool odd = (uint32_t(id) & ODD_STRIP_TRIANGLE) != 0;
  entries[0] = first;
  entries[1] = odd ? first + 2 : first + 1;
  entries[2] = odd ? first + 1 : first + 2;
}

eBox3 eGeoSet::getTriangleBox(int32_t id) const {
  int32_t entries[3];
  getTriangleEntries(id, entries);
  const e3fXArray* p = positions();
  int32_t first = entries[0];
  // An id or vertex index past the end yields an empty box, which covers no point.
  if (!p || first < 0 || first > entryCount() - 3) return eBox3::empty();
  eBox3 box = eBox3::empty();
  for (int32_t entry : entries) {
    int v = vertexAt(entry);
    if (v >= p->count()) return eBox3::empty();
    const ePoint4& q = (*p)[v];
    box.addPoint(ePoint3{q.x, q.y, q.z});
  }
  return grown(box, BOX_PADDING);
}
