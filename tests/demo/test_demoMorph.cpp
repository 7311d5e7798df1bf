// The demo's talking head as the level start loads it: its lid is a morphed mesh of two targets whose blink the
// drawing runs, open between blinks and shut at a blink's middle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DemoLevel.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/math/Crc32.h"
#include "engine/app/Application.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/model/Morph.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/sound/SoundDevice.h"
#include "framework/LevelStart.h"
#include "main/ModuleLink.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
class LevelApplication : public eApplication {
 public:
  eRefPtr<eScene>& sceneReference() { return m_scene; }
};
}  // namespace

TEST(DemoMorph, TheTalkingHeadsLidRestsOpenAndShutsInTheMiddleOfItsFirstBlink) {
  eCrc32::initTable();
  eFS::enableStreams();
  linkGameplayModule();
  useOfflineSoundDevice();
  const eString gameDirectory = getGameDirectoryCopy();
  setGameDirectory(PAMMARO_MEDIA_DIR);
  LevelApplication app;
  testing::internal::CaptureStdout();
  eQuib2Level::start(app, DEMO_LEVEL_NAME, "en");
  testing::internal::GetCapturedStdout();
  eScene* scene = app.getScene();
  ASSERT_NE(scene, nullptr);
  auto* lid = dynamic_cast<eTriMesh*>(findNode(scene, "eyelidMesh"));
  ASSERT_NE(lid, nullptr);
  auto* morpher = dynamic_cast<eMorpherMod*>(lid->modifier());
  ASSERT_NE(morpher, nullptr);
  ASSERT_EQ(morpher->targets().count(), 2);
  eGeoSet* set = lid->geoSet();
  ASSERT_EQ(morpher->findShortTarget(set->vertexCount()), -1);
  auto lidMatches = [&](int target) {
    const e3fXArray* want = morpher->targets()[target]->positions();
    for (int32_t v = 0; v < set->vertexCount(); ++v)
      if (std::fabs((*set->positions())[v].z - (*want)[v].z) > 1e-3f) return false;
    return true;
  };
  // One drawn frame a tick: the first blink starts at 2 s and is shut 2.5 ticks later.
  eDrawContext context;
  for (int frame = 1; frame <= 63; ++frame) {
    scene->anim().setOuterTime(float(frame) - 0.5f);
    scene->anim().setLastDelta(frame == 63 ? 0.5f : 1);
    context.frameNumber = frame;
    morpher->apply(set, context);
    if (frame == 30) {
      EXPECT_TRUE(lidMatches(0)) << "open between blinks";
    }
  }
  EXPECT_TRUE(lidMatches(1)) << "shut at the middle of the blink";
  eQuib2Level::end(app.sceneReference());
  setGameDirectory(gameDirectory);
}
