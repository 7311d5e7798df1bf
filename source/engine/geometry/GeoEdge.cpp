/*
 * Stores line segments as point pairs and draws them in red while the edge key is toggled on. The
 * points are shared between clones and serialized by reference or in place, depending on the
 * archive version. The triangle action uses the same vertex helper and expects its caller to have
 * opened a GL_LINES batch.
 */
#include "engine/geometry/GeoEdge.h"

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "engine/input/FrameState.h"
#include "engine/geometry/GeoGL.h"
#include "engine/render/DrawContext.h"
#include "engine/physics/IsectAction.h"

E_IMPLEMENT_TABLE_CLASS(eGeoEdge, eGeoEdge, nullptr)

namespace {
constexpr int KEY_EDGES = 'w';

void vertex(const ePoint4& p) { glVertex3f(p.x, p.y, p.z); }
}  // namespace

eGeoEdge::eGeoEdge() { setFlags(DRAW_PASS_D3); }

eGeoEdge::eGeoEdge(const eGeoEdge* source, Cloner& cloner) : eGeometry(source, cloner), m_points(source->m_points) {}

void eGeoEdge::serialize(Archive& ar) {
  eGeometry::serialize(ar);
  if (ar.isLoading()) m_points.release();
  if (ar.version() >= VERSION_POINTS_BY_REFERENCE) {
    ar.serializeRef(m_points);
    return;
  }
  // Reads into a new array, because clones may still share the old one.
  if (ar.isLoading()) m_points = new eGeoArray<ePoint4>;
  if (m_points) {
    m_points->serialize(ar);
  } else {
    // The in-place form has no way to say null, so an element count of 0 is written; it loads back
    // as an empty array.
    int32_t none = 0;
    ar.serializeInt(none);
  }
}

void eGeoEdge::computeBoxBound() {
  m_boxBound = eBox3::empty();
  if (!m_points) return;
  for (int32_t i = 0; i < m_points->count(); ++i) {
    const ePoint4& p = (*m_points)[i];
    m_boxBound.addPoint(ePoint3{p.x, p.y, p.z});
  }
}

void eGeoEdge::innerDraw(eDrawContext& ctx) {
  if (!isKeyToggled(KEY_EDGES)) return;
  eGeometry::innerDraw(ctx);
  ctx.loadTransform();
  ctx.unbindMaterial();
  if (!m_points) return;
  glColor3f(1, 0, 0);
  glLineWidth(EDGE_LINE_WIDTH);
  glBegin(GL_LINES);
  // An odd last point has no partner and is skipped: 5 points draw 2 segments.
  for (int32_t i = 0; i + 1 < m_points->count(); i += 2) {
    vertex((*m_points)[i]);
    vertex((*m_points)[i + 1]);
  }
  glEnd();
  glLineWidth(1);
}

void eDrawEdgesAction::visitTriangle(eGeoSet*, const ePoint4* p0, const ePoint4* p1, const ePoint4* p2) {
  vertex(*p0);
  vertex(*p1);
  vertex(*p1);
  vertex(*p2);
  vertex(*p0);
  vertex(*p2);
}

E_ISECT_ACCEPT int eGeoEdge::acceptIsect(eIsectAction& action) { return action.visitGeoEdge(this); }
