// The demo's sounds: footstep and landing waves for every surface kind of the translation table, looping
// ambient waves (a hum, the rain and the well's water), the start countdown's beeps, and the music tracks the music manager
// loads (44.1 kHz stereo Ogg Vorbis).
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "MediaFiles.h"
#include "core/platform/Log.h"
#include "synthSound.h"

namespace {
constexpr int EFFECT_RATE = 22050;
constexpr int MUSIC_RATE = 44100;
constexpr float MUSIC_QUALITY = 0.3f;
constexpr float STEP_SECONDS = 0.12f;
constexpr float LANDING_SECONDS = 0.25f;
constexpr float SCRAPE_SECONDS = 0.5f;
constexpr float RAIN_SECONDS = 2.0f;
constexpr float BEEP_SECONDS = 0.3f;

// How a surface sounds under a foot: the pitch of its knock, how much of it is noise, how fast it dies away.
struct Surface {
  const char* name;
  float hertz;
  float noise;
  float decay;
};
constexpr Surface SURFACES[] = {
    {"Soft", 90, 0.7f, 30}, {"Snow", 60, 0.9f, 18}, {"Wood", 220, 0.3f, 40},
    {"Stone", 400, 0.4f, 55}, {"Sand", 120, 0.95f, 25}, {"Metal", 900, 0.2f, 20},
};

// A decaying knock mixed with noise from a fixed-seed generator, so the files are reproducible.
std::vector<int16_t> knock(const Surface& s, float seconds, uint32_t seed) {
  const size_t n = size_t(seconds * EFFECT_RATE);
  std::vector<int16_t> out(n);
  uint32_t state = seed;
  for (size_t i = 0; i < n; ++i) {
    state = state * 1664525u + 1013904223u;
    const float t = float(i) / EFFECT_RATE;
    const float noise = float(int32_t(state >> 8) - (1 << 23)) / float(1 << 23);
    const float body = std::sin(2 * 3.14159265f * s.hertz * t);
    const float v = std::exp(-s.decay * t) * (s.noise * noise + (1 - s.noise) * body);
    out[i] = int16_t(std::lround(v * 20000));
  }
  return out;
}

void writeWave(const std::string& path, const std::vector<uint8_t>& image) {
  writeMediaFile(path.c_str(), image.data(), int32_t(image.size()));
}

void writeMusic(const char* name, const std::vector<float>& left, const std::vector<float>& right) {
  const std::vector<uint8_t> ogg = encodeOgg(left, right, 2, MUSIC_RATE, MUSIC_QUALITY);
  if (ogg.empty()) eFatal("music/%s.ogg: the Vorbis encoder refused the stream.", name);
  writeMediaFile((std::string("music/") + name + ".ogg").c_str(), ogg.data(), int32_t(ogg.size()));
}

// A few bars of a chord progression, the melody left and the bass right of centre.
void writeTheme(const char* name, const float* roots, int bars, float barSeconds) {
  std::vector<float> left, right;
  for (int b = 0; b < bars; ++b) {
    const std::vector<float> melody = tone(roots[b] * 2, barSeconds, MUSIC_RATE, 0.25f);
    const std::vector<float> fifth = tone(roots[b] * 3, barSeconds, MUSIC_RATE, 0.12f);
    const std::vector<float> bass = tone(roots[b], barSeconds, MUSIC_RATE, 0.3f);
    for (size_t i = 0; i < melody.size(); ++i) {
      left.push_back(melody[i] + fifth[i] + 0.5f * bass[i]);
      right.push_back(0.5f * melody[i] + fifth[i] + bass[i]);
    }
  }
  writeMusic(name, left, right);
}
}  // namespace

