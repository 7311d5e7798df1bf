// The demo level's effect corner: a pond whose surface pulses and wobbles, a box bobbing in it that ripples the water
// and splashes, a crate that bursts into pieces and puts itself back together, an electric fence between two
// posts, and a stone thrown with a streak behind it; and the files these effects load when the level begins.
#include <cmath>
#include <string>
#include <vector>

#include "DemoLevel.h"
#include "DemoScene.h"
#include "MediaFiles.h"
#include "core/io/Paths.h"
#include "effects/particles/ParticleEmiter.h"
#include "effects/particles/ParticleSet.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/Bitmap.h"
#include "engine/material/ImageFiles.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialState.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "port/dirs/Dirs.h"
#include "synthSound.h"

namespace {
// The pool actor and the splasher both start here, so moving this point moves the pond and the box
// in it together.
constexpr ePoint3 POOL_POSITION{-500, 250, 2};
// Cells per side, so the grid has 13 x 13 = 169 vertices. Indices are 16-bit, which caps the
// vertex count at 65536.
constexpr int POOL_CELLS = 12;
constexpr float POOL_CELL = 30;
// Both crates are 72 wide, which leaves a gap of 48 in x between this one and the shaft crate.
constexpr ePoint3 CRATE_POSITION{-280, 120, 0};
// Two pieces along each axis give eight. The centring in addCrate assumes 2: with 3, the x offsets
// would be -18, 18 and 54, no longer centred on the actor.
constexpr int CRATE_SIDE = 2;
// The crate that bursts with beams, beside the first.
constexpr ePoint3 SHAFT_CRATE_POSITION{-400, 60, 0};
// The picture of the burst's beams: a white core fading to blue at the sides.
constexpr char SHAFT_PICTURE[] = "misc/shaft.bmp";
constexpr int32_t SHAFT_PICTURE_WIDTH = 16;
constexpr int32_t SHAFT_PICTURE_HEIGHT = 64;
constexpr float PIECE_HALF = 18;
constexpr ePoint3 FENCE_POSITION{-450, 520, 0};
constexpr float FENCE_HALF_LENGTH = 150;
constexpr float FENCE_HEIGHT = 70;
constexpr ePoint3 STONE_POSITION{-250, 420, 120};
// Side of the plain bitmaps and also of the streak picture, whose header stores it in single
// bytes.
constexpr int32_t IMAGE_SIZE = 16;
constexpr int SOUND_RATE = 22050;

eRefPtr<eBitmap> plainBitmap(uint32_t abgr) {
  eRefPtr<eBitmap> bitmap = new eBitmap(IMAGE_SIZE, IMAGE_SIZE, eBitmap::RGBA8);
  for (int32_t y = 0; y < IMAGE_SIZE; ++y)
    for (int32_t x = 0; x < IMAGE_SIZE; ++x) bitmap->setPixel(x, y, abgr);
  return bitmap;
}

eRefPtr<eMaterial> unlitMaterial(const char* name, uint32_t abgr, int32_t blendMode) {
  // The reference returned by plainBitmap ends with this statement, so the picture lives on only
  // through the material's own hold on it.
  eRefPtr<eMaterial> m = new eMaterial(plainBitmap(abgr).get());
  m->setName(name);
  auto* state = new eMaterialState;
  state->setLit(false);
  state->emissive = {1, 1, 1, 1};
  m->setState(state);
  m->setTwoSided(true);
  // Clears the old blend bits before setting the new mode and leaves the other flags alone;
  // without the mask, the two modes would be mixed by the OR.
  m->setFlags(uint8_t((m->flags() & ~eMaterial::BLEND_MASK) | blendMode << eMaterial::BLEND_SHIFT));
  return m;
}

// Not recursive: the second argument is a bitmap pointer, which picks the overload that takes a
// picture.
eRefPtr<eMaterial> litMaterial(const char* name, uint32_t abgr) { return litMaterial(name, plainBitmap(abgr).get()); }

// The cube is centred on its parent's origin, so a parent that should stand on the ground must be
// raised by half.z.
eTriMesh* addCube(eGroup* parent, const char* name, eMaterial* material, const ePoint3& half) {
  auto* mesh = new egeo::Box(name, parent, material, eBox3{{-half.x, -half.y, -half.z}, half});
  addFaceNormals(mesh->geoSet());
  return mesh;
}

// The corners are taken around centre as given, not relative to the node, so callers pass the
// node's own position as part of it.
void addBoxAround(eNode* node, const ePoint3& centre, float half) {
  node->setALBox(new eALBox(node, eALBoxCoords{{centre.x - half, centre.y - half, centre.z - half, centre.x + half,
                                                centre.y + half, centre.z + half}}));
}

// A square grid of vertices with colours, the surface the water effect moves.
eTriMesh* addPoolSurface(eGroup* parent, eMaterial* material) {
  constexpr int N = POOL_CELLS + 1;
  eRefPtr<eGeoSet> set(new eGeoSet);
  set->setFlags(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_COLOURS | eGeoSet::HAS_TEXCOORDS);
  set->setNumTexCoordSets(1);
  set->setNumVertices(N * N);
  const float half = POOL_CELLS * POOL_CELL / 2;
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      // Vertices run row by row; the index loop below relies on the same j * N + i order.
      const int v = j * N + i;
      (*set->positions())[v] = {float(i) * POOL_CELL - half, float(j) * POOL_CELL - half, 0, 1};
      (*set->colours())[v] = {1, 1, 1, 1};
      (*set->texCoords(0))[v] = {float(i) / POOL_CELLS, float(j) / POOL_CELLS};
    }
  eRefPtr<eIndexArray> indices(new eIndexArray(POOL_CELLS * POOL_CELLS * 6));
  int k = 0;
  for (int j = 0; j < POOL_CELLS; ++j)
    for (int i = 0; i < POOL_CELLS; ++i) {
      // The cell's corners: b is one step along the row, c one row up, d diagonal to a. The first
      // cell has 0, 1, 13 and 14 and gives triangles 0, 1, 14 and 0, 14, 13, both
      // counter-clockwise seen from +z.
      const uint16_t a = uint16_t(j * N + i), b = uint16_t(a + 1), c = uint16_t(a + N), d = uint16_t(c + 1);
      for (uint16_t v : {a, b, d, a, d, c}) (*indices)[k++] = v;
    }
  set->setIndexArray(indices.get());
  auto* mesh = new eTriMesh("fx_pool_surface", parent, material, eBox3{{-half, -half, -1}, {half, half, 1}});
  mesh->setGeoSet(set.get());
  // The vertex set carries colours but no normals, so there is nothing to light it by.
  mesh->setFlags(eTriMesh::NO_LIGHTING);
  return mesh;
}

