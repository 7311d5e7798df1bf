/*
 * Carries the hero along an EARWALK ceiling in short sub-steps of the root motion, which
 * computeMotion first turns towards the stick. The grip is the state kept between sub-steps and
 * frames: EARWALK found overhead moves it there, otherwise it slides along the nearest triangle
 * edge or stays put. Either way the feet end up hangHeight below it. The result goes to newSRP
 * and, while the state is active, to the camera target.
 */
#include "hero/EarWalkPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "camera/CameraTarget.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "engine/geometry/TriMesh.h"
#include "engine/input/PadGadget.h"
#include "engine/physics/TraceVariants.h"
#include "engine/scene/ALBox.h"
#include "engine/script/runtime/Actor.h"
#include "hero/History.h"

E_IMPLEMENT_TABLE_CLASS(eEarWalkPhysics, eEarWalkPhysics, &eEarWalkPhysics::handleClassMsg)

int eEarWalkPhysics::handleClassMsg(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("hangHeight", offsetof(eEarWalkPhysics, hangHeight), 110);
#pragma GCC diagnostic pop
  }
  return eBasePhysics::handleClassMsg(object, msg);
}

void eEarWalkPhysics::begin(Actor* actor, State* state) {
  ePhysics::begin(actor, state);
  cameraTarget = static_cast<eCameraTarget*>(actor->findGadget(&eClassTable::record(eClassRow::eCameraTarget)));
  ownState = state;
}

void eEarWalkPhysics::enterState(State* state) {
  ePhysics::enterState(state);
  if (state == ownState) inState = true;
}

void eEarWalkPhysics::leaveState(State* state) {
  if (state == ownState) {
    if (cameraTarget) cameraTarget->replicateOffsetReset();
    inState = false;
  }
  ePhysics::leaveState(state);
}

void eEarWalkPhysics::update(eAnimate* anim) {
  if (!inState) printf("update outside .enter/.leave pair.\n");
  ePhysics::update(anim);
}

void eEarWalkPhysics::restart() {
  reset();
  inState = false;
}

// Each call turns a tenth of the way from the start rotation to the stick's rotation, so a stick
// 90 degrees off turns the hero by 9. With the stick at rest the heading is kept.
ePoint3 eEarWalkPhysics::computeMotion() {
  eQuat rotation = startSRP.rot;
  if (pad && pad->isStickDeflected()) {
    const ePoint3& stick = pad->getStickVector();
    eQuat target = pad->getStickRotationInCamera(stick.x, stick.y);
    target.normalize();
    rotation = eQuat::slerp(rotation, target, STICK_TURN);
    rotation.normalize();
  }
  return moveWithRotation(rotation);
}

// 12 units give 3 sub-steps of 4; 80 give 10 of 8, as the cap lets long motions exceed SUB_STEP.
// The lower bound of 1 keeps move from dividing by zero.
int eEarWalkPhysics::subStepCount(const ePoint3& m) {
  return std::clamp(int(std::ceil(m.length() / SUB_STEP)), 1, MAX_SUB_STEPS);
}

