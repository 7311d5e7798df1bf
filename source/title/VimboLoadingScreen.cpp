/*
 * Draws the loading progress as a small animated scene. Loading picks the scene and fetches the
 * materials; after that each drawProgress call asks layout() for the full list of placed pictures
 * at the current progress and draws them in that order. Nothing is carried from one draw to the
 * next, so the animation stands still when the progress does. The x positions and animation frames
 * grow with the progress, and three scenes change their pictures once it reaches BANG_PROGRESS.
 */
#include "title/VimboLoadingScreen.h"

#include <algorithm>

#include "core/lang/ClassTable.h"
#include "core/math/Random.h"
#include "engine/app/theLang.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/material/ImageFileList.h"
#include "engine/material/Material.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_CLASS(eVimboLoadingScreen, eVimboLoadingScreen, &defaultClassHandler)

namespace {
struct PictureFile {
  const char* name;
  bool repeat;
};
// By eVimboLoadingScreen::Picture.
constexpr PictureFile PICTURE_FILES[eVimboLoadingScreen::PICTURE_COUNT] = {
    {"pammarologo.tga", false},       {"pammarologo_FR.tga", false},      {"gun.tga", false},
    {"pocisk.tga", false},            {"boomlogo.tga", false},            {"kaktus\\kaktus.tga", false},
    {"kaktus\\kaktus_small.tga", false}, {"kaktus\\ground.tga", false},   {"kaktus\\gora.tga", false},
    {"sejf\\kestleowie.tga", false},  {"sejf\\dynamit.tga", false},       {"sejf\\lont.tga", true},
    {"sejf\\lont_02.tga", true},      {"sejf\\sejf.tga", false},          {"wybuch\\boom_gwiazdka.tga", false},
    {"wagonik\\tory.tga", true},      {"wagonik\\kestleowie_02.tga", false}, {"wybuch\\eksplozja.tga", false},
    {"wybuch\\lont_03.tga", true},    {"wybuch\\dynamit_02.tga", false},
};
constexpr const char* HORSE_FILE = "kon_animacja\\konik.ifl";
constexpr const char* TRAIN_FILE = "ciuchcia\\ciuchcia.ifl";
constexpr float IFL_FRAMES = 90;
constexpr float TRACK_REPEATS = 32;
}  // namespace

// The random value is scaled and truncated: 0.5 gives int(2.5) = 2, the train. The clamp matters
// at 1.0, which would give 5, one past the last scene.
int eVimboLoadingScreen::sceneFor(float random) { return std::clamp(int(float(SCENES) * random), 0, SCENES - 1); }

void eVimboLoadingScreen::loadBarMaterial() {
  m_scene = sceneFor(nextRandom());
  // The pictures of all scenes are loaded, whichever was chosen. The file table and the Picture
  // enumeration share the index i, so an entry added to one needs its partner at the same place in
  // the other.
  for (int i = 0; i < PICTURE_COUNT; ++i)
    m_pictures[i] = createMaterialFromFile(eString(FOLDER) + PICTURE_FILES[i].name, eMaterial::TM_BLEND,
                                           PICTURE_FILES[i].repeat, false);
  m_horse = new eIfl;
  m_horse->load(eString(FOLDER) + HORSE_FILE, eMaterial::TM_BLEND, false);
  m_train = new eIfl;
  m_train->load(eString(FOLDER) + TRAIN_FILE, eMaterial::TM_BLEND, false);
}

void eVimboLoadingScreen::releaseBarMaterial() {
  // This clears the logo too, which makes isLoaded() false and turns later drawProgress calls into
  // no-ops.
  for (eRefPtr<eMaterial>& p : m_pictures) p = nullptr;
  m_horse = nullptr;
  m_train = nullptr;
}

