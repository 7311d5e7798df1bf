// What takes the cart off its rails: the sphere probes of the body and its corners, leaning over a gap, the other
// cart, a rigid-box collision response while off the rails, and the sub-step dispatcher between following the rails,
// lying tipped and moving freely.
#include <cmath>

#include "engine/physics/SphereResponseIA.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"
#include "net/splitscreen/theMPGame.h"
#include "rides/railway/RailwayTrackPhysics.h"
#include "rides/railway/railMaths.h"
#include "session/LevelList.h"

namespace {
constexpr float HIT_PUSH = 1;
constexpr float CART_RESTITUTION = 0.5f;
constexpr float KESTLE_RESTITUTION = 1;
// Compared with the z of a unit vector, so it accepts pushes within about 18 degrees of straight
// up.
constexpr float UPWARD_PUSH = 0.95f;
constexpr float SLIDE_SHARE = 0.98f;
constexpr float TIPPED_SLIDE_ROLL = 50 * E_DEG_TO_RAD;
constexpr float NORMAL_SPEED_TAKEN = 0.1f;
constexpr float SLOW_ZONE_SPEED = 0.1f;
constexpr float LEAN_PROTECTS = 0.5f;
constexpr float GAP_DEPTH = 150;
constexpr float MINING_TRUCK_PROBE_RADIUS = 100;
constexpr float MINING_TRUCK_PROBE_Y = 100;
constexpr float MINING_TRUCK_PROBE_Z = 100;
constexpr float TILTED_PROBE_ROLL = 30 * E_DEG_TO_RAD;
constexpr float TILTED_PROBE_LIFT = 50;
constexpr float MINING_TRUCK_HARD_HIT = 1;
constexpr float CART_HARD_HIT = 0.1f;
constexpr float VIBRATION_PULSE_END = 40;
constexpr int VIBRATION_PULSE_SUB_STEPS = 6;
constexpr float REST_SPEED = 5;
// In degrees, as is SIDE_ROLL_LIMIT, while the other roll limits here are in radians; tippedStep
// converts its roll to match.
constexpr float REST_ROLL = 90;
constexpr float REST_GROUND_REACH = 500;
constexpr float REST_FRICTION = 0.3f;
constexpr float SIDE_PUSH_LIMIT = 0.1f;
constexpr float SIDE_ROLL_LIMIT = 50;
constexpr float TIPPED_HIT_PUSH = 1;
constexpr float TIPPED_FRICTION = 0.1f;
// The body as a box for the collision response: sides across and along, and its height.
constexpr float CART_SIDE_A = 300, CART_SIDE_B = 400;
constexpr float MINING_TRUCK_SIDE_A = 200, MINING_TRUCK_SIDE_B = 250;
constexpr float BOX_HEIGHT = 150;
constexpr float CENTRE_OF_MASS_SHARE = 0.975f;
constexpr float SEPARATING = 0.001f;
constexpr float SLIDING = 0.1f;
constexpr float SLIDE_LOSS = 0.1f;

ePoint3 flat(const ePoint3& v) { return ePoint3{v.x, v.y, 0}; }

// The inverse inertia of the body box, applied to a world vector with the cart's rotation.
ePoint3 applyInverseInertia(const eQuat& rot, const ePoint3& world, bool miningTruck) {
  const float a = miningTruck ? MINING_TRUCK_SIDE_A : CART_SIDE_A;
  const float b = miningTruck ? MINING_TRUCK_SIDE_B : CART_SIDE_B;
  const float h2 = BOX_HEIGHT * BOX_HEIGHT;
  // Moments per unit of mass, so an impulse in collisionResponse is directly a change of velocity.
  const ePoint3 diagonal{(a * a + b * b) / 12, (b * b + h2) / 12, (a * a + h2) / 12};
  const ePoint3 local = toLocal(rot, world);
  return rot.rotateVector(ePoint3{local.x / diagonal.x, local.y / diagonal.y, local.z / diagonal.z});
}
}  // namespace

