/*
 * Recognises the inline tags of a text and turns icon tags into character codes. A caller passes
 * the characters after the introducer: the table is searched for a name that starts them, and text
 * that matches none is skipped up to its closing '#'. Icon codes are fixed in the table except for
 * the space and shift keys, which are chosen at each call from the language the installed source
 * reports.
 */
#include "engine/render/TextTags.h"

#include <cstring>

namespace {
constexpr eTextTag::Kind C = eTextTag::COLOUR;
constexpr eTextTag::Kind I = eTextTag::ICON;

// Every name ends with '#', so none is the start of another and the order of the entries does not
// matter: "C#" cannot match "CYAN#". The entries must fill TEXT_TAG_COUNT, since a left-over entry
// would have a null name, which the search reads. A code of 0 is a valid icon, so test the kind
// and not the code.
const eTextTag TAGS[TEXT_TAG_COUNT] = {
    {u"ITALIC#", eTextTag::ITALIC, {}, 0},
    {u"BOLD#", eTextTag::BOLD, {}, 0},
    {u"NOFORMAT#", eTextTag::NOFORMAT, {}, 0},
    {u"YELLOW#", C, {1, 1, 0}, 0},
    {u"WHITE#", C, {1, 1, 1}, 0},
    {u"BLACK#", C, {0, 0, 0}, 0},
    {u"RED#", C, {1, 0, 0}, 0},
    {u"GREEN#", C, {0, 1, 0}, 0},
    {u"BLUE#", C, {0, 0, 1}, 0},
    {u"GRAY#", C, {0.5f, 0.5f, 0.5f}, 0},
    {u"CYAN#", C, {0, 1, 1}, 0},
    {u"MAGENTA#", C, {1, 0, 1}, 0},
    {u"ORANGE#", C, {1, 0.5f, 0.25f}, 0},
    {u"BROWN#", C, {0.5f, 0.25f, 0}, 0},
    {u"DARKGREEN#", C, {0, 0.5f, 0}, 0},
    {u"VIOLET#", C, {0.5f, 0, 0.5f}, 0},
    {u"LIGHTGRAY#", C, {0.75f, 0.75f, 0.75f}, 0},
    {u"TONE8#", I, {}, 0xFC49},
    {u"TONE7#", I, {}, 0xFC4A},
    {u"TONE6#", I, {}, 0xFC4B},
    {u"TONE5#", I, {}, 0xFC4C},
    {u"C#", I, {}, 0xFC47},
    {u"Z#", I, {}, 0xFC48},
    {u"WIIREMOTE#", I, {}, 0x20},
    {u"SIGNUP#", I, {}, 0xFC42},
    {u"SIGNDOWN#", I, {}, 0xFC43},
    {u"SIGNLEFT#", I, {}, 0xFC44},
    {u"SIGNRIGHT#", I, {}, 0xFC45},
    {u"A#", I, {}, 0xFB01},
    {u"B#", I, {}, 0xFB02},
    {u"AKEY#", I, {}, 0xFC11},
    {u"DKEY#", I, {}, 0xFC14},
    {u"SKEY#", I, {}, 0xFC13},
    {u"QKEY#", I, {}, 0xFC15},
    {u"ZKEY#", I, {}, 0xFC16},
    {u"WKEY#", I, {}, 0xFC12},
    {u"SPACE#", eTextTag::SPACE_ICON, {}, 0},
    {u"LSHIFT#", eTextTag::LSHIFT_ICON, {}, 0},
    {u"RSHIFT#", eTextTag::RSHIFT_ICON, {}, 0},
    {u"LARROW#", I, {}, 0xFC20},
    {u"RARROW#", I, {}, 0xFC22},
    {u"UARROW#", I, {}, 0xFC21},
    {u"DARROW#", I, {}, 0xFC23},
    {u"RCTRL#", I, {}, 0xFC24},
    {u"LCTRL#", I, {}, 0xFC19},
    {u"ATTACK#", I, {}, 0xFB02},
    {u"TONE1#", I, {}, 0xFC00},
    {u"TONE2#", I, {}, 0xFC01},
    {u"TONE3#", I, {}, 0xFC02},
    {u"TONE4#", I, {}, 0xFC03},
    {u"_TONE5#", I, {}, 0xFC34},
    {u"_TONE6#", I, {}, 0xFC33},
    {u"_TONE7#", I, {}, 0xFC30},
    {u"_TONE8#", I, {}, 0xFC31},
    {u"MINUS#", I, {}, 0xFC41},
    {u"PLUS#", I, {}, 0xFC40},
    {u"JUMP#", I, {}, 0xFB01},
    {u"DPAD#", I, {}, 0xE000},
    {u"ANALOG#", I, {}, 0xE002},
    {u"REWIND#", I, {}, 0xE001},
    {u"SWITCH#", I, {}, 0x11},
    {u"ACTION#", I, {}, 0xFB02},
    {u"SAUTER#", I, {}, 0x02},
    {u"FLAME#", I, {}, 0x10},
    {u"CASQUE#", I, {}, 0x08},
    {u"SECOND#", I, {}, 0x00},
    {u"ATTRAP#", I, {}, 0x03},
    {u"VALIDER#", I, {}, 0x02},
    {u"ANNULER#", I, {}, 0x00},
    {u"START#", I, {}, 0x04},
    {u"SELECT#", I, {}, 0x05},
};

// The length of the name when the text starts with it, else 0.
int prefixLength(const char16_t* text, const char16_t* name) {
  // A text shorter than the name differs at its terminator, so nothing is read beyond its end.
  int i = 0;
  for (; name[i]; ++i)
    if (text[i] != name[i]) return 0;
  return i;
}

struct LanguageCode {
  const char* language;
  char16_t code;
};
constexpr LanguageCode SPACE_CODES[] = {{"fr", 0xFC4F}, {"nl", 0xFC50}, {"de", 0xFC51}, {"it", 0xFC52}, {"es", 0xFC53}};
constexpr char16_t SPACE_DEFAULT = 0xFC10;

eTextLanguageSource languageSource = nullptr;
}  // namespace

