/*
 * Turns clicks on skin buttons into actions: onMouseUp picks one by button id, and the three
 * program starters fill the shared starter and hand it to start. A successful start requests the
 * launcher's end, while a failure is shown and leaves the menu open. The web page uses an AppExec
 * of its own, so the shared starter stays untouched.
 */
#include "MainMenu.h"

#include <cstring>

#include "Configure.h"
#include "Launcher.h"
#include "Paths.h"

namespace launcher {

MainMenu::MainMenu(Launcher& launcher) : launcher_(launcher) {
  skin.onMouseUpNotify = [this](const std::string& id, MouseButton button, unsigned, int32_t, int32_t) {
    onMouseUp(id, button);
  };
  skin.onMessage = [this](const std::string& text) { launcher_.showMessage(text); };
}

void MainMenu::updateSkin() {
  // Makes the next getPath check the files again; the skin chosen below still follows the folder
  // found by the last one.
  launcher_.forgetInstallAnswer();
  if (launcher_.ending()) return;
  // For example en_play.ini with an installation folder and en_disabled.ini without one.
  std::string name = launcher_.language() + (launcher_.installFolder().empty() ? "_disabled" : "_play");
  std::string file = launcher_.path("data/" + name + ".ini");
  if (!fileExists(file)) {
    launcher_.showMessage(launcher_.translate("file_not_found") + " (data\\" + name + ".ini)");
    launcher_.requestEnd();
    return;
  }
  try {
    skin.loadSkinFile(file);
  } catch (const SkinError& e) {
    launcher_.showMessage(e.what());
    launcher_.requestEnd();
  }
}

void MainMenu::onMouseUp(const std::string& id, MouseButton button) {
  if (button != MouseButton::left) return;
  if (id == "BUTTON_QUIT") {
    if (close) close();
  } else if (id == "BUTTON_WWW") {
    openWebPage();
  } else if (id == "BUTTON_INSTALL") {
    startInstaller();
  } else if (id == "BUTTON_UNINSTALL") {
    startUninstaller();
  } else if (id == "BUTTON_CONFIGURE") {
    if (showConfigure) showConfigure();
  } else if (id == "BUTTON_README") {
    if (showReadMe) showReadMe();
  } else if (id == "BUTTON_PLAY") {
    startGame();
  }
}

bool MainMenu::start() {
  // Built from the starter's own fields, so these must be set before start is called.
  std::string program = starter.exePath() + "/" + starter.exeName();
  try {
    // Failure comes in two ways: execute may throw, or it may return and leave an error number in
    // the starter.
    starter.execute();
  } catch (const AppExecError& e) {
    launcher_.showMessage(e.what());
    return false;
  }
  if (starter.errNo() > 0) {
    launcher_.showMessage("Can't start " + program + ": " + std::strerror(starter.errNo()));
    return false;
  }
  return true;
}

void MainMenu::startGame() {
  const std::string& folder = launcher_.installFolder();
  std::string game = folder.empty() ? "" : resolveName(folder, GAME_PROGRAM);
  if (game.empty() || !fileExists(game)) {
    launcher_.showMessage(launcher_.translate("file_not_found") + " (" + GAME_PROGRAM + ")");
    return;
  }
  // Done before the game is started; without a Configure set, nothing is saved and the game starts
  // all the same.
  if (configure_) configure_->saveConfig(true);
  // Three actions share the starter, so it is cleared to keep values of an earlier start out of
  // this one.
  starter.clear();
  starter.setExeName(fileNameOf(game));
  starter.setExePath(folder);
  starter.changeDir = true;
  if (start()) launcher_.requestEnd();
}

void MainMenu::startInstaller() {
  std::string path = launcher_.path(INSTALLER_PROGRAM);
  if (!fileExists(path)) {
    launcher_.showMessage(launcher_.translate("file_not_found") + " ( " + path + " )");
    return;
  }
  starter.clear();
  starter.setExeName(fileNameOf(path));
  starter.setExePath(folderOf(path));
  starter.changeDir = true;
  if (start()) launcher_.requestEnd();
}

void MainMenu::startUninstaller() {
  const std::string& folder = launcher_.installFolder();
  // Without an installation folder the bare program name is used, only so that the message has
  // something to show.
  std::string path = folder.empty() ? UNINSTALLER_PROGRAM : resolveName(folder, UNINSTALLER_PROGRAM);
  if (folder.empty() || !fileExists(path)) {
    launcher_.showMessage(launcher_.translate("file_not_found") + " ( " + path + " )");
    return;
  }
  starter.clear();
  starter.setExeName(fileNameOf(path));
  starter.setExePath(folder);
  starter.changeDir = true;
  if (start()) launcher_.requestEnd();
}

void MainMenu::openWebPage() {
  std::string address = launcher_.launcherIniValue("www", DEFAULT_WEB_PAGE);
  // An address of 79 characters passes and one of 80 is refused.
  if (address.size() > MAX_WEB_ADDRESS) {
    launcher_.showMessage("The web address is longer than MAX_WEB_ADDRESS (" + std::to_string(MAX_WEB_ADDRESS) +
                          " characters): " + address);
    return;
  }
  if (!isWebAddress(address)) {
    launcher_.showMessage("Not an http or https address: " + address);
    return;
  }
  AppExec browser;
  browser.setExeName(fileNameOf(WEB_OPENER));
  browser.setExePath(folderOf(WEB_OPENER));
  browser.changeDir = false;
  browser.exeParams = {address};
  browser.execute();
  if (browser.errNo() > 0)
    launcher_.showMessage(std::string("Can't start ") + WEB_OPENER + ": " + std::strerror(browser.errNo()));
}

}  // namespace launcher
