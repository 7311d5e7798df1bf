// The level's packed stream: every common file as an item, then one block per language with the level's voices in
// that language.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "DemoLevel.h"
#include "MediaFiles.h"
#include "StreamLayout.h"
#include "core/io/FS.h"

namespace {
// Voices load after the language start, from "sound/voices_" + a two-letter voice language code.
constexpr char VOICE_PREFIX[] = "sound/voices_";
constexpr size_t VOICE_CODE_SIZE = 2;

bool isVoice(const std::string& name) { return name.compare(0, strlen(VOICE_PREFIX), VOICE_PREFIX) == 0; }

// The language whose voices a language speaks: Dutch uses the English ones.
const char* voiceLanguageOf(const char* code) { return strcmp(code, "nl") == 0 ? "en" : code; }

StreamItem loadItem(const std::string& name) {
  int32_t size = 0;
  uint8_t* data = eFS::loadFile(name.c_str(), &size, false);
  StreamItem item{name, std::string(reinterpret_cast<const char*>(data), size_t(size))};
  eFS::freeBuffer(data);
  return item;
}
}  // namespace

void writeDemoStream(const std::vector<std::string>& order, const char* level) {
  std::vector<StreamItem> common;
  std::vector<std::string> voices;
  for (const std::string& name : order)
    if (isVoice(name))
      voices.push_back(name);
    else
      common.push_back(loadItem(name));
  std::vector<StreamLanguage> languages;
  for (const char* code : DEMO_STREAM_LANGUAGES) {
    StreamLanguage language{code, {}};
    for (std::string voice : voices) {
      voice.replace(strlen(VOICE_PREFIX), VOICE_CODE_SIZE, voiceLanguageOf(code));
      language.items.push_back(loadItem(voice));
    }
    languages.push_back(std::move(language));
  }
  const std::string stream = layStream(level, common, languages);
  writeMediaFile((std::string(level) + ".PAK").c_str(), stream.data(), int32_t(stream.size()));
}
