#include "engine/geometry/TriStripifier.h"

#include <algorithm>
#include <iostream>

#include "engine/geometry/GeoSet.h"

namespace {
// Edge lists longer than this are sorted and searched rather than walked.
constexpr ptrdiff_t SHORT_EDGE_LIST = 16;
}  // namespace

eTriStripifier::eTriStripifier(const uint16_t* indices, int32_t triangleCount, int32_t vertexCount,
                               StripValidator* validator)
    : m_validator(validator),
      m_indices(indices),
      m_triangleCount(triangleCount > 0 ? triangleCount : 0),
      m_vertexCount(vertexCount),
      m_used(size_t(m_triangleCount), 0) {}

eTriStripifier::~eTriStripifier() {
  for (Strip* s : m_strips) delete s;
}

inline const eTriStripifier::Edge* eTriStripifier::edgesFrom(int from, int to, const Edge** end) const {
  const Edge* first = m_edges.get() + m_edgeStart[from];
  const Edge* last = m_edges.get() + m_edgeStart[from + 1];
  if (last - first <= SHORT_EDGE_LIST) {
    *end = last;
    return first;
  }
  first = std::lower_bound(first, last, to, [](const Edge& e, int target) { return e.to < target; });
  const Edge* past = first;
  while (past != last && past->to == to) ++past;
  *end = past;
  return first;
}

// A strip continues across the directed edge that its last triangle shares with the next one, so every
// triangle able to continue it shares a vertex with that triangle; listing the triangles by directed edge
// in increasing order finds the same triangles, in the same order, as scanning the neighbours would.
void eTriStripifier::buildAdjacency() {
  int32_t entries = 3 * m_triangleCount;
  uint16_t highest = 0;
  for (int32_t i = 0; i < entries; ++i) highest = std::max(highest, m_indices[i]);
  int32_t vertices = std::max(m_vertexCount, entries > 0 ? int32_t(highest) + 1 : 0);
  m_edgeStart.assign(size_t(vertices) + 1, 0);
  for (int32_t i = 0; i < entries; ++i) ++m_edgeStart[m_indices[i] + 1];
  for (int32_t v = 0; v < vertices; ++v) m_edgeStart[v + 1] += m_edgeStart[v];
  // Filled through the list starts, which end up one list further on and are moved back.
  m_edges.reset(new Edge[size_t(entries)]);
  int32_t* cursor = m_edgeStart.data();
  for (int32_t t = 0; t < m_triangleCount; ++t) {
    const uint16_t* v = corner(t);
    m_edges[size_t(cursor[v[0]]++)] = Edge{v[1], v[2], t};
    m_edges[size_t(cursor[v[1]]++)] = Edge{v[2], v[0], t};
    m_edges[size_t(cursor[v[2]]++)] = Edge{v[0], v[1], t};
  }
  for (int32_t v = vertices; v > 0; --v) m_edgeStart[v] = m_edgeStart[v - 1];
  m_edgeStart[0] = 0;
  // Long lists are ordered by target for searching; the sort keeps each target's triangles in order.
  for (int32_t v = 0; v < vertices; ++v)
    if (m_edgeStart[v + 1] - m_edgeStart[v] > SHORT_EDGE_LIST)
      std::stable_sort(m_edges.get() + m_edgeStart[v], m_edges.get() + m_edgeStart[v + 1],
                       [](const Edge& a, const Edge& b) { return a.to < b.to; });
}

// Runs before anything is added in front, so vertex j lies at ring position j.
void eTriStripifier::growForward(Strip& strip, int t) {
  int a = strip.vertex(0);
  int b = strip.vertex(1);
  int c = strip.vertex(2);
  for (bool taken = true; taken;) {
    taken = false;
    bool odd = (strip.triangleCount & 1) != 0;
    int from = odd ? c : a;
    int to = odd ? b : c;
    const Edge* end;
    int full = -1;
    for (const Edge* e = edgesFrom(from, to, &end); e != end; ++e) {
      int m = e->triangle;
      if (e->to != to || m == full || m == t || m_used[m]) continue;
      if (m_validator && !m_validator->accept(strip, m, e->third)) continue;
      if (strip.vertexCount == MAX_STRIP_VERTICES) {
        std::clog << "eTriStripifier::main(): max strip vertices (fwd) " << std::endl;
        full = m;
        continue;
      }
      strip.ring[strip.vertexCount] = uint16_t(e->third);
      ++strip.vertexCount;
      strip.triangles[strip.triangleCount++] = m;
      m_used[m] = 1;
      a = from, b = to, c = e->third;
      t = m;
      taken = true;
      break;
    }
  }
}

