/*
 * Keeps the point that a camera looks at on or above an actor, and aims the camera at it. Each
 * update traces floor and ceiling around the actor, then moves the target between the previous and
 * the new positions by a fraction t, and height jumps go into a decaying offset instead of showing
 * at once. updateTracePoint relies on what storePreviousPosition and updateActorTransform recorded
 * before it. computePitchAndFov then averages recent view samples and places the camera. On a
 * network host, height shifts and pins also go out as messages, which replicatedCall applies to
 * the same fields.
 */
#include "camera/CameraTarget.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "camera/GameCamera.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/gadgets/ExtraAlbox.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eCameraTarget, eCameraTarget, &eCameraTarget::classHandler)

namespace {
constexpr float DEFAULT_LOOK_DIR_FALLBACK_LIMIT = 0.5f;

// False as soon as either hook is unset, so without a network layer shifts simply stay in
// m_pendingShift.
bool isNetworkHost() {
  const eCameraNetworkHooks& net = theCameraNetworkHooks;
  return net.isNetworkGame && net.isNetworkGame() && net.isNetworkServer && net.isNetworkServer();
}

float horizontalLength(const ePoint3& v) { return std::hypot(v.x, v.y); }
}  // namespace

eCameraTarget::eCameraTarget() {
  m_offsetH.set(0);
  m_offsetZ.set(0);
}

ePoint3 eCameraTarget::actorPosition() const { return owner() ? owner()->world().pos : ePoint3{0, 0, 0}; }

void eCameraTarget::begin(Actor* actor, State* state) { Gadget::begin(actor, state); }

// Prefers the box of the extra gadget and falls back to the actor's own. The result may stay null,
// and traceFloorAndCeiling then skips its traverse.
void eCameraTarget::findCollisionBox() {
  m_collisionBox = nullptr;
  if (!owner()) return;
  if (auto* extra = static_cast<eExtraAlbox*>(owner()->findGadget(eExtraAlbox::staticTypeInfo())))
    if (extra->boxGroup()) m_collisionBox = extra->boxGroup()->getALBox();
  if (!m_collisionBox) m_collisionBox = owner()->getALBox();
  if (!m_collisionBox) error("no ALBox. use /prop misc.sphere.radius = 1/ to create it...");
}

// Has to run before resetTarget, whose floor trace needs the collision box found here and whose
// choice of point reads m_tracePointEnabled.
void eCameraTarget::restart() {
  if (eScene* scene = eScene::current()) {
    m_offsetH.setClock(&scene->eventSys());
    m_offsetZ.setClock(&scene->eventSys());
  }
  m_tracePointEnabled = m_useTracePoint;
  m_floorNormal = ePoint3{0, 0, 1};
  m_floorCode = NO_FLOOR;
  m_sphBoundEnabled = true;
  m_pendingShift = 0;
  findCollisionBox();
  m_fallClock = 0;
}

void eCameraTarget::resetTarget() {
  m_offsetDuration = -1;
  m_offsetValue = 0;
  m_fallClock = 0;
  m_pendingShift = 0;
  m_isGround = false;
  m_fixedPivot = false;
  // resetFloor fills m_floorPoint and m_currentActorPos, and chooseTracePoint copies one of them,
  // so this order matters.
  resetFloor();
  chooseTracePoint();
  m_ceilingValid = false;
  // Forgets the filter history, so that views from before the reset don't pull on the next
  // averages.
  m_samplesFilled = 0;
}

ePoint3 eCameraTarget::getTargetPoint() {
  // m_offsetValue is the decaying remainder of a height jump. It is added only here, so
  // m_targetPoint itself already holds the final height while a blend runs.
  return m_targetPoint + ePoint3{0, 0, m_offsetValue + m_offsetH.getValue()};
}

eQuat eCameraTarget::getActorRotation() const { return owner() ? owner()->world().rot : eQuat::identity(); }

