/*
 * Tests the steps that merge and simplify scene resources: combining equal bitmaps, textures and
 * materials, baking ambient and overall colours into vertices, and baking, shifting or splitting
 * by texture coordinates. The last part checks convex volumes and visibility nodes. Small builders
 * make a mesh, a material or a strip for each test, and meshes get separate resources unless a
 * test passes the same one twice. Sharing matters in many of the tests, because a pass that
 * changes shared geometry must copy it, reuse an earlier result or stop with a fatal error.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/FatalMessage.h"
#include "core/lang/ClassTable.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialState.h"
#include "engine/material/TexTransform.h"
#include "engine/material/Texture.h"
#include "engine/render/Light.h"
#include "engine/scene/Environment.h"
#include "engine/scene/ResourceCombiners.h"
#include "engine/scene/Scene.h"
#include "engine/scene/VisRecords.h"
#include "engine/scene/prepareVertexData.h"

namespace {
// Without a set the mesh gets its own one of three vertices. A set passed in is shared as it is,
// which is how tests put two meshes on one geometry. The material may be null.
eRefPtr<eTriMesh> meshOf(eGroup* parent, eMaterial* material, eGeoSet* set = nullptr) {
  eRefPtr<eTriMesh> mesh = new eTriMesh();
  mesh->setName("mesh");
  if (!set) {
    set = new eGeoSet();
    set->setNumVertices(3);
    set->addArrays(eGeoSet::HAS_POSITIONS);
  }
  mesh->setGeoSet(set);
  mesh->setMaterial(material);
  parent->attachChild(mesh.get());
  return mesh;
}

// Each call creates a new bitmap, texture and material, so two calls with one name give objects
// that are equal by name but not identical.
eRefPtr<eMaterial> texturedMaterial(const char* bitmapName, int32_t textureFlags = 0) {
  eRefPtr<eBitmap> bitmap = new eBitmap(2, 2, eBitmap::RGBA8);
  bitmap->setName(bitmapName);
  eRefPtr<eMaterial> m = new eMaterial(bitmap.get());
  m->layer(0)->setFlags(textureFlags);
  return m;
}

// ---- combiners ----

TEST(ResourceCombiners, BitmapsByNameThenTexturesThenMaterials) {
  eRefPtr<eGroup> root = new eGroup();
  eRefPtr<eMaterial> a = texturedMaterial("Rock.tga");
  eRefPtr<eMaterial> b = texturedMaterial("ROCK.TGA", eTexture::NO_MIPMAPS);
  eRefPtr<eMaterial> unnamed1 = texturedMaterial("");
  eRefPtr<eMaterial> unnamed2 = texturedMaterial("");
  eRefPtr<eTriMesh> ma = meshOf(root.get(), a.get());
  eRefPtr<eTriMesh> mb = meshOf(root.get(), b.get());
  meshOf(root.get(), unnamed1.get());
  meshOf(root.get(), unnamed2.get());

  // The stages build on each other. The bitmap names match without regard to case, so b takes a's
  // bitmap; only then do the textures refer to the same bitmap and combine, and only then are the
  // materials equal. The result of a stage is its number of replacements.
  EXPECT_EQ(runImageCombiner(root.get(), false), 1);
  EXPECT_EQ(b->layer(0)->bitmap(), a->layer(0)->bitmap());
  EXPECT_NE(unnamed1->layer(0)->bitmap(), unnamed2->layer(0)->bitmap());
  EXPECT_EQ(runTextureCombiner(root.get(), false), 1);
  // The textures combine although just one of them has the no-mipmap bit, so that bit does not
  // take part in the comparison.
  EXPECT_EQ(b->layer(0), a->layer(0));
  EXPECT_EQ(a->layer(0)->flags(), 0) << "the kept texture keeps its own no-mipmap bit";
  EXPECT_EQ(runMaterialStateCombiner(root.get(), false), 0);
  EXPECT_EQ(runMaterialCombiner(root.get(), false), 1);
  EXPECT_EQ(mb->material(), a.get());
  EXPECT_EQ(runMaterialCombiner(root.get(), false), 0) << "counts are replacements, not distinct objects";
}

TEST(ResourceCombiners, MaterialEqualityRules) {
  eRefPtr<eMaterialState> state = new eMaterialState();
  eRefPtr<eMaterial> plain = new eMaterial();
  eRefPtr<eMaterial> withState = new eMaterial();
  withState->setState(state.get());
  // The comparison is not symmetric. A first material without a state accepts a second one that
  // has a state, but not the other way round, so the order of the arguments matters to callers.
  EXPECT_TRUE(materialsCombine(plain.get(), withState.get(), false));
  EXPECT_FALSE(materialsCombine(withState.get(), plain.get(), false));

  struct Case {
    const char* what;
    void (*change)(eMaterial&);
    bool equal;
  };
  // Each row changes one property of an otherwise default material. The alpha reference alone
  // makes no difference here, because the alpha test is off; the pair after the loop has the test
  // on and must then differ.
  const Case cases[] = {
      {"name", [](eMaterial& m) { m.setName("other"); }, true},
      {"transparent layer", [](eMaterial& m) { m.setTransparentLayer(0.5f); }, true},
      {"no-texture bit", [](eMaterial& m) { m.setFlags(uint8_t(m.flags() | eMaterial::NO_TEXTURE)); }, true},
      {"two-sided", [](eMaterial& m) { m.setTwoSided(true); }, false},
      {"on top", [](eMaterial& m) { m.setFlags(uint8_t(m.flags() | eMaterial::ON_TOP)); }, false},
      {"blend", [](eMaterial& m) { m.setBlend(true); }, false},
      {"alpha reference", [](eMaterial& m) { m.setAlphaRef(0.25f); }, true},
      {"layers", [](eMaterial& m) { m.appendTexture(new eTexture()); }, false},
      {"surface", [](eMaterial& m) { m.setSurface(eSurfaceProps{0, 1, 0}); }, false},
  };
  for (const Case& c : cases) {
    eRefPtr<eMaterial> changed = new eMaterial();
    c.change(*changed);
    EXPECT_EQ(materialsCombine(plain.get(), changed.get(), false), c.equal) << c.what;
  }
  eRefPtr<eMaterial> testedA = new eMaterial();
  eRefPtr<eMaterial> testedB = new eMaterial();
  testedA->setAlphaTest(true);
  testedB->setAlphaTest(true);
  testedB->setAlphaRef(testedA->alphaRef() + 0.5f);
  EXPECT_FALSE(materialsCombine(testedA.get(), testedB.get(), false));
}

TEST(ResourceCombiners, DepthlessSubtreesKeepTheirMaterials) {
  eRefPtr<eGroup> root = new eGroup();
  eRefPtr<eMaterial> a = texturedMaterial("a");
  // Has the same bitmap name as a, so it would be combined if it were not for the group around it.
  eRefPtr<eMaterial> b = texturedMaterial("a");
  meshOf(root.get(), a.get());
  // A group that answers the depthless class record, as the depthless node does.
  struct Depthless : eGroup {
    // The combiner recognises the node by the class record it reports and not by its C++ type, so
    // overriding this method is enough to shield the subtree.
    eTypeInfo* getTypeInfo() const override { return eTypeInfo::getTypeInfo(eCombineAction::DEPTHLESS_UID); }
  };
  eRefPtr<eGroup> shielded(new Depthless());
  root->attachChild(shielded.get());
  eRefPtr<eTriMesh> inside = meshOf(shielded.get(), b.get());
  combineSceneResources(root.get(), false);
  EXPECT_EQ(inside->material(), b.get());
  // Bitmaps are checked as well as materials, because the subtree must be left out of the earlier
  // stages too.
  EXPECT_NE(b->layer(0)->bitmap(), a->layer(0)->bitmap());
}

// ---- vertex colours ----

eRefPtr<eMaterial> litMaterial(bool lit, ePoint4 emissive = {0.5f, 0.5f, 0.5f, 1}) {
  eRefPtr<eMaterialState> state = new eMaterialState();
  state->setLit(lit);
  state->emissive = emissive;
  eRefPtr<eMaterial> m = new eMaterial();
  m->setState(state.get());
  return m;
}

TEST(VertexColours, AmbientIsBakedIntoLitMeshesOnce) {
  eRefPtr<eScene> scene = new eScene();
  scene->setAmbientColor(0.1f, 0.2f, 0.3f, 1);
  eRefPtr<eEnvironment> env = new eEnvironment();
  scene->attachChild(env.get());
  eRefPtr<eDirectionalLight> light = new eDirectionalLight();
  // Added to the scene's ambient colour for meshes below the environment that holds this light.
  for (int i = 0; i < 4; ++i) light->ambient[i] = 0.1f;
  env->addLight(light.get());

  eRefPtr<eMaterial> lit = litMaterial(true);
  eRefPtr<eGeoSet> shared = new eGeoSet();
  shared->setNumVertices(3);
  shared->addArrays(eGeoSet::HAS_POSITIONS);
  eRefPtr<eTriMesh> first = meshOf(env.get(), lit.get(), shared.get());
  eRefPtr<eTriMesh> second = meshOf(env.get(), lit.get(), shared.get());
  eRefPtr<eTriMesh> unlit = meshOf(env.get(), litMaterial(false).get());

  convertAmbientToVertexColor(scene.get());
  // The set has other users, so the first mesh gets a coloured copy and the shared set stays
  // without colours.
  ASSERT_NE(first->geoSet(), shared.get());
  EXPECT_EQ(second->geoSet(), first->geoSet()) << "the second mesh hits the cache";
  const ePoint4 c = (*first->geoSet()->colours())[0];
  // Emissive, scene ambient and light ambient add up: 0.5 + 0.1 + 0.1 = 0.7 in x, with 0.2 and 0.3
  // from the scene giving 0.8 and 0.9 in y and z. The alpha ends at 1.
  EXPECT_FLOAT_EQ(c.x, 0.7f);
  EXPECT_FLOAT_EQ(c.y, 0.8f);
  EXPECT_FLOAT_EQ(c.z, 0.9f);
  EXPECT_FLOAT_EQ(c.w, 1.0f);
  EXPECT_EQ(shared->colours(), nullptr);
  EXPECT_EQ(unlit->geoSet()->colours(), nullptr);

  convertAmbientToVertexColor(scene.get());
  // Adding the ambient light again would have given 0.9.
  EXPECT_FLOAT_EQ((*first->geoSet()->colours())[0].x, 0.7f) << "a marked set is not converted twice";
  // The ambient light now lives in the vertices. Its colour is cleared in the scene so that it is
  // not counted twice, which is why this comes after the last conversion.
  finishAmbientConversion();
  EXPECT_EQ(scene->ambientColor()[0], 0);
  EXPECT_EQ(scene->ambientColor()[3], 1);
  eScene::setCurrent(nullptr);
}

TEST(VertexColours, OverallColourBecomesVertexColour) {
  eRefPtr<eGroup> root = new eGroup();
  // An unlit mesh gets the emissive colour of its state.
  eRefPtr<eTriMesh> byState = meshOf(root.get(), litMaterial(false, {0.25f, 0.5f, 0.75f, 1}).get());
  eRefPtr<eTriMesh> byMask = meshOf(root.get(), nullptr);
  // With no material the mask supplies the colour. Its lowest byte is red, so 0x0000FF gives 1, 0,
  // 0.
  byMask->setColorMask(0x0000FF);
  eRefPtr<eTriMesh> kept = meshOf(root.get(), nullptr);
  // A mesh that refuses the material colour must not be given vertex colours.
  kept->setNoMaterialColor();
  convertOverallColorToPerVertexColor(root.get(), ePoint4{1, 1, 1, 1});
  EXPECT_FLOAT_EQ((*byState->geoSet()->colours())[2].y, 0.5f);
  EXPECT_FLOAT_EQ((*byMask->geoSet()->colours())[0].x, 1.0f);
  EXPECT_FLOAT_EQ((*byMask->geoSet()->colours())[0].y, 0.0f);
  EXPECT_EQ(kept->geoSet()->colours(), nullptr);
}

// ---- texture coordinates ----

class ConstantFloat : public eFloatCtrl {
 public:
  explicit ConstantFloat(float v) : m_value(v) {}
  // Gives the same value for any time, so a scale driven by it can be baked into the coordinates.
  float evaluate(float) const override { return m_value; }

 private:
  float m_value;
};

// A strip of n vertices whose coordinates run u = first, first + step, ...
eRefPtr<eGeoSet> uvStrip(int n, float first, float step, bool indexed) {
  eRefPtr<eGeoSet> set = new eGeoSet();
  set->setNumVertices(n);
  set->addArrays(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_TEXCOORDS);
  for (int v = 0; v < n; ++v) {
    (*set->positions())[v] = ePoint4{float(v), 0, 0, 1};
    (*set->texCoords(0))[v] = ePoint2{first + step * float(v), 0.5f};
  }
  // A single strip covers all n vertices. Without an index array it runs through them in order;
  // the indexed form spells out the same order as 0 to n - 1.
  eRefPtr<eIndexArray> strips = new eIndexArray(1);
  (*strips)[0] = uint16_t(n);
  set->setStripArray(strips.get());
  if (indexed) {
    eRefPtr<eIndexArray> indices = new eIndexArray(n);
    for (int v = 0; v < n; ++v) (*indices)[v] = uint16_t(v);
    set->setIndexArray(indices.get());
  }
  return set;
}

TEST(TexCoords, ConstantScalesAreBakedIn) {
  eRefPtr<eGroup> root = new eGroup();
  eRefPtr<eMaterial> m = texturedMaterial("t");
  eRefPtr<eTexTransform> transform = new eTexTransform();
  transform->setUScale(new ConstantFloat(2));
  m->layer(0)->setTransform(transform.get());
  eRefPtr<eTriMesh> mesh = meshOf(root.get(), m.get(), uvStrip(3, 0.75f, 0, false).get());
  unscaleTexCoords(root.get());
  // Scaling is done around the middle of the texture: (0.75 - 0.5) * 2 + 0.5 = 1, where a plain
  // product would give 1.5.
  EXPECT_FLOAT_EQ((*mesh->geoSet()->texCoords(0))[0].x, 1.0f);
  EXPECT_FLOAT_EQ((*mesh->geoSet()->texCoords(0))[0].y, 0.5f);
  // The controller is removed once its scale is in the coordinates; otherwise it would be applied
  // a second time when drawing.
  EXPECT_EQ(transform->uScale(), nullptr);
}

TEST(TexCoords, ASharedTransformThatCannotBeUnscaledEverywhereIsFatal) {
  eRefPtr<eGroup> root = new eGroup();
  root->setName("root");
  eRefPtr<eMaterial> m = texturedMaterial("t");
  eRefPtr<eTexTransform> transform = new eTexTransform();
  transform->setVScale(new ConstantFloat(3));
  m->layer(0)->setTransform(transform.get());
  // Three meshes use one transform. The first two also share this set, while the third has a set
  // of its own, and the fatal message names that third mesh.
  eRefPtr<eGeoSet> shared = uvStrip(3, 0, 0.1f, false);
  meshOf(root.get(), m.get(), shared.get());
  meshOf(root.get(), m.get(), shared.get());
  eRefPtr<eTriMesh> own = meshOf(root.get(), m.get(), uvStrip(3, 0, 0.1f, false).get());
  own->setName("own");
  EXPECT_EQ(fatalMessageOf([&] { unscaleTexCoords(root.get()); }), "unscaleTexCoords: root/own - not implemented.");
}

TEST(TexCoords, ShiftingRespectsClampsAndLongStripsSplit) {
  struct Case {
    int32_t flags;
    float expectedFirstU;
  };
  // The strip runs from 3.2 to 3.8. Moving it by the whole number 3 looks the same on a repeating
  // texture and gives 0.2. A clamped texture would show something else after the shift, so there
  // the values must stay.
  for (const Case& c : {Case{0, 0.2f}, Case{eTexture::CLAMP_S, 3.2f}}) {
    eRefPtr<eGroup> root = new eGroup();
    eRefPtr<eTriMesh> mesh =
        meshOf(root.get(), texturedMaterial("t", c.flags).get(), uvStrip(3, 3.2f, 0.3f, false).get());
    normalizeTexCoords(root.get());
    EXPECT_NEAR((*mesh->geoSet()->texCoords(0))[0].x, c.expectedFirstU, 1e-5) << c.flags;
  }

  // 2 x 2 texels: a span of 1792 texels is 896 repeats.
  eRefPtr<eGroup> root = new eGroup();
  // The strip is 200 * 7 = 1400 repeats long and exceeds the limit of 896, so it has to be cut.
  eRefPtr<eTriMesh> mesh = meshOf(root.get(), texturedMaterial("t").get(), uvStrip(8, 0, 200, true).get());
  normalizeTexCoords(root.get());
  const eGeoSet& set = *mesh->geoSet();
  ASSERT_EQ(set.stripCount(), 2);
  EXPECT_EQ((*set.strips())[0], 4);
  EXPECT_EQ((*set.strips())[1], 6);
  ASSERT_EQ(set.indexCount(), 10);
  // The second strip repeats entries 2 and 3, because a strip needs the two previous vertices to
  // form triangle 2, 3, 4. That makes 8 + 2 = 10 entries. Starting at an even entry also keeps the
  // facing of the triangles unchanged.
  const uint16_t expected[10] = {0, 1, 2, 3, 2, 3, 4, 5, 6, 7};
  for (int i = 0; i < 10; ++i) EXPECT_EQ((*set.indices())[i], expected[i]) << i;
}

// ---- convex volumes ----

eConvexVolume unitBox() {
  eConvexVolume v;
  // The normals point inwards, and a point is inside when x, y, z times the normal plus w is not
  // negative. The second plane, for example, gives 1 - x, which is 0 at x = 1.
  const ePoint4 planes[] = {{1, 0, 0, 0}, {-1, 0, 0, 1}, {0, 1, 0, 0}, {0, -1, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 1}};
  for (const ePoint4& p : planes) v.planes.append(p);
  return v;
}

TEST(ConvexVolumes, PointAndSphereTests) {
  eConvexVolume box = unitBox();
  // A point lying exactly on a plane counts as inside.
  EXPECT_TRUE(box.containsPoint({0, 0.5f, 0.5f}));
  EXPECT_FALSE(box.containsPoint({-0.01f, 0.5f, 0.5f}));
  // A sphere may lie outside a plane by up to its radius: -0.25 with radius 0.25 just touches the
  // box and counts, while -0.3 does not.
  EXPECT_TRUE(box.containsSphere({-0.25f, 0.5f, 0.5f}, 0.25f));
  EXPECT_FALSE(box.containsSphere({-0.3f, 0.5f, 0.5f}, 0.25f));
  // A volume without planes excludes nothing and contains any point, whereas the set below, having
  // no volumes, contains none.
  EXPECT_TRUE(eConvexVolume().containsPoint({9, 9, 9}));

  eConvexVolumeSet set;
  EXPECT_FALSE(set.containsPoint({0.5f, 0.5f, 0.5f}));
  set.volumes.append(box);
  // The centre is 1 beyond the plane at x = 1, so radius 1 just reaches the box and 0.9 falls
  // short.
  EXPECT_TRUE(set.containsSphere(eSphere{{2, 0.5f, 0.5f}, 1}));
  EXPECT_FALSE(set.containsSphere(eSphere{{2, 0.5f, 0.5f}, 0.9f}));

  eBox2 bounds = set.computeBounds2D();
  EXPECT_NEAR(bounds.minX, 0, 1e-5);
  EXPECT_NEAR(bounds.maxX, 1, 1e-5);
  EXPECT_NEAR(bounds.maxY, 1, 1e-5);

  eConvexVolume many;
  // One plane more than the outline code accepts. The planes stand evenly around the origin at
  // distance 1, so it is their number and not their shape that leaves this volume out of the
  // bounds.
  for (int i = 0; i < eConvexVolume::MAX_OUTLINE_PLANES + 1; ++i) {
    float a = 6.2831853f * float(i) / float(eConvexVolume::MAX_OUTLINE_PLANES + 1);
    many.planes.append(ePoint4{std::cos(a), std::sin(a), 0, 1});
  }
  eConvexVolume flat;
  // A single plane facing along z has no outline in x and y, so this volume adds nothing to the
  // bounds either.
  flat.planes.append(ePoint4{0, 0, 1, 0});
  eConvexVolumeSet noOutline;
  noOutline.volumes.append(many);
  noOutline.volumes.append(flat);
  EXPECT_TRUE(noOutline.computeBounds2D().isEmpty());
}

TEST(ConvexVolumes, VisNodeCentreAndMask) {
  eVisNode node;
  const ePoint3 corners[4] = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 2}};
  for (int i = 0; i < 4; ++i) node.corners[i] = corners[i];
  // The centre is the mean of the four corners: (0 + 2 + 2 + 0) / 4 = 1 in x, 8 / 4 = 2 in y and 2
  // / 4 = 0.5 in z.
  ePoint3 c = node.centre();
  EXPECT_FLOAT_EQ(c.x, 1);
  EXPECT_FLOAT_EQ(c.y, 2);
  EXPECT_FLOAT_EQ(c.z, 0.5f);
  // A bit above 31 shows that the mask really is handled in 64 bits; the expected value is shifted
  // as uint64_t for the same reason.
  node.setMaskBit(40);
  node.setMaskBit(0);
  EXPECT_EQ(node.mask, (uint64_t(1) << 40) | 1);
}
}  // namespace
