#pragma once
// The run-time portal walk: from the observer's cell through every portal whose clipped, projected quad still
// overlaps the open part of the screen, into the cells behind; and the queries that map a point or a sphere to cells.
#include <cstdint>
#include <vector>

#include "core/math/Maths.h"

class eDrawContext;
class eScene;
struct eVisNode;

// Every cell, and every node.
constexpr uint32_t ALL_CELLS = 0xFFFFFFFF;
// The debug key "0" shows no cell: only bit 31, which no cell has.
constexpr uint32_t NO_CELL_MASK = 0x80000000;
constexpr int KEY_FREEZE_VIS = 'i';
constexpr int KEY_ALL_CELLS = 'E';
constexpr int KEY_NO_CELLS = '0';

// A polygon clipped in place: vertices live in slots [first, first + count).
struct eClipPolygon {
  static constexpr int SLOT_COUNT = 13;
  static constexpr int PORTAL_FIRST_SLOT = 8;
  struct Vertex {
    float x, y, z;
    uint32_t flags;
  };
  Vertex v[SLOT_COUNT];
  int first = PORTAL_FIRST_SLOT;
  int count = 0;
};

// Keeps the side where n.p + d >= 0; each cut vertex carries edgeFlag plus the flags both ends of its edge share.
void clipPolygonByPlane(eClipPolygon& polygon, const ePoint4& plane, uint32_t edgeFlag);

// What the walk needs of one view: the eye, world to eye space (row vectors), the projection, the eye-space
// frustum planes in the observer's order (bottom, top, left, right, near, far).
struct eVisView {
  static constexpr int NEAR_PLANE = 4;
  static constexpr int PLANE_COUNT = 6;
  ePoint3 eye;
  eMatrix4 view;
  eMatrix4 projection;
  ePoint4 planes[PLANE_COUNT];
};

// What the last walk recorded for the developer's views, while their display categories are on: with the
// portal outlines, each clipped portal polygon's projected vertices and each visible portal's narrowed rectangle;
// with the view, each cell entered through a portal and that portal.
struct eVisWalkRecord {
  struct Entry {
    int cell;
    int portal;
    bool operator==(const Entry&) const = default;
  };
  std::vector<std::vector<ePoint2>> polygons;
  std::vector<eBox2> rectangles;
  std::vector<Entry> entries;
  void clear() {
    polygons.clear();
    rectangles.clear();
    entries.clear();
  }
};
extern eVisWalkRecord visWalkRecord;
// Outlines the recorded polygons and rectangles over the view, and prints the entered cells when they change.
void showVisWalkRecord();

// The portal's screen rectangle narrowed by the current one; false when the portal cannot be seen.
bool portalRectangle(const eVisView& view, const eVisNode& portal, const eBox2& current, eBox2& narrowed);
// The walk from every cell holding the eye; ALL_CELLS without cells or outside every cell.
uint32_t walkVisibleCells(eScene* scene, const eVisView& view);
// The cells the draw context's observer sees; ALL_CELLS without cells, for an orthographic view or outside every cell.
uint32_t visibleCellMask(eScene* scene, eDrawContext& ctx);
uint32_t cellsContainingPoint(eScene* scene, const ePoint3& p);
uint32_t cellsTouchingSphere(eScene* scene, const ePoint3& centre, float radius);
