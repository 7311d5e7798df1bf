/*
 * Places a camera that trails an actor and turns into a first-person view on request. update calls
 * placeCamera, which works on the unfiltered m_eye, and then hands m_outputEye to the game camera.
 * The vector from target to eye carries the direction from frame to frame, while m_currentR and
 * m_currentH carry its horizontal length and height; stick, zones, back propagation and collisions
 * work on these. cut and resetView place the camera afresh, prepareBlendIn starts from where the
 * camera already is, and computePitchAndFov aims it.
 */
#include "camera/FollowCameraCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "camera/Binoculars.h"
#include "camera/CameraDeflector.h"
#include "camera/CameraZonePacket.h"
#include "camera/GameCamera.h"
#include "camera/SecondCameraTarget.h"
#include "camera/StrafeTarget.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/app/GlutDriver.h"
#include "engine/input/FrameState.h"
#include "engine/physics/Tracer.h"
#include "engine/render/GLUtil.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Group.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/scene/splitScreenView.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eFollowCameraCtrl, eFollowCameraCtrl, &eFollowCameraCtrl::classHandler)

namespace {
constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 2 * PI;
constexpr float DEG = PI / 180;
constexpr float R = eCameraIsectAction::CAMERA_RADIUS;
constexpr float SV_EASE_SCALE = 0.2f;
constexpr float SV_FOV_REFERENCE = 37.5f * DEG;
constexpr float SV_SPHERE_OFF_FACTOR = 0.9f;
constexpr float SV_OVERLAY_CLOSE = 20;
constexpr float SV_HERO_SHOW = 3;
constexpr float SV_ZOOM_RATE = 0.5f;
constexpr float SV_MIN_FOV = 5;
constexpr float SV_MAX_FOV = 75;
constexpr float SV_FREE_LOOK_SCALE = 200;
constexpr float TURN_LIMIT = 5 * DEG;
constexpr float ZONE_TURN = 4 * DEG;
constexpr float STRAFE_TURN = 15 * DEG;
constexpr float STRAFE_YAW_STEP = 15;
constexpr float ZOOM_RATE = 4;
constexpr float MIN_ZOOM_DISTANCE = 20;
constexpr float AUTO_SEARCH_STEEP = 90 * DEG;
constexpr float AUTO_SEARCH_STUCK = 45 * DEG;
constexpr float AUTO_LONG_FRAMES = 15;
constexpr float AUTO_SHORT_FRAMES = 5;
constexpr float AUTO_SEARCH_TUNING = 1000;
constexpr float BEHIND_EXTRA = PI / 16;
constexpr float BEHIND_FRAMES_PER_RADIAN = 5 / PI;
constexpr float BEHIND_SIDE_EPSILON = 0.001f;
constexpr float PRECIPICE_NZ = 0.34202015f;
constexpr float DEFLECT_SIDE_MIN = 150;
constexpr float RESPONSE_CEILING_MARGIN = 5;
constexpr float FIXED_PITCH_MAX = 20;
constexpr float STRAIGHT_LOOK = 0.001f;
// The debug lines at the bottom of the screen, above the collision query's.
constexpr int DEBUG_TEXT_X = 10;
constexpr int STICK_TEXT_Y = 104;
constexpr int DISTANCE_TEXT_Y = 86;
constexpr int OPTIMUM_TEXT_Y = 68;
constexpr int EYE_TEXT_Y = 50;

// Yaw 0 points along +y and grows toward +x, so (1, 0) gives 90 degrees. rotZ adds its angle to
// this yaw; both must keep the same sense, or turnToward would turn away from its goal.
float yawOf(const ePoint3& v) { return std::atan2(v.x, v.y); }
float horizontalLength(const ePoint3& v) { return std::hypot(v.x, v.y); }
ePoint3 rotZ(const ePoint3& v, float a) {
  const float c = std::cos(a), s = std::sin(a);
  return ePoint3{v.x * c + v.y * s, v.y * c - v.x * s, v.z};
}
// A vector with no horizontal part gives zero rather than a division by zero, so a camera straight
// above the target simply gets no horizontal offset.
ePoint3 unitXY(const ePoint3& v) {
  const float l = horizontalLength(v);
  return l > 0 ? ePoint3{v.x / l, v.y / l, 0} : ePoint3{0, 0, 0};
}
ePoint3 unit(const ePoint3& v) {
  const float l = v.length();
  return l > 0 ? v / l : v;
}
bool isMagic(float v) { return v == eFollowCameraCtrl::MAGIC; }
// Stops exactly on the target: 275 toward 280 by 6 gives 280. placeCamera relies on this when it
// compares with == to end the distance blend.
float approach(float v, float target, float step) {
  return v < target ? std::min(v + step, target) : std::max(v - step, target);
}
// Corrects by one turn at most, which is enough for the difference of two atan2 yaws: 340 degrees
// becomes -20.
float wrapPi(float a) {
  if (a > PI) a -= TWO_PI;
  if (a < -PI) a += TWO_PI;
  return a;
}
// Turns D about z toward yaw c by at most s.
void turnToward(ePoint3& D, float c, float s) {
  const float cur = yawOf(D);
  if (c > PI) c -= TWO_PI;
  // Takes the shorter way round. From 170 toward -170 degrees the raw difference of -340 wraps to
  // 20, and s then caps the step.
  const float e = std::clamp(wrapPi(c - cur), -s, s);
  if (e != 0) D = rotZ(D, e);
}
// A hook that is not set counts as a local game.
bool isNetworkGame() {
  const eCameraNetworkHooks& net = theCameraNetworkHooks;
  return net.isNetworkGame && net.isNetworkGame();
}
}  // namespace

struct SecondTargetHit {
  eSecondCameraTarget* target;
  ePoint3 position;
};

eFollowCameraCtrl::eFollowCameraCtrl() {
  m_fov.set(75);
  m_secondTargetInfluence.set(1);
  m_rStep.set(6);
  m_hStep.set(6);
  m_yawStep.set(0);
}

eFollowCameraCtrl::~eFollowCameraCtrl() {
  // end makes the same two calls and clears m_gameCamera, so this acts only on a controller
  // destroyed while it still holds a camera.
  if (m_gameCamera) {
    m_gameCamera->forgetController(this);
    m_gameCamera->forgetTarget(this);
  }
}

// The property may be empty or hold another kind of gadget; both give null, so callers test the
// result.
eBinoculars* eFollowCameraCtrl::binoculars() const {
  return m_svBinoculars && m_svBinoculars->isKindOf<eBinoculars>() ? static_cast<eBinoculars*>(m_svBinoculars)
                                                                    : nullptr;
}

// ---- optimum ----

float eFollowCameraCtrl::optimalR() const {
  // An explicit override beats the zone, and the zone beats the default. A negative m_zoneLength
  // means the zone is fading out: the default distance applies already, though m_zone is still
  // held for its direction.
  if (!isMagic(m_overrideR)) return m_overrideR;
  if (m_zone && m_zoneLength >= 0) return m_zone->optimalR;
  return m_defaultOptimalR;
}

float eFollowCameraCtrl::optimalH() const {
  if (!isMagic(m_overrideH)) return m_overrideH;
  if (m_zone && m_zoneLength >= 0) return m_zone->optimalH;
  return m_defaultOptimalH;
}

// Measured from the look height, not from the floor. With height 180, look height 120 and radius
// 280 the distance is about 286 and the pitch about 12 degrees.
float eFollowCameraCtrl::optimalDistance() const { return std::hypot(optimalH() - m_lookAtH, optimalR()); }
float eFollowCameraCtrl::optimalPitch() const { return std::atan2(optimalH() - m_lookAtH, optimalR()); }

// Sets the goal only; placeCamera then walks m_currentR and m_currentH toward it. MAGIC for either
// value hands that value back to the zone or the default.
void eFollowCameraCtrl::setOptimalRH(float r, float h) {
  m_rhBlend = true;
  m_overrideR = r;
  m_overrideH = h;
}

void eFollowCameraCtrl::setDefaultRH() {
  // With nothing overridden there is nothing to undo, and a needless blend would hold off stick
  // pitch and zoom while it runs.
  if (!isMagic(m_overrideR) || !isMagic(m_overrideH)) setOptimalRH(MAGIC, MAGIC);
}

// ---- zones ----