eString eCameraTarget::debugText() const {
  return eString(getTypeInfo()->name) + ": " + (owner() ? owner()->name() : eString());
}

void eCameraTarget::resetFloor() {
  const ePoint3 a = actorPosition();
  if (m_collisionBox) m_collisionBox->setCenter(a);
  m_currentActorPos = m_previousActorPos = a;
  // Without ground the trace leaves the old floor height in place, which may belong to somewhere
  // else entirely, so the actor's position replaces it. Previous and new floor are then made
  // equal, leaving nothing to interpolate.
  if (!traceFloorAndCeiling()) {
    printf("eCameraTarget::resetFloor(): no ground: %i\n", m_floorCode);
    m_floorPoint = a;
  }
  m_previousFloorPoint = m_newFloorPoint = m_floorPoint;
}

void eCameraTarget::chooseTracePoint() { m_targetPoint = m_tracePointEnabled ? m_floorPoint : m_currentActorPos; }

// Sets floor, ceiling and ground state from one vertical trace. Returns false when there is
// neither water above nor a hit below; floor height and normal then keep their last values, and
// only x and y follow the actor.
bool eCameraTarget::traceFloorAndCeiling() {
  const ePoint3 a = actorPosition();
  eCameraVerticalTrace trace;
  trace.setExcludeMask(0);
  trace.setVerticalRange(a, -TRACE_BELOW, TRACE_ABOVE, TRACE_SPLIT);
  if (m_collisionBox) trace.traverseColliders(*m_collisionBox);
  const int32_t below = trace.belowCode();
  const int32_t above = trace.aboveCode();
  // A water hit above means that the surface is overhead. It then serves as the floor, not as a
  // ceiling.
  const bool water = above != eFreeDirTrace::NO_HIT && (above & WATER_FLAG) != 0;
  m_floorCode = below;
  m_isGround = below >= 0 || water;
  m_ceilingPoint = above != eFreeDirTrace::NO_HIT && !water ? trace.abovePoint() : a + ePoint3{0, 0, TRACE_ABOVE};
  m_ceilingValid = true;
  if (water) {
    m_floorPoint = trace.abovePoint();
    m_floorNormal = ePoint3{0, 0, 1};
    // The higher of the two wins, so a floor above the water surface is not lost.
    if (below != eFreeDirTrace::NO_HIT && trace.belowPoint().z > trace.abovePoint().z) m_floorPoint.z = trace.belowPoint().z;
    return true;
  }
  if (below == eFreeDirTrace::NO_HIT) {
    m_floorPoint.x = a.x;
    m_floorPoint.y = a.y;
    return false;
  }
  m_floorPoint = trace.belowPoint();
  m_floorNormal = trace.belowNormal();
  return true;
}

void eCameraTarget::updateActorTransform() {
  m_appliedShift = 0;
  // The trace starts from the actor's world position, so that has to be current first.
  if (Actor* actor = owner()) actor->computeWorldSRP();
  m_previousFloorPoint = m_floorPoint;
  const float z = m_floorPoint.z;
  traceFloorAndCeiling();
  // A pinned height must survive the trace; only x and y follow the new floor.
  if (m_fixedPivot) m_floorPoint.z = z;
  m_newFloorPoint = m_floorPoint;
}

// Hides a target jump of g. The new offset cancels the jump and keeps what was left of a running
// blend: with g = 30 and an offset of -10, c is 40 and the offset becomes -40, so the visible
// height stays at -10 from the old point. The duration grows as 2|c| up to a difference of about
// 4, then only logarithmically: 40 gives about 18.6 before the multiplier. For c = 0 the duration
// is 0, which counts as no blend.
void eCameraTarget::startOffsetBlend(float g) {
  const float c = g - m_offsetValue;
  m_offsetDuration = m_offsetInterpMult * std::min(2 * std::fabs(c), 5 * std::log(std::fabs(c) + 1));
  m_offsetClock = 0;
  m_offsetStart = c;
  m_offsetValue = -c;
}

