#pragma once
// eMemoryCard (theMC): the memory card emulated over the folder "savegames/" of the game directory: a directory
// table of the save files found, header and whole-file reads, whole-file writes and deletes, and the fixed answers
// of an always present, formatted card of unlimited size.
#include <cstdint>

#include "core/lang/String.h"

class eMemoryCard {
 public:
  static constexpr int MAX_ENTRIES = 16;
  static constexpr int MAX_FILE_NAME = 260;
  static constexpr int HEADER_SIZE = 36;
  static constexpr int MAGIC_SIZE = 8;
  static constexpr int SAVE_NAME_CHARS = 8;
  static constexpr int SAVE_NAME_OFFSET = 8;
  static constexpr int SAVE_INFO_OFFSET = 32;
  // The largest save the save stream holds; a larger file is no save.
  static constexpr int32_t MAX_SAVE_SIZE = 32768;
  static constexpr int32_t FREE_SPACE = 0x7fffffff;
  static constexpr const char* FOLDER = "savegames/";
  static constexpr char MAGIC[MAGIC_SIZE + 1] = "esg.v2\n\r";

  // Card states answered by getStatus.
  enum Status : int { PRESENT = 2, UNSUPPORTED = 3, ABSENT = 4 };

  struct Entry {
    uint32_t attributes;
    int64_t created, accessed, written;
    int32_t size;
    char name[MAX_FILE_NAME];
    char16_t saveName[SAVE_NAME_CHARS];
    int32_t saveInfo;
  };

  // Rebuilds the table from the files named prefix + anything, in name order: sub-folders, files shorter than the
  // header or larger than MAX_SAVE_SIZE and files without the magic are left out with a line naming the fault;
  // at most MAX_ENTRIES are kept.
  void scan(const char* prefix);
  // The first entry whose name begins with name (any case) and goes on with no further digit; -1 when none.
  int findFile(const char* name) const;
  // Copies the name with its terminator; capacity counts the terminator.
  void getFileName(int index, char* destination, int capacity) const;
  int32_t getFileSize(int index) const;
  void getSaveName(int index, char16_t destination[SAVE_NAME_CHARS]) const;
  int32_t getSaveInfo(int index) const;
  int count() const { return m_count; }
  const Entry& entry(int index) const { return m_entries[index]; }

  // -1 when the file does not exist.
  int32_t getFileSizeOnDisk(const char* name) const;
  // Reads length bytes when the file holds at least that many; false (buffer unchanged) otherwise.
  bool readFile(const char* name, void* buffer, int32_t length) const;
  // Writes the whole buffer to a temporary file and renames it over the save: the old save stays unless the new
  // one is complete. False, with a line naming the fault, when the folder or the file cannot be written.
  bool saveFile(const char* name, const void* data, int32_t size);
  int commitSave() const;
  bool deleteFile(const char* name);

  int getStatus(int slot) const;
  int32_t getFreeSpace() const { return FREE_SPACE; }
  bool isPresent() const { return true; }
  bool isFormatted() const { return true; }
  bool isBusy() const { return false; }
  bool format() { return true; }
  void update() {}
  void prepareSave() {}
  // Fills the card texts of the menus from the language.
  void setupCardMessages();

  // The host path of a file of the card.
  static eString folderPath();

 private:
  bool readHeader(const char* name, int32_t size, uint8_t header[HEADER_SIZE]) const;

  int m_count = 0;
  Entry m_entries[MAX_ENTRIES] = {};
};

// The card texts the profile and save menus show.
struct eCardMessages {
  eWString emptySlot, loadFailed, saveFailed, checking, formatting, noRoom, saveSuccess, spare;
};

extern eMemoryCard theMC;
extern eCardMessages cardMessages;