void eFollowCameraCtrl::setHint(eRefCounter* packetObject, eTransform* sender) {
  // A null packet, or an object of another type, means that the actor has left its zone.
  eCameraZonePacket* packet =
      packetObject && packetObject->isKindOf<eCameraZonePacket>() ? static_cast<eCameraZonePacket*>(packetObject) : nullptr;
  m_previousZone = nullptr;
  m_previousSender = nullptr;
  if (!packet && !m_zone) return;
  m_noCollide = sender && strstr(sender->name().c_str(), NO_COLLIDE_ZONE) != nullptr;
  m_rhBlend = true;
  // The zone's values also become the override. On leaving, MAGIC lets the default through again.
  m_overrideR = packet ? packet->optimalR : MAGIC;
  m_overrideH = packet ? packet->optimalH : MAGIC;
  if (!m_zone) {
    m_zone = packet;
    m_zoneSender = sender;
    m_zoneLength = ZONE_BLEND_TIME;
    m_zoneClock = 0;
    return;
  }
  if (!packet) {
    // The negative length makes tickZoneBlend count the clock down from the full time. Zone and
    // sender stay referenced until it passes zero, so that the direction can fade instead of
    // stopping short.
    m_zoneLength = -ZONE_BLEND_TIME;
    m_zoneClock = ZONE_BLEND_TIME;
    return;
  }
  // Only a zone that has a direction and has finished its blend is kept as the previous one. Its
  // turn fades out first and the new zone's direction waits for that; a zone replaced halfway
  // through its blend is dropped at once.
  if (m_zone->directionMode != eCameraZonePacket::NO_DIRECTION && m_zoneLength == 0) {
    m_previousZone = m_zone;
    m_previousSender = m_zoneSender;
  }
  if (packet == m_zone.get() && sender == m_zoneSender.get()) {
    // Re-entered while blending out: the blend-in continues from the weight reached.
    if (m_zoneLength < 0) m_zoneClock = std::max(0.0f, m_zoneClock);
    m_zoneLength = ZONE_BLEND_TIME;
    return;
  }
  m_zone = packet;
  m_zoneSender = sender;
  m_zoneLength = ZONE_BLEND_TIME;
  m_zoneClock = 0;
}

void eFollowCameraCtrl::tickZoneBlend(float dt) {
  // The sign of m_zoneLength holds the phase: positive fades in, negative fades out, and zero is
  // settled, which leaves the weight as it is.
  if (m_zoneLength == 0) return;
  float u;
  if (m_zoneLength > 0) {
    m_zoneClock += dt;
    if (m_zoneClock > m_zoneLength) {
      m_zoneLength = 0;
      u = 1;
      // The replaced zone's influence has faded out: the new zone's direction acts from now on.
      m_previousZone = nullptr;
      m_previousSender = nullptr;
    } else {
      u = m_zoneClock / m_zoneLength;
    }
  } else {
    m_zoneClock -= dt;
    if (m_zoneClock < 0) {
      m_zoneLength = 0;
      m_zone = nullptr;
      m_zoneSender = nullptr;
      m_previousZone = nullptr;
      m_previousSender = nullptr;
      u = 0;
    } else {
      u = m_zoneClock / ZONE_BLEND_TIME;
    }
  }
  m_zoneWeight = easeInOut(u, 0.5f, 0.5f);
}

// Jumps to the end of a running blend. A zone that was fading out is released and one that was
// fading in gets full weight, so a cut starts from a settled state.
void eFollowCameraCtrl::finishZoneBlend() {
  if (m_zoneLength < 0) {
    m_zone = nullptr;
    m_zoneSender = nullptr;
  }
  m_zoneClock = 0;
  m_zoneLength = 0;
  m_previousZone = nullptr;
  m_previousSender = nullptr;
  m_zoneWeight = m_zone ? 1.0f : 0.0f;
}

// ---- becoming current ----

void eFollowCameraCtrl::makeCurrent(bool switchNow) {
  // An actor may carry several of these controllers. The loop leaves the wish to be current on
  // this one only, and claimLocalCamera reads it on later network ticks.
  if (Actor* actor = owner())
    for (const eRefPtr<Gadget>& g : actor->gadgets)
      if (g && g->isKindOf<eFollowCameraCtrl>()) static_cast<eFollowCameraCtrl*>(g.get())->m_wantsCurrent = g.get() == this;
  eObserver* camera = owner() ? findPlayerCamera(owner()) : nullptr;
  // In a network game a missing player camera ends the call quietly, and claimLocalCamera can try
  // again; in a local game it is reported as an error.
  if (!owner() || (isNetworkGame() && !camera)) return;
  if (!camera || !camera->isKindOf<eGameCamera>()) error("eGameCamera not found.");
  m_gameCamera = static_cast<eGameCamera*>(camera);
  m_gameCamera->setController(this, switchNow, m_allowRedundantChanges);
}

float eFollowCameraCtrl::getVerticalFov() {
  const float f = m_currentFov * DEG;
  // With m_useFovX the angle is horizontal and must be converted through the tangent, not scaled.
  // At 75 degrees and an aspect of 4:3, tan(37.5) / 1.333 is about 0.575, which gives a vertical
  // angle of about 60 degrees.
  if (!m_useFovX) return f;
  const int w = getWindowWidth(), h = getWindowHeight();
  const float a = (h > 0 ? float(w) / float(h) : eCamera::FIXED_ASPECT) * splitScreenAspectScale;
  return 2 * std::atan(std::tan(f / 2) / a);
}

bool eFollowCameraCtrl::canStickYaw() {
  const bool zoneDirection = m_zone && m_zone->directionMode != eCameraZonePacket::NO_DIRECTION;
  // A zone with a direction steers the yaw itself, so the stick is refused here under the same
  // condition as in placeCamera.
  return m_rsActive && m_rsXDegsPerFrame != 0 && !zoneDirection;
}

float eFollowCameraCtrl::getSphBoundRadius() {
  // m_svFactor is 1 in the follow view and 0 in the full subjective view. Once a tenth of the
  // change is done, -1 is returned in place of a radius.
  if (m_svFactor < SV_SPHERE_OFF_FACTOR) return -1;
  const float distance = std::hypot(m_currentR, m_currentH - m_lookAtH);
  // The sphere shrinks in proportion as the camera comes closer than SPH_BOUND_FULL_DISTANCE: at
  // half that distance the radius is half. getSphBoundOffset moves the centre toward the look
  // height over the same range.
  return m_sphBoundRadius * std::min(distance / SPH_BOUND_FULL_DISTANCE, 1.0f);
}

float eFollowCameraCtrl::getSphBoundOffset() {
  const float distance = std::hypot(m_currentR, m_currentH - m_lookAtH);
  return lerpFloat(m_lookAtH, m_sphBoundOffset, std::min(distance / SPH_BOUND_FULL_DISTANCE, 1.0f));
}

ePoint3 eFollowCameraCtrl::getResponseTarget(const ePoint3& t) {
  // This is the point from which the collision response looks toward the eye. It starts at the
  // actor, may rise to a higher target point, and takes the floor's height when the pivot is
  // fixed.
  ePoint3 p = m_currentActorPos;
  if (m_useDummyTargetForResponse && t.z > p.z) p.z = t.z;
  if (m_fixedPivot) p.z = m_floorPoint.z;
  if (m_ceilingValid) {
    // Callers add m_cdrOffset to this point, so it is held low enough for the sum to stay 5 units
    // under the ceiling: a ceiling at 300 and an offset of 120 allow at most 175. The second clamp
    // must come last, so that under a very low ceiling the point does not sink below the actor.
    p.z = std::min(p.z, m_ceilingPoint.z - m_cdrOffset - RESPONSE_CEILING_MARGIN);
    p.z = std::max(p.z, m_currentActorPos.z);
  }
  return p;
}

void eFollowCameraCtrl::fitCameraBox() {
  if (!m_gameCamera || !m_gameCamera->getALBox()) return;
  const ePoint3 a = actorPosition();
  // A cube around the actor, with the distance to the eye as half its edge, holds every point at
  // that distance or nearer. It depends on m_eye, so it has to be refitted when the eye has moved
  // and before a collision query.
  const float h = (m_eye - a).length();
  m_gameCamera->getALBox()->setBoxCoords(a.x - h, a.y - h, a.z - h, a.x + h, a.y + h, a.z + h);
}

const eColliderList* eFollowCameraCtrl::cameraColliders() {
  // The list is rebuilt on each call and the result points into m_colliders, so it is valid only
  // until the next call. Without a camera or box the result is null.
  m_colliders.reset();
  if (m_gameCamera && m_gameCamera->getALBox()) m_colliders.emplace(*m_gameCamera->getALBox());
  return m_colliders ? &*m_colliders : nullptr;
}

// ---- cuts and blends ----

ePoint3 eFollowCameraCtrl::placementAtOptimum() {
  const eQuat actorRot = getActorRotation();
  float yaw = m_yawOverride;
  // A one-off yaw override wins, then strafing, which asks for the place straight behind the
  // actor. A negative m_forceViewYaw asks for no extra turn.
  if (isMagic(yaw)) yaw = m_strafeTarget && m_strafeTarget->isActive() ? 0 : m_forceViewYaw;
  // The lower bound is applied first, so the caps that follow may still bring the distance under
  // it. Scaling by m_svFactor last pulls the placement in to the target as the subjective view
  // takes over.
  float d = std::max(optimalDistance(), MIN_CUT_DISTANCE);
  if (m_useTargetPitch)
    d = std::min(d, TARGET_PITCH_DISTANCE_CAP);
  else if (m_svClock <= 0)
    d = std::min(d, m_distanceMemory);
  d *= m_svFactor;
  // The actor faces along its local -y, so a positive y offset lies behind it.
  const ePoint3 offset{0, d * std::cos(m_pitch), d * std::sin(m_pitch) + m_lookAtH};
  const eQuat frame = m_svFactor != 1 ? eQuat::slerp(m_baseRotation, actorRot, 1 - m_svFactor) : m_baseRotation;
  ePoint3 rotated;
  if (m_useTargetPitch) {
    rotated = frame.rotateVector(offset);
  } else {
    // Only the heading is taken from the rotation, read from the x axis; an actor that leans
    // forward or back does not tilt the camera's place. An unrotated x axis has yaw 90 degrees,
    // hence the quarter turn subtracted.
    const ePoint3 x = frame.rotateVector(ePoint3{1, 0, 0});
    rotated = rotZ(offset, yawOf(x) - PI / 2);
  }
  if (yaw >= 0) rotated = rotZ(rotated, yaw * DEG);
  return getTargetPoint() + rotated;
}

