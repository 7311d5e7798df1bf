// The level's packed stream: a 128-byte header, then every common file as an item of a 128-byte header and its
// data padded to 128 bytes, the common part padded to 64 KB, then one block per language with the level's voices
// in that language, each padded to 64 KB.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "DemoLevel.h"
#include "MediaFiles.h"
#include "core/io/FS.h"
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
constexpr size_t MAX_LANGS = 8;
constexpr size_t ITEM_SIZE_OFFSET = 4;
constexpr size_t ITEM_NAME_OFFSET = 16;
constexpr size_t MAX_ITEM_NAME = HEADER_SIZE - ITEM_NAME_OFFSET;
constexpr size_t ITEM_ALIGNMENT = 128;
constexpr size_t PART_ALIGNMENT = 65536;
constexpr size_t LANG_SIZE_OFFSET = 4;
// Voices load after the language start, from "sound/voices_" + a two-letter voice language code.
constexpr char VOICE_PREFIX[] = "sound/voices_";
constexpr size_t VOICE_CODE_SIZE = 2;

bool isVoice(const std::string& name) { return name.compare(0, strlen(VOICE_PREFIX), VOICE_PREFIX) == 0; }

// The language whose voices a language speaks: Dutch uses the English ones.
const char* voiceLanguageOf(const char* code) { return strcmp(code, "nl") == 0 ? "en" : code; }

void putInt(std::string& bytes, size_t offset, int32_t value) { memcpy(&bytes[offset], &value, sizeof value); }

void padTo(std::string& bytes, size_t alignment) {
  bytes.resize((bytes.size() + alignment - 1) / alignment * alignment, '\0');
}

void appendItem(std::string& stream, const char* name) {
  if (strlen(name) >= MAX_ITEM_NAME) eFatal("%s: item name longer than MAX_ITEM_NAME (%i).", name, int(MAX_ITEM_NAME));
  int32_t size = 0;
  uint8_t* data = eFS::loadFile(name, &size, false);
  std::string header(HEADER_SIZE, '\0');
  header.replace(0, 4, ITEM_MAGIC);
  putInt(header, ITEM_SIZE_OFFSET, size);
  header.replace(ITEM_NAME_OFFSET, strlen(name), name);
  stream += header;
  stream.append(reinterpret_cast<const char*>(data), size_t(size));
  eFS::freeBuffer(data);
  padTo(stream, ITEM_ALIGNMENT);
}
}  // namespace

void writeDemoStream(const std::vector<std::string>& order, const char* level) {
  static_assert(std::size(DEMO_STREAM_LANGUAGES) <= MAX_LANGS, "more languages than MAX_LANGS");
  if (strlen(level) >= MAX_STREAM_NAME) eFatal("%s: stream name longer than MAX_STREAM_NAME (%i).", level, int(MAX_STREAM_NAME));
  std::string stream(HEADER_SIZE, '\0');
  stream.replace(0, 4, STREAM_MAGIC);
  stream.replace(STREAM_NAME_OFFSET, strlen(level), level);
  std::vector<std::string> voices;
  for (const std::string& name : order)
    if (isVoice(name))
      voices.push_back(name);
    else
      appendItem(stream, name.c_str());
  padTo(stream, PART_ALIGNMENT);
  putInt(stream, COMMON_SIZE_OFFSET, int32_t(stream.size()));
  putInt(stream, LANG_COUNT_OFFSET, int32_t(std::size(DEMO_STREAM_LANGUAGES)));
  for (size_t i = 0; i < std::size(DEMO_STREAM_LANGUAGES); ++i) {
    const char* code = DEMO_STREAM_LANGUAGES[i];
    if (strlen(code) > LANG_CODE_SIZE)
      eFatal("%s: language code longer than LANG_CODE_SIZE (%i).", code, int(LANG_CODE_SIZE));
    memcpy(&stream[LANG_TABLE_OFFSET + i * LANG_ENTRY_SIZE], code, strlen(code));
    const size_t blockStart = stream.size();
    for (std::string voice : voices) {
      voice.replace(strlen(VOICE_PREFIX), VOICE_CODE_SIZE, voiceLanguageOf(code));
      appendItem(stream, voice.c_str());
    }
    padTo(stream, voices.empty() ? 1 : PART_ALIGNMENT);
    putInt(stream, LANG_TABLE_OFFSET + i * LANG_ENTRY_SIZE + LANG_SIZE_OFFSET, int32_t(stream.size() - blockStart));
  }
  writeMediaFile((std::string(level) + ".PAK").c_str(), stream.data(), int32_t(stream.size()));
}