// Returns the push that frees a sphere at localPoint from what it touches, and normally leaves it
// to the caller to apply. While otherCart is set it also settles the hit between the carts, moving
// this cart itself, and then clears otherCart. Callers read the touched surface kinds from the
// shared query afterwards.
ePoint3 eRailwayTrackPhysics::bodyProbe(const ePoint3& localPoint, float radius) {
  Actor* actor = owner();
  eSphereResponseIA& query = theRailTrackResponse;
  eNode* ignored = nullptr;
  if (!theGame().isMPMode()) {
    // Alone, a mining truck passes through obstacleCart and other carts through manhole. With
    // several players a mining truck ignores the other of the first two players instead.
    ignored = isMiningTruck ? obstacleCart.get() : manhole.get();
  } else if (isMiningTruck) {
    eMPGame& players = theMPGame();
    Actor* first = players.actorCount() > 0 ? players.entry(0).actor.get() : nullptr;
    Actor* second = players.actorCount() > 1 ? players.entry(1).actor.get() : nullptr;
    if (actor == first) ignored = second;
    if (actor == second) ignored = first;
  } else {
    ignored = manhole.get();
  }
  const ePoint3 c = newSRP.pos + newSRP.rot.rotateVector(localPoint);
  query.beginQuery(radius, c.x, c.y, c.z);
  query.setHitListener(actor);
  query.setIgnoredNode(ignored);
  query.setReferenceDirection(history->motionV.normalized());
  query.setExcludeMask(PROBE_EXCLUDED_GROUPS);
  query.materials().enableSurfaceKind(KILL_WATER, true);
  query.materials().enableSurfaceKind(GIRAFFE_WATER, true);
  query.materials().enableSurfaceKind(SWAMP_RAMP, true);
  if (eALBox* box = actor->getALBox()) query.traverseColliders(*box);
  query.resolveContacts();
  ePoint3 push = query.getDisplacement();
  // Both kinds are read now because the shared query may be begun again below.
  const bool wall = query.materials().isKindTouched(SWAMP_WALL);
  const bool slow = query.materials().isKindTouched(SWAMP_SLOW);
  query.setHitListener(nullptr);
  query.setIgnoredNode(nullptr);

  if (otherCart) {
    query.beginQuery(radius, c.x, c.y, c.z);
    query.setIgnoredNode(ignored);
    query.setExcludeMask(PROBE_EXCLUDED_GROUPS);
    if (eALBox* box = actor->getALBox()) query.traverseColliders(*box);
    query.resolveContacts();
    const ePoint3 normal = query.averagedNormal();
    query.setIgnoredNode(nullptr);
    const ePoint3 contactPoint = c - normal * radius;
    // Holds the direction from the cart's origin to the contact point, in the cart's own frame,
    // not the surface normal. A push shorter than 1 leaves it zero.
    cartHitNormal = push.length() < HIT_PUSH ? ePoint3{0, 0, 0} : toLocal(newSRP.rot, (contactPoint - newSRP.pos).normalized());
    if (push.length() > HIT_PUSH) {
      cartHit = true;
      newSRP.pos += push;
      const ePoint3 toOther = (otherCart->world().pos - newSRP.pos).normalized();
      // Counts as hitting the kestle cart only if the other cart lies ahead along the track and
      // this one is on the rails and not in a jump.
      if (kestleCart && isMiningTruck && !inJump && !hitKestle && toOther.dot(railTangent) > 0 && onRails) {
        hitKestle = true;
        sendMsgByName(actor, "hitKestle");
      }
      // Must come before onRails is rewritten below, as only a cart that was still on the rails
      // gets a tipping side here.
      if (!isMiningTruck && onRails) {
        const ePoint3 lateral = toLocal(newSRP.rot, normal.cross(push.normalized()));
        (lateral.x > 0 ? tippedRight : tippedLeft) = true;
      }
    }
    // Contact with another cart takes this one off the rails, however short the push; only a
    // mining truck with hitKestle set stays on, and its cartHit is dropped so that it goes on
    // following the track.
    onRails = isMiningTruck && hitKestle;
    if (onRails) cartHit = false;
    if (isMiningTruck && hitKestle)
      bounceOff(push);
    else
      collisionResponse(c, push, radius);
    if (cartHit && !onRails) crashedByPoliceman = true;
    otherCart = nullptr;
  }
  touchingWall = wall;
  if (slow) {
    // A slow zone does not push the cart out; it only takes speed. With manhole set, each probe
    // that touches it leaves a tenth, so two probes turn 80 into 0.8, unless speedUp is set.
    push = ePoint3{0, 0, 0};
    if (!speedUp) {
      if (manhole) history->motionV *= SLOW_ZONE_SPEED;
      slowZoneTime = 0;
      slowZone = true;
    }
  }
  return push;
}

