/*
 * Parses INI text into an ordered list of sections and entries, looks values up in it and writes
 * it back as text. Section and key names compare without regard to ASCII case. Loading replaces
 * what was held before, even when the file can't be read. Comment lines, and entries before the
 * first section, are not stored, so they don't come back in the written text.
 */
#include "IniFile.h"

#include "Paths.h"

namespace launcher {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Cuts at most limit bytes without splitting a UTF-8 sequence.
std::string cutValue(std::string_view value) {
  if (value.size() <= MAX_INI_VALUE) return std::string(value);
  // Bytes of the form 10xxxxxx continue a UTF-8 sequence. If the limit falls on the third byte of
  // a character, stepping back to its lead byte drops the whole character.
  size_t end = MAX_INI_VALUE;
  while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
  return std::string(value.substr(0, end));
}

// A value that parse would trim or unquote is written in quotes, so that it reads back as it was.
std::string quotedValue(const std::string& value) {
  // For example, 'a' with its quotes is written as "'a'", and parse strips only the outer pair.
  const bool quote = !value.empty() && (isBlank(value.front()) || isBlank(value.back()) || value.front() == '"' ||
                                        value.front() == '\'');
  return quote ? '"' + value + '"' : value;
}

}  // namespace

// Takes an optional sign, then decimal digits, or hexadecimal ones after "$" or "0x". The whole
// text must fit, so "1.5" and "12 " give no value.
std::optional<int32_t> parseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  // The negative limit is one higher, so "-2147483648" is accepted and "2147483648" is not.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  for (char c : text) {
    int digit = base == 16 ? hexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // Checked at each digit, so value stays within 32 bits before the next multiplication and
    // can't wrap, however long the text.
    if (value > limit) return std::nullopt;
  }
  // Hexadecimal values above 0x7FFFFFFF stand for the 32-bit pattern.
  int64_t result = base == 16 ? static_cast<int32_t>(static_cast<uint32_t>(value)) : static_cast<int64_t>(value);
  // "$FFFFFFFF" gives -1 and "-$10" gives -16.
  return static_cast<int32_t>(negative ? -result : result);
}

std::string toLower(std::string_view text) {
  std::string out(text);
  // Bytes of UTF-8 sequences pass through unchanged, and the locale has no influence.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && toLower(a) == toLower(b);
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IniFile::load(const std::string& path) {
  std::string text;
  sections_.clear();
  if (!readFile(path, text, MAX_INI_FILE_SIZE)) return false;
  parse(text);
  return true;
}

void IniFile::parse(std::string_view text) {
  sections_.clear();
  Section* current = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // Without a closing bracket, the rest of the line is the name. A repeated header adds a
      // second section instead of extending the first.
      sections_.push_back({std::string(trim(line.substr(1, close == std::string_view::npos ? close : close - 1))), {}});
      // push_back may move the sections, so the pointer is taken anew after each one.
      current = &sections_.back();
      continue;
    }
    // The first "=" splits the line: "a=b=c" has the value "b=c".
    size_t equals = line.find('=');
    if (!current || equals == std::string_view::npos) continue;
    std::string_view value = trim(line.substr(equals + 1));
    // The size check keeps a lone quote from counting as both ends. Blanks inside the quotes
    // survive, as trimming came before.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    current->entries.push_back({std::string(trim(line.substr(0, equals))), cutValue(value)});
  }
}

const IniFile::Entry* IniFile::find(std::string_view section, std::string_view key) const {
  // The search goes on through later sections of the same name, and the first match wins.
  for (const Section& s : sections_) {
    if (!equalsNoCase(s.name, section)) continue;
    for (const Entry& e : s.entries)
      if (equalsNoCase(e.key, key)) return &e;
  }
  return nullptr;
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const { return find(section, key) != nullptr; }

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view fallback) const {
  const Entry* e = find(section, key);
  return e ? e->value : cutValue(fallback);
}

int32_t IniFile::readInteger(std::string_view section, std::string_view key, int32_t fallback) const {
  const Entry* e = find(section, key);
  if (!e) return fallback;
  // A value that isn't a valid integer gives the fallback too, just like a missing key.
  return parseInteger(e->value).value_or(fallback);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  for (Section& s : sections_) {
    if (!equalsNoCase(s.name, section)) continue;
    for (Entry& e : s.entries) {
      if (equalsNoCase(e.key, key)) {
        e.value = std::string(value);
        return;
      }
    }
    // The new entry goes into the first section of that name, so find meets it before the same key
    // in a later one.
    s.entries.push_back({std::string(key), std::string(value)});
    return;
  }
  sections_.push_back({std::string(section), {{std::string(key), std::string(value)}}});
}

std::string IniFile::text() const {
  std::string out;
  for (const Section& s : sections_) {
    if (!out.empty()) out += '\n';
    out += "[" + s.name + "]\n";
    for (const Entry& e : s.entries) out += e.key + "=" + quotedValue(e.value) + "\n";
  }
  return out;
}

}  // namespace launcher

