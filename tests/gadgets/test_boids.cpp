// The school of boids: creation under the actor, staying in a box without size, wrapping, fleeing the hero.
#include <cmath>

#include "ScriptedGadgets.h"
#include "engine/gadgets/Boids.h"

namespace {
// The properties go between the parentheses of the gadget line unchanged, so a caller passes them
// as a list of name = value pairs parted by spaces.
std::string schoolClass(const char* properties) {
  return std::string("?actor School {\n  gadget eBoids fish(") + properties + ")\n}\n";
}

struct School {
  TestHost host;
  ScriptedScene s;
  Actor* hero = nullptr;
  Actor* owner = nullptr;
  eBoids* boids = nullptr;
  std::string text;

  // The order matters: the hero is placed far off and given to the host, and the owner gets its
  // position and world transform, before start runs the gadget. A hero near (100, 200, 300) would
  // disturb the tests that expect a calm school. The text is a member so that the pointer given to
  // s.add stays valid while the tests run.
  explicit School(const char* properties) : text(schoolClass(properties)) {
    hero = s.add("?actor Hero {\n}\n");
    hero->setPositionXYZ(5000, 5000, 0);
    hero->computeWorldSRP();
    host.hero = hero;
    owner = s.add(text.c_str());
    owner->setPositionXYZ(100, 200, 300);
    owner->computeWorldSRP();
    ScriptedScene::start(owner);
    boids = static_cast<eBoids*>(owner->findGadget(eBoids::staticTypeInfo()));
  }
  // Sets a step of one frame before each update, because the gadget is driven directly here and
  // not by the scene's clock.
  void run(int frames) {
    for (int f = 0; f < frames; ++f) {
      owner->anim().setLastDelta(1);
      boids->update(&owner->anim());
    }
  }
};
}  // namespace

TEST(Boids, TheSchoolSwimsUnderTheActor) {
  School school("numBoids = 5");
  ASSERT_EQ(school.boids->boidCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(school.boids->boid(i).actor->parent(), school.owner);
  // Without inheritance a boid's local position is not relative to the actor, so the next test
  // compares it with 100, 200, 300 and not with zero.
  EXPECT_FALSE(school.boids->boid(0).actor->hasFlags(ePivot::SRP_INHERITANCE));
}

TEST(Boids, AZeroBoxWithoutWrapKeepsEveryBoidAtTheActorWithinOne) {
  School school("wrap = false");
  ASSERT_EQ(school.boids->boidCount(), 8);
  school.run(20);
  for (int i = 0; i < school.boids->boidCount(); ++i) {
    const ePoint3& p = school.boids->boid(i).actor->local().pos;
    for (float d : {p.x - 100, p.y - 200, p.z - 300}) {
      EXPECT_TRUE(std::isfinite(d)) << i;
      EXPECT_LE(std::fabs(d), 1.0f) << i;
    }
  }
}

TEST(Boids, WrapLetsThemSwimAndTheHeroMakesThemFleeFaster) {
  School school("wrap = true minX = -1000 minY = -1000 minZ = -100 maxX = 1000 maxY = 1000 maxZ = 100");
  school.run(10);
  float moved = 0;
  for (int i = 0; i < school.boids->boidCount(); ++i)
    moved += (school.boids->boid(i).actor->local().pos - school.boids->boid(i).actor->initialSRP().pos).length();
  // The bound is 8 boids x 10 frames x 20 x 0.5 = 800, times 0.9 = 720. Movement is measured as
  // the straight line from the start, so turns shorten it and the factor 0.9 leaves room for them.
  EXPECT_GT(moved, 8 * 10 * 20 * 0.5f * 0.9f);  // at least the slowest speed most of the way
  // The copy is taken before the next step, which puts the hero 10 units from boid 0 instead of
  // thousands.
  const ePoint3 near = school.boids->boid(0).actor->local().pos + ePoint3{10, 0, 0};
  school.hero->setPosition(near);
  school.hero->computeWorldSRP();
  school.run(1);
  EXPECT_GT(school.boids->boid(0).speedFactor, 1);
  EXPECT_LE(school.boids->boid(0).speedFactor, 2);
}

TEST(Boids, OneBoidAloneDoesNotMove) {
  // The box has room on every axis, so it is the lack of company and not the box that holds the
  // boid still.
  School school("numBoids = 1 minX = -500 maxX = 500 minY = -500 maxY = 500 maxZ = 100");
  const ePoint3 start = school.boids->boid(0).actor->local().pos;
  school.run(5);
  EXPECT_EQ(school.boids->boid(0).actor->local().pos, start);
}
