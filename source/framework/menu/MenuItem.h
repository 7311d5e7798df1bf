#pragma once
// eMenuItem / eMenuItemGroup: one row of a menu page, and a page (or the widget of one row) with its rows, its
// selection, its layout and drawing; eBaseTextMenu and eTextMenu add a long text drawn centred on the screen.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"

class eDrawContext;
class eFont;
class eMenuItemGroup;
class eMenuListener;

// Activation results of eMenuItemGroup::activateItem, update and answer.
enum eMenuCode : uint32_t {
  MENU_NO_CODE = 0,
  MENU_CHANGED = 0xFFF10000u,
  MENU_CHANGED_SAVE = 0xFFF20000u,
  MENU_ACCEPTED_NOT_CHANGED = 0xFFF30000u,
  MENU_IN_PROGRESS = 0xFFF40000u,
  MENU_IN_PROGRESS_NO_COMMAND = 0xFFF50000u,
  MENU_RETURN = 0xFFF60000u,
  MENU_RETURN_NO_COMMAND = 0xFFF70000u,
  MENU_GOTO_PANEL = 0xFFF80000u,
  MENU_CLOSE = 0xFFF90000u,
};
// The console name of an activation result, or null for one that has none.
const char* menuCodeName(uint32_t code);

// The result of update and answer.
struct eMenuResult {
  uint32_t code = 0;
  int32_t command = 0;
  eMenuItemGroup* panel = nullptr;
};

// Menu colours.
struct eMenuColour {
  float r, g, b;
};
constexpr eMenuColour MENU_YELLOW = {0.988f, 0.902f, 0.227f};
constexpr eMenuColour MENU_WHITE = {1, 1, 1};

class eMenuItem {
 public:
  // kind: what calling or activating the row does.
  enum Kind : int32_t { PUSHES_CALLER = 0, RETURNS = 1, PLAIN = 2 };

  eMenuItem();
  void setText(const eWString& caption, int32_t command, eMenuItemGroup* subPanel);
  void setKind(int32_t kind) { this->kind = kind; }

  eWString caption;
  float scale = 1.0f;
  int32_t textFlags = 0;
  int32_t command = 0;
  eMenuItemGroup* subPanel = nullptr;
  eMenuItemGroup* widget = nullptr;
  uint8_t enabled = 1;
  uint8_t visible = 1;
  eMenuColour colour = MENU_YELLOW;
  float spacing = 0;
  uint8_t wrap = 0;
  float xOffset = 0;
  uint8_t defaultFocus = 0;
  uint8_t acceptOnly = 0;
  int32_t kind = PLAIN;
  int32_t barStyle = 0;
  int32_t previousBarStyle = 0;
};

class eMenuItemGroup {
 public:
  // Results of handleInput.
  enum Input : int { INPUT_GO_ON = 0, INPUT_CLOSE = 1, INPUT_GO_BACK = 2 };
  // The text scale is the group scale times this.
  static constexpr float TEXT_SCALE = 0.8f;

  eMenuItemGroup();
  virtual ~eMenuItemGroup();
  eMenuItemGroup(const eMenuItemGroup&) = delete;
  eMenuItemGroup& operator=(const eMenuItemGroup&) = delete;

