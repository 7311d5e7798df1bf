// The launcher program: one instance per user, the installer's language, then the windows in their order.

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ConfigureWindow.h"
#include "InstanceLock.h"
#include "LangSelection.h"
#include "Launcher.h"
#include "LoadingWindow.h"
#include "MainMenu.h"
#include "Paths.h"
#include "ReadMeWindow.h"
#include "SkinWindow.h"
#include "windowSearch.h"

namespace {

// Windows of a running game or installer, beside which no launcher starts.
const std::vector<std::string> BLOCKING_TITLES = {
    "Launcher  Pammaro (demo)",
    "Pammaro (demo)",
    "Pammaro",
    "Pammaro Installation",
    "Pammaro Setup",
    "Instalaci\xC3\xB3n de Pammaro",
    "Installation de Sorvanne",
    "Installazione di Pammaro",
    "Pammaro Installatie",
    "Pammaro Setup (demo)",
    "Instalaci\xC3\xB3n de Pammaro (demo)",
    "Installation de Sorvanne (d\xC3\xA9mo)",
    "Installazione di Pammaro (demo)",
    "Pammaro Installatie (demo)",
};

// Runs the event loop until the window is hidden or the launcher is ending. In the second case the
// window may still be shown.
void runWhileShown(Fl_Window& window, const launcher::Launcher& launcher) {
  window.show();
  while (window.shown() && !launcher.ending()) Fl::wait();
}

}  // namespace

int main() {
  using namespace launcher;
  // Declared first, the lock is destroyed last and so covers the whole run. A second instance
  // leaves quietly with code 0.
  InstanceLock lock;
  if (!lock.acquire(userSettingsFolder())) return 0;
  // FLTK sets fl_display only when the display is opened, and the title search needs it.
  fl_open_display();
  if (topLevelWindowTitled(fl_display, BLOCKING_TITLES)) return 0;

  Launcher app(programFolder());
  // With CI set in the environment, messages go to stderr only, because a dialog would block until
  // someone closed it.
  const bool dialogs = std::getenv("CI") == nullptr;
  app.messageSink = [&app, dialogs](const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    if (!dialogs) return;
    fl_message_title(app.title().c_str());
    // The text is passed as an argument so that a percent sign in it is not read as a format.
    fl_message("%s", text.c_str());
  };
  if (!app.setLanguage(app.installerLanguage())) {
    app.showMessage("File not found. (data/launcher.lng)");
    return 1;
  }

  // The menu and its configuration are declared before the windows that refer to them, so they are
  // destroyed after those windows.
  MainMenu menu(app);
  Configure configure(app, &menu);
  std::unique_ptr<LangSelection> languages;
  std::unique_ptr<SkinWindow> languageWindow, menuWindow;
  std::unique_ptr<LoadingWindow> loading;
  std::unique_ptr<ConfigureWindow> configureWindow;
  std::unique_ptr<ReadMeWindow> readMeWindow;
  if (!app.ending()) {
    app.getPath();
    // Without an install folder the language selection is prepared too, and it is shown before the
    // menu.
    if (app.installFolder().empty()) {
      languages = std::make_unique<LangSelection>(app);
      languageWindow = std::make_unique<SkinWindow>(languages->skin, app.title().c_str());
      languages->close = [&] { languageWindow->hide(); };
      languages->create();
    }
    menuWindow = std::make_unique<SkinWindow>(menu.skin, "Main Menu");
    // The window class must be set before the first show, when FLTK hands it to the window
    // manager.
    menuWindow->xclass("TMainMenu");
    menu.close = [&] { menuWindow->hide(); };
    menu.updateSkin();

    // A loading window covers the time in which the configuration and read-me windows are built.
    loading = std::make_unique<LoadingWindow>();
    loading->setText("...");
    loading->showNow();
    configureWindow = std::make_unique<ConfigureWindow>(app, configure, *loading);
    configure.formCreate();
    menu.setConfigure(&configure);
    menu.showConfigure = [&] { configureWindow->showModal(); };
    readMeWindow = std::make_unique<ReadMeWindow>(app);
    menu.showReadMe = [&] { readMeWindow->showModal(); };
    loading->hide();
  }

  if (!app.ending()) {
    if (languageWindow) {
      runWhileShown(*languageWindow, app);
      // The loop may have stopped because the launcher is ending, with this window still on
      // screen.
      languageWindow->hide();
      // The result of closed decides whether the menu follows.
      if (languages->closed(menu)) runWhileShown(*menuWindow, app);
    } else {
      runWhileShown(*menuWindow, app);
    }
  }
  // Reached on every path after the language has loaded, including an early ending.
  configure.formDestroy();
  return 0;
}
