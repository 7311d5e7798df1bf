/*
 * Gives ride tests a current scene, actors compiled from script text and a running clock. SetUp
 * makes the scene current; a test then adds ground and actors and calls frames, which advances the
 * shared time and gathers the printed text in log. TearDown centres the stick and withdraws the
 * scene.
 */
#pragma once
// A scene for the ride tests: a flat collidable ground, actors compiled from scripts, and frames of the scene.
#include <gtest/gtest.h>

#include <string>

#include "compiler/CompilerTestUtil.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/input/Pad.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/compiler/createActor.h"
#include "engine/script/runtime/Actor.h"

struct RideScene : testing::Test {
  static constexpr float GROUND_HALF_SIZE = 20000;

  CompilerFiles files;
  eRefPtr<eScene> scene{new eScene};
  float time = 0;
  std::string log;

  void SetUp() override { eScene::setCurrent(scene.get()); }
  void TearDown() override {
    setStick(0, 0);
    eScene::setCurrent(nullptr);
  }

  void addGround() {
    auto* ground = new egeo::Plane("ground", nullptr, nullptr, GROUND_HALF_SIZE, GROUND_HALF_SIZE, false, 1,
                                   egeo::Plane::FACING_Z);
    ground->geoSet()->buildAABBTree();
    auto* holder = new eTransform("ground_collider", scene.get());
    holder->attachChild(ground);
    ground->setCollisionMask(0);
    holder->setCollisionMask(0);
    holder->setALBox(new eALBox(holder, eALBoxCoords{{-GROUND_HALF_SIZE, -GROUND_HALF_SIZE, -10, GROUND_HALF_SIZE,
                                                      GROUND_HALF_SIZE, 10}}));
  }

  // Returns null if the script yields no node or one that is not an Actor. The local reference
  // ends on return, so the parent is what keeps the actor alive.
  Actor* makeActor(const char* file, const char* source, eGroup* parent, float reach = 1500) {
    files.writeRemote(file, source);
    eRefPtr<eNode> node = createActor(file);
    if (!node || !node->isKindOf<Actor>()) return nullptr;
    auto* actor = static_cast<Actor*>(node.get());
    actor->attachTo(parent, -1);
    new eALBox(actor, eALBoxCoords{{-reach, -reach, -reach, reach, reach, reach}});
    return actor;
  }

  // The device outlives the test, which is why TearDown sets it back to 0.
  static void setStick(float x, float forward) {
    ePadDevice* device = getPadDevice(1);
    device->current.leftX = x;
    device->current.leftY = forward;
  }

  void frames(int n, float step = 1) {
    testing::internal::CaptureStdout();
    for (int i = 0; i < n; ++i) {
      // Time moves before the update, so the first frame of step 1 runs at time 1.
      time += step;
      scene->update(step, time);
    }
    log += testing::internal::GetCapturedStdout();
  }
};
