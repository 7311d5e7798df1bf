// The multiplayer match's demo data: the match-flow texts and the character selection's pictures (the taken
// picture, the chain and the four button icons), the duel heroes' weapon selection sounds, the power-up panel's
// icons, the duel level's weapon pick-ups and the magnet's chain.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "DemoLevel.h"
#include "DemoScene.h"
#include "LanguageTexts.h"
#include "MediaFiles.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialState.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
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
    {"menu/uiMP/CharacterSel/walker.tga", 230, 180, 60},     {"menu/uiMP/CharacterSel/orvalind.tga", 48, 112, 192},
    {"menu/uiMP/CharacterSel/worker.tga", 40, 90, 200}};

// An uncompressed 32-bit picture: the colour inside a soft-edged square, transparent outside.
void writePicture(const std::string& path, uint8_t r, uint8_t g, uint8_t b) {
  std::string tga(TGA_HEADER_SIZE, '\0');
  tga[2] = 2;
  tga[12] = char(PICTURE_SIZE);
  tga[14] = char(PICTURE_SIZE);
  tga[16] = 32;
  tga[17] = 8;
  for (int32_t y = 0; y < PICTURE_SIZE; ++y)
    for (int32_t x = 0; x < PICTURE_SIZE; ++x) {
      const int32_t edge = std::min(std::min(x, y), std::min(PICTURE_SIZE - 1 - x, PICTURE_SIZE - 1 - y));
      tga += char(b);
      tga += char(g);
      tga += char(r);
      tga += char(edge > 3 ? 255 : edge * 64);
    }
  writeMediaFile(path.c_str(), tga.data(), int32_t(tga.size()));
}

// The power-up panel's icons (see source/match/ItemSelector): the frame and the indicator, and with its grayed
// twin each of the four button icons and each weapon of its layout ("mpGoal" is the goal's default name, "empty" a
// slot without a weapon).
constexpr const char* PANEL_FOLDER = "misc/powerPanel/";
constexpr Picture PANEL_PARTS[] = {{"frame", 40, 40, 40}, {"indicator", 250, 250, 120}};
constexpr Picture PANEL_ICONS[] = {{"square", 220, 90, 200},   {"triangle", 60, 200, 120},   {"cross", 60, 90, 220},
                                   {"circle", 220, 60, 60},    {"empty", 90, 90, 90},        {"mpGoal", 240, 200, 40},
                                   {"fire_flamer", 240, 110, 30}, {"camera", 160, 160, 200}, {"electrical_current", 120, 200, 255},
                                   {"Dynamite", 210, 40, 40},  {"Stone", 150, 140, 120}};
constexpr int GRAY_SHIFT = 2;

void writePanelIcons() {
  for (const Picture& p : PANEL_PARTS) writePicture(std::string(PANEL_FOLDER) + p.path + ".tga", p.r, p.g, p.b);
  for (const Picture& p : PANEL_ICONS) {
    writePicture(std::string(PANEL_FOLDER) + p.path + ".tga", p.r, p.g, p.b);
    const uint8_t grey = uint8_t((p.r + p.g + p.b) / 3 >> GRAY_SHIFT);
    writePicture(std::string(PANEL_FOLDER) + p.path + "_grayed.tga", grey, grey, grey);
  }
}

// The duel level's weapon pick-ups, between the two start points and south of the garden's brick step, whose
// block would bury them; their scripts are scripts/demo/*Pickup.def.
struct Pickup {
  const char* name;
  const char* script;
  ePoint3 position;
  uint8_t r, g, b;
};
constexpr Pickup PICKUPS[] = {{"stone_pickup", "scripts/demo/StonePickup.def", {-60, -520, 0}, 150, 140, 120},
                              {"dynamite_pickup", "scripts/demo/DynamitePickup.def", {60, -540, 0}, 210, 40, 40},
                              {"shaft_pickup", "scripts/demo/ShaftPickup.def", {-200, -500, 0}, 120, 200, 255},
                              {"magnet_pickup", "scripts/demo/MagnetPickup.def", {-350, -500, 0}, 200, 40, 160}};
constexpr float PICKUP_HALF = 15;
// Room around a pick-up's box, so that its overlaps are known before a hero touches it.
constexpr float PICKUP_MARGIN = 60;

// The magnet's chain (scripts/demo/MagnetChain.def): its root and six links, each a transform one link ahead (-y) of
// the one before, holding a small grey block.
constexpr const char* CHAIN_FILE = "build/actors/traba.ar";
constexpr int CHAIN_LINKS = 6;
constexpr float CHAIN_LINK_LENGTH = 40;
constexpr float CHAIN_LINK_HALF = 8;

