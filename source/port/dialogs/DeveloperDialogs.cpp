/*
 * Shows three FLTK windows for developers: a modal dialog for the dumper texts, a modal scene
 * viewer and a tool window that stays open beside the program. Without a display they cannot open
 * and the calls return false. The two modal ones run their own event loop until closed, while the
 * tool window lives on between calls and needs pumpEvents to be called regularly. Their content
 * comes from a model, or from rows and combos handed in, and what the user does goes back through
 * the model or through event functions, which may be empty.
 */
#include "port/dialogs/DeveloperDialogs.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Tree.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cctype>
#include <memory>

namespace {
constexpr int MAX_TEXT = 1024;
constexpr int DUMPER_WIDTH = 450;
constexpr int DUMPER_HEIGHT = 200;
constexpr int VIEWER_WIDTH = 900;
constexpr int VIEWER_HEIGHT = 640;
constexpr int PANEL_X = 600;
constexpr int ROW = 25;
constexpr unsigned char GREY = 128;
// The colours of the tree rows by icon number.
constexpr unsigned char ICON_COLOURS[20][3] = {
    {0, 0, 0},     {255, 136, 68}, {255, 204, 136}, {0, 0, 0},   {0, 0, 255}, {0, 136, 255}, {0, 136, 0},
    {136, 68, 0},  {0, 0, 0},      {0, 0, 0},       {0, 0, 0},   {0, 0, 0},   {0, 0, 0},     {0, 0, 0},
    {0, 136, 0},   {0, 0, 0},      {192, 192, 0},   {0, 0, 0},   {0, 0, 0},   {0, 0, 0}};

// FLTK ends the process when it finds no display, so it is handed one known to open.
bool openDisplay() {
  if (fl_display) return true;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  fl_open_display(display);
  return true;
}

std::string clipped(const char* text) {
  std::string s = text ? text : "";
  if (s.size() > size_t(MAX_TEXT)) s.resize(MAX_TEXT);
  return s;
}

std::string lower(std::string s) {
  // tolower is undefined for negative values other than EOF, and a plain char above 127 can be
  // negative, hence the cast.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A combo box that reports when it takes the focus.
class FocusCombo : public Fl_Input_Choice {
 public:
  FocusCombo(int x, int y, int w, int h, const char* label) : Fl_Input_Choice(x, y, w, h, label) {}
  std::function<void()> onFocus;
  // FL_PUSH is taken too, so a click counts as well as a change of focus; a handler may therefore
  // be told of the same box repeatedly. The event still goes on to the base class.
  int handle(int event) override {
    if ((event == FL_FOCUS || event == FL_PUSH) && onFocus) onFocus();
    return Fl_Input_Choice::handle(event);
  }
};

void fillCombo(Fl_Input_Choice& box, const portCombo& combo) {
  box.clear();
  for (const std::string& item : combo.items) box.add(item.c_str());
  const int pick = combo.selected >= 0 && combo.selected < int(combo.items.size()) ? combo.selected : 0;
  box.value(combo.items.empty() ? "" : combo.items[size_t(pick)].c_str());
}

// A tree that opens the pop-up menu on a right click and on "]".
class ViewerTree : public Fl_Tree {
 public:
  ViewerTree(int x, int y, int w, int h) : Fl_Tree(x, y, w, h) {}
  std::function<void(Fl_Tree_Item*, bool atPointer)> onMenu;
  int handle(int event) override {
    // A right click on a row is used up here, so Fl_Tree does not change the selection; off the
    // rows it goes on to Fl_Tree.
    if (event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE && onMenu) {
      if (Fl_Tree_Item* item = const_cast<Fl_Tree_Item*>(find_clicked())) {
        onMenu(item, true);
        return 1;
      }
    }
    if (event == FL_KEYBOARD && Fl::event_text() && Fl::event_text()[0] == ']' && onMenu && first_selected_item()) {
      onMenu(first_selected_item(), false);
      return 1;
    }
    return Fl_Tree::handle(event);
  }
};

// A check box with a third, undetermined state drawn as a dash; a click steps unticked, ticked, undetermined.
class ThreeStateCheck : public Fl_Check_Button {
 public:
  enum State { UNTICKED, TICKED, UNDETERMINED };
  using Fl_Check_Button::Fl_Check_Button;
  void state(State s) {
    m_state = s;
    // Only TICKED gives the button a value of 1, so code that reads value() takes the dash for
    // off. On a click FLTK has already flipped the value, which can leave nothing for value() to
    // change, so the redraw is asked for explicitly.
    value(s == TICKED ? 1 : 0);
    redraw();
  }
  // Run first by the box's callback: the button has just flipped its value.
  void step() { state(State((m_state + 1) % 3)); }
  State state() const { return m_state; }

 protected:
  void draw() override {
    Fl_Check_Button::draw();
    if (m_state != UNDETERMINED) return;
    const int side = labelsize(), inset = Fl::box_dx(box()) + 2;
    fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
    fl_rectf(x() + inset + side / 4, y() + h() / 2 - 1, side / 2, 3);
  }

 private:
  State m_state = UNTICKED;
};

// The scene viewer: a tree of the model's rows with a panel for the chosen node. The row number
// ties it together: m_rows, m_items and the model's calls use the same index, and each tree item
// carries it in its user data. The widgets are made while m_window is the current FLTK group, so
// it owns and frees them, and the pointers kept here must not be deleted. The model must outlive
// the window.
class SceneViewerWindow {
 public:
  SceneViewerWindow(portSceneViewerModel& model, const portViewerOptions& options)
      : m_model(model), m_window(VIEWER_WIDTH, VIEWER_HEIGHT, "Scene Viewer") {
    // "&Search:": Windows draws the ampersand as the underline of Alt+S.
    m_search = new Fl_Input_Choice(70, 10, 420, ROW, "Search:");
    m_search->input()->shortcut(FL_ALT + 's');
    m_next = new Fl_Button(500, 10, 80, ROW, "&Next");
    m_tree = new ViewerTree(10, 45, 580, VIEWER_HEIGHT - 85);
    m_tree->showroot(0);
    m_tree->selectmode(FL_TREE_SELECT_MULTI);
    m_ok = new Fl_Button(PANEL_X, VIEWER_HEIGHT - 70, 120, ROW, "&OK [Esc]");
    frame(PANEL_X, 45, 290, 110, "Node Properties");
    m_name = new Fl_Output(PANEL_X + 60, 60, 220, ROW, "Name:");
    m_type = new Fl_Output(PANEL_X + 60, 90, 220, ROW, "Type:");
    m_enabled = new Fl_Check_Button(PANEL_X + 60, 120, 120, ROW, "Enabled");
    frame(PANEL_X, 165, 290, 200, "Dump Options");
    // labels, values and m_checks share one order, which optionsChanged repeats and reads by
    // number (3 and 5), as does PASS_ACTIONS. A new option has to go into all of them.
    const char* const labels[] = {"Pass Disabled",       "Pass Hidden", "Lighting Connections", "Transformation Info",
                                  "Pass Actions",        "alBox Info",  "Pass Proxies"};
    bool* values[] = {&m_options.passDisabled,       &m_options.passHidden, &m_options.lightingConnections,
                      &m_options.transformationInfo, &m_options.passActions, &m_options.alBoxInfo,
                      &m_options.passProxies};
    // values already points into m_options, so the copy has to be made before the loop reads the
    // ticks.
    m_options = options;
    for (int i = 0; i < 7; ++i) {
      if (i == PASS_ACTIONS) {
        m_passActions = new ThreeStateCheck(PANEL_X + 10, 180 + 25 * i, 200, ROW, labels[i]);
        m_passActions->state(ThreeStateCheck::UNDETERMINED);
        m_passActions->callback(
            [](Fl_Widget* w, void* self) {
              static_cast<ThreeStateCheck*>(w)->step();
              static_cast<SceneViewerWindow*>(self)->optionsChanged();
            },
            this);
        m_checks[i] = m_passActions;
        continue;
      }
      m_checks[i] = new Fl_Check_Button(PANEL_X + 10, 180 + 25 * i, 200, ROW, labels[i]);
      m_checks[i]->value(*values[i] ? 1 : 0);
      m_checks[i]->callback(
          [](Fl_Widget*, void* self) { static_cast<SceneViewerWindow*>(self)->optionsChanged(); }, this);
    }
    m_debug = new Fl_Button(PANEL_X + 200, 170, 80, ROW, "DEBUG");
    m_debug->hide();
    frame(PANEL_X, 375, 290, 160, "World SRP");
    const char* const srpLabels[] = {"Scale:", "Rotation:", "Position:", "Axis:", "Angle:"};
    for (int i = 0; i < 5; ++i) m_srp[i] = new Fl_Output(PANEL_X + 75, 390 + 28 * i, 205, ROW, srpLabels[i]);
    m_removeMulti = new Fl_Button(PANEL_X, 540, 220, ROW, "&Remove Multiple Selection");
    m_refresh = new Fl_Button(PANEL_X + 130, VIEWER_HEIGHT - 70, 120, ROW, "R&efresh Tree");
    m_status = new Fl_Box(FL_THIN_DOWN_BOX, 0, VIEWER_HEIGHT - 30, VIEWER_WIDTH, 30, "");
    m_status->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    m_window.end();
    wire();
    fillTree();
    const int remembered = m_model.rememberedRow();
    if (remembered >= 0) selectRow(remembered);
    fillSearch(m_model.searchHistory());
  }

  void run() {
    m_window.set_modal();
    m_window.show();
    m_tree->take_focus();
    while (m_window.shown() && Fl::wait() >= 0) {
    }
  }

 private:
  void wire() {
    // FLTK also calls this on Esc, as the OK button's label promises.
    m_window.callback([](Fl_Widget* w, void*) { w->hide(); });
    m_ok->callback([](Fl_Widget*, void* w) { static_cast<Fl_Window*>(w)->hide(); }, &m_window);
    m_next->callback([](Fl_Widget*, void* self) { static_cast<SceneViewerWindow*>(self)->next(); }, this);
    m_search->callback([](Fl_Widget*, void* self) { static_cast<SceneViewerWindow*>(self)->restartSearch(); }, this);
    m_search->input()->callback([](Fl_Widget*, void* self) { static_cast<SceneViewerWindow*>(self)->searchEdited(); },
                                this);
    // Enter is reported even if the text has not changed, so pressing it again moves on to the
    // next hit.
    m_search->input()->when(FL_WHEN_CHANGED | FL_WHEN_ENTER_KEY_ALWAYS);
    m_tree->callback([](Fl_Widget*, void* self) { static_cast<SceneViewerWindow*>(self)->treeEvent(); }, this);
    m_enabled->callback([](Fl_Widget*, void* self) { static_cast<SceneViewerWindow*>(self)->enabledClicked(); }, this);
    m_refresh->callback([](Fl_Widget*, void* self) { static_cast<SceneViewerWindow*>(self)->optionsChanged(); },
                        this);
    m_removeMulti->callback([](Fl_Widget*, void* self) { static_cast<SceneViewerWindow*>(self)->unmarkOthers(); },
                            this);
    m_debug->callback([](Fl_Widget*, void* self) { static_cast<SceneViewerWindow*>(self)->m_model.debugDump(); },
                      this);
    m_tree->onMenu = [this](Fl_Tree_Item* item, bool atPointer) { popup(item, atPointer); };
  }

  // A labelled frame of the panel; the label sits inside its top left corner.
  static void frame(int x, int y, int w, int h, const char* label) {
    auto* box = new Fl_Box(FL_ENGRAVED_FRAME, x, y + 8, w, h - 8, label);
    box->align(FL_ALIGN_TOP_LEFT);
  }

  // Rebuilds the whole tree from the model under the current options. Item pointers from before
  // are dead afterwards, and callers select a row again themselves.
  void fillTree() {
    m_tree->clear_children(m_tree->root());
    m_items.clear();
    m_rows = m_model.rows(m_options);
    std::vector<Fl_Tree_Item*> parents;
    for (size_t i = 0; i < m_rows.size(); ++i) {
      const portTreeRow& row = m_rows[i];
      // parents holds the path to the last row; cutting it to the row's depth leaves the new row's
      // ancestors. For depths 0, 1, 1, 0 the third row finds just the first one left, and the
      // fourth hangs on the root. A row may be at most one level deeper than the one before, or
      // resize would add null parents.
      parents.resize(size_t(row.depth));
      Fl_Tree_Item* parent = parents.empty() ? m_tree->root() : parents.back();
      Fl_Tree_Item* item = parent->add(m_tree->prefs(), "");
      item->label(row.text.c_str());
      item->user_data(reinterpret_cast<void*>(i));
      unsigned char rgb[3];
      portRowColour(row.icon, row.enabled, rgb);
      item->labelfgcolor(fl_rgb_color(rgb[0], rgb[1], rgb[2]));
      item->close();
      parents.push_back(item);
      m_items.push_back(item);
    }
    if (!m_items.empty()) m_items[0]->open();
    // The old hit is a row number of the old tree, so the next search starts from the top.
    m_hit = -1;
    m_tree->redraw();
  }

  int rowOf(Fl_Tree_Item* item) const { return item ? int(reinterpret_cast<intptr_t>(item->user_data())) : -1; }

  void selectRow(int row) {
    if (row < 0 || row >= int(m_items.size())) return;
    Fl_Tree_Item* item = m_items[size_t(row)];
    for (Fl_Tree_Item* p = item->parent(); p; p = p->parent()) p->open();
    // The 0 keeps FLTK from running the tree's callback; showFields is called directly below
    // instead.
    m_tree->deselect_all(nullptr, 0);
    m_tree->select(item, 0);
    m_tree->set_item_focus(item);
    m_tree->show_item(item);
    showFields(row);
  }

  void showFields(int row) {
    const portNodeFields f = m_model.fields(row);
    m_fields = f;
    m_name->value(f.name.c_str());
    m_type->value(f.type.c_str());
    // copy_label makes the box keep its own copy; label would keep a pointer into f, which ends
    // with this method.
    m_status->copy_label(f.line.c_str());
    const std::string* values[] = {&f.scale, &f.rotation, &f.position, &f.axis, &f.angle};
    for (int i = 0; i < 5; ++i) m_srp[i]->value(values[i]->c_str());
    m_enabled->value(f.enabled ? 1 : 0);
    if (f.enabledUsable)
      m_enabled->activate();
    else
      m_enabled->deactivate();
    m_selected = row;
    m_model.remember(row);
  }

  void treeEvent() {
    if (m_tree->callback_reason() != FL_TREE_REASON_SELECTED) return;
    // The tree allows several selected rows, but a click without Ctrl keeps just the one chosen.
    // Deselecting with 0 runs no callback, so this method does not call itself.
    if (!(Fl::event_state() & FL_CTRL)) {
      Fl_Tree_Item* chosen = m_tree->callback_item();
      for (Fl_Tree_Item* i = m_tree->first_selected_item(); i; i = m_tree->next_selected_item(i))
        if (i != chosen) m_tree->deselect(i, 0);
    }
    showFields(rowOf(m_tree->callback_item()));
  }

  void enabledClicked() {
    if (m_selected < 0) return;
    m_model.setEnabled(m_selected, m_enabled->value() != 0);
    const int keep = m_selected;
    fillTree();
    selectRow(keep);
  }

  void optionsChanged() {
    bool* values[] = {&m_options.passDisabled,       &m_options.passHidden, &m_options.lightingConnections,
                      &m_options.transformationInfo, &m_options.passActions, &m_options.alBoxInfo,
                      &m_options.passProxies};
    // Compared before the loop overwrites m_options, as it needs the old values. If one of these
    // two options changed, the selection is restored by row number, otherwise by the first row
    // whose text contains the selected node's name, without regard to case. An empty name is found
    // in the first row, and with no match nothing is selected again.
    const bool byNumber = m_checks[3]->value() != (m_options.transformationInfo ? 1 : 0) ||
                          m_checks[5]->value() != (m_options.alBoxInfo ? 1 : 0);
    for (int i = 0; i < 7; ++i) *values[i] = m_checks[i]->value() != 0;
    const int row = m_selected;
    const std::string name = lower(m_fields.name);
    fl_cursor(FL_CURSOR_WAIT);
    fillTree();
    fl_cursor(FL_CURSOR_DEFAULT);
    if (row < 0) return;
    if (byNumber) {
      selectRow(row);
      return;
    }
    for (size_t i = 0; i < m_rows.size(); ++i)
      if (lower(m_rows[i].text).find(name) != std::string::npos) {
        selectRow(int(i));
        return;
      }
  }

  void fillSearch(const std::vector<std::string>& history) {
    const std::string text = m_search->value() ? m_search->value() : "";
    m_search->clear();
    for (const std::string& h : history) m_search->add(h.c_str());
    m_search->value(text.c_str());
  }

  void searchEdited() {
    if (Fl::event() == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
      next();
      return;
    }
    restartSearch();
  }

  // Editing or choosing a text starts the search from the top again.
  void restartSearch() {
    m_hit = -1;
    m_pastLast = false;
  }

  // Moves to the next row that contains the text, ignoring case, starting after the last hit: with
  // m_hit = 4 it begins at row 5, with -1 at row 0. An empty text is contained in every row, so it
  // steps row by row. Setting the box's value in fillSearch runs no FLTK callback, so the hit
  // survives.
  void next() {
    const std::string text = clipped(m_search->value());
    fillSearch(m_model.addSearch(text));
    const std::string wanted = lower(text);
    int found = -1;
    for (size_t i = 0; i < m_rows.size(); ++i) {
      if (m_hit >= 0 && int(i) <= m_hit) continue;
      if (lower(m_rows[i].text).find(wanted) != std::string::npos) {
        found = int(i);
        break;
      }
    }
    if (found < 0) {
      fl_message_title("Msg");
      // A failed search keeps m_hit, so pressing Next again still finds nothing more. m_pastLast
      // remembers that there had been a hit even after fillTree has reset m_hit.
      fl_message("%s", m_hit < 0 && !m_pastLast ? "Item not found." : "No more items found.");
      if (m_hit >= 0) m_pastLast = true;
      return;
    }
    m_hit = found;
    selectRow(found);
    m_tree->take_focus();
  }

  void unmarkOthers() {
    Fl_Tree_Item* keep = m_selected >= 0 && m_selected < int(m_items.size()) ? m_items[size_t(m_selected)] : nullptr;
    for (Fl_Tree_Item* i = m_tree->first_selected_item(); i; i = m_tree->next_selected_item(i))
      if (i != keep) m_tree->deselect(i, 0);
    m_tree->redraw();
  }

  void setOpen(Fl_Tree_Item* item, bool open) {
    if (open)
      item->open();
    else
      item->close();
    for (int i = 0; i < item->children(); ++i) setOpen(item->child(i), open);
  }

  void popup(Fl_Tree_Item* item, bool atPointer) {
    const Fl_Menu_Item menu[] = {{"&Expand All"}, {"Coll&apse All"}, {"&Copy"}, {"Copy &w/o Path"}, {nullptr}};
    const int x = atPointer ? Fl::event_x() : m_window.w() / 2;
    const int y = atPointer ? Fl::event_y() : m_window.h() / 2;
    const Fl_Menu_Item* chosen = menu->popup(x, y);
    if (!chosen) return;
    // popup returns a pointer into menu, so the difference is the entry's position: 0 expands, 1
    // collapses, 2 copies and 3 copies without the path.
    const int pick = int(chosen - menu);
    if (pick <= 1) {
      fl_cursor(FL_CURSOR_WAIT);
      setOpen(item, pick == 0);
      fl_cursor(FL_CURSOR_DEFAULT);
      m_tree->redraw();
      return;
    }
    std::vector<int> marked;
    // The selected rows are copied, and the clicked one just when none is selected. Sorting puts
    // them in tree order.
    for (Fl_Tree_Item* i = m_tree->first_selected_item(); i; i = m_tree->next_selected_item(i))
      marked.push_back(rowOf(i));
    if (marked.empty()) marked.push_back(rowOf(item));
    std::sort(marked.begin(), marked.end());
    const std::string text = m_model.copyText(marked, pick == 2);
    // The final 1 picks the clipboard and not the X selection.
    Fl::copy(text.c_str(), int(text.size()), 1);
  }

  portSceneViewerModel& m_model;
  Fl_Double_Window m_window;
  portViewerOptions m_options;
  std::vector<portTreeRow> m_rows;
  std::vector<Fl_Tree_Item*> m_items;
  portNodeFields m_fields;
  int m_selected = -1;
  int m_hit = -1;
  bool m_pastLast = false;
  Fl_Input_Choice* m_search;
  Fl_Button* m_next;
  ViewerTree* m_tree;
  Fl_Button* m_ok;
  Fl_Output* m_name;
  Fl_Output* m_type;
  Fl_Check_Button* m_enabled;
  Fl_Check_Button* m_checks[7];
  // Starts undetermined, which counts as off.
  ThreeStateCheck* m_passActions = nullptr;
  static constexpr int PASS_ACTIONS = 4;
  Fl_Button* m_debug;
  Fl_Output* m_srp[5];
  Fl_Button* m_removeMulti;
  Fl_Button* m_refresh;
  Fl_Box* m_status;
};
}  // namespace

void portRowColour(int icon, bool enabled, unsigned char rgb[3]) {
  if (!enabled) {
    rgb[0] = rgb[1] = rgb[2] = GREY;
    return;
  }
  // An icon number outside the table takes entry 0, black.
  const int i = icon >= 0 && icon < 20 ? icon : 0;
  for (int c = 0; c < 3; ++c) rgb[c] = ICON_COLOURS[i][c];
}

// Returns true for OK alone; Cancel, closing and a missing display give false. The texts are
// written to combos after Cancel and closing too, so the caller has to go by the result. The
// callbacks get addresses of locals, which stay valid because the event loop runs inside this
// function.
bool portDumperDialog(portCombo combos[PORT_DUMPER_COMBOS], const portDumperDialogEvents& events) {
  if (!openDisplay()) return false;
  bool ok = false;
  Fl_Double_Window window(DUMPER_WIDTH, DUMPER_HEIGHT, "Dumpers");
  const char* const labels[PORT_DUMPER_COMBOS] = {"Message dumper", "State dumper", "Anim dumper"};
  // The boxes are destroyed before window, and a destroyed widget takes itself out of its parent,
  // so window does not delete them a second time.
  std::unique_ptr<FocusCombo> boxes[PORT_DUMPER_COMBOS];
  struct Picked {
    const portDumperDialogEvents* events;
    const portCombo* combo;
    int index;
  } picked[PORT_DUMPER_COMBOS];
  for (int i = 0; i < PORT_DUMPER_COMBOS; ++i) {
    boxes[i] = std::make_unique<FocusCombo>(130, 15 + 35 * i, 270, ROW, labels[i]);
    fillCombo(*boxes[i], combos[i]);
    boxes[i]->onFocus = [&events, i] {
      if (events.focused) events.focused(i);
    };
    picked[i] = Picked{&events, &combos[i], i};
    // A choice from the list is a text of the history: its index is the new selection.
    boxes[i]->callback(
        [](Fl_Widget* w, void* data) {
          const auto* p = static_cast<Picked*>(data);
          const std::string text = static_cast<Fl_Input_Choice*>(w)->value();
          const auto at = std::find(p->combo->items.begin(), p->combo->items.end(), text);
          // A text that is not in the list, such as one being typed, reports nothing; of equal
          // texts the first counts.
          if (at != p->combo->items.end() && p->events->selected) p->events->selected(p->index, int(at - p->combo->items.begin()));
        },
        &picked[i]);
  }
  // Three boxes beside the filters that take no input.
  std::unique_ptr<Fl_Check_Button> unused[PORT_DUMPER_COMBOS];
  for (int i = 0; i < PORT_DUMPER_COMBOS; ++i) {
    unused[i] = std::make_unique<Fl_Check_Button>(410, 15 + 35 * i, ROW, ROW);
    unused[i]->deactivate();
  }
  Fl_Return_Button okButton(20, DUMPER_HEIGHT - 45, 80, ROW, "OK");
  Fl_Button cancel(110, DUMPER_HEIGHT - 45, 80, ROW, "Cancel");
  Fl_Button clean(200, DUMPER_HEIGHT - 45, 80, ROW, "Clean");
  Fl_Button clearHistory(290, DUMPER_HEIGHT - 45, 110, ROW, "Clear History");
  bool done = false;
  struct Actions {
    bool* ok;
    bool* done;
  } actions{&ok, &done};
  okButton.callback([](Fl_Widget*, void* a) { *static_cast<Actions*>(a)->ok = true, *static_cast<Actions*>(a)->done = true; },
                    &actions);
  cancel.callback([](Fl_Widget*, void* a) { *static_cast<Actions*>(a)->done = true; }, &actions);
  window.callback([](Fl_Widget*, void* a) { *static_cast<Actions*>(a)->done = true; }, &actions);
  // Empties the texts and leaves the history lists alone, unlike clearAll.
  std::function<void()> cleanAll = [&] {
    for (auto& b : boxes) b->value("");
  };
  clean.callback([](Fl_Widget*, void* f) { (*static_cast<std::function<void()>*>(f))(); }, &cleanAll);
  std::function<void()> clearAll = [&] {
    fl_message_title("Clear all");
    // fl_choice gives 0 for No and for Esc, and 1 for Yes.
    if (fl_choice("You are about to clear all entries from dumpers. \nAre you sure ?", "No", "Yes", nullptr) != 1)
      return;
    // The handler is given combos to change, and the boxes are then filled from what it left
    // there.
    if (events.cleared) events.cleared(combos);
    for (int i = 0; i < PORT_DUMPER_COMBOS; ++i) fillCombo(*boxes[i], combos[i]);
  };
  clearHistory.callback([](Fl_Widget*, void* f) { (*static_cast<std::function<void()>*>(f))(); }, &clearAll);
  window.end();
  window.set_modal();
  window.show();
  boxes[0]->take_focus();
  while (!done && Fl::wait() >= 0) {
  }
  for (int i = 0; i < PORT_DUMPER_COMBOS; ++i) combos[i].text = clipped(boxes[i]->value());
  window.hide();
  // Sends the hiding to the X server at once, as the caller may not pump events afterwards.
  Fl::flush();
  return ok;
}

bool portSceneViewer(portSceneViewerModel& model, const portViewerOptions& options) {
  if (!openDisplay()) return false;
  SceneViewerWindow window(model, options);
  window.run();
  Fl::flush();
  return true;
}

namespace {
constexpr int TOOL_WIDTH = 150;
constexpr int TOOL_ROW = 22;
constexpr int TOOL_MARGIN = 8;
constexpr int TOOL_BUTTON_HEIGHT = 26;
constexpr int TOOL_SCREEN_MARGIN = 10;
constexpr int TOOL_TIMERS = 4;
}  // namespace

// The state of an open tool window, which exists from open to close. FLTK holds pointers to it and
// to its timers, so it must not be moved or copied.
struct portToolWindow::Impl {
  struct Timer {
    Impl* impl;
    int id;
    double seconds;
  };
  portToolWindow* owner = nullptr;
  portToolWindowEvents events;
  Fl_Double_Window* window = nullptr;
  std::vector<Fl_Check_Button*> boxes;  // null for a separator row
  Timer timers[TOOL_TIMERS];

