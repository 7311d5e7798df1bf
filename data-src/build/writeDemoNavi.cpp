// The demo level's navigation sources: the walkable ground as a "naviMesh" source mesh with holes where the crate
// and the pillar stand, and the enemies that walk to the hero.
#include <iterator>

#include "DemoLevel.h"
#include "MediaFiles.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/TriMesh.h"
#include "engine/scene/Group.h"
#include "engine/script/runtime/Actor.h"

namespace {
// A grid of GRID_CELLS x GRID_CELLS squares of CELL_SIZE centred on the origin.
constexpr int32_t GRID_CELLS = 12;
constexpr float CELL_SIZE = 200;
// Cells left out, as [first, last] column and row ranges: under the crate and under the pillar.
struct CellBlock {
  int32_t firstColumn, lastColumn, firstRow, lastRow;
};
constexpr CellBlock HOLES[] = {{3, 4, 5, 7}, {7, 7, 7, 8}};
constexpr ePoint3 ENEMY_POSITIONS[] = {{-900, -900, 0}, {900, -900, 0}, {900, 900, 0}, {-900, 700, 0}};
constexpr char ENEMY_SCRIPT[] = "scripts/demo/Enemy.def";
constexpr eBox3 ENEMY_BOX{{-35, -35, 0}, {35, 35, 70}};

bool isHole(int32_t column, int32_t row) {
  for (const CellBlock& h : HOLES)
    if (column >= h.firstColumn && column <= h.lastColumn && row >= h.firstRow && row <= h.lastRow) return true;
  return false;
}
}  // namespace

void addDemoNaviSources(eGroup* level) {
  auto* parent = new eGroup("navigation", level);
  auto* set = new eGeoSet;
  set->addArrays(eGeoSet::HAS_POSITIONS);
  constexpr int32_t side = GRID_CELLS + 1;
  set->setNumVertices(side * side);
  const float origin = -CELL_SIZE * GRID_CELLS / 2;
  for (int32_t row = 0; row < side; ++row)
    for (int32_t column = 0; column < side; ++column)
      set->positions()->set(row * side + column,
                            {origin + CELL_SIZE * float(column), origin + CELL_SIZE * float(row), 0, 1});
  int32_t cells = 0;
  for (int32_t row = 0; row < GRID_CELLS; ++row)
    for (int32_t column = 0; column < GRID_CELLS; ++column) cells += !isHole(column, row);
  set->setNumTriangles(2 * cells);
  int32_t entry = 0;
  for (int32_t row = 0; row < GRID_CELLS; ++row)
    for (int32_t column = 0; column < GRID_CELLS; ++column) {
      if (isHole(column, row)) continue;
      const int32_t a = row * side + column, b = a + 1, c = a + side + 1, d = a + side;
      for (int32_t v : {a, b, c, a, c, d}) set->indices()->set(entry++, uint16_t(v));
    }
  auto* mesh = new eTriMesh("naviMesh_ground", parent, nullptr, eBox3{{origin, origin, 0}, {-origin, -origin, 1}});
  mesh->setGeoSet(set);
  for (size_t i = 0; i < std::size(ENEMY_POSITIONS); ++i) {
    auto* enemy = new Actor(eString("enemy") + char('1' + i), parent);
    enemy->className = ENEMY_SCRIPT;
    enemy->setPositionXYZ(ENEMY_POSITIONS[i].x, ENEMY_POSITIONS[i].y, ENEMY_POSITIONS[i].z);
    auto* box = new egeo::Box(enemy->name() + "_box", enemy, nullptr, ENEMY_BOX);
    addFaceNormals(box->geoSet());
  }
}

