/*
 * Stores a walkable area as triangles with their neighbours and boundaries, snaps points onto it,
 * and works out which way to leave each triangle for any other. Routing is built per passage mask:
 * the meta graph numbers the triangles of all meshes in one sequence, runs a shortest path search
 * from each, and copies the first hops into the meshes' tables. Those tables, with the triangles
 * and the point tree, are read and written by one serialize path, and validate checks the loaded
 * indices. Point queries try the tree first and then every triangle, scoring each candidate with
 * the same comparison.
 */
#include "engine/navi/NaviMesh.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/platform/Log.h"
#include "engine/navi/NaviWorld.h"
#include "engine/physics/Tracer.h"

E_IMPLEMENT_TABLE_CLASS(eNaviMesh, eNaviMesh, &eNaviMesh::classHandler)
E_IMPLEMENT_TABLE_CLASS(eNaviPoint, eNaviPoint, nullptr)

namespace {
// Hidden and not updated: a mesh is data, never drawn.
constexpr uint32_t HIDDEN_FLAGS = eNode::SHOWN | eNode::UPDATABLE;

// The mask set by a script lasts until restart, which puts it back to 1.
ScriptCell nativeSetBitMask(eObject* object, ScriptCell mask) {
  auto* mesh = static_cast<eNaviMesh*>(object);
  mesh->bitMask = cellToInt(mask);
  printf("%s.setBitMask(): %i\n", mesh->name().c_str(), mesh->bitMask);
  return 0;
}

void serializePoint(Archive& ar, ePoint3& p) {
  ar.serializeFloat(p.x);
  ar.serializeFloat(p.y);
  ar.serializeFloat(p.z);
}

// Does not return, so callers may go on as if the value were in range.
[[noreturn]] void badData(const char* file, const eString& mesh, const char* what, int32_t value, int32_t limit) {
  eFatal("'%s' - naviMesh '%s': %s %i out of range (limit %i).", file, mesh.c_str(), what, value, limit);
}

// The range is half open: lo passes and hi does not. The message prints hi, the first value too
// large, even when the value was below lo. With hi at or below lo every value is fatal.
void checkRange(const char* file, const eString& mesh, const char* what, int32_t value, int32_t lo, int32_t hi) {
  if (value < lo || value >= hi) badData(file, mesh, what, value, hi);
}
}  // namespace

// A routing table's index is itself a mask of these bits: table 3 admits the kinds of bits 1 and 2
// but not 4. Kinds without a bit give 0 and so pass under any mask.
int32_t passageBit(uint8_t kind) {
  switch (kind) {
    case NAVI_KIND_SLIM: return 1;
    case NAVI_KIND_B: return 2;
    case NAVI_KIND_C: return 4;
    default: return 0;
  }
}

// The two kinds B and C follow the level setting, while the slim kind keeps the short distance
// whatever the setting says.
float shrinkDistance(uint8_t kind) {
  if (kind == NAVI_KIND_SLIM) return SHRINK_PASSAGE;
  if (kind == NAVI_KIND_B || kind == NAVI_KIND_C) return forceDefaultShrinkingBC ? SHRINK_DEFAULT : SHRINK_PASSAGE;
  return SHRINK_DEFAULT;
}

// Height counts for a hundredth on water: a point 100 units above or below adds 100 to the score
// there and 10000 elsewhere. Both distances are squared in the score, but vertical stays a plain
// length.
NaviCandidateScore NaviCandidateScore::of(const ePoint3& c, const ePoint3& p, uint8_t kind) {
  NaviCandidateScore s;
  s.water = kind == NAVI_KIND_WATER;
  const float dx = c.x - p.x, dy = c.y - p.y, dz = c.z - p.z;
  s.horizontal = dx * dx + dy * dy;
  s.vertical = std::fabs(dz);
  s.score = s.horizontal + (s.water ? dz * dz * 0.01f : dz * dz);
  return s;
}

// The water discount must not decide between surfaces stacked over one spot. Water 50 below scores
// 25 and a floor 10 above scores 100, yet the floor wins because its vertical distance is smaller.
// Ties keep the earlier candidate, since both comparisons are strict.
bool isBetterCandidate(const NaviCandidateScore& c, const NaviCandidateScore& best) {
  if (c.water != best.water && std::fabs(c.horizontal - best.horizontal) < 1e-6f) return c.vertical < best.vertical;
  return c.score < best.score;
}

