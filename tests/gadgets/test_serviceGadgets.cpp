// The program's service gadgets: the thrower pool, the slow-motion controller and the maths helpers.
#include <cmath>

#include "ScriptedGadgets.h"
#include "core/math/headingQuat.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/gadgets/MathHelpers.h"
#include "engine/gadgets/ObjectThrowerPool.h"
#include "engine/gadgets/SlowMotionCtrl.h"
#include "engine/input/FrameState.h"
#include "engine/script/runtime/StaticPool.h"

namespace {
// The service gadgets as static gadgets of the scripts.
struct StaticServices {
  // Tests declare this before their scene: the scripts then find the gadgets by name, and the
  // scene is destroyed before the pool is emptied.
  StaticServices() {
    theStaticPool.reset();
    theStaticPool.registerGadget(theMathHelpers());
    theStaticPool.registerGadget(theSlowMotionCtrl());
    theStaticPool.registerGadget(theObjectThrowerPool());
  }
  ~StaticServices() { theStaticPool.reset(); }
};

// (0, 0, 1, 1) is not of unit length. Multiplied by its mere conjugate it would give w = 2, so the
// expected 0 0 0 1 also checks that the length is taken into account.
constexpr const char* CALCULATOR = R"(?actor Calculator {
  quatf _q
  vec3f _v
  enter {
    _v = math.setY(vec3f(1, 2, 3), 5.0)
    println(math.getX(_v), " ", math.getY(_v), " ", math.getZ(_v))
    _q = math.buildQuat(0.0, 0.0, 1.0, 1.0)
    _q = math.mulQuat(_q, math.invertQuat(_q))
    println(_q.x, " ", _q.y, " ", _q.z, " ", _q.w)
    println(math.computeYaw(math.buildYawQuatFromHeadingVec(vec3f(0, 1, 0))))
  }
}
)";
}  // namespace

TEST(MathHelpers, AScriptWorksOnVectorsAndQuaternions) {
  StaticServices services;
  ScriptedScene s;
  Actor* a = s.add(CALCULATOR);
  ASSERT_TRUE(a);
  const std::string out = ScriptedScene::start(a);
  EXPECT_EQ(out.substr(0, out.find('\n')), "1 5 3");
  EXPECT_NE(out.find("\n0 0 0 1\n"), std::string::npos) << out;
  // Takes the last line: the search for a newline starts before the one that ends the output.
  const float yaw = std::stof(out.substr(out.rfind('\n', out.size() - 2) + 1));
  // The script passes (0, 1, 0) but the core function gets (0, -1, 0), as the script helper takes
  // the heading the other way round. Comparing cosine and sine lets angles a full turn apart count
  // as equal.
  eQuat expected = buildYawQuatFromHeadingVec(ePoint3{0, -1, 0});
  EXPECT_NEAR(std::cos(yaw), std::cos(expected.getHeading()), 1e-5f);
  EXPECT_NEAR(std::sin(yaw), std::sin(expected.getHeading()), 1e-5f);
}

TEST(MathHelpers, ScreenSpaceAsksTheFramesProjection) {
  StaticServices services;
  TestHost host;
  ScriptedScene s;
  Actor* a = s.add(R"(?actor Spotter {
  enter {
    if (math.convert3DPointInto2DScreenSpace(vec3f(0, 0, -10))) {
      println("ahead")
    }
    if (math.convert3DPointInto2DScreenSpace(vec3f(100, 0, -10))) {
      println("aside")
    }
  }
}
)");
  ASSERT_TRUE(a);
  float x, y;
  // Without a view projection from the host there is nothing to project with, so the answer is
  // false.
  EXPECT_FALSE(projectWorldPointToScreen(ePoint3{0, 0, -10}, 1, &x, &y));  // no frame yet
  host.hasViewProjection = true;
  // A 90 degree perspective looking down -z, in the layout of the draw context's matrices.
  const float n = 1, f = 1000;
  // The -1 copies -z into w, so a point at z = -10 is divided by 10.
  host.viewProjection = eMatrix4{{1 / getViewportAspect(), 0, 0, 0, 0, 1, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0,
                                  2 * f * n / (n - f), 0}};
  ASSERT_TRUE(projectWorldPointToScreen(ePoint3{0, 0, -10}, 1, &x, &y));
  EXPECT_FLOAT_EQ(x, getViewportWidth() / 2.0f);
  EXPECT_FLOAT_EQ(y, getViewportHeight() / 2.0f);
  // At the top edge the point is within the margin.
  EXPECT_TRUE(projectWorldPointToScreen(ePoint3{0, 9.5f, -10}, 1, &x, &y));
  // 9.5 / 10 = 0.95 was still inside, but 10 / 10 = 1 is not. The script's point at x = 100 lands
  // at 10 / aspect, far off to the side, so only "ahead" is printed.
  EXPECT_FALSE(projectWorldPointToScreen(ePoint3{0, 10, -10}, 1, &x, &y));
  EXPECT_EQ(ScriptedScene::start(a), "ahead\n");
}

