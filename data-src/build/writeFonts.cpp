// The four user-interface fonts, rendered from DejaVu with FreeType: glyphs in white with coverage as
// alpha on one palettised texture, the icon glyphs of the text tags drawn as labelled key caps, and
// the fallback glyph as an empty box.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "MediaFiles.h"
#include "core/io/Archive.h"
#include "core/platform/Log.h"
#include "engine/app/FontBlocks.h"
#include "engine/render/Font.h"

namespace {
constexpr const char* DEJAVU_DIR = "/usr/share/fonts/truetype/dejavu/";
constexpr int MIN_TEXTURE_WIDTH = 256;
constexpr int MAX_TEXTURE_SIZE = eBitmap::MAX_TEXTURE_SIZE;
// Empty texels between neighbouring cells, across and down, so that filtered sampling at one
// glyph's edge does not pick up the next glyph.
constexpr int CELL_GAP = 2;
constexpr int LABEL_PERCENT = 60;
constexpr int BYTES_PER_SOURCE_LINE = 24;

// The digitsOnly flag narrows the letters alone; buildFont adds the icons and the fallback box to
// every font.
struct FontRecipe {
  const char* path;  // below media/, as the game reads it
  const char* face;
  int pixelSize;
  bool digitsOnly;
};
// In the order of the built-in font slots.
const FontRecipe FONTS[BUILT_IN_FONT_COUNT] = {
    {"menu/fonts/fontArchive.ar", "DejaVuSans-Bold.ttf", 32, false},
    {"menu/fonts/textFontArchive.ar", "DejaVuSans.ttf", 24, false},
    {"menu/fonts/digitsFontArchive.ar", "DejaVuSansMono-Bold.ttf", 40, true},
    {"menu/fonts/extraFontArchive.ar", "DejaVuSerif-Bold.ttf", 28, false},
};

// No code may repeat here or match a letter's, since buildFont makes a separate glyph from each
// entry without looking for duplicates.
struct Icon {
  char16_t code;
  const char* label;  // UTF-8
};
// Every code an icon tag shows; the low codes are the pad buttons.
const Icon ICONS[] = {
    {0x00, "2"},        {0x02, "1"},        {0x03, "B"},         {0x04, "+"},       {0x05, "\xE2\x88\x92"},
    {0x08, "C"},        {0x10, "Z"},        {0x11, "A"},         {0xE000, "\xE2\x9C\x9A"},
    {0xE001, "\xC2\xAB"}, {0xE002, "O"},    {0xFB01, "A"},       {0xFB02, "B"},     {0xFC00, "1"},
    {0xFC01, "2"},      {0xFC02, "3"},      {0xFC03, "4"},       {0xFC10, "Space"}, {0xFC11, "A"},
    {0xFC12, "W"},      {0xFC13, "S"},      {0xFC14, "D"},       {0xFC15, "Q"},     {0xFC16, "Z"},
    {0xFC17, "Shift"},  {0xFC18, "Shift"},  {0xFC19, "Ctrl"},    {0xFC20, "\xE2\x86\x90"},
    {0xFC21, "\xE2\x86\x91"}, {0xFC22, "\xE2\x86\x92"}, {0xFC23, "\xE2\x86\x93"}, {0xFC24, "Ctrl"},
    {0xFC30, "7"},      {0xFC31, "8"},      {0xFC33, "6"},       {0xFC34, "5"},     {0xFC40, "+"},
    {0xFC41, "\xE2\x88\x92"}, {0xFC42, "\xE2\x86\x91"}, {0xFC43, "\xE2\x86\x93"}, {0xFC44, "\xE2\x86\x90"},
    {0xFC45, "\xE2\x86\x92"}, {0xFC47, "C"}, {0xFC48, "Z"},      {0xFC49, "8"},     {0xFC4A, "7"},
    {0xFC4B, "6"},      {0xFC4C, "5"},      {0xFC4D, "Maj"},     {0xFC4E, "Maj"},   {0xFC4F, "Espace"},
    {0xFC50, "Spatie"}, {0xFC51, "Leertaste"}, {0xFC52, "Spazio"}, {0xFC53, "Espacio"},
};
// Letters beyond ASCII that the languages of the demo use.
const char16_t EXTRA_LETTERS[] = {0x152, 0x153, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x20AC};
// characterSet reads this up to its terminating zero; the digits themselves are added there.
const char16_t DIGIT_SIGNS[] = u" +-.,:/%x";

// One glyph image before packing, its rows stored from the top. A letter is as wide as its
// advance, not its ink, and all cells of one font share the line height.
struct Cell {
  char16_t code;
  int width, height;
  std::vector<uint8_t> alpha;  // width x height coverage
};

// Holds one open face at a time, so open() must come before any cell is made. The face's pixel
// size is shared state: letter() and icon() each set the size they need first, whereas fallback()
// works from the stored measures alone.
class Renderer {
 public:
  Renderer() {
    if (FT_Init_FreeType(&m_library)) eFatal("cannot start FreeType.");
  }
  ~Renderer() {
    // The face goes first: FT_Done_FreeType also destroys the faces of its library, which would
    // leave this handle dangling.
    if (m_face) FT_Done_Face(m_face);
    FT_Done_FreeType(m_library);
  }
  // A copy would release the same FreeType handles a second time.
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void open(const char* face, int pixelSize) {
    if (m_face) FT_Done_Face(m_face);
    m_face = nullptr;
    const std::string path = std::string(DEJAVU_DIR) + face;
    if (FT_New_Face(m_library, path.c_str(), 0, &m_face)) eFatal("cannot open the font '%s'.", path.c_str());
    m_pixelSize = pixelSize;
    setSize(pixelSize);
    // FreeType gives these metrics in 1/64 pixel, and the descender is negative below the
    // baseline. An ascender of 1920 gives 30, a descender of -480 gives -8 as the shift rounds
    // down, and the height becomes 38.
    m_ascender = int(m_face->size->metrics.ascender >> 6);
    m_height = m_ascender - int(m_face->size->metrics.descender >> 6);
  }

