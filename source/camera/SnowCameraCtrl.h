#pragma once
// eSnowCameraCtrl: the follow camera for sliding down snow slopes. It traces the ground over a long range,
// reads the height of the smooth curved surface of the snow mesh, keeps a snow point that does not drop with
// the hero over bumps and jumps, aims between that point and the actor, and treats an upward hit on certain
// materials as being airborne.
#include "camera/FollowCameraCtrl.h"

class eTriMesh;

class eSnowCameraCtrl : public eFollowCameraCtrl {
  E_DECLARE_CLASS(eSnowCameraCtrl)
 public:
  static constexpr float TRACE_REACH = 10000;
  static constexpr float TRACE_SPLIT = 10;
  static constexpr uint32_t EXCLUDED_GROUPS = 16;
  static constexpr float AIRBORNE_LIMIT = 10;
  static constexpr float DROP_LIMIT = 50;
  static constexpr float LANDING_EPSILON = 0.001f;
  // Material flags of an upward hit that mark the hero as airborne: bit 5 set and bit 4 clear.
  static constexpr uint16_t AIRBORNE_FLAG = 0x20;
  static constexpr uint16_t AIRBORNE_EXCLUDING_FLAG = 0x10;

  eSnowCameraCtrl();
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  void restart() override;
  ePoint3 getTargetPoint() override;
  void updateTracePoint(float dt, float t) override;
  bool isTracePointEnabled() const override { return m_relativeSteering || eCameraTarget::isTracePointEnabled(); }
  bool wantsSubsteps() const override { return false; }
  void chooseTracePoint() override;
  bool traceFloorAndCeiling() override;
  ePoint3 getResponseTarget(const ePoint3& target) override;
  void resetView() override;

  // The point of the curved surface through the triangle's corners and normals at a hit point in the mesh's
  // frame, in world coordinates; the hit itself for a mesh without normals.
  static ePoint3 curvedSurfacePoint(eTriMesh* mesh, int32_t triangle, const ePoint3& worldHit);

  const ePoint3& snowPoint() const { return m_snowPoint; }
  int fallCounter() const { return m_fallCounter; }
  float airborneClock() const { return m_airborneClock; }

  bool m_disableNPatchTess = false;
  FloatValue m_traceToTargetRatio;
  float m_pathDirAmount = 0.5f;

 private:
  ePoint3 m_snowPoint{0, 0, 0};
  int32_t m_fallCounter = -1;
  bool m_relativeSteering = false;
  float m_airborneClock = 0;
};
