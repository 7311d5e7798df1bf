#pragma once
// The developer dialogs over FLTK: the dialog of the dumpers' filter histories and the Scene Viewer, a tree of
// rows that a model fills. Both run modally; without a display they show nothing.
#include <functional>
#include <string>
#include <vector>

constexpr int PORT_DUMPER_COMBOS = 3;

// A combo box: its entries, the selected one (-1 for none) and the text in its box.
struct portCombo {
  std::vector<std::string> items;
  int selected = -1;
  std::string text;
};

struct portDumperDialogEvents {
  std::function<void(int combo)> focused;
  std::function<void(int combo, int index)> selected;
  // "Clear History" answered yes: the combos as they are to be shown now.
  std::function<void(portCombo combos[PORT_DUMPER_COMBOS])> cleared;
};

// The dialog "Message dumper", "State dumper", "Anim dumper" with "OK", "Cancel", "Clean" and "Clear History".
// True for "OK", with the three boxes' texts; false for "Cancel", a closed window or no display.
bool portDumperDialog(portCombo combos[PORT_DUMPER_COMBOS], const portDumperDialogEvents& events);

// The switches of the viewer's "Dump Options" group.
struct portViewerOptions {
  bool passDisabled = false;
  bool passHidden = true;
  bool lightingConnections = true;
  bool transformationInfo = false;
  bool passActions = false;
  bool alBoxInfo = false;
  bool passProxies = true;
};

// One row of the tree, in depth-first order: its text, its depth below its root, its icon number and whether
// its node and all above it are enabled.
struct portTreeRow {
  std::string text;
  int depth = 0;
  int icon = 0;
  bool enabled = true;
};

// What the viewer shows of the selected row's node.
struct portNodeFields {
  std::string name, type, line, scale, rotation, position, axis, angle;
  bool enabled = false;
  bool enabledUsable = false;
};

class portSceneViewerModel {
 public:
  virtual ~portSceneViewerModel() = default;
  virtual std::vector<portTreeRow> rows(const portViewerOptions& options) = 0;
  virtual portNodeFields fields(int row) = 0;
  // Sets or clears the enabled flag of the row's node and of everything below it.
  virtual void setEnabled(int row, bool on) = 0;
  // The clipboard text of the marked rows, with their paths or without.
  virtual std::string copyText(const std::vector<int>& rows, bool withPath) = 0;
  // The search history once the text is added to it.
  virtual std::vector<std::string> addSearch(const std::string& text) = 0;
  virtual std::vector<std::string> searchHistory() = 0;
  // The row selected when the viewer last closed, -1 for none; told of each new selection.
  virtual int rememberedRow() = 0;
  virtual void remember(int row) = 0;
  // The hidden "DEBUG" button.
  virtual void debugDump() = 0;
};

// The "Scene Viewer" dialog; false when there is no display.
bool portSceneViewer(portSceneViewerModel& model, const portViewerOptions& options);

// The Scene Viewer's colour of a row: grey when disabled, else by icon number (black outside the table).
void portRowColour(int icon, bool enabled, unsigned char rgb[3]);

// A modeless tool window of check-box rows and a default "Close" button; the game's frame pumps its events.
// A row with an empty text is a separator drawn as its caption, with no box.
struct portCheckRow {
  const char* text;
  const char* separatorCaption;
};

struct portToolWindowEvents {
  // A click on a row that has a box (after the box changed).
  std::function<void(int row)> clicked;
  // A timer started by startTimer has fired; it goes on firing until stopped.
  std::function<void(int timer)> timer;
  // Escape, "Close" or the window's close box: the window is gone.
  std::function<void()> closed;
};

class portToolWindow {
 public:
  ~portToolWindow();
  // Shows the window at the right edge of the screen; false when there is no display.
  bool open(const char* caption, const portCheckRow* rows, int count, const portToolWindowEvents& events);
  void close();
  bool ticked(int row) const;
  void setTicked(int row, bool on);
  void startTimer(int timer, double seconds);
  void stopTimer(int timer);
  // Handles the events waiting for every open tool window without blocking.
  static void pumpEvents();

  struct Impl;

 private:
  Impl* m_impl = nullptr;
};
