// The demo's ride levels: the dog-cart race (a dog on a closed course pulls the player's cart on its leash, with a
// jump knot, checkpoints and the finish), the horse ride (the player's horse on a meadow closed by fences, with a
// finish point far ahead) and the chariot ride (the player's chariot on a field with its course and a bed of embers
// ahead that wrecks it), each the level's hero with its script.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "CartScripts.h"
#include "DemoFlow.h"
#include "DemoLevel.h"
#include "DemoRides.h"
#include "DemoScene.h"
#include "MediaFiles.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/Material.h"
#include "engine/material/SurfaceProps.h"
#include "engine/render/Light.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"

namespace {
constexpr eDemoSky SKY = {{0.6f, 0.7f, 0.8f}, 0.15f, 0.95f, 0.35f};
constexpr float GROUND_HALF_SIZE = 8000;
constexpr float ACTOR_REACH = 1500;
// The dog's course: an ellipse of knots, counter-clockwise from its -y side; the knot names steer the race.
constexpr int COURSE_KNOTS = 16;
constexpr float COURSE_A = 3200, COURSE_B = 2000;
constexpr const char* COURSE_MARKS[COURSE_KNOTS + 1] = {"", "", "+", "", "skok", "", "+", "", "prosto",
                                                        "", "", "+", "", "koniec"};
// The finish point lies a little past the "koniec" knot.
constexpr float FINISH_TIME = 13.6f / COURSE_KNOTS;
constexpr float DOG_LEASH_Y = 70, DOG_LEASH_Z = 60;
constexpr float CART_LEASH_Y = -160, CART_LEASH_Z = 80;
constexpr float CART_WHEEL_X = 110, CART_WHEEL_Z = 35;
// The horse's meadow: the finish far ahead of the start (forward is -y).
constexpr ePoint3 HORSE_FINISH{0, -9000, 0};
constexpr float HORSE_CAMERA_Y = 60, HORSE_CAMERA_Z = 260;
// Fences close the meadow round the way, the start well inside them. A fence reaches above the middle of the
// horse's probe spheres (80 above its hooves plus their radius), so that they meet it face on.
constexpr int HORSE_FENCES = 8;
constexpr float HORSE_FENCE_LENGTH = 1500, HORSE_FENCE_X = 900, HORSE_FENCE_HEIGHT = 300;
constexpr eBox3 HORSE_SIDE_FENCE{{-20, -HORSE_FENCE_LENGTH / 2, 0}, {20, HORSE_FENCE_LENGTH / 2, HORSE_FENCE_HEIGHT}};
constexpr eBox3 HORSE_END_FENCE{{-HORSE_FENCE_X - 20, -20, 0}, {HORSE_FENCE_X + 20, 20, HORSE_FENCE_HEIGHT}};
// A townsman on the way.
constexpr ePoint3 HORSE_CITIZEN{0, -3500, 0};
constexpr float CITIZEN_HALF = 40, CITIZEN_MARGIN = 20;
// A coach beside the start, on the side a horse galloping with the right arrow held circles round to; its sides are a
// swamp wall.
constexpr char HORSE_COACH[] = "Powoz_1_spline";
constexpr ePoint3 HORSE_COACH_AT{-600, 0, 0};
constexpr eBox3 COACH_BODY{{-90, -500, 0}, {90, 500, 260}};
constexpr float COACH_MARGIN = 60;
constexpr int32_t SWAMP_WALL_SURFACE = 0x40000005;
// The bull's meadow has a fence across the way, short of the townsman.
constexpr ePoint3 HORSE_FENCE_ACROSS{0, -2250, 0};
constexpr eBox3 FENCE_ACROSS{{-600, -20, 0}, {600, 20, 150}};
// The chariot's field: a bed of embers across the way ahead of the start, a hurting ground that wrecks the chariot
// whose horses step on it; its top stands just above the grass.
constexpr eBox3 CHARIOT_EMBERS{{-500, -1300, -20}, {500, -1000, 1}};
// A driven team runs well over a thousand units a second: its field holds a long drive that misses the embers.
constexpr float CHARIOT_FIELD_HALF_SIZE = 30000;
// The players' starts, both on the course: the first's way leads onto the embers, the second's past them.
constexpr ePoint3 CHARIOT_STARTS[] = {{0, 0, 0}, {900, 0, 0}};
// A catapult behind the first start and off its line, facing south: out of reach of both starts and the course, it
// reaches a chariot that backs up past it; its bombs burst well west of the starts.
constexpr ePoint3 CHARIOT_CATAPULT{-1200, 2500, 0};
constexpr ePoint3 CATAPULT_ARM{0, -60, 350};
constexpr float CATAPULT_HALF = 80, CATAPULT_MARGIN = 60;
constexpr int32_t HURT_GROUND_SURFACE = eSurfaceProps::HURTING | 6;
constexpr int32_t PORTRAIT_SIZE = 64;

eRefPtr<eMaterial> coloured(const char* name, int r, int g, int b) { return solidMaterial(name, r, g, b); }

void addBox(eGroup* parent, const char* name, eMaterial* material, const eBox3& box) {
  addBoxMesh(parent, name, material, box)->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
}

// A box the probes meet, under a collision box of its own.
void addObstacle(eGroup* parent, const char* name, eMaterial* material, const ePoint3& at, const eBox3& box) {
  auto* holder = new eTransform(name, parent);
  holder->setPosition(at);
  auto* mesh = new egeo::Box((std::string(name) + "_mesh").c_str(), nullptr, material, box);
  addFaceNormals(mesh->geoSet());
  mesh->geoSet()->buildAABBTree();
  holder->attachChild(mesh);
  mesh->setCollisionMask(0);
  holder->setCollisionMask(0);
  holder->setALBox(new eALBox(holder, eALBoxCoords{{at.x + box.min.x - 50, at.y + box.min.y - 50, at.z + box.min.z - 50,
                                                     at.x + box.max.x + 50, at.y + box.max.y + 50,
                                                     at.z + box.max.z + 50}}));
}

eGroup* newLevel(eRefPtr<eScene>& scene, const char* name, eMaterial* grass, float half = GROUND_HALF_SIZE) {
  eEnvironment* env = newSunlitScene(scene, name, SKY);
  auto* ground = new egeo::Plane((std::string(name) + "_ground").c_str(), nullptr, grass, half, half, false, 1,
                                 egeo::Plane::FACING_Z);
  auto* holder = new eTransform("ground_collider", env);
  holder->attachChild(ground);
  ground->setCollisionMask(0);
  holder->setCollisionMask(0);
  holder->setALBox(new eALBox(holder, eALBoxCoords{{-half, -half, -10, half, half, 10}}));
  return env;
}

Actor* newActor(const char* name, eGroup* parent) {
  auto* actor = new Actor(name, parent);
  actor->setALBox(new eALBox(actor, eALBoxCoords{{-ACTOR_REACH, -ACTOR_REACH, -ACTOR_REACH, ACTOR_REACH, ACTOR_REACH,
                                                  ACTOR_REACH}}));
  return actor;
}

eTransform* addTransform(eGroup* parent, const char* name, const ePoint3& at) {
  auto* t = new eTransform(name, parent);
  t->setPosition(at);
  return t;
}

eRefPtr<eScene> buildDogCartLevel(const char* level) {
  eRefPtr<eScene> scene;
  eRefPtr<eMaterial> grass = coloured("dogcart_grass", 110, 150, 80);
  eGroup* env = newLevel(scene, level, grass.get());
  addFirstHeroStart(env);
  // The dog's spline walk takes the spline of its parent group: a group named as the track's prefix.
  auto* course = new eGroup(DEMO_DOGCART_TRACK, env);
  auto* track = new eBezierSplineNode(DEMO_DOGCART_TRACK, course);
  auto* path = new eSpline3D;
  const float handle = 2 * E_PI * std::sqrt((COURSE_A * COURSE_A + COURSE_B * COURSE_B) / 2) / COURSE_KNOTS / 3;
  for (int i = 0; i <= COURSE_KNOTS; ++i) {
    const float t = 2 * E_PI * float(i % COURSE_KNOTS) / float(COURSE_KNOTS) - E_PI / 2;
    const ePoint3 p{COURSE_A * std::cos(t), COURSE_B * std::sin(t), 0};
    const ePoint3 along = ePoint3{-COURSE_A * std::sin(t), COURSE_B * std::cos(t), 0}.normalized() * handle;
    path->appendKnot(p, p - along, p + along, eString(COURSE_MARKS[i] ? COURSE_MARKS[i] : ""));
  }
  path->computeLength();
  track->addSpline(path);

  // The second dog pulls the second player's cart of a split screen.
  eRefPtr<eMaterial> fur = coloured("dogcart_dog", 170, 120, 60);
  for (const char* name : {DEMO_DOGCART_DOG, DEMO_DOGCART_SECOND_DOG}) {
    Actor* dog = newActor(name, course);
    dog->className = DEMO_DOGCART_DOG_SCRIPT;
    dog->setPosition(path->getPointAt(0));
    addBox(dog, "dog_body", fur.get(), {{-35, -90, 20}, {35, 90, 90}});
    addBox(dog, "dog_head", fur.get(), {{-25, -130, 60}, {25, -80, 110}});
    addTransform(dog, "+smycz", {0, DOG_LEASH_Y, DOG_LEASH_Z});
  }

  auto* finish = new eTransform(DEMO_DOGCART_FINISH, env);
  finish->setPosition(path->getPointAt(FINISH_TIME));
  eRefPtr<eMaterial> flag = coloured("dogcart_finish", 240, 240, 240);
  addBox(finish, "finish_post", flag.get(), {{-15, -15, 0}, {15, 15, 300}});
  eRefPtr<eMaterial> wood = coloured("dogcart_crate", 150, 100, 50);
  addObstacle(env, "crate_inside", wood.get(), path->getPointAt(7.0f / COURSE_KNOTS) * 0.8f,
              {{-120, -120, 0}, {120, 120, 200}});
  addObserver(scene.get(), {0, -COURSE_B - 2500, 1500}, {0, -COURSE_B, 0});
  return scene;
}

// The cart the player rides: its body on the three sway transforms, the wheels, the leash's fastening.
void writeDogCart() {
  eRefPtr<eScene> scene = new eScene;
  Actor* cart = newActor(DEMO_DOGCART_MESH, scene.get());
  eRefPtr<eMaterial> body = coloured("dogcart_body", 60, 110, 170);
  eRefPtr<eMaterial> seat = coloured("dogcart_seat", 170, 60, 50);
  eRefPtr<eMaterial> wheel = coloured("dogcart_wheel", 60, 40, 25);
  auto* rot1 = addTransform(cart, "+rot1", {0, 0, 0});
  auto* rot2 = addTransform(rot1, "+rot2", {0, 0, 0});
  addBox(rot2, "cart_body", body.get(), {{-90, -140, 30}, {90, 140, 110}});
  auto* rot3 = addTransform(rot2, "+rot3", {0, 0, 0});
  addBox(rot3, "cart_seat", seat.get(), {{-60, 20, 110}, {60, 120, 170}});
  for (float side : {1.0f, -1.0f}) {
    auto* w = addTransform(cart, side > 0 ? "+kolo_lewe" : "+kolo_prawe", {side * CART_WHEEL_X, 0, CART_WHEEL_Z});
    addBox(w, "cart_wheel", wheel.get(), {{-10, -35, -35}, {10, 35, 35}});
  }
  addTransform(cart, "+smycz.Target", {0, CART_LEASH_Y, CART_LEASH_Z});
  writeArchiveFile(DEMO_DOGCART_ACTOR_PATH, scene.get());
}

// The leash's effect scene: eleven short rope pieces on the transforms the display bends.
void writeLeashEffect() {
  eRefPtr<eScene> scene = new eScene;
  auto* root = new ePivot("smycz", scene.get());
  eRefPtr<eMaterial> rope = coloured("dogcart_leash", 200, 30, 30);
  for (int i = 1; i <= 11; ++i) {
    char name[16];
    snprintf(name, sizeof name, "+Point%02i", i);
    auto* t = new eTransform(name, root);
    addBox(t, "leash_piece", rope.get(), {{-4, -4, 0}, {4, 4, i < 11 ? 112.0f : 8.0f}});
  }
  writeArchiveFile(DEMO_DOGCART_LEASH_PATH, scene.get());
}

eRefPtr<eScene> buildHorseLevel(const char* level) {
  eRefPtr<eScene> scene;
  eRefPtr<eMaterial> grass = coloured("horse_grass", 120, 160, 70);
  eGroup* env = newLevel(scene, level, grass.get());
  addFirstHeroStart(env);
  auto* finish = new eTransform(DEMO_HORSE_FINISH, env);
  finish->setPosition(HORSE_FINISH);
  eRefPtr<eMaterial> flag = coloured("horse_finish", 240, 240, 240);
  addBox(finish, "finish_post", flag.get(), {{-20, -20, 0}, {20, 20, 400}});
  eRefPtr<eMaterial> fence = coloured("horse_fence", 150, 110, 60);
  for (int i = 0; i < HORSE_FENCES; ++i) {
    const float y = HORSE_FENCE_LENGTH * float(1 - i);
    const std::string left = "fence_left" + std::to_string(i), right = "fence_right" + std::to_string(i);
    addObstacle(env, left.c_str(), fence.get(), {HORSE_FENCE_X, y, 0}, HORSE_SIDE_FENCE);
    addObstacle(env, right.c_str(), fence.get(), {-HORSE_FENCE_X, y, 0}, HORSE_SIDE_FENCE);
  }
  const float ends[2] = {HORSE_FENCE_LENGTH * 1.5f, HORSE_FENCE_LENGTH * (1.5f - HORSE_FENCES)};
  for (int i = 0; i < 2; ++i)
    addObstacle(env, i == 0 ? "fence_behind" : "fence_ahead", fence.get(), {0, ends[i], 0}, HORSE_END_FENCE);
  if (std::string(level) == DEMO_BULL_LEVEL) addObstacle(env, "fence_across", fence.get(), HORSE_FENCE_ACROSS, FENCE_ACROSS);
  eRefPtr<eMaterial> coat = coloured("citizen_coat", 90, 60, 140);
  addBoxBodyActor(env, "ny_citizen", "scripts/demo/Citizen.def", HORSE_CITIZEN, coat.get(), CITIZEN_HALF, CITIZEN_MARGIN);
  eRefPtr<eMaterial> paint = coloured("coach_paint", 60, 40, 30);
  paint->setSurface(eSurfaceProps{SWAMP_WALL_SURFACE, 0, 0});
  Actor* coach = addScriptActor(env, HORSE_COACH, "scripts/demo/Coach.def", HORSE_COACH_AT);
  addBoxMesh(coach, "coach_body", paint.get(), COACH_BODY);
  setBodyReach(coach, HORSE_COACH_AT, COACH_BODY.max.y, COACH_BODY.max.z, COACH_MARGIN);
  addObserver(scene.get(), {0, 2000, 1200}, {0, -2000, 0});
  return scene;
}

// The horse the player rides: its body, head and legs, and the rider camera's anchor.
void writeHorse() {
  eRefPtr<eScene> scene = new eScene;
  Actor* horse = newActor(DEMO_HORSE_MESH, scene.get());
  eRefPtr<eMaterial> coat = coloured("horse_coat", 110, 70, 40);
  eRefPtr<eMaterial> mane = coloured("horse_mane", 40, 30, 25);
  addBox(horse, "horse_body", coat.get(), {{-45, -120, 90}, {45, 120, 180}});
  addBox(horse, "horse_neck", coat.get(), {{-25, -170, 150}, {25, -110, 260}});
  addBox(horse, "horse_head", mane.get(), {{-22, -230, 220}, {22, -160, 270}});
  for (float x : {-30.0f, 30.0f})
    for (float y : {-100.0f, 100.0f}) addBox(horse, "horse_leg", coat.get(), {{x - 10, y - 10, 0}, {x + 10, y + 10, 95}});
  addTransform(horse, "+horse_cam", {0, HORSE_CAMERA_Y, HORSE_CAMERA_Z});
  writeArchiveFile(DEMO_HORSE_ACTOR_PATH, scene.get());
}

eRefPtr<eScene> buildChariotLevel() {
  eRefPtr<eScene> scene;
  eRefPtr<eMaterial> grass = coloured("chariot_grass", 130, 160, 80);
  eGroup* env = newLevel(scene, DEMO_CHARIOT_LEVEL, grass.get(), CHARIOT_FIELD_HALF_SIZE);
  addDemoChariotCourse(env);
  // The physics world reads the bed's vertices as they stand: the box is placed in level coordinates.
  eRefPtr<eMaterial> embers = coloured("chariot_embers", 200, 70, 20);
  embers->setSurface(eSurfaceProps{HURT_GROUND_SURFACE, 0, 0});
  addObstacle(env, "chariot_embers", embers.get(), {0, 0, 0}, CHARIOT_EMBERS);
  eRefPtr<eMaterial> iron = coloured("chariot_catapult", 90, 80, 70);
  Actor* catapult = addBoxBodyActor(env, "chariot_catapult", "scripts/demo/ChariotCatapult.def", CHARIOT_CATAPULT,
                                    iron.get(), CATAPULT_HALF, CATAPULT_MARGIN);
  addTransform(catapult, "arm", CATAPULT_ARM);
  addHeroStart(env, "quib01", CHARIOT_STARTS[0]);
  addHeroStart(env, "quib02", CHARIOT_STARTS[1]);
  addObserver(scene.get(), {0, 1800, 1200}, {0, -1000, 0});
  return scene;
}

constexpr char DOG_SCRIPT[] = R"(; The dog of the dog-cart race: it runs along the course at the speed the cart's ride gives it.
actor Piesek {
  gadget eSplineWalk walk
  prop walk.useGravity = false
  prop walk.useDummy = false
}
)";

