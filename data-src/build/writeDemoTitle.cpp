// The title's demo data: the pictures of the world maps (landscape, film strips, board, buttons, one tile and one
// animated picture per level), their image lists and story movies, the loading screen's five scenes, the score
// bubble, the map actors of the two hubs and the goal flag of the game levels, and the title's texts.
#include "DemoTitle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DemoFlow.h"
#include "DemoLevel.h"
#include "MediaFiles.h"
#include "core/platform/Log.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/Bitmap.h"
#include "engine/material/ImageFiles.h"
#include "engine/material/Material.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

namespace {
// Nothing sits between the header and the pixels: the ID length and colour map bytes stay zero, so
// the first pixel starts at byte 18.
constexpr size_t TGA_HEADER_SIZE = 18;
// In the TGA descriptor byte 0x20 puts the first row at the top and the low four bits give the
// alpha depth, here 8.
constexpr uint8_t TGA_TOP_LEFT_WITH_ALPHA = 0x28;
constexpr const char* MAP_FOLDER = "menu/UserInterface/worldMap/";
constexpr const char* LOADING_FOLDER = "menu/UserInterface/loadingScreen/";
constexpr const char* COMMON_FOLDER = "menu/UserInterface/Common/";
constexpr int MAP_LEVELS = 40;
// Matches the number of colours in worldColour; the closing tile world7.tga is written apart from
// this count.
constexpr int MAP_WORLDS = 6;
// The pictures differ only in which half is darkened, chosen by zero or non-zero index, so a third
// frame would repeat the second.
constexpr int LEVEL_FRAMES = 2;
constexpr const char* OUTRO_LANGUAGES[] = {"de", "en", "es", "fr", "it", "nl"};
// The story movies: one per level of the first world, then the chapters' intro and outro.
constexpr int MOVIE_LEVELS = 9;
constexpr int32_t MOVIE_WIDTH = 480, MOVIE_HEIGHT = 272, MOVIE_FRAMES = 12;
// Half the side of the goal's square base. The height is four times this, which makes a box of 50
// × 50 × 100 units.
constexpr float GOAL_HALF = 25;
// Margin added around the goal box on every side for the actor's ALBox.
constexpr float GOAL_REACH = 60;

// Members are in r, g, b, a order, which the brace initialisers rely on; Canvas::write reorders
// them for the file.
struct Rgba {
  uint8_t r, g, b, a;
};
constexpr Rgba CLEAR{0, 0, 0, 0};

// A picture drawn with a few shapes, written as a 32-bit TGA with its rows from the top.
class Canvas {
 public:
  Canvas(int w, int h, Rgba fill) : m_w(w), m_h(h), m_pixels(size_t(w) * size_t(h), fill) {}
  // Clips to the canvas, so callers may pass shapes that hang over an edge: x = -4 with w = 10
  // fills columns 0 to 5. A zero or negative size draws nothing. Pixels are replaced, alpha
  // included, not blended, so later shapes cover earlier ones.
  void rect(int x, int y, int w, int h, Rgba c) {
    for (int j = std::max(0, y); j < std::min(m_h, y + h); ++j)
      for (int i = std::max(0, x); i < std::min(m_w, x + w); ++i) at(i, j) = c;
  }
  // The four bands lie inside the picture and overlap at the corners, which is harmless because
  // rect replaces pixels.
  void border(int thickness, Rgba c) {
    rect(0, 0, m_w, thickness, c);
    rect(0, m_h - thickness, m_w, thickness, c);
    rect(0, 0, thickness, m_h, c);
    rect(m_w - thickness, 0, thickness, m_h, c);
  }
  // Tests each canvas pixel against the ellipse equation, so parts outside the canvas are never
  // touched. Both radii must be non-zero because they are divisors.
  void ellipse(float cx, float cy, float rx, float ry, Rgba c) {
    for (int j = 0; j < m_h; ++j)
      for (int i = 0; i < m_w; ++i) {
        const float dx = (float(i) - cx) / rx, dy = (float(j) - cy) / ry;
        if (dx * dx + dy * dy <= 1) at(i, j) = c;
      }
  }
  void verticalGradient(Rgba top, Rgba bottom) {
    for (int j = 0; j < m_h; ++j) {
      // Dividing by m_h - 1 makes the last row reach the bottom colour exactly: for 128 rows, row
      // 127 gives t = 1. A canvas of one row would divide by zero, so it takes the top colour.
      const float t = m_h > 1 ? float(j) / float(m_h - 1) : 0;
      const Rgba c{mix(top.r, bottom.r, t), mix(top.g, bottom.g, t), mix(top.b, bottom.b, t), mix(top.a, bottom.a, t)};
      rect(0, j, m_w, 1, c);
    }
  }
  // Decimal digits in a 3 × 5 block font, each cell `cell` pixels.
  void number(int value, int x, int y, int cell, Rgba c) {
    // The value must not be negative: a minus sign has no entry in DIGITS and would index before
    // the table.
    const std::string digits = std::to_string(value);
    // Digits advance by four cells, three for the glyph and one for the gap. With cell 6 and x =
    // 8, the second digit starts at 32 and ends before 50.
    for (size_t d = 0; d < digits.size(); ++d) glyph(DIGITS[digits[d] - '0'], x + int(d) * 4 * cell, y, cell, c);
  }
  // Letters missing from LETTERS draw nothing and raise no error, so a new letter needs its
  // pattern added there first.
  void letter(char l, int x, int y, int cell, Rgba c) {
    for (const Letter& known : LETTERS)
      if (known.name == l) glyph(known.rows, x, y, cell, c);
  }
  void write(const std::string& path) const {
    std::string tga(TGA_HEADER_SIZE, '\0');
    tga[2] = 2;  // uncompressed true colour
    // Sizes are 16-bit, low byte first: a width of 256 is stored as 0 then 1.
    tga[12] = char(m_w & 0xFF);
    tga[13] = char(m_w >> 8);
    tga[14] = char(m_h & 0xFF);
    tga[15] = char(m_h >> 8);
    // Bits per pixel; it must agree with the four bytes appended for each pixel below.
    tga[16] = 32;
    tga[17] = char(TGA_TOP_LEFT_WITH_ALPHA);
    // TGA stores blue first, so red and blue change places against Rgba. The rows go out in memory
    // order, which the top-left flag above makes correct.
    for (const Rgba& p : m_pixels) {
      tga += char(p.b);
      tga += char(p.g);
      tga += char(p.r);
      tga += char(p.a);
    }
    writeMediaFile(path.c_str(), tga.data(), int32_t(tga.size()));
  }