// ---- eNaviMesh ----

eNaviMesh::eNaviMesh() { clearFlags(HIDDEN_FLAGS); }

eNaviMesh::eNaviMesh(const eString& name) : eNaviMesh() { setName(name); }

// The mesh owns its triangles and routing tables; the tree's nodes are released by the tree's own
// destructor.
eNaviMesh::~eNaviMesh() {
  delete[] ta;
  freeTables();
}

// Clears the pointers as well, so it can run again before a new allocation and in the destructor.
void eNaviMesh::freeTables() {
  for (uint8_t*& t : naviTables) {
    delete[] t;
    t = nullptr;
  }
}

// Adds the script function to an enumeration request and still hands the message on, so the base
// class can add its own.
int eNaviMesh::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg))
    e->enumSimpleProc("setBitMask", &nativeSetBitMask, staticTypeInfo(), nativeSignature(TYPE_VOID, TYPE_INT));
  return eNode::classHandler(object, msg);
}

void eNaviMesh::restart(eAnimate* anim) {
  eNode::restart(anim);
  bitMask = 1;
}

// At least one element is allocated, so ta is not null for an empty mesh. The new triangles are
// zeroed and the old ones are lost.
void eNaviMesh::allocateTriangles(int32_t n) {
  delete[] ta;
  ta = new NaviTri[n > 0 ? n : 1]();
  numTris = n;
}

// Sizes come from rowSize and numTris, so both must be set first. A table has one row per triangle
// of this mesh and one column per node of the whole graph; the extra byte keeps the size above
// zero.
void eNaviMesh::allocateTables(int32_t numTables) {
  freeTables();
  for (int32_t t = 0; t < numTables; ++t) naviTables[t] = new uint8_t[size_t(rowSize) * size_t(numTris) + 1]();
}

// The order of the calls is the file format, shared by loading and saving. Counts come first
// because every later block is sized from them.
void eNaviMesh::serialize(Archive& ar) {
  // The table count is not stored with the mesh, so the world must already hold it when a mesh is
  // loaded.
  const int32_t numTables = theNaviWorld()._numNaviTables;
  e3fXArray::serializeRef(ar, pa);
  ar.serializeInt(numTris);
  ar.serializeInt(rowSize);
  ar.serializeInt(baseNode);
  ar.serializeInt(meshIndex);
  eString nodeName = name();
  serializeString(ar, nodeName);
  if (ar.isLoading()) setName(nodeName);
  if (ar.isLoading()) {
    checkRange(ar.name(), name(), "triangle count", numTris, 0, MAX_TRIS + 1);
    checkRange(ar.name(), name(), "row size", rowSize, 0, MAX_TRIS + 1);
    // Makes baseNode + numTris fit within a row: with a row size of 100 and 30 triangles the base
    // may be 0 to 70. It also refuses a row size smaller than the triangle count.
    checkRange(ar.name(), name(), "base node", baseNode, 0, rowSize - numTris + 1);
    // Asked before allocating, so that the count is compared with the archive's remaining data
    // first.
    ar.checkRemaining(int64_t(numTris) * int64_t(sizeof(NaviTri)));
    allocateTriangles(numTris);
    ar.checkRemaining(int64_t(numTables) * rowSize * numTris);
    allocateTables(numTables);
  }
  if (numTris > 0) ar.SerializeBytes(ta, numTris * int32_t(sizeof(NaviTri)));

  int32_t n = portals.count();
  // Fields are stored one by one because the struct has padding after its last byte: 12 + 12 + 8 +
  // 36 + 1 gives the 69 stored bytes.
  ar.serializeCount(n, PORTAL_STORED_BYTES);
  if (ar.isLoading()) {
    portals.clear();
    portals.setCapacity(n);
    // Blank records are appended so that the loop below can serve loading and saving alike.
    for (int32_t i = 0; i < n; ++i) portals.append(NaviPortal{});
  }
  for (NaviPortal& p : portals) {
    ar.serializeInt(p.targetMesh);
    ar.serializeInt(p.targetTri);
    ar.serializeInt(p.targetEdge);
    serializePoint(ar, p.targetPoint);
    ar.serializeInt(p.sourceTri);
    ar.serializeInt(p.sourceEdge);
    serializePoint(ar, p.sourcePoint);
    serializePoint(ar, p.edgeStart);
    serializePoint(ar, p.edgeEnd);
    ar.serializeByte(p.used);
  }

  n = links.count();
  ar.serializeCount(n, 44);
  if (ar.isLoading()) {
    links.clear();
    links.setCapacity(n);
    for (int32_t i = 0; i < n; ++i) links.append(NaviLink{});
  }
  for (NaviLink& l : links) {
    serializeString(ar, l.name);
    ar.serializeInt(l.targetMesh);
    ar.serializeInt(l.targetTri);
    serializePoint(ar, l.targetPos);
    ar.serializeInt(l.startTri);
    serializePoint(ar, l.startPos);
    ar.serializeInt(l.kind);
  }

  n = boundaries.count();
  ar.serializeCount(n, int32_t(sizeof(eBoundary)));
  if (ar.isLoading()) {
    // Triangles refer to boundaries by a byte in which 255 means none, so 255 boundaries with
    // indices 0 to 254 are the most that can be named.
    checkRange(ar.name(), name(), "boundary count", n, 0, MAX_BOUNDARIES + 1);
    boundaries.clear();
    boundaries.setCapacity(n);
    for (int32_t i = 0; i < n; ++i) boundaries.append(eBoundary{});
  }
  // Written as raw bytes, so the layout of the struct, reserved fields included, is part of the
  // file format.
  for (eBoundary& b : boundaries) ar.SerializeBytes(&b, int32_t(sizeof(eBoundary)));

  for (int32_t t = 0; t < numTables; ++t)
    if (rowSize * numTris > 0) ar.SerializeBytes(naviTables[t], rowSize * numTris);

  serializePoint(ar, abbTree.box.min);
  serializePoint(ar, abbTree.box.max);
  if (ar.isLoading()) {
    delete[] abbTree.nodes;
    // A binary tree with one triangle per leaf has one inner node fewer than leaves. A mesh of one
    // triangle or none therefore has no nodes.
    abbTree.nodes = numTris > 1 ? new NaviAbbTree::Node[numTris - 1]() : nullptr;
  }
  if (numTris > 1) ar.SerializeBytes(abbTree.nodes, (numTris - 1) * int32_t(sizeof(NaviAbbTree::Node)));
}

