// The demo's minigame: the piano music box level. Its hero carries the minigame frame, the piano and its HUD bar;
// the builder writes the hero's script, the level's settings, the MIDI songs (one for a player alone, one for a
// duel), the piano's note samples and the result sounds synthesised here, the frame's and the bar's pictures, the
// tutorial scene's hero and dog models, and the texts of the screens.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DemoFlow.h"
#include "DemoLevel.h"
#include "DemoMinigame.h"
#include "DemoScene.h"
#include "LanguageTexts.h"
#include "MediaFiles.h"
#include "effects/particles/ParticleEmiter.h"
#include "effects/particles/ParticleSet.h"
#include "engine/anim/Track.h"
#include "engine/material/Bitmap.h"
#include "engine/material/MaterialState.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/render/Light.h"
#include "engine/scene/Environment.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/Material.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "minigames/MusicBoxPiano.h"
#include "minigames/noteName.h"
#include "synthSound.h"

namespace {
// The pixel data start right after these 18 bytes, because the bytes for an image id and a colour
// map stay zero in the header that writePicture builds.
constexpr int32_t TGA_HEADER_BYTES = 18;
// Both the synthesis and the wave files use this rate. If a note were computed for one rate and
// stored with another, it would play at the wrong pitch and length.
constexpr int SAMPLE_RATE = 22050;
constexpr float PI = 3.14159265f;

// ---- pictures ----

// An uncompressed 32-bit TGA, rows from the bottom; the colour of (x, y), y from the top, as r, g, b, a.
struct Rgba {
  // The member order is not the file's order: writePicture swaps red and blue when it stores a
  // pixel. An alpha of 0 is fully clear and 255 is opaque.
  uint8_t r, g, b, a;
};
// Calls the colour function once per pixel and appends the result to one string, which then goes
// out in a single write. The function sees y counted from the top although the rows are stored
// from the bottom, so the drawing code can think in screen coordinates.
void writePicture(const std::string& path, int32_t w, int32_t h, const std::function<Rgba(int32_t, int32_t)>& colour) {
  std::string tga(TGA_HEADER_BYTES, '\0');
  // Type 2 is uncompressed true colour, which is why the pixels can be appended as they are.
  tga[2] = 2;
  // Width and height are 16-bit with the low byte first. A width of 128 gives the bytes 0x80 and
  // 0, and a width of 300 gives 0x2C and 1. Sizes above 65535 do not fit.
  tga[12] = char(w & 0xFF), tga[13] = char(w >> 8);
  tga[14] = char(h & 0xFF), tga[15] = char(h >> 8);
  tga[16] = 32;
  // The 8 declares eight alpha bits per pixel. The origin bits in the same byte stay clear, which
  // means that the first stored row is the bottom one.
  tga[17] = 8;
  // Has to run downwards to match the bottom origin in the header; an upward loop would turn the
  // pictures upside down.
  for (int32_t row = h - 1; row >= 0; --row)
    for (int32_t x = 0; x < w; ++x) {
      const Rgba c = colour(x, row);
      // A 32-bit TGA pixel is stored as blue, green, red, alpha.
      tga += char(c.b), tga += char(c.g), tga += char(c.r), tga += char(c.a);
    }
  writeMediaFile(path.c_str(), tga.data(), int32_t(tga.size()));
}

// Opaque unless an alpha is given, so the callers below pass a fourth value just for see-through
// panels and discs.
Rgba solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return {r, g, b, a}; }

// A disc of the colour on a clear square.
void writeDisc(const std::string& path, int32_t size, Rgba colour) {
  // The lambda copies the colour and the size, so it depends on no local variable by reference.
  writePicture(path, size, size, [=](int32_t x, int32_t y) {
    // Distance of the pixel's centre from the middle of the square, as a fraction of the radius: 0
    // in the middle, 1 on the rim. The half pixel keeps the disc symmetric for even sizes.
    const float d = std::hypot(float(x) + 0.5f - size / 2.0f, float(y) + 0.5f - size / 2.0f) / (size / 2.0f);
    // The alpha stays full up to three quarters of the radius and then falls to zero at the rim,
    // which softens the edge. With a colour alpha of 255, d = 0.875 gives 0.125 * 4 = 0.5 and so
    // an alpha of 127.
    return d <= 1 ? Rgba{colour.r, colour.g, colour.b, uint8_t(colour.a * std::fmin(1.0f, (1 - d) * 4))}
                  : Rgba{0, 0, 0, 0};
  });
}

// A triangle pointing up or down, lighter for the hovered and darker for the pressed form.
void writeArrowButton(const std::string& base, bool up) {
  // The suffix becomes part of the file name, with the empty one for the resting form. The level
  // sets red and green alike while blue stays at 80, so the three forms are shades of one yellow.
  const struct {
    const char* suffix;
    uint8_t level;
  } forms[] = {{"", 200}, {"Hovered", 255}, {"Pressed", 140}};
  for (const auto& f : forms)
    writePicture(base + f.suffix + ".tga", 32, 32, [&](int32_t x, int32_t y) {
      // Mirrors the rows for the upward arrow, so that one test serves both directions.
      const int32_t row = up ? 31 - y : y;
      // The triangle narrows as row grows. At row 5 it takes |x - 16| up to 12, which is 25 pixels
      // wide; at row 30 just x = 16 is left. Without the flip this tip lies at the bottom, so the
      // arrow points down.
      const bool inside = std::abs(x - 16) * 2 <= 30 - row && row > 4;
      return inside ? solid(f.level, f.level, 80) : Rgba{0, 0, 0, 0};
    });
}

