/*
 * Builds the demo level in memory as a scene graph and writes it as an archive, along with the
 * object archives it refers to and a few text lists. writeDemoLevel drives the work: it saves the
 * scene from buildDemoLevel, then one small scene for each tree, rock, grass tuft, bush, well and
 * lantern object. Most solid shapes here pass through addBox, which places a box under a parent
 * and gives it flat normals. The level holds trees, rocks, grass, bushes and lanterns as proxies
 * that carry a path, so the paths given to the proxies and the paths written at the end must stay
 * in step.
 */
#include "DemoLevel.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "DemoScene.h"
#include "MediaFiles.h"
#include "core/io/Archive.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/geometry/AnimBillboard.h"
#include "engine/geometry/Billboard.h"
#include "engine/geometry/Primitives.h"
#include "engine/levelcompile/ProxyConversions.h"
#include "engine/material/Material.h"
#include "engine/render/BendOSM.h"
#include "engine/render/Light.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/XRef.h"
#include "engine/scene/Zone.h"
#include "engine/script/runtime/Actor.h"
#include "engine/sound/SpatialEmiters.h"

// Gives each triangle one flat normal, computed from its own three corners. The set must list its
// vertices as separate triangles, three in a row; vertices shared between faces would be read as
// the wrong corners.
void addFaceNormals(eGeoSet* set) {
  // The normals array has to exist before the loop stores into it.
  set->addArrays(eGeoSet::HAS_NORMALS);
  e3fXArray* p = set->positions();
  // Testing v + 2 keeps the last read inside the set: with 7 vertices the loop handles 0 and 3 and
  // leaves the seventh alone.
  for (int32_t v = 0; v + 2 < set->vertexCount(); v += 3) {
    ePoint3 a{(*p)[v].x, (*p)[v].y, (*p)[v].z};
    ePoint3 b{(*p)[v + 1].x, (*p)[v + 1].y, (*p)[v + 1].z};
    ePoint3 c{(*p)[v + 2].x, (*p)[v + 2].y, (*p)[v + 2].z};
    // The order of the corners decides the side: the normal points to where a, b, c run
    // counter-clockwise in right-handed axes.
    ePoint3 n = (b - a).cross(c - a).normalized();
    for (int32_t k = 0; k < 3; ++k) set->normals()->set(v + k, {n.x, n.y, n.z, 0});
  }
}

