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

void recordGeoms(void* data, const SweptPair* pairs, size_t count) {
  EXPECT_GT(count, 0u);
  for (const SweptPair* p = pairs; p < pairs + count; ++p) {
    EXPECT_FALSE(dGeomIsSpace(p->o1) || dGeomIsSpace(p->o2));
    EXPECT_EQ(p->body1, dGeomGetBody(p->o1));
    EXPECT_EQ(p->body2, dGeomGetBody(p->o2));
    static_cast<Pairs*>(data)->list.emplace_back(p->o1, p->o2);
  }
}

// Random spheres, boxes, capsules and cylinders, some on shared bodies, some disabled, zero-sized or off the
// category bits, one at NaN along x and one along z, a plane, and an inner space of a few boxes, one zero-sized and
// one disabled, or of one box. From seed 21 on the geometries spread ten times wider along y or z, where the sweep runs then.
TEST(SweepSpace, GivesTheLibrarysPairsInItsOrder) {
  dInitODE2(0);
  size_t pairs = 0;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<dReal> placeDist(-100, 100), sizeDist(0, 30);
    std::uniform_int_distribution<int> pickDist(0, 9);
    // One draw a call, so that the scene does not hang on the order in which arguments are evaluated.
    auto place = [&] { return placeDist(random); };
    auto size = [&] { return sizeDist(random); };
    auto pick = [&] { return pickDist(random); };
    const dReal wideY = seed > 20 && seed % 2 == 0 ? 10 : 1, wideZ = seed > 20 && seed % 2 == 1 ? 10 : 1;
    auto put = [&](dGeomID g, dReal z) {
      const dReal x = place(), y = place();
      dGeomSetPosition(g, x, y * wideY, z * wideZ);
    };
    dWorldID world = dWorldCreate();
    dSpaceID space = dSimpleSpaceCreate(nullptr);
    dSpaceID inner = dSimpleSpaceCreate(space);
    // Every third seed the inner space holds one box, whose box is the space's: on every sixth seed with no
    // category bits, else on a body that the first three geometries share.
    const int innerBoxes = seed % 3 == 0 ? 1 : 5;
    dBodyID shared = nullptr;
    for (int i = 0; i < innerBoxes; ++i) {
      dGeomID box = dCreateBox(inner, 50, 50, i == 1 ? 0 : 50);
      if (innerBoxes == 1 && seed % 6 == 0) dGeomSetCategoryBits(box, 0), dGeomSetCollideBits(box, 0);
      if (innerBoxes == 1 && seed % 6 == 3) dGeomSetBody(box, shared = dBodyCreate(world));
      put(box, place());
      if (i == 2) dGeomDisable(box);
    }
    dCreatePlane(space, 0, 0, 1, -50);
    std::vector<dBodyID> bodies;
    const int count = 20 + int(seed) * 10;
    for (int i = 0; i < count; ++i) {
      const int kind = pick();
      const dReal a = size(), b = size(), c = size();
      dGeomID g = kind < 4   ? dCreateSphere(space, kind == 0 ? 0 : a)
                  : kind < 7 ? dCreateBox(space, a + 1, kind == 4 ? 0 : b + 1, c + 1)
                  : kind < 9 ? dCreateCapsule(space, kind == 7 ? 0 : a, b)
                             : dCreateCylinder(space, a, c < 9 ? 0 : b);
      if (pick() < 5) {
        if (bodies.empty() || pick() < 7) bodies.push_back(dBodyCreate(world));
        dGeomSetBody(g, bodies.back());
      }
      if (shared && i < 3) dGeomSetBody(g, shared);
      put(g, i == count - 1 ? NAN : place());
      if (i == count - 2) {
        const dReal y = place(), z = place();
        dGeomSetPosition(g, NAN, y, z);
      }
      if (pick() == 0) dGeomDisable(g);
      if (pick() == 0) dGeomSetCategoryBits(g, 2), dGeomSetCollideBits(g, 4);
    }
    // With both NaNs, then without the one along z, then with every geometry moved a little, then again unmoved,
    // then spread twenty times wider along z than before and the count unchanged, which leaves the sweep on the
    // axis it chose for the earlier layout, then with the inner space amid the list: moving one of its boxes brings
    // it to the front, and moving every other geometry after that brings those before it.
    std::normal_distribution<dReal> nudgeDist(0, 3);
    for (int round = 0; round < 6; ++round) {
      if (round == 5) {
        dGeomID box = dSpaceGetGeom(inner, 0);
        const dReal* p = dGeomGetPosition(box);
        dGeomSetPosition(box, p[0], p[1], p[2] + 1);
        std::vector<dGeomID> moved;
        for (int i = 1; i < dSpaceGetNumGeoms(space); i += 2) moved.push_back(dSpaceGetGeom(space, i));
        for (dGeomID g : moved) {
          if (dGeomGetClass(g) == dPlaneClass || dGeomIsSpace(g)) continue;
          p = dGeomGetPosition(g);
          dGeomSetPosition(g, p[0] + 1, p[1], p[2]);
        }
        int at = 0;
        while (dSpaceGetGeom(space, at) != dGeomID(inner)) ++at;
        ASSERT_GT(at, 10);
        ASSERT_LT(at, dSpaceGetNumGeoms(space) - 10);
      }
      if (round == 1) dGeomSetPosition(dSpaceGetGeom(space, 0), 0, 0, 0);
      if (round == 2 || round == 4)
        for (int i = 0; i < dSpaceGetNumGeoms(space); ++i) {
          dGeomID g = dSpaceGetGeom(space, i);
          if (dGeomGetClass(g) == dPlaneClass || dGeomIsSpace(g)) continue;
          const dReal* p = dGeomGetPosition(g);
          if (round == 4) {
            dGeomSetPosition(g, p[0], p[1], p[2] * 20);
            continue;
          }
          const dReal x = p[0] + nudgeDist(random), y = p[1] + nudgeDist(random), z = p[2] + nudgeDist(random);
          dGeomSetPosition(g, x, y, z);
        }
      Pairs library{inner, {}}, swept{inner, {}};
      dSpaceCollide(space, &library, &record);
      sweepSpace(space, inner, &swept, &record, &recordGeoms);
      EXPECT_EQ(swept.list, library.list) << "seed " << seed << " round " << round;
      pairs += library.list.size();
    }
    dSpaceDestroy(space);
    dWorldDestroy(world);
  }
  EXPECT_GT(pairs, 1000u);
  dCloseODE();
}
}  // namespace
