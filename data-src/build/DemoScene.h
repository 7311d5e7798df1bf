// The start of an outdoor demo level: the scene with its sky and ambient colours, "global_env" and one sun, and the
// invisible collision ground the heroes walk on.
#pragma once

#include <string>

#include "core/lang/Object.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/material/Material.h"
#include "engine/scene/ALBox.h"
#include "engine/render/Light.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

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

// An invisible square ground of the half size under the group, in its own material so that no visible mesh of the
// same material merges with it.
inline void addCollisionFloor(eGroup* parent, const char* name, float halfSize, eMaterial* floorMaterial) {
  auto* floor = new egeo::Plane((std::string(name) + "_mesh").c_str(), nullptr, floorMaterial, halfSize, halfSize,
                                false, 1, egeo::Plane::FACING_Z);
  floor->setFlags(eTriMesh::INVISIBLE);
  auto* holder = new eTransform(name, parent);
  holder->attachChild(floor);
  floor->geoSet()->buildAABBTree();
  floor->setCollisionMask(0);
  holder->setCollisionMask(0);
  holder->setALBox(new eALBox(holder, eALBoxCoords{{-halfSize, -halfSize, -10, halfSize, halfSize, 10}}));
}