// Builds actor, body group, piece transforms and meshes in that order of nesting. Each piece has
// its own transform, so it can move apart from the others.
void addCrate(eGroup* parent, eMaterial* wood, const char* name, const char* script, const ePoint3& at) {
  Actor* crate = addScriptActor(parent, name, script, at);
  auto* body = new eGroup("fx_crate_body", crate);
  for (int x = 0; x < CRATE_SIDE; ++x)
    for (int y = 0; y < CRATE_SIDE; ++y)
      for (int z = 0; z < CRATE_SIDE; ++z) {
        // Numbers the pieces 0 to 7; x=1, y=0, z=1 gives 5. This name hides the parameter, and
        // both crates use the same piece names, so they are unique only within one crate.
        const std::string name = "fx_crate_piece" + std::to_string((x * CRATE_SIDE + y) * CRATE_SIDE + z);
        auto* piece = new eTransform(name.c_str(), body);
        // Centres lie at -18 or 18 in x and y and at 18 or 54 in z, so the pieces touch and the
        // crate stands on the actor's ground level.
        piece->setPositionXYZ((float(x) - 0.5f) * 2 * PIECE_HALF, (float(y) - 0.5f) * 2 * PIECE_HALF,
                              PIECE_HALF + float(z) * 2 * PIECE_HALF);
        addCube(piece, (name + "_mesh").c_str(), wood, {PIECE_HALF, PIECE_HALF, PIECE_HALF});
      }
  addBoxAround(crate, at + ePoint3{0, 0, 2 * PIECE_HALF}, 400);
}

