// Reading a skin file: its pictures, the window shape from the mask and the three tables.

#include <algorithm>

#include "IniFile.h"
#include "Paths.h"
#include "Skin.h"

namespace launcher {

namespace {

constexpr const char* OLD_VERSION_MESSAGE = "Skin File is an old version.\rPlease use skin builder to update it.";
constexpr const char* DEFAULT_HOT_AREA = "NOT_DEFINED, 0, 0, 0, 0, Hint";
// Each fallback line has exactly the minimum number of items for its table, so an absent entry
// passes the length check in line().
constexpr const char* DEFAULT_DISPLAY = "NOT_DEFINED, Arial, FALSE, FALSE, 0, $000000, 0, 0";
constexpr const char* DEFAULT_TRACK_BAR = "NOT_DEFINED, NOT_DEFINED, NOT_DEFINED, 0, 0, 0, H";
constexpr int32_t DEFAULT_DISPLAY_SIDE = 10;
constexpr size_t HOT_AREA_ITEMS = 6;
constexpr size_t DISPLAY_ITEMS = 8;
constexpr size_t TRACK_BAR_ITEMS = 7;

// Zero is left out, and bytes above 127 are not skipped whether char is signed or not.
bool isSkipped(char c) { return c >= 1 && c <= 32; }

}  // namespace

// Splits a line into items, dropping blanks around separators but keeping those inside an item, so
// Times New Roman stays whole. Quotes protect separators, and a doubled quote stands for one: a,
// "b,""c", d gives a then b,"c then d. An empty place between two separators gives an empty item,
// while a trailing separator adds none.
std::vector<std::string> splitItems(std::string_view text, char separator) {
  // A zero byte is neither skipped as a blank nor accepted in an unquoted item, so the outer loop
  // would stop advancing on one if the text were not cut here.
  text = text.substr(0, text.find('\0'));
  std::vector<std::string> items;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && isSkipped(text[i])) ++i;
  };
  skipBlanks();
  while (i < text.size()) {
    std::string item;
    if (text[i] == '"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < text.size() && text[i] != separator && static_cast<unsigned char>(text[i]) >= 32) item += text[i++];
    }
    items.push_back(std::move(item));
    skipBlanks();
    if (i < text.size() && text[i] == separator) {
      ++i;
      skipBlanks();
    }
  }
  return items;
}

// Collects the opaque runs of every mask row as rectangles one pixel high, with right and bottom
// exclusive. If columns 2 to 4 of row 3 are opaque, the result is {2, 3, 5, 4}. A fully
// transparent row adds nothing.
std::vector<SkinRect> regionFromMask(const Picture& mask, uint32_t keyColor, uint32_t tolerance) {
  int low[3], high[3];
  for (int c = 0; c < 3; ++c) {
    low[c] = static_cast<int>((keyColor >> (8 * c)) & 0xFF);
    // Tolerance widens the range upwards only, separately for each channel: key 240 with tolerance
    // 32 accepts 240 to 255, because the sum 272 is capped.
    high[c] = std::min(255, low[c] + static_cast<int>((tolerance >> (8 * c)) & 0xFF));
  }
  auto transparent = [&](int32_t x, int32_t y) {
    const uint8_t* p = mask.pixel(x, y);
    for (int c = 0; c < 3; ++c)
      if (p[c] < low[c] || p[c] > high[c]) return false;
    return true;
  };
  std::vector<SkinRect> rects;
  for (int32_t y = 0; y < mask.height; ++y) {
    int32_t x = 0;
    while (x < mask.width) {
      while (x < mask.width && transparent(x, y)) ++x;
      if (x == mask.width) break;
      int32_t start = x;
      while (x < mask.width && !transparent(x, y)) ++x;
      rects.push_back({start, y, x, y + 1});
    }
  }
  return rects;
}

// Fills a copy of the skin's content from one file; the skin takes it only when all went well.
class Skin::Loader {
public:
  // Work starts from a copy of the current content, so a picture that is not loaded, such as one
  // with no digits name, keeps its earlier value.
  Loader(const Skin& skin, const std::string& path) : skin_(skin), path_(path), next_(skin.content_) {
    if (!ini_.load(path)) fail("can't be read");
  }

