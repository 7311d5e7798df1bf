#pragma once
// The small borderless "loading" window shown while the launcher prepares its windows or changes language.

#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

#include <string>

class LoadingWindow : public Fl_Window {
public:
  LoadingWindow();
  void setText(const std::string& text);
  // Shows the window and paints it at once.
  void showNow();

protected:
  void draw() override;

private:
  Fl_Box label_;
};
