// The save folder as a player's disk may hold it: files of any size and content named like saves, listed by the
// memory card and shown and loaded by the save panel. Input: records of a file number (one byte), a length (two
// bytes, little-endian, times 16 when the number's top bit is set) and the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "framework/menu/MemoryCard.h"
#include "framework/menu/SavePanel.h"

class eApplication;
// The game's libraries are linked whole; no application is started here.
eApplication* createGameApplication() { return nullptr; }

namespace {
constexpr int FILE_NUMBERS = 24;
constexpr uint8_t LARGE = 0x80;

// Accepts what has the magic, as the save stream's check begins.
struct CheckingHost : eSaveHost {
  int saveProfile(int, int32_t*) override { return eMemoryCard::ABSENT; }
  bool loadProfile(const char*, const uint8_t* data, int32_t size) override {
    if (size < 1 || size > eMemoryCard::MAX_SAVE_SIZE) abort();
    return size >= eMemoryCard::HEADER_SIZE && memcmp(data, eMemoryCard::MAGIC, eMemoryCard::MAGIC_SIZE) == 0;
  }
  int currentLevel() override { return -1; }
  float persistentFloat(int) override { return 0; }
};

FuzzFolder* s_folder = nullptr;
CheckingHost s_host;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_folder = new FuzzFolder("saveFile");
  setGameDirectory(s_folder->path().c_str());
  eLogf_SetNoMessageBox();
  if (!freopen("/dev/null", "w", stdout)) abort();
  setSaveHost(&s_host);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::remove_all(s_folder->path() + "savegames");
  std::filesystem::create_directories(s_folder->path() + "savegames");
  for (size_t at = 0; at + 3 <= size;) {
    const uint8_t number = data[at];
    size_t length = size_t(data[at + 1] | data[at + 2] << 8) * (number & LARGE ? 16 : 1);
    at += 3;
    std::vector<uint8_t> bytes(data + at, data + at + std::min(length, size - at));
    at += std::min(length, size - at);
    bytes.resize(length, 0);
    const std::string name = "savegames/savegame" + std::to_string((number & ~LARGE) % FILE_NUMBERS) +
                             (number & 1 ? ".PammaroSaved" : ".pammarosaved");
    s_folder->write(name, bytes.data(), bytes.size());
  }
  try {
    theMC.scan("savegame");
    if (theMC.count() > eMemoryCard::MAX_ENTRIES) abort();
    for (int i = 0; i < theMC.count(); ++i) {
      const eMemoryCard::Entry& e = theMC.entry(i);
      if (e.size < eMemoryCard::HEADER_SIZE || e.size > eMemoryCard::MAX_SAVE_SIZE) abort();
      uint8_t header[eMemoryCard::HEADER_SIZE];
      if (!theMC.readFile(e.name, header, eMemoryCard::HEADER_SIZE)) abort();
      if (memcmp(header, eMemoryCard::MAGIC, eMemoryCard::MAGIC_SIZE) != 0) abort();
      if (theMC.getFileSizeOnDisk(e.name) != e.size) abort();
    }
    static eMenuItem rows[eSavePanel::SLOT_COUNT];
    static eSavePanel panel(rows, 0);
    panel.refreshSlots();
    for (int slot = 0; slot < eSavePanel::SLOT_COUNT; ++slot)
      if (eSavePanel::slots[slot].fileName[0]) panel.loadGame(slot);
  } catch (const eException&) {
  }
  return 0;
}