void eRailwayTrackPhysics::bodyContacts() {
  eSphereResponseIA& query = theRailTrackResponse;
  // Remembered first because bodyProbe clears otherCart.
  const bool hadOtherCart = otherCart != nullptr;
  bodyProbe(ePoint3{0, 0, 0}, bodySphereRadius);
  // The kinds of the body sphere are all read before the corner probes, which reuse the same
  // query.
  onSwampFloor = query.materials().isKindTouched(SWAMP_FLOOR);
  const bool wall = query.materials().isKindTouched(SWAMP_WALL);
  const bool hurt = query.materials().isKindTouched(HURT_NO_RESPONSE);
  const bool marquise = query.materials().isKindTouched(MARQUISE);
  if ((wall || hurt) && !hadOtherCart) {
    // The corner spheres stand on the cart's base plane for a hurting surface and one wheel radius
    // higher for a wall.
    const float h = hurt ? 0 : wheelRadius;
    bool left = false, right = false;
    for (float side : {1.0f, -1.0f})
      for (float along : {1.0f, -1.0f}) {
        bodyProbe(ePoint3{side * wheelOffsetX, along * wheelOffsetY, h}, wheelRadius);
        // The cart's left is its local +x.
        if (query.materials().isKindTouched(SWAMP_WALL) || query.materials().isKindTouched(HURT_NO_RESPONSE))
          (side > 0 ? left : right) = true;
      }
    if (left) tippedLeft = true;
    if (right) tippedRight = true;
    if (left || right) {
      onRails = false;
      tippedByHand = true;
    }
    // Touched on both sides, the cart has no side to tip to, so it is derailed instead.
    // contactsAndFollowing then sends it to freeMove, while a cart touched on one side goes to
    // tippedStep unless it is a mining truck.
    if (left && right) {
      tippedLeft = tippedRight = tippedByHand = false;
      derailed = true;
    }
    // This comes last so that hitKestle overrides the tipping and derailing decided above.
    if (hitKestle) {
      tippedLeft = tippedRight = tippedByHand = derailed = false;
      onRails = true;
    }
  }
  if (marquise) {
    underMarquise = true;
  } else {
    underMarquise = marquiseLimit = false;
  }
}

