#include "engine/geometry/TriStripifier.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iostream>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/geometry/GeoSet.h"

namespace {
// Edge lists longer than this are sorted and searched rather than walked.
constexpr ptrdiff_t SHORT_EDGE_LIST = 16;
// What a thread keeps of a finished run's memory for the next one.
constexpr size_t KEPT_EDGES = size_t(1) << 20;
constexpr size_t KEPT_STRIPS = 2048;
// Marks past the last triangle's, never used: the sentinels' triangle's, and three for reading four marks at once.
constexpr size_t SPARE_MARKS = 4;
// The places of a list in lines, its sentinel's included: a cache line.
constexpr size_t LINE_EDGES = 8;
// Walks over the short lists of at least this many vertices fetch ahead; the lists of fewer (some 56 bytes a
// vertex on a regular surface, a 64-byte line in lines) fit the second-level cache.
constexpr int32_t FETCHED_AHEAD_VERTICES = 8192;

// The highest of n vertex numbers; -1 when there are none.
int32_t highestIndex(const uint16_t* v, size_t n) {
  int32_t highest = -1;
  size_t i = 0;
#if defined(__SSE2__)
  // Eight at a time, compared as signed numbers offset by the sign bit.
  constexpr size_t LANES = 8;
  if (n >= LANES) {
    const __m128i sign = _mm_set1_epi16(short(0x8000));
    __m128i most = sign;
    for (; i + LANES <= n; i += LANES)
      most = _mm_max_epi16(most, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i)), sign));
    most = _mm_max_epi16(most, _mm_shuffle_epi32(most, _MM_SHUFFLE(1, 0, 3, 2)));
    most = _mm_max_epi16(most, _mm_shuffle_epi32(most, _MM_SHUFFLE(2, 3, 0, 1)));
    most = _mm_max_epi16(most, _mm_shufflelo_epi16(most, _MM_SHUFFLE(2, 3, 0, 1)));
    highest = uint16_t(_mm_cvtsi128_si32(most) ^ 0x8000);
  }
#endif
  for (; i < n; ++i) highest = std::max(highest, int32_t(v[i]));
  return highest;
}

// Writes a line, its line end included, to the log stream as `std::clog << text << std::endl` would, without the
// stream's formatting.
void logLine(const char* line, std::streamsize length) {
  const std::ostream::sentry ready(std::clog);
  if (!ready) return;
  std::streambuf* const out = std::clog.rdbuf();
  if (out->sputn(line, length) != length || out->pubsync() == -1) std::clog.setstate(std::ios::badbit);
}

constexpr char FULL_FORWARDS[] = "eTriStripifier::main(): max strip vertices (fwd) \n";
constexpr char FULL_IN_FRONT[] = "eTriStripifier::main(): max strip vertices (bkw) \n";
// The three directed edges of triangle t, whose corners v points at, each handed to put with the vertex it leaves
// as one word: the target in the lowest 16 bits, the third vertex in the next 16, the triangle above.
template <class Put>
[[gnu::always_inline]] inline void putEdgesOf(const uint16_t* v, int32_t t, Put&& put) {
  static_assert(std::endian::native == std::endian::little);
  uint32_t ab, bc;
  std::memcpy(&ab, v, sizeof ab);
  std::memcpy(&bc, v + 1, sizeof bc);
  const uint32_t ca = (bc >> 16) | (ab << 16);
  const uint64_t triangle = uint64_t(uint32_t(t)) << 32;
  put(ab & 0xFFFF, triangle | bc);
  put(bc & 0xFFFF, triangle | ca);
  put(bc >> 16, triangle | ab);
}
}  // namespace

eTriStripifier::Buffers& eTriStripifier::Buffers::operator=(Buffers&& other) noexcept {
  if (this == &other) return *this;
  for (Strip* s : freeStrips) delete s;
  freeStrips = std::exchange(other.freeStrips, {});
  marks = std::exchange(other.marks, {});
  edgeCounts = std::exchange(other.edgeCounts, {});
  lineEnds = std::exchange(other.lineEnds, {});
  sentinels = std::move(other.sentinels);
  sentinelCapacity = std::exchange(other.sentinelCapacity, 0);
  edges = std::move(other.edges);
  edgeCapacity = std::exchange(other.edgeCapacity, 0);
  return *this;
}

