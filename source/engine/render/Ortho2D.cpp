/*
 * Draws a group's children through a flat window, then puts back the matrices and the depth
 * function for whatever is drawn next. The window's four edges come from the setters, or from the
 * virtual screen at each draw while the fit flag is on. The depth override and the overlay matrix
 * are state shared with code outside the class, so an overlay inside another saves and restores
 * them.
 */
#include "engine/render/Ortho2D.h"

#include "core/lang/ClassTable.h"
#include "engine/render/DrawContext.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/Observer.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_CLASS(eOrtho2D, eOrtho2D, nullptr)

eOrtho2D::eOrtho2D() { fitWindowToScreen(); }

eOrtho2D::eOrtho2D(const eOrtho2D* source, Cloner& cloner)
    : eGroup(source, cloner),
      m_fitToScreen(source->m_fitToScreen),
      m_left(source->m_left),
      m_right(source->m_right),
      m_bottom(source->m_bottom),
      m_top(source->m_top) {}

void eOrtho2D::fitWindowToScreen() {
  m_left = 0;
  m_right = virtualScreenWidth();
  m_bottom = virtualScreenHeight();
  m_top = 0;
}

// Edges set here last only while the fit flag is off; with it on, the next draw overwrites them.
void eOrtho2D::setHorizontal(float left, float right) {
  m_left = left;
  m_right = right;
}

void eOrtho2D::setVertical(float bottom, float top) {
  m_bottom = bottom;
  m_top = top;
}

void eOrtho2D::setFitToScreen(bool on) {
  m_fitToScreen = on;
  if (on) fitWindowToScreen();
}

int eOrtho2D::cullTest(eDrawContext&) { return eObserver::VF_INSIDE; }

void eOrtho2D::innerDraw(eDrawContext& ctx) {
  if (m_drawnAfterScene && !m_drawingAlone) return;
  if (m_fitToScreen) fitWindowToScreen();
  // An overlay inside another hands the outer one's state back to it.
  const bool nested = depthFuncOverride;
  const eMatrix4 outerModelview = overlayModelview;
  depthFuncOverride = true;
  glDepthFunc(GL_ALWAYS);
  ctx.loadTransform();
  ctx.matrixStack.push();
  ctx.matrixStack.loadIdentity();
  // The whole 2D mapping sits in the modelview matrix; the projection becomes the identity below,
  // or the scene's perspective would be applied on top.
  ctx.matrixStack.ortho2D(m_left, m_right, m_bottom, m_top);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  ctx.loadMatrixStackTop();
  overlayModelview = ctx.matrixStack.top().matrix;

  eGroup::innerDraw(ctx);

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  ctx.matrixStack.pop();
  // Children may have loaded their own matrices: the next draw outside reloads its transform.
  ctx.invalidateLoadedTransform();
  if (nested) overlayModelview = outerModelview;
  glDepthFunc(nested ? GL_ALWAYS : GL_LEQUAL);
  depthFuncOverride = nested;
}
