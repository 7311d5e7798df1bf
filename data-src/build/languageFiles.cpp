/*
 * Builds the localization texts in memory and writes one file per language, then one more that
 * holds only a comment line. For each language the entries of the table here and of the shared
 * tables are appended in a fixed order and saved in one go. The index of a language in LANGUAGES
 * also picks its text in every table, so all tables must list their translations in that same
 * order.
 */
#include <string>
#include <vector>

#include "DemoTitle.h"
#include "DemoMinigame.h"
#include "LanguageTexts.h"
#include "MediaFiles.h"
#include "core/lang/String.h"

namespace {
// The same languages as MEDIA_LANGUAGES in CMakeLists.txt.
constexpr const char* LANGUAGES[] = {"pl", "en", "de", "es", "it", "fr", "nl"};
constexpr int LANGUAGE_COUNT = int(sizeof LANGUAGES / sizeof LANGUAGES[0]);
// Only the number of languages is checked here; a table with its translations in another order
// would still compile and put texts into the wrong files.
static_assert(LANGUAGE_COUNT == DEMO_LANGUAGE_COUNT);

// Every tag the program asks for.
const LanguageText TEXTS[] = {
    {"mp_waiting_for_server", 0,
     {u"Oczekiwanie na serwer", u"Waiting for the server", u"Warten auf den Server", u"Esperando al servidor",
      u"In attesa del server", u"En attente du serveur", u"Wachten op de server"}},
    {"misc_ready", 0,
     {u"Gotowi", u"Ready", u"Auf die Pl\u00e4tze", u"Preparados", u"Pronti", u"\u00c0 vos marques", u"Klaar"}},
    {"misc_steady", 0, {u"Do startu", u"Steady", u"Fertig", u"Listos", u"Partenza", u"Pr\u00eats", u"Af"}},
    {"misc_go", 0, {u"Start", u"Go", u"Los", u"Ya", u"Via", u"Partez", u"Start"}},
};

// UTF-16 little-endian with a byte-order mark, every line ending in CR LF.
class LanguageFile {
 public:
  // The mark must come before any text; it is stored as the bytes FF FE.
  LanguageFile() { put(u"\uFEFF"); }
  void comment(const char16_t* text) {
    put(u"// ");
    put(text);
    put(u"\r\n");
  }
  // For misc_go in English the line reads misc_go, 0,"Go" with the text copied between the quotes
  // exactly as it stands.
  void entry(const char* tag, int audioFlag, const char16_t* text) {
    put(eWString::eWStringFromChars(tag).c_str());
    put(u", ");
    put(eWString::eWStringFromInt(audioFlag).c_str());
    put(u",\"");
    put(text);
    put(u"\"\r\n");
  }
  void write(const std::string& path) const {
    writeMediaFile(path.c_str(), m_bytes.data(), int32_t(m_bytes.size()));
  }

 private:
  void put(const char16_t* text) {
    // Each UTF-16 unit gives its low byte, then its high byte, whatever the byte order of the
    // build machine: U+00E4 becomes E4 00. The terminating zero is not written.
    for (; *text; ++text) {
      m_bytes.push_back(char(*text & 0xFF));
      m_bytes.push_back(char(*text >> 8));
    }
  }
  std::vector<char> m_bytes;
};
}  // namespace

void writeLanguageFiles() {
  for (int i = 0; i < LANGUAGE_COUNT; ++i) {
    const std::string code = LANGUAGES[i];
    LanguageFile file;
    file.comment(u"tag, audio flag (1: the text has a recorded voice), \"text\"");
    for (const LanguageText& text : TEXTS) file.entry(text.tag, text.audioFlag, text.texts[i]);
    for (int t = 0; t < MENU_TEXT_COUNT; ++t) file.entry(MENU_TEXTS[t].tag, MENU_TEXTS[t].audioFlag, MENU_TEXTS[t].texts[i]);
    for (int t = 0; t < FLOW_TEXT_COUNT; ++t) file.entry(FLOW_TEXTS[t].tag, FLOW_TEXTS[t].audioFlag, FLOW_TEXTS[t].texts[i]);
    for (int t = 0; t < HUD_TEXT_COUNT; ++t) file.entry(HUD_TEXTS[t].tag, HUD_TEXTS[t].audioFlag, HUD_TEXTS[t].texts[i]);
    for (int t = 0; t < FIGHTERS_TEXT_COUNT; ++t)
      file.entry(FIGHTERS_TEXTS[t].tag, FIGHTERS_TEXTS[t].audioFlag, FIGHTERS_TEXTS[t].texts[i]);
    for (int t = 0; t < MATCH_TEXT_COUNT; ++t) file.entry(MATCH_TEXTS[t].tag, MATCH_TEXTS[t].audioFlag, MATCH_TEXTS[t].texts[i]);
    for (int t = 0; t < TITLE_TEXT_COUNT; ++t) file.entry(TITLE_TEXTS[t].tag, TITLE_TEXTS[t].audioFlag, TITLE_TEXTS[t].texts[i]);
    for (int t = 0; t < MINIGAME_TEXT_COUNT; ++t)
      file.entry(MINIGAME_TEXTS[t].tag, MINIGAME_TEXTS[t].audioFlag, MINIGAME_TEXTS[t].texts[i]);
    file.write("localization/" + code + "/lang_" + code + ".ini");
  }
  LanguageFile extra;
  extra.comment(u"texts shared by every language; a tag may stand either here or in the language files");
  extra.write("localization/lang_extra.ini");
}
