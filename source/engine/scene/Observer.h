#pragma once
// eObserver: the camera node: viewpoint, projection, clip distances, angles and the culling planes of each frame.
#include "engine/scene/Transform.h"

class eCameraCtrl;

class eObserver : public eTransform {
  E_DECLARE_CLASS(eObserver)
 public:
  // Cull results of the sphere test.
  static constexpr int VF_OUTSIDE = 0x00;
  static constexpr int VF_INSIDE = 0x40;
  static constexpr int GB_INSIDE = 0x80;
  static constexpr int VF_ISECT = 0xC0;
  static constexpr int CULL_MASK = 0xC0;
  enum Plane { BOTTOM, TOP, LEFT, RIGHT, NEAR, FAR, VIEW_PLANE_COUNT };
  static constexpr int GUARD_PLANE_COUNT = 4;
  // The guard band reaches this many pixels from the viewport's centre.
  static constexpr float GUARD_BAND_PIXELS = 1500;
  // The orthographic guard band's reference half sizes.
  static constexpr float ORTHO_GUARD_HALF_HEIGHT = 224;
  static constexpr float ORTHO_GUARD_HALF_WIDTH = 320;
  static constexpr float MAX_PITCH = 89;
  // Bits of the node flags that mark the cached heading and facing rotations valid.
  static constexpr uint32_t HEADING_CACHED = 0x10000;
  static constexpr uint32_t FACING_CACHED = 0x20000;
  static constexpr uint32_t DEFAULT_OBSERVER_FLAGS = 0x40000041;
  static constexpr float DEFAULT_NEAR = 32;
  static constexpr float DEFAULT_FAR = 220000;
  static constexpr float DEFAULT_FOV = 75;
  static constexpr float DEFAULT_ORTHO_HALF = 200;
  static constexpr float RADIANS_TO_ANGLE16 = 10430.378f;

  eObserver() : eObserver(ePoint3{0, 0, 0}, 0, 0) {}
  eObserver(const ePoint3& position, float pitch, float yaw);
  eObserver(const eObserver* source, Cloner& cloner);
  ~eObserver() override;

  void serialize(Archive& ar) override;
  void update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) override;
  virtual void setCameraCtrl(eCameraCtrl* ctrl);
  virtual void releaseCameraCtrl();
  virtual eCameraCtrl* getCameraCtrl() const;
  virtual void updateCameraCtrl(float step, float time);

  void setFov(float degrees);
  void setOrtho(float left, float right, float bottom, float top);
  void setClipPlanes(float nearDistance, float farDistance);
  void setAngles(float pitch, float yaw);
  // As setAngles, with a roll (radians) about the view axis applied first; the look vector becomes the given one.
  void setAnglesWithRoll(float pitch, float yaw, float roll, const ePoint3& look);
  void rotate(float dPitch, float dYaw);
  void lookAlong(const ePoint3& v);
  void setLookDirection(const ePoint3& v);
  // Puts back a view taken as look(), up() and right(): its roll stays.
  void setViewVectors(const ePoint3& look, const ePoint3& up, const ePoint3& right);
  eQuat getHeadingRotation();
  eQuat getFacingRotation();
  void prepareForDrawing(eDrawContext& ctx);
  void buildFrustum();
  // The plane test of a sphere given in eye space.
  int classifySphere(const ePoint3& centre, float radius) const;

  float pitch() const { return m_pitch; }
  float yaw() const { return m_yaw; }
  float fov() const { return m_fov; }
  float nearDistance() const { return m_near; }
  float farDistance() const { return m_far; }
  bool isOrtho() const { return m_ortho != 0; }
  void setOrbit(bool on) { m_orbit = on ? 1 : 0; }
  const ePoint3& look() const { return m_look; }
  const ePoint3& up() const { return m_up; }
  const ePoint3& right() const { return m_right; }
  const ePoint4& viewPlane(int i) const { return m_viewPlanes[i]; }
  const ePoint4& guardPlane(int i) const { return m_guardPlanes[i]; }
  // Right, left, bottom, top.
  const float* orthoWindow() const { return m_orthoWindow; }

 private:
  ePoint4 m_viewPlanes[VIEW_PLANE_COUNT] = {};
  ePoint4 m_guardPlanes[GUARD_PLANE_COUNT] = {};
  eRefPtr<eCameraCtrl> m_cameraCtrl;
  uint8_t m_orbit = 0;
  uint8_t m_ortho = 0;
  float m_orthoWindow[4] = {DEFAULT_ORTHO_HALF, -DEFAULT_ORTHO_HALF, -DEFAULT_ORTHO_HALF, DEFAULT_ORTHO_HALF};
  float m_fov = DEFAULT_FOV;
  float m_near = DEFAULT_NEAR;
  float m_far = DEFAULT_FAR;
  ePoint3 m_look{0, 1, 0};
  ePoint3 m_up{0, 0, 1};
  ePoint3 m_right{1, 0, 0};
  float m_pitch = 0;
  float m_yaw = 0;
  int32_t m_planeStamp = -1;
  eQuat m_headingRot = eQuat::identity();
  eQuat m_facingRot = eQuat::identity();
};
