// The application factory of the engine alone: its own application playing the demo level. The title's
// factory, with its game application, takes this file's place.
#include "core/io/Archive.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/modules/ModuleLink.h"
#include "engine/render/capture.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"

namespace {
constexpr const char* DEMO_LEVEL = "levels/demo/demo.ar";

class eDemoApplication : public eApplication {
 public:
  // Like the game's own application, it takes the token of consumed options without effect.
  bool parseOption(const char* text) override {
    return eApplication::parseOption(text) || eString(text).equals("-fluffy");
  }

  bool start() override {
    eObject* root = loadArchive(Archive::Source::file(DEMO_LEVEL), SCENE_VERSION_MIN, SCENE_VERSION);
    if (!root || !root->isKindOf<eScene>()) eFatal("'%s' holds no scene.", DEMO_LEVEL);
    m_scene = static_cast<eScene*>(root);
    lastLoadedLevelName = DEMO_LEVEL;
    eScene::setCurrent(m_scene.get());
    eObserver* levelView = static_cast<eObserver*>(m_scene->findByType(eObserver::staticTypeInfo()));
    beginScene(m_scene.get());
    eApplication::start();
    if (levelView) {
      m_observer->setSRP(levelView->local());
      m_observer->setFov(levelView->fov());
      m_observer->setClipPlanes(levelView->nearDistance(), levelView->farDistance());
      m_observer->setAngles(levelView->pitch(), levelView->yaw());
    }
    launch();
    return true;
  }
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