void eCameraTarget::enableTracePoint() {
  if (m_tracePointEnabled) return warning("tracePoint already enabled");
  const float d = m_floorPoint.z - m_currentActorPos.z;
  if (d > 0) startOffsetBlend(adjustTraceDelta(-d));
  m_tracePointEnabled = true;
}

void eCameraTarget::disableTracePoint() {
  if (!m_tracePointEnabled) return warning("tracePoint already disabled");
  // The jump is measured from the old target height, so this must come before m_targetPoint is
  // overwritten.
  startOffsetBlend(adjustTraceDelta(-(m_targetPoint.z - m_currentActorPos.z)));
  m_targetPoint = m_currentActorPos;
  m_tracePointEnabled = false;
}

// Expects t to grow to 1 over the calls that follow one updateActorTransform; dt drives the blend
// and fall clocks.
void eCameraTarget::updateTracePoint(float dt, float t) {
  // Applies only the part of the shift not yet applied, so the calls of one update add up to it
  // once. A shift of 12 with t = 0.25 and then 1 adds 3 and then 9.
  const float s = m_pendingShift * t;
  const float delta = s - m_appliedShift;
  m_appliedShift = s;
  if (delta != 0) {
    m_floorPoint.z += delta;
    m_targetPoint.z += delta;
  }
  // The interpolation below overwrites the height, so a pinned floor keeps its value, including
  // the shift just added, through this copy.
  const float keptZ = m_floorPoint.z;
  m_floorPoint = t == 1 ? m_newFloorPoint : ePoint3::lerp(m_previousFloorPoint, m_newFloorPoint, t);
  if (m_fixedPivot) m_floorPoint.z = keptZ;
  const ePoint3 actor = actorPosition();
  m_currentActorPos = t == 1 ? actor : ePoint3::lerp(m_previousActorPos, actor, t);
  if (m_offsetDuration > 0) {
    m_offsetClock += dt;
    const float u = m_offsetClock / m_offsetDuration;
    if (u >= 1) {
      m_offsetDuration = -1;
      m_offsetValue = 0;
    } else {
      // Runs from -m_offsetStart towards 0 as the eased value goes from 0 to 1.
      m_offsetValue = m_offsetStart * (easeInOut(u, m_offsetEaseFrom, m_offsetEaseTo) - 1);
    }
  }
  // The property is the wish and m_tracePointEnabled the state. m_keepTracePointMode freezes the
  // state.
  if (!m_keepTracePointMode && m_useTracePoint != m_tracePointEnabled)
    m_useTracePoint ? enableTracePoint() : disableTracePoint();
  if (!m_tracePointEnabled) {
    m_targetPoint = m_currentActorPos;
    return;
  }
  const ePoint3 T{m_currentActorPos.x, m_currentActorPos.y, m_floorPoint.z};
  ePoint3 P = m_targetPoint;
  const ePoint3& n = m_floorNormal;
  const float L = horizontalLength(n);
  // The length test keeps flat floors from dividing by zero, and the limit on n.z keeps out steep
  // ones, where uxy, which equals |n.z| for a unit normal, gets small.
  if (std::fabs(n.z) >= SLOPE_NZ && m_floorCode >= 0 && L > 0.0001f) {
    // The unit uphill direction in the floor plane: a normal of (-0.6, 0, 0.8) gives (0.8, 0,
    // 0.6). The held height moves along it first, so that less of a walk on a ramp is left over as
    // a gap to blend.
    const ePoint3 u{-n.z * n.x / L, -n.z * n.y / L, L};
    const ePoint3 d = T - P;
    const float uxy = horizontalLength(u);
    const ePoint3 dn = d.length() > 0 ? d / d.length() : d;
    const float k = dn.dot(ePoint3{u.x, u.y, 0}) * horizontalLength(d) / uxy;
    P.z += k * L;
  }
  const float az = m_currentActorPos.z;
  const bool nearFloor = m_floorCode != NO_FLOOR && m_floorCode != HURT_LAVA &&
                         m_floorPoint.z - NEAR_FLOOR_BELOW <= az && az <= m_floorPoint.z + NEAR_FLOOR_ABOVE;
  float z;
  // A floor above the held height, or an actor close to the floor, puts the target on the floor at
  // once; the offset blend hides the step.
  if (P.z < T.z || nearFloor) {
    z = T.z;
    m_fallClock = 0;
    const float g = T.z - P.z;
    // Tiny gaps are ignored, and moderate ones don't restart a running blend. With dt = 1,
    // m_slopeEpsilon = 1 and m_maxZVelocity = 3, a gap of 2 starts a blend only if none is
    // running, while a gap of 4 always does.
    if (std::fabs(g) > m_slopeEpsilon * dt && (std::fabs(g) > m_maxZVelocity * dt || m_offsetDuration <= 0))
      startOffsetBlend(g);
  } else if (!m_fixedPivot && m_isGround && P.z - az > m_gravityZDist) {
    const float t0 = m_fallClock, t1 = t0 + dt;
    m_fallClock = t1;
    // Falls by the distance covered between the two clock times, stopping at the floor. With an
    // acceleration of 2 and dt = 1 the steps are 1, 3 and 5.
    z = std::max(T.z, P.z - 0.5f * m_gravityAccel * (t1 * t1 - t0 * t0));
  } else {
    // Holds the height while the actor is off the floor, so a jump doesn't lift the target with
    // it.
    m_fallClock = 0;
    z = P.z;
  }
  // Limits how far the target may stay above the actor, but only over walkable ground.
  if (z - az > HEIGHT_CAP && m_floorCode >= 0 && m_floorCode != HURT_LAVA && std::fabs(n.z) > WALKABLE_NZ)
    z = az + HEIGHT_CAP;
  m_targetPoint = ePoint3{T.x, T.y, z};
}

