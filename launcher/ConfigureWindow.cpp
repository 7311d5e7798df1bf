/*
 * Shows the configuration logic on screen and passes control events back to it. The Configure
 * object holds the state: a callback hands it the new value, and sync then refills the controls
 * from the result, so a choice that alters other lists shows at once. showModal runs the event
 * loop until the window is hidden or the launcher is ending.
 */
#include "ConfigureWindow.h"

#include <FL/Fl.H>

#include <chrono>

namespace {

constexpr int WINDOW_WIDTH = 500;
constexpr int WINDOW_HEIGHT = 340;
constexpr int ROW = 30;
// The check boxes follow at steps of ROW: the fifth starts at 90 + 4 * 30 = 210 and ends at 234,
// above the language label at 250.
constexpr int BOX_TOP = 90;
constexpr double LANGUAGE_PAUSE_SECONDS = 0.12;

// Adapts a member function to FLTK's plain callback signature. The owner travels as a void
// pointer, so the pointer registered must be exactly an Owner*.
template <class Owner, void (Owner::*method)()>
void forward(Fl_Widget*, void* owner) {
  (static_cast<Owner*>(owner)->*method)();
}

void setLabel(Fl_Box& box, const std::string& text) {
  // copy_label duplicates the text, so the string may change afterwards; label would keep only the
  // pointer.
  box.copy_label(text.c_str());
  box.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
}

}  // namespace

int DropDownChoice::handle(int event) {
  // Runs before the base class opens the menu, so the user sees the items as the callback left
  // them.
  if (event == FL_PUSH && onDropDown) onDropDown();
  return Fl_Choice::handle(event);
}

ConfigureWindow::ConfigureWindow(launcher::Launcher& launcher, launcher::Configure& configure, LoadingWindow& loading)
    : Fl_Double_Window((Fl::w() - WINDOW_WIDTH) / 2, (Fl::h() - WINDOW_HEIGHT) / 2, WINDOW_WIDTH, WINDOW_HEIGHT,
                       "Configuration"),
      launcher_(launcher),
      configure_(configure),
      loading_(loading),
      videoModeLabel_(20, 14, 250, 22),
      refreshLabel_(290, 14, 200, 22),
      modes_(20, 38, 250, 26),
      refresh_(290, 38, 150, 26),
      windowed_(20, BOX_TOP, 24, 24),
      shadows_(20, BOX_TOP + ROW, 24, 24),
      hqt_(20, BOX_TOP + 2 * ROW, 24, 24),
      hqae_(20, BOX_TOP + 3 * ROW, 24, 24),
      hgd_(20, BOX_TOP + 4 * ROW, 24, 24),
      windowedLabel_(50, BOX_TOP, 430, 24),
      shadowsLabel_(50, BOX_TOP + ROW, 430, 24),
      hqtLabel_(50, BOX_TOP + 2 * ROW, 430, 24),
      hqaeLabel_(50, BOX_TOP + 3 * ROW, 430, 24),
      hgdLabel_(50, BOX_TOP + 4 * ROW, 430, 24),
      languageLabel_(20, 250, 250, 22),
      languages_(20, 274, 200, 26),
      quit_(370, 290, 110, 32) {
  // The member widgets joined this window because it was the current group; end() keeps widgets
  // created later from joining it too.
  end();
  set_modal();
  for (const char* item : launcher::LANGUAGE_ITEMS) languages_.add(item, 0, nullptr);
  modes_.onDropDown = [this] {
    configure_.modesDropDown();
    sync();
  };
  modes_.callback(forward<ConfigureWindow, &ConfigureWindow::modesChanged>, this);
  refresh_.callback(forward<ConfigureWindow, &ConfigureWindow::refreshChanged>, this);
  for (Fl_Check_Button* box : {&windowed_, &shadows_, &hqt_, &hqae_, &hgd_})
    box->callback(forward<ConfigureWindow, &ConfigureWindow::boxClicked>, this);
  languages_.callback(forward<ConfigureWindow, &ConfigureWindow::languageChanged>, this);
  quit_.callback(forward<ConfigureWindow, &ConfigureWindow::quit>, this);
  callback(forward<ConfigureWindow, &ConfigureWindow::quit>, this);
}

