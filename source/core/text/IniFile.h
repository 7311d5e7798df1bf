#pragma once
// eIniFile: a sectioned ini file ("[section]" headers, "key = value" lines) with typed lookups.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"

struct eIniEntry {
  eString key;
  eString value;
  uint8_t used;  // set by lookups
};

class eIniSection : public eRefCounter {
 public:
  explicit eIniSection(const eString& name) : m_name(name) {}

  const eString& name() const { return m_name; }
  // The first entry of the key, marked used; null when absent.
  eIniEntry* findKey(const char* key);
  bool hasKey(const char* key) const;
  eString getString(const char* key);
  void addEntry(const eString& key, const eString& value);
  const eArray<eIniEntry>& entries() const { return m_entries; }

 private:
  eString m_name;
  eArray<eIniEntry> m_entries;
};

class eIniFile {
 public:
  explicit eIniFile(const char* fileName);

  eIniSection* findSection(const char* name) const;
  bool hasSection(const char* name) const { return findSection(name) != nullptr; }
  bool hasKey(const char* section, const char* key) const;
  // "" when the section or the key is missing.
  eString getString(const char* section, const char* key) const;
  // The default when the section or the key is missing; a malformed value is fatal.
  int getInt(const char* section, const char* key, int defaultValue) const;
  float getFloat(const char* section, const char* key, float defaultValue) const;

  const eString& fileName() const { return m_fileName; }
  const eArray<eRefPtr<eIniSection>>& sections() const { return m_sections; }

 private:
  eIniEntry* findEntry(const char* section, const char* key) const;

  eArray<eRefPtr<eIniSection>> m_sections;
  eString m_fileName;
};

// atoi without overflow: the value clamped to the int range.
int eIniAtoi(const char* text);