 private:
  struct Letter {
    char name;
    // Fifteen characters, five rows of three from the top, where '1' is a filled cell. The digit 1
    // reads 010, 110, 010, 010, 111.
    const char* rows;
  };
  static constexpr const char* DIGITS[10] = {"111101101101111", "010110010010111", "111001111100111",
                                             "111001111001111", "101101111001001", "111100111001111",
                                             "111100111101111", "111001010010010", "111101111101111",
                                             "111101111001111"};
  static constexpr Letter LETTERS[] = {{'E', "111100111100111"}, {'O', "111101101101111"},
                                       {'X', "101101010101101"}, {'M', "101111111101101"}};
  // Works in float so that a falling channel (b below a) does not wrap, then truncates: 110 to 200
  // at t = 0.5 gives 155. t must stay within 0 to 1 for the result to fit a byte.
  static uint8_t mix(uint8_t a, uint8_t b, float t) { return uint8_t(float(a) + (float(b) - float(a)) * t); }
  void glyph(const char* rows, int x, int y, int cell, Rgba c) {
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 3; ++i)
        if (rows[j * 3 + i] == '1') rect(x + i * cell, y + j * cell, cell, cell, c);
  }
  // Does no bounds check; rect clips first and ellipse loops only over the canvas.
  Rgba& at(int x, int y) { return m_pixels[size_t(y) * size_t(m_w) + size_t(x)]; }

  int m_w, m_h;
  // Row by row from the top, m_w * m_h entries; at() and write() both depend on this order.
  std::vector<Rgba> m_pixels;
};

// Writes one picture name per line, ended by CR LF. The callers give names relative to the folder
// the list itself is in: countdown/count3.tga for a list in the map folder, but a bare
// carriage_0.tga for the one in carriage/.
void writeList(const std::string& path, const std::vector<std::string>& pictures) {
  std::string text;
  for (const std::string& p : pictures) text += p + "\r\n";
  writeMediaFile(path.c_str(), text.data(), int32_t(text.size()));
}

