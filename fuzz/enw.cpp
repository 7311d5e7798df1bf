// Loads arbitrary bytes as a level's navigation file and, when they load, asks the meshes the queries the game and
// the developer routines ask: point location, closeness and routes between the meshes' triangles. Every fault must
// end in a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/navi/NaviWorld.h"
#include "engine/scene/Scene.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
const FuzzFolder s_folder("enw");
constexpr const char* NAVI_FILE = "build/naviMeshes/fuzz.enw";
// Routes are asked between the first triangles of the meshes only, to keep each input quick.
constexpr int32_t MAX_QUERIED_TRIS = 8;

void query(eNaviWorld& world) {
  for (eNaviMesh* from : world.meshes)
    for (eNaviMesh* to : world.meshes)
      for (int32_t a = 0; a < from->numTris && a < MAX_QUERIED_TRIS; ++a)
        for (int32_t b = 0; b < to->numTris && b < MAX_QUERIED_TRIS; ++b) {
          const ePoint3 start = from->triCentroid(a), goal = to->triCentroid(b);
          NaviWaypoint w;
          world.findNextWaypoint(start, goal, 1, w);
          world.isPathPossible(start, goal, 0);
          ePoint3 p = start;
          bool close = false;
          world.findNaviPosition(p, true, close);
        }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setGameDirectory(s_folder.path().c_str());
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_folder.write(NAVI_FILE, data, size);
  eRefPtr<eScene> scene(new eScene);
  eScene::setCurrent(scene.get());
  eNaviWorld& world = theNaviWorld();
  try {
    world.loadNaviFile(NAVI_FILE);
    query(world);
  } catch (const eException&) {
  }
  world.clearMeshes();
  world._numNaviTables = 1;
  world.restart();
  eScene::setCurrent(nullptr);
  return 0;
}
