/*
 * Keeps the bounds of the two shapes and draws them as wireframes. The setters of eHShape only
 * store sizes; rebuild() has to follow them, because it refreshes the box and the segment bottoms
 * that segmentBottom() reads. Drawing works from the stored sizes and does not need those bottoms.
 */
#include "engine/physics/ShapeNodes.h"

#include <cmath>

#include "core/lang/ClassTable.h"
#include "engine/geometry/GeoGL.h"
#include "engine/input/FrameState.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Transform.h"
#include "port/gl/GLUT.h"

E_IMPLEMENT_TABLE_CLASS(eSCylinder, eSCylinder, nullptr)
E_IMPLEMENT_TABLE_CLASS(eHShape, eHShape, nullptr)

namespace {
void drawWireFrustum(float bottomRadius, float topRadius, float height, int slices, int stacks) {
  GLUquadric* quadric = gluNewQuadric();
  gluQuadricDrawStyle(quadric, GLU_LINE);
  gluCylinder(quadric, bottomRadius, topRadius, height, slices, stacks);
  gluDeleteQuadric(quadric);
}
}  // namespace

void eSCylinder::computeBoxBound() { m_boxBound = eBox3{{-m_radius, -m_radius, 0}, {m_radius, m_radius, m_height}}; }

void eSCylinder::innerDraw(eDrawContext& ctx) {
  // The wireframe is only for a shape without a material.
  if (m_material) return;
  ctx.loadTransform();
  ctx.unbindMaterial();
  drawWireFrustum(m_radius, m_radius, m_height, DEBUG_SLICES, DEBUG_STACKS);
}

eHShape::eHShape(const eHShape* source, Cloner& cloner)
    : eGeometry(source, cloner), m_baseHeight(source->m_baseHeight), m_baseRadius(source->m_baseRadius),
      m_segmentCount(source->m_segmentCount), m_dirty(source->m_dirty), m_maxRadius(source->m_maxRadius) {
  for (int i = 0; i < SEGMENTS; ++i) {
    m_heights[i] = source->m_heights[i];
    m_radii[i] = source->m_radii[i];
    m_bottoms[i] = source->m_bottoms[i];
  }
}

void eHShape::setBase(float height, float radius) {
  m_baseHeight = height;
  m_baseRadius = radius;
  // The maximum only grows: radius 20 followed by 12 leaves it at 20.
  m_maxRadius = maxFloat(m_maxRadius, radius);
}

// The index is not checked and must be 0 to 2.
void eHShape::setSegment(int i, float radius, float height) {
  m_heights[i] = height;
  m_radii[i] = radius;
  m_maxRadius = maxFloat(m_maxRadius, radius);
}

void eHShape::rebuild() {
  invalidateBoxBound();
  m_dirty = 0;
  computeBoxBound();
  clearFlags(BOX_DIRTY);
  // Bottoms are running sums: base 10 with heights 20, 30 and 15 gives 10, 30 and 60.
  float bottom = m_baseHeight;
  for (int i = 0; i < SEGMENTS; ++i) {
    m_bottoms[i] = bottom;
    bottom += m_heights[i];
  }
}

void eHShape::computeBound() { setBoundSphere(eSphere{{0, 0, 0}, std::fabs(totalHeight())}); }

void eHShape::computeBoxBound() {
  const float m = m_maxRadius + BOX_MARGIN;
  m_boxBound = eBox3{{-m, -m, m_baseHeight - BOX_MARGIN}, {m, m, totalHeight() + BOX_MARGIN}};
}

void eHShape::innerDraw(eDrawContext& ctx) {
  if (!isKeyToggled(DEBUG_KEY) || m_material) return;
  ctx.loadTransform();
  ctx.unbindMaterial();
  glPushMatrix();
  const eTransform* parent = getParentTransform();
  // Cancels the parent's scale, so sizes are drawn in world units; a zero scale falls back to 1 to
  // avoid dividing by it.
  const float scale = parent && parent->world().scale != 0 ? 1 / parent->world().scale : 1;
  glScalef(scale, scale, scale);
  glColor3f(1, 0, 0);
  // The count is -1 until markDirty() sets it, so a fresh shape draws nothing.
  for (int i = 0; i < m_segmentCount && i < SEGMENTS; ++i) {
    // Translations add up, so each step moves by the height of the segment before.
    glTranslatef(0, 0, i == 0 ? m_baseHeight : m_heights[i - 1]);
    drawWireFrustum(radiusAtLevel(i), m_radii[i], m_heights[i], DEBUG_SLICES, DEBUG_STACKS);
  }
  glPopMatrix();
}