// Puts the eye straight at its optimum without a collision test; resetView adds that. The order
// matters: the target is reset before it is read, the zone blend is settled before the zone's
// values are copied, and the subjective view is ended before the placement, which scales by
// m_svFactor.
void eFollowCameraCtrl::cut() {
  m_dt = 1;
  eCameraTarget::resetTarget();
  finishZoneBlend();
  m_baseRotation = getActorRotation();
  m_previousTarget = getTargetPoint();
  m_currentR = m_zone ? m_zone->optimalR : m_defaultOptimalR;
  m_currentH = m_zone ? m_zone->optimalH : m_defaultOptimalH;
  m_overrideR = m_zone ? m_zone->optimalR : MAGIC;
  m_overrideH = m_zone ? m_zone->optimalH : MAGIC;
  m_rhBlend = false;
  endSubjectiveView(true);
  // Pitch and distance memory depend on the overrides set above, and placementAtOptimum reads
  // both, so they go between the two.
  m_pitch = optimalPitch();
  m_distanceMemory = optimalDistance();
  m_eye = placementAtOptimum();
}

void eFollowCameraCtrl::resetView() {
  if (m_collisionBox) m_collisionBox->setCenter(actorPosition());
  // A frozen camera keeps its eye. Only the filter and the clocks below are reset.
  if (!(m_isFrozen || m_frozenByMessage)) {
    finishZoneBlend();
    cut();
    fitCameraBox();
    const ePoint3 T = getTargetPoint();
    const ePoint3 rt = getResponseTarget(T);
    m_response.init();
    if (collisionsActive() && m_gameCamera) {
      eCameraIsectAction& cdr = eCameraIsectAction::instance();
      // Each pass starts from the result of the one before, so a push out of one surface that
      // leads into another can still be resolved. Only the first pass sets the flag that
      // placeCamera uses for a changed view.
      for (int i = 0; i < 3; ++i) {
        ePoint3 result = m_eye;
        cdr.cameraCDR(m_response, result, m_eye, rt, m_cdrOffset, cameraColliders(), i == 0, m_skipWater, -1,
                      false, 0);
        m_eye = result;
      }
    }
    // Taken from the resolved eye and not from the optimum; otherwise the next placeCamera would
    // push the eye straight back to where the collision moved it from.
    m_currentR = horizontalLength(m_eye - T);
    m_currentH = (m_eye - T).z;
    m_previousResponseTarget = rt;
  }
  resetSphericalSmoothing(m_viewerFilter);
  m_outputEye = m_eye;
  m_nearClock = 0;
  m_zLocked = false;
  m_previousActorPosition = actorPosition();
  m_forceBehind = false;
}

// Decides whether the camera may glide from its present place to this controller. True means it
// may, or that the camera is frozen or absent and nothing was done; false means resetView has
// already made a cut.
bool eFollowCameraCtrl::prepareBlendIn() {
  if (m_collisionBox) m_collisionBox->setCenter(actorPosition());
  m_forceBehind = false;
  if (m_isFrozen || m_frozenByMessage || !m_gameCamera) return true;
  m_dt = 1;
  finishZoneBlend();
  endSubjectiveView(true);
  const ePoint3 T = getTargetPoint();
  m_previousTarget = T;
  m_previousResponseTarget = getResponseTarget(T);
  m_baseRotation = getActorRotation();
  const ePoint3 cameraPos = m_gameCamera->local().pos;
  const ePoint3 look = m_gameCamera->look();
  // Looking down has a negative z but counts as a positive pitch, since pitch here is the height
  // of the eye over the target.
  m_pitch = -std::atan2(look.z, horizontalLength(look));
  m_distanceMemory = (cameraPos - T).length();
  // The goal lies on the same side of the target as the present camera, so the blend changes
  // distance and height but does not swing around the actor.
  const ePoint3 eye = T + unitXY(cameraPos - T) * optimalR() + ePoint3{0, 0, optimalH()};
  m_currentH = optimalH();
  m_currentR = optimalR();
  bool accepted = true;
  const float far = (eye - cameraPos).length();
  // Written as a negated less-than, so a distance that is not a number is refused as well.
  if (!(far < BLEND_IN_MAX_DISTANCE)) {
    printf("using makeCut(): NOT isDistLT(%g), dist = %g\n", double(BLEND_IN_MAX_DISTANCE), double(far));
    accepted = false;
  }
  if (accepted) {
    // m_eye is set early because fitCameraBox sizes the box from it. If the goal is then refused,
    // resetView computes the eye anew.
    m_eye = eye;
    fitCameraBox();
    m_response.init();
    ePoint3 result = eye;
    eCameraIsectAction::instance().cameraCDR(m_response, result, eye, m_previousResponseTarget, m_cdrOffset,
                                             cameraColliders(), false, m_skipWater, -1, false, 0);
    const float moved = (result - eye).length();
    if (!(moved < BLEND_IN_SAFE_DISTANCE)) {
      printf("using makeCut(): NOT isSafe, response dist = %g\n", double(moved));
      accepted = false;
    }
  }
  // Tests against the throw node's box, when there is one, whether the straight way from the goal
  // to the present camera is free.
  if (accepted && m_throwNode && m_throwNode->getALBox()) {
    eClosestDistanceTracer tracer(THROW_TRACE_GROUPS);
    if (!tracer.traceHit(eColliderList(*m_throwNode->getALBox()), eye, cameraPos)) {
      printf("using makeCut(): NOT canTrace\n");
      accepted = false;
    }
  }
  if (!accepted) {
    resetView();
    return false;
  }
  m_eye = eye;
  resetSphericalSmoothing(m_viewerFilter);
  m_outputEye = cameraPos;
  // Feeds the present camera position to the freshly reset filter with no time passed, so
  // smoothing starts there and not at the goal.
  smoothSphericalPosition(m_viewerFilter, cameraPos, getTargetPoint() + ePoint3{0, 0, m_lookAtH}, 0, false);
  return true;
}

// ---- the frame ----

void eFollowCameraCtrl::update(float dt) {
  if (m_isFrozen || m_frozenByMessage) return;
  placeCamera(dt);
  const ePoint3 previous = m_outputEye;
  m_outputEye = m_eye;
  if (!m_disableViewerFilter) {
    const ePoint3 anchor = getTargetPoint() + ePoint3{0, 0, m_lookAtH};
    // Read after placeCamera, which sets m_viewerFilterFast on each step of a turn behind the
    // actor. On the last step m_behindLength is already -1, and the flag alone still asks for the
    // fast rate.
    const bool fast = m_viewerFilterFast || m_behindLength > 0;
    // Read before the filter runs, because the call works on the same state.
    const bool wasReset = m_viewerFilter.reset;
    // The filter runs even in frames that do not use its result, so that its state follows the eye
    // and is current when a fast turn begins.
    const ePoint3 filtered = smoothSphericalPosition(m_viewerFilter, m_eye, anchor, dt, fast);
    // Within the turn limit the eye passes as it is, without the filter's angle rounding.
    const float limit = std::min(dt * (fast ? SPHERICAL_FAST_TURN : SPHERICAL_SLOW_TURN), SPHERICAL_FAST_TURN);
    const ePoint3 from = previous - anchor, to = m_eye - anchor;
    const float yawTurn = std::fabs(wrapPi(yawOf(to) - yawOf(from)));
    const float pitchTurn = std::fabs(std::atan2(to.z, horizontalLength(to)) - std::atan2(from.z, horizontalLength(from)));
    if (!wasReset && (yawTurn > limit || pitchTurn > limit)) m_outputEye = filtered;
  }
  m_viewerFilterFast = false;
  if (m_gameCamera) m_gameCamera->setPosition(m_outputEye);
}

bool eFollowCameraCtrl::secondTargetInfo(bool exactStepOnly, ePoint3& position, SecondTargetHit* hit) {
  if (!m_gameCamera) return false;
  // The first match in list order wins. With exactStepOnly, just those targets count whose yaw
  // step is exactly 1, which are the ones that take the view over at once.
  const auto& list = m_gameCamera->secondTargets();
  for (int i = 0; i < list.count(); ++i) {
    eRefCounter* entry = list[i].get();
    if (!entry || !entry->isKindOf<eSecondCameraTarget>()) continue;
    auto* target = static_cast<eSecondCameraTarget*>(entry);
    if (!target->m_active) continue;
    if (exactStepOnly && target->yawStepValue() != 1) continue;
    if (!target->influences(m_currentActorPos, position)) continue;
    hit->target = target;
    hit->position = position;
    return true;
  }
  return false;
}

