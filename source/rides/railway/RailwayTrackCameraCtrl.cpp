/*
 * Keeps the camera on a spline of its own: each update searches that spline for the point
 * m_targetDist away from the cart's position on the track graph and puts the eye there. begin
 * looks up the cart physics and the spline, and end lets go of both. Where the objects they need
 * are absent, update and the floor test fall back to base class behaviour.
 */
#include "rides/railway/RailwayTrackCameraCtrl.h"

#include <cstddef>

#include "camera/GameCamera.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/splineParamSearch.h"

E_IMPLEMENT_TABLE_CLASS(eRailwayTrackCameraCtrl, eRailwayTrackCameraCtrl, &eRailwayTrackCameraCtrl::handleClassMsg)

eRailwayTrackCameraCtrl::eRailwayTrackCameraCtrl() = default;

int eRailwayTrackCameraCtrl::handleClassMsg(eObject* object, eMsg* msg) {
  // Only an enumeration request yields e; every message, that one included, still goes on to the
  // base handler.
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("targetDist", offsetof(eRailwayTrackCameraCtrl, m_targetDist), DEFAULT_TARGET_DIST);
    e->enumBoolProp("use2DSolver", offsetof(eRailwayTrackCameraCtrl, m_use2DSolver), false);
#pragma GCC diagnostic pop
  }
  return eSnowCameraCtrl::classHandler(object, msg);
}

void eRailwayTrackCameraCtrl::begin(Actor* actor, State* state) {
  eFollowCameraCtrl::begin(actor, state);
  m_cart = static_cast<eRailwayTrackPhysics*>(findSiblingGadget(state, eRailwayTrackPhysics::staticTypeInfo()));
  if (!m_cart) error("eRailwayTrackPhysics required.");
  eScene* scene = eScene::current();
  eNode* node =
      scene ? findNodeByNameAndType(scene, eString(CAMERA_SPLINE), eBezierSplineNode::staticTypeInfo()) : nullptr;
  m_cameraSpline = static_cast<eBezierSplineNode*>(node);
  if (m_cameraSpline && m_cameraSpline->splines().count() != 1)
    error("'%s': Tylko jeden 'subspline' jest obs\xB3ugiwany. Znaleziono ich %i.", m_cameraSpline->name().c_str(),
          m_cameraSpline->splines().count());
  if (m_cameraSpline) m_cart->moveBackClient = this;
}

void eRailwayTrackCameraCtrl::end() {
  // Another client may have registered since begin, so the pointer is cleared only while it still
  // names this object.
  if (m_cart && m_cart->moveBackClient == this) m_cart->moveBackClient = nullptr;
  m_cart = nullptr;
  m_cameraSpline = nullptr;
  eSnowCameraCtrl::end();
}

void eRailwayTrackCameraCtrl::restart() {
  // update hands the previous parameter to the search and reads the result back from it, so the
  // value would otherwise carry over a restart.
  m_splineParam = 0;
  eSnowCameraCtrl::restart();
}

bool eRailwayTrackCameraCtrl::traceFloorAndCeiling() {
  if (!m_cart || !m_cart->graph.spline) return eSnowCameraCtrl::traceFloorAndCeiling();
  // The cart's point on the track stands in for a traced floor, so the cart counts as grounded
  // wherever the track runs.
  m_floorPoint = m_cart->graph.getPoint();
  m_isGround = true;
  return true;
}

void eRailwayTrackCameraCtrl::update(float dt) {
  if (!m_cameraSpline || !m_cart || !m_cart->graph.spline) {
    eFollowCameraCtrl::update(dt);
    return;
  }
  const eSpline3D* path = m_cameraSpline->firstSpline();
  // Fewer than two knots make no curve to search. The eye then stays where it was, and the base
  // update is not run either.
  if (!path || path->knotCount() < 2) return;
  const ePoint3 p = m_cart->graph.getPoint();
  if (m_use2DSolver)
    findSplineParamAtPlanarSignedDistance(m_splineParam, *m_cameraSpline, p, m_targetDist, SPLINE_TOLERANCE,
                                          path->isClosed(), 0);
  else
    findSplineParamAtDistance(m_splineParam, *m_cameraSpline, p, m_targetDist, SPLINE_TOLERANCE, path->isClosed(), 0);
  const ePoint3 eye = m_cameraSpline->getWorldPointAt(m_splineParam);
  setEye(eye);
  if (eGameCamera* camera = gameCamera()) camera->setPosition(eye);
}
