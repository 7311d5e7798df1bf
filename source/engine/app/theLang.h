#pragma once
// eLang: the user-visible texts of the current language, by 8-bit tag, read from the language files.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"

struct LangEntry {
  eString tag;
  eWString text;
  int32_t audioFlag = 0;  // non-zero: the text has a recorded voice
};

class eLang : public eObject {
  E_DECLARE_CLASS(eLang)
 public:
  static constexpr int TAG_CAPACITY = 256;
  static constexpr int NUMBER_CAPACITY = 64;

  eLang();

  void setLanguage(const eString& code);
  const eString& language() const { return m_language; }
  // The language of the voice files: the language code, except "en" for "nl".
  const eString& voiceLanguage() const { return m_voiceLanguage; }

  // Reads "localization/<code>/lang_<code>.ini" and "localization/lang_extra.ini" into a fresh
  // table, sorted by tag; a tag may stand only once across both.
  void load();
  void loadFile(const char* path);

  // The tag's text; an empty tag answers an empty text, an unknown tag is fatal.
  const eWString& convert(const char* tag, bool* audio) const;
  const eWString& convertText(const char* tag) const;
  bool find(const char* tag, bool* audio) const;
  bool hasTag(const char* tag) const;
  // The text with the first occurrence of the pattern replaced.
  eWString convertAndReplace(const char* tag, const eWString& pattern, const eWString& replacement) const;
  eWString convertAndReplaceNumber(const char* tag, const eWString& pattern, int number) const;

  using EntryFunction = void (*)(const eString& tag, const eWString& text, void* user);
  void forEach(EntryFunction function, void* user) const;
  void print() const;
  int entryCount() const { return m_entries.count(); }

  // Takes "-lang=<code>" for theLang and lets the option go on to the other classes.
  static int handleClassMsg(eObject* object, eMsg* msg);

 private:
  const LangEntry* lookup(const char* tag) const;

  eString m_language;
  eString m_voiceLanguage;
  eArray<LangEntry> m_entries;
};

extern eLang theLang;
