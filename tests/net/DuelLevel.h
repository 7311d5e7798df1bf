// mp_garden started in-process as the game's level start loads it, with its two duel heroes, for level tests.
#pragma once

#include <gtest/gtest.h>

#include "HeroLevelApplication.h"
#include "engine/app/theLang.h"
#include "framework/LevelStart.h"
#include "input/VirtualPadWindow.h"
#include "session/LevelList.h"

// Before the application: the test's window, the game's media and the console captured.
inline void prepareDuelLevel(const char* window) {
  openTestWindow(window);
  useGameMedia(PAMMARO_MEDIA_DIR, true);
  testing::internal::CaptureStdout();
}

// The level started in multiplayer mode and launched.
inline void startDuelLevel(HeroLevelApplication& app) {
  theLang.load();
  theGame().setMPMode(true);
  eQuib2Level::start(app, "mp_garden", "en", true);
  app.onLevelLoaded("mp_garden");
  app.launch();
}
