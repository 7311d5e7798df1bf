// The demo level's camera pieces: the pillar's camera deflector and a path camera over the ground's south
// edge, whose named camera runs on a rail and which the hero blends to while it walks below the rail.
#include "DemoLevel.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/scene/Group.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/PathConstrainCtrl.h"
#include "engine/spline/Spline3D.h"
#include "game/Camera.h"
#include "game/PathCameraCtrl.h"

namespace {
constexpr ePoint3 PILLAR_POSITION{300, 350, 0};
constexpr ePoint3 RAIL_START{-600, -1100, 300};
constexpr ePoint3 RAIL_END{600, -1100, 300};
constexpr float PATH_CAMERA_DISTANCE = 400;

eBezierSplineNode* addRail(eGroup* parent) {
  auto* rail = new eBezierSplineNode(DEMO_PATH_CAMERA_RAIL, parent);
  eRefPtr<eSpline3D> spline(new eSpline3D);
  const ePoint3 third = (RAIL_END - RAIL_START) / 3;
  spline->appendKnot(RAIL_START, RAIL_START - third, RAIL_START + third);
  spline->appendKnot(RAIL_END, RAIL_END - third, RAIL_END + third);
  spline->computeLength();
  rail->addSpline(spline.get());
  return rail;
}
}  // namespace

void addDemoCameras(eGroup* parent) {
  auto* deflected = new Actor("pillarDeflector", parent);
  deflected->className = "scripts/demo/PillarDeflector.def";
  deflected->setPositionXYZ(PILLAR_POSITION.x, PILLAR_POSITION.y, PILLAR_POSITION.z);

  eBezierSplineNode* rail = addRail(parent);
  auto* camera = new eCamera;
  camera->setName(DEMO_PATH_CAMERA);
  camera->setPosition(RAIL_START);
  camera->setCtrl(new eSRPCombineCtrl(nullptr, nullptr, new ePathConstrainCtrl(rail)));
  camera->setOptimalDistance(PATH_CAMERA_DISTANCE);
  parent->attachChild(camera);
  eRefPtr<ePathCamCtrl> ctrl(new ePathCamCtrl(camera));
  ctrl->m_distanceMode = ePathCamCtrl::STRAIGHT;
  camera->setCameraCtrl(ctrl.get());
}
