#pragma once
// eSplineBase: ties an actor to a spline node and keeps a spline parameter for it (0 at the first knot, 1 at
// the last); placing the actor puts it on the spline's point there, turned along the spline. The base never
// advances the parameter: scripts set it, and ask whether the actor passed a named knot in the last update.
#include "engine/script/runtime/Gadget.h"

class eBezierSplineNode;

class eSplineBase : public Gadget {
  E_DECLARE_CLASS(eSplineBase)
 public:
  ~eSplineBase() override;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void update(eAnimate* anim) override;
  void restart() override;

  // Current and previous parameter := t; the actor is placed there.
  void setParam(float t);
  void setSpline(eBezierSplineNode* spline);
  // Fatal when the spline has no knots or no knot bears the name.
  void setAtNavi(const eString& name);
  eBezierSplineNode* spline() const { return m_spline; }
  float currentParam() const { return m_current; }
  float previousParam() const { return m_previous; }

  static int classHandler(eObject* object, eMsg* msg);

 protected:
  void placeActor();
  // The navi point passed between the previous and the current parameter, in either direction.
  eString passedNaviPoint() const;

  eBezierSplineNode* m_defaultSpline = nullptr;  // not counted
  eBezierSplineNode* m_spline = nullptr;         // counted
  float m_current = 0;
  float m_previous = 0;
  bool m_useDefaultSpline = true;
  bool m_takeSplineFromCtrl = false;
};
