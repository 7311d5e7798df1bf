#pragma once
// layStream: the bytes of a level's packed stream from its items, as the level start reads them.
#include <cstddef>
#include <string>
#include <vector>

struct StreamItem {
  std::string name;
  std::string data;
};

struct StreamLanguage {
  std::string code;
  std::vector<StreamItem> items;
};

// Every item header starts on this alignment; the smallest alignment of the parts.
constexpr size_t STREAM_ITEM_ALIGNMENT = 128;
// The parts' alignment of the game's streams: a language block starts on a sector run of its own.
constexpr size_t STREAM_PART_ALIGNMENT = 65536;

// A 128-byte header, then every common item as a 128-byte item header and its data padded to 128 bytes, the
// common part padded to partAlignment, then one block per language, each padded to partAlignment when it holds
// items. A name or code too long for its field is fatal.
std::string layStream(const char* level, const std::vector<StreamItem>& common,
                      const std::vector<StreamLanguage>& languages, size_t partAlignment = STREAM_PART_ALIGNMENT);
