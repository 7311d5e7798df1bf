// Many random segment traces and sphere responses against a hilly grid mixed with a random triangle soup
// (slivers and degenerate triangles included), once in world space and once below a turned, scaled
// transform. Every answer's bits go into one fingerprint recorded from a known-good build, so that a
// faster walk or triangle test must give exactly the same floats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "PhysicsTestUtil.h"
#include "engine/physics/SphereResponseIA.h"
#include "engine/physics/Tracer.h"

namespace {
// The grid covers 30 x 40 = 1200 units a side with two triangles a cell, 1800 in all, and the soup
// adds 400. These sizes decide how many numbers are drawn and which answers come out, so changing
// one changes both recorded fingerprints.
constexpr int GRID = 30;
constexpr float CELL = 40;
constexpr int SOUP_TRIANGLES = 400;
constexpr int QUERIES = 3000;

// A running 64-bit FNV-1a hash, fed lowest byte first. It depends on order as well as content: the
// same words added in another sequence give another value.
class Fingerprint {
 public:
  void add(uint32_t word) {
    for (int i = 0; i < 4; ++i) {
      m_hash ^= (word >> (8 * i)) & 0xFF;
      m_hash *= 0x100000001B3ull;
    }
  }
  // Hashes the bit pattern, not the numeric value, so 0.0 and -0.0 count as different and a change
  // in the last bit shows.
  void add(float f) {
    uint32_t word;
    std::memcpy(&word, &f, sizeof word);
    add(word);
  }
  void add(const ePoint3& p) {
    add(p.x), add(p.y), add(p.z);
  }
  void add(const ePoint4& p) {
    add(p.x), add(p.y), add(p.z), add(p.w);
  }
  uint64_t value() const { return m_hash; }

 private:
  uint64_t m_hash = 0xCBF29CE484222325ull;
};

// Floats from the raw generator output, which unlike the standard distributions is the same everywhere.
class Random {
 public:
  // The top 24 bits of a draw fit a float exactly, and multiplying by 2^-24 maps them below 1. A
  // draw of 0x80000000 becomes 8388608, then 0.5, so uniform(-80, 120) gives 20.
  float uniform(float lo, float hi) { return lo + (hi - lo) * float(m_engine() >> 8) * (1.0f / 16777216); }
  // Takes a remainder, so n must not be 0. The one caller passes 8, which divides 2^32 evenly and
  // leaves no bias.
  uint32_t below(uint32_t n) { return m_engine() % n; }

 private:
  std::mt19937 m_engine{17};
};

float heightAt(int x, int y) { return 50 * std::sin(float(x) * 0.45f) * std::cos(float(y) * 0.35f); }

// Returns three consecutive points per triangle, the grid first and then the soup. All soup draws
// sit in braced lists, which C++ evaluates left to right; as plain function arguments their order
// would be up to the compiler, and the same seed could build another level.
std::vector<ePoint3> levelTriangles(Random& random) {
  std::vector<ePoint3> points;
  for (int y = 0; y < GRID; ++y)
    for (int x = 0; x < GRID; ++x) {
      const auto at = [&](int i, int j) { return ePoint3{float(i) * CELL, float(j) * CELL, heightAt(i, j)}; };
      // Two triangles share the diagonal from (x, y) to (x + 1, y + 1), both counter-clockwise
      // seen from above.
      for (const ePoint3& p : {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x, y + 1)})
        points.push_back(p);
    }
  const float span = GRID * CELL;
  for (int i = 0; i < SOUP_TRIANGLES; ++i) {
    // The first corner lies over the grid's footprint, at heights that straddle its -50 to 50
    // range, so soup and hills cut through one another.
    const ePoint3 a{random.uniform(0, span), random.uniform(0, span), random.uniform(-80, 120)};
    const auto near = [&](float reach) {
      return a + ePoint3{random.uniform(-reach, reach), random.uniform(-reach, reach), random.uniform(-reach, reach)};
    };
    // Four of the eight values pick a special shape; the other four fall to the default, so about
    // half the soup is ordinary triangles.
    switch (random.below(8)) {
      case 0:  // a corner twice
        points.insert(points.end(), {a, a, near(60)});
        break;
      case 1: {  // three corners on one line
        // b is the midpoint of a and the third corner, which leaves no area beyond what rounding
        // adds.
        const ePoint3 b = near(60);
        points.insert(points.end(), {a, b, a + (b - a) * 2});
        break;
      }
      case 2: {  // a sliver
        // The third corner is 0.01 above the middle of the edge from a to b, so the triangle has
        // an area but hardly any height.
        const ePoint3 b = near(80);
        points.insert(points.end(), {a, b, (a + b) * 0.5f + ePoint3{0, 0, 0.01f}});
        break;
      }
      case 3: {  // an upright wall piece
        const ePoint3 b = a + ePoint3{random.uniform(-70, 70), random.uniform(-70, 70), 0};
        points.insert(points.end(), {a, b, a + ePoint3{0, 0, random.uniform(20, 90)}});
        break;
      }
      default:
        points.insert(points.end(), {a, near(70), near(70)});
    }
  }
  return points;
}

