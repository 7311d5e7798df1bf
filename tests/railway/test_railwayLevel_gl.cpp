// The demo railway as the game's level start loads it, with the mine cart as the player's hero: the ride's nodes
// are found and the carts stand on their tracks; and the faults a level maker meets, a level without the track
// spline and a cart without its body transforms, stop the start with the ride's texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "DemoFlow.h"
#include "DemoLevel.h"
#include "DemoRailway.h"
#include "HeroLevelApplication.h"
#include "core/FatalMessage.h"
#include "core/TestFiles.h"
#include "core/io/Archive.h"
#include "core/io/Paths.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/compiler/compileScriptClass.h"
#include "engine/script/runtime/Actor.h"
#include "input/VirtualPadWindow.h"
#include "rides/railway/RailwayTrackCameraCtrl.h"
#include "rides/railway/RailwayTrackPhysics.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
using testing::HasSubstr;

std::string mediaFile(const std::string& relative) {
  std::ifstream in(std::string(PAMMARO_MEDIA_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The demo's loose files, with a level maker's own files read before them (the game's writable root comes first).
struct RailwayLevel : testing::Test {
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
    static const bool window = (openTestWindow("railway_level_tests"), true);
    (void)window;
    useGameMedia(PAMMARO_MEDIA_DIR, false);
    files = std::make_unique<TestFiles>();
    setRemoteCommonPath(PAMMARO_MEDIA_DIR);
  }
  void TearDown() override {
    if (app) app->endLevel();
    app.reset();
    eResourceStorage::instance().clearAll();
    releaseScriptClasses();
    files.reset();
  }

  // The start's fatal text, or "<no error>".
  std::string start(const char* level) {
    app = std::make_unique<HeroLevelApplication>();
    testing::internal::CaptureStdout();
    const std::string message = fatalMessageOf([&] { app->startGameLevel(level); });
    log = testing::internal::GetCapturedStdout();
    return message;
  }

  std::unique_ptr<TestFiles> files;
  std::unique_ptr<HeroLevelApplication> app;
  std::string log;
};

TEST_F(RailwayLevel, TheMineCartAndTheKestleCartBeginOnTheirTracks) {
  ASSERT_EQ(start(DEMO_RAILWAY_LEVEL), "<no error>") << log;
  EXPECT_THAT(log, HasSubstr("breakSeg( segId=0, knot=3, pt=("));
  eNode* node = app->getScene()->findChild("$hero");
  ASSERT_TRUE(node && node->isKindOf<Actor>());
  auto* cart = static_cast<Actor*>(node);
  auto* ride = static_cast<eRailwayTrackPhysics*>(cart->findGadget(eRailwayTrackPhysics::staticTypeInfo()));
  ASSERT_NE(ride, nullptr);
  EXPECT_EQ(ride->graph.segments.count(), 3);
  EXPECT_NE(ride->kestleCart, nullptr);
  EXPECT_NE(ride->interfaceSpline, nullptr);
  ASSERT_NE(ride->rightRailSpline, nullptr);
  // The right rail lies on the cart's right, and the two rails' frame keeps the cart upright on the flat start.
  const ePoint3 right = ride->railTangent.cross(ePoint3{0, 0, 1}).normalized();
  EXPECT_GT((ride->rightRailPoint - ride->railPoint).normalized().dot(right), 0.99f);
  ride->computeCartFrame();
  EXPECT_GT(ride->railFrame.rotateVector(ePoint3{0, 0, 1}).z, 0.99f);
  EXPECT_NEAR(ride->railFrame.rotateVector(ePoint3{0, -1, 0}).dot(ride->railTangent), 1, 1e-3f);
  EXPECT_TRUE(ride->hasCheckpointMarks);
  auto* camera = static_cast<eRailwayTrackCameraCtrl*>(cart->findGadget(eRailwayTrackCameraCtrl::staticTypeInfo()));
  ASSERT_NE(camera, nullptr);
  EXPECT_NE(camera->cameraSpline(), nullptr);
  EXPECT_EQ(ride->moveBackClient, camera);
  EXPECT_NEAR(cart->local().pos.distance(ride->graph.getPoint()), 0, 1) << "placed at the start of the main line";
  EXPECT_TRUE(ride->kestleCart->isKestle);
  EXPECT_GT(ride->kestleCart->graph.getTime(), 0) << "the kestle cart's head start";
}

TEST_F(RailwayLevel, ALevelWithoutTheTrackSplineStopsWithItsName) {
  const std::string archive = std::string("build/levels/psp/") + DEMO_RAILWAY_LEVEL + ".ar";
  eObject* loaded = loadArchive(Archive::Source::file(archive.c_str()), 0, Archive::SCENE_VERSION);
  ASSERT_TRUE(loaded && loaded->isKindOf<eScene>());
  eRefPtr<eScene> level(static_cast<eScene*>(loaded));
  eNode* track = findNode(level.get(), eString(DEMO_RAILWAY_TRACK));
  ASSERT_NE(track, nullptr);
  track->detach();
  std::filesystem::create_directories((files->gameDirectory() / archive).parent_path());
  saveArchive(archive.c_str(), level.get(), Archive::SCENE_VERSION);
  EXPECT_EQ(start(DEMO_RAILWAY_LEVEL), "Spline 'spline_wagonik' not found.") << log;
}

TEST_F(RailwayLevel, ACartWithoutItsBodyTransformsStopsWithTheMissingName) {
  std::string script = mediaFile(DEMO_RAILWAY_SCRIPT_FILE);
  const std::string mesh = "\"" DEMO_RAILWAY_CART_MESH "\"";
  ASSERT_NE(script.find(mesh), std::string::npos);
  script.replace(script.find(mesh), mesh.size(), "\"" DEMO_HERO_MESH "\"");
  files->write(DEMO_RAILWAY_SCRIPT_FILE, script);
  EXPECT_THAT(start(DEMO_RAILWAY_LEVEL), HasSubstr("xform 'rot1' not found.")) << log;
}
}  // namespace