void eFollowCameraCtrl::zoneDirectionTurn(ePoint3& D, float dt, bool hasSecondTarget, float secondYaw) {
  const bool previous = m_previousZone != nullptr;
  // While a replaced zone fades, it alone drives the turn with the remaining weight: at a new
  // weight of 0.25 it still acts with 0.75. The caller makes sure that the driving zone exists and
  // has a direction.
  eCameraZonePacket* zone = previous ? m_previousZone.get() : m_zone.get();
  eNode* sender = previous ? m_previousSender.get() : m_zoneSender.get();
  const float w = previous ? 1 - m_zoneWeight : m_zoneWeight;
  const ePoint3 T = getTargetPoint();
  // Without a usable sender the packet's point is taken as world coordinates.
  const eSRP world = sender && sender->isKindOf<eTransform>() ? static_cast<eTransform*>(sender)->world() : eSRP::identity();
  const ePoint3 P = world.transformPoint(zone->point);
  ePoint3 dir;
  // The direction runs from target to camera. A fixed one goes from the sender's origin through
  // the point; the next mode puts the camera on the point's side of the target, and the last puts
  // it on the far side.
  if (zone->directionMode == eCameraZonePacket::FIXED_DIRECTION)
    dir = P - world.pos;
  else if (zone->directionMode == eCameraZonePacket::SIDE_OF_POINT)
    dir = P - T;
  else
    dir = T - P;
  float c = yawOf(dir);
  float s;
  // With a second target the weight blends the two yaws and the result is applied at once.
  // Otherwise the weight scales the speed: one frame at weight 0.5 turns by 2 degrees at most.
  if (hasSecondTarget) {
    c = secondYaw + wrapPi(c - secondYaw) * w;
    s = TWO_PI;
  } else {
    s = dt * ZONE_TURN * w;
  }
  turnToward(D, c, s);
}

void eFollowCameraCtrl::applyDeflectors(ePoint3& E, const ePoint3& rt) {
  if (!m_gameCamera) return;
  const ePoint3 rz = rt + ePoint3{0, 0, m_cdrOffset};
  const auto& list = m_gameCamera->deflectors();
  for (int i = 0; i < list.count(); ++i) {
    if (!list[i] || !list[i]->isKindOf<eCameraDeflector>() || !list[i]->owner()) continue;
    auto* d = static_cast<eCameraDeflector*>(list[i]);
    const ePoint3 Q = d->owner()->world().pos;
    const ePoint3 P = Q - rz;
    const ePoint3 W = E - rz;
    // True when even the lowest edge of the deflector clears the lower end of the line from start
    // point to eye by more than the camera radius.
    const bool low = Q.z + std::min(d->m_h1, d->m_h1 + d->m_h12) > std::min(rz.z, E.z) + R;
    const float p2 = P.x * P.x + P.y * P.y;
    // The start point is too far away in plan for this deflector to matter, counting the camera's
    // radius.
    if (p2 > (d->m_r2 + R) * (d->m_r2 + R)) {
      d->stopDeflection(low);
      continue;
    }
    const ePoint3 pu = unitXY(P);
    const ePoint3 s1 = rotZ(pu, -PI / 2), s2 = rotZ(pu, PI / 2);
    // Picks the side on which the eye already lies, so the push does not drag it across the
    // deflector; a tie goes to the first side.
    const ePoint3 s = s1.dot(W) >= s2.dot(W) ? s1 : s2;
    if (P.x * W.x + P.y * W.y >= 0) {
      const float reach = std::max(horizontalLength(W), DEFLECT_SIDE_MIN);
      ePoint3 target{rz.x + s.x * reach, rz.y + s.y * reach, E.z};
      ePoint3 move = target - E;
      const float len = move.length();
      // Moves by a third of the camera radius at most per call, so the eye slides round over
      // several frames instead of jumping. Its height is untouched, as target and eye share the
      // same z.
      if (len > R / 3) move = move * (R / 3 / len);
      E = E + move;
    }
    if (p2 <= d->m_r2 * d->m_r2)
      d->startDeflection(m_dt, E.z - (Q.z - R + d->m_h1 + d->m_h12));
    else
      d->stopDeflection(low);
    // Uses the eye after the sideways push, so the height limit fits the place the eye really
    // takes.
    const float dq = horizontalLength(E - Q);
    float limit;
    bool limited = true;
    // Inside m_r1 the limit is m_h1, and from there to m_r2 it runs linearly to m_h1 + m_h12. With
    // radii 50 and 150, height 200 and an addition of 100, an eye 100 away gets 250. If only the
    // start point is within m_r2, the outer height applies.
    if (dq <= d->m_r2)
      limit = dq < d->m_r1 ? d->m_h1 : lerpFloat(d->m_h1, d->m_h1 + d->m_h12, (dq - d->m_r1) / (d->m_r2 - d->m_r1));
    else if (std::sqrt(p2) <= d->m_r2)
      limit = d->m_h1 + d->m_h12;
    else
      limited = false;
    if (limited) E.z = std::min(E.z, Q.z - R + limit + d->deflectionValue());
  }
}