void writeFramePictures() {
  const std::string tutorials = "menu/UserInterface/tutorials/";
  const std::string common = tutorials + "common/";
  // The text box: a pale panel with a dark rim; its mask darkens only the rim further.
  writePicture(common + "box.tga", 128, 128, [](int32_t x, int32_t y) {
    // Distance to the nearest border, 0 on the outermost pixels. The rim is therefore 4 pixels
    // wide on all four sides, and the 127 has to follow the picture size if that changes.
    const int32_t edge = std::min(std::min(x, y), std::min(127 - x, 127 - y));
    return edge < 4 ? solid(60, 40, 20, 230) : solid(245, 235, 200, 215);
  });
  writePicture(common + "boxMask.tga", 128, 128, [](int32_t x, int32_t y) {
    // Same distance as for the box, but with a rim of 2 pixels, so the mask covers the outer half
    // of the box's 4-pixel rim and is clear elsewhere.
    const int32_t edge = std::min(std::min(x, y), std::min(127 - x, 127 - y));
    return edge < 2 ? solid(20, 10, 0, 255) : Rgba{0, 0, 0, 0};
  });
  // Red rises from 90 in the top row to 90 + 6 * 15 = 180 in the bottom one. A taller picture
  // needs a smaller step, because the sum must stay within a byte.
  writePicture(common + "bar.tga", 64, 16, [](int32_t, int32_t y) { return solid(uint8_t(90 + 6 * y), 30, 30, 220); });
  writeArrowButton(common + "btnUp", true);
  writeArrowButton(common + "btnDown", false);
  writePicture(tutorials + "musicbox/backgr.tga", 128, 128, [](int32_t x, int32_t y) {
    // The divisors keep the channels within a byte: at the far corner (127, 127) they reach 61, 82
    // and 183.
    return solid(uint8_t(30 + x / 4), uint8_t(40 + y / 3), uint8_t(120 + (x + y) / 4));
  });
  writePicture(tutorials + "end_of_level/black.tga", 8, 8, [](int32_t, int32_t) { return solid(0, 0, 0); });
  writePicture(tutorials + "end_of_level/light.tga", 64, 64, [](int32_t x, int32_t y) {
    // The glow is centred at (32, 20), above the middle of the picture, and reaches 48 pixels.
    const float d = std::hypot(float(x) - 32, float(y) - 20) / 48;
    // The clamp matters in the lower corners: (0, 63) is about 54 pixels from the centre, so 1 - d
    // is negative there, and converting a negative float to an unsigned byte is undefined.
    return Rgba{255, 250, 200, uint8_t(120 * std::fmax(0.0f, 1 - d))};
  });
  const Rgba medals[4] = {solid(230, 190, 40), solid(200, 200, 210), solid(190, 120, 60), solid(110, 110, 110)};
  // The files are numbered from 1 while the array starts at 0, so medals[0], the gold one, becomes
  // medal1.tga.
  for (int i = 0; i < 4; ++i) writeDisc("menu/UserInterface/medale/medal" + std::to_string(i + 1) + ".tga", 32, medals[i]);
  writePicture("menu/UserInterface/medale/verticalBorder.tga", 4, 32, [](int32_t, int32_t) { return solid(220, 220, 255); });
  writePicture("menu/UserInterface/medale/horizontalBorder.tga", 32, 4, [](int32_t, int32_t) { return solid(220, 220, 255); });
  writePicture("menu/UserInterface/worldMap/hallOfFame.tga", 64, 64, [](int32_t x, int32_t y) {
    const int32_t edge = std::min(std::min(x, y), std::min(63 - x, 63 - y));
    return edge < 2 ? solid(200, 170, 60) : solid(20, 30, 60, 200);
  });
  writePicture("menu/UserInterface/cursors/comics.tga", 32, 32, [](int32_t x, int32_t y) {
    // The shape is bounded by the left edge, the diagonal x = y and the falling line x + y = 39.
    // Its tip is the top left pixel (0, 0).
    const bool arrow = x <= y && x + y < 40 && x < 20;
    // Pixels lying exactly on one of the three bounding lines turn black and the rest of the arrow
    // white, so the cursor shows on dark and light backgrounds.
    return arrow ? (x == y || x == 0 || x + y == 39 ? solid(0, 0, 0) : solid(255, 255, 255)) : Rgba{0, 0, 0, 0};
  });
}

void writeBarPictures() {
  const std::string box = "menu/UserInterface/musicBox/";
  // Red for left and green for right is the same pairing that writeDemoMinigame uses for the note
  // bursts, so a change of a hand's colour belongs in both places.
  writeDisc(box + "left.tga", 32, solid(230, 60, 60));
  writeDisc(box + "right.tga", 32, solid(60, 200, 80));
  writeDisc(box + "leftAlternative.tga", 32, solid(230, 160, 60));
  writeDisc(box + "rightAlternative.tga", 32, solid(60, 160, 230));
  writePicture(box + "timeBar.tga", 16, 4, [](int32_t, int32_t) { return solid(255, 255, 255); });
  const char* ratings[] = {"ok", "good", "great", "perfect"};
  for (int i = 0; i < 4; ++i)
    writePicture(box + ratings[i] + ".tga", 64, 16, [i](int32_t, int32_t) { return solid(uint8_t(120 + 40 * i), 200, 80); });
  const std::string common = "menu/UserInterface/Common/";
  writePicture(common + "tanczenie/pasek.tga", 64, 32, [](int32_t, int32_t y) {
    // The shade runs from 40 at the top to 40 + 4 * 31 = 164 at the bottom.
    return solid(uint8_t(40 + 4 * y), uint8_t(40 + 4 * y), 90, 210);
  });
  writeDisc(common + "tanczenie/kolko.tga", 64, solid(255, 255, 255, 200));
  writeDisc(common + "loading.tga", 64, solid(180, 180, 255, 220));
  // Green grows from 100 on the left to 100 + 2 * 63 = 226 on the right, close to the limit of a
  // byte for this width.
  writePicture(common + "loading_bar.tga", 64, 8, [](int32_t x, int32_t) { return solid(80, uint8_t(100 + 2 * x), 255); });
}

