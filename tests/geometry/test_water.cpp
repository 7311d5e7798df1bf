#include <gtest/gtest.h>

#include <cmath>

#include "GeometryTestUtil.h"
#include "engine/render/Noise.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/WaterTexGen.h"
#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Group.h"

namespace {
eRefPtr<eMaterial> waterMaterial() {
  eRefPtr<eMaterial> m = new eMaterial;
  eSurfaceProps surface;
  surface.word = eSurfaceProps::WATER;
  m->setSurface(surface);
  return m;
}

// A plane of two triangles 300 units across, with or without colours.
eRefPtr<egeo::Plane> waterPlane(bool colours) {
  return new egeo::Plane("water", nullptr, waterMaterial().get(), 150, 150, colours, 1, egeo::Plane::FACING_Z);
}

TEST(Noise, VanishesOnTheLatticeAndRepeatsEveryPeriod) {
  for (float x : {0.0f, 1.0f, 3.0f, -2.0f}) EXPECT_EQ(noise3({x, 2, 1}), 0);
  ePoint3 p{0.3f, 1.7f, 2.2f};
  float n = noise3(p);
  EXPECT_NE(n, 0);
  EXPECT_FLOAT_EQ(noise3({p.x + NOISE_PERIOD, p.y, p.z}), n);
  EXPECT_FLOAT_EQ(noise3({p.x, p.y, p.z + NOISE_PERIOD}), n);
  EXPECT_LE(std::fabs(n), 1.5f);
}

TEST(WaterTexGen, HeightsFollowTheFramesAndLoopEvery128Units) {
  eRefPtr<egeo::Plane> plane = waterPlane(false);
  attachWaterModifiers(plane.get());
  auto* water = static_cast<eWaterTexGen*>(plane->modifier());
  ASSERT_TRUE(water);
  ASSERT_TRUE(water->isKindOf<eWaterTexGen>());
  eGeoSet* set = plane->geoSet();
  EXPECT_TRUE(set->hasFlags(eGeoSet::DEFORMED));
  eDrawContext ctx;
  ePoint4 base = (*set->positions())[0];
  auto heightAt = [&](float time) {
    ctx.currentTime = time;
    water->apply(set, ctx);
    return (*set->positions())[0].z - base.z;
  };
  float h0 = heightAt(0);
  EXPECT_FLOAT_EQ(h0, (*water->frame(0))[0].w);
  EXPECT_FLOAT_EQ(heightAt(128), h0);
  // Halfway through the last frame, blended towards frame 0.
  float h15 = (*water->frame(15))[0].w;
  EXPECT_FLOAT_EQ(heightAt(124), 0.5f * h15 + 0.5f * h0);
  // Without colours of its own the mesh shades in grey.
  const ePoint4& c = (*set->colours())[0];
  EXPECT_EQ(c.x, c.y);
  EXPECT_EQ(c.y, c.z);
  EXPECT_EQ(c.w, 1);
  const ePoint4& n = (*set->normals())[0];
  EXPECT_FLOAT_EQ(c.x, 0.4f + n.x);
}

TEST(WaterTexGen, OnlyWaterMeshesWithoutAModifierGetOne) {
  eRefPtr<eGroup> root = new eGroup("root", nullptr);
  eRefPtr<egeo::Plane> water = waterPlane(true);
  eRefPtr<egeo::Plane> dry = new egeo::Plane("dry", nullptr, new eMaterial, 1, 1, false, 1, 2);
  eRefPtr<egeo::Plane> bare = new egeo::Plane("bare", nullptr, nullptr, 1, 1, false, 1, 2);
  eRefPtr<egeo::Plane> modified = waterPlane(false);
  eRefPtr<eWaterTexGen> existing = new eWaterTexGen(modified.get(), modified->geoSet(), 0);
  modified->setModifier(existing.get());
  for (eNode* n : std::initializer_list<eNode*>{water.get(), dry.get(), bare.get(), modified.get()})
    root->attachChild(n);
  attachWaterModifiers(root.get());
  EXPECT_TRUE(water->modifier());
  EXPECT_FALSE(dry->modifier());
  EXPECT_FALSE(bare->modifier());
  EXPECT_EQ(modified->modifier(), existing.get());

  // A coloured mesh keeps its colours as the base of the shading.
  eDrawContext ctx;
  water->modifier()->apply(water->geoSet(), ctx);
  const ePoint4& shaded = (*water->geoSet()->colours())[0];
  const ePoint4& n = (*water->geoSet()->normals())[0];
  EXPECT_FLOAT_EQ(shaded.x, 0.4f + n.x);
  EXPECT_EQ(shaded.y, 0);
}
}  // namespace
