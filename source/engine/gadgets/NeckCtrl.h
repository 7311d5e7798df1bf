#pragma once
// eNeckCtrl: turns a bone of its actor (a neck or a head) toward a target: a node the script sets, else the
// hero, else the camera; two limited angles relative to the reference's heading, or a full look-at rotation.
#include "core/math/Maths.h"
#include "engine/model/BoneCtrl.h"

class eNeckCtrl : public eLookAtCtrl {
  E_DECLARE_CLASS(eNeckCtrl)
 public:
  static constexpr float ANGLE_UNITS_PER_RADIAN = 10430.378f;
  static constexpr float ANGLE_UNITS_PER_DEGREE = 182.04445f;
  static constexpr float DEGREES_PER_RADIAN = 57.295776f;
  // The height the target is aimed above its point.
  static constexpr float AIM_HEIGHT = 100;
  // Below this squared length the local target offset is none; below this move the hero stands.
  static constexpr float MIN_OFFSET_SQUARED = 0.1f;
  static constexpr float STANDING_MOVE = 5;

  eNeckCtrl();
  ~eNeckCtrl() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void update(eAnimate* anim) override;
  void restart() override;

  ePoint3 targetPoint() const;
  void setTarget(eTransform* node) { m_target = node; }
  bool isActive() const { return m_active; }
  bool isPitchEnabled() const { return m_pitchEnabled; }

  static int classHandler(eObject* object, eMsg* msg);

 private:
  int32_t m_yawAxis = 1;
  bool m_yawPostRotated = false;
  float m_yawMaxAngle = 45;
  float m_yawMinAngle = -45;
  float m_pitchMaxAngle = 45;
  float m_pitchMinAngle = -45;
  float m_yawMult = 1;
  float m_pitchMult = 1;
  eTransform* m_referenceBone = nullptr;  // a node of the owner
  bool m_active = false;
  ePoint3 m_refOffset{0, 0, 0};
  ePoint3 m_localTargetOffset{0, 0, 0};
  bool m_targetOffsetOnMove = false;
  bool m_pitchEnabled = true;
  bool m_useProceduralAnimation = false;
  float m_proceduralScale = 0.3f;
  float m_proceduralTempo = 1;
  float m_proceduralTime = 0;
  bool m_allowPitch = false;
  bool m_allowYaw = false;
  bool m_lookAtNegZ = false;
  eRefPtr<eTransform> m_target;
};