// A tile of the colour of its world with its number.
Canvas numberedTile(int number, Rgba colour) {
  // Room for two digits: at cell 6 they span columns 8 to 49. A third would start at 56 and be cut
  // off at the tile's right edge.
  Canvas c(64, 64, colour);
  c.border(3, Rgba{40, 30, 20, 255});
  c.number(number, 8, 14, 6, Rgba{255, 255, 255, 255});
  return c;
}

// Takes a world index from zero, while the picture files count from one. Indices past the last
// colour start over; a negative one is not allowed.
Rgba worldColour(int world) {
  constexpr Rgba COLOURS[] = {{60, 140, 70, 255}, {70, 100, 170, 255}, {170, 120, 50, 255},
                              {140, 60, 140, 255}, {160, 60, 60, 255}, {90, 90, 90, 255}};
  return COLOURS[world % 6];
}

void writeMapPictures() {
  const std::string f = MAP_FOLDER;
  Canvas background(256, 128, CLEAR);
  background.verticalGradient(Rgba{110, 170, 230, 255}, Rgba{200, 230, 250, 255});
  background.rect(0, 96, 256, 32, Rgba{90, 150, 70, 255});
  background.write(f + "background.tga");
  Canvas perforation(32, 128, Rgba{30, 25, 20, 255});
  // Holes start at rows 8, 40, 72 and 104, leaving 8 rows free at both ends. Copies stacked
  // vertically therefore keep the same 16-row gap across the joint.
  for (int y = 8; y < 128; y += 32) perforation.rect(10, y, 12, 16, Rgba{235, 235, 225, 255});
  perforation.write(f + "perforacja.tga");
  Canvas cursor(128, 64, CLEAR);
  // Row j is 2j pixels wide around column 64, giving a triangle with its point up. Row 0 has no
  // width and draws nothing; row 39 spans columns 25 to 102.
  for (int j = 0; j < 40; ++j) cursor.rect(64 - j, 12 + j, 2 * j, 1, Rgba{250, 220, 60, 230});
  cursor.write(f + "cursor.tga");
  Canvas cloud(128, 64, CLEAR);
  cloud.ellipse(64, 36, 60, 24, Rgba{255, 255, 255, 220});
  // Has the same translucent colour as the first ellipse; since drawing replaces pixels, the
  // overlap does not become denser.
  cloud.ellipse(46, 26, 28, 20, Rgba{255, 255, 255, 220});
  cloud.write(f + "cloud.tga");
  Canvas selection(128, 128, CLEAR);
  selection.border(6, Rgba{255, 230, 40, 255});
  selection.write(f + "selection.tga");
  Canvas map(128, 128, Rgba{225, 205, 160, 255});
  map.letter('M', 40, 34, 12, Rgba{120, 80, 40, 255});
  map.write(f + "map.tga");
  // The board's top is drawn from 26 units above the screen (of its 96): the roof starts below that, its rim in
  // sight.
  constexpr int TOP_HEIGHT = 64, ROOF_FROM = 18, RIM = 4;
  const Rgba rim{70, 45, 20, 255};
  Canvas top(256, TOP_HEIGHT, CLEAR);
  // The 64 rows cover 96 units, so the 26 units above the screen take 26 * 64 / 96 = 17.3 rows,
  // and row 18 is the first one fully in sight. The rim must be drawn after this fill, or the fill
  // would cover it.
  top.rect(0, ROOF_FROM, 256, TOP_HEIGHT - ROOF_FROM, Rgba{120, 80, 40, 255});
  top.rect(0, ROOF_FROM, 256, RIM, rim);
  top.rect(0, TOP_HEIGHT - RIM, 256, RIM, rim);
  top.rect(0, ROOF_FROM, RIM, TOP_HEIGHT - ROOF_FROM, rim);
  top.rect(256 - RIM, ROOF_FROM, RIM, TOP_HEIGHT - ROOF_FROM, rim);
  top.write(f + "boardTop.tga");
  Canvas stand(16, 128, Rgba{100, 65, 30, 255});
  stand.write(f + "boardStand.tga");
  Canvas bottom(256, 16, Rgba{120, 80, 40, 255});
  bottom.write(f + "boardBottom.tga");
  Canvas board(256, 256, Rgba{230, 215, 180, 255});
  board.border(8, Rgba{150, 105, 55, 255});
  board.write(f + "boardBackground.tga");
  Canvas camera(64, 128, CLEAR);
  camera.rect(8, 40, 48, 32, Rgba{40, 40, 40, 255});
  // Drawn after the body so that it shows on top; the post below starts at row 72, exactly where
  // the body ends.
  camera.ellipse(32, 56, 10, 10, Rgba{150, 200, 255, 255});
  camera.rect(28, 72, 8, 56, Rgba{80, 60, 40, 255});
  camera.write(f + "cameraPlaying.tga");
  Canvas frame(128, 128, CLEAR);
  frame.border(5, Rgba{50, 35, 20, 255});
  frame.write(f + "frame.tga");
  Canvas locked(64, 64, Rgba{110, 110, 110, 255});
  locked.letter('X', 14, 10, 9, Rgba{60, 60, 60, 255});
  locked.write(f + "locked-texture.tga");

  std::vector<std::string> countdown;
  // Counts down so that the list holds the pictures in the order 3, 2, 1.
  for (int i = 3; i >= 1; --i) {
    Canvas c(64, 64, Rgba{30, 30, 30, 255});
    c.number(i, 24, 17, 6, Rgba{255, 255, 255, 255});
    const std::string name = "countdown/count" + std::to_string(i) + ".tga";
    c.write(f + name);
    countdown.push_back(name);
  }
  writeList(f + "movieCountdown.ifl", countdown);
  std::vector<std::string> carriage;
  // The two wheels swap heights between the frames, 50 and 48 against 48 and 50, so alternating
  // the pictures makes the carriage rock.
  for (int i = 0; i < 2; ++i) {
    Canvas c(128, 64, CLEAR);
    c.rect(16, 14, 96, 32, Rgba{170, 40, 40, 255});
    c.ellipse(36, 50 - i * 2, 12, 12, Rgba{30, 30, 30, 255});
    c.ellipse(92, 48 + i * 2, 12, 12, Rgba{30, 30, 30, 255});
    const std::string name = "carriage_" + std::to_string(i) + ".tga";
    c.write(f + "carriage/" + name);
    carriage.push_back(name);
  }
  writeList(f + "carriage/carriage.ifl", carriage);

  eBitmap intro(64, 64, eBitmap::RGB8);
  // Walks the pixels as packed groups of three bytes. The third byte rises from 120 to 183 and
  // starts over every 64 pixels, while the other two stay at 200.
  for (int32_t i = 0; i < 64 * 64; ++i) {
    uint8_t* p = intro.pixels() + i * 3;
    p[0] = p[1] = uint8_t(200);
    p[2] = uint8_t(120 + (i % 64));
  }
  bmpSave(eString((f + "movie_countdown_jasne.bmp").c_str()), intro);
  // File names count from 1 and colours from 0, hence w - 1.
  for (int w = 1; w <= MAP_WORLDS; ++w) numberedTile(w, worldColour(w - 1)).write(f + "world" + std::to_string(w) + ".tga");
  for (const char* language : OUTRO_LANGUAGES) {
    Canvas outro(64, 64, Rgba{230, 200, 60, 255});
    outro.letter('O', 22, 17, 6, Rgba{90, 60, 20, 255});
    outro.write(f + "world_o_" + language + ".tga");
  }
  Canvas end(64, 64, Rgba{40, 40, 40, 255});
  end.letter('E', 22, 17, 6, Rgba{200, 200, 200, 255});
  end.write(f + "world7.tga");

  // World w holds the levels from 1 + 9w on; every level index the single-player map shows has its pictures.
  for (int level = 1; level <= MAP_LEVELS; ++level) {
    // The colour changes at levels 10, 19, 26 and 33; levels 33 to 40 share index 4. The groups
    // are not of equal size, so the index cannot be had by dividing the level number.
    const Rgba colour = worldColour(level <= 9 ? 0 : level <= 18 ? 1 : level <= 25 ? 2 : level <= 32 ? 3 : 4);
    char tile[16], folder[16];
    // The tile name pads the number to two digits and the folder to three: level 7 gives
    // level07.tga and lev_007/.
    snprintf(tile, sizeof tile, "level%.2d.tga", level);
    snprintf(folder, sizeof folder, "lev_%03d/", level);
    numberedTile(level, colour).write(f + tile);
    std::vector<std::string> frames;
    for (int i = 0; i < LEVEL_FRAMES; ++i) {
      Canvas picture(64, 64, colour);
      // Frame 0 darkens the upper half and frame 1 the lower, so a playing list visibly flickers.
      // The number comes afterwards to stay readable over the dark band.
      picture.rect(0, i ? 32 : 0, 64, 32, Rgba{uint8_t(colour.r / 2), uint8_t(colour.g / 2), uint8_t(colour.b / 2), 255});
      picture.number(level, 8, 14, 6, Rgba{255, 255, 255, 255});
      const std::string name = "picture" + std::to_string(i) + ".tga";
      picture.write(f + folder + name);
      frames.push_back(name);
    }
    writeList(f + folder + "level.ifl", frames);
  }

  struct Button {
    const char* name;
    int w, h;
    Rgba colour;
  };
  constexpr Button BUTTONS[] = {{"playBtn", 128, 64, {80, 170, 80, 255}},
                                {"playChapterBtn", 128, 64, {80, 140, 190, 255}},
                                {"backBtn", 128, 64, {190, 120, 60, 255}},
                                {"camera", 64, 64, {60, 60, 60, 255}}};
  for (const Button& b : BUTTONS) {
    // The index s is also used below to pick the look: 0 is normal, 1 brightened, 2 with a thick
    // border.
    const char* suffixes[] = {"", "Hovered", "Pressed"};
    for (int s = 0; s < 3; ++s) {
      const uint8_t lift = uint8_t(s == 1 ? 50 : 0);
      Canvas c(b.w, b.h, CLEAR);
      // The sums are done in int and capped at 255 before narrowing, so a bright colour cannot
      // wrap round to a dark one.
      c.rect(4, 4, b.w - 8, b.h - 8,
             Rgba{uint8_t(std::min(255, b.colour.r + lift)), uint8_t(std::min(255, b.colour.g + lift)),
                  uint8_t(std::min(255, b.colour.b + lift)), 255});
      // The face starts 4 pixels in, so a border of 3 leaves a clear line one pixel wide between
      // them. The pressed border of 6 covers that line and the edge of the face.
      c.border(s == 2 ? 6 : 3, Rgba{30, 30, 30, 255});
      c.write(f + b.name + suffixes[s] + ".tga");
    }
  }

  const std::string common = COMMON_FOLDER;
  numberedTile(1, Rgba{70, 120, 190, 255}).write(common + "ekrany_001.tga");
  numberedTile(2, Rgba{190, 80, 70, 255}).write(common + "ekrany_002.tga");
  Canvas remote(32, 64, Rgba{240, 240, 240, 255});
  remote.write(common + "wii_control.tga");
  Canvas bubble(64, 64, CLEAR);
  bubble.ellipse(32, 28, 30, 22, Rgba{255, 255, 255, 240});
  // Starts at row 44, above the ellipse's lowest point at row 50, so the tail joins the bubble
  // without a gap.
  bubble.rect(14, 44, 8, 14, Rgba{255, 255, 255, 240});
  bubble.write("menu/UserInterface/shapeRecognition/dymek.tga");
}

