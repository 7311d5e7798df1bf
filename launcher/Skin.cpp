// Drawing a loaded skin and its answers to the mouse.

#include <algorithm>
#include <utility>

#include "Skin.h"

namespace launcher {

namespace {

// The order of the eleven equal cells in the digits picture.
constexpr std::string_view DIGIT_GLYPHS = "0123456789 ";
constexpr int32_t LETTER_COLUMNS = 30;
constexpr int32_t LETTER_ROWS = 3;
constexpr std::string_view LETTER_GLYPHS[LETTER_ROWS] = {
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ@\"?*",
    "0123456789 .:<>-'!_+\\/[]^&%,=$",
    "abcdefghijklmnopqrstuvwxyz",
};
// The cell of the space in LETTER_GLYPHS, drawn for characters without a glyph.
constexpr int32_t BLANK_ROW = 1;
constexpr int32_t BLANK_COLUMN = 10;

// The characters of a UTF-8 text; anything beyond ASCII maps to a code that no glyph table holds.
std::vector<char32_t> charactersOf(const std::string& text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length, so a two-byte character (C3 A9) yields one code and takes
    // one cell. A stray byte counts as one.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    out.push_back(c < 0x80 ? c : 0xFFFD);
    i += length;
  }
  return out;
}

bool holds(const SkinRect& r, int32_t x, int32_t y) { return r.contains(x, y); }

}  // namespace

SkinRect Skin::takeChanged() { return std::exchange(changed_, SkinRect{}); }

// Keeps one bounding rectangle: changes at (0, 0, 10, 10) and (50, 50, 60, 60) give (0, 0, 60,
// 60). Empty parts are dropped first so that they can't stretch it.
void Skin::markChanged(const SkinRect& r) {
  const SkinRect clipped{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width()),
                         std::min(r.bottom, height())};
  if (clipped.empty()) return;
  changed_ = changed_.empty() ? clipped
                              : SkinRect{std::min(changed_.left, clipped.left), std::min(changed_.top, clipped.top),
                                         std::max(changed_.right, clipped.right),
                                         std::max(changed_.bottom, clipped.bottom)};
}

// Source and canvas use the same coordinates, so an area's state is changed by copying its own
// rectangle from another state's picture.
void Skin::copyFrom(const Picture& source, const SkinRect& r) {
  copyRect(content_.canvas, r.left, r.top, source, r.left, r.top, r.right - r.left, r.bottom - r.top);
  markChanged(r);
}

void Skin::drawDigits(const std::string& text, int32_t x, int32_t y) {
  const Picture& glyphs = content_.digits;
  // A picture 110 pixels wide has cells of 10; a missing or too narrow one gives 0 and draws
  // nothing.
  int32_t glyphWidth = glyphs.width / static_cast<int32_t>(DIGIT_GLYPHS.size());
  if (glyphWidth <= 0) return;
  int32_t i = 0;
  for (char32_t c : charactersOf(text)) {
    size_t index = c < 0x80 ? DIGIT_GLYPHS.find(static_cast<char>(c)) : std::string_view::npos;
    // Characters without a cell, those beyond ASCII included, are drawn as the digit 0.
    int32_t glyph = index == std::string_view::npos ? 0 : static_cast<int32_t>(index);
    copyRect(content_.canvas, x + i * glyphWidth, y, glyphs, glyph * glyphWidth, 0, glyphWidth, glyphs.height);
    ++i;
  }
}

void Skin::drawLetters(const std::string& text, int32_t x, int32_t y) {
  const Picture& glyphs = content_.letters;
  int32_t glyphWidth = glyphs.width / LETTER_COLUMNS;
  int32_t rowHeight = glyphs.height / LETTER_ROWS;
  if (glyphWidth <= 0 || rowHeight <= 0) return;
  int32_t i = 0;
  for (char32_t c : charactersOf(text)) {
    int32_t row = BLANK_ROW, column = BLANK_COLUMN;
    // The ASCII test comes before the cast to char, which would otherwise cut a larger code down
    // to some other character. 'b' is found in row 2, column 1.
    for (int32_t r = 0; r < LETTER_ROWS && c < 0x80; ++r) {
      size_t index = LETTER_GLYPHS[r].find(static_cast<char>(c));
      if (index != std::string_view::npos) {
        row = r;
        column = static_cast<int32_t>(index);
        break;
      }
    }
    copyRect(content_.canvas, x + i * glyphWidth, y, glyphs, column * glyphWidth, row * rowHeight, glyphWidth,
             rowHeight);
    ++i;
  }
}

