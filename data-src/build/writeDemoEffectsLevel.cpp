// The effects garden: a lawn with the hero's start in its middle and, around it, one pad per effect with the actor
// whose script shows it, and the files those gadgets load: the picture list, the ribbon's texture, the puff's
// effect archive and the sparks' particle archive.
#include <algorithm>
#include <cmath>
#include <string>

#include "DemoEffectsLevel.h"
#include "DemoFlow.h"
#include "DemoLevel.h"
#include "DemoParticles.h"
#include "DemoScene.h"
#include "MediaFiles.h"
#include "effects/particles/Flakes.h"
#include "effects/particles/ParticleEmiter.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/anim/Track.h"
#include "engine/anim/XYZEulerRotation.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/TexTransform.h"
#include "engine/material/Texture.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Environment.h"
#include "engine/scene/LightControl.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"

namespace {
constexpr eDemoSky SKY = {{0.45f, 0.55f, 0.75f}, 0.25f, 0.9f, 0.35f};
constexpr float LAWN_HALF_SIZE = 1200;
constexpr float FLOOR_HALF_SIZE = 2000;
constexpr ePoint3 HERO_START{0, 0, 0};
// The flip book: each colour of the list shows for this many frames of the picture list (one per tick).
constexpr char FLIPBOOK_FOLDER[] = "textures/effects/";
constexpr char FLIPBOOK_LIST[] = "textures/effects/flipbook.ifl";
constexpr int FLIPBOOK_TICKS_PER_COLOUR = 15;
constexpr int32_t PICTURE_SIZE = 16;
constexpr char RIBBON_TEXTURE[] = "textures/effects/ribbon.tga";
constexpr char PUFF_ARCHIVE[] = "build/fx/demo_puff.ar";
constexpr char SPARK_ARCHIVE[] = "build/fx/demo_sparks.ar";
// The beams' sparks and texture: the shaft gadget's default sparks archive and the texture its script names.
constexpr char ELECTRICITY_ARCHIVE[] = "build/particle/fx/electricity.ar";
constexpr char SHAFT_TEXTURE[] = "textures/effects/shaft.tga";
// The full-screen mesh effect: a scene of the 480 x 272 effect screen whose quad shows the frame, smaller and
// turning, over a dark blue background.
constexpr char SCREEN_ARCHIVE[] = "build/fx/demo_screen.ar";
constexpr float EFFECT_SCREEN_WIDTH = 480, EFFECT_SCREEN_HEIGHT = 272;
constexpr float SCREEN_SHRINK = 0.7f;
constexpr float TICKS_PER_SCREEN_TURN = 120;
// The water gun's emitters and stream textures, under the names its gadget loads.
constexpr char GUN_EMITTER_ARCHIVE[] = "build/particle/fx/waterGunEffect.ar";
constexpr char GUN_GROUND_ARCHIVE[] = "build/particle/fx/waterGunGroundEffect.ar";
constexpr char DROP_TEXTURE[] = "particle/textures/sopel.tga";
constexpr char BUBBLE_TEXTURE[] = "particle/textures/banka_2.tga";
// The gun turns to shoot across the view, toward the middle of the garden.
constexpr float WATER_GUN_TURN_DEGREES = 90;
// The ribbon's wand swings up and down once in this time.
constexpr float TICKS_PER_SWING = 40;
// The smoke words: the pictures the smoke text gadget flies over the screen, "<prefix><index>.tga".
constexpr char SMOKE_WORD_PREFIX[] = "menu/UserInterface/shapeRecognition/demo_smoke";
constexpr int SMOKE_WORDS = 3;
constexpr int32_t SMOKE_WORD_SIZE = 64;
// Fast enough for the trail's copies, one a tick, to lie apart.
constexpr float TICKS_PER_ORBIT = 40;
constexpr float PUFF_TICKS = 45;

enum AreaIndex { FLIPBOOK, CONVEYOR, SKYDOME, TRAIL, RIBBON, PUFF, SWIRL, SMOKE, SHAFT, TELEVISION, WATER_GUN };
constexpr eDemoArea AREAS[] = {
    {"flipbook", "scripts/effects/Flipbook.def", {-420, -330, 0}, 200, 200, 200},
    {"conveyor", "scripts/effects/Conveyor.def", {-220, -460, 0}, 90, 90, 90},
    {"skydome", "scripts/effects/Skydome.def", {0, -560, 0}, 60, 120, 200},
    {"trail", "scripts/effects/Trail.def", {220, -460, 0}, 200, 120, 40},
    {"ribbon", "scripts/effects/Ribbon.def", {420, -330, 0}, 160, 60, 160},
    {"puff", "scripts/effects/Puff.def", {-300, -160, 0}, 230, 230, 120},
    {"swirl", "scripts/effects/Swirl.def", {300, -160, 0}, 240, 160, 40},
    {"smoke", "scripts/effects/Smoke.def", {-160, -760, 0}, 120, 120, 120},
    {"shaft", "scripts/effects/Shaft.def", {200, -760, 0}, 60, 60, 160},
    {"television", "scripts/effects/Television.def", {-480, -760, 0}, 30, 30, 60},
    {"water_gun", "scripts/effects/WaterGun.def", {600, -420, 0}, 40, 160, 200},
};

// The weather actor, and each of its four flake kinds in a group of its own, with the kind's colour.
constexpr ePoint3 FLAKES_POSITION{0, -300, 0};
struct FlakeKind {
  const char* group;
  int r, g, b;
};
constexpr FlakeKind FLAKE_KINDS[] = {
    {"forest_flakes", 200, 230, 120}, {"lava_flakes", 255, 120, 40}, {"plankton_flakes", 150, 230, 200},
    {"bubble_flakes", 200, 220, 255}};

void addFlakes(eEnvironment* env) {
  Actor* weather = addScriptActor(env, "flakes", "scripts/effects/Flakes.def", FLAKES_POSITION);
  eSnow* kinds[] = {new eForrestFlakes, new eLavaFlakes, new ePlanktonFlakes, new eBubbleFlakes};
  for (size_t i = 0; i < std::size(kinds); ++i) {
    const FlakeKind& k = FLAKE_KINDS[i];
    auto* group = new eTransform(k.group, weather);
    kinds[i]->setMaterial(particleMaterial(k.group, dotBitmap(k.r, k.g, k.b).get(), eMaterial::TM_ADDITIVE).get());
    group->attachChild(kinds[i]);
  }
}

// The forest helper's actor; the lone bush it grows stands at (0, -100, 0) wherever the actor stands.
constexpr ePoint3 WIND_POSITION{0, -100, 0};
// A pigeon in reach of the shaft's coil, whose electricity kills it.
constexpr ePoint3 PIGEON_POSITION{330, -700, 0};
constexpr float PIGEON_HALF = 12;
constexpr float PIGEON_MARGIN = 20;

// The two fountains: a bar along x that emits along its length, a square on the ground that emits off its face.
constexpr ePoint3 FOUNTAINS_POSITION{0, -160, 0};
constexpr float FOUNTAIN_BAR_LENGTH = 200;
constexpr float FOUNTAIN_SQUARE_SIDE = 120;
eTransform* placeAt(eGroup* parent, const std::string& name, const ePoint3& position) {
  auto* t = new eTransform(name.c_str(), parent);
  eSRP srp = eSRP::identity();
  srp.pos = position;
  t->setSRP(srp);
  return t;
}

void addFountains(eEnvironment* env) {
  Actor* fountains = addScriptActor(env, "fountains", "scripts/effects/Fountains.def", FOUNTAINS_POSITION);
  auto* bar = new eLineEmiter;
  bar->setName("bar_emitter");
  bar->setLength(FOUNTAIN_BAR_LENGTH);
  placeAt(fountains, "fountain_bar", {0, 0, 150})->attachChild(bar);
  addSet(bar, "bar_motes", particleMaterial("fountain_blue", dotBitmap(120, 170, 255).get(), eMaterial::TM_ADDITIVE).get(),
         {2, 40, 80, 0.5f, 0.2f, -1.5f, 10, 6, {0.6f, 0.8f, 1}, {0.2f, 0.4f, 1}, 0.9f});
  auto* square = new ePlaneEmiter;
  square->setName("square_emitter");
  square->setWidth(FOUNTAIN_SQUARE_SIDE);
  square->setHeight(FOUNTAIN_SQUARE_SIDE);
  placeAt(fountains, "fountain_square", {0, 0, 10})->attachChild(square);
  addSet(square, "square_motes",
         particleMaterial("fountain_green", dotBitmap(120, 255, 140).get(), eMaterial::TM_ADDITIVE).get(),
         {2, 50, 100, 0.6f, 0.2f, 1.5f, 10, 6, {0.6f, 1, 0.6f}, {0.2f, 0.8f, 0.3f}, 0.9f});
}

Actor* addArea(eGroup* env, const eDemoArea& area) {
  addAreaPad(env, area, "effects_");
  return addScriptActor(env, area.name, area.script, area.at);
}

// A point moving round a horizontal circle of the radius once per TICKS_PER_ORBIT, for ever.
eRefPtr<ePoint3LeafCtrl> circleCtrl(float radius, float height) {
  eRefPtr<ePoint3LeafCtrl> ctrl = new ePoint3LeafCtrl;
  constexpr int KEYS = 8;
  const float step = 2 * float(M_PI) / KEYS;
  for (int i = 0; i <= KEYS; ++i) {
    const float a = step * float(i);
    ePoint3Key key;
    key.time = TICKS_PER_ORBIT * float(i) / KEYS;
    key.value = {radius * std::cos(a), radius * std::sin(a), height};
    key.inT = key.outT = ePoint3{-std::sin(a), std::cos(a), 0} * (radius * step);
    ctrl->addKey(key);
  }
  ctrl->afterType = ORT_REPEAT;
  return ctrl;
}

enum Axis { AXIS_X, AXIS_Y, AXIS_Z };

// A rotation about the axis swinging between the two angles and back once per period, easing at each end.
eRefPtr<eRotationCtrl> swingCtrl(Axis axis, float fromDegrees, float toDegrees, float period = TICKS_PER_SWING) {
  eRefPtr<eFloatLeafCtrl> angle = new eFloatLeafCtrl;
  const float degrees[] = {fromDegrees, toDegrees, fromDegrees};
  for (int i = 0; i < 3; ++i) {
    eFloatKey key;
    key.time = period * float(i) / 2;
    key.value = degrees[i] * float(M_PI) / 180;
    angle->addKey(key);
  }
  angle->afterType = ORT_REPEAT;
  eFloatCtrl* angles[3] = {nullptr, nullptr, nullptr};
  angles[axis] = angle.get();
  return new eXYZEulerRotation(angles[0], angles[1], angles[2]);
}

// A panel whose material names the picture list: the flip book's gadget plays the list on it.
void addFlipbook(Actor* actor) {
  eRefPtr<eBitmap> list = new eBitmap(1, 1, eBitmap::RGBA8);
  list->setName(FLIPBOOK_LIST);
  eRefPtr<eMaterial> m = particleMaterial("effects_flipbook_list", list.get(), eMaterial::TM_OPAQUE);
  eTransform* panel = placeAt(actor, "flipbook_panel", {0, 0, 110});
  new egeo::Plane("flipbook_screen", panel, m.get(), 60, 60, false, 1, egeo::Plane::FACING_Y);
}

// A belt of stripes whose texture the conveyor's gadget scrolls.
void addConveyor(Actor* actor) {
  eRefPtr<eBitmap> stripes = new eBitmap(PICTURE_SIZE, PICTURE_SIZE, eBitmap::RGBA8);
  for (int32_t y = 0; y < PICTURE_SIZE; ++y)
    for (int32_t x = 0; x < PICTURE_SIZE; ++x) stripes->setPixel(x, y, x < PICTURE_SIZE / 2 ? 0xFF20C0F0u : 0xFF303030u);
  eRefPtr<eMaterial> m = particleMaterial("effects_conveyor_belt", stripes.get(), eMaterial::TM_OPAQUE);
  m->layer(0)->setTransform(new eTexTransform);
  eTransform* belt = placeAt(actor, "conveyor_frame", {0, 0, 20});
  new egeo::Plane("conveyor_belt", belt, m.get(), 65, 30, false, 1, egeo::Plane::FACING_Z);
}

// A sky panel and a cloud panel in front of it; the sky's gadget turns them and fades their vertex colours.
void addSkydome(Actor* actor) {
  eRefPtr<eMaterial> white = particleMaterial("effects_sky_white", dotBitmap(255, 255, 255).get(), eMaterial::TM_BLEND);
  eRefPtr<eMaterial> solid = particleMaterial("effects_sky_solid", dotBitmap(255, 255, 255).get(), eMaterial::TM_OPAQUE);
  eTransform* sky = placeAt(actor, "+niebo", {0, 0, 140});
  new egeo::Plane("sky_disc", sky, solid.get(), 80, 80, true, 1, egeo::Plane::FACING_Y);
  eTransform* clouds = placeAt(actor, "+chmurki", {0, -10, 140});
  new egeo::Plane("cloud_disc", clouds, white.get(), 55, 55, true, 1, egeo::Plane::FACING_Y);
}

// A cube circling the pad: the trail's gadget drags blended copies behind it.
void addTrail(Actor* actor) {
  eRefPtr<eMaterial> m = solidMaterial("effects_trail_cube", 250, 140, 30);
  auto* orbiter = new eTransform("orbiter", actor);
  orbiter->setCtrl(new eSRPCombineCtrl(nullptr, nullptr, circleCtrl(90, 60).get()));
  addBoxMesh(orbiter, "orbiter_cube", m.get(), eBox3{{-15, -15, -15}, {15, 15, 15}});
}

// A wand swinging up and down on a post, across the view; the ribbon's gadget follows its tip.
void addRibbon(Actor* actor) {
  eRefPtr<eMaterial> m = solidMaterial("effects_ribbon_wand", 120, 40, 140);
  eTransform* post = placeAt(actor, "ribbon_post", {0, 0, 90});
  addBoxMesh(post, "ribbon_post_mesh", m.get(), eBox3{{-6, -6, -90}, {6, 6, 0}});
  auto* wand = new eTransform("wand", post);
  wand->setCtrl(new eSRPCombineCtrl(nullptr, swingCtrl(AXIS_Y, -50, 50).get(), nullptr));
  addBoxMesh(wand, "wand_mesh", m.get(), eBox3{{0, -4, -4}, {80, 4, 4}});
  placeAt(wand, "wand_tip", {80, 0, 0});
  writeSquareTga(RIBBON_TEXTURE, PICTURE_SIZE, [](int x, int) {
    return x < PICTURE_SIZE / 2 ? 0xFFFF60E0u : 0xFF60E0FFu;
  });
}

// A mirror cube between the flip book and the television: its colours are looked up from its normals as the camera
// sees them, so the reflection slides over it as the camera turns.
constexpr ePoint3 MIRROR_POSITION{-480, -590, 0};
constexpr float MIRROR_HALF_SIZE = 30;
constexpr int32_t MIRROR_TILE = 4;

void addMirror(eGroup* env) {
  eRefPtr<eBitmap> tiles = checkeredBitmap(PICTURE_SIZE, MIRROR_TILE, 0xFFFFE0A0u, 0xFF402010u);
  eRefPtr<eMaterial> m = litMaterial("effects_mirror", tiles.get());
  eTransform* holder = placeAt(env, "mirror", MIRROR_POSITION);
  const float h = MIRROR_HALF_SIZE;
  eTriMesh* cube = addBoxMesh(holder, "mirror_cube", m.get(), eBox3{{-h, -h, 0}, {h, h, 2 * h}});
  cube->geoSet()->setTexGenMode(0, eGeoSet::TEXGEN_ENVMAP);
}

// A coil on a post whose top the beams leave from.
void addShaftCoil(Actor* actor) {
  eRefPtr<eMaterial> m = solidMaterial("effects_shaft_coil", 70, 70, 200);
  addBoxMesh(actor, "shaft_coil", m.get(), eBox3{{-12, -12, 0}, {12, 12, 140}});
  placeAt(actor, "coil_top", {0, 0, 150});
  writeSquareTga(SHAFT_TEXTURE, PICTURE_SIZE, [](int, int y) {
    const float across = std::fabs(float(y) / (PICTURE_SIZE - 1) * 2 - 1);
    const uint32_t v = uint32_t(255 * (1 - across));
    return 0xFF000000u | v << 16 | v << 8 | std::min(255u, v + 60);
  });
}

void addPigeon(eGroup* env) {
  addBoxBodyActor(env, "pigeon", "scripts/effects/Pigeon.def", PIGEON_POSITION,
                  solidMaterial("effects_pigeon", 150, 150, 170).get(), PIGEON_HALF, PIGEON_MARGIN);
}

// A turret whose muzzle "+waterGun" the flame thrower's streams leave from, along the turret's -y.
void addWaterGun(Actor* actor) {
  eQuat turn;
  turn.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(WATER_GUN_TURN_DEGREES * ePivot::DEGREES_TO_ANGLE16));
  actor->setRotation(turn);
  eRefPtr<eMaterial> m = solidMaterial("effects_water_gun", 40, 160, 200);
  addBoxMesh(actor, "water_gun_stand", m.get(), eBox3{{-15, -15, 0}, {15, 15, 60}});
  addBoxMesh(actor, "water_gun_barrel", m.get(), eBox3{{-6, -40, 54}, {6, 0, 66}});
  placeAt(actor, "+waterGun", {0, -40, 60});
}

