// The palette quantizer against libimagequant, and the BMP and TGA readers against stb_image: the TGA reader on
// images of 128, 512 and 1,024 pixels square stored top down and bottom up, with a hash of the pixels read as the
// result.
#include <benchmark/benchmark.h>
#include <libimagequant.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "core/io/Paths.h"
#include "engine/material/ImageFiles.h"
#include "engine/material/PaletteQuantizer.h"

namespace {
// Times the engine's palette quantizer and its BMP and TGA readers, each beside a library doing
// the same job on the same input. All of them start from the one synthetic picture of photo(): the
// quantizers take its pixels directly, while the readers take file bytes that encoded() has the
// engine's own writers produce before the timed loop begins. The readers finish by hashing their
// last decoded image as the result, and bench/main.cpp prints a ratio only where both sides'
// results agree. The quantizers may produce different images, so they report their quality as a
// PSNR counter instead.
constexpr int SIZE = 512;
// Palette indices are stored as uint8_t, so 256 is the largest count they can address.
constexpr int COLOURS = 256;

// A photograph-like test image: smooth shading, hard-edged shapes and grain, opaque.
const std::vector<uint32_t>& photo() {
  // Built on the first call and shared afterwards; callers fetch it before their timed loop. The
  // fixed seed gives both quantizers the same grain.
  static const std::vector<uint32_t> pixels = [] {
    std::vector<uint32_t> out(SIZE * SIZE);
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> grain(-6, 6);
    for (int y = 0; y < SIZE; ++y)
      for (int x = 0; x < SIZE; ++x) {
        const float u = float(x) / SIZE, v = float(y) / SIZE;
        float r = 128 + 100 * std::sin(6.0f * u + 2.0f * v);
        float g = 110 + 90 * std::cos(4.0f * v - 3.0f * u * v);
        float b = 90 + 80 * std::sin(9.0f * (u - 0.5f) * (v - 0.3f) + 1.0f);
        const float dx = u - 0.35f, dy = v - 0.6f;
        // A disc of radius 0.2 in picture units (0.04 is its square), about 102 of the 512 pixels.
        if (dx * dx + dy * dy < 0.04f) r = 230, g = 200 - 150 * v, b = 40;
        if (u > 0.6f && u < 0.9f && v > 0.1f && v < 0.4f) r = 30 + 60 * u, g = 60, b = 190;
        // Each channel draws its own grain. The clamp matters if the shades are changed: a value
        // outside 0 to 255 would spill into the neighbouring channel when packed.
        auto channel = [&](float c) {
          int value = int(c) + grain(random);
          return uint32_t(value < 0 ? 0 : value > 255 ? 255 : value);
        };
        // Red goes into the lowest byte, so on a little-endian machine the bytes lie in the R, G,
        // B, A order that liq_image_create_rgba reads.
        out[y * SIZE + x] = channel(r) | channel(g) << 8 | channel(b) << 16 | 0xFF000000u;
      }
    return out;
  }();
  return pixels;
}

// Looks every index up in a palette of four bytes an entry and compares red, green and blue; alpha
// is left out. A higher value is a closer match.
double psnr(const std::vector<uint32_t>& original, const uint8_t* indices, const uint8_t* palette) {
  double sum = 0;
  for (size_t i = 0; i < original.size(); ++i)
    for (int c = 0; c < 3; ++c) {
      const double d = double((original[i] >> (8 * c)) & 0xFF) - double(palette[indices[i] * 4 + c]);
      sum += d * d;
    }
  // Averaged over all channel samples, not pixels. A mean squared error of 6.5 gives 10 *
  // log10(65025 / 6.5), about 40 dB; an exact match gives infinity.
  const double mse = sum / double(original.size() * 3);
  return 10 * std::log10(255.0 * 255.0 / mse);
}

void BM_paletteQuantizer(benchmark::State& state) {
  const std::vector<uint32_t>& pixels = photo();
  ePaletteQuantizer quantizer;
  for (auto _ : state) {
    quantizer.run(pixels.data(), SIZE, SIZE, COLOURS);
    benchmark::DoNotOptimize(quantizer.indices());
  }
  // Computed after the loop, from the last pass, so that it costs no measured time.
  state.counters["PSNR"] = psnr(pixels, quantizer.indices(), quantizer.palette());
}

void BM_libimagequant(benchmark::State& state) {
  const std::vector<uint32_t>& pixels = photo();
  std::vector<uint8_t> indices(pixels.size());
  uint8_t palette[COLOURS * 4] = {};
  for (auto _ : state) {
    // Attributes, image and result are made and destroyed in every pass, so their cost is part of
    // the measured time.
    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, COLOURS);
    liq_image* image = liq_image_create_rgba(attr, pixels.data(), SIZE, SIZE, 0);
    liq_result* result = nullptr;
    if (liq_image_quantize(image, attr, &result) != LIQ_OK) {
      state.SkipWithError("libimagequant failed");
      break;
    }
    // Remapping comes before the palette is fetched, because libimagequant may still refine the
    // palette while it remaps.
    liq_write_remapped_image(result, image, indices.data(), indices.size());
    const liq_palette* p = liq_get_palette(result);
    // The palette belongs to the result and must be copied before liq_result_destroy. The library
    // may return fewer than 256 entries; the rest stay zero and no index refers to them.
    for (unsigned i = 0; i < p->count; ++i) memcpy(palette + i * 4, &p->entries[i], 4);
    liq_result_destroy(result);
    liq_image_destroy(image);
    liq_attr_destroy(attr);
  }
  state.counters["PSNR"] = psnr(pixels, indices.data(), palette);
}