constexpr char CART_SCRIPT[] = R"(; The player's dog cart: the dog pulls it round the course on its leash; the left and right arrows (a pad's
; left stick) steer, right Shift jumps. An obstacle between cart and dog breaks the leash, and the cart goes back to
; the last checkpoint; past the finish the race ends and starts again.
actor DogCart {
)" CART_BODY(DEMO_DOGCART_MESH) R"(  gadget eDogCartSmycz leash
  gadget eDogCartPhysics ride
  prop ride.collision = false
  prop ride.isDogCart = true
  gadget eLevelChanger level
  gadget eFollowCameraCtrl camera
  prop camera.defaultOptimalR = 700.0
  prop camera.defaultOptimalH = 350.0
  float _rolling
  float _wait
)" CART_READY_THEN_ROLLING("DogCart", "ride.getVelocityXY() > 5.0") R"(      println("DogCart: rolling")
    }
  }
  when pad.jump() {
    ride.enterJump()
  }
  when ride.startJump() {
    println("DogCart: jumps")
  }
  when ride.sideHit() {
    println("DogCart: side hit")
  }
  when ride.breakSmycz() {
    println("DogCart: leash broken")
  }
  when ride.respawn() {
    println("DogCart: back on the course")
    ride.respawnOnSpline()
  }
  when ride.raceAccomplished() {
    println("DogCart: finish reached")
  }
  when ride.raceFinished() {
    println("DogCart: race finished")
    shift finished
  }
  default state racing {
  }
  state finished {
    enter {
      _wait = 0.0
    }
    update {
      _wait = _wait + dt
      if (_wait > 90.0) level.restartScene()
    }
  }
}
)";

