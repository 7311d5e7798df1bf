/*
 * Draws a group through the observer with another field of view and far clip distance, then gives
 * the observer its former values back. The depthless variant wraps the same draw in GL state
 * without depth test or depth writes, and can follow it with an external list. Observer, GL state
 * and draw context are changed in place, so the restoring steps after the children must run.
 */
#include "engine/render/AlternativeProjection.h"

#include "core/lang/ClassTable.h"
#include "engine/input/FrameState.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/Observer.h"
#include "engine/scene/XRef.h"
#include "port/gl/GL.h"

E_IMPLEMENT_TABLE_CLASS(eAlternativeProjection, eAlternativeProjection, nullptr)
E_IMPLEMENT_TABLE_CLASS(eDepthless, eDepthless, nullptr)

namespace {
void applyProjection(eDrawContext& ctx, eObserver* observer, float fov, float nearDistance, float farDistance) {
  // A zero fov leaves the observer's angle alone, so the perspective below reads the angle back
  // from the observer.
  if (fov != 0) observer->setFov(fov);
  observer->setClipPlanes(nearDistance, farDistance);
  ctx.setPerspective(observer->fov(), getViewportAspect(), nearDistance, farDistance);
  observer->buildFrustum();
}
}  // namespace

eAlternativeProjection::eAlternativeProjection(const eAlternativeProjection* source, Cloner& cloner)
    : eGroup(source, cloner), m_fov(source->m_fov), m_farClip(source->m_farClip), m_clearDepth(source->m_clearDepth) {}

void eAlternativeProjection::innerDraw(eDrawContext& ctx) {
  eObserver* observer = ctx.observer;
  if (!observer) {
    eGroup::innerDraw(ctx);
    return;
  }
  const float fov = observer->fov();
  const float nearDistance = observer->nearDistance();
  const float farDistance = observer->farDistance();
  if (m_clearDepth) {
    // glClear obeys the depth mask, so it is switched on for the clear; the pop brings back the
    // mask that eDepthless has turned off.
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glPopAttrib();
  }
  applyProjection(ctx, observer, m_fov, nearDistance, m_farClip);
  eGroup::innerDraw(ctx);
  applyProjection(ctx, observer, fov, nearDistance, farDistance);
}

eDepthless::eDepthless(const eDepthless* source, Cloner& cloner) : eAlternativeProjection(source, cloner) {}

void eDepthless::innerDraw(eDrawContext& ctx) {
  ctx.setMaterial(nullptr, 0);
  opaqueDepthWrite = false;
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  eAlternativeProjection::innerDraw(ctx);
  // The base class has restored the observer's projection by now, so the list is drawn with that
  // one, still without depth test.
  if (m_xrefList && (ctx.passFilter & DRAW_PASS_D1)) {
    const uint32_t saved = ctx.passFilter;
    ctx.passFilter = (saved & ~DRAW_PASS_D1) | DRAW_PASS_D2;
    m_xrefList->draw(ctx, true);
    m_xrefList->resetSlots();
    ctx.passFilter = saved;
  }
  ctx.setMaterial(nullptr, 0);
  // These are fixed values, not the ones found on entry.
  opaqueDepthWrite = true;
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
}