// A point emitter of the name with one particle set, written to the archive.
void writeEmitterArchive(const char* path, const char* name, float spread, const char* setName, eMaterial* material,
                         const SetLook& look) {
  eRefPtr<ePointEmiter> emitter = new ePointEmiter;
  emitter->setName(name);
  emitter->setSpread(spread);
  addSet(emitter.get(), setName, material, look);
  writeArchiveFile(path, emitter.get());
}

void writeWaterGunFiles() {
  eRefPtr<eMaterial> spray = particleMaterial("effects_gun_spray", dotBitmap(200, 230, 255).get(), eMaterial::TM_BLEND);
  writeEmitterArchive(GUN_EMITTER_ARCHIVE, "waterGunEffect", 20, "waterGun_mist", spray.get(),
                      {2, 10, 20, 1, 0.2f, 0.1f, 6, 10, {0.8f, 0.9f, 1}, {0.6f, 0.8f, 1}, 0.8f});
  writeEmitterArchive(GUN_GROUND_ARCHIVE, "waterGunGroundEffect", 60, "waterGun_splash", spray.get(),
                      {3, 15, 40, 2, 0.3f, 0.6f, 5, 2, {0.9f, 0.95f, 1}, {0.6f, 0.8f, 1}, 0.9f});
  writeSquareTga(DROP_TEXTURE, PICTURE_SIZE, [](int x, int y) {
    const float dx = float(x) / (PICTURE_SIZE - 1) * 2 - 1, dy = float(y) / (PICTURE_SIZE - 1) * 2 - 1;
    const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
    return uint32_t(255 * (1 - d)) << 24 | 0xFFE0B0u;
  });
  writeSquareTga(BUBBLE_TEXTURE, PICTURE_SIZE, [](int x, int y) {
    const float dx = float(x) / (PICTURE_SIZE - 1) * 2 - 1, dy = float(y) / (PICTURE_SIZE - 1) * 2 - 1;
    const float d = std::sqrt(dx * dx + dy * dy);
    return d > 1 ? 0u : d > 0.7f ? 0xFFFFFFFFu : 0x40FFF0E0u;
  });
}