eTriStripifier::Buffers::~Buffers() {
  for (Strip* s : freeStrips) delete s;
}

eTriStripifier::Buffers& eTriStripifier::keptBuffers() {
  thread_local Buffers kept;
  return kept;
}

eTriStripifier::eTriStripifier(const uint16_t* indices, int32_t triangleCount, int32_t vertexCount,
                               StripValidator* validator)
    : m_validator(validator),
      m_indices(indices),
      m_triangleCount(triangleCount > 0 ? triangleCount : 0),
      m_vertexCount(vertexCount),
      m_buffers(std::exchange(keptBuffers(), Buffers())) {
  m_marks.assign(size_t(m_triangleCount) + SPARE_MARKS, 0);
}

eTriStripifier::~eTriStripifier() {
  for (Strip* s : m_strips) m_buffers.freeStrips.push_back(s);
  while (m_buffers.freeStrips.size() > KEPT_STRIPS) {
    delete m_buffers.freeStrips.back();
    m_buffers.freeStrips.pop_back();
  }
  if (m_buffers.edgeCapacity > KEPT_EDGES) {
    m_buffers.edges.reset();
    m_buffers.edgeCapacity = 0;
    m_buffers.sentinels.reset();
    m_buffers.sentinelCapacity = 0;
    m_buffers.edgeCounts = {};
    m_buffers.marks = {};
  }
  Buffers& kept = keptBuffers();
  if (kept.edgeCapacity <= m_buffers.edgeCapacity) kept = std::move(m_buffers);
}

eTriStripifier::Strip* eTriStripifier::newStrip() {
  if (m_buffers.freeStrips.empty()) return new Strip;
  Strip* s = m_buffers.freeStrips.back();
  m_buffers.freeStrips.pop_back();
  return s;
}

eTriStripifier::Edge* eTriStripifier::edgeStorage(size_t count) {
  if (m_buffers.edgeCapacity < count) {
    m_buffers.edges.reset();
    m_buffers.edges.reset(new Edge[count]);
    m_buffers.edgeCapacity = count;
  }
  return m_buffers.edges.get();
}

// Lists in lines when no vertex is in more than LINE_EDGES - 1 triangles: each list starts a line, in one pass over
// the triangles. Every edge is written with a sentinel in the place after it, which the next edge of the list
// takes. Answers false, with the table unfinished, when a vertex has too many.
bool eTriStripifier::buildLines(int32_t vertices) {
  constexpr size_t SPARE_LINES = 2;  // for the places that a list too long reaches before the pass stops
  const uintptr_t at = reinterpret_cast<uintptr_t>(edgeStorage(LINE_EDGES * (size_t(vertices) + SPARE_LINES + 1)));
  constexpr uintptr_t LINE = LINE_EDGES * sizeof(Edge);
  Edge* const lines = m_lines = reinterpret_cast<Edge*>((at + LINE - 1) & ~(LINE - 1));
  std::vector<uint8_t>& ends = m_buffers.lineEnds;
  ends.assign(size_t(vertices), 0);
  uint8_t* const end = ends.data();
  // Edges are stored as the words putEdgesOf gives.
  static_assert(sizeof(Edge) == sizeof(uint64_t) && offsetof(Edge, third) == 2 && offsetof(Edge, triangle) == 4);
  const uint64_t sentinel = uint64_t(uint32_t(m_triangleCount)) << 32;
  uint32_t reached = 0;
  auto put = [lines, end, sentinel, &reached](uint32_t from, uint64_t edge) __attribute__((always_inline)) {
    const uint32_t n = end[from];
    end[from] = uint8_t(n + 1);
    reached |= n + 1;
    const uint64_t pair[2] = {edge, sentinel};
    std::memcpy(static_cast<void*>(lines + LINE_EDGES * from + n), pair, sizeof pair);
  };
  const uint16_t* v = m_indices;
  for (int32_t t = 0; t < m_triangleCount; ++t, v += 3) {
    putEdgesOf(v, t, put);
    if (reached >= LINE_EDGES) [[unlikely]]
      return false;
  }
  m_layout = Layout::LINES;
  return true;
}

