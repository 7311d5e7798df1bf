// Feeds arbitrary bytes to the save-game stream as a save game of a small level list and as a hall of fame; the
// first byte chooses the reader and whether the header is made valid, so that the body's fields are reached.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "session/HOF.h"
#include "session/LevelList.h"
#include "session/SaveGame.h"

eApplication* createGameApplication() { return nullptr; }

namespace {
const FuzzFolder s_folder("saveGame");
constexpr uint8_t HOF_READER = 1;
constexpr uint8_t VALID_HEADER = 2;

void makeHeaderValid(eSaveGame& stream, int32_t n) {
  uint8_t* image = stream.image();
  memcpy(image, eSaveGame::MAGIC, eSaveGame::MAGIC_SIZE);
  memcpy(image + 24, &n, 4);
  const uint32_t sum = stream.checksum(n);
  memcpy(image + 28, &sum, 4);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_folder.write("levels_demo.ini", "hub\nlevel_a\nlevel_b\nmp:arena\nchapter1 1 (0 1)\n");
  s_folder.write("items.ini", "level_a: 1,2\n");
  setGameDirectory(s_folder.path().c_str());
  eLogf_SetNoMessageBox();
  eLogf_SetThrowExceptions(true);
  if (!freopen("/dev/null", "w", stdout)) abort();
  theGame().load();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;
  eSaveGame& stream = theSaveGameStream();
  if (mode & HOF_READER) {
    theHOF().loadImage(data, int32_t(size > size_t(eSaveGame::MAX_SIZE) + 1 ? eSaveGame::MAX_SIZE + 1 : size));
    return 0;
  }
  if (size > size_t(eSaveGame::MAX_SIZE)) return 0;
  memset(stream.image(), 0, eSaveGame::MAX_SIZE);
  memcpy(stream.image(), data, size);
  int32_t n = int32_t(size);
  if (mode & VALID_HEADER) {
    n = (n < eSaveGame::HEADER_SIZE ? eSaveGame::HEADER_SIZE : n + 3) / 4 * 4;
    if (n > eSaveGame::MAX_SIZE) return 0;
    makeHeaderValid(stream, n);
  }
  theGame().setMPMode(mode & 4);
  if (stream.beginLoad(n)) theGame().swapContent(stream);
  stream.endLoad();
  return 0;
}