// The puff's spot on the pad, where its gadget plays the effect.
void addPuffSpot(Actor* actor) { placeAt(actor, "puff_spot", {0, 0, 10}); }

// The puff: a ball that rises and grows over PUFF_TICKS, under a pivot with one track.
void writePuffArchive() {
  eRefPtr<eScene> holder = new eScene;
  holder->setName("demo_puff");
  auto* pivot = new ePivot("demo_puff", holder.get());
  pivot->anim().addTrack(new eTrack("puff", 0, PUFF_TICKS, LOOP_SINGLE));
  auto* ball = new eTransform("puff_ball", pivot);
  eRefPtr<eFloatLeafCtrl> grow = new eFloatLeafCtrl;
  eRefPtr<ePoint3LeafCtrl> rise = new ePoint3LeafCtrl;
  for (float t : {0.0f, PUFF_TICKS}) {
    eFloatKey size;
    size.time = t;
    size.value = t > 0 ? 3.0f : 0.5f;
    grow->addKey(size);
    ePoint3Key at;
    at.time = t;
    at.value = {0, 0, t > 0 ? 160.0f : 0.0f};
    rise->addKey(at);
  }
  ball->setCtrl(new eSRPCombineCtrl(grow.get(), nullptr, rise.get()));
  eRefPtr<eMaterial> m = particleMaterial("effects_puff", dotBitmap(255, 250, 200).get(), eMaterial::TM_ADDITIVE);
  new egeo::Plane("puff_mesh", ball, m.get(), 20, 20, false, 1, egeo::Plane::FACING_Y);
  writeArchiveFile(PUFF_ARCHIVE, holder.get());
}