void writeLoadingPictures() {
  const std::string f = LOADING_FOLDER;
  struct Picture {
    const char* name;
    int w, h;
    Rgba colour;
  };
  // Names may include a subfolder, since they are appended directly to the loading folder's path.
  constexpr Picture PICTURES[] = {
      {"pammarologo.tga", 256, 128, {230, 170, 40, 255}}, {"pammarologo_FR.tga", 256, 128, {60, 90, 200, 255}},
      {"gun.tga", 128, 64, {60, 60, 70, 255}},            {"pocisk.tga", 32, 16, {200, 180, 60, 255}},
      {"boomlogo.tga", 64, 64, {250, 120, 30, 255}},      {"kaktus/kaktus.tga", 64, 128, {50, 150, 60, 255}},
      {"kaktus/kaktus_small.tga", 16, 32, {60, 160, 70, 255}}, {"kaktus/ground.tga", 128, 16, {190, 150, 90, 255}},
      {"kaktus/gora.tga", 64, 64, {150, 120, 100, 255}},  {"sejf/kestleowie.tga", 128, 64, {100, 70, 130, 255}},
      {"sejf/dynamit.tga", 64, 32, {200, 40, 40, 255}},   {"sejf/lont.tga", 32, 8, {120, 100, 60, 255}},
      {"sejf/lont_02.tga", 32, 8, {250, 200, 50, 255}},   {"sejf/sejf.tga", 64, 64, {90, 100, 110, 255}},
      {"wybuch/boom_gwiazdka.tga", 128, 128, {255, 220, 60, 255}}, {"wagonik/tory.tga", 32, 32, {110, 80, 50, 255}},
      {"wagonik/kestleowie_02.tga", 64, 64, {130, 70, 110, 255}}, {"wybuch/eksplozja.tga", 64, 32, {255, 140, 40, 255}},
      {"wybuch/lont_03.tga", 32, 4, {120, 100, 60, 255}}, {"wybuch/dynamit_02.tga", 64, 32, {210, 50, 50, 255}},
  };
  for (const Picture& p : PICTURES) {
    Canvas c(p.w, p.h, CLEAR);
    // The radii are half the picture's size, so the ellipse fills the canvas and only the corners
    // stay clear.
    c.ellipse(float(p.w) / 2, float(p.h) / 2, float(p.w) / 2, float(p.h) / 2, p.colour);
    c.write(f + p.name);
  }
  std::vector<std::string> horse, train;
  for (int i = 0; i < 3; ++i) {
    Canvas h(64, 64, CLEAR);
    h.rect(12, 20, 40, 18, Rgba{140, 90, 50, 255});
    // The legs move towards each other by 6 pixels a frame, from columns 16 and 40 to 22 and 34,
    // and coincide at 28 in the last one.
    h.rect(16 + i * 6, 38, 6, 20, Rgba{100, 60, 30, 255});
    h.rect(40 - i * 6, 38, 6, 20, Rgba{100, 60, 30, 255});
    const std::string name = "konik" + std::to_string(i) + ".tga";
    h.write(f + "kon_animacja/" + name);
    horse.push_back(name);
    Canvas t(128, 32, CLEAR);
    t.rect(8, 6, 100, 18, Rgba{60, 60, 140, 255});
    // The block keeps its top at row 0 and shrinks from 8 to 6 to 4 rows, which is what sets the
    // three train frames apart.
    t.rect(96, 0, 8, 8 - i * 2, Rgba{180, 180, 180, 255});
    const std::string trainName = "ciuchcia" + std::to_string(i) + ".tga";
    t.write(f + "ciuchcia/" + trainName);
    train.push_back(trainName);
  }
  writeList(f + "kon_animacja/konik.ifl", horse);
  writeList(f + "ciuchcia/ciuchcia.ifl", train);
}

