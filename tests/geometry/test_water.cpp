/*
 * Tests the animated water surface: the noise function, the modifier that moves and shades a mesh,
 * the choice of meshes that get one, and the alpha made for water pictures. The modifier tests
 * build small planes, attach modifiers through the scene walk, and call apply with a draw context
 * whose time they set. Heights are measured against a position copied before the first call,
 * because apply overwrites the set's arrays. The picture tests write pixels or palette entries by
 * hand and compare the resulting alpha with values worked out from the formula.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "GeometryTestUtil.h"
#include "engine/render/Noise.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/WaterTexGen.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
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
  // The temporary reference keeps the material alive until the constructor has returned; from then
  // on the plane must hold it itself.
  return new egeo::Plane("water", nullptr, waterMaterial().get(), 150, 150, colours, 1, egeo::Plane::FACING_Z);
}

TEST(Noise, VanishesOnTheLatticeAndRepeatsEveryPeriod) {
  // Whole coordinates, including zero and a negative one, are lattice points, where the noise must
  // be exactly 0.
  for (float x : {0.0f, 1.0f, 3.0f, -2.0f}) EXPECT_EQ(noise3({x, 2, 1}), 0);
  ePoint3 p{0.3f, 1.7f, 2.2f};
  float n = noise3(p);
  EXPECT_NE(n, 0);
  // Compared with a float tolerance, because adding the period rounds the fraction of the
  // coordinate.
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
  // A copy taken before any call to apply. Measuring each time from the same base also shows that
  // displacements do not add up from call to call.
  ePoint4 base = (*set->positions())[0];
  auto heightAt = [&](float time) {
    ctx.currentTime = time;
    water->apply(set, ctx);
    return (*set->positions())[0].z - base.z;
  };
  float h0 = heightAt(0);
  // At time 0 the height is that of frame 0 alone, which is kept in the w component of the frame's
  // entry for the vertex.
  EXPECT_FLOAT_EQ(h0, (*water->frame(0))[0].w);
  EXPECT_FLOAT_EQ(heightAt(128), h0);
  // Halfway through the last frame, blended towards frame 0.
  float h15 = (*water->frame(15))[0].w;
  // The loop of 128 units has 16 frames of 8 units each. Time 124 is 15 * 8 + 4, half of the way
  // from frame 15 back to frame 0.
  EXPECT_FLOAT_EQ(heightAt(124), 0.5f * h15 + 0.5f * h0);
  // Without colours of its own the mesh shades in grey.
  const ePoint4& c = (*set->colours())[0];
  EXPECT_EQ(c.x, c.y);
  EXPECT_EQ(c.y, c.z);
  EXPECT_EQ(c.w, 1);
  const ePoint4& n = (*set->normals())[0];
  // Normal and colour both come from the last apply, at time 124, so they belong together.
  EXPECT_FLOAT_EQ(c.x, 0.4f + n.x);
}

TEST(WaterTexGen, OnlyWaterMeshesWithoutAModifierGetOne) {
  eRefPtr<eGroup> root = new eGroup("root", nullptr);
  eRefPtr<egeo::Plane> water = waterPlane(true);
  // The material is there but its surface is not set to water, whereas the next plane has no
  // material at all; neither may get a modifier.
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
  // Compares the pointer, so replacing the modifier with a new one of the same kind would fail.
  EXPECT_EQ(modified->modifier(), existing.get());

  // A coloured mesh keeps its colours as the base of the shading.
  eDrawContext ctx;
  water->modifier()->apply(water->geoSet(), ctx);
  const ePoint4& shaded = (*water->geoSet()->colours())[0];
  const ePoint4& n = (*water->geoSet()->normals())[0];
  EXPECT_FLOAT_EQ(shaded.x, 0.4f + n.x);
  // Red follows the same 0.4 + n.x as on the grey mesh, but green stays 0, where the grey shading
  // would have made the two equal.
  EXPECT_EQ(shaded.y, 0);
}
}  // namespace

TEST(WaterTexGen, LuminanceBecomesAlphaOfPixelsOrOfPaletteEntries) {
  const uint8_t grey[4] = {100, 150, 200, 7};
  // 25.7 + 75.6 + 19.6 is 120.9, which the conversion to int cuts to 120. The 7 in the fourth byte
  // must be overwritten.
  const uint8_t want = uint8_t(int(0.257f * 100 + 0.504f * 150 + 0.098f * 200));
  for (int32_t format : {int32_t(eBitmap::RGBA8), int32_t(eBitmap::PAL8_RGBX8)}) {
    eRefPtr<eBitmap> bitmap(new eBitmap(2, 2, format));
    if (format == eBitmap::RGBA8) {
      for (int i = 0; i < 4; ++i) memcpy(bitmap->pixels() + 4 * i, grey, 4);
    } else {
      // All four pixels refer to palette entry 0, the one entry that is filled with the test
      // colour.
      memset(bitmap->pixels(), 0, 4);
      memcpy(bitmap->palette(), grey, 4);
    }
    setAlphaFromLuminance(bitmap.get());
    // Byte 12 is the start of the last of the four pixels, so a loop that stops early is noticed.
    const uint8_t* colour = format == eBitmap::RGBA8 ? bitmap->pixels() + 12 : bitmap->palette();
    // The palette format changes its name along with its content, because the fourth byte of an
    // entry now counts as alpha.
    EXPECT_EQ(bitmap->format(), format == eBitmap::RGBA8 ? eBitmap::RGBA8 : eBitmap::PAL8_RGBA8);
    EXPECT_EQ(colour[3], want) << format;
  }
}

TEST(WaterTexGen, TheRippleLayerGetsItsOwnPictureWithRingsOfAlpha) {
  eRefPtr<eBitmap> shared(new eBitmap(16, 16, eBitmap::RGBA8));
  memset(shared->pixels(), 255, size_t(shared->getDataSize()));
  eRefPtr<eMaterial> material(new eMaterial(new eBitmap(2, 2, eBitmap::RGBA8)));
  material->appendTexture(new eTexture(shared.get()));
  eRefPtr<egeo::Plane> plane = new egeo::Plane("water", nullptr, material.get(), 150, 150, false, 1,
                                                egeo::Plane::FACING_Z);
  setRippleAlpha(plane.get());
  eBitmap* ripple = material->layer(1)->bitmap();
  // Must stop the test when it fails: the lines below convert the picture and would change the
  // shared one.
  ASSERT_NE(ripple, shared.get());
  EXPECT_EQ(shared->pixels()[3], 255) << "the shared picture is left as it was";
  EXPECT_EQ(ripple->format(), eBitmap::PAL8_RGBA8);
  // Back to four bytes a pixel, so that alpha can be read straight from the pixels instead of
  // through the palette.
  ripple->convertTo(eBitmap::RGBA8);
  // The centre (8, 8) is at distance 0: 32 + 64 / 2; (8, 13) at 5, near the ring's top: sin(5 / pi) is 0.9998.
  auto alphaAt = [&](int i, int j) { return int(ripple->pixels()[j * ripple->rowSize() + 4 * i + 3]); };
  EXPECT_NEAR(alphaAt(8, 8), 64, 1);
  // 32 + 32 * (1 + 0.9998) is 95.99, so 95 when cut to a whole number; the tolerance allows for a
  // step of one.
  EXPECT_NEAR(alphaAt(8, 13), 95, 1);
}