// The sparks that swirl round the lamp and fly to the hero.
void writeSparkArchive() {
  eRefPtr<eMaterial> m = particleMaterial("effects_spark", dotBitmap(255, 210, 90).get(), eMaterial::TM_ADDITIVE);
  writeEmitterArchive(SPARK_ARCHIVE, "demo_sparks", 30, "demo_sparks_set", m.get(),
                      {2, 20, 40, 0.6f, 0.1f, 0.2f, 10, 4, {1, 0.9f, 0.5f}, {1, 0.4f, 0.1f}, 1});
}

// Grey smoke puffs holding one to three white bars: the words of the smoke text.
void writeSmokeWords() {
  for (int word = 0; word < SMOKE_WORDS; ++word)
    writeSquareTga(SMOKE_WORD_PREFIX + std::to_string(word) + ".tga", SMOKE_WORD_SIZE, [word](int x, int y) {
      const float dx = float(x) / SMOKE_WORD_SIZE * 2 - 1, dy = float(y) / SMOKE_WORD_SIZE * 2 - 1;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d >= 1) return 0x00000000u;
      const int bar = x * (2 * word + 3) / SMOKE_WORD_SIZE;
      const bool white = bar % 2 == 1 && std::fabs(dy) < 0.4f;
      const uint32_t alpha = uint32_t(255 * (1 - d * d));
      return alpha << 24 | (white ? 0xFFFFFFu : 0x909090u);
    });
}