// The sparks that burst from a hit note's ring, red for the left hand and green for the right.
void writeNoteBurst(const char* path, uint8_t r, uint8_t g, uint8_t b) {
  // Eight pixels are enough for a soft dot; the loops and the distance formula follow this
  // constant, so it can be changed alone.
  constexpr int32_t SIZE = 8;
  // Held by a reference-counted pointer, as are the material and the emitter, so this function
  // needs no explicit delete for them.
  eRefPtr<eBitmap> dot = new eBitmap(SIZE, SIZE, eBitmap::RGBA8);
  for (int32_t y = 0; y < SIZE; ++y)
    for (int32_t x = 0; x < SIZE; ++x) {
      const float d = std::hypot(float(x) + 0.5f - SIZE / 2.0f, float(y) + 0.5f - SIZE / 2.0f) / (SIZE / 2.0f);
      // Packs alpha into the top byte and red into the lowest, which puts the bytes in the order
      // r, g, b, a in little-endian memory. The colour is the same across the whole square and
      // just the alpha fades: at (4, 4) d is about 0.18, which gives an alpha of 209, and the
      // corners are clear.
      dot->setPixel(x, y, uint32_t(uint8_t(255 * std::fmax(0.0f, 1 - d))) << 24 | uint32_t(b) << 16 | uint32_t(g) << 8 | r);
    }
  eRefPtr<eMaterial> spark = new eMaterial(dot.get());
  spark->setName("note_spark");
  auto* state = new eMaterialState;
  // Unlit with full emissive colour, so the sparks keep their own brightness whatever lamps the
  // level has.
  state->setLit(false);
  state->emissive = {1, 1, 1, 1};
  spark->setState(state);
  spark->setTwoSided(true);
  // Clears the blend bits first and then sets additive blending, so the other flags survive,
  // including what the call before may have set. Without the clearing, an earlier blend mode would
  // be mixed into the new one.
  spark->setFlags(uint8_t((spark->flags() & ~eMaterial::BLEND_MASK) | eMaterial::TM_ADDITIVE << eMaterial::BLEND_SHIFT));
  eRefPtr<ePointEmiter> burst = new ePointEmiter;
  burst->setName("note_burst");
  burst->setSpread(180);
  burst->getGlobalCtrl().loop = 0;
  burst->getGlobalCtrl().setPeriod(8);
  auto* sparks = new eParticleSet;
  sparks->setName("note_sparks");
  sparks->setEmissionRate(6);
  sparks->setLife(14);
  // The maximum equals the emission rate of 6 times the emitter's period of 8.
  sparks->setMaximum(48);
  sparks->setSpreads(0.3f, 0.3f, 0.3f, 0.5f);
  // Speed and alpha share these keys: both go from 3 at key 0 to 0.2 at key 1. Changing one of
  // them alone means splitting this loop.
  for (eLinearCtrl* c : {&sparks->posCtrl()->speed, &sparks->colorCtrl()->alpha}) c->addKey(0, 3), c->addKey(1, 0.2f);
  // Two equal keys of zero, so the sparks get no rise of their own and their motion is left to the
  // speed curve.
  sparks->posCtrl()->rise.addKey(0, 0);
  sparks->posCtrl()->rise.addKey(1, 0);
  sparks->posCtrl()->size.addKey(0, 6);
  sparks->posCtrl()->size.addKey(1, 2);
  // The colour keys take fractions, hence the division by 255. The spark starts in the hand's
  // colour and ends white.
  sparks->colorCtrl()->colour.addKey(0, float(r) / 255, float(g) / 255, float(b) / 255);
  sparks->colorCtrl()->colour.addKey(1, 1, 1, 1);
  sparks->setMaterial(spark.get());
  burst->attachChild(sparks);
  // Baking comes after the last key has been added to the controllers, so a new curve has to be
  // set up above this line.
  sparks->bakeControllers();
  // Reads the maximum back from the set, so setMaximum must have run before.
  sparks->resize(sparks->maximum());
  // Just the emitter is passed; the particle set goes with it as its child.
  writeArchiveFile(path, burst.get());
}

// ---- sounds ----

std::vector<int16_t> pcm(const std::vector<float>& samples) {
  std::vector<int16_t> out(samples.size());
  // Clamps before scaling, because a sum of harmonics beyond 1 would otherwise overflow the 16-bit
  // sample and turn into a loud crack. 1 becomes 32767 and -1 becomes -32767.
  for (size_t i = 0; i < samples.size(); ++i) out[i] = int16_t(std::lround(std::fmax(-1.0f, std::fmin(1.0f, samples[i])) * 32767));
  return out;
}

// Takes samples in the range -1 to 1, made at SAMPLE_RATE; louder ones are cut off by pcm.
void writeWave(const std::string& path, const std::vector<float>& samples) {
  const std::vector<uint8_t> image = makeWave(pcm(samples), 1, SAMPLE_RATE);
  writeMediaFile(path.c_str(), image.data(), int32_t(image.size()));
}

// Equal temperament around key 69, the A of 440 Hz. Twelve keys double the frequency: 81 gives 880
// Hz, and 60 gives about 261.6 Hz.
float keyHertz(int key) { return 440.0f * std::pow(2.0f, float(key - 69) / 12); }

// A note of the key lasting the seconds, each sample the voice's value at the time for the key's frequency.
template <class Voice>
std::vector<float> synthNote(int key, float seconds, Voice voice) {
  const float f = keyHertz(key);
  // The length is cut to whole samples: half a second gives 11025. The time passed to the voice
  // starts at 0 and stays below the given seconds.
  std::vector<float> out(size_t(seconds * SAMPLE_RATE));
  for (size_t i = 0; i < out.size(); ++i) out[i] = voice(f, float(i) / SAMPLE_RATE);
  return out;
}

// A struck string: a few harmonics that die away.
std::vector<float> pianoNote(int key) {
  // Time constant in seconds: the loudness drops to about 37 % after each quarter of a second. At
  // the end of the 0.7 seconds some 6 % is left.
  constexpr float DECAY = 0.25f;
  return synthNote(key, 0.7f, [](float f, float t) {
    float v = 0;
    // The harmonics are weighted 1, 1/4, 1/9 and 1/16, which gives a mellow tone. Their sum is at
    // most about 1.42, and times the 0.45 below that is 0.64, so the note stays clear of the clamp
    // in pcm.
    for (int h = 1; h <= 4; ++h) v += std::sin(2 * PI * f * float(h) * t) / float(h * h);
    // The ramp t * 400 reaches full loudness after 2.5 milliseconds; together with the sines
    // starting at zero it keeps the attack free of a click.
    return 0.45f * std::fmin(1.0f, t * 400) * std::exp(-t / DECAY) * v;
  });
}

