// Draws the pictures a launcher skin file names: the mask (8-bit BMP, white cut out) and the normal,
// hover and pressed pictures (JPEG), with every hot area drawn as a button captioned by its hint.
// Usage: launcher_skin_art SKIN.ini FONT.ttf OUTPUT_FOLDER

#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "IniFile.h"
#include "Skin.h"

namespace {

using launcher::IniFile;

constexpr int JPEG_QUALITY = 92;
constexpr int SUPERSAMPLES = 4;
constexpr int PANEL_RADIUS = 28;
constexpr int BUTTON_RADIUS = 12;
constexpr int BORDER = 3;
constexpr int TITLE_PIXELS = 46;
constexpr int SUBTITLE_PIXELS = 15;
constexpr int CAPTION_PIXELS = 20;
// Caps each side of the artwork; a full 2048 x 2048 canvas of three doubles per pixel already
// takes about 100 MB.
constexpr int MAX_SIDE = 2048;

struct Rgb {
  double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Pixels are stored row by row from the top, with channels as doubles on a 0 to 255 scale, so
// repeated blends don't build up rounding errors before bytesOf rounds once.
struct Canvas {
  int width, height;
  std::vector<Rgb> pixels;
  Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, Rgb{0, 0, 0}) {}
  // Pixels off the canvas are dropped, so boxes and glyphs may overhang its edges without the
  // callers clipping them.
  void blend(int x, int y, Rgb c, double alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0) return;
    Rgb& p = pixels[static_cast<size_t>(y) * width + x];
    p = mix(p, c, std::min(alpha, 1.0));
  }
};

struct Box {
  double left, top, right, bottom, radius;
  // Clamping finds the nearest point of the rectangle that is left after taking radius off each
  // side; the point is inside if it lies within radius of that. With a 100 x 100 box at 0,0 and
  // radius 12, (1, 1) clamps to (12, 12), and 121 + 121 exceeds 144, so the corner is cut.
  bool inside(double x, double y) const {
    double cx = std::clamp(x, left + radius, right - radius);
    double cy = std::clamp(y, top + radius, bottom - radius);
    double dx = x - cx, dy = y - cy;
    return x >= left && x < right && y >= top && y < bottom && dx * dx + dy * dy <= radius * radius;
  }
  // Share of the pixel that the box covers, from a 4 x 4 grid of sample points: 8 hits of 16 give
  // 0.5. Used as alpha, it smooths the rounded corners.
  double coverage(int x, int y) const {
    int hits = 0;
    for (int i = 0; i < SUPERSAMPLES; ++i)
      for (int k = 0; k < SUPERSAMPLES; ++k)
        hits += inside(x + (i + 0.5) / SUPERSAMPLES, y + (k + 0.5) / SUPERSAMPLES);
    return static_cast<double>(hits) / (SUPERSAMPLES * SUPERSAMPLES);
  }
  // The radius shrinks with the sides, so inner and outer corners keep the same centre and the
  // border stays evenly wide round the bend.
  Box inset(double d) const { return {left + d, top + d, right - d, bottom - d, std::max(0.0, radius - d)}; }
};

// Fills a rounded box with a vertical gradient inside a border of another colour.
void drawBox(Canvas& canvas, const Box& box, Rgb top, Rgb bottom, Rgb border) {
  // Only what the inner box leaves uncovered keeps the border colour, a ring BORDER - 1 = 2 pixels
  // wide.
  Box inner = box.inset(BORDER - 1);
  for (int y = static_cast<int>(box.top); y < static_cast<int>(std::ceil(box.bottom)); ++y) {
    double t = (y - box.top) / std::max(1.0, box.bottom - box.top);
    Rgb fill = mix(top, bottom, t);
    for (int x = static_cast<int>(box.left); x < static_cast<int>(std::ceil(box.right)); ++x) {
      // The border colour goes on first over the whole box and the fill then covers its middle;
      // swapped, the border would hide the gradient.
      canvas.blend(x, y, border, box.coverage(x, y));
      canvas.blend(x, y, fill, inner.coverage(x, y));
    }
  }
}

// The lead byte gives the sequence length and its low bits, and each following byte adds six more.
// For C3 A9 the length is 2, C3 & 1F is 3, and 3 << 6 | 29 gives E9 (hex), which is é. A sequence
// cut short by the end of the text stops there.
std::u32string decodeUtf8(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    char32_t code = length == 1 ? c : c & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < text.size(); ++k) code = code << 6 | (text[i + k] & 0x3F);
    out += code;
    i += static_cast<size_t>(length);
  }
  return out;
}

