// The demo level's effects: a fire, its smoke and sparks from particle emitters, snow and rain around the camera,
// and the drop object and splash emitter the rain shows where it lands.
#include <cmath>

#include "DemoLevel.h"
#include "DemoParticles.h"
#include "DemoScene.h"
#include "MediaFiles.h"
#include "effects/particles/ParticleEmiter.h"
#include "effects/particles/ParticleSet.h"
#include "effects/particles/Rain.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialState.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace {
constexpr int32_t DOT_SIZE = 32;
constexpr ePoint3 FIRE_POSITION{-150, 350, 0};
// Passed as both half extents of the ring's quad, so the quad is 12 units on a side.
constexpr float RAIN_DROP_HALF_SIZE = 6;
// The snow falls while the hero is near the snow slope.
constexpr ePoint3 SNOWFALL_POSITION{1150, 0, 0};
// Longer than the droplets' life of 12: one emitted at time 0 with that life is gone before the
// period ends.
constexpr float SPLASH_PERIOD = 15;

// Starts from the identity so that only the position differs. The position is relative to the
// parent, and the parent takes the new transform through its constructor.
eTransform* placeAt(eGroup* parent, const char* name, const ePoint3& position) {
  auto* t = new eTransform(name, parent);
  eSRP srp = eSRP::identity();
  srp.pos = position;
  t->setSRP(srp);
  return t;
}
}  // namespace

// Each of r, g and b must lie in 0 to 255, as nothing clamps them: a larger value would spill into
// the next channel's bits.
eRefPtr<eBitmap> dotBitmap(int r, int g, int b) {
  eRefPtr<eBitmap> bitmap = new eBitmap(DOT_SIZE, DOT_SIZE, eBitmap::RGBA8);
  for (int32_t y = 0; y < DOT_SIZE; ++y)
    for (int32_t x = 0; x < DOT_SIZE; ++x) {
      // The half texel shift samples texel centres, which keeps the dot symmetric: columns 15 and
      // 16 give -0.03125 and 0.03125.
      const float dx = (float(x) + 0.5f) / DOT_SIZE * 2 - 1, dy = (float(y) + 0.5f) / DOT_SIZE * 2 - 1;
      const float d = std::sqrt(dx * dx + dy * dy);
      // The test for d >= 1 is needed because the square grows again past the rim: a corner texel
      // has d = 1.37 and would get alpha 34. The four middle texels get 232, and the texels along
      // the border get 0, so the quad's edge does not show.
      const int alpha = d >= 1 ? 0 : int(255 * (1 - d) * (1 - d));
      // Red is the lowest byte and alpha the highest: 255, 160, 60 with alpha 232 packs to
      // 0xE83CA0FF.
      bitmap->setPixel(x, y, uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(alpha) << 24);
    }
  return bitmap;
}

// blendMode is the plain TM_ value, shifted into place here. Lighting is off, so the scene's
// lights do not tint the particles.
eRefPtr<eMaterial> particleMaterial(const char* name, eBitmap* bitmap, int32_t blendMode) {
  eRefPtr<eMaterial> m = new eMaterial(bitmap);
  m->setName(name);
  auto* state = new eMaterialState;
  state->setLit(false);
  state->emissive = {1, 1, 1, 1};
  m->setState(state);
  m->setTwoSided(true);
  // The old mode's bits are cleared first, since OR alone would mix the two modes.
  m->setFlags(uint8_t((m->flags() & ~eMaterial::BLEND_MASK) | blendMode << eMaterial::BLEND_SHIFT));
  return m;
}

namespace {
// Clearing first lets a curve be set again without keeping its old keys.
void setCurve(eLinearCtrl& curve, float start, float middle, float end) {
  curve.clearKeys();
  curve.addKey(0, start);
  curve.addKey(0.5f, middle);
  curve.addKey(1, end);
}

// Does not clear the curve as setCurve does; addSet calls it once on each new set.
void setColour(e3fCtrl& curve, const ePoint3& start, const ePoint3& end) {
  curve.addKey(0, start.x, start.y, start.z);
  curve.addKey(1, end.x, end.y, end.z);
}
}  // namespace

// Speed and size get the average as their middle key, so they change evenly: a size from 22 to 6
// passes 14. Alpha starts and ends at 0, so particles fade in and out instead of popping. The
// returned pointer lets the caller adjust the set further.
eParticleSet* addSet(eParticleEmiter* emitter, const char* name, eMaterial* material, const SetLook& look) {
  auto* set = new eParticleSet;
  set->setName(name);
  set->setEmissionRate(look.rate);
  set->setLife(look.life);
  set->setMaximum(look.maximum);
  set->setSpreads(0.3f, 0.3f, 0.3f, 0.5f);
  setCurve(set->posCtrl()->speed, look.speedStart, (look.speedStart + look.speedEnd) / 2, look.speedEnd);
  setCurve(set->posCtrl()->rise, look.rise, look.rise, look.rise);
  setCurve(set->posCtrl()->size, look.sizeStart, (look.sizeStart + look.sizeEnd) / 2, look.sizeEnd);
  setCurve(set->colorCtrl()->alpha, 0, look.alphaPeak, 0);
  setColour(set->colorCtrl()->colour, look.colourStart, look.colourEnd);
  set->setMaterial(material);
  emitter->attachChild(set);
  set->bakeControllers();
  set->resize(set->maximum());
  return set;
}

