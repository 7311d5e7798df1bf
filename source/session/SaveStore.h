#pragma once
// eSaveStore: where save images go: the memory card of the menus, or a test's stand-in. Files are named
// without a folder; the store keeps them under "savegames/" of the writable root.
#include <cstdint>

#include "core/lang/String.h"

class eSaveGame;

class eSaveStore {
 public:
  // The answers of commitSave.
  static constexpr int COMMIT_DONE = 2;
  static constexpr int COMMIT_LOAD_FAILED = 5;
  static constexpr int COMMIT_SYSMEM_CORRUPTED = 6;

  virtual ~eSaveStore() = default;
  // Stores the image's first totalSize() bytes; false when the file could not be written whole.
  virtual bool saveFile(const char* name, const eWString& description, const eSaveGame& stream) = 0;
  // The card's answer for the stream last handed to saveFile.
  virtual int commitSave(const eSaveGame& stream) = 0;
  // Size of a stored file, -1 when there is none.
  virtual int32_t fileSize(const char* name) = 0;
  // Reads a stored file of exactly n bytes into the buffer.
  virtual bool readFile(const char* name, void* buffer, int32_t n) = 0;
};

// The installed store; null until the application installs one.
eSaveStore* theSaveStore();
void setSaveStore(eSaveStore* store);