void addFence(eGroup* parent, eMaterial* stone) {
  Actor* fence = addScriptActor(parent, "fx_fence", "scripts/demo/FxFence.def", FENCE_POSITION);
  for (float side : {-1.0f, 1.0f}) {
    auto* post = new eTransform(side < 0 ? "fx_fence_post_left" : "fx_fence_post_right", fence);
    // Raising the post by half its height puts the foot of its centred cube at the fence's ground
    // level.
    post->setPositionXYZ(side * FENCE_HALF_LENGTH, 0, FENCE_HEIGHT / 2);
    addCube(post, side < 0 ? "fx_fence_post_left_mesh" : "fx_fence_post_right_mesh", stone, {8, 8, FENCE_HEIGHT / 2});
  }
}
}  // namespace

void addDemoFx(eGroup* level) {
  auto* parent = new eGroup("fx", level);
  eRefPtr<eMaterial> water = litMaterial("fx_water", 0xFFE0A040u);
  water->setFlags(uint8_t((water->flags() & ~eMaterial::BLEND_MASK) | eMaterial::TM_BLEND << eMaterial::BLEND_SHIFT));
  eRefPtr<eMaterial> wood = litMaterial("fx_wood", 0xFF3060A0u);
  eRefPtr<eMaterial> stone = litMaterial("fx_stone", 0xFF808080u);

  Actor* pool = addScriptActor(parent, "fx_pool", "scripts/demo/FxPool.def", POOL_POSITION);
  addPoolSurface(pool, water.get());
  Actor* splasher = addScriptActor(parent, "fx_splasher", "scripts/demo/FxSplasher.def", POOL_POSITION);
  new eTransform("feet", splasher);
  // The cube reaches 20 above and below the splasher's origin, so at its starting place the pond
  // surface cuts it in half.
  addCube(splasher, "fx_splasher_mesh", wood.get(), {20, 20, 20});

  addCrate(parent, wood.get(), "fx_crate", "scripts/demo/FxCrate.def", CRATE_POSITION);
  addCrate(parent, wood.get(), "fx_shaft_crate", "scripts/demo/FxShaftCrate.def", SHAFT_CRATE_POSITION);
  addFence(parent, stone.get());
  Actor* thrown = addScriptActor(parent, "fx_stone", "scripts/demo/FxStone.def", STONE_POSITION);
  addCube(thrown, "fx_stone_mesh", stone.get(), {12, 12, 12});
  addBoxAround(thrown, STONE_POSITION, 72);
}