namespace {
constexpr int32_t GROUND_TEXTURE_SIZE = 128;
// Divides the texture into 8 by 8 tiles. The even count lets the checks continue when the picture
// repeats.
constexpr int32_t GROUND_TILE = 16;
constexpr int32_t BRICK_TEXTURE_SIZE = 64;
constexpr int32_t BRICK_HEIGHT = 8;
constexpr int32_t BRICK_WIDTH = 16;
// Serves as both background and fog colour, so distant ground fades into the backdrop without a
// visible edge.
constexpr float SKY[3] = {0.45f, 0.6f, 0.8f};
constexpr float FOG_START = 3000;
constexpr float FOG_END = 12000;
constexpr ePoint3 OBSERVER_POSITION{0, -1400, 550};
constexpr ePoint3 OBSERVER_TARGET{0, 0, 100};
// A full turn is 65536 units, so 45 degrees become 8192. Callers cast the product to an integer,
// which cuts the fraction: 20 degrees give 3640.
constexpr float DEGREES_TO_ANGLE16 = 65536.0f / 360.0f;
// The scripted boxes; their classes move them around these places.
constexpr ePoint3 BOBBER_POSITION{-650, -100, 40};
constexpr ePoint3 PACER_POSITION{600, -150, 0};
constexpr ePoint3 STARTER_POSITION{-600, -450, 0};
constexpr ePoint3 POND_POSITION{700, -500, 0};
// Behind the hero's start (north of it): coming by shows the intro movie.
constexpr ePoint3 MOVIE_POST_POSITION{-200, -120, 0};
// On the way there: a checkpoint pad.
constexpr ePoint3 CHECKPOINT_POSITION{-200, -220, 0};
// The first well's water: full inside the inner box round the well, silent outside the outer one.
constexpr ePoint3 WELL_WATER_INNER{90, 90, 200};
constexpr ePoint3 WELL_WATER_OUTER{400, 400, 400};
// Scenery placed through proxies and the well placed twice through one external reference.
constexpr ePoint3 TREE_POSITIONS[] = {{-900, 600, 0}, {-600, 900, 0}, {800, 800, 0}};
constexpr ePoint3 ROCK_POSITION{950, 200, 0};
constexpr int GRASS_TUFTS = 12;
// Tufts fill rows of four along x before stepping in y, so twelve make three rows. Tuft index 5 is
// column 1 of row 1, at x -160 and y -410.
constexpr int GRASS_ROW = 4;
constexpr float GRASS_SPACING = 40;
constexpr ePoint3 GRASS_ORIGIN{-200, -450, 0};
// A bush whose name carries its colours after '#' keeps them in the forest.
constexpr struct {
  // The whole string, with the '#' and what follows it, is passed on as the proxy's name.
  const char* name;
  ePoint3 position;
} BUSHES[] = {{"bush1", {250, -500, 0}},
              {"bush2#a: (40, 70, 30), d: (230, 255, 200), usa: 1", {330, -440, 0}},
              {"bush3", {410, -520, 0}}};
constexpr ePoint3 WELL_POSITIONS[] = {{-250, -550, 0}, {450, -650, 0}};
// Read with the same index as WELL_POSITIONS, so it needs an entry for each well.
constexpr float WELL_YAWS[] = {0, 45};
constexpr ePoint3 WALKER_POSITION{-150, -750, 0};
// The second walker, which wears the model set's second model.
constexpr ePoint3 SECOND_WALKER_POSITION{-30, -750, 0};
// Two lanterns of one script class that shows its mesh through an external reference.
constexpr const char* LANTERN_SCRIPT = "scripts/demo/Lantern.def";
// writeDemoLevel saves the lantern's mesh here, while the lantern proxies in the level name the
// script instead.
constexpr const char* LANTERN_ACTOR_PATH = "build/actors/lantern.ar";
constexpr ePoint3 LANTERN_POSITIONS[] = {{-450, -250, 0}, {50, -250, 0}};
// Over each lantern a flickering sprite: an animated billboard of one target, which plays the effects garden's
// picture list and turns to the camera.
constexpr char LANTERN_FLAME_LIST[] = "textures/effects/flipbook.ifl";
// Measured from the lantern's foot. The lamp's top is at 156, so the flame is placed 9 units over
// it.
constexpr float LANTERN_FLAME_HEIGHT = 165;
constexpr float LANTERN_FLAME_HALF = 12;
// A thin yellow sign on a billboard: it turns about the vertical towards the camera.
constexpr ePoint3 SIGNBOARD_POSITION{-750, 300, 0};
// The panel is thin along y, so its broad faces look along that axis. addBox stands it on its
// base, which makes it 140 high.
constexpr ePoint3 SIGNBOARD_HALF_SIZE{90, 3, 70};
// The visibility switch: the start zone round the hero's start lists the layer, the switch in the far north-east
// corner disables it when walked through northwards and enables it southwards. The layer is an empty group, so
// the switch changes nothing that is drawn.
constexpr ePoint3 START_ZONE_MIN{-450, -600, 0};
constexpr ePoint3 START_ZONE_MAX{50, -100, 400};
constexpr ePoint3 SWITCH_MIN{1250, 1250, 0};
constexpr ePoint3 SWITCH_MAX{1450, 1450, 400};
// The light control's time range of a day (its sourcePeriod).
constexpr float DAY_SOURCE_PERIOD = 1000;

// Packs red into the lowest byte and sets alpha to full. Each channel must be 0 to 255, since a
// larger one would spill into its neighbour. rgba(200, 200, 190) gives 0xFFBEC8C8.
uint32_t rgba(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | 0xFF000000u; }

// Paints a two-tone green checkerboard with a fine speckle, so that movement over the flat ground
// can be seen.
eRefPtr<eBitmap> groundBitmap() {
  eRefPtr<eBitmap> b = new eBitmap(GROUND_TEXTURE_SIZE, GROUND_TEXTURE_SIZE, eBitmap::RGBA8);
  for (int32_t y = 0; y < GROUND_TEXTURE_SIZE; ++y)
    for (int32_t x = 0; x < GROUND_TEXTURE_SIZE; ++x) {
      // A tile is dark when its column and row add up to an odd number: pixel (16, 0) is in column
      // 1, row 0 and so is dark.
      bool dark = ((x / GROUND_TILE) + (y / GROUND_TILE)) % 2 != 0;
      // Runs from 0 to 23, which keeps the brightest channel at 193, inside a byte. Pixel (16, 0)
      // gets 112 % 24 = 16 and the colour (76, 126, 50).
      int shade = (x * 7 + y * 13) % 24;
      b->setPixel(x, y, dark ? rgba(60 + shade, 110 + shade, 50) : rgba(120 + shade, 170 + shade, 90));
    }
  return b;
}

// Paints eight courses of bricks, each course shifted against the next, with one-pixel mortar
// lines.
eRefPtr<eBitmap> brickBitmap() {
  eRefPtr<eBitmap> b = new eBitmap(BRICK_TEXTURE_SIZE, BRICK_TEXTURE_SIZE, eBitmap::RGBA8);
  for (int32_t y = 0; y < BRICK_TEXTURE_SIZE; ++y) {
    int32_t row = y / BRICK_HEIGHT;
    // Odd courses move by half a brick, 8 pixels, so the upright joints do not line up.
    int32_t offset = row % 2 ? BRICK_WIDTH / 2 : 0;
    for (int32_t x = 0; x < BRICK_TEXTURE_SIZE; ++x) {
      bool mortar = y % BRICK_HEIGHT == 0 || (x + offset) % BRICK_WIDTH == 0;
      // The shade depends on the brick and its course, not on the pixel, so a brick has one
      // colour. Pixel (10, 12) is brick 1 of course 1: (37 + 23) % 40 = 20, which gives (170, 70,
      // 40).
      int shade = ((x + offset) / BRICK_WIDTH * 37 + row * 23) % 40;
      b->setPixel(x, y, mortar ? rgba(200, 200, 190) : rgba(150 + shade, 60 + shade / 2, 40));
    }
  }
  return b;
}

// Makes a transform holding a box that stands on it: position is the centre of the base, not of
// the volume. A half height of 150 therefore reaches from 0 to 300 above the position. The yaw
// turns the box about the vertical through that point.
void addBox(eGroup* parent, const char* name, eMaterial* material, const ePoint3& position, float yawDegrees,
            const ePoint3& halfSize) {
  auto* t = new eTransform(name, parent);
  // Starting from identity leaves the parts of the placement that are not set below neutral.
  eSRP srp = eSRP::identity();
  srp.rot.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(yawDegrees * DEGREES_TO_ANGLE16));
  srp.pos = position;
  t->setSRP(srp);
  eBox3 box{{-halfSize.x, -halfSize.y, 0}, {halfSize.x, halfSize.y, 2 * halfSize.z}};
  auto* mesh = new egeo::Box(eString(name) + "_mesh", t, material, box);
  // Must follow the mesh's construction, because it reads the finished vertices.
  addFaceNormals(mesh->geoSet());
}

