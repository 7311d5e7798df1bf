// The dog cart's leash effect (fx/DogCartSmycz2.ar in the build folder) as the leash display loads it when it
// begins, then bent along chains with straight, zero-length and vertical segments. Every fault must end in an
// engine exception, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/material/ResourceStorage.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "rides/DogCartSmycz.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
const FuzzFolder s_folder("dogCartLeash");
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setGameDirectory(s_folder.path().c_str());
  setRemoteCommonPath(PAMMARO_MEDIA_DIR);
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_folder.write((getBuildDirectory() + "fx/" + eDogCartSmycz::DEFAULT_FX).c_str(), data, size);
  eResourceStorage::instance().clearAll();
  {
    eRefPtr<eScene> scene(new eScene);
    eScene::setCurrent(scene.get());
    auto* cart = new Actor("cart", scene.get());
    eRefPtr<eDogCartSmycz> leash(new eDogCartSmycz);
    leash->fxName = eDogCartSmycz::DEFAULT_FX;
    try {
      leash->begin(cart, nullptr);
      ePoint3 chain[eDogCartSmycz::POINT_COUNT];
      for (int i = 0; i < eDogCartSmycz::POINT_COUNT; ++i) chain[i] = ePoint3{55.0f * float(i), 0, 0};
      leash->placeChain(chain);
      for (int i = 0; i < eDogCartSmycz::POINT_COUNT; ++i) chain[i] = ePoint3{0, 0, i % 3 == 0 ? 0.0f : 40.0f * float(i)};
      leash->placeChain(chain);
    } catch (const eException&) {
    }
    leash->end();
    eScene::setCurrent(nullptr);
  }
  eResourceStorage::instance().clearAll();
  return 0;
}
