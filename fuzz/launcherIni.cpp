// Feeds arbitrary bytes to the launcher's ini reader in each of its roles: launcher.Ini, the text table
// data/Launcher.lng, the skin data/lang.ini with its pictures, user.ini and the settings file. The sections and
// keys the text names are read back, and a rewrite must read as it was read. Links only the launcher's code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Configure.h"
#include "FuzzFolder.h"
#include "SmallBmp.h"
#include "IniFile.h"
#include "LangSelection.h"
#include "Launcher.h"

using namespace launcher;

namespace {
const FuzzFolder s_folder("launcher-ini");
const std::string s_launcherFolder = s_folder / "launcher/";

// Sections and keys as a reader would find them: "[name]" lines and the text before a line's '='.
std::vector<std::pair<std::string, std::string>> namedKeys(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> keys;
  std::string section;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line[0] == '[') {
      const size_t close = line.find(']');
      section = std::string(trim(line.substr(1, close == std::string_view::npos ? close : close - 1)));
    } else if (const size_t equals = line.find('='); equals != std::string_view::npos) {
      keys.emplace_back(section, std::string(trim(line.substr(0, equals))));
    }
  }
  return keys;
}

void checkIniFile(std::string_view text) {
  IniFile ini;
  ini.parse(text);
  const std::vector<std::pair<std::string, std::string>> keys = namedKeys(text);
  std::vector<std::string> values;
  for (const auto& [section, key] : keys) {
    values.push_back(ini.readString(section, key, "\x01"));
    ini.readInteger(section, key, -1);
  }
  ini.writeString("Launcher", "installPath", " ../game ");
  IniFile again;
  again.parse(ini.text());
  if (again.readString("Launcher", "installPath", "") != " ../game ") abort();
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto& [section, key] = keys[i];
    if (equalsNoCase(section, "Launcher") && equalsNoCase(key, "installPath")) continue;
    if (again.readString(section, key, "\x01") != values[i]) abort();
  }
}

void runLauncher() {
  Launcher launcher(s_launcherFolder);
  launcher.messageSink = [](const std::string&) {};
  launcher.installerLanguage();
  launcher.setLanguage("de");
  for (const char* key : {"read_me", "quit", "file_not_found", "3d_error", "config"}) launcher.translate(key);
  launcher.getPath();

  LangSelection selection(launcher);
  selection.create();
  Skin& skin = selection.skin;
  for (const HotAreaInfoRec& area : std::vector<HotAreaInfoRec>(skin.hotAreas())) {
    skin.mouseMove(0, area.left, area.top);
    skin.mouseDown(MouseButton::left, 0, area.left, area.top);
    skin.mouseUp(MouseButton::left, 0, area.left, area.top);
  }
  for (const TrackBarInfoRec& bar : std::vector<TrackBarInfoRec>(skin.trackBars())) {
    skin.mouseDown(MouseButton::left, 0, bar.left, bar.top);
    skin.mouseMove(0, bar.left + bar.length, bar.top + bar.length);
    skin.mouseUp(MouseButton::left, 0, bar.left + bar.length, bar.top);
  }
  skin.repaintSkin();

  Configure configure(launcher, nullptr);
  configure.loadConfig();
  configure.translateTexts();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string picture = smallBmp();
  for (const auto& entry : std::filesystem::directory_iterator(LAUNCHER_DATA_DIR)) {
    // The reader tells pictures by content, not by name: one small BMP stands for every picture of the skins.
    const std::string name = entry.path().filename().string(), extension = entry.path().extension().string();
    if (extension == ".bmp" || extension == ".jpg") s_folder.write("launcher/data/" + name, picture);
  }
  std::filesystem::copy(LAUNCHER_DATA_DIR, s_launcherFolder + "data",
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
  setenv("XDG_CONFIG_HOME", (s_folder / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (s_folder / "data").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkIniFile(text);
  for (const char* file : {"launcher/launcher.Ini", "launcher/data/Launcher.lng", "launcher/data/lang.ini",
                           "data/Pammaro/user.ini", "config/Pammaro/registry.ini"})
    s_folder.write(file, data, size);
  runLauncher();
  return 0;
}
