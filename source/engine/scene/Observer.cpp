/*
 * Keeps a camera's orientation as pitch and yaw, as look, up and right vectors and as the local
 * rotation, and turns it into the projection, view matrix and culling planes of a frame. The
 * setters of the view rewrite these forms together and drop the cached heading and facing
 * rotations, which are rebuilt on request. In update the camera controller runs before the
 * transform. For drawing, prepareForDrawing loads projection and view matrix and then calls
 * buildFrustum; classifySphere reads the planes left by the latest buildFrustum.
 */
#include "engine/scene/Observer.h"

#include <cmath>

#include "core/io/Archive.h"
#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/platform/FrameCounters.h"
#include "engine/anim/Animate.h"
#include "engine/input/FrameState.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/CameraCtrl.h"
#include "engine/scene/splitScreenView.h"

E_IMPLEMENT_TABLE_CLASS(eObserver, eObserver, nullptr)

namespace {
// Angles for setAxisAngle16 count 65536 to the full turn: 90 degrees times 182.04445 is about
// 16384, the quarter turn.
constexpr int32_t QUARTER_TURN = 0x4000;
constexpr float DEGREES_TO_ANGLE16 = 182.04445f;
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr float RADIANS_TO_DEGREES = 57.295776f;
constexpr float FULL_TURN_DEGREES = 360;

eQuat axisRotation(const ePoint3& axis, int32_t angle) {
  eQuat q;
  q.setAxisAngle16(axis, angle);
  return q;
}

// The signed distance of p from the plane, as long as the plane's normal has length 1; positive on
// the side the normal points to.
float dot(const ePoint4& plane, const ePoint3& p) { return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w; }
}  // namespace

eObserver::eObserver(const ePoint3& position, float pitch, float yaw) {
  m_local.pos = position;
  setAngles(pitch, yaw);
  setName("Observer");
  setFlags(DEFAULT_OBSERVER_FLAGS);
}

eObserver::eObserver(const eObserver* source, Cloner& cloner)
    : eTransform(source, cloner),
      m_orbit(source->m_orbit),
      m_ortho(source->m_ortho),
      m_fov(source->m_fov),
      m_near(source->m_near),
      m_far(source->m_far),
      m_look(source->m_look),
      m_up(source->m_up),
      m_right(source->m_right),
      m_pitch(source->m_pitch),
      m_yaw(source->m_yaw),
      m_planeStamp(source->m_planeStamp),
      m_headingRot(source->m_headingRot),
      m_facingRot(source->m_facingRot) {
  for (int i = 0; i < VIEW_PLANE_COUNT; ++i) m_viewPlanes[i] = source->m_viewPlanes[i];
  for (int i = 0; i < GUARD_PLANE_COUNT; ++i) m_guardPlanes[i] = source->m_guardPlanes[i];
  for (int i = 0; i < 4; ++i) m_orthoWindow[i] = source->m_orthoWindow[i];
  // The controller goes through the cloner instead of being copied as a pointer like the plain
  // values above.
  m_cameraCtrl = cloner.cloneAs(source->m_cameraCtrl.get());
}

eObserver::~eObserver() = default;

// ---- camera controller ----

void eObserver::setCameraCtrl(eCameraCtrl* ctrl) {
  // Null is ignored, so a controller is taken off with releaseCameraCtrl, not by setting null.
  if (!ctrl || ctrl == m_cameraCtrl.get()) return;
  m_cameraCtrl = ctrl;
}

void eObserver::releaseCameraCtrl() { m_cameraCtrl.release(); }

eCameraCtrl* eObserver::getCameraCtrl() const { return m_cameraCtrl.get(); }

void eObserver::updateCameraCtrl(float step, float time) {
  if (m_cameraCtrl) m_cameraCtrl->update(this, step, time);
}

void eObserver::update(eAnimate* anim, float step, float time, const eSRP* parentWorld, bool moved) {
  // Both cached rotations derive from m_local.rot, so they are dropped on every update, paused or
  // not.
  clearFlags(HEADING_CACHED | FACING_CACHED);
  // Without an animation, or with a paused one, the controller stands still. It runs ahead of
  // eTransform::update so that its changes to the local transform are in place by then.
  if (anim && !anim->isPaused()) {
    const eFrameTimer timer(frameCounters.cameraSeconds);
    updateCameraCtrl(step, time);
  }
  eTransform::update(anim, step, time, parentWorld, moved);
}

