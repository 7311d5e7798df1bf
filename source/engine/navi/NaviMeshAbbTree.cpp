// The per-mesh quantised 2D box tree: building it over the triangle boxes and searching it for a point.
#include <algorithm>
#include <cmath>

#include "core/platform/Log.h"
#include "engine/navi/NaviMesh.h"

namespace {
// Triangle boxes reach this far outside boundary edges, so that points beside a mesh find its boundary.
constexpr float OUTSIDE_ZONE = 300;
// The tree box reaches this far beyond the triangle boxes.
constexpr float TREE_MARGIN = 8;
constexpr int32_t E_MAX_NAVI_ABB_TREE_TRIS = MAX_TRIS;

// Corners in quantised grid units. They stay 32-bit while building, so the sum in centre cannot
// overflow, and are narrowed to 16 bits when a node is written.
struct QuantBox {
  int32_t minX, minY, maxX, maxY;
};

// Splits the triangle range top-down, reordering index in place. A leaf takes no node: it is a
// child link holding the triangle number with LEAF_BIT set, so n triangles need n - 1 nodes.
struct Builder {
  NaviAbbTree::Node* nodes;
  const QuantBox* boxes;
  int32_t* index;
  int32_t used = 0;

  static int32_t centre(int32_t lo, int32_t hi) { return (hi + lo + 1) >> 1; }

  uint16_t build(int32_t lo, int32_t hi) {
    if (lo == hi) return uint16_t(index[lo] | NaviAbbTree::LEAF_BIT);
    // The slot is taken before the recursion, which gives the root number 0, where
    // moveToBoundaryTree starts.
    const int32_t k = used++;
    QuantBox u = boxes[index[lo]];
    for (int32_t i = lo + 1; i <= hi; ++i) {
      const QuantBox& b = boxes[index[i]];
      u = {std::min(u.minX, b.minX), std::min(u.minY, b.minY), std::max(u.maxX, b.maxX), std::max(u.maxY, b.maxY)};
    }
    nodes[k] = {uint16_t(u.minX), uint16_t(u.minY), uint16_t(u.maxX), uint16_t(u.maxY), 0, 0};
    const bool alongY = (u.maxY - u.minY) > (u.maxX - u.minX);
    const int32_t c = alongY ? centre(u.minY, u.maxY) : centre(u.minX, u.maxX);
    int32_t j = lo, i = hi;
    while (j <= i) {
      const QuantBox& b = boxes[index[j]];
      if ((alongY ? centre(b.minY, b.maxY) : centre(b.minX, b.maxX)) >= c) {
        std::swap(index[j], index[i]);
        --i;
      } else {
        ++j;
      }
    }
    // Now lo..i holds the centres below c and i + 1..hi the others. If one side is empty the range
    // is halved instead, or the recursion would not end: five identical boxes in 0..4 leave i =
    // -1, so split is 2 and the halves are 0..2 and 3..4.
    const int32_t split = (i >= lo && i < hi) ? i : (lo + hi) / 2;
    const uint16_t left = build(lo, split);
    const uint16_t right = build(split + 1, hi);
    nodes[k].left = left;
    nodes[k].right = right;
    return uint16_t(k);
  }
};

// A range without extent gets scale 0, so its coordinates map to 0 instead of dividing by zero.
float quantScale(float lo, float hi) { return hi > lo ? float(NaviAbbTree::QUANT_MAX) / (hi - lo) : 0; }
}  // namespace

bool NaviAbbTree::quantise(const ePoint3& p, int32_t& qx, int32_t& qy) const {
  const float fx = (p.x - box.min.x) * quantScale(box.min.x, box.max.x);
  const float fy = (p.y - box.min.y) * quantScale(box.min.y, box.max.y);
  // Written as a negated test so that NaN coordinates are rejected too. On false, qx and qy are
  // left untouched.
  if (!(fx >= 0 && fx <= float(QUANT_MAX) && fy >= 0 && fy <= float(QUANT_MAX))) return false;
  qx = int32_t(fx);
  qy = int32_t(fy);
  return true;
}

