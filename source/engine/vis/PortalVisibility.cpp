/*
 * Turns a viewpoint into a 32-bit mask of cells by recursing through portals, each of which
 * shrinks the screen rectangle handed to the cell behind it. visibleCellMask first settles the
 * debug keys, then packs the observer's matrices and planes into one eVisView for
 * walkVisibleCells, which starts a Walk in each cell holding the eye. Walk asks portalRectangle
 * about a portal, and that clips with clipPolygonByPlane before dividing by w. A walk clears and
 * refills the global visWalkRecord, which showVisWalkRecord draws from later.
 */
#include "engine/vis/PortalVisibility.h"

#include <cstdio>

#include "engine/input/FrameState.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Node.h"
#include "engine/scene/Observer.h"
#include "engine/scene/Scene.h"
#include "port/gl/GL.h"

namespace {
// The projected box of a portal grows by this on every side.
constexpr float RECTANGLE_MARGIN = 0.001f;
const eBox2 WHOLE_SCREEN{-1, -1, 1, 1};
const float POLYGON_COLOUR[3] = {0.2f, 1.0f, 0.2f};
const float RECTANGLE_COLOUR[3] = {1.0f, 0.9f, 0.1f};
// The entries printed last; comparing with them keeps an unchanged walk from printing again.
std::vector<eVisWalkRecord::Entry> s_shownEntries;

void outline(const std::vector<ePoint2>& points, const float colour[3]) {
  glColor3fv(colour);
  glBegin(GL_LINE_LOOP);
  for (const ePoint2& p : points) glVertex2f(p.x, p.y);
  glEnd();
}
// Planes are copied from the observer by index and one is skipped by index, so both constants must
// match.
static_assert(eVisView::NEAR_PLANE == eObserver::NEAR && eVisView::PLANE_COUNT == eObserver::VIEW_PLANE_COUNT);

float distance(const ePoint4& plane, const eClipPolygon::Vertex& v) {
  return plane.x * v.x + plane.y * v.y + plane.z * v.z + plane.w;
}

eClipPolygon::Vertex between(const eClipPolygon::Vertex& a, const eClipPolygon::Vertex& b, float t, uint32_t flags) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, flags};
}

struct Walk {
  eScene* scene;
  const eVisView& view;

  // Depth first: returns mask with this cell and those reached behind it added. The cell number
  // must be below 32 for the shift.
  uint32_t enter(uint32_t mask, uint32_t path, const eBox2& rectangle, int cell, uint64_t exclusions) const {
    mask |= 1u << cell;
    const eArray<eVisNode>& portals = scene->visNodeRecords();
    const eVisGroup& group = scene->visGroupRecords()[cell];
    for (uint8_t p : group.members) {
      if (p >= portals.count()) continue;
      const eVisNode& portal = portals[p];
      // Bit p of exclusions is set once a portal passed on the way here has p in its mask.
      if ((exclusions >> p) & 1 || !(portal.flags & 1)) continue;
      eBox2 narrowed;
      if (!portalRectangle(view, portal, rectangle, narrowed)) continue;
      const int next = portal.first == cell ? portal.second : portal.first;
      if (next >= scene->visGroupRecords().count()) continue;
      const uint32_t walked = path | (1u << cell);
      // Tests the cells on this route, not the whole mask: going 0 to 1, the way back to 0 is
      // refused and loops end, yet a cell can be entered again by another route with a different
      // rectangle.
      if (walked & (1u << next)) continue;
      if (renderFeatureMask & RENDER_FEATURE_VIS_2D_VIEW) visWalkRecord.entries.push_back({next, p});
      mask = enter(mask, walked, narrowed, next, exclusions | portal.mask);
    }
    return mask;
  }
};
}  // namespace

eVisWalkRecord visWalkRecord;

void showVisWalkRecord() {
  if ((renderFeatureMask & RENDER_FEATURE_VIS_2D_VIEW) && visWalkRecord.entries != s_shownEntries) {
    s_shownEntries = visWalkRecord.entries;
    printf("vis2DView:");
    for (const eVisWalkRecord::Entry& e : s_shownEntries) printf(" cell %i through portal %i;", e.cell, e.portal);
    printf("\n");
  }
  if (!(renderFeatureMask & RENDER_FEATURE_VIS_2D_PORTAL) || visWalkRecord.polygons.empty()) return;
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glLineWidth(2);
  // The recorded points are already divided by w, so with both matrices at identity they land
  // where they were projected.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  for (const std::vector<ePoint2>& polygon : visWalkRecord.polygons) outline(polygon, POLYGON_COLOUR);
  for (const eBox2& r : visWalkRecord.rectangles)
    outline({{r.minX, r.minY}, {r.maxX, r.minY}, {r.maxX, r.maxY}, {r.minX, r.maxY}}, RECTANGLE_COLOUR);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
}

// Writes the result one slot lower than it reads, so each clip needs a free slot below first: five
// clips from slot 8 bring first down to 3.
void clipPolygonByPlane(eClipPolygon& polygon, const ePoint4& plane, uint32_t edgeFlag) {
  if (polygon.count == 0) return;
  eClipPolygon::Vertex* v = polygon.v;
  const int first = polygon.first, last = polygon.first + polygon.count - 1;
  eClipPolygon::Vertex prev = v[last];
  float dp = distance(plane, prev);
  bool prevInside = dp >= 0;
  const int out = first - 1;
  int k = 0;
  for (int i = first; i <= last; ++i) {
    // A copy, since the writes below can reach slot i: if the first edge is cut, the cut can land
    // in slot first.
    const eClipPolygon::Vertex cur = v[i];
    const float dc = distance(plane, cur);
    const bool curInside = dc >= 0;
    if (prevInside) v[out + k++] = prev;
    if (curInside != prevInside) {
      const uint32_t flags = edgeFlag | (prev.flags & cur.flags);
      // One end is inside and the other is not, so the divisor is not zero. With dp = -1 and dc =
      // 3, t is -1 / -4 = 0.25 of the way from prev.
      v[out + k++] = dp <= 0 ? between(prev, cur, dp / (dp - dc), flags) : between(cur, prev, dc / (dc - dp), flags);
    }
    prev = cur;
    dp = dc;
    prevInside = curInside;
  }
  polygon.first = out;
  polygon.count = k < 3 ? 0 : k;
}

