// The build-time run of a demo level's navigation generation: the level starts once with rebuilding switched
// on, so that the level pipeline generates its navigation meshes and writes "build/naviMeshes/<level>.enw".
#include <cstring>
#include <string>

#include "DemoLevel.h"
#include "HeroLevelApplication.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/navi/NaviWorld.h"
#include "port/dirs/Dirs.h"

void writeDemoNavi(const char* level) {
  const std::string folder = std::string(getGameDirectory().c_str()) + eNaviWorld::FILE_FOLDER;
  if (!portMakeDirectories(folder)) eFatal("cannot create folder '%s'.", folder.c_str());
  eFS::setRebuildBuiltFiles(true);
  HeroLevelApplication app;
  app.heroes = strcmp(level, DEMO_LEVEL_NAME) != 0;
  app.levelName = level;
  eQuib2Level::start(app, level, DEMO_STREAM_LANGUAGES[0]);
  app.endLevel();
  eFS::setRebuildBuiltFiles(false);
}