// An actor whose script class moves it; its box is drawn from the actor's own place.
void addScriptedBox(eGroup* parent, const char* name, const char* scriptClass, eMaterial* material,
                    const ePoint3& position, const ePoint3& halfSize) {
  auto* actor = new Actor(name, parent);
  actor->className = scriptClass;
  eSRP srp = eSRP::identity();
  srp.pos = position;
  actor->setSRP(srp);
  // The box is a child of the actor with no offset, so moving the actor carries it along. "bobber"
  // gets a transform "bobber_box" and a mesh "bobber_box_mesh".
  addBox(actor, (eString(name) + "_box").c_str(), material, {0, 0, 0}, 0, halfSize);
}

void addSignboard(eGroup* parent, eMaterial* material) {
  auto* billboard = new eBillboard("signboard");
  // The billboard's constructor takes no parent, so it has to be attached by hand. The panel goes
  // under the billboard and turns with it.
  parent->attachChild(billboard);
  billboard->setPositionXYZ(SIGNBOARD_POSITION.x, SIGNBOARD_POSITION.y, SIGNBOARD_POSITION.z);
  addBox(billboard, "signboard_panel", material, {0, 0, 0}, 0, SIGNBOARD_HALF_SIZE);
}

eRefPtr<eBitmap> solidBitmap(int r, int g, int b) {
  constexpr int32_t SIZE = 8;
  eRefPtr<eBitmap> bitmap = new eBitmap(SIZE, SIZE, eBitmap::RGBA8);
  for (int32_t y = 0; y < SIZE; ++y)
    for (int32_t x = 0; x < SIZE; ++x) bitmap->setPixel(x, y, rgba(r, g, b));
  return bitmap;
}