// Rebuilds the canvas from the current state, each layer over the last: normal picture, pressed or
// checked areas, thumbs, then texts. Hover pictures are not drawn here, so a repaint also removes
// them.
void Skin::repaintSkin() {
  Content& c = content_;
  std::fill(c.canvas.rgb.begin(), c.canvas.rgb.end(), 0);
  copyRect(c.canvas, 0, 0, c.normal, 0, 0, c.normal.width, c.normal.height);
  for (const HotAreaInfoRec& area : c.hotAreas)
    if (area.pressed || (area.isToggle && area.checked)) copyFrom(c.pressed, area.rect());
  for (size_t i = 0; i < c.trackBars.size(); ++i) {
    const TrackBarInfoRec& bar = c.trackBars[i];
    const Picture& thumb = dragging_ && dragIndex_ == static_cast<int32_t>(i) ? bar.thumbActive : bar.thumb;
    int32_t x = bar.horizontal ? bar.left + bar.offset : bar.left;
    int32_t y = bar.horizontal ? bar.top : bar.top + bar.offset;
    copyRect(c.canvas, x, y, thumb, 0, 0, thumb.width, thumb.height);
  }
  // Displays of any other kind are not drawn onto the canvas.
  for (const DisplayInfoRec& display : c.displays) {
    if (display.kind == "Number") {
      drawDigits(display.text, display.x, display.y);
    } else if (display.kind == "Text") {
      drawLetters(display.text, display.x, display.y);
    }
  }
  repaintNeeded_ = false;
  markChanged({0, 0, width(), height()});
}

int32_t Skin::findHotArea(std::string_view id) const {
  for (size_t i = 0; i < content_.hotAreas.size(); ++i)
    if (content_.hotAreas[i].id == id) return static_cast<int32_t>(i);
  return -1;
}

std::string Skin::hotAreaID(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(content_.hotAreas.size())) return "";
  return content_.hotAreas[static_cast<size_t>(index)].id;
}

// An unknown id changes nothing. The full repaint replaces whatever was copied onto the canvas
// before, so partial copies must come after this call.
void Skin::setHotAreaChecked(std::string_view id, bool state) {
  int32_t index = findHotArea(id);
  if (index < 0) return;
  content_.hotAreas[static_cast<size_t>(index)].checked = state;
  repaintSkin();
}

// Makes the area the checked member of its group and unchecks the one before; index must be valid.
// An area whose group isn't listed is left as it is.
void Skin::selectGroupMember(int32_t index) {
  const HotAreaInfoRec& area = content_.hotAreas[static_cast<size_t>(index)];
  auto group = std::find_if(content_.groups.begin(), content_.groups.end(),
                            [&](const Group& g) { return g.name == area.group; });
  if (group == content_.groups.end()) return;
  int32_t old = group->checked;
  group->checked = index;
  if (old != -1) {
    setHotAreaChecked(hotAreaID(old), false);
    // The repaint just done drew this area pressed, as mouseDown has set its flag; the normal
    // picture is put back before the toggle draws its new state.
    copyFrom(content_.normal, content_.hotAreas[static_cast<size_t>(index)].rect());
  }
}

// Limits the position, derives the thumb's offset and reports the change before repainting.
// Callers set currentId_ first, as it names the bar in the notice.
void Skin::updateTrackBar(TrackBarInfoRec& bar) {
  bar.position = std::clamp(bar.position, bar.minimum, bar.maximum);
  int32_t span = bar.length - bar.thumbExtent();
  // The position is a percentage of the free way: length 220 and thumb 20 leave 200, so position
  // 25 gives offset 50. A thumb as long as the track stays at 0.
  bar.offset = span > 0 ? bar.position * span / 100 : 0;
  if (onTrackBarNotify) onTrackBarNotify(currentId_, bar.position);
  repaintSkin();
}

// Within each kind of element the first hit wins, and a later kind replaces the id: displays over
// hot areas, track bars over both. Buttons other than the left just end a drag and send the notice
// with an empty id.
bool Skin::mouseDown(MouseButton button, unsigned shift, int32_t x, int32_t y) {
  currentId_.clear();
  onElement_ = false;
  dragging_ = false;
  dragIndex_ = -1;
  bool moveWindow = false;
  if (button == MouseButton::left) {
    Content& c = content_;
    for (size_t i = 0; i < c.hotAreas.size(); ++i) {
      if (!holds(c.hotAreas[i].rect(), x, y)) continue;
      copyFrom(c.pressed, c.hotAreas[i].rect());
      onElement_ = true;
      c.hotAreas[i].pressed = true;
      currentId_ = c.hotAreas[i].id;
      // Must run before the toggle below. Pressing the member that is already checked unchecks it
      // here, and the toggle checks it again, so it stays on.
      if (!c.hotAreas[i].group.empty()) selectGroupMember(static_cast<int32_t>(i));
      HotAreaInfoRec& area = c.hotAreas[i];
      if (area.isToggle) {
        area.checked = !area.checked;
        copyFrom(area.checked ? c.pressed : c.normal, area.rect());
      }
      break;
    }
    for (const DisplayInfoRec& display : c.displays) {
      if (!holds(display.rect(), x, y)) continue;
      onElement_ = true;
      currentId_ = display.id;
      break;
    }
    for (size_t i = 0; i < c.trackBars.size(); ++i) {
      TrackBarInfoRec& bar = c.trackBars[i];
      int32_t along = bar.horizontal ? x : y;
      int32_t start = bar.horizontal ? bar.left : bar.top;
      SkinRect thumb = bar.horizontal
                           ? SkinRect{bar.left + bar.offset, bar.top, bar.left + bar.offset + bar.thumbWidth,
                                      bar.top + bar.thumbHeight}
                           : SkinRect{bar.left, bar.top + bar.offset, bar.left + bar.thumbWidth,
                                      bar.top + bar.offset + bar.thumbHeight};
      SkinRect track = bar.horizontal ? SkinRect{bar.left, bar.top, bar.left + bar.length, bar.top + bar.thumbHeight}
                                      : SkinRect{bar.left, bar.top, bar.left + bar.thumbWidth, bar.top + bar.length};
      // Tested before the track, which covers the same pixels.
      if (holds(thumb, x, y)) {
        currentId_ = bar.id;
        dragging_ = true;
        dragIndex_ = static_cast<int32_t>(i);
        // The distance from the thumb's edge to the pointer, kept so that the thumb doesn't jump:
        // start 100, offset 50 and a press at 157 give 7.
        grabDistance_ = along - start - bar.offset;
        break;
      }
      if (holds(track, x, y)) {
        currentId_ = bar.id;
        int32_t span = bar.length - bar.thumbExtent();
        // Centres the thumb on the press: start 100, thumb 20, span 200 and a press at 160 give
        // offset 50, so position 25. The limits keep the position within 0 to 100, which fits its
        // byte.
        int32_t offset = std::min(std::max(along - start - bar.thumbExtent() / 2, 0), std::max(span, 0));
        bar.position = static_cast<uint8_t>(span > 0 ? offset * 100 / span : 0);
        updateTrackBar(bar);
        break;
      }
    }
    moveWindow = !onElement_ && !dragging_;
  }
  if (onMouseDownNotify) onMouseDownNotify(currentId_, button, shift, x, y);
  return moveWindow;
}

