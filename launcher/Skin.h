#pragma once
// The skin of a launcher window: pictures, window shape from a mask, hot areas, text displays and
// track bars read from a skin file, drawn onto one picture, and the mouse handling that names what was hit.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Picture.h"

namespace launcher {

constexpr int32_t MAX_HOT_AREAS = 256;
constexpr int32_t MAX_DISPLAYS = 256;
constexpr int32_t MAX_TRACK_BARS = 64;
constexpr int32_t CURRENT_SKIN_VERSION = 210;

// Spans left <= x < right, top <= y < bottom.
struct SkinRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool empty() const { return right <= left || bottom <= top; }
  bool operator==(const SkinRect&) const = default;
};

struct HotAreaInfoRec {
  std::string id;
  int32_t left = 0, top = 0, width = 0, height = 0;
  bool isToggle = false;
  bool checked = false;
  std::string group;
  std::string hint;
  bool pressed = false;
  SkinRect rect() const { return {left, top, left + width, top + height}; }
};

struct SkinFont {
  std::string name = "Arial";
  int32_t charset = 1;
  bool bold = false;
  bool italic = false;
  int32_t size = 0;     // points
  uint32_t color = 0;   // 0x00BBGGRR
};

struct DisplayInfoRec {
  std::string id;
  int32_t x = 0, y = 0;
  SkinFont font;
  std::string kind;  // "Number", "Text", or drawn with the font
  std::string text;
  std::string hint;
  int32_t width = 0, height = 0;
  SkinRect rect() const { return {x, y, x + width, y + height}; }
};

struct TrackBarInfoRec {
  std::string id;
  Picture thumb;
  Picture thumbActive;
  int32_t left = 0, top = 0, length = 0;
  bool horizontal = true;
  uint8_t position = 0;
  int32_t offset = 0;
  int32_t thumbWidth = 0, thumbHeight = 0;
  std::string hint;
  uint8_t minimum = 0;
  uint8_t maximum = 100;
  int32_t thumbExtent() const { return horizontal ? thumbWidth : thumbHeight; }
};

enum class MouseButton { left, right, middle };

struct SkinError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Items of a skin line: quoted items with "" for a quote, others up to the separator or a control
// character, blanks inside and at the end kept.
std::vector<std::string> splitItems(std::string_view text, char separator);

// Rectangles (x0, y, x1, y + 1) of every run of pixels outside the transparent range key .. key + tolerance.
std::vector<SkinRect> regionFromMask(const Picture& mask, uint32_t keyColor, uint32_t tolerance);

class Skin {
public:
  uint32_t keyColor = 0x00FFFFFF;
  uint32_t tolerance = 0;

  std::function<void(const std::string& id, MouseButton, unsigned shift, int32_t x, int32_t y)> onMouseDownNotify;
  std::function<void(const std::string& id, MouseButton, unsigned shift, int32_t x, int32_t y)> onMouseUpNotify;
  std::function<void(const std::string& id, unsigned shift, int32_t x, int32_t y)> onMouseMoveNotify;
  std::function<void(const std::string& id, int32_t position)> onTrackBarNotify;
  std::function<void()> onSkinChanged;
  std::function<void(const std::string&)> onMessage;

  // Loads the skin whole or throws SkinError naming the file and the fault; the old skin then stays.
  void loadSkinFile(const std::string& path);
  const std::string& skinFile() const { return content_.path; }

  // True when the press hit no element and the window is to follow the pointer.
  bool mouseDown(MouseButton button, unsigned shift, int32_t x, int32_t y);
  void mouseMove(unsigned shift, int32_t x, int32_t y);
  void mouseUp(MouseButton button, unsigned shift, int32_t x, int32_t y);

  int32_t findHotArea(std::string_view id) const;
  std::string hotAreaID(int32_t index) const;
  void setHotAreaChecked(std::string_view id, bool state);
  void repaintSkin();

  int32_t width() const { return content_.canvas.width; }
  int32_t height() const { return content_.canvas.height; }
  const Picture& canvas() const { return content_.canvas; }
  const std::vector<SkinRect>& region() const { return content_.region; }
  const std::vector<HotAreaInfoRec>& hotAreas() const { return content_.hotAreas; }
  const std::vector<DisplayInfoRec>& displays() const { return content_.displays; }
  const std::vector<TrackBarInfoRec>& trackBars() const { return content_.trackBars; }
  int32_t version() const { return content_.version; }
  bool hoverPictures() const { return content_.hoverOn; }
  const std::string& hintText() const { return hintText_; }
  // The part of the canvas changed since the last call (the whole canvas after a full repaint),
  // or an empty rectangle.
  SkinRect takeChanged();

private:
  struct Group {
    std::string name;
    int32_t checked = -1;
  };
  struct Content {
    std::string path;
    Picture mask, normal, hover, pressed, digits, letters;
    Picture canvas;
    std::vector<SkinRect> region;
    std::vector<HotAreaInfoRec> hotAreas;
    std::vector<DisplayInfoRec> displays;
    std::vector<TrackBarInfoRec> trackBars;
    std::vector<Group> groups;
    int32_t version = CURRENT_SKIN_VERSION;
    int32_t charset = 1;
    bool hoverOn = true;
  };
  class Loader;

  void copyFrom(const Picture& source, const SkinRect& r);
  void markChanged(const SkinRect& r);
  void drawDigits(const std::string& text, int32_t x, int32_t y);
  void drawLetters(const std::string& text, int32_t x, int32_t y);
  void selectGroupMember(int32_t index);
  void updateTrackBar(TrackBarInfoRec& bar);

  Content content_;
  std::string currentId_;
  std::string hintText_;
  bool repaintNeeded_ = true;
  bool inArea_ = false;
  bool wasInArea_ = false;
  bool onElement_ = false;
  bool dragging_ = false;
  int32_t dragIndex_ = -1;
  int32_t grabDistance_ = 0;
  SkinRect changed_;
};

}  // namespace launcher
