// The build-time run of a demo level's navigation generation: the level starts once with rebuilding switched
// on, so that the level pipeline generates its navigation meshes and writes "build/naviMeshes/<level>.enw".
#include <string>

#include "DemoLevel.h"
#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/navi/NaviWorld.h"
#include "port/dirs/Dirs.h"
#include "quib2/LevelStart.h"

namespace {
class RebuildApplication : public eApplication {
 public:
  eRefPtr<eScene>& sceneReference() { return m_scene; }
};
}  // namespace

void writeDemoNavi(const char* level) {
  const std::string folder = std::string(getGameDirectory().c_str()) + eNaviWorld::FILE_FOLDER;
  if (!portMakeDirectories(folder)) eFatal("cannot create folder '%s'.", folder.c_str());
  eFS::setRebuildBuiltFiles(true);
  RebuildApplication app;
  eQuib2Level::start(app, level, DEMO_STREAM_LANGUAGES[0]);
  eQuib2Level::end(app.sceneReference());
  eFS::setRebuildBuiltFiles(false);
}