// ---- view ----

void eObserver::setFov(float degrees) {
  m_ortho = 0;
  m_fov = degrees;
}

void eObserver::setOrtho(float left, float right, float bottom, float top) {
  m_ortho = 1;
  // The array order is right, left, bottom, top, which differs from the order of the parameters.
  m_orthoWindow[0] = right;
  m_orthoWindow[1] = left;
  m_orthoWindow[2] = bottom;
  m_orthoWindow[3] = top;
}

void eObserver::setClipPlanes(float nearDistance, float farDistance) {
  m_near = nearDistance;
  m_far = farDistance;
}

void eObserver::setAngles(float pitch, float yaw) {
  m_pitch = pitch;
  m_yaw = yaw;
  eQuat p = axisRotation(ePoint3{1, 0, 0}, int32_t(pitch * DEGREES_TO_ANGLE16));
  eQuat y = axisRotation(ePoint3{0, 0, 1}, int32_t(yaw * DEGREES_TO_ANGLE16));
  eQuat r;
  r.setProduct(p, y);
  m_right = r.rotateVector(ePoint3{1, 0, 0});
  m_look = r.rotateVector(ePoint3{0, 1, 0});
  m_up = r.rotateVector(ePoint3{0, 0, 1});
  // The stored rotation is r followed by a quarter turn back about the new right axis, so m_right
  // must be set before this line. getFacingRotation undoes the quarter turn.
  m_local.rot.setProduct(r, axisRotation(m_right, -QUARTER_TURN));
  clearFlags(HEADING_CACHED | FACING_CACHED);
}

void eObserver::setAnglesWithRoll(float pitch, float yaw, float roll, const ePoint3& look) {
  m_pitch = pitch;
  m_yaw = yaw;
  eQuat p = axisRotation(ePoint3{1, 0, 0}, int32_t(pitch * DEGREES_TO_ANGLE16));
  eQuat y = axisRotation(ePoint3{0, 0, 1}, int32_t(yaw * DEGREES_TO_ANGLE16));
  eQuat py;
  py.setProduct(p, y);
  eQuat r;
  r.setProduct(axisRotation(ePoint3{0, 1, 0}, int32_t(roll * RADIANS_TO_ANGLE16)), py);
  m_right = r.rotateVector(ePoint3{1, 0, 0});
  m_up = r.rotateVector(ePoint3{0, 0, 1});
  // The given look is stored as it is, while the rotation comes from the angles alone; the caller
  // keeps the two in step.
  m_look = look;
  m_local.rot.setProduct(r, axisRotation(m_right, -QUARTER_TURN));
  clearFlags(HEADING_CACHED | FACING_CACHED);
}

void eObserver::rotate(float dPitch, float dYaw) {
  // At 90 degrees the look would be parallel to the z axis and yaw would lose its meaning, hence
  // the limit of 89. setAngles itself does not clamp.
  float pitch = clampFloatInline(m_pitch + dPitch, -MAX_PITCH, MAX_PITCH);
  // fmod keeps the sign: a yaw of -350 turned by -15 gives -365 and is stored as -5.
  float yaw = std::fmod(m_yaw + dYaw, FULL_TURN_DEGREES);
  setAngles(pitch, yaw);
}

// A direction that is no finite vector (a loaded look with an infinite component) gives no angles; the sine of
// the pitch is kept within -1 .. 1, which rounding of the length can leave.
void eObserver::lookAlong(const ePoint3& v) {
  float length = v.length();
  // The negated comparison rejects a NaN length as well as zero; the view then stays as it was.
  if (!(length > 0) || !std::isfinite(v.x + v.y + v.z)) return;
  const float sine = clampFloatInline(v.z / length, -1, 1);
  // Pitch is negative for upward looks, and yaw runs from +y towards +x: (1, 1, 0) gives pitch 0
  // and yaw 45, (0, 0, 1) gives pitch -90.
  setAngles(-std::asin(sine) * RADIANS_TO_DEGREES, std::atan2(v.x, v.y) * RADIANS_TO_DEGREES);
}

