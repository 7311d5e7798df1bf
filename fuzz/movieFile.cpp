// A movie file as the player opens it: probed by content whatever its name, its frames decoded into a bitmap of a
// fixed size (clipped) and its sound taken; a fault must be a refusal to open, never a crash or an overrun.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "port/movie/MovieFile.h"

namespace {
constexpr int32_t BITMAP_SIZE = 64;
constexpr int MAX_FRAMES = 8;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzFolder folder("movie");
  folder.write("movie.bik", data, size);
  std::string error;
  std::unique_ptr<portMovieFile> movie = portMovieFile::open(folder / "movie.bik", error);
  if (!movie) return 0;
  if (movie->width() <= 0 || movie->height() <= 0 || movie->width() > portMovieFile::MAX_DIMENSION) abort();
  std::vector<uint8_t> pixels(size_t(BITMAP_SIZE) * BITMAP_SIZE * 3);
  for (int i = 0; i < MAX_FRAMES && movie->decodeFrame(pixels.data(), BITMAP_SIZE * 3, BITMAP_SIZE, BITMAP_SIZE); ++i)
    if (movie->frameNumber() != i + 1 || movie->frameCount() < movie->frameNumber()) abort();
  if (movie->takeAudio().size() % portMovieFile::AUDIO_CHANNELS != 0) abort();
  return 0;
}
