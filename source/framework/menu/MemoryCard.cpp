/*
 * Presents a folder in the game directory as the save card. A scan fills a table with the files
 * whose header is accepted, and the getters that take an index read that table, while calls that
 * take a name go to the disk. A file saved or deleted therefore changes the table only at the next
 * scan. Names are checked before they become host paths, and saves are written through a file
 * replacer.
 */
#include "framework/menu/MemoryCard.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/io/Paths.h"
#include "engine/app/theLang.h"
#include "port/dirs/Dirs.h"
#include "port/dirs/FolderList.h"
#include "port/files/Files.h"

eMemoryCard theMC;
eCardMessages cardMessages;

namespace {
constexpr const char* FOLDER_NAME = "savegames";
// The file replacer's temporaries: the target's name, this mark, the writer's pid, '-', an attempt number.
constexpr const char* TEMPORARY_MARK = ".tmp";

// A card file is a plain name inside the card's folder.
bool isPlainName(const char* name) {
  // "." and ".." would name the folder itself or its parent, and a separator would lead to another
  // folder.
  if (!name || !*name || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\') return false;
  return true;
}

// Digits are required on both sides of the dash: "savegame1.tmp123-4" is a temporary,
// "savegame1.tmp123" is not. This keeps leftovers of an interrupted write out of the scan.
bool isTemporary(const std::string& name) {
  const size_t mark = name.rfind(TEMPORARY_MARK);
  if (mark == std::string::npos) return false;
  const char* p = name.c_str() + mark + strlen(TEMPORARY_MARK);
  const char* digits = p;
  while (*p >= '0' && *p <= '9') ++p;
  if (p == digits || *p++ != '-') return false;
  digits = p;
  while (*p >= '0' && *p <= '9') ++p;
  return p != digits && !*p;
}

// The host path of the card's folder (which may not exist yet).
bool folderHostPath(std::string* path) {
  return portResolvePath(getGameDirectory().c_str(), FOLDER_NAME, true, path) == portPathStatus::Found;
}

// Only saving passes mayBeMissing as true; reading, sizing and deleting need a file that exists.
bool fileHostPath(const char* name, bool mayBeMissing, std::string* path) {
  if (!isPlainName(name)) return false;
  const eString relative = eString(FOLDER_NAME) + "/" + name;
  return portResolvePath(getGameDirectory().c_str(), relative.c_str(), mayBeMissing, path) == portPathStatus::Found;
}

int tolowerAscii(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
}  // namespace

eString eMemoryCard::folderPath() { return getGameDirectory() + FOLDER; }

bool eMemoryCard::readHeader(const char* name, int32_t size, uint8_t header[HEADER_SIZE]) const {
  if (size < HEADER_SIZE) {
    printf("theMC.scan: %s%s: %i bytes, shorter than a save header (%i): skipped.\n", FOLDER, name, size, HEADER_SIZE);
    return false;
  }
  if (size > MAX_SAVE_SIZE) {
    printf("theMC.scan: %s%s: %i bytes, larger than a save (%i): skipped.\n", FOLDER, name, size, MAX_SAVE_SIZE);
    return false;
  }
  if (!readFile(name, header, HEADER_SIZE)) {
    printf("theMC.scan: %s%s: unreadable: skipped.\n", FOLDER, name);
    return false;
  }
  if (memcmp(header, MAGIC, MAGIC_SIZE) != 0) {
    printf("theMC.scan: %s%s: no \"esg.v2\" header: skipped.\n", FOLDER, name);
    return false;
  }
  return true;
}

// The count is reset first, so a missing or unreadable folder leaves an empty table. The prefix is
// compared without regard to case, and files beyond MAX_ENTRIES are ignored.
void eMemoryCard::scan(const char* prefix) {
  m_count = 0;
  std::string folder;
  std::vector<portFolderEntry> files;
  if (!folderHostPath(&folder) || !portListFolder(folder, &files)) return;
  const size_t prefixLength = strlen(prefix);
  for (const portFolderEntry& f : files) {
    if (m_count == MAX_ENTRIES) break;
    // The length limit leaves room for the terminator that is copied along with the name below.
    if (f.isFolder || f.name.size() >= size_t(MAX_FILE_NAME) || isTemporary(f.name)) continue;
    if (strncasecmp(f.name.c_str(), prefix, prefixLength) != 0) continue;
    uint8_t header[HEADER_SIZE];
    // An oversized file is recorded as one byte over the limit before the narrowing to 32 bits, so
    // readHeader still refuses it instead of seeing a wrapped, smaller number.
    const int32_t size = f.size > MAX_SAVE_SIZE ? MAX_SAVE_SIZE + 1 : int32_t(f.size);
    if (!readHeader(f.name.c_str(), size, header)) continue;
    Entry& e = m_entries[m_count++];
    e = Entry{};
    e.attributes = 0;
    e.created = f.created;
    e.accessed = f.accessed;
    e.written = f.written;
    e.size = size;
    memcpy(e.name, f.name.c_str(), f.name.size() + 1);
    // Characters are put together low byte first, independent of the host's byte order: bytes
    // 0x41, 0x00 give 0x0041. The save info below works the same way, so 1, 2, 0, 0 gives 513.
    for (int i = 0; i < SAVE_NAME_CHARS; ++i)
      e.saveName[i] = char16_t(header[SAVE_NAME_OFFSET + 2 * i] | header[SAVE_NAME_OFFSET + 2 * i + 1] << 8);
    const uint8_t* info = header + SAVE_INFO_OFFSET;
    e.saveInfo = int32_t(uint32_t(info[0]) | uint32_t(info[1]) << 8 | uint32_t(info[2]) << 16 | uint32_t(info[3]) << 24);
  }
}

// Matches the start of a name, ignoring ASCII case, and returns the first hit in scan order or -1.
// A shorter candidate fails at its terminator, so the comparison does not run past it. An empty
// name matches the first entry.
int eMemoryCard::findFile(const char* name) const {
  const size_t n = strlen(name);
  for (int i = 0; i < m_count; ++i) {
    const char* candidate = m_entries[i].name;
    bool same = true;
    for (size_t k = 0; k < n && same; ++k) same = tolowerAscii(uint8_t(candidate[k])) == tolowerAscii(uint8_t(name[k]));
    if (!same) continue;
    // "savegame1" names slot 1, never "savegame10...".
    const char next = strlen(candidate) > n ? candidate[n] : 0;
    if (n > 0 && name[n - 1] >= '0' && name[n - 1] <= '9' && next >= '0' && next <= '9') continue;
    return i;
  }
  return -1;
}

// The index is not checked here or in the other index getters, so it must come from the current
// scan. Long names are cut to fit and still terminated.
void eMemoryCard::getFileName(int index, char* destination, int capacity) const {
  if (capacity <= 0) return;
  snprintf(destination, size_t(capacity), "%s", m_entries[index].name);
}

int32_t eMemoryCard::getFileSize(int index) const { return m_entries[index].size; }

// The rest of the destination is zeroed, but a name filling all SAVE_NAME_CHARS has no terminator,
// so callers must limit by length.
void eMemoryCard::getSaveName(int index, char16_t destination[SAVE_NAME_CHARS]) const {
  int i = 0;
  for (; i < SAVE_NAME_CHARS && m_entries[index].saveName[i]; ++i) destination[i] = m_entries[index].saveName[i];
  for (; i < SAVE_NAME_CHARS; ++i) destination[i] = 0;
}

int32_t eMemoryCard::getSaveInfo(int index) const { return m_entries[index].saveInfo; }

// Gives -1 for a bad name or a file that cannot be opened or sized, and caps sizes above
// INT32_MAX.
int32_t eMemoryCard::getFileSizeOnDisk(const char* name) const {
  std::string path;
  if (!fileHostPath(name, false, &path)) return -1;
  const int fd = portFileOpenRead(path.c_str());
  if (fd < 0) return -1;
  const int64_t size = portFileSize(fd);
  portFileClose(fd);
  return size < 0 ? -1 : size > INT32_MAX ? INT32_MAX : int32_t(size);
}

// Reads the first length bytes; a longer file is fine, a shorter one fails. The bytes go through a
// temporary, so the caller's buffer stays untouched unless the whole read succeeds.
bool eMemoryCard::readFile(const char* name, void* buffer, int32_t length) const {
  std::string path;
  if (length < 0 || !fileHostPath(name, false, &path)) return false;
  const int fd = portFileOpenRead(path.c_str());
  if (fd < 0) return false;
  bool done = false;
  if (portFileSize(fd) >= length) {
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    done = portFileRead(fd, bytes.data(), length) == length;
    if (done && length > 0) memcpy(buffer, bytes.data(), size_t(length));
  }
  portFileClose(fd);
  return done;
}

bool eMemoryCard::saveFile(const char* name, const void* data, int32_t size) {
  printf("theMC.saveFile(%s): %i bytes\n", name, size);
  std::string folder, path;
  if (!folderHostPath(&folder) || !portMakeDirectories(folder)) {
    printf("theMC.saveFile(%s): cannot create the folder %s: %s\n", name, folderPath().c_str(), strerror(errno));
    return false;
  }
  if (size <= 0 || !fileHostPath(name, true, &path)) {
    printf("theMC.saveFile(%s): not a save file name or an empty save.\n", name);
    return false;
  }
  portFileReplacer out;
  // The chain stops at the first failure, so commit, which puts the new file in place, is reached
  // only after a complete write.
  if (!out.open(path.c_str()) || !out.write(data, size) || !out.commit()) {
    printf("theMC.saveFile(%s): cannot write %s: %s; the old save stays.\n", name, path.c_str(), strerror(errno));
    return false;
  }
  return true;
}

// Nothing is left to write, since saveFile commits each file itself; this just reports whether the
// card is present.
int eMemoryCard::commitSave() const {
  printf("theMC.commitSave().\n");
  return getStatus(0);
}

bool eMemoryCard::deleteFile(const char* name) {
  std::string path;
  // A refused or unresolved name counts as a failure without reaching unlink.
  const int result = fileHostPath(name, false, &path) ? unlink(path.c_str()) : -1;
  if (result != 0) printf("WARNING: Unable to remove file <%s%s>, error: %i.\n", folderPath().c_str(), name, result);
  return result == 0;
}

int eMemoryCard::getStatus(int) const { return isPresent() ? PRESENT : ABSENT; }

// The texts are converted here and kept, so this has to run before cardMessages is shown, and
// again for a change of language to appear there.
void eMemoryCard::setupCardMessages() {
  cardMessages.emptySlot = theLang.convertText("empty_slot");
  cardMessages.loadFailed = theLang.convertText("pc_load_failed");
  cardMessages.saveFailed = theLang.convertText("pc_save_failed");
  cardMessages.checking = theLang.convertText("card_checking");
  cardMessages.formatting = theLang.convertText("formatting");
  cardMessages.noRoom = theLang.convertText("boot_no_room");
  cardMessages.saveSuccess = theLang.convertText("save_succes");
  cardMessages.spare = eWString();
}
