// The edge query's grab test and its debug shapes.
#include <gtest/gtest.h>

#include "engine/geometry/GeoEdge.h"
#include "engine/input/FrameState.h"
#include "engine/physics/TraceVariants.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Trash.h"

namespace {
// An edge 100 long along x at height 100, a hero 20 in front of it reaching 40.
struct Edge : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  eGeoEdge* edge = new eGeoEdge;
  eEdgeIsectAction action;

  void SetUp() override {
    scene->attachChild(edge);
    eRefPtr<eGeoArray<ePoint4>> points = new eGeoArray<ePoint4>(2);
    points->set(0, {-50, 0, 100, 1});
    points->set(1, {50, 0, 100, 1});
    edge->setPoints(points.get());
    action.grabRadius = 40;
    // Level with the edge and 20 away from it, within the radius of 40; a test that lowers the
    // radius below 20 puts the edge out of reach.
    action.referencePosition = {0, -20, 100};
  }
  void TearDown() override {
    // The key count and the trash are globals, so they are put back here, and ending the frame
    // discards shapes that a test left behind.
    setKeyPressCount(eEdgeIsectAction::DEBUG_KEY, 0);
    theTrash.disableAllCategories();
    theTrash.endFrame();
  }
};

TEST_F(Edge, AFoundEdgeIsDrawnOnlyWithTheKeyOnAndTheCollectorEnabled) {
  struct Case {
    int presses;
    bool collecting;
    int shapes;
  } cases[] = {{0, true, 0}, {1, false, 0}, {1, true, 1}, {2, true, 0}};
  for (const Case& c : cases) {
    setKeyPressCount(eEdgeIsectAction::DEBUG_KEY, c.presses);
    theTrash.disableAllCategories();
    if (c.collecting) theTrash.enableCategory(eEdgeIsectAction::DEBUG_CATEGORY);
    // Ends the previous round's frame, so the count below covers this one testEdge call. An odd
    // number of presses means on: 1 draws, 0 and 2 do not. The edge is found either way.
    theTrash.endFrame();
    ASSERT_TRUE(action.testEdge(edge, 0));
    EXPECT_EQ(theTrash.frameShapeCount(), c.shapes) << c.presses << " " << c.collecting;
  }
  // An edge out of reach adds nothing.
  theTrash.endFrame();
  setKeyPressCount(eEdgeIsectAction::DEBUG_KEY, 1);
  // The last case left the collector enabled and the key is on again, so the missing shape is due
  // to the distance of 20 alone.
  action.grabRadius = 10;
  EXPECT_FALSE(action.testEdge(edge, 0));
  EXPECT_EQ(theTrash.frameShapeCount(), 0);
}
}  // namespace