// Clears any pending shift, so shifts for the coming update have to be added after this call.
void eCameraTarget::storePreviousPosition() {
  m_previousActorPos = actorPosition();
  m_pendingShift = m_appliedShift = 0;
}

ePoint3 eCameraTarget::getLookPoint() const {
  const float h = m_lookAtH + const_cast<FloatValue&>(m_offsetZ).getValue();
  ePoint3 lift{0, 0, h};
  if (m_rotateLookAtH && owner()) lift = owner()->local().rot.rotateVector(lift);
  return const_cast<eCameraTarget*>(this)->getTargetPoint() + lift;
}

void eCameraTarget::addOffset(const ePoint3& from, const ePoint3& to) {
  m_pendingShift += to.z - from.z;
  if (isNetworkHost() && m_pendingShift != 0) {
    // The host sends the whole sum and keeps nothing pending; the shift counts again where
    // replicatedCall adds it.
    sendReplicated(RPL_SHIFT, m_pendingShift, true);
    m_pendingShift = 0;
  }
}

void eCameraTarget::sendReplicated(int index, float value, bool withValue) {
  if (!theCameraNetworkHooks.sendReplicatedCall) return;
  eRefPtr<eRefCounter> parameter;
  if (withValue) parameter = new eFloat(value);
  theCameraNetworkHooks.sendReplicatedCall(this, index, parameter.get());
}

void eCameraTarget::replicateHeightOffset(const ePoint3& p) {
  // Compared before the fields change, so that a repeated pin at the same height sends no message.
  if (isNetworkHost() && (!m_fixedPivot || m_floorPoint.z != p.z)) sendReplicated(RPL_PIN, p.z, true);
  m_fixedPivot = true;
  m_floorPoint = p;
}

void eCameraTarget::replicateOffsetReset() {
  m_fixedPivot = false;
  if (isNetworkHost()) sendReplicated(RPL_RELEASE, 0, false);
}

