/*
 * Checks the helpers that make icons and materials from an image file, and the billboard that
 * turns towards the camera. The image tests share a fixture that writes a tiny TGA file and
 * empties the resource storage afterwards. The billboard test needs no files, but it sets a camera
 * shared by all billboards and has to clear it again.
 */
#include <gtest/gtest.h>

#include <string>

#include "GeometryTestUtil.h"
#include "core/TestFiles.h"
#include "engine/geometry/Billboard.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/ResourceStorage.h"

namespace {
// A 2 x 2 true-colour TGA with alpha.
std::string tinyTga() {
  // The first 18 bytes are the TGA header, zero except for the image type, width, height, bits per
  // pixel and alpha bits. Four equal pixels of 4 bytes follow, so the file is 34 bytes long.
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = 2;
  bytes[14] = 2;
  bytes[16] = 32;
  bytes[17] = 8;
  for (int i = 0; i < 4; ++i) bytes += std::string("\x10\x20\x30\xFF", 4);
  return bytes;
}

class BuildersTest : public testing::Test {
 protected:
  void SetUp() override { files.write("icons/star.tga", tinyTga()); }
  // Loaded bitmaps stay in the shared storage, so it is emptied to keep one test's bitmap from
  // reaching the next.
  void TearDown() override { eResourceStorage::instance().clearAll(); }
  TestFiles files;
};

TEST_F(BuildersTest, AnIconIsABlendedQuadAroundItsCentre) {
  eRefPtr<eTriMesh> icon = createIconFromFile("icons/star.tga", 64, true);
  EXPECT_EQ(icon->name(), "icon");
  eBox3 box = eBox3::empty();
  icon->getBoxBound(box);
  // A size of 64 reaches 32 to each side of the origin, and the quad lies flat at z = 0.
  EXPECT_EQ(box.min, (ePoint3{-32, -32, 0}));
  EXPECT_EQ(box.max, (ePoint3{32, 32, 0}));
  EXPECT_TRUE(icon->hasFlags(eNode::SHOWN | eNode::ENABLED | eNode::DRAW_PASS_D2));
  EXPECT_FALSE(icon->getALBox());
  eMaterial* material = icon->material();
  EXPECT_EQ(material->blendMode(), eMaterial::TM_BLEND);
  EXPECT_TRUE(material->isTwoSided());
  ASSERT_TRUE(material->layer(0));
  EXPECT_EQ(material->layer(0)->flags() & (eTexture::CLAMP_S | eTexture::CLAMP_T | eTexture::NO_MIPMAPS),
            eTexture::CLAMP_S | eTexture::CLAMP_T | eTexture::NO_MIPMAPS);
  EXPECT_TRUE(material->layer(0)->bitmap()->noMipmaps());

  eGeoSet* set = icon->geoSet();
  EXPECT_EQ(set->getStripKind(), eGeoSet::UNINDEXED_STRIPS);
  EXPECT_EQ((*set->texCoords(0))[3], (ePoint2{1, 1}));
  EXPECT_EQ((*set->colours())[2], (ePoint4{1, 1, 1, 1}));

  eRefPtr<eTriMesh> corner = createCenteredIconFromFile("icons/star.tga", 10, 20);
  // Both icons name the same file and must share a single bitmap rather than load it twice.
  EXPECT_EQ(corner->material()->layer(0)->bitmap(), material->layer(0)->bitmap());
  // The box is emptied again, so nothing of the first icon's larger bounds can remain in it.
  box = eBox3::empty();
  corner->getBoxBound(box);
  EXPECT_EQ(box.min, (ePoint3{-5, -10, 0}));
}

TEST_F(BuildersTest, MaterialsFromFilesTakeTheBlendModeAndWrapping) {
  eRefPtr<eMaterial> additive = createMaterialFromFile("icons/star.tga", eMaterial::TM_ADDITIVE, true, true);
  EXPECT_EQ(additive->blendMode(), eMaterial::TM_ADDITIVE);
  EXPECT_TRUE(additive->isTwoSided());
  // The third argument asks for wrapping: true leaves both clamp flags off, and false, as in the
  // second material, sets them both.
  EXPECT_EQ(additive->layer(0)->flags() & (eTexture::CLAMP_S | eTexture::CLAMP_T), 0);
  ASSERT_TRUE(additive->state());
  EXPECT_EQ(additive->state()->emissive, (ePoint4{1, 1, 1, 1}));
  eRefPtr<eMaterial> clamped = createMaterialFromFile("icons/star.tga", eMaterial::TM_OPAQUE, false, true);
  EXPECT_EQ(clamped->layer(0)->flags() & (eTexture::CLAMP_S | eTexture::CLAMP_T), eTexture::CLAMP_S | eTexture::CLAMP_T);
  EXPECT_FALSE(clamped->isTransparent());
}

// Whatever the parent's rotation, the billboard's world rotation must equal the camera's heading,
// and a child without a rotation of its own takes it over.
TEST(Billboard, TurnsItsSubtreeToTheCameraUnderARotatedParent) {
  eRefPtr<eObserver> camera = new eObserver(ePoint3{0, 0, 0}, 10, 30);
  eBillboard::setCamera(camera.get());
  eRefPtr<eTransform> parent = new eTransform("parent", nullptr);
  eQuat turn;
  turn.setAxisAngle(0, 0, 1, 1.2f);
  parent->setRotation(turn);
  eRefPtr<eBillboard> billboard = new eBillboard("board");
  parent->attachChild(billboard.get());
  eRefPtr<eTransform> child = new eTransform("child", nullptr);
  billboard->attachChild(child.get());
  parent->update(nullptr, 1, 0, nullptr, false);
  eQuat heading = camera->getHeadingRotation();
  // q and -q describe the same rotation, so the sign of the dot product is ignored.
  auto near = [](const eQuat& a, const eQuat& b) { return std::fabs(a.dot(b)) > 0.99999f; };
  EXPECT_TRUE(near(billboard->world().rot, heading));
  EXPECT_TRUE(near(child->world().rot, heading));
  eQuat composed;
  // The local rotation has to cancel the parent's 1.2 radians: local and parent world combined
  // must give the heading again.
  composed.setProduct(billboard->local().rot, parent->world().rot);
  EXPECT_TRUE(near(composed, heading));

  // In full mode the billboard takes the camera's whole facing rotation instead of its heading
  // alone.
  billboard->setFull(true);
  parent->update(nullptr, 1, 0, nullptr, false);
  EXPECT_TRUE(near(billboard->world().rot, camera->getFacingRotation()));
  // The camera is held in static state, so it is cleared before the local reference to it goes
  // away.
  eBillboard::setCamera(nullptr);

  // Saved without its parent, which a loaded copy would come back holding.
  parent->detachChild(billboard.get());
  // A version one below the switch's own does not carry the full flag, so the copy comes back with
  // it off. The current version keeps it.
  EXPECT_FALSE(roundTrip(billboard.get(), eBillboard::VERSION_FULL_SWITCH - 1)->isFull());
  EXPECT_TRUE(roundTrip(billboard.get())->isFull());
}
}  // namespace
