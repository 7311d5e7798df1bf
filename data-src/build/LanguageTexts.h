#pragma once
// A language tag with its text in every language of the demo, in the order of languageFiles.cpp's LANGUAGES.
constexpr int DEMO_LANGUAGE_COUNT = 7;

struct LanguageText {
  const char* tag;
  int audioFlag;
  const char16_t* texts[DEMO_LANGUAGE_COUNT];
};

// The menus' texts (writeDemoMenu.cpp).
extern const LanguageText MENU_TEXTS[];
extern const int MENU_TEXT_COUNT;
// The game flow's texts: the application's menus, the options and the loading screen (writeDemoFlow.cpp).
extern const LanguageText FLOW_TEXTS[];
extern const int FLOW_TEXT_COUNT;
// The HUD's texts: the talking head's greeting, which has a voice (writeDemoHud.cpp).
inline constexpr char DEMO_GREETING_TAG[] = "demo_greeting";
extern const LanguageText HUD_TEXTS[];
extern const int HUD_TEXT_COUNT;
// The fighters' yard's texts: the water gun's "reload" (writeDemoFighters.cpp).
extern const LanguageText FIGHTERS_TEXTS[];
extern const int FIGHTERS_TEXT_COUNT;
// The multiplayer match's texts (writeDemoMatch.cpp).
extern const LanguageText MATCH_TEXTS[];
extern const int MATCH_TEXT_COUNT;
void writeDemoMatch();
