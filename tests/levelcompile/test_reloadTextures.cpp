// The texture reload pass: which bitmaps it reads again, and which parts of the scene it visits.
#include <gtest/gtest.h>

#include "core/TestFiles.h"
#include "engine/geometry/TriMesh.h"
#include "engine/levelcompile/ReloadTextures.h"
#include "engine/material/Bitmap.h"
#include "engine/material/ImageFiles.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

namespace {
// Each call makes a new material and texture, so two meshes made with the same bitmap share
// nothing but that bitmap.
eTriMesh* meshWith(eGroup* parent, eBitmap* bitmap) {
  auto* mesh = new eTriMesh;
  mesh->setMaterial(new eMaterial(new eTexture(bitmap)));
  parent->attachChild(mesh);
  return mesh;
}

TEST(ReloadTextures, NamedBitmapsWithoutPixelsAreReadOnceAndActorsWaitForTheVerifyPhase) {
  TestFiles files;
  // The file is 4 by 2 while the bitmaps in the scene start with width 0 or 1, so a width of 4
  // proves that a bitmap was read from it.
  eRefPtr<eBitmap> picture(new eBitmap(4, 2, 4));
  bmpSave("wall.bmp", *picture);
  eScene* previous = eScene::current();
  eRefPtr<eScene> scene(new eScene);
  eScene::setCurrent(scene.get());
  eRefPtr<eBitmap> empty(new eBitmap), unnamed(new eBitmap), kept(new eBitmap(1, 1, 4)), inActor(new eBitmap);
  for (eBitmap* b : {empty.get(), kept.get(), inActor.get()}) b->setName("wall.bmp");
  // Two meshes lead to the same empty bitmap, so the pass meets it twice.
  meshWith(scene.get(), empty.get());
  meshWith(scene.get(), empty.get());
  meshWith(scene.get(), unnamed.get());
  meshWith(scene.get(), kept.get());
  meshWith(new Actor("guard", scene.get()), inActor.get());

  // With true the pass runs as in the compile phase and does not enter actors; the second call,
  // with false, does, and fills the guard's bitmap.
  reloadSceneTextures(true);
  EXPECT_EQ(empty->width(), 4);
  EXPECT_EQ(empty->height(), 2);
  EXPECT_EQ(unnamed->width(), 0) << "a bitmap without a name is never read";
  EXPECT_EQ(kept->width(), 1) << "a bitmap with pixels is left alone";
  EXPECT_EQ(inActor->width(), 0) << "the compile phase skips actors";
  reloadSceneTextures(false);
  EXPECT_EQ(inActor->width(), 4);
  // The flag overrides the rule that kept this bitmap at width 1 in both passes above.
  EXPECT_TRUE(reloadBitmap(kept.get(), true)) << "a forced reload reads even a bitmap with pixels";
  EXPECT_EQ(kept->width(), 4);
  eScene::setCurrent(previous);
}

// No scene is made current here: the pass works from the node it is given. It differs from the
// compile phase in entering actors at once, and the second group, which is not below the root,
// shows where it stops.
TEST(ReloadTextures, TheSubtreePassReadsTheActorsOfItsNodeOnly) {
  TestFiles files;
  eRefPtr<eBitmap> picture(new eBitmap(4, 2, 4));
  bmpSave("sky.bmp", *picture);
  eRefPtr<eGroup> root(new eGroup), other(new eGroup);
  eRefPtr<eBitmap> inActor(new eBitmap), outside(new eBitmap);
  for (eBitmap* b : {inActor.get(), outside.get()}) b->setName("sky.bmp");
  meshWith(new Actor("dome", root.get()), inActor.get());
  meshWith(other.get(), outside.get());

  reloadTextures(root.get());
  EXPECT_EQ(inActor->width(), 4) << "actors are entered";
  EXPECT_EQ(outside->width(), 0) << "nothing outside the node is read";
}
}  // namespace
