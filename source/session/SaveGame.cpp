/*
 * Runs one memory image through two cycles that share the position, size and valid flag. A save is
 * beginSave, a run of swaps, then endSave, which fills in the header. For a load the caller first
 * puts the bytes into the image; beginLoad checks them and turns the stream to reading, the same
 * swaps follow in the same order, and endLoad accepts only a body consumed to its last byte. A
 * failure on reading clears the valid flag, which stays cleared until the next beginSave or
 * beginLoad.
 */
#include "session/SaveGame.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/platform/Log.h"
#include "session/SaveStore.h"

namespace {
constexpr int LOAD_WARNING_CHARS = 256;
}  // namespace

eSaveGame::eSaveGame() { beginSave(); }

uint32_t eSaveGame::headerWord(int offset) const {
  // Copying the bytes avoids reading a byte array through a uint32_t pointer, which would break
  // the aliasing rules.
  uint32_t v;
  memcpy(&v, m_image + offset, 4);
  return v;
}

void eSaveGame::setHeaderWord(int offset, uint32_t v) { memcpy(m_image + offset, &v, 4); }

void eSaveGame::beginSave() {
  // Erases any name or free value set earlier, so set those after this call. The body may keep old
  // bytes, since the position passes only over bytes written anew.
  memset(m_image, 0, HEADER_SIZE);
  m_position = HEADER_SIZE;
  m_size = MAX_SIZE;
  m_loading = 0;
  m_valid = 1;
}

void eSaveGame::swap(void* buffer, int32_t n) {
  if (!m_loading) {
    if (n < 0 || m_position + n > m_size)
      eFatal("eSaveGame::swap: buffer overrun. (_pos=%i + sz=%i > _size=%i).\n", m_position, n, m_size);
    memcpy(m_image + m_position, buffer, size_t(n));
    m_position += n;
    return;
  }
  if (m_valid) {
    // With size 44 and position 40, four bytes still fit (40 <= 40); the next four do not (44 <=
    // 40 fails). Later swaps then leave their buffers untouched and print nothing more.
    m_valid = m_position <= m_size - n;
    if (!m_valid)
      printLoadFailure("eSaveGame::swap: FAILED: end of stream reached. (_pos=%i + sz=%i > _size=%i).", m_position, n,
                       m_size);
  }
  if (m_valid) memcpy(buffer, m_image + m_position, size_t(n));
  // The position must advance even after a failure: endLoad pads before it looks at the valid
  // flag, and pad would otherwise never reach a multiple of 4.
  m_position += n;
}

void eSaveGame::pad() {
  uint8_t zero = 0;
  while (m_position % 4 != 0) swap(&zero, 1);
}

void eSaveGame::setName(const char16_t* units) {
  char16_t name[NAME_UNITS] = {};
  for (int i = 0; i < NAME_UNITS && units[i]; ++i) name[i] = units[i];
  memcpy(m_image + NAME_OFFSET, name, sizeof name);
}

eWString eSaveGame::getName() const {
  char16_t name[NAME_UNITS];
  memcpy(name, m_image + NAME_OFFSET, sizeof name);
  int n = 0;
  while (n < NAME_UNITS && name[n]) ++n;
  return eWString::eWStringFromBuffer(name, size_t(n));
}

void eSaveGame::setFreeValue(uint32_t v) { setHeaderWord(FREE_VALUE_OFFSET, v); }
uint32_t eSaveGame::getFreeValue() const { return headerWord(FREE_VALUE_OFFSET); }

int32_t eSaveGame::totalSize() const { return int32_t(headerWord(TOTAL_OFFSET)); }

uint32_t eSaveGame::checksum(int32_t n) const {
  uint32_t sum = 0;
  // The header is left out, so setting the name or free value does not change the sum. For n = 44
  // it adds the two words at offsets 36 and 40, wrapping at 32 bits.
  const int32_t words = (n - HEADER_SIZE) / 4;
  for (int32_t i = 0; i < words; ++i) {
    uint32_t w;
    memcpy(&w, m_image + HEADER_SIZE + 4 * i, 4);
    sum += w;
  }
  return sum;
}