bool portalRectangle(const eVisView& view, const eVisNode& portal, const eBox2& current, eBox2& narrowed) {
  eClipPolygon polygon;
  for (int i = 0; i < 4; ++i) {
    const ePoint3 p = view.view.transformPointCopy(portal.corners[i]);
    polygon.v[eClipPolygon::PORTAL_FIRST_SLOT + i] = {p.x, p.y, p.z, 0};
  }
  polygon.count = 4;
  for (int i = 0; i < eVisView::PLANE_COUNT; ++i) {
    // A portal nearer to the eye than the near plane must still lead to its cell, so that plane
    // does not cut it.
    if (i == eVisView::NEAR_PLANE) continue;
    clipPolygonByPlane(polygon, view.planes[i], 0);
    if (polygon.count < 3) return false;
  }
  const eMatrix4& m = view.projection;
  eBox2 box = eBox2::empty();
  for (int i = polygon.first; i < polygon.first + polygon.count; ++i) {
    const eClipPolygon::Vertex& v = polygon.v[i];
    const float x = v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8] + m.m[12];
    const float y = v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9] + m.m[13];
    const float w = v.x * m.m[3] + v.y * m.m[7] + v.z * m.m[11] + m.m[15];
    box.extend(ePoint2{x / w, y / w});
  }
  // A portal seen edge-on keeps some width: x from 0.5 to 0.5 becomes 0.499 to 0.501. The
  // intersection afterwards still holds it within the current rectangle.
  box.minX -= RECTANGLE_MARGIN, box.minY -= RECTANGLE_MARGIN;
  box.maxX += RECTANGLE_MARGIN, box.maxY += RECTANGLE_MARGIN;
  const bool visible = narrowed.setIntersection(box, current);
  if (renderFeatureMask & RENDER_FEATURE_VIS_2D_PORTAL) {
    std::vector<ePoint2>& projected = visWalkRecord.polygons.emplace_back();
    for (int i = polygon.first; i < polygon.first + polygon.count; ++i) {
      const eClipPolygon::Vertex& v = polygon.v[i];
      const float w = v.x * m.m[3] + v.y * m.m[7] + v.z * m.m[11] + m.m[15];
      projected.push_back({(v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8] + m.m[12]) / w,
                         (v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9] + m.m[13]) / w});
    }
    if (visible) visWalkRecord.rectangles.push_back(narrowed);
  }
  return visible;
}

uint32_t visibleCellMask(eScene* scene, eDrawContext& ctx) {
  if (!scene || scene->visGroupRecords().isEmpty() || !ctx.observer) return ALL_CELLS;
  if (ctx.observer->isOrtho()) return ALL_CELLS;
  // Freezing wins over the two keys below, and returning here leaves visWalkRecord as the last
  // walk filled it.
  if (isKeyToggled(KEY_FREEZE_VIS)) return frameVisMask;
  if (isKeyToggled(KEY_ALL_CELLS)) return ALL_CELLS;
  if (isKeyToggled(KEY_NO_CELLS)) return NO_CELL_MASK;
  eVisView view;
  view.eye = ctx.observer->world().pos;
  view.view = ctx.viewMatrix();
  view.projection = ctx.projection();
  for (int i = 0; i < eVisView::PLANE_COUNT; ++i) view.planes[i] = ctx.observer->viewPlane(i);
  return walkVisibleCells(scene, view);
}

uint32_t walkVisibleCells(eScene* scene, const eVisView& view) {
  const eArray<eVisGroup>& cells = scene->visGroupRecords();
  if (cells.isEmpty()) return ALL_CELLS;
  const Walk walk{scene, view};
  visWalkRecord.clear();
  uint32_t mask = 0;
  // The mask is carried from one start to the next, so an eye inside two overlapping cells gets
  // the union of both walks.
  for (int i = 0; i < cells.count() && i < 32; ++i)
    if (cells[i].volumes.containsPoint(view.eye)) mask = walk.enter(mask, 0, WHOLE_SCREEN, i, 0);
  // A started walk sets at least its own cell's bit, so zero means that no cell held the eye.
  return mask ? mask : ALL_CELLS;
}

// Unlike the walk, this gives 0 and not ALL_CELLS for a point outside the cells it tests.
uint32_t cellsContainingPoint(eScene* scene, const ePoint3& p) {
  uint32_t mask = 0;
  const eArray<eVisGroup>& cells = scene->visGroupRecords();
  for (int i = 0; i < cells.count() && i < 32; ++i)
    if (cells[i].volumes.containsPoint(p)) mask |= 1u << i;
  return mask;
}

uint32_t cellsTouchingSphere(eScene* scene, const ePoint3& centre, float radius) {
  uint32_t mask = 0;
  const eArray<eVisGroup>& cells = scene->visGroupRecords();
  for (int i = 0; i < cells.count() && i < 32; ++i)
    if (cells[i].volumes.containsSphere(eSphere{centre, radius})) mask |= 1u << i;
  return mask;
}