void Skin::mouseMove(unsigned shift, int32_t x, int32_t y) {
  Content& c = content_;
  // The move before entered or left a hot area; this repaint clears its hover picture, and the
  // loop below copies it again if the pointer is still inside.
  if (repaintNeeded_) repaintSkin();
  hintText_.clear();
  wasInArea_ = inArea_;
  currentId_.clear();
  if (dragging_ && dragIndex_ >= 0 && dragIndex_ < static_cast<int32_t>(c.trackBars.size())) {
    TrackBarInfoRec& bar = c.trackBars[static_cast<size_t>(dragIndex_)];
    int32_t along = bar.horizontal ? x : y;
    int32_t start = bar.horizontal ? bar.left : bar.top;
    if (along >= start && along <= start + bar.length) currentId_ = bar.id;
    int32_t span = bar.length - bar.thumbExtent();
    // The lower limit is applied last, so a negative span still gives 0.
    int32_t offset = std::max(std::min(along - start - grabDistance_, span), 0);
    bar.position = static_cast<uint8_t>(span > 0 ? offset * 100 / span : 0);
    updateTrackBar(bar);
  } else if (!dragging_) {
    for (const TrackBarInfoRec& bar : c.trackBars) {
      SkinRect area = bar.horizontal ? SkinRect{bar.left, bar.top, bar.left + bar.length, bar.top + bar.thumbHeight}
                                     : SkinRect{bar.left, bar.top, bar.left + bar.thumbWidth, bar.top + bar.length};
      // Without a break the last bar hit gives the hint; a hot area or display under the pointer
      // replaces it below.
      if (holds(area, x, y)) hintText_ = bar.hint;
    }
  }
  for (HotAreaInfoRec& area : c.hotAreas) {
    if (holds(area.rect(), x, y)) {
      inArea_ = true;
      currentId_ = area.id;
      if (c.hoverOn) copyFrom(c.hover, area.rect());
      hintText_ = area.hint;
      break;
    }
    // Areas tested before a hit lose their pressed state, so the next repaint draws them normal
    // unless they are checked toggles.
    area.pressed = false;
    inArea_ = false;
  }
  // Displays come last, so one lying on a hot area gives the id and the hint.
  for (const DisplayInfoRec& display : c.displays) {
    if (!holds(display.rect(), x, y)) continue;
    currentId_ = display.id;
    hintText_ = display.hint;
    break;
  }
  if (inArea_ != wasInArea_) repaintNeeded_ = true;
  if (onMouseMoveNotify) onMouseMoveNotify(currentId_, shift, x, y);
}

// Ends any drag before the repaint, so the thumb is drawn in its normal form again. The notice
// goes out last, when state and canvas are already up to date, and its id is empty if the pointer
// is over no hot area or display.
void Skin::mouseUp(MouseButton button, unsigned shift, int32_t x, int32_t y) {
  currentId_.clear();
  onElement_ = false;
  dragging_ = false;
  dragIndex_ = -1;
  for (HotAreaInfoRec& area : content_.hotAreas) {
    if (!holds(area.rect(), x, y)) continue;
    currentId_ = area.id;
    area.pressed = false;
    break;
  }
  for (const DisplayInfoRec& display : content_.displays) {
    if (!holds(display.rect(), x, y)) continue;
    currentId_ = display.id;
    break;
  }
  repaintSkin();
  if (onMouseUpNotify) onMouseUpNotify(currentId_, button, shift, x, y);
}

}  // namespace launcher