class Font {
public:
  explicit Font(const std::string& path) {
    if (FT_Init_FreeType(&library_) || FT_New_Face(library_, path.c_str(), 0, &face_))
      throw std::runtime_error("can't open font " + path);
  }
  ~Font() {
    // The face goes before the library, because FT_Done_FreeType also frees the faces that still
    // belong to it.
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  // Sums the advances in FreeType's 1/64 pixel units and converts once at the end, so 640 becomes
  // 10 pixels. Characters that fail to load add nothing. The pixel size set here stays on the face
  // after the call.
  int width(const std::string& text, int pixels) {
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels));
    long advance = 0;
    for (char32_t c : decodeUtf8(text))
      if (!FT_Load_Char(face_, c, FT_LOAD_DEFAULT)) advance += face_->glyph->advance.x;
    return static_cast<int>(advance >> 6);
  }
  // Draws text centred on (cx, baseline).
  void draw(Canvas& canvas, const std::string& text, int pixels, double cx, int baseline, Rgb color) {
    // This call to width also sets the face's pixel size for the rendering below; without it the
    // glyphs would come out in whatever size was used last.
    int x = static_cast<int>(cx) - width(text, pixels) / 2;
    for (char32_t c : decodeUtf8(text)) {
      if (FT_Load_Char(face_, c, FT_LOAD_RENDER)) continue;
      // The bitmap holds 8-bit coverage, used as alpha. bitmap_top counts upwards from the
      // baseline while canvas rows count downwards, hence the subtraction, and rows are pitch
      // bytes apart, which need not equal width.
      const FT_Bitmap& bitmap = face_->glyph->bitmap;
      for (unsigned row = 0; row < bitmap.rows; ++row)
        for (unsigned col = 0; col < bitmap.width; ++col)
          canvas.blend(x + face_->glyph->bitmap_left + static_cast<int>(col),
                       baseline - face_->glyph->bitmap_top + static_cast<int>(row), color,
                       bitmap.buffer[row * bitmap.pitch + col] / 255.0);
      x += static_cast<int>(face_->glyph->advance.x >> 6);
    }
  }

private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

enum class State { up, over, down };

struct ButtonLook {
  Rgb top, bottom, border, text;
};

// A disabled button gets the same grey look in all three pictures, so it shows no reaction to
// hovering or pressing.
ButtonLook lookOf(State state, bool disabled) {
  if (disabled) return {{78, 78, 92}, {52, 52, 64}, {110, 110, 124}, {140, 140, 152}};
  switch (state) {
    case State::over: return {{86, 150, 210}, {44, 92, 150}, {214, 236, 255}, {255, 255, 255}};
    case State::down: return {{240, 184, 72}, {176, 112, 32}, {255, 236, 160}, {48, 24, 0}};
    default: return {{46, 98, 150}, {22, 52, 94}, {128, 176, 224}, {240, 244, 255}};
  }
}

void drawBackground(Canvas& canvas, Font& font, const std::string& title, const std::string& subtitle) {
  // Outside the rounded corners the canvas keeps its initial black; writeMask cuts out the same
  // shape.
  Box panel{0, 0, static_cast<double>(canvas.width), static_cast<double>(canvas.height), PANEL_RADIUS};
  drawBox(canvas, panel, {28, 36, 86}, {70, 26, 74}, {206, 164, 64});
  double cx = canvas.width / 2.0;
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) {
      // Distances from the glow's centre at (cx, 60) are scaled by the canvas size, so the glow is
      // an ellipse. Its alpha is 0.35 in the centre, 0.25 a tenth of the width to the side, and 0
      // from 0.35 on.
      double dx = (x - cx) / canvas.width, dy = (y - 60.0) / canvas.height;
      double glow = std::max(0.0, 0.35 - std::sqrt(dx * dx + dy * dy)) * (panel.inset(BORDER).inside(x, y) ? 1 : 0);
      canvas.blend(x, y, {120, 110, 200}, glow);
    }
  // A dark copy two pixels right and down serves as the shadow, so it has to be drawn before the
  // title itself.
  font.draw(canvas, title, TITLE_PIXELS, cx + 2, 74, {20, 10, 30});
  font.draw(canvas, title, TITLE_PIXELS, cx, 72, {244, 206, 96});
  font.draw(canvas, subtitle, SUBTITLE_PIXELS, cx, 98, {214, 206, 238});
}

// Hot areas are the keys 1 to Count, each a comma-separated list: name, left, top, width, height,
// caption. Items 20, 100, 120, 40 give a box from x 20 to 140 and y 100 to 140. Fewer than six
// items end the run with an error.
void drawButtons(Canvas& canvas, Font& font, const IniFile& skin, State state) {
  int count = skin.readInteger("HOTAREAINFO", "Count", 0);
  for (int n = 1; n <= count; ++n) {
    std::vector<std::string> items = launcher::splitItems(skin.readString("HOTAREAINFO", std::to_string(n), ""), ',');
    if (items.size() < 6) throw std::runtime_error("hot area " + std::to_string(n) + " has too few items");
    auto number = [&](size_t i) { return static_cast<double>(launcher::parseInteger(items[i]).value_or(0)); };
    Box box{number(1), number(2), number(1) + number(3), number(2) + number(4), BUTTON_RADIUS};
    bool disabled = items[0].rfind("DISABLED_", 0) == 0;
    ButtonLook look = lookOf(state, disabled);
    drawBox(canvas, box, look.top, look.bottom, look.border);
    // Shrinks the caption until it leaves 8 pixels free on either side, or stops at size 8 even if
    // it is still too wide.
    int pixels = CAPTION_PIXELS;
    while (pixels > 8 && font.width(items[5], pixels) > box.right - box.left - 16) --pixels;
    // Text hangs from its baseline, so this lies below the middle by about half a capital's
    // height: for y 100 to 140 at size 20, 120 + 7.2 becomes 127.
    int baseline = static_cast<int>((box.top + box.bottom) / 2 + pixels * 0.36);
    font.draw(canvas, items[5], pixels, (box.left + box.right) / 2, baseline, look.text);
  }
}