void eEarWalkPhysics::move() {
  Actor* actor = owner();
  eALBox* box = actor->getALBox();
  const ePoint3 m = motion;
  const int n = subStepCount(m);
  const ePoint3 s = m / float(n);
  const ePoint3 hang{0, 0, hangHeight};
  ePoint3 pos = startSRP.pos;

  int32_t topCode, groundCode;
  ePoint3 top, topNormal, ground, groundNormal;
  history->traceGroundAndCeiling(topCode, top, topNormal, groundCode, ground, groundNormal, pos, nullptr);
  if (groundCode == KILL_WATER) history->raiseEnvFlag(eHistory::UNDER_KILL_WATER);

  eCorboIA& action = collisionAction;
  const ePoint3 w = m.normalized();
  for (int i = 0; i < n; ++i) {
    pos += s;
    action.setPosition(pos);
    // prepare clears the contacts of the previous sub-step, so it must precede the traversal;
    // processContacts then sorts what was recorded, and resolveWalls needs that sorted list.
    action.prepare();
    action.enableSurfaceKind(EARWALK, false);
    action.setKindFlag28(EARWALK, true);
    if (box) action.traverseColliders(*box);
    action.processContacts(0);
    if (action.touchedHurtKind()) history->raiseEnvFlag(eHistory::HURT_CONTACT);
    action.resolveWalls(0, 0);
    pos += action.push();
    if (action.blocked()) history->setGroundType(0);
    const ePoint3 u = action.push().normalized();
    action.computeCeilingAdjust(pos, hangHeight + CEILING_SHAPE_EXTRA);
    ceilingHit = action.ceilingPoint;
    const bool haveCeiling = action.ceilingCode >= 0;
    history->setCeilType(action.ceilingCode);
    // True when the push points more than 120 degrees away from the motion. The grip stays and the
    // remaining sub-steps are dropped.
    if (u.dot(w) < HEAD_ON) {
      pos = grip - hang;
      break;
    }
    // The height follows the ceiling: a hit at z 500 puts the feet at 390 with the default
    // hangHeight.
    if (haveCeiling && action.ceilingCode == EARWALK) {
      grip = ceilingHit;
      pos = grip - hang;
      continue;
    }
    // Starts from the last grip, not from pos, so this sub-step's free movement and push are
    // discarded.
    const ePoint3 c = grip - hang;
    ePoint3 p;
    if (slideOnEarTriangle(c, s, p)) {
      pos = p;
      grip = p + hang;
    } else {
      pos = c;
    }
  }
  newSRP.pos = pos;
  if (inState && cameraTarget) cameraTarget->replicateHeightOffset(pos - ePoint3{0, 0, cameraTarget->lookAtH()});
}

bool eEarWalkPhysics::traceEarCeiling(const ePoint3& p, ePoint3& hit, eNode** node, int32_t* triangle) {
  eHeroVerticalTrace trace;
  trace.setVerticalRange(p, 0, TRIANGLE_TRACE_REACH, 0);
  trace.setExcludeMask(TRACE_EXCLUDED_GROUPS);
  trace.setBelowFilters(true, true);
  if (eALBox* box = owner()->getALBox()) trace.traverseColliders(*box);
  if (trace.aboveCode() != EARWALK) return false;
  hit = trace.abovePoint();
  if (node) *node = trace.aboveNode();
  if (triangle) *triangle = trace.aboveTriangle();
  return true;
}

bool eEarWalkPhysics::slideOnEarTriangle(const ePoint3& c, const ePoint3& m, ePoint3& out) {
  ePoint3 hit;
  eNode* node = nullptr;
  int32_t triangle = -1;
  if (!traceEarCeiling(c, hit, &node, &triangle) || !node || triangle < 0 || !node->isKindOf<eTriMesh>()) return false;
  eTriMesh* mesh = static_cast<eTriMesh*>(node);
  if (!mesh->geoSet()) return false;
  ePoint3 v[3];
  getTriangleCorners(*mesh->geoSet(), triangle, v);
  const eTransform* t = mesh->getParentTransform();
  if (t)
    for (ePoint3& p : v) p = t->world().transformPoint(p);
  const ePoint3 normal = (v[1] - v[0]).cross(v[2] - v[0]).normalized();
  const ePoint3 grip = c + ePoint3{0, 0, hangHeight};
  int nearest = 0;
  float best = 0;
  // Measures the grip against the plane through each edge, perpendicular to the triangle. For
  // level corners (0,0), (100,0), (0,100) and a grip at (50,5) the distances are 5, about 31.8 and
  // 50, so the first edge wins.
  for (int k = 0; k < 3; ++k) {
    const ePoint3 edge = v[(k + 1) % 3] - v[k];
    const ePoint3 planeNormal = edge.cross(normal).normalized();
    const float distance = std::fabs((grip - v[k]).dot(planeNormal));
    if (k == 0 || distance < best) best = distance, nearest = k;
  }
  const ePoint3 along = (v[(nearest + 1) % 3] - v[nearest]).normalized();
  // The second trace runs up the same vertical from the hanging height, so the ceiling at q itself is found.
  const ePoint3 q = grip + along * m.dot(along);
  // With no EARWALK above q the slide is refused, out stays untouched and move keeps the old grip.
  if (!traceEarCeiling(q - ePoint3{0, 0, hangHeight}, hit, nullptr, nullptr)) return false;
  out = hit - ePoint3{0, 0, hangHeight};
  return true;
}
