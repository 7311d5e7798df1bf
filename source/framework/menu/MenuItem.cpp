/*
 * Measures, draws and drives a menu page made of rows. The same row list is walked twice: layout
 * adds up width and height, while draw moves a pen down the screen and hands it by reference to
 * drawItem, so a row's place depends on the rows before it. Selection is one index, moved by
 * selectNext, selectPrevious or a cursor hovering in drawItem; these tell the affected widgets
 * through selectionChanged before they store the new index. activateItem turns the selected row
 * into a result code. Rows are held as plain pointers and are not deleted here, so they must
 * outlive their stay in the list.
 */
#include "framework/menu/MenuItem.h"

#include <cmath>
#include <cstdio>

#include "engine/app/builtInFonts.h"
#include "engine/input/ActionBinding.h"
#include "engine/input/Pad.h"
#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/GLUtil.h"
#include "framework/menu/Menu.h"
#include "framework/menu/Question.h"
#include "port/gl/GL.h"

namespace {
constexpr float CAPTION_TOP = 35;
constexpr float CAPTION_GAP = 5;
constexpr float ROW_LAYOUT_HEIGHT = 30;
constexpr float ROW_DRAW_PITCH = 40;
constexpr float ROW_MARGIN = 40;
constexpr float CAPTION_MARGIN = 30;
constexpr float PEN_TOP = 20;
constexpr float SELECTED_SCALE_BONUS = 0.1f;
constexpr float SELECTED_LIFT = 0.05f;
constexpr float CURSOR_MOVE_THRESHOLD = 0.001f;
constexpr float BAR_LEFT_NARROW = 22;
constexpr float BAR_LEFT_WIDE = 40;
constexpr float BAR_WIDTH_LESS = 57;
constexpr float BAR_TOP = 16;
}  // namespace

const char* menuCodeName(uint32_t code) {
  switch (code) {
    case MENU_CHANGED: return "MENU_CHANGED";
    case MENU_CHANGED_SAVE: return "MENU_CHANGED_SAVE";
    case MENU_ACCEPTED_NOT_CHANGED: return "MENU_ACCEPTED_NOT_CHANGED";
    case MENU_IN_PROGRESS: return "MENU_IN_PROGRESS";
    case MENU_IN_PROGRESS_NO_COMMAND: return "MENU_IN_PROGRESS_NO_COMMAND";
    case MENU_RETURN: return "MENU_RETURN";
    case MENU_RETURN_NO_COMMAND: return "MENU_RETURN_NO_COMMAND";
    default: return nullptr;
  }
}

// The glyph of 'A' stands for the whole font, with glyph 0 as the fallback. A null or empty font
// gives 0, so callers need no check of their own.
float fontLineHeight(const eFont* font) {
  if (!font || font->glyphCount() == 0) return 0;
  const int g = font->findGlyph(u'A');
  const eGlyph& glyph = font->glyph(g >= 0 ? g : 0);
  return glyph.height * glyph.textureHeight;
}

float fontCellWidth(const eFont* font, const char16_t* characters) {
  float widest = 0;
  for (const char16_t* c = characters; font && *c; ++c) {
    const float w = font->getGlyphAdvance(font->findGlyph(*c));
    if (w > widest) widest = w;
  }
  return widest;
}


void drawMenuText(eFont* font, const eWString& text, float x, float y, float scale, int32_t flags, eMenuColour colour,
                  float alpha) {
  if (!font || text.isEmpty()) return;
  const float rgb[3] = {colour.r, colour.g, colour.b};
  if (eDrawContext* ctx = eDrawContext::global()) ctx->setMaterial(font, 0);
  font->drawText(text.c_str(), x, y, scale, flags != 0, rgb, alpha, false, false, true);
}

// Works on a copy of the text, from whose front getLine takes one line per pass. Callers that want
// no real limit pass 1 << 20.
eArray<eWString> splitLines(const eFont* font, const eWString& text, float marginA, float marginB, float scale,
                            int maxLines) {
  eArray<eWString> lines;
  if (!font) return lines;
  eWString rest = text;
  while (!rest.isEmpty() && lines.count() < maxLines) {
    eWString line;
    bool hardBreak = false;
    const int before = rest.length();
    font->getLine(line, rest, marginA, marginB, scale, false, &hardBreak);
    // An empty line is kept if it comes from a hard break, as a blank line. Without one, and with
    // nothing taken from the rest, the loop would never end.
    if (line.isEmpty() && !hardBreak && rest.length() == before) break;
    lines.append(line);
  }
  return lines;
}

// ---- eMenuItem ----

