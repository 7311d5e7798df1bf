/*
 * Runs the game from start-up to shutdown in a fixed order. parseConfigFile replaces argc and argv
 * before the window code and the application see them, and the message box hook is set once the
 * window code is up. Exceptions from these steps meet in one handler.
 */
#include "engine/app/runGame.h"

#include <cerrno>

#include "core/lang/Object.h"
#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/app/GlutDriver.h"
#include "engine/app/Startup.h"
#include "engine/app/builtInFonts.h"
#include "port/display/MessageBox.h"

namespace {
void showMessageBox(eMessageBoxKind kind, const char* title, const char* text) {
  portMessageBox(kind == eMessageBoxKind::Error ? portMessageBoxIcon::Error : portMessageBoxIcon::None, title, text);
}
}  // namespace

int runGame(int argc, char** argv) {
  printStartBanner();
  configureFinalWin32Directories(argc > 0 ? argv[0] : nullptr);
  try {
    initEngineOnce();
    parseConfigFile(argc, argv);
    glutAppInit(argc, argv);
    eLogf_SetMessageBoxHook(&showMessageBox);
    echoOptions(argc, argv);
    loadBuiltInFonts(false);
    eApplication* application = createGameApplication();
    if (!application) {
      errno = 0;  // what the window system last failed at is not the cause
      eFatal("cannot create new application.");
    }
    application->init(argc, argv);
    // When start() answers false the main loop is skipped, but the application is still deleted.
    if (application->start()) glutAppRun(application);
    delete application;
    eObject::freeRegistry();
  } catch (const eException& e) {
    reportStartupException(e);
  }
  glutAppRestore();
  printTheEnd();
  return 0;
}
