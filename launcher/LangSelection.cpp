/*
 * Lets the user pick a language from a skinned window: create loads the skin, a left click on a
 * language button goes through onMouseUp to choose, and closed then decides whether the main menu
 * follows. Failures are shown through the launcher and turned into a request to end.
 */
#include "LangSelection.h"

#include "Launcher.h"
#include "MainMenu.h"
#include "Paths.h"

namespace launcher {

namespace {

struct LanguageButton {
  const char* id;
  const char* code;
};

constexpr LanguageButton LANGUAGE_BUTTONS[] = {
    {"BUTTON_PL", "PL"},  {"BUTTON_ENG", "EN"}, {"BUTTON_DE", "DE"}, {"BUTTON_ESP", "ES"},
    {"BUTTON_ITA", "IT"}, {"BUTTON_FR", "FR"},  {"BUTTON_NL", "NL"},
};

}  // namespace

LangSelection::LangSelection(Launcher& launcher) : launcher_(launcher) {
  skin.onMouseUpNotify = [this](const std::string& id, MouseButton button, unsigned, int32_t, int32_t) {
    onMouseUp(id, button);
  };
  skin.onMessage = [this](const std::string& text) { launcher_.showMessage(text); };
}

void LangSelection::create() {
  chosen = false;
  std::string file = launcher_.path("data/lang.ini");
  if (!fileExists(file)) {
    launcher_.showMessage("File not found. (data\\lang.ini)");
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

void LangSelection::onMouseUp(const std::string& id, MouseButton button) {
  if (button != MouseButton::left) return;
  for (const LanguageButton& b : LANGUAGE_BUTTONS) {
    if (id == b.id) {
      choose(b.code);
      return;
    }
  }
  if (id == "BUTTON_QUIT") launcher_.requestEnd();
}

void LangSelection::choose(const std::string& code) {
  // Set before the language is loaded, so that closed can tell a choice from a window dismissed
  // without one.
  chosen = true;
  if (!launcher_.setLanguage(code)) {
    launcher_.showMessage("File not found. (data/launcher.lng)");
    launcher_.requestEnd();
    return;
  }
  if (close) close();
}

bool LangSelection::closed(MainMenu& mainMenu) {
  if (launcher_.ending()) return false;
  if (!chosen) {
    launcher_.requestEnd();
    return false;
  }
  // The menu's skin is loaded only now, since its file name depends on the language; a failed load
  // requests the end, hence the second check.
  mainMenu.updateSkin();
  return !launcher_.ending();
}

}  // namespace launcher
