// Generation: portals over walls behind walkable edges, jumps across gaps between boundaries, and their thinning.
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <vector>

#include "core/platform/Log.h"
#include "engine/navi/NaviWorld.h"

namespace {
// Least overlap along an edge direction; segments that merely touch in projection do not count.
constexpr float FACING = 0.001f;
// About 26 degrees between wall normals.
constexpr float SAME_WALL_DOT = 0.9f;
constexpr int32_t MAX_WALL_DEPTH = 100;
// Connected portals.
constexpr float LEVEL_DZ = 30;
constexpr float MAX_CLIMB = 410;
constexpr float MAX_DROP_DXY = 300;
// Traced portals.
constexpr float NEAR_GAP_MIN = 180, NEAR_GAP_MAX = 210;
constexpr float FAR_GAP_MIN = 390, FAR_GAP_MAX = 810;
constexpr float TRACE_MAX_CLIMB = 420, TRACE_LOW_CLIMB = 100, TRACE_CLIMB_REACH = 840, TRACE_JUMP_DXY = 1050;

float side(const ePoint3& line, const ePoint3& p) { return line.x * p.x + line.y * p.y + line.z; }

// dz is target height minus source height. Within LEVEL_DZ the horizontal distance is not tested.
// A climb of 400 passes at dxy 250, while 410 is refused unless relaxed, which genConnectedPortals
// sets for water.
bool reachConnected(float dxy, float dz, bool relaxed) {
  if (dz >= -LEVEL_DZ && dz <= LEVEL_DZ) return true;
  if (dz < -LEVEL_DZ) return dxy < MAX_DROP_DXY;
  if (!relaxed && dz >= MAX_CLIMB) return false;
  return dxy < MAX_DROP_DXY;
}

// Higher climbs are limited by straight-line distance: dz 400 with dxy 700 gives about 806 and
// passes, dxy 750 gives 850 and fails. Moderate height differences use the jump distance, and
// drops deeper than TRACE_MAX_CLIMB must be almost straight down.
bool reachTraced(float dxy, float dz) {
  if (dz > TRACE_MAX_CLIMB) return false;
  if (dz > TRACE_LOW_CLIMB) return std::sqrt(dxy * dxy + dz * dz) < TRACE_CLIMB_REACH;
  if (dz >= -TRACE_MAX_CLIMB) return dxy <= TRACE_JUMP_DXY;
  return dxy < MAX_DROP_DXY;
}

bool reachesFrom(const ePoint3& from, const ePoint3& to, bool traced, bool relaxed) {
  const float dxy = distance2D(from, to), dz = to.z - from.z;
  return traced ? reachTraced(dxy, dz) : reachConnected(dxy, dz, relaxed);
}

bool beyond(const ePoint3& a, const ePoint3& b, const ePoint3& origin, const ePoint3& dir) {
  return (a - origin).dot(dir) >= FACING || (b - origin).dot(dir) >= FACING;
}
}  // namespace

// Tests whether the two segments overlap when projected onto each other's direction; it checks
// neither their distance nor which side they lie on. For p = (0, 0) and q = (10, 0), a segment
// from (10, 5) to (20, 5) fails because it only touches, while one starting at (9, 5) passes.
bool segmentsFaceEachOther(const ePoint3& p, const ePoint3& q, const ePoint3& a, const ePoint3& b) {
  const ePoint3 u = (q - p).normalized(), w = (b - a).normalized();
  return beyond(a, b, p, u) && beyond(a, b, q, -u) && beyond(p, q, a, w) && beyond(p, q, b, -w);
}

namespace {
// Depth-first walk across wall triangles from the wall behind edge a-b, ending at the first
// walkable triangle whose edge on the wall faces a-b. The target fields of portal are written only
// on success. The caller must clear visited before each start.
struct WallSearch {
  const eNaviWorld& world;
  ePoint3 a, b, wallNormal;
  std::vector<uint8_t>& visited;
  NaviPortal& portal;