void writeSceneFile(const char* path, eScene* scene) { writeArchiveFile(path, scene); }

// An object archive holds a scene whose children are the object's parts.
eRefPtr<eScene> objectScene(const char* name) {
  eRefPtr<eScene> scene = new eScene;
  scene->setName(name);
  return scene;
}

// The trunk reaches up to 240 and the crown starts at 200, so the two overlap by 40 and show no
// gap.
eRefPtr<eScene> buildTree() {
  eRefPtr<eScene> scene = objectScene("tree");
  auto* tree = new eTransform("tree", scene.get());
  // The tree sways: every loaded copy of the group draws its own bend.
  auto* bend = new eBendOSM;
  // Both boxes hang under the bend node, which is what makes trunk and crown sway as one.
  tree->attachChild(bend);
  eRefPtr<eMaterial> bark = litMaterial("bark", solidBitmap(110, 75, 40).get());
  eRefPtr<eMaterial> leaves = litMaterial("leaves", solidBitmap(50, 120, 45).get());
  addBox(bend, "trunk", bark.get(), {0, 0, 0}, 0, {20, 20, 120});
  addBox(bend, "crown", leaves.get(), {0, 0, 200}, 30, {110, 110, 90});
  return scene;
}

eRefPtr<eScene> buildRock() {
  eRefPtr<eScene> scene = objectScene("rock");
  eRefPtr<eMaterial> stone = litMaterial("stone", solidBitmap(120, 120, 125).get());
  addBox(scene.get(), "rock", stone.get(), {0, 0, 0}, 15, {90, 70, 45});
  return scene;
}

// Turned by 45 degrees, a tuft reaches about 17 units each way along the axes, so at the level's
// spacing of 40 neighbours stay about 6 apart.
eRefPtr<eScene> buildGrass() {
  eRefPtr<eScene> scene = objectScene("grass");
  eRefPtr<eMaterial> blades = litMaterial("blades", solidBitmap(90, 160, 60).get());
  addBox(scene.get(), "tuft", blades.get(), {0, 0, 0}, 45, {12, 12, 18});
  return scene;
}

eRefPtr<eScene> buildBush() {
  eRefPtr<eScene> scene = objectScene("bush");
  eRefPtr<eMaterial> leaves = litMaterial("bushleaves", solidBitmap(40, 100, 40).get());
  addBox(scene.get(), "bush", leaves.get(), {0, 0, 0}, 20, {45, 45, 40});
  return scene;
}

