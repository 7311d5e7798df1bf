#pragma once
// eTriStripifier: turns an indexed triangle list into triangle strips of at most MAX_STRIP_VERTICES,
// greedily, each strip grown forwards then backwards from the best of a triangle's three rotations.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/lang/Array.h"

class eTriStripifier {
 public:
  static constexpr int MAX_STRIP_VERTICES = 200;
  static constexpr int MAX_STRIP_TRIANGLES = MAX_STRIP_VERTICES - 2;

  struct Strip {
    int32_t vertexCount = 0;
    int32_t frontCount = 0;  // vertices added in front of the first triangle
    uint16_t ring[MAX_STRIP_VERTICES];
    int32_t triangleCount = 0;
    int32_t triangles[MAX_STRIP_TRIANGLES];

    // Vertex j of the strip, 0 being the first.
    uint16_t vertex(int j) const {
      int i = j - frontCount;
      return ring[i < 0 ? i + MAX_STRIP_VERTICES : i];
    }
    // Writes the vertices from the first to the last.
    void copyVertices(uint16_t* out) const {
      std::copy(ring + MAX_STRIP_VERTICES - frontCount, ring + MAX_STRIP_VERTICES, out);
      std::copy(ring, ring + vertexCount - frontCount, out + frontCount);
    }
  };

  // Decides which triangles a strip may take.
  class StripValidator {
   public:
    virtual ~StripValidator() = default;
    virtual void start(Strip& strip, int triangle) = 0;
    virtual bool accept(Strip& strip, int triangle, int newVertex) = 0;
  };

  eTriStripifier(const uint16_t* indices, int32_t triangleCount, int32_t vertexCount,
                 StripValidator* validator = nullptr);
  eTriStripifier(const eTriStripifier&) = delete;
  eTriStripifier& operator=(const eTriStripifier&) = delete;
  ~eTriStripifier();

  // Indexes the triangles by their directed edges.
  void buildAdjacency();
  void run();
  // Grows one strip from triangle t in rotation r; the triangles are left unmarked.
  std::unique_ptr<Strip> main(int t, int r);

  int stripCount() const { return m_strips.count(); }
  const Strip& strip(int i) const { return *m_strips[i]; }
  int32_t totalVertexCount() const { return m_totalVertices; }

 private:
  // A directed edge of a triangle, listed under its first vertex, with the triangle's third vertex. Each list ends
  // in a sentinel, whose target a search sets to the one it looks for and whose triangle is never used.
  struct Edge {
    uint16_t to;
    uint16_t third;
    int32_t triangle;
  };

  // The working memory of a run, which the thread keeps for its next stripifier: the level tools stripify mesh
  // after mesh.
  struct Buffers {
    std::vector<uint16_t> marks;
    std::vector<int32_t> edgeCounts;
    std::vector<uint8_t> lineEnds;
    std::unique_ptr<Edge*[]> sentinels;
    size_t sentinelCapacity = 0;
    std::unique_ptr<Edge[]> edges;
    size_t edgeCapacity = 0;
    std::vector<Strip*> freeStrips;
    Buffers() = default;
    Buffers(Buffers&& other) noexcept { *this = std::move(other); }
    Buffers& operator=(Buffers&& other) noexcept;
    ~Buffers();
  };
  static Buffers& keptBuffers();
  Strip* newStrip();
  bool buildLines(int32_t vertices);
  // The edge table's storage, of at least count edges, kept between runs.
  Edge* edgeStorage(size_t count);

  const uint16_t* corner(int t) const { return m_indices + 3 * t; }
  // The next edge from a fitting one when a validator or a full strip has a say.
  [[gnu::noinline]] const Edge* checkNext(Strip& strip, int n, const Edge* e, const Edge* end, int to,
                                          bool front) const;
  void grow(Strip& strip, int t, int r);
  // How the edge table lays out the lists: one cache line a vertex, packed, or packed with long lists sorted.
  enum class Layout { LINES, PACKED, SORTED };
  // Grows the strip at its end (forwards) or in front of its first vertex across the directed edge from -> to.
  template <bool FRONT, Layout LAYOUT, bool AHEAD>
  void growPhase(Strip& strip, int from, int to);
  template <Layout LAYOUT, bool AHEAD>
  void growPhases(Strip& strip);

  StripValidator* m_validator;
  const uint16_t* m_indices;
  int32_t m_triangleCount;
  int32_t m_vertexCount;
  // The mark of a triangle in a finished strip; the triangles of the strip being grown hold the stamp, which
  // every strip raises, so that a mark at or above the stamp is a used triangle.
  static constexpr uint16_t TAKEN = 0xFFFF;
  Buffers m_buffers;
  std::vector<uint16_t>& m_marks = m_buffers.marks;
  uint16_t m_stamp = 0;
  std::vector<int32_t>& m_edgeCounts = m_buffers.edgeCounts;
  // Packed lists: entry v + 1 is the sentinel of v's list, entry 0 an edge just before the first list: v's list
  // runs from just after entry v to entry v + 1. A vertex in no triangle has no list: its two entries are the same.
  Edge** m_sentinels = nullptr;
  // Lists in lines: v's list starts at line v and its sentinel is entry v of the buffers' line ends.
  Edge* m_lines = nullptr;
  // The vertices that the table lists.
  int32_t m_tableVertices = 0;
  Layout m_layout = Layout::PACKED;
  eArray<Strip*> m_strips;
  int32_t m_totalVertices = 0;
};
