// The level start of the game application: the demo level through its packed stream, and a small level whose
// settings and degradation list the start reads in its order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DemoLevel.h"
#include "core/ArchiveBytes.h"
#include "core/TestFiles.h"
#include "core/TestPak.h"
#include "core/io/Archive.h"
#include "core/io/FS.h"
#include "core/platform/Log.h"
#include "core/text/MiscIni.h"
#include "effects/Shadows.h"
#include "engine/anim/Track.h"
#include "engine/app/Application.h"
#include "engine/app/EngineModule.h"
#include "engine/geometry/AnimBillboard.h"
#include "engine/geometry/TriMesh.h"
#include "engine/levelcompile/ProxyConversions.h"
#include "engine/material/ResourceStorage.h"
#include "engine/model/Model.h"
#include "engine/model/ModelCache.h"
#include "engine/model/ModelLink.h"
#include "engine/model/ModelSet.h"
#include "engine/model/Skin.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/XRef.h"
#include "title/GamePointsManager.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/SoundDevice.h"
#include "framework/LevelStart.h"
#include "main/ModuleLink.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
class LevelApplication : public eApplication {
 public:
  eRefPtr<eScene>& sceneReference() { return m_scene; }
};

std::vector<eProxy*> proxiesOf(eNode* node) {
  std::vector<eProxy*> found;
  if (node->isKindOf<eProxy>()) found.push_back(static_cast<eProxy*>(node));
  if (node->isKindOf<eGroup>())
    for (int i = 0; i < static_cast<eGroup*>(node)->childCount(); ++i)
      for (eProxy* p : proxiesOf(static_cast<eGroup*>(node)->child(i))) found.push_back(p);
  return found;
}

// Each text in order, each after the one before.
void expectInOrder(const std::string& out, const std::vector<std::string>& texts) {
  size_t at = 0;
  for (const std::string& text : texts) {
    const size_t found = out.find(text, at);
    ASSERT_NE(found, std::string::npos) << "'" << text << "' missing or out of order in:\n" << out;
    at = found + text.size();
  }
}