// Tips the cart when a wheel hangs over a gap, unless the player leans hard enough against it.
// Leaning protects only at minVelToRoll or faster, and only one side: above 0.5 the right wheels,
// below -0.5 the left.
void eRailwayTrackPhysics::leanTipping() {
  const float lean = isWii ? std::fmax(-1.0f, std::fmin(1.0f, remoteAcceleration().y)) : -stick().x;
  const float s = speedAlongTrack();
  const bool protectsRight = s >= minVelToRoll && lean > LEAN_PROTECTS;
  const bool protectsLeft = s >= minVelToRoll && lean < -LEAN_PROTECTS;
  for (float side : {-1.0f, 1.0f}) {
    const bool protectedSide = side < 0 ? protectsRight : protectsLeft;
    for (float along : {-1.0f, 1.0f}) {
      const ePoint3 wheel = newSRP.pos + newSRP.rot.rotateVector(ePoint3{side * wheelOffsetX, along * wheelOffsetY, 0});
      int32_t ceilType, groundType;
      ePoint3 ceilPoint, ceilNormal, groundPoint, groundNormal;
      history->traceGroundAndCeiling(ceilType, ceilPoint, ceilNormal, groundType, groundPoint, groundNormal, wheel,
                                     nullptr);
      // A gap needs both no ground and a traced point over 150 below the rail: with the rail at
      // 1000, a point below 850.
      const bool gap = groundType == eHistory::NO_GROUND && groundPoint.z < railPoint.z - GAP_DEPTH;
      // The first wheel over a gap decides the side, since the later ones are skipped once a flag
      // is set; the right wheels are tried first.
      if (!gap || tippedLeft || tippedRight || protectedSide) continue;
      (side < 0 ? tippedRight : tippedLeft) = true;
      onRails = false;
      tippedByHand = true;
    }
  }
}

// Picks one way to move for the sub-step. tippedByHand is tested before onRails, so a tipped cart
// never follows the rails; a mining truck skips that case and moves freely once off them.
// offRailTime only grows here.
void eRailwayTrackPhysics::contactsAndFollowing(float dt, const ePoint3& drive) {
  if (!onRails || tippedLeft || tippedRight || tippedByHand || rolledOffRails || derailed) offRailTime += dt;
  if (tippedByHand && !isMiningTruck)
    tippedStep(dt);
  else if (onRails && !derailed)
    onRailsStep(dt, drive);
  else
    freeMove(dt);
}

// offRailTime is not reset here, so while it stays over the limit each call sends the message
// again, until the race is finished.
void eRailwayTrackPhysics::checkOffRailRespawn() {
  if (offRailTime <= RESPAWN_OFF_RAIL_TIME) return;
  respawnPending = true;
  if (!raceFinished) sendMsgByName(owner(), "respawn");
}

void eRailwayTrackPhysics::freeMove(float dt) {
  if (offRailTime < VIBRATION_PULSE_END) {
    // The count runs from 0 to 11, which makes six sub-steps on and six off.
    vibrationPulseCount = (vibrationPulseCount + 1) % (2 * VIBRATION_PULSE_SUB_STEPS);
    vibrationPulseOn = vibrationPulseCount < VIBRATION_PULSE_SUB_STEPS;
    vibrate(vibrationPulseOn ? 1 : 0);
  } else {
    stopVibration();
  }
  const float roll = eulerAnglesFromQuat(newSRP.rot).e1;
  const float radius = isMiningTruck ? MINING_TRUCK_PROBE_RADIUS : bodySphereRadius;
  const float along = isMiningTruck ? MINING_TRUCK_PROBE_Y : bodySphereRadius;
  const float h = isMiningTruck ? MINING_TRUCK_PROBE_Z : std::fabs(roll) > TILTED_PROBE_ROLL ? TILTED_PROBE_LIFT : 0;
  hardHit = false;
  // Two spheres, at the front end (-y) and then the back. The second is placed after the first
  // push has moved the cart.
  for (float end : {-1.0f, 1.0f}) {
    const ePoint3 local{0, end * along, h};
    // Taken before the push is added, because collisionResponse finds the contact point from where
    // the sphere was when it touched.
    const ePoint3 centre = newSRP.pos + newSRP.rot.rotateVector(local);
    const ePoint3 push = bodyProbe(local, radius);
    newSRP.pos += push;
    if (!isMiningTruck || tippedByHand || rolledOffRails) contactPush(push, dt);
    collisionResponse(centre, push, radius);
    if (push.length() > (isMiningTruck ? MINING_TRUCK_HARD_HIT : CART_HARD_HIT)) hardHit = true;
  }
  if (hardHit) {
    // Shared with tippedStep, so the two send the message only once between them while the flag
    // stays set.
    if (!obstacleSignalled) {
      obstacleSignalled = true;
      sendMsgByName(owner(), "hitObstacle");
    }
  } else {
    stopVibration();
  }
  checkOffRailRespawn();
}