// A plucked string: a bright attack whose overtones die away faster than its fundamental.
std::vector<float> banjoNote(int key) {
  constexpr float DECAY = 0.12f;
  return synthNote(key, 0.5f, [](float f, float t) {
    float v = 0;
    // Harmonic h dies with the time constant DECAY / h, so the sixth fades in 0.02 seconds against
    // 0.12 for the fundamental. The weights 1/h sum to 2.45, and with the factor 0.4 the peak
    // cannot exceed 0.98, which leaves little room for more harmonics.
    for (int h = 1; h <= 6; ++h) v += std::sin(2 * PI * f * float(h) * t) * std::exp(-t * float(h) / DECAY) / float(h);
    // The ramp takes half a millisecond, five times shorter than the piano's, which gives the
    // sharper pluck.
    return 0.4f * std::fmin(1.0f, t * 2000) * v;
  });
}

// A run of tones, up for a win and down for a loss.
std::vector<float> jingle(bool win, float shift) {
  std::vector<float> out;
  // Semitones of a major chord with its octave. A win plays the keys 72, 76, 79, 84; a loss
  // mirrors them downwards as 72, 68, 65, 60.
  const int steps[] = {0, 4, 7, 12};
  for (int i = 0; i < 4; ++i) {
    const int key = 72 + (win ? steps[i] : -steps[i]);
    // The shift multiplies the frequency, so 0.5 moves the whole run down an octave. The four
    // tones follow without a gap and last 0.72 seconds together.
    const std::vector<float> t = tone(keyHertz(key) * shift, 0.18f, SAMPLE_RATE, 0.35f);
    out.insert(out.end(), t.begin(), t.end());
  }
  return out;
}

void writeSounds() {
  // Both loops include their last key. The file name comes from noteName, so the code that looks
  // up a sample has to build its name in the same way.
  for (int key = DEMO_PIANO_LOWEST_KEY; key <= MAX_SAMPLE_KEY; ++key)
    writeWave(std::string("sound/musicGames/kankan/piano/") + noteName(key).c_str(), pianoNote(key));
  for (int key = MIN_SAMPLE_KEY; key <= eMusicBoxBanjo::LAST_SAMPLE_KEY; ++key)
    writeWave(std::string("sound/musicGames/banjo/strings/") + noteName(key).c_str(), banjoNote(key));
  writeWave("sound/menu/winandlose/winR.wav", jingle(true, 1));
  // The L files hold the same run as the R files an octave lower.
  writeWave("sound/menu/winandlose/winL.wav", jingle(true, 0.5f));
  writeWave("sound/menu/winandlose/loseR.wav", jingle(false, 1));
  writeWave("sound/menu/winandlose/loseL.wav", jingle(false, 0.5f));
}

// ---- songs ----

std::string be16(uint32_t v) { return {char(v >> 8 & 0xFF), char(v & 0xFF)}; }
// High half first, as MIDI files want it: 6 becomes the bytes 0, 0, 0, 6.
std::string be32(uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); }
// MIDI's variable-length number: seven bits per byte, the highest group first, with the top bit
// set on all bytes but the last. 480 gives 0x60 for the low group and 3 for the rest, so the bytes
// are 0x83 0x60.
std::string quantity(uint32_t v) {
  // The last byte is made before the loop, so that 0 still yields one zero byte rather than
  // nothing.
  std::string out(1, char(v & 0x7F));
  while (v >>= 7) out.insert(out.begin(), char(0x80 | (v & 0x7F)));
  return out;
}
// The length counts the data alone, without the id and the length field. Exactly four characters
// are read from id, so a shorter one would be overrun.
std::string chunk(const char* id, const std::string& data) { return std::string(id, 4) + be32(uint32_t(data.size())) + data; }

// The time is in ticks from the start of the song, not from the previous note. The channel must be
// 0 to 15, since it is merged into the status byte's low half, and the key must stay below 128.
struct Note {
  uint32_t time;
  int channel;
  int key;
};

// A format-0 file: the tempo, then each note on and its note off, and the end of the track.
void writeSong(const char* path, const std::vector<Note>& notes) {
  struct Event {
    // Absolute ticks as well; they become differences when the track is written.
    uint32_t time;
    std::string bytes;
  };
  std::vector<Event> events;
  for (const Note& n : notes) {
    // 0x90 is note on, so channel 1 gives 0x91. The third byte is the velocity, the same for all
    // notes.
    events.push_back({n.time, {char(0x90 | n.channel), char(n.key), char(100)}});
    events.push_back({n.time + DEMO_SONG_NOTE_TICKS, {char(0x80 | n.channel), char(n.key), char(64)}});
  }
  // The differences below need ascending times. A stable sort also keeps the order of pushing for
  // equal ticks, so a note's end comes before the start of a later note in the list that falls on
  // the same tick.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
  const uint32_t tempo = DEMO_SONG_TEMPO;
  // The tempo event FF 51 03 carries microseconds per beat in three bytes, so the value must be
  // below 2^24. The first byte is a character literal because the number 0xFF would be a forbidden
  // narrowing in braces where char is signed.
  std::string track = quantity(0) + std::string{'\xFF', 0x51, 3, char(tempo >> 16), char(tempo >> 8 & 0xFF), char(tempo & 0xFF)};
  uint32_t clock = 0;
  for (const Event& e : events) {
    // Stores the distance from the previous event. The subtraction is unsigned, so an event out of
    // order would wrap to a huge delay.
    track += quantity(e.time - clock) + e.bytes;
    clock = e.time;
  }
  // The end mark waits one beat after the last event, so the track does not stop at the very
  // moment the last note is released.
  track += quantity(DEMO_SONG_TICKS_PER_BEAT) + std::string{'\xFF', 0x2F, 0};
  // The header holds the format 0, the number of tracks and the ticks per beat. It has to come
  // before the track.
  const std::string file = chunk("MThd", be16(0) + be16(1) + be16(DEMO_SONG_TICKS_PER_BEAT)) + chunk("MTrk", track);
  writeMediaFile(path, file.data(), int32_t(file.size()));
}