// A strip continues across the directed edge that its last triangle shares with the next one, so every
// triangle able to continue it shares a vertex with that triangle; listing the triangles by directed edge
// in increasing order finds the same triangles, in the same order, as scanning the neighbours would.
void eTriStripifier::buildAdjacency() {
  const size_t indexCount = size_t(3) * size_t(m_triangleCount);
  // Indices past the vertex count widen the table.
  const int32_t vertices = std::max({m_vertexCount, highestIndex(m_indices, indexCount) + 1, 0});
  m_tableVertices = vertices;
  if (buildLines(vertices)) return;
  std::vector<int32_t>& count = m_edgeCounts;
  count.assign(size_t(vertices), 0);
  for (int32_t t = 0; t < m_triangleCount; ++t) {
    const uint16_t* v = corner(t);
    ++count[v[0]], ++count[v[1]], ++count[v[2]];
  }
  // One edge more, just before the first list, in the place of a sentinel of the list before it.
  Edge* place = edgeStorage(1 + indexCount + size_t(vertices));
  if (m_buffers.sentinelCapacity <= size_t(vertices)) {
    m_buffers.sentinels.reset(new Edge*[size_t(vertices) + 1]);
    m_buffers.sentinelCapacity = size_t(vertices) + 1;
  }
  Edge** const sentinels = m_sentinels = m_buffers.sentinels.get();
  // Entry v is where v's list is filled from its last place back; a vertex in no triangle has no places. Every edge
  // is written with a sentinel in the place before it, so the first edge of each list leaves the sentinel of the
  // list before it and the table is swept only once. The lists are filled from the last triangle to the first, so
  // that the lists of the first triangles, where the strips start, are the ones still cached.
  int32_t longest = 0;
  for (int32_t v = 0; v < vertices; ++v) {
    const int32_t n = count[size_t(v)];
    sentinels[v] = place + n;
    place += n + (n != 0);
    longest = std::max(longest, n);
  }
  sentinels[vertices] = place;
  const uint64_t sentinel = uint64_t(uint32_t(m_triangleCount)) << 32;
  std::memcpy(static_cast<void*>(place), &sentinel, sizeof sentinel);
  Edge** const cursor = sentinels;
  auto put = [cursor, sentinel](uint32_t from, uint64_t edge) __attribute__((always_inline)) {
    const uint64_t pair[2] = {sentinel, edge};
    std::memcpy(static_cast<void*>(cursor[from]-- - 1), pair, sizeof pair);
  };
  const uint16_t* v = m_indices + indexCount;
  for (int32_t t = m_triangleCount - 1; t >= 0; --t) {
    v -= 3;
    putEdgesOf(v, t, put);
  }
  m_layout = longest > SHORT_EDGE_LIST ? Layout::SORTED : Layout::PACKED;
  if (m_layout != Layout::SORTED) return;
  // Long lists are ordered by target for searching; the sort keeps each target's triangles in order.
  for (int32_t v = 0; v < vertices; ++v)
    if (sentinels[v + 1] - sentinels[v] - 1 > SHORT_EDGE_LIST)
      std::stable_sort(sentinels[v] + 1, sentinels[v + 1], [](const Edge& a, const Edge& b) { return a.to < b.to; });
}

// From the first edge of the range that fits and whose triangle is unused: the first that the validator accepts.
// A full strip logs each triangle that would fit and skips it; the edges of one triangle lie side by side.
const eTriStripifier::Edge* eTriStripifier::checkNext(Strip& strip, int n, const Edge* e, const Edge* end, int to,
                                                      bool front) const {
  for (; e != end; ++e) {
    const int m = e->triangle;
    if (e->to != to || m_marks[size_t(m)] >= m_stamp) continue;
    if (m_validator && !m_validator->accept(strip, m, e->third)) continue;
    if (n < MAX_STRIP_VERTICES) return e;
    if (front)
      logLine(FULL_IN_FRONT, std::streamsize(sizeof FULL_IN_FRONT - 1));
    else
      logLine(FULL_FORWARDS, std::streamsize(sizeof FULL_FORWARDS - 1));
    while (e + 1 != end && e[1].triangle == m) ++e;
  }
  return end;
}

