// Generation: boundary corners in a wide fan of differently sloped triangles get a second vertex and a sliver
// triangle, so that the shrink can move each side of the fan on its own.
#include <cmath>
#include <cstdio>

#include "core/platform/Log.h"
#include "engine/navi/NaviWorld.h"

namespace {
constexpr int32_t MAX_BV_TRIS = 16;
// 190 degrees: narrower corners are left alone.
constexpr float MIN_FAN_ANGLE = 3.3161256f;
constexpr float SAME_NORMAL_DOT = 0.99f;
constexpr float FLAT_NORMAL_Z = 0.99f;
// The boundary turns back by more than about 96 degrees.
constexpr float FOLDED_CORNER_DOT = -0.1f;
constexpr float NEAR_SPLIT_DOT = 0.9f;
constexpr float SPLIT_TURN = 1.0f * 3.14159265f / 180;
constexpr float SPLIT_DISTANCE = 0.01f;
// Triangle and vertex numbers are 16-bit.
constexpr int32_t MAX_SPLIT_TRIS = INT16_MAX;

struct FanRecord {
  int32_t tri;
  int32_t farVertex;  // the vertex shared with the previous record (for the first: the boundary edge's end)
  int32_t edgeIn;     // the edge from the corner to farVertex
  int32_t edgeOut;    // the edge towards the next record, ending at the corner
  ePoint3 normal;
  float angle;
};

ePoint2 flat(const ePoint3& v) { return {v.x, v.y}; }
ePoint2 turnLeft(const ePoint2& v) { return {-v.y, v.x}; }
}  // namespace

void eNaviWorld::insertDummyTrisForSlopes() {
  int32_t added = 0;
  const int32_t existing = numSourceTris;
  for (int32_t t = 0; t < existing; ++t) {
    if (sourceTris[t].isWall()) continue;
    for (int e = 0; e < 3; ++e) {
      const int32_t n = sourceTris[t].at[e];
      if (n != t && !sourceTris[n].isWall()) continue;
      const int32_t c = sourceTris[t].at[(e + 2) % 3];
      if (c != t && !sourceTris[c].isWall()) splitCorner(t, e, c, added);
    }
  }
  printf("%i xst", added);
}

