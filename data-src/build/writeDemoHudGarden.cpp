// The HUD garden: a lawn with the hero's start in its middle and, beside it, the post whose script drives the HUD
// items of the minigames and rides: a score counter, a speedometer, a two-part bar, a screen counter, the music
// box's and the cooking game's note bars, the gun cursor and a plain item that a power-up icon flies to. Ahead of
// the start lies the chapter pad, which enters the second chapter.
#include <cmath>
#include <cstdint>
#include <string>

#include "DemoFlow.h"
#include "DemoHudGarden.h"
#include "DemoLevel.h"
#include "DemoScene.h"
#include "MediaFiles.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"

namespace {
constexpr eDemoSky SKY = {{0.55f, 0.7f, 0.9f}, 0.2f, 0.9f, 0.35f};
constexpr float LAWN_HALF_SIZE = 1200;
constexpr float FLOOR_HALF_SIZE = 2000;
constexpr int32_t LAWN_TEXTURE_SIZE = 64;
constexpr int32_t LAWN_TILE = 8;
constexpr float POST_HALF = 20;
constexpr float POST_HEIGHT = 90;
constexpr ePoint3 HERO_START{0, 0, 0};
constexpr ePoint3 POST_POSITION{-160, 120, 0};
// Ahead of the start, out of the hero's reach until he walks forward.
constexpr ePoint3 CHAPTER_PAD_POSITION{0, -400, 0};
constexpr eBox3 CHAPTER_PAD_BOX{{-60, -60, 0}, {60, 60, 4}};
constexpr char PICTURE_FOLDER[] = "menu/UserInterface/hudGarden/";
constexpr int32_t PICTURE_SIZE = 64;

uint32_t bgra(int r, int g, int b, int a = 255) {
  return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24;
}

// A disc of the colour, transparent outside; an edge of the darker colour within the rim.
void writeDisc(const std::string& path, int32_t size, uint32_t fill, uint32_t rim) {
  writeSquareTga(path, size, [=](int32_t x, int32_t y) {
    const float c = (float(size) - 1) / 2, d = std::hypot(float(x) - c, float(y) - c);
    return d > c ? 0u : d > c - float(size) / 16 ? rim : fill;
  });
}

void writePictures() {
  const std::string folder = PICTURE_FOLDER;
  // The score counter's panel and the two-part bar: a framed panel, a green fill and a star icon.
  writeSquareTga(folder + "scorePanel.tga", PICTURE_SIZE, [](int32_t x, int32_t y) {
    const bool frame = x < 4 || y < 4 || x >= PICTURE_SIZE - 4 || y >= PICTURE_SIZE - 4;
    return frame ? bgra(250, 200, 40) : bgra(40, 40, 120, 230);
  });
  writeSquareTga(folder + "barFill.tga", PICTURE_SIZE, [](int32_t, int32_t y) { return bgra(40, 220 - y, 60); });
  writeSquareTga(folder + "barBorder.tga", PICTURE_SIZE, [](int32_t x, int32_t y) {
    const bool frame = x < 3 || y < 6 || x >= PICTURE_SIZE - 3 || y >= PICTURE_SIZE - 6;
    return frame ? bgra(240, 240, 240) : 0u;
  });
  writeDisc(folder + "barIcon.tga", PICTURE_SIZE, bgra(250, 90, 40), bgra(120, 30, 10));
  // The speedometer: a white dial with a dark rim, a red pointer and a black hub.
  writeDisc(folder + "dial.tga", PICTURE_SIZE, bgra(245, 245, 235), bgra(30, 30, 30));
  writeSquareTga(folder + "pointer.tga", PICTURE_SIZE, [](int32_t x, int32_t y) {
    return std::abs(x - PICTURE_SIZE / 2) < 6 && y < PICTURE_SIZE / 2 ? bgra(230, 20, 20) : 0u;
  });
  writeDisc(folder + "hub.tga", PICTURE_SIZE, bgra(20, 20, 20), bgra(20, 20, 20));
  // The glassy pane over a score counter: a sheen that fades downwards.
  writeSquareTga("menu/UserInterface/Common/paneMirrored.tga", PICTURE_SIZE,
                 [](int32_t, int32_t y) { return bgra(255, 255, 255, y * 90 / PICTURE_SIZE); });
  // The cooking bar's accept zone and its shaking segments.
  writeSquareTga("menu/UserInterface/cookingBox/acceptFill.tga", PICTURE_SIZE,
                 [](int32_t, int32_t) { return bgra(255, 255, 120, 110); });
  writeSquareTga("menu/UserInterface/cookingBox/shaking.tga", PICTURE_SIZE,
                 [](int32_t x, int32_t) { return x / 8 % 2 ? bgra(250, 140, 30) : bgra(250, 60, 30); });
  // The gun cursor's cross hair.
  writeSquareTga("menu/UserInterface/cursors/hudCross.tga", PICTURE_SIZE, [](int32_t x, int32_t y) {
    const int c = PICTURE_SIZE / 2;
    return std::abs(x - c) < 3 || std::abs(y - c) < 3 ? bgra(255, 0, 255) : 0u;
  });
}

eRefPtr<eScene> buildHudGarden() {
  eRefPtr<eScene> scene;
  eEnvironment* env = newSunlitScene(scene, DEMO_HUD_LEVEL, SKY);
  eRefPtr<eBitmap> lawn = checkeredBitmap(LAWN_TEXTURE_SIZE, LAWN_TILE, 0xFF3C9A48u, 0xFF48AA55u);
  addGround(env, "hud_lawn", LAWN_HALF_SIZE, litMaterial("hud_lawn", lawn.get()).get());
  addCollisionFloor(env, "hud_floor", FLOOR_HALF_SIZE, solidMaterial("hud_floor", 0, 0, 0).get());

  eRefPtr<eMaterial> wood = solidMaterial("hud_post", 200, 120, 50);
  Actor* post = addScriptActor(env, "hudItems", "scripts/hud/HudItems.def", POST_POSITION);
  addBoxMesh(post, "hudItems_post", wood.get(),
             eBox3{{-POST_HALF, -POST_HALF, 0}, {POST_HALF, POST_HALF, POST_HEIGHT}});

  eRefPtr<eMaterial> slate = solidMaterial("hud_chapterPad", 90, 90, 160);
  Actor* pad = addScriptActor(env, "chapterPad", "scripts/hud/ChapterPad.def", CHAPTER_PAD_POSITION);
  addBoxMesh(pad, "chapterPad_box", slate.get(), CHAPTER_PAD_BOX);

  addDemoCameras(env);  // the hero's script links the path camera

  addHeroStarts(env, HERO_START);
  addObserver(scene.get(), {0, -1000, 600}, HERO_START);
  return scene;
}
}  // namespace

void writeDemoHudGarden() {
  writeLevelFiles(DEMO_HUD_LEVEL, buildHudGarden().get(), DEMO_HERO_LEVEL_INI);
  writePictures();
}
