#include <string>
#include <vector>

#include "DemoFlow.h"
#include "DemoLevel.h"
#include "DemoVis.h"
#include "DemoScene.h"
#include "MediaFiles.h"
#include "camera/Camera.h"
#include "core/io/Archive.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/TriMesh.h"
#include "engine/levelcompile/arCompileScene.h"
#include "engine/material/Material.h"
#include "engine/render/Light.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"

namespace {
// Room A spans x -ROOM_LENGTH..0, room B 0..ROOM_LENGTH and room C ROOM_LENGTH..2 ROOM_LENGTH; all three
// y -HALF_WIDTH..HALF_WIDTH, z 0..HEIGHT.
constexpr float ROOM_LENGTH = 600;
constexpr float HALF_WIDTH = 300;
constexpr float HEIGHT = 300;
// The doorway in the wall x = 0, and the two in the wall x = ROOM_LENGTH on either side of the middle; the hull's
// holes start a little above the floor.
constexpr float DOOR_HALF_WIDTH = 100;
constexpr float FAR_DOOR_NEAR = 100, FAR_DOOR_FAR = 200;
constexpr float DOOR_TOP = 250;
constexpr float HOLE_BOTTOM = 10;
constexpr float WALL_HALF_THICKNESS = 10;
// The screen in room B that hides the south doorway of the far wall from the near doorway: its hull triangles are
// red, so the compile takes them as the occluder.
constexpr float SCREEN_X = 200;
constexpr float SCREEN_SOUTH = -150, SCREEN_NORTH = -10;
constexpr float SCREEN_TOP = 290;
const ePoint4 HULL_COLOUR{1, 1, 1, 1};
const ePoint4 OCCLUDER_COLOUR{1, 0, 0, 1};
constexpr eDemoSky SKY = {{0.55f, 0.7f, 0.9f}, 0.3f, 0.9f, 0.4f};
constexpr const char* COMPILE_TAG = "[quib]";

struct Hull {
  std::vector<ePoint3> vertices;
  std::vector<ePoint4> colours;
  std::vector<uint16_t> indices;
  ePoint4 colour = HULL_COLOUR;