eRefPtr<eScene> buildLantern() {
  eRefPtr<eScene> scene = objectScene("lantern");
  // The temporary material reference ends with the statement, so the mesh must hold its own. The
  // post is 120 high, which is the height where the lamp begins.
  addBox(scene.get(), "post", solidMaterial("lanternpost", 60, 60, 60).get(), {0, 0, 0}, 0, {6, 6, 60});
  addBox(scene.get(), "lamp", solidMaterial("lanternlamp", 255, 220, 120).get(), {0, 0, 120}, 45, {18, 18, 18});
  return scene;
}

// The wall ends at 70 and the roof slab begins at 120, leaving an opening of 50 between them.
eRefPtr<eScene> buildWell() {
  eRefPtr<eScene> scene = objectScene("well");
  eRefPtr<eMaterial> stone = litMaterial("wellstone", brickBitmap().get());
  addBox(scene.get(), "wall", stone.get(), {0, 0, 0}, 0, {60, 60, 35});
  addBox(scene.get(), "roof", stone.get(), {0, 0, 120}, 45, {70, 70, 10});
  return scene;
}

void addProxy(eGroup* parent, const char* name, const char* target, int32_t category, const ePoint3& position) {
  auto* proxy = new eProxy(name);
  proxy->setDefinitionPath(target);
  proxy->setCategory(category);
  eSRP srp = eSRP::identity();
  srp.pos = position;
  proxy->setSRP(srp);
  parent->attachChild(proxy);
}

void addLanternFlames(eGroup* parent) {
  // One target serves all the flames, so a change to its list or size shows at each lantern.
  eRefPtr<eAnimBillboardTarget> flame = new eAnimBillboardTarget;
  flame->name = LANTERN_FLAME_LIST;
  flame->halfWidth = flame->halfHeight = LANTERN_FLAME_HALF;
  for (size_t i = 0; i < std::size(LANTERN_POSITIONS); ++i) {
    // Adding the index to '1' yields a single digit, so this naming works for at most nine places.
    auto* at = new eTransform((eString("lanternFlame") + char('1' + i)).c_str(), parent);
    at->setPositionXYZ(LANTERN_POSITIONS[i].x, LANTERN_POSITIONS[i].y, LANTERN_POSITIONS[i].z + LANTERN_FLAME_HEIGHT);
    at->attachChild(new eAnimBillboardProxy(flame.get()));
  }
}

// The places of an external reference: transforms, each holding a proxy of the one target.
void addWells(eScene* scene, eGroup* parent) {
  eScene* previous = eScene::current();
  // The manager is fetched without naming a scene, so the level is made current for the calls
  // below and the earlier scene is put back at the end.
  eScene::setCurrent(scene);
  // The target is registered under the same path that writeDemoLevel saves a well to, so both come
  // from buildWell and agree.
  eXRefTarget* target = eXRefManager::getXRefManager()->addTarget(DEMO_WELL_PATH, buildWell().get());
  for (size_t i = 0; i < std::size(WELL_POSITIONS); ++i) {
    auto* place = new eTransform((eString("well") + char('1' + i)).c_str(), parent);
    eSRP srp = eSRP::identity();
    srp.rot.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(WELL_YAWS[i] * DEGREES_TO_ANGLE16));
    srp.pos = WELL_POSITIONS[i];
    place->setSRP(srp);
    place->attachChild(target->createProxy().get());
  }
  eScene::setCurrent(previous);
}

// A multiplier over the day of the light control: a key at night, at midday and at night again.
eRefPtr<eLeafCtrl<eFloatKey>> dayCurve(float night, float midday) {
  eRefPtr<eLeafCtrl<eFloatKey>> curve(new eLeafCtrl<eFloatKey>);
  // The keys sit at 0, 500 and 1000. First and last share the night value, so the repeated curve
  // joins without a jump.
  const float keys[][2] = {{0, night}, {DAY_SOURCE_PERIOD / 2, midday}, {DAY_SOURCE_PERIOD, night}};
  for (const auto& k : keys) {
    eFloatKey key;
    key.time = k[0];
    key.value = k[1];
    curve->addKey(key);
  }
  curve->beforeType = curve->afterType = ORT_REPEAT;
  return curve;
}

