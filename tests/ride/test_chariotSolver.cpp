// The chariot over a level's triangle ground, and on the demo's field at the frame lengths of a loaded machine: from
// its placements at rest, standing, driving, braking, reversing, crashing on the embers and placed again, the
// world's solver never reports a failure.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ChariotNodes.h"
#include "PadHelper.h"
#include "engine/physics/OdeWorld.h"
#include "engine/physics/invokeOdeWorldStep.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "rides/OdeTest.h"
#include "rides/SplineRespawner.h"

namespace {
constexpr float STEP_SECONDS = 1.0f / 30;
// The grid ground: cells of two triangles each, as the converted level meshes are.
constexpr int GRID_CELLS = 16;
constexpr float CELL = 400;
// The demo's field: one square of two triangles, and a bed of embers ahead of the start that wrecks the chariot.
constexpr float FIELD_HALF_SIZE = 8000;
constexpr float EMBERS[2][3] = {{-500, -1300, -20}, {500, -1000, 1}};
// Frame lengths the application steps by, from a fast machine's to its clamp; a loaded one wanders among them.
constexpr float SHORTEST_FRAME = 1.0f / 60, LONGEST_FRAME = 1.0f / 15;
constexpr float LOADED_FRAME = 0.041f;

std::vector<std::string> s_messages;
int s_frame = 0;

void keepMessage(int num, const char* msg, va_list ap) {
  char text[512];
  vsnprintf(text, sizeof text, msg, ap);
  s_messages.push_back("frame " + std::to_string(s_frame) + ": ODE Message " + std::to_string(num) + ": " + text);
}

struct Triangles {
  std::vector<float> vertices;  // four floats a vertex, as the level meshes hold them
  std::vector<uint32_t> indices;
  dTriMeshDataID data = nullptr;
};

struct ChariotOnGround : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  Actor* actor = new Actor("chariot", scene.get());
  eRefPtr<Gadget> pad{makeTestPad()};
  eRefPtr<eSplineRespawner> respawner{new eSplineRespawner};
  eRefPtr<eOdeTest> chariot{new eOdeTest};
  std::vector<Triangles> meshes;
  float time = 0;

  void SetUp() override {
    addChariotNodes(actor, {pad.get(), respawner.get(), chariot.get()});
    eScene::setCurrent(scene.get());
    s_messages.clear();
    s_frame = 0;
    dSetMessageHandler(&keepMessage);
  }
  void TearDown() override {
    odeScratchEnd();
    chariot->end();
    for (Triangles& m : meshes) dGeomTriMeshDataDestroy(m.data);
    dSetMessageHandler(nullptr);
    eScene::setCurrent(nullptr);
  }

  void begin() {
    testing::internal::CaptureStdout();
    chariot->begin(actor, nullptr);
    chariot->restart();
    testing::internal::GetCapturedStdout();
  }

  // Placed where it stands, at rest, as the level start and a respawn do.
  void placeAt(const ePoint3& at, float heading) {
    eQuat q;
    q.setAxisAngle(0, 0, 1, heading);
    actor->setPosition(at);
    actor->setRotation(q);
    actor->setWorldSRP(actor->local());
    chariot->restart();
  }

  void addTriangles(Triangles t, uint32_t surfaceBits) {
    t.data = dGeomTriMeshDataCreate();
    dGeomTriMeshDataBuildSingle(t.data, t.vertices.data(), 4 * sizeof(float), int(t.vertices.size() / 4),
                                t.indices.data(), int(t.indices.size()), 3 * sizeof(uint32_t));
    dGeomID geom = dCreateTriMesh(theOdeWorld.staticSpace(), t.data, nullptr, nullptr, nullptr);
    if (surfaceBits) eOdeWorld::setGeomSurfaceBits(geom, surfaceBits);
    meshes.push_back(std::move(t));
  }

  void addGrid() {
    Triangles t;
    const float half = GRID_CELLS * CELL / 2;
    for (int y = 0; y <= GRID_CELLS; ++y)
      for (int x = 0; x <= GRID_CELLS; ++x) t.vertices.insert(t.vertices.end(), {float(x) * CELL - half, float(y) * CELL - half, 0, 1});
    for (int y = 0; y < GRID_CELLS; ++y)
      for (int x = 0; x < GRID_CELLS; ++x) {
        const uint32_t a = uint32_t(y * (GRID_CELLS + 1) + x), b = a + 1, c = a + GRID_CELLS + 1, d = c + 1;
        t.indices.insert(t.indices.end(), {a, b, d, a, d, c});
      }
    addTriangles(std::move(t), 0);
  }

  void addField() {
    const float s = FIELD_HALF_SIZE;
    addTriangles({{-s, s, 0, 1, -s, -s, 0, 1, s, -s, 0, 1, s, s, 0, 1}, {0, 1, 2, 2, 3, 0}}, 0);
    Triangles box;
    for (int corner = 0; corner < 8; ++corner)
      box.vertices.insert(box.vertices.end(), {EMBERS[corner & 1][0], EMBERS[(corner >> 1) & 1][1],
                                               EMBERS[(corner >> 2) & 1][2], 1});
    box.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    addTriangles(std::move(box), eOdeWorld::RESPONSE_HURT);
  }

