#pragma once
// The main menu's logic: its skin for the language and installation state, and its buttons, which start
// the game, the installer or the uninstaller, open the web page, or show the other windows.

#include <functional>
#include <string>

#include "AppExec.h"
#include "Skin.h"

namespace launcher {

class Configure;
class Launcher;

constexpr std::size_t MAX_WEB_ADDRESS = 79;
constexpr const char* DEFAULT_WEB_PAGE = "https://pammaro.example/";
constexpr const char* WEB_OPENER = "/usr/bin/xdg-open";
constexpr const char* INSTALLER_PROGRAM = "install/setup";
constexpr const char* UNINSTALLER_PROGRAM = "Uninstall";

class MainMenu {
public:
  explicit MainMenu(Launcher& launcher);

  Skin skin;
  AppExec starter;
  std::function<void()> close;
  std::function<void()> showConfigure;
  std::function<void()> showReadMe;

  void setConfigure(Configure* configure) { configure_ = configure; }
  void updateSkin();
  void onMouseUp(const std::string& id, MouseButton button);

  void startGame();
  void startInstaller();
  void startUninstaller();
  void openWebPage();

private:
  // Starts the prepared starter; on a failure shows why and answers false.
  bool start();

  Launcher& launcher_;
  Configure* configure_ = nullptr;
};

}  // namespace launcher