void writeMapMovies() {
  for (int level = 1; level <= MOVIE_LEVELS; ++level) {
    char path[32];
    // Gives 01.bik to 09.bik; the buffer of 32 characters leaves ample room for the path.
    snprintf(path, sizeof path, "movies/new/%02i.bik", level);
    writeDemoMovie(path, MOVIE_FRAMES, MOVIE_WIDTH, MOVIE_HEIGHT);
  }
  writeDemoMovie("movies/new/intro.bik", MOVIE_FRAMES, MOVIE_WIDTH, MOVIE_HEIGHT);
  writeDemoMovie("movies/new/outro.bik", MOVIE_FRAMES, MOVIE_WIDTH, MOVIE_HEIGHT);
}

// Ties a level's exact name to its tags. The tag strings begin with a space, so they can be put
// straight after other text.
struct LevelTags {
  const char* level;
  const char* tags;
};
// The front end and the garden form the first group; the well opens when the garden is finished.
constexpr LevelTags LEVEL_TAGS[] = {
    {"demo_menu", " [levelParam=1]"},
    {"demo_garden", " [levelParam=2] [iflSpeed=0.1]"},
    {"demo_well", " [levelParam=1] [iflSpeed=0.2]"},
    {"mp_garden", " [duel]"},
};
}  // namespace