void eNaviMesh::validate(const char* file, int32_t meshCount, int32_t numTables) const {
  // Without a vertex array the count is 0, and any triangle then fails the vertex check.
  const int32_t verts = pa ? pa->count() : 0;
  const eString& n = name();
  for (int32_t t = 0; t < numTris; ++t)
    for (int e = 0; e < 3; ++e) {
      checkRange(file, n, "triangle vertex", ta[t].ia[e], 0, verts);
      // There is no -1 here: an edge without a neighbour names its own triangle.
      checkRange(file, n, "neighbour triangle", ta[t].at[e], 0, numTris);
      if (ta[t].ib[e] != NO_BOUNDARY) checkRange(file, n, "boundary index", ta[t].ib[e], 0, boundaries.count());
    }
  for (const eBoundary& b : boundaries) {
    checkRange(file, n, "boundary vertex", b.startVertex, 0, verts);
    checkRange(file, n, "boundary vertex", b.endVertex, 0, verts);
    checkRange(file, n, "boundary link", b.prev, -1, boundaries.count());
    checkRange(file, n, "boundary link", b.next, -1, boundaries.count());
    checkRange(file, n, "boundary triangle", b.tri, 0, numTris);
    checkRange(file, n, "boundary edge", b.edge, 0, 3);
    checkRange(file, n, "wall vertex", b._wi, -1, verts);
  }
  for (const NaviPortal& p : portals) {
    checkRange(file, n, "target mesh", p.targetMesh, 0, meshCount);
    checkRange(file, n, "portal triangle", p.sourceTri, 0, numTris);
    checkRange(file, n, "portal edge", p.sourceEdge, 0, 3);
    checkRange(file, n, "portal target edge", p.targetEdge, 0, 3);
  }
  for (const NaviLink& l : links) {
    checkRange(file, n, "target mesh", l.targetMesh, 0, meshCount);
    checkRange(file, n, "link triangle", l.startTri, 0, numTris);
  }
  // Hops 0 to 2 mean an edge of the triangle. From 3 on they index the portals and then the links
  // as one sequence, so with 2 portals and 1 link the values 3 to 5 pass.
  const int32_t slots = portals.count() + links.count();
  for (int32_t t = 0; t < numTables; ++t)
    for (size_t i = 0; i < size_t(rowSize) * size_t(numTris); ++i) {
      const uint8_t h = naviTables[t][i];
      if (h != NO_ROUTE && h >= 3) checkRange(file, n, "routing entry", h, 0, 3 + slots);
    }
  // Children are made after their parents: a link to an earlier node would be a cycle.
  for (int32_t k = 0; k + 1 < numTris; ++k)
    for (uint16_t child : {abbTree.nodes[k].left, abbTree.nodes[k].right}) {
      // The high bit marks a leaf and the rest is the triangle: 0x8005 is triangle 5.
      if (child & NaviAbbTree::LEAF_BIT)
        checkRange(file, n, "tree leaf", child & ~NaviAbbTree::LEAF_BIT, 0, numTris);
      else
        checkRange(file, n, "tree node", child, k + 1, numTris - 1);
    }
}

