// The demo's ledge walker on a course like the demo's: a raised ledge with a wall at its west end and a kerb
// east of the walker. It must climb the kerb and come down behind it, and turn back at the edge and at the wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "compiler/CompilerTestUtil.h"
#include "engine/geometry/Primitives.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/script/compiler/createActor.h"
#include "engine/script/runtime/Actor.h"

namespace {
// The walker starts at x = 0 and first goes east over the kerb. The ledge's box below spells out
// its ends as -350 and 350, so EAST_END has to change together with it.
constexpr float TOP = 40;          // the ledge's top
constexpr float EAST_END = 350;    // the ledge runs from -350 to 350 in x
constexpr float WALL_FACE = -300;  // the east face of the wall at its west end
constexpr float KERB_WEST = 160, KERB_EAST = 200, KERB_TOP = TOP + 12;

// A file that cannot be opened gives an empty string and no error here.
std::string readFile(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void addBlock(eScene* scene, const char* name, const eBox3& box) {
  auto* holder = new eTransform(name, scene);
  holder->setCollisionMask(0);
  auto* mesh = new egeo::Box(name, holder, nullptr, box);
  mesh->geoSet()->buildAABBTree();
  mesh->setCollisionMask(0);
  // The box is one unit larger than the block on each side, so the block's own faces lie inside
  // it: the kerb's 160 to 200 becomes 159 to 201.
  new eALBox(holder, eALBoxCoords{{box.min.x - 1, box.min.y - 1, box.min.z - 1, box.max.x + 1, box.max.y + 1,
                                    box.max.z + 1}});
}
}  // namespace

TEST(LedgeWalker, ClimbsTheKerbStaysOnTheGroundAndTurnsAtTheEdgeAndTheWall) {
  CompilerFiles files;
  // Copies the demo's own script to the path that createActor is given below; the two paths must
  // agree.
  files.writeRemote("scripts/demo/LedgeWalker.def", readFile(PAMMARO_DEMO_SCRIPTS "/LedgeWalker.def"));
  eRefPtr<eScene> scene = new eScene;
  eScene::setCurrent(scene.get());
  addBlock(scene.get(), "ledge", eBox3{{-350, -100, 0}, {350, 100, TOP}});
  addBlock(scene.get(), "wall", eBox3{{-340, -100, TOP}, {WALL_FACE, 100, TOP + 160}});
  addBlock(scene.get(), "kerb", eBox3{{KERB_WEST, -100, TOP}, {KERB_EAST, 100, KERB_TOP}});

  eRefPtr<eNode> node = createActor("scripts/demo/LedgeWalker.def");
  // This assertion comes before the capture of stdout, so a failure here cannot leave the capture
  // open.
  ASSERT_TRUE(node && node->isKindOf<Actor>());
  auto* walker = static_cast<Actor*>(node.get());
  walker->attachTo(scene.get(), -1);
  walker->setPositionXYZ(0, 0, TOP);
  // No update has run yet, so the world transform is set by hand; the local one serves because the
  // walker hangs directly under the scene.
  walker->setWorldSRP(walker->local());
  (new eTransform("+east", walker))->setPositionXYZ(45, 0, 20);
  (new eTransform("+west", walker))->setPositionXYZ(-45, 0, 20);
  (new eTransform("+eastStep", walker))->setPositionXYZ(28, 0, 20);
  (new eTransform("+westStep", walker))->setPositionXYZ(-28, 0, 20);
  (new eTransform("+middle", walker))->setPositionXYZ(0, 0, 10);
  new eALBox(walker, eALBoxCoords{{-200, -200, TOP - 200, 200, 200, TOP + 200}});
  testing::internal::CaptureStdout();
  walker->begin();
  walker->startScript();

  // Zero in onKerb and afterKerb means not reached yet; a walker that never gets there fails the
  // height checks, as 0 is far from 52 and 40.
  float highest = TOP, lowest = TOP, eastmost = 0, westmost = 0, onKerb = 0, afterKerb = 0;
  bool turnedEast = false;
  for (int frame = 1; frame <= 600; ++frame) {
    scene->update(1, float(frame));
    const ePoint3 p = walker->world().pos;
    highest = std::max(highest, p.z);
    lowest = std::min(lowest, p.z);
    if (p.x > eastmost) eastmost = p.x;
    // Set once the walker is west of its start, which it can reach only after turning back at the
    // east end.
    if (p.x < westmost) westmost = p.x, turnedEast = true;
    // Samples the height while x is between 179 and 181, the middle of the kerb; the last sample
    // wins, including one from the way back.
    if (p.x > (KERB_WEST + KERB_EAST) / 2 - 1 && p.x < (KERB_WEST + KERB_EAST) / 2 + 1) onKerb = p.z;
    // Keeps the first height past x = 240, well clear of the kerb's east face at 200.
    if (p.x > KERB_EAST + 40 && afterKerb == 0) afterKerb = p.z;
  }
  const std::string out = testing::internal::GetCapturedStdout();
  walker->end();
  eScene::setCurrent(nullptr);

  EXPECT_NEAR(onKerb, KERB_TOP, 3) << "on top of the kerb";
  EXPECT_LE(highest, KERB_TOP + 3);
  EXPECT_NEAR(afterKerb, TOP, 3) << "down again behind it";
  EXPECT_GE(lowest, TOP - 3) << "never sinks into the ledge nor falls off it";
  // Together with the next check this puts the turning point between x = 290 and 350; the western
  // pair allows -300 to -220.
  EXPECT_GT(eastmost, EAST_END - 60) << "walked to the edge";
  EXPECT_LT(eastmost, EAST_END) << "and not off it";
  EXPECT_LT(westmost, WALL_FACE + 80) << "walked back to the wall";
  EXPECT_GT(westmost, WALL_FACE) << "and stopped at it";
  EXPECT_TRUE(turnedEast);
  // The positions show where it turned; the two messages show that each turn had its own reason.
  EXPECT_NE(out.find("LedgeWalker: no ground ahead"), std::string::npos);
  EXPECT_NE(out.find("LedgeWalker: wall ahead"), std::string::npos);
}