void eFollowCameraCtrl::placeCamera(float dt) {
  eCameraIsectAction& cdr = eCameraIsectAction::instance();
  // Cleared on each call and set again only when the stick turns the camera, so the response does
  // not see an old turn.
  m_response.clearPlayerYaw();
  // Set before the early return below, so computePitchAndFov does not step the subjective view in
  // a frame that came through here.
  m_updatedThisFrame = true;
  const ePoint3 A = actorPosition();
  // 2: over a precipice the camera stays.
  const bool noGround = m_floorCode < 0 || std::fabs(m_floorNormal.z) < PRECIPICE_NZ;
  if (m_allowZLocking && m_currentActorPos.z + m_precipiceZLimit < m_eye.z && noGround) {
    // The target is stored only on entering the lock. computePitchAndFov keeps looking at that x
    // and y while the height goes on following the actor.
    if (!m_zLocked) m_lockedTarget = getTargetPoint();
    m_zLocked = true;
    return;
  }
  m_dt = dt;
  m_zLocked = false;
  // 3.
  tickZoneBlend(dt);
  // Uses the eye of the last update and must come before the collision queries further down, which
  // read the box.
  fitCameraBox();
  stepSubjectiveView(true);
  // 4.
  if (m_rhBlend || m_autoRemaining != 0) {
    const float oR = optimalR(), oH = optimalH();
    // Also runs during an automatic turn, so distance and height return to their optimum while the
    // camera swings round. The blend ends only when both values have arrived.
    m_currentR = approach(m_currentR, oR, m_rStep.getValue() * dt);
    m_currentH = approach(m_currentH, oH, m_hStep.getValue() * dt);
    if (m_currentR == oR && m_currentH == oH) m_rhBlend = false;
  }
  // 5.
  bool changed = false, fixedPitchRange = false, noStickPitch = false;
  bool collide = collisionsActive();
  // 6.
  SecondTargetHit hit{};
  ePoint3 secondPosition;
  // A target that takes the view over at once may also switch off collisions and stick pitch for
  // this frame.
  const bool hasSecondTarget = secondTargetInfo(true, secondPosition, &hit);
  float secondYaw = 0;
  if (hasSecondTarget) {
    secondYaw = yawOf(m_currentActorPos - hit.position);
    if (!hit.target->m_useCollision) {
      noStickPitch = true;
      collide = false;
    }
  }
  // 7.
  const bool svActive = m_svFactor != 1;
  float m = 1;
  if (svActive) {
    // Slows the stick as the view narrows, so a zoomed view stays easy to steer: 1 at 75 degrees
    // and about 0.29 at 20 degrees.
    m = std::sin(m_subjectiveFov * DEG / 2) / std::sin(SV_FOV_REFERENCE);
    changed = true;
  }
  const float yawInput = m_gameCamera ? m_gameCamera->yawInput() : 0;
  const float pitchInput = m_gameCamera ? m_gameCamera->pitchInput() : 0;
  const float secondInput = m_gameCamera ? m_gameCamera->secondInput() : 0;
  const float yawSpeed = m_rsXDegsPerFrame * yawInput * m;
  const float pitchSpeed = m_rsYDegsPerFrame * pitchInput * m;
  const bool zoneDirection = m_zone && m_zone->directionMode != eCameraZonePacket::NO_DIRECTION;
  float minPitch = m_rsYMinPitch * DEG, maxPitch = m_rsYMaxPitch * DEG;
  // A maximum of exactly 20 selects a special range that ends at level. A zone with a direction
  // widens it to the zone's own pitch: height 220, look height 120 and radius 280 allow about 20
  // degrees upward.
  if (m_rsYMaxPitch == FIXED_PITCH_MAX) {
    maxPitch = 0;
    fixedPitchRange = true;
    if (zoneDirection) {
      const float z = std::atan2(m_zone->optimalH - m_lookAtH, m_zone->optimalR);
      if (z < minPitch) minPitch = z;
      if (z > 0) maxPitch = z;
    }
  }
  // 8.
  if (m_rsActive && !m_rhBlend && !svActive) {
    if (m_rsYActive && !noStickPitch && pitchSpeed != 0) {
      float c = std::atan2(m_currentH - m_lookAtH, m_currentR);
      const float s = dt * pitchSpeed * DEG;
      // Testing the limit before the step means a pitch already outside the range is not snapped
      // back; it just cannot go further out.
      if (c > minPitch && pitchSpeed < 0) c = std::max(c + s, minPitch);
      if (c < maxPitch && pitchSpeed > 0) c = std::min(c + s, maxPitch);
      // Taken before the two values are rewritten, so the eye moves on an arc around the look
      // height. At distance 286, a pitch of 30 degrees gives radius 248 and height 263 for a look
      // height of 120.
      const float d = std::hypot(m_currentR, m_currentH - m_lookAtH);
      const float before = m_currentH;
      m_currentR = d * std::cos(c);
      m_currentH = d * std::sin(c) + m_lookAtH;
      if (m_currentH != before) changed = true;
    }
    if (secondInput != 0) {
      const float c = std::atan2(m_currentH - m_lookAtH, m_currentR);
      // Zoom changes the distance by up to 4 units per frame at an input of 1 and keeps the pitch.
      // The lower bound keeps the eye from reaching the look point, where the pitch would be lost.
      const float d = std::max(std::hypot(m_currentR, m_currentH - m_lookAtH) + secondInput * ZOOM_RATE * dt,
                               MIN_ZOOM_DISTANCE);
      m_currentR = d * std::cos(c);
      m_currentH = d * std::sin(c) + m_lookAtH;
    }
    if ((pitchSpeed != 0 || secondInput != 0) && isKeyToggled(DEBUG_TEXT_KEY))
      printfAt(DEBUG_TEXT_X, STICK_TEXT_Y, "cPitch = %.2f, cDist = %.2f, _cH = %.2f, _cR = %.2f",
               double(std::atan2(m_currentH - m_lookAtH, m_currentR)),
               double(std::hypot(m_currentR, m_currentH - m_lookAtH)), double(m_currentH), double(m_currentR));
  }
  // 9, 10.
  m_freeLookPitch += pitchSpeed * dt;
  const ePoint3 T = getTargetPoint();
  // 11.
  const ePoint3 v = (A + ePoint3{0, 0, m_lookAtH}) - m_eye;
  const float vxy = horizontalLength(v);
  // When the camera is very near and the actor rises, the eye is lifted by the same amount, so the
  // actor does not climb into it. m_currentH goes along, or the height would be put back further
  // down.
  if (vxy > 0 && vxy < NEAR_CAMERA_DISTANCE && v.length() < NEAR_CAMERA_DISTANCE && A.z > m_previousActorPosition.z) {
    const float rise = A.z - m_previousActorPosition.z;
    m_eye.z += rise;
    m_currentH += rise;
  }
  m_previousActorPosition = A;
  // 12.
  const ePoint3 motion = T - m_previousTarget;
  // The old eye is seen from the new target, so an actor walking away drags the camera along and
  // one walking sideways swings its direction.
  ePoint3 D = m_eye - T;
  // 13.
  const bool strafing = m_strafeTarget && m_strafeTarget->isActive();
  float frontYaw, yawStep;
  bool keepDirection;
  if (strafing) {
    frontYaw = 0;
    yawStep = STRAFE_YAW_STEP;
    keepDirection = true;
  } else {
    frontYaw = m_forceViewYaw;
    yawStep = m_yawStep.getValue();
    if ((frontYaw != -1 || yawStep != 0) && !(frontYaw >= 0))
      printf("WARNING: please specify non-negative frontViewYaw(%.1f) for nonzero yawStep(%.1f)\n", double(frontYaw),
             double(yawStep));
    keepDirection = m_keepDirection;
  }
  // 14.
  if (keepDirection && !m_secondTargetActive) {
    const float h = horizontalLength(D);
    ePoint3 xy{m_eye.x - m_previousTarget.x, m_eye.y - m_previousTarget.y, 0};
    const float l = horizontalLength(xy);
    if (l > 0 && l < h) xy = xy * (h / l);
    D.x = xy.x;
    D.y = xy.y;
  }
  // 15.
  const float dist = D.length();
  const ePoint3 toEye = m_eye - m_previousTarget;
  const float len = toEye.length();
  const ePoint3 n = unit(toEye);
  const float dxy = horizontalLength(D);
  const bool within = (D.z > 0 && std::tan(maxPitch) * dxy >= D.z) || (D.z <= 0 && std::tan(minPitch) * dxy <= D.z);
  float length;
  // Inside the pitch range the old pitch is kept with the new heading and the new distance, so
  // uneven ground does not nod the camera. Outside it the new pitch stands, with the old distance.
  if (within) {
    const ePoint3 h = unitXY(D) * std::sqrt(std::max(0.0f, 1 - n.z * n.z));
    D = ePoint3{h.x, h.y, n.z};
    length = dist;
  } else {
    D = unit(D);
    length = len;
  }
  // 16.
  const float a = dt * TURN_LIMIT;
  const float b = std::fabs(wrapPi(yawOf(D) - yawOf(n)));
  // Caps the change of heading caused by motion at 5 degrees per frame. If one frame brought 20
  // degrees, the direction goes a quarter of the way from the old one to the new. An old direction
  // straight up has no heading and is left out.
  if (b > a && horizontalLength(n) > 0) D = unit(n + (D - n) * (a / b));
  D = D * length;
  // 17.
  const bool motionNonZero = motion.x != 0 || motion.y != 0 || motion.z != 0;
  if (m_backPropagation && !m_rhBlend && (pitchSpeed == 0 || !m_rsActive) && motionNonZero) {
    const float oldL = horizontalLength(m_eye - m_previousTarget), newL = horizontalLength(D);
    const float g = newL - oldL, oR = optimalR(), oH = optimalH();
    // Motion may bring the radius nearer to its optimum but not past it: growing distance helps a
    // radius that is too short, shrinking distance one that is too long.
    if (g > 0 && m_currentR < oR) m_currentR = std::min(m_currentR + g, oR);
    if (g <= 0 && m_currentR > oR) m_currentR = std::max(m_currentR + g, oR);
    // The height's difference from the optimum shrinks with the old length over the new. With
    // optimum 180, height 240 and lengths 200 and 250, it becomes 180 + 60 * 0.8 = 228.
    if (g > 0 && newL > 0) m_currentH = oH + (m_currentH - oH) * oldL / newL;
  }
  // 18.
  if (std::fabs(D.z - m_currentH) >= 0.0001f || std::fabs(horizontalLength(D) - m_currentR) >= 0.0001f) {
    const ePoint3 h = unitXY(D) * m_currentR;
    D = ePoint3{h.x, h.y, m_currentH};
  }
  // 19.
  if (m_forceBehind) {
    // The request is used up even when the conditions below refuse it, so it cannot take effect in
    // some later frame.
    m_forceBehind = false;
    if (!m_rhBlend && m_behindLength <= 0 && m_rsActive && m_rsXActive) {
      changed = true;
      const ePoint3 behind = getActorRotation().rotateVector(ePoint3{0, 1, 0});
      const float total = std::fabs(wrapPi(yawOf(D) - yawOf(behind)));
      if (total > 0.001f) {
        const float z = behind.cross(D).z;
        // Straight in front of the actor neither side is nearer; the camera turns one way rather than stay there.
        m_behindSign = z < -BEHIND_SIDE_EPSILON ? -1.0f : 1.0f;
        m_behindClock = 0;
        // The time grows with the angle: half a turn takes about 5.3 frames, a quarter turn about
        // 2.8.
        m_behindLength = (total + BEHIND_EXTRA) * BEHIND_FRAMES_PER_RADIAN;
        m_behindTotal = total;
        m_behindApplied = 0;
      }
      setOptimalRH(MAGIC, MAGIC);
    }
  }
  // 20.
  if (m_behindLength > 0) {
    changed = true;
    m_behindClock += dt;
    float u;
    if (m_behindClock >= m_behindLength) {
      u = 1;
      m_behindLength = -1;
    } else {
      u = m_behindClock / m_behindLength;
    }
    const float now = m_behindTotal * u;
    // Applies only what is new since the last step, so the steps add up to the whole angle
    // whatever dt was. The clock also runs while a zone holds the direction, so the turn does not
    // start late when the zone is left.
    const float step = (now - m_behindApplied) * m_behindSign;
    m_behindApplied = now;
    if (!zoneDirection) {
      m_viewerFilterFast = true;
      D = rotZ(D, step);
    }
  }
  // 21.
  if (yawSpeed != 0 && m_rsActive && m_rsXActive && !zoneDirection) {
    changed = true;
    D = rotZ(D, dt * yawSpeed * DEG);
    m_response.playerYaw = yawSpeed;
  }
  // 22.
  if (m_autoRemaining == 0 && m_gameCamera) {
    // Looks for a way out when the camera sits steeper than 45 degrees over the look height, or
    // when the last frames left it stuck. The steep case tries a quarter turn and the stuck case
    // half of that.
    float searchAngle = 0;
    bool longSearch = false;
    if (m_currentR < m_currentH - m_lookAtH && m_allowAutoYR) {
      searchAngle = AUTO_SEARCH_STEEP;
      longSearch = true;
    } else if (m_stuckRequest) {
      searchAngle = AUTO_SEARCH_STUCK;
    }
    if (searchAngle != 0) {
      float freeSpace[2];
      for (int side = 0; side < 2; ++side) {
        const ePoint3 c = unitXY(rotZ(D, side ? searchAngle : -searchAngle)) * optimalR() + ePoint3{0, 0, optimalH()};
        // The trial queries get their own record, so they leave the running response in m_response
        // untouched.
        eCameraResponseRecord fresh;
        ePoint3 point = T + c;
        cdr.cameraCDR(fresh, point, T + c, T, m_cdrOffset, cameraColliders(), true, m_skipWater,
                      AUTO_SEARCH_TUNING, false, 0);
        freeSpace[side] = ((T + ePoint3{0, 0, m_cdrOffset}) - point).length();
      }
      // Takes the side where the resolved eye ends farther from the start point; equal room gives
      // the positive turn.
      m_autoRemaining = freeSpace[1] < freeSpace[0] ? -searchAngle : searchAngle;
      m_autoClock = 0;
      m_autoLength = longSearch ? AUTO_LONG_FRAMES : AUTO_SHORT_FRAMES;
      m_overrideR = m_overrideH = MAGIC;
    }
  }
  // 23.
  if (m_autoRemaining != 0) {
    // m_autoRemaining holds the whole angle until the turn is over and is not counted down. So 45
    // degrees over 5 frames makes 9 degrees per frame, and 90 over 15 makes 6. The step is
    // computed first because the next test may clear the angle.
    const float step = m_autoRemaining * dt / m_autoLength;
    m_autoClock += dt;
    if (m_autoClock >= m_autoLength) m_autoRemaining = 0;
    D = rotZ(D, step);
  }
  // 24.
  const bool usePrevious = m_previousZone != nullptr;
  eCameraZonePacket* driving = usePrevious ? m_previousZone.get() : m_zone.get();
  if (driving && driving->directionMode != eCameraZonePacket::NO_DIRECTION) {
    zoneDirectionTurn(D, dt, hasSecondTarget, secondYaw);
  } else {
    m_secondTargetActive = false;
    if (strafing && m_strafeTarget->center && m_strafeTarget->center->owner()) {
      // The direction from the centre to the actor puts the actor between camera and centre, so
      // both stay in view.
      turnToward(D, yawOf(A - m_strafeTarget->center->owner()->world().pos), dt * STRAFE_TURN);
    } else {
      bool turned = false;
      if (m_gameCamera) {
        const auto& list = m_gameCamera->secondTargets();
        for (int i = 0; i < list.count(); ++i) {
          eRefCounter* entry = list[i].get();
          if (!entry || !entry->isKindOf<eSecondCameraTarget>()) continue;
          auto* target = static_cast<eSecondCameraTarget*>(entry);
          ePoint3 p;
          if (!target->m_active || !target->influences(m_currentActorPos, p)) continue;
          const float step = target->yawStepValue();
          const float influence = m_secondTargetInfluence.getValue();
          // A step of exactly 1 turns all the way at full influence; a smaller one is a share of
          // half a turn per frame, so 0.1 gives 18 degrees. Each influencing target turns the
          // result of the one before, so list order matters.
          const float limit = step == 1 ? influence * TWO_PI : step * dt * PI * influence;
          turnToward(D, yawOf(m_currentActorPos - p), limit);
          turned = true;
        }
      }
      // Read in the next frame, where it turns off keepDirection and prevents a subjective view.
      m_secondTargetActive = turned;
      // The slow return to the set angle behind the actor runs only when no second target has
      // turned the view.
      if (!turned && yawStep > 0) {
        const ePoint3 behind = getActorRotation().rotateVector(ePoint3{0, 1, 0});
        turnToward(D, wrapPi(yawOf(behind) + frontYaw * DEG), yawStep * dt * DEG);
      }
    }
  }
  // 25, 26.
  adjustDirection(D);
  // The request has had its chance in the search above; the collision part below may raise it
  // again for the next frame.
  m_stuckRequest = false;
  ePoint3 E = T + D;
  const ePoint3 rt = getResponseTarget(T);
  ePoint3 F = E;
  // 27.
  if (collide && m_gameCamera) {
    ePoint3 LP = getLookPoint();
    LP.z = std::max(LP.z, A.z + m_lookAtH);
    ePoint3 I = LP - E;
    // Applies only when the target stands still or does not move along the view, as when the actor
    // walks toward the camera.
    if (m_gameCamera->look().dot(motion) <= 0 && horizontalLength(I) != 0) {
      if (horizontalLength(I) < NEAR_CAMERA_DISTANCE) {
        // The lift grows with the time spent close, up to its cap, so the eye rises gradually over
        // the actor. In the first such frame it is 0.
        const float lift = fixedPitchRange ? 0 : std::min(m_nearClock, NEAR_CAMERA_MAX_LIFT);
        if (I.z > 0) {
          E.z = LP.z + lift;
          I.z = -lift;
        }
        if (I.length() < NEAR_CAMERA_DISTANCE) E = LP - unit(I) * NEAR_CAMERA_DISTANCE;
        // Stored again, since otherwise the next frame would bring the eye back inside the minimum
        // distance.
        m_currentR = horizontalLength(E - T);
        m_currentH = E.z - T.z;
        m_nearClock += dt;
      } else {
        m_nearClock = 0;
      }
    }
    // Deflectors move the wanted eye, so they must act before the collision response, which has
    // the last word on the final place.
    applyDeflectors(E, rt);
    const bool collided = cdr.cameraCDR(m_response, F, E, rt, m_cdrOffset, cameraColliders(), changed,
                                        m_skipWater, optimalDistance(), useAltStickMapping(), dt);
    if (!svActive) {
      const float before = std::hypot(m_currentR, m_currentH - m_lookAtH);
      float r2 = horizontalLength(F - T), h2 = (F - T).z - m_lookAtH;
      const float l2 = std::hypot(r2, h2);
      // A response may shorten the stored distance but not lengthen it. If it was 300 and the
      // result lies at 400, radius and height are both scaled by 0.75, which keeps the pitch.
      if (l2 > before && l2 > 0) {
        r2 *= before / l2;
        h2 *= before / l2;
      }
      m_currentR = r2;
      m_currentH = h2 + m_lookAtH;
      const float after = std::hypot(m_currentR, m_currentH - m_lookAtH);
      // Counts collisions in a row; one free frame starts it over. A search is asked for only
      // after more than STUCK_UPDATES of them, with the distance still shrinking, well under the
      // optimum and no input turning the view.
      m_stuckCount = collided ? m_stuckCount + 1 : 0;
      if (m_stuckCount > STUCK_UPDATES && before > after && !changed &&
          after < STUCK_DISTANCE_FRACTION * optimalDistance())
        m_stuckRequest = true;
    }
  } else {
    m_stuckCount = 0;
  }
  // 29, 30.
  m_previousResponseTarget = rt;
  m_previousTarget = T;
  m_eye = F;
  if (m_svFactor != 1) {
    // Zoom by input works only once the view is fully subjective, and the angle stays within 5 to
    // 75 degrees.
    if (m_svFactor == 0) m_subjectiveFov = std::clamp(m_subjectiveFov - secondInput * SV_ZOOM_RATE, SV_MIN_FOV, SV_MAX_FOV);
    m_currentFov = lerpFloat(m_subjectiveFov, m_normalFov, m_svFactor);
  } else {
    m_currentFov = m_fov.getValue();
  }
  publishDebug(T);
}