int eCameraTarget::replicatedCall(int index, eRefCounter* parameter) {
  // A missing parameter, or one that is not a float, counts as 0.
  const float value = parameter && parameter->isKindOf<eFloat>() ? static_cast<eFloat*>(parameter)->value : 0;
  switch (index) {
    case RPL_SHIFT:
      m_pendingShift += value;
      return 1;
    case RPL_PIN:
      m_fixedPivot = true;
      m_floorPoint.z = value;
      return 1;
    case RPL_RELEASE:
      m_fixedPivot = false;
      return 1;
    default:
      return -1;
  }
}

// Only reads the field of view. It turns the pitch just far enough to keep the actor's bounding
// sphere in view, then smooths the result over the recent samples.
void eCameraTarget::computePitchAndFov(eGameCamera* camera, const ePoint3& lookPoint, float roll) {
  const ePoint3 cameraPos = camera->local().pos;
  const ePoint3 d = lookPoint - cameraPos;
  const float dist2D = horizontalLength(d);
  float pitch = std::atan2(d.z, dist2D);
  const float radius = getSphBoundRadius();
  if (radius >= 0 && m_sphBoundEnabled) {
    const ePoint3 centre = m_currentActorPos + ePoint3{0, 0, getSphBoundOffset()};
    const ePoint3 v = centre - cameraPos;
    const float sphPitch = std::atan2(v.z, horizontalLength(v));
    const float sphHalf = std::atan2(radius, v.length());
    // Half the field of view, from degrees to radians.
    const float viewHalf = camera->fov() * 3.14159265f / 360;
    const float rel = sphPitch - pitch;
    if (rel > 0) {
      const float top = rel + sphHalf;
      // With a half view of 30 degrees, a sphere centred 20 degrees above the view axis and
      // spanning 15 to each side reaches 35, so the pitch rises by 5. The other branch mirrors
      // this for the lower edge.
      if (top > viewHalf) pitch += top - viewHalf;
    } else {
      const float bottom = sphHalf - rel;
      if (bottom > viewHalf) pitch -= bottom - viewHalf;
    }
  }
  // Makes room for the newest sample at index 0. The ranges overlap, so the copy must run from the
  // back.
  std::copy_backward(m_samples, m_samples + MAX_FILTER_SAMPLES - 1, m_samples + MAX_FILTER_SAMPLES);
  m_samples[0] = FilterSample{lookPoint, pitch, dist2D, cameraPos};
  m_samplesFilled = std::min(m_samplesFilled + 1, MAX_FILTER_SAMPLES);
  int n = std::clamp(std::min(getNumFilterSamples(), m_samplesFilled), 1, MAX_FILTER_SAMPLES);
  if (!(canFilter() && wantsSubsteps())) n = 1;
  float sumPitch = 0, sumDist = 0, sumZ = 0;
  ePoint3 sumDir{0, 0, 0};
  for (int i = 0; i < n; ++i) {
    const FilterSample& s = m_samples[i];
    sumPitch += s.pitch;
    sumDist += s.distance2D;
    sumZ += s.cameraPosition.z;
    // Summing whole vectors rather than angles avoids the wrap-around at a full turn; longer views
    // weigh more.
    sumDir = sumDir + (s.lookPoint - s.cameraPosition);
  }
  const float avgPitch = sumPitch / float(n), avgDist = sumDist / float(n), avgZ = sumZ / float(n);
  ePoint3 dir{sumDir.x, sumDir.y, 0};
  const float len = dir.length();
  if (len > 0) dir = dir / len;
  // After the division the squared length is about 1, or 0 if the views cancelled out or were
  // vertical, so this catches only the case without a direction.
  if (dir.squaredLength() < DEFAULT_LOOK_DIR_FALLBACK_LIMIT) {
    printf("WARNING: assert fail cmaDir2D.isNormalized()\n");
    dir = ePoint3{1, 0, 0};
  }
  const ePoint3 view{dir.x * std::cos(avgPitch), dir.y * std::cos(avgPitch), std::sin(avgPitch)};
  camera->orientAlong(view, roll);
  // Steps back from the current look point, not an averaged one, by the averaged distance; only
  // the height comes from the averaged camera positions.
  camera->setPosition(ePoint3{lookPoint.x - dir.x * avgDist, lookPoint.y - dir.y * avgDist, avgZ});
  // Overwrites the samples outside the window with the oldest one used, so a window that widens
  // later doesn't average in stale views.
  for (int i = n; i < MAX_FILTER_SAMPLES; ++i) m_samples[i] = m_samples[n - 1];
}