// The names of the common items of a packed stream, in stored order.
std::vector<std::string> commonItemNames(const std::string& pakPath) {
  std::ifstream in(pakPath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  if (bytes.size() < TestPak::HEADER_SIZE) return names;
  int32_t commonSize = 0;
  memcpy(&commonSize, &bytes[TestPak::COMMON_SIZE_OFFSET], sizeof commonSize);
  const size_t end = std::min(bytes.size(), size_t(commonSize));
  for (size_t at = TestPak::HEADER_SIZE; at + TestPak::HEADER_SIZE <= end && bytes.compare(at, 4, "item") == 0;) {
    int32_t size = 0;
    memcpy(&size, &bytes[at + TestPak::ITEM_SIZE_OFFSET], sizeof size);
    names.emplace_back(bytes.c_str() + at + TestPak::ITEM_NAME_OFFSET);
    at += TestPak::HEADER_SIZE + (size_t(size) + TestPak::ITEM_ALIGNMENT - 1) / TestPak::ITEM_ALIGNMENT *
                                     TestPak::ITEM_ALIGNMENT;
  }
  return names;
}

std::string sceneBytes(eScene* scene) {
  const std::vector<uint8_t> bytes = saveToBytes(scene);
  return std::string(bytes.begin(), bytes.end());
}

class LevelStartTest : public testing::Test {
 protected:
  void SetUp() override {
    eFS::enableStreams();
    // As the game's start and factory do: the scripts reach the engine's static gadgets, the music manager loads
    // the tracks the level names, the title's static gadgets their pictures.
    linkEngineModule();
    linkGameplayModule();
    linkGameModule();
    linkTitleModule();
    useOfflineSoundDevice();  // as the game's window does: the level's nodes preload their waves
  }
  void TearDown() override {
    if (eFS::isStreamOpen()) eFS::endGroup();
    clearGeoproxyDegradationList();
    eQuib2Level::end(app.sceneReference());
  }
  LevelApplication app;
};

TEST_F(LevelStartTest, TheDemoLevelLoadsThroughItsStreamInTheRecordedOrder) {
  const eString gameDirectory = getGameDirectoryCopy();
  setGameDirectory(PAMMARO_MEDIA_DIR);
  testing::internal::CaptureStdout();
  eFS::startRecording();
  try {
    eQuib2Level::start(app, DEMO_LEVEL_NAME, "en", false, "", eQuib2Level::menuFileSteps(false));
  } catch (const eException& e) {
    ADD_FAILURE() << e.getMessage().c_str();
  }
  std::vector<std::string> opened = eFS::stopRecording();
  const std::string out = testing::internal::GetCapturedStdout();
  setGameDirectory(gameDirectory);
  // The voices come from the language's part of the stream, whose order the reader checks itself.
  std::erase_if(opened, [](const std::string& name) { return name.starts_with("sound/voices_"); });
  EXPECT_EQ(opened, commonItemNames(std::string(PAMMARO_MEDIA_DIR) + "/" + DEMO_STREAM_PATH))
      << "the load opens every common item of the stream, in stored order";
  EXPECT_FALSE(opened.empty());
  EXPECT_EQ(out.find("order of files has changed"), std::string::npos) << out;
  EXPECT_EQ(out.find("unreferenced key"), std::string::npos) << out;
  EXPECT_EQ(out.find("Lang not found"), std::string::npos) << out;
  expectInOrder(out, {"    * loading 'levels/psp/demo.ar'...",
                      "  -------------------------------.compile.-----------------------------",
                      "  -------------------------------.begin.-------------------------------",
                      "  -------------------------------.verify.------------------------------"});
  EXPECT_FALSE(eFS::isStreamOpen());
  EXPECT_EQ(geoproxyDegradationList().count(), 0) << "emptied once the level is set up";

  eScene* scene = app.getScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(eScene::current(), scene);
  std::vector<eProxy*> proxies = proxiesOf(scene);
  ASSERT_EQ(proxies.size(), 4u);
  for (eProxy* p : proxies) {
    EXPECT_TRUE(p->isLoaded()) << p->name().c_str();
    EXPECT_EQ(p->childCount(), 1) << "a geoproxy's object hangs below it";
    const bool tree = p->targetFile().equals(DEMO_TREE_OBJECT);
    EXPECT_EQ(p->degradationDist(), tree ? 2500 : 1700) << p->name().c_str();
  }
  eXRefManager* manager = eXRefManager::current();
  ASSERT_NE(manager, nullptr);
  // Both wells share one target, and both lanterns (an actor class whose mesh is an external reference) another.
  ASSERT_EQ(manager->targetCount(), 2);
  EXPECT_EQ(manager->target(0)->proxyCount(), 2);
  EXPECT_TRUE(manager->target(0)->name().equals(DEMO_WELL_PATH));
  EXPECT_EQ(manager->target(1)->proxyCount(), 2);
  EXPECT_NE(manager->target(1)->name().findString(eString("lantern")), -1) << manager->target(1)->name().c_str();

  eNode* walker = scene->findByName("walker1");
  ASSERT_NE(walker, nullptr) << "the character's proxy is replaced by its actor";
  ASSERT_TRUE(walker->isKindOf<Actor>());
  eModelSet* set = eModelSetArray::getModelSetOf(static_cast<Actor*>(walker));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->modelCount(), 2);
  const eModel* model = set->model(0);
  ASSERT_EQ(model->meshCount(), 2);
  ASSERT_NE(model->mesh(0).skin, nullptr);
  for (int i = 0; i < set->modelCount(); ++i)
    EXPECT_EQ(set->model(i)->shadowMeshIndex(), set->model(i)->findMesh(DEMO_CHARACTER_SHADOW_MESH)) << i;
  EXPECT_EQ(model->mesh(0).skin->modelBones().count(), 2);
  // The second model lacks the first one's "stand" track: it has the shared empty track in its place.
  const eModel* second = set->model(1);
  ASSERT_EQ(second->tracks().count(), model->tracks().count());
  EXPECT_EQ(second->tracks()[0], model->tracks()[0]) << "track 0 is the same walk in both";
  EXPECT_TRUE(model->tracks()[1]->name.equals("stand"));
  const eTrack& gap = *second->tracks()[1];
  EXPECT_TRUE(gap.name.isEmpty());
  EXPECT_EQ(gap.start, 0);
  EXPECT_EQ(gap.end, 0);
  EXPECT_EQ(gap.loopType, LOOP_QUARTZ);
  eNode* other = scene->findByName("walker2");
  ASSERT_TRUE(other && other->isKindOf<Actor>());
  EXPECT_EQ(eModelSetArray::getModelSetOf(static_cast<Actor*>(other)), set) << "both walkers share the set";

  // The lanterns' flames: animated billboards of one blended target, registered once with room for both, whose
  // picture list is loaded.
  ASSERT_EQ(theAnimBillboardLists[1].count(), 1);
  EXPECT_EQ(theAnimBillboardLists[1][0]->capacity(), 2);
  EXPECT_GT(theAnimBillboardLists[1][0]->images().frameCount(), 0);

  // Once launched, each walker's state hangs a link on its models' crest, carrying a copy of the charm's cube, and
  // its shadow caster casts the models' shadow mesh, not a disc node.
  setGameDirectory(PAMMARO_MEDIA_DIR);
  testing::internal::CaptureStdout();
  app.launch();
  testing::internal::GetCapturedStdout();
  setGameDirectory(gameDirectory);
  for (eNode* figure : {walker, other}) {
    eNode* crest = static_cast<Actor*>(figure)->findChild("walker_crest");
    ASSERT_TRUE(crest && crest->isKindOf<eModelLink>()) << figure->name().c_str();
    auto* link = static_cast<eModelLink*>(crest);
    EXPECT_EQ(link->cache(), getModelCache(static_cast<Actor*>(figure)));
    ASSERT_EQ(link->childCount(), 1);
    EXPECT_TRUE(link->child(0)->isKindOf<eTriMesh>());
    auto* caster =
        static_cast<eShadowCaster*>(static_cast<Actor*>(figure)->findGadget(eShadowCaster::staticTypeInfo()));
    ASSERT_NE(caster, nullptr) << figure->name().c_str();
    ASSERT_NE(caster->volume(), nullptr) << figure->name().c_str();
    EXPECT_EQ(caster->volume()->meshNode(), nullptr) << figure->name().c_str();
  }

  eQuib2Level::end(app.sceneReference());
  EXPECT_EQ(app.getScene(), nullptr);
  EXPECT_EQ(eMiscIni::entries().count(), 0);
  EXPECT_EQ(eResourceStorage::instance().count(), 0);
  EXPECT_EQ(theModelSets.count(), 0);
}