  Cell letter(char16_t code) {
    // An earlier icon() may have left the face at the smaller label size.
    setSize(m_pixelSize);
    Cell cell{code, advance(code), m_height, {}};
    cell.alpha.assign(size_t(cell.width * cell.height), 0);
    blit(cell, code, 0, m_ascender, 255, false);
    return cell;
  }

  // A filled key cap with the label cut out of it.
  Cell icon(char16_t code, const char* label) {
    const std::u16string text = utf16(label);
    setSize(m_pixelSize * LABEL_PERCENT / 100);
    int labelWidth = 0;
    for (char16_t c : text) labelWidth += advance(c);
    // With a height of 38 the pad is 6: one pad stays empty outside the cap on each side and
    // another lies between the cap's edge and the label. A short label still gets a cell as wide
    // as it is high.
    const int pad = m_height / 6;
    Cell cell{code, std::max(m_height, labelWidth + 4 * pad), m_height, {}};
    cell.alpha.assign(size_t(cell.width * cell.height), 0);
    const int radius = 2 * pad;
    for (int y = pad; y < cell.height - pad; ++y)
      for (int x = pad; x < cell.width - pad; ++x) {
        // How far the pixel lies beyond the centre of the nearest rounded corner, zero in the
        // straight middle part. With pad 6 and radius 12, x = 6 gives dx = 12: filled where dy is
        // 0, left empty where dy is 12.
        const int dx = std::max({0, pad + radius - x, x - (cell.width - pad - radius - 1)});
        const int dy = std::max({0, pad + radius - y, y - (cell.height - pad - radius - 1)});
        if (dx * dx + dy * dy <= radius * radius) cell.alpha[size_t(y * cell.width + x)] = 255;
      }
    // Centres the label's own line height in the cell, using the metrics of the size set above,
    // not m_ascender. With height 38, ascender 18 and descender -5 this is 61 / 2 - 5 = 25, so the
    // label spans rows 7 to 30.
    const int baseline = (cell.height + int(m_face->size->metrics.ascender >> 6) -
                          int(m_face->size->metrics.descender >> 6)) / 2 + int(m_face->size->metrics.descender >> 6);
    int x = (cell.width - labelWidth) / 2;
    for (char16_t c : text) {
      blit(cell, c, x, baseline, 255, true);
      x += advance(c);
    }
    return cell;
  }