eMenuItem::eMenuItem() : caption(u"Default menu") {}

void eMenuItem::setText(const eWString& text, int32_t cmd, eMenuItemGroup* panel) {
  caption = text;
  command = cmd;
  subPanel = panel;
}

// ---- eMenuItemGroup ----

eMenuItemGroup::eMenuItemGroup() = default;
eMenuItemGroup::~eMenuItemGroup() = default;

// Set the row's widget before adding it, because the bar style is decided here: 2 for a widget
// that is being edited, 0 for a style that drawSelectionBar picks later.
void eMenuItemGroup::addItem(eMenuItem* item) {
  item->previousBarStyle = items.isEmpty() ? 0 : items.last()->barStyle;
  item->barStyle = item->widget && item->widget->isEditing() ? 2 : 0;
  items.append(item);
  needsLayout = 1;
}

// Returns the group passed in, so a->linkNext(b)->linkNext(c) links three groups.
eMenuItemGroup* eMenuItemGroup::linkNext(eMenuItemGroup* group) {
  if (group) {
    nextInChain = group;
    group->prevInChain = this;
  } else if (nextInChain) {
    nextInChain->prevInChain = nullptr;
  }
  return group;
}

// The order of the tests is the priority: a returning row ignores its sub-panel, and a sub-panel
// outranks acceptOnly. The panel argument is written only together with MENU_CHANGED.
uint32_t eMenuItemGroup::activateItem(eMenuItemGroup*& panel, eMenuListener*) {
  eMenuItem* row = getSelectedItem();
  if (!row) return MENU_NO_CODE;
  if (row->kind == eMenuItem::RETURNS) return MENU_RETURN;
  if (row->subPanel) {
    panel = row->subPanel;
    return MENU_CHANGED;
  }
  if (row->acceptOnly) return MENU_ACCEPTED_NOT_CHANGED;
  return MENU_NO_CODE;
}

// The first pass looks for a selectable row with defaultFocus, the second takes the first
// selectable one. If there is none, the index becomes 0 even on an empty page. Widgets are not
// notified.
void eMenuItemGroup::selectFirst() {
  for (int i = 0; i < items.count(); ++i)
    if (isSelectable(items[i]) && items[i]->defaultFocus) return selectIndex(i);
  for (int i = 0; i < items.count(); ++i)
    if (isSelectable(items[i])) return selectIndex(i);
  selected = 0;
}

// Drops the pointers only; the rows themselves live on and can be added again.
void eMenuItemGroup::clearItems() {
  items = eArray<eMenuItem*>();
  selected = 0;
  needsLayout = 1;
}

eMenuResult eMenuItemGroup::update(float dt) {
  if (eMenuItem* row = getSelectedItem())
    if (row->widget) row->widget->updateAsItem(dt);
  return {};
}

int eMenuItemGroup::handleInput(float) { return INPUT_GO_ON; }

// Both indices are checked separately, since either may lie outside the list, for example a
// negative old selection.
void eMenuItemGroup::selectionChanged(int oldIndex, int newIndex) {
  if (oldIndex >= 0 && oldIndex < items.count() && items[oldIndex]->widget) items[oldIndex]->widget->onItemDeselected();
  if (newIndex >= 0 && newIndex < items.count() && items[newIndex]->widget) items[newIndex]->widget->onItemSelected();
}

// While the selected row's widget is being edited, accept is withheld from the page, unless the
// row also has a sub-panel.
bool eMenuItemGroup::isAcceptPressed() {
  eMenuItem* row = getSelectedItem();
  if (row && !row->subPanel && row->widget && row->widget->isEditing()) return false;
  return isPadButtonDown(KF_ACCEPT);
}

bool eMenuItemGroup::isBackPressed() { return m_parent && isPadButtonDown(KF_PUNCH); }

eMenuResult eMenuItemGroup::answer(uint32_t) { return {}; }

// The lower clamp must come last: with no rows the upper one yields -1, which then becomes 0.
// getSelectedItem answers null for that case.
void eMenuItemGroup::selectIndex(int index) {
  if (index > items.count() - 1) index = items.count() - 1;
  if (index < 0) index = 0;
  selected = index;
}

eMenuItem* eMenuItemGroup::getSelectedItem() const {
  if (selected < 0 || selected >= items.count()) return nullptr;
  return items[selected];
}

