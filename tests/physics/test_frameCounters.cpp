// The frame counters that the queries and the script runtime keep, as the statistics pages plot and zero them.
#include <gtest/gtest.h>

#include <cstring>

#include "PhysicsTestUtil.h"
#include "compiler/CompilerTestUtil.h"
#include "core/lang/Message.h"
#include "core/platform/FrameCounters.h"
#include "engine/app/Application.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/input/FrameState.h"
#include "engine/physics/Tracer.h"
#include "engine/physics/VolumeIsectActions.h"
#include "engine/script/compiler/createActor.h"
#include "engine/script/runtime/Actor.h"

// Runs collider queries, message sends, name tests and a compiled actor, then checks the global
// frameCounters, either directly or as curve samples from the statistics page. The fixture zeroes
// the counters before each test and clears the graph key after it, because both are shared by the
// whole process. Order matters in the page tests: the work is counted first, then a page is
// chosen, and collectFrameStatistics samples the counters and zeroes them, so raw counts have to
// be read before it runs. The fixture makes its own eApplication, so the factory here has nothing
// to create.
eApplication* createGameApplication() { return nullptr; }

namespace {
// These values index the curves in lastStatisticsSample and statisticsLabel, so their order
// matters.
enum Curve { YELLOW, BLUE, GREEN, RED, MAGENTA, WHITE, CYAN };

class Pages : public testing::Test {
 protected:
  Pages() { frameCounters = eFrameCounters{}; }
  ~Pages() override { clearKeyPressCount(DEBUG_GRAPH_KEY); }
  // A page is selected by the graph key's press count, so setting the count jumps straight to it.
  void showPage(int page) { setKeyPressCount(DEBUG_GRAPH_KEY, page); }
  static std::string label(int curve) {
    const char* l = eApplication::statisticsLabel(curve);
    // A curve without a label gives null, which std::string must not be built from.
    return l ? l : "<none>";
  }