void setTextLanguageSource(eTextLanguageSource source) { languageSource = source; }

const char* textLanguage() { return languageSource ? languageSource() : ""; }

const eTextTag* textTagTable() { return TAGS; }

// Writes consumed only on a match; "RED#Hi" gives the red entry and 4.
const eTextTag* matchTextTag(const char16_t* text, int* consumed) {
  for (const eTextTag& tag : TAGS) {
    const int n = prefixLength(text, tag.name);
    if (n) {
      *consumed = n;
      return &tag;
    }
  }
  return nullptr;
}

// "FOO#bar" gives 4, the '#' included, while an unclosed "FOO" gives 3 and leaves the terminator
// to the caller.
int skipUnknownTag(const char16_t* text) {
  int n = 0;
  while (text[n] && text[n] != TAG_END) ++n;
  return text[n] ? n + 1 : n;
}

int textTagLength(const char16_t* text) {
  int consumed = 0;
  return matchTextTag(text, &consumed) ? consumed : skipUnknownTag(text);
}

// The language goes straight to strcmp, so an installed source must return a valid string. A
// language without an entry of its own gets the default codes: "fr" turns the space tag into
// 0xFC4F, "en" into 0xFC10. Style and colour tags fall through to their table code, 0.
char16_t textTagIcon(const eTextTag& tag) {
  const char* language = textLanguage();
  const bool french = strcmp(language, "fr") == 0;
  switch (tag.kind) {
    case eTextTag::SPACE_ICON:
      for (const LanguageCode& entry : SPACE_CODES)
        if (strcmp(language, entry.language) == 0) return entry.code;
      return SPACE_DEFAULT;
    case eTextTag::LSHIFT_ICON:
      return french ? 0xFC4D : 0xFC17;
    case eTextTag::RSHIFT_ICON:
      return french ? 0xFC4E : 0xFC18;
    default:
      return tag.code;
  }
}