// Tries the following rows in a circle and skips those that can't be selected. With 4 rows and row
// 3 selected it tries 0, 1 and 2, then meets 3 again and gives up. A negative selection starts at
// row 0; an empty page never reaches the modulo.
bool eMenuItemGroup::selectNext() {
  const int n = items.count();
  for (int step = 1; step <= n; ++step) {
    const int i = ((selected < 0 ? -1 : selected) + step) % n;
    if (i == selected) return false;
    if (isSelectable(items[i])) {
      const int old = selected;
      selectionChanged(old, i);
      selectIndex(i);
      return true;
    }
  }
  return false;
}

bool eMenuItemGroup::selectPrevious() {
  const int n = items.count();
  for (int step = 1; step <= n; ++step) {
    // C++ keeps the sign of a remainder, hence the added n: from row 0 of 4, -1 % 4 is -1, plus 4
    // gives row 3.
    const int i = (((selected < 0 ? 0 : selected) - step) % n + n) % n;
    if (i == selected) return false;
    if (isSelectable(items[i])) {
      const int old = selected;
      selectionChanged(old, i);
      selectIndex(i);
      return true;
    }
  }
  return false;
}

int eMenuItemGroup::visibleRowsBefore(int index) const {
  int n = 0;
  for (int i = 0; i < index && i < items.count(); ++i) n += items[i]->visible ? 1 : 0;
  return n;
}

// Sets width and height from the visible rows, the caption and the minimum sizes. With group scale
// 1 the text scale is 0.8, so a page with one plain row and no caption is 24 for the row plus 24
// at the end, 48 high, unless minHeight is larger.
void eMenuItemGroup::layout(eFont* font) {
  const float s = getTextScale();
  float w = minWidth;
  float h = 0;
  if (!caption.isEmpty()) {
    h = CAPTION_TOP * s;
    if (font) w = std::fmax(w, font->getTextWidth(caption.c_str(), s) + CAPTION_MARGIN);
    h += CAPTION_GAP * s;
  }
  for (eMenuItem* row : items) {
    if (!row->visible) continue;
    const float r = s * row->scale;
    // Positive spacing goes above the row unscaled, negative spacing goes below it by its scaled
    // size: at scale 0.8, 10 adds 10 and -10 adds 8. drawItem follows the same rule.
    if (row->spacing > 0) h += row->spacing;
    if (row->widget) {
      w = std::fmax(w, row->widget->getMinWidth() + ROW_MARGIN);
    } else if (row->wrap) {
      const eArray<eWString> lines = splitLines(font, row->caption, 40, 10, r, 1 << 20);
      for (int i = 0; i < lines.count(); ++i) {
        w = std::fmax(w, (font ? font->getTextWidth(lines[i].c_str(), r) : 0) + ROW_MARGIN);
        if (i > 0) h += ROW_LAYOUT_HEIGHT * r;
      }
    } else if (font) {
      w = std::fmax(w, font->getTextWidth(row->caption.c_str(), r) + ROW_MARGIN);
    }
    if (row->spacing < 0) h += std::fabs(row->spacing) * r;
    h += ROW_LAYOUT_HEIGHT * r;
  }
  const eArray<eWString> lines = splitLines(font, caption, 10, 10, s, 1 << 20);
  if (lines.count() > 1) {
    float widest = 0;
    // The font can't be null here, because splitLines returns no lines without one.
    for (const eWString& line : lines) widest = std::fmax(widest, font->getTextWidth(line.c_str(), s));
    w = widest + 20;
    h += ROW_LAYOUT_HEIGHT * s * float(lines.count() - 1);
  }
  h += ROW_LAYOUT_HEIGHT * s;
  width = w;
  height = std::fmax(h, minHeight);
}

// The parameter t runs the entry slide: at 0 texts sit one screen height above the top, at 1 in
// their final place. The pen itself holds final positions and ignores t. Hidden rows take no room.
void eMenuItemGroup::draw(eDrawContext& ctx, eFont* font, float t, float alpha) {
  const float s = getTextScale();
  const float screenH = virtualScreenHeight();
  float pen = s * requestedY + PEN_TOP;
  if (!caption.isEmpty()) {
    for (const eWString& line : splitLines(font, caption, 60, 70, s, 1 << 20)) {
      drawMenuText(font, line, requestedX, lerpFloat(-screenH, pen, t), s, 2, MENU_WHITE, alpha);
      pen += ROW_LAYOUT_HEIGHT * s;
    }
    pen += CAPTION_GAP * s;
  }
  const float rowX = requestedX > 0 ? requestedX : 0;
  for (int i = 0; i < items.count(); ++i)
    if (items[i]->visible) drawItem(ctx, font, items[i], i, items[i]->xOffset + rowX, pen, t, alpha);
}

