// The build-time run of a demo level's navigation generation: the level starts once with rebuilding switched
// on, so that the level pipeline generates its navigation meshes and writes "build/naviMeshes/<level>.enw".
#include <cstring>
#include <string>

#include "DemoLevel.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/navi/NaviWorld.h"
#include "game/GameApplication.h"
#include "port/dirs/Dirs.h"
#include "engine/scene/Scene.h"
#include "game/Ortho2D.h"
#include "quib2/LevelStart.h"

namespace {
// Loads the heroes with the game's levels as the game's level start does: their scripts link to the hero.
class RebuildApplication : public eGameApplication {
 public:
  eRefPtr<eScene>& sceneReference() { return m_scene; }
  void loadSceneFile(const char* path) override {
    eApplication::loadSceneFile(path);
    overlay = new eOrtho2D;
    overlay->setName("OrthoNode");
    m_scene->attachChild(overlay.get());
    eHeroOptions options;
    options.noHero = !heroes;
    eQuib2Level::loadHeroes(*this, options);
  }
  // The game's overlay, which the UI manager and the heroes' power-up managers find; it leaves the scene before
  // the level ends, as in the game.
  void endLevel() {
    if (overlay && m_scene) m_scene->detachChild(overlay.get());
    overlay = nullptr;
    eQuib2Level::end(m_scene);
  }
  bool heroes = true;
  eRefPtr<eOrtho2D> overlay;
};
}  // namespace

void writeDemoNavi(const char* level) {
  const std::string folder = std::string(getGameDirectory().c_str()) + eNaviWorld::FILE_FOLDER;
  if (!portMakeDirectories(folder)) eFatal("cannot create folder '%s'.", folder.c_str());
  eFS::setRebuildBuiltFiles(true);
  RebuildApplication app;
  app.heroes = strcmp(level, DEMO_LEVEL_NAME) != 0;
  eQuib2Level::start(app, level, DEMO_STREAM_LANGUAGES[0]);
  app.endLevel();
  eFS::setRebuildBuiltFiles(false);
}