void writeSoundFiles() {
  for (const Surface& s : SURFACES) {
    for (int k = 1; k <= 2; ++k) {
      writeWave(std::string("sound/quib/step") + s.name + std::to_string(k) + ".wav",
                makeWave(knock(s, STEP_SECONDS, uint32_t(k) * 7919u), 1, EFFECT_RATE));
    }
    writeWave(std::string("sound/quib/landing") + s.name + ".wav",
              makeWave(knock(s, LANDING_SECONDS, 104729u), 1, EFFECT_RATE));
  }
  const Surface& soft = SURFACES[0];
  for (int k = 1; k <= 2; ++k) {
    writeWave("sound/quib/stepSoftSlow" + std::to_string(k) + ".wav",
              makeWave(knock(soft, STEP_SECONDS * 1.5f, uint32_t(k) * 15485863u), 1, EFFECT_RATE));
    writeWave("sound/characters/pelikan/stepSoft" + std::to_string(k) + ".wav",
              makeWave(knock(soft, STEP_SECONDS, uint32_t(k) * 32452843u), 1, EFFECT_RATE));
    writeWave("sound/characters/pelikan/step" + std::to_string(k) + ".wav",
              makeWave(knock(SURFACES[2], STEP_SECONDS, uint32_t(k) * 49979687u), 1, EFFECT_RATE));
  }
  const std::vector<float> hum = tone(110, 2.0f, EFFECT_RATE, 0.3f);
  std::vector<int16_t> ambient(hum.size());
  for (size_t i = 0; i < hum.size(); ++i) ambient[i] = int16_t(std::lround(hum[i] * 32767));
  writeWave("sound/demo/hum.wav", makeWave(ambient, 1, EFFECT_RATE, 0, uint32_t(ambient.size())));
  // Rain: filtered noise, looped.
  std::vector<int16_t> rain(size_t(RAIN_SECONDS * EFFECT_RATE));
  uint32_t state = 2654435761u;
  float low = 0;
  for (int16_t& v : rain) {
    state = state * 1664525u + 1013904223u;
    low += 0.35f * (float(int32_t(state >> 8) - (1 << 23)) / float(1 << 23) - low);
    v = int16_t(std::lround(low * 9000));
  }
  writeWave("sound/ambients/rain.wav", makeWave(rain, 1, EFFECT_RATE, 0, uint32_t(rain.size())));
  // The pushed crate's scrape: rougher noise, looped while it moves.
  std::vector<int16_t> scrape(size_t(SCRAPE_SECONDS * EFFECT_RATE));
  for (int16_t& v : scrape) {
    state = state * 1664525u + 1013904223u;
    low += 0.6f * (float(int32_t(state >> 8) - (1 << 23)) / float(1 << 23) - low);
    v = int16_t(std::lround(low * 7000));
  }
  writeWave("sound/demo/crateScrape.wav", makeWave(scrape, 1, EFFECT_RATE, 0, uint32_t(scrape.size())));
  // The well's water: a low murmur of slow noise, looped.
  std::vector<int16_t> well(size_t(RAIN_SECONDS * EFFECT_RATE));
  for (int16_t& v : well) {
    state = state * 1664525u + 1013904223u;
    low += 0.05f * (float(int32_t(state >> 8) - (1 << 23)) / float(1 << 23) - low);
    v = int16_t(std::lround(low * 30000));
  }
  writeWave("sound/demo/wellWater.wav", makeWave(well, 1, EFFECT_RATE, 0, uint32_t(well.size())));
  // The start countdown: two low beeps and a high one.
  const struct {
    const char* name;
    float hertz;
  } beeps[] = {{"ready", 440}, {"steady", 440}, {"go", 880}};
  for (const auto& beep : beeps) {
    const std::vector<float> t = tone(beep.hertz, BEEP_SECONDS, EFFECT_RATE, 0.4f);
    std::vector<int16_t> samples(t.size());
    for (size_t i = 0; i < t.size(); ++i) samples[i] = int16_t(std::lround(t[i] * 32767));
    writeWave(std::string("sound/readySteadyGo/") + beep.name + ".wav", makeWave(samples, 1, EFFECT_RATE));
  }

  const float theme[] = {220.0f, 174.61f, 261.63f, 196.0f};
  writeTheme("theme", theme, 4, 1.5f);
  const float start[] = {261.63f, 196.0f};
  writeTheme("sp_start", start, 2, 1.0f);
  const float menu[] = {196.0f, 220.0f};
  writeTheme("menu", menu, 2, 1.0f);
  const std::vector<float> silence(MUSIC_RATE / 2, 0.0f);
  writeMusic("empty", silence, silence);
}