// Reads the side lines _bl and _el, so shrinkBoundaries must have run first. An edge whose
// neighbour is the triangle itself is a boundary, and its outer strip is added to the box.
eBox3 eNaviMesh::triBox(int32_t t) const {
  eBox3 b = eBox3::empty();
  const NaviTri& tri = ta[t];
  for (int e = 0; e < 3; ++e) b.addPoint(vertex(tri.ia[e]));
  const ePoint4 plane = triPlane(t);
  for (int e = 0; e < 3; ++e) {
    if (tri.at[e] != t || tri.ib[e] == NO_BOUNDARY) continue;
    const eBoundary& bd = boundaries[tri.ib[e]];
    ePoint3 line = make2DLine(vertex(tri.ia[(e + 1) % 3]), vertex(tri.ia[e]));
    line.z -= OUTSIDE_ZONE;
    ePoint2 i1, i2;
    if (!intersect2DLines(line, bd._bl, i1) || !intersect2DLines(line, bd._el, i2)) continue;
    for (const ePoint2& q : {i1, i2}) {
      // Strip corners get their height from the triangle's plane; a nearly vertical plane has no
      // usable height there, so the edge's vertex supplies it.
      const float z = std::fabs(plane.z) < 1e-6f ? vertex(tri.ia[e]).z : -(plane.x * q.x + plane.y * q.y + plane.w) / plane.z;
      b.addPoint(ePoint3{q.x, q.y, z});
    }
  }
  return b;
}

void eNaviMesh::buildTree() {
  if (numTris > E_MAX_NAVI_ABB_TREE_TRIS)
    eFatal("Too many tris (%i) in NaviAbbTree; (E_MAX_NAVI_ABB_TREE_TRIS = %i).", numTris, E_MAX_NAVI_ABB_TREE_TRIS);
  eBox3 boxes[MAX_TRIS];
  eBox3 all = eBox3::empty();
  for (int32_t t = 0; t < numTris; ++t) {
    boxes[t] = triBox(t);
    all.extend(boxes[t]);
  }
  all.min.x = std::floor(all.min.x - TREE_MARGIN);
  all.min.y = std::floor(all.min.y - TREE_MARGIN);
  all.max.x = std::ceil(all.max.x + TREE_MARGIN);
  all.max.y = std::ceil(all.max.y + TREE_MARGIN);
  abbTree.box = all;
  delete[] abbTree.nodes;
  abbTree.nodes = nullptr;
  if (numTris < 2) return;
  const float sx = quantScale(all.min.x, all.max.x), sy = quantScale(all.min.y, all.max.y);
  QuantBox quant[MAX_TRIS];
  int32_t index[MAX_TRIS];
  auto clampQ = [](float v) { return int32_t(std::clamp(v, 0.0f, float(NaviAbbTree::QUANT_MAX))); };
  for (int32_t t = 0; t < numTris; ++t) {
    // Minima round down and maxima round up, so the grid box never shrinks below the real one. The
    // scale matches quantise, which truncates the point onto the same grid.
    quant[t] = {clampQ(std::floor((boxes[t].min.x - all.min.x) * sx)), clampQ(std::floor((boxes[t].min.y - all.min.y) * sy)),
                clampQ(std::ceil((boxes[t].max.x - all.min.x) * sx)), clampQ(std::ceil((boxes[t].max.y - all.min.y) * sy))};
    index[t] = t;
  }
  abbTree.nodes = new NaviAbbTree::Node[numTris - 1]();
  Builder builder{abbTree.nodes, quant, index};
  builder.build(0, numTris - 1);
}

// Visits the leaves whose enclosing nodes contain the point, left child first, and lets
// evalTriangle update best. A point outside the tree box leaves best unchanged.
void eNaviMesh::moveToBoundaryTree(const ePoint3& p, int32_t mask, bool onSegment, Search& best) const {
  int32_t qx = 0, qy = 0;
  if (numTris == 0 || !abbTree.quantise(p, qx, qy)) return;
  // buildTree allocates no nodes for a single triangle, so it is evaluated directly.
  if (numTris == 1) {
    evalTriangle(p, 0, mask, onSegment, best);
    return;
  }
  // Each node is entered once: the stack never holds more entries than the tree has nodes.
  uint16_t stack[MAX_TRIS];
  int32_t depth = 0;
  uint16_t current = 0;
  for (;;) {
    bool pop = true;
    if (current & NaviAbbTree::LEAF_BIT) {
      evalTriangle(p, current & ~NaviAbbTree::LEAF_BIT, mask, onSegment, best);
    } else {
      const NaviAbbTree::Node& n = abbTree.nodes[current];
      if (qx >= n.minX && qx <= n.maxX && qy >= n.minY && qy <= n.maxY) {
        stack[depth++] = n.right;
        current = n.left;
        pop = false;
      }
    }
    if (pop) {
      if (depth == 0) return;
      current = stack[--depth];
    }
  }
}
