#include "engine/geometry/TriStripifier.h"

#include <iostream>

#include "engine/geometry/GeoSet.h"

eTriStripifier::eTriStripifier(const uint16_t* indices, int32_t triangleCount, int32_t vertexCount,
                               StripValidator* validator)
    : m_validator(validator),
      m_indices(indices),
      m_triangleCount(triangleCount > 0 ? triangleCount : 0),
      m_vertexCount(vertexCount),
      m_records(new TriangleRecord[size_t(m_triangleCount)]) {}

eTriStripifier::~eTriStripifier() {
  delete[] m_records;
  for (Strip* s : m_strips) delete s;
}

// The triangles sharing a vertex with each triangle, found through the triangles of each vertex; the lists
// come out in increasing order, as a comparison of every pair would give them.
void eTriStripifier::buildAdjacency() {
  int32_t vertices = m_vertexCount > 0 ? m_vertexCount : 0;
  for (int32_t i = 0; i < 3 * m_triangleCount; ++i)
    if (m_indices[i] >= vertices) vertices = m_indices[i] + 1;
  eArray<int32_t> start(vertices + 1);
  for (int32_t v = 0; v <= vertices; ++v) start.append(0);
  for (int32_t i = 0; i < 3 * m_triangleCount; ++i) ++start[m_indices[i] + 1];
  for (int32_t v = 0; v < vertices; ++v) start[v + 1] += start[v];
  eArray<int32_t> cursor(start);
  eArray<int32_t> byVertex(3 * m_triangleCount);
  for (int32_t i = 0; i < 3 * m_triangleCount; ++i) byVertex.append(0);
  for (int32_t t = 0; t < m_triangleCount; ++t)
    for (int k = 0; k < 3; ++k) byVertex[cursor[corner(t)[k]]++] = t;

  for (int32_t t = 0; t < m_triangleCount; ++t) {
    const int32_t* list[3];
    const int32_t* end[3];
    for (int k = 0; k < 3; ++k) {
      int v = corner(t)[k];
      list[k] = byVertex.data() + start[v];
      end[k] = byVertex.data() + start[v + 1];
    }
    eArray<int32_t>& out = m_records[t].neighbours;
    for (;;) {
      int32_t next = INT32_MAX;
      for (int k = 0; k < 3; ++k)
        if (list[k] != end[k] && *list[k] < next) next = *list[k];
      if (next == INT32_MAX) break;
      for (int k = 0; k < 3; ++k)
        while (list[k] != end[k] && *list[k] == next) ++list[k];
      if (next != t) out.append(next);
    }
  }
}

void eTriStripifier::growForward(Strip& strip, int t) {
  int a = strip.vertex(0);
  int b = strip.vertex(1);
  int c = strip.vertex(2);
  int current = t;
  for (;;) {
    bool taken = false;
    for (int32_t m : m_records[current].neighbours) {
      if (m_records[m].used) continue;
      const uint16_t* v = corner(m);
      for (int k = 0; k < 3; ++k) {
        int h = v[k];
        int g = v[(k + 1) % 3];
        int l = v[(k + 2) % 3];
        bool continues = (strip.triangleCount & 1) ? (h == c && g == b) : (h == a && g == c);
        if (!continues || (m_validator && !m_validator->accept(strip, m, l))) continue;
        if (strip.vertexCount == MAX_STRIP_VERTICES) {
          std::clog << "eTriStripifier::main(): max strip vertices (fwd) " << std::endl;
          break;
        }
        strip.ring[(strip.vertexCount - strip.frontCount + MAX_STRIP_VERTICES) % MAX_STRIP_VERTICES] = uint16_t(l);
        ++strip.vertexCount;
        strip.triangles[strip.triangleCount++] = m;
        m_records[m].used = true;
        a = h, b = g, c = l;
        current = m;
        taken = true;
        break;
      }
      if (taken) break;
    }
    if (!taken) return;
  }
}

void eTriStripifier::growBackward(Strip& strip, int t) {
  int p = strip.vertex(0);
  int q = strip.vertex(1);
  int current = t;
  for (;;) {
    bool taken = false;
    for (int32_t m : m_records[current].neighbours) {
      if (m_records[m].used) continue;
      const uint16_t* v = corner(m);
      for (int k = 0; k < 3; ++k) {
        int h = v[k];
        int g = v[(k + 1) % 3];
        int l = v[(k + 2) % 3];
        bool odd = (strip.frontCount & 1) != 0;
        bool continues = odd ? (g == q && l == p) : (l == q && h == p);
        int added = odd ? h : g;
        if (!continues || (m_validator && !m_validator->accept(strip, m, added))) continue;
        if (strip.vertexCount == MAX_STRIP_VERTICES) {
          std::clog << "eTriStripifier::main(): max strip vertices (bkw) " << std::endl;
          break;
        }
        strip.ring[MAX_STRIP_VERTICES - 1 - strip.frontCount] = uint16_t(added);
        ++strip.frontCount;
        ++strip.vertexCount;
        strip.triangles[strip.triangleCount++] = m;
        m_records[m].used = true;
        p = h, q = g;
        current = m;
        taken = true;
        break;
      }
      if (taken) break;
    }
    if (!taken) return;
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
  m_records[t].used = true;
  if (m_validator) m_validator->start(*strip, t);
  growForward(*strip, t);
  growBackward(*strip, t);
  for (int i = 0; i < strip->triangleCount; ++i) m_records[strip->triangles[i]].used = false;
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
    if (m_records[i].used) continue;
    std::unique_ptr<Strip> best = main(i, 0);
    for (int r = 1; r < 3; ++r) {
      std::unique_ptr<Strip> candidate = main(i, r);
      if (candidate->triangleCount > best->triangleCount) best = std::move(candidate);
    }
    for (int k = 0; k < best->triangleCount; ++k) m_records[best->triangles[k]].used = true;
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