void eFollowCameraCtrl::publishDebug(const ePoint3& T) const {
  if (isKeyToggled(DEBUG_TEXT_KEY)) {
    printfAt(DEBUG_TEXT_X, DISTANCE_TEXT_Y, "cR: %.2f, cH: %.2f, targetDist: %.2f", double(m_currentR),
             double(m_currentH), double((m_eye - T).length()));
    printfAt(DEBUG_TEXT_X, OPTIMUM_TEXT_Y, "oR: %.2f, oH: %.2f", double(optimalR()), double(optimalH()));
    printfAt(DEBUG_TEXT_X, EYE_TEXT_Y, "eye at (%7.2f, %7.2f, %7.2f)", double(m_eye.x), double(m_eye.y),
             double(m_eye.z));
  }
  if (debugGraphPage() != DEBUG_GRAPH_PAGE) return;
  const ePoint3 lineOfSight = getLookPoint() - m_eye;
  setDebugGraphChannel(0, "(_currentH - 250.f) * 3.f + 80.f", (m_currentH - 250) * 3 + 80);
  setDebugGraphChannel(1, "(_currentR - 500.f) * 3.f + 70.f", (m_currentR - 500) * 3 + 70);
  setDebugGraphChannel(2, "_currentH / 10.f + 30.f", m_currentH / 10 + 30);
  setDebugGraphChannel(3, "_currentR / 10.f + 30.f", m_currentR / 10 + 30);
  setDebugGraphChannel(4, "_allowInterp * 5.f + 25.f", (m_rhBlend ? 1.0f : 0.0f) * 5 + 25);
  setDebugGraphChannel(5, "targetPos.z / 10.f + 0.f", T.z / 10);
  setDebugGraphChannel(6, "los.z / 10.f + 20.f", lineOfSight.z / 10 + 20);
}