  Content load() {
    next_.path = path_;
    next_.region.clear();
    next_.hoverOn = true;

    next_.version = ini_.readInteger("Version", "Ver", 0);
    // An old version is only reported; loading goes on.
    if (next_.version < CURRENT_SKIN_VERSION) message(OLD_VERSION_MESSAGE);

    std::string mask = ini_.readString("BITMAPINFO", "MaskBitmap", "");
    // Each missing picture name falls back to the one read before it, so a file that names only
    // MaskBitmap uses that picture for all three mouse states. The order of these reads therefore
    // matters.
    std::string normal = ini_.readString("BITMAPINFO", "MouseUpBitmap", mask);
    std::string pressed = ini_.readString("BITMAPINFO", "MouseDownBitmap", normal);
    std::string hover = ini_.readString("BITMAPINFO", "MouseOnBitmap", pressed);
    std::string digits = ini_.readString("BITMAPINFO", "NumbersBitmap", "");
    std::string letters = ini_.readString("BITMAPINFO", "TextBitmap", "");
    // With the same picture for hover and pressed there is no separate hover look, so hovering is
    // switched off.
    if (hover == pressed) next_.hoverOn = false;

    // The count is checked before any picture is read, so a bad one fails early.
    next_.hotAreas.resize(static_cast<size_t>(count("HOTAREAINFO", MAX_HOT_AREAS, "MAX_HOT_AREAS")));

    loadPicture(next_.mask, mask);
    loadPicture(next_.normal, normal);
    loadPicture(next_.hover, hover);
    loadPicture(next_.pressed, pressed);
    if (!digits.empty()) loadPicture(next_.digits, digits);
    if (!letters.empty()) loadPicture(next_.letters, letters);

    // The canvas and the region both come from the mask, so this has to follow its loading.
    next_.canvas.resize(next_.mask.width, next_.mask.height);
    next_.region = regionFromMask(next_.mask, skin_.keyColor, skin_.tolerance);

    readHotAreas();
    readDisplays();
    readTrackBars();
    // This moves the result out, so a loader serves for one load only.
    return std::move(next_);
  }

private:
  [[noreturn]] void fail(const std::string& fault) const { throw SkinError("skin file " + path_ + ": " + fault); }

  void message(const std::string& text) const {
    if (skin_.onMessage) skin_.onMessage(text);
  }

  // Limits the count before it is used as a vector size: a negative number would turn into a huge
  // size_t.
  int32_t count(const char* section, int32_t limit, const char* limitName) const {
    int32_t n = ini_.readInteger(section, "Count", 0);
    if (n < 0) fail(std::string(section) + " Count " + std::to_string(n) + " is negative");
    if (n > limit)
      fail(std::string(section) + " Count " + std::to_string(n) + " exceeds " + limitName + " (" +
           std::to_string(limit) + ")");
    return n;
  }

  // Loads a picture named relative to the skin file's folder. The type is judged by the three
  // characters after the first dot of the bare file name, in any case: pics\Back.GIF is reported
  // and leaves the picture as it was. Other failures, including PictureError, end as SkinError
  // through fail.
  void loadPicture(Picture& picture, const std::string& name) const {
    size_t slash = name.find_last_of("\\/");
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    size_t dot = file.find('.');
    if (dot != std::string::npos && toLower(file.substr(dot + 1, 3)) == "gif") {
      message("No GIF support!");
      return;
    }
    std::string path = resolveName(folderOf(path_), name);
    if (!fileExists(path)) fail("picture " + path + " can't be opened");
    try {
      picture = launcher::loadPicture(path);
    } catch (const PictureError& e) {
      fail(e.what());
    }
  }

  // Entries are keyed by their number, starting at 1. Extra items are allowed and left to the
  // caller; too few stop the load.
  std::vector<std::string> line(const char* section, int32_t n, const char* fallback, size_t minimum) const {
    std::string text = ini_.readString(section, std::to_string(n), fallback);
    std::vector<std::string> items = splitItems(text, ',');
    if (items.size() < minimum)
      fail(std::string(section) + " " + std::to_string(n) + ": " + std::to_string(items.size()) +
           " items where at least " + std::to_string(minimum) + " are needed");
    return items;
  }

  // The index counts from 0, but the message counts from 1 to match the position in the file. The
  // caller must have checked that the item exists.
  int32_t number(const char* section, int32_t n, const std::vector<std::string>& items, size_t index) const {
    std::optional<int32_t> value = parseInteger(items[index]);
    if (!value)
      fail(std::string(section) + " " + std::to_string(n) + ": item " + std::to_string(index + 1) + " \"" +
           items[index] + "\" is not an integer");
    return *value;
  }

  void readHotAreas() {
    for (int32_t n = 1; n <= static_cast<int32_t>(next_.hotAreas.size()); ++n) {
      std::vector<std::string> items = line("HOTAREAINFO", n, DEFAULT_HOT_AREA, HOT_AREA_ITEMS);
      HotAreaInfoRec& area = next_.hotAreas[static_cast<size_t>(n - 1)];
      area.id = items[0];
      area.left = number("HOTAREAINFO", n, items, 1);
      area.top = number("HOTAREAINFO", n, items, 2);
      area.width = number("HOTAREAINFO", n, items, 3);
      area.height = number("HOTAREAINFO", n, items, 4);
      area.hint = items[5];
      area.isToggle = false;
      area.group.clear();
      area.pressed = false;
      // A seventh item makes the area a toggle, and anything except the exact text FALSE checks
      // it.
      if (items.size() > 6) {
        area.isToggle = true;
        area.checked = items[6] != "FALSE";
      }
      if (items.size() == 8) {
        auto group = std::find_if(next_.groups.begin(), next_.groups.end(),
                                  [&](const Group& g) { return g.name == items[7]; });
        // A group is created when its name first appears, with -1 meaning that no member is
        // checked.
        if (group == next_.groups.end()) group = next_.groups.insert(next_.groups.end(), Group{items[7], -1});
        area.group = items[7];
        if (area.checked) group->checked = n - 1;
      }
    }
  }