  // An empty box: what a character the font lacks shows.
  Cell fallback() {
    const int width = m_height / 2;
    Cell cell{eFont::FALLBACK_CODE, width, m_height, {}};
    cell.alpha.assign(size_t(width * m_height), 0);
    // A height of 38 gives a width of 19 and a frame from 3 to 16 across and 7 to 31 down, the
    // right and bottom bounds being exclusive.
    const int top = m_height / 5, bottom = m_height - m_height / 5, left = width / 6, right = width - width / 6;
    const int line = std::max(1, m_pixelSize / 16);
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (y < top + line || y >= bottom - line || x < left + line || x >= right - line)
          cell.alpha[size_t(y * width + x)] = 255;
    return cell;
  }

 private:
  void setSize(int pixels) {
    // A width of 0 tells FreeType to use the height for both. The size holds for every later load
    // from this face.
    if (FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(pixels))) eFatal("cannot size the font to %d pixels.", pixels);
  }
  int advance(char16_t code) {
    // A character the face lacks is no error here: FreeType loads the face's own missing-glyph
    // shape instead.
    if (FT_Load_Char(m_face, code, FT_LOAD_DEFAULT)) eFatal("cannot load the character 0x%04X.", unsigned(code));
    // Adding half a pixel, 32/64, rounds to the nearest whole one: 1248, or 19.5 pixels, becomes
    // 20.
    return int((m_face->glyph->advance.x + 32) >> 6);
  }
  // Draws the character with its origin at (x, baseline); a cut-out clears the coverage instead.
  void blit(Cell& cell, char16_t code, int x, int baseline, int strength, bool cutOut) {
    if (FT_Load_Char(m_face, code, FT_LOAD_RENDER)) eFatal("cannot render the character 0x%04X.", unsigned(code));
    // The slot belongs to the face and the next load overwrites it, so its bitmap must be used up
    // before another character is loaded.
    const FT_GlyphSlot slot = m_face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    for (int row = 0; row < int(bitmap.rows); ++row)
      for (int col = 0; col < int(bitmap.width); ++col) {
        const int px = x + slot->bitmap_left + col;
        // bitmap_top counts upwards from the baseline while rows count downwards: baseline 30 and
        // bitmap_top 23 put the first row at 7.
        const int py = baseline - slot->bitmap_top + row;
        // Ink may reach beyond the advance width or the line height; that part is clipped.
        if (px < 0 || py < 0 || px >= cell.width || py >= cell.height) continue;
        const int coverage = bitmap.buffer[row * bitmap.pitch + col] * strength / 255;
        uint8_t& a = cell.alpha[size_t(py * cell.width + px)];
        // Drawing keeps the stronger coverage where glyphs overlap. Cutting out subtracts, so a
        // half-covered edge pixel stays partly opaque and the label's outline remains smooth.
        a = uint8_t(cutOut ? std::max(0, int(a) - coverage) : std::max(int(a), coverage));
      }
  }
  // Expects well-formed UTF-8 of at most three bytes a character, which covers all the labels in
  // ICONS.
  static std::u16string utf16(const char* utf8) {
    std::u16string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
      if (*p < 0x80) {
        out += char16_t(*p++);
      } else if ((*p & 0xE0) == 0xC0) {
        out += char16_t((p[0] & 0x1F) << 6 | (p[1] & 0x3F));
        p += 2;
      } else {
        // The bytes E2 88 92 give 0x2000 | 0x200 | 0x12 = 0x2212, the minus sign.
        out += char16_t((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
        p += 3;
      }
    }
    return out;
  }

  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
  // The recipe's full size; icon() changes the face's size but not this, nor the two measures
  // below.
  int m_pixelSize = 0;
  int m_ascender = 0;
  int m_height = 0;
};

struct Place {
  int x, y;
};

// Rows of cells from the top left; answers the power-of-two height they need.
int packCells(const std::vector<Cell>& cells, int width, std::vector<Place>& places) {
  // buildFont calls this again for each width it tries, so places from the last try must go.
  places.clear();
  int x = 0, y = 0, rowHeight = 0;
  for (const Cell& cell : cells) {
    // A cell that ends exactly at the right edge still fits, as no gap is needed after it.
    if (x + cell.width > width) {
      x = 0;
      y += rowHeight + CELL_GAP;
      rowHeight = 0;
    }
    places.push_back({x, y});
    x += cell.width + CELL_GAP;
    rowHeight = std::max(rowHeight, cell.height);
  }
  // The gap after the last row is not counted; 300 used rows give a height of 512.
  int height = 1;
  while (height < y + rowHeight) height *= 2;
  return height;
}

std::vector<char16_t> characterSet(bool digitsOnly) {
  std::vector<char16_t> codes;
  if (digitsOnly) {
    for (char16_t c = u'0'; c <= u'9'; ++c) codes.push_back(c);
    for (const char16_t* p = DIGIT_SIGNS; *p; ++p) codes.push_back(*p);
  } else {
    for (char16_t c = 0x20; c < 0x7F; ++c) codes.push_back(c);
    // Starting at 0xA1 leaves out the control codes from 0x7F on and the no-break space.
    for (char16_t c = 0xA1; c <= 0xFF; ++c) codes.push_back(c);
    codes.insert(codes.end(), std::begin(EXTRA_LETTERS), std::end(EXTRA_LETTERS));
  }
  return codes;
}

// The bitmap stays unnamed: a named bitmap is archived by its name alone.
eRefPtr<eFont> buildFont(Renderer& renderer, const FontRecipe& recipe) {
  renderer.open(recipe.face, recipe.pixelSize);
  std::vector<Cell> cells;
  for (char16_t code : characterSet(recipe.digitsOnly)) cells.push_back(renderer.letter(code));
  for (const Icon& icon : ICONS) cells.push_back(renderer.icon(icon.code, icon.label));
  cells.push_back(renderer.fallback());
  // Sorting must come before packing, because places and glyphs are matched to cells by index. It
  // also moves the low icon codes, appended after the letters, to the front.
  std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.code < b.code; });
  if (int(cells.size()) > eFont::MAX_GLYPHS)
    eFatal("font '%s': %d glyphs, more than MAX_GLYPHS (%d).", recipe.path, int(cells.size()), eFont::MAX_GLYPHS);

  // The narrowest texture, from MIN_TEXTURE_WIDTH up, that is at least as wide as it is high.
  std::vector<Place> places;
  // Half the minimum, as the loop doubles it before the first try. If 256 needs a height of 512,
  // the next try is 512 wide.
  int width = MIN_TEXTURE_WIDTH / 2;
  int height = 0;
  do {
    width *= 2;
    height = packCells(cells, width, places);
  } while (height > width && width < MAX_TEXTURE_SIZE);
  if (height > MAX_TEXTURE_SIZE)
    eFatal("font '%s': the glyphs need a texture higher than %d.", recipe.path, MAX_TEXTURE_SIZE);

  eRefPtr<eBitmap> bitmap = new eBitmap(width, height, eBitmap::PAL8_RGBA8);
  // Index 0 has alpha 0 in the palette below, so the gaps and unused rows are transparent.
  memset(bitmap->pixels(), 0, size_t(width) * size_t(height));
  uint8_t* palette = bitmap->palette();
  for (int i = 0; i < eBitmap::PALETTE_ENTRIES; ++i) {
    // Entry i is white with alpha i, which lets the cells' coverage be copied in as palette
    // indices. Even the transparent entry is white, so filtering at a glyph's edge does not darken
    // it.
    palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = 255;
    palette[4 * i + 3] = uint8_t(i);
  }
  std::vector<eGlyph> glyphs;
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell& cell = cells[i];
    for (int row = 0; row < cell.height; ++row)
      memcpy(bitmap->pixels() + size_t(places[i].y + row) * width + size_t(places[i].x),
             cell.alpha.data() + size_t(row * cell.width), size_t(cell.width));
    // Position and size are fractions of the texture: x = 64 in a width of 256 is stored as 0.25.
    glyphs.push_back({cell.code, 0, float(places[i].x) / width, float(places[i].y) / float(height),
                      float(cell.width) / width, float(cell.height) / float(height), uint16_t(width),
                      uint16_t(height)});
  }
  eRefPtr<eFont> font = new eFont;
  font->setGlyphs(bitmap.get(), glyphs.data(), int(glyphs.size()));
  font->setName(eString(recipe.path));
  return font;
}