  CompilerFiles files;
  eApplication app;
};

TEST_F(Pages, CollisionPagePlotsAFramesQueriesAndZeroesThem) {
  ColliderScene world;
  world.add(makeMesh(floorQuad(-10, -10, 10, 10, 0)).get());
  // Neither query reaches this floor, yet its mesh is still tested: two meshes in two walks make
  // the 4 mesh tests below.
  world.add(makeMesh(floorQuad(30, -10, 50, 10, 0)).get());
  auto* holder = new eTransform("sphere holder", world.scene.get());
  holder->setCollisionMask(0);
  auto* sphere = new eSphNode;
  sphere->setRadius(4);
  // The zero mask does not keep the sphere from being tested; it is counted once per walk.
  sphere->setCollisionMask(0);
  holder->attachChild(sphere);
  new eALBox(holder, eALBoxCoords{{-5, -5, -5, 5, 5, 5}});
  const eColliderList all(world.scene->collisionMgr());

  eClosestDistanceTracer trace(0);
  EXPECT_FALSE(trace.traceHit(all, {0, 0, 20}, {0, 0, -20}));
  eSphereIsectAction volume;
  // The volume does hit something, and the count of 6 visits needs it to go on through all three
  // colliders afterwards.
  volume.setFindAll(true);
  volume.setSphere(3, {0, 0, 0});
  EXPECT_TRUE(volume.traverseColliders(all));
  EXPECT_EQ(frameCounters.colliderWalks, 2u);
  EXPECT_EQ(frameCounters.collidersVisited, 6u) << "three colliders, two walks";
  EXPECT_EQ(frameCounters.meshTests, 4u);
  EXPECT_EQ(frameCounters.sphNodeTests, 2u);

  showPage(10);
  app.collectFrameStatistics(1.0f / 30);
  // Curves carry a scale and an offset to keep them apart on the graph: 2 walks plot as 21, 4 mesh
  // tests as 14, while the 6 visits plot unscaled.
  EXPECT_FLOAT_EQ(eApplication::lastStatisticsSample(YELLOW), 2 * 10 + 1);
  EXPECT_FLOAT_EQ(eApplication::lastStatisticsSample(WHITE), 6);
  EXPECT_FLOAT_EQ(eApplication::lastStatisticsSample(RED), 4 + 10);
  EXPECT_FLOAT_EQ(eApplication::lastStatisticsSample(GREEN), 20);
  EXPECT_FLOAT_EQ(eApplication::lastStatisticsSample(BLUE), 2.0f / 5 + 30);
  EXPECT_EQ(label(YELLOW), "1 + d iterateColliders*10 ");
  EXPECT_EQ(label(MAGENTA), "eAABBCoord_swap_callCount");
  EXPECT_EQ(label(CYAN), "<none>");

  // No query ran since the last collection, so just the offsets 1 and 10 remain.
  app.collectFrameStatistics(1.0f / 30);
  EXPECT_FLOAT_EQ(eApplication::lastStatisticsSample(YELLOW), 1) << "the page zeroed the counters";
  EXPECT_FLOAT_EQ(eApplication::lastStatisticsSample(RED), 10);
}

TEST_F(Pages, ScriptPagePlotsMessagesAndNameTestsAndTheTimesPageTheMeasuredTimes) {
  eRefPtr<eMsg> ping = new eMsg("ping");
  eRefPtr<eRefCounter> target = new eMsg("target");
  for (int i = 0; i < 4; ++i) target->sendMsg(target.get(), ping.get());
  // One match and two misses go to separate curves: 15 + 1/100 for the match, 25 + 2/100 for the
  // misses.
  countNameTest(true);
  countNameTest(false);
  countNameTest(false);
  showPage(9);
  app.collectFrameStatistics(1.0f / 30);
  EXPECT_FLOAT_EQ(eApplication::lastStatisticsSample(BLUE), 35 + 4.0f / 2);
  EXPECT_FLOAT_EQ(eApplication::lastStatisticsSample(WHITE), 15 + 1.0f / 100);
  EXPECT_FLOAT_EQ(eApplication::lastStatisticsSample(RED), 25 + 2.0f / 100);
  EXPECT_EQ(label(BLUE), "35 + eObject_SendCount / 2.0");
  EXPECT_EQ(frameCounters.messagesSent, 0u);

  showPage(0);
  frameCounters.actorSeconds = 0.003f;
  frameCounters.heroSeconds = 0.001f;
  frameCounters.cameraSeconds = 0.0005f;
  subStepSeconds = 0.005f;
  app.collectFrameStatistics(1.0f / 30);
  // The samples fit a scale of 5000 per second: hero 0.001 gives 5, camera 0.0005 gives 2.5,
  // actors less hero 0.002 gives 10, and 0.005 - 0.003 - 0.0005 = 0.0015 gives 7.5.
  EXPECT_NEAR(eApplication::lastStatisticsSample(RED), 5, 1e-3f);
  EXPECT_NEAR(eApplication::lastStatisticsSample(MAGENTA), 10, 1e-3f);
  EXPECT_NEAR(eApplication::lastStatisticsSample(WHITE), 2.5f, 1e-3f);
  EXPECT_NEAR(eApplication::lastStatisticsSample(GREEN), 7.5f, 1e-3f) << "the sub-step less actors and camera";
  EXPECT_EQ(label(RED), "corbo");
  // This time stands outside frameCounters, so the fixture's reset does not cover it; collecting
  // has to zero it.
  EXPECT_EQ(subStepSeconds, 0);
  EXPECT_EQ(frameCounters.actorSeconds, 0);
}

TEST_F(Pages, AnActorCountsItsStateEntersPropertyLookUpsAndTime) {
  eRefPtr<eScene> scene = new eScene;
  eScene::setCurrent(scene.get());
  eRefPtr<eNode> node = createActor(R"(?actor Counted {
  gadget eTraceGadget probe(traceAxsis = 0.0)
  default state idle {
    update {
      probe.trace(10.0)
    }
  }
}
)");
  ASSERT_TRUE(node && node->isKindOf<Actor>());
  auto* actor = static_cast<Actor*>(node.get());
  actor->attachTo(scene.get(), -1);
  new eALBox(actor, eALBoxCoords{{-50, -50, -50, 50, 50, 50}});
  actor->begin();
  actor->startScript();
  // Lower bounds, since starting up may enter states and read properties more than once.
  EXPECT_GE(frameCounters.stateEnters, 1u);
  EXPECT_GE(frameCounters.propertyLookups, 1u) << "the trace gadget reads its start point";
  // Drops what start-up counted, so that the single walk below belongs to the update alone.
  frameCounters = eFrameCounters{};
  scene->update(1, 1);
  EXPECT_EQ(frameCounters.colliderWalks, 1u) << "the update ran the trace";
  EXPECT_GT(frameCounters.actorSeconds, 0);
  EXPECT_EQ(frameCounters.heroSeconds, 0) << "no hero";
  actor->end();
  eScene::setCurrent(nullptr);
}
}  // namespace
