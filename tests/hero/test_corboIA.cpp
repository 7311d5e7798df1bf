/*
 * Exercises the hero's collision query against small hand-made meshes: floors, slopes and walls
 * around a shape standing at the origin. A query sets the position, prepares, traverses the
 * colliders, sorts the triangles into ground, wall band, ceiling and wall records, and then
 * resolves the records into one push. Ground and ceiling adjustments are computed afterwards from
 * the stored results, which some tests plant by hand. The actor logs its messages so that tests
 * can check when damage is reported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../physics/PhysicsTestUtil.h"
#include "core/lang/Message.h"
#include "engine/physics/ShapeNodes.h"
#include "engine/script/runtime/Actor.h"
#include "hero/CorboIA.h"

namespace {
class RecordingActor : public Actor {
 public:
  using Actor::Actor;
  int receiveMsg(eMsg* msg) override {
    names.push_back(msg->name().c_str());
    return Actor::receiveMsg(msg);
  }
  std::vector<std::string> names;
};

constexpr float PI = 3.14159265f;

// A vertical wall from (x0, y0) to (x1, y1), two triangles from z -50 to 200.
std::vector<ePoint3> wall(float x0, float y0, float x1, float y1) {
  // The winding gives the normal (y1 - y0, x0 - x1), so wall(15, -100, 15, 100) faces +x. Tests
  // place the hero on either side of such walls and expect a push toward the side the hero is on.
  return {{x0, y0, -50}, {x1, y1, -50}, {x1, y1, 200}, {x0, y0, -50}, {x1, y1, 200}, {x0, y0, 200}};
}

// A plane through the origin rising by `degrees` toward +x, 400 units square.
std::vector<ePoint3> slope(float degrees, float lift) {
  const float t = std::tan(degrees * PI / 180);
  // At x 0 the height is lift at any angle, so changing the degrees tilts the ground under the
  // hero without raising or lowering it there.
  return {{-200, -200, -200 * t + lift}, {200, -200, 200 * t + lift}, {200, 200, 200 * t + lift},
          {-200, -200, -200 * t + lift}, {200, 200, 200 * t + lift}, {-200, 200, -200 * t + lift}};
}

// The hero at the origin: a base 10 high, a cone widening to 20, a cylinder 60 high, a cone closing to 0.
struct Corbo : testing::Test {
  ColliderScene world;
  RecordingActor* hero = new RecordingActor("hero", world.scene.get());
  eHShape* shape = new eHShape;
  eCorboIA action;

  void SetUp() override {
    shape->markDirty();
    // The heights stack from the feet up: base to 10, widening cone to 30, cylinder to 90, closing
    // cone to 110. Expected values in the tests rest on these bounds.
    shape->setBase(10, 0);
    shape->setSegment(0, 20, 20);
    shape->setSegment(1, 20, 60);
    shape->setSegment(2, 0, 20);
    shape->rebuild();
    // The shape must be attached before linking, because linkToActor finds it through the actor.
    hero->attachChild(shape);
    action.linkToActor(hero, false, false);
  }

  // The sub-step of the movement code without its moves.
  void query(const ePoint3& at = {0, 0, 0}) {
    // The order matters: prepare drops the previous results, traversal and processContacts fill in
    // new ones, and the push is valid only after resolveWalls.
    action.setPosition(at);
    action.prepare();
    action.traverseColliders(world.scene->collisionMgr());
    action.processContacts(0);
    action.resolveWalls(0, 0);
  }
};

TEST_F(Corbo, LinksToTheActorsShape) {
  EXPECT_EQ(action.shape(), shape);
  EXPECT_GE(eCorboIA::liveInstances(), 1);
}

TEST_F(Corbo, HeightsAboveTheFeetSortGroundWallBandAndCeiling) {
  struct Case {
    float z;
    int groundKind, wallKind;
    bool ceiling;
  } cases[] = {{-20, 1, 0, false}, {29, 1, 0, false}, {31, 0, 1, false}, {59, 0, 1, false}, {60, 0, 0, true},
               {150, 0, 0, true}};
  // The quads are all level, so height alone decides: up to 29 is ground, 31 to 59 is the wall
  // band, and 60 upward is ceiling. The action is reused for each row, so prepare must clear the
  // last row's kinds.
  for (const Case& c : cases) {
    ColliderScene scene;
    scene.add(makeMesh(floorQuad(-50, -50, 50, 50, c.z)).get());
    action.setPosition({0, 0, 0});
    action.prepare();
    action.traverseColliders(scene.scene->collisionMgr());
    action.processContacts(0);
    EXPECT_EQ(action.groundKind, c.groundKind) << c.z;
    EXPECT_EQ(action.wallKind, c.wallKind) << c.z;
    EXPECT_EQ(action.haveCeiling, c.ceiling) << c.z;
    const float found = c.groundKind ? action.groundPoint.z : c.wallKind ? action.wallPoint.z : action.ceilingPoint.z;
    EXPECT_FLOAT_EQ(found, c.z);
  }
}

TEST_F(Corbo, TheHighestGroundAndTheLowestCeilingWin) {
  world.add(makeMesh(floorQuad(-50, -50, 50, 50, -30)).get());
  world.add(makeMesh(floorQuad(-50, -50, 50, 50, 5)).get());
  world.add(makeMesh(floorQuad(-50, -50, 50, 50, 150)).get());
  world.add(makeMesh(floorQuad(-50, -50, 50, 50, 90)).get());
  query({0, 0, 0});
  EXPECT_FLOAT_EQ(action.groundPoint.z, 5);
  EXPECT_FLOAT_EQ(action.ceilingPoint.z, 90);
  ASSERT_NE(action.groundNode, nullptr);
}

TEST_F(Corbo, SlopesSteeperThanTheLimitAreSteep) {
  struct Case {
    float degrees;
    int32_t code;
    int kind;
  } cases[] = {{30, 0, 1}, {36, 0, 2}, {36, eCorboIA::SWAMP_FLOOR, 1}, {64, eCorboIA::SWAMP_FLOOR, 1},
               {66, eCorboIA::SWAMP_FLOOR, 2}};
  // Kind 1 is walkable ground and kind 2 is steep. The plain limit lies between 30 and 36 degrees
  // and the swamp floor's between 64 and 66, so 36 degrees is steep on one and walkable on the
  // other.
  for (const Case& c : cases) {
    ColliderScene scene;
    scene.add(makeMesh(slope(c.degrees, -5), c.code).get());
    action.setPosition({0, 0, 0});
    action.prepare();
    action.traverseColliders(scene.scene->collisionMgr());
    EXPECT_EQ(action.groundKind, c.kind) << c.degrees << " " << c.code;
    EXPECT_EQ(action.groundCode, c.code);
  }
}

TEST_F(Corbo, AWallPushesTheShapeOutByItsOverlap) {
  world.add(makeMesh(wall(15, -100, 15, 100)).get());
  query();
  ASSERT_GT(action.recordCount(), 0);
  EXPECT_GT(action.sectionCount(1), 0) << "the cylinder met the wall";
  // The cylinder reaches x 20 and the wall stands at 15, which leaves 5 to push back.
  EXPECT_NEAR(action.push().x, -5, 1e-3f);
  EXPECT_NEAR(action.push().y, 0, 1e-3f);
  EXPECT_FALSE(action.corner());
}

TEST_F(Corbo, AWallOutOfReachMakesNoRecord) {
  world.add(makeMesh(wall(26, -100, 26, 100)).get());
  query();
  EXPECT_EQ(action.recordCount(), 0);
  EXPECT_TRUE(action.push().isZero());
}

TEST_F(Corbo, ARightAngleCornerPushesOutOfBothWalls) {
  world.add(makeMesh(wall(0, 0, 100, 0)).get());
  world.add(makeMesh(wall(0, 0, 0, 100)).get());
  // Each wall is 10 away from a cylinder of radius 20, so each asks for 10 along its own axis and
  // the two simply add up.
  query({10, 10, 0});
  EXPECT_FALSE(action.corner());
  EXPECT_NEAR(action.push().x, 10, 1e-3f);
  EXPECT_NEAR(action.push().y, 10, 1e-3f);
}

TEST_F(Corbo, ANarrowCornerPushesAUnitVectorAlongItsBisector) {
  const float c = std::cos(PI / 3), s = std::sin(PI / 3);
  world.add(makeMesh(wall(0, 0, 100 * c, 100 * s)).get());
  world.add(makeMesh(wall(0, 0, -100 * c, 100 * s)).get());
  // The walls open at 60 degrees, and each is 25 * cos 60 = 12.5 from the hero, an overlap of 7.5.
  // In a corner this narrow the push is not that overlap but a vector of length 1.
  query({0, 25, 0});
  EXPECT_TRUE(action.corner());
  EXPECT_NEAR(action.push().x, 0, 1e-4f);
  EXPECT_NEAR(action.push().y, 1, 1e-4f);
  EXPECT_FALSE(std::isnan(action.push().x));
}

TEST_F(Corbo, ACorridorNarrowerThanTheHeroGivesNoNaN) {
  world.add(makeMesh(wall(15, -100, 15, 100)).get());
  world.add(makeMesh(wall(-15, 100, -15, -100)).get());
  // The walls are 30 apart and the cylinder is 40 across, so both push by 5 in opposite
  // directions. The sum can cancel to zero, which has no direction to normalize, so the test asks
  // only for real numbers.
  query();
  for (float v : {action.push().x, action.push().y, action.push().z}) EXPECT_FALSE(std::isnan(v));
}

TEST_F(Corbo, SkippedHurtObjectsAreIgnoredEntirely) {
  world.add(makeMesh(floorQuad(-50, -50, 50, 50, 5), eCorboIA::HURT_OBJECT).get());
  world.add(makeMesh(wall(15, -100, 15, 100), eCorboIA::HURT_OBJECT).get());
  query();
  EXPECT_EQ(action.groundKind, 1);
  EXPECT_GT(action.recordCount(), 0);
  eCorboIA skipping;
  // The last argument makes this action skip hurt objects. The checks above show that the same
  // meshes do count for an action linked without it.
  skipping.linkToActor(hero, false, true);
  skipping.setPosition({0, 0, 0});
  skipping.prepare();
  skipping.traverseColliders(world.scene->collisionMgr());
  skipping.processContacts(0);
  EXPECT_EQ(skipping.groundKind, 0);
  EXPECT_EQ(skipping.recordCount(), 0);
  EXPECT_FALSE(skipping.isKindTouched(eCorboIA::HURT_OBJECT));
}

TEST_F(Corbo, AHurtingWallIsReportedOnceTheResultsAreUsed) {
  world.add(makeMesh(wall(15, -100, 15, 100), 0x2000000d).get());
  // The steps are spelled out instead of calling query, which would go on to resolveWalls and send
  // the pending hurt before it could be checked.
  action.setPosition({0, 0, 0});
  action.prepare();
  action.traverseColliders(world.scene->collisionMgr());
  action.processContacts(0);
  EXPECT_TRUE(action.hurtPending());
  EXPECT_NEAR(action.pendingHurtPoint().x, 15, 1e-4f);
  EXPECT_NEAR(action.pendingHurtPoint().y, 0, 1e-4f);
  EXPECT_EQ(std::count(hero->names.begin(), hero->names.end(), "decrease_energy_position"), 0)
      << "nothing is sent from inside the query";
  EXPECT_EQ(action.recordCount(), 0) << "lava walls do not stop the hero";
  action.resolveWalls(0, 0);
  EXPECT_EQ(std::count(hero->names.begin(), hero->names.end(), "decrease_energy_position"), 1);
  EXPECT_FALSE(action.hurtPending());
}

TEST_F(Corbo, TheSeventeenthNodeContactOverruns) {
  action.prepare();
  const eCorboContact c = action.makeContactPlane({1, 0, 0}, {0, 0, 0}, 0, 10);
  testing::internal::CaptureStdout();
  for (int i = 0; i < eCorboIA::MAX_NODE_CONTACTS; ++i) action.addContact(c);
  // Flushing pushes buffered text into the capture before it is read.
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  testing::internal::CaptureStdout();
  action.addContact(c);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "overrun\n");
  EXPECT_EQ(action.nodeContactCount(), eCorboIA::MAX_NODE_CONTACTS);
}

TEST_F(Corbo, GroundAdjustFollowsTheKindOfGroundAndTheMotion) {
  // A sliding row moves along the downhill direction (cos40, 0, -sin40) by the length of the fall:
  // stepZ -10 gives about (7.66, 0, -6.43), while -40 is held to 15. A level normal has no
  // downhill direction, so that row stays at zero but still reports SLIDING.
  const float sin40 = std::sin(40 * PI / 180), cos40 = std::cos(40 * PI / 180);
  struct Case {
    const char* what;
    // A hit in the wall band takes precedence over the ground at the feet: kind 1 at 20 lifts the
    // hero by 20, kind 2 gives no lift and slides.
    int wallKind;
    float wallZ;
    int groundKind;
    float groundZ;
    ePoint3 normal;
    int dir;
    // Snap limits how far down ground is still reached. At 15, ground 10 below is taken and ground
    // 20 below is NO_GROUND; at 25, the latter is taken too.
    float stepZ, snap;
    bool allowNegative;
    ePoint3 adjust;
    int32_t code;
  } cases[] = {
      {"step climbed", 1, 20, 1, 0, {0, 0, 1}, 0, 0, 15, true, {0, 0, 20}, 0},
      {"steep step slides", 2, 20, 1, 0, {0, 0, 1}, 0, 0, 15, true, {0, 0, 0}, eCorboIA::SLIDING},
      {"snapped down", 0, 0, 1, -10, {0, 0, 1}, 0, 0, 15, true, {0, 0, -10}, 0},
      {"too far below", 0, 0, 1, -20, {0, 0, 1}, 0, 0, 15, true, {0, 0, 0}, eCorboIA::NO_GROUND},
      {"falling snap", 0, 0, 1, -20, {0, 0, 1}, -1, -5, 25, true, {0, 0, -20}, 0},
      {"no negative adjust", 0, 0, 1, -10, {0, 0, 1}, 0, 0, 15, false, {0, 0, 0}, 0},
      {"steep fall slides", 0, 0, 2, -5, {sin40, 0, cos40}, -1, -10, 15, true, {10 * cos40, 0, -10 * sin40},
       eCorboIA::SLIDING},
      {"steep fall held to 15", 0, 0, 2, -5, {sin40, 0, cos40}, -1, -40, 15, true, {15 * cos40, 0, -15 * sin40},
       eCorboIA::SLIDING},
      {"steep flat normal", 0, 0, 2, -5, {0, 0, 1}, -1, -10, 15, true, {0, 0, 0}, eCorboIA::SLIDING},
      {"steep rising under", 0, 0, 2, 5, {sin40, 0, cos40}, 1, 3, 15, true, {0, 0, 0}, eCorboIA::SLIDING},
      {"steep level", 0, 0, 2, -12, {sin40, 0, cos40}, 0, 0, 15, true, {0, 0, -12}, eCorboIA::SLIDING},
      {"steep far", 0, 0, 2, -40, {sin40, 0, cos40}, -1, -10, 15, true, {0, 0, 0}, eCorboIA::NO_GROUND},
      {"nothing", 0, 0, 0, 0, {0, 0, 1}, 0, 0, 15, true, {0, 0, 0}, eCorboIA::NO_GROUND},
  };
  for (const Case& c : cases) {
    // Nothing is traversed here. The results are planted after prepare, which would otherwise
    // clear them.
    action.prepare();
    action.wallKind = c.wallKind;
    action.wallPoint = {0, 0, 100 + c.wallZ};
    action.groundKind = c.groundKind;
    action.groundPoint = {0, 0, 100 + c.groundZ};
    action.groundNormal = c.normal;
    action.groundCode = 0;
    action.setAllowNegativeGroundAdjust(c.allowNegative);
    action.computeGroundAdjust({0, 0, 100}, c.stepZ, c.dir, c.snap);
    EXPECT_NEAR(action.groundAdjust().x, c.adjust.x, 1e-4f) << c.what;
    EXPECT_NEAR(action.groundAdjust().y, c.adjust.y, 1e-4f) << c.what;
    EXPECT_NEAR(action.groundAdjust().z, c.adjust.z, 1e-4f) << c.what;
    EXPECT_EQ(action.groundCode, c.code) << c.what;
  }
}

TEST_F(Corbo, ACeilingWithinTheShapePushesDown) {
  world.add(makeMesh(floorQuad(-50, -50, 50, 50, 100)).get());
  query();
  action.computeCeilingAdjust({0, 0, 0});
  EXPECT_FLOAT_EQ(action.ceilingAdjust().z, 100 - shape->totalHeight());
  // The ceiling found by the query is kept and only the feet move. From -20 the shape's top is at
  // 90, under the ceiling at 100, so nothing is pushed.
  action.computeCeilingAdjust({0, 0, -20});
  EXPECT_FLOAT_EQ(action.ceilingAdjust().z, 0);
  EXPECT_EQ(action.ceilingCode, eCorboIA::NO_GROUND);
}
}  // namespace
