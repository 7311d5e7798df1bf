#pragma once
// Launcher-wide state: its folder, the current language and text table, the installation folder,
// the per-user settings, messages and the request to end.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "IniFile.h"
#include "Settings.h"

namespace launcher {

constexpr const char* DEFAULT_LANGUAGE = "en";
constexpr const char* GAME_PROGRAM = "VimboDwenn";
constexpr const char* MODE_LIBRARY = "data/libgl_modelist.so";

// UTF-8 text unchanged; any other text read as Windows-1252, as files made on Windows are.
std::string windowsTextToUtf8(std::string_view text);

// The locale number stored for a language code; empty for a code outside the table.
std::string localeOfLanguage(std::string_view code);
// The language code of a locale number; empty for a number outside the table.
std::string languageOfLocale(std::string_view locale);
bool isLauncherLanguage(std::string_view code);

class Launcher {
public:
  // folder: the launcher's folder with a trailing '/'.
  explicit Launcher(std::string folder, Settings settings = Settings());

  const std::string& folder() const { return folder_; }
  // The launcher's folder + a name written with '\' or '/' in any letter case.
  std::string path(std::string_view name) const;

  // A value of section "Launcher" of launcher.Ini; the fallback when the file or the key is missing.
  std::string launcherIniValue(std::string_view key, std::string_view fallback) const;

  // The installer's language from the per-user settings; "en" when absent or unknown.
  std::string installerLanguage() const;
  // Makes code the current language, stores it for the user and opens its texts; false when
  // data/Launcher.lng exists but can't be read. A missing file leaves every text "ERROR".
  bool setLanguage(std::string_view code);
  const std::string& language() const { return language_; }
  std::string translate(std::string_view key) const;
  const std::string& title() const { return title_; }

  // The installation folder: installPath of launcher.Ini, taken from the launcher's folder, kept only when it
  // holds the game and the launcher holds data/libgl_modelist.so; empty otherwise. An unchanged
  // installPath keeps the former answer until it is forgotten.
  void getPath();
  void forgetInstallAnswer() { lastInstallAnswer_.reset(); }
  const std::string& installFolder() const { return installFolder_; }

  void showMessage(const std::string& text) const;
  void requestEnd() { ending_ = true; }
  bool ending() const { return ending_; }

  std::function<void(const std::string&)> messageSink;

private:
  std::string folder_;
  Settings settings_;
  std::string language_ = DEFAULT_LANGUAGE;
  IniFile texts_;
  std::string title_ = "Pammaro";
  std::string installFolder_;
  std::optional<std::string> lastInstallAnswer_;
  bool ending_ = false;
};

}  // namespace launcher
