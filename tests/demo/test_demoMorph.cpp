// The demo's talking head as the level start loads it: its lid is a morphed mesh of two targets whose blink the
// drawing runs, open between blinks and shut at a blink's middle; its lips are one whose shape the head's talk
// track picks by time blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "DemoLevel.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/math/Crc32.h"
#include "engine/app/Application.h"
#include "engine/app/EngineModule.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/model/BlockIndexCtrl.h"
#include "engine/model/Morph.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Pivot.h"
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

TEST(DemoMorph, TheTalkingHeadsLidBlinksAndItsLipsFollowItsTalkTrack) {
  eCrc32::initTable();
  eFS::enableStreams();
  linkEngineModule();  // as the game does first: scripts reach the engine's static gadgets by name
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

  // The lips follow the head's "talk" track through its time blocks: shut, then open, blended across the gap.
  auto* lips = dynamic_cast<eTriMesh*>(findNode(scene, "lipsMesh"));
  ASSERT_NE(lips, nullptr);
  auto* talk = dynamic_cast<eMorpherMod*>(lips->modifier());
  ASSERT_NE(talk, nullptr);
  ASSERT_NE(talk->weightCtrl(), nullptr);
  ePivot* head = talk->weightCtrl()->node();
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->name(), eString("talkingHead"));
  head->anim().restart();  // as the level's first restart does: the autoplayed talk track starts
  eGeoSet* mouth = lips->geoSet();
  auto lowest = [&](const e3fXArray& positions) {
    float z = 1e9f;
    for (int32_t v = 0; v < mouth->vertexCount(); ++v) z = std::min(z, positions[v].z);
    return z;
  };
  auto lowestLip = [&] { return lowest(*mouth->positions()); };
  const float shutBottom = lowest(*talk->targets()[0]->positions());
  const float openBottom = lowest(*talk->targets()[1]->positions());
  ASSERT_LT(openBottom, shutBottom);
  float bottoms[3];
  const float times[3] = {2, 8, 12};  // inside the first shut block, halfway across the gap, inside the open block
  for (int i = 0; i < 3; ++i) {
    head->anim().setSlotTime(times[i]);
    context.frameNumber = 100 + i;
    talk->apply(mouth, context);
    bottoms[i] = lowestLip();
  }
  EXPECT_FLOAT_EQ(bottoms[0], shutBottom);
  EXPECT_FLOAT_EQ(bottoms[1], (shutBottom + openBottom) / 2);
  EXPECT_FLOAT_EQ(bottoms[2], openBottom);
  eQuib2Level::end(app.sceneReference());
  setGameDirectory(gameDirectory);
}
