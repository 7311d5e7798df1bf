// The game camera's shake archive (shaking_camera_offset.ar) as a camera loads it when it is made, then used as a
// shake uses it: the offset curve of its dummy evaluated along a whole shake. Every fault must end in an engine
// exception, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzFolder.h"
#include "camera/GameCamera.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/material/ResourceStorage.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
const FuzzFolder s_folder("cameraShake");
constexpr float STEP = 1;
constexpr float AMPLITUDE = 2;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setGameDirectory(s_folder.path().c_str());
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  s_folder.write(eGameCamera::SHAKE_RESOURCE, data, size);
  eResourceStorage::instance().clearAll();
  try {
    eRefPtr<eGameCamera> camera(new eGameCamera);
    camera->startShake(AMPLITUDE);
    for (float t = 0; t <= 2 * eGameCamera::SHAKE_LENGTH; t += STEP) camera->applyShake(STEP);
  } catch (const eException&) {
  }
  eResourceStorage::instance().clearAll();
  return 0;
}