ePoint4 eNaviMesh::triPlane(int32_t t) const {
  ePoint4 plane{0, 0, 0, 0};
  planeFromThreePoints(plane, vertex(ta[t].ia[0]), vertex(ta[t].ia[1]), vertex(ta[t].ia[2]));
  return plane;
}

ePoint3 eNaviMesh::triCentroid(int32_t t) const {
  return (vertex(ta[t].ia[0]) + vertex(ta[t].ia[1]) + vertex(ta[t].ia[2])) / 3;
}

ePoint3 eNaviMesh::edgeMidpoint(int32_t t, int32_t e) const {
  return (vertex(ta[t].ia[e]) + vertex(ta[t].ia[(e + 1) % 3])) * 0.5f;
}

ePoint3 eNaviMesh::boundaryMidpoint(int32_t b) const {
  return (vertex(boundaries[b].startVertex) + vertex(boundaries[b].endVertex)) * 0.5f;
}

// A degenerate triangle has a zero plane, so its z of 0 counts as steep.
bool eNaviMesh::isSteepOrType4(int32_t t) const {
  return ta[t].type == NAVI_KIND_SWAMP_FLOOR || triPlane(t).z < STEEP_NORMAL_Z;
}

// Answers for crossing from k to its neighbour, and the reverse may differ. A triangle barred by
// the mask can be left but not entered from an allowed one, so whoever stands in it can get out.
bool eNaviMesh::isEdgePassable(int32_t k, int32_t e, int32_t table) const {
  const int32_t n = ta[k].at[e];
  if (isKindAllowed(ta[k].type, table) && !isKindAllowed(ta[n].type, table)) return false;
  if (!isSteepOrType4(k) && !isSteepOrType4(n)) return true;
  const ePoint4 a = triPlane(k), b = triPlane(n);
  const ePoint3 s{a.x + b.x, a.y + b.y, a.z + b.z};
  const ePoint3 edge = vertex(ta[k].ia[(e + 1) % 3]) - vertex(ta[k].ia[e]);
  // With corners running anticlockwise seen from above, this holds when the summed normals lean
  // outwards over the edge, which is downhill. For an edge along +x the outside is -y, so a sum
  // with y = -0.8 passes and one with y = 0.8 does not. A level crossing gives 0 and is refused.
  return s.y * edge.x - edge.y * s.x < 0;
}

bool eNaviMesh::hasPortal(int32_t targetMesh, int32_t targetTri, int32_t targetEdge, int32_t sourceTri,
                          int32_t sourceEdge) const {
  for (const NaviPortal& p : portals)
    if (p.targetMesh == targetMesh && p.targetTri == targetTri && p.targetEdge == targetEdge &&
        p.sourceTri == sourceTri && p.sourceEdge == sourceEdge)
      return true;
  return false;
}

bool eNaviMesh::hasPortalTo(int32_t mesh) const {
  for (const NaviPortal& p : portals)
    if (p.targetMesh == mesh) return true;
  return false;
}

// ---- boundary moves ----