// The tune: the right hand (channel 0) and the left hand (channel 1) take turns, a beat each; in the duel the
// second player's hands (channels 2 and 3) answer each phrase.
void writeSongs() {
  // Pairs of the same note an octave apart: the even places belong to the right hand, the odd ones
  // to the left. There are 16 entries, so DEMO_SONG_NOTES must not be larger.
  const int melody[] = {72, 60, 74, 62, 76, 64, 77, 65, 79, 67, 77, 65, 76, 64, 72, 60};
  std::vector<Note> alone, duel;
  for (int i = 0; i < DEMO_SONG_NOTES; ++i) {
    // The lead-in delays the first note; from there the notes lie exactly one beat apart.
    const uint32_t at = DEMO_SONG_LEAD_IN + uint32_t(i) * DEMO_SONG_TICKS_PER_BEAT;
    const int hand = i % 2;  // 0 right, 1 left
    alone.push_back({at, hand, melody[i]});
    // The players swap after four notes. Notes 0 to 3 use channels 0 and 1, and notes 4 to 7 use 2
    // and 3. For i = 5, 5 / 4 is 1 and the hand is 1, so the note goes to channel 3.
    duel.push_back({at, (i / 4) % 2 ? hand + 2 : hand, melody[i]});
  }
  writeSong(DEMO_SONG_PATH, alone);
  writeSong(DEMO_DUEL_SONG_PATH, duel);
}

// ---- the tutorial scene's models ----

// The hero of the tutorial page: a body, a head and the remote, nunchuck and cable the page hides, with the pose
// tracks the page picks from.
void writeTutorialHero() {
  eRefPtr<eScene> scene = new eScene;
  // The actor is created with the scene as its parent, so the raw pointer is used here without
  // being deleted.
  auto* hero = new Actor("vimbo_tutorial", scene.get());
  // The names are padded to two digits, pose00, pose01 and so on, and the tracks are added in that
  // order. All have the same range from 0 to 30.
  for (int i = 0; i < DEMO_TUTORIAL_TRACKS; ++i) hero->anim().addTrack(new eTrack(eString::format("pose%02d", i), 0, 30, LOOP_REPEAT));
  eRefPtr<eMaterial> coat = solidMaterial("tutorial_coat", 60, 120, 220);
  eRefPtr<eMaterial> face = solidMaterial("tutorial_face", 240, 200, 160);
  eRefPtr<eMaterial> gear = solidMaterial("tutorial_gear", 240, 240, 240);
  addBoxMesh(hero, "tutorial_body", coat.get(), {{-60, -40, 0}, {60, 40, 220}});
  // Starts at the height of 220 where the body ends, so the two boxes meet without a gap.
  addBoxMesh(hero, "tutorial_head", face.get(), {{-45, -45, 220}, {45, 45, 310}});
  for (const char* name : {"wiimote", "+nunchuck", "+cable"}) {
    // A pivot for each piece of gear lets it be addressed by name apart from the body. The three
    // boxes have the same place and size, so they coincide when shown together.
    auto* pivot = new ePivot(name, hero);
    addBoxMesh(pivot, "tutorial_gear_box", gear.get(), {{60, -10, 120}, {80, 10, 180}});
  }
  writeArchiveFile("build/actors/vimbo_tutorial.ar", scene.get());
}

// The dog of the result screen.
void writeTutorialDog() {
  eRefPtr<eScene> scene = new eScene;
  auto* dog = new Actor("frobsel_tutorial", scene.get());
  // One repeating track is all the dog has, in contrast to the hero's set of poses.
  dog->anim().addTrack(new eTrack("default", 0, 30, LOOP_REPEAT));
  eRefPtr<eMaterial> fur = solidMaterial("tutorial_fur", 170, 110, 50);
  addBoxMesh(dog, "tutorial_dog_body", fur.get(), {{-70, -30, 20}, {70, 30, 80}});
  // Overlaps the body by 10 units along x and rises above it, so no gap shows at the neck.
  addBoxMesh(dog, "tutorial_dog_head", fur.get(), {{60, -25, 60}, {110, 25, 110}});
  writeArchiveFile("build/actors/frobsel_tutorial.ar", scene.get());
}

// The mesh name is the name of the actor and of the archive that writeTutorialHero writes, so a
// rename has to reach all of them.
constexpr char TUTORIAL_HERO_SCRIPT[] = R"(; The hero of the minigames' tutorial page, lit by its own lights.
actor vimboTutorial {
  prop misc.mesh = "vimbo_tutorial"
  prop misc.light = true
}
)";
// The mesh name ties this script to the archive of writeTutorialDog. The two handlers just print a
// line, which lets a log show which result the dog was told.
constexpr char TUTORIAL_DOG_SCRIPT[] = R"(; The dog that acts out the result of a minigame.
actor frobselTutorial {
  prop misc.mesh = "frobsel_tutorial"
  prop misc.light = true
  when world.succes() {
    println("frobselTutorial: succes")
  }
  when world.lose() {
    println("frobselTutorial: lose")
  }
}
)";

// ---- the level ----

constexpr float FLOOR_HALF_SIZE = 1500;
// High above and to the +y side of the origin, looking at a point 100 above the floor; the piano
// stands on the far side, at negative y.
constexpr ePoint3 OBSERVER_POSITION{0, 900, 450};
constexpr ePoint3 OBSERVER_TARGET{0, 0, 100};
// With a half size of 40 the stage spans x from -320 to -240. That fits between the left lamp,
// which ends at -340, and the piano's body, which begins at -220, so wider props need a new place.
constexpr ePoint3 BANJO_STAGE{-280, -160, 0};
constexpr float BANJO_HALF = 40, BANJO_MARGIN = 10;

