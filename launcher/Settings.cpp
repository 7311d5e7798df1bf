/*
 * Reads and writes single settings by loading the INI file anew on each call, so no values are
 * held in memory between calls.
 */
#include "Settings.h"

#include "IniFile.h"
#include "Paths.h"

namespace launcher {

Settings::Settings() : path_(userSettingsFolder()) {
  if (!path_.empty()) path_ += "registry.ini";
}

Settings::Settings(std::string path) : path_(std::move(path)) {}

std::optional<std::string> Settings::read(std::string_view key, std::string_view name) const {
  IniFile ini;
  if (!ini.load(path_) || !ini.hasKey(key, name)) return std::nullopt;
  return ini.readString(key, name, "");
}

bool Settings::write(std::string_view key, std::string_view name, std::string_view value) {
  IniFile ini;
  // A missing file starts empty, but an existing one that can't be loaded is left alone, or its
  // other settings would be lost.
  if (path_.empty() || (!ini.load(path_) && fileExists(path_))) return false;
  if (ini.hasKey(key, name) && ini.readString(key, name, "") == value) return true;
  ini.writeString(key, name, value);
  return makeFolders(folderOf(path_)) && writeFileAtomically(path_, ini.text());
}

}  // namespace launcher