  virtual void addItem(eMenuItem* item);
  virtual eMenuItemGroup* linkNext(eMenuItemGroup* group);
  virtual void setParent(eMenuItemGroup* group) { m_parent = group; }
  virtual eMenuItemGroup* getParent() { return m_parent; }
  virtual float getMinWidth() { return minWidth; }
  virtual float getMinHeight() { return minHeight; }
  // panel: in the current panel, out the panel to call.
  virtual uint32_t activateItem(eMenuItemGroup*& panel, eMenuListener* listener);
  virtual void selectFirst();
  virtual void clearItems();
  virtual eMenuResult update(float dt);
  virtual int handleInput(float dt);
  virtual void onEnter() {}
  virtual void onLeave() {}
  virtual void onBack() {}
  virtual void draw(eDrawContext& ctx, eFont* font, float t, float alpha);
  virtual void drawSelectionBar(eDrawContext& ctx, eMenuItem* item, float y, float rowScale);
  // Draws one row at the pen and advances the pen.
  virtual void drawItem(eDrawContext& ctx, eFont* font, eMenuItem* item, int index, float x, float& pen, float t,
                        float alpha);
  virtual void drawOverlay(eDrawContext&, eFont*, float /*alpha*/) {}
  virtual bool spareFlagA() { return true; }
  virtual void selectionChanged(int oldIndex, int newIndex);
  virtual void drawAsItem(eDrawContext&, eFont*, float /*x*/, float /*y*/, float /*scale*/, eMenuItem* /*row*/,
                          eMenuColour /*colour*/, float /*alpha*/) {}
  virtual bool isAcceptPressed();
  virtual bool isBackPressed();
  virtual void setClosable(bool on) { closable = on; }
  virtual bool isClosable() { return closable != 0; }
  virtual bool allowsNavigation() { return true; }
  virtual bool canLockNavigation() { return true; }
  virtual bool isEditing() { return false; }
  virtual void updateAsItem(float /*dt*/) {}
  virtual void onItemSelected() {}
  virtual void onItemDeselected() {}
  virtual bool isActive() { return true; }
  virtual bool spareFlagB() { return true; }
  virtual eMenuResult answer(uint32_t code);
  virtual eMenuItemGroup* getQuestion() { return nullptr; }
  virtual eMenuItemGroup* getBackGroup() { return backGroup; }
  virtual int32_t getBackCommand() { return backCommand; }
  virtual bool allowsAnimation() { return true; }

  void setScale(float s) { scale = s; }
  float getTextScale() const { return scale * TEXT_SCALE; }
  void selectIndex(int index);
  // The selected row; null when the index is negative or there are no rows.
  eMenuItem* getSelectedItem() const;
  bool selectNext();
  bool selectPrevious();
  void layout(eFont* font);
  void setBackCommand(int32_t command) { backCommand = command; }
  void setText(const eWString& text) { caption = text; }
  int itemCount() const { return items.count(); }
  eMenuItem* item(int i) const { return items[i]; }
  int visibleRowsBefore(int index) const;

  float scale = 1.0f;
  int32_t selected = 0;
  eArray<eMenuItem*> items;
  eMenuItemGroup* backGroup = nullptr;
  int32_t backCommand = 0;
  float x = 0, y = 0;
  float requestedX = -1, requestedY = -1;
  float width = 0, height = 0;
  float minWidth = 0, minHeight = 0;
  eWString caption;
  eWString text2, text3;
  uint8_t needsLayout = 1;
  uint8_t closable = 1;
  eMenuItemGroup* prevInChain = nullptr;
  eMenuItemGroup* nextInChain = nullptr;
  uint8_t spareBytes[3] = {1, 1, 0};

 protected:
  static bool isSelectable(const eMenuItem* item) { return item->visible && item->enabled; }

  eMenuItemGroup* m_parent = nullptr;
};

class eBaseTextMenu : public eMenuItemGroup {
 public:
  // The centred text is cut into at most this many lines.
  static constexpr int MAX_CENTRED_LINES = 20;
  virtual void drawCentredText(eDrawContext& ctx, eFont* font, const eWString& text, float alpha);
};

class eTextMenu : public eBaseTextMenu {};

// Row geometry shared by the pages and widgets: the UI font's line height (font scale 1) and glyph cell width.
float fontLineHeight(const eFont* font);
// The widest advance among the characters' glyphs: the cell in which each of them fits.
float fontCellWidth(const eFont* font, const char16_t* characters);
// Draws a text with the menu's font flags: 0 centres the line on the screen, anything else draws from x.
void drawMenuText(eFont* font, const eWString& text, float x, float y, float scale, int32_t flags, eMenuColour colour,
                  float alpha);
// The lines the font's splitter cuts from the text with the two margins; at most maxLines.
eArray<eWString> splitLines(const eFont* font, const eWString& text, float marginA, float marginB, float scale,
                            int maxLines);
