// The gadget garden: a lawn with the hero's start in its middle and, around it, one coloured pad per theme with the
// actor whose script shows that theme's gadgets: values and timers, camera shakes, full-screen washes, the
// controller's rumble, the cinema curtains, a lookout that turns the camera and rings a bell, gems that fly to the
// hero, two switches the hero passes whose signals open a door, a crossbow that the hero takes up on its pad, and a
// target range whose posts rise in stages for the hero to knock down, and a post whose arm reaches out across the
// way north of the start and later folds away.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "DemoFlow.h"
#include "DemoGadgets.h"
#include "DemoLevel.h"
#include "DemoScene.h"
#include "MediaFiles.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/render/Light.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "synthSound.h"

namespace {
constexpr eDemoSky SKY = {{0.5f, 0.65f, 0.85f}, 0.2f, 0.9f, 0.35f};
constexpr float LAWN_HALF_SIZE = 1500;
// The collision ground reaches past the lawn.
constexpr float FLOOR_HALF_SIZE = 2500;
constexpr int32_t LAWN_TEXTURE_SIZE = 64;
constexpr int32_t LAWN_TILE = 8;
constexpr float MARKER_HALF = 25;
constexpr float MARKER_HEIGHT = 120;
constexpr ePoint3 HERO_START{0, 0, 0};
// The turn that brings the lookout's forward (-y) round to +x.
constexpr int32_t LOOKOUT_YAW = 49152;
// The timer item's alarm clock (its frames and list), its pane and its beeps.
constexpr char ALARM_FOLDER[] = "menu/UserInterface/Common/zegar/";
constexpr int ALARM_FRAMES = 4;
constexpr int32_t ALARM_SIZE = 32;
constexpr int SOUND_RATE = 22050;

constexpr eDemoArea AREAS[] = {
    {"values", "scripts/gadgets/Values.def", {-250, 200, 0}, 230, 200, 60},
    {"rumble", "scripts/gadgets/Rumble.def", {-150, -200, 0}, 200, 80, 200},
    {"shaker", "scripts/gadgets/Shaker.def", {-420, -100, 0}, 120, 90, 60},
    {"wash", "scripts/gadgets/Wash.def", {420, -100, 0}, 220, 60, 60},
    {"curtains", "scripts/gadgets/Curtains.def", {150, -330, 0}, 30, 30, 30},
    {"lookout", "scripts/gadgets/Lookout.def", {-150, -460, 0}, 240, 160, 40},
    {"stopwatch", "scripts/gadgets/Stopwatch.def", {-320, 0, 0}, 240, 240, 240},
    {"beacon", "scripts/gadgets/Beacon.def", {-500, 450, 0}, 250, 120, 220},
    {"gem_north", "scripts/gadgets/MagnetGem.def", {0, 800, 60}, 80, 230, 230},
    {"gem_south", "scripts/gadgets/MagnetGem.def", {0, -800, 60}, 80, 230, 230},
    {"gem_east", "scripts/gadgets/MagnetGem.def", {800, 0, 60}, 80, 230, 230},
    {"gem_west", "scripts/gadgets/MagnetGem.def", {-800, 0, 60}, 80, 230, 230},
    {"crossbow", "scripts/demo/Crossbow.def", {450, 150, 0}, 140, 100, 60},
    {"switch_west", "scripts/gadgets/Switch.def", {-70, -120, 0}, 200, 200, 200},
    {"switch_east", "scripts/gadgets/Switch.def", {70, -260, 0}, 200, 200, 200},
    {"door", "scripts/gadgets/Door.def", {300, -190, 40}, 140, 90, 40},
    {"twin_near", "scripts/gadgets/Twin.def", {-550, 300, 0}, 230, 190, 60},
    {"twin_far", "scripts/gadgets/Twin.def", {-700, 300, 0}, 230, 190, 60},
    {"stage_range", "scripts/gadgets/StageRange.def", {300, 500, 0}, 200, 60, 40},
    {"arm", "scripts/gadgets/Arm.def", {-200, 450, 0}, 150, 150, 160},
};
// The target range's posts (scripts/gadgets/StagePost.def): the first two rise in its first stage, the third in its
// second. Drawn only, so that a lowered post never stands in the way.
struct StagePost {
  const char* name;
  ePoint3 at;
};
constexpr StagePost STAGE_POSTS[] = {
    {"stage_post1", {450, 700, 0}}, {"stage_post2", {700, 450, 0}}, {"stage_post3", {250, 350, 0}}};
constexpr char STAGE_POST_SCRIPT[] = "scripts/gadgets/StagePost.def";
constexpr float STAGE_POST_HALF = 15;
constexpr float STAGE_POST_HEIGHT = 160;
// The crossbow that the gun cursor hangs before the camera: a stock and a bow in the weapon's orange.
constexpr char CROSSBOW_ARCHIVE[] = "crossBow.ar";
constexpr uint8_t CROSSBOW_RGB[3] = {240, 110, 10};

// The twins' scripts hang a shared copy of the charm's cube on this node over their markers.
constexpr char TWIN_SCRIPT[] = "scripts/gadgets/Twin.def";
constexpr char TWIN_PERCH[] = "twin_perch";
constexpr float TWIN_PERCH_HEIGHT = MARKER_HEIGHT + 40;

// The arm's post reaches its collision box this far past the marker; the arm's scaled transform holds its mesh, which
// reaches east from the post across the way north of the start, at the height of a hero's chest.
constexpr char ARM_SCRIPT[] = "scripts/gadgets/Arm.def";
constexpr float ARM_POST_MARGIN = 10;
constexpr eBox3 ARM_MESH_BOX{{0, -12, 50}, {260, 12, 80}};

void addArea(eGroup* env, const eDemoArea& area) {
  eRefPtr<eMaterial> colour = addAreaPad(env, area, "gadgets_");
  Actor* actor = addScriptActor(env, area.name, area.script, area.at);
  addBoxMesh(actor, std::string(area.name) + "_marker", colour.get(),
             eBox3{{-MARKER_HALF, -MARKER_HALF, 0}, {MARKER_HALF, MARKER_HALF, MARKER_HEIGHT}});
  if (strcmp(area.script, TWIN_SCRIPT) == 0) {
    auto* perch = new eTransform(TWIN_PERCH, actor);
    perch->setPositionXYZ(0, 0, TWIN_PERCH_HEIGHT);
  }
  if (strcmp(area.script, ARM_SCRIPT) == 0) {
    setBodyReach(actor, area.at, MARKER_HALF, MARKER_HEIGHT, ARM_POST_MARGIN);
    addBoxMesh(new eTransform("arm_reach", actor), "arm_mesh", colour.get(), ARM_MESH_BOX);
  }
}

eRefPtr<eScene> buildGadgetGarden() {
  eRefPtr<eScene> scene;
  eEnvironment* env = newSunlitScene(scene, DEMO_GADGETS_LEVEL, SKY);

  eRefPtr<eBitmap> lawn = checkeredBitmap(LAWN_TEXTURE_SIZE, LAWN_TILE, 0xFF3C9A48u, 0xFF48AA55u);
  addGround(env, "gadgets_lawn", LAWN_HALF_SIZE, litMaterial("gadgets_lawn", lawn.get()).get());
  addCollisionFloor(env, "gadgets_floor", FLOOR_HALF_SIZE, solidMaterial("gadgets_floor", 0, 0, 0).get());
  for (const eDemoArea& area : AREAS) addArea(env, area);
  eRefPtr<eMaterial> post = solidMaterial("gadgets_stage_post", 230, 230, 40);
  for (const StagePost& p : STAGE_POSTS)
    addBoxMesh(addScriptActor(env, p.name, STAGE_POST_SCRIPT, p.at), std::string(p.name) + "_mesh", post.get(),
               eBox3{{-STAGE_POST_HALF, -STAGE_POST_HALF, 0}, {STAGE_POST_HALF, STAGE_POST_HALF, STAGE_POST_HEIGHT}})
        ->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  // The lookout faces the way past it, east, so that a hero walking by stands in its sight.
  auto* lookout = static_cast<eTransform*>(env->findChild("lookout"));
  eSRP facing = lookout->local();
  facing.rot.setAxisAngle16(ePoint3{0, 0, 1}, LOOKOUT_YAW);
  lookout->setSRP(facing);
  addDemoCameras(env);  // the player's hero blends to the path camera south of the lawn

  addHeroStarts(env, HERO_START);
  addObserver(scene.get(), {0, -1200, 700}, HERO_START);
  return scene;
}
void writeCrossbow() {
  eRefPtr<eScene> weapon = new eScene;
  weapon->setName("crossBow");
  eRefPtr<eMaterial> wood = solidMaterial("crossbow_wood", CROSSBOW_RGB[0], CROSSBOW_RGB[1], CROSSBOW_RGB[2]);
  // Drawn only: the weapon hangs before the camera and must not touch the level.
  addBoxMesh(weapon.get(), "crossbow_stock", wood.get(), eBox3{{-12, -12, -140}, {12, 12, -80}})
      ->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  addBoxMesh(weapon.get(), "crossbow_bow", wood.get(), eBox3{{-12, -140, -12}, {12, -80, 12}})
      ->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  writeArchiveFile((std::string(DEMO_OBJECT_FOLDER) + CROSSBOW_ARCHIVE).c_str(), weapon.get());
}

// A clock face whose hand points to a quarter per frame.
void writeAlarmClock() {
  std::string list;
  for (int frame = 0; frame < ALARM_FRAMES; ++frame) {
    const std::string name = "zegar_" + std::to_string(frame + 1) + ".tga";
    const float angle = float(frame) * float(M_PI) / 2;
    writeSquareTga(ALARM_FOLDER + name, ALARM_SIZE, [angle](int x, int y) {
      const float dx = float(x) - ALARM_SIZE / 2.0f, dy = float(y) - ALARM_SIZE / 2.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      if (r > ALARM_SIZE / 2.0f) return 0x00000000u;
      const float along = dx * std::sin(angle) + dy * std::cos(angle);
      const float across = std::fabs(dx * std::cos(angle) - dy * std::sin(angle));
      return along > 0 && across < 2 ? 0xFF202020u : 0xFFF0E0C0u;
    });
    list += name + "\r\n";
  }
  writeMediaFile((std::string(ALARM_FOLDER) + "zegar_01.ifl").c_str(), list.data(), int32_t(list.size()));
  writeSquareTga("menu/UserInterface/Common/pane.tga", ALARM_SIZE, [](int, int) { return 0xA0303040u; });
}

void writeBeep(const char* path, float hertz, float seconds) {
  const std::vector<float> wave = tone(hertz, seconds, SOUND_RATE, 0.5f);
  std::vector<int16_t> pcm(wave.size());
  for (size_t i = 0; i < wave.size(); ++i) pcm[i] = int16_t(std::lround(wave[i] * 20000));
  const std::vector<uint8_t> bytes = makeWave(pcm, 1, SOUND_RATE);
  writeMediaFile(path, bytes.data(), int32_t(bytes.size()));
}
}  // namespace

void writeDemoGadgets() {
  writeLevelFiles(DEMO_GADGETS_LEVEL, buildGadgetGarden().get(), DEMO_HERO_LEVEL_INI);
  writeAlarmClock();
  writeCrossbow();
  writeBeep("sound/menu/timer/timeout.wav", 880, 0.15f);
  writeBeep("sound/menu/timer/timeoutFail.wav", 220, 0.6f);
}