void eTriStripifier::growBackward(Strip& strip, int t) {
  int p = strip.vertex(0);
  int q = strip.vertex(1);
  for (bool taken = true; taken;) {
    taken = false;
    const Edge* end;
    int full = -1;
    for (const Edge* e = edgesFrom(q, p, &end); e != end; ++e) {
      int m = e->triangle;
      if (e->to != p || m == full || m == t || m_used[m]) continue;
      if (m_validator && !m_validator->accept(strip, m, e->third)) continue;
      if (strip.vertexCount == MAX_STRIP_VERTICES) {
        std::clog << "eTriStripifier::main(): max strip vertices (bkw) " << std::endl;
        full = m;
        continue;
      }
      bool odd = (strip.frontCount & 1) != 0;
      strip.ring[MAX_STRIP_VERTICES - 1 - strip.frontCount] = uint16_t(e->third);
      ++strip.frontCount;
      ++strip.vertexCount;
      strip.triangles[strip.triangleCount++] = m;
      m_used[m] = 1;
      if (odd)
        p = e->third;
      else
        q = e->third;
      t = m;
      taken = true;
      break;
    }
  }
}

std::unique_ptr<eTriStripifier::Strip> eTriStripifier::main(int t, int r) {
  std::unique_ptr<Strip> strip(new Strip);
  const uint16_t* v = corner(t);
  for (int k = 0; k < 3; ++k) strip->ring[k] = v[(r + k) % 3];
  strip->vertexCount = 3;
  strip->frontCount = 0;
  strip->triangleCount = 1;
  strip->triangles[0] = t;
  m_used[t] = 1;
  if (m_validator) m_validator->start(*strip, t);
  growForward(*strip, t);
  growBackward(*strip, t);
  for (int i = 0; i < strip->triangleCount; ++i) m_used[strip->triangles[i]] = 0;
  if (strip->frontCount & 1) {
    --strip->frontCount;
    --strip->vertexCount;
    --strip->triangleCount;
  }
  return strip;
}

void eTriStripifier::run() {
  buildAdjacency();
  m_totalVertices = 0;
  for (int32_t i = 0; i < m_triangleCount; ++i) {
    if (m_used[i]) continue;
    std::unique_ptr<Strip> best = main(i, 0);
    for (int r = 1; r < 3; ++r) {
      std::unique_ptr<Strip> candidate = main(i, r);
      if (candidate->triangleCount > best->triangleCount) best = std::move(candidate);
    }
    for (int k = 0; k < best->triangleCount; ++k) m_used[best->triangles[k]] = 1;
    m_totalVertices += best->vertexCount;
    m_strips.append(best.release());
  }
}

void eGeoSet::stripify(eMaterial*) {
  if (!m_indices || m_strips) return;
  addArrays(0);
  eRefPtr<eIndexArray> input = m_indices;
  eTriStripifier stripifier(input->data(), getNumTriangles(), m_vertexCount);
  stripifier.run();
  eRefPtr<eIndexArray> indices = new eIndexArray(stripifier.totalVertexCount());
  eRefPtr<eIndexArray> strips = new eIndexArray(stripifier.stripCount());
  int32_t e = 0;
  for (int i = 0; i < stripifier.stripCount(); ++i) {
    const eTriStripifier::Strip& s = stripifier.strip(i);
    for (int j = 0; j < s.vertexCount; ++j) indices->set(e++, s.vertex(j));
    strips->set(i, uint16_t(s.vertexCount));
  }
  m_indices = indices;
  m_strips = strips;
  rebuildAABBTree();
}
