// The whole visibility build on one hull that holds every kind of input it reads, checked against the records it
// gave before its searches were indexed: holes between rooms, T-junctions where walls meet floors, a red occluder,
// an exclude mesh, and a room under a stepped ceiling that is not convex.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "engine/vis/buildVis3.h"
#include "vis/VisFixtures.h"

namespace {
using namespace visfix;

// A closed room at y0 along y, x 0..ROOM: its ceiling is HEIGHT high over the first half and `low` over the second,
// with the step between them.
void steppedRoom(Hull& h, float y0, float low) {
  // With y0 = 2000 and low = 200 the room covers x 0..600 and y 2000..2600, and its ceiling drops
  // from 300 to 200 at x = 300.
  const float x0 = 0, mid = ROOM / 2, x1 = ROOM, y1 = y0 + 2 * HALF_WIDTH;
  // The floor is one quad across both halves, while the side walls have a corner at mid. That
  // corner lies on the floor's edge and makes a T-junction on each side.
  h.quad({x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {0, 0, 1});
  h.quad({x0, y0, HEIGHT}, {mid, y0, HEIGHT}, {mid, y1, HEIGHT}, {x0, y1, HEIGHT}, {0, 0, -1});
  h.quad({mid, y0, low}, {x1, y0, low}, {x1, y1, low}, {mid, y1, low}, {0, 0, -1});
  h.quad({mid, y0, low}, {mid, y1, low}, {mid, y1, HEIGHT}, {mid, y0, HEIGHT}, {-1, 0, 0});
  h.quad({x0, y0, 0}, {x0, y1, 0}, {x0, y1, HEIGHT}, {x0, y0, HEIGHT}, {1, 0, 0});
  h.quad({x1, y0, 0}, {x1, y1, 0}, {x1, y1, low}, {x1, y0, low}, {-1, 0, 0});
  // Each side wall is built in two parts, as the room is lower past mid. The normals point into
  // the room: +y at y0 and -y at y1.
  for (const auto& [y, n] : {std::pair{y0, 1.0f}, std::pair{y1, -1.0f}}) {
    h.quad({x0, y, 0}, {mid, y, 0}, {mid, y, HEIGHT}, {x0, y, HEIGHT}, {0, n, 0});
    h.quad({mid, y, 0}, {x1, y, 0}, {x1, y, low}, {mid, y, low}, {0, n, 0});
  }
}

// Each cell's planes and portals, each portal's cells, exclusion mask and corners, the occluder and the marker.
constexpr const char* EXPECTED = R"(cell (-1.000 -0.000 -0.000 600.00) (0.000 -0.000 1.000 -0.00) (0.000 1.000 0.000 300.00) (1.000 0.000 0.000 -0.00) (0.000 0.000 -1.000 300.00) (0.000 -1.000 0.000 300.00) p0
cell (1.000 0.000 0.000 -600.00) (0.000 -0.000 1.000 -0.00) (-1.000 -0.000 -0.000 1200.00) (0.000 0.000 -1.000 300.00) (0.000 -1.000 0.000 300.00) (0.000 1.000 0.000 300.00) p0 p1
cell (1.000 0.000 0.000 -1200.00) (0.000 -0.000 1.000 -0.00) (-1.000 -0.000 -0.000 1800.00) (0.000 0.000 -1.000 300.00) (0.000 -1.000 0.000 300.00) (0.000 1.000 0.000 300.00) p1 p2
cell (1.000 0.000 0.000 -1800.00) (0.000 -0.000 1.000 -0.00) (-1.000 -0.000 -0.000 2400.00) (0.000 0.000 -1.000 300.00) (0.000 -1.000 0.000 300.00) (0.000 1.000 0.000 300.00) p2 p3
cell (1.000 0.000 0.000 -2400.00) (0.000 -0.000 1.000 -0.00) (-1.000 -0.000 -0.000 3000.00) (0.000 0.000 -1.000 300.00) (0.000 -1.000 0.000 300.00) (0.000 1.000 0.000 300.00) p3 p4
cell (1.000 0.000 0.000 -3000.00) (0.000 0.000 1.000 -0.00) (0.000 1.000 0.000 300.00) (0.000 0.000 -1.000 300.00) (-1.000 -0.000 -0.000 3600.00) (0.000 -1.000 0.000 300.00) p4
cell (0.000 0.000 1.000 -0.00) (0.000 1.000 0.000 -2000.00) (0.000 0.000 -1.000 300.00) (1.000 0.000 0.000 -0.00) (0.000 -1.000 0.000 2600.00) (0.000 0.000 -1.000 200.00) (-1.000 0.000 0.000 600.00) (-1.000 0.000 0.000 300.00)
portal 0 1 000000000000001c (600.00 -100.00 50.00) (600.00 -100.00 250.00) (600.00 100.00 250.00) (600.00 100.00 50.00)
portal 1 2 000000000000001c (1200.00 -100.00 50.00) (1200.00 -100.00 250.00) (1200.00 100.00 250.00) (1200.00 100.00 50.00)
portal 2 3 0000000000000003 (1800.00 -100.00 50.00) (1800.00 -100.00 250.00) (1800.00 100.00 250.00) (1800.00 100.00 50.00)
portal 3 4 0000000000000013 (2400.00 -100.00 50.00) (2400.00 -100.00 250.00) (2400.00 100.00 250.00) (2400.00 100.00 50.00)
portal 4 5 000000000000000b (3000.00 -100.00 50.00) (3000.00 -100.00 250.00) (3000.00 100.00 250.00) (3000.00 100.00 50.00)
occluder 6 lines 3 triangles
marker (300.00 2300.00 150.00) 477.739
)";

// Writes the records in their stored order, so a change in the order of cells, planes or portals
// shows up as a difference. The rounding hides tiny changes of value, but the sign of a zero is
// printed and compared too.
std::string recordsOf(eScene& scene) {
  std::string text;
  // snprintf cuts off what does not fit, so text is added in short pieces, one plane or corner at
  // a time.
  char line[256];
  auto add = [&](const char* format, auto... values) {
    snprintf(line, sizeof line, format, values...);
    text += line;
  };
  for (const eVisGroup& cell : scene.visGroupRecords()) {
    add("cell");
    for (const eConvexVolume& v : cell.volumes.volumes)
      for (const ePoint4& p : v.planes) add(" (%.3f %.3f %.3f %.2f)", p.x, p.y, p.z, p.w);
    for (uint8_t m : cell.members) add(" p%i", m);
    add("\n");
  }
  for (const eVisNode& portal : scene.visNodeRecords()) {
    // The mask is printed as 16 hex digits. The red triangle parts portals 0 and 1 from 2, 3 and
    // 4, so portal 0 shows 1c (bits 2, 3 and 4). The exclude mesh joins 3 and 4, so portal 3 shows
    // 13 (bits 0, 1 and 4).
    add("portal %i %i %016" PRIx64, portal.first, portal.second, portal.mask);
    for (const ePoint3& c : portal.corners) add(" (%.2f %.2f %.2f)", c.x, c.y, c.z);
    add("\n");
  }
  add("occluder %i lines %i triangles\n", scene.occluderLines().count(),
      scene.occluderTriangles().count());
  const eSphere& marker = scene.nonConvexMarker();
  add("marker (%.2f %.2f %.2f) %.3f\n", marker.centre.x, marker.centre.y, marker.centre.z, marker.radius);
  return text;
}
}  // namespace

