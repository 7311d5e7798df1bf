// The multiplayer match's demo data: the match-flow texts and the character selection's pictures (the taken
// picture, the chain and the four button icons) and the duel heroes' weapon selection sounds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "LanguageTexts.h"
#include "MediaFiles.h"
#include "synthSound.h"

namespace {
constexpr int32_t PICTURE_SIZE = 64;
constexpr int SOUND_RATE = 22050;
constexpr float SELECTION_SECONDS = 0.08f;
constexpr float FIRST_SELECTION_HERTZ = 440;
constexpr float SELECTION_HERTZ_STEP = 55;
// The weapons' names of the power-up manager (the fixed ones, then the duel hero's thrown weapons, see
// scripts/demo/DuelHero.def); each has a selection sound "sound/powerUps/mp/<name>.wav".
constexpr const char* WEAPON_NAMES[] = {"empty",  "binoculars",         "magnet",         "mpgoal",
                                        "fire_flamer", "camera",        "electrical_current", "chariot_wheels",
                                        "chariot_speedup", "Dynamite",  "Stone"};
constexpr size_t TGA_HEADER_SIZE = 18;

struct Picture {
  const char* path;
  uint8_t r, g, b;
};
constexpr Picture PICTURES[] = {
    {"menu/uiMP/CharacterSel/characterSel.tga", 90, 90, 90}, {"menu/uiMP/CharacterSel/B_cross.tga", 60, 90, 220},
    {"menu/uiMP/CharacterSel/B_circle.tga", 220, 60, 60},    {"menu/uiMP/CharacterSel/B_square.tga", 220, 90, 200},
    {"menu/uiMP/CharacterSel/B_triangle.tga", 60, 200, 120}, {"menu/uiMP/chain.tga", 200, 200, 200},
    {"menu/uiMP/CharacterSel/walker.tga", 230, 180, 60},     {"menu/uiMP/CharacterSel/orvalind.tga", 48, 112, 192}};

// An uncompressed 32-bit picture: the colour inside a soft-edged square, transparent outside.
void writePicture(const Picture& p) {
  std::string tga(TGA_HEADER_SIZE, '\0');
  tga[2] = 2;
  tga[12] = char(PICTURE_SIZE);
  tga[14] = char(PICTURE_SIZE);
  tga[16] = 32;
  tga[17] = 8;
  for (int32_t y = 0; y < PICTURE_SIZE; ++y)
    for (int32_t x = 0; x < PICTURE_SIZE; ++x) {
      const int32_t edge = std::min(std::min(x, y), std::min(PICTURE_SIZE - 1 - x, PICTURE_SIZE - 1 - y));
      tga += char(p.b);
      tga += char(p.g);
      tga += char(p.r);
      tga += char(edge > 3 ? 255 : edge * 64);
    }
  writeMediaFile(p.path, tga.data(), int32_t(tga.size()));
}

void writeSelectionSounds() {
  float hertz = FIRST_SELECTION_HERTZ;
  for (const char* name : WEAPON_NAMES) {
    const std::vector<float> wave = tone(hertz, SELECTION_SECONDS, SOUND_RATE, 0.5f);
    std::vector<int16_t> samples(wave.size());
    for (size_t i = 0; i < wave.size(); ++i) samples[i] = int16_t(std::lround(wave[i] * 32767));
    const std::vector<uint8_t> image = makeWave(samples, 1, SOUND_RATE);
    writeMediaFile((std::string("sound/powerUps/mp/") + name + ".wav").c_str(), image.data(), int32_t(image.size()));
    hertz += SELECTION_HERTZ_STEP;
  }
}
}  // namespace

// The match-flow texts, in the order of languageFiles.cpp's LANGUAGES (pl en de es it fr nl).
const LanguageText MATCH_TEXTS[] = {
    {"press_start_and_choose_new_match", 0, {u"Naci\u015bnij START i wybierz mecz", u"Press START and choose a new match", u"START dr\u00fccken und ein neues Match w\u00e4hlen", u"Pulsa START y elige otra partida", u"Premi START e scegli una nuova partita", u"Appuyez sur START et choisissez un match", u"Druk op START en kies een nieuwe wedstrijd"}},
    {"warmup_press_start_and_choose_new_match", 0, {u"Rozgrzewka: naci\u015bnij START", u"Warm-up: press START to choose a match", u"Aufw\u00e4rmen: START dr\u00fccken", u"Calentamiento: pulsa START", u"Riscaldamento: premi START", u"\u00c9chauffement : appuyez sur START", u"Opwarmen: druk op START"}},
    {"client_warmup", 0, {u"Rozgrzewka", u"Warm-up", u"Aufw\u00e4rmen", u"Calentamiento", u"Riscaldamento", u"\u00c9chauffement", u"Opwarmen"}},
    {"client_wait_for_new_match", 0, {u"Czekaj na nowy mecz", u"Wait for the new match", u"Warte auf das neue Match", u"Espera la nueva partida", u"Attendi la nuova partita", u"Attendez le nouveau match", u"Wacht op de nieuwe wedstrijd"}},
    {"starting_new_match", 0, {u"Nowy mecz", u"Starting a new match", u"Neues Match beginnt", u"Empieza otra partida", u"Inizia una nuova partita", u"Un nouveau match commence", u"Nieuwe wedstrijd begint"}},
    {"changing_map", 0, {u"Zmiana mapy", u"Changing the map", u"Karte wechselt", u"Cambiando el mapa", u"Cambio mappa", u"Changement de carte", u"Kaart wisselt"}},
};
const int MATCH_TEXT_COUNT = int(sizeof MATCH_TEXTS / sizeof MATCH_TEXTS[0]);

void writeDemoMatch() {
  for (const Picture& p : PICTURES) writePicture(p);
  writeSelectionSounds();
}