bool eNaviMesh::moveBoundaryTo(int32_t index, const ePoint3& p, bool onSegment, ePoint3& out) const {
  // On the segment the nearest point is taken. Otherwise p must lie between the two side lines,
  // and its place between them is carried over to the boundary in proportion. On false, out is
  // left untouched.
  const eBoundary& b = boundaries[index];
  const ePoint3 s = vertex(b.startVertex), e = vertex(b.endVertex);
  ePoint3 r;
  if (onSegment) {
    r = closestPointOnSegment(s, e, p);
  } else {
    ePoint3 line = make2DLine(e, s);
    auto side = [](const ePoint3& l, const ePoint3& q) { return l.x * q.x + l.y * q.y + l.z; };
    if (side(line, p) < -1) return false;
    if (side(b._bl, p) < 0 || side(b._el, p) < 0) return false;
    // Shifts the boundary line sideways until it runs through p, so that both side lines are cut
    // level with p.
    line.z -= side(line, p);
    ePoint2 i1, i2;
    const bool has1 = intersect2DLines(line, b._bl, i1);
    const bool has2 = has1 && intersect2DLines(line, b._el, i2);
    if (!has1 || !has2) {
      static bool s_reported[2] = {false, false};
      bool& reported = s_reported[has1 ? 1 : 0];
      // Each of the two failures is printed once per run, as this can be reached for many points.
      if (!reported) {
        reported = true;
        const ePoint3& l = has1 ? b._el : b._bl;
        printf("\n_bl = [%g, %g], %g\nedge = [%g, %g], %g\n", double(l.x), double(l.y), double(l.z), double(line.x),
               double(line.y), double(line.z));
        if (!has1)
          printf("%s(%i): eBoundary::moveTo: no ib intersect\n", "NaviWorld", 457);
        else
          printf("%s(%i): no ie intersect\n", "NaviWorld", 475);
      }
      return false;
    }
    const ePoint4 plane = triPlane(b.tri);
    auto drop = [&plane](float x, float y, float z) {
      // A plane that is vertical or degenerate has no height to solve for, so the given z is kept.
      if (std::fabs(plane.z) < 1e-6f) return ePoint3{x, y, z};
      return ePoint3{x, y, -(plane.x * x + plane.y * y + plane.w) / plane.z};
    };
    const ePoint3 q1 = drop(i1.x, i1.y, p.z), q2 = drop(i2.x, i2.y, p.z), q = drop(p.x, p.y, p.z);
    const float d1 = q1.distance(q), d2 = q2.distance(q);
    const float sum = d1 + d2;
    // With d1 = 3 and d2 = 1 the result lies three quarters of the way from start to end. When
    // both distances are 0 the start is used, which avoids dividing by zero.
    r = sum > 0 ? s + (e - s) * (d1 / sum) : s;
  }
  // Ends half a unit towards the triangle's centre instead of exactly on the boundary.
  const ePoint3 towards = (triCentroid(b.tri) - r).normalized();
  out = r + towards * 0.5f;
  return true;
}

// Offers this triangle's candidates to best, which carries over from call to call, so a search is
// a series of calls on one record.
void eNaviMesh::evalTriangle(const ePoint3& p, int32_t t, int32_t mask, bool onSegment, Search& best) const {
  const NaviTri& tri = ta[t];
  if (!isKindAllowed(tri.type, mask)) return;
  auto offer = [&](const ePoint3& c) {
    const NaviCandidateScore s = NaviCandidateScore::of(c, p, tri.type);
    if (!isBetterCandidate(s, best.score)) return;
    best.score = s;
    best.tri = t;
    best.point = c;
  };
  bool inside = true;
  for (int e = 0; e < 3 && inside; ++e) {
    const ePoint3 a = vertex(tri.ia[e]), b = vertex(tri.ia[(e + 1) % 3]);
    // Zero counts as inside, so a point on a shared edge belongs to both triangles.
    inside = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) >= 0;
  }
  if (inside) {
    const ePoint4 plane = triPlane(t);
    if (std::fabs(plane.z) < 1e-6f)
      offer(p);
    else
      offer(ePoint3{p.x, p.y, -(plane.x * p.x + plane.y * p.y + plane.w) / plane.z});
    // A point over the triangle needs no edge candidates.
    return;
  }
  for (int e = 0; e < 3; ++e) {
    const int32_t n = tri.at[e];
    ePoint3 c;
    // An edge that names its own triangle is an outer edge. Where the neighbour is allowed,
    // nothing is offered, as the point can be found through that neighbour itself.
    if (n == t) {
      if (tri.ib[e] != NO_BOUNDARY && moveBoundaryTo(tri.ib[e], p, onSegment, c)) offer(c);
    } else if (!isKindAllowed(ta[n].type, mask)) {
      // An edge towards a barred triangle has no boundary record, so its midpoint stands in, moved
      // 0.1 towards the opposite corner to stay on this side.
      const ePoint3 m = edgeMidpoint(t, e);
      offer(m + (vertex(tri.ia[(e + 2) % 3]) - m).normalized() * 0.1f);
    }
  }
}

