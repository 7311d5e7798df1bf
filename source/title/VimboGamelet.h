#pragma once
// eVimboGamelet: the title's application: the framework game application with the game shell linked in, whose
// restart requests wait for the start of the next frame.
#include "quib2/quib2main.h"

class eVimboGamelet : public eQuib2Gamelet {
  E_DECLARE_CLASS(eVimboGamelet)
 public:
  eVimboGamelet();
  bool parseOption(const char* text) override;
  void requestRestart() override { scheduleRestart(); }
};