// Each new vertex replaces one end of the edge to cross next, alternately. Forwards the first new vertex becomes
// the edge's end (after an odd triangle count the edge runs from the third-last vertex to the second-last, after
// an even one from the last to the second-last); in front it becomes the edge's start. The edges to search are
// the part of from's list with the right second vertex: all of a short list, the sorted run of a long one; the
// triangles come in increasing order.
template <bool FRONT, eTriStripifier::Layout LAYOUT, bool AHEAD>
void eTriStripifier::growPhase(Strip& strip, int from, int to) {
  constexpr bool LINES = LAYOUT == Layout::LINES;
  Edge* const* const sentinels = m_sentinels;
  Edge* const lines = m_lines;
  const uint8_t* const lineEnds = m_buffers.lineEnds.data();
  uint16_t* const marks = m_marks.data();
  const uint16_t stamp = m_stamp;
  // The strip's counts all grow by one with each triangle taken, so the phase keeps only where the next vertex and
  // triangle go, and works out the counts when the phase ends or the validator or a full strip is asked.
  const int32_t vertices = strip.vertexCount, front = strip.frontCount, triangles = strip.triangleCount;
  uint16_t* ring = strip.ring + (FRONT ? MAX_STRIP_VERTICES - 1 - front : vertices);
  int32_t* const firstTaken = strip.triangles + triangles;
  int32_t* taken = firstTaken;
  // From here on checkNext has a say in every triangle taken.
  int32_t* const checked = firstTaken + (m_validator ? 0 : std::max(MAX_STRIP_VERTICES - vertices, 0));
  auto store = [&]() __attribute__((always_inline)) {
    const int32_t n = int32_t(taken - firstTaken);
    strip.vertexCount = vertices + n;
    strip.frontCount = front + (FRONT ? n : 0);
    strip.triangleCount = triangles + n;
  };
  // Both searches of a turn go through from's list, which the turn moves on at its end: forwards a turn replaces
  // to and then from, in front it replaces from first, so a phase in front begins with a lone search.
  Edge* list;
  Edge* end;
  auto enter = [&](int v) __attribute__((always_inline)) {
    if (LINES) {
      list = lines + LINE_EDGES * size_t(v);
      end = list + lineEnds[v];
    } else {
      list = sentinels[v] + 1;
      end = sentinels[v + 1];
    }
  };
  enter(from);
  // The triangle that continues the strip across from -> to, entered; none: null.
  auto take = [&]() __attribute__((always_inline)) -> const Edge* {
    const Edge* e = list;
    const Edge* stop = end;
    if (LAYOUT == Layout::SORTED && end - list > SHORT_EDGE_LIST) {
      Edge* const run = std::lower_bound(list, end, to, [](const Edge& edge, int target) { return edge.to < target; });
      Edge* past = run;
      while (past != end && past->to == to) ++past;
      stop = past;
      for (e = run; e != stop && marks[e->triangle] >= stamp;) ++e;
    } else {
      end->to = uint16_t(to);
      while (e->to != to || marks[e->triangle] >= stamp) ++e;
    }
    if (e == stop) return nullptr;
    if (taken >= checked) [[unlikely]] {
      store();
      if ((e = checkNext(strip, strip.vertexCount, e, stop, to, FRONT)) == stop) return nullptr;
    }
    marks[e->triangle] = stamp;
    *ring = e->third;
    ring += FRONT ? -1 : 1;
    *taken++ = e->triangle;
    return e;
  };
  if (FRONT) {
    const Edge* e = take();
    if (!e) return store();
    from = e->third;
    enter(from);
  }
  // With AHEAD, a walk that steps over more than the next vertex, as one across the rows of a regular surface does,
  // fetches ahead the list two turns on at the same step and the table entry three turns on.
  const uint32_t tableEnd = uint32_t(m_tableVertices);
  for (int last = from;; last = from) {
    const Edge* e = take();
    if (!e) break;
    to = e->third;
    if (!(e = take())) break;
    from = e->third;
    enter(from);
    const int stride = from - last;
    if (!AHEAD || uint32_t(stride + 1) <= 2) continue;
    if (LINES) {
      if (const uint32_t next = uint32_t(from + 2 * stride); next < tableEnd)
        __builtin_prefetch(lines + LINE_EDGES * next);
      continue;
    }
    if (const uint32_t ahead = uint32_t(from + 3 * stride); ahead < tableEnd) __builtin_prefetch(sentinels + ahead);
    if (const uint32_t next = uint32_t(from + 2 * stride); next < tableEnd) __builtin_prefetch(sentinels[next]);
  }
  store();
}

