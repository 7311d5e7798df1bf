#pragma once
// Groups drawn with a projection of their own: eAlternativeProjection swaps the observer's field of view and
// far clip distance (and can clear the depth buffer first); eDepthless draws without depth test and depth
// writes, so whatever is drawn later covers it.
#include "engine/scene/Group.h"

class eXRefTarget;

class eAlternativeProjection : public eGroup {
  E_DECLARE_CLASS(eAlternativeProjection)
 public:
  static constexpr float DEFAULT_FAR_CLIP = 100000;

  eAlternativeProjection() = default;
  eAlternativeProjection(const eAlternativeProjection* source, Cloner& cloner);
  eObject* clone(Cloner& cloner) override { return new eAlternativeProjection(this, cloner); }

  void innerDraw(eDrawContext& ctx) override;

  // 0 keeps the observer's field of view.
  void setFov(float degrees) { m_fov = degrees; }
  void setFarClip(float distance) { m_farClip = distance; }
  void setClearDepth() { m_clearDepth = true; }
  float fov() const { return m_fov; }
  float farClip() const { return m_farClip; }
  bool clearsDepth() const { return m_clearDepth; }

 private:
  float m_fov = 0;
  float m_farClip = DEFAULT_FAR_CLIP;
  bool m_clearDepth = false;
};

class eDepthless : public eAlternativeProjection {
  E_DECLARE_CLASS(eDepthless)
 public:
  eDepthless() = default;
  eDepthless(const eDepthless* source, Cloner& cloner);
  eObject* clone(Cloner& cloner) override { return new eDepthless(this, cloner); }

  void innerDraw(eDrawContext& ctx) override;

  // The external scene drawn with the group in the pass-2 bits during pass 1, then emptied.
  void setXRefList(eXRefTarget* target) { m_xrefList = target; }
  eXRefTarget* xrefList() const { return m_xrefList; }

 private:
  eXRefTarget* m_xrefList = nullptr;  // not counted: the scene's manager owns it
};