// The horse's kind of ride. Its wall sensor reaches past the probe spheres that keep it off a fence, high enough to
// miss the ground while the horse rears: a horse that runs into a fence is in contact, and turns where the arrows
// point.
#define HORSE_KIND                                                                                              \
  "  prop ride.isHorse = true\n  prop ride.sensorOffsetX = 150.0\n  prop ride.sensorOffsetZ = 200.0\n"          \
  "  prop ride.sensorSphereRadius = 60.0\n"

constexpr char HORSE_SCRIPT[] = R"(; The player's horse: the up arrow (a pad's left stick) gallops, left and right turn it, the down arrow brakes,
; right Shift jumps. Near the finish it runs by itself to the finish post; a horse that runs into the townsman on
; the way goes back to the start.
actor Rumak {
  prop misc.mesh = ")" DEMO_HORSE_MESH R"("
  gadget eHistory history
  gadget ePadGadget pad
  gadget eHorsePhysics ride
)" HORSE_KIND R"(  prop ride.maxVelocityXY = 30.0
  prop ride.gravity = 1.5
  prop ride.inertia = 1.5
  gadget eLevelChanger level
  float _running
  float _braking
  float _ring
  float _wait
  pt3f _p
  gadget eFollowCameraCtrl camera
  prop camera.defaultOptimalR = 900.0
  prop camera.defaultOptimalH = 450.0
  enter {
    camera.makeCurrent()
    println("Rumak: ready")
  }
  update {
    if (_running < 1.0 && ride.getLocVelocityY() > 5.0) {
      _running = 1.0
      println("Rumak: gallops")
    }
    if (_running < 2.0 && ride.getLocVelocityY() > 25.0) {
      _running = 2.0
      println("Rumak: at full gallop")
    }
    if (_braking < 1.0 && ride.isBraking()) {
      _braking = 1.0
      println("Rumak: brakes")
    }
    _p = me.getPos()
    if (_ring < 1.0 && _p.y < -7000.0) {
      _ring = 1.0
      println("Rumak: nears the finish")
      ride.lastRingTouched()
    }
  }
  when pad.jump() {
    ride.enterJump()
  }
  when ride.normalHit() {
    println("Rumak: hit")
  }
  when ride.slideHit() {
    println("Rumak: slides off")
  }
  when Coach.touch() {
    println("Rumak: touches the coach")
  }
  when Citizen.touch() {
    ride.respawnAtPos()
    _p = me.getPos()
    println("Rumak: ran into the citizen, back at y ", _p.y)
  }
  when ride.koniec() {
    println("Rumak: finish reached")
    shift finished
  }
  default state riding {
  }
  state finished {
    enter {
      _wait = 0.0
      if (ride.isDolina()) println("Rumak: stands at the finish")
    }
    update {
      _wait = _wait + dt
      if (_wait > 90.0) level.restartScene()
    }
  }
}
)";

