// Loads arbitrary bytes as a compiled level's scene archive and uses its visibility records as a level load and
// the views of a frame do: the instances' cell masks, then the portal walk from a few eyes. Every fault must end in
// a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/io/Archive.h"
#include "core/platform/Log.h"
#include "engine/scene/Scene.h"
#include "engine/vis/PortalVisibility.h"
#include "engine/vis/divideSceneIntoCells.h"
#include "../tests/vis/VisFixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (eLogf_SetNoMessageBox(), true);
  (void)quiet;
  eScene* previous = eScene::current();
  try {
    eObject* root = loadArchive(Archive::Source::memory(data, int32_t(size)), Archive::SCENE_MIN_VERSION,
                                Archive::SCENE_VERSION);
    if (root && root->isKindOf(eRefCounter::staticTypeInfo())) {
      eRefPtr<eRefCounter> keep(static_cast<eRefCounter*>(root));
      if (root->isKindOf(eScene::staticTypeInfo())) {
        auto* scene = static_cast<eScene*>(root);
        eScene::setCurrent(scene);
        buildVis3_computeVisMasksForInstances();
        const ePoint3 eyes[] = {{-400, 0, 150}, {400, 0, 150}, {0, 0, 0}};
        const ePoint3 directions[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}};
        for (const ePoint3& eye : eyes)
          for (const ePoint3& d : directions) walkVisibleCells(scene, visfix::lookingAlong(eye, d));
        eScene::setCurrent(previous);
      }
    }
  } catch (const eException&) {
    eScene::setCurrent(previous);
  }
  return 0;
}