void writeMagnetChain() {
  eRefPtr<eScene> scene = new eScene;
  auto* actor = new Actor("traba", scene.get());
  eRefPtr<eMaterial> steel = solidMaterial("magnet_chain", 150, 150, 160);
  eGroup* link = new eTransform("+Traba", actor);
  const eBox3 block{{-CHAIN_LINK_HALF, -CHAIN_LINK_HALF, -CHAIN_LINK_HALF}, {CHAIN_LINK_HALF, CHAIN_LINK_HALF, CHAIN_LINK_HALF}};
  for (int i = 1; i <= CHAIN_LINKS; ++i) {
    addBoxMesh(link, "magnet_chain_block" + std::to_string(i), steel.get(), block);
    char name[32];
    snprintf(name, sizeof name, "+BoneTraba1_%.2d", i);
    auto* next = new eTransform(name, link);
    next->setPositionXYZ(0, -CHAIN_LINK_LENGTH, 0);
    link = next;
  }
  writeArchiveFile(CHAIN_FILE, scene.get());
}

// The masking grass a camouflaged shot shows to the other players: three blades, unlit, so that a view draws them
// in exactly their colour, and colliding with nothing, as the shot's own mesh.
constexpr const char* MASKING_GRASS_FILE = "trawka_maskujaca.ar";
constexpr uint32_t MASKING_GRASS_RGBA = 0xFF00FFAAu;  // red 170, green 255, blue 0
constexpr eBox3 MASKING_GRASS_BLADES[] = {
    {{-30, -4, -30}, {-18, 4, 40}}, {{-6, -4, -30}, {6, 4, 55}}, {{18, -4, -30}, {30, 4, 35}}};

void writeMaskingGrass() {
  constexpr int32_t SIZE = 4;
  eRefPtr<eBitmap> bitmap = new eBitmap(SIZE, SIZE, eBitmap::RGBA8);
  for (int32_t y = 0; y < SIZE; ++y)
    for (int32_t x = 0; x < SIZE; ++x) bitmap->setPixel(x, y, MASKING_GRASS_RGBA);
  eRefPtr<eMaterial> material = new eMaterial(bitmap.get());
  material->setName("masking_grass");
  auto* state = new eMaterialState;
  state->setLit(false);
  state->emissive = {1, 1, 1, 1};
  material->setState(state);
  eRefPtr<eScene> holder = new eScene;
  holder->setName("masking_grass");
  auto* tuft = new eGroup("masking_grass", holder.get());
  tuft->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  int blade = 0;
  for (const eBox3& box : MASKING_GRASS_BLADES)
    (new egeo::Box(("blade" + std::to_string(blade++)).c_str(), tuft, material.get(), box))
        ->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  writeArchiveFile((std::string(DEMO_OBJECT_FOLDER) + MASKING_GRASS_FILE).c_str(), holder.get());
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
  for (const Picture& p : PICTURES) writePicture(p.path, p.r, p.g, p.b);
  writeSelectionSounds();
  writePanelIcons();
  writeMagnetChain();
  writeMaskingGrass();
}

void addDuelPickups(eGroup* parent) {
  auto* group = new eGroup("duel_pickups", parent);
  for (const Pickup& p : PICKUPS) {
    eRefPtr<eMaterial> material = solidMaterial((std::string(p.name) + "_colour").c_str(), p.r, p.g, p.b);
    addBoxBodyActor(group, p.name, p.script, p.position, material.get(), PICKUP_HALF, PICKUP_MARGIN);
  }
}

// A flag beside each player's start, each under a view switch: green in its own player's view, red in the other's.
void addViewFlags(eGroup* parent) {
  constexpr struct {
    const char* name;
    ePoint3 position;
  } FLAGS[] = {{"viewFlag1", {-300, -250, 0}}, {"viewFlag2", {250, -550, 0}}};
  constexpr eBox3 CLOTH{{-30, -2, 100}, {30, 2, 140}};
  constexpr eBox3 POLE{{-3, -3, 0}, {3, 3, 140}};
  eRefPtr<eMaterial> own = solidMaterial("viewflag_own", 40, 220, 40);
  eRefPtr<eMaterial> other = solidMaterial("viewflag_other", 220, 40, 40);
  eRefPtr<eMaterial> pole = solidMaterial("viewflag_pole", 90, 70, 50);
  for (const auto& f : FLAGS) {
    auto* actor = new Actor(f.name, parent);
    actor->className = "scripts/demo/ViewFlag.def";
    actor->setPositionXYZ(f.position.x, f.position.y, f.position.z);
    addFaceNormals((new egeo::Box("pole", actor, pole.get(), POLE))->geoSet());
    addFaceNormals((new egeo::Box("own_cloth", actor, own.get(), CLOTH))->geoSet());
    addFaceNormals((new egeo::Box("other_cloth", actor, other.get(), CLOTH))->geoSet());
  }
}

// The garden's enemies walk to the heroes and hop at them; in a duel the players fight each other alone.
void removeDuelEnemies(eGroup* environment) {
  constexpr const char* ENEMY_SCRIPT = "scripts/demo/Enemy.def";
  eNode* navigation = environment->findChild("navigation");
  if (!navigation || !navigation->isKindOf<eGroup>()) return;
  auto* group = static_cast<eGroup*>(navigation);
  for (int32_t i = group->childCount() - 1; i >= 0; --i) {
    eNode* child = group->child(i);
    if (child->isKindOf<Actor>() && static_cast<Actor*>(child)->className.equals(ENEMY_SCRIPT)) child->detach();
  }
}
