// The viewer and test options of the level preparation, the benchmark scene, and the dumpers' histories in
// the registry file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/FatalMessage.h"
#include "engine/app/Application.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialState.h"
#include "engine/render/Light.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "framework/levelprep/AR.h"
#include "framework/levelprep/DumperHistory.h"
#include "port/registry/Registry.h"

namespace {
TEST(TestOptions, TheBlockTakesItsOptionsOnly) {
  // "-benchmark" matches as a prefix: "-benchmarking" is taken with the default count of 1, and
  // "=x" holds no number and gives 0. "-d" must match whole, so "-dd" is refused, and "-Plane"
  // shows that case counts.
  const struct {
    const char* option;
    bool taken;
    int benchmark;
  } cases[] = {{"-benchmark", true, 1}, {"-benchmark=4", true, 4}, {"-benchmark=x", true, 0},
               {"-benchmarking", true, 1}, {"-plane", true, 0},     {"-Plane", false, 0},
               {"-savetex", true, 0},   {"-d", true, 0},            {"-fluffy", true, 0},
               {"-dd", false, 0}};
  for (const auto& c : cases) {
    // A new object for each row, so that no count carries over from the row before.
    eAR ar;
    EXPECT_EQ(ar.parseOption(c.option), c.taken) << c.option;
    EXPECT_EQ(ar.benchmarkCount(), c.benchmark) << c.option;
  }
}

// Gives each test a new scene with a "global_env" environment and makes it the current scene,
// which the code under test works on without being handed it.
class TestScene : public testing::Test {
 protected:
  void SetUp() override {
    m_previous = eScene::current();
    scene = new eScene;
    eScene::setCurrent(scene.get());
    env = new eEnvironment("global_env");
    scene->attachChild(env);
  }
  // The fixture's scene is released after this, so the current scene must already point elsewhere.
  void TearDown() override { eScene::setCurrent(m_previous); }
  // Builds a fresh option set from the texts in the given order. Whether an option was taken is
  // not checked here.
  eAR with(std::initializer_list<const char*> options) {
    eAR ar;
    for (const char* o : options) ar.parseOption(o);
    return ar;
  }
  eRefPtr<eScene> scene;
  eEnvironment* env = nullptr;