  static void onTimer(void* data) {
    auto* t = static_cast<Timer*>(data);
    // Armed again before the handler runs, so that a stopTimer in the handler removes the new
    // timeout; the other way round, a stopped timer would start again. repeat_timeout counts from
    // the due time, which keeps a late call from shifting later ones.
    Fl::repeat_timeout(t->seconds, onTimer, data);
    if (t->impl->events.timer) t->impl->events.timer(t->id);
  }
};

portToolWindow::~portToolWindow() { close(); }

bool portToolWindow::open(const char* caption, const portCheckRow* rows, int count,
                          const portToolWindowEvents& events) {
  // An open window is kept as it is: the new rows and events are ignored.
  if (m_impl) return true;
  if (!openDisplay()) return false;
  auto* impl = new Impl;
  impl->owner = this;
  impl->events = events;
  for (int i = 0; i < TOOL_TIMERS; ++i) impl->timers[i] = {impl, i, 0};
  // For 5 rows: 16 + 110 + 8 + 26 = 160 pixels.
  const int height = 2 * TOOL_MARGIN + count * TOOL_ROW + TOOL_MARGIN + TOOL_BUTTON_HEIGHT;
  impl->window = new Fl_Double_Window(std::max(0, Fl::w() - TOOL_WIDTH - TOOL_SCREEN_MARGIN), TOOL_SCREEN_MARGIN,
                                      TOOL_WIDTH, height, caption);
  // The constructor keeps just the caption's pointer, so the text is copied here.
  impl->window->copy_label(caption);
  for (int i = 0; i < count; ++i) {
    const int y = TOOL_MARGIN + i * TOOL_ROW;
    if (rows[i].text[0] == 0) {
      auto* box = new Fl_Box(TOOL_MARGIN, y, TOOL_WIDTH - 2 * TOOL_MARGIN, TOOL_ROW);
      box->copy_label(rows[i].separatorCaption);
      box->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
      // The null keeps the index in boxes equal to the row number, which clicked, ticked and
      // setTicked use.
      impl->boxes.push_back(nullptr);
      continue;
    }
    auto* check = new Fl_Check_Button(TOOL_MARGIN, y, TOOL_WIDTH - 2 * TOOL_MARGIN, TOOL_ROW);
    check->copy_label(rows[i].text);
    check->callback(
        [](Fl_Widget* w, void* data) {
          auto* impl = static_cast<Impl*>(data);
          const auto at = std::find(impl->boxes.begin(), impl->boxes.end(), w);
          if (at != impl->boxes.end() && impl->events.clicked) impl->events.clicked(int(at - impl->boxes.begin()));
        },
        impl);
    impl->boxes.push_back(check);
  }
  auto* close = new Fl_Return_Button(TOOL_MARGIN, height - TOOL_MARGIN - TOOL_BUTTON_HEIGHT,
                                     TOOL_WIDTH - 2 * TOOL_MARGIN, TOOL_BUTTON_HEIGHT, "Close");
  const auto closeWindow = [](Fl_Widget*, void* data) {
    auto* impl = static_cast<Impl*>(data);
    // close deletes impl, so the events are copied first. closed is called last, when m_impl is
    // already null, so a handler that calls open gets a new window. A direct call of close does
    // not report.
    const portToolWindowEvents events = impl->events;
    impl->owner->close();
    if (events.closed) events.closed();
  };
  close->callback(closeWindow, impl);
  impl->window->callback(closeWindow, impl);
  impl->window->end();
  impl->window->show();
  // Set before the check below, whose callbacks may already call methods of this object.
  m_impl = impl;
  Fl::check();
  return true;
}

void portToolWindow::close() {
  if (!m_impl) return;
  // Pending timeouts point into m_impl, so they go before it does.
  for (Impl::Timer& t : m_impl->timers) Fl::remove_timeout(Impl::onTimer, &t);
  // The window is hidden now and deleted later, as close can be running inside a callback of its
  // own Close button.
  m_impl->window->hide();
  // Deleted by the next event pump; the unmapping reaches the server now, pumped or not.
  Fl::delete_widget(m_impl->window);
  delete m_impl;
  m_impl = nullptr;
  Fl::flush();
}

// A closed window, an unknown row and a separator all count as unticked.
bool portToolWindow::ticked(int row) const {
  if (!m_impl || row < 0 || row >= int(m_impl->boxes.size()) || !m_impl->boxes[size_t(row)]) return false;
  return m_impl->boxes[size_t(row)]->value() != 0;
}

void portToolWindow::setTicked(int row, bool on) {
  if (!m_impl || row < 0 || row >= int(m_impl->boxes.size()) || !m_impl->boxes[size_t(row)]) return;
  m_impl->boxes[size_t(row)]->value(on ? 1 : 0);
}

void portToolWindow::startTimer(int timer, double seconds) {
  if (!m_impl || timer < 0 || timer >= TOOL_TIMERS) return;
  Impl::Timer& t = m_impl->timers[timer];
  // Without this, starting a running timer would leave two timeouts for it; this way the timer
  // just takes the new interval.
  Fl::remove_timeout(Impl::onTimer, &t);
  t.seconds = seconds;
  Fl::add_timeout(seconds, Impl::onTimer, &t);
}

void portToolWindow::stopTimer(int timer) {
  if (!m_impl || timer < 0 || timer >= TOOL_TIMERS) return;
  Fl::remove_timeout(Impl::onTimer, &m_impl->timers[timer]);
}

void portToolWindow::pumpEvents() {
  // Before a display has been opened there is nothing to serve, and FLTK would try to open one
  // itself. The check also deletes windows that close has put aside.
  if (fl_display) Fl::check();
}