constexpr char CHARIOT_SCRIPT[] = R"(; The player's chariot: the jump button (right Shift) drives the horses, the left and right arrows steer, Space
; brakes and, once the team is slow, backs it up. A crashed chariot goes back onto its course. The camera follows
; it from behind. The field's catapult aims at its mark, and a bomb meets its sphere.
actor Chariot {
  prop misc.mesh = ")" DEMO_CHARIOT_MESH R"("
  gadget ePadGadget pad
  gadget eSplineRespawner course
  gadget eOdeTest chariot
  ; the camera finds the ground under the chariot within its bound
  prop misc.sphere.radius = 300.0
  gadget eFollowCameraCtrl camera
  prop camera.defaultOptimalR = 900.0
  prop camera.defaultOptimalH = 400.0
  gadget eEggTarget mark(zOffset = 100.0)
  gadget eCollisionSphere body(r = 150.0 heroResponse = true)
  enter {
    mark.setEnabled()
    camera.makeCurrent()
    println("Chariot: ready")
  }
  update {
    if (chariot.isCrashed()) {
      println("Chariot: crashed, back on the course")
      chariot.respawnOnSpline()
    }
  }
}
)";

// The hero's portrait of the character selection: an uncompressed 32-bit TGA of two colours in checks.
void writePortrait(const char* mesh, uint32_t light, uint32_t dark) {
  writeSquareTga(std::string("menu/uiMP/CharacterSel/") + mesh + ".tga", PORTRAIT_SIZE,
                 [&](int32_t x, int32_t y) { return (x / 8 + y / 8) % 2 ? light : dark; });
}