// An archive of version 149 holding a navigation world without meshes: format 12, one table, no mesh.
constexpr char EMPTY_NAVI_FILE[] = "velm\x95\0\0\0\0\0\0\0\x0c\x01\0\0\0\0\0\0\0";

std::string mediaFile(const char* path) {
  std::ifstream in(std::string(PAMMARO_MEDIA_DIR) + "/" + path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A level "t" of one geoproxy, packed in the order the level start opens its files; the proxy lists name no
// archive of the level.
std::string smallLevelStream(const std::string& miscIni, const std::string& degradation) {
  eRefPtr<eScene> level = new eScene;
  auto* env = new eEnvironment("global_env");
  level->attachChild(env);
  auto* proxy = new eProxy("bush");
  proxy->setDefinitionPath("bush.ar");
  proxy->setCategory(eProxy::CATEGORY_GEOPROXY);
  env->attachChild(proxy);
  eRefPtr<eScene> bush = new eScene;
  new eTransform("bush", bush.get());
  TestPak pak;
  pak.name = "t";
  pak.common = {{"levels/t/misc.ini", miscIni},
                {GEOPROXY_DEGRADATION_FILE, degradation},
                {"build/levels/psp/t.ar", sceneBytes(level.get())},
                {"build/objects/bush.ar", sceneBytes(bush.get())},
                {GRASS_LIST_FILE, "grass\n"},
                {FOREST_LIST_FILE, "tree\n"},
                {"build/naviMeshes/t.enw", std::string(EMPTY_NAVI_FILE, sizeof EMPTY_NAVI_FILE - 1)},
                // A level naming no music track plays the silent one, with the fixed start and menu tracks.
                {"music\\empty.ogg", mediaFile("music/empty.ogg")},
                {"music\\sp_start.ogg", mediaFile("music/sp_start.ogg")},
                {"music\\menu.ogg", mediaFile("music/menu.ogg")},
                {eGamePointsManager::BUBBLE_MATERIAL, mediaFile("menu/UserInterface/shapeRecognition/dymek.tga")}};
  pak.langs = {{"en", {}}};
  return pak.build();
}

TEST_F(LevelStartTest, SettingsAndTheDegradationListAreReadAndReported) {
  constexpr const char* BAD_LIST =
      "objects/geoproxy_degradation.TXT(2): parse error. 'dist target_name_wildcard' expected.";
  const struct {
    const char* miscIni;
    const char* degradation;
    const char* expected;  // in the output, or the fatal message
    bool fatal;
  } cases[] = {
      {"gamma = 2\n", "300 bush*\n", "", false},
      {"gamma = 2\nspeed = 3\nspeed = 4\n", "300 *\n",
       "WARNING: unreferenced key <speed> = <3> in misc.ini.\nWARNING: unreferenced key <speed> = <4> in misc.ini.\n",
       false},
      {"useWaterModifier = maybe\n", "300 *\n", "Bad <bool> value 'maybe' in misc.ini for key 'useWaterModifier'.",
       true},
      {"gamma = 2\n", "300 *\nbush\n", BAD_LIST, true},
  };
  for (const auto& c : cases) {
    TestFiles files;
    files.write("t.PAK", smallLevelStream(c.miscIni, c.degradation));
    testing::internal::CaptureStdout();
    std::string fatal;
    try {
      eQuib2Level::start(app, "t", "en");
    } catch (const eException& e) {
      fatal = e.getMessage().c_str();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    if (eFS::isStreamOpen()) eFS::endGroup();
    clearGeoproxyDegradationList();
    if (c.fatal) {
      EXPECT_EQ(fatal, c.expected);
      eQuib2Level::end(app.sceneReference());
      continue;
    }
    EXPECT_EQ(fatal, "");
    EXPECT_EQ(out.find("order of files has changed"), std::string::npos) << out;
    if (*c.expected) expectInOrder(out, {".verify.", c.expected});
    else EXPECT_EQ(out.find("unreferenced key"), std::string::npos) << out;
    std::vector<eProxy*> proxies = proxiesOf(app.getScene());
    ASSERT_EQ(proxies.size(), 1u);
    EXPECT_EQ(proxies[0]->degradationDist(), 300) << "the list is read before the scene";
    eQuib2Level::end(app.sceneReference());
  }
}

// In the game a fatal error ends the process with exit code 1 after printing its message.
TEST_F(LevelStartTest, ABadDegradationLineEndsTheGameWithExitCode1) {
  TestFiles files;
  files.write("t.PAK", smallLevelStream("gamma = 2\n", "300 *\n4000\n"));
  EXPECT_EXIT(
      {
        dup2(2, 1);
        eLogf_SetThrowExceptions(false);
        eLogf_SetNoMessageBox();
        eQuib2Level::start(app, "t", "en");
      },
      testing::ExitedWithCode(1),
      "objects/geoproxy_degradation\\.TXT\\(2\\): parse error\\. 'dist target_name_wildcard' expected\\.");
}
}  // namespace