// Makes each asset in memory and then writes it out. The foam material is shared by the splash
// model and the drops.
void writeDemoFxObjects() {
  eRefPtr<eMaterial> foam = unlitMaterial("fx_foam", 0xC0FFFFFFu, eMaterial::TM_BLEND);
  eRefPtr<eScene> model = new eScene;
  model->setName("water_splash");
  new egeo::Plane("water_splash_mesh", model.get(), foam.get(), 40, 40, false, 1, egeo::Plane::FACING_Z);
  writeArchiveFile((eString(DEMO_OBJECT_FOLDER) + "water_splash.ar").c_str(), model.get());

  eRefPtr<ePointEmiter> splash = new ePointEmiter;
  splash->setName("water_splash_particles");
  splash->setSpread(35);
  splash->getGlobalCtrl().loop = 0;
  splash->getGlobalCtrl().setPeriod(12);
  auto* drops = new eParticleSet;
  drops->setName("splash_drops");
  drops->setEmissionRate(4);
  drops->setLife(20);
  drops->setMaximum(40);
  drops->setSpreads(0.3f, 0.3f, 0.3f, 0.5f);
  // Speed and alpha get the same keys, 3 at the start and 0.5 at the end; the comma keeps both
  // calls inside the loop.
  for (eLinearCtrl* c : {&drops->posCtrl()->speed, &drops->colorCtrl()->alpha}) c->addKey(0, 3), c->addKey(1, 0.5f);
  drops->posCtrl()->rise.addKey(0, -0.2f);
  drops->posCtrl()->rise.addKey(1, -0.2f);
  drops->posCtrl()->size.addKey(0, 4);
  drops->posCtrl()->size.addKey(1, 2);
  drops->colorCtrl()->colour.addKey(0, 0.9f, 0.95f, 1);
  drops->colorCtrl()->colour.addKey(1, 0.7f, 0.8f, 1);
  drops->setMaterial(foam.get());
  splash->attachChild(drops);
  // Baking follows the last key, and resize reads back the maximum of 40 set above, so both must
  // stay below those settings.
  drops->bakeControllers();
  drops->resize(drops->maximum());
  writeArchiveFile("build/particle/fx/waterSplash.ar", splash.get());

  std::vector<uint8_t> streak;
  // A TGA header. The braces reject a constant that does not fit a byte, so an IMAGE_SIZE above
  // 255 would not compile.
  const std::vector<uint8_t> header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, IMAGE_SIZE, 0, IMAGE_SIZE, 0, 32, 8};
  streak = header;
  for (int32_t y = 0; y < IMAGE_SIZE; ++y)
    for (int32_t x = 0; x < IMAGE_SIZE; ++x) {
      // Distance of the row's centre from the middle, as a fraction: row 0 gives 0.9375 and
      // brightness 15, rows 7 and 8 give 0.0625 and 239. Alpha stays 255, so only the colour
      // fades.
      const float across = std::abs(float(y) + 0.5f - IMAGE_SIZE / 2.0f) / (IMAGE_SIZE / 2.0f);
      const uint8_t v = uint8_t(255 * (1 - across));
      for (uint8_t c : {v, v, v, uint8_t(255)}) streak.push_back(c);
    }
  writeMediaFile("particle/TEXTURES/crossboweffect.tga", streak.data(), int32_t(streak.size()));

  eBitmap beam(SHAFT_PICTURE_WIDTH, SHAFT_PICTURE_HEIGHT, eBitmap::RGB8);
  for (int32_t y = 0; y < SHAFT_PICTURE_HEIGHT; ++y)
    for (int32_t x = 0; x < SHAFT_PICTURE_WIDTH; ++x) {
      const float across = std::abs(float(x) + 0.5f - SHAFT_PICTURE_WIDTH / 2.0f) / (SHAFT_PICTURE_WIDTH / 2.0f);
      // Three bytes per pixel with rows packed end to end; a row here is 48 bytes.
      uint8_t* p = beam.pixels() + (size_t(y) * SHAFT_PICTURE_WIDTH + x) * 3;
      p[0] = p[1] = uint8_t(255 * (1 - across));
      p[2] = 255;
    }
  // Holds the whole file path at first; the next line cuts it at the last slash, so the directory
  // exists before the picture is saved.
  const std::string folder = (addTrailingSlash(getGameDirectory()) + SHAFT_PICTURE).c_str();
  portMakeDirectories(folder.substr(0, folder.rfind('/')).c_str());
  bmpSave(eString(SHAFT_PICTURE), beam);

  const std::vector<float> hum = tone(110, 1, SOUND_RATE, 0.4f);
  std::vector<int16_t> humPcm(hum.size());
  // Scaling by 20000 fits 16 bits as long as samples stay within about 1.6 of zero.
  for (size_t i = 0; i < hum.size(); ++i) humPcm[i] = int16_t(std::lround(hum[i] * 20000));
  // The last two arguments, 0 and the sample count, span the whole hum; the splash leaves them at
  // their defaults.
  const std::vector<uint8_t> humWave = makeWave(humPcm, 1, SOUND_RATE, 0, uint32_t(humPcm.size()));
  writeMediaFile("sound/objects/electricity/electr.wav", humWave.data(), int32_t(humWave.size()));
  std::vector<int16_t> splashPcm(SOUND_RATE / 3);
  // A fixed seed makes every build write the same noise.
  uint32_t state = 7;
  for (size_t i = 0; i < splashPcm.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits, shifted down by 2^23 and divided by it, give a value from -1 to just
    // under 1.
    const float noise = float(int32_t(state >> 8) - (1 << 23)) / float(1 << 23);
    // The noise dies away exponentially: after the full third of a second the factor is e^-4, so
    // the peak falls from 12000 to about 220.
    splashPcm[i] = int16_t(std::lround(noise * 12000 * std::exp(-12.0f * float(i) / SOUND_RATE)));
  }
  const std::vector<uint8_t> splashWave = makeWave(splashPcm, 1, SOUND_RATE);
  writeMediaFile("sound/quib/splash.wav", splashWave.data(), int32_t(splashWave.size()));
}