 private:
  eScene* m_previous = nullptr;
};

TEST_F(TestScene, PlaneSlabAndBackgroundsJoinTheGlobalEnvironment) {
  eAR ar = with({"-plane", "-tri", "-bgg", "-bgb"});
  ar.setupTestScene("demo");
  EXPECT_FLOAT_EQ(scene->backgroundColor()[0], 0) << "black wins over grey";
  ASSERT_EQ(env->childCount(), 2);
  EXPECT_STREQ(env->child(0)->name().c_str(), "Plane01");
  EXPECT_STREQ(env->child(1)->name().c_str(), "Tri01Transform");
  // The casts here rely on the child order checked just above: the plane first, then the slab's
  // transform, which carries the position for the box below it.
  auto* slab = static_cast<eTransform*>(env->child(1));
  EXPECT_FLOAT_EQ(slab->local().pos.y, -40);
  ASSERT_EQ(slab->childCount(), 1);
  auto* box = static_cast<eTriMesh*>(slab->child(0));
  EXPECT_STREQ(box->name().c_str(), "Tri01");
  EXPECT_TRUE(box->material()->isTwoSided());
  EXPECT_NE(box->geoSet()->colours(), nullptr) << "a per-vertex colour";
  for (eNode* checker : {env->child(0), slab->child(0)})
    EXPECT_FALSE(static_cast<eTriMesh*>(checker)->material()->state()->isLit()) << checker->name().c_str();
}

TEST_F(TestScene, TheEyespaceLightJoinsAnEnvironmentOfFewerThanThreeLights) {
  // Opens the application's observer to the test, which sets it without starting a level.
  class App : public eApplication {
   public:
    void setObserver(eObserver* o) { m_observer = o; }
  } app;
  auto* observer = new eObserver(ePoint3{0, 0, 0}, 0, 0);
  env->attachChild(observer);
  app.setObserver(observer);
  eAR ar = with({"-esl", "-ga1"});
  ar.setApplication(&app);
  ar.preCompileScene();
  // The light is listed in the environment but hangs below the observer, so it moves with the
  // view.
  ASSERT_EQ(env->lightCount(), 1);
  EXPECT_STREQ(env->light(0)->name().c_str(), "eyespace light");
  EXPECT_EQ(env->light(0)->parent(), observer);
  EXPECT_FLOAT_EQ(scene->ambientColor()[0], 0.5f);
  // One light is there already, so two more make three, and the second pass must leave the count
  // alone.
  for (int i = 0; i < 2; ++i) env->addLight(new eOmniLight);
  ar.preCompileScene();
  EXPECT_EQ(env->lightCount(), 3) << "three lights take no more";
  // Cleared before the local application is destroyed; the scene that holds the node lives on in
  // the fixture.
  app.setObserver(nullptr);
}

TEST_F(TestScene, TheA3DScopeDissolvesEnvironmentsIntoOne) {
  // The tree before the pass is global_env with a, inner and c, where inner holds lamp and b.
  auto* inner = new eEnvironment("inner");
  env->attachChild(new eGroup("a", nullptr));
  env->attachChild(inner);
  // Held by the test as well as by the mesh's material, so the change made to the shared state can
  // be read afterwards.
  eRefPtr<eMaterialState> unlit(new eMaterialState);
  unlit->setLit(false);
  unlit->emissive = ePoint4{1, 1, 1, 1};
  auto* mesh = new egeo::Box("lamp", inner, new eMaterial, eBox3{{0, 0, 0}, {1, 1, 1}});
  mesh->material()->setState(unlit.get());
  new eGroup("b", inner);
  new eGroup("c", env);
  scene->attachChild(new eObserver(ePoint3{0, 0, 0}, 0, 0));
  with({"-a3dtest"}).preCompileScene();
  std::string top;
  for (int i = 0; i < scene->childCount(); ++i) top += std::string(scene->child(i)->name().c_str()) + " ";
  ASSERT_EQ(scene->childCount(), 2) << top;
  auto* main = scene->child(0);
  EXPECT_STREQ(main->name().c_str(), "$main-env");
  EXPECT_TRUE(scene->child(1)->isKindOf<eObserver>()) << "observers stay under the scene";
  auto* group = static_cast<eEnvironment*>(main);
  std::string names;
  for (int i = 0; i < group->childCount(); ++i) names += std::string(group->child(i)->name().c_str()) + " ";
  // The children of "inner" take its place between a and c, so the order of the nodes is kept, and
  // the new lights follow at the end.
  EXPECT_EQ(names, "a lamp b c worldspace light #1 worldspace light #2 ");
  // One more than the two lights among the children: the light list also holds a light that is not
  // a direct child.
  EXPECT_EQ(group->lightCount(), 3);
  EXPECT_TRUE(unlit->isLit()) << "every mesh's state is lit";
  EXPECT_FLOAT_EQ(unlit->emissive.x, 0);
}

TEST_F(TestScene, ABenchmarkOfLooseMeshesGridsANewGroup) {
  eRefPtr<eMaterial> material(new eMaterial);
  // With the environment gone the mesh lies directly below the scene, which is the case of loose
  // meshes.
  scene->detachChild(env);
  new egeo::Box("m", scene.get(), material.get(), eBox3{{0, 0, 0}, {1, 1, 1}});
  testing::internal::CaptureStdout();
  buildBenchmarkScene(nullptr, "level", 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "bobr: level\n");
  eGroup* grid = static_cast<eGroup*>(scene->findChild("paprotki"));
  ASSERT_NE(grid, nullptr);
  // x runs from -11 to 9, which is 21 columns, and the count of 2 gives two rows: 42 copies.
  EXPECT_EQ(grid->childCount(), 21 * 2) << "x from -11 below 10, y 0 and 1";
  EXPECT_NE(scene->findChild("group"), nullptr) << "the template joins the scene again";
  EXPECT_NE(scene->findChild("quib01"), nullptr);

  // Assigning releases the previous scene, so the new one is made current straight away.
  scene = new eScene;
  eScene::setCurrent(scene.get());
  testing::internal::CaptureStdout();
  // The empty scene offers nothing to copy, so the build ends in a fatal error, whose message is
  // caught as text.
  const std::string fatal = fatalMessageOf([] { buildBenchmarkScene(nullptr, "bare", 1); });
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(fatal, "benchmark: bare Actor or eGroup not found.");
}

// Sends the registry file to a temporary folder through XDG_CONFIG_HOME, so the tests neither read
// nor change the user's own settings. The process id in the folder's name keeps test processes
// running side by side apart.
class Histories : public testing::Test {
 protected:
  void SetUp() override {
    m_folder = std::filesystem::temp_directory_path() / ("pammaro-history-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_folder);
    const char* old = getenv("XDG_CONFIG_HOME");
    // An unset variable and an empty one are both kept as an empty text, and TearDown unsets the
    // variable for either.
    m_old = old ? old : "";
    setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
  }
  void TearDown() override {
    if (m_old.empty())
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
    // Removing the folder drops the saved keys, so the next test begins with an empty registry.
    std::filesystem::remove_all(m_folder);
  }

 private:
  std::filesystem::path m_folder;
  std::string m_old;
};

TEST_F(Histories, TenEntriesTheMostRecentFirst) {
  eDumperHistory h("msgDumperHistory");
  // Eleven texts, f0 to f10, go into ten places: the newest stands at 0 and f0 falls out.
  for (int i = 0; i < 11; ++i) h.add(eString::format("f%i", i));
  ASSERT_EQ(h.count(), 10);
  EXPECT_STREQ(h.entry(0).c_str(), "f10");
  EXPECT_STREQ(h.entry(9).c_str(), "f1") << "the oldest went";
  // f5 is already in the list at index 5, so only the selection moves to it.
  h.add("f5");
  EXPECT_STREQ(h.entry(0).c_str(), "f10") << "a known text keeps its place";
  EXPECT_STREQ(h.selectedText().c_str(), "f5");
  h.add("   ");
  EXPECT_STREQ(h.entry(0).c_str(), "") << "blanks become an empty text";
}

TEST_F(Histories, TheRegistryKeepsAHistoryBetweenRuns) {
  eDumperHistory h("stateDumperHistory");
  h.load();
  EXPECT_EQ(h.count(), 0) << "no key: nothing changes";
  for (const char* f : {"Hero*", "Egg*", "Cam*"}) h.add(f);
  h.save();
  std::string value;
  // Three entries fill str_0 to str_2. The first unused slot is written too, as an empty text, so
  // the read succeeds.
  ASSERT_TRUE(portRegistryRead("SOFTWARE\\velm\\engine\\stateDumperHistory", "str_3", &value));
  EXPECT_EQ(value, "");
  ASSERT_TRUE(portRegistryRead("SOFTWARE\\velm\\engine\\stateDumperHistory", "numItemsInHistory", &value));
  EXPECT_EQ(value, "3");
  // A second object of the same name has only the registry to get its entries from. "Cam*" was
  // added last, so it comes back first and selected.
  eDumperHistory again("stateDumperHistory");
  again.load();
  ASSERT_EQ(again.count(), 3);
  EXPECT_STREQ(again.entry(0).c_str(), "Cam*");
  EXPECT_STREQ(again.selectedText().c_str(), "Cam*");
}
}  // namespace
