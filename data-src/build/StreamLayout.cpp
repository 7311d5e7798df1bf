/*
 * Builds a packed stream in one growing string: a zeroed header, the common items, then a block
 * per language. A part's size is known only once it has been appended and padded, so layStream
 * goes back and fills it into the header by offset, which stays valid when the string reallocates.
 */
#include "StreamLayout.h"

#include <cstdint>
#include <cstring>

#include "core/platform/Log.h"

namespace {
constexpr char STREAM_MAGIC[] = "VELM";
constexpr char ITEM_MAGIC[] = "item";
constexpr size_t HEADER_SIZE = 128;
constexpr size_t COMMON_SIZE_OFFSET = 4;
constexpr size_t LANG_COUNT_OFFSET = 12;
constexpr size_t STREAM_NAME_OFFSET = 16;
constexpr size_t MAX_STREAM_NAME = 48;
constexpr size_t LANG_TABLE_OFFSET = 64;
constexpr size_t LANG_ENTRY_SIZE = 8;
constexpr size_t LANG_CODE_SIZE = 4;
// Eight entries of 8 bytes from offset 64 end exactly at byte 128, so a ninth would run into the
// first item.
constexpr size_t MAX_LANGS = 8;
constexpr size_t ITEM_SIZE_OFFSET = 4;
constexpr size_t ITEM_NAME_OFFSET = 16;
constexpr size_t MAX_ITEM_NAME = HEADER_SIZE - ITEM_NAME_OFFSET;
constexpr size_t LANG_SIZE_OFFSET = 4;

void putInt(std::string& bytes, size_t offset, int32_t value) { memcpy(&bytes[offset], &value, sizeof value); }

// Rounds the size up to a multiple: with 128, 130 bytes become 256, while 128 stay 128.
void padTo(std::string& bytes, size_t alignment) {
  bytes.resize((bytes.size() + alignment - 1) / alignment * alignment, '\0');
}

void appendItem(std::string& stream, const StreamItem& item) {
  const char* name = item.name.c_str();
  // At most 111 bytes, which leaves a zero after the name in its 112-byte field.
  if (strlen(name) >= MAX_ITEM_NAME) eFatal("%s: item name longer than MAX_ITEM_NAME (%i).", name, int(MAX_ITEM_NAME));
  std::string header(HEADER_SIZE, '\0');
  header.replace(0, 4, ITEM_MAGIC);
  putInt(header, ITEM_SIZE_OFFSET, int32_t(item.data.size()));
  header.replace(ITEM_NAME_OFFSET, strlen(name), name);
  stream += header;
  stream += item.data;
  padTo(stream, STREAM_ITEM_ALIGNMENT);
}
}  // namespace

std::string layStream(const char* level, const std::vector<StreamItem>& common,
                      const std::vector<StreamLanguage>& languages, size_t partAlignment) {
  if (strlen(level) >= MAX_STREAM_NAME) eFatal("%s: stream name longer than MAX_STREAM_NAME (%i).", level, int(MAX_STREAM_NAME));
  if (languages.size() > MAX_LANGS) eFatal("%s: more languages than MAX_LANGS (%i).", level, int(MAX_LANGS));
  std::string stream(HEADER_SIZE, '\0');
  stream.replace(0, 4, STREAM_MAGIC);
  stream.replace(STREAM_NAME_OFFSET, strlen(level), level);
  for (const StreamItem& item : common) appendItem(stream, item);
  padTo(stream, partAlignment);
  // Counts the header too, so it is also the offset of the first language block.
  putInt(stream, COMMON_SIZE_OFFSET, int32_t(stream.size()));
  putInt(stream, LANG_COUNT_OFFSET, int32_t(languages.size()));
  for (size_t i = 0; i < languages.size(); ++i) {
    const std::string& code = languages[i].code;
    // A four-byte code fills its field with no terminating zero.
    if (code.size() > LANG_CODE_SIZE)
      eFatal("%s: language code longer than LANG_CODE_SIZE (%i).", code.c_str(), int(LANG_CODE_SIZE));
    memcpy(&stream[LANG_TABLE_OFFSET + i * LANG_ENTRY_SIZE], code.data(), code.size());
    const size_t blockStart = stream.size();
    for (const StreamItem& item : languages[i].items) appendItem(stream, item);
    // Alignment 1 adds nothing, so a language without items gets size 0.
    padTo(stream, languages[i].items.empty() ? 1 : partAlignment);
    putInt(stream, LANG_TABLE_OFFSET + i * LANG_ENTRY_SIZE + LANG_SIZE_OFFSET, int32_t(stream.size() - blockStart));
  }
  return stream;
}