  // One frame as the application steps it: the world by the frame's seconds, then the scene by its ticks.
  void frame(float seconds, uint32_t buttons) {
    setTestPadButtons(pad.get(), buttons);
    invokeOdeWorldStep(seconds);
    time += seconds * 30;
    ++s_frame;
    scene->update(seconds * 30, time);
    chariot->update(nullptr);
  }

  void frames(int n, uint32_t buttons) {
    odeScratchBegin();
    testing::internal::CaptureStdout();
    for (int i = 0; i < n; ++i) frame(STEP_SECONDS, buttons);
    testing::internal::GetCapturedStdout();
    odeScratchEnd();
  }

  std::string messages() const {
    std::string all = std::to_string(s_messages.size()) + " messages:\n";
    for (const std::string& m : s_messages) all += m + "\n";
    return all;
  }
};

TEST_F(ChariotOnGround, ARideOverTriangleGroundRunsWithoutASolverFailure) {
  begin();
  addGrid();
  // Where the garden's chariot stood, turned to face +x.
  placeAt({-450, 650, 0}, 1.5707964f);
  frames(90, 0);
  frames(120, eOdeTest::PAD_DRIVE);
  frames(60, eOdeTest::PAD_BRAKE);
  frames(90, eOdeTest::PAD_BRAKE);
  chariot->restart();
  frames(30, 0);
  EXPECT_TRUE(s_messages.empty()) << messages();
  EXPECT_FALSE(chariot->isCrashed());
}

// Placed at rest on the field, the chariot settles on its wheels at the lengths of a loaded machine's frames; its
// wheels hang in the air meanwhile, their spins on the axle alike.
TEST_F(ChariotOnGround, ItSettlesOnTheFieldAtTheFrameLengthsOfALoadedMachine) {
  constexpr float FRAMES[][17] = {
      {0.0613096803f, 0.0640404746f, 0.0332656577f, 0.0271369852f, 0.0577281266f, 0.019879397f, 0.0187514983f,
       0.0351721421f, 0.0220495015f, 0.0659181103f, 0.0464192741f, 0.0216402523f, 0.0431575365f, 0.0470903516f,
       0.0376070403f, 0.0431864932f, 0.0334370621f},
      {0.0259454325f, 0.0546226725f, 0.0359966345f, 0.0217011757f, 0.0582614839f, 0.0523125529f, 0.0266015418f,
       0.0251431055f, 0.0624945685f, 0.0548332334f, 0.056082204f, 0.0265557095f, 0.0527968854f, 0.0312930532f,
       0.0664514005f, 0.0352905244f, 0.0589352772f},
      {0.0213338695f, 0.0358855128f, 0.0612138212f, 0.0187903959f, 0.0405033939f, 0.0202590395f, 0.0253427625f,
       0.0638268813f, 0.0522219986f, 0.0480439886f, 0.0420653969f, 0.0330775604f, 0.0396188609f, 0.0375372879f,
       0.057035476f, 0.0448761135f, 0.0506645292f},
      {0.0213295408f, 0.0178942084f, 0.0521274209f, 0.0384300277f, 0.042779088f, 0.0407483727f, 0.0458032936f,
       0.0513490215f, 0.046986863f, 0.0463731699f, 0.0549761802f, 0.0307382047f, 0.0375015512f, 0.0637575984f,
       0.0503081083f, 0.0202650893f, 0.0205895919f}};
  begin();
  addField();
  odeScratchBegin();
  testing::internal::CaptureStdout();
  for (const auto& lengths : FRAMES) {
    placeAt({0, 0, 0}, 0);
    for (float seconds : lengths) frame(seconds, 0);
  }
  testing::internal::GetCapturedStdout();
  odeScratchEnd();
  EXPECT_TRUE(s_messages.empty()) << messages();
}

// The demo's ride, again and again: placed at its start, it stands a moment and is driven onto the embers, which
// wreck it; each frame takes a length between a fast machine's and the clamp, the loaded machine's 0.041 s among
// them. Both wheels hang in the air after each placement until the chassis settles, their spins alike.
TEST_F(ChariotOnGround, DrivenOntoTheEmbersAgainAndAgainAtTheFrameLengthsOfALoadedMachine) {
  constexpr int RIDES = 120;
  constexpr int STANDING_FRAMES = 20, MOST_FRAMES = 400;
  begin();
  addField();
  std::mt19937 lengths(52);
  const auto frameLength = [&] {
    if (lengths() % 4 == 0) return LOADED_FRAME;
    return SHORTEST_FRAME + (LONGEST_FRAME - SHORTEST_FRAME) * float(lengths() % 1000) / 1000.0f;
  };
  int crashes = 0;
  odeScratchBegin();
  testing::internal::CaptureStdout();
  for (int ride = 0; ride < RIDES; ++ride) {
    placeAt({0, 0, 0}, 0);
    for (int i = 0; i < MOST_FRAMES && !chariot->isCrashed(); ++i)
      frame(frameLength(), i < STANDING_FRAMES ? 0 : eOdeTest::PAD_DRIVE);
    if (chariot->isCrashed()) ++crashes;
  }
  testing::internal::GetCapturedStdout();
  odeScratchEnd();
  EXPECT_TRUE(s_messages.empty()) << messages();
  EXPECT_EQ(crashes, RIDES) << "each ride ends on the embers";
}
}  // namespace
