// The application factory of the engine alone: its own application playing the demo level. The title's
// factory, with its game application, takes this file's place.
#include "core/io/FS.h"
#include "engine/app/Application.h"
#include "engine/app/theLang.h"
#include "engine/modules/ModuleLink.h"
#include "engine/navi/groupManager.h"
#include "engine/render/capture.h"
#include "engine/render/fullScreenEffects.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/musicManager.h"
#include "quib2/LevelStart.h"
#include "tcpdrv/theMPGame.h"

namespace {
constexpr const char* DEMO_LEVEL = "demo";
constexpr const char* DEMO_HERO = "hero";

class eDemoApplication : public eApplication {
 public:
  // Like the game's own application, the level comes from its packed stream and scripts see the heroes; the demo
  // has no hero script of its own, so they are plain actors.
  eDemoApplication() {
    eFS::enableStreams();
    theMPGame().registerHeroSymbols(nullptr);
  }

  // Like the game's own application, it takes the token of consumed options without effect, and
  // "-stream" (streams are on from construction).
  bool parseOption(const char* text) override {
    if (eApplication::parseOption(text) || eString(text).equals("-fluffy")) return true;
    if (!eString(text).equals("-stream")) return false;
    eFS::enableStreams();
    return true;
  }

  bool start() override {
    eApplication::start();
    eQuib2Level::start(*this, DEMO_LEVEL, theLang.language().c_str());
    lastLoadedLevelName = eQuib2Level::scenePath(DEMO_LEVEL);
    eObserver* levelView = static_cast<eObserver*>(m_scene->findByType(eObserver::staticTypeInfo()));
    m_scene->attachChild(m_observer.get());
    if (levelView) {
      m_observer->setSRP(levelView->local());
      m_observer->setFov(levelView->fov());
      m_observer->setClipPlanes(levelView->nearDistance(), levelView->farDistance());
      m_observer->setAngles(levelView->pitch(), levelView->yaw());
    }
    // The enemies' group manager follows the level's hero as the one local player.
    eNode* hero = m_scene->findByName(DEMO_HERO);
    if (theMPGame().actorCount() == 0 && hero && hero->isKindOf<Actor>())
      theMPGame().addPlayer(static_cast<Actor*>(hero), m_observer.get());
    launch();
    return true;
  }

  // Like the game's own application, the full-screen effects follow the views and the post-draw callbacks.
  void draw() override {
    eApplication::draw();
    drawFullScreenEffects();
  }

  // Sound fades back in after the level's start, as the game's own application does after each unmute.
  void updateFrame(float dt) override {
    eApplication::updateFrame(dt);
    theGroupManager().updatePlayersNaviPositionIfAuthority();
    theMusicManager()->updateFadeIn(dt * TICKS_PER_SECOND);
  }

  void shutdown() override { eQuib2Level::end(m_scene); }
};
}  // namespace

eApplication* createGameApplication() {
  linkGameplayModule();
  linkGameModule();
  linkTitleModule();
  linkUIModule();
  linkEffectsModule();
  return new eDemoApplication;
}
