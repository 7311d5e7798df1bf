// The game's application for the tools and tests that start a level outside the game: each scene loads with the
// game's overlay and the heroes, as the game's level start loads them, and the overlay leaves the scene before the
// level ends, as in the game.
#pragma once

#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "engine/app/EngineModule.h"
#include "engine/app/theLang.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Scene.h"
#include "framework/LevelStart.h"
#include "game/GameApplication.h"
#include "main/ModuleLink.h"

// Points the file system at the built media (its packed streams too, when asked) and links the engine's and the
// game's modules, as the game's start does: the levels' scripts reach the level list, the meta game and the
// engine's static gadgets.
inline void useGameMedia(const char* media, bool streams) {
  setGameDirectory(media);
  setRemoteCommonPath(media);
  if (streams) eFS::enableStreams();
  linkEngineModule();
  linkGameplayModule();
  linkGameModule();
  linkTitleModule();
  linkUIModule();
}

class HeroLevelApplication : public eGameApplication {
 public:
  eRefPtr<eScene>& sceneReference() { return m_scene; }
  void loadSceneFile(const char* path) override {
    eApplication::loadSceneFile(path);
    m_overlay = new eOrtho2D;
    m_overlay->setName("OrthoNode");
    m_scene->attachChild(m_overlay.get());
    eHeroOptions options;
    options.noHero = !heroes;
    options.noSecondHero = eQuib2Level::isRaceLevel(levelName);
    eQuib2Level::loadHeroes(*this, options);
  }
  // Starts a level as the game does: the language's texts, the level start and the launch.
  void startGameLevel(const char* levelName, bool multiplayer = false) {
    theLang.load();
    this->levelName = levelName;
    eQuib2Level::start(*this, levelName, "en", multiplayer);
    launch();
  }
  void endLevel() {
    if (m_overlay && m_scene) m_scene->detachChild(m_overlay.get());
    m_overlay = nullptr;
    eQuib2Level::end(m_scene);
  }
  bool heroes = true;
  // The level being started: a race level's start loads no second hero.
  eString levelName;

 private:
  eRefPtr<eOrtho2D> m_overlay;
};