// ---- subjective view ----

void eFollowCameraCtrl::stepSubjectiveView(bool flag) {
  // No time has passed, so the clock and the messages tied to it stay as they are.
  if (m_dt == 0) return;
  eBinoculars* glasses = binoculars();
  const eGameCamera::CameraView* view = m_gameCamera ? m_gameCamera->topView() : nullptr;
  const bool wants = flag && ((m_gameCamera && m_gameCamera->lookButtonHeld()) || m_forceSubjectiveView);
  // Tested on each step and not only at the start, so a second target that becomes active during a
  // subjective view makes it run back.
  const bool mayStart = m_svAllowed && !m_secondTargetActive && !(view && view->camera);
  if (wants && mayStart) {
    if (m_svClock == 0) {
      m_freeLookPitch = 0;
      m_subjectiveFov = m_initialSubjectiveViewFov > 0 ? m_initialSubjectiveViewFov : m_normalFov;
      if (owner()) sendMsgByName(owner(), "beginSubjectiveView");
    }
    m_svClock = std::min(m_svClock + m_dt, m_svInterpTotal);
    // The actor is hidden and the binoculars opened partway through the move. The two flags make
    // each switch happen once, however long the button is held.
    if (m_svClock > m_svToggleTime) {
      if (m_heroVisible) {
        if (glasses) glasses->hideOwner();
        m_heroVisible = false;
      }
      if (!m_overlayShown) {
        if (glasses) glasses->openView();
        m_overlayShown = true;
      }
    }
  } else if (m_svClock > 0) {
    m_svClock = std::max(m_svClock - m_dt, 0.0f);
    // Runs only in the step that reaches zero, so the end message is sent once.
    if (m_svClock == 0) {
      if (owner()) sendMsgByName(owner(), "endSubjectiveView");
      m_currentFov = m_normalFov;
      if (glasses) glasses->disableView();
    }
    if (m_svClock < SV_OVERLAY_CLOSE && m_overlayShown) {
      if (glasses) glasses->closeView();
      m_overlayShown = false;
    }
    if (m_svClock < SV_HERO_SHOW && !m_heroVisible) {
      if (glasses) glasses->showOwner();
      m_heroVisible = true;
      const ePoint3 look = m_gameCamera ? m_gameCamera->look() : ePoint3{0, 1, 0};
      // The actor is turned to the heading the player looked at, so the follow view resumes behind
      // it. Looking straight up or down has no heading, and the rotation is then left alone.
      if (owner() && std::fabs(std::fabs(look.z) - 1) > STRAIGHT_LOOK) {
        eQuat q;
        q.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(std::atan2(-look.x, -look.y) * RADIANS_TO_ANGLE16));
        owner()->setRotation(q);
        eSRP world = owner()->world();
        world.rot = q;
        owner()->setWorldSRP(world);
      }
    }
  }
  // Turns the clock into the share of the follow view: clock 0 gives 1 and a full clock gives 0. A
  // total time of zero counts as the follow view instead of dividing by zero.
  m_svFactor = 1 - easeInOut(m_svInterpTotal > 0 ? m_svClock / m_svInterpTotal : 0, m_svEaseFrom * SV_EASE_SCALE,
                             m_svEaseTo * SV_EASE_SCALE);
}

void eFollowCameraCtrl::endSubjectiveView(bool announce) {
  // Without announce just the fields are reset, with no message to the owner and no call to the
  // binoculars; restart uses it so.
  if (announce) {
    eBinoculars* glasses = binoculars();
    if (m_svClock != 0 && owner()) sendMsgByName(owner(), "endSubjectiveView");
    if (!m_heroVisible && glasses) glasses->showOwner();
    if (m_overlayShown) {
      if (glasses) glasses->disableView();
      m_currentFov = m_normalFov;
    }
  }
  m_heroVisible = true;
  m_svClock = 0;
  m_overlayShown = false;
  m_svFactor = 1;
}

void eFollowCameraCtrl::computePitchAndFov(eGameCamera* camera, const ePoint3& lookPoint, float roll) {
  ePoint3 look = lookPoint;
  if (m_zLocked) {
    look.x = m_lockedTarget.x;
    look.y = m_lockedTarget.y;
  }
  // Reached when placeCamera did not run, as with a frozen camera. The false flag ignores the
  // button, so a subjective view still winds down.
  if (!m_updatedThisFrame) stepSubjectiveView(false);
  eCameraTarget::computePitchAndFov(camera, look, roll);
  if (m_svClock > 0) {
    const ePoint3 eye = camera->local().pos;
    const float d = (look - eye).length();
    ePoint3 v = unit(camera->look());
    // Turns the collected stick input into an angle that levels off: 200 gives 45 degrees, and 90
    // is not reached.
    const float free = std::atan2(m_freeLookPitch, SV_FREE_LOOK_SCALE);
    // The pitch moves from the one aimed at the actor to the free one as the subjective view takes
    // over, while the heading stays the camera's.
    const float elevation = lerpFloat(std::asin(std::clamp(v.z, -1.0f, 1.0f)), free, 1 - m_svFactor);
    const ePoint3 heading = unitXY(v);
    v = ePoint3{heading.x * std::cos(elevation), heading.y * std::cos(elevation), std::sin(elevation)};
    // Sits back from the look point by the remaining share of the distance, so at m_svFactor 0 the
    // eye is directly at its x and y. The height is eased separately.
    const float x = look.x - v.x * d * m_svFactor, y = look.y - v.y * d * m_svFactor;
    const float s = easeInOut(1 - m_svFactor, 0.5f, 1.0f);
    const float z = lerpFloat(eye.z, look.z - m_offsetZ.getValue() + m_svOffsetZ, s);
    camera->orientAlong(v, roll);
    camera->setPosition(ePoint3{x, y, z});
  }
  m_updatedThisFrame = false;
}

// ---- gadget life ----

void eFollowCameraCtrl::begin(Actor* actor, State* state) {
  // The base class goes first. The throw node and the strafe gadget are both optional, and their
  // users test for null.
  eCameraTarget::begin(actor, state);
  m_normalFov = m_currentFov = m_fov.getValue();
  m_throwNode = nullptr;
  if (actor && actor->getALBox()) m_throwNode = findNode(actor, eString("+throwR"));
  m_strafeTarget = actor ? static_cast<eStrafeTarget*>(actor->findGadget(eStrafeTarget::staticTypeInfo())) : nullptr;
}

void eFollowCameraCtrl::end() {
  // The camera holds this object as controller and as target, so both entries must be dropped
  // before the pointer is cleared.
  if (m_gameCamera) {
    m_gameCamera->forgetController(this);
    m_gameCamera->forgetTarget(this);
  }
  m_gameCamera = nullptr;
  eCameraTarget::end();
}

void eFollowCameraCtrl::claimLocalCamera() {
  const eCameraNetworkHooks& net = theCameraNetworkHooks;
  Actor* hero = net.localHero ? net.localHero() : nullptr;
  if (!m_wantsCurrent || !hero || owner() != hero) return;
  eObserver* camera = findPlayerCamera(owner());
  // Runs on each network tick but does nothing once the camera's controller belongs to the local
  // hero, so the cut happens only when it is needed.
  if (camera && camera->isKindOf<eGameCamera>() && static_cast<eGameCamera*>(camera)->controllerOwner() != hero)
    makeCurrent(true);
}

void eFollowCameraCtrl::update(eAnimate*) {
  if (!isNetworkGame()) return;
  claimLocalCamera();
  if (!theCameraNetworkHooks.isNetworkServer || !theCameraNetworkHooks.isNetworkServer()) return;
  // On the server, an actor with a forced subjective view is turned to its camera's heading on
  // each tick; its bound is then marked as out of date.
  if (!m_forceSubjectiveView || !owner()) return;
  eObserver* camera = findPlayerCamera(owner());
  if (!camera) return;
  const ePoint3 look = camera->look();
  eQuat q;
  q.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(std::atan2(-look.x, -look.y) * RADIANS_TO_ANGLE16));
  owner()->setRotation(q);
  owner()->invalidateBound();
}

void eFollowCameraCtrl::restart() {
  m_rhBlend = false;
  m_currentR = m_defaultOptimalR;
  m_currentH = m_defaultOptimalH;
  m_overrideR = m_overrideH = MAGIC;
  if (eScene* scene = eScene::current())
    for (FloatValue* v : {&m_fov, &m_secondTargetInfluence, &m_rStep, &m_hStep, &m_yawStep})
      v->setClock(&scene->eventSys());
  eCameraTarget::restart();
  m_baseRotation = eQuat::identity();
  m_behindLength = m_behindClock = -1;
  m_zone = m_previousZone = nullptr;
  m_zoneSender = m_previousSender = nullptr;
  m_zoneLength = m_zoneClock = 0;
  m_svAllowed = false;
  m_stuckRequest = false;
  m_stuckCount = 0;
  m_autoClock = 9999;
  m_autoRemaining = 0;
  m_collisionsEnabled = true;
  m_yawOffset = 0;
  m_secondTargetActive = false;
  m_noCollide = false;
  m_yawOverride = MAGIC;
  m_disableZBlendOnce = false;
  m_currentFov = m_normalFov;
  m_updatedThisFrame = false;
  m_frozenByMessage = false;
  m_viewerFilterFast = false;
  // No announcement, since the members are only being put back to their starting state.
  endSubjectiveView(false);
}