int eCameraTarget::classHandler(eObject* object, eMsg* msg) {
  static FloatValue declaration;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  using C = eCameraTarget;
  const size_t offsetHPlace = offsetof(C, m_offsetH), offsetZPlace = offsetof(C, m_offsetZ);
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumBoolProp("useTracePoint", offsetof(C, m_useTracePoint), true);
    e->enumBoolProp("keepTracePointMode", offsetof(C, m_keepTracePointMode), false);
    e->enumBoolProp("rotateLookAtH", offsetof(C, m_rotateLookAtH), false);
    e->enumFloatProp("lookAtH", offsetof(C, m_lookAtH), 120);
    e->enumFloatProp("sphBoundRadius", offsetof(C, m_sphBoundRadius), 80);
    e->enumFloatProp("sphBoundOffset", offsetof(C, m_sphBoundOffset), 70);
    e->enumFloatProp("slopeEpsilon", offsetof(C, m_slopeEpsilon), 1);
    e->enumFloatProp("maxZVelocity", offsetof(C, m_maxZVelocity), 3);
    e->enumFloatProp("offsetInterpMult", offsetof(C, m_offsetInterpMult), 1);
    e->enumFloatProp("offsetEaseFrom", offsetof(C, m_offsetEaseFrom), 10);
    e->enumFloatProp("offsetEaseTo", offsetof(C, m_offsetEaseTo), 40);
    e->enumFloatProp("gravityAccel", offsetof(C, m_gravityAccel), 2);
    e->enumFloatProp("gravityZDist", offsetof(C, m_gravityZDist), 20);
    e->enumIntProp("numFilterSamples", offsetof(C, m_numFilterSamples), MAX_FILTER_SAMPLES);
    e->enumFloatProp("slaveCameraBlendTime", offsetof(C, m_slaveCameraBlendTime), 45);
    e->enumBoolProp("canBlendOnChange", offsetof(C, m_canBlendOnChange), false);
    e->enumMessage("enableSphBound", nullptr);
    e->enumMessage("disableSphBound", nullptr);
    e->enumMessage("setActorPosAsTracePoint", nullptr);
    // Enumeration describes the class and not an instance, so a shared static value answers for
    // both members with a null object.
    declaration.handleClassMsg(nullptr, offsetHPlace, "offsetH", msg, 0);
    declaration.handleClassMsg(nullptr, offsetZPlace, "offsetZ", msg, 0);
    return defaultClassHandler(object, msg);
  }
#pragma GCC diagnostic pop
  if (!object || !object->isKindOf<eCameraTarget>()) return defaultClassHandler(object, msg);
  auto* self = static_cast<eCameraTarget*>(object);
  if (msg->is("enableSphBound")) return self->m_sphBoundEnabled = true, 1;
  if (msg->is("disableSphBound")) return self->m_sphBoundEnabled = false, 1;
  if (msg->is("setActorPosAsTracePoint")) {
    // Moves the target without starting a blend, so the step is visible at once.
    self->m_targetPoint = self->m_floorPoint = self->actorPosition();
    return 1;
  }
  // A result of -1 means that the message was not for this value, and the next handler gets its
  // turn.
  if (int r = self->m_offsetH.handleClassMsg(object, offsetHPlace, "offsetH", msg, 0); r != -1) return r;
  if (int r = self->m_offsetZ.handleClassMsg(object, offsetZPlace, "offsetZ", msg, 0); r != -1) return r;
  return defaultClassHandler(object, msg);
}
