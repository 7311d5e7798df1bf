// Feeds arbitrary bytes to the packed stream reader as a group file, then asks for items the way
// a level load does: common items, the language block, whole and piecewise reads. Its seeds are small streams of
// those items, laid out by the level data's stream writer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/io/FS.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "StreamLayout.h"

// The engine's global allocation operators are malloc-based and replace only the throwing
// forms, so blocks of the fuzzer's own nothrow allocations are released through free.
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }

namespace {
std::filesystem::path s_folder;
constexpr const char* STREAM_NAME = "fuzz";
// The ends of the items' data, so that whole and piecewise reads have something to read.
const std::string SHORT_DATA = "0123456789";
const std::string LONG_DATA(700, 'x');

void loadWhole(const char* name) {
  try {
    int32_t size = 0;
    eFS::freeBuffer(eFS::loadFile(name, &size, true));
  } catch (const eException&) {
  }
}

void grabPiecewise(const char* name) {
  try {
    const eFS::Handle item = eFS::openFile(name);
    for (int32_t length = 1;; length = length * 3 + 1) {
      const uint8_t* data = nullptr;
      int32_t got = length;
      eFS::grabStreamData(item, &data, &got);
      if (got <= 0) break;
    }
    eFS::closeFile(item);
  } catch (const eException&) {
  }
}

// Writes small streams as the level data's writer lays them out into the first corpus folder of the command line.
void writeSeeds(int argc, char** argv) {
  const std::vector<StreamItem> common = {{"a", SHORT_DATA}, {"skipped", SHORT_DATA}, {"B", LONG_DATA}};
  const std::vector<StreamLanguage> languages = {{"en", {{"lang", SHORT_DATA}}},
                                                 {"de", {{"lang", SHORT_DATA}, {"voice", LONG_DATA}}}};
  const std::pair<const char*, std::string> seeds[] = {
      {"small.PAK", layStream(STREAM_NAME, common, languages, STREAM_ITEM_ALIGNMENT)},
      {"no-languages.PAK", layStream(STREAM_NAME, common, {}, STREAM_ITEM_ALIGNMENT)}};
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') continue;
    for (const auto& [name, bytes] : seeds)
      std::ofstream(std::filesystem::path(argv[i]) / name, std::ios::binary)
          .write(bytes.data(), std::streamsize(bytes.size()));
    return;
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  writeSeeds(*argc, *argv);
  s_folder = std::filesystem::temp_directory_path() / ("pammaro-fuzz-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(s_folder);
  setGameDirectory(s_folder.c_str());
  setRemoteCommonPath(s_folder.c_str());
  eLogf_SetNoMessageBox();
  eFS::enableStreams();
  if (!freopen("/dev/null", "w", stdout)) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(s_folder / "fuzz.PAK", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  try {
    eFS::beginGroup(STREAM_NAME, "de");
    loadWhole("a");
    grabPiecewise("B");
    loadWhole("a");
    eFS::startLang();
    loadWhole("lang");
    grabPiecewise("voice");
  } catch (const eException&) {
  }
  if (eFS::isStreamOpen()) eFS::endGroup();
  return 0;
}