TEST(VisBuildRecords, AHullOfEveryKindOfInputGivesTheRecordsItAlwaysGave) {
  CurrentScene current;
  Hull h;
  h.rooms(0, 6);
  // Placed at y = 2000, clear of the row of rooms, so it shares no wall with them and gets no
  // portal.
  steppedRoom(h, 2000, 200);
  h.colour = {1, 0, 0, 1};
  // Stands at x = 1500 in the third room, between portals 1 and 2.
  h.triangle({1500, -200, 20}, {1500, 200, 20}, {1500, 0, 290});
  current.scene->attachChild(h.mesh("visibility_hull", true));
  Hull exclude;
  exclude.triangle({2400, 0, 150}, {3000, 0, 150}, {3000, 0, 160});
  current.scene->attachChild(exclude.mesh("visibility.exclude"));
  testing::internal::CaptureStdout();
  buildVis3_buildGraph();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("buildVis3: source: 102 verts + 334 edges + 236tris."), std::string::npos) << out;
  // The row has 52 edges (7 cross walls of 4, and 4 long edges in each of 6 rooms) and 31 sides,
  // shared walls counted once. The stepped room adds 18 edges and 8 sides, which makes 70 and 39.
  EXPECT_NE(out.find("7 cells, 5 portals (70 cell-edges, 39 cell-surfs)"), std::string::npos) << out;
  EXPECT_EQ(recordsOf(*current.scene), EXPECTED);
}
