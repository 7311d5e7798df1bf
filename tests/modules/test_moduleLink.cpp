/*
 * Runs the module link functions one after another and checks that each enters its static gadgets
 * into the shared pool once, in a fixed order. A first call returns nonzero and a repeat returns
 * 0, so the test needs a process in which none of them has run yet. Each step builds on the pool
 * left by the one before, and positions are counted from the number of gadgets present at the
 * start.
 */
#include <gtest/gtest.h>

#include "core/math/Maths.h"
#include "engine/app/EngineModule.h"
#include "engine/script/runtime/Gadget.h"
#include "engine/script/runtime/StaticPool.h"
#include "main/ModuleLink.h"

TEST(ModuleLink, EachFunctionRunsOnceAndEntersItsGadgetsInOrder) {
  int before = theStaticPool.gadgetCount();
  EXPECT_NE(linkEngineModule(), 0u);
  EXPECT_EQ(linkEngineModule(), 0u);
  EXPECT_EQ(linkScriptModule(), 0u);  // run by the engine module
  ASSERT_EQ(theStaticPool.gadgetCount(), before + 4);
  EXPECT_EQ(theStaticPool.indexOfName("theMPGame"), before);
  EXPECT_EQ(theStaticPool.indexOfName("theMeshInstanceMgr"), before + 1);
  EXPECT_EQ(theStaticPool.indexOfName("key"), before + 2);
  EXPECT_EQ(theStaticPool.indexOfName("rnd"), before + 3);

  EXPECT_NE(linkEffectsModule(), 0u);
  EXPECT_EQ(linkEffectsModule(), 0u);
  // An all-zero table would pass this check too; the sine's peak of 1 at entry 900 shows that the
  // table is filled.
  EXPECT_EQ(degreeSineTable[0], 0.0f);
  EXPECT_FLOAT_EQ(degreeSineTable[900], 1.0f);
  ASSERT_EQ(theStaticPool.gadgetCount(), before + 6);
  EXPECT_EQ(theStaticPool.indexOfName("fsSprite"), before + 4);
  EXPECT_EQ(theStaticPool.indexOfName("fsmb"), before + 5);

  EXPECT_NE(linkGameplayModule(), 0u);
  EXPECT_NE(linkGameModule(), 0u);
  EXPECT_EQ(linkGameModule(), 0u);
  EXPECT_NE(linkTitleModule(), 0u);
  EXPECT_NE(linkUIModule(), 0u);
  // The static gadgets built so far, in the order the link functions enter them.
  const char* const order[] = {"theMPGame",         "theMeshInstanceMgr",   "key",          "rnd",
                               "fsSprite",          "fsmb",                 "musicManager",         "theNaviWorld", "theGroupManager",
                               "theAutosaver",      "theGame",
                               "math",              "theSlowMotionCtrl",    "theObjectThrowerPool", "theMetaGame",
                               "theGamePointsManager", "theUIManager", "theHOF"};
  // 18 names: the 6 checked above and 12 from the last four link functions.
  constexpr int N = int(std::size(order));
  ASSERT_EQ(theStaticPool.gadgetCount(), before + N);
  for (int i = 0; i < N; ++i) EXPECT_STREQ(theStaticPool.gadget(before + i)->name().c_str(), order[i]);
}
