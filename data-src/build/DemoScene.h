// The pieces of an outdoor demo level: the scene with its sky and ambient colours, "global_env" and one sun, the
// checkered ground and the invisible collision ground the heroes walk on, the heroes' start markers, the observer,
// script actors with box meshes, the theme gardens' areas, and the level's archive with its misc.ini.
#pragma once

#include <cstdint>
#include <string>

#include "DemoLevel.h"
#include "MediaFiles.h"
#include "core/lang/Object.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Bitmap.h"
#include "engine/material/Material.h"
#include "engine/scene/ALBox.h"
#include "engine/render/Light.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Proxy.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"

struct eDemoSky {
  float colour[3];
  float sceneAmbient;  // grey of the scene's ambient colour
  float sunDiffuse;    // grey of the sun's diffuse colour
  float sunAmbient;    // grey of the sun's ambient colour
};

// A new scene named after the level; answers its "global_env", which holds the sun.
inline eEnvironment* newSunlitScene(eRefPtr<eScene>& scene, const char* name, const eDemoSky& sky) {
  scene = new eScene;
  scene->setName(name);
  scene->setBackgroundColor(sky.colour[0], sky.colour[1], sky.colour[2]);
  scene->setAmbientColor(sky.sceneAmbient, sky.sceneAmbient, sky.sceneAmbient, 1);
  auto* env = new eEnvironment("global_env");
  scene->attachChild(env);
  auto* sun = new eDirectionalLight("sun", env);
  sun->direction = ePoint3{0.3f, -0.5f, 0.8f}.normalized();
  for (int i = 0; i < 3; ++i) {
    sun->diffuse[i] = sky.sunDiffuse;
    sun->ambient[i] = sky.sunAmbient;
  }
  sun->diffuse[3] = sun->ambient[3] = 1;
  env->addLight(sun);
  return env;
}

// A square picture of tiles of the two colours, the odd colour where the tile's column and row add up odd.
inline eRefPtr<eBitmap> checkeredBitmap(int32_t size, int32_t tile, uint32_t odd, uint32_t even) {
  eRefPtr<eBitmap> bitmap = new eBitmap(size, size, eBitmap::RGBA8);
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) bitmap->setPixel(x, y, (x / tile + y / tile) % 2 ? odd : even);
  return bitmap;
}

// A visible square ground of the half size under the group, facing up.
inline void addGround(eGroup* parent, const char* name, float halfSize, eMaterial* material) {
  new egeo::Plane(name, parent, material, halfSize, halfSize, false, 1, egeo::Plane::FACING_Z);
}

// An invisible square ground of the half size about the centre, under the group. A material of its own keeps any
// visible mesh of the same material from merging with it.
inline void addCollisionFloor(eGroup* parent, const char* name, float halfSize, eMaterial* floorMaterial,
                              const ePoint3& centre = {0, 0, 0}) {
  auto* floor = new egeo::Plane((std::string(name) + "_mesh").c_str(), nullptr, floorMaterial, halfSize, halfSize,
                                false, 1, egeo::Plane::FACING_Z);
  floor->setFlags(eTriMesh::INVISIBLE);
  auto* holder = new eTransform(name, parent);
  holder->setPosition(centre);
  holder->attachChild(floor);
  floor->geoSet()->buildAABBTree();
  floor->setCollisionMask(0);
  holder->setCollisionMask(0);
  holder->setALBox(new eALBox(holder, eALBoxCoords{{centre.x - halfSize, centre.y - halfSize, centre.z - 10,
                                                    centre.x + halfSize, centre.y + halfSize, centre.z + 10}}));
}

// A hero's start marker of the name at the place.
inline void addHeroStart(eGroup* parent, const char* name, const ePoint3& at) {
  auto* proxy = new eProxy(name);
  proxy->setCategory(eProxy::CATEGORY_HERO);
  eSRP srp = eSRP::identity();
  srp.pos = at;
  proxy->setSRP(srp);
  parent->attachChild(proxy);
}

// The first hero's start marker where the level start puts a hero it has no start for: the hero stands where it
// did, and the level start finds its start.
inline void addFirstHeroStart(eGroup* parent) { addHeroStart(parent, "quib01", {0, 0, 0}); }

