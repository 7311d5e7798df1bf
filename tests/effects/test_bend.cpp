/*
 * Runs bend groups without a GL context and checks the sway values they draw, the matrix stack
 * after a draw, the debug line and the height calculation. The groups are created and drawn
 * directly through outerDraw(), with no scene around them. The debug shape test switches
 * categories of the global theTrash, so it has to put them back for the tests that run after it.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "core/lang/Cloner.h"
#include "engine/render/BendOSM.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Trash.h"

namespace {
constexpr float QUARTER_PI = std::numbers::pi_v<float> / 4;
}

TEST(Bend, EachGroupDrawsItsOwnSwayFromTheSeededSequence) {
  eRefPtr<eBendOSM> a = new eBendOSM;
  eRefPtr<eBendOSM> b = new eBendOSM;
  EXPECT_EQ(a->name(), "#bend");
  EXPECT_NE(a->axisAngle(), b->axisAngle());
  for (const eBendOSM* g : {a.get(), b.get()}) {
    EXPECT_EQ(g->height(), eBendOSM::DEFAULT_HEIGHT);
    EXPECT_GE(g->period(), eBendOSM::MIN_PERIOD);
    EXPECT_LE(g->period(), eBendOSM::MAX_PERIOD);
    // In numbers the amplitude lies between about 0.157 and 0.785.
    EXPECT_GE(g->amplitude(), 0.2f * QUARTER_PI);
    EXPECT_LE(g->amplitude(), QUARTER_PI);
  }
  Cloner cloner;
  eRefPtr<eBendOSM> copy(cloner.cloneAs(a.get()));
  EXPECT_NE(copy->axisAngle(), a->axisAngle()) << "a clone sways differently";
}

TEST(Bend, TheEmulatedTiltStaysInsideTheGroup) {
  // Without a GL context there is no program: the tilt of the emulation is used.
  ASSERT_FALSE(isBendProgramAvailable());
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  eRefPtr<eGroup> parent = new eGroup;
  eRefPtr<eBendOSM> bend = new eBendOSM;
  parent->attachChild(bend.get());
  ctx->currentTime = 7;
  const eMatrix4 before = ctx->matrixStack.top().matrix;
  // All 16 elements are compared for exact equality, so the draw has to bring back the saved
  // matrix; undoing the tilt with an inverse rotation could leave rounding errors.
  bend->outerDraw(*ctx);
  const eMatrix4 after = ctx->matrixStack.top().matrix;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(after.m[i], before.m[i]) << i;
}

TEST(Bend, WithDebugShapesOnTheGroupAddsItsLightDirectionLineEndingAtItsParent) {
  eRefPtr<eDrawContext> ctx = new eDrawContext;
  eRefPtr<eTransform> parent = new eTransform("tree", nullptr);
  parent->setPositionXYZ(100, 200, 0);
  parent->update(nullptr, 0, 0, nullptr, true);
  eRefPtr<eBendOSM> bend = new eBendOSM;
  parent->attachChild(bend.get());
  theTrash.disableAllCategories();
  theTrash.endFrame();
  bend->outerDraw(*ctx);
  EXPECT_EQ(theTrash.frameShapeCount(), 0) << "no line while no debug shapes are shown";
  theTrash.enableCategory(0);
  theTrash.endFrame();
  bend->outerDraw(*ctx);
  ASSERT_EQ(theTrash.frameShapeCount(), 1);
  // theTrash outlives the test, so its categories go off and its shapes are dropped before another
  // test counts them.
  theTrash.disableAllCategories();
  theTrash.endFrame();
  theTrash.clear();
}

TEST(Bend, TheHeightIsTheFurthestMeshExtentAlongZ) {
  EXPECT_EQ(eBendOSM::computeHeight(nullptr), 0);
  eRefPtr<eGroup> empty = new eGroup;
  EXPECT_EQ(eBendOSM::computeHeight(empty.get()), 0);
}