// ---- script interface ----

int eFollowCameraCtrl::classHandler(eObject* object, eMsg* msg) {
  // One shared value serves to declare the animated properties, as no object is needed while they
  // are listed.
  static FloatValue declaration;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  using F = eFollowCameraCtrl;
  struct Animated {
    const char* name;
    size_t place;
    float defaultValue;
  };
  // The same table serves the listing and the later dispatch, so name, place and default must stay
  // in step with the members and with the values set in the constructor.
  const Animated animated[] = {{"fov", offsetof(F, m_fov), 75},
                               {"secondTargetInfluence", offsetof(F, m_secondTargetInfluence), 1},
                               {"rStep", offsetof(F, m_rStep), 6},
                               {"hStep", offsetof(F, m_hStep), 6},
                               {"yawStep", offsetof(F, m_yawStep), 0}};
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumBoolProp("useCollision", offsetof(F, m_useCollision), true);
    e->enumBoolProp("skipWater", offsetof(F, m_skipWater), true);
    e->enumBoolProp("isFrozen", offsetof(F, m_isFrozen), false);
    e->enumBoolProp("forceSubjectiveView", offsetof(F, m_forceSubjectiveView), false);
    e->enumBoolProp("useTargetPitch", offsetof(F, m_useTargetPitch), false);
    e->enumFloatProp("forceViewYaw", offsetof(F, m_forceViewYaw), -1);
    e->enumFloatProp("svInterpTotal", offsetof(F, m_svInterpTotal), 30);
    e->enumFloatProp("svToggleTime", offsetof(F, m_svToggleTime), 15);
    e->enumFloatProp("svEaseFrom", offsetof(F, m_svEaseFrom), 25);
    e->enumFloatProp("svEaseTo", offsetof(F, m_svEaseTo), 25);
    e->enumFloatProp("svPitchLerpBgn", offsetof(F, m_svPitchLerpBgn), 2);
    e->enumFloatProp("svPitchSpeed", offsetof(F, m_svPitchSpeed), 4);
    e->enumFloatProp("svYawSpeed", offsetof(F, m_svYawSpeed), 5);
    e->enumFloatProp("initialSubjectiveViewFov", offsetof(F, m_initialSubjectiveViewFov), -1);
    e->enumGadgetProp("svBinoculars", offsetof(F, m_svBinoculars), eBinoculars::staticTypeInfo());
    e->enumFloatProp("svOffsetZ", offsetof(F, m_svOffsetZ), 0);
    e->enumFloatProp("defaultOptimalR", offsetof(F, m_defaultOptimalR), 280);
    e->enumFloatProp("defaultOptimalH", offsetof(F, m_defaultOptimalH), 180);
    e->enumBoolProp("keepDirection", offsetof(F, m_keepDirection), false);
    e->enumFloatProp("rsXDegsPerFrame", offsetof(F, m_rsXDegsPerFrame), 7);
    e->enumFloatProp("rsYDegsPerFrame", offsetof(F, m_rsYDegsPerFrame), 1);
    e->enumFloatProp("rsYMinPitch", offsetof(F, m_rsYMinPitch), -15);
    e->enumFloatProp("rsYMaxPitch", offsetof(F, m_rsYMaxPitch), 60);
    e->enumBoolProp("rsActive", offsetof(F, m_rsActive), true);
    e->enumBoolProp("rsXActive", offsetof(F, m_rsXActive), true);
    e->enumBoolProp("rsYActive", offsetof(F, m_rsYActive), true);
    e->enumBoolProp("rsCanShowIcon", offsetof(F, m_rsCanShowIcon), true);
    e->enumFloatProp("cdrOffset", offsetof(F, m_cdrOffset), 120);
    e->enumBoolProp("backPropagation", offsetof(F, m_backPropagation), true);
    e->enumBoolProp("allowAutoYR", offsetof(F, m_allowAutoYR), false);
    e->enumBoolProp("useDummyTargetForResponse", offsetof(F, m_useDummyTargetForResponse), true);
    e->enumBoolProp("disableViewerFilter", offsetof(F, m_disableViewerFilter), false);
    e->enumBoolProp("useR2ToFB", offsetof(F, m_useR2ToFB), false);
    e->enumBoolProp("allowZLocking", offsetof(F, m_allowZLocking), true);
    e->enumFloatProp("precipiceZLimit", offsetof(F, m_precipiceZLimit), 800);
    e->enumBoolProp("allowRedundantChanges", offsetof(F, m_allowRedundantChanges), false);
    e->enumBoolProp("useFovX", offsetof(F, m_useFovX), false);
    for (const Animated& a : animated) declaration.handleClassMsg(nullptr, a.place, a.name, msg, a.defaultValue);
    e->enumEvent("beginSubjectiveView", nullptr);
    e->enumEvent("endSubjectiveView", nullptr);
    for (const char* name : {"enableSubjectiveView", "disableSubjectiveView", "cut", "leaveCameraZone", "makeCurrent",
                             "scheduleCurrent", "setDefaultRH", "enableCollisions", "disableCollisions",
                             "disableZBlendOnce", "freezeCamera", "unfreezeCamera", "resetCameraTarget"})
      e->enumMessage(name, nullptr);
    e->enumMessage("enterCameraZone", eCameraZonePacket::staticTypeInfo());
    e->enumMessage("setOptimalRH", eFloatPair::staticTypeInfo());
    e->enumMessage("setPosRotCamera", eNode::staticTypeInfo());
    e->enumMessage("setPosRotCameraYaw", eNode::staticTypeInfo());
    e->enumMessage("setCameraYawOffset", eFloat::staticTypeInfo());
    return eCameraTarget::classHandler(object, msg);
  }
#pragma GCC diagnostic pop
  if (!object || !object->isKindOf<eFollowCameraCtrl>()) return eCameraTarget::classHandler(object, msg);
  auto* self = static_cast<eFollowCameraCtrl*>(object);
  // Stays null for a message without a value, so each handler that needs one tests it and its type
  // before the cast.
  eRefCounter* value = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
  if (msg->is("enableSubjectiveView")) return self->m_svAllowed = true, 1;
  if (msg->is("disableSubjectiveView")) return self->m_svAllowed = false, 1;
  if (msg->is("cut")) return self->cut(), 1;
  if (msg->is("makeCurrent")) return self->makeCurrent(true), 1;
  if (msg->is("scheduleCurrent")) return self->makeCurrent(false), 1;
  if (msg->is("setOptimalRH")) {
    if (value && value->isKindOf<eFloatPair>())
      self->setOptimalRH(static_cast<eFloatPair*>(value)->first, static_cast<eFloatPair*>(value)->second);
    return 1;
  }
  if (msg->is("setDefaultRH")) return self->setDefaultRH(), 1;
  if (msg->is("enableCollisions")) return self->m_collisionsEnabled = true, 1;
  if (msg->is("disableCollisions")) return self->m_collisionsEnabled = false, 1;
  if (msg->is("disableZBlendOnce")) return self->m_disableZBlendOnce = true, 1;
  if (msg->is("freezeCamera")) return self->m_frozenByMessage = true, 1;
  if (msg->is("unfreezeCamera")) return self->m_frozenByMessage = false, 1;
  if (msg->is("resetCameraTarget")) return self->resetTarget(), 1;
  if (msg->is("forceCameraBehind")) return self->m_forceBehind = true, 1;
  if (msg->is("setCameraYawOffset")) {
    if (value && value->isKindOf<eFloat>()) self->m_yawOffset = static_cast<eFloat*>(value)->value;
    return 1;
  }
  if (msg->is("setPosRotCamera") || msg->is("setPosRotCameraYaw")) {
    if (self->owner() && value) {
      // The owner is rotated first because resetView reads its rotation to find the place behind
      // it.
      eRefMsg rot("setRot", value);
      self->owner()->receiveMsg(&rot);
    }
    // Holds for this one reset only and goes back to MAGIC afterwards. 0 places the camera
    // straight behind the actor, and the other message adds the stored offset in degrees.
    self->m_yawOverride = msg->is("setPosRotCamera") ? 0 : self->m_yawOffset;
    self->resetView();
    self->m_yawOverride = MAGIC;
    return 1;
  }
  for (const Animated& a : animated) {
    FloatValue* v = reinterpret_cast<FloatValue*>(reinterpret_cast<char*>(self) + a.place);
    // A result of -1 means that this value did not take the message, so the search goes on and
    // finally ends in the base class.
    if (int r = v->handleClassMsg(object, a.place, a.name, msg, a.defaultValue); r != -1) return r;
  }
  return eCameraTarget::classHandler(object, msg);
}
