// A track spline as a level could hold it, its knots on a coarse grid so that ends meet knots of other sub-splines:
// the rail graph is built from it, printed, and the cursor makes one move along it with the steering input and
// distance of the input's first two bytes. One move per input: each costs hundreds of searches along the spline.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/platform/Log.h"
#include "engine/app/Application.h"
#include "engine/scene/Scene.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"
#include "rides/railway/RailGraph.h"

// The game libraries are linked whole; the target starts no application.
eApplication* createGameApplication() { return nullptr; }

namespace {
// Each sub-spline's length takes ten thousand samples, so a few junction-rich ones per input.
constexpr int MAX_SUB_SPLINES = 16;
constexpr int MAX_KNOTS = 12;
constexpr float GRID = 100;

struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t next() { return at < size ? data[at++] : 0; }
  float coordinate() { return float(int(next()) - 128) * GRID / 4; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    eLogf_SetNoMessageBox();
    return freopen("/dev/null", "w", stdout) != nullptr;
  }();
  (void)quiet;
  Bytes in{data, size};
  const int input = int(in.next() % 3) - 1;
  const float distance = float(int(in.next()) - 128) * 20;
  eRefPtr<eScene> scene = new eScene;
  eScene::setCurrent(scene.get());
  auto* node = new eBezierSplineNode("spline_wagonik", scene.get());
  const int splines = in.next() % MAX_SUB_SPLINES;
  for (int s = 0; s < splines; ++s) {
    auto* path = new eSpline3D;
    const int knots = 2 + in.next() % (MAX_KNOTS - 1);
    for (int k = 0; k < knots; ++k) {
      const ePoint3 p{in.coordinate(), in.coordinate(), float(in.next() % 4) * GRID};
      const ePoint3 handle{in.coordinate() / 8, in.coordinate() / 8, 0};
      path->appendKnot(p, p - handle, p + handle);
    }
    path->computeLength();
    node->addSpline(path);
  }
  eRailGraph graph;
  try {
    graph.build("spline_wagonik");
    graph.printGraph(stdout);
    graph.reset(0);
    graph.move(input, distance);
    graph.getTangent(graph.cursor);
  } catch (const eException&) {
  }
  eScene::setCurrent(nullptr);
  return 0;
}
