/*
 * Loads the texts of one language from two UTF-16 files and answers them by tag. load fills the
 * table through LangFileReader, one entry per line of the form tag,number,"text", then sorts it;
 * lookups are binary searches that rely on this order. setLanguage only chooses the codes, so a
 * new language shows after the next load. Malformed files, duplicate tags and unknown tags in
 * convert are fatal, while find just answers false.
 */
#include "engine/app/theLang.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/io/FS.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/scene/Node.h"

eLang theLang;

namespace {
constexpr char16_t BYTE_ORDER_MARK = 0xFEFF;
constexpr int MIN_FILE_SIZE = 4;

eObject* createLang() { return new eLang; }
}  // namespace

eTypeInfo* eLang::staticTypeInfo() { return &eClassTable::record(eClassRow::eLang); }
static eClassBinder s_langBinder(eLang::staticTypeInfo(), &createLang, &eLang::handleClassMsg);

namespace {
struct PolishLetter {
  char16_t unicode;
  unsigned char ansi;  // Windows-1250
};
constexpr PolishLetter POLISH_LETTERS[] = {
    {u'ą', 0xB9}, {u'ć', 0xE6}, {u'ę', 0xEA}, {u'ł', 0xB3}, {u'ń', 0xF1}, {u'ó', 0xF3},
    {u'ś', 0x9C}, {u'ż', 0xBF}, {u'ź', 0x9F}, {u'Ą', 0xA5}, {u'Ć', 0xC6}, {u'Ę', 0xCA},
    {u'Ł', 0xA3}, {u'Ń', 0xD1}, {u'Ó', 0xD3}, {u'Ś', 0x8C}, {u'Ż', 0xAF}, {u'Ź', 0x8F},
};

bool isLineWhite(char16_t c) { return c == u' ' || c == u'\t'; }
bool isBetweenLines(char16_t c) { return c == u' ' || c == u'\r' || c == u'\n'; }

const eWString& emptyText() {
  static const eWString s_empty;
  return s_empty;
}

// Uses the same strcmp order as lookup; changing one alone would break the search.
bool tagLess(const LangEntry& a, const LangEntry& b) { return strcmp(a.tag.c_str(), b.tag.c_str()) < 0; }

// One language file, line by line.
class LangFileReader {
 public:
  explicit LangFileReader(const char* path) : m_fileName(path) {
    int32_t size = 0;
    uint8_t* bytes = eFS::loadFile(path, &size, false);
    // Two characters is the least a file can hold, which makes the look at the last two below
    // valid. The buffer is freed first, since eFatal may leave by exception.
    if (size < MIN_FILE_SIZE || size % 2) {
      eFS::freeBuffer(bytes);
      eFatal("%s: invalid unicode file (size = %i).", path, size);
    }
    m_chars.resize(size_t(size / 2));
    // The low byte comes first: 0x05 0x01 gives 0x0105.
    for (size_t i = 0; i < m_chars.size(); ++i) m_chars[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    eFS::freeBuffer(bytes);
    if (m_chars[m_chars.size() - 2] != u'\r' || m_chars.back() != u'\n') eFatal("%s: must end with w-cr-lf.", path);
    m_cursor = m_chars[0] == BYTE_ORDER_MARK ? 1 : 0;
    // An empty first line makes the first nextLine start right at the text.
    m_lineEnd = m_cursor;
  }

  // Moves to the next content line; false at the end of the text.
  bool nextLine() {
    const int length = int(m_chars.size());
    // Continues from the end of the last line, so whatever the scanners left unread is dropped.
    m_cursor = m_lineEnd;
    for (;;) {
      while (m_cursor < length && isBetweenLines(m_chars[m_cursor]))
        if (m_chars[m_cursor++] == u'\n') ++m_line;
      if (m_cursor >= length) return false;
      if (m_chars[m_cursor] != u'/' || m_cursor + 1 >= length || m_chars[m_cursor + 1] != u'/') break;
      while (m_cursor < length && m_chars[m_cursor] != u'\n') ++m_cursor;
    }
    m_lineEnd = m_cursor;
    while (m_lineEnd < length && m_chars[m_lineEnd] != u'\r' && m_chars[m_lineEnd] != u'\n') ++m_lineEnd;
    return true;
  }

  // The 8-bit text up to the separator, which is consumed; white space around it is dropped.
  std::string scanToken(int capacity, const char* name, char16_t separator) {
    while (m_cursor < m_lineEnd && isLineWhite(m_chars[m_cursor])) ++m_cursor;
    if (m_cursor >= m_lineEnd)
      eFatal("%s(%i): broken line while scanning '%s' (ltrim).", m_fileName.c_str(), m_line, name);
    if (m_chars[m_cursor] == separator)
      eFatal("%s(%i): empty token while scanning '%s'.", m_fileName.c_str(), m_line, name);
    std::string token;
    for (;;) {
      if (m_cursor >= m_lineEnd)
        eFatal("%s(%i): broken line while scanning '%s' (process).", m_fileName.c_str(), m_line, name);
      const char16_t c = m_chars[m_cursor++];
      if (c == separator) break;
      // One place is kept free, as for a terminating zero: capacity 256 admits 255 characters.
      if (int(token.size()) >= capacity - 1)
        eFatal("%s(%i): buffer overrun while scanning '%s' (buffer capacity = %i).", m_fileName.c_str(), m_line,
               name, capacity);
      token += toAnsi(c);
    }
    while (!token.empty() && isLineWhite(char16_t(static_cast<unsigned char>(token.back())))) token.pop_back();
    return token;
  }

  int32_t scanNumber(int capacity, const char* name, char16_t separator) {
    const std::string digits = scanToken(capacity, name, separator);
    int64_t value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9')
        eFatal("%s(%i): number expected while scanning '%s'.", m_fileName.c_str(), m_line, name);
      // Clamping at every step keeps the product inside 64 bits: "99999999999" ends as 2147483647.
      // A minus sign is not a digit and is fatal.
      value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
    }
    return int32_t(value);
  }

