// The demo's railway level: a closed main line with a crest, a spur that leaves it to the right
// and ends at a buffer stop with the police locomotive standing before it, checkpoints and hint marks, the kestle brothers' cart on an inner loop of its own, a
// camera rail outside the main line, and the player's mine cart as the level's hero.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CartScripts.h"
#include "DemoFlow.h"
#include "DemoLevel.h"
#include "DemoRailway.h"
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
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"

namespace {
constexpr int32_t SWAMP_FLOOR = 0x40000004;
constexpr int32_t SWAMP_WALL = 0x40000005;
constexpr eDemoSky SKY = {{0.55f, 0.62f, 0.75f}, 0.15f, 0.95f, 0.35f};
// The main line: an ellipse of knots, counter-clockwise seen from above, from its -y side.
constexpr int MAIN_KNOTS = 24;
constexpr float MAIN_A = 4000, MAIN_B = 2200;
// The crest: a climb of about 10 degrees to a sharp top and a drop of 20 behind it.
constexpr int CREST_KNOT = 12;
constexpr float CREST_HEIGHT = 300;
constexpr float CREST_SLOPE_HEIGHT = 150;
// Knot names: checkpoints ("+" on, "-" off) and the hints of the interface spline. The checkpoint stays at the
// "-" before the switch until late in the lap: the spur's own cursor times, read against these knots (as the ride
// reads every sub-spline's time), pass no "+" before its buffer stop.
constexpr const char* MAIN_MARKS[MAIN_KNOTS + 1] = {"", "+", "-", "", "", "", "", "", "", "", "", "", "", "", "",
                                                   "", "", "", "", "", "", "+"};
constexpr const char* HINT_MARKS[MAIN_KNOTS + 1] = {"", "", "prawo", "", "-", "", "", "", "", "skok", "", "", "", "-"};
// The spur leaves the main line at this knot to the right; its buffer stop stands well before its end, where the
// cursor time would read as the finish.
constexpr int SWITCH_KNOT = 3;
// The right rail "spline_prawy" beside the main line: the carts' frame reads only the direction across to it, so it
// lies this far out, wide of the spur too, where a cart on the spur still has it on its right.
constexpr float RIGHT_RAIL_OFFSET = 2000;
// A manhole cover in the main line, past the crest.
constexpr int MANHOLE_KNOT = 18;
constexpr float MANHOLE_HALF = 40, MANHOLE_HEIGHT = 4, MANHOLE_MARGIN = 20;
constexpr float SPUR_LENGTH = 2400;
constexpr float BUFFER_TIME = 0.8f;
// The police locomotive standing on the spur short of the buffer stop: a colliding box, the length along the track.
constexpr float LOCOMOTIVE_TIME = 0.55f;
constexpr float LOCOMOTIVE_HALF_WIDTH = 120, LOCOMOTIVE_HALF_LENGTH = 220, LOCOMOTIVE_HEIGHT = 260;
constexpr float LOCOMOTIVE_MARGIN = 60;
// The kestle cart's loop inside the main line, and the marks it obeys.
constexpr int KESTLE_KNOTS = 24;
constexpr float KESTLE_A = 3500, KESTLE_B = 1750;
constexpr const char* KESTLE_MARKS[KESTLE_KNOTS + 1] = {"", "", "", "lewo", "prosto", "", "", "", "skok", "",
                                                        "lewo", "prosto", "", "", "", "lewo", "prosto"};
// The camera rail outside the main line, above it.
constexpr float CAMERA_A = 5400, CAMERA_B = 3500, CAMERA_HEIGHT = 900;
// Track geometry: samples per knot span, the bed's and the rails' half widths and heights.
constexpr int SAMPLES = 8;
constexpr float BED_HALF_WIDTH = 170;
constexpr float BED_DROP = 5;
constexpr float RAIL_GAUGE = 90;
constexpr float RAIL_HALF_WIDTH = 8;
constexpr float RAIL_HEIGHT = 6;
constexpr float GROUND_Z = -40;
constexpr float GROUND_HALF_SIZE = 7000;
// The hand car's level has a gap under the left wheels of the main line round its east knot: the bed keeps only its
// part right of this edge (measured across the line, left negative), and a slot in the ground below the left wheels
// (x from 3870 to 3925, y within 250 of the knot) leaves nothing under them.
constexpr int GAP_KNOT = 6;
constexpr float GAP_HALF_TIME = 0.018f;
constexpr float GAP_BED_EDGE = -40;
constexpr float SLOT_MIN_X = 3870, SLOT_MAX_X = 3925, SLOT_HALF_Y = 250;
// The carts: the collision box every probe starts from, the body, the wheels.
constexpr float CART_REACH = 700;
constexpr float WHEEL_X = 90, WHEEL_Y = 150, WHEEL_Z = 30;
constexpr int32_t ICON_SIZE = 32;
constexpr int32_t PORTRAIT_SIZE = 64;
constexpr char RAILWAY_MISC_INI[] = "heroScript = Wagonik\n";
constexpr char HAND_CAR_MISC_INI[] = "heroScript = Drezyna\n";
constexpr char FROBSEL_MISC_INI[] = "heroScript = Frobsel\n";


eRefPtr<eMaterial> coloured(const char* name, int r, int g, int b, int32_t surface = 0) {
  eRefPtr<eMaterial> m = solidMaterial(name, r, g, b);
  m->setSurface(eSurfaceProps{surface, 0, 0});
  return m;
}

std::vector<ePoint3> ellipse(float a, float b, int knots, float z) {
  std::vector<ePoint3> points;
  for (int i = 0; i < knots; ++i) {
    const float t = E_TWO_PI * float(i) / float(knots) - E_PI / 2;
    points.push_back(ePoint3{a * std::cos(t), b * std::sin(t), z});
  }
  points.push_back(points.front());
  return points;
}

// A sub-spline through the points with handles a third of the way to the neighbours (none at the sharp knot, a
// corner); closed when the last point is the first.
eSpline3D* addPath(eBezierSplineNode* node, const std::vector<ePoint3>& points, const char* const* names,
                   int sharp = -1) {
  auto* path = new eSpline3D;
  const int n = int(points.size());
  const bool closed = points.front() == points.back();
  for (int i = 0; i < n; ++i) {
    int before = i - 1, after = i + 1;
    if (closed && i == 0) before = n - 2;
    if (closed && i == n - 1) after = 1;
    const ePoint3& p = points[i];
    const ePoint3 prev = before >= 0 ? points[before] : p * 2 - points[after];
    const ePoint3 next = after < n ? points[after] : p * 2 - points[before];
    const ePoint3 handle = i == sharp ? ePoint3{0, 0, 0} : (next - prev) / 6;
    path->appendKnot(p, p - handle, p + handle, eString(names && names[i] ? names[i] : ""));
  }
  path->computeLength();
  node->addSpline(path);
  return path;
}

// A flat strip along the path between two sample times, a half width either side of it at a height above it.
eTriMesh* stripAlong(const eSpline3D& path, const char* name, eMaterial* material, float from, float to, float offset,
                     float halfWidth, float height) {
  const int spans = std::max(1, int(std::ceil((to - from) * float(path.knotCount() - 1) * SAMPLES)));
  auto* set = new eGeoSet;
  set->setNumTexCoordSets(1);
  set->addArrays(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_TEXCOORDS | eGeoSet::KEEP_BOX_TREE);
  set->setNumVertices(6 * spans);
  set->setNumTriangles(2 * spans);
  auto corner = [&](float t, float side) {
    const ePoint3 p = path.getPointAt(t);
    ePoint3 across = path.getTangentAt(t).cross(ePoint3{0, 0, 1}).normalized();
    const ePoint3 c = p + across * (offset + side * halfWidth) + ePoint3{0, 0, height};
    return ePoint4{c.x, c.y, c.z, 1};
  };
  for (int i = 0; i < spans; ++i) {
    const float t0 = from + (to - from) * float(i) / float(spans), t1 = from + (to - from) * float(i + 1) / float(spans);
    const ePoint4 quad[6] = {corner(t0, -1), corner(t0, 1), corner(t1, 1), corner(t1, 1), corner(t1, -1), corner(t0, -1)};
    for (int k = 0; k < 6; ++k) {
      set->positions()->set(6 * i + k, quad[k]);
      set->normals()->set(6 * i + k, {0, 0, 1, 0});
      set->texCoords(0)->set(6 * i + k, {k == 1 || k == 2 || k == 3 ? 1.0f : 0.0f, float(i)});
      set->indices()->set(6 * i + k, uint16_t(6 * i + k));
    }
  }
  set->buildAABBTree();
  auto* mesh = new eTriMesh(name, nullptr, material, eBox3{{0, 0, 0}, {0.1f, 0.1f, 0.1f}});
  mesh->setGeoSet(set);
  return mesh;
}

// A mesh of the level that the probes meet: with its box tree, under a collision box of its own.
void addCollider(eGroup* parent, const char* name, eTriMesh* mesh) {
  auto* holder = new eTransform(name, parent);
  holder->attachChild(mesh);
  mesh->setCollisionMask(0);
  holder->setCollisionMask(0);
  eBox3 b = eBox3::empty();
  mesh->getBoxBound(b);
  holder->setALBox(new eALBox(holder, eALBoxCoords{{b.min.x - 1, b.min.y - 1, b.min.z - 1, b.max.x + 1, b.max.y + 1,
                                                     b.max.z + 1}}));
}

void addScenery(eGroup* parent, eTriMesh* mesh) {
  parent->attachChild(mesh);
  mesh->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
}

// A span of a track's times where its bed keeps only its part right of an edge across the line.
struct BedGap {
  float from = 1, to = 1;
  float edge = 0;
};

// The rail bed (a swamp floor the carts ride on), the two rails and the sleepers along the path between two times;
// over the gap the bed is cut back to the part right of the gap's edge.
void layTrack(eGroup* parent, const eSpline3D& path, const char* name, eMaterial* bedMaterial, eMaterial* railMaterial,
              const BedGap& gap = {}) {
  const std::string base = name;
  constexpr float from = 0, to = 1;
  addCollider(parent, (base + "_bed").c_str(),
              stripAlong(path, (base + "_bed_mesh").c_str(), bedMaterial, from, gap.from, 0, BED_HALF_WIDTH, -BED_DROP));
  if (gap.from < to) {
    const float halfWidth = (BED_HALF_WIDTH - gap.edge) / 2;
    addCollider(parent, (base + "_bed_gap").c_str(),
                stripAlong(path, (base + "_bed_gap_mesh").c_str(), bedMaterial, gap.from, gap.to, gap.edge + halfWidth,
                           halfWidth, -BED_DROP));
    addCollider(parent, (base + "_bed_after").c_str(),
                stripAlong(path, (base + "_bed_after_mesh").c_str(), bedMaterial, gap.to, to, 0, BED_HALF_WIDTH,
                           -BED_DROP));
  }
  for (float side : {-1.0f, 1.0f})
    addScenery(parent, stripAlong(path, (base + (side < 0 ? "_rail_r" : "_rail_l")).c_str(), railMaterial, from, to,
                                  side * RAIL_GAUGE, RAIL_HALF_WIDTH, RAIL_HEIGHT));
}

void addBox(eGroup* parent, const char* name, eMaterial* material, const eBox3& box, bool collides) {
  eTriMesh* mesh = addBoxMesh(parent, name, material, box);
  if (!collides) mesh->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
}

// A cart's body on the three spring transforms, every part drawn only.
void addCartBody(Actor* cart, eMaterial* body, eMaterial* load, eMaterial* lamp) {
  auto* chassis = new eTransform("rot1", cart);
  addBox(chassis, "cart_body", body, {{-110, -190, 35}, {110, 190, 150}}, false);
  auto* heap = new eTransform("rot2", cart);
  addBox(heap, "cart_load", load, {{-80, -150, 150}, {80, 150, 210}}, false);
  auto* front = new eTransform("rot3", cart);
  addBox(front, "cart_lamp", lamp, {{-25, -205, 100}, {25, -190, 140}}, false);
}

Actor* newCart(const char* name, eGroup* parent) {
  auto* cart = new Actor(name, parent);
  cart->setALBox(new eALBox(cart, eALBoxCoords{{-CART_REACH, -CART_REACH, -CART_REACH, CART_REACH, CART_REACH,
                                                CART_REACH}}));
  return cart;
}

// The player's mine cart: its body and its four wheels (front is -y, its left +x).
void writeMineCart() {
  eRefPtr<eScene> scene = new eScene;
  Actor* cart = newCart("wagonik", scene.get());
  eRefPtr<eMaterial> body = coloured("minecart_body", 95, 95, 105);
  eRefPtr<eMaterial> load = coloured("minecart_coal", 35, 32, 30);
  eRefPtr<eMaterial> lamp = coloured("minecart_lamp", 250, 220, 90);
  eRefPtr<eMaterial> wheel = coloured("minecart_wheel", 60, 40, 25);
  addCartBody(cart, body.get(), load.get(), lamp.get());
  const float at[4][2] = {{-WHEEL_X, -WHEEL_Y}, {WHEEL_X, -WHEEL_Y}, {-WHEEL_X, WHEEL_Y}, {WHEEL_X, WHEEL_Y}};
  const char* names[4] = {"wheelFR", "wheelFL", "wheelRR", "wheelRL"};
  for (int i = 0; i < 4; ++i) {
    auto* w = new eTransform(names[i], cart);
    w->setPositionXYZ(at[i][0], at[i][1], WHEEL_Z);
    addBox(w, "minecart_wheel", wheel.get(), {{-12, -30, -30}, {12, 30, 30}}, false);
  }
  writeArchiveFile(DEMO_RAILWAY_CART_PATH, scene.get());
}

// An arrow of the hint list, pointing by the index: 1 left, 2 right, 3 up (jump); the picture's rows run bottom up.
void writeHintIcon(int index) {
  writeSquareTga("menu/UserInterface/Common/railHint" + std::to_string(index) + ".tga", ICON_SIZE, [index](int x, int y) {
    const int along = index == 1 ? ICON_SIZE - 1 - x : index == 2 ? x : y;
    const int across = index == 3 ? x : y;
    const bool arrow = std::abs(across - ICON_SIZE / 2) < (ICON_SIZE - along) / 2 && along > 4 && along < ICON_SIZE - 4;
    return arrow ? 0xFFFAD228u : 0u;
  });
}

// A rectangle of the level's ground between two corners, the probes meet.
void addGround(eGroup* parent, const char* name, eMaterial* material, const ePoint2& min, const ePoint2& max) {
  auto* ground = new egeo::Plane(name, nullptr, material, (max.x - min.x) / 2, (max.y - min.y) / 2, false, 1,
                                 egeo::Plane::FACING_Z);
  auto* holder = new eTransform(eString((std::string(name) + "_collider").c_str()), parent);
  holder->setPositionXYZ((min.x + max.x) / 2, (min.y + max.y) / 2, GROUND_Z);
  holder->attachChild(ground);
  ground->setCollisionMask(0);
  holder->setCollisionMask(0);
  holder->setALBox(new eALBox(holder, eALBoxCoords{{min.x, min.y, GROUND_Z - 10, max.x, max.y, GROUND_Z + 10}}));
}

eRefPtr<eScene> buildRailwayLevel(const char* level) {
  eRefPtr<eScene> scene;
  eEnvironment* env = newSunlitScene(scene, level, SKY);
  addFirstHeroStart(env);

  eRefPtr<eMaterial> grass = coloured("railway_grass", 90, 140, 70);
  eRefPtr<eMaterial> gravel = coloured("railway_bed", 130, 115, 95, SWAMP_FLOOR);
  eRefPtr<eMaterial> iron = coloured("railway_rail", 170, 170, 180);
  eRefPtr<eMaterial> buffer = coloured("railway_buffer", 200, 40, 30, SWAMP_WALL);
  const bool handCar = strcmp(level, DEMO_HAND_CAR_LEVEL) == 0;
  if (handCar) {
    const float h = GROUND_HALF_SIZE;
    addGround(env, "railway_ground_west", grass.get(), {-h, -h}, {SLOT_MIN_X, h});
    addGround(env, "railway_ground_east", grass.get(), {SLOT_MAX_X, -h}, {h, h});
    addGround(env, "railway_ground_south", grass.get(), {SLOT_MIN_X, -h}, {SLOT_MAX_X, -SLOT_HALF_Y});
    addGround(env, "railway_ground_north", grass.get(), {SLOT_MIN_X, SLOT_HALF_Y}, {SLOT_MAX_X, h});
  } else {
    addGround(env, "railway_ground", grass.get(), {-GROUND_HALF_SIZE, -GROUND_HALF_SIZE},
              {GROUND_HALF_SIZE, GROUND_HALF_SIZE});
  }

  auto* track = new eBezierSplineNode(DEMO_RAILWAY_TRACK, env);
  std::vector<ePoint3> main = ellipse(MAIN_A, MAIN_B, MAIN_KNOTS, 0);
  main[CREST_KNOT - 1].z = CREST_SLOPE_HEIGHT;
  main[CREST_KNOT].z = CREST_HEIGHT;
  const eSpline3D* line = addPath(track, main, MAIN_MARKS, CREST_KNOT);
  const float knotTime = 1.0f / float(MAIN_KNOTS);
  const ePoint3 switchPoint = main[SWITCH_KNOT];
  const ePoint3 along = line->getTangentAt(float(SWITCH_KNOT) * knotTime).normalized();
  const ePoint3 right = along.cross(ePoint3{0, 0, 1}).normalized();
  std::vector<ePoint3> spur;
  for (int i = 0; i < 4; ++i) {
    const float f = float(i) / 3;
    spur.push_back(switchPoint + along * (SPUR_LENGTH * f) + right * (SPUR_LENGTH * 0.45f * f * f));
  }
  const eSpline3D* spurPath = addPath(track, spur, nullptr);
  std::vector<ePoint3> rightRail;
  for (int i = 0; i < int(main.size()); ++i) {
    const ePoint3 tangent = line->getTangentAt(float(i) * knotTime);
    rightRail.push_back(main[i] + tangent.cross(ePoint3{0, 0, 1}).normalized() * RIGHT_RAIL_OFFSET);
  }
  rightRail.back() = rightRail.front();
  addPath(new eBezierSplineNode(DEMO_RAILWAY_RIGHT_RAIL, env), rightRail, nullptr, CREST_KNOT);

  BedGap gap;
  if (handCar) gap = {float(GAP_KNOT) * knotTime - GAP_HALF_TIME, float(GAP_KNOT) * knotTime + GAP_HALF_TIME, GAP_BED_EDGE};
  layTrack(env, *line, "main", gravel.get(), iron.get(), gap);
  layTrack(env, *spurPath, "spur", gravel.get(), iron.get());
  const ePoint3 tail = spurPath->getTangentAt(BUFFER_TIME).normalized();
  auto* stop = new eTransform("buffer_stop", env);
  stop->setPosition(spurPath->getPointAt(BUFFER_TIME));
  stop->setRotation(eQuat::fromDirection(tail));
  auto* stopMesh = new egeo::Box("buffer_stop_mesh", nullptr, buffer.get(), eBox3{{-220, -60, -10}, {220, 60, 240}});
  addFaceNormals(stopMesh->geoSet());
  stopMesh->geoSet()->buildAABBTree();
  stop->attachChild(stopMesh);
  stopMesh->setCollisionMask(0);
  stop->setCollisionMask(0);
  const ePoint3 c = stop->local().pos;
  stop->setALBox(new eALBox(stop, eALBoxCoords{{c.x - 300, c.y - 300, c.z - 50, c.x + 300, c.y + 300, c.z + 300}}));

  eRefPtr<eMaterial> police = coloured("police_locomotive", 30, 50, 150);
  const ePoint3 locomotiveAt = spurPath->getPointAt(LOCOMOTIVE_TIME);
  Actor* locomotive = addScriptActor(env, DEMO_RAILWAY_LOCOMOTIVE, DEMO_RAILWAY_LOCOMOTIVE_SCRIPT, locomotiveAt);
  locomotive->setRotation(eQuat::fromDirection(spurPath->getTangentAt(LOCOMOTIVE_TIME).normalized()));
  addBoxMesh(locomotive, "police_locomotive_mesh", police.get(),
             eBox3{{-LOCOMOTIVE_HALF_WIDTH, -LOCOMOTIVE_HALF_LENGTH, 0},
                   {LOCOMOTIVE_HALF_WIDTH, LOCOMOTIVE_HALF_LENGTH, LOCOMOTIVE_HEIGHT}});
  setBodyReach(locomotive, locomotiveAt, LOCOMOTIVE_HALF_LENGTH, LOCOMOTIVE_HEIGHT, LOCOMOTIVE_MARGIN);

  eRefPtr<eMaterial> cover = coloured("manhole_cover", 70, 70, 80);
  const ePoint3 manholeAt = line->getPointAt(float(MANHOLE_KNOT) * knotTime);
  Actor* manhole = addScriptActor(env, "manhole", "scripts/demo/studzienka_kanalizacyjna.def", manholeAt);
  addBoxMesh(manhole, "manhole_mesh", cover.get(),
             eBox3{{-MANHOLE_HALF, -MANHOLE_HALF, 0}, {MANHOLE_HALF, MANHOLE_HALF, MANHOLE_HEIGHT}});
  setBodyReach(manhole, manholeAt, MANHOLE_HALF, MANHOLE_HEIGHT, MANHOLE_MARGIN);

  auto* hints = new eBezierSplineNode(DEMO_RAILWAY_HINTS, env);
  addPath(hints, ellipse(MAIN_A, MAIN_B, MAIN_KNOTS, 0), HINT_MARKS);

  auto* kestleTrack = new eBezierSplineNode(DEMO_RAILWAY_KESTLE_TRACK, env);
  const eSpline3D* inner = addPath(kestleTrack, ellipse(KESTLE_A, KESTLE_B, KESTLE_KNOTS, 0), KESTLE_MARKS);
  layTrack(env, *inner, "kestle", gravel.get(), iron.get());
  Actor* kestle = newCart(DEMO_RAILWAY_KESTLE, env);
  kestle->className = DEMO_RAILWAY_KESTLE_SCRIPT;
  kestle->setPosition(inner->getPointAt(0));
  eRefPtr<eMaterial> red = coloured("kestle_body", 190, 40, 35);
  eRefPtr<eMaterial> crate = coloured("kestle_load", 150, 100, 50);
  eRefPtr<eMaterial> lamp = coloured("kestle_lamp", 250, 220, 90);
  addCartBody(kestle, red.get(), crate.get(), lamp.get());

  auto* cameraRail = new eBezierSplineNode(DEMO_RAILWAY_CAMERA_RAIL, env);
  addPath(cameraRail, ellipse(CAMERA_A, CAMERA_B, MAIN_KNOTS, CAMERA_HEIGHT), nullptr);

  addObserver(scene.get(), {0, -MAIN_B - 2500, 1500}, {0, -MAIN_B, 0});
  return scene;
}

constexpr char CART_SCRIPT[] = R"(; The player's mine cart on the demo railway: the up arrow (a pad's left stick pushed forward) drives it, the down
; arrow brakes it and rolls it back, the jump key (right Shift) jumps it; the left or right arrow held at a switch
; takes the track on that side. Held, left Alt (a pad's R2) speeds it up past its normal top speed. A cart off the rails for a moment is put back at the last checkpoint; a lap ends the
; race against the kestle brothers, and the level starts again.
actor Wagonik {
)" CART_BODY(DEMO_RAILWAY_CART_MESH) RAIL_CART_RIDE("  prop ride.isMiningTruck = true\n") R"(  gadget eUIIconList hints
  prop hints.iconFilePrefix = "railHint"
  prop hints.numIcons = 3
  prop hints.permanentlyVisible = true
  prop hints.screenPos.x = 300.0
  prop hints.screenPos.y = 80.0
  gadget eLevelChanger level
  float _rolling
  float _back
  float _fast
  float _branch
  float _air
  float _flying
  float _railed
  float _crest
  float _wait
  pt3f _p
)" CART_READY_THEN_ROLLING("Wagonik", "ride.getLocVelocityY() > 8.0") R"(      println("Wagonik: rolling, lean ", ride.getLean())
    }
    if (_back < 1.0 && ride.getLocVelocityY() < -8.0) {
      _back = 1.0
      println("Wagonik: rolling back")
    }
    if (_back > 0.0 && ride.getLocVelocityY() > 0.0) {
      _back = 0.0
    }
    if (_fast < 1.0 && ride.getLocVelocityY() > 40.0) {
      _fast = 1.0
      println("Wagonik: past its normal top speed")
    }
    ; Over the crest's drop the ride takes off and falls back onto the bed sub-step by sub-step: the cart is in the
    ; air, or back on the rails, once that has held a few ticks.
    if (ride.isJumping()) {
      _flying = _flying + dt
      _railed = 0.0
    } else {
      _railed = _railed + dt
      _flying = 0.0
    }
    if (_air < 1.0 && _flying > 6.0) {
      _air = 1.0
      println("Wagonik: in the air")
    }
    if (_air > 0.0 && _railed > 6.0) {
      _air = 0.0
      println("Wagonik: back on the rails")
    }
    _p = me.getPos()
    if (_crest < 1.0 && _p.x < 0.0 && _p.y > 2000.0) {
      _crest = 1.0
      println("Wagonik: over the crest")
    }
    if (_branch < 1.0 && _p.x > 4300.0) {
      _branch = 1.0
      println("Wagonik: on the spur")
    }
    if (_branch > 0.0 && _p.x < 2500.0) {
      _branch = 0.0
      println("Wagonik: back on the main line")
    }
  }
  when pad.jump() {
    ride.enterJump()
  }
  when pad.R2() {
    ride.setSpeedUp()
    ride.setVelocityXYExtra(14.0)
    println("Wagonik: speeds up in a curve of ", ride.getCurve())
  }
  when pad.R2Up() {
    ride.setNormalSpeed()
    ride.setVelocityXYExtra(0.0)
    println("Wagonik: back to its normal speed")
  }
  when ride.succesTruckJump() {
    println("Wagonik: jumps")
  }
  when ride.startSelfJump() {
    println("Wagonik: takes off over the crest")
  }
  when ride.hitStudnia() {
    println("Wagonik: over a manhole")
  }
  when ride.hitObstacle() {
    println("Wagonik: crashed")
  }
  when ride.respawn() {
    println("Wagonik: off the rails, back at the checkpoint")
    ride.respawnOnSpline()
  }
  when ride.raceFinished() {
    if (ride.successFinish()) println("Wagonik: lap done, ahead of the kestle cart")
    else println("Wagonik: lap done, behind the kestle cart")
    shift finished
  }
  default state riding {
  }
  state finished {
    enter {
      _wait = 0.0
      ride.resetVibration()
    }
    update {
      _wait = _wait + dt
      if (_wait > 90.0) level.restartScene()
    }
  }
}
)";
constexpr char HAND_CAR_SCRIPT[] = R"(; The hand car of the demo railway's twin level demo_handcar, the mine cart's body on a cart that is no mining
; truck: it drives like the mine cart; one that meets the police locomotive on the spur is thrown off the rails, and
; one that runs over the gap under the main line's left rail round its east end without leaning right falls over.
actor Drezyna {
)" CART_BODY(DEMO_RAILWAY_CART_MESH) RAIL_CART_RIDE("") R"(  float _rolling
  float _off
  pt3f _p
)" CART_READY_THEN_ROLLING("Drezyna", "ride.getLocVelocityY() > 8.0") R"(      println("Drezyna: rolling")
    }
    if (_off < 1.0 && !ride.isRailing()) {
      _off = 1.0
      _p = me.getPos()
      println("Drezyna: left the rails at ", _p.x, " ", _p.y)
    }
  }
  when ParowozPolicyjny.touch() {
    println("Drezyna: meets the police locomotive")
  }
  when ride.hitObstacle() {
    println("Drezyna: crashed")
  }
  when ride.respawn() {
    _p = me.getPos()
    println("Drezyna: off the rails at a height of ", _p.z, ", back at the checkpoint")
    ride.respawnOnSpline()
    _off = 0.0
  }
  default state riding {
  }
}
)";
constexpr char FROBSEL_SCRIPT[] = R"(; The frobsel of the demo railway's twin level demo_frobsel: a cart driven by shaking, on a Wii remote by the
; remote's shakes and without one by the left and right arrows pressed in turn, fast.
actor Frobsel {
)" CART_BODY(DEMO_RAILWAY_CART_MESH) R"(  gadget eAccelerometer shake
)" RAIL_CART_RIDE("  prop ride.isFrobsel = true\n") R"(  float _rolling
)" CART_READY_THEN_ROLLING("Frobsel", "ride.getLocVelocityY() > 8.0") R"(      println("Frobsel: rolling, shaken with a power of ", shake.getPowerSum())
    }
  }
  when ride.raceFinished() {
    println("Frobsel: lap done")
  }
  default state riding {
  }
}
)";
}  // namespace

