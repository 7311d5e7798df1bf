// The scene dumper: a small scene of every kind of line against its checked-in dump, the options of the debug
// keys, and the mesh splitter's pieces as a loaded scene's dump shows them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "core/ArchiveBytes.h"
#include "engine/geometry/Primitives.h"
#include "engine/input/FrameState.h"
#include "engine/levelcompile/SceneDumper.h"
#include "engine/material/Material.h"
#include "engine/render/Light.h"
#include "engine/scene/Environment.h"
#include "engine/scene/MultiTransform.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Zone.h"
#include "engine/script/runtime/TouchSensor.h"

namespace {
// 2007-10-04 20:25:45 UTC.
constexpr time_t GOLDEN_TIME = 1191529545;
constexpr int DUMP_KEYS[] = {'v', 'A', 'g', 'J', 34, ':'};

// The press counts that choose the dump options are shared by the whole program. They are zeroed
// before and after each test, because a count left over would change the text of the next dump.
class DumperTest : public testing::Test {
 protected:
  void SetUp() override {
    // The dump is compared as text and is given a fixed time, so the time zone must not depend on
    // the machine. tzset makes the C library take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    for (int key : DUMP_KEYS) setKeyPressCount(key, 0);
  }
  void TearDown() override {
    for (int key : DUMP_KEYS) setKeyPressCount(key, 0);
  }
};

// Passes a fixed time in place of the clock, so two dumps of the same scene are equal.
std::string dumpOf(eNode* root) {
  std::ostringstream out;
  dumpSceneToStream(root, out, GOLDEN_TIME);
  return out.str();
}

// Builds one node for each kind of line that the dumper writes. The result is compared as a whole
// with the checked-in text, so a new node, another name or a different order of children needs a
// matching change in golden_scene.esd.
eRefPtr<eScene> goldenScene() {
  eRefPtr<eScene> scene(new eScene);
  scene->setName("golden");
  scene->setSource("levels/golden.ar");
  scene->setBuildHistory("built by hand\r\n\r\n.[quib].psp.vis3.wsg\r\n");
  scene->setAmbientColor(0.25f, 0.25f, 0.25f, 1);
  auto* env = new eEnvironment("global_env");
  scene->attachChild(env);
  auto* sun = new eDirectionalLight("sun", env);
  sun->direction = ePoint3{0, 0, -1};
  env->addLight(sun);
  auto* lamp = new eOmniLight;
  lamp->setName("lamp");
  lamp->diffuse[0] = 0.5f;
  env->attachChild(lamp);
  env->addLight(lamp);
  env->setFlags(eEnvironment::FOG_ON);
  auto* fog = new eFogEnv;
  fog->start = 100, fog->end = 900, fog->fogMax = 0.75f;
  env->setFog(fog);

  auto* place = new eTransform("crate place", env);
  place->setPosition(ePoint3{10, 0, 5});
  eRefPtr<eMaterial> material(new eMaterial);
  auto* crate = new egeo::Box("crate", place, material.get(), eBox3{{-1, -1, -1}, {1, 1, 1}});
  // Mesh lines of the dump give a number of strips, so the box is turned into strips first.
  crate->stripify();

  auto* closed = new eGroup("closed", env);
  // A disabled group is dumped with an empty pair of braces in place of its two children until the
  // key 'v' asks for them.
  closed->clearFlags(eNode::ENABLED);
  new eGroup("inside a", closed);
  new eGroup("inside b", closed);

  auto* hidden = new eGroup("hidden", env);
  // SHOWN is a different flag from the ENABLED cleared above, so the two groups cover two
  // different states.
  hidden->clearFlags(eNode::SHOWN);

  auto* zone = new eBoxZone(0, 0, 0, 100, 100, 100);
  zone->setName("door zone");
  env->attachChild(zone);
  eAction toHero(nullptr, "open", nullptr, 0, false);
  // The zone's actions cover the ways to give a target: by name only, as here and for the
  // observer, by pointer to the crate, and not at all. No node in this scene is called "$hero" or
  // "$observer".
  toHero.setTargetName("$hero");
  zone->addEnterAction(toHero);
  eAction toObserver(nullptr, "look", nullptr, 0, false);
  toObserver.setTargetName("$observer");
  zone->addEnterAction(toObserver);
  zone->addLeaveAction(eAction(crate, "shake", nullptr, 0.5f, false));
  zone->addLeaveAction(eAction(nullptr, "nothing", nullptr, 0, false));

  auto* sensor = new eTouchSensor;
  sensor->setName("plate");
  env->attachChild(sensor);
  eAction somewhere(nullptr, "press", nullptr, 0, false);
  somewhere.setTargetName("elsewhere");
  // The sensor keeps a table of actions for each kind of event, so the action goes into the one
  // for touching.
  sensor->table(eTouchSensor::TOUCH).append(somewhere);

  auto* grass = new eMultiTransform;
  grass->setName("MX-demo_grass.ar/1");
  grass->setInstanceCount(3);
  grass->setVisMask(0x6);
  env->attachChild(grass);

  auto* tree = new eProxy("tree1");
  // This proxy has neither the LOADED flag nor an object below it, so the dump shows one that was
  // not resolved.
  tree->setDefinitionPath("demo_tree.ar");
  tree->setCategory(eProxy::CATEGORY_GEOPROXY);
  env->attachChild(tree);
  return scene;
}

// Read in binary mode so that line ends are compared as they are stored. A file that cannot be
// opened gives an empty string, and the compare then fails with the whole dump in its message.
std::string goldenText() {
  std::ifstream in(std::string(LEVELCOMPILE_TEST_DATA) + "/golden_scene.esd", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(DumperTest, TheGoldenSceneDumpsAsCheckedIn) {
  eRefPtr<eScene> scene = goldenScene();
  const std::string dump = dumpOf(scene.get());
  EXPECT_EQ(dump, goldenText());
}

// Each row names a text that must appear and one that must not; "xx" fills the second place where
// there is nothing to rule out. Key 0 stands for no key, so the first row checks the default: the
// closed group is listed but its children are not.
TEST_F(DumperTest, TheDebugKeysChooseWhatTheTreeShows) {
  eRefPtr<eScene> scene = goldenScene();
  const struct {
    int key;
    const char* present;
    const char* absent;
  } cases[] = {
      {0, "        eGroup \"closed\", invBS, D0, 2 children, updatable, disabled\n        { }\n", "inside a"},
      {'v', "        {\n            eGroup \"inside a\",", "{ }"},
      {'A', "eTransform \"crate place\"", "eGroup"},
      {'g', ", trn = (10, 0, 5)", "xx"},
      {':', ", bs = (", "xx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    if (c.key) setKeyPressCount(c.key, 1);
    const std::string dump = dumpOf(scene.get());
    EXPECT_NE(dump.find(c.present), std::string::npos) << dump;
    EXPECT_EQ(dump.find(c.absent), std::string::npos) << dump;
    // Put back to zero so that the next row sees its own key alone.
    if (c.key) setKeyPressCount(c.key, 0);
  }
}

// A single child is only indented, without braces or a count. From the second child on the
// parent's line gives the number and the children stand between braces.
TEST_F(DumperTest, ANodeThatIsNoSceneDumpsItsTreeAlone) {
  eRefPtr<eGroup> root(new eGroup("root", nullptr));
  new eGroup("one", root.get());
  EXPECT_EQ(dumpOf(root.get()), "eGroup \"root\", invBS, D0, updatable\n    eGroup \"one\", invBS, D0, updatable\n");
  new eGroup("two", root.get());
  EXPECT_EQ(dumpOf(root.get()),
            "eGroup \"root\", invBS, D0, 2 children, updatable\n{\n    eGroup \"one\", invBS, D0, updatable\n"
            "    eGroup \"two\", invBS, D0, updatable\n}\n");
}

// A mesh of the given strips of three entries each.
eRefPtr<eTriMesh> stripMesh(const char* name, int strips) {
  // Strip s uses the vertices s, s + 1 and s + 2, so n strips need n + 2 vertices and 3n indices:
  // 1025 strips make 1027 vertices and 3075 indices. The indices are 16 bits wide, which limits
  // the number of strips to 65534.
  eRefPtr<eGeoSet> set(new eGeoSet);
  set->setNumVertices(strips + 2);
  set->addArrays(eGeoSet::HAS_POSITIONS);
  eRefPtr<eIndexArray> lengths(new eIndexArray(strips));
  eRefPtr<eIndexArray> indices(new eIndexArray(3 * strips));
  for (int s = 0; s < strips; ++s) {
    (*lengths)[s] = 3;
    for (int k = 0; k < 3; ++k) (*indices)[3 * s + k] = uint16_t(s + k);
  }
  // The y value switches between 0 and 1, so each three neighbouring vertices form a triangle with
  // an area.
  for (int v = 0; v < strips + 2; ++v) (*set->positions())[v] = ePoint4{float(v), float(v % 2), 0, 1};
  set->setIndexArray(indices.get());
  set->setStripArray(lengths.get());
  eRefPtr<eTriMesh> mesh(new eTriMesh);
  mesh->setName(name);
  mesh->setGeoSet(set.get());
  return mesh;
}

// Both meshes have 1025 strips, but only "wall" is cut, into 512 and 513; the other is exempt by
// its name. Each piece still reports all 1027 vertices, so the cut divides the strips and not the
// vertices.
TEST_F(DumperTest, ALoadedSceneShowsTheSplitterPiecesAndTheExemptMeshWhole) {
  eRefPtr<eScene> scene(new eScene);
  scene->attachChild(stripMesh("wall", 1025).get());
  scene->attachChild(stripMesh("Object08 / obraz01", 1025).get());
  testing::internal::CaptureStdout();
  // The scene goes through bytes and back because the splitting belongs to this round trip, not to
  // building the meshes; its message is captured here.
  eRefPtr<eScene> loaded = loadFromBytes<eScene>(saveToBytes(scene.get()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "eMeshSplitter: wall: 2 sets\n");
  const std::string dump = dumpOf(loaded.get());
  EXPECT_NE(dump.find("eTriMesh \"wall/0\", 1027 vert(s), 512 tri(s), 512 strip(s)"), std::string::npos) << dump;
  EXPECT_NE(dump.find("eTriMesh \"wall/1\", 1027 vert(s), 513 tri(s), 513 strip(s)"), std::string::npos) << dump;
  EXPECT_NE(dump.find("eTriMesh \"Object08 / obraz01\", D0, 1027 vert(s), 1025 tri(s), 1025 strip(s)"),
            std::string::npos)
      << dump;
  // The closing quote matters: the pieces are called "wall/0" and "wall/1", so this finds only a
  // mesh that was left whole beside them.
  EXPECT_EQ(dump.find("\"wall\""), std::string::npos);
}
}  // namespace
