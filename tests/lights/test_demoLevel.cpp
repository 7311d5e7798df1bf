/*
 * Builds the demo level, passes it through an archive and checks that the result holds its lights,
 * fog and textured meshes and draws as a lit picture. The content check runs on a scene saved and
 * loaded in memory and on the level file in the media directory. The drawing test samples a frame,
 * sets the lights' diffuse colours to zero in the same scene and samples again, so the lit frame
 * has to be taken first.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "DemoLevel.h"
#include "LightsTestUtil.h"
#include "core/io/Paths.h"
#include "core/platform/Log.h"
#include "drawSceneFrame.h"
#include "effects/particles/ParticleGeometry.h"
#include "engine/geometry/TriMesh.h"
#include "engine/render/Light.h"
#include "engine/scene/Environment.h"

namespace {
constexpr int SIZE = PORT_GL_TEST_WINDOW_SIZE;
// Pixels sampled on a grid of this step.
constexpr int SAMPLE_STEP = 8;

using Rgb = std::array<int, 3>;

// Samples run row by row from the bottom of the window, as GL returns them, with SIZE /
// SAMPLE_STEP samples in a row. Four bytes a pixel keep the rows free of padding under GL's
// default pack alignment.
std::vector<Rgb> readFrame() {
  std::vector<uint8_t> p(size_t(SIZE) * SIZE * 4);
  glReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
  std::vector<Rgb> samples;
  for (int y = 0; y < SIZE; y += SAMPLE_STEP)
    for (int x = 0; x < SIZE; x += SAMPLE_STEP) {
      const uint8_t* q = &p[(size_t(y) * SIZE + x) * 4];
      samples.push_back({q[0], q[1], q[2]});
    }
  return samples;
}

// Sums the three channels of the samples, so two results compare only when both frames were
// sampled on the same grid.
long brightness(const std::vector<Rgb>& frame) {
  long sum = 0;
  for (const Rgb& c : frame) sum += c[0] + c[1] + c[2];
  return sum;
}

// Gives null both when the name is not found and when the node found is not an observer, so the
// cast is made only on a checked type.
eObserver* observerOf(eScene* scene) {
  eNode* n = scene->findChild(DEMO_OBSERVER_NAME);
  return n && n->isKindOf<eObserver>() ? static_cast<eObserver*>(n) : nullptr;
}

// Looks at the scene's direct children only and gives the first environment.
eEnvironment* environmentOf(eScene* scene) {
  for (int i = 0; i < scene->childCount(); ++i)
    if (scene->child(i)->isKindOf<eEnvironment>()) return static_cast<eEnvironment*>(scene->child(i));
  return nullptr;
}

// What the demo level must hold for the game to show it lit.
void expectDemoContent(eScene* scene) {
  // A failed ASSERT leaves only this function; the calling test goes on after it.
  ASSERT_NE(observerOf(scene), nullptr);
  eEnvironment* env = environmentOf(scene);
  ASSERT_NE(env, nullptr);
  ASSERT_EQ(env->lightCount(), 3);
  EXPECT_TRUE(env->light(0)->isKindOf<eDirectionalLight>());
  EXPECT_TRUE(env->light(1)->isKindOf<eAmbientLight>());
  EXPECT_TRUE(env->light(2)->isKindOf<eOmniLight>());
  EXPECT_TRUE(env->isFogOn());
  ASSERT_NE(env->fog(), nullptr);
  int meshes = 0;
  for (int i = 0; i < env->childCount(); ++i) {
    eNode* c = env->child(i);
    eGroup* g = c->isKindOf<eTransform>() ? static_cast<eGroup*>(c) : nullptr;
    // A mesh may be a direct child of the environment or the single child of a transform. A
    // transform with no child or several is tested as itself and then skipped as no mesh.
    eNode* m = g && g->childCount() == 1 ? g->child(0) : c;
    if (!m->isKindOf<eTriMesh>()) continue;
    auto* mesh = static_cast<eTriMesh*>(m);
    ++meshes;
    ASSERT_NE(mesh->material(), nullptr);
    ASSERT_NE(mesh->material()->layer(0), nullptr);
    EXPECT_GT(mesh->material()->layer(0)->bitmap()->width(), 0) << "textures travel inside the archive";
    ASSERT_NE(mesh->material()->state(), nullptr);
    EXPECT_TRUE(mesh->material()->state()->isLit());
    EXPECT_TRUE(mesh->geoSet()->hasFlags(eGeoSet::HAS_NORMALS)) << m->name().c_str();
  }
  EXPECT_EQ(meshes, 5) << "the ground, three boxes and the snow slope";
}

class DemoLevelTest : public LightsGLTest {};

TEST_F(DemoLevelTest, TheBuiltArchiveLoadsWithEverythingTheSceneNeeds) {
  // The built scene is released at the end of this statement, so the checks see only what came
  // through the archive.
  eRefPtr<eScene> loaded = loadFromBytes<eScene>(saveToBytes(buildDemoLevel().get()));
  expectDemoContent(loaded.get());
  eRefPtr<eScene> file;
  // The game directory is global. The exception is caught below, so the old directory is restored
  // even when loading fails.
  eString gameDirectory = getGameDirectoryCopy();
  setGameDirectory(PAMMARO_MEDIA_DIR);
  try {
    file = static_cast<eScene*>(
        loadArchive(Archive::Source::file(DEMO_LEVEL_PATH), Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION));
  } catch (const eException& e) {
    ADD_FAILURE() << e.getMessage().c_str();
  }
  setGameDirectory(gameDirectory);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->isKindOf<eScene>());
  expectDemoContent(file.get());
}

TEST_F(DemoLevelTest, TheLoadedLevelDrawsLitAndTextured) {
  // The level's unlit particles and weather would brighten both pictures alike.
  const uint32_t switches = renderSwitches;
  renderSwitches &= ~(RENDER_SWITCH_PARTICLE_SETS | RENDER_SWITCH_PARTICLE_GEOMETRY);
  eRefPtr<eScene> scene = loadFromBytes<eScene>(saveToBytes(buildDemoLevel().get()));
  eObserver* observer = observerOf(scene.get());
  ASSERT_NE(observer, nullptr);
  eScene::setCurrent(scene.get());
  // Run once before drawing, so that the nodes have their world transforms.
  scene->update(1, 0);
  eRefPtr<eDrawContext> ctx = new eDrawContext;

  drawSceneFrame(*ctx, scene.get(), observer);
  std::vector<Rgb> lit = readFrame();
  std::set<Rgb> colours(lit.begin(), lit.end());
  EXPECT_GT(colours.size(), 64u) << "a textured, shaded picture, not flat colours";
  const float* bg = scene->backgroundColor();
  // Rounds to the nearest byte for comparison with the pixels read back: 0.5 gives int(128.0) =
  // 128.
  Rgb sky{int(bg[0] * 255 + 0.5f), int(bg[1] * 255 + 0.5f), int(bg[2] * 255 + 0.5f)};
  // The middle row times the samples in a row, plus the middle column. A 256-pixel window has 32
  // samples a row, so the index is 16 * 32 + 16 = 528.
  Rgb centre = lit[(SIZE / SAMPLE_STEP / 2) * (SIZE / SAMPLE_STEP) + SIZE / SAMPLE_STEP / 2];
  EXPECT_NE(centre, sky) << "the observer looks at the level";

  eEnvironment* env = environmentOf(scene.get());
  // Only the diffuse colours go; the ambient ones stay, so the second picture need not be black.
  for (int i = 0; i < env->lightCount(); ++i)
    for (float& c : env->light(i)->diffuse) c = 0;
  drawSceneFrame(*ctx, scene.get(), observer);
  // Asks for a drop of more than a tenth in whole numbers: a lit sum of 1000 needs an unlit one
  // below 900.
  EXPECT_LT(brightness(readFrame()) * 10, brightness(lit) * 9) << "the lights' diffuse colours brighten the level";
  eScene::setCurrent(nullptr);
  renderSwitches = switches;
}
}  // namespace