  uint16_t vertex(const ePoint3& p) {
    for (size_t i = 0; i < vertices.size(); ++i)
      if (vertices[i] == p && colours[i] == colour) return uint16_t(i);
    vertices.push_back(p);
    colours.push_back(colour);
    return uint16_t(vertices.size() - 1);
  }
  // Two triangles facing along the normal.
  void quad(ePoint3 a, ePoint3 b, ePoint3 c, ePoint3 d, const ePoint3& normal) {
    if ((b - a).cross(c - a).dot(normal) < 0) std::swap(b, d);
    for (const ePoint3& p : {a, b, c, a, c, d}) indices.push_back(vertex(p));
  }
  // The floor, ceiling and side walls of one room, and its end walls where asked, facing inwards.
  void room(float x0, float x1, bool westWall, bool eastWall) {
    const float y0 = -HALF_WIDTH, y1 = HALF_WIDTH;
    quad({x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {0, 0, 1});
    quad({x0, y0, HEIGHT}, {x1, y0, HEIGHT}, {x1, y1, HEIGHT}, {x0, y1, HEIGHT}, {0, 0, -1});
    if (westWall) quad({x0, y0, 0}, {x0, y1, 0}, {x0, y1, HEIGHT}, {x0, y0, HEIGHT}, {1, 0, 0});
    if (eastWall) quad({x1, y0, 0}, {x1, y1, 0}, {x1, y1, HEIGHT}, {x1, y0, HEIGHT}, {-1, 0, 0});
    quad({x0, y0, 0}, {x1, y0, 0}, {x1, y0, HEIGHT}, {x0, y0, HEIGHT}, {0, 1, 0});
    quad({x0, y1, 0}, {x1, y1, 0}, {x1, y1, HEIGHT}, {x0, y1, HEIGHT}, {0, -1, 0});
  }
  // A wall between two rooms at x, around its square holes: ys are the borders across it, each odd span a hole.
  void interiorWall(float x, const std::vector<float>& ys) {
    const float zs[4] = {0, HOLE_BOTTOM, DOOR_TOP, HEIGHT};
    for (size_t i = 0; i + 1 < ys.size(); ++i)
      for (int j = 0; j < 3; ++j) {
        if (i % 2 == 1 && j == 1) continue;
        quad({x, ys[i], zs[j]}, {x, ys[i + 1], zs[j]}, {x, ys[i + 1], zs[j + 1]}, {x, ys[i], zs[j + 1]}, {1, 0, 0});
      }
  }
  // A triangle on its own, in the current colour.
  void triangle(const ePoint3& a, const ePoint3& b, const ePoint3& c) {
    for (const ePoint3& p : {a, b, c}) indices.push_back(vertex(p));
  }
};

eTriMesh* hullMesh(const Hull& hull, const char* name) {
  auto* set = new eGeoSet;
  set->addArrays(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_COLOURS);
  set->setNumVertices(int32_t(hull.vertices.size()));
  for (size_t i = 0; i < hull.vertices.size(); ++i) {
    const ePoint3& p = hull.vertices[i];
    set->positions()->set(int32_t(i), ePoint4{p.x, p.y, p.z, 1});
    set->colours()->set(int32_t(i), hull.colours[i]);
  }
  eRefPtr<eIndexArray> indices(new eIndexArray(int32_t(hull.indices.size())));
  for (size_t i = 0; i < hull.indices.size(); ++i) (*indices)[int32_t(i)] = hull.indices[i];
  set->setIndexArray(indices.get());
  auto* mesh = new eTriMesh;
  mesh->setName(name);
  mesh->setGeoSet(set);
  return mesh;
}

egeo::Box* box(eGroup* parent, const char* name, eMaterial* material, const eBox3& extent) {
  auto* mesh = new egeo::Box(name, parent, material, extent);
  addFaceNormals(mesh->geoSet());
  mesh->geoSet()->buildAABBTree();
  return mesh;
}

// The walls the hero and the camera collide with, in a hidden holder of their own.
void addWallColliders(eGroup* env, const std::vector<eBox3>& walls, eMaterial* material) {
  auto* holder = new eTransform("vis_wall_colliders", env);
  eBox3 all = eBox3::empty();
  for (size_t i = 0; i < walls.size(); ++i) {
    auto* mesh = box(holder, ("vis_wall_collider" + std::to_string(i)).c_str(), material, walls[i]);
    mesh->setCollisionMask(0);
    mesh->clearFlags(eNode::SHOWN);
    all.extend(walls[i]);
  }
  holder->setCollisionMask(0);
  holder->setALBox(new eALBox(holder, eALBoxCoords{{all.min.x, all.min.y, all.min.z, all.max.x, all.max.y, all.max.z}}));
}

eRefPtr<eScene> buildVisLevel() {
  eRefPtr<eScene> scene;
  eEnvironment* env = newSunlitScene(scene, DEMO_VIS_LEVEL, SKY);

  eRefPtr<eMaterial> floor = solidMaterial("vis_floor", 120, 120, 110);
  eRefPtr<eMaterial> wall = solidMaterial("vis_wall", 200, 190, 170);
  eRefPtr<eMaterial> rug = solidMaterial("vis_rug", 60, 140, 60);
  eRefPtr<eMaterial> blue = solidMaterial("vis_room_a", 40, 60, 220);
  eRefPtr<eMaterial> red = solidMaterial("vis_room_b", 230, 30, 30);
  eRefPtr<eMaterial> green = solidMaterial("vis_room_c", 40, 200, 60);
  eRefPtr<eMaterial> walkerColour = solidMaterial("vis_walker", 230, 160, 30);

  const float L = ROOM_LENGTH, W = HALF_WIDTH, T = WALL_HALF_THICKNESS;
  const float reach = 2 * L + 200;
  auto* ground = new egeo::Plane("vis_ground", nullptr, floor.get(), reach, W + 200, false, 1, egeo::Plane::FACING_Z);
  auto* groundHolder = new eTransform("vis_ground_collider", env);
  groundHolder->attachChild(ground);
  ground->setCollisionMask(0);
  groundHolder->setCollisionMask(0);
  groundHolder->setALBox(new eALBox(groundHolder, eALBoxCoords{{-reach, -W - 200, -10, reach, W + 200, 10}}));

  // Loose meshes of the level: the compile cuts those that cross a doorway's wall and marks each piece's room.
  const float n = FAR_DOOR_NEAR, f = FAR_DOOR_FAR;
  const std::vector<eBox3> walls = {
      {{-L - 2 * T, -W - 2 * T, 0}, {-L, W + 2 * T, HEIGHT}},
      {{2 * L, -W - 2 * T, 0}, {2 * L + 2 * T, W + 2 * T, HEIGHT}},
      {{-L, -W - 2 * T, 0}, {2 * L, -W, HEIGHT}},
      {{-L, W, 0}, {2 * L, W + 2 * T, HEIGHT}},
      {{-T, -W, 0}, {T, -DOOR_HALF_WIDTH, HEIGHT}},
      {{-T, DOOR_HALF_WIDTH, 0}, {T, W, HEIGHT}},
      {{-T, -DOOR_HALF_WIDTH, DOOR_TOP}, {T, DOOR_HALF_WIDTH, HEIGHT}},
      {{L - T, -W, 0}, {L + T, -f, HEIGHT}},
      {{L - T, -n, 0}, {L + T, n, HEIGHT}},
      {{L - T, f, 0}, {L + T, W, HEIGHT}},
      {{L - T, -f, DOOR_TOP}, {L + T, -n, HEIGHT}},
      {{L - T, n, DOOR_TOP}, {L + T, f, HEIGHT}},
      {{SCREEN_X - T / 2, SCREEN_SOUTH, 0}, {SCREEN_X + T / 2, SCREEN_NORTH, SCREEN_TOP}},
  };
  for (size_t i = 0; i < walls.size(); ++i) box(env, ("vis_wall" + std::to_string(i)).c_str(), wall.get(), walls[i]);
  box(env, "vis_rug", rug.get(), {{-300, -60, 1}, {300, 60, 3}});
  box(env, DEMO_VIS_ROOM_A_BOX, blue.get(), {{-300, -250, 0}, {-200, -150, 120}});
  box(env, DEMO_VIS_ROOM_B_BOX, red.get(), {{300, -80, 0}, {420, 80, 200}});
  box(env, DEMO_VIS_ROOM_C_BOX, green.get(), {{850, -50, 0}, {950, 50, 150}});
  addWallColliders(env, walls, wall.get());
  auto* walker = new Actor(DEMO_VIS_WALKER, env);
  walker->className = "scripts/demo/VisWalker.def";
  walker->setPositionXYZ(-200, 0, 5);
  box(walker, DEMO_VIS_WALKER_BODY, walkerColour.get(), {{-25, -25, 0}, {25, 25, 60}})->setCollisionMask(eNode::COLLIDES_WITH_NOTHING);

  Hull hull;
  hull.room(-L, 0, true, false);
  hull.room(0, L, false, false);
  hull.room(L, 2 * L, false, true);
  hull.interiorWall(0, {-W, -DOOR_HALF_WIDTH, DOOR_HALF_WIDTH, W});
  hull.interiorWall(L, {-W, -f, -n, n, f, W});
  hull.colour = OCCLUDER_COLOUR;
  hull.triangle({SCREEN_X, SCREEN_SOUTH, HOLE_BOTTOM}, {SCREEN_X, SCREEN_NORTH, HOLE_BOTTOM}, {SCREEN_X, SCREEN_NORTH, SCREEN_TOP});
  hull.triangle({SCREEN_X, SCREEN_SOUTH, HOLE_BOTTOM}, {SCREEN_X, SCREEN_NORTH, SCREEN_TOP}, {SCREEN_X, SCREEN_SOUTH, SCREEN_TOP});
  env->attachChild(hullMesh(hull, "visibility_hull"));
  // The near doorway and the north one of the far wall are never passed in turn: one edge joins them, the other two
  // end at the far one.
  Hull exclude;
  const float middle = (HOLE_BOTTOM + DOOR_TOP) / 2, north = (n + f) / 2;
  exclude.triangle({0, 0, middle}, {L, north, middle}, {L, north, middle + 10});
  env->attachChild(hullMesh(exclude, "visibility.exclude"));

  // The hero's script links the path camera of the demo's levels; this level never blends to it.
  auto* pathCamera = new eCamera;
  pathCamera->setName(DEMO_PATH_CAMERA);
  pathCamera->setPositionXYZ(-450, 0, 200);
  env->attachChild(pathCamera);

  addHeroStart(env, DEMO_START_POINTS[1].name, {-450, 100, 0});
  return scene;
}
}  // namespace

void writeDemoVis() {
  writeArchiveFile(DEMO_VIS_SOURCE_PATH, buildVisLevel().get());
  eRefPtr<eScene> level = buildVisLevel();
  eScene* previous = eScene::current();
  eScene::setCurrent(level.get());
  arCompileScene(level.get(), COMPILE_TAG);
  eScene::setCurrent(previous);
  writeLevelFiles(DEMO_VIS_LEVEL, level.get(), DEMO_HERO_LEVEL_INI);
}