// Both heroes' start markers, "quib01" and "quib02", at the one place.
inline void addHeroStarts(eGroup* parent, const ePoint3& at) {
  for (const char* name : {"quib01", "quib02"}) addHeroStart(parent, name, at);
}

// The level's observer at the place, looking at the point.
inline void addObserver(eScene* scene, const ePoint3& at, const ePoint3& lookAt) {
  auto* observer = new eObserver(at, 0, 0);
  observer->setName(DEMO_OBSERVER_NAME);
  observer->lookAlong(lookAt - at);
  scene->attachChild(observer);
}

// A box mesh under the group, with the face normals lighting needs.
inline eTriMesh* addBoxMesh(eGroup* parent, const std::string& name, eMaterial* material, const eBox3& box) {
  auto* mesh = new egeo::Box(name.c_str(), parent, material, box);
  addFaceNormals(mesh->geoSet());
  return mesh;
}

// An actor of the script class at the place.
inline Actor* addScriptActor(eGroup* parent, const char* name, const char* script, const ePoint3& at) {
  auto* actor = new Actor(name, parent);
  actor->className = script;
  actor->setPositionXYZ(at.x, at.y, at.z);
  return actor;
}

// Gives the actor at the place a collision box that reaches the margin past a body of the half width and the height
// standing on its origin.
inline void setBodyReach(Actor* actor, const ePoint3& at, float half, float height, float margin) {
  const float reach = half + margin;
  actor->setALBox(new eALBox(actor, eALBoxCoords{{at.x - reach, at.y - reach, at.z - reach, at.x + reach, at.y + reach,
                                                  at.z + height + reach}}));
}

// An actor of the script class at the place holding a box mesh of the material, "<name>_mesh", twice as high as it is
// half wide, with its setBodyReach collision box.
inline Actor* addBoxBodyActor(eGroup* parent, const char* name, const char* script, const ePoint3& at,
                              eMaterial* material, float half, float margin) {
  Actor* actor = addScriptActor(parent, name, script, at);
  addBoxMesh(actor, std::string(name) + "_mesh", material, eBox3{{-half, -half, 0}, {half, half, 2 * half}});
  setBodyReach(actor, at, half, 2 * half, margin);
  return actor;
}

// An area of a theme garden: its actor's name and script, where it stands and the colour of its pad.
struct eDemoArea {
  const char* name;
  const char* script;
  ePoint3 at;
  int r, g, b;
};
inline constexpr float DEMO_PAD_HALF = 70;
inline constexpr float DEMO_PAD_HEIGHT = 4;

// The area's pad on the ground below its place, "<name>_pad", in the area's colour, named "<prefix><name>"; answers
// the colour.
inline eRefPtr<eMaterial> addAreaPad(eGroup* parent, const eDemoArea& area, const char* prefix) {
  eRefPtr<eMaterial> colour = solidMaterial((std::string(prefix) + area.name).c_str(), area.r, area.g, area.b);
  auto* pad = new eTransform((std::string(area.name) + "_pad").c_str(), parent);
  pad->setPositionXYZ(area.at.x, area.at.y, 0);
  addBoxMesh(pad, std::string(area.name) + "_pad_mesh", colour.get(),
             eBox3{{-DEMO_PAD_HALF, -DEMO_PAD_HALF, 0}, {DEMO_PAD_HALF, DEMO_PAD_HALF, DEMO_PAD_HEIGHT}});
  return colour;
}

// Writes the level's archive, "build/levels/psp/<level>.ar", and its "levels/<level>/misc.ini": the demo's misc
// settings and the level's own lines.
inline void writeLevelFiles(const char* level, eScene* scene, const std::string& iniLines) {
  writeArchiveFile((std::string("build/levels/psp/") + level + ".ar").c_str(), scene);
  const std::string ini = DEMO_MISC_INI_TEXT + iniLines;
  writeMediaFile((std::string("levels/") + level + "/misc.ini").c_str(), ini.data(), int32_t(ini.size()));
}
