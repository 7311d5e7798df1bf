// The demo hero on the movement gadgets, with root motion for its jump and its ear walk, and the course it walks: a
// collision ground, slopes, a swamp floor, ledges, a whip point and an ear-walk ceiling.
#include <cstdint>
#include <iterator>
#include <string>

#include "DemoLevel.h"
#include "DemoScene.h"
#include "MediaFiles.h"
#include "core/lang/ClassTable.h"
#include "core/lang/GeoArray.h"
#include "core/platform/Log.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/anim/Track.h"
#include "engine/geometry/GeoEdge.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/Texture.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"

namespace {
constexpr int TEXTURE_SIZE = 8;
// The hero's skins: orange (its own), red, green and yellow, one picture each in the folder of its skin's number.
constexpr uint32_t HERO_SKIN_COLOURS[] = {0xFF3070C0u, 0xFF2020E0u, 0xFF20C020u, 0xFF20E0E0u};
constexpr char HERO_SKIN_FILE[] = "characters\\quib\\skin%i\\orvalind.tga";
constexpr float HERO_HALF_WIDTH = 30;
constexpr float HERO_HEIGHT = 110;
// The hero's collision box: the probes and the collision action visit the colliders it overlaps.
constexpr float HERO_REACH = 400;
constexpr float STAND_TICKS = 30;
constexpr float JUMP_TICKS = 15;
constexpr float JUMP_RISE = 120;
// Hand over hand under the ear-walk ceiling: a stride forward per cycle.
constexpr float EAR_WALK_TICKS = 30;
constexpr float EAR_WALK_STRIDE = 120;
// The collision ground reaches past the drawn one, so that a swing from the whip point lands.
constexpr float COURSE_REACH = 2500;
constexpr int32_t SWAMP_FLOOR = 0x40000004;
constexpr int32_t EARWALK = 3;
constexpr float RADIANS_PER_DEGREE = 0.017453293f;
// Facing the front ledge, clear of the enemies' boxes while their transforms are still unset on the first frame.
constexpr ePoint3 HERO_START{0, 500, 0};
// The node flag of a navigation point.
constexpr uint32_t NAVI_POINT_FLAG = 0x40000000;
// The garden's pit, far west of the start and off every path through the garden: the course floor opens over a
// shaft. A precipice-kind surface, which the hero's ground probes do not see, marks its mouth a little below the
// ground; the bottom lies deeper than the hero's collision box reaches from the ground, so that a hero stepping in
// finds no ground under it. Spikes on the bottom end the fall.
constexpr ePoint3 PIT_CENTRE{-1250, -350, 0};
constexpr float PIT_HALF = 200;
constexpr float PIT_MARKER_DEPTH = 50;
constexpr float PIT_DEPTH = 650;
constexpr float PIT_SPIKES_HALF = PIT_HALF - 10;
constexpr float PIT_SPIKES_HEIGHT = 100;
constexpr float PIT_SPIKES_MARGIN = 60;
constexpr float PIT_SHADOW_DEPTH = 5;
constexpr float PIT_RIM_DEPTH = 40;
constexpr int32_t PRECIPICE_SURFACE = 18;

// A navigation point as a level stores it, a transform under the point's class: the builder links no navigation code.
class NaviPointRecord : public eTransform {
 public:
  NaviPointRecord(const eString& name, eGroup* parent) : eTransform(name, parent) { setFlags(NAVI_POINT_FLAG); }
  eTypeInfo* getTypeInfo() const override { return &eClassTable::record(eClassRow::eNaviPoint); }
};

// A straight root motion from the origin to the end over the ticks; after them it goes on cycle after cycle.
eRefPtr<ePoint3LeafCtrl> straightMotion(float ticks, const ePoint3& end) {
  eRefPtr<ePoint3LeafCtrl> motion = new ePoint3LeafCtrl;
  for (int i = 0; i < 2; ++i) {
    ePoint3Key key;
    key.time = ticks * float(i);
    key.value = end * float(i);
    key.inT = key.outT = end;
    motion->addKey(key);
  }
  motion->afterType = ORT_RELATIVE_REPEAT;
  return motion;
}

// The root motion of the hero's tracks: none while standing and walking, a rise while jumping, strides forward (the
// actor faces -y) while walking under an ear-walk ceiling.
eRefPtr<eMultiSRPCtrl> heroRootMotion() {
  eRefPtr<eMultiSRPCtrl> ctrl = new eMultiSRPCtrl;
  ctrl->subCtrls.append(new eSRPCombineCtrl(nullptr, nullptr, new ePoint3LeafCtrl(ePoint3{0, 0, 0})));
  ctrl->subCtrls.append(new eSRPCombineCtrl(nullptr, nullptr, new ePoint3LeafCtrl(ePoint3{0, 0, 0})));
  eRefPtr<ePoint3LeafCtrl> rise = straightMotion(JUMP_TICKS, ePoint3{0, 0, JUMP_RISE});
  rise->afterType = ORT_CONSTANT;
  ctrl->subCtrls.append(new eSRPCombineCtrl(nullptr, nullptr, rise.get()));
  ctrl->subCtrls.append(
      new eSRPCombineCtrl(nullptr, nullptr, straightMotion(EAR_WALK_TICKS, ePoint3{0, -EAR_WALK_STRIDE, 0}).get()));
  return ctrl;
}

eRefPtr<eMaterial> surfaceMaterial(const char* name, int32_t code, uint32_t colour) {
  eRefPtr<eBitmap> bitmap = new eBitmap(TEXTURE_SIZE, TEXTURE_SIZE, eBitmap::RGBA8);
  for (int32_t y = 0; y < TEXTURE_SIZE; ++y)
    for (int32_t x = 0; x < TEXTURE_SIZE; ++x) bitmap->setPixel(x, y, colour);
  eRefPtr<eMaterial> m = litMaterial(name, bitmap.get());
  m->setSurface(eSurfaceProps{code, 0, 0});
  return m;
}

// A collider: a mesh with its box tree under a transform with a collision box around the mesh.
void addCollider(eGroup* parent, const char* name, eTriMesh* mesh, const eSRP& srp) {
  auto* holder = new eTransform(name, parent);
  holder->setSRP(srp);
  holder->attachChild(mesh);
  mesh->geoSet()->buildAABBTree();
  mesh->setCollisionMask(0);
  holder->setCollisionMask(0);
  eBox3 local = eBox3::empty();
  mesh->getBoxBound(local);
  const eBox3 b = srp.toMatrix().transformBox(local);
  holder->setALBox(new eALBox(holder, eALBoxCoords{{b.min.x - 1, b.min.y - 1, b.min.z - 1, b.max.x + 1, b.max.y + 1,
                                                     b.max.z + 1}}));
}

void addBlock(eGroup* parent, const char* name, eMaterial* material, const ePoint3& at, const ePoint3& half) {
  auto* mesh = new egeo::Box(eString(name) + "_mesh", nullptr, material, eBox3{{-half.x, -half.y, 0}, {half.x, half.y, 2 * half.z}});
  addFaceNormals(mesh->geoSet());
  addCollider(parent, name, mesh, eSRP{eQuat::identity(), at, 1});
}

// A grabbable edge along the top of a block's face toward -y, in world space with a collision box of its own, so
// that the level's compilation of the block leaves it where it is.
void addFrontEdge(eGroup* parent, const char* name, const ePoint3& at, const ePoint3& half) {
  const ePoint3 a{at.x - half.x, at.y - half.y, at.z + 2 * half.z}, b{at.x + half.x, at.y - half.y, at.z + 2 * half.z};
  eRefPtr<eGeoArray<ePoint4>> points = new eGeoArray<ePoint4>(2);
  points->set(0, {a.x, a.y, a.z, 1});
  points->set(1, {b.x, b.y, b.z, 1});
  auto* edge = new eGeoEdge;
  edge->setName(name);
  edge->setPoints(points.get());
  parent->attachChild(edge);
  edge->setALBox(new eALBox(edge, eALBoxCoords{{a.x - 1, a.y - 1, a.z - 1, b.x + 1, b.y + 1, b.z + 1}}));
}

// A slab tilted about the x axis by the given angle, its low edge on the ground at the position.
void addRamp(eGroup* parent, const char* name, eMaterial* material, const ePoint3& at, float degrees, float length,
             float width) {
  auto* mesh = new egeo::Box(eString(name) + "_mesh", nullptr, material,
                             eBox3{{-width / 2, 0, -4}, {width / 2, length, 0}});
  addFaceNormals(mesh->geoSet());
  eQuat tilt;
  tilt.setAxisAngle(1, 0, 0, degrees * RADIANS_PER_DEGREE);
  addCollider(parent, name, mesh, eSRP{tilt, at, 1});
}

// An invisible flat collider of the material over the rectangle.
void addFlatCollider(eGroup* parent, const char* name, eMaterial* material, float x0, float y0, float x1, float y1,
                     float z) {
  auto* plane = new egeo::Plane(eString(name) + "_mesh", nullptr, material, (x1 - x0) / 2, (y1 - y0) / 2, false, 1,
                                egeo::Plane::FACING_Z);
  plane->setFlags(eTriMesh::INVISIBLE);
  addCollider(parent, name, plane, eSRP{eQuat::identity(), {(x0 + x1) / 2, (y0 + y1) / 2, z}, 1});
}

// An invisible slab collider of the material over the rectangle, its top at the ground.
void addSlabCollider(eGroup* parent, const char* name, eMaterial* material, float x0, float y0, float x1, float y1) {
  auto* slab = new egeo::Box(eString(name) + "_mesh", nullptr, material, eBox3{{x0, y0, -PIT_RIM_DEPTH}, {x1, y1, 0}});
  addFaceNormals(slab->geoSet());
  slab->setFlags(eTriMesh::INVISIBLE);
  addCollider(parent, name, slab, eSRP::identity());
}

// The course's collision ground: one floor, or, round a hole, four slabs whose sides are the hole's rim, which a
// hero walking over it slides off.
void addCourseFloor(eGroup* course, const eBox3* hole) {
  eRefPtr<eMaterial> ground = surfaceMaterial("course_ground", 0, 0x00000000u);
  const float r = COURSE_REACH;
  if (!hole) {
    addFlatCollider(course, "course_floor", ground.get(), -r, -r, r, r, 0);
    return;
  }
  addSlabCollider(course, "course_floor", ground.get(), -r, -r, r, hole->min.y);
  addSlabCollider(course, "course_floor_north", ground.get(), -r, hole->max.y, r, r);
  addSlabCollider(course, "course_floor_west", ground.get(), -r, hole->min.y, hole->min.x, hole->max.y);
  addSlabCollider(course, "course_floor_east", ground.get(), hole->max.x, hole->min.y, r, hole->max.y);
}

// The hero's actor: its tracks and root motion, its body, the left hand's transform and its collision box.
Actor* newHeroActor(const char* name, eGroup* parent, eMaterial* material) {
  auto* hero = new Actor(name, parent);
  addHeroTracks(hero, "");
  auto* body = new egeo::Box("hero_box", hero, material,
                             eBox3{{-HERO_HALF_WIDTH, -HERO_HALF_WIDTH, 0}, {HERO_HALF_WIDTH, HERO_HALF_WIDTH, HERO_HEIGHT}});
  addFaceNormals(body->geoSet());
  body->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  addHeroHandAndReach(hero);
  return hero;
}
}  // namespace

