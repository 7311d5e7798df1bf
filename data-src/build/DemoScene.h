// The start of an outdoor demo level: the scene with its sky and ambient colours, "global_env" and one sun.
#pragma once

#include "core/lang/Object.h"
#include "engine/render/Light.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Scene.h"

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