  bool search(int32_t wall, int32_t previous, int32_t depth) {
    if (depth >= MAX_WALL_DEPTH) {
      static bool s_reported = false;
      if (!s_reported) {
        s_reported = true;
        printf("WARNING: findSecondPortalR: possible inf recursion - BROKEN\n");
      }
      return false;
    }
    visited[size_t(wall)] = 1;
    const NaviTri& w = world.sourceTris[wall];
    for (int e = 0; e < 3; ++e) {
      const int32_t n = w.at[e];
      // On the first call previous is the walkable source triangle, so the search cannot end at
      // the edge it began from.
      if (n == previous || n == wall) continue;
      const NaviTri& next = world.sourceTris[n];
      if (next.isWall()) {
        const ePoint4 plane = world.sourcePlane(n);
        // The comparison is with the first wall's normal, not the previous one, so the walk cannot
        // creep round a curved wall by small steps.
        if (!visited[size_t(n)] && ePoint3{plane.x, plane.y, plane.z}.dot(wallNormal) > SAME_WALL_DOT &&
            search(n, wall, depth + 1))
          return true;
        continue;
      }
      const ePoint3 p = world.sourceVertex(w.ia[e]), q = world.sourceVertex(w.ia[(e + 1) % 3]);
      if (!segmentsFaceEachOther(p, q, a, b)) continue;
      portal.targetMesh = next.ib[0];
      // Local and edge numbers are valid in the target mesh because splitElements copies triangles
      // in local order and keeps their edge order.
      portal.targetTri = next.localIndex();
      portal.targetEdge = 0;
      for (int k = 0; k < 3; ++k)
        if (next.at[k] == wall) portal.targetEdge = k;
      portal.targetPoint = (p + q) * 0.5f;
      return true;
    }
    return false;
  }
};
}  // namespace

// Needs splitElements to have run, as it reads element and local numbers from the source
// triangles. An edge yields at most one portal, to the first target found; if that one is out of
// reach, no other is tried.
void eNaviWorld::genConnectedPortals() {
  std::vector<uint8_t> visited(size_t(numSourceTris), 0);
  for (int32_t q = 0; q < numSourceTris; ++q) {
    const NaviTri& tri = sourceTris[q];
    if (tri.isWall() || tri.ib[0] == NaviTri::NO_ELEMENT) continue;
    for (int e = 0; e < 3; ++e) {
      const int32_t wall = tri.at[e];
      if (wall == q || !sourceTris[wall].isWall()) continue;
      const ePoint3 a = sourceVertex(tri.ia[e]), b = sourceVertex(tri.ia[(e + 1) % 3]);
      const ePoint3 m = (a + b) * 0.5f;
      NaviPortal portal{};
      portal.edgeStart = a;
      portal.edgeEnd = b;
      const ePoint4 plane = sourcePlane(wall);
      std::fill(visited.begin(), visited.end(), 0);
      WallSearch finder{*this, a, b, {plane.x, plane.y, plane.z}, visited, portal};
      if (!finder.search(wall, q, 0)) continue;
      if (portal.targetMesh >= meshes.count() || !reachesFrom(m, portal.targetPoint, false, tri.type == NAVI_KIND_WATER))
        continue;
      const ePoint3 centroid = (sourceVertex(tri.ia[0]) + sourceVertex(tri.ia[1]) + sourceVertex(tri.ia[2])) / 3;
      portal.sourceTri = tri.localIndex();
      portal.sourceEdge = e;
      // The take-off point lies an eighth of the way from the edge's midpoint to the centroid,
      // which puts it inside the triangle instead of on its border.
      portal.sourcePoint = m * 0.875f + centroid * 0.125f;
      portal.used = 0;
      meshes[tri.ib[0]]->portals.append(portal);
    }
  }
}