void eRailwayTrackPhysics::tippedStep(float dt) {
  ePoint3& v = history->motionV;
  ePoint3& pos = newSRP.pos;
  const ePoint3 centre = pos + newSRP.rot.rotateVector(ePoint3{0, 0, bodySphereRadius});
  int32_t ceilType, groundType;
  ePoint3 ceilPoint, ceilNormal, groundPoint, groundNormal;
  history->traceGroundAndCeiling(ceilType, ceilPoint, ceilNormal, groundType, groundPoint, groundNormal, centre,
                                 nullptr);
  const float length = bodyPush.length();
  const ePoint3 side = newSRP.rot.rotateVector(ePoint3{tippedRight ? -length : length, 0, 0});
  const float roll = std::fabs(eulerAnglesFromQuat(newSRP.rot).e1) / E_DEG_TO_RAD;
  const bool nearGround = groundType != eHistory::NO_GROUND && pos.z - groundPoint.z < REST_GROUND_REACH;
  // Lying at rest: nearly still and rolled past 90 degrees, or with hardHit already set. This
  // branch sets hardHit again, so near the ground the cart stays in it until freeMove clears the
  // flag. Only the vertical part of the push is used, which keeps sideways pushes from shifting
  // the resting cart.
  if (((flat(v).length() < REST_SPEED && roll > REST_ROLL) || hardHit) && nearGround) {
    pos.z += bodyPush.z;
    v.x -= v.x * REST_FRICTION * dt;
    v.y -= v.y * REST_FRICTION * dt;
    const ePoint3 up{0, 0, bodyPush.z};
    bounceOff(up);
    contactPush(up, dt);
    hardHit = true;
  } else {
    if (length < SIDE_PUSH_LIMIT && roll < SIDE_ROLL_LIMIT && side.length() > SIDE_PUSH_LIMIT) {
      pos += side;
      bounceOff(side);
      contactPush(side, dt);
    }
    // The body's push-out holds a tipped cart out of the floor.
    pos += bodyPush;
    bounceOff(bodyPush);
    contactPush(bodyPush, dt);
  }
  if (length > TIPPED_HIT_PUSH) {
    vibrate(1);
    if (!obstacleSignalled) {
      obstacleSignalled = true;
      sendMsgByName(owner(), "hitObstacle");
    }
  } else {
    stopVibration();
  }
  // Any contact of the body rubs off level speed; the vertical speed is left to the bounce and the
  // push.
  if (!bodyPush.isZero()) {
    v.x -= v.x * TIPPED_FRICTION * dt;
    v.y -= v.y * TIPPED_FRICTION * dt;
  }
  checkOffRailRespawn();
}

// Turns a push-out into speed over dt and takes a tenth of the speed along it: with a push of 2
// upwards and a fall of 30, one unit of time adds 2 + 3, leaving a fall of 25.
void eRailwayTrackPhysics::contactPush(const ePoint3& d, float dt) {
  if (d.isZero()) return;
  ePoint3& v = history->motionV;
  const ePoint3 n = d.normalized();
  ePoint3 relative = v;
  // Against another cart's wall the speed counts relative to that cart, found from its last
  // movement; the floor on dt avoids dividing by zero.
  if (touchingWall && otherCart) relative -= (otherCart->world().pos - otherCartLastPosition) / std::fmax(dt, 1e-6f);
  v += (d - n * (NORMAL_SPEED_TAKEN * relative.dot(n))) * dt;
}