// A room of its own: a floor, a piano in front of the hero, two lamps that a split screen shows one to each view,
// a sun and a walkable square for the navigation build.
eRefPtr<eScene> buildMusicLevel() {
  // The scene is the root that holds the nodes created below; they name env or another node as
  // their parent and are not deleted here.
  eRefPtr<eScene> scene = new eScene;
  scene->setName(DEMO_MINIGAME_LEVEL);
  scene->setBackgroundColor(0.25f, 0.2f, 0.35f);
  scene->setAmbientColor(0.2f, 0.2f, 0.2f, 1);
  auto* env = new eEnvironment("global_env");
  scene->attachChild(env);
  addFirstHeroStart(env);
  auto* sun = new eDirectionalLight("sun", env);
  // The vector's length is about 1.006, so it is normalised rather than used as typed.
  sun->direction = ePoint3{0.3f, 0.6f, 0.75f}.normalized();
  const float diffuse[4] = {1, 0.95f, 0.85f, 1}, ambient[4] = {0.35f, 0.35f, 0.4f, 1};
  for (int i = 0; i < 4; ++i) sun->diffuse[i] = diffuse[i], sun->ambient[i] = ambient[i];
  env->addLight(sun);

  eRefPtr<eMaterial> floor = solidMaterial("music_floor", 120, 90, 60);
  // The pointer is not kept, since passing env as the parent is what puts the floor into the
  // scene.
  new egeo::Plane("music_floor", env, floor.get(), FLOOR_HALF_SIZE, FLOOR_HALF_SIZE, false, 1, egeo::Plane::FACING_Z);
  eRefPtr<eMaterial> black = solidMaterial("piano_black", 20, 20, 25);
  eRefPtr<eMaterial> ivory = solidMaterial("piano_keys", 240, 235, 220);
  auto* piano = new eGroup("piano", env);
  addBoxMesh(piano, "piano_body", black.get(), {{-220, -420, 0}, {220, -260, 180}});
  // The keys reach 10 units into the piano's body and stand out 30 units towards the hero, at a
  // height of 110 to 130.
  addBoxMesh(piano, "piano_keys", ivory.get(), {{-200, -270, 110}, {200, -230, 130}});

  // The banjo's stage, left of the piano.
  eRefPtr<eMaterial> wood = solidMaterial("banjo_wood", 200, 170, 110);
  addBoxBodyActor(env, "banjo_stage", "scripts/demo/BanjoStage.def", BANJO_STAGE, wood.get(), BANJO_HALF, BANJO_MARGIN);

  auto* stage = new Actor("stage", env);
  // Names the script file that drives this actor. The lamps are its children, so they can be
  // reached from it by the names given below.
  stage->className = "scripts/demo/MusicStage.def";
  eRefPtr<eMaterial> red = solidMaterial("lamp_red", 230, 40, 40);
  eRefPtr<eMaterial> blue = solidMaterial("lamp_blue", 40, 80, 240);
  addBoxMesh(stage, "lampLeft", red.get(), {{-420, -360, 0}, {-340, -280, 260}});
  // Mirrors the left lamp about x = 0, so the two stand equally far from the piano.
  addBoxMesh(stage, "lampRight", blue.get(), {{340, -360, 0}, {420, -280, 260}});

  auto* navigation = new eGroup("navigation", env);
  auto* set = new eGeoSet;
  // The position array has to exist and be sized before the corners are written into it.
  set->addArrays(eGeoSet::HAS_POSITIONS);
  set->setNumVertices(4);
  // The walkable square reaches 750 units from the middle in each direction, half of the floor's
  // half size, so it ends well inside the floor.
  const float h = FLOOR_HALF_SIZE / 2;
  const ePoint4 corners[4] = {{-h, -h, 0, 1}, {h, -h, 0, 1}, {h, h, 0, 1}, {-h, h, 0, 1}};
  for (int i = 0; i < 4; ++i) set->positions()->set(i, corners[i]);
  set->setNumTriangles(2);
  // Both triangles share the diagonal from corner 0 to corner 2 and run counter-clockwise seen
  // from above, so they face up. Turning one round would make it face the ground.
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) set->indices()->set(i, indices[i]);
  // Has no material, as it is there for the navigation build and not to be drawn. The box is given
  // by hand and is 1 unit high, so it is not flat although the mesh is.
  auto* mesh = new eTriMesh("naviMesh_ground", navigation, nullptr, eBox3{{-h, -h, 0}, {h, h, 1}});
  mesh->setGeoSet(set);

  addObserver(scene.get(), OBSERVER_POSITION, OBSERVER_TARGET);
  return scene;
}

