#pragma once
// eSplineRespawner: follows its actor along the course spline "+spline", remembers where the course was last
// marked safe by the knots' navi-point names ('+' safe, '-' unsafe), and offers that place for a respawn.
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eBezierSplineNode;

class eSplineRespawner : public Gadget {
  E_DECLARE_CLASS(eSplineRespawner)
 public:
  static constexpr const char* SPLINE_NAME = "+spline";
  static constexpr float SEARCH_TOLERANCE = 0.001f;

  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;

  // False without a spline; otherwise the point and heading of the last safe parameter, or of the point `back`
  // units before it along the course.
  bool getRespawnPoint(ePoint3& position, eQuat& rotation, float back = 0);

  float safeParam() const { return m_safeParam; }
  float param() const { return m_param; }
  bool isSafe() const { return m_isSafe; }
  eBezierSplineNode* spline() const { return m_spline; }

 private:
  float m_safeParam = 0;
  bool m_isSafe = true;
  eBezierSplineNode* m_spline = nullptr;  // in the current scene
  float m_param = 0;
};