  void readDisplays() {
    next_.displays.resize(static_cast<size_t>(count("DISPLAYINFO", MAX_DISPLAYS, "MAX_DISPLAYS")));
    next_.charset = ini_.readInteger("DISPLAYINFO", "Charset", 1);
    for (int32_t n = 1; n <= static_cast<int32_t>(next_.displays.size()); ++n) {
      std::vector<std::string> items = line("DISPLAYINFO", n, DEFAULT_DISPLAY, DISPLAY_ITEMS);
      DisplayInfoRec& display = next_.displays[static_cast<size_t>(n - 1)];
      display.id = items[0];
      display.font = SkinFont{};
      display.font.charset = next_.charset;
      display.font.name = items[1];
      display.font.bold = items[2] == "TRUE";
      display.font.italic = items[3] == "TRUE";
      display.font.size = number("DISPLAYINFO", n, items, 4);
      display.font.color = static_cast<uint32_t>(number("DISPLAYINFO", n, items, 5));
      display.x = number("DISPLAYINFO", n, items, 6);
      display.y = number("DISPLAYINFO", n, items, 7);
      // Items past the eighth are optional and purely positional, so a hint can be given only
      // together with a kind and a text.
      if (items.size() > 8) display.kind = items[8];
      display.text.clear();
      display.hint.clear();
      if (items.size() > 9) display.text = items[9];
      if (items.size() > 10) display.hint = items[10];
      // Width and height are taken only as a pair. Unlike the required numbers, an unreadable one
      // becomes 10 instead of stopping the load.
      if (items.size() > 12) {
        display.width = parseInteger(items[11]).value_or(DEFAULT_DISPLAY_SIDE);
        display.height = parseInteger(items[12]).value_or(DEFAULT_DISPLAY_SIDE);
      }
    }
  }

  void readTrackBars() {
    next_.trackBars.resize(static_cast<size_t>(count("TRACKBARINFO", MAX_TRACK_BARS, "MAX_TRACK_BARS")));
    for (int32_t n = 1; n <= static_cast<int32_t>(next_.trackBars.size()); ++n) {
      std::vector<std::string> items = line("TRACKBARINFO", n, DEFAULT_TRACK_BAR, TRACK_BAR_ITEMS);
      TrackBarInfoRec& bar = next_.trackBars[static_cast<size_t>(n - 1)];
      bar.id = items[0];
      loadPicture(bar.thumb, items[1]);
      loadPicture(bar.thumbActive, items[2]);
      // The bar takes its thumb size from the active picture, so that one has to be loaded first.
      bar.thumbWidth = bar.thumbActive.width;
      bar.thumbHeight = bar.thumbActive.height;
      bar.left = number("TRACKBARINFO", n, items, 3);
      bar.top = number("TRACKBARINFO", n, items, 4);
      bar.length = number("TRACKBARINFO", n, items, 5);
      bar.minimum = 0;
      bar.maximum = 100;
      bar.horizontal = items[6] != "V";
      int32_t position = items.size() > 7 ? number("TRACKBARINFO", n, items, 7) : 0;
      // Clamping comes before the narrowing cast: 300 becomes 100, where the bare cast would wrap
      // it to 44.
      bar.position = static_cast<uint8_t>(std::clamp<int32_t>(position, bar.minimum, bar.maximum));
      bar.hint.clear();
      if (items.size() > 8) bar.hint = items[8];
      int32_t span = bar.length - bar.thumbExtent();
      // The thumb travels over the length less its own extent: length 200, extent 20 and position
      // 50 give 180 * 50 / 100 = 90. A bar no longer than its thumb stays at 0.
      bar.offset = span > 0 ? span * bar.position / 100 : 0;
    }
  }

  const Skin& skin_;
  std::string path_;
  IniFile ini_;
  Content next_;
};

// Loading finishes before the assignment, so a SkinError leaves the old content and any drag
// untouched. On success the drag state is reset, since its index belonged to the old tables, and
// listeners hear of the new skin before it is repainted.
void Skin::loadSkinFile(const std::string& path) {
  content_ = Loader(*this, path).load();
  dragging_ = false;
  dragIndex_ = -1;
  if (onSkinChanged) onSkinChanged();
  repaintSkin();
}

}  // namespace launcher
