// The Scene Viewer's model: the rows it shows, the properties of a node, the declarations it copies.
#include <gtest/gtest.h>

#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "framework/levelprep/SceneViewer.h"

namespace {
TEST(SceneViewer, RowsFollowTheOptions) {
  eRefPtr<eScene> scene(new eScene);
  scene->setName("$");
  auto* env = new eEnvironment("global_env");
  scene->attachChild(env);
  auto* off = new eGroup("off", env);
  off->clearFlags(eNode::ENABLED);
  new eGroup("under off", off);
  auto* proxy = new eProxy("tree1");
  env->attachChild(proxy);
  // The null entry adds no rows; the rows counted below all come from the one scene.
  eSceneViewer viewer({scene.get(), nullptr});
  portViewerOptions options;
  std::vector<portTreeRow> rows = viewer.rows(options);
  ASSERT_EQ(rows.size(), 3u) << "the disabled group is left out";
  // rfind from position 0 is a prefix test, so more text may follow the name.
  EXPECT_EQ(rows[0].text.rfind("eScene \"$\"", 0), 0u);
  EXPECT_EQ(rows[1].depth, 1);
  EXPECT_EQ(rows[1].icon, 5);
  EXPECT_EQ(rows[2].icon, 12);
  options.passDisabled = true;
  options.passProxies = false;
  rows = viewer.rows(options);
  // The scene, the environment, "off" and "under off"; the proxy is now filtered out.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_FALSE(rows[2].enabled);
  EXPECT_FALSE(rows[3].enabled) << "below a disabled node every row is disabled";
  EXPECT_EQ(viewer.fields(3).enabledUsable, false);
  EXPECT_EQ(viewer.fields(1).scale, "1.00000000");
  // Indices refer to the rows last built, so 2 is "off", and the change reaches the node itself.
  viewer.setEnabled(2, true);
  EXPECT_TRUE(off->hasFlags(eNode::ENABLED));
}

TEST(SceneViewer, CopiedDeclarations) {
  eRefPtr<eScene> scene(new eScene);
  auto* level = new eGroup("level", scene.get());
  auto* gate = new eGroup("gate", level);
  auto* door = new eGroup("door 1/left", gate);
  // The space and the slash become underscores in the identifier, while the quoted path keeps the
  // name as it is.
  EXPECT_EQ(eSceneViewer::declaration(door, true), "node eGroup door_1_left (\"/level/gate/door 1/left\")");
  // The short form puts a wildcard for the ancestors and a "?" for the slash within the name.
  EXPECT_EQ(eSceneViewer::declaration(door, false), "node eGroup door_1_left (\"/*/door 1?left\")");
  auto* digit = new eGroup("1st", gate);
  // An identifier cannot begin with a digit, so the 1 is replaced.
  EXPECT_EQ(eSceneViewer::declaration(digit, true), "node eGroup _st (\"/level/gate/1st\")");
  eSceneViewer viewer({scene.get()});
  // copyText takes row indices, so the rows must be built first: 0 is the scene, 1 "level", 2
  // "gate" and 3 the door.
  viewer.rows(portViewerOptions());
  EXPECT_EQ(viewer.copyText({2, 3}, true),
            "node eGroup gate (\"/level/gate\")\r\nnode eGroup door_1_left (\"/level/gate/door 1/left\")");
}
}  // namespace