void eObserver::setLookDirection(const ePoint3& v) {
  lookAlong(v);
  // setAngles left a look of length 1; the caller's vector replaces it with its own length.
  m_look = v;
}

void eObserver::setViewVectors(const ePoint3& look, const ePoint3& up, const ePoint3& right) {
  // This call is needed for pitch and yaw; the vectors and the rotation it sets are overwritten
  // below, since two angles cannot hold a roll.
  lookAlong(look);
  // The rows are the images of the x, y and z axes, matching the vectors that setAngles derives.
  const float rows[9] = {right.x, right.y, right.z, look.x, look.y, look.z, up.x, up.y, up.z};
  eQuat r = matrixToQuat(rows);
  r.normalize();
  m_look = look;
  m_up = up;
  m_right = right;
  m_local.rot.setProduct(r, axisRotation(m_right, -QUARTER_TURN));
  clearFlags(HEADING_CACHED | FACING_CACHED);
}

eQuat eObserver::getHeadingRotation() {
  if (!hasFlags(HEADING_CACHED)) {
    // The local x axis is the camera's right vector, which pitch leaves horizontal, so the heading
    // of an unrolled view does not depend on its pitch.
    ePoint3 f = m_local.rot.rotateVector(ePoint3{1, 0, 0});
    // A rotation that is no number (a damaged archive) faces along the y axis.
    const float heading = std::atan2(f.x, f.y);
    m_headingRot = axisRotation(ePoint3{0, 0, 1}, QUARTER_TURN + (std::isfinite(heading) ? int32_t(heading * RADIANS_TO_ANGLE16) : 0));
    setFlags(HEADING_CACHED);
  }
  return m_headingRot;
}

eQuat eObserver::getFacingRotation() {
  if (!hasFlags(FACING_CACHED)) {
    // The quarter turn about x is applied first and cancels the one in m_local.rot, which leaves
    // the plain pitch and yaw rotation.
    m_facingRot.setProduct(axisRotation(ePoint3{1, 0, 0}, QUARTER_TURN), m_local.rot);
    setFlags(FACING_CACHED);
  }
  return m_facingRot;
}

void eObserver::prepareForDrawing(eDrawContext& ctx) {
  // An orbiting camera keeps its distance from the origin and looks at it: with a look of (0, 1,
  // 0), position (3, 4, 0) becomes (0, -5, 0).
  if (m_orbit) m_local.pos = -m_look * m_local.pos.length();
  float aspect = getViewportAspect() * splitScreenAspectScale;
  if (m_ortho) {
    // Only the top of the window shapes the orthographic picture; the width follows from the
    // aspect.
    float top = m_orthoWindow[3];
    ctx.setOrtho(-top * aspect, top * aspect, -top, top, m_near, m_far);
  } else {
    ctx.setPerspective(m_fov, aspect, m_near, m_far);
  }
  ctx.matrixStack.lookAt(m_local.pos, m_local.pos + m_look, m_up);
  buildFrustum();
}

