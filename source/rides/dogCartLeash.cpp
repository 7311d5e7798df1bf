// The dog cart's leash: a chain of eleven points joined by springs, hung at the dog's "+smycz" node, fastened to
// the cart while whole and guided towards the straight line while taut, free and pushed out of the scene once
// broken; each step hands it to the leash display.
#include <cmath>

#include "engine/physics/SphereResponseIA.h"
#include "engine/physics/Tracer.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Transform.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"
#include "rides/DogCartPhysics.h"
#include "rides/DogCartSmycz.h"

namespace {
// Joins points `span` places apart; its rest length is span * LINK_REST, and the damping acts on
// the speed difference along the spring.
struct Spring {
  int span;
  float stiffness;
  float damping;
};
// The springs of span 2 and 3 push back when the chain folds, since folding brings their ends
// closer than their rest lengths of 110 and 165.
constexpr Spring SPRINGS[] = {{1, 0.5f, 0.0175f}, {2, 0.25f, 0.00875f}, {3, 0.165f, 0.005775f}};
constexpr float LINK_REST = 55;
constexpr float LAYOUT_SPACING = 110;
constexpr float SPREAD_SCALE = 10;
constexpr float FREE_END_WEIGHT = 5;
constexpr float FREE_END_PROBE = 50, LINK_PROBE = 15;
constexpr float GUIDE_POSITION = 0.5f, GUIDE_VELOCITY = 0.1f, CHAIN_DRAG = 0.25f;
constexpr int32_t NORMAL_SURFACE = 0;

constexpr int LAST = eDogCartPhysics::CHAIN_POINTS - 1;
}  // namespace

ePoint3 eDogCartPhysics::dogLeashVelocity() const {
  return dog->world().rot.rotateVector(ePoint3{0, -1, 0}) * dogSpeed;
}

ePoint3 eDogCartPhysics::leashFastening(const eSRP& cart) const { return cart.transformPoint(leashTarget->local().pos); }

// Lays the chain straight from the dog towards the fastening and spreads the velocities evenly
// between the two ends: with eleven points, point 5 gets the mean of the dog's and the cart's
// velocity.
void eDogCartPhysics::initChain() {
  const ePoint3 P0 = dogLeashNode->world().pos;
  const ePoint3 D = dogLeashVelocity();
  const ePoint3 g = (leashFastening(owner()->local()) - P0).normalized();
  const ePoint3 w = history->motionV - D;
  const float r = w.length() / SPREAD_SCALE;
  const ePoint3 wu = w.normalized();
  for (int k = 0; k <= LAST; ++k) {
    chainPoints[k] = P0 + g * (LAYOUT_SPACING * float(k));
    chainVelocities[k] = D + wu * (float(k) * r);
  }
  chainVelocities[0] = D;
  chainVelocities[LAST] = history->motionV;
}

// A point is moved only when the trace finds no ground for it but a surface of type 0 above; it
// then goes up onto that surface. In other cases, or without a history, it comes back unchanged.
ePoint3 eDogCartPhysics::liftOntoSurface(const ePoint3& point) {
  if (!history) return point;
  int32_t ceilType, groundType;
  ePoint3 ceilPoint, ceilNormal, groundPoint, groundNormalAt;
  history->traceGroundAndCeiling(ceilType, ceilPoint, ceilNormal, groundType, groundPoint, groundNormalAt, point,
                                 nullptr);
  return groundType == eHistory::NO_GROUND && ceilType == NORMAL_SURFACE ? ceilPoint : point;
}

ePoint3 eDogCartPhysics::probeDogSphere(const ePoint3& centre, const ePoint3& direction, float radius) {
  eSphereResponseIA& query = theDogCartResponse;
  query.beginQuery(radius, centre.x, centre.y, centre.z);
  query.setHitListener(owner());
  query.setReferenceDirection(direction.normalized());
  query.setExcludeMask(PROBE_EXCLUDED_GROUPS);
  query.materials().enableSurfaceKind(KILL_WATER, true);
  query.materials().enableSurfaceKind(GIRAFFE_WATER, true);
  if (eALBox* box = dog->getALBox()) query.traverseColliders(*box);
  query.resolveContacts();
  query.setHitListener(nullptr);
  return query.getDisplacement();
}