// A race level (its name holds "chariot") starts no second hero, so its settings say nothing of trackers.
void writeLevel(const char* level, eScene* scene, const char* heroScript, bool raceLevel = false) {
  writeLevelFiles(level, scene, std::string(raceLevel ? "" : DEMO_HERO_LEVEL_INI) + "heroScript = " + heroScript + "\n");
}
}  // namespace

void writeDemoRides() {
  writeLevel(DEMO_DOGCART_LEVEL, buildDogCartLevel(DEMO_DOGCART_LEVEL).get(), DEMO_DOGCART_HERO);
  writeLevel(DEMO_DOGCART_WII_LEVEL, buildDogCartLevel(DEMO_DOGCART_WII_LEVEL).get(), DEMO_DOGCART_WII_HERO);
  writeDogCart();
  writePortrait(DEMO_DOGCART_MESH, 0xFFAA6E3Cu, 0xFF3C6EAAu);
  writeLeashEffect();
  writeMediaFile(DEMO_DOGCART_SCRIPT_FILE, CART_SCRIPT, int32_t(strlen(CART_SCRIPT)));
  // The remote's twin: the Wii remote's tilt steers it, a shake jumps it.
  std::string wii = CART_SCRIPT;
  wii.replace(wii.find("actor DogCart {"), strlen("actor DogCart {"), std::string("actor ") + DEMO_DOGCART_WII_HERO + " {");
  const std::string dogCart = "prop ride.isDogCart = true\n";
  wii.insert(wii.find(dogCart) + dogCart.size(), "  prop ride.isWii = true\n");
  writeMediaFile(DEMO_DOGCART_WII_SCRIPT_FILE, wii.c_str(), int32_t(wii.size()));
  writeMediaFile(DEMO_DOGCART_DOG_SCRIPT, DOG_SCRIPT, int32_t(strlen(DOG_SCRIPT)));
  writeLevel(DEMO_HORSE_LEVEL, buildHorseLevel(DEMO_HORSE_LEVEL).get(), DEMO_HORSE_HERO);
  writeLevel(DEMO_BULL_LEVEL, buildHorseLevel(DEMO_BULL_LEVEL).get(), DEMO_BULL_HERO);
  writeHorse();
  writePortrait(DEMO_HORSE_MESH, 0xFF28466Eu, 0xFF1E1E28u);
  writeMediaFile(DEMO_HORSE_SCRIPT_FILE, HORSE_SCRIPT, int32_t(strlen(HORSE_SCRIPT)));
  // The bull's twin: a wider probe, and it slides off what it runs into.
  std::string bull = HORSE_SCRIPT;
  for (size_t at = bull.find(DEMO_HORSE_HERO); at != std::string::npos; at = bull.find(DEMO_HORSE_HERO, at))
    bull.replace(at, strlen(DEMO_HORSE_HERO), DEMO_BULL_HERO);
  bull.replace(bull.find(HORSE_KIND), strlen(HORSE_KIND), "  prop ride.isBull = true\n");
  writeMediaFile(DEMO_BULL_SCRIPT_FILE, bull.c_str(), int32_t(bull.size()));
  writeLevel(DEMO_CHARIOT_LEVEL, buildChariotLevel().get(), DEMO_CHARIOT_HERO, true);
  writeDemoChariot();
  writePortrait(DEMO_CHARIOT_MESH, 0xFFC83C28u, 0xFF5A3C28u);
  writeMediaFile(DEMO_CHARIOT_SCRIPT_FILE, CHARIOT_SCRIPT, int32_t(strlen(CHARIOT_SCRIPT)));
}
