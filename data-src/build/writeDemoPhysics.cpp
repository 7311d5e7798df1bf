// The demo level's moving bodies: balls that bounce on a slab and come to rest, a stone thrown across it, a crate
// that can be pushed, a figure walking a loop of spline around them, and a figure pacing a ledge between its wall
// and its edge.
#include "DemoLevel.h"

#include <cmath>
#include <string>

#include "MediaFiles.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/scene/Group.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialState.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"

namespace {
constexpr ePoint3 SLAB_CENTRE{600, -550, 0};
constexpr ePoint3 SLAB_HALF{200, 150, 10};
constexpr float BALL_HALF = 20;
// Room around a moving body's box, so that its overlaps are known before it touches.
constexpr float BOX_MARGIN = 60;
constexpr ePoint3 BALL_POSITIONS[] = {{520, -600, 160}, {600, -520, 260}, {690, -580, 360}};
constexpr ePoint3 STONE_POSITION{450, -450, 120};
constexpr ePoint3 CRATE_POSITION{720, -470, 20};
constexpr float CRATE_HALF = 30;
constexpr ePoint3 WALKWAY_CENTRE{600, -550, 0};
constexpr float WALKWAY_RADIUS = 320;
constexpr int WALKWAY_KNOTS = 9;
constexpr float STRIDER_HEAD_AHEAD = 45;
constexpr float STRIDER_HEAD_HEIGHT = 60;
constexpr ePoint3 LEDGE_CENTRE{-1000, -1250, 0};
constexpr ePoint3 LEDGE_HALF{350, 100, 20};
constexpr float LEDGE_WALL_X = -320;
constexpr ePoint3 LEDGE_WALL_HALF{20, 100, 80};
constexpr ePoint3 LEDGE_WALKER_HALF{25, 25, 30};
// A kerb across the ledge, east of the walker's start, low enough to step onto.
constexpr float KERB_X = 180;
constexpr ePoint3 KERB_HALF{20, 100, 6};
// The walker's feelers, ahead of it on either side and halfway up; its step feelers just before its front
// at the same height; its middle, a third of the way up.
constexpr float FEELER_X = 45, FEELER_Z = 20;
constexpr float STEP_FEELER_X = 28;
constexpr float MIDDLE_Z = 10;
// The walker's box reaches its feelers' probes at every place on the ledge.
constexpr float LEDGE_WALKER_REACH = 200;

eTriMesh* addCube(eGroup* parent, const char* name, eMaterial* material, const ePoint3& half, float bottom) {
  auto* mesh = new egeo::Box(name, parent, material, eBox3{{-half.x, -half.y, bottom}, {half.x, half.y, bottom + 2 * half.z}});
  addFaceNormals(mesh->geoSet());
  return mesh;
}

void addBoxAround(eNode* node, const ePoint3& centre, const ePoint3& half) {
  node->setALBox(new eALBox(node, eALBoxCoords{{centre.x - half.x, centre.y - half.y, centre.z - half.z,
                                                centre.x + half.x, centre.y + half.y, centre.z + half.z}}));
}

// The slab the balls land on: a collision mesh with its box tree under a transform with a collision box.
void addSlab(eGroup* parent, eMaterial* material) {
  auto* holder = new eTransform("physics_slab", parent);
  holder->setPositionXYZ(SLAB_CENTRE.x, SLAB_CENTRE.y, SLAB_CENTRE.z);
  eTriMesh* mesh = addCube(holder, "physics_slab_mesh", material, SLAB_HALF, 0);
  mesh->geoSet()->buildAABBTree();
  mesh->setCollisionMask(0);
  holder->setCollisionMask(0);
  addBoxAround(holder, SLAB_CENTRE + ePoint3{0, 0, SLAB_HALF.z}, SLAB_HALF + ePoint3{1, 1, 1});
}

Actor* addBody(eGroup* parent, const char* name, const char* script, eMaterial* material, const ePoint3& position,
               float half) {
  auto* actor = new Actor(name, parent);
  actor->className = script;
  actor->setPositionXYZ(position.x, position.y, position.z);
  addCube(actor, (eString(name) + "_mesh").c_str(), material, {half, half, half}, -half);
  const float reach = half + BOX_MARGIN;
  addBoxAround(actor, position, {reach, reach, reach});
  return actor;
}

// A closed loop of knots around the slab, in a group whose name the spline's name begins with.
void addWalkway(eGroup* parent, eMaterial* material) {
  auto* walkway = new eGroup("walkway", parent);
  auto* spline = new eBezierSplineNode("walkway_path", walkway);
  auto* path = new eSpline3D;
  constexpr float TWO_PI = 6.2831853f;
  const float handle = WALKWAY_RADIUS * TWO_PI / float(WALKWAY_KNOTS - 1) / 3;
  for (int k = 0; k < WALKWAY_KNOTS; ++k) {
    const float a = TWO_PI * float(k) / float(WALKWAY_KNOTS - 1);
    const ePoint3 p = WALKWAY_CENTRE + ePoint3{WALKWAY_RADIUS * std::cos(a), WALKWAY_RADIUS * std::sin(a), 0};
    const ePoint3 along{-std::sin(a) * handle, std::cos(a) * handle, 0};
    path->appendKnot(p, p - along, p + along);
  }
  path->computeLength();
  spline->addSpline(path);
  auto* strider = new Actor("strider", walkway);
  strider->className = "scripts/demo/Strider.def";
  addCube(strider, "strider_mesh", material, {25, 25, 40}, 0);
  // The head ahead of the body (actors face -y), turned by the walk toward the spline ahead.
  auto* head = new eTransform("+kon", strider);
  head->setPositionXYZ(0, -STRIDER_HEAD_AHEAD, STRIDER_HEAD_HEIGHT);
  addCube(head, "strider_head_mesh", material, {12, 20, 12}, -12);
}

// A raised ledge with a wall at its west end and a kerb across it; the walker on it feels for ground, kerbs and
// walls ahead with traces over the colliders its box overlaps, steps over the kerb, and turns back at the wall
// and at the edge.
// A block standing on the ledge's top with its base centre at base, its mesh and box collide.
void addLedgeBlock(eGroup* parent, const char* name, eMaterial* material, const ePoint3& base, const ePoint3& half) {
  auto* block = new eTransform(name, parent);
  block->setPositionXYZ(base.x, base.y, base.z);
  const std::string meshName = std::string(name) + "_mesh";
  eTriMesh* mesh = addCube(block, meshName.c_str(), material, half, 0);
  mesh->geoSet()->buildAABBTree();
  mesh->setCollisionMask(0);
  block->setCollisionMask(0);
  addBoxAround(block, base + ePoint3{0, 0, half.z}, half + ePoint3{1, 1, 1});
}

void addLedge(eGroup* parent, eMaterial* stone, eMaterial* figure) {
  auto* ledge = new eTransform("ledge", parent);
  ledge->setPositionXYZ(LEDGE_CENTRE.x, LEDGE_CENTRE.y, LEDGE_CENTRE.z);
  eTriMesh* slab = addCube(ledge, "ledge_mesh", stone, LEDGE_HALF, 0);
  slab->geoSet()->buildAABBTree();
  slab->setCollisionMask(0);
  ledge->setCollisionMask(0);
  addBoxAround(ledge, LEDGE_CENTRE + ePoint3{0, 0, LEDGE_HALF.z}, LEDGE_HALF + ePoint3{1, 1, 1});

  const float top = 2 * LEDGE_HALF.z;
  addLedgeBlock(parent, "ledge_wall", stone, LEDGE_CENTRE + ePoint3{LEDGE_WALL_X, 0, top}, LEDGE_WALL_HALF);
  addLedgeBlock(parent, "ledge_kerb", stone, LEDGE_CENTRE + ePoint3{KERB_X, 0, top}, KERB_HALF);

  const ePoint3 start = LEDGE_CENTRE + ePoint3{0, 0, top};
  auto* walker = new Actor("ledgewalker", parent);
  walker->className = "scripts/demo/LedgeWalker.def";
  walker->setPositionXYZ(start.x, start.y, start.z);
  addCube(walker, "ledgewalker_mesh", figure, LEDGE_WALKER_HALF, 0);
  (new eTransform("+east", walker))->setPositionXYZ(FEELER_X, 0, FEELER_Z);
  (new eTransform("+west", walker))->setPositionXYZ(-FEELER_X, 0, FEELER_Z);
  (new eTransform("+eastStep", walker))->setPositionXYZ(STEP_FEELER_X, 0, FEELER_Z);
  (new eTransform("+westStep", walker))->setPositionXYZ(-STEP_FEELER_X, 0, FEELER_Z);
  (new eTransform("+middle", walker))->setPositionXYZ(0, 0, MIDDLE_Z);
  addBoxAround(walker, start, {LEDGE_WALKER_REACH, LEDGE_WALKER_REACH, LEDGE_WALKER_REACH});
}
}  // namespace

void addDemoPhysics(eGroup* level) {
  auto* parent = new eGroup("physics", level);
  eRefPtr<eMaterial> slab = solidMaterial("physics_slab", 120, 120, 130);
  eRefPtr<eMaterial> ball = solidMaterial("physics_ball", 220, 60, 40);
  eRefPtr<eMaterial> wood = solidMaterial("physics_wood", 150, 100, 50);
  addSlab(parent, slab.get());
  int i = 0;
  for (const ePoint3& p : BALL_POSITIONS)
    addBody(parent, (eString("ball") + char('1' + i++)).c_str(), "scripts/demo/Ball.def", ball.get(), p, BALL_HALF);
  addBody(parent, "stone", "scripts/demo/Stone.def", slab.get(), STONE_POSITION, 12);
  addBody(parent, "pushcrate", "scripts/demo/PushCrate.def", wood.get(), CRATE_POSITION, CRATE_HALF);
  addWalkway(parent, wood.get());
  addLedge(parent, slab.get(), wood.get());
}
