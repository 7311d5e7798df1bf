/*
 * Reads a whole ini file in the constructor, using the script tokenizer, and keeps its sections
 * and entries in file order. Values stay as text and are checked and converted only when a typed
 * getter asks for them. Syntax errors, repeated sections and repeated keys are fatal during
 * reading. Lookups are linear, and the ones that return an entry or its value mark it used, while
 * hasKey leaves the mark alone.
 */
#include "core/text/IniFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/platform/Log.h"
#include "core/text/IniTokens.h"

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits, after one '-' when there is more than the sign.
bool isIntText(const char* s) {
  // A lone "-" keeps i at 0 and fails the digit test. Empty text passes, and eIniAtoi then reads
  // it as 0.
  const size_t n = strlen(s);
  size_t i = (s[0] == '-' && n >= 2) ? 1 : 0;
  for (; i < n; ++i)
    if (!isDigit(s[i])) return false;
  return true;
}

// An optional '-', digits, and optionally '.' and more digits.
bool isFloatText(const char* s) {
  if (*s == '-') ++s;
  while (isDigit(*s)) ++s;
  if (*s == '.') {
    ++s;
    while (isDigit(*s)) ++s;
  }
  // Anything left over rejects the text, so "1e5" fails at the 'e' and "+1" at the sign.
  return *s == 0;
}
}  // namespace

// Out-of-range text is clamped, so "3000000000" gives 2147483647. errno is put back because
// strtoll sets it on overflow.
int eIniAtoi(const char* text) {
  const int saved = errno;
  const long long v = strtoll(text, nullptr, 10);
  errno = saved;
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

eIniEntry* eIniSection::findKey(const char* key) {
  for (eIniEntry& e : m_entries) {
    if (e.key == key) {
      e.used = 1;
      return &e;
    }
  }
  return nullptr;
}

bool eIniSection::hasKey(const char* key) const {
  for (const eIniEntry& e : m_entries)
    if (e.key == key) return true;
  return false;
}

eString eIniSection::getString(const char* key) {
  const eIniEntry* e = findKey(key);
  return e ? e->value : eString();
}

void eIniSection::addEntry(const eString& key, const eString& value) { m_entries.append(eIniEntry{key, value, 0}); }

eIniFile::eIniFile(const char* fileName) : m_fileName(fileName) {
  eIniTokens tokens(fileName);
  eIniSection* current = nullptr;
  while (tokens.next() != END_OF_INPUT) {
    if (tokens.code() == '[') {
      eString name;
      // The name is joined from token texts without the blanks between them, so "[a b]" names the
      // section "ab".
      while (tokens.next() != ']') {
        if (tokens.code() == END_OF_INPUT) tokens.fail("] expected.");
        name += tokens.text();
      }
      if (name.isEmpty()) tokens.fail("empty section name.");
      if (findSection(name.c_str())) tokens.fail("section " + name + " already defined.");
      current = new eIniSection(name);
      m_sections.append(current);
    } else if (tokens.code() == IDENTIFIER) {
      // Copied now, because the next call to next() replaces the current token. Keywords have
      // codes of their own, so a key such as "state" is refused.
      const eString key = tokens.text();
      // Entries ahead of the first header share one unnamed section, created when the first of
      // them is met.
      if (!current) {
        current = new eIniSection(eString());
        m_sections.append(current);
      }
      if (tokens.next() != '=') tokens.fail("= expected.");
      const eString value = tokens.readValue();
      if (current->hasKey(key.c_str())) tokens.fail("key " + key + " already defined.");
      current->addEntry(key, value);
    } else {
      tokens.fail("identifier expected.");
    }
  }
  // Reading to the end is not yet success: errors the scanner collected on the way become fatal
  // here.
  tokens.finish();
}

eIniSection* eIniFile::findSection(const char* name) const {
  for (const eRefPtr<eIniSection>& s : m_sections)
    if (s->name() == name) return s.get();
  return nullptr;
}

eIniEntry* eIniFile::findEntry(const char* section, const char* key) const {
  eIniSection* s = findSection(section);
  return s ? s->findKey(key) : nullptr;
}

bool eIniFile::hasKey(const char* section, const char* key) const {
  const eIniSection* s = findSection(section);
  return s && s->hasKey(key);
}

eString eIniFile::getString(const char* section, const char* key) const {
  const eIniEntry* e = findEntry(section, key);
  return e ? e->value : eString();
}

int eIniFile::getInt(const char* section, const char* key, int defaultValue) const {
  const eIniEntry* e = findEntry(section, key);
  if (!e) return defaultValue;
  if (!isIntText(e->value.c_str())) eFatal("invalid number: %s = %s", key, e->value.c_str());
  return eIniAtoi(e->value.c_str());
}

float eIniFile::getFloat(const char* section, const char* key, float defaultValue) const {
  const eIniEntry* e = findEntry(section, key);
  if (!e) return defaultValue;
  if (!isFloatText(e->value.c_str())) eFatal("invalid float: %s = %s", key, e->value.c_str());
  return float(atof(e->value.c_str()));
}