TEST(SlowMotionCtrl, SlowsNearTheTrackedEnemyAndAfterTheLeadersDeath) {
  TestHost host;
  ScriptedScene s;
  Actor* hero = s.add("?actor Hero {\n}\n");
  Actor* enemy = s.add("?actor Enemy {\n}\n");
  hero->begin();
  enemy->begin();
  host.hero = hero;
  eSlowMotionCtrl* ctrl = theSlowMotionCtrl();
  // The controller is shared by the whole program, so state from earlier use is cleared first.
  ctrl->restart();
  ctrl->setSlowDownFactor(2);
  ctrl->trackEnemy(enemy);
  struct Case {
    // Divided by the factor of 2, the scales are 0.4, 0.7, 1 and 1: the nearer the enemy is to the
    // hero, the slower, with no slowing from 500 on. The step of 0 leaves distance as the only
    // influence.
    float distance, scale;
  } cases[] = {{100, 0.8f}, {350, 1.4f}, {500, 2}, {800, 2}};
  for (const Case& c : cases) {
    enemy->setPositionXYZ(c.distance, 0, 0);
    EXPECT_FLOAT_EQ(ctrl->step(0), c.scale) << c.distance;
  }
  enemy->end();
  EXPECT_EQ(ctrl->trackedEnemy(), nullptr);  // an ended enemy is dropped
  ctrl->leaderDied();
  // After the leader's death the scale decays with time: 30 steps bring it to 2 / e, and 30 more
  // to below 2 * exp(-1.5).
  EXPECT_NEAR(ctrl->step(30), 2 * std::exp(-1.0f), 1e-5f);
  EXPECT_LT(ctrl->step(30), 2 * std::exp(-1.5f));
  // As a listener the controller is stepped by the scene and passes its scale to the host. After
  // 61 steps in all, 2 * exp(-61 / 30) is about 0.26. It outlives the scene, so it is removed
  // again.
  s.scene->addUpdateListener(ctrl);
  s.scene->anim().setLastDelta(1);
  s.scene->update(1, 1);
  s.scene->removeUpdateListener(ctrl);
  EXPECT_GT(host.timeScale, 0);
  EXPECT_LT(host.timeScale, 0.5f);
  ctrl->restart();
  EXPECT_FLOAT_EQ(ctrl->step(30), 1);
}

TEST(ObjectThrowerPool, RegistersOnceAndWarnsAboutAnAbsentActor) {
  StaticServices services;
  ScriptedScene s;
  Actor* a = s.add("?actor Thrown {\n  enter {\n    theObjectThrowerPool.register(me)\n"
                   "    theObjectThrowerPool.register(me)\n  }\n  void away() {\n"
                   "    theObjectThrowerPool.unregister(me)\n  }\n}\n");
  ASSERT_TRUE(a);
  eObjectThrowerPool* pool = theObjectThrowerPool();
  ScriptedScene::start(a);
  // enter registers the actor twice, but the pool holds it once, so a single unregister empties
  // it. Another unregister only warns, with the actor's name.
  EXPECT_EQ(pool->count(), 1);
  ScriptedScene::call(a, "away");
  EXPECT_EQ(pool->count(), 0);
  EXPECT_NE(ScriptedScene::call(a, "away").find("unregister: object 'Thrown' not found in pool."), std::string::npos);
}
