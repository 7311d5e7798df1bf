#pragma once
// eSplineExtension: binds an actor that the movement physics drives to a spline track: each planar move becomes a
// slide along the spline. The parameters survive checkpoints: the extension saves them at every scene commit, takes
// them back on a restart and re-finds its knot when the actor was placed elsewhere.
#include "core/math/Maths.h"
#include "engine/gadgets/Commitable.h"
#include "engine/gadgets/SplineBase.h"

class eSplineExtension : public eSplineBase, public eCommitable {
  E_DECLARE_CLASS(eSplineExtension)
 public:
  // The current and previous parameter stay this far apart.
  static constexpr float PARAM_GAP = 1e-5f;
  static constexpr float MIN_MOVE = 1e-6f;
  static constexpr float ACROSS_TRACK = 0.1f;
  static constexpr float SHORT_SPLINE = 100;
  static constexpr float GOAL_TOLERANCE = 0.01f;
  static constexpr float STEP_SHARE = 0.6f;
  // A restart that finds the actor's initial position moved by more than this re-finds the nearest knot.
  static constexpr float MOVED_START = 1;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;
  bool status(const eString& name, eRefCounter* argument) override;
  void update(eAnimate*) override {}
  void restart() override;
  void commit() override;

  // Slides the position's x and y along the track by the planar move.
  void constrainMove(ePoint3& position, const ePoint3& move);
  void step(ePoint3& out);

  bool movementEnabled() const { return m_movementEnabled; }
  float committedParam() const { return m_committedCurrent; }

  static int classHandler(eObject* object, eMsg* msg);

 private:
  void rollBack();
  // The parameter reached from t by sliding the move; point is the track's local point there.
  float slide(float t, const ePoint3& move, ePoint3& point) const;

  float m_committedCurrent = PARAM_GAP;
  float m_committedPrevious = 0;
  float m_committedThird = 0;
  float m_third = 0;
  bool m_movementEnabled = false;
  ePoint3 m_startPosition{0, 0, 0};
};
