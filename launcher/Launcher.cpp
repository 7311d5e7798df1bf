/*
 * Keeps the state the windows share: the chosen language with its texts, the installation folder
 * and the wish to end. launcher.Ini is read anew for each value, so an edit to it shows at the
 * next call. setLanguage must fill the text table before translate can give anything but its
 * fallback, and getPath must run before installFolder has a value.
 */
#include "Launcher.h"

#include <cstdio>

#include "Paths.h"

namespace launcher {

namespace {

struct LanguageLocale {
  const char* code;
  const char* locale;
};

constexpr LanguageLocale LANGUAGES[] = {
    {"pl", "1045"}, {"en", "1033"}, {"de", "1031"}, {"es", "1034"},
    {"it", "1040"}, {"fr", "1036"}, {"nl", "1043"},
};

constexpr const char* DEFAULT_REG_LANG = "Software\\Pammaro (demo)";
constexpr const char* INSTALLER_LANGUAGE = "Installer Language";
constexpr const char* NOT_INSTALLED = "NIN";
constexpr const char* MISSING_TEXT = "ERROR";

}  // namespace

std::string windowsTextToUtf8(std::string_view text) {
  // Bytes 0x80 to 0x9F, the range where Windows-1252 differs from Latin-1; the five unassigned
  // bytes keep their own value.
  static constexpr char16_t HIGH_HALF[32] = {
      0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Sequence length from the lead byte, 0 for a byte that can't lead one: 0xC3 >> 5 is 6, so two
    // bytes. One bad or cut sequence makes the whole text count as Windows-1252.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) break;
    size_t k = 1;
    while (k < length && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80) ++k;
    if (k < length) break;
    i += length;
  }
  if (i == text.size()) return std::string(text);
  std::string out;
  for (char byte : text) {
    unsigned char c = static_cast<unsigned char>(byte);
    char32_t code = c >= 0x80 && c < 0xA0 ? HIGH_HALF[c - 0x80] : c;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      // Three bytes are enough, as no table value exceeds 0xFFFF: byte 0x80 becomes 0x20AC and is
      // written as E2 82 AC.
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

std::string localeOfLanguage(std::string_view code) {
  for (const LanguageLocale& l : LANGUAGES)
    if (code == l.code) return l.locale;
  return "";
}

std::string languageOfLocale(std::string_view locale) {
  for (const LanguageLocale& l : LANGUAGES)
    if (locale == l.locale) return l.code;
  return "";
}

bool isLauncherLanguage(std::string_view code) { return !localeOfLanguage(code).empty(); }

Launcher::Launcher(std::string folder, Settings settings) : folder_(std::move(folder)), settings_(std::move(settings)) {}

std::string Launcher::path(std::string_view name) const { return resolveName(folder_, name); }

std::string Launcher::launcherIniValue(std::string_view key, std::string_view fallback) const {
  IniFile ini;
  ini.load(path("launcher.Ini"));
  return ini.readString("Launcher", key, fallback);
}

std::string Launcher::installerLanguage() const {
  std::optional<std::string> locale =
      settings_.read(launcherIniValue("regLang", DEFAULT_REG_LANG), INSTALLER_LANGUAGE);
  std::string code = locale ? languageOfLocale(*locale) : "";
  return code.empty() ? DEFAULT_LANGUAGE : code;
}

bool Launcher::setLanguage(std::string_view code) {
  language_ = toLower(code);
  // An unknown code stores an empty locale, which installerLanguage turns into the default
  // language.
  settings_.write(launcherIniValue("regLang", DEFAULT_REG_LANG), INSTALLER_LANGUAGE, localeOfLanguage(language_));
  texts_ = IniFile();
  title_ = language_ == "fr" ? "Sorvanne (d\xC3\xA9mo)" : "Pammaro (demo)";
  if (!isLauncherLanguage(language_)) language_ = DEFAULT_LANGUAGE;
  std::string file = path("data/Launcher.lng");
  // A missing file is no failure, but a folder of that name is, since it can't be read as texts.
  if (!fileExists(file)) return !folderExists(file);
  return texts_.load(file);
}

std::string Launcher::translate(std::string_view key) const {
  return windowsTextToUtf8(texts_.readString(language_, key, MISSING_TEXT));
}

void Launcher::getPath() {
  std::string answer = launcherIniValue("installPath", NOT_INSTALLED);
  if (answer.empty()) answer = NOT_INSTALLED;
  // The same installPath leaves the folder as it was, even if the game's files came or went since;
  // forgetInstallAnswer forces a new check.
  if (lastInstallAnswer_ && *lastInstallAnswer_ == answer) return;
  lastInstallAnswer_ = answer;
  std::string folder = answer;
  for (char& c : folder)
    if (c == '\\') c = '/';
  // With the launcher in /opt/p/, "..\game" gives /opt/game/; the final slash is needed because
  // resolveName appends names directly.
  installFolder_ = answer == NOT_INSTALLED ? "" : absolutePath(folder_, folder) + "/";
  if (installFolder_.empty()) return;
  if (!fileExists(resolveName(installFolder_, GAME_PROGRAM)) || !fileExists(path(MODE_LIBRARY))) installFolder_.clear();
}

void Launcher::showMessage(const std::string& text) const {
  if (messageSink) {
    messageSink(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

}  // namespace launcher
