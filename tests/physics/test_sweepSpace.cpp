// The sweep of a space beside the library's own collision of it, with the pairs of its inner space expanded as
// the world's near callback expands them: the same pairs in the same order.
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "engine/physics/sweepSpace.h"

namespace {
struct Pairs {
  dSpaceID inner;
  std::vector<std::pair<dGeomID, dGeomID>> list;
};

void record(void* data, dGeomID a, dGeomID b) {
  auto* pairs = static_cast<Pairs*>(data);
  if (dGeomIsSpace(a) != dGeomIsSpace(b) && (dSpaceID(a) == pairs->inner || dSpaceID(b) == pairs->inner))
    dSpaceCollide2(a, b, data, &record);
  else
    pairs->list.emplace_back(a, b);
}

// Random spheres, boxes, capsules and cylinders, some on shared bodies, some disabled, zero-sized or off the
// category bits, one at NaN, a plane, and an inner space of a few boxes, one zero-sized and one disabled.
TEST(SweepSpace, GivesTheLibrarysPairsInItsOrder) {
  dInitODE2(0);
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<dReal> place(-100, 100), size(0, 30);
    std::uniform_int_distribution<int> pick(0, 9);
    dWorldID world = dWorldCreate();
    dSpaceID space = dSimpleSpaceCreate(nullptr);
    dSpaceID inner = dSimpleSpaceCreate(space);
    for (int i = 0; i < 5; ++i) {
      dGeomID box = dCreateBox(inner, 50, 50, i == 1 ? 0 : 50);
      dGeomSetPosition(box, place(random), place(random), place(random));
      if (i == 2) dGeomDisable(box);
    }
    dCreatePlane(space, 0, 0, 1, -50);
    std::vector<dBodyID> bodies;
    const int count = 20 + int(seed) * 10;
    for (int i = 0; i < count; ++i) {
      const int kind = pick(random);
      dGeomID g = kind < 4   ? dCreateSphere(space, kind == 0 ? 0 : size(random))
                  : kind < 7 ? dCreateBox(space, size(random) + 1, kind == 4 ? 0 : size(random) + 1, size(random) + 1)
                  : kind < 9 ? dCreateCapsule(space, kind == 7 ? 0 : size(random), size(random))
                             : dCreateCylinder(space, size(random), pick(random) < 3 ? 0 : size(random));
      if (pick(random) < 5) {
        if (bodies.empty() || pick(random) < 7) bodies.push_back(dBodyCreate(world));
        dGeomSetBody(g, bodies.back());
      }
      dGeomSetPosition(g, place(random), place(random), i == count - 1 ? NAN : place(random));
      if (pick(random) == 0) dGeomDisable(g);
      if (pick(random) == 0) dGeomSetCategoryBits(g, 2), dGeomSetCollideBits(g, 4);
    }
    // With the NaN, then without it, then with every geometry moved a little.
    std::normal_distribution<dReal> nudge(0, 3);
    for (int round = 0; round < 3; ++round) {
      if (round == 1) dGeomSetPosition(dSpaceGetGeom(space, 0), 0, 0, 0);
      if (round == 2)
        for (int i = 0; i < dSpaceGetNumGeoms(space); ++i) {
          dGeomID g = dSpaceGetGeom(space, i);
          if (dGeomGetClass(g) == dPlaneClass || dGeomIsSpace(g)) continue;
          const dReal* p = dGeomGetPosition(g);
          dGeomSetPosition(g, p[0] + nudge(random), p[1] + nudge(random), p[2] + nudge(random));
        }
      Pairs library{inner, {}}, swept{inner, {}};
      dSpaceCollide(space, &library, &record);
      sweepSpace(space, inner, &swept, &record);
      EXPECT_EQ(swept.list, library.list) << "seed " << seed << " round " << round;
      EXPECT_GE(library.list.size(), size_t(count / 5)) << "seed " << seed;
    }
    dSpaceDestroy(space);
    dWorldDestroy(world);
  }
  dCloseODE();
}
}  // namespace
