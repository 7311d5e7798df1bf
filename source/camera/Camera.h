#pragma once
// eCamera: a named camera of a level: an observer with its own field of view, roll, look-at target and camera
// controller; it never moves itself, and forwards the scripts' cut and blend requests to the game camera.
#include "engine/anim/Ctrl.h"
#include "engine/scene/Observer.h"

class eCamera : public eObserver {
  E_DECLARE_CLASS(eCamera)
 public:
  static constexpr float DEFAULT_FOV = 1.3089969f;  // 75 degrees
  static constexpr float FIXED_ASPECT = 1.3333334f;
  static constexpr float DEFAULT_OPTIMAL_DISTANCE = 600;
  static constexpr float DEFAULT_MAX_PATH_SPEED = 200;
  static constexpr float DEFAULT_RESERVED_A = 80;
  // Archives after this version carry the roll controller and the field of view.
  static constexpr int32_t VERSION_ROLL = 144;

  eCamera();
  eCamera(const eCamera* source, Cloner& cloner);
  ~eCamera() override;
  eObject* clone(Cloner& cloner) override { return new eCamera(this, cloner); }
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  // The game camera that a cut or blend sent by this sender goes to; unset, the application's observer.
  static inline eTransform* (*requestedGameCamera)(eObject* sender) = nullptr;
  void serialize(Archive& ar) override;
  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override;
  void restart(eAnimate* anim) override;
  // A named camera never runs its controller by itself.
  void updateCameraCtrl(float, float) override {}
  // The observer hook with one integer, passed on to the controller.
  virtual void cameraHook(int value);
  // Back to the level-start state; nothing for a named camera.
  virtual void reset() {}

  float verticalFov() const;
  bool followsGameTarget() const { return m_followsGameTarget != 0; }
  eTransform* lookTarget() const { return m_lookTarget.get(); }
  void setLookTarget(eTransform* node);
  float fovRadians() const { return m_fov; }
  float roll() const { return m_roll; }
  float optimalDistance() const { return m_optimalDistance; }
  void setOptimalDistance(float d) { m_optimalDistance = d; }
  float maxPathSpeed() const { return m_maxPathSpeed; }
  void setFovCtrl(eFloatCtrl* ctrl) { m_fovCtrl = ctrl; }
  void setRollCtrl(eFloatCtrl* ctrl) { m_rollCtrl = ctrl; }

  static int liveCount() { return s_liveCount; }

 protected:
  uint8_t m_followsGameTarget = 1;
  eRefPtr<eTransform> m_lookTarget;
  eRefPtr<eFloatCtrl> m_fovCtrl;
  float m_fov = DEFAULT_FOV;
  eRefPtr<eFloatCtrl> m_rollCtrl;
  float m_roll = 0;
  float m_reservedA = DEFAULT_RESERVED_A;
  float m_optimalDistance = DEFAULT_OPTIMAL_DISTANCE;
  float m_reservedB = 0;
  float m_maxPathSpeed = DEFAULT_MAX_PATH_SPEED;

 private:
  static inline int s_liveCount = 0;
};
