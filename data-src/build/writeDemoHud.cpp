// The demo level's heads-up display: the frame drawn over the energy bar, the radar's picture and point, and the
// dialogue line's text and voice in every language.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "LanguageTexts.h"
#include "MediaFiles.h"
#include "synthSound.h"

namespace {
constexpr int32_t FRAME_WIDTH = 136;
constexpr int32_t FRAME_HEIGHT = 56;
constexpr int32_t RIM = 4;
constexpr int32_t RADAR_SIZE = 128;
constexpr int32_t POINT_SIZE = 16;
constexpr float PI = 3.14159265f;
// The voice: syllables of a low tone, loud enough for the mouth to open.
constexpr int VOICE_RATE = 22050;
constexpr float VOICE_SECONDS = 2.5f;
constexpr float VOICE_HERTZ = 170;
constexpr float SYLLABLES_PER_SECOND = 3.5f;
constexpr float VOICE_LEVEL = 14000;
// The voice languages of the demo: "nl" speaks with the English voices.
constexpr const char* VOICE_LANGUAGES[] = {"pl", "en", "de", "es", "it", "fr"};

void writeTga(const char* path, const std::string& tga) { writeMediaFile(path, tga.data(), int32_t(tga.size())); }

// A dark green disc with a light rim and cross hairs.
std::string radarPicture() {
  return tgaImage(RADAR_SIZE, RADAR_SIZE, [](int32_t x, int32_t y) {
    const float c = float(RADAR_SIZE - 1) / 2;
    const float r = std::hypot(float(x) - c, float(y) - c);
    if (r > c) return 0x00000000u;
    if (r > c - 3 || std::abs(float(x) - c) < 0.6f || std::abs(float(y) - c) < 0.6f) return 0xE060F080u;
    return 0x90104018u;
  });
}

// A red dot with a soft edge.
std::string pointPicture() {
  return tgaImage(POINT_SIZE, POINT_SIZE, [](int32_t x, int32_t y) {
    const float c = float(POINT_SIZE - 1) / 2;
    const float r = std::hypot(float(x) - c, float(y) - c);
    const uint32_t alpha = r > c ? 0 : r > c - 2 ? 0x80 : 0xFF;
    return alpha << 24 | 0x00FF3020u;
  });
}

std::vector<int16_t> voiceFrames() {
  std::vector<int16_t> frames(size_t(VOICE_SECONDS * VOICE_RATE));
  for (size_t i = 0; i < frames.size(); ++i) {
    const float t = float(i) / VOICE_RATE;
    const float syllable = std::fabs(std::sin(PI * SYLLABLES_PER_SECOND * t));
    frames[i] = int16_t(VOICE_LEVEL * syllable * std::sin(2 * PI * VOICE_HERTZ * t));
  }
  return frames;
}

}  // namespace

const LanguageText HUD_TEXTS[] = {
    {DEMO_GREETING_TAG, 1,
     {u"Witaj w ogrodzie! Znajd\u017a studni\u0119.", u"Welcome to the garden! Find the well.",
      u"Willkommen im Garten! Finde den Brunnen.", u"\u00a1Bienvenido al jard\u00edn! Busca el pozo.",
      u"Benvenuto nel giardino! Trova il pozzo.", u"Bienvenue au jardin ! Trouve le puits.",
      u"Welkom in de tuin! Zoek de put."}},
};
const int HUD_TEXT_COUNT = int(sizeof HUD_TEXTS / sizeof HUD_TEXTS[0]);

// A golden rim with a clear middle, so that the bar shows through it.
void writeDemoHud() {
  writeTga("menu/UserInterface/energyFrame.tga",
           tgaImage(FRAME_WIDTH, FRAME_HEIGHT, [](int32_t x, int32_t y) {
             const bool rim = x < RIM || y < RIM || x >= FRAME_WIDTH - RIM || y >= FRAME_HEIGHT - RIM;
             return rim ? 0xFF30B0E0u : 0x00000000u;
           }));
  writeTga("menu/ui/radar.tga", radarPicture());
  writeTga("menu/uiMP/point.tga", pointPicture());
  const std::vector<uint8_t> voice = makeWave(voiceFrames(), 1, VOICE_RATE);
  for (const char* language : VOICE_LANGUAGES)
    writeMediaFile((std::string("sound/voices_") + language + "/" + DEMO_GREETING_TAG + ".wav").c_str(),
                   voice.data(), int32_t(voice.size()));
}