void writeDemoRailway() {
  writeLevelFiles(DEMO_RAILWAY_LEVEL, buildRailwayLevel(DEMO_RAILWAY_LEVEL).get(),
                  std::string(DEMO_HERO_LEVEL_INI) + RAILWAY_MISC_INI);
  writeLevelFiles(DEMO_HAND_CAR_LEVEL, buildRailwayLevel(DEMO_HAND_CAR_LEVEL).get(),
                  std::string(DEMO_HERO_LEVEL_INI) + HAND_CAR_MISC_INI);
  writeLevelFiles(DEMO_FROBSEL_LEVEL, buildRailwayLevel(DEMO_FROBSEL_LEVEL).get(),
                  std::string(DEMO_HERO_LEVEL_INI) + FROBSEL_MISC_INI);
  writeMineCart();
  writeMediaFile(DEMO_RAILWAY_SCRIPT_FILE, CART_SCRIPT, int32_t(strlen(CART_SCRIPT)));
  writeMediaFile(DEMO_RAILWAY_HAND_CAR_SCRIPT_FILE, HAND_CAR_SCRIPT, int32_t(strlen(HAND_CAR_SCRIPT)));
  writeMediaFile(DEMO_RAILWAY_FROBSEL_SCRIPT_FILE, FROBSEL_SCRIPT, int32_t(strlen(FROBSEL_SCRIPT)));
  for (int i = 1; i <= 3; ++i) writeHintIcon(i);
  writeSquareTga("menu/uiMP/CharacterSel/" DEMO_RAILWAY_CART_MESH ".tga", PORTRAIT_SIZE,
           [](int x, int y) { return (x / 8 + y / 8) % 2 ? 0xFF5F5F69u : 0xFF23201Eu; });
}
