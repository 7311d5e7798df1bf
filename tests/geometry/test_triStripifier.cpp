/*
 * Checks a triangle stripifier both through a geometry set and directly on index arrays. The set
 * tests compare the triangles before and after conversion as multisets of rotation-free vertex
 * triples, so order may change but winding and repeats may not. The direct tests look at the strip
 * limit and the log, and compare each strip with that of a slow, plain greedy algorithm kept here
 * as a model. That comparison covers vertices, triangle order and log text, with and without a
 * validator, so a change to the stripifier's choice among equal candidates shows up as a failure.
 * The random meshes come from fixed seeds, so a failing mesh number can be run again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "GeometryTestUtil.h"
#include "engine/geometry/TriStripifier.h"

namespace {
using Triangle = std::array<int, 3>;

// The rotation that starts with the smallest vertex: equal for triangles of the same winding.
Triangle canonical(int a, int b, int c) {
  Triangle t{a, b, c};
  // (2, 0, 1) and (1, 2, 0) both become (0, 1, 2), while the reversed (0, 2, 1) stays as it is and
  // so compares unequal.
  std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
  return t;
}

// A multiset, so that a triangle lost or emitted twice changes the result even when an equal one
// exists.
struct CollectTriangles : eTriAction {
  std::multiset<Triangle> triangles;
  void visitIndices(eGeoSet*, int a, int b, int c) override { triangles.insert(canonical(a, b, c)); }
};

std::multiset<Triangle> trianglesOf(eGeoSet& set) {
  CollectTriangles c;
  set.forEachTriangle(c);
  return c.triangles;
}

// A grid of w x h quads, two triangles each, wound counter-clockwise; each row is one GL strip.
std::vector<int> gridIndices(int w, int h) {
  std::vector<int> indices;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // In a grid 7 wide the first quad is a = 0, b = 1, c = 8, d = 9, which gives (8, 0, 9) and
      // (9, 0, 1). As a strip that is 8, 0, 9, 1, and the next quad goes on with 10, 2.
      int a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
      indices.insert(indices.end(), {c, a, d, d, a, b});
    }
  return indices;
}

eRefPtr<eGeoSet> setOf(const std::vector<int>& indices) {
  // The list must not be empty, because the result of max_element is dereferenced.
  int vertices = *std::max_element(indices.begin(), indices.end()) + 1;
  eRefPtr<eGeoSet> set = new eGeoSet;
  set->addArrays(eGeoSet::HAS_POSITIONS);
  set->setNumVertices(vertices);
  // The positions are only placeholders that tell the vertices apart; the tests compare indices.
  for (int v = 0; v < vertices; ++v) set->positions()->set(v, {float(v), 0, 0, 1});
  eGeoArray<uint16_t>* a = new eGeoArray<uint16_t>(int32_t(indices.size()));
  for (size_t i = 0; i < indices.size(); ++i) a->set(int32_t(i), uint16_t(indices[i]));
  set->setIndexArray(a);
  return set;
}

// Captures the log stream while it lives.
class CaptureLog {
 public:
  CaptureLog() : m_old(std::clog.rdbuf(m_text.rdbuf())) {}
  // Without this the global stream would go on writing into a buffer that is destroyed with the
  // object.
  ~CaptureLog() { std::clog.rdbuf(m_old); }
  std::string text() const { return m_text.str(); }
  int linesWith(const std::string& needle) const {
    std::istringstream in(m_text.str());
    int n = 0;
    // Adds a bool, so a line counts once however often the text occurs in it.
    for (std::string line; std::getline(in, line);) n += line.find(needle) != std::string::npos;
    return n;
  }

 private:
  // Must stay declared before m_old: members are initialised in this order, and the initialiser of
  // m_old already installs the buffer of m_text.
  std::ostringstream m_text;
  std::streambuf* m_old;
};

TEST(TriStripifier, SmallMeshesGiveTheExpectedStrips) {
  struct Case {
    std::vector<int> input;
    // The strips lie one after another in this array, and the list below holds their lengths. In
    // the second case the strip 0, 1, 2, 3 has (2, 1, 3) as its second triangle, since every other
    // triangle of a strip has its first two vertices swapped.
    std::vector<int> indices;
    std::vector<int> strips;
  };
  const std::vector<Case> cases = {
      {{0, 1, 2}, {0, 1, 2}, {3}},
      {{0, 1, 2, 2, 1, 3}, {0, 1, 2, 3}, {4}},
      // Two triangles that share only a vertex cannot continue one another.
      {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 2, 3, 4}, {3, 3}},
  };
  for (const Case& c : cases) {
    eRefPtr<eGeoSet> set = setOf(c.input);
    set->stripify(nullptr);
    EXPECT_EQ(valuesOf(set->indices()), c.indices);
    EXPECT_EQ(valuesOf(set->strips()), c.strips);
  }
}

TEST(TriStripifier, StripsCoverEveryTriangleOnceWithItsWinding) {
  std::vector<std::vector<int>> meshes = {gridIndices(7, 5)};
  std::vector<int> fan;
  // The modulo closes the fan: the last triangle is (0, 8, 1).
  for (int i = 0; i < 8; ++i) fan.insert(fan.end(), {0, 1 + i, 1 + (i + 1) % 8});
  meshes.push_back(fan);
  std::mt19937 random(7);
  std::vector<int> shuffled = gridIndices(12, 9);
  // Whole triangles are shuffled rather than single indices, so each keeps its winding and only
  // the order in which the stripifier meets them changes.
  std::vector<Triangle> triangles;
  for (size_t i = 0; i < shuffled.size(); i += 3) triangles.push_back({shuffled[i], shuffled[i + 1], shuffled[i + 2]});
  std::shuffle(triangles.begin(), triangles.end(), random);
  shuffled.clear();
  for (const Triangle& t : triangles) shuffled.insert(shuffled.end(), t.begin(), t.end());
  meshes.push_back(shuffled);

  for (const std::vector<int>& mesh : meshes) {
    eRefPtr<eGeoSet> set = setOf(mesh);
    std::multiset<Triangle> before = trianglesOf(*set);
    set->stripify(nullptr);
    ASSERT_TRUE(set->hasStrips());
    EXPECT_EQ(trianglesOf(*set), before);
    EXPECT_EQ(set->getNumTriangles(), int(mesh.size() / 3));
    // A strip of n triangles takes n + 2 indices instead of 3n, so the count drops as soon as any
    // two triangles are joined.
    EXPECT_LT(set->indexCount(), int(mesh.size()));
    set->destripify();
    EXPECT_EQ(trianglesOf(*set), before);
  }
}

TEST(TriStripifier, LongRowsSplitAtTheStripLimitAndLogEachRejectedCandidate) {
  CaptureLog log;
  // 150 quads make 300 triangles over 2 * 151 = 302 vertices; a single strip for the row would
  // need all 302.
  std::vector<int> row = gridIndices(150, 1);
  eGeoArray<uint16_t>* input = indexArray({});
  input->resize(int32_t(row.size()));
  for (size_t i = 0; i < row.size(); ++i) input->set(int32_t(i), uint16_t(row[i]));
  // Holds a reference for the rest of the test, because the stripifier is given a bare pointer
  // into the array.
  eRefPtr<eGeoArray<uint16_t>> hold = input;
  eTriStripifier stripifier(input->data(), 300, 302);
  stripifier.run();
  int total = 0;
  for (int i = 0; i < stripifier.stripCount(); ++i) {
    EXPECT_LE(stripifier.strip(i).vertexCount, eTriStripifier::MAX_STRIP_VERTICES);
    total += stripifier.strip(i).triangleCount;
  }
  // Splitting the row must not lose or repeat a triangle at the place where one strip ends.
  EXPECT_EQ(total, 300);
  EXPECT_EQ(stripifier.strip(0).vertexCount, eTriStripifier::MAX_STRIP_VERTICES);
  EXPECT_GT(log.linesWith("eTriStripifier::main(): max strip vertices (fwd) "), 0);
}

// The stripifier as first written: neighbour lists of every triangle sharing a vertex, each neighbour tried in
// its three rotations, and a rule in place of a validator that may refuse a triangle for its new vertex. The fast
// one must make the same strips and log the same lines.
struct ReferenceStrip {
  // In strip order, whereas the triangles below are in the order they were joined: the seed, then
  // those added forwards, then those added backwards.
  std::vector<int> vertices;
  std::vector<int> triangles;
};

class ReferenceStripifier {
 public:
  using Accept = std::function<bool(int triangle, int newVertex)>;
  ReferenceStripifier(const std::vector<uint16_t>& indices, std::ostream& log, Accept accept = {})
      : m_indices(indices),
        m_count(int(indices.size() / 3)),
        m_used(size_t(m_count), false),
        m_log(log),
        m_accept(std::move(accept)) {
    // Triangles are entered under each corner, so one that shares an edge with t turns up twice in
    // its list, and one that repeats a vertex turns up twice under it. Sorting and removing
    // repeats leaves ascending numbers, and that order decides which neighbour is tried first.
    std::map<int, std::vector<int>> byVertex;
    for (int t = 0; t < m_count; ++t)
      for (int k = 0; k < 3; ++k) byVertex[corner(t, k)].push_back(t);
    m_neighbours.resize(size_t(m_count));
    for (int t = 0; t < m_count; ++t) {
      std::vector<int>& list = m_neighbours[size_t(t)];
      for (int k = 0; k < 3; ++k)
        for (int m : byVertex[corner(t, k)])
          if (m != t) list.push_back(m);
      std::sort(list.begin(), list.end());
      list.erase(std::unique(list.begin(), list.end()), list.end());
    }
  }

  // Greedy: the lowest unused triangle is the seed, and a strip is grown from each of its three
  // rotations. The growing releases its marks again, so the three candidates start from the same
  // state, and only the winner's triangles are marked for good. Discarded candidates still leave
  // their log lines.
  std::vector<ReferenceStrip> run() {
    std::vector<ReferenceStrip> strips;
    for (int i = 0; i < m_count; ++i) {
      if (m_used[size_t(i)]) continue;
      ReferenceStrip best = grow(i, 0);
      for (int r = 1; r < 3; ++r) {
        ReferenceStrip candidate = grow(i, r);
        // Strictly greater, so that on a tie the earlier rotation wins.
        if (candidate.triangles.size() > best.triangles.size()) best = candidate;
      }
      for (int m : best.triangles) m_used[size_t(m)] = true;
      strips.push_back(best);
    }
    return strips;
  }

 private:
  // The modulo lets callers pass r + 1 and r + 2 without wrapping them; k must not be negative.
  int corner(int t, int k) const { return m_indices[size_t(3 * t + k % 3)]; }

  // The first unused neighbour of t in a rotation (h, g, l) that fits and is accepted with the vertex that it
  // adds; a full strip logs and skips each neighbour that would fit.
  template <class Fits, class Added>
  bool next(int t, bool full, const char* phase, Fits fits, Added added, int& m, int& k) {
    for (int n : m_neighbours[size_t(t)]) {
      if (m_used[size_t(n)]) continue;
      for (int r = 0; r < 3; ++r) {
        const int h = corner(n, r), g = corner(n, r + 1), l = corner(n, r + 2);
        if (!fits(h, g, l)) continue;
        // Asked before the test for a full strip, so a refused triangle leaves no log line.
        if (m_accept && !m_accept(n, added(h, g, l))) continue;
        if (full) {
          m_log << "eTriStripifier::main(): max strip vertices (" << phase << ") " << std::endl;
          // Leaves the rotations but not the neighbours, which gives at most one line for each
          // neighbour. A full strip therefore ends with false after going through them all.
          break;
        }
        m = n, k = r;
        return true;
      }
    }
    return false;
  }

  // Grows from rotation r of t, first at the end, then at the front, starting from the seed again.
  // Triangles are marked used meanwhile, so that the strip cannot take one twice.
  ReferenceStrip grow(int t, int r) {
    const size_t limit = eTriStripifier::MAX_STRIP_VERTICES;
    std::deque<int> ring{corner(t, r), corner(t, r + 1), corner(t, r + 2)};
    std::vector<int> triangles{t};
    m_used[size_t(t)] = true;
    int a = ring[0], b = ring[1], c = ring[2], m = 0, k = 0;
    for (int cur = t;; cur = m) {
      // The triangle about to be added has the number triangles.size(), and at odd numbers the
      // winding is flipped. After the seed (0, 1, 2) the next must read (2, 1, x), sharing c and
      // b; the one after it must read (2, x, y), sharing a and c.
      bool odd = triangles.size() & 1;
      auto fits = [&](int h, int g, int) { return odd ? h == c && g == b : h == a && g == c; };
      auto added = [](int, int, int l) { return l; };
      if (!next(cur, ring.size() == limit, "fwd", fits, added, m, k)) break;
      a = corner(m, k), b = corner(m, k + 1), c = corner(m, k + 2);
      ring.push_back(c);
      triangles.push_back(m);
      m_used[size_t(m)] = true;
    }
    // The edge at the front. Before the seed (0, 1, 2) fits (0, x, 1), which puts x in front; then
    // (y, x, 0) fits and puts y there. Assigning h and g to p and q is right after both kinds of
    // step.
    int p = ring[0], q = ring[1], front = 0;
    for (int cur = t;; cur = m) {
      bool odd = front & 1;
      auto fits = [&](int h, int g, int l) { return odd ? g == q && l == p : l == q && h == p; };
      auto added = [&](int h, int g, int) { return odd ? h : g; };
      if (!next(cur, ring.size() == limit, "bkw", fits, added, m, k)) break;
      int h = corner(m, k), g = corner(m, k + 1);
      ring.push_front(odd ? h : g);
      ++front;
      triangles.push_back(m);
      m_used[size_t(m)] = true;
      p = h, q = g;
    }
    // Must come before the trimming below, so that a triangle dropped there is released too.
    for (int n : triangles) m_used[size_t(n)] = false;
    // An odd number of vertices in front moves the seed to an odd place and would flip the winding
    // of the whole strip. The first vertex goes, and with it the triangle joined last.
    if (front & 1) {
      ring.pop_front();
      triangles.pop_back();
    }
    return ReferenceStrip{std::vector<int>(ring.begin(), ring.end()), triangles};
  }

  // A reference, so the caller's indices must outlive this object.
  const std::vector<uint16_t>& m_indices;
  int m_count;
  std::vector<bool> m_used;
  std::vector<std::vector<int>> m_neighbours;
  std::ostream& m_log;
  Accept m_accept;
};

// Refuses some triangles for some new vertices, as a caller that limits what a strip may take would.
struct RefusingValidator : eTriStripifier::StripValidator {
  // Static and without state, so the reference can use the very same rule. Triangle 2 is refused
  // for vertex 1, as 15 divides by 5, and accepted for vertex 2.
  static bool accepts(int triangle, int newVertex) { return (triangle * 7 + newVertex) % 5 != 0; }
  void start(eTriStripifier::Strip&, int) override {}
  bool accept(eTriStripifier::Strip&, int triangle, int newVertex) override { return accepts(triangle, newVertex); }
};

TEST(TriStripifier, RandomMeshesGiveTheStripsAndLogLinesOfTheFirstAlgorithm) {
  std::mt19937 random(5);
  std::vector<std::vector<uint16_t>> meshes;
  for (int round = 0; round < 30; ++round) {
    // The modulo binds before the addition: round 6 gives 3 + 42 % 40 = 5, so vertices 0 to 5. So
    // few vertices make triangles with repeated corners likely.
    std::uniform_int_distribution<int> vertex(0, 3 + round * 7 % 40);  // some vertices in more than 16 edges
    std::vector<uint16_t> mesh;
    for (int i = 0; i < 3 * (5 + round * 8); ++i) mesh.push_back(uint16_t(vertex(random)));
    meshes.push_back(mesh);
  }
  // Surfaces as levels hold them, with holes, flipped and repeated triangles; rows past 99 quads fill strips.
  std::uniform_int_distribution<int> percent(0, 99);
  for (int round = 0; round < 8; ++round) {
    std::vector<int> grid = gridIndices(20 + round * 17, 6 + round * 3);
    std::vector<Triangle> triangles;
    for (size_t i = 0; i < grid.size(); i += 3) {
      // Of 100 rolls, 10 leave a hole, 5 flip the winding and 3 store the triangle twice.
      const int roll = percent(random);
      if (roll < 10) continue;
      Triangle t{grid[i], grid[i + 1], grid[i + 2]};
      if (roll < 15) std::swap(t[1], t[2]);
      triangles.push_back(t);
      if (roll >= 97) triangles.push_back(t);
    }
    if (round & 1) std::shuffle(triangles.begin(), triangles.end(), random);
    std::vector<uint16_t> mesh;
    for (const Triangle& t : triangles)
      for (int v : t) mesh.push_back(uint16_t(v));
    meshes.push_back(mesh);
  }
  // The last grid has enough vertices for the walks to fetch lists ahead.
  for (auto [w, h] : {std::pair{150, 2}, std::pair{40, 30}, std::pair{9, 60}, std::pair{140, 120}}) {
    std::vector<int> grid = gridIndices(w, h);
    std::vector<Triangle> triangles;
    for (size_t i = 0; i < grid.size(); i += 3) triangles.push_back({grid[i], grid[i + 1], grid[i + 2]});
    // The unshuffled pass has to come first, because shuffling changes the shared list.
    for (bool shuffle : {false, true}) {
      if (shuffle) std::shuffle(triangles.begin(), triangles.end(), random);
      std::vector<uint16_t> mesh;
      for (const Triangle& t : triangles)
        for (int v : t) mesh.push_back(uint16_t(v));
      meshes.push_back(mesh);
    }
  }
  // A grid whose last triangles put a vertex in 7, then 8 triangles: the most that a table of one line a vertex
  // lists, and one more, found only at the end.
  const std::vector<int> surface = gridIndices(30, 20);
  for (int fan : {1, 2}) {
    std::vector<uint16_t> mesh(surface.begin(), surface.end());
    const int centre = 11 * 31 + 15;  // an inner vertex, in 6 triangles
    // The grid's own vertices end at 31 * 21 - 1 = 650, so 700 and 701 are new. Each added
    // triangle hangs on the edge from centre to centre + 1, which two grid triangles already
    // share.
    for (int k = 0; k < fan; ++k) mesh.insert(mesh.end(), {uint16_t(centre), uint16_t(centre + 1), uint16_t(700 + k)});
    meshes.push_back(mesh);
  }
  for (size_t i = 0; i < meshes.size(); ++i) {
    const std::vector<uint16_t>& mesh = meshes[i];
    // A vertex count of none, the used vertices, or more than are used.
    const int highest = *std::max_element(mesh.begin(), mesh.end());
    const int vertexCount = std::array{0, highest + 1, highest + 7}[i % 3];
    for (bool refusing : {false, true}) {
      std::ostringstream wantLog;
      ReferenceStripifier::Accept accept;
      if (refusing) accept = RefusingValidator::accepts;
      std::vector<ReferenceStrip> want = ReferenceStripifier(mesh, wantLog, accept).run();
      // The reference writes to its own stream, so what is captured here comes from the stripifier
      // under test.
      CaptureLog log;
      RefusingValidator validator;
      eTriStripifier stripifier(mesh.data(), int32_t(mesh.size() / 3), vertexCount, refusing ? &validator : nullptr);
      stripifier.run();
      // Has to stop the test on a mismatch, since the loop below indexes the wanted strips by the
      // same number.
      ASSERT_EQ(stripifier.stripCount(), int(want.size())) << "mesh " << i << " refusing " << refusing;
      for (int s = 0; s < stripifier.stripCount(); ++s) {
        const eTriStripifier::Strip& got = stripifier.strip(s);
        std::vector<int> vertices, triangles(got.triangles, got.triangles + got.triangleCount);
        for (int j = 0; j < got.vertexCount; ++j) vertices.push_back(got.vertex(j));
        ASSERT_EQ(vertices, want[size_t(s)].vertices) << "mesh " << i << " refusing " << refusing << " strip " << s;
        ASSERT_EQ(triangles, want[size_t(s)].triangles) << "mesh " << i << " refusing " << refusing << " strip " << s;
      }
      EXPECT_EQ(log.text(), wantLog.str()) << "mesh " << i << " refusing " << refusing;
    }
  }
}

TEST(TriStripifier, SetsWithStripsOrWithoutIndicesStayAsTheyAre) {
  eRefPtr<eGeoSet> strips = makeSet({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 3}, {4});
  strips->stripify(nullptr);
  EXPECT_EQ(valuesOf(strips->strips()), (std::vector<int>{4}));
  eRefPtr<eGeoSet> unindexed = new eGeoSet;
  unindexed->addArrays(eGeoSet::HAS_POSITIONS);
  unindexed->setNumVertices(6);
  unindexed->stripify(nullptr);
  // With no index array there is nothing to reorder, so the set must come back without strips or
  // indices.
  EXPECT_FALSE(unindexed->hasStrips());
  EXPECT_FALSE(unindexed->isIndexed());
}
}  // namespace
