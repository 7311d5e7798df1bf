// The chariot driven over a level's triangle ground, as it stands in the demo garden: from its placement at rest,
// standing, driving, braking, reversing and placed at rest again, the world's solver never reports a failure.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "PadHelper.h"
#include "engine/physics/OdeWorld.h"
#include "engine/physics/invokeOdeWorldStep.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "rides/OdeTest.h"
#include "rides/SplineRespawner.h"

namespace {
constexpr float STEP_SECONDS = 1.0f / 30;
// The ground: a grid of cells, each two triangles, as the converted level meshes are.
constexpr int GRID_CELLS = 16;
constexpr float CELL = 400;

std::vector<std::string> s_messages;
int s_frame = 0;

void keepMessage(int num, const char* msg, va_list ap) {
  char text[512];
  vsnprintf(text, sizeof text, msg, ap);
  s_messages.push_back("frame " + std::to_string(s_frame) + ": ODE Message " + std::to_string(num) + ": " + text);
}

struct ChariotOnGround : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  Actor* actor = new Actor("chariot", scene.get());
  eRefPtr<Gadget> pad{makeTestPad()};
  eRefPtr<eSplineRespawner> respawner{new eSplineRespawner};
  eRefPtr<eOdeTest> chariot{new eOdeTest};
  std::vector<float> vertices;
  std::vector<uint32_t> indices;
  dTriMeshDataID ground = nullptr;
  float time = 0;

  void SetUp() override {
    for (const char* name : eOdeTest::MODEL_NAMES) {
      auto* model = new eGroup(name, actor);
      for (const char* wheel : {"+kolo_lewe", "+kolo_prawe"}) new ePivot(wheel, model);
      for (const char* scale : {"+kolo_lewe2_skala", "+kolo_prawe2_skala"}) {
        auto* pivot = new ePivot(scale, model);
        pivot->setScale(0);
        pivot->setInitialScl(0);
      }
    }
    new ePivot("+zaczep", actor);
    // Where the garden's chariot stands, turned to face +x.
    eQuat heading;
    heading.setAxisAngle(0, 0, 1, 1.5707964f);
    actor->setPosition(ePoint3{-450, 650, 0});
    actor->setRotation(heading);
    new Actor("+kon_lewy", actor);
    new Actor("+kon_prawy", actor);
    actor->gadgets.append(eRefPtr<Gadget>(pad.get()));
    actor->gadgets.append(eRefPtr<Gadget>(respawner.get()));
    actor->gadgets.append(eRefPtr<Gadget>(chariot.get()));
    eScene::setCurrent(scene.get());
    s_messages.clear();
    dSetMessageHandler(&keepMessage);
    testing::internal::CaptureStdout();
    chariot->begin(actor, nullptr);
    chariot->restart();
    testing::internal::GetCapturedStdout();
    buildGround();
  }
  void TearDown() override {
    odeScratchEnd();
    chariot->end();
    if (ground) dGeomTriMeshDataDestroy(ground);
    dSetMessageHandler(nullptr);
    eScene::setCurrent(nullptr);
  }

  void buildGround() {
    const float half = GRID_CELLS * CELL / 2;
    for (int y = 0; y <= GRID_CELLS; ++y)
      for (int x = 0; x <= GRID_CELLS; ++x) {
        vertices.insert(vertices.end(), {float(x) * CELL - half, float(y) * CELL - half, 0, 1});
      }
    for (int y = 0; y < GRID_CELLS; ++y)
      for (int x = 0; x < GRID_CELLS; ++x) {
        const uint32_t a = uint32_t(y * (GRID_CELLS + 1) + x), b = a + 1, c = a + GRID_CELLS + 1, d = c + 1;
        indices.insert(indices.end(), {a, b, d, a, d, c});
      }
    ground = dGeomTriMeshDataCreate();
    dGeomTriMeshDataBuildSingle(ground, vertices.data(), 4 * sizeof(float), int(vertices.size() / 4), indices.data(),
                                int(indices.size()), 3 * sizeof(uint32_t));
    dCreateTriMesh(theOdeWorld.staticSpace(), ground, nullptr, nullptr, nullptr);
  }

  void frames(int n, uint32_t buttons) {
    odeScratchBegin();
    testing::internal::CaptureStdout();
    for (int i = 0; i < n; ++i) {
      setTestPadButtons(pad.get(), buttons);
      invokeOdeWorldStep(STEP_SECONDS);
      time += 1;
      ++s_frame;
      scene->update(1, time);
      chariot->update(nullptr);
    }
    testing::internal::GetCapturedStdout();
    odeScratchEnd();
  }
};

TEST_F(ChariotOnGround, ARideOverTriangleGroundRunsWithoutASolverFailure) {
  frames(90, 0);
  frames(120, eOdeTest::PAD_DRIVE);
  frames(60, eOdeTest::PAD_BRAKE);
  frames(90, eOdeTest::PAD_BRAKE);
  // Put back at rest where it stands, as a respawn does.
  chariot->restart();
  frames(30, 0);
  std::string all;
  for (const std::string& m : s_messages) all += m + "\n";
  EXPECT_TRUE(s_messages.empty()) << s_messages.size() << " messages:\n" << all;
  EXPECT_FALSE(chariot->isCrashed());
}
}  // namespace