// The archives as byte blocks of a C++ source, written whole through a temporary file.
void writeBlockSource(const char* path, const std::vector<std::vector<uint8_t>>& archives) {
  // The target is replaced only by the final rename, so a failed write leaves an existing source
  // as it was.
  const std::string temporary = std::string(path) + ".tmp";
  FILE* f = fopen(temporary.c_str(), "wb");
  if (!f) eFatal("cannot write '%s'.", temporary.c_str());
  fprintf(f, "// Written by pammaro_fonts: the built-in font archives.\n#include \"engine/app/FontBlocks.h\"\n\n");
  fprintf(f, "namespace {\n");
  for (size_t i = 0; i < archives.size(); ++i) {
    fprintf(f, "const uint8_t FONT_%zu[] = {", i);
    // The line breaks before bytes 0, 24, 48 and so on; the comma after the last byte is valid in
    // an initialiser.
    for (size_t j = 0; j < archives[i].size(); ++j)
      fprintf(f, "%s%u,", j % BYTES_PER_SOURCE_LINE ? "" : "\n", unsigned(archives[i][j]));
    fprintf(f, "\n};\n");
  }
  fprintf(f, "}  // namespace\n\nconst eFontBlock builtInFontBlocks[BUILT_IN_FONT_COUNT] = {\n");
  for (size_t i = 0; i < archives.size(); ++i) fprintf(f, "    {FONT_%zu, int32_t(sizeof FONT_%zu)},\n", i, i);
  fprintf(f, "};\n");
  // The error flag has to be read before fclose ends the stream. fclose can fail too, as it
  // flushes what is still buffered.
  const bool written = !ferror(f);
  if (fclose(f) != 0 || !written || rename(temporary.c_str(), path) != 0) {
    remove(temporary.c_str());
    eFatal("cannot write '%s'.", path);
  }
}
}  // namespace

// The media files and the optional C++ source get the same bytes. A null blockSource writes the
// media files only.
void writeFonts(const char* blockSource) {
  Renderer renderer;
  std::vector<std::vector<uint8_t>> archives;
  for (const FontRecipe& recipe : FONTS) {
    eRefPtr<eFont> font = buildFont(renderer, recipe);
    Archive ar;
    ar.SaveOpen(Archive::SCENE_VERSION);
    eObject* root = font.get();
    ar.SerializeObject(&root);
    ar.SaveClose();
    writeMediaFile(recipe.path, ar.buffer(), ar.length());
    // Copied because the archive is gone at the end of this pass. The order of FONTS carries over
    // to the numbering of the blocks.
    archives.emplace_back(ar.buffer(), ar.buffer() + ar.length());
  }
  if (blockSource) writeBlockSource(blockSource, archives);
}
