/*
 * Exercises texture transforms, textures, materials and material states through their public
 * calls, mostly by setting values and reading them back. Where drawing would be needed, a
 * recording context stands in for the real one and keeps the calls it receives, so the tests
 * compare lists instead of pixels. Archive tests write an object, read it back at the current
 * version, and repeat this one version number before a format change to pin down what older data
 * yields. Clone tests check which parts the copy shares with its source by comparing pointers.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/lang/Cloner.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/input/FrameState.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialContext.h"
#include "material/MaterialTestUtil.h"

namespace {

// Records what textures and materials ask of the draw context.
class RecordingContext : public eMaterialContext {
 public:
  // Installs itself as the global context because calls such as uploadTextures() and a material's
  // destruction are given no context argument. Declare it before the materials in a test: locals
  // die in reverse order, so the materials then go while it is still installed.
  RecordingContext() { setGlobal(this); }
  ~RecordingContext() { setGlobal(nullptr); }
  void setTextureParams(int32_t flags) override { params.push_back(flags); }
  void setTexTransform(eTexTransform* transform) override { transforms.push_back(transform); }
  void forgetMaterial(eMaterial* material) override { forgotten.push_back(material); }

  std::vector<int32_t> params;
  std::vector<eTexTransform*> transforms;
  std::vector<eMaterial*> forgotten;
};

eFloatCtrl* constant(float v) { return new eLeafCtrl<eFloatKey>(v); }

TEST(TexTransform, MatrixScalesAroundTheCentreAndUsesFractionalOffsets) {
  eRefPtr<eTexTransform> t(new eTexTransform);
  float m[16];
  t->getMatrix(0, m);
  // Indexes 0, 5, 10 and 15 are the diagonal of the 4x4 matrix, so a transform without controllers
  // must give the identity.
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;

  struct Case {
    float uOffset, vOffset, expectedU, expectedV;
  };
  // Only the fraction above the next lower whole number counts, and u is negated while v is not. A
  // u offset of 2.25 leaves 0.25 and gives -0.25; -0.25 lies 0.75 above -1 and gives -0.75; a v
  // offset of 3.5 gives +0.5.
  for (const Case& c : {Case{2.25f, 0, -0.25f, 0}, Case{-0.25f, 0, -0.75f, 0}, Case{0, 3.5f, 0, 0.5f}}) {
    t->setUOffset(constant(c.uOffset));
    t->setVOffset(constant(c.vOffset));
    t->getMatrix(0, m);
    EXPECT_FLOAT_EQ(m[12], c.expectedU) << c.uOffset;
    EXPECT_FLOAT_EQ(m[13], c.expectedV) << c.vOffset;
  }
  // Null takes the offset controllers away again, so the translation checked below comes from the
  // scale alone.
  t->setUOffset(nullptr);
  t->setVOffset(nullptr);
  t->setUScale(constant(2));
  t->getMatrix(0, m);
  EXPECT_FLOAT_EQ(m[0], 2);
  EXPECT_FLOAT_EQ(m[12], -0.5f);  // u' = 2 (u - 0.5) + 0.5 keeps the centre
  EXPECT_FLOAT_EQ(t->getVScale(0), 1);
}

TEST(Texture, ApplySetsParametersAndTransformThroughTheContext) {
  RecordingContext ctx;
  eRefPtr<eTexTransform> transform(new eTexTransform);
  eRefPtr<eTexture> texture(new eTexture(new eBitmap));
  texture->setFlags(eTexture::CLAMP_T | eTexture::NO_MIPMAPS);
  texture->setTransform(transform.get());
  texture->apply(ctx);
  EXPECT_EQ(ctx.params, (std::vector<int32_t>{eTexture::CLAMP_T | eTexture::NO_MIPMAPS}));
  EXPECT_EQ(ctx.transforms, (std::vector<eTexTransform*>{transform.get()}));
  EXPECT_EQ(eBitmap::bindCount(), 0);  // an empty bitmap is not bound
}

TEST(Texture, SampleWrapsOnlyUnclampedAxes) {
  eRefPtr<eBitmap> b(new eBitmap(2, 2, eBitmap::RGBA8));
  // Numbers the texels 1 to 4 row by row, so the first byte of a sample tells which texel was
  // read.
  for (int i = 0; i < 4; ++i) b->setPixel(i % 2, i / 2, uint32_t(i + 1));
  eRefPtr<eTexture> t(new eTexture(b.get()));
  uint8_t c[4];
  // u = 1.0 lies one column past the end of a two-texel row. Repeating brings it back to column 0
  // (value 1), while clamping holds it at column 1 (value 2).
  t->sample(1.0f, 0, c);
  EXPECT_EQ(c[0], 1);  // wrapped to column 0
  t->setFlags(eTexture::CLAMP_S);
  t->sample(1.0f, 0, c);
  EXPECT_EQ(c[0], 2);
}

TEST(Texture, OldArchivesStoreRepeatSwitches) {
  eRefPtr<eTexture> t(new eTexture);
  t->setFlags(eTexture::LINEAR_MAG | eTexture::CLAMP_T);
  t->setParameter(3);
  // One below the version that introduced stored flags, so both writing and reading take the older
  // branch. The flags survive it, but the parameter 3 is lost and reads as 0.
  const int32_t oldVersion = eTexture::VERSION_FLAGS - 1;
  std::vector<uint8_t> bytes = saveToBytes(t.get(), oldVersion);
  eRefPtr<eTexture> loaded = loadFromBytes<eTexture>(bytes, oldVersion);
  EXPECT_EQ(loaded->flags(), 6);
  EXPECT_EQ(loaded->parameter(), 0);
  eRefPtr<eTexture> current = roundTrip<eTexture>(t.get());
  EXPECT_EQ(current->flags(), 6);
  EXPECT_EQ(current->parameter(), 3);
}

TEST(Texture, CloneSharesBitmapAndTransform) {
  eRefPtr<eTexture> t(new eTexture(new eBitmap(1, 1, eBitmap::RGBA8)));
  t->setTransform(new eTexTransform);
  t->setFlags(9);
  Cloner cloner;
  eRefPtr<eTexture> copy(cloner.cloneAs(t.get()));
  EXPECT_NE(copy.get(), t.get());
  // The clone is a new texture holding the same bitmap and transform pointers, so a change made to
  // either through one texture shows in the other.
  EXPECT_EQ(copy->bitmap(), t->bitmap());
  EXPECT_EQ(copy->transform(), t->transform());
  EXPECT_EQ(copy->flags(), 9);
}

TEST(Material, LayersFlagsAndClone) {
  eRefPtr<eMaterial> m(new eMaterial(new eBitmap(4, 4, eBitmap::RGBA8)));
  ASSERT_EQ(m->layerCount(), 1);
  EXPECT_EQ(m->layer(0)->flags(), eTexture::DEFAULT_FLAGS);
  // A null layer has two causes: an index past the end, as here, or a slot that exists but is
  // empty, as layer 2 is after setNumTextures(3). Check layerCount() to tell them apart.
  EXPECT_EQ(m->layer(5), nullptr);
  m->setNumTextures(3);
  EXPECT_EQ(m->layerCount(), 3);
  EXPECT_EQ(m->layer(2), nullptr);
  m->setNumTextures(1);
  // The cast selects the texture constructor, since a bare nullptr would also fit a bitmap
  // pointer. A null texture here adds no layer, whereas appendTexture(nullptr) adds an empty one.
  EXPECT_EQ(eMaterial(static_cast<eTexture*>(nullptr)).layerCount(), 0);

  m->setFlags(eMaterial::ALPHA_TEST | eMaterial::ON_TOP);
  m->setBlend(true);
  m->setTwoSided(true);
  EXPECT_EQ(m->flags(), 0x4B);
  EXPECT_TRUE(m->isTransparent());
  m->setBlend(false);
  m->setAlphaTest(false);
  // Switching off blending and alpha test removes 0x0A together: 0x4B - 0x0A = 0x41, which is what
  // two-sided and on-top leave.
  EXPECT_EQ(m->flags(), 0x41);

  m->setState(new eMaterialState);
  m->setName("stone");
  Cloner cloner;
  eRefPtr<eMaterial> copy(cloner.cloneAs(m.get()));
  // Layers and state are shared with the copy by pointer; the flags and name are compared by
  // value.
  EXPECT_EQ(copy->layer(0), m->layer(0));
  EXPECT_EQ(copy->state(), m->state());
  EXPECT_EQ(copy->flags(), m->flags());
  EXPECT_STREQ(copy->name().c_str(), "stone");
}

TEST(Material, ArchiveRoundTripAndOldBlendedAlphaTest) {
  eRefPtr<eMaterial> m(new eMaterial(new eBitmap(2, 2, eBitmap::RGBA8)));
  // The empty second layer has to survive the archive as a null slot, keeping the layer count at
  // 2.
  m->appendTexture(nullptr);
  m->setFlags(0x0A);
  m->setState(new eMaterialState);
  m->state()->shininess = 12;
  m->setSurface(eSurfaceProps{eSurfaceProps::WATER, 3, 4});
  m->setName("water");
  m->setAlphaRef(0.5f);
  m->setTransparentLayer(2);
  eRefPtr<eMaterial> loaded = roundTrip<eMaterial>(m.get());
  EXPECT_EQ(loaded->layerCount(), 2);
  ASSERT_NE(loaded->layer(0), nullptr);
  EXPECT_EQ(loaded->layer(0)->bitmap()->width(), 2);
  EXPECT_EQ(loaded->layer(1), nullptr);
  EXPECT_EQ(loaded->flags(), 0x0A);
  EXPECT_EQ(loaded->state()->shininess, 12);
  EXPECT_EQ(loaded->surface(), m->surface());
  EXPECT_STREQ(loaded->name().c_str(), "water");
  EXPECT_EQ(loaded->alphaRef(), 0.5f);
  EXPECT_EQ(loaded->transparentLayer(), 2);

  const int32_t old = eMaterial::VERSION_ALPHA_TEST_ALONE - 1;
  eRefPtr<eMaterial> older = loadFromBytes<eMaterial>(saveToBytes(m.get(), old), old);
  // In the older form, blending and alpha test set together (0x0A) come back as 0x08, so one of
  // the two bits is dropped on the way.
  EXPECT_EQ(older->flags(), 0x08);
  ASSERT_NE(older->state(), nullptr);
  EXPECT_EQ(older->state()->shininess, 0);
  // The old form packs the kind entry and the sound nibble into one value: entry 0, sound nibble 1.
  EXPECT_EQ(older->surface(), (eSurfaceProps{0, 0x1000, 0}));
}

TEST(Material, DestructionIsForgottenByTheContext) {
  RecordingContext ctx;
  eMaterial* raw = new eMaterial;
  eRefPtr<eMaterial> m(raw);
  // Drops the sole reference and so destroys the material. From here on raw serves just as an
  // address to compare and must not be dereferenced.
  m.release();
  EXPECT_EQ(ctx.forgotten, (std::vector<eMaterial*>{raw}));
}

TEST(Material, UploadTexturesAppliesLayersWithPixels) {
  RecordingContext ctx;
  eRefPtr<eMaterial> m(new eMaterial(new eBitmap));
  // Neither layer has pixels, one holding an empty bitmap and the other being an empty slot, so
  // the upload must skip both and leave the context untouched.
  m->appendTexture(nullptr);
  m->uploadTextures();
  EXPECT_TRUE(ctx.params.empty());
  EXPECT_EQ(fatalMessageOf([&] { m->removed(); }), "removed");
}

TEST(Material, TextsAndDump) {
  eRefPtr<eMaterial> m(new eMaterial);
  m->setFlags(eMaterial::TWO_SIDED | eMaterial::ON_TOP);
  EXPECT_STREQ(m->toString().c_str(), "2sided onTop no texture<NORMAL><GRASS>");

  m->setFlags(eMaterial::TWO_SIDED | (eMaterial::TM_ADDITIVE << eMaterial::BLEND_SHIFT) | eMaterial::ALPHA_TEST);
  m->setTransparentLayer(1.5f);
  std::ostringstream os;
  m->dump(os, 2);
  const std::string line = os.str();
  EXPECT_EQ(line.substr(0, 16), "       Material:");
  EXPECT_NE(line.find(" / rc: 1: 0 maps, 2sided, transparent, alphaTest, TM_ADDITIVE, transpLayer: 1.5, <NORMAL><GRASS><no MS>\n"),
            std::string::npos)
      << line;

  m->appendTexture(nullptr);
  // Raised for this one dump, which has to list its layers, and put back to 0 because the counters
  // are global and would carry over into later tests.
  debugKeyPressCounts['T'] = 1;
  std::ostringstream layers;
  m->dump(layers, 0);
  debugKeyPressCounts['T'] = 0;
  EXPECT_NE(layers.str().find("\n       <no texture>\n"), std::string::npos) << layers.str();
  EXPECT_STREQ(eMaterial::blendModeName(3), "TM_<unknown>");
}

TEST(MaterialState, EqualityComparesEmissiveLitAndSpecular) {
  eRefPtr<eMaterialState> a(new eMaterialState), b(new eMaterialState);
  b->diffuse = ePoint4{1, 0, 0, 1};
  b->ambient = ePoint4{0, 1, 0, 1};
  // Differing diffuse and ambient colours do not make two states unequal.
  EXPECT_TRUE(a->equals(b.get()));
  a->specular = ePoint4{0.00005f, 0, 0, 1};
  b->specular = ePoint4{0, 0, 0, 0};
  b->shininess = 5;
  // A specular of 0.00005 counts as black, and so does its partner's 0. With both black, neither
  // their alpha (1 against 0) nor the shininess (0 against 5) matters. Once both are 0.5, the same
  // shininess difference makes the states unequal.
  EXPECT_TRUE(a->equals(b.get()));
  a->specular = ePoint4{0.5f, 0, 0, 1};
  b->specular = a->specular;
  EXPECT_FALSE(a->equals(b.get()));
  b->shininess = 0;
  EXPECT_TRUE(a->equals(b.get()));
  b->setLit(false);
  EXPECT_FALSE(a->equals(b.get()));
  EXPECT_FALSE(a->equals(nullptr));
}

TEST(MaterialState, OldArchivesDefaultTheMissingFields) {
  eRefPtr<eMaterialState> s(new eMaterialState);
  s->diffuse = ePoint4{1, 1, 1, 1};
  s->emissive = ePoint4{1, 0, 0, 1};
  s->shininess = 4;
  s->setLit(false);
  const int32_t v112 = 112;
  eRefPtr<eMaterialState> old = loadFromBytes<eMaterialState>(saveToBytes(s.get(), v112), v112);
  EXPECT_EQ(old->diffuse.x, 0.5f);
  EXPECT_EQ(old->emissive.x, 0);
  // The alpha read from the older form is 0, unlike a newly made state, whose emissive and
  // specular alpha are 1.
  EXPECT_EQ(old->emissive.w, 0);
  EXPECT_EQ(old->specular.w, 0);
  EXPECT_EQ(old->shininess, 0);
  EXPECT_TRUE(old->isLit());
  eRefPtr<eMaterialState> current = roundTrip<eMaterialState>(s.get());
  EXPECT_EQ(current->diffuse.x, 1);
  EXPECT_EQ(current->emissive.x, 1);
  EXPECT_EQ(current->shininess, 4);
  EXPECT_FALSE(current->isLit());
}

TEST(MaterialState, Texts) {
  eRefPtr<eMaterialState> s(new eMaterialState);
  const std::string text = s->toString().c_str();
  EXPECT_EQ(text.substr(0, 6), "MS: 0x");
  // The ten characters after "0x" are left out of the comparison, and the text is matched again
  // from index 16.
  EXPECT_EQ(text.substr(16),
            "[A3D]E:[0.00,0.00,0.00,1.00] A:[0.50,0.50,0.50,1.00] D:[0.50,0.50,0.50,1.00] "
            "S:[0.00,0.00,0.00,1.00]/  0.00.");
  std::ostringstream os;
  s->print(os);
  EXPECT_EQ(os.str(),
            "material ambient:  (0.5, 0.5, 0.5, 1)\nmaterial diffuse:  (0.5, 0.5, 0.5, 1)\n"
            "material specular: (0, 0, 0, 1)\nmaterial emissive: (0, 0, 0, 1)\nmaterial shinines: 0\n");
}

}  // namespace
