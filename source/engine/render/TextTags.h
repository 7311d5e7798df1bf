#pragma once
// The inline text tags: an introducer ('&' or '#'), a name and a closing '#', switching the style or
// the colour of the text that follows, or standing for a button or key icon.
#include <cstdint>

constexpr char16_t TAG_INTRODUCER = u'&';
constexpr char16_t TAG_ALT_INTRODUCER = u'#';
constexpr char16_t TAG_END = u'#';
inline bool isTagIntroducer(char16_t c) { return c == TAG_INTRODUCER || c == TAG_ALT_INTRODUCER; }

struct eTextTag {
  // The last three are icons whose code follows the user interface's language.
  enum Kind : uint8_t { ITALIC, BOLD, NOFORMAT, COLOUR, ICON, SPACE_ICON, LSHIFT_ICON, RSHIFT_ICON };
  const char16_t* name;  // with its closing '#'
  Kind kind;
  float rgb[3];    // COLOUR
  char16_t code;   // ICON
};

constexpr int TEXT_TAG_COUNT = 71;
// The character shown for an unknown tag.
constexpr char16_t UNKNOWN_TAG_CODE = u'X';

// The tag whose name starts the text (the characters after the introducer), or null.
const eTextTag* matchTextTag(const char16_t* text, int* consumed);
// The characters an unknown tag consumes: up to and including the next '#', or to the end.
int skipUnknownTag(const char16_t* text);
// The characters any tag consumes after its introducer, known or not.
int textTagLength(const char16_t* text);
// The user interface's language code ("fr", "de", ...), which icon tags and line breaking follow; the
// application layer installs its source. Without one the language is "".
using eTextLanguageSource = const char* (*)();
void setTextLanguageSource(eTextLanguageSource source);
const char* textLanguage();

// The character code of an icon tag, in the user interface's language.
char16_t textTagIcon(const eTextTag& tag);
const eTextTag* textTagTable();
