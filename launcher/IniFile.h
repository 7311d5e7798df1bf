#pragma once
// INI files as the launcher reads them: sections and keys without regard to case, values trimmed,
// one pair of enclosing quotes removed, values cut at MAX_INI_VALUE characters; the first of equal keys wins.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

constexpr std::size_t MAX_INI_VALUE = 2047;
constexpr std::size_t MAX_INI_FILE_SIZE = 4 * 1024 * 1024;

// Decimal, or hexadecimal written with "$" or "0x", with an optional sign; nothing else around it.
std::optional<int32_t> parseInteger(std::string_view text);

std::string toLower(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);
std::string_view trim(std::string_view text);

class IniFile {
public:
  // False when the file can't be read (missing, unreadable, or larger than MAX_INI_FILE_SIZE).
  bool load(const std::string& path);
  void parse(std::string_view text);

  bool hasKey(std::string_view section, std::string_view key) const;
  std::string readString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // The fallback also when the value is not a number.
  int32_t readInteger(std::string_view section, std::string_view key, int32_t fallback) const;

  void writeString(std::string_view section, std::string_view key, std::string_view value);
  std::string text() const;

private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Entry* find(std::string_view section, std::string_view key) const;

  std::vector<Section> sections_;
};

}  // namespace launcher
