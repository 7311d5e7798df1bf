// Feeds arbitrary bytes to a hero history as a peer's replicated record, with a pad item and a scene of two
// numbered edges, then dumps them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/geometry/GeoEdge.h"
#include "engine/input/PadGadget.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
eScene* s_scene = nullptr;
eHistory* s_history = nullptr;
FILE* s_sink = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  s_sink = fopen("/dev/null", "w");
  s_scene = new eScene;
  s_scene->ref();
  eScene::setCurrent(s_scene);
  for (int i = 0; i < 2; ++i) s_scene->attachChild(new eGeoEdge);
  Actor* hero = new Actor("hero", s_scene);
  s_history = new eHistory;
  s_history->ref();
  eHistory::collectAndNumerizeEdges();
  s_history->Gadget::begin(hero, nullptr);
  ePadGadget* pad = new ePadGadget;
  pad->ref();
  s_history->addReplicationItem(pad);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int count = size > 4096 ? 4096 : int(size);
  s_history->read(data, count);
  s_history->dump(s_sink, data, count);
  return 0;
}
