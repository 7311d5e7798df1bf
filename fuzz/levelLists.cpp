// The level and item lists of the writable root, levels_demo.ini and items.ini, read by the game's level list and
// by the framework's plain list, then used as the menus use them. The first two bytes give the length of the level
// file; the rest is the item file. Every fault must end in an engine exception, never crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "framework/GameSession.h"
#include "session/LevelList.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
const FuzzFolder s_folder("levelLists");

template <typename F>
void guarded(F f) {
  try {
    f();
  } catch (const eException&) {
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
  if (size < 2) return 0;
  size_t levels = size_t(data[0]) | size_t(data[1]) << 8;
  data += 2, size -= 2;
  if (levels > size) levels = size;
  s_folder.write(eLevelList::LEVELS_FILE, data, levels);
  s_folder.write(eLevelList::ITEMS_FILE, data + levels, size - levels);
  guarded([] {
    eLevelList list;
    list.load();
    for (int i = 0; i < list.getLevelCount(); ++i) list.getLevel(i)->printLine();
    list.setMPMode(true);
    for (int i = 0; i < list.getLevelCount(); ++i) list.getLevel(i)->printLine();
  });
  guarded([] {
    ePlainLevelList plain;
    plain.load();
    for (int i = 0; i < plain.levelCount(); ++i) plain.findLevel(plain.levelName(i).c_str());
  });
  return 0;
}
