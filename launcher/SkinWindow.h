#pragma once
// A borderless FLTK window covered by one skin: shaped by the skin's mask, drawn from its picture,
// handing the mouse to it, and following the pointer when a press hits no element.

#include <FL/Fl_Double_Window.H>

#include "Skin.h"

class SkinWindow : public Fl_Double_Window {
public:
  SkinWindow(launcher::Skin& skin, const char* caption);

  void show() override;
  int handle(int event) override;

protected:
  void draw() override;

private:
  void applySkin();
  void applyShape();
  void refresh();

  launcher::Skin& skin_;
  bool moving_ = false;
  bool placed_ = false;
  int grabX_ = 0;
  int grabY_ = 0;
};
