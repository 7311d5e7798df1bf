/*
 * Draws small geometry sets into an OpenGL window, reads pixels or buffers back and compares them
 * with the source data. The fixture gives each test a cleared window, a one-unit-per-pixel
 * projection and a new draw context; pixelAt and texel then bring the screen and the bitmap to one
 * Rgba form. The same quad goes through client arrays, display lists and vertex buffers, which
 * must agree. Tests of vertex buffers skip themselves, wholly or from that point on, when the
 * extension is absent.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "GeometryTestUtil.h"
#include "core/lang/Cloner.h"
#include "engine/input/FrameState.h"
#include "engine/geometry/GeoGL.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "port/gl/TestContext.h"

namespace {
constexpr int SIZE = PORT_GL_TEST_WINDOW_SIZE;
using Rgba = std::array<int, 4>;

class DrawingTest : public testing::Test {
 protected:
  void SetUp() override {
    // A skip inside SetUp also keeps the test body from running, so no GL call is made without a
    // context.
    if (!portGlTestContext()) GTEST_SKIP() << "no X display";
    vboAvailable = GLEW_ARB_vertex_buffer_object;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit equals one pixel, so vertex coordinates can be compared directly with the positions
    // given to pixelAt. Geometry at z = 0 lies inside the -1 to 1 depth range.
    glOrtho(0, SIZE, 0, SIZE, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // With lighting and depth testing off, a pixel shows the plain texture or vertex colour, and a
    // later draw is never rejected by depth left from an earlier one.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    context = std::make_unique<eDrawContext>();
    context->cullState = eObserver::VF_INSIDE;
  }

  static Rgba pixelAt(int x, int y) {
    uint8_t p[4];
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
  }
  static Rgba texel(const eBitmap& b, int x, int y) {
    uint8_t p[4];
    b.getPixel(x, y, false, false, p);
    return {p[0], p[1], p[2], p[3]};
  }

  std::unique_ptr<eDrawContext> context;
};

// A 2 x 2 image of four colours on the whole window, nearest filtering.
eRefPtr<eTriMesh> texturedQuad(eRefPtr<eBitmap>& bitmap) {
  // The caller's pointer receives the image, so the test can compare drawn pixels with it after
  // the material has been built.
  bitmap = new eBitmap(2, 2, eBitmap::RGBA8);
  bitmap->setPixel(0, 0, 0xFF0000FFu);
  bitmap->setPixel(1, 0, 0xFF00FF00u);
  bitmap->setPixel(0, 1, 0xFFFF0000u);
  bitmap->setPixel(1, 1, 0xFFFFFFFFu);
  bitmap->setNoMipmaps(true);
  eRefPtr<eMaterial> material = new eMaterial(bitmap.get());
  material->setTwoSided(true);
  material->layer(0)->setFlags(eTexture::CLAMP_S | eTexture::CLAMP_T | eTexture::NO_MIPMAPS);
  return createTriMeshNode(material.get(), "quad", createQuadGeoSet(SIZE, SIZE, {0, 0, 0, 0}, true).get());
}

TEST_F(DrawingTest, ATexturedMeshLoadedFromAnArchiveDrawsItsImage) {
  eRefPtr<eBitmap> bitmap;
  eRefPtr<eTriMesh> mesh = roundTrip(texturedQuad(bitmap).get());
  // Expected colours come from the loaded bitmap, not from the one saved, so the check is about
  // drawing what the archive delivered.
  eRefPtr<eBitmap> loaded = mesh->material()->layer(0)->bitmap();
  mesh->innerDraw(*context);
  // A quarter of the window falls near the centre of a texel in a 2 x 2 image, well away from the
  // borders where rounding could pick the neighbour.
  EXPECT_EQ(pixelAt(SIZE / 4, SIZE / 4), texel(*loaded, 0, 0));
  EXPECT_EQ(pixelAt(3 * SIZE / 4, SIZE / 4), texel(*loaded, 1, 0));
  EXPECT_EQ(pixelAt(SIZE / 4, 3 * SIZE / 4), texel(*loaded, 0, 1));
  EXPECT_EQ(pixelAt(3 * SIZE / 4, 3 * SIZE / 4), texel(*loaded, 1, 1));
  EXPECT_EQ(context->stats.visibleObjects, 1);
}

TEST_F(DrawingTest, DisplayListsAndVertexBuffersDrawWhatClientArraysDraw) {
  eRefPtr<eBitmap> bitmap;
  eRefPtr<eTriMesh> mesh = texturedQuad(bitmap);
  // No lists or buffers exist yet, so this draw gives the client array result that the other two
  // paths must match.
  mesh->drawGeometry(*context);
  Rgba expected = pixelAt(3 * SIZE / 4, SIZE / 4);
  // Stops the test if the reference pixel is wrong. Were it the clear colour, the later
  // comparisons would pass with nothing drawn at all.
  ASSERT_EQ(expected, texel(*bitmap, 1, 0));

  mesh->createDisplayLists();
  ASSERT_NE(mesh->geoSet()->displayListBase(), 0u);
  // Clearing removes the previous picture, which would otherwise satisfy the next comparison.
  glClear(GL_COLOR_BUFFER_BIT);
  mesh->drawGeometry(*context);
  EXPECT_EQ(pixelAt(3 * SIZE / 4, SIZE / 4), expected);

  if (!vboAvailable) GTEST_SKIP() << "no vertex buffers";
  eRefPtr<eTriMesh> buffered = texturedQuad(bitmap);
  eGeoSet* set = buffered->geoSet();
  set->addArrays(eGeoSet::HAS_NORMALS);
  ASSERT_TRUE(set->createVertexBuffers(buffered.get(), nullptr));
  EXPECT_FALSE(set->colours());
  // The client copy of the coordinates is gone after the upload, so the right pixel below can only
  // come from the buffer.
  EXPECT_FALSE(set->texCoords(0));
  glClear(GL_COLOR_BUFFER_BIT);
  buffered->drawGeometry(*context);
  EXPECT_EQ(pixelAt(3 * SIZE / 4, SIZE / 4), expected);
}

TEST_F(DrawingTest, VertexBufferLayout) {
  if (!vboAvailable) GTEST_SKIP() << "no vertex buffers";
  eRefPtr<eGeoSet> set = new eGeoSet;
  set->setNumVertices(4);
  set->setNumTexCoordSets(2);
  set->addArrays(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_COLOURS | eGeoSet::HAS_TEXCOORDS);
  for (int v = 0; v < 4; ++v) {
    set->positions()->set(v, {float(v), 10, 20, 1});
    set->normals()->set(v, {0, 0, 1, 0});
    // The half value shows the rounding of the byte conversion: 0.5 * 255 = 127.5 is stored as
    // 127.
    set->colours()->set(v, {1, 0.5f, 0, 1});
    set->texCoords(0)->set(v, {0.25f, float(v)});
    set->texCoords(1)->set(v, {0.75f, float(-v)});
  }
  ASSERT_TRUE(set->createVertexBuffers(nullptr, nullptr));
  const eGeoSetBuffers* b = set->buffers();
  // Positions and normals are interleaved as three floats each, 24 bytes a vertex, so four
  // vertices end at 96. Colours take 4 bytes a vertex (96 to 112), then each coordinate set takes
  // 4 * 8 = 32 bytes: 112 to 144 and 144 to 176.
  EXPECT_EQ(b->normalOffset, 12);
  EXPECT_EQ(b->colourOffset, 96);
  EXPECT_EQ(b->texCoordOffsets[0], 112);
  EXPECT_EQ(b->texCoordOffsets[1], 144);
  EXPECT_TRUE(set->hasFlags(eGeoSet::HAS_COLOURS | eGeoSet::HAS_TEXCOORDS));

  uint8_t bytes[176];
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, b->vertexBuffer);
  GLint size = 0;
  glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &size);
  // Must stop the test on a mismatch, because the next call writes size bytes into the 176-byte
  // array.
  ASSERT_EQ(size, 176);
  glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, size, bytes);
  // While a buffer stays bound, GL reads client array pointers as offsets into it, so it is
  // unbound before anything else draws.
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  float vertex1[6];
  // Byte 24 starts the record of vertex 1: three position floats without w, then three normal
  // floats.
  memcpy(vertex1, bytes + 24, sizeof(vertex1));
  EXPECT_EQ(std::vector<float>(vertex1, vertex1 + 6), (std::vector<float>{1, 10, 20, 0, 0, 1}));
  EXPECT_EQ(std::vector<int>(bytes + 96, bytes + 100), (std::vector<int>{255, 127, 0, 255}));
  float uv[2];
  // Vertex 3 of the second set lies at 144 + 24 = 168 and was given (0.75, -3).
  memcpy(uv, bytes + 144 + 8 * 3, sizeof(uv));
  EXPECT_EQ(uv[0], 0.75f);
  EXPECT_EQ(uv[1], -3);
}

TEST_F(DrawingTest, ALayerPastTheUploadedTexCoordSetsDrawsWithoutTexCoords) {
  if (!vboAvailable) GTEST_SKIP() << "no vertex buffers";
  eRefPtr<eBitmap> bitmap;
  eRefPtr<eTriMesh> mesh = texturedQuad(bitmap);
  eGeoSet* set = mesh->geoSet();
  set->addArrays(eGeoSet::HAS_NORMALS);
  ASSERT_TRUE(set->createVertexBuffers(mesh.get(), nullptr));
  // Layer 1 of the material shows the same image; without coordinates every pixel takes texel (0, 0).
  mesh->material()->appendTexture(mesh->material()->layer(0));
  context->setMaterial(mesh->material(), 1);
  // Without blending and with a white current colour, the texel reaches the screen unchanged.
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
  // With no coordinate array enabled, GL uses this current value for all vertices; (0.25, 0.25) is
  // the centre of texel (0, 0).
  glTexCoord2f(0.25f, 0.25f);
  set->draw(*context, 1);
  Rgba corner = texel(*bitmap, 0, 0);
  EXPECT_EQ(pixelAt(SIZE / 4, SIZE / 4), corner);
  // Real coordinates would show texel (1, 1) here, so the same colour in both corners proves that
  // none were used.
  EXPECT_EQ(pixelAt(3 * SIZE / 4, 3 * SIZE / 4), corner);
}

TEST_F(DrawingTest, ClonesShareBuffersUntilTheLastOneGoes) {
  if (!vboAvailable) GTEST_SKIP() << "no vertex buffers";
  eRefPtr<eGeoSet> set = createQuadGeoSet(1, 1, {0, 0, 0, 0}, true);
  set->addArrays(eGeoSet::HAS_NORMALS);
  ASSERT_TRUE(set->createVertexBuffers(nullptr, nullptr));
  GLuint buffer = set->vertexBuffer();
  eRefPtr<eGeoSet> clone;
  {
    // The inner scope ends the cloner before the ownership checks, so nothing it might hold can
    // keep the buffer alive.
    Cloner cloner;
    clone = cloner.cloneAs(set.get());
  }
  EXPECT_EQ(clone->vertexBuffer(), buffer);
  EXPECT_EQ(clone->buffers()->texCoordOffsets[0], set->buffers()->texCoordOffsets[0]);
  // This gives up the set's share of the buffer as well: its own name reads 0, while the clone
  // keeps the GL object.
  set->deleteDisplayLists();
  EXPECT_EQ(set->vertexBuffer(), 0u);
  EXPECT_TRUE(glIsBufferARB(buffer));
  set.release();
  EXPECT_TRUE(glIsBufferARB(buffer));
  // The last holder goes here, and only now may GL forget the buffer name.
  clone.release();
  EXPECT_FALSE(glIsBufferARB(buffer));
}

TEST_F(DrawingTest, StripColoursStepThroughTheDebugPalette) {
  eRefPtr<eGeoSet> set = new eGeoSet;
  set->addArrays(eGeoSet::HAS_POSITIONS);
  set->setNumVertices(12);
  // Three vertical bands, one strip of two triangles each.
  for (int s = 0; s < 3; ++s) {
    float x0 = float(s * SIZE / 3), x1 = float((s + 1) * SIZE / 3);
    // The order bottom left, bottom right, top left, top right makes the strip's two triangles
    // cover the whole band.
    const ePoint4 corners[4] = {{x0, 0, 0, 1}, {x1, 0, 0, 1}, {x0, SIZE, 0, 1}, {x1, SIZE, 0, 1}};
    for (int k = 0; k < 4; ++k) set->positions()->set(4 * s + k, corners[k]);
  }
  // There is no index array, so the lengths consume vertices in order and strip s starts at vertex
  // 4 * s.
  set->setStripArray(indexArray({4, 4, 4}));
  context->setMaterial(nullptr, 0);
  glDisable(GL_CULL_FACE);
  // The key counts are shared state outside the fixture. The count is put back right after the
  // draw so that later tests draw normally.
  debugKeyPressCounts['A'] = 3;
  set->draw(*context, 0);
  debugKeyPressCounts['A'] = 0;
  // Strip s gets (40s, 40s + 40, 40s + 80), so the middle band with s = 1 shows (40, 80, 120).
  EXPECT_EQ(pixelAt(SIZE / 6, SIZE / 2), (Rgba{0, 40, 80, 255}));
  EXPECT_EQ(pixelAt(SIZE / 2, SIZE / 2), (Rgba{40, 80, 120, 255}));
  EXPECT_EQ(pixelAt(5 * SIZE / 6, SIZE / 2), (Rgba{80, 120, 160, 255}));
}

TEST_F(DrawingTest, EnvironmentMappedLayersComputeTheirCoordinatesEachDraw) {
  eRefPtr<eGeoSet> set = createQuadGeoSet(1, 1, {0, 0, 0, 0}, true);
  set->addArrays(eGeoSet::HAS_NORMALS);
  for (int v = 0; v < 4; ++v) set->normals()->set(v, {1, 0, 0, 0});
  set->setTexGenMode(0, eGeoSet::TEXGEN_ENVMAP);
  // Asking for lists before the draw covers a set whose old coordinates could have been recorded;
  // the draw must still compute new ones.
  set->createDisplayLists(nullptr, nullptr);
  set->draw(*context, 0);
  // The normal (1, 0, 0) gives u = 0.49 * 1 + 0.5 and v = 0.49 * 0 + 0.5. The sum is spelled out
  // in floats to match exactly.
  EXPECT_EQ((*set->texCoords(0))[2], (ePoint2{0.49f + 0.5f, 0.5f}));
}
}  // namespace