void addHeroTracks(Actor* hero, const char* prefix) {
  const eString p(prefix);
  hero->anim().addTrack(new eTrack(p + "stand", 0, STAND_TICKS, LOOP_REPEAT));
  hero->anim().addTrack(new eTrack(p + "walk", 0, STAND_TICKS, LOOP_REPEAT));
  hero->anim().addTrack(new eTrack(p + "jump", 0, JUMP_TICKS, LOOP_SINGLE));
  hero->anim().addTrack(new eTrack(p + "earwalk", 0, EAR_WALK_TICKS, LOOP_REPEAT));
  hero->setCtrl(heroRootMotion().get());
}

void addHeroHandAndReach(Actor* hero) {
  eSRP hand = eSRP::identity();
  hand.pos = {-HERO_HALF_WIDTH, 0, HERO_HEIGHT * 0.7f};
  (new eTransform("+IK_leftArm", hero))->setSRP(hand);
  hero->setALBox(new eALBox(hero, eALBoxCoords{{-HERO_REACH, -HERO_REACH, -HERO_REACH, HERO_REACH, HERO_REACH,
                                                 HERO_REACH}}));
}

void writeDemoHeroActor(const char* path) {
  eRefPtr<eScene> scene = new eScene;
  eRefPtr<eMaterial> skin = surfaceMaterial("hero_skin", 0, HERO_SKIN_COLOURS[0]);
  skin->layer(0)->bitmap()->setName(eString::format(HERO_SKIN_FILE, 1));
  newHeroActor(DEMO_HERO_NAME, scene.get(), skin.get());
  writeArchiveFile(path, scene.get());
  // The skin images that a skin manager gives the hero's skins 1 to 4 (the first one the archived picture's).
  for (int i = 0; i < int(std::size(HERO_SKIN_COLOURS)); ++i) {
    const uint32_t abgr = HERO_SKIN_COLOURS[i];
    const uint32_t bgra = (abgr & 0xFF00FF00u) | (abgr & 0xFFu) << 16 | (abgr >> 16 & 0xFFu);
    std::string file = eString::format(HERO_SKIN_FILE, i + 1).c_str();
    for (char& c : file)
      if (c == '\\') c = '/';
    writeSquareTga(file, TEXTURE_SIZE, [bgra](int32_t, int32_t) { return bgra; });
  }
}