std::vector<uint8_t> bytesOf(const Canvas& canvas) {
  std::vector<uint8_t> out;
  out.reserve(canvas.pixels.size() * 3);
  for (const Rgb& p : canvas.pixels)
    for (double v : {p.r, p.g, p.b}) out.push_back(static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
  return out;
}

void writeJpeg(const std::string& path, const Canvas& canvas) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("can't write " + path);
  std::vector<uint8_t> rgb = bytesOf(canvas);
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error handler must be in place before jpeg_create_compress, which may already report
  // through it. The standard one prints a message and exits the process, so libjpeg errors don't
  // reach the catch in main.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f);
  info.image_width = static_cast<JDIMENSION>(canvas.width);
  info.image_height = static_cast<JDIMENSION>(canvas.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set before; they also reset the quality, so
  // jpeg_set_quality comes after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, JPEG_QUALITY, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = &rgb[static_cast<size_t>(info.next_scanline) * canvas.width * 3];
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Buffered data may reach the disk only on closing, so a full disk can show up here.
  if (std::fclose(f) != 0) throw std::runtime_error("can't write " + path);
}

// Low byte first, as BMP requires: 0x1234 is stored as 34 12.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// An 8-bit BMP with a two-colour palette: black where the window is, white where it is cut out.
void writeMask(const std::string& path, int width, int height) {
  Box panel{0, 0, static_cast<double>(width), static_cast<double>(height), PANEL_RADIUS};
  // BMP rows are padded to a multiple of four bytes: a width of 301 gives a stride of 304.
  uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
  // File header, info header and two palette entries of four bytes: the pixels start at byte 62.
  uint32_t offset = 14 + 40 + 2 * 4;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  put32(out, offset + stride * height);
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, static_cast<uint32_t>(width));
  // A positive height means the rows are stored bottom up, which is why the loop below starts with
  // the last one.
  put32(out, static_cast<uint32_t>(height));
  put16(out, 1);
  put16(out, 8);
  put32(out, 0);
  put32(out, stride * height);
  put32(out, 2835);
  put32(out, 2835);
  put32(out, 2);
  put32(out, 2);
  put32(out, 0x00000000);
  put32(out, 0x00FFFFFF);
  for (int y = height - 1; y >= 0; --y) {
    // Each pixel is either in or out, tested at its centre, because the two-entry palette has no
    // shades for a smooth edge.
    for (int x = 0; x < width; ++x) out.push_back(panel.inside(x + 0.5, y + 0.5) ? 0 : 1);
    for (uint32_t pad = static_cast<uint32_t>(width); pad < stride; ++pad) out.push_back(0);
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0)
    throw std::runtime_error("can't write " + path);
}

}  // namespace

// Returns 2 for wrong usage, 1 for any exception and 0 on success. Files written before a failure
// are left in the folder.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SKIN.ini FONT.ttf OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  try {
    IniFile skin;
    if (!skin.load(argv[1])) throw std::runtime_error(std::string("can't read ") + argv[1]);
    int width = skin.readInteger("ARTWORK", "Width", 0), height = skin.readInteger("ARTWORK", "Height", 0);
    // A missing Width or Height reads as 0 and is rejected here too, before any canvas is
    // allocated.
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE)
      throw std::runtime_error(std::string(argv[1]) + ": ARTWORK Width and Height must be 1 to MAX_SIDE (2048)");
    std::string title = skin.readString("ARTWORK", "Title", "");
    std::string subtitle = skin.readString("ARTWORK", "Subtitle", "");
    std::string folder = std::string(argv[3]) + "/";
    // Opened before the first output, so an unreadable font leaves no files behind.
    Font font(argv[2]);

    writeMask(folder + skin.readString("BITMAPINFO", "MaskBitmap", ""), width, height);
    const std::pair<const char*, State> pictures[] = {
        {"MouseUpBitmap", State::up}, {"MouseOnBitmap", State::over}, {"MouseDownBitmap", State::down}};
    for (const auto& [key, state] : pictures) {
      // Each state starts from a fresh canvas, since blending over the previous picture would mix
      // the two.
      Canvas canvas(width, height);
      drawBackground(canvas, font, title, subtitle);
      drawButtons(canvas, font, skin, state);
      writeJpeg(folder + skin.readString("BITMAPINFO", key, ""), canvas);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "launcher_skin_art: %s\n", e.what());
    return 1;
  }
  return 0;
}