// Creates the sun, the sky's ambient light and an orange lamp, then registers them with the
// environment. A light needs both steps: its place in the node tree and the addLight call.
void addLights(eEnvironment* env) {
  auto* sun = new eDirectionalLight("sun", env);
  sun->direction = ePoint3{0.35f, -0.55f, 0.75f}.normalized();
  float sunDiffuse[4] = {1, 0.95f, 0.85f, 1};
  float sunAmbient[4] = {0.2f, 0.2f, 0.22f, 1};
  for (int i = 0; i < 4; ++i) sun->diffuse[i] = sunDiffuse[i], sun->ambient[i] = sunAmbient[i];

  auto* sky = new eAmbientLight;
  sky->setName("sky");
  float skyAmbient[4] = {0.1f, 0.12f, 0.18f, 1};
  for (int i = 0; i < 4; ++i) sky->ambient[i] = skyAmbient[i];

  auto* lamp = new eOmniLight;
  lamp->setName("lamp");
  lamp->position = {450, -350, 260};
  // The quadratic term is 1 at a distance of 900 and a quarter at 450, which sets how far the
  // lamp's glow carries.
  lamp->quadraticAttenuation = 1.0f / (900.0f * 900.0f);
  float lampDiffuse[4] = {1, 0.6f, 0.3f, 1};
  float noAmbient[4] = {0, 0, 0, 1};
  for (int i = 0; i < 4; ++i) lamp->diffuse[i] = lampDiffuse[i], lamp->ambient[i] = noAmbient[i];

  // The daylight actor's light control scales the sky's ambient (its master) and the sun over the day.
  sky->setVisibilityCtrl(dayCurve(-1, -0.05f).get());
  // The sun keeps 0.3 of its strength at night and reaches its full colour at midday.
  sun->setVisibilityCtrl(dayCurve(0.3f, 1).get());
  env->attachChild(sky);
  env->attachChild(lamp);
  for (eLight* light : {static_cast<eLight*>(sun), static_cast<eLight*>(sky), static_cast<eLight*>(lamp)})
    env->addLight(light);
}

void addZone(eGroup* parent, const char* name, const ePoint3& min, const ePoint3& max) {
  auto* zone = new eBoxZone(min.x, min.y, min.z, max.x, max.y, max.z);
  zone->setName(name);
  parent->attachChild(zone);
}

// Sets just names and bounds. The layer's pointer is not kept because the constructor receives the
// parent.
void addSwitches(eGroup* parent) {
  new eGroup(DEMO_SWITCH_LAYER, parent);
  addZone(parent, DEMO_START_ZONE, START_ZONE_MIN, START_ZONE_MAX);
  addZone(parent, DEMO_SWITCH_ZONE, SWITCH_MIN, SWITCH_MAX);
}
}  // namespace

// Wraps a bitmap in a material that reflects 0.6 of ambient and 0.9 of diffuse light. Callers
// often pass a temporary bitmap, so the material has to keep its own reference.
eRefPtr<eMaterial> litMaterial(const char* name, eBitmap* bitmap) {
  eRefPtr<eMaterial> m = new eMaterial(bitmap);
  m->setName(name);
  auto* state = new eMaterialState;
  state->ambient = {0.6f, 0.6f, 0.6f, 1};
  state->diffuse = {0.9f, 0.9f, 0.9f, 1};
  m->setState(state);
  return m;
}

eRefPtr<eMaterial> solidMaterial(const char* name, int r, int g, int b) {
  constexpr int32_t SIZE = 4;
  eRefPtr<eBitmap> bitmap = new eBitmap(SIZE, SIZE, eBitmap::RGBA8);
  for (int32_t y = 0; y < SIZE; ++y)
    for (int32_t x = 0; x < SIZE; ++x) bitmap->setPixel(x, y, rgba(r, g, b));
  return litMaterial(name, bitmap.get());
}