void writeScreenArchive() {
  eRefPtr<eScene> scene = new eScene;
  scene->setName("demo_screen");
  scene->setBackgroundColor(0.05f, 0.05f, 0.25f);
  auto* place = new eTransform("screen_place", scene.get());
  place->setPosition({EFFECT_SCREEN_WIDTH / 2, EFFECT_SCREEN_HEIGHT / 2, 0});
  // The effect reads the frame with t running down the screen: the quad is turned over so that its t does.
  eQuat over;
  over.setAxisAngle16(ePoint3{1, 0, 0}, int32_t(180 * ePivot::DEGREES_TO_ANGLE16));
  place->setRotation(over);
  auto* turn = new eTransform("screen_turn", place);
  turn->setCtrl(new eSRPCombineCtrl(nullptr, swingCtrl(AXIS_Z, -15, 15, TICKS_PER_SCREEN_TURN).get(), nullptr));
  eRefPtr<eMaterial> frame = particleMaterial("effects_screen", dotBitmap(255, 255, 255).get(), eMaterial::TM_OPAQUE);
  new egeo::Plane("screen_mesh", turn, frame.get(), EFFECT_SCREEN_WIDTH / 2 * SCREEN_SHRINK,
                  EFFECT_SCREEN_HEIGHT / 2 * SCREEN_SHRINK, false, 1, egeo::Plane::FACING_Z);
  writeArchiveFile(SCREEN_ARCHIVE, scene.get());
}