// The planes lie in eye space, with the eye at the origin looking along -z, and their normals
// point inwards, so a negative distance means outside. They depend on projection and viewport, not
// on the camera's position, and must be rebuilt when either changes.
void eObserver::buildFrustum() {
  m_planeStamp = -1;
  float width = float(getViewportWidth());
  float height = float(getViewportHeight());
  if (m_ortho) {
    float t = m_orthoWindow[3];
    float ta = t * getViewportAspect();
    m_viewPlanes[BOTTOM] = {0, 1, 0, t};
    m_viewPlanes[TOP] = {0, -1, 0, t};
    m_viewPlanes[LEFT] = {1, 0, 0, ta};
    m_viewPlanes[RIGHT] = {-1, 0, 0, ta};
    // A top of 200 gives 200 * 1500 / 224, about 1339, for the vertical guard distance.
    float gv = t * GUARD_BAND_PIXELS / ORTHO_GUARD_HALF_HEIGHT;
    float gh = ta * GUARD_BAND_PIXELS / ORTHO_GUARD_HALF_WIDTH;
    m_guardPlanes[BOTTOM] = {0, 1, 0, gv};
    m_guardPlanes[TOP] = {0, -1, 0, gv};
    m_guardPlanes[LEFT] = {1, 0, 0, gh};
    m_guardPlanes[RIGHT] = {-1, 0, 0, gh};
  } else {
    float a = m_fov * DEGREES_TO_RADIANS / 2;
    float t = std::tan(a);
    // The aspect scales the tangent, not the angle: a half angle of 45 degrees at aspect 4/3 gives
    // about 53 degrees sideways.
    float b = std::atan(getViewportAspect() * splitScreenAspectScale * t);
    m_viewPlanes[BOTTOM] = {0, std::cos(a), -std::sin(a), 0};
    m_viewPlanes[TOP] = {0, -std::cos(a), -std::sin(a), 0};
    m_viewPlanes[LEFT] = {std::cos(b), 0, -std::sin(b), 0};
    m_viewPlanes[RIGHT] = {-std::cos(b), 0, -std::sin(b), 0};
    // Tangents grow in proportion to pixels: with t = 1 and a viewport 480 high, the guard tangent
    // is 1500 / 240 = 6.25, about 81 degrees.
    float g = std::atan(t * GUARD_BAND_PIXELS / (height / 2));
    float h = std::atan(std::tan(b) * GUARD_BAND_PIXELS / (width / 2));
    m_guardPlanes[BOTTOM] = {0, std::cos(g), -std::sin(g), 0};
    m_guardPlanes[TOP] = {0, -std::cos(g), -std::sin(g), 0};
    m_guardPlanes[LEFT] = {std::cos(h), 0, -std::sin(h), 0};
    m_guardPlanes[RIGHT] = {-std::cos(h), 0, -std::sin(h), 0};
  }
  // With near at 32, a point at z = -50 lies 18 inside and one at z = -10 lies 22 outside.
  m_viewPlanes[NEAR] = {0, 0, -1, -m_near};
  m_viewPlanes[FAR] = {0, 0, 1, m_far};
}

int eObserver::classifySphere(const ePoint3& centre, float radius) const {
  // A negative radius marks an empty bound, which is never visible; signbit also catches -0.
  if (std::signbit(radius)) return VF_OUTSIDE;
  bool crossing = false;
  for (const ePoint4& plane : m_viewPlanes) {
    float d = dot(plane, centre);
    // One plane with the sphere wholly behind it settles the test. For radius 10, distance -12 is
    // outside, 4 is crossing, and 10 is still inside.
    if (d < -radius) return VF_OUTSIDE;
    if (d < radius) crossing = true;
  }
  if (!crossing) return VF_INSIDE;
  // There are guard planes for the four sides only, so a sphere that crosses just the near or far
  // plane can still give GB_INSIDE.
  for (const ePoint4& plane : m_guardPlanes)
    if (dot(plane, centre) < radius) return VF_ISECT;
  return GB_INSIDE;
}

// ---- archive ----

void eObserver::serialize(Archive& ar) {
  // The order of the calls is the archive's layout. A state-only archive leaves out the node part,
  // and eNode is called directly, past the classes between.
  if (!ar.stateOnly()) eNode::serialize(ar);
  m_local.serialize(ar);
  m_world.serialize(ar);
  if (ar.isLoading()) {
    // Equal worlds keep the load from looking like a movement.
    m_previousWorld = m_world;
    m_ctrl.release();
  }
  ar.serializeRef(m_ctrl);
  ar.serializeByte(m_ortho);
  for (float& v : m_orthoWindow) ar.serializeFloat(v);
  ar.serializeFloat(m_fov);
  // The clip distances pass through a copy: saving writes the current ones, while loading reads
  // past the stored ones and keeps m_near and m_far.
  float clip[2] = {m_near, m_far};
  ar.serializeFloat(clip[0]);
  ar.serializeFloat(clip[1]);
  for (ePoint3* v : {&m_look, &m_up, &m_right}) {
    ar.serializeFloat(v->x);
    ar.serializeFloat(v->y);
    ar.serializeFloat(v->z);
  }
  ar.serializeFloat(m_pitch);
  ar.serializeFloat(m_yaw);
  ar.serializeByte(m_orbit);
  if (ar.isLoading()) m_cameraCtrl.release();
  ar.serializeRef(m_cameraCtrl);
}