// Applies the push, less twice the velocity's part along it, as an acceleration over one sub-step.
// With a push of 3, a velocity of -4 along it and a step of 0.1 the result is -4 + (3 + 8) * 0.1 =
// -2.9.
ePoint3 eDogCartPhysics::pushedVelocity(const ePoint3& push, const ePoint3& v) const {
  const ePoint3 n = push.normalized();
  return v + (push - n * (2 * n.dot(v))) * subStepTime();
}

ePoint3 eDogCartPhysics::reflectedVelocity(const ePoint3& push, const ePoint3& v, float restitution) {
  const ePoint3 n = push.normalized();
  return v - n * (v.dot(n) * (1 + restitution));
}

// Sums the forces of all springs before any point moves, so the order of the springs does not
// change the motion. newSRP must already hold the cart's new placement, because a whole leash is
// pinned to it.
void eDogCartPhysics::stepLeash() {
  ePoint3* P = chainPoints;
  ePoint3* V = chainVelocities;
  const float h = subStepTime();
  const ePoint3 cartVelocity = history->motionV;
  P[0] = dogLeashNode->world().pos;
  if (!leashBroken) {
    P[LAST] = leashFastening(newSRP);
    V[LAST] = cartVelocity;
  }
  ePoint3 F[CHAIN_POINTS] = {};
  for (const Spring& s : SPRINGS)
    for (int i = 0; i + s.span <= LAST; ++i) {
      const int j = i + s.span;
      const ePoint3 d = P[j] - P[i];
      const float L = d.length();
      const ePoint3 u = L > 0 ? d / L : ePoint3{0, 0, 0};
      // A neighbour 110 away pulls with 0.5 * (110 - 55) = 27.5; one nearer than 55 pushes. Both
      // ends get the same force with opposite signs.
      const ePoint3 f = u * (s.stiffness * (L - LINK_REST * float(s.span))) + u * (s.damping * (V[j] - V[i]).dot(u));
      F[i] = F[i] + f;
      F[j] = F[j] - f;
    }
  if (leashBroken) F[LAST] = F[LAST] + ePoint3{0, 0, -FREE_END_WEIGHT};
  P[0] = dogLeashNode->world().pos;
  V[0] = dogLeashVelocity();
  if (leashBroken) P[LAST] = P[LAST] + probeDogSphere(P[LAST], V[LAST], FREE_END_PROBE);

  ePoint3 G[CHAIN_POINTS] = {};
  // Only a taut leash is drawn towards the straight layout that initChain uses; a slack one is
  // left to its springs and drag.
  if (!leashBroken && leashTaut) {
    const ePoint3 g = (leashFastening(owner()->local()) - P[0]).normalized();
    const ePoint3 w = cartVelocity - V[0];
    const float r = w.length() / SPREAD_SCALE;
    const ePoint3 wu = w.normalized();
    for (int k = 1; k <= LAST; ++k) {
      const ePoint3 T = P[0] + g * (LAYOUT_SPACING * float(k));
      const ePoint3 U = V[0] + wu * (float(k) * r);
      G[k] = (T - P[k]) * GUIDE_POSITION + (U - V[k]) * GUIDE_VELOCITY;
    }
  }
  // Point 0 stays on the dog's node, so the integration starts at 1; each position uses the
  // velocity just computed.
  for (int k = 1; k <= LAST; ++k) {
    V[k] = V[k] + (F[k] + G[k] - V[k] * CHAIN_DRAG) * h;
    P[k] = P[k] + V[k] * h;
  }
  if (leashBroken) {
    eALBox* box = owner()->getALBox();
    for (int k = 1; k <= LAST && box; ++k) {
      eClosestDistanceTracer tracer(TRACE_EXCLUDED_GROUPS);
      // A link that crosses a collider leaves its point as integrated; only points reached freely
      // from their predecessor are pushed out.
      if (tracer.traceHit(eColliderList(*box), P[k - 1], P[k])) continue;
      const ePoint3 push = probeDogSphere(P[k], V[k], LINK_PROBE);
      if (k < LAST) {
        P[k] = P[k] + push;
        V[k] = V[k] + push / h;
      }
      V[k] = pushedVelocity(push, V[k]);
      // Restitution 0 removes the velocity along the push, which leaves the point sliding along
      // the surface.
      V[k] = reflectedVelocity(push, V[k], 0);
      P[k] = liftOntoSurface(P[k]);
    }
  } else {
    // The integration has moved the last point too, so it is pinned to the cart again before the
    // chain is displayed.
    P[LAST] = leashFastening(newSRP);
    V[LAST] = cartVelocity;
  }
  if (leashGadget) leashGadget->placeChain(chainPoints);
}
