// A segment trace and a sphere query against a 20,000-triangle level mesh (a 100 x 100 grid of hilly quads),
// beside ODE's ray and sphere collisions against a dTriMesh of the same triangles. Each pass runs the same 256
// queries; the result is the number of queries that hit the mesh, which both sides must agree on, and the counters
// add the contacts found (spheres).
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <cmath>
#include <random>
#include <vector>

#include "BenchRatio.h"
#include "engine/geometry/TriMesh.h"
#include "engine/physics/SphereResponseIA.h"
#include "engine/physics/Tracer.h"

namespace {
constexpr int GRID = 100;
constexpr float CELL = 50;
constexpr int QUERIES = 256;
constexpr float SPHERE_RADIUS = 40;
// The contact limit of our query, reused for ODE so that both sides work under the same cap.
constexpr int MAX_ODE_CONTACTS = eSphereResponseIA::MAX_CONTACTS;

float heightAt(int x, int y) { return 60 * std::sin(float(x) * 0.3f) * std::cos(float(y) * 0.2f); }

struct Level {
  std::vector<float> vertices;  // x, y, z per grid point
  std::vector<int> indices;     // three per triangle
  std::vector<ePoint3> starts, ends, centres;

  Level() {
    for (int y = 0; y <= GRID; ++y)
      for (int x = 0; x <= GRID; ++x)
        for (float v : {float(x) * CELL, float(y) * CELL, heightAt(x, y)}) vertices.push_back(v);
    for (int y = 0; y < GRID; ++y)
      for (int x = 0; x < GRID; ++x) {
        // Corners of one quad: a and b on row y, c and d on row y + 1. For x = 2, y = 1 they are
        // 103, 104, 204 and 205, giving triangles 103, 104, 205 and 103, 205, 204, which share the
        // diagonal from a to d and both wind counterclockwise seen from +z.
        int a = y * (GRID + 1) + x, b = a + 1, c = a + GRID + 1, d = c + 1;
        for (int i : {a, b, d, a, d, c}) indices.push_back(i);
      }
    std::mt19937 random(3);
    std::uniform_real_distribution<float> across(0, GRID * CELL);
    std::uniform_real_distribution<float> tilt(-150, 150);
    for (int i = 0; i < QUERIES; ++i) {
      // The ground stays within 60 of zero, so a segment from z 200 to z -200 passes through its
      // whole height range. The sideways tilt can still carry it past the mesh's edge, so a miss
      // is possible.
      const ePoint3 s{across(random), across(random), 200};
      starts.push_back(s);
      ends.push_back(s + ePoint3{tilt(random), tilt(random), -400});
      const ePoint3 c{across(random), across(random), 0};
      // The cast picks the cell's lower corner: c.x = 130 uses column 2. The centre stands 20
      // above that corner's height, less than the radius of 40, which keeps the spheres near the
      // surface.
      centres.push_back(ePoint3{c.x, c.y, heightAt(int(c.x / CELL), int(c.y / CELL)) + 20});
    }
  }

  // The triangles as one unindexed list, as the level compile leaves a collision mesh.
  eRefPtr<eTriMesh> mesh() const {
    eRefPtr<eGeoSet> set = new eGeoSet;
    set->addArrays(eGeoSet::HAS_POSITIONS);
    set->setNumVertices(int32_t(indices.size()));
    for (size_t i = 0; i < indices.size(); ++i) {
      const float* p = &vertices[size_t(indices[i]) * 3];
      set->positions()->set(int32_t(i), {p[0], p[1], p[2], 1});
    }
    set->buildAABBTree();
    eRefPtr<eTriMesh> m = new eTriMesh;
    m->setGeoSet(set.get());
    m->setCollisionMask(0);
    return m;
  }
};

// Built at the first call and shared from then on, so both sides see the same triangles and
// queries. Each benchmark first calls it before its timed loop, which keeps the construction out
// of the measurement.
const Level& level() {
  static const Level l;
  return l;
}

struct OdeLevel {
  // ODE keeps pointers to the vertex and index arrays instead of copying them, so this copy must
  // live as long as the mesh; the indices stay in the static level.
  std::vector<dReal> vertices;
  dTriMeshDataID data;
  dGeomID mesh;