// Compares whole names, case included. An unlisted level falls through to the last return, so the
// result is never null. The pointers refer to string literals, and the caller must not free them.
const char* demoLevelTags(const char* level) {
  for (const LevelTags& t : LEVEL_TAGS)
    if (strcmp(t.level, level) == 0) return t.tags;
  return "";
}

// Creates one actor under the front end's scene; the flag picks both its name and its script
// class, which must stay a matching pair.
void addWorldMap(eScene* frontEnd, bool multiplayer) {
  auto* actor = new Actor(multiplayer ? "worldMapMP" : "worldMap", frontEnd);
  actor->className = multiplayer ? "scripts/title/WorldMapMP.def" : "scripts/title/WorldMap.def";
}

void addLevelGoal(eScene* level) {
  eNode* environment = level->findChild("global_env");
  // The level needs its global_env group before this call. The isKindOf test is what makes the
  // static_cast below valid.
  if (!environment || !environment->isKindOf<eGroup>()) eFatal("the demo level has no global_env.");
  auto* actor = new Actor("levelGoal", static_cast<eGroup*>(environment));
  actor->className = "scripts/title/LevelGoal.def";
  // Places the actor at the goal's foot; the mesh below is therefore given around the origin,
  // without the goal's coordinates.
  actor->setPositionXYZ(DEMO_GOAL_X, DEMO_GOAL_Y, 0);
  eRefPtr<eMaterial> flag = solidMaterial("title_goal", 250, 250, 250);
  auto* mesh = new egeo::Box("levelGoal_mesh", actor, flag.get(),
                             eBox3{{-GOAL_HALF, -GOAL_HALF, 0}, {GOAL_HALF, GOAL_HALF, 4 * GOAL_HALF}});
  addFaceNormals(mesh->geoSet());
  // 25 + 60 = 85 units from the goal's centre to each side.
  const float reach = GOAL_HALF + GOAL_REACH;
  // Unlike the mesh, this box includes the goal's position, so moving the goal must change both
  // the actor and the box. In height it runs from -85 to 100 + 85 = 185.
  actor->setALBox(new eALBox(actor, eALBoxCoords{{DEMO_GOAL_X - reach, DEMO_GOAL_Y - reach, -reach, DEMO_GOAL_X + reach,
                                                  DEMO_GOAL_Y + reach, 4 * GOAL_HALF + reach}}));
}

