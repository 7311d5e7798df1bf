#pragma once
// The language-selection window's logic, shown first when the game is not installed.

#include <functional>
#include <string>

#include "Skin.h"

namespace launcher {

class Launcher;
class MainMenu;

class LangSelection {
public:
  explicit LangSelection(Launcher& launcher);

  Skin skin;
  bool chosen = false;
  std::function<void()> close;

  // Loads data/lang.ini, or ends the launcher when it is missing.
  void create();
  void onMouseUp(const std::string& id, MouseButton button);
  // After the window closed: true when the main menu is to be shown, with the chosen language's skin.
  bool closed(MainMenu& mainMenu);

private:
  void choose(const std::string& code);

  Launcher& launcher_;
};

}  // namespace launcher