// The image written by our own writer, as file bytes: the photograph scaled to side pixels square.
std::string encoded(const char* name, int32_t format, void (*save)(const eString&, const eBitmap&), int side) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pammaro-material-bench";
  std::filesystem::create_directories(folder);
  // The writers take a bare file name, so the game directory is pointed at the temporary folder
  // first. It is a global setting and stays there after the folder is removed.
  setGameDirectory(folder.c_str());
  eBitmap bitmap(side, side, eBitmap::RGBA8);
  const std::vector<uint32_t>& pixels = photo();
  // Nearest-pixel scaling: column 5 reads source column 20 at side 128 and column 2 at side 1,024,
  // where each source pixel fills a block of two by two.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) bitmap.setPixel(x, y, pixels[size_t(y * SIZE / side) * SIZE + size_t(x * SIZE / side)]);
  bitmap.convertTo(format);
  save(name, bitmap);
  std::ifstream in(folder / name, std::ios::binary);
  // The extra parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  return bytes;
}

// 1,024 pixels square, encoded once, so that both BMP benchmarks decode identical bytes.
const std::string& bmpFile() {
  static const std::string bytes = encoded("bench.bmp", eBitmap::RGB8, bmpSave, SIZE * 2);
  return bytes;
}

// The writer stores rows top down; the bottom-up file holds them the other way round, as most TGA files do.
std::string tgaFile(int side, bool bottomUp) {
  std::string bytes = encoded("bench.tga", eBitmap::RGBA8, tgaWrite, side);
  if (!bottomUp) return bytes;
  constexpr size_t DESCRIPTOR = 17;
  constexpr char TOP_DOWN = 0x20;
  // With this bit cleared the header declares the first stored row to be the bottom one. The rows
  // are then reversed to match, so the picture, and its hash, should equal that of the top-down
  // file.
  bytes[DESCRIPTOR] = char(bytes[DESCRIPTOR] & ~TOP_DOWN);
  // Holds only for uncompressed pixels of four bytes that start right after the header.
  const size_t row = size_t(side) * 4, first = TGA_HEADER_SIZE;
  // Swaps rows from the outside in: at side 128, row 0 with row 127, up to row 63 with row 64.
  for (int y = 0; y < side / 2; ++y)
    std::swap_ranges(bytes.begin() + ptrdiff_t(first + y * row), bytes.begin() + ptrdiff_t(first + (y + 1) * row),
                     bytes.begin() + ptrdiff_t(first + (side - 1 - y) * row));
  return bytes;
}

// FNV-1a in 64 bits. It depends on byte order, so flipped rows or exchanged channels change the
// result.
uint64_t hashBytes(const uint8_t* p, size_t n) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

template <eRefPtr<eBitmap> (*Load)(eImageInputStream&)>
void readOurs(benchmark::State& state, const std::string& file) {
  // Declared outside the loop so that the last decoded image is still there to be hashed.
  eRefPtr<eBitmap> bitmap;
  for (auto _ : state) {
    eImageInputStream stream;
    stream.openMemory(file.data(), int32_t(file.size()), "bench");
    bitmap = Load(stream);
    benchmark::DoNotOptimize(bitmap->pixels());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
  // The shift leaves 52 bits, which a double holds exactly. The length presumes four bytes a
  // pixel, as stbLoad asks of stb_image.
  setBenchResult(state, double(hashBytes(bitmap->pixels(), size_t(bitmap->width() * bitmap->height() * 4)) >> 12));
}

stbi_uc* stbLoad(const std::string& file, int& w, int& h) {
  int n = 0;
  // The final 4 makes stb_image deliver RGBA whatever the file holds; n receives the file's own
  // channel count and is not used.
  return stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()), int(file.size()), &w, &h, &n, 4);
}

// Each pass frees the pixels of the pass before; the last ones are hashed.
void readStb(benchmark::State& state, const std::string& file) {
  stbi_uc* last = nullptr;
  int w = 0, h = 0;
  for (auto _ : state) {
    stbi_uc* pixels = stbLoad(file, w, h);
    if (!pixels) {
      state.SkipWithError(stbi_failure_reason());
      break;
    }
    benchmark::DoNotOptimize(pixels);
    // On the first pass this is null, which stbi_image_free accepts.
    stbi_image_free(last);
    last = pixels;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
  if (last) setBenchResult(state, double(hashBytes(last, size_t(w * h * 4)) >> 12));
  stbi_image_free(last);
}

void BM_bmpLoad(benchmark::State& state) { readOurs<bmpLoad>(state, bmpFile()); }
void BM_stbBmp(benchmark::State& state) { readStb(state, bmpFile()); }
void BM_tgaLoad(benchmark::State& state) { readOurs<tgaLoad>(state, tgaFile(int(state.range(0)), false)); }
void BM_stbTga(benchmark::State& state) { readStb(state, tgaFile(int(state.range(0)), false)); }
void BM_tgaLoadBottomUp(benchmark::State& state) { readOurs<tgaLoad>(state, tgaFile(int(state.range(0)), true)); }
void BM_stbTgaBottomUp(benchmark::State& state) { readStb(state, tgaFile(int(state.range(0)), true)); }
}  // namespace

BENCHMARK(BM_paletteQuantizer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_libimagequant)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bmpLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stbBmp)->Unit(benchmark::kMicrosecond);
// The TGA sizes must be the same for both sides of a ratio: main pairs runs by their argument
// string and passes over a size that only one side has.
BENCHMARK(BM_tgaLoad)->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stbTga)->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_tgaLoadBottomUp)->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stbTgaBottomUp)->Arg(128)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCH_RATIO(BM_paletteQuantizer, BM_libimagequant)
BENCH_RATIO(BM_bmpLoad, BM_stbBmp)
BENCH_RATIO(BM_tgaLoad, BM_stbTga)
BENCH_RATIO(BM_tgaLoadBottomUp, BM_stbTgaBottomUp)