void addDemoHero(eGroup* parent, eMaterial* material) {
  Actor* hero = newHeroActor(DEMO_HERO_NAME, parent, material);
  hero->className = DEMO_HERO_SCRIPT;
  hero->setPositionXYZ(HERO_START.x, HERO_START.y, HERO_START.z);

  auto* course = new eGroup("hero_course", parent);
  eRefPtr<eMaterial> swamp = surfaceMaterial("swamp", SWAMP_FLOOR, 0xFF406040u);
  eRefPtr<eMaterial> ear = surfaceMaterial("ear", EARWALK, 0xFF8080C0u);
  addBlock(course, "ledge_front", material, {0, 950, 0}, {150, 300, 35});
  const ePoint3 highAt{-300, 800, 0}, highHalf{100, 100, 70};
  addBlock(course, "ledge_high", material, highAt, highHalf);
  addFrontEdge(course, "ledge_high_edge", highAt, highHalf);
  addRamp(course, "slope_walkable", material, {250, 500, 0}, 25, 300, 160);
  addRamp(course, "slope_steep", material, {450, 500, 0}, 45, 200, 120);
  addRamp(course, "swamp_floor", swamp.get(), {-450, 500, 0}, 40, 250, 160);
  auto* ceiling = new egeo::Box("ear_ceiling_mesh", nullptr, ear.get(), eBox3{{-100, -200, 0}, {100, 200, 10}});
  addFaceNormals(ceiling->geoSet());
  addCollider(course, "ear_ceiling", ceiling, eSRP{eQuat::identity(), {350, 1100, 230}, 1});
  addCourseFloor(course, nullptr);
  auto* whip = new NaviPointRecord("+whipPoint01", course);
  eSRP at = eSRP::identity();
  at.pos = {0, 1450, 420};
  whip->setSRP(at);
}