// Writes the files only; the map actors and the goal are added to their scenes by addWorldMap and
// addLevelGoal. The three steps share no state and do not depend on their order.
void writeDemoTitle() {
  writeMapPictures();
  writeLoadingPictures();
  writeMapMovies();
}

// The title's texts, in the order of languageFiles.cpp's LANGUAGES (pl en de es it fr nl).
const LanguageText TITLE_TEXTS[] = {
    {"mulitplayer", 0, {u"Gra w kilka os\u00f3b", u"Party game", u"Partyspiel", u"Juego en grupo", u"Gioco di gruppo", u"Jeu \u00e0 plusieurs", u"Groepsspel"}},
    {"player_selection", 0, {u"Wyb\u00f3r graczy", u"Choose the players", u"Spieler w\u00e4hlen", u"Elige los jugadores", u"Scegli i giocatori", u"Choisir les joueurs", u"Kies de spelers"}},
    {"players_count", 0, {u"Gracze", u"Players", u"Spieler", u"Jugadores", u"Giocatori", u"Joueurs", u"Spelers"}},
    {"default_player_name", 0, {u"GRACZ", u"PLAYER", u"SPIELER", u"JUGADOR", u"GIOCAT", u"JOUEUR", u"SPELER"}},
    {"playMP", 0, {u"Pojedynek", u"Duel", u"Duell", u"Duelo", u"Duello", u"Duel", u"Duel"}},
    {"tooltip_play_duel_pc", 0, {u"Dwaj gracze naraz, na podzielonym ekranie.", u"Two players at once, in split screen.", u"Zwei Spieler zugleich, geteilter Bildschirm.", u"Dos jugadores a la vez, pantalla dividida.", u"Due giocatori insieme, schermo diviso.", u"Deux joueurs \u00e0 la fois, \u00e9cran partag\u00e9.", u"Twee spelers tegelijk, gedeeld scherm."}},
    {"tooltip_play_sequence_pc", 0, {u"Gracze po kolei.", u"The players in turn.", u"Die Spieler nacheinander.", u"Los jugadores por turnos.", u"I giocatori a turno.", u"Les joueurs \u00e0 tour de r\u00f4le.", u"De spelers om de beurt."}},
    {"press_minus_to_back_to_level_selection", 0, {u"Minus: wyb\u00f3r poziomu", u"Minus: back to the levels", u"Minus: zur\u00fcck zu den Levels", u"Menos: volver a los niveles", u"Meno: torna ai livelli", u"Moins : retour aux niveaux", u"Min: terug naar de levels"}},
};
// Taken from the array itself, so a new row is counted without a change here; it has to follow the
// full definition, where the array's size is known.
const int TITLE_TEXT_COUNT = int(sizeof TITLE_TEXTS / sizeof TITLE_TEXTS[0]);
