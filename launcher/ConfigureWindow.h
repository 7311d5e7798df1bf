#pragma once
// The configuration dialog: FLTK controls over the configuration logic, shown modally from the main menu.

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>

#include <functional>

#include "Configure.h"
#include "Launcher.h"
#include "LoadingWindow.h"

// A choice list that reports the moment it is opened.
class DropDownChoice : public Fl_Choice {
public:
  DropDownChoice(int x, int y, int w, int h) : Fl_Choice(x, y, w, h) {}
  std::function<void()> onDropDown;
  int handle(int event) override;
};

class ConfigureWindow : public Fl_Double_Window {
public:
  ConfigureWindow(launcher::Launcher& launcher, launcher::Configure& configure, LoadingWindow& loading);
  void showModal();

private:
  void sync();
  void modesChanged();
  void refreshChanged();
  void boxClicked();
  void languageChanged();
  void quit();

  launcher::Launcher& launcher_;
  launcher::Configure& configure_;
  LoadingWindow& loading_;
  Fl_Box videoModeLabel_, refreshLabel_;
  DropDownChoice modes_;
  Fl_Choice refresh_;
  Fl_Check_Button windowed_, shadows_, hqt_, hqae_, hgd_;
  Fl_Box windowedLabel_, shadowsLabel_, hqtLabel_, hqaeLabel_, hgdLabel_;
  Fl_Box languageLabel_;
  Fl_Choice languages_;
  Fl_Button quit_;
};