// Reflects only speed that runs against the push d. As n points into the surface, j is negative:
// at 20 into it, a restitution of 0.5 gives j = -30 and the cart leaves at 10, while 0 just stops
// it.
void eRailwayTrackPhysics::bounceOff(const ePoint3& d) {
  ePoint3& v = history->motionV;
  if (d.isZero() || v.dot(d) >= 0) return;
  const ePoint3 n = (-d).normalized();
  float e = 0;
  if (hitKestle)
    e = KESTLE_RESTITUTION;
  else if (cartHit && !isMiningTruck)
    e = CART_RESTITUTION;
  const float j = (1 + e) * -v.dot(n);
  v += n * j;
  if (hitKestle) {
    // After hitting the kestle cart the speed must stay along the track, as the cart is still on
    // the rails.
    v = railTangent * v.dot(railTangent);
    return;
  }
  const float roll = std::fabs(eulerAnglesFromQuat(newSRP.rot).e1);
  // A tipped cart lying well over on nearly level floor also loses sliding speed in proportion to
  // the impact: j of -20 takes 19.6 from it.
  if (!isMiningTruck && tippedByHand && roll > TIPPED_SLIDE_ROLL && d.normalized().z > UPWARD_PUSH) {
    const ePoint3 slide = v - n * v.dot(n);
    v += slide.normalized() * (SLIDE_SHARE * j);
  }
}

// Gives the cart one impulse at the contact, changing both its speed and its turning rates. It
// does not move the cart, and d must point out of the surface.
void eRailwayTrackPhysics::collisionResponse(const ePoint3& centre, const ePoint3& d, float radius) {
  if (d.isZero()) return;
  ePoint3& v = history->motionV;
  const eQuat& rot = newSRP.rot;
  const ePoint3 n = d.normalized();
  // Carts other than mining trucks have their centre of mass raised along their own up axis, so a
  // push at the base also turns them.
  const ePoint3 mass = isMiningTruck ? newSRP.pos : newSRP.pos + rot.rotateVector(ePoint3{0, 0, CENTRE_OF_MASS_SHARE * radius});
  const ePoint3 contactPoint = centre - n * radius;
  const ePoint3 rho = contactPoint - mass;
  const ePoint3 omega = rot.rotateVector(rates());
  const bool wallOfCart = touchingWall && otherCart;
  ePoint3 contactVelocity = v + omega.cross(rho);
  if (wallOfCart) contactVelocity -= otherCart->world().pos - otherCartLastPosition;
  const float vn = contactVelocity.dot(n);
  if (vn > SEPARATING) return;
  // Resting contact gets no impulse; only a mining truck sliding faster than 0.1 loses a tenth of
  // its speed and rates.
  if (std::fabs(vn) <= SEPARATING) {
    const ePoint3 slide = contactVelocity - n * vn;
    if (isMiningTruck && slide.length() > SLIDING) {
      v -= v * SLIDE_LOSS;
      setRates(rates() * (1 - SLIDE_LOSS));
    }
    return;
  }
  const float e = wallOfCart ? 1.0f : 0.0f;
  // How easily the contact point gives way. A hit in line with the centre of mass leaves k at 1,
  // so 30 into a wall gives j = 30 and stops the cart; an off-centre hit raises k, and part of the
  // impulse goes into turning.
  float k = 1 + n.dot(applyInverseInertia(rot, rho.cross(n), isMiningTruck).cross(rho));
  if (wallOfCart) {
    const eQuat otherRot = otherCart->world().rot;
    const ePoint3 otherRho = contactPoint - otherCart->world().pos;
    k += n.dot(applyInverseInertia(otherRot, otherRho.cross(n), isMiningTruck).cross(otherRho));
  }
  const float j = -vn * (1 + e) / k;
  v += n * j;
  const ePoint3 turn = applyInverseInertia(rot, rho.cross(n * j), isMiningTruck);
  // The turn is worked out in world axes, while the rates are kept in the cart's own frame.
  setRates(rates() + toLocal(rot, turn));
}
