// The pillar deflector of the demo levels as the level start loads it: its invisible wall stops the follow camera's
// view, lets it through while a deflection runs, and does not stop the hero, who walks below it.
#include <gtest/gtest.h>

#include "DemoLevel.h"
#include "camera/CameraDeflector.h"
#include "camera/CameraIsectAction.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/lang/ClassTable.h"
#include "core/math/Crc32.h"
#include "engine/app/Application.h"
#include "engine/app/EngineModule.h"
#include "engine/physics/ShapeNodes.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/SoundDevice.h"
#include "framework/LevelStart.h"
#include "hero/CorboIA.h"
#include "main/ModuleLink.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
class LevelApplication : public eApplication {
 public:
  eRefPtr<eScene>& sceneReference() { return m_scene; }
};

constexpr ePoint3 PILLAR{300, 350, 0};

TEST(DemoCameraWall, ThePillarsInvisibleWallStopsOnlyTheCameraAndOpensWhileItDeflects) {
  eCrc32::initTable();
  linkEngineModule();
  linkGameplayModule();
  useOfflineSoundDevice();
  eFS::enableStreams();
  const eString gameDirectory = getGameDirectoryCopy();
  setGameDirectory(PAMMARO_MEDIA_DIR);
  LevelApplication app;
  testing::internal::CaptureStdout();
  eQuib2Level::start(app, DEMO_LEVEL_NAME, "en");
  testing::internal::GetCapturedStdout();
  eScene* scene = app.getScene();
  ASSERT_NE(scene, nullptr);
  auto* pillar = dynamic_cast<Actor*>(findNode(scene, "pillarDeflector"));
  ASSERT_NE(pillar, nullptr);
  auto* deflector = static_cast<eCameraDeflector*>(pillar->findGadget(&eClassTable::record(eClassRow::eCameraDeflector)));
  ASSERT_NE(deflector, nullptr);
  deflector->begin(pillar, nullptr);
  ASSERT_NE(deflector->wall(), nullptr) << "the deflector finds its wall";
  EXPECT_FALSE(deflector->wall()->hasFlags(eNode::SHOWN)) << "the wall is not drawn";

  // The camera north of the pillar looks south at a target beyond it, over the top of the demo level's pillar.
  const eColliderList colliders(scene->collisionMgr());
  auto cameraMoved = [&] {
    eCameraResponseRecord record;
    const ePoint3 eye = PILLAR + ePoint3{0, 300, 600};
    ePoint3 result = eye;
    eCameraIsectAction::instance().cameraCDR(record, result, eye, PILLAR + ePoint3{0, -300, 400}, 100, &colliders,
                                             false, false, -1, false, 0);
    return int(record.responseCode) != eCameraIsectAction::RT_NONE || (result - eye).length() > 1e-3f;
  };
  deflector->restart();
  EXPECT_TRUE(cameraMoved()) << "the wall stops the camera's view";
  deflector->startDeflection(1, 100);
  EXPECT_FALSE(cameraMoved()) << "while the deflection runs the wall is out of the camera collision";
  deflector->stopDeflection(true);
  EXPECT_TRUE(cameraMoved()) << "stopped, the wall blocks again";

  // A hero of the history's default shape (115 high) standing across the wall's north side, clear of the pillar,
  // meets nothing; the same hero lifted into the wall's band meets it.
  eRefPtr<eGroup> holder(new eGroup("holder", nullptr));
  auto* hero = new Actor("hero", holder.get());
  auto* shape = new eHShape;
  shape->markDirty();
  shape->setBase(15, 0);
  shape->setSegment(0, 30, 25);
  shape->setSegment(1, 30, 55);
  shape->setSegment(2, 0, 20);
  shape->rebuild();
  hero->attachChild(shape);
  eCorboIA action;
  action.linkToActor(hero, false, false);
  struct Case {
    float z;
    bool blocked;
  } cases[] = {{0, false}, {60, false}, {150, true}};
  for (const Case& c : cases) {
    action.setPosition(PILLAR + ePoint3{0, 110 + 10, c.z});
    action.prepare();
    action.traverseColliders(colliders);
    action.processContacts(0);
    action.resolveWalls(0, 0);
    EXPECT_EQ(!action.push().isZero(), c.blocked) << "feet at " << c.z;
  }
  eQuib2Level::end(app.sceneReference());
  setGameDirectory(gameDirectory);
}
}  // namespace