void eMenuItemGroup::drawItem(eDrawContext& ctx, eFont* font, eMenuItem* row, int index, float x, float& pen, float t,
                              float alpha) {
  const float s = getTextScale();
  const float r = s * row->scale;
  eMenu* menu = eMenu::current();
  if (row->spacing > 0) pen += row->spacing;
  float y = lerpFloat(-virtualScreenHeight(), pen, t);
  const float h = s * (fontLineHeight(font) * row->scale + 2);
  // Hovering is tested here because a row's y is known only while drawing. The cursor must have
  // moved, so one at rest doesn't take the selection back from the pad, and the index test keeps
  // the scroll sound from repeating.
  if (menu && isSelectable(row) && menu->cursorMoved() >= CURSOR_MOVE_THRESHOLD && index != selected &&
      isCursorInRect(menu->selectionColumnLeft(), y + 2, menu->selectionColumnWidth(), h - 4, nullptr, false)) {
    selectionChanged(selected, index);
    selectIndex(index);
    menu->playScrollSound();
  }
  float scale = r;
  eMenuColour colour = row->colour;
  if (index == selected && isSelectable(row)) {
    // The bar goes first so that the text lies over it, and it takes y before the lift is applied.
    drawSelectionBar(ctx, row, y, row->scale);
    scale = r + SELECTED_SCALE_BONUS;
    y -= SELECTED_LIFT * h;
    colour = MENU_YELLOW;
  }
  if (row->widget) {
    row->widget->drawAsItem(ctx, font, x, y, scale, row, colour, alpha);
  } else if (row->wrap) {
    const eArray<eWString> lines = splitLines(font, row->caption, 40, 10, r, 1 << 20);
    for (int i = 0; i < lines.count(); ++i) {
      // The pen moves before the second and later lines only; the row pitch added at the end of
      // the method covers the last one.
      if (i > 0) pen += ROW_LAYOUT_HEIGHT * r;
      drawMenuText(font, lines[i], x, lerpFloat(-virtualScreenHeight(), pen, t), scale, row->textFlags, colour, alpha);
    }
  } else {
    drawMenuText(font, row->caption, x, y, scale, row->textFlags, colour, alpha);
  }
  if (row->spacing < 0) pen += std::fabs(row->spacing) * r;
  pen += ROW_DRAW_PITCH * r;
}

void eMenuItemGroup::drawSelectionBar(eDrawContext& ctx, eMenuItem* row, float y, float rowScale) {
  eMenu* menu = eMenu::current();
  if (!menu || menu->textureCount() <= 1) return;
  const eMenuContext* active = menu->getActiveContext();
  // Only the page that is current in the active context shows a bar.
  if (!active || active->current != this) return;
  const int index = selected;
  // The style is picked once and then kept in the row. An even number of visible rows above gives
  // 1, an odd number 3, so the third visible row gets 1 and the fourth 3. A preceding row of style
  // 2 forces 3.
  if (row->barStyle == 0)
    row->barStyle = visibleRowsBefore(index) % 2 == 0 && row->previousBarStyle != 2 ? 1 : 3;
  const float s = getTextScale();
  const float lineHeight = std::trunc(fontLineHeight(builtInFont.get()));
  const float barH = 2 * s * (rowScale * lineHeight + 2);
  const float top = y - BAR_TOP * rowScale;
  const float left = menu->selectionColumnLeft() + (row->barStyle == 3 ? BAR_LEFT_WIDE : BAR_LEFT_NARROW);
  const float w = menu->selectionColumnWidth() - BAR_WIDTH_LESS;
  ctx.setMaterial(menu->texture(eMenu::TEX_LEVEL_BAR), 0);
  glColor4f(1, 1, 1, 1);
  // Style 3 swaps the texture corners, which turns the picture around on both axes, and starts
  // further right.
  if (row->barStyle == 3)
    drawQuad2DUV(left, top, w, barH, 1, 1, 0, 0);
  else
    drawQuad2DUV(left, top, w, barH, 0, 0, 1, 1);
}

void eBaseTextMenu::drawCentredText(eDrawContext&, eFont* font, const eWString& text, float alpha) {
  const eArray<eWString> lines = splitLines(font, text, 70, 50, 1, MAX_CENTRED_LINES);
  const float lineH = fontLineHeight(font);
  // Centres the block as a whole: three lines of height 20 on a screen 480 high start at 210. Flag
  // 0 below centres the lines horizontally.
  float y = (virtualScreenHeight() - float(lines.count()) * lineH) / 2;
  for (const eWString& line : lines) {
    drawMenuText(font, line, 0, y, 1, 0, MENU_WHITE, alpha);
    y += lineH;
  }
}