// The quaternion takes the sine and cosine of half the angle, so 0.35 turns by 0.7 radians about
// the axis.
eSRP turnedTransform() {
  const float half = 0.35f;
  const ePoint3 axis = ePoint3{0.3f, -0.5f, 0.8f}.normalized();
  return eSRP{eQuat{axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half)},
              ePoint3{300, -200, 40}, 0.75f};
}

// Every crossing the tracer reports, with the answer of the closest-distance tracer.
class RecordingTracer : public eTracer {
 public:
  // Asks for all crossings, and the callback returns GO_ON to continue after a hit. Hits are
  // hashed in the order they arrive, so a walk that visits triangles in another order changes the
  // print.
  explicit RecordingTracer(Fingerprint& print) : m_print(print) { setFindAll(true); }
  int onTriangleHit(const ePoint3& p, eNode*, int32_t id, const ePoint4& plane) override {
    m_print.add(p);
    m_print.add(uint32_t(id));
    m_print.add(plane);
    setColliderHit(true);
    return GO_ON;
  }

 private:
  Fingerprint& m_print;
};

// Both meshes are built from the same points. The queries draw from the same generator right after
// the level does, and googletest constructs a new fixture for each test, so neither fingerprint
// depends on which test runs first.
struct QueryAnswers : testing::Test {
  ColliderScene world;
  Random random;

  QueryAnswers() {
    const std::vector<ePoint3> points = levelTriangles(random);
    world.add(makeMesh(points).get());
    world.add(makeMesh(points).get(), turnedTransform());
  }

  // The 200 units of margin around the 1200-unit grid let some queries start outside the level; lo
  // and hi bound the height only.
  ePoint3 anywhere(float lo, float hi) {
    return ePoint3{random.uniform(-200, GRID * CELL + 200), random.uniform(-200, GRID * CELL + 200), random.uniform(lo, hi)};
  }
};

uint64_t traceFingerprint(QueryAnswers& q) {
  Fingerprint print;
  RecordingTracer recorder(print);
  eClosestDistanceTracer closest(0);
  const eCollisionMgr& mgr = q.world.scene->collisionMgr();
  for (int i = 0; i < QUERIES; ++i) {
    const ePoint3 s = q.anywhere(-100, 200);
    ePoint3 e;
    switch (i % 4) {
      case 0:  // straight down: two axes still
        e = ePoint3{s.x, s.y, s.z - q.random.uniform(50, 400)};
        break;
      case 1:  // level: one axis still
        e = s + ePoint3{q.random.uniform(-500, 500), q.random.uniform(-500, 500), 0};
        break;
      default:
        e = s + ePoint3{q.random.uniform(-300, 300), q.random.uniform(-300, 300), q.random.uniform(-300, 300)};
    }
    recorder.setSegment(s, e);
    print.add(uint32_t(recorder.traverseColliders(mgr)));
    print.add(closest.traceDistance(eColliderList(mgr), s, e));
  }
  // The counters go in too, so a walk that finds the same hits after a different number of counted
  // triangles or nodes still changes the print.
  print.add(uint32_t(recorder.triangleCount()));
  print.add(uint32_t(recorder.treeNodeCount()));
  return print.value();
}

// One responder serves all the queries, so anything left over from an earlier one would show up in
// the print.
uint64_t sphereFingerprint(QueryAnswers& q) {
  Fingerprint print;
  eSphereResponseIA response;
  response.setReferenceDirection(ePoint3{0.2f, 0.1f, 0.97f});
  for (int i = 0; i < QUERIES; ++i) {
    const ePoint3 c = q.anywhere(-60, 100);
    response.beginQuery(q.random.uniform(2, 70), c.x, c.y, c.z);
    print.add(uint32_t(response.traverseColliders(q.world.scene->collisionMgr())));
    print.add(uint32_t(response.contactCount()));
    // Contacts are hashed in stored order and before resolveContacts(). They come through a static
    // accessor, so they are not tied to this responder and have to be read before another query
    // runs.
    for (int k = 0; k < response.contactCount(); ++k) {
      const eSphereContact& contact = eSphereResponseIA::contact(k);
      print.add(contact.plane);
      for (const ePoint4& plane : contact.edgePlanes) print.add(plane);
      for (const ePoint3& vertex : contact.vertices) print.add(vertex);
      print.add(contact.optimalDistance);
      print.add(contact.distanceFromPlane);
      print.add(contact.directionCosine);
      print.add(uint32_t(contact.type));
    }
    response.resolveContacts();
    print.add(response.getDisplacement());
    print.add(uint32_t(response.conflict()));
    print.add(response.averagedNormal());
  }
  return print.value();
}
}  // namespace

TEST_F(QueryAnswers, RandomTracesGiveTheRecordedAnswers) {
  const uint64_t print = traceFingerprint(*this);
  EXPECT_EQ(print, 0xa3587fb7442f44ceull) << std::hex << print;
}

TEST_F(QueryAnswers, RandomSphereResponsesGiveTheRecordedAnswers) {
  const uint64_t print = sphereFingerprint(*this);
  EXPECT_EQ(print, 0x4e9ec898f0d420bfull) << std::hex << print;
}
