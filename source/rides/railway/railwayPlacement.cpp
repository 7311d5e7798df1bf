// Placing the cart on the track: at the script's start (at the "-knot=" knot, the kestle cart with its head start)
// and when the scripts answer "respawn", after moving back to the last checkpoint; both clear the ride's state.
#include <algorithm>
#include <cmath>

#include "engine/scene/ALBox.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/splineParamSearch.h"
#include "hero/History.h"
#include "rides/railway/RailwayTrackPhysics.h"
#include "ui/IconList.h"

namespace {
// The back-off to a checkpoint gives up after this many steps, or when a step no longer moves the cursor.
constexpr int MAX_CHECKPOINT_STEPS = 1000;
}  // namespace

void eRailwayTrackPhysics::launch() {
  eWalkingPhysics::launch();
  if (!graph.spline) return;
  const eSpline3D* path = graph.spline->firstSpline();
  const int n = path ? path->knotCount() : 0;
  const int k = std::clamp(startKnot, 0, std::max(n - 1, 0));
  // Walks from the start to just short of knot k, KNOT_STEPS steps per knot, so that
  // moveBackClient is told of each step. With 11 knots and k 3 the time climbs to just under 0.3.
  // A path of one knot gives k 0, so the division by n - 1 is not reached.
  for (int i = 0; i < KNOT_STEPS * k; ++i) {
    graph.cursor = eRailCursor{0, float(i) / (float(n - 1) * KNOT_STEPS), 1};
    graph.updateDirection(0);
    if (moveBackClient) moveBackClient->cartMovedBack();
  }
  if (isKestle) graph.move(0, KESTLE_HEAD_START);
  // Must precede placeOnTrack, which would otherwise move the cart towards a checkpoint.
  respawnPending = false;
  placeOnTrack();
}

void eRailwayTrackPhysics::respawnOnSpline() {
  // Both are needed: placeOnTrack uses the actor without a null test and samples the graph.
  if (graph.spline && owner()) placeOnTrack();
}

void eRailwayTrackPhysics::moveAlongTrack(float distance) {
  graph.move(0, distance);
  if (moveBackClient) moveBackClient->cartMovedBack();
}

void eRailwayTrackPhysics::placeOnTrack() {
  Actor* actor = owner();
  history->motionV = ePoint3{0, 0, 0};
  setRates(ePoint3{0, 0, 0});
  manholeTime = obstacleTime = 0;
  manhole = obstacleCart = otherCart = nullptr;
  cartHit = false;
  checkpointTracking = true;
  finishBraking = inJump = false;
  onRails = true;

  if (respawnPending) {
    if (!hasCheckpointMarks) {
      for (int i = 0; i < NO_CHECKPOINT_STEPS; ++i) moveAlongTrack(NO_CHECKPOINT_STEP);
    } else {
      // The direction is fixed once, then steps run until the time reaches or passes the
      // checkpoint: from 0.55 to a checkpoint at 0.4 the cart steps back until its time is 0.4 or
      // less.
      const bool back = checkpointTime < graph.getTime();
      for (int i = 0; i < MAX_CHECKPOINT_STEPS; ++i) {
        const float t = graph.getTime();
        if (back ? !(checkpointTime < t) : !(checkpointTime > t)) break;
        const eRailCursor before = graph.cursor;
        moveAlongTrack(back ? -CHECKPOINT_STEP : CHECKPOINT_STEP);
        if (graph.cursor.segId == before.segId && graph.cursor.time == before.time) break;
      }
      // Runs in the forward case and also when the cart already stood exactly at the checkpoint's
      // time, since back is false then too.
      if (!back) moveAlongTrack(CHECKPOINT_OVERSHOOT);
    }
  }

  railPoint = graph.getPoint();
  railTangent = graph.getDirection().normalized();
  subStepCount = 1;
  currentSubspline = graph.getSplineIndex();
  derailed = jumpHeadingDerail = false;
  // Cleared together with motionV, so the first acceleration that playerSubStep derives isn't a
  // spike from the speed before the placement.
  prevVelocity = savedRates = ePoint3{0, 0, 0};
  offRailTime = 0;
  tippedLeft = tippedRight = tippedByHand = false;
  speedUp = hardHit = false;
  if (rightRailSpline) {
    rightRailParam = graph.getTime();
    updateRightRail();
  }
  if (eALBox* box = actor->getALBox()) box->setCenter(railPoint);
  actor->setPosition(railPoint);
  newSRP.pos = railPoint;
  // The crest test subtracts tiltLift from the position, so a lift left from before would falsify
  // the measured height of the wheels.
  tiltLift = ePoint3{0, 0, 0};
  computeCartFrame();
  const eQuat rotation = isMiningTruck ? railFrame : eQuat::fromDirection(railTangent);
  actor->setRotation(rotation);
  newSRP.rot = lastRotation = rotation;

  swayRotation = eQuat::identity();
  // Returns the nodes to their stored rest pose, to match the sway rotation and rate that are
  // cleared around it.
  for (RestNode& r : rotNodes)
    if (r.node) {
      r.node->setRotation(r.rotation);
      r.node->setPosition(r.position);
    }
  swayRate = ePoint3{0, 0, 0};
  trackSpeed = trackAcceleration = bounceClock = bounceVelocity = bounceOffset = 0;
  slowZone = false;
  slowZoneTime = curve = velocityXYExtra = 0;
  vibrationPulseOn = false;
  vibrationPulseCount = 0;
  raceFinished = selfJump = false;
  cartHitNormal = ePoint3{0, 0, 0};
  rollAccumulator = pitchAccumulator = 0;
  underMarquise = marquiseLimit = onSwampFloor = false;
  hitKestle = false;
  hitKestleTime = 0;
  aiLean = 0;
  jumpRequest = kestleInAir = false;
  for (float& spin : wheelSpin) spin = 0;
  crashedByPoliceman = aheadOfKestle = false;
  bodyPush = ePoint3{0, 0, 0};
  stopVibration();
  prevTime = graph.getTime();

  // Only a placement without a pending respawn searches the interface spline; otherwise the old
  // parameter is kept. The parameter stays 0 when the path has fewer than two knots.
  if (interfaceSpline && !respawnPending && !isKestle) {
    interfaceParam = 0;
    if (const eSpline3D* path = interfaceSpline->firstSpline(); path && path->knotCount() >= 2)
      findSplineParamClosest(interfaceParam, *interfaceSpline, railPoint, SPLINE_TOLERANCE, path->isClosed(), 0);
    prevInterfaceParam = 0;
    if (hintIcons) hintIcons->hideIcon();
  }
  hintLeft = hintRight = hintJump = pendingLeft = pendingRight = false;
  obstacleSignalled = touchingWall = vibrationReset = rolledOffRails = false;
}