// Assembles the level under one environment node, which carries the fog and lights for what hangs
// below it. The caller receives the scene's reference and owns it.
eRefPtr<eScene> buildDemoLevel() {
  eRefPtr<eScene> scene = new eScene;
  scene->setName("demo");
  scene->setBackgroundColor(SKY[0], SKY[1], SKY[2]);
  scene->setAmbientColor(0.1f, 0.1f, 0.1f, 1);

  auto* env = new eEnvironment("global_env");
  scene->attachChild(env);
  auto* fog = new eFogEnv;
  for (int i = 0; i < 3; ++i) fog->color[i] = SKY[i];
  fog->start = FOG_START;
  fog->end = FOG_END;
  env->setFog(fog);
  // Setting the fog object supplies the values; this flag turns fog on.
  env->setFlags(eEnvironment::FOG_ON);
  addLights(env);

  eRefPtr<eMaterial> ground = litMaterial("ground", groundBitmap().get());
  new egeo::Plane("ground", env, ground.get(), DEMO_GROUND_HALF_SIZE, DEMO_GROUND_HALF_SIZE, false, 1, egeo::Plane::FACING_Z);
  eRefPtr<eMaterial> bricks = litMaterial("bricks", brickBitmap().get());
  addBox(env, "crate", bricks.get(), {-350, 150, 0}, 20, {150, 150, 150});
  addBox(env, "pillar", bricks.get(), {300, 350, 0}, 0, {70, 70, 220});
  addBox(env, "step", bricks.get(), {150, -250, 0}, -35, {220, 90, 50});
  addSignboard(env, solidMaterial("signboard", 240, 210, 40).get());
  addScriptedBox(env, "bobber", "scripts/demo/Bobber.def", bricks.get(), BOBBER_POSITION, {60, 60, 60});
  addScriptedBox(env, "pacer", "scripts/demo/Pacer.def", bricks.get(), PACER_POSITION, {50, 50, 50});
  addDemoHero(env, bricks.get());
  // This actor has no box, as it exists for its script, which drives the light curves set in
  // addLights.
  auto* daylight = new Actor("daylight", env);
  daylight->className = "scripts/demo/Daylight.def";
  addScriptedBox(env, "starter", "scripts/demo/Starter.def", bricks.get(), STARTER_POSITION, {40, 40, 40});
  (new Actor("hud", env))->className = "scripts/demo/Hud.def";
  auto* pond = new Actor("pond", env);
  pond->className = "scripts/demo/Pond.def";
  pond->setPositionXYZ(POND_POSITION.x, POND_POSITION.y, POND_POSITION.z);
  for (size_t i = 0; i < std::size(TREE_POSITIONS); ++i)
    addProxy(env, (eString("tree") + char('1' + i)).c_str(), DEMO_TREE_OBJECT, eProxy::CATEGORY_GEOPROXY,
             TREE_POSITIONS[i]);
  addProxy(env, "rock1", DEMO_ROCK_OBJECT, eProxy::CATEGORY_GEOPROXY, ROCK_POSITION);
  // Numbers run to 12, so the names are formatted instead of built from one digit.
  for (int i = 0; i < GRASS_TUFTS; ++i)
    addProxy(env, eString::format("grass%i", i + 1).c_str(), DEMO_GRASS_OBJECT, eProxy::CATEGORY_GEOPROXY,
             ePoint3{GRASS_ORIGIN.x + GRASS_SPACING * float(i % GRASS_ROW), GRASS_ORIGIN.y + GRASS_SPACING * float(i / GRASS_ROW), 0});
  for (size_t i = 0; i < std::size(BUSHES); ++i)
    addProxy(env, BUSHES[i].name, DEMO_BUSH_OBJECT, eProxy::CATEGORY_GEOPROXY, BUSHES[i].position);
  // The two walkers use the same script and category; only their names and places differ in these
  // calls.
  addProxy(env, "walker1", DEMO_CHARACTER_SCRIPT, eProxy::CATEGORY_FLUFF, WALKER_POSITION);
  addProxy(env, "walker2", DEMO_CHARACTER_SCRIPT, eProxy::CATEGORY_FLUFF, SECOND_WALKER_POSITION);
  for (size_t i = 0; i < std::size(LANTERN_POSITIONS); ++i)
    addProxy(env, (eString("lantern") + char('1' + i)).c_str(), LANTERN_SCRIPT, eProxy::CATEGORY_FLUFF,
             LANTERN_POSITIONS[i]);
  addLanternFlames(env);
  addWells(scene.get(), env);
  addDemoEffects(env);
  addDemoPhysics(env);
  addDemoCombat(env);
  addDemoFx(env);
  addDemoNaviSources(env);
  addDemoHudActors(env);
  addDemoCameras(env);
  addSwitches(env);

  addObserver(scene.get(), OBSERVER_POSITION, OBSERVER_TARGET);
  return scene;
}