// States run from tutorial to playing to result, then to nextPlayer while a sequence has players
// left, or to statistics. The leave from tutorial and nextPlayer waits for finishedHiding, so the
// song starts after the frame is gone. In result, the test on _t and _t - dt is true in a single
// update: with dt = 3, _t = 42 passes because 39 is below 40, and 45 does not. The DEMO_ names
// between the pieces must be string literal macros, since the compiler joins them into one text.
constexpr char MUSIC_HERO_SCRIPT[] = R"(; The music box minigame's hero: the minigame frame shows the tutorial page, whose play button starts the
; piano song; the left arrow plays the left hand's notes and the right arrow the right hand's, each hit rising as a
; points bubble over the hero. When the song ends its score goes into the hall of fame under the profile's name,
; and the frame shows the result with the dog's act, then the statistics and the high scores; Space plays again. In a
; multiplayer sequence ("-mpseq=") the players take turns, each after the next-player screen, and the statistics show
; them all; in a duel from the multiplayer map both play at once, player 2 on the upper bar. The scores button shows
; the high scores in place of the description and the back button takes
; them away; without them, the back button fades out to the front end.
actor MusicHero {
  prop misc.mesh = ")" DEMO_HERO_MESH R"("
  ; With two players on the machine the second gets no hero of its own: this one's box plays them both.
  prop misc.multiplayerType = 3
  prop misc.sphere.radius = 40.0
  gadget eFollowCameraCtrl camera
  ; the page hangs from the top of the screen with its rim in sight
  gadget eMiniTutorial frame(gameName = "musicbox" boxPos.y = 0.0 boxSize.y = 410.0)
  gadget eMusicBoxBarPiano bar
  gadget eMusicBoxBarPiano bar2(barYPosition = 150.0)
  gadget eMusicBoxPiano box(midiPrefix = "demoSong" numMidiFiles = 1)
  prop box.musicBoxBarGadget = bar
  prop box.musicBoxBarGadget2 = bar2
  gadget ePlayerStatisticGadget stats
  gadget eLevelChanger changer
  float _t
  float _scores
  enter {
    camera.makeCurrent()
  }
  when frame.loadSP() {
    changer.loadLevel(0)
  }
  default state tutorial {
    enter {
      frame.showAgain()
      frame.forceShow()
      println("MusicHero: tutorial")
    }
    when frame.btnScoresPressed() {
      _scores = 1.0
      frame.showHighscoreTable()
      println("MusicHero: scores shown")
    }
    when frame.btnBackPressed() {
      if (_scores > 0.0) {
        _scores = 0.0
        frame.hideHighscoreTable()
        println("MusicHero: scores hidden")
      } else {
        println("MusicHero: back")
        frame.forceBlendOut()
      }
    }
    when frame.btnPlayPressed() {
      println("MusicHero: play")
      frame.hide()
    }
    when frame.finishedHiding() {
      shift playing
    }
  }
  state playing {
    enter {
      ; In a multiplayer sequence every player's statistic takes the tags in turn.
      stats.addTag("statistic_points", 1)
      stats.addTag("statistic_num_perfect", 1)
      stats.addTag("statistic_num_missed", 1)
      box.resetGame()
      bar.enableInterface(true)
      ; In a duel player 2 plays on the upper bar, with A and D.
      if (theMetaGame.isMultiplayerDuel()) bar2.enableInterface(true)
      box.setEndTime()" DEMO_SONG_END_TEXT R"()
      box.startGame()
      theGamePointsManager.rotateBillboard(true)
      println("MusicHero: song of ", box.getNumNotes(), " notes")
    }
    when box.hitted() {
      println("MusicHero: hit, rating ", box.getRate())
      theGamePointsManager.showPoints(me, box.getRate() * 50 + 50, 45.0, 1.0)
    }
    when box.perfect() {
      stats.incrementValue("statistic_num_perfect", 1.0)
    }
    when box.missed() {
      println("MusicHero: missed")
      stats.incrementValue("statistic_num_missed", 1.0)
    }
    when box.gameFinished() {
      println("MusicHero: finished, score ", box.getScore())
      stats.setValue("statistic_points", box.getScore())
      theHOF.saveRecordPoints(theGame.getProfileName(), box.getScore())
      shift result
    }
  }
  state result {
    enter {
      bar.enableInterface(false)
      bar2.enableInterface(false)
      frame.showSucces(box.getScore() >= )" DEMO_WINNING_SCORE_TEXT R"()
      _t = 0.0
    }
    update {
      _t = _t + dt
      if (_t >= 40.0 && _t - dt < 40.0) {
        frame.showDog(box.getScore() >= )" DEMO_WINNING_SCORE_TEXT R"()
      }
      if (_t > 150.0) {
        if (theMetaGame.isMultiplayerSequence() && !theMetaGame.hasSequenceFinished()) {
          theMetaGame.switchToNextPlayerInSequence()
          shift nextPlayer
        } else {
          shift statistics
        }
      }
    }
  }
  ; The next player of a multiplayer sequence takes the keyboard: Space starts that player's song. The result
  ; screen, which goes before the next player's, is cleared first.
  state nextPlayer {
    enter {
      frame.forceShow()
      frame.showNextPlayer()
      println("MusicHero: next player")
    }
    when frame.btnPlayPressed() {
      frame.hide()
    }
    when frame.finishedHiding() {
      shift playing
    }
  }
  state statistics {
    enter {
      frame.showStatistics()
      println("MusicHero: statistics")
    }
    when frame.playAgain() {
      println("MusicHero: again")
      ; A sequence starts again from its first player; the level's restart cancels the minigame.
      if (theMetaGame.isMultiplayerSequence()) {
        changer.restartScene()
      } else {
        shift tutorial
      }
    }
    ; Without tutorials the frame hides at once: the song starts again.
    when frame.finishedHiding() {
      shift tutorial
    }
  }
}
)";

// A hero whose script lies under "StartCorbo" is the only hero of a multiplayer level too: in a duel the one music
// box plays both players.
const std::string MUSIC_LEVEL_INI = std::string(DEMO_HERO_LEVEL_INI) + "heroScript = \"StartCorbo/MusicHero\"\n";
}  // namespace

// Writes all of the minigame's media, with the level last. The media paths are fixed strings that
// scripts and settings refer to by name, so moving a file means changing both sides.
void writeDemoMinigame() {
  writeFramePictures();
  writeBarPictures();
  writeNoteBurst("build/particle/fx/noteonRed.ar", 255, 70, 60);
  writeNoteBurst("build/particle/fx/noteonGreen.ar", 70, 255, 90);
  writeSounds();
  writeSongs();
  writeTutorialHero();
  writeTutorialDog();
  // The length comes from strlen, so the terminating zero is left out of the script file.
  writeMediaFile("characters/vimbo_dwenn/scripts/vimboTutorial.def", TUTORIAL_HERO_SCRIPT, int32_t(strlen(TUTORIAL_HERO_SCRIPT)));
  writeMediaFile("characters/Frobsel/scripts/frobselTutorial.def", TUTORIAL_DOG_SCRIPT, int32_t(strlen(TUTORIAL_DOG_SCRIPT)));
  // The folder and file name must agree with the heroScript value in MUSIC_LEVEL_INI, which leaves
  // out the extension.
  writeMediaFile("characters/quib/scripts/StartCorbo/MusicHero.def", MUSIC_HERO_SCRIPT, int32_t(strlen(MUSIC_HERO_SCRIPT)));
  // The temporary smart pointer lives until the end of this statement, so the raw pointer from
  // get() stays valid for the whole call.
  writeLevelFiles(DEMO_MINIGAME_LEVEL, buildMusicLevel().get(), MUSIC_LEVEL_INI);
}

