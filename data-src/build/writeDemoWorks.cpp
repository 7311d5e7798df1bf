// The works: a lawn whose corridor runs south from the hero's start past a banner that raises a flag, a lift that
// carries the hero up and down, a raft on a pond, a painted track that holds the hero's steps, a slanting wall, the
// enemies' navigation square and a crate to push at its end. Beside the corridor, areas that run on their own: a
// ferry on its spline with a bird linked to it, a stork that carries a parcel about, a wrecking ball and a roller
// that smash pots, and a bell that lights the lamps around it.
#include <cmath>
#include <cstring>
#include <string>

#include "DemoFlow.h"
#include "DemoLevel.h"
#include "DemoScene.h"
#include "DemoWorks.h"
#include "MediaFiles.h"
#include "engine/anim/Animate.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/anim/Track.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"

namespace {
constexpr eDemoSky SKY = {{0.55f, 0.7f, 0.9f}, 0.2f, 0.9f, 0.35f};
constexpr float LAWN_HALF_SIZE = 1500;
constexpr ePoint3 LAWN_CENTRE{0, -1100, 0};
constexpr int32_t LAWN_TEXTURE_SIZE = 64;
constexpr int32_t LAWN_TILE = 8;
// The two greens of the lawn's checks, which the play test looks for.
constexpr uint32_t LAWN_LIGHT = 0xFF50B060u, LAWN_DARK = 0xFF3A9048u;
constexpr ePoint3 HERO_START{0, 0, 0};
constexpr char HERO_SCRIPT_NAME[] = "WorksHero";
constexpr char FLAG_OBJECT[] = "build/objects/works_flag.ar";
// The worker's actor, which the level start loads for the player: the demo hero's tracks under the worker's prefix,
// its body and helmet, and a welder's body and mask with a track of their own that the worker never shows or plays.
#define WORKER_MESH "worker"
constexpr char WORKER_ACTOR[] = "build/actors/" WORKER_MESH ".ar";
constexpr float WORKER_HALF_WIDTH = 30;
constexpr float WORKER_HEIGHT = 110;
constexpr float HELMET_HEIGHT = 20;
constexpr float WELD_TICKS = 20;
// Room around a moving actor's box, so that its overlaps are known before it touches.
constexpr float BOX_MARGIN = 60;
// The lift's riding track: the hero's stand, which the rider plays with the lift's timing.
constexpr float LIFT_STAND_TICKS = 30;
// The chime's underside: above a standing hero's head, below it at the top of the ride (180 up).
constexpr float LIFT_CHIME_LOW = 230;
constexpr uint16_t HERO_ONLY_GROUP = 8;

eTriMesh* addBlock(eGroup* parent, const std::string& name, eMaterial* material, const eBox3& box) {
  eTriMesh* mesh = addBoxMesh(parent, name, material, box);
  mesh->geoSet()->buildAABBTree();
  return mesh;
}

void setBoxAround(eNode* node, const ePoint3& centre, const ePoint3& half) {
  node->setALBox(new eALBox(node, eALBoxCoords{{centre.x - half.x, centre.y - half.y, centre.z - half.z,
                                                centre.x + half.x, centre.y + half.y, centre.z + half.z}}));
}

// An actor with a box of the half size standing on its origin and a collision box round it.
Actor* addBoxActor(eGroup* parent, const char* name, const char* scriptPath, const ePoint3& at, eMaterial* material,
                   const ePoint3& half) {
  Actor* actor = addScriptActor(parent, name, scriptPath, at);
  addBlock(actor, std::string(name) + "_mesh", material, eBox3{{-half.x, -half.y, 0}, {half.x, half.y, 2 * half.z}});
  setBoxAround(actor, at + ePoint3{0, 0, half.z}, half + ePoint3{BOX_MARGIN, BOX_MARGIN, BOX_MARGIN});
  return actor;
}

void noCollision(eNode* node) { node->setCollisionMask(eNode::COLLIDES_WITH_NOTHING); }

void addLawn(eEnvironment* env) {
  eRefPtr<eBitmap> checks = checkeredBitmap(LAWN_TEXTURE_SIZE, LAWN_TILE, LAWN_DARK, LAWN_LIGHT);
  eRefPtr<eMaterial> grass = litMaterial("works_lawn", checks.get());
  auto* lawnAt = new eTransform("works_lawn", env);
  lawnAt->setPositionXYZ(LAWN_CENTRE.x, LAWN_CENTRE.y, LAWN_CENTRE.z);
  auto* lawn = new egeo::Plane("works_lawn_mesh", lawnAt, grass.get(), LAWN_HALF_SIZE, LAWN_HALF_SIZE, false, 1,
                               egeo::Plane::FACING_Z);
  noCollision(lawn);
  noCollision(lawnAt);
  // The collision floor shares the lawn's material.
  addCollisionFloor(env, "works_floor", LAWN_HALF_SIZE, grass.get(), LAWN_CENTRE);
}

// The corridor's areas, from the start southwards.
void addBanner(eGroup* env) {
  eRefPtr<eMaterial> wood = solidMaterial("works_post", 150, 110, 60);
  addBoxActor(env, "banner", "scripts/works/Banner.def", {110, -250, 0}, wood.get(), {10, 10, 80});
}

void addLift(eGroup* env) {
  eRefPtr<eMaterial> steel = solidMaterial("works_lift", 120, 130, 150);
  Actor* lift = addScriptActor(env, "lift", "scripts/works/Lift.def", {0, -500, 0});
  lift->anim().addTrack(new eTrack("worker_stand", 0, LIFT_STAND_TICKS, LOOP_REPEAT));
  noCollision(addBlock(lift, "lift_mesh", steel.get(), eBox3{{-60, -60, -2}, {60, 60, 4}}));
  setBoxAround(lift, {0, -500, 100}, {120, 120, 200});
  // Over the lift, out of reach from the ground: the rider's head meets it at the top of the ride.
  eRefPtr<eMaterial> brass = solidMaterial("works_chime", 220, 180, 60);
  Actor* chime = addScriptActor(env, "lift_chime", "scripts/works/LiftChime.def", {0, -500, 0});
  eTriMesh* bell = addBlock(chime, "lift_chime_mesh", brass.get(), eBox3{{-15, -15, LIFT_CHIME_LOW}, {15, 15, LIFT_CHIME_LOW + 20}});
  // The follow camera's query skips this group and the hero's does not: the chime never pushes the camera round.
  bell->setCollisionMask(HERO_ONLY_GROUP);
  setBoxAround(chime, {0, -500, LIFT_CHIME_LOW + 10}, {15 + BOX_MARGIN, 15 + BOX_MARGIN, 10 + BOX_MARGIN});
}

void addPond(eGroup* env) {
  eRefPtr<eMaterial> water = solidMaterial("works_pond", 40, 90, 200);
  auto* pondAt = new eTransform("works_pond", env);
  pondAt->setPositionXYZ(0, -800, 1);
  noCollision(new egeo::Plane("works_pond_mesh", pondAt, water.get(), 180, 180, false, 1, egeo::Plane::FACING_Z));
  noCollision(pondAt);
  eRefPtr<eMaterial> logs = solidMaterial("works_raft", 170, 120, 70);
  Actor* raft = addScriptActor(env, "raft", "scripts/works/Raft.def", {0, -800, 0});
  addBlock(raft, "raft_mesh", logs.get(), eBox3{{-70, -70, 0}, {70, 70, 8}});
  setBoxAround(raft, {0, -800, 4}, {70 + BOX_MARGIN, 70 + BOX_MARGIN, 4 + BOX_MARGIN});
}

// The painted track: an S from north to south that the hero's steps follow once it stands on the track's start.
constexpr ePoint3 TRACK_KNOTS[] = {{0, -1150, 0}, {120, -1300, 0}, {0, -1450, 0}, {-120, -1600, 0}, {0, -1750, 0}};
constexpr int TRACK_TILES = 40;

void addTrack(eGroup* env) {
  auto* group = new eGroup("works_track", env);
  auto* node = new eBezierSplineNode("works_track_spline", group);
  auto* spline = new eSpline3D;
  constexpr int n = int(sizeof TRACK_KNOTS / sizeof TRACK_KNOTS[0]);
  for (int i = 0; i < n; ++i) {
    const ePoint3 before = TRACK_KNOTS[i > 0 ? i - 1 : i], after = TRACK_KNOTS[i < n - 1 ? i + 1 : i];
    const ePoint3 along = (after - before) * (1.0f / 6);
    spline->appendKnot(TRACK_KNOTS[i], TRACK_KNOTS[i] - along, TRACK_KNOTS[i] + along);
  }
  spline->computeLength();
  node->addSpline(spline);
  eRefPtr<eMaterial> paint = solidMaterial("works_track_paint", 240, 210, 40);
  for (int i = 0; i <= TRACK_TILES; ++i) {
    const ePoint3 p = spline->getPointAt(float(i) / TRACK_TILES);
    auto* tile = new eTransform(("works_track_tile" + std::to_string(i)).c_str(), group);
    tile->setPositionXYZ(p.x, p.y, 0);
    noCollision(tile);
    noCollision(addBlock(tile, "works_track_tile" + std::to_string(i) + "_mesh", paint.get(),
                         eBox3{{-12, -12, 0}, {12, 12, 2}}));
  }
}

// A wall slanting across the corridor: the hero brushes it with its side and slides past its east end.
constexpr ePoint3 WALL_CENTRE{-70, -1950, 0};
void addWall(eGroup* env) {
  eRefPtr<eMaterial> brick = solidMaterial("works_wall", 170, 70, 50);
  auto* holder = new eTransform("works_wall", env);
  eQuat turn;
  turn.setAxisAngle(0, 0, 1, float(M_PI) / 4);
  holder->setSRP(eSRP{turn, WALL_CENTRE, 1});
  eTriMesh* mesh = addBlock(holder, "works_wall_mesh", brick.get(), eBox3{{-80, -10, 0}, {80, 10, 120}});
  mesh->setCollisionMask(0);
  holder->setCollisionMask(0);
  setBoxAround(holder, WALL_CENTRE + ePoint3{0, 0, 60}, {70, 70, 61});
}

// The lawn as a navigation source mesh of GRID x GRID cells, the two enemies at its south end, and the crate.
constexpr int32_t GRID = 15;
constexpr float CELL = 2 * LAWN_HALF_SIZE / GRID;
constexpr ePoint3 SQUARE_CENTRE = LAWN_CENTRE;
constexpr ePoint3 ENEMY_POSITIONS[] = {{-320, -2250, 0}, {320, -2250, 0}};
// In the line the hero walks once it has slid past the wall's east end.
constexpr ePoint3 CRATE_POSITION{40, -2450, 30};

void addEnemySquare(eGroup* env) {
  auto* navigation = new eGroup("navigation", env);
  auto* set = new eGeoSet;
  set->addArrays(eGeoSet::HAS_POSITIONS);
  constexpr int32_t side = GRID + 1;
  set->setNumVertices(side * side);
  const float half = CELL * GRID / 2;
  for (int32_t row = 0; row < side; ++row)
    for (int32_t column = 0; column < side; ++column)
      set->positions()->set(row * side + column, {SQUARE_CENTRE.x - half + CELL * float(column),
                                                  SQUARE_CENTRE.y - half + CELL * float(row), 0, 1});
  set->setNumTriangles(2 * GRID * GRID);
  int32_t entry = 0;
  for (int32_t row = 0; row < GRID; ++row)
    for (int32_t column = 0; column < GRID; ++column) {
      const int32_t a = row * side + column, b = a + 1, c = a + side + 1, d = a + side;
      for (int32_t v : {a, b, c, a, c, d}) set->indices()->set(entry++, uint16_t(v));
    }
  auto* mesh = new eTriMesh("naviMesh_ground", navigation, nullptr,
                            eBox3{{SQUARE_CENTRE.x - half, SQUARE_CENTRE.y - half, 0},
                                  {SQUARE_CENTRE.x + half, SQUARE_CENTRE.y + half, 1}});
  mesh->setGeoSet(set);
  eRefPtr<eMaterial> red = solidMaterial("works_enemy", 200, 40, 40);
  int i = 0;
  // The enemies hop round the hero without blocking its way.
  for (const ePoint3& at : ENEMY_POSITIONS) {
    Actor* enemy = addBoxActor(navigation, ("works_enemy" + std::to_string(++i)).c_str(), "scripts/demo/Enemy.def",
                               at, red.get(), {35, 35, 35});
    noCollision(enemy->child(0));
  }
  eRefPtr<eMaterial> wood = solidMaterial("works_crate", 160, 110, 50);
  Actor* crate = addScriptActor(env, "works_crate", "scripts/demo/PushCrate.def", CRATE_POSITION);
  addBlock(crate, "works_crate_mesh", wood.get(), eBox3{{-30, -30, -30}, {30, 30, 30}});
  setBoxAround(crate, CRATE_POSITION, {30 + BOX_MARGIN, 30 + BOX_MARGIN, 30 + BOX_MARGIN});
}

// Beside the corridor. The ferry's loop round a pond in the west, its knots in the group's space.
constexpr ePoint3 FERRY_CENTRE{-600, -300, 0};
constexpr float FERRY_RADIUS = 200;
constexpr int FERRY_KNOTS = 9;

void addFerry(eGroup* env) {
  eRefPtr<eMaterial> water = solidMaterial("works_ferry_pond", 40, 90, 200);
  auto* pondAt = new eTransform("works_ferry_pond", env);
  pondAt->setPositionXYZ(FERRY_CENTRE.x, FERRY_CENTRE.y, 1);
  noCollision(pondAt);
  noCollision(new egeo::Plane("works_ferry_pond_mesh", pondAt, water.get(), FERRY_RADIUS + 60, FERRY_RADIUS + 60,
                              false, 1, egeo::Plane::FACING_Z));
  auto* group = new eGroup("works_ferry", env);
  auto* node = new eBezierSplineNode("works_ferry_way", group);
  auto* spline = new eSpline3D;
  const float handle = FERRY_RADIUS * 4.0f / 3.0f * std::tan(float(M_PI) / (2 * (FERRY_KNOTS - 1)));
  for (int i = 0; i < FERRY_KNOTS; ++i) {
    const float a = 2 * float(M_PI) * float(i) / (FERRY_KNOTS - 1);
    const ePoint3 p = FERRY_CENTRE + ePoint3{FERRY_RADIUS * std::cos(a), FERRY_RADIUS * std::sin(a), 2};
    const ePoint3 along{-std::sin(a) * handle, std::cos(a) * handle, 0};
    spline->appendKnot(p, p - along, p + along);
  }
  spline->computeLength();
  node->addSpline(spline);
  eRefPtr<eMaterial> planks = solidMaterial("works_ferry", 140, 90, 50);
  Actor* ferry = addScriptActor(group, "ferry", "scripts/works/Ferry.def", FERRY_CENTRE);
  noCollision(addBlock(ferry, "ferry_mesh", planks.get(), eBox3{{-25, -45, 0}, {25, 45, 15}}));
  eRefPtr<eMaterial> white = solidMaterial("works_bird", 240, 240, 240);
  Actor* bird = addScriptActor(group, "bird", "scripts/works/Bird.def", FERRY_CENTRE + ePoint3{0, 0, 40});
  noCollision(addBlock(bird, "bird_mesh", white.get(), eBox3{{-8, -15, 0}, {8, 15, 16}}));
}

// The stork walks a circle in the east with the parcel hung at its beak, and sets it down on the ground.
void addStork(eGroup* env) {
  constexpr ePoint3 at{600, -250, 0};
  auto* group = new eGroup("works_nest", env);
  eRefPtr<eMaterial> white = solidMaterial("works_stork", 235, 235, 230);
  Actor* stork = addScriptActor(group, "stork", "scripts/works/Stork.def", at);
  noCollision(addBlock(stork, "stork_mesh", white.get(), eBox3{{-15, -15, 0}, {15, 15, 90}}));
  auto* beak = new eTransform("+beak", stork);
  beak->setPositionXYZ(0, -30, 30);
  eRefPtr<eMaterial> paper = solidMaterial("works_parcel", 230, 160, 60);
  Actor* parcel = addScriptActor(group, "parcel", "scripts/works/Parcel.def", at + ePoint3{0, -120, 0});
  noCollision(addBlock(parcel, "parcel_mesh", paper.get(), eBox3{{-15, -15, 0}, {15, 15, 30}}));
}

// The smashing rows in the east: the wrecking ball's row, then the roller's, with three pots in each.
constexpr float ROW_X = 600;
constexpr float BALL_ROW_Y = -650, ROLLER_ROW_Y = -900;
constexpr float POT_XS[] = {-120, 0, 120};

void addPots(eGroup* env, float y, const char* prefix, eMaterial* clay) {
  int i = 0;
  for (float dx : POT_XS) {
    const std::string name = std::string(prefix) + std::to_string(++i);
    addBoxActor(env, name.c_str(), "scripts/works/Pot.def", {ROW_X + dx, y, 0}, clay, {15, 15, 20});
  }
}

void addSmashers(eGroup* env) {
  eRefPtr<eMaterial> clay = solidMaterial("works_pot", 200, 110, 70);
  clay->setSurface(eSurfaceProps{eSurfaceProps::DESTROYABLE, 0, 0});
  addPots(env, BALL_ROW_Y, "works_ballpot", clay.get());
  addPots(env, ROLLER_ROW_Y, "works_rollerpot", clay.get());
  eRefPtr<eMaterial> iron = solidMaterial("works_iron", 60, 60, 70);
  const ePoint3 ballAt{ROW_X, BALL_ROW_Y, 0};
  Actor* wrecker = addScriptActor(env, "wrecker", "scripts/works/Wrecker.def", ballAt);
  auto* ball = new eTransform("wrecker_ball", wrecker);
  ball->setPositionXYZ(0, 0, 30);
  noCollision(addBlock(ball, "wrecker_ball_mesh", iron.get(), eBox3{{-25, -25, -25}, {25, 25, 25}}));
  auto* sphere = new eSphNode;
  sphere->setName("wrecker_sphere");
  sphere->setRadius(30);
  ball->attachChild(sphere);
  setBoxAround(wrecker, ballAt, {300, 100, 120});
  const ePoint3 rollerAt{ROW_X, ROLLER_ROW_Y, 0};
  Actor* roller = addScriptActor(env, "roller", "scripts/works/Roller.def", rollerAt);
  noCollision(addBlock(roller, "roller_mesh", iron.get(), eBox3{{-25, -40, 0}, {25, 40, 50}}));
  auto* cylinder = new eCylNode;
  cylinder->setName("roller_cylinder");
  cylinder->setSize(30, 50);
  roller->attachChild(cylinder);
  setBoxAround(roller, rollerAt, {300, 100, 120});
}

// The bell in the west with three lamps inside its collision box.
void addBell(eGroup* env) {
  constexpr ePoint3 at{-600, -850, 0};
  eRefPtr<eMaterial> bronze = solidMaterial("works_bell", 200, 160, 60);
  Actor* bell = addBoxActor(env, "bell", "scripts/works/Bell.def", at, bronze.get(), {12, 12, 60});
  setBoxAround(bell, at, {260, 260, 150});
  eRefPtr<eMaterial> glass = solidMaterial("works_lamp", 250, 240, 150);
  const ePoint3 lamps[] = {{-150, 0, 0}, {150, 0, 0}, {0, -150, 0}};
  int i = 0;
  for (const ePoint3& d : lamps)
    addBoxActor(env, ("works_lamp" + std::to_string(++i)).c_str(), "scripts/works/Lamp.def", at + d, glass.get(),
                {12, 12, 25});
}

// North-east of the start: a gate panel without collision, then a wall that only its collision mesh gadget makes
// solid.
constexpr float GATE_X = 220, MESH_WALL_X = 420, COLLISION_ROW_Y = 150;
void addCollisionRow(eGroup* env) {
  eRefPtr<eMaterial> glass = solidMaterial("works_gate", 120, 200, 220);
  addBoxActor(env, "works_gate", "scripts/works/GhostGate.def", {GATE_X, COLLISION_ROW_Y, 0}, glass.get(),
              {10, 100, 60});
  eRefPtr<eMaterial> brick = solidMaterial("works_mesh_wall", 170, 70, 50);
  addBoxActor(env, "works_mesh_wall", "scripts/works/MeshWall.def", {MESH_WALL_X, COLLISION_ROW_Y, 0}, brick.get(),
              {10, 200, 60});
}

eRefPtr<eScene> buildWorks() {
  eRefPtr<eScene> scene;
  eEnvironment* env = newSunlitScene(scene, DEMO_WORKS_LEVEL, SKY);
  addLawn(env);
  addBanner(env);
  addLift(env);
  addPond(env);
  addTrack(env);
  addWall(env);
  addEnemySquare(env);
  addFerry(env);
  addStork(env);
  addSmashers(env);
  addBell(env);
  addCollisionRow(env);
  addHeroStarts(env, HERO_START);
  addObserver(scene.get(), {0, 900, 700}, HERO_START);
  return scene;
}

// The banner's flag, which its raised state loads from the objects folder.
void writeFlag() {
  eRefPtr<eGroup> root = new eGroup("works_flag_root", nullptr);
  auto* flag = new eTransform("works_flag", root.get());
  eRefPtr<eMaterial> red = solidMaterial("works_flag", 230, 30, 30);
  noCollision(addBlock(flag, "works_flag_cloth", red.get(), eBox3{{0, -4, 110}, {90, 4, 160}}));
  writeArchiveFile(FLAG_OBJECT, root.get());
}

void writeWorker() {
  eRefPtr<eScene> scene = new eScene;
  auto* worker = new Actor(WORKER_MESH, scene.get());
  addHeroTracks(worker, "worker_");
  worker->anim().addTrack(new eTrack("welder_weld", 0, WELD_TICKS, LOOP_REPEAT));
  static_cast<eMultiSRPCtrl*>(worker->getCtrl())
      ->subCtrls.append(new eSRPCombineCtrl(nullptr, nullptr, new ePoint3LeafCtrl(ePoint3{0, 0, 0})));
  const float w = WORKER_HALF_WIDTH, h = WORKER_HEIGHT;
  eRefPtr<eMaterial> overalls = solidMaterial("worker_overalls", 40, 90, 200);
  eRefPtr<eMaterial> helmet = solidMaterial("worker_helmet", 240, 200, 30);
  eRefPtr<eMaterial> apron = solidMaterial("welder_apron", 90, 80, 70);
  noCollision(addBoxMesh(worker, "worker_body", overalls.get(), eBox3{{-w, -w, 0}, {w, w, h}}));
  eTriMesh* hat = addBoxMesh(worker, "helmet_hard", helmet.get(), eBox3{{-w, -w, h}, {w, w, h + HELMET_HEIGHT}});
  noCollision(hat);
  // The helmet shows in every track.
  eRefPtr<eMultiFloatCtrl> shown = new eMultiFloatCtrl;
  for (int t = 0; t < worker->anim().trackCount(); ++t) shown->subCtrls.append(new eFloatLeafCtrl(1));
  hat->setVisibilityCtrl(shown.get());
  noCollision(addBoxMesh(worker, "welder_body", apron.get(), eBox3{{-w - 2, -w - 2, 0}, {w + 2, w + 2, h}}));
  noCollision(addBoxMesh(worker, "welder_mask", apron.get(), eBox3{{-w, -w - 6, h * 0.7f}, {w, -w, h}}));
  addHeroHandAndReach(worker);
  writeArchiveFile(WORKER_ACTOR, scene.get());
}

constexpr char HERO_SCRIPT[] = R"(; The works' hero as the level start loads it for the player: the worker on its own actor.
actor WorksHero extends scripts.works.Worker {
  prop misc.mesh = ")" WORKER_MESH R"("
  prop misc.sphere.radius = 40.0
}
)";
}  // namespace

void writeDemoWorks() {
  writeLevelFiles(DEMO_WORKS_LEVEL, buildWorks().get(),
                  std::string(DEMO_HERO_LEVEL_INI) + "heroScript = " + HERO_SCRIPT_NAME + "\n");
  const std::string heroPath = std::string("characters/quib/scripts/") + HERO_SCRIPT_NAME + ".def";
  writeMediaFile(heroPath.c_str(), HERO_SCRIPT, int32_t(strlen(HERO_SCRIPT)));
  writeFlag();
  writeWorker();
}
