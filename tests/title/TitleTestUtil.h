#pragma once
// The title's tests: a data root with a level list and the title's texts, and the meta game's lists loaded.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/TestFiles.h"
#include "core/platform/Log.h"
#include "engine/app/theLang.h"
#include "session/HOF.h"
#include "session/LevelList.h"

// What the call prints; the capture ends also when a fatal error leaves the call.
inline std::string printedBy(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  try {
    f();
  } catch (...) {
    testing::internal::GetCapturedStdout();
    throw;
  }
  return testing::internal::GetCapturedStdout();
}

// The message of the fatal error the call raises, or "<no error>".
inline std::string fatalOf(const std::function<void()>& f) {
  return engineErrorOf([&] { printedBy(f); });
}

// A fresh data root whose level list holds the lines; the level lists of theGame read from it, their progress
// reset, and the texts the title's pages ask for.
struct TitleData : testing::Test {
  TestFiles files;

  void SetUp() override {
    eLogf_SetThrowExceptions(true);
    loadTexts();
  }
  void TearDown() override { theGame().clearLists(); }

  void levels(const std::string& lines) {
    files.write("levels_demo.ini", lines);
    eLevelList& game = theGame();
    game.clearLists();
    printedBy([&] {
      game.loadLevels("levels_demo.ini");
      game.setMPMode(true);
      game.resetProgress();
      game.setMPMode(false);
      game.resetProgress();
      theHOF().clear();
    });
  }

  // The language table takes its rows in tag order, once per run.
  static void loadTexts() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    constexpr std::pair<const char*, const char*> ROWS[] = {
        {"accept", "OK"},          {"back", "Back"},
        {"default_player_name", "PLAYER"}, {"mulitplayer", "Party game"},
        {"player_selection", "Choose the players"}, {"players_count", "Players"},
        {"points", "Points"}};
    std::string bytes = "\xFF\xFE";
    for (const auto& [tag, text] : ROWS)
      for (char c : std::string(tag) + ", 0,\"" + text + "\"\r\n") bytes += std::string{c, '\0'};
    TestFiles files;
    files.write("title_texts.ini", bytes);
    theLang.loadFile("title_texts.ini");
  }
};