namespace {
// Needs b._wi >= 0. The normal depends on whether the wall rises or falls from the edge: a point
// across the gap is in front of a wall that drops away, but behind one that rises and blocks the
// way.
bool isInFrontOfWall(const eNaviMesh& mesh, const eBoundary& b, const ePoint3& point) {
  const ePoint3 end = mesh.vertex(b.endVertex);
  const ePoint3 n = (mesh.vertex(b.startVertex) - end).cross(mesh.vertex(b._wi) - end).normalized();
  return n.dot(point - end) >= 0;
}

bool inRange(float v, float lo, float hi) { return v >= lo && v <= hi; }

void addTraced(eNaviMesh& from, int32_t toIndex, const eBoundary& target, const eBoundary& source, const ePoint3& landing,
               const ePoint3& takeOff) {
  // genTracedPortals meets each pair of boundaries in both mesh orders, so the second visit would
  // otherwise add the same portal again.
  if (from.hasPortal(toIndex, target.tri, target.edge, source.tri, source.edge)) return;
  NaviPortal p{};
  p.targetMesh = toIndex;
  p.targetTri = target.tri;
  p.targetEdge = target.edge;
  p.targetPoint = landing;
  p.sourceTri = source.tri;
  p.sourceEdge = source.edge;
  p.sourcePoint = takeOff;
  from.portals.append(p);
}
}  // namespace

// Compares the boundaries of every mesh pair, including a mesh with itself, so gaps inside one
// mesh are bridged too.
void eNaviWorld::genTracedPortals() {
  for (eNaviMesh* r : meshes)
    for (eNaviMesh* s : meshes)
      for (const eBoundary& b : s->boundaries)
        for (const eBoundary& c : r->boundaries) {
          const ePoint3 bs = s->vertex(b.startVertex), be = s->vertex(b.endVertex);
          const ePoint3 cs = r->vertex(c.startVertex), ce = r->vertex(c.endVertex);
          const ePoint3 ls = make2DLine(be, bs), lr = make2DLine(ce, cs);
          // Distances of each edge's ends from the other edge's line, positive outwards. All four
          // must fall in one range, which also keeps the edges roughly parallel: 185, 200, 190 and
          // 205 make a near gap, but a single 215 rules it out.
          const float d[4] = {side(ls, cs), side(ls, ce), side(lr, bs), side(lr, be)};
          bool nearGap = true, farGap = true;
          for (float v : d) {
            nearGap = nearGap && inRange(v, NEAR_GAP_MIN, NEAR_GAP_MAX);
            farGap = farGap && inRange(v, FAR_GAP_MIN, FAR_GAP_MAX);
          }
          if (!nearGap && !farGap) continue;
          if (!segmentsFaceEachOther(cs, ce, bs, be)) continue;
          const ePoint3 k = (cs + ce) * 0.5f, o = (bs + be) * 0.5f;
          // Far gaps also need a wall below both edges that leaves the way across open; near gaps
          // skip this test.
          if (!nearGap && (b._wi < 0 || c._wi < 0 || !isInFrontOfWall(*s, b, k) || !isInFrontOfWall(*r, c, o))) continue;
          // Directions are tested separately because a jump may work one way only: at dxy 200 a
          // drop of 500 passes, but the climb back exceeds TRACE_MAX_CLIMB.
          if (reachesFrom(k, o, true, false)) addTraced(*r, s->meshIndex, b, c, o, k);
          if (reachesFrom(o, k, true, false)) addTraced(*s, r->meshIndex, c, b, k, o);
        }
}

// Keeps the shortest portal from a source edge to a given target mesh, then drops those that start
// on triangles rejected by isSteepOrType4.
void eNaviWorld::optimizePortals() {
  for (eNaviMesh* mesh : meshes) {
    eArray<NaviPortal>& portals = mesh->portals;
    auto length = [](const NaviPortal& p) { return p.sourcePoint.distance(p.targetPoint); };
    for (int32_t i = 0; i < portals.count();) {
      bool removedI = false;
      for (int32_t j = i + 1; j < portals.count();) {
        const NaviPortal& a = portals[i];
        const NaviPortal& b = portals[j];
        if (a.targetMesh == b.targetMesh && a.sourceTri == b.sourceTri && a.sourceEdge == b.sourceEdge) {
          // On equal length the later portal survives. removeSwap fills the freed slot with
          // another portal, so the index must not advance after a removal or that portal would be
          // skipped.
          if (length(a) >= length(b)) {
            portals.removeSwap(i);
            removedI = true;
            break;
          }
          portals.removeSwap(j);
          continue;
        }
        ++j;
      }
      if (!removedI) ++i;
    }
    for (int32_t i = 0; i < portals.count();) {
      if (mesh->isSteepOrType4(portals[i].sourceTri))
        portals.removeSwap(i);
      else
        ++i;
    }
  }
}