void eNaviWorld::splitCorner(int32_t t, int32_t e, int32_t c, int32_t& added) {
  FanRecord fan[MAX_BV_TRIS + 1];
  int32_t count = 0;
  const NaviTri& first = sourceTris[t];
  const int32_t V = first.ia[e], E = first.ia[(e + 1) % 3], W = first.ia[(e + 2) % 3];
  const ePoint3 pv = sourceVertex(V);
  auto normalOf = [this](int32_t tri) {
    const ePoint4 p = sourcePlane(tri);
    return ePoint3{p.x, p.y, p.z};
  };
  fan[count++] = {t, E, e, (e + 2) % 3, normalOf(t),
                  angleBetween2D(flat(sourceVertex(E) - pv), flat(sourceVertex(W) - pv))};
  float sum = fan[0].angle;
  int32_t lastPassed = W, lastFar = W, current = c;
  for (;;) {
    const NaviTri& tri = sourceTris[current];
    int32_t in = -1;
    for (int k = 0; k < 3; ++k)
      if (tri.ia[k] == V && tri.ia[(k + 1) % 3] == lastPassed) in = k;
    if (in < 0) break;
    if (count >= MAX_BV_TRIS)
      error("Too many tris connected to boundary manifold vertex (MAX_BV_TRIS = %i).", MAX_BV_TRIS);
    const int32_t out = (in + 2) % 3;
    const int32_t X = tri.ia[out];
    const float angle = angleBetween2D(flat(sourceVertex(lastPassed) - pv), flat(sourceVertex(X) - pv));
    fan[count++] = {current, lastPassed, in, out, normalOf(current), angle};
    sum += angle;
    lastFar = X;
    const int32_t next = tri.at[out];
    if (next == current || next == t || sourceTris[next].isWall()) break;
    lastPassed = X;
    current = next;
  }
  if (sum <= MIN_FAN_ANGLE) return;
  int32_t creases = 0;
  for (int32_t i = 0; i + 1 < count; ++i) creases += fan[i].normal.dot(fan[i + 1].normal) < SAME_NORMAL_DOT;
  if (creases == 0) return;
  if (fan[0].normal.z >= FLAT_NORMAL_Z && fan[count - 1].normal.z >= FLAT_NORMAL_Z) return;

  const ePoint2 back = flat(pv - sourceVertex(E)).normalize();
  const ePoint2 ahead = flat(sourceVertex(lastFar) - pv).normalize();
  const bool folded = back.dot(ahead) < FOLDED_CORNER_DOT;
  const ePoint2 fold = folded ? turnLeft(back - ahead).normalize() : ePoint2{0, 0};
  bool foldedDone = false;

  int32_t corner = V;
  for (int32_t i = 0; i + 1 < count; ++i) {
    int32_t g = fan[i].tri, eg = fan[i].edgeOut;
    const FanRecord& k = fan[i + 1];
    const int32_t shared = k.farVertex;
    const ePoint3 D = (sourceVertex(shared) - sourceVertex(corner)).normalized();
    ePoint3 directions[2];
    int32_t splits = 0;
    if (folded && !foldedDone && flat(D).dot(fold) >= 0) {
      ePoint2 d = fold;
      if (flat(D).dot(fold) > NEAR_SPLIT_DOT) d = {d.x * cosf(SPLIT_TURN) - d.y * sinf(SPLIT_TURN), d.x * sinf(SPLIT_TURN) + d.y * cosf(SPLIT_TURN)};
      directions[splits++] = {d.x, d.y, 0};
      foldedDone = true;
    }
    if (fan[i].normal.dot(k.normal) < SAME_NORMAL_DOT) directions[splits++] = D.cross(k.normal).normalized();
    for (int32_t s = 0; s < splits; ++s) {
      // The new vertex goes to the later triangles: it must lie on their side of the shared edge, or the dummy
      // would face down and cut the fan in two as a wall.
      const ePoint3 toShared = sourceVertex(shared) - sourceVertex(corner);
      if (toShared.x * directions[s].y - toShared.y * directions[s].x < 0) directions[s] = -directions[s];
      const ePoint3 p = sourceVertex(corner) + directions[s] * SPLIT_DISTANCE;
      const int32_t newVertex = sourceVerts->count();
      const int32_t dummy = sourceTris.count();
      if (dummy >= MAX_SPLIT_TRIS || newVertex >= MAX_SPLIT_TRIS)
        error("Too many triangles or vertices after the slope splits: %i, %i (MAX_SPLIT_TRIS = %i).", dummy, newVertex,
              MAX_SPLIT_TRIS);
      sourceVerts->resize(newVertex + 1);
      (*sourceVerts)[newVertex] = {p.x, p.y, p.z, 1};
      NaviTri tri{};
      tri.ia[0] = int16_t(shared);
      tri.ia[1] = int16_t(newVertex);
      tri.ia[2] = int16_t(corner);
      tri.at[0] = int16_t(k.tri);
      tri.at[1] = int16_t(dummy);
      tri.at[2] = int16_t(g);
      tri.type = sourceTris[k.tri].type;
      tri.element() = NaviTri::NO_ELEMENT;
      tri.setLocalWord(NaviTri::NO_LOCAL_INDEX);
      sourceTris.append(tri);
      sourceNumbers.append(sourceNumbers[k.tri]);
      ++numSourceTris;
      sourceTris[g].at[eg] = int16_t(dummy);
      sourceTris[k.tri].at[k.edgeIn] = int16_t(dummy);
      for (int32_t later = i + 1; later < count; ++later)
        for (int16_t& v : sourceTris[fan[later].tri].ia)
          if (v == corner) v = int16_t(newVertex);
      corner = newVertex;
      g = dummy;
      eg = 0;
      ++added;
    }
  }
}
