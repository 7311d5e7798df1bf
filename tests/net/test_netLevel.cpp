// The level start and end of the game call the network's level hooks in a session: the frames exist once the
// level's actors have begun, and go with the level.
#include <gtest/gtest.h>

#include <string>

#include "DemoLevel.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/math/Crc32.h"
#include "engine/app/Application.h"
#include "engine/app/EngineModule.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/SoundDevice.h"
#include "framework/LevelStart.h"
#include "main/ModuleLink.h"
#include "net/NetMgr.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
class LevelApplication : public eApplication {
 public:
  eRefPtr<eScene>& sceneReference() { return m_scene; }
};
}  // namespace

TEST(NetLevel, ASessionsFramesLiveFromTheLevelsBeginToItsEnd) {
  eCrc32::initTable();
  eFS::enableStreams();
  linkEngineModule();  // as the game does first: the demo's scripts reach the engine's static gadgets by name
  linkGameplayModule();
  useOfflineSoundDevice();
  const eString gameDirectory = getGameDirectoryCopy();
  setGameDirectory(PAMMARO_MEDIA_DIR);
  LevelApplication app;
  eNetMgr& net = theNetMgr();
  net.startTestSession(true, 0);
  uint32_t data = 0;
  net.attachPublicNetData(nullptr, &data, sizeof data);  // a previous level's entry

  testing::internal::CaptureStdout();
  eQuib2Level::start(app, DEMO_LEVEL_NAME, "en");
  const std::string out = testing::internal::GetCapturedStdout();
  const size_t begin = out.find(".begin.");
  const size_t actors = out.find("theActors.length() = ");
  const size_t verify = out.find(".verify.");
  ASSERT_NE(actors, std::string::npos) << out;
  EXPECT_TRUE(begin < actors && actors < verify) << "the actors are counted once they have begun:\n" << out;
  EXPECT_GT(theActors.count(), 0);
  EXPECT_TRUE(net.framesReady());
  EXPECT_EQ(net.replicatedCrc(), net.checkNodeRefs());
  EXPECT_STREQ(net.hostInfo().game.levelName, DEMO_LEVEL_NAME);

  eQuib2Level::end(app.sceneReference());
  EXPECT_FALSE(net.framesReady());
  EXPECT_EQ(net.publicNetDataCount(), 0) << "the owners attach again in the next level";
  net.endSession();
  setGameDirectory(gameDirectory);
}
