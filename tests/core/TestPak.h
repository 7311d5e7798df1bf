/*
 * Assembles a packed group as one byte string: the header, the common items, then one block of
 * items per language. The parts are appended first and their sizes written back into the header
 * afterwards, because the padded sizes are known only then. Names and codes are copied without a
 * length check, so they must fit their fields.
 */
#pragma once
// Builds packed group streams for tests: a 128-byte "VELM" header, items of a 128-byte "item"
// header and data padded to 128, the common part and each language block padded to 64 KB.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct TestPakItem {
  std::string name;
  std::string data;
};

struct TestPakLang {
  std::string code;
  std::vector<TestPakItem> items;
};

struct TestPak {
  static constexpr size_t COMMON_SIZE_OFFSET = 4;
  static constexpr size_t LANG_COUNT_OFFSET = 12;
  static constexpr size_t NAME_OFFSET = 16;
  // The table fills the rest of the header: (128 - 64) / 8 leaves room for eight languages. The
  // size sits 4 bytes into an entry, so a code may have at most 4 bytes.
  static constexpr size_t LANG_TABLE_OFFSET = 64;
  static constexpr size_t LANG_ENTRY_SIZE = 8;
  static constexpr size_t HEADER_SIZE = 128;
  static constexpr size_t ITEM_SIZE_OFFSET = 4;
  static constexpr size_t ITEM_NAME_OFFSET = 16;
  static constexpr size_t ITEM_ALIGNMENT = 128;
  static constexpr size_t PART_ALIGNMENT = 65536;

  std::string name;
  std::vector<TestPakItem> common;
  std::vector<TestPakLang> langs;

  std::string build() const {
    std::string bytes(HEADER_SIZE, '\0');
    bytes.replace(0, 4, "VELM");
    bytes.replace(NAME_OFFSET, name.size(), name);
    appendItems(bytes, common);
    // This size counts from the start of the stream and includes the header, so it is 65536 even
    // without common items. The language sizes below cover only their own block, and an empty
    // language gets 0.
    putInt(bytes, COMMON_SIZE_OFFSET, int32_t(bytes.size()));
    putInt(bytes, LANG_COUNT_OFFSET, int32_t(langs.size()));
    for (size_t i = 0; i < langs.size(); ++i) {
      const size_t start = bytes.size();
      appendItems(bytes, langs[i].items);
      const size_t entry = LANG_TABLE_OFFSET + i * LANG_ENTRY_SIZE;
      bytes.replace(entry, langs[i].code.size(), langs[i].code);
      putInt(bytes, entry + 4, int32_t(bytes.size() - start));
    }
    return bytes;
  }

  static void putInt(std::string& bytes, size_t offset, int32_t value) { memcpy(&bytes[offset], &value, 4); }

  static void appendItems(std::string& bytes, const std::vector<TestPakItem>& items) {
    for (const TestPakItem& item : items) {
      std::string header(HEADER_SIZE, '\0');
      header.replace(0, 4, "item");
      // The size is that of the data without padding, so a reader has to round up to reach the
      // next item.
      putInt(header, ITEM_SIZE_OFFSET, int32_t(item.data.size()));
      header.replace(ITEM_NAME_OFFSET, item.name.size(), item.name);
      bytes += header;
      bytes += item.data;
      bytes.resize(roundUp(bytes.size(), ITEM_ALIGNMENT), '\0');
    }
    bytes.resize(roundUp(bytes.size(), PART_ALIGNMENT), '\0');
  }

  // Whole multiples stay as they are, and 0 stays 0. An item with 5 data bytes ends at 128 + 5 =
  // 133, and (133 + 127) / 128 * 128 gives 256.
  static size_t roundUp(size_t n, size_t alignment) { return (n + alignment - 1) / alignment * alignment; }
};