std::unique_ptr<eTriStripifier::Strip> eTriStripifier::main(int t, int r) {
  std::unique_ptr<Strip> strip(new Strip);
  grow(*strip, t, r);
  return strip;
}

// The strip's triangles hold the new stamp while it grows and are free again for the next one.
void eTriStripifier::grow(Strip& strip, int t, int r) {
  if (++m_stamp == TAKEN) {
    for (uint16_t& mark : m_marks)
      if (mark != TAKEN) mark = 0;
    m_stamp = 1;
  }
  const uint16_t* v = corner(t);
  for (int k = 0; k < 3; ++k) strip.ring[k] = v[(r + k) % 3];
  strip.vertexCount = 3;
  strip.frontCount = 0;
  strip.triangleCount = 1;
  strip.triangles[0] = t;
  m_marks[size_t(t)] = m_stamp;
  if (m_validator) m_validator->start(strip, t);
  const bool ahead = m_tableVertices >= FETCHED_AHEAD_VERTICES;
  switch (m_layout) {
    case Layout::LINES:
      return ahead ? growPhases<Layout::LINES, true>(strip) : growPhases<Layout::LINES, false>(strip);
    case Layout::PACKED:
      return ahead ? growPhases<Layout::PACKED, true>(strip) : growPhases<Layout::PACKED, false>(strip);
    case Layout::SORTED:
      return growPhases<Layout::SORTED, false>(strip);
  }
}

// Forwards, then in front across the first two vertices reversed, before anything is added there.
template <eTriStripifier::Layout LAYOUT, bool AHEAD>
void eTriStripifier::growPhases(Strip& strip) {
  growPhase<false, LAYOUT, AHEAD>(strip, strip.ring[2], strip.ring[1]);
  growPhase<true, LAYOUT, AHEAD>(strip, strip.vertex(1), strip.vertex(0));
  if (strip.frontCount & 1) {
    --strip.frontCount;
    --strip.vertexCount;
    --strip.triangleCount;
  }
}

void eTriStripifier::run() {
  buildAdjacency();
  m_totalVertices = 0;
  Strip* candidate = newStrip();
  const uint16_t* const marks = m_marks.data();
  for (int32_t i = 0; i < m_triangleCount; ++i) {
    // The triangles of finished strips four at a time; the spare marks end the look.
    for (uint64_t four; std::memcpy(&four, marks + i, sizeof four), four == ~uint64_t(0);) i += 4;
    if (i == m_triangleCount) break;
    if (marks[i] == TAKEN) continue;
    Strip* best = newStrip();
    grow(*best, i, 0);
    for (int r = 1; r < 3; ++r) {
      grow(*candidate, i, r);
      if (candidate->triangleCount > best->triangleCount) std::swap(best, candidate);
    }
    for (int k = 0; k < best->triangleCount; ++k) m_marks[size_t(best->triangles[k])] = TAKEN;
    m_totalVertices += best->vertexCount;
    m_strips.append(best);
  }
  m_buffers.freeStrips.push_back(candidate);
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
    s.copyVertices(indices->data() + e);
    e += s.vertexCount;
    strips->set(i, uint16_t(s.vertexCount));
  }
  m_indices = indices;
  m_strips = strips;
  rebuildAABBTree();
}