  OdeLevel() {
    dInitODE();
    for (float v : level().vertices) vertices.push_back(dReal(v));
    data = dGeomTriMeshDataCreate();
    dGeomTriMeshDataBuildDouble(data, vertices.data(), 3 * sizeof(dReal), int(vertices.size() / 3),
                                level().indices.data(), int(level().indices.size()), 3 * sizeof(int));
    mesh = dCreateTriMesh(nullptr, data, nullptr, nullptr, nullptr);
  }
  ~OdeLevel() {
    // The geometry uses the mesh data, so it goes first, and the library is closed last.
    dGeomDestroy(mesh);
    dGeomTriMeshDataDestroy(data);
    dCloseODE();
  }
};

void traceOurs(benchmark::State& state) {
  eRefPtr<eTriMesh> mesh = level().mesh();
  eClosestDistanceTracer tracer(0);
  int64_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (int i = 0; i < QUERIES; ++i) hits += tracer.traceHitInNode(mesh.get(), level().starts[size_t(i)], level().ends[size_t(i)]) ? 0 : 1;
    benchmark::DoNotOptimize(hits);
  }
  setBenchResult(state, double(hits));
  // The tracer lives through all passes, so its counts are divided by the traces of all of them:
  // 1,000 iterations make 256,000.
  const double traced = double(state.iterations()) * QUERIES;
  state.counters["nodes/trace"] = double(tracer.treeNodeCount()) / traced;
  state.counters["tris/trace"] = double(tracer.triangleCount()) / traced;
}

void traceOde(benchmark::State& state) {
  OdeLevel ode;
  dGeomID ray = dCreateRay(nullptr, 1);
  // Asks for the nearest hit, to match the closest-distance tracer.
  dGeomRaySetClosestHit(ray, 1);
  dContactGeom contact;
  int64_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (int i = 0; i < QUERIES; ++i) {
      const ePoint3& s = level().starts[size_t(i)];
      const ePoint3 d = level().ends[size_t(i)] - s;
      // dGeomRaySet normalises the direction, so the length is set on its own: 400 for an untilted
      // segment, about 453 for the greatest tilt.
      dGeomRaySetLength(ray, dReal(d.length()));
      dGeomRaySet(ray, s.x, s.y, s.z, d.x, d.y, d.z);
      // At most one contact is asked for, so a ray adds 0 or 1 and the sum counts rays.
      hits += dCollide(ray, ode.mesh, 1, &contact, sizeof(dContactGeom));
    }
    benchmark::DoNotOptimize(hits);
  }
  dGeomDestroy(ray);
  setBenchResult(state, double(hits));
}

void sphereOurs(benchmark::State& state) {
  eRefPtr<eTriMesh> mesh = level().mesh();
  eSphereResponseIA query;
  int64_t contacts = 0, touching = 0;
  for (auto _ : state) {
    contacts = touching = 0;
    for (const ePoint3& c : level().centres) {
      query.beginQuery(SPHERE_RADIUS, c.x, c.y, c.z);
      mesh->acceptIsect(query);
      contacts += query.contactCount();
      // A sphere with three contacts adds 3 above but 1 here, since the compared result counts
      // spheres.
      touching += query.contactCount() > 0;
    }
    benchmark::DoNotOptimize(contacts);
  }
  state.counters["contacts"] = double(contacts);
  setBenchResult(state, double(touching));
}

void sphereOde(benchmark::State& state) {
  OdeLevel ode;
  dGeomID sphere = dCreateSphere(nullptr, SPHERE_RADIUS);
  dContactGeom contacts[MAX_ODE_CONTACTS];
  int64_t found = 0, touching = 0;
  for (auto _ : state) {
    found = touching = 0;
    for (const ePoint3& c : level().centres) {
      dGeomSetPosition(sphere, c.x, c.y, c.z);
      const int n = dCollide(sphere, ode.mesh, MAX_ODE_CONTACTS, contacts, sizeof(dContactGeom));
      found += n;
      touching += n > 0;
    }
    benchmark::DoNotOptimize(found);
  }
  dGeomDestroy(sphere);
  state.counters["contacts"] = double(found);
  setBenchResult(state, double(touching));
}
}  // namespace

BENCHMARK(traceOurs);
BENCHMARK(traceOde);
BENCHMARK(sphereOurs);
BENCHMARK(sphereOde);
BENCH_RATIO(traceOurs, traceOde)
BENCH_RATIO(sphereOurs, sphereOde)