int32_t eNaviMesh::moveToBoundary(ePoint3& p, int32_t bits, bool onSegment) const {
  const eNaviWorld& world = theNaviWorld();
  const int32_t mask = world.tableIndex(bits, world.moveToBoundaryBits);
  Search best;
  moveToBoundaryTree(p, mask, onSegment, best);
  // The linear pass visits every triangle, so a failure after it means that the mesh offers no
  // candidate under this mask.
  if (best.tri < 0) {
    static bool s_reported = false;
    if (!s_reported) {
      s_reported = true;
      printf("E_ONCE: NM::moveToBoundary(): point outside tree - using linear version (in @ (%g, %g, %g)).\n",
             double(p.x), double(p.y), double(p.z));
    }
    moveToBoundaryLinear(p, mask, onSegment, best);
  }
  if (best.tri >= 0) p = best.point;
  return best.tri;
}

void eNaviMesh::moveToBoundaryLinear(const ePoint3& p, int32_t mask, bool onSegment, Search& best) const {
  for (int32_t t = 0; t < numTris; ++t) evalTriangle(p, t, mask, onSegment, best);
}

// ---- routing ----

void eAdjacencyGraph::allocateTable() {
  // The table is square and its contents are not initialised; computeFirstHops fills each row
  // before using it.
  freeTable();
  m_tableNodes = getNumNodes();
  m_table = new uint8_t[size_t(m_tableNodes) * size_t(m_tableNodes) + 1];
}

void eAdjacencyGraph::freeTable() {
  delete[] m_table;
  m_table = nullptr;
  m_tableNodes = 0;
}

// Stores for each pair of nodes which neighbour slot of the source to take first. A node without a
// route, and the source itself, keep NO_ROUTE.
void eAdjacencyGraph::computeFirstHops() {
  constexpr uint16_t UNREACHED = 0xFFFE;
  constexpr uint16_t DONE = 0xFFFF;
  constexpr uint16_t LAST_DISTANCE = 0xFFFD;
  allocateTable();
  const int32_t n = m_tableNodes;
  uint16_t distance[MAX_TRIS];
  if (n > MAX_TRIS) eFatal("Too many naviTris %i. (MAX_TRIS = %i).", n, MAX_TRIS);
  for (int32_t a = 0; a < n; ++a) {
    for (int32_t i = 0; i < n; ++i) {
      distance[i] = UNREACHED;
      setEntry(a, i, NO_ROUTE);
    }
    distance[a] = DONE;
    for (int32_t j = 0; j < getNumNeighbours(a); ++j) {
      const int32_t x = getNeighbour(a, j);
      if (x == a) continue;
      // The first step costs 1 whatever it crosses. If two slots lead to the same node, the later
      // one is kept.
      distance[x] = 1;
      setEntry(a, x, uint8_t(j));
    }
    for (;;) {
      // Done nodes hold the largest value, so the first smallest is the next node unless all are done.
      int32_t it = 0;
      uint16_t nearest = distance[0];
      for (int32_t i = 1; i < n; ++i)
        if (distance[i] < nearest) {
          nearest = distance[i];
          it = i;
        }
      // Stops when only finished or unreached nodes are left, since both markers lie above the
      // largest distance.
      if (nearest > LAST_DISTANCE) break;
      // A node's cost is paid on leaving it. From a neighbour at distance 1 the next triangle is
      // at 2 if that neighbour costs 1, at 11 if it costs 10, and at 5 over a link slot, which
      // adds 3.
      const int32_t base = distance[it] + getNodeCost(it);
      distance[it] = DONE;
      for (int32_t j = 0; j < getNumNeighbours(it); ++j) {
        const int32_t x = getNeighbour(it, j);
        if (x == it || distance[x] == DONE) continue;
        const int32_t candidate = base + getEdgeCost(it, j);
        if (candidate < distance[x]) {
          // Clamped so that a very long route cannot wrap or be mistaken for a marker.
          distance[x] = uint16_t(candidate > LAST_DISTANCE ? LAST_DISTANCE : candidate);
          // The first hop is inherited from the node just finished, so no path has to be walked
          // back.
          setEntry(a, x, entry(a, it));
        }
      }
    }
  }
}