  // The rest of the line: a text in double quotes.
  eWString scanText(const std::string& tag) {
    // The opening quote must follow the separator directly and the closing one must end the line;
    // quotes in between belong to the text. The remainder "Hi" with its quotes is 4 characters
    // long and yields 2.
    if (m_lineEnd - m_cursor < 2 || m_chars[m_cursor] != u'"' || m_chars[m_lineEnd - 1] != u'"')
      eFatal("%s(%i): bad format for value - (\"text\" expected). Tag name %s", m_fileName.c_str(), m_line,
             tag.c_str());
    return eWString(&m_chars[m_cursor + 1], size_t(m_lineEnd - m_cursor - 2));
  }

 private:
  char toAnsi(char16_t c) const {
    // Codes 1 to 255 pass unchanged, so 'ó' (0xF3) does not reach the table; 'ą' (0x0105) does and
    // becomes 0xB9.
    if (c != 0 && c < 256) return char(c);
    for (const PolishLetter& letter : POLISH_LETTERS)
      if (letter.unicode == c) return char(letter.ansi);
    eFatal("%s(%i): 0x%04X is invalid ansi character name.", m_fileName.c_str(), m_line, unsigned(c));
  }

  eString m_fileName;
  std::vector<char16_t> m_chars;
  int m_cursor = 0;
  int m_lineEnd = 0;
  int m_line = 1;
};

void appendUtf8(std::string& out, const eWString& text) {
  for (int i = 0; i < text.length(); ++i) {
    uint32_t c = text[i];
    // A surrogate pair joins into one code: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
    // 0x1F600. An unpaired half falls through to the three-byte form.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.length() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | c >> 18);
      out += char(0x80 | (c >> 12 & 0x3F));
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
}
}  // namespace

eLang::eLang() { setLanguage("en"); }

void eLang::setLanguage(const eString& code) {
  m_language = code;
  m_voiceLanguage = code == "nl" ? eString("en") : code;
}

void eLang::load() {
  m_entries.clear();
  loadFile(eString::format("localization/%s/lang_%s.ini", m_language.c_str(), m_language.c_str()).c_str());
  loadFile("localization/lang_extra.ini");
  std::sort(m_entries.begin(), m_entries.end(), tagLess);
  // After sorting, equal tags are neighbours, so one pass finds a duplicate within or across the
  // files.
  for (int i = 1; i < m_entries.count(); ++i)
    if (m_entries[i - 1].tag == m_entries[i].tag)
      eFatal("theLang: Duplicate tag '%s' in language '%s'.", m_entries[i].tag.c_str(), m_language.c_str());
}

// Appends in file order without sorting; the table is not fit for lookup until it has been sorted.
void eLang::loadFile(const char* path) {
  LangFileReader reader(path);
  while (reader.nextLine()) {
    LangEntry entry;
    const std::string tag = reader.scanToken(TAG_CAPACITY, "tag", u',');
    entry.tag = eString(tag.data(), tag.size());
    entry.audioFlag = reader.scanNumber(NUMBER_CAPACITY, "audioFlag", u',');
    entry.text = reader.scanText(tag);
    m_entries.append(entry);
  }
}

const LangEntry* eLang::lookup(const char* tag) const {
  // An empty table gives high = -1, so the loop does not run and null is answered.
  int low = 0, high = m_entries.count() - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const int order = strcmp(m_entries[middle].tag.c_str(), tag);
    if (order == 0) return &m_entries[middle];
    if (order < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return nullptr;
}

// The reference points into the table and is good until the next load clears it. audio is
// optional, and it is set to false before the tag is examined.
const eWString& eLang::convert(const char* tag, bool* audio) const {
  if (audio) *audio = false;
  if (!tag || !tag[0]) return emptyText();
  const LangEntry* entry = lookup(tag);
  if (!entry) eFatal("eLang::convert(): tag <%s> not found.", tag);
  if (audio) *audio = entry->audioFlag != 0;
  return entry->text;
}

const eWString& eLang::convertText(const char* tag) const { return convert(tag, nullptr); }

// A null tag answers false; an empty one is searched for like others, unlike in convert.
bool eLang::find(const char* tag, bool* audio) const {
  const LangEntry* entry = tag ? lookup(tag) : nullptr;
  if (audio) *audio = entry && entry->audioFlag != 0;
  return entry != nullptr;
}

bool eLang::hasTag(const char* tag) const { return find(tag, nullptr); }

eWString eLang::convertAndReplace(const char* tag, const eWString& pattern, const eWString& replacement) const {
  const eWString& text = convertText(tag);
  // With "Hello %n!", pattern "%n" and replacement "5", at is 6 and after is 8, giving "Hello 5!".
  // An empty or absent pattern leaves the text unchanged.
  const int at = pattern.isEmpty() ? -1 : text.findString(pattern);
  if (at < 0) return text;
  const int after = at + pattern.length();
  return text.left(at) + replacement + text.mid(after, text.length() - after);
}

eWString eLang::convertAndReplaceNumber(const char* tag, const eWString& pattern, int number) const {
  return convertAndReplace(tag, pattern, eWString::format("%d", number));
}

// After load the entries come in byte order of their tags; the function must not reload the table
// during the walk.
void eLang::forEach(EntryFunction function, void* user) const {
  for (const LangEntry& entry : m_entries) function(entry.tag, entry.text, user);
}

void eLang::print() const {
  printf("langID:   %s\n", m_language.c_str());
  for (const LangEntry& entry : m_entries) {
    std::string text;
    appendUtf8(text, entry.text);
    printf("%s = %s\n", entry.tag.c_str(), text.c_str());
  }
}

int eLang::handleClassMsg(eObject* object, eMsg* msg) {
  // Takes just messages without an object; the kind checks here and below guard the static_casts,
  // which verify nothing themselves.
  if (object || !msg || !msg->is("parseOption") || !msg->isKindOf<eRefMsg>()) return -1;
  eRefCounter* value = static_cast<eRefMsg*>(msg)->value.get();
  if (!value || !value->isKindOf<eString2>()) return -1;
  const eString option = static_cast<eString2*>(value)->getValue();
  if (!option.startsWith("-lang=")) return -1;
  // The prefix is 6 characters long: "-lang=nl" sets "nl", and with it voice language "en". The
  // texts are not reloaded here.
  theLang.setLanguage(option.mid(6, option.length() - 6));
  return 1;
}
