#pragma once
// eRailwayTrackCameraCtrl: the camera of the railway ride. It follows the cart as the snow camera does, with the
// cart's point on the track as the ground under its target; a camera spline laid in the level ("spline_kamera")
// leads it instead, the eye kept on the spline at a set distance from the cart, and it keeps up with every step
// of the cart's placement.
#include "camera/SnowCameraCtrl.h"
#include "rides/railway/RailwayTrackPhysics.h"

class eBezierSplineNode;

class eRailwayTrackCameraCtrl : public eSnowCameraCtrl, public eRailwayTrackPhysics::MoveBackClient {
  E_DECLARE_CLASS(eRailwayTrackCameraCtrl)
 public:
  static constexpr const char* CAMERA_SPLINE = "spline_kamera";
  static constexpr float DEFAULT_TARGET_DIST = 1600;
  static constexpr float SPLINE_TOLERANCE = 1e-6f;

  eRailwayTrackCameraCtrl();
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  bool traceFloorAndCeiling() override;
  using eFollowCameraCtrl::update;
  void update(float dt) override;
  void cartMovedBack() override { update(1); }

  eRailwayTrackPhysics* cart() const { return m_cart; }
  eBezierSplineNode* cameraSpline() const { return m_cameraSpline; }
  float splineParam() const { return m_splineParam; }

  // Script properties.
  float m_targetDist = DEFAULT_TARGET_DIST;
  bool m_use2DSolver = false;

 private:
  eRailwayTrackPhysics* m_cart = nullptr;         // not counted: a sibling gadget
  eBezierSplineNode* m_cameraSpline = nullptr;    // not counted: a node of the level
  float m_splineParam = 0;
};