// The search sees slot i as neighbour 3 + i, after the three edges.
void eNaviMetaGraph::addLink(int32_t node, int32_t neighbour, uint8_t id) {
  MetaNode& m = m_nodes[node];
  if (m.numLinks >= MAX_PORTALS) eFatal("Too many portals from single tri (MAX_PORTALS = %i).", MAX_PORTALS);
  m.linkNeighbour[m.numLinks] = int16_t(neighbour);
  m.linkId[m.numLinks] = id;
  ++m.numLinks;
}

// Numbers the meshes one after another: with 10 and 20 triangles the bases are 0 and 10. The
// numbering does not depend on the table, so columns mean the same in all of them.
void eNaviMetaGraph::buildNodes(int32_t table) {
  m_numNodes = 0;
  for (eNaviMesh* mesh : m_world.meshes) {
    if (m_numNodes + mesh->numTris > MAX_TRIS)
      eFatal("Too many naviTris %i. (MAX_TRIS = %i).", m_numNodes + mesh->numTris, MAX_TRIS);
    mesh->baseNode = m_numNodes;
    m_numNodes += mesh->numTris;
  }
  for (eNaviMesh* mesh : m_world.meshes)
    for (int32_t k = 0; k < mesh->numTris; ++k) {
      MetaNode& m = m_nodes[mesh->baseNode + k];
      for (int e = 0; e < 3; ++e) {
        const int32_t at = mesh->ta[k].at[e];
        const bool cross = at != k && mesh->isEdgePassable(k, e, table);
        // A closed edge points back to its own node, which the search skips. The three edge slots
        // thus keep their positions and a hop below 3 is directly the edge number.
        m.edgeNeighbour[e] = int16_t(mesh->baseNode + (cross ? at : k));
      }
      m.numLinks = 0;
      m.cost = mesh->ta[k].type == NAVI_KIND_FAT ? 10 : 1;
    }
}

void eNaviMetaGraph::build() {
  int32_t bits = 0;
  for (eNaviMesh* mesh : m_world.meshes)
    for (int32_t k = 0; k < mesh->numTris; ++k) bits |= passageBit(mesh->ta[k].type);
  // The highest bit in use decides the count, because the mask is the index: a level with only bit
  // 2 still needs tables 0 to 3.
  m_world._numNaviTables = (bits & 4) ? 8 : (bits & 2) ? 4 : (bits & 1) ? 2 : 1;
  printf(", %ix nt", m_world._numNaviTables);
  for (eNaviMesh* mesh : m_world.meshes) mesh->rowSize = 0;
  for (int32_t t = 0; t < m_world._numNaviTables; ++t) {
    buildNodes(t);
    computeFirstHops();
    // Each mesh keeps the rows of its own triangles only, but with a column for every node. The
    // copy must be done before the shared table is freed.
    for (eNaviMesh* mesh : m_world.meshes) {
      mesh->rowSize = m_numNodes;
      delete[] mesh->naviTables[t];
      mesh->naviTables[t] = new uint8_t[size_t(mesh->numTris) * size_t(m_numNodes) + 1];
      for (int32_t k = 0; k < mesh->numTris; ++k)
        for (int32_t d = 0; d < m_numNodes; ++d) {
          uint8_t h = entry(mesh->baseNode + k, d);
          if (h != NO_ROUTE && h >= 3) {
            const uint8_t id = m_nodes[mesh->baseNode + k].linkId[h - 3];
            h = uint8_t(3 + id);
            if (id < mesh->portals.count()) mesh->portals[id].used = 1;
          }
          mesh->naviTables[t][size_t(k) * size_t(m_numNodes) + size_t(d)] = h;
        }
    }
    freeTable();
  }
}

// ---- eNaviPoint ----

eNaviPoint::eNaviPoint() { setFlags(NAVI_POINT_FLAG); }

eNaviPoint::eNaviPoint(const eString& name, eGroup* parent) : eTransform(name, parent) { setFlags(NAVI_POINT_FLAG); }