void ConfigureWindow::sync() {
  const launcher::ConfigureTexts& t = configure_.texts();
  copy_label(t.caption.c_str());
  setLabel(videoModeLabel_, t.videoMode);
  setLabel(refreshLabel_, t.refreshRate);
  setLabel(windowedLabel_, t.windowed);
  setLabel(shadowsLabel_, t.shadows);
  setLabel(hqtLabel_, t.hqt);
  setLabel(hqaeLabel_, t.hqae);
  setLabel(hgdLabel_, t.hgd);
  setLabel(languageLabel_, t.language);
  quit_.copy_label(t.quit.c_str());

  modes_.clear();
  for (const std::string& item : configure_.modeItems()) modes_.add(item.c_str(), 0, nullptr);
  if (configure_.modeItem() >= 0) {
    modes_.value(configure_.modeItem());
  } else {
    // A negative item means that nothing is chosen, and the null item clears the selection.
    modes_.value(static_cast<const Fl_Menu_Item*>(nullptr));
  }
  refresh_.clear();
  for (const std::string& item : configure_.rateItems()) refresh_.add(item.c_str(), 0, nullptr);
  if (configure_.rateItem() >= 0) {
    refresh_.value(configure_.rateItem());
  } else {
    refresh_.value(static_cast<const Fl_Menu_Item*>(nullptr));
  }
  if (configure_.refreshEnabled()) {
    refresh_.activate();
  } else {
    refresh_.deactivate();
  }
  windowed_.value(configure_.windowedBox);
  shadows_.value(configure_.shadowsBox);
  hqt_.value(configure_.hqtBox);
  hqae_.value(configure_.hqaeBox);
  hgd_.value(configure_.hgdBox);
  if (configure_.languageItem() >= 0) {
    languages_.value(configure_.languageItem());
  } else {
    languages_.value(static_cast<const Fl_Menu_Item*>(nullptr));
  }
  redraw();
}

void ConfigureWindow::showModal() {
  // Translates the texts first, because sync only copies what Configure holds.
  configure_.formActivate();
  sync();
  show();
  while (shown() && !launcher_.ending()) Fl::wait();
  // Needed when the launcher ends while the window is still open; after quit it is already hidden.
  hide();
}

void ConfigureWindow::modesChanged() {
  configure_.modesChange(modes_.value());
  sync();
}

void ConfigureWindow::refreshChanged() {
  configure_.refreshChange(refresh_.value());
  sync();
}

void ConfigureWindow::boxClicked() {
  // All five boxes are read, whichever was clicked, and stored before windowedClick so that it
  // sees the new values.
  configure_.windowedBox = windowed_.value() != 0;
  configure_.shadowsBox = shadows_.value() != 0;
  configure_.hqtBox = hqt_.value() != 0;
  configure_.hqaeBox = hqae_.value() != 0;
  configure_.hgdBox = hgd_.value() != 0;
  configure_.windowedClick();
  sync();
}

void ConfigureWindow::languageChanged() {
  int item = languages_.value();
  // Also keeps the index inside LANGUAGE_ITEM_CODES; FLTK reports -1 when nothing is chosen.
  if (item < 0 || item >= launcher::LANGUAGE_ITEM_COUNT) return;
  loading_.setText(launcher_.translate("loading") + " ...");
  loading_.showNow();
  configure_.changeLanguage(launcher::LANGUAGE_ITEM_CODES[static_cast<size_t>(item)]);
  // Keeps the notice up for another 0.12 seconds after the change while events are still handled.
  // Fl::wait returns early when an event comes, so the loop waits again for the time that remains.
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(LANGUAGE_PAUSE_SECONDS);
  while (std::chrono::steady_clock::now() < until)
    Fl::wait(std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count());
  loading_.hide();
  configure_.saveConfig(false);
  sync();
}

void ConfigureWindow::quit() {
  // Hiding the window ends the loop in showModal once this callback returns; quitClick then saves
  // the settings.
  hide();
  configure_.quitClick();
}
