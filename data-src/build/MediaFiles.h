#pragma once
// The demo-data builder: one writer per kind of data, each writing its files below media/.
#include <cstdint>
#include <string>

class eGeoSet;
class eObject;

// Writes one file whole below the media folder (the game directory while building), making its folders.
void writeMediaFile(const char* path, const void* data, int32_t n);
// Writes the object graph as a scene-version archive below the media folder.
void writeArchiveFile(const char* path, eObject* root);

void writeConfigFile();
void writeLanguageFiles();
// The four font archives; with a path, also a C++ source holding them as the built-in byte blocks.
void writeFonts(const char* blockSource);
// The waves under sound/ and the music tracks under music/.
void writeSoundFiles();
// The menus' pictures under menu/ and their sounds under sound/menu/.
void writeDemoMenu();
// The item totals of the demo's levels and the game camera's shake track.
void writeDemoSession();
void writeDemoHud();
// Every script class of data-src/scripts, and the constants files (.inc) they include, under scripts/.
void writeScripts();
// The box builder gives no normals: each triangle of the set gets its face normal.
void addFaceNormals(eGeoSet* set);

// An uncompressed 32-bit TGA, rows from the bottom; colour (x, y), y from the top, gives b, g, r, a from the low
// byte up.
template <typename Colour>
std::string tgaImage(int32_t w, int32_t h, Colour colour) {
  constexpr int32_t TGA_HEADER_BYTES = 18;
  std::string tga(TGA_HEADER_BYTES, '\0');
  tga[2] = 2;
  tga[12] = char(w & 0xFF), tga[13] = char(w >> 8);
  tga[14] = char(h & 0xFF), tga[15] = char(h >> 8);
  tga[16] = 32;
  tga[17] = 8;  // alpha bits
  for (int32_t y = h - 1; y >= 0; --y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t bgra = colour(x, y);
      for (int shift = 0; shift < 32; shift += 8) tga += char((bgra >> shift) & 0xFF);
    }
  return tga;
}

// A square tgaImage of the pixel function, whose y counts from the bottom row, written below the media folder.
template <typename Pixel>
void writeSquareTga(const std::string& path, int32_t size, Pixel pixel) {
  const std::string tga = tgaImage(size, size, [&](int32_t x, int32_t y) { return pixel(x, size - 1 - y); });
  writeMediaFile(path.c_str(), tga.data(), int32_t(tga.size()));
}
