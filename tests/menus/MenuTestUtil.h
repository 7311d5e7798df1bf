/*
 * Shared support for the menu tests: it fakes input by writing to the current pad's record, builds
 * a throwaway game directory with a language file, and gathers what the menu reports or prints.
 * The fixture connects these by loading fonts and language before each test and letting go of the
 * pad before and after it. Tests change the pad through the helpers and then run a menu update for
 * the change to be noticed.
 */
#pragma once
// Menu tests drive the current pad record directly and collect the menu's reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <string>
#include <vector>

#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "engine/app/builtInFonts.h"
#include "engine/app/theLang.h"
#include "engine/input/ActionBinding.h"
#include "engine/input/Pad.h"
#include "framework/menu/Menu.h"

inline ePadValues& pad() { return getPadDevice(getCurrentPad())->current; }
inline void hold(int action, bool down = true) { pad().actions[action] = down ? 1 : 0; }
inline void releaseAll() {
  // Clears the actions and the left stick. The cursor position is left as it was.
  std::memset(pad().actions, 0, sizeof pad().actions);
  pad().leftX = pad().leftY = 0;
}

// Writes a UTF-16 language file with a byte-order mark.
inline void writeLanguageFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& rows) {
  // FF FE marks little-endian UTF-16. Each character is then written as its byte followed by zero,
  // which is right for ASCII text only.
  std::string bytes = "\xFF\xFE";
  for (char c : std::string("// tag, audio flag, text\r\n")) {
    bytes += c;
    bytes += '\0';
  }
  // A row for the tag "back" becomes: back, 0,"back" and a line end.
  for (const auto& [tag, text] : rows)
    for (char c : tag + ", 0,\"" + text + "\"\r\n") {
      bytes += c;
      bytes += '\0';
    }
  FILE* f = fopen(path.c_str(), "wb");
  // A fatal assertion returns from this helper alone, so the calling test goes on after the
  // failure. It also requires the function to return void.
  ASSERT_NE(f, nullptr) << path;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// A game directory of its own with every tag the menus ask for (the tag itself as its text) loaded as "en".
inline std::string makeTestGameDirectory() {
  // mkdtemp() replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/menuTestsXXXXXX";
  const std::string dir = mkdtemp(pattern);
  mkdir((dir + "/localization").c_str(), 0755);
  mkdir((dir + "/localization/en").c_str(), 0755);
  std::vector<std::pair<std::string, std::string>> rows;
  for (const char* tag : {"menu_yes", "menu_no", "format", "skip_loading", "skip_saving", "retry", "manage_card",
                          "delete", "empty_slot", "pc_load_failed", "pc_save_failed", "card_checking", "formatting",
                          "boot_no_room", "save_succes", "profile_overwrite_message", "are_you_sure_to_load",
                          "load_game", "back", "create_profile", "vibrations_on", "vibrations_off", "mono", "stereo",
                          "digital", "analog", "press_new_key", "ps2_calibrate_screen", "continue", "accept",
                          "enter_profile_name"})
    rows.emplace_back(tag, tag);
  // Unlike the rows above, this text needs a placeholder for the profile name to be put into.
  rows.emplace_back("profile_exist", "Profile %PROFILENAME% exists");
  writeLanguageFile(dir + "/localization/en/lang_en.ini", rows);
  writeLanguageFile(dir + "/localization/lang_extra.ini", {});
  // The directory and the language must both be set before load(), which reads the files written
  // above.
  setGameDirectory(dir.c_str());
  theLang.setLanguage("en");
  theLang.load();
  return dir;
}

class MenuTest : public testing::Test {
 protected:
  void SetUp() override {
    // Fatal errors become exceptions, so a test can catch one and go on to check its message.
    eLogf_SetThrowExceptions(true);
    eLogf_SetNoMessageBox();
    loadBuiltInFonts(false);
    // The directory is made by the first test of the process and reused by later ones. It is set
    // again each time because derived fixtures point the game directory elsewhere.
    if (gameDirectory().empty()) gameDirectory() = makeTestGameDirectory();
    setGameDirectory(gameDirectory().c_str());
    releaseAll();
  }
  void TearDown() override { releaseAll(); }
  static std::string& gameDirectory() {
    static std::string dir;
    return dir;
  }
};

// Collects what the menu reports to the application.
struct RecordingListener : eMenuListener {
  void onMenuOpened(int how) override { events.push_back("opened " + std::to_string(how)); }
  void onMenuClosed(int how) override { events.push_back("closed " + std::to_string(how)); }
  void postCommand(int32_t command) override { commands.push_back(command); }
  std::vector<std::string> events;
  std::vector<int32_t> commands;
};

inline std::string stdoutOf(const std::function<void()>& f) {
  // Flushing first keeps text printed earlier out of the capture. The flush after f() pushes its
  // buffered output into the capture before that is read.
  fflush(stdout);
  testing::internal::CaptureStdout();
  f();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}