void writeElectricityArchive() {
  eRefPtr<eMaterial> m = particleMaterial("effects_electricity", dotBitmap(170, 200, 255).get(), eMaterial::TM_ADDITIVE);
  writeEmitterArchive(ELECTRICITY_ARCHIVE, "electricity", 60, "electricity_sparks", m.get(),
                      {3, 10, 30, 2, 0.5f, 0, 12, 2, {0.8f, 0.9f, 1}, {0.4f, 0.5f, 1}, 1});
}

void writeFlipbookList() {
  constexpr uint32_t COLOURS[] = {0xFF2020E0u, 0xFF20E020u, 0xFFE02020u, 0xFF20E0E0u};
  std::string list;
  for (size_t i = 0; i < std::size(COLOURS); ++i) {
    const std::string name = "flipbook_" + std::to_string(i + 1) + ".tga";
    const uint32_t colour = COLOURS[i];
    writeSquareTga(FLIPBOOK_FOLDER + name, PICTURE_SIZE, [colour](int, int) { return colour; });
    for (int k = 0; k < FLIPBOOK_TICKS_PER_COLOUR; ++k) list += name + "\r\n";
  }
  writeMediaFile(FLIPBOOK_LIST, list.data(), int32_t(list.size()));
}

eRefPtr<eScene> buildEffectsGarden() {
  eRefPtr<eScene> scene;
  eEnvironment* env = newSunlitScene(scene, DEMO_EFFECTS_LEVEL, SKY);
  // The lawn keeps its own colours: the light control's scene-wide added light and fog blend pass it by.
  auto* ownLight = new eGlobalLightCtrl;
  ownLight->setName("effects_lawn_own_light");
  env->attachChild(ownLight);
  addGround(ownLight, "effects_lawn", LAWN_HALF_SIZE, solidMaterial("effects_lawn", 70, 150, 80).get());
  addCollisionFloor(env, "effects_floor", FLOOR_HALF_SIZE, solidMaterial("effects_floor", 0, 0, 0).get());

  Actor* actors[std::size(AREAS)];
  for (size_t i = 0; i < std::size(AREAS); ++i) actors[i] = addArea(env, AREAS[i]);
  addFlipbook(actors[FLIPBOOK]);
  addConveyor(actors[CONVEYOR]);
  addSkydome(actors[SKYDOME]);
  addTrail(actors[TRAIL]);
  addRibbon(actors[RIBBON]);
  addPuffSpot(actors[PUFF]);
  addShaftCoil(actors[SHAFT]);
  addPigeon(env);
  addWaterGun(actors[WATER_GUN]);
  addMirror(env);
  addFlakes(env);
  addFountains(env);
  addScriptActor(env, "wind", "scripts/effects/Wind.def", WIND_POSITION);
  addDemoCameras(env);

  addHeroStarts(env, HERO_START);
  addObserver(scene.get(), {0, 900, 650}, HERO_START + ePoint3{0, -200, 0});
  return scene;
}
}  // namespace

void writeDemoEffectsLevel() {
  writeLevelFiles(DEMO_EFFECTS_LEVEL, buildEffectsGarden().get(), DEMO_HERO_LEVEL_INI);
  writeFlipbookList();
  writeSmokeWords();
  writePuffArchive();
  writeSparkArchive();
  writeElectricityArchive();
  writeScreenArchive();
  writeWaterGunFiles();
}