void addDemoEffects(eGroup* parent) {
  // Additive dots brighten where they overlap, which suits flame and sparks; smoke is blended so
  // that its grey can also darken what lies behind it.
  eRefPtr<eMaterial> flame = particleMaterial("flame", dotBitmap(255, 160, 60).get(), eMaterial::TM_ADDITIVE);
  eRefPtr<eMaterial> smoke = particleMaterial("smoke", dotBitmap(90, 90, 90).get(), eMaterial::TM_BLEND);
  eRefPtr<eMaterial> spark = particleMaterial("spark", dotBitmap(255, 230, 150).get(), eMaterial::TM_ADDITIVE);

  eTransform* fire = placeAt(parent, "fire", FIRE_POSITION);
  auto* flames = new ePointEmiter;
  flames->setName("fire_emitter");
  flames->setSpread(12);
  fire->attachChild(flames);
  // The maximum matches rate times life, 3 * 30 = 90, so the cap does not cut a steady flow short.
  addSet(flames, "flames", flame.get(),
         {3, 30, 90, 1.2f, 0.4f, 0.8f, 22, 6, {1, 0.8f, 0.3f}, {0.9f, 0.2f, 0.05f}, 0.9f});

  auto* smokeEmitter = new ePointEmiter;
  smokeEmitter->setName("smoke_emitter");
  smokeEmitter->setSpread(15);
  // Placed under the fire's transform, 60 above it, so moving FIRE_POSITION moves the smoke too.
  placeAt(fire, "smoke", {0, 0, 60})->attachChild(smokeEmitter);
  eParticleSet* clouds =
      addSet(smokeEmitter, "smoke", smoke.get(),
             {0.6f, 150, 90, 0.3f, 0.1f, 1.2f, 25, 80, {0.5f, 0.5f, 0.5f}, {0.3f, 0.3f, 0.3f}, 0.6f});
  clouds->setRotating(true);
  setCurve(clouds->rotCtrl()->turn, 30, 20, 10);
  // addSet has already baked the set, so curves changed afterwards need another bake.
  clouds->bakeControllers();

  auto* sparks = new eSphereEmiter;
  sparks->setName("spark_emitter");
  sparks->setRadius(10);
  sparks->setInward(0);
  placeAt(fire, "sparks", {0, 0, 20})->attachChild(sparks);
  eParticleSet* embers =
      addSet(sparks, "sparks", spark.get(), {2, 40, 80, 3, 0.5f, 1.5f, 4, 2, {1, 1, 0.7f}, {1, 0.4f, 0.1f}, 1});
  embers->setOscillating(true);
  // The amplitude starts at 0, so an ember leaves the emitter without a sideways jump and sways
  // wider as it ages.
  for (eLinearCtrl* c : {&embers->oscilationCtrl()->amplitudeX, &embers->oscilationCtrl()->amplitudeY})
    setCurve(*c, 0, 10, 20);
  for (eLinearCtrl* c : {&embers->oscilationCtrl()->frequencyX, &embers->oscilationCtrl()->frequencyY})
    setCurve(*c, 360, 720, 360);
  embers->bakeControllers();

  auto* snow = new eSnow;
  snow->setMaterial(particleMaterial("snowflake", dotBitmap(255, 255, 255).get(), eMaterial::TM_ADDITIVE).get());
  parent->attachChild(snow);
  // SNOWFALL_POSITION places only this actor; the snow node hangs directly on the parent.
  addScriptActor(parent, "snowfall", "scripts/demo/Snowfall.def", SNOWFALL_POSITION);
  auto* rain = new eRain;
  rain->setMaterial(particleMaterial("raindrop", dotBitmap(180, 190, 210).get(), eMaterial::TM_BLEND).get());
  parent->attachChild(rain);
}

// Both archives take their file names from eRain's constants, so writer and rain share one
// definition. The first has a scene as its root, the second the emitter itself.
void writeDemoEffectObjects() {
  eRefPtr<eScene> dropScene = new eScene;
  dropScene->setName("rainDrop");
  eRefPtr<eMaterial> water = particleMaterial("rainDropRing", dotBitmap(200, 210, 230).get(), eMaterial::TM_BLEND);
  new egeo::Plane("rainDrop_mesh", dropScene.get(), water.get(), RAIN_DROP_HALF_SIZE, RAIN_DROP_HALF_SIZE, false, 1,
                  egeo::Plane::FACING_Z);
  writeArchiveFile((eString(DEMO_OBJECT_FOLDER) + eRain::DROP_ARCHIVE).c_str(), dropScene.get());

  eRefPtr<ePointEmiter> splash = new ePointEmiter;
  splash->setName("rain_splash");
  splash->setSpread(40);
  splash->getGlobalCtrl().loop = 0;
  splash->getGlobalCtrl().setPeriod(SPLASH_PERIOD);
  eRefPtr<eMaterial> droplet = particleMaterial("rainSplash", dotBitmap(210, 220, 240).get(), eMaterial::TM_BLEND);
  // The negative rise makes the droplets sink. At a rate of 1.5 the cap of 12 is reached after
  // about 8 time units, before the first droplets' life of 12 is over.
  addSet(splash.get(), "droplets", droplet.get(),
         {1.5f, 12, 12, 1.5f, 0.5f, -0.1f, 3, 1, {0.85f, 0.9f, 1}, {0.7f, 0.75f, 0.9f}, 0.8f});
  writeArchiveFile((eString("build/") + eRain::SPLASH_ARCHIVE).c_str(), splash.get());
}
