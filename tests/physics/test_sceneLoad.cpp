// What a scene load leaves for the collision queries: world-space caches marked changed, meshes knowing the
// transform above them.
#include <gtest/gtest.h>

#include "core/ArchiveBytes.h"
#include "engine/scene/Scene.h"
#include "model/ModelTestUtil.h"

namespace {
TEST(SceneLoad, MarksEveryNodeWorldChangedAndValidatesTheMeshes) {
  eRefPtr<eScene> scene = new eScene;
  eTransform* holder = addTransform(scene.get(), "holder", {5, 0, 0});
  eTriMesh* mesh = addQuad(holder, "floor");
  mesh->clearFlags(eNode::WORLD_CHANGED);
  holder->clearFlags(eNode::WORLD_CHANGED);
  eRefPtr<eScene> loaded = loadFromBytes<eScene>(saveToBytes(scene.get()));
  auto* loadedHolder = static_cast<eTransform*>(loaded->child(0));
  auto* loadedMesh = static_cast<eTriMesh*>(loadedHolder->child(0));
  EXPECT_TRUE(loadedHolder->hasFlags(eNode::WORLD_CHANGED));
  EXPECT_TRUE(loadedMesh->hasFlags(eNode::WORLD_CHANGED));
  EXPECT_EQ(loadedMesh->getParentTransform(), loadedHolder);
}
}  // namespace