std::vector<eVimboLoadingScreen::Placed> eVimboLoadingScreen::layout(int scene, float p, float w, float h,
                                                                     bool french) {
  std::vector<Placed> out;
  auto put = [&](int picture, float x, float y, float pw, float ph, float repeats = 1) {
    out.push_back(Placed{picture, x, y, pw, ph, repeats});
  };
  // Picture -1 marks an entry that is a frame of an image list. The frame follows the progress,
  // not the time: at 0.5 it is 45.
  auto frame = [&](int list, float x, float y, float pw, float ph) {
    out.push_back(Placed{-1, x, y, pw, ph, 1, list, IFL_FRAMES * p});
  };
  // The logo is centred across the view and raised 90 above the middle: on a 640 by 480 view it
  // stands at x 120, y 50.
  put(french ? FRENCH_LOGO : LOGO, (w - 400) / 2, (h - 200) / 2 - 90, 400, 200);
  const bool bang = p >= BANG_PROGRESS;
  switch (scene) {
    case RIDER:
      put(GROUND, 0, 248, w + 128, 32);
      put(MOUNTAIN, -16, 160, 128, 128);
      put(SMALL_CACTUS, 400, 236, 16, 32);
      // The rider's left edge runs from 0 to w - 64. The large cactus is placed after it, so the
      // rider passes behind.
      frame(HORSE_LIST, (w - 64) * p, 240, 256, 256);
      put(CACTUS, 492, 206, 128, 256);
      break;
    case SAFE:
      put(VILLAINS, 0, 256, 256, 128);
      put(FUSE, 230, 380, 200, 8);
      // The flame's left edge moves from 230 to 400 along the fuse, which ends at 430; the
      // dynamite is placed later and covers it near the end.
      put(BURNING_FUSE, 230 + 170 * p, 374, 32, 8);
      put(DYNAMITE_PICTURE, 386, 358, 64, 32);
      put(SAFE_PICTURE, 450, 264, 128, 128);
      if (bang) put(STAR, 290, h - 256, 256, 256);
      break;
    case TRAIN:
      put(TRACK, 0, 356, w, 32, TRACK_REPEATS);
      // The wagon starts just outside the left edge and trails the engine: at w = 640 they are at
      // -128 and 0 when the progress is 0, and at 608 and 768 when it is 1.
      put(WAGON, ((w - 32) + 128) * p - 128, 300, 64, 64);
      frame(TRAIN_LIST, (w + 128) * p, 296, 256, 64);
      break;
    case GUN:
      // The bang replaces the bullet about where the flight ends: at progress 0.9 the bullet would
      // be at x 483, and the bang is placed at 472.
      if (bang)
        put(BANG, 472, h - 166, 128, 128);
      else
        put(BULLET, 288 * p + 224, h - 118, 64, 32);
      put(GUN_PICTURE, -8, h - 128, 256, 128);
      break;
    // Handles DYNAMITE and any number without a case of its own. From the bang on, only the logo
    // and the star are left.
    default:
      if (bang) {
        put(STAR, 320, h - 256, 256, 256);
        break;
      }
      {
        // f is the burning point. At progress 0.5 it is 275: the fuse runs from there for 131 to
        // its fixed end at 406, and the 128 wide explosion picture, placed at 211, is centred on
        // it.
        const float f = 250 * p + 150;
        put(SHORT_FUSE, f, 419, std::max(0.0f, 406 - f), 4);
        put(DYNAMITE_STICK, 400, 376, 128, 64);
        put(EXPLOSION, f - 64, 364, 128, 64);
      }
      break;
  }
  return out;
}

void eVimboLoadingScreen::drawProgress(eDrawContext& ctx, float progress, float) {
  if (!isLoaded()) return;
  const bool french = theLang.language().equals("fr");
  for (const Placed& placed : layout(m_scene, progress, virtualScreenWidth(), virtualScreenHeight(), french)) {
    // The image lists are created and released together with the pictures, so an entry with
    // picture -1 finds its list here; without one, -1 would be used as an index by picture().
    const eIfl* list = placed.list == HORSE_LIST ? m_horse.get() : placed.list == TRAIN_LIST ? m_train.get() : nullptr;
    eMaterial* material = list ? list->getMaterialAt(placed.frame) : picture(placed.picture);
    // A picture without a material is skipped and the rest of the scene is still drawn.
    if (!material) continue;
    ctx.setMaterial(material, 0);
    glColor4f(1, 1, 1, 1);
    drawQuad2DUV(placed.x, placed.y, placed.w, placed.h, 0, 0, placed.repeatsU, 1);
  }
}
