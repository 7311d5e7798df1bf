/*
 * Stores named text values in a small sectioned text file and expands %NAME% references in text.
 * Nothing is cached: a read loads and parses the file afresh, and a write loads, changes and
 * formats all of it before replacing it. Parsing and formatting have to stay in step, since what a
 * write puts out is what the next read parses. A lookup that finds nothing in the file falls back
 * to a built-in default.
 */
#include "port/registry/Registry.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "port/dirs/Dirs.h"
#include "port/files/Files.h"

namespace {
constexpr int64_t MAX_REGISTRY_FILE_SIZE = 1 << 20;
constexpr const char* REGISTRY_FOLDER = "/Pammaro/";
constexpr const char* REGISTRY_FILE_NAME = "registry.ini";

struct Value {
  std::string name;
  std::string text;
};
struct Key {
  std::string path;
  std::vector<Value> values;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trim(const std::string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && isBlank(s[begin])) ++begin;
  while (end > begin && isBlank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

bool equalsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x |= 0x20;
    if (y >= 'A' && y <= 'Z') y |= 0x20;
    if (x != y) return false;
  }
  return true;
}

// The whole file; an absent file reads as empty, a file that cannot be read answers false.
bool readRegistryFile(const std::string& path, std::string* text) {
  // The caller's errno is put back on each way out, so a missing file leaves no trace there.
  // ENOENT has to be tested before that happens.
  const int callerErrno = errno;
  text->clear();
  const int fd = portFileOpenRead(path.c_str());
  if (fd < 0) {
    const bool absent = errno == ENOENT;
    errno = callerErrno;
    return absent;
  }
  const int64_t size = portFileSize(fd);
  // A file above 1 MiB fails like an unreadable one. A read then uses the default, while a write
  // gives up instead of replacing contents it never saw.
  bool ok = size >= 0 && size <= MAX_REGISTRY_FILE_SIZE;
  if (ok) {
    text->resize(size_t(size));
    ok = portFileRead(fd, text->data(), size) == size;
  }
  portFileClose(fd);
  errno = callerErrno;
  return ok;
}

std::vector<Key> parseRegistry(const std::string& text) {
  std::vector<Key> keys;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // The last ']' closes the path; without one, the rest of the line is the path. For "[Fonts]"
      // close is 6, so the 5 characters from index 1 are taken.
      const size_t close = line.rfind(']');
      keys.push_back({trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)), {}});
      continue;
    }
    const size_t equals = line.find('=');
    // Values ahead of the first section have no key to belong to and are skipped, as are lines
    // without '='. Splitting at the first '=' lets a value contain more of them.
    if (keys.empty() || equals == std::string::npos) continue;
    std::string value = trim(line.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    keys.back().values.push_back({trim(line.substr(0, equals)), value});
  }
  return keys;
}

std::string formatRegistry(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& key : keys) {
    if (!out.empty()) out += '\n';
    out += "[" + key.path + "]\n";
    for (const Value& v : key.values) {
      // Quotes keep outer blanks from being trimmed by parseRegistry. A text that starts with a
      // quote is wrapped too, or one that is itself quoted would lose its own pair on the next
      // read.
      const bool quote =
          !v.text.empty() && (isBlank(v.text.front()) || isBlank(v.text.back()) || v.text.front() == '"');
      out += v.name + "=" + (quote ? "\"" + v.text + "\"" : v.text) + "\n";
    }
  }
  return out;
}

// Goes on past a matching section that lacks the name, so repeated sections act as one and the
// first match wins. The result points into keys and holds only until those vectors change.
Value* findValue(std::vector<Key>& keys, const std::string& key, const std::string& name) {
  for (Key& k : keys) {
    if (!equalsNoCase(k.path, key)) continue;
    for (Value& v : k.values)
      if (equalsNoCase(v.name, name)) return &v;
  }
  return nullptr;
}

bool fitsOneLine(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; }

bool defaultValue(const std::string& key, const std::string& name, std::string* value) {
  if (equalsNoCase(key, SHELL_FOLDERS_KEY) && equalsNoCase(name, "Common AppData")) {
    *value = portDataHome();
    return !value->empty();
  }
  return false;
}
}  // namespace

std::string portRegistryFile() {
  const std::string home = portConfigHome();
  return home.empty() ? std::string() : home + REGISTRY_FOLDER + REGISTRY_FILE_NAME;
}

bool portRegistryRead(const std::string& key, const std::string& name, std::string* value) {
  const std::string path = portRegistryFile();
  std::string text;
  if (!path.empty() && readRegistryFile(path, &text)) {
    std::vector<Key> keys = parseRegistry(text);
    if (const Value* v = findValue(keys, key, name)) {
      *value = v->text;
      return true;
    }
  }
  return defaultValue(key, name, value);
}

bool portRegistryWrite(const std::string& key, const std::string& name, const std::string& value) {
  // A line break would split an entry in two, and an '=' in the name would move the point where
  // name and value are parted.
  if (!fitsOneLine(key) || key.find(']') != std::string::npos || !fitsOneLine(name) ||
      name.find('=') != std::string::npos || !fitsOneLine(value))
    return false;
  const std::string path = portRegistryFile();
  std::string text;
  if (path.empty() || !readRegistryFile(path, &text)) return false;
  std::vector<Key> keys = parseRegistry(text);
  if (Value* v = findValue(keys, key, name)) {
    v->text = value;
  } else {
    Key* target = nullptr;
    // There is no early exit, so with repeated sections the new value goes into the last one.
    for (Key& k : keys)
      if (equalsNoCase(k.path, key)) target = &k;
    if (!target) {
      keys.push_back({key, {}});
      target = &keys.back();
    }
    target->values.push_back({name, value});
  }
  const std::string out = formatRegistry(keys);
  portFileReplacer file;
  return portMakeDirectories(path.substr(0, path.rfind('/'))) && file.open(path.c_str()) &&
         file.write(out.data(), int64_t(out.size())) && file.commit();
}

std::string portExpandEnvironmentStrings(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t close = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
    if (close == std::string::npos) {
      out += text[i++];
      continue;
    }
    const char* value = getenv(text.substr(i + 1, close - i - 1).c_str());
    if (value && close > i + 1) {
      out += value;
      i = close + 1;
    } else {
      // An unknown or empty name is copied without its closing '%', which is then tried as an
      // opening one. With NO unset and HOME set, "%NO%HOME%" gives "%NO" followed by HOME's value.
      out += text.substr(i, close - i);
      i = close;
    }
  }
  return out;
}
