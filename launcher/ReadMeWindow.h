#pragma once
// The read-me dialog: the text of the current language's read-me in a read-only view and a close button.

#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

#include "Launcher.h"

class ReadMeWindow : public Fl_Double_Window {
public:
  explicit ReadMeWindow(launcher::Launcher& launcher);
  ~ReadMeWindow() override;
  void showModal();

private:
  launcher::Launcher& launcher_;
  Fl_Text_Buffer* buffer_;
  Fl_Text_Display memo_;
  Fl_Button quit_;
};
