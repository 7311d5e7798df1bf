#pragma once
// eVimboGamelet: the title's application: the framework game application with the game shell linked in, whose
// restart requests wait for the start of the next frame, and whose new game starts the first game level once the
// new profile has been saved.
#include "framework/quib2main.h"

class eVimboGamelet : public eQuib2Gamelet {
  E_DECLARE_CLASS(eVimboGamelet)
 public:
  eVimboGamelet();
  bool parseOption(const char* text) override;
  void requestRestart() override { scheduleRestart(); }
  void onNewGame() override { m_singlePlayerPending = true; }
  void onProfileSaved() override;

 private:
  bool m_singlePlayerPending = false;
};