void eSaveGame::endSave() {
  // Must come before the total is taken: beginLoad rejects sizes that are not multiples of 4. A
  // body ending at 41 is stored as 44 bytes.
  pad();
  const int32_t total = m_position;
  memcpy(m_image, MAGIC, MAGIC_SIZE);
  setHeaderWord(TOTAL_OFFSET, uint32_t(total));
  setHeaderWord(CHECKSUM_OFFSET, checksum(total));
  printf("size = %i\n", m_size);
}

void eSaveGame::setLoadSource(const char* fileName, const char* kind) {
  m_sourceName = fileName ? fileName : "";
  // Only the pointer is kept, so the text must outlive the load, as string literals do.
  m_sourceKind = kind;
}

void eSaveGame::printLoadLine(const char* lead, const char* fmt, va_list ap) const {
  char text[LOAD_WARNING_CHARS];
  vsnprintf(text, sizeof text, fmt, ap);
  if (m_sourceName.isEmpty())
    printf("%s%s\n", lead, text);
  else
    printf("%s%s: %s\n", lead, m_sourceName.c_str(), text);
}

void eSaveGame::printLoadWarning(const char* fmt, ...) const {
  va_list ap;
  va_start(ap, fmt);
  printLoadLine("WARNING: ", fmt, ap);
  va_end(ap);
}

void eSaveGame::printLoadFailure(const char* fmt, ...) const {
  va_list ap;
  va_start(ap, fmt);
  printLoadLine("", fmt, ap);
  va_end(ap);
}

bool eSaveGame::beginLoad(int32_t n) {
  m_valid = 1;
  if (memcmp(m_image, MAGIC, MAGIC_SIZE) != 0) {
    char text[MAGIC_SIZE + 1] = {};
    memcpy(text, m_image, MAGIC_SIZE);
    printLoadWarning("invalid %s: bad magic <%s>.", m_sourceKind, text);
    return failLoad();
  }
  // These limits must hold before the checksum runs, because it reads the image up to n.
  if (n % 4 != 0 || n != int32_t(headerWord(TOTAL_OFFSET)) || n < HEADER_SIZE || n > MAX_SIZE) {
    printLoadWarning("invalid %s: wrong save size.", m_sourceKind);
    return failLoad();
  }
  const uint32_t stored = headerWord(CHECKSUM_OFFSET);
  const uint32_t computed = checksum(n);
  if (stored != computed) {
    printLoadWarning("invalid %s: wrong checksum (head.chksum=0x%08X, chksum of data=0x%08X).", m_sourceKind, stored,
                     computed);
    return failLoad();
  }
  // Reached only when all checks passed. A failed beginLoad leaves mode, position and size
  // unchanged, so the caller must not go on to swap fields.
  m_size = n;
  m_position = HEADER_SIZE;
  m_loading = 1;
  return true;
}

bool eSaveGame::failLoad() {
  m_valid = 0;
  // Forgets the file name, so warnings have to be printed before this is called.
  setLoadSource(nullptr, SAVEGAME_KIND);
  return false;
}

bool eSaveGame::endLoad() {
  pad();
  if (!m_valid) return failLoad();
  // Still valid but short of the end means that the reader asked for fewer fields than were
  // written.
  if (m_position != m_size) {
    printLoadWarning("eSaveGame::endLoad(): Extra data present (%i bytes), _pos=%i, _size=%i.", m_size - m_position,
                     m_position, m_size);
    return failLoad();
  }
  setLoadSource(nullptr, SAVEGAME_KIND);
  return true;
}

eSaveGame& theSaveGameStream() {
  // Built on first use and shared by its callers, so one save or load must finish before another
  // begins.
  static eSaveGame s_stream;
  return s_stream;
}

namespace {
eSaveStore* s_saveStore = nullptr;
}

eSaveStore* theSaveStore() { return s_saveStore; }
// Takes no ownership: the former store is not deleted, and the new one must live as long as it is
// installed.
void setSaveStore(eSaveStore* store) { s_saveStore = store; }
