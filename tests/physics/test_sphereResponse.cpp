/*
 * Puts spheres against small hand-made meshes and checks which contacts eSphereResponseIA stores,
 * how it classifies them and how far it pushes the sphere out. A query begins with a radius and
 * centre, collects contacts while traversing the scene, and turns them into a displacement, a
 * conflict flag and an averaged normal when it is resolved. Contacts are read through a static
 * accessor, so they belong to the latest query, whichever responder ran it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "PhysicsTestUtil.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/physics/SphereResponseIA.h"

namespace {
struct Response : testing::Test {
  ColliderScene world;
  eSphereResponseIA query;

  // The order matters: beginQuery() sets the sphere, the traversal gathers contacts, and the
  // displacement is worked out from them last.
  void run(float radius, const ePoint3& c) {
    query.beginQuery(radius, c.x, c.y, c.z);
    query.traverseColliders(world.scene->collisionMgr());
    query.resolveContacts();
  }
};

class CountingListener : public eSphereContactListener {
 public:
  void onContact(const eSphereContact&) override { ++count; }
  int count = 0;
};
}  // namespace

TEST_F(Response, PushOutDepthOnAFloor) {
  world.add(makeMesh(floorQuad(-50, -50, 50, 50, 0)).get());
  struct Case {
    float height, pushed;
  };
  // The push is radius minus height: 10 - 4 = 6. A depth of 0.005 gives no push at all, while 0.02
  // is pushed out in full.
  const Case cases[] = {{10, 0}, {9.995f, 0}, {9.98f, 0.02f}, {4, 6}};
  for (const Case& c : cases) {
    run(10, {10, -10, c.height});
    EXPECT_NEAR(query.getDisplacement().z, c.pushed, 1e-4f) << "centre at " << c.height;
    EXPECT_FLOAT_EQ(query.getDisplacement().x, 0);
  }
  // Looks at the last case. The centre (10, -10) is about 14.1 from the quad's diagonal x = y,
  // more than the radius of 10.
  EXPECT_EQ(query.contactCount(), 1) << "the other triangle lies beyond the sphere";
  EXPECT_EQ(eSphereResponseIA::contact(0).type, eSphereContact::CUT_TRI);
}

TEST_F(Response, TrianglesAreClassifiedByTheCentresRegion) {
  world.add(makeMesh({{0, 0, 0}, {20, 0, 0}, {0, 20, 0}}).get());
  struct Case {
    const char* what;
    ePoint3 centre;
    int32_t type;
    float optimal;
  };
  // The optimal distance is the radius over the face, and otherwise what Pythagoras leaves of it:
  // 3 from the edge gives sqrt(25 - 9) = 4, and the corner at a squared distance of 18 gives
  // sqrt(7), about 2.65.
  const Case cases[] = {
      {"over the face", {5, 5, 3}, eSphereContact::CUT_TRI, 5},
      {"beside an edge that cuts the sphere twice", {10, -3, 0}, eSphereContact::CUT_EDGE, 4},
      {"near a corner", {-3, -3, 0}, eSphereContact::V_INSIDE, std::sqrt(25.0f - 18.0f)},
  };
  for (const Case& c : cases) {
    run(5, c.centre);
    ASSERT_EQ(query.contactCount(), 1) << c.what;
    EXPECT_EQ(eSphereResponseIA::contact(0).type, c.type) << c.what;
    EXPECT_NEAR(eSphereResponseIA::contact(0).optimalDistance, c.optimal, 1e-4f) << c.what;
  }
  // The corner is sqrt(50), about 7.07, away, which is more than the radius of 5.
  run(5, {-5, -5, 0});
  EXPECT_EQ(query.contactCount(), 0) << "the corner lies outside the sphere";
}

TEST_F(Response, AnAcuteCornerConflictsAndAveragesTheNormals) {
  // The walls x = 0 (facing +x) and y = x (facing (-1, 1)) enclose a wedge of 45 degrees.
  world.add(makeMesh({{0, -50, -50}, {0, 50, -50}, {0, 0, 50}}).get());
  const float s = std::sqrt(0.5f);
  const ePoint3 n2{-s, s, 0};
  const ePoint3 a{20, 20, -50}, b{20, 20, 50}, c{-20, -20, 0};  // taken as a, c, b: facing (-1, 1)
  world.add(makeMesh({a, c, b}).get());
  // The centre is 1 from the first wall and about 1.41 from the second, so a radius of 6 touches
  // both.
  run(6, {1, 3, 0});
  ASSERT_EQ(query.contactCount(), 2);
  EXPECT_TRUE(query.conflict());
  const ePoint3 n1{eSphereResponseIA::contact(0).plane.x, eSphereResponseIA::contact(0).plane.y, 0};
  const ePoint3 m{eSphereResponseIA::contact(1).plane.x, eSphereResponseIA::contact(1).plane.y, 0};
  const ePoint3 sum = (n1 + m).normalized();
  EXPECT_NEAR(query.averagedNormal().x, sum.x, 1e-5f);
  EXPECT_NEAR(query.averagedNormal().y, sum.y, 1e-5f);
  // Works in whichever order the contacts arrive: the second wall's normal gives 1 with n2 and the
  // first wall's gives 0.707. The same wall twice would sum to 2 or to 1.414.
  EXPECT_NEAR(std::fabs(n1.dot(n2)) + std::fabs(m.dot(n2)), 1 + s, 1e-4f) << "one wall each";
}

TEST_F(Response, SixteenContactsAreKeptTheListenerHearsAll) {
  std::vector<ePoint3> fan;
  // Twenty steps of a tenth of pi close a full circle. All the triangles meet at the origin, 2
  // below the sphere's centre, so a radius of 5 reaches every one of them.
  for (int i = 0; i < 20; ++i) {
    const float a0 = float(i) * 0.3141593f, a1 = float(i + 1) * 0.3141593f;
    fan.push_back({0, 0, 0});
    fan.push_back({30 * std::cos(a0), 30 * std::sin(a0), 0});
    fan.push_back({30 * std::cos(a1), 30 * std::sin(a1), 0});
  }
  world.add(makeMesh(fan).get());
  CountingListener listener;
  query.setContactCallback(&listener);
  run(5, {0, 0, 2});
  EXPECT_EQ(listener.count, 20);
  EXPECT_EQ(query.contactCount(), eSphereResponseIA::MAX_CONTACTS);
  // Dropping the contacts past the limit does not change the push, 5 - 2 = 3, because the whole
  // fan lies in one plane.
  EXPECT_NEAR(query.getDisplacement().z, 3, 1e-4f);
}

TEST_F(Response, ATriangleTestedOnItsOwnAnswersAtOnce) {
  eRefPtr<eTriMesh> mesh = makeMesh({{0, 0, 0}, {20, 0, 0}, {0, 20, 0}});
  query.beginQuery(5, 5, 5, 2);
  // Without a traversal the test takes these steps itself: the mesh's transform, then the sphere
  // in the mesh's space, then the triangle by its vertex indices.
  ASSERT_TRUE(query.takeNodeTransform(mesh.get()));
  query.toLocalSpace();
  query.testTriangle(mesh.get(), 0, 1, 2);
  ASSERT_EQ(query.contactCount(), 1) << "not left waiting for more triangles";
  EXPECT_EQ(eSphereResponseIA::contact(0).type, eSphereContact::CUT_TRI);
  EXPECT_FLOAT_EQ(eSphereResponseIA::contact(0).distanceFromPlane, 2);
}

TEST_F(Response, CoincidentSphereCentresHitWithoutAPush) {
  auto* holder = new eTransform("sphere holder", world.scene.get());
  holder->setPositionXYZ(0, 0, 0);
  holder->setWorldSRP(holder->local());
  holder->setCollisionMask(0);
  auto* sphere = new eSphNode;
  sphere->setRadius(4);
  sphere->setCollisionMask(0);
  holder->attachChild(sphere);
  new eALBox(holder, eALBoxCoords{{-5, -5, -5, 5, 5, 5}});
  // With both centres in one place there is no direction to push in, so the query reports a hit
  // but stores no contact.
  run(3, {0, 0, 0});
  EXPECT_TRUE(query.hasHit());
  EXPECT_EQ(query.contactCount(), 0);
  EXPECT_TRUE(query.getDisplacement().isZero());
  // The radii sum to 7 and the centres are 6 apart, which leaves a push of 1 along +x.
  run(3, {6, 0, 0});
  ASSERT_EQ(query.contactCount(), 1);
  EXPECT_EQ(eSphereResponseIA::contact(0).type, eSphereContact::SPHERE);
  EXPECT_NEAR(query.getDisplacement().x, 1, 1e-4f);
}

// This surface kind counts as a hit and is remembered as touched, yet leaves no contact to push
// against. Once switched off it is not hit at all, and the touch from the first query is gone in
// the second.
TEST_F(Response, SurfaceKindsSwitchedOffOrHurtingStoreNothing) {
  world.add(makeMesh(floorQuad(-50, -50, 50, 50, 0), 0x20000006).get());
  run(10, {0, 0, 5});
  EXPECT_TRUE(query.hasHit());
  EXPECT_EQ(query.contactCount(), 0);
  EXPECT_TRUE(query.materials().isKindTouched(0x20000006));
  EXPECT_TRUE(query.materials().touchedHurtKind());
  query.materials().enableSurfaceKind(0x20000006, false);
  run(10, {0, 0, 5});
  EXPECT_FALSE(query.hasHit());
  EXPECT_FALSE(query.materials().isKindTouched(0x20000006));
}

// Counts where the segment itself passes through the surface, not where its endless line would:
// from (6, 0, 0) outwards the line runs through the sphere, but the segment gives 0.
TEST(SegmentSphereCrossings, Cases) {
  const ePoint3 c{0, 0, 0};
  EXPECT_EQ(eSphereResponseIA::segmentSphereCrossings({-10, 0, 0}, {10, 0, 0}, c, 5), 2);
  EXPECT_EQ(eSphereResponseIA::segmentSphereCrossings({0, 0, 0}, {10, 0, 0}, c, 5), 1);
  EXPECT_EQ(eSphereResponseIA::segmentSphereCrossings({-1, 0, 0}, {1, 0, 0}, c, 5), 0) << "inside";
  EXPECT_EQ(eSphereResponseIA::segmentSphereCrossings({-10, 9, 0}, {10, 9, 0}, c, 5), 0);
  EXPECT_EQ(eSphereResponseIA::segmentSphereCrossings({6, 0, 0}, {10, 0, 0}, c, 5), 0);
}

TEST(StartUpResponders, SevenDistinctRespondersAnswerQueries) {
  eSphereResponseIA* const responders[] = {&theRailTrackResponse, &theDogCartResponse,    &theHeroResponse,
                                           &theHorseResponses[0], &theHorseResponses[1], &theSpherePhysicsResponse,
                                           &theExplosionResponse};
  for (eSphereResponseIA* r : responders) {
    EXPECT_EQ(r->contactCount(), 0);
    EXPECT_TRUE(r->getDisplacement().isZero());
    EXPECT_FALSE(r->conflict());
    // A pointer listed twice would be counted twice, so 1 means that no two names share a
    // responder.
    EXPECT_EQ(std::count(std::begin(responders), std::end(responders), r), 1);
  }
  ColliderScene world;
  world.add(makeMesh(floorQuad(-50, -50, 50, 50, 0)).get());
  for (eSphereResponseIA* r : responders) {
    r->beginQuery(5, 20, -20, 2);
    r->traverseColliders(world.scene->collisionMgr());
    r->resolveContacts();
    // Checked inside the loop, before the next responder starts a query of its own.
    ASSERT_EQ(r->contactCount(), 1);
    EXPECT_NEAR(r->getDisplacement().z, 3, 1e-4f);
  }
}