// The minigame's texts, in the order of languageFiles.cpp's LANGUAGES (pl en de es it fr nl).
const LanguageText MINIGAME_TEXTS[] = {
    {"level_4", 0, {u"Pozytywka", u"The music box", u"Die Spieluhr", u"La caja de m\u00fasica", u"Il carillon", u"La bo\u00eete \u00e0 musique", u"De speeldoos"}},
    {"description_level_03", 0, {u"Zagraj melodi\u0119 na pianinie.", u"Play the tune on the piano: strike each note as it reaches its ring.", u"Spiel die Melodie auf dem Klavier.", u"Toca la melod\u00eda al piano.", u"Suona la melodia al pianoforte.", u"Jouez l'air au piano.", u"Speel de melodie op de piano."}},
    {"control_scheme_level_03_pc", 0, {u"|#LARROW# lewa r\u0119ka, #RARROW# prawa r\u0119ka.", u"|#LARROW# plays the left hand, #RARROW# the right hand.", u"|#LARROW# linke Hand, #RARROW# rechte Hand.", u"|#LARROW# mano izquierda, #RARROW# mano derecha.", u"|#LARROW# mano sinistra, #RARROW# mano destra.", u"|#LARROW# main gauche, #RARROW# main droite.", u"|#LARROW# linkerhand, #RARROW# rechterhand."}},
    {"control_scheme_level_03_pc_mp", 0, {u"%NICKNAME1%: #LARROW# #RARROW#, %NICKNAME2%: A D.", u"%NICKNAME1%: #LARROW# and #RARROW#, %NICKNAME2%: A and D.", u"%NICKNAME1%: #LARROW# #RARROW#, %NICKNAME2%: A D.", u"%NICKNAME1%: #LARROW# #RARROW#, %NICKNAME2%: A D.", u"%NICKNAME1%: #LARROW# #RARROW#, %NICKNAME2%: A D.", u"%NICKNAME1% : #LARROW# #RARROW#, %NICKNAME2% : A D.", u"%NICKNAME1%: #LARROW# #RARROW#, %NICKNAME2%: A D."}},
    {"player", 0, {u"Gracz", u"Player", u"Spieler", u"Jugador", u"Giocatore", u"Joueur", u"Speler"}},
    {"connect_nunchucl", 0, {u"Pod\u0142\u0105cz nunczaka", u"Connect the nunchuck", u"Nunchuk anschlie\u00dfen", u"Conecta el nunchuk", u"Collega il nunchuk", u"Branchez le nunchuk", u"Sluit de nunchuk aan"}},
    {"disconect_nunchucl", 0, {u"Od\u0142\u0105cz nunczaka", u"Disconnect the nunchuck", u"Nunchuk abziehen", u"Desconecta el nunchuk", u"Scollega il nunchuk", u"D\u00e9branchez le nunchuk", u"Koppel de nunchuk los"}},
    {"minus_to_cancel_challenge", 0, {u"Minus: rezygnacja", u"Minus cancels the challenge", u"Minus: abbrechen", u"Menos: cancelar", u"Meno: annulla", u"Moins : annuler", u"Min: annuleren"}},
    {"level_statistic", 0, {u"Statystyki", u"Statistics", u"Statistik", u"Estad\u00edsticas", u"Statistiche", u"Statistiques", u"Statistieken"}},
    {"press_space_to_play_again", 0, {u"Spacja: jeszcze raz", u"Press Space to play again", u"Leertaste: noch einmal", u"Espacio: otra vez", u"Spazio: ancora", u"Espace : rejouer", u"Spatie: nog een keer"}},
    {"press_plus_to_play_again", 0, {u"Plus: jeszcze raz", u"Press Plus to play again", u"Plus: noch einmal", u"M\u00e1s: otra vez", u"Pi\u00f9: ancora", u"Plus : rejouer", u"Plus: nog een keer"}},
    {"you_win", 0, {u"Wygrana!", u"You win!", u"Gewonnen!", u"\u00a1Ganas!", u"Hai vinto!", u"Gagn\u00e9 !", u"Gewonnen!"}},
    {"you_lose", 0, {u"Przegrana", u"You lose", u"Verloren", u"Pierdes", u"Hai perso", u"Perdu", u"Verloren"}},
    {"two_wiimote_required_messge", 0, {u"Potrzebne dwa piloty", u"Two remotes are needed", u"Zwei Fernbedienungen n\u00f6tig", u"Se necesitan dos mandos", u"Servono due telecomandi", u"Il faut deux t\u00e9l\u00e9commandes", u"Twee afstandsbedieningen nodig"}},
    {"highscore", 0, {u"Rekordy", u"Scores", u"Rekorde", u"R\u00e9cords", u"Record", u"Records", u"Records"}},
    {"next_player", 0, {u"Nast\u0119pny gracz", u"Next player", u"N\u00e4chster Spieler", u"Siguiente jugador", u"Prossimo giocatore", u"Joueur suivant", u"Volgende speler"}},
    {"press_A_button_to_play", 0, {u"#SPACE# - graj", u"Press #SPACE# to play", u"#SPACE#: spielen", u"#SPACE#: jugar", u"#SPACE#: gioca", u"#SPACE# : jouer", u"#SPACE#: spelen"}},
    {"dnf", 0, {u"nie uko\u0144czy\u0142", u"did not finish", u"nicht beendet", u"no termin\u00f3", u"non finito", u"abandon", u"niet gefinisht"}},
    {"nick", 0, {u"Gracz", u"Name", u"Name", u"Nombre", u"Nome", u"Nom", u"Naam"}},
    {"time", 0, {u"Czas", u"Time", u"Zeit", u"Tiempo", u"Tempo", u"Temps", u"Tijd"}},
    {"score", 0, {u"Punkty", u"Score", u"Punkte", u"Puntos", u"Punti", u"Score", u"Score"}},
    {"statistic_points", 0, {u"Punkty", u"Points", u"Punkte", u"Puntos", u"Punti", u"Points", u"Punten"}},
    {"statistic_num_missed", 0, {u"Pud\u0142a:", u"Missed:", u"Verfehlt:", u"Fallos:", u"Mancate:", u"Manqu\u00e9es :", u"Gemist:"}},
    {"statistic_num_ok", 0, {u"OK:", u"OK:", u"OK:", u"OK:", u"OK:", u"OK :", u"OK:"}},
    {"statistic_num_good", 0, {u"Dobrze:", u"Good:", u"Gut:", u"Bien:", u"Bene:", u"Bien :", u"Goed:"}},
    {"statistic_num_great", 0, {u"\u015awietnie:", u"Great:", u"Toll:", u"Genial:", u"Ottimo:", u"Super :", u"Geweldig:"}},
    {"statistic_num_perfect", 0, {u"Idealnie:", u"Perfect:", u"Perfekt:", u"Perfecto:", u"Perfetto:", u"Parfait :", u"Perfect:"}},
};
// Derived from the table, so an added row is counted without a change here. A row needs a text for
// each language, in the order given above the table.
const int MINIGAME_TEXT_COUNT = int(sizeof MINIGAME_TEXTS / sizeof MINIGAME_TEXTS[0]);