// Adds the first well's sound and the two scripted posts to the given group. The emitter is a
// child of the water actor, so its boxes are placed relative to that well.
void addGardenShellActors(eGroup* parent) {
  auto* water = new Actor("wellWater", parent);
  water->className = "scripts/demo/WellWater.def";
  water->setPositionXYZ(WELL_POSITIONS[0].x, WELL_POSITIONS[0].y, WELL_POSITIONS[0].z);
  auto* echo = new eSndEmiterBox(WELL_WATER_INNER.x, WELL_WATER_INNER.y, WELL_WATER_INNER.z, WELL_WATER_OUTER.x,
                                 WELL_WATER_OUTER.y, WELL_WATER_OUTER.z);
  echo->setName(DEMO_WELL_WATER_EMITTER);
  water->attachChild(echo);
  eRefPtr<eMaterial> bricks = litMaterial("bricks", brickBitmap().get());
  addScriptedBox(parent, "checkpoint1", "scripts/demo/Checkpoint.def", bricks.get(), CHECKPOINT_POSITION, {40, 40, 2});
  addScriptedBox(parent, "moviePost", "scripts/demo/MoviePost.def", bricks.get(), MOVIE_POST_POSITION, {20, 20, 80});
}

// Saves each scene through a temporary reference, so a scene can be freed before the next one is
// built.
void writeDemoLevel() {
  writeSceneFile(DEMO_LEVEL_PATH, buildDemoLevel().get());
  writeSceneFile((eString(DEMO_OBJECT_FOLDER) + DEMO_TREE_OBJECT).c_str(), buildTree().get());
  writeSceneFile((eString(DEMO_OBJECT_FOLDER) + DEMO_ROCK_OBJECT).c_str(), buildRock().get());
  writeSceneFile((eString(DEMO_OBJECT_FOLDER) + DEMO_GRASS_OBJECT).c_str(), buildGrass().get());
  writeSceneFile((eString(DEMO_OBJECT_FOLDER) + DEMO_BUSH_OBJECT).c_str(), buildBush().get());
  writeSceneFile(DEMO_WELL_PATH, buildWell().get());
  writeSceneFile(LANTERN_ACTOR_PATH, buildLantern().get());
  writeDemoEffectObjects();
  writeDemoFxObjects();
  // The length comes from strlen, so the text files end without the terminating zero.
  writeMediaFile(DEMO_MISC_INI, DEMO_MISC_INI_TEXT, int32_t(strlen(DEMO_MISC_INI_TEXT)));
  writeMediaFile(GEOPROXY_DEGRADATION_FILE, DEMO_DEGRADATION_TEXT, int32_t(strlen(DEMO_DEGRADATION_TEXT)));
  writeMediaFile(GRASS_LIST_FILE, DEMO_GRASS_LIST_TEXT, int32_t(strlen(DEMO_GRASS_LIST_TEXT)));
  writeMediaFile(FOREST_LIST_FILE, DEMO_FOREST_LIST_TEXT, int32_t(strlen(DEMO_FOREST_LIST_TEXT)));
}
