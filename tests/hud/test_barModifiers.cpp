/*
 * Checks the modifiers that write bar, ring and fan vertices into an eGeoSet, with no scene and
 * nothing drawn. A modifier makes its own set with createGeoSet, takes its value and shape through
 * setters, and writes vertices only in apply, so a test reads positions, colours or texture
 * coordinates back after that call. The last tests cover the HSV conversion that the fan's colours
 * depend on and the making of modifiers by type name. No state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/lang/Object.h"
#include "engine/render/DrawContext.h"
#include "ui/BarModifiers.h"

namespace {
// Edges in overlay units with y growing downwards, so top is the smaller number.
struct Span {
  float left, top, right, bottom;
};

// Relies on the strip order left top, right top, left bottom, right bottom: vertices 0 and 3 are
// then opposite corners and give all four edges.
Span spanOf(const eGeoSet& set) {
  const e3fXArray& p = *set.positions();
  return {p[0].x, p[0].y, p[3].x, p[3].y};
}

void expectColour(const ePoint4& c, float r, float g, float b, float a) {
  EXPECT_NEAR(c.x, r, 1e-5f);
  EXPECT_NEAR(c.y, g, 1e-5f);
  EXPECT_NEAR(c.z, b, 1e-5f);
  EXPECT_NEAR(c.w, a, 1e-5f);
}
}  // namespace

TEST(BarMeshModyfier, FillsFromTheLeftEdgeOfItsQuad) {
  struct Case {
    int anchored;
    float value;
    Span span;
  };
  // The quad is 128 x 48 by default and the value is a percentage: 50 gives a width of 128 * 0.5 =
  // 64, counted from 0 when anchored and from -64 when centred; 150 gives 192.
  const Case cases[] = {
      {1, 50, {0, 0, 64, 48}},          // anchored: the quad starts at the origin
      {0, 50, {-64, -24, 0, 24}},       // centred: filled from the left edge of the centred quad
      {0, 0, {-64, -24, -64, 24}},      // empty collapses to a line
      {1, 150, {0, 0, 192, 48}},        // above 100 runs past the width
  };
  eDrawContext ctx;
  for (const Case& c : cases) {
    // A new modifier for each case, so that neither the anchor nor the dirty flag carries over.
    eRefPtr<eBarMeshModyfier> bar(new eBarMeshModyfier);
    eRefPtr<eGeoSet> set = bar->createGeoSet();
    ASSERT_EQ(set->vertexCount(), 4);
    ASSERT_EQ(set->stripCount(), 1);
    EXPECT_EQ((*set->strips())[0], 4);
    EXPECT_EQ(set->texCoords(0), nullptr);
    bar->setAnchored(c.anchored);
    bar->update(c.value);
    bar->apply(set.get(), ctx);
    Span s = spanOf(*set);
    EXPECT_FLOAT_EQ(s.left, c.span.left) << c.value;
    EXPECT_FLOAT_EQ(s.top, c.span.top) << c.value;
    EXPECT_FLOAT_EQ(s.right, c.span.right) << c.value;
    EXPECT_FLOAT_EQ(s.bottom, c.span.bottom) << c.value;
    // apply leaves the modifier clean, which is what lets a later draw skip the rebuild.
    EXPECT_FALSE(bar->isDirty());
  }
}

TEST(BarMeshModyfier, TheRightEdgeRampsFromEmptyToFullColour) {
  eDrawContext ctx;
  eRefPtr<eBarMeshModyfier> bar(new eBarMeshModyfier);
  eRefPtr<eGeoSet> set = bar->createGeoSet();
  bar->update(25);
  bar->apply(set.get(), ctx);
  const eColourArray& c = *set->colours();
  // Vertices 0 and 2 are the left edge and keep the empty colour, red. Vertices 1 and 3 are the
  // right edge, blended by the value: at 25 that is 1 - 0.25 = 0.75 red and 0.25 green.
  expectColour(c[0], 1, 0, 0, 1);
  expectColour(c[2], 1, 0, 0, 1);
  expectColour(c[1], 0.75f, 0.25f, 0, 1);
  expectColour(c[3], 0.75f, 0.25f, 0, 1);
  // Past full the ramp extrapolates.
  bar->update(150);
  bar->apply(set.get(), ctx);
  // At 150 red is 1 - 1.5 = -0.5 and green 1.5; the array holds them unclamped.
  expectColour(c[1], -0.5f, 1.5f, 0, 1);
}

TEST(BarMeshModyfier, RebuildsOnlyWhenDirtyAndWithTheLastValue) {
  eDrawContext ctx;
  eRefPtr<eBarMeshModyfier> bar(new eBarMeshModyfier);
  eRefPtr<eGeoSet> set = bar->createGeoSet();
  bar->setAnchored(1);
  bar->update(10);
  // Two updates before one draw: only the last counts, giving 128 * 0.75 = 96 and not 12.8.
  bar->update(75);
  bar->apply(set.get(), ctx);
  EXPECT_FLOAT_EQ(spanOf(*set).right, 96);
  (*set->positions())[1].x = 5;  // a clean modifier leaves the vertices alone
  bar->apply(set.get(), ctx);
  EXPECT_FLOAT_EQ((*set->positions())[1].x, 5);
  bar->setEmptyColor(0, 0, 1, 1);  // colours alone do not dirty it
  // A new colour therefore reaches the vertices only at the next rebuild.
  EXPECT_FALSE(bar->isDirty());
}

// Unlike the bar above, this modifier has no clean state to skip on: the corner spoiled by hand
// must be written again by the next apply.
TEST(TrivialMeshModifier, WritesTheWholeQuadAtEveryDraw) {
  eDrawContext ctx;
  eRefPtr<eTrivialMeshModifier> quad(new eTrivialMeshModifier);
  eRefPtr<eGeoSet> set = quad->createGeoSet();
  quad->setSize(64, 10);
  quad->apply(set.get(), ctx);
  Span s = spanOf(*set);
  EXPECT_FLOAT_EQ(s.left, -32);
  EXPECT_FLOAT_EQ(s.bottom, 5);
  (*set->positions())[3].x = 0;
  quad->setAnchored(1);
  quad->apply(set.get(), ctx);
  // A second draw with the same settings must give the same quad, so the anchor offset may not add
  // up from draw to draw.
  quad->apply(set.get(), ctx);
  s = spanOf(*set);
  EXPECT_FLOAT_EQ(s.left, 0);
  EXPECT_FLOAT_EQ(s.right, 64);
  EXPECT_FLOAT_EQ(s.bottom, 10);
}

TEST(VerticalBarModifier, GrowsUpFromTheBottomAndIsFullWithoutAMaximum) {
  eDrawContext ctx;
  eRefPtr<eVerticalBarModifier> bar(new eVerticalBarModifier);
  eRefPtr<eGeoSet> set = bar->createGeoSet();
  bar->setAnchored(1);
  bar->setSize(10, 100);
  bar->update(30);
  bar->apply(set.get(), ctx);  // maximum 0: full
  Span s = spanOf(*set);
  EXPECT_FLOAT_EQ(s.top, 0);
  EXPECT_FLOAT_EQ(s.bottom, 100);
  bar->setMaximum(0.5f);  // truncates to 0: still full
  bar->apply(set.get(), ctx);
  EXPECT_FLOAT_EQ(spanOf(*set).top, 0);
  EXPECT_FALSE(std::isnan(spanOf(*set).top));
  bar->setMaximum(120);
  bar->apply(set.get(), ctx);
  s = spanOf(*set);
  // The share is 30 / 120 = 0.25, so the top edge sits at 100 * (1 - 0.25) = 75 and the bottom
  // stays at 100.
  EXPECT_FLOAT_EQ(s.top, 75);
  EXPECT_FLOAT_EQ(s.right, 10);
  // Horizontal turns the same share onto the width, 10 * 0.25 = 2.5, and the full height comes
  // back.
  bar->setHorizontal(true);
  bar->apply(set.get(), ctx);
  s = spanOf(*set);
  EXPECT_FLOAT_EQ(s.top, 0);
  EXPECT_FLOAT_EQ(s.right, 2.5f);
}

TEST(CircularMeshModifier, SweepsTheRingAndMapsTheFilledShare) {
  eDrawContext ctx;
  eRefPtr<eCircularMeshModifier> ring(new eCircularMeshModifier);
  eRefPtr<eGeoSet> set = ring->createGeoSet();
  // 17 pairs, the outer vertex at the even index and the inner one at the odd, swept from the
  // start of the range to the current angle.
  ASSERT_EQ(set->vertexCount(), 34);
  ring->setRadii(10, 20);
  ring->setAngleRange(0, 360);
  ring->setAngle(90);
  ring->apply(set.get(), ctx);
  const e3fXArray& p = *set->positions();
  EXPECT_NEAR(p[0].x, 0, 1e-5f);
  EXPECT_NEAR(p[0].y, 20, 1e-5f);
  EXPECT_NEAR(p[1].y, 10, 1e-5f);
  EXPECT_NEAR(p[32].x, 20, 1e-4f);  // the last pair sits at the current angle
  EXPECT_NEAR(p[33].x, 10, 1e-4f);
  const eTexCoordArray& uv = *set->texCoords(0);
  // The filled share is 90 / 360 = 0.25, and both vertices of the last pair take 32/33 of it,
  // about 0.2424.
  EXPECT_NEAR(uv[33].x, 0.25f * 32 / 33, 1e-6f);
  EXPECT_EQ(uv[33].y, 1);
  EXPECT_NEAR(uv[32].x, 0.25f * 32 / 33, 1e-6f);
  EXPECT_EQ(uv[32].y, 0);
  // An empty angle range gives no NaN.
  ring->setAngleRange(45, 45);
  ring->setAngle(45);
  // With start, end and angle all equal, the filled share would be 0 / 0 if it were divided out.
  ring->apply(set.get(), ctx);
  for (int i = 0; i < 34; ++i) {
    EXPECT_FALSE(std::isnan(uv[i].x)) << i;
    EXPECT_FALSE(std::isnan(p[i].x)) << i;
  }
}

// Each of the 32 triangles has three vertices of its own, the centre first. At hue 94.5 red is
// (120 - 94.5) / 60 = 0.425, with green full.
TEST(FanMeshModyfier, AQuarterFanCoversAQuarterDiscInAQuarterOfTheHsvWay) {
  eDrawContext ctx;
  eRefPtr<eFanMeshModyfier> fan(new eFanMeshModyfier);
  fan->setRadius(10);
  fan->setAngle(90);
  eRefPtr<eGeoSet> set = fan->createGeoSet(32);
  ASSERT_EQ(set->vertexCount(), 96);
  ASSERT_EQ(set->stripCount(), 32);
  fan->apply(set.get(), ctx);
  const e3fXArray& p = *set->positions();
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(p[3 * i].x, 0);
    EXPECT_EQ(p[3 * i].y, 0);
    EXPECT_NEAR(std::hypot(p[3 * i + 1].x, p[3 * i + 1].y), 10, 1e-4f);
    EXPECT_LE(p[3 * i + 1].x, 1e-4f);  // the quarter of negative x and positive y
    EXPECT_GE(p[3 * i + 2].y, -1e-4f);
  }
  EXPECT_NEAR(p[2].x, 0, 1e-4f);  // from straight down the overlay (0, R) ...
  EXPECT_NEAR(p[2].y, 10, 1e-4f);
  EXPECT_NEAR(p[94].x, -10, 1e-4f);  // ... to (-R, 0)
  EXPECT_NEAR(p[94].y, 0, 1e-4f);
  // Green at hue 126 to red at 0: a quarter of the way is hue 94.5.
  for (int v = 0; v < 96; ++v) expectColour((*set->colours())[v], 0.425f, 1, 0, 1);
}

TEST(HsvConversion, RoundTripsAndBreaksTiesTowardRed) {
  struct Case {
    ePoint3 rgb, hsv;
  };
  const Case cases[] = {
      {{0, 1, 0.1f}, {126, 1, 1}},
      {{1, 0, 0}, {0, 1, 1}},
      {{1, 1, 0}, {60, 1, 1}},      // r and g tie: r wins
      {{0, 0, 1}, {240, 1, 1}},
      {{1, 0, 0.5f}, {330, 1, 1}},  // negative hue wraps
      {{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Hue is in degrees: (0, 1, 0.1) gives 120 + 60 * 0.1 = 126, and (1, 0, 0.5) gives -30,
    // wrapped to 330. Greys have no spread between channels, so hue and saturation are 0.
    ePoint3 hsv = rgbToHsv(c.rgb);
    EXPECT_NEAR(hsv.x, c.hsv.x, 1e-4f);
    EXPECT_NEAR(hsv.y, c.hsv.y, 1e-5f);
    EXPECT_NEAR(hsv.z, c.hsv.z, 1e-5f);
    ePoint3 back = hsvToRgb(hsv);
    EXPECT_NEAR(back.x, c.rgb.x, 1e-5f);
    EXPECT_NEAR(back.y, c.rgb.y, 1e-5f);
    EXPECT_NEAR(back.z, c.rgb.z, 1e-5f);
  }
}

TEST(BarModifiers, AreMadeByName) {
  const char* names[] = {"eBarMeshModyfier",      "eTrivialMeshModifier", "eVerticalBarModifier",
                         "eCircularMeshModifier", "eFanMeshModyfier",     "eScoreCounterModifier"};
  for (const char* name : names) {
    const eTypeInfo* type = eTypeInfo::findByName(name);
    ASSERT_NE(type, nullptr) << name;
    ASSERT_NE(type->create, nullptr) << name;
    eRefPtr<eRefCounter> made(static_cast<eRefCounter*>(type->create()));
    EXPECT_TRUE(made->isKindOf<eModifier>()) << name;
  }
  // The base type is registered but has no create function, so it can be found by name but not
  // made.
  EXPECT_EQ(eTypeInfo::findByName("eUIModifierBase")->create, nullptr);
}