void addPrecipicePit(eGroup* environment) {
  auto* course = static_cast<eGroup*>(environment->findChild("hero_course"));
  if (!course) eFatal("the level has no hero_course.");
  if (eNode* floor = course->findChild("course_floor")) floor->detach();
  const eBox3 hole{{PIT_CENTRE.x - PIT_HALF, PIT_CENTRE.y - PIT_HALF, 0}, {PIT_CENTRE.x + PIT_HALF, PIT_CENTRE.y + PIT_HALF, 0}};
  addCourseFloor(course, &hole);
  eRefPtr<eMaterial> precipice = surfaceMaterial("pit_precipice", PRECIPICE_SURFACE, 0x00000000u);
  addFlatCollider(course, "pit_mouth", precipice.get(), hole.min.x, hole.min.y, hole.max.x, hole.max.y,
                  -PIT_MARKER_DEPTH);
  eRefPtr<eMaterial> rock = surfaceMaterial("pit_rock", 0, 0xFF202020u);
  addFlatCollider(course, "pit_bottom", rock.get(), hole.min.x, hole.min.y, hole.max.x, hole.max.y, -PIT_DEPTH);
  // The drawn ground opens over the pit too, onto a dark square a little below it that nothing stands on.
  auto* drawn = dynamic_cast<eTriMesh*>(environment->findChild("ground"));
  if (!drawn) eFatal("the level has no ground.");
  eRefPtr<eMaterial> lawn = drawn->material();
  drawn->detach();
  const float g = DEMO_GROUND_HALF_SIZE;
  const eBox3 pieces[] = {{{-g, -g, 0}, {g, hole.min.y, 0}},
                          {{-g, hole.max.y, 0}, {g, g, 0}},
                          {{-g, hole.min.y, 0}, {hole.min.x, hole.max.y, 0}},
                          {{hole.max.x, hole.min.y, 0}, {g, hole.max.y, 0}}};
  for (const eBox3& piece : pieces) {
    auto* at = new eTransform("ground_piece", environment);
    at->setPositionXYZ((piece.min.x + piece.max.x) / 2, (piece.min.y + piece.max.y) / 2, 0);
    new egeo::Plane("ground", at, lawn.get(), (piece.max.x - piece.min.x) / 2, (piece.max.y - piece.min.y) / 2, false,
                    1, egeo::Plane::FACING_Z);
  }
  auto* shadow = new eTransform("pit_shadow", environment);
  shadow->setPositionXYZ(PIT_CENTRE.x, PIT_CENTRE.y, -PIT_SHADOW_DEPTH);
  auto* dark = new egeo::Plane("pit_shadow_mesh", shadow, solidMaterial("pit_shadow", 12, 10, 8).get(), PIT_HALF,
                               PIT_HALF, false, 1, egeo::Plane::FACING_Z);
  dark->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);
  const ePoint3 bottom{PIT_CENTRE.x, PIT_CENTRE.y, -PIT_DEPTH};
  Actor* spikes = addScriptActor(environment, "pit_spikes", "scripts/demo/PitSpikes.def", bottom);
  const float h = PIT_SPIKES_HALF;
  addBoxMesh(spikes, "pit_spikes_mesh", solidMaterial("pit_spikes", 160, 30, 30).get(),
             eBox3{{-h, -h, 0}, {h, h, PIT_SPIKES_HEIGHT}});
  setBodyReach(spikes, bottom, h, PIT_SPIKES_HEIGHT, PIT_SPIKES_MARGIN);
}
