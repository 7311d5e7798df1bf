// The chariot's bodies, joints and per-step forces in the shared rigid-body world.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/FrameState.h"
#include "engine/physics/OdeWorld.h"
#include "engine/render/DebugDraw.h"
#include "engine/scene/Pivot.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "rides/OdeTest.h"
#include "rides/chariotPad.h"
#include "rides/chariotTyre.h"

namespace {
constexpr float PI = 3.14159265f;
constexpr float RADIANS_TO_DEGREES = 57.295776f;
constexpr float ONE_DEGREE = 0.017453292f;

// Build-time geometry.
constexpr float CHASSIS_MASS = 5;
constexpr ePoint3 CHASSIS_MASS_BOX{200, 200, 100};
constexpr ePoint3 CHASSIS_BOX{200, 200, 100};
constexpr ePoint3 CHASSIS_BOX_CENTRE{0, 0, 50};
constexpr float SHAFT_RADIUS = 10, SHAFT_LENGTH = 350, SHAFT_Y = -275;
// About 80 degrees from vertical: the capsule's axis, along z at first, tips towards -y, the
// direction of travel. With half the length 175, the ends lie 175 * cos 80 = 30.4 above and below
// the centre height of 80.4, so the rear end meets the front of the chassis box at height 50.
constexpr float SHAFT_ANGLE = 1.3962634f;
// The height equals BUILD_WHEEL_RADIUS, so the wheels, centred on the chassis origin's height,
// just touch the actor's ground plane.
constexpr ePoint3 CHASSIS_START{0, 0, 54.6875f};
constexpr float BUILD_WHEEL_RADIUS = 54.6875f;
constexpr float BUILD_WHEEL_X = 139.0625f;
constexpr float WHEEL_MIN_MASS = 0.25f;
constexpr float WHEEL_MASS_PER_SCALE = 12.5f;
constexpr float WHEEL_LENGTH = 30.000002f;
constexpr float BIG_WHEEL_LENGTH = 150.00002f;
constexpr dReal HINGE_STOP_ERP = 0.99;
constexpr float HORSES_MASS = 100;
constexpr ePoint3 HORSES_MASS_BOX{300, 400, 100};
constexpr ePoint3 HORSE_BOX{100, 400, 200};
constexpr float HORSE_BOX_X = 100, HORSE_BOX_Z = 100;
constexpr ePoint3 HORSES_START{0, -542, 84};
constexpr float HOOF_RADIUS = 47, HOOF_Z = -42;
constexpr ePoint3 HITCH_BUILD_ANCHOR{0, -542, 184};
// The same point as HITCH_BUILD_ANCHOR, given in the chassis's frame: 184 - 54.6875 = 129.3125.
// Change it together with CHASSIS_START.
constexpr ePoint3 HITCH_ANCHOR{0, -542, 129.3125f};
constexpr int GROUP_CHARIOT = 1, GROUP_HORSES = 2;

// Step constants.
constexpr float HITCH_BREAK_DOT = 0.3f;
constexpr float STEER_INPUT = 0.9f, STEER_RATE = 0.02f;
// The decay reaches its cap at a speed of 2240: 0.05 + 0.001 * 2240 / 32 = 0.12.
constexpr float STEER_DECAY = 0.05f, STEER_DECAY_PER_SPEED = 0.001f, STEER_SPEED_UNIT = 32, STEER_DECAY_MAX = 0.12f;
constexpr dReal BODY_ANGULAR_DAMPING = 200000;
constexpr dReal WHEEL_BOUNCE_DAMPING = 3;
constexpr dReal HOOF_BOUNCE_DAMPING = 10;
constexpr float HOOF_DAMPING_Z = -84;
constexpr dReal UPRIGHT_PITCH_TORQUE = 2e8, UPRIGHT_ROLL_TORQUE = 2e7;
constexpr float GIMBAL_LOCK_SINE = 0.99999f;

// Traction constants.
constexpr float HOOF_SPEED_UNIT = -100;
// Hoof speeds are divided by HOOF_SPEED_UNIT and so count in hundreds of units; this rim therefore
// stands for 30 units, and a spin of 10 matches a team speed of 300.
constexpr float HOOF_RIM_RADIUS = 0.3f;
constexpr float MIN_SLIP_ANGLE_SPEED = 1;
constexpr float HOOF_LATERAL_FACTOR = 4.5f;
constexpr float DRIVE_TORQUE = 900, SPEEDUP_DRIVE_TORQUE = 1080, REVERSE_TORQUE = -360;
constexpr float SLOW_SPEED = -300;
constexpr float BOOST_SPEED_UNIT = 100, BOOST_LONGITUDINAL_SCALE = 55, BOOST_LATERAL_SCALE = 35, BOOST_FACTOR = 5;
constexpr float HOOF_INERTIA = 5, HOOF_DAMPING = 1.5f;
constexpr dReal LOCKED_HINGE_FORCE = 10000;
// Rolling friction of a wheel on its axle: a torque against its spin on the chassis, of at most this.
constexpr dReal ROLLING_FRICTION_TORQUE = 100;
constexpr float WHEEL_LONGITUDINAL_FACTOR = 1.0f / 3, WHEEL_LATERAL_FACTOR = 5.0f / 3;
constexpr float BRAKE_LOCK_FORCE_FACTOR = 50;
constexpr float TICKS_PER_SECOND_F = 30;
constexpr float PER_TICK = 0.033333335f;

// Bomb push.
constexpr float BOMB_REACH = 1500, BOMB_NEAREST = 800;
constexpr float BOMB_CHASSIS_FORCE = 3e8f, BOMB_HORSES_FORCE = 6e9f;

constexpr float DEBUG_HOOF_RADIUS = 42;
// The hoof contacts on the frame statistics' graph: backslash pressed twice (modulo the graph's modes).
constexpr int GRAPH_MODE_HOOVES = 2;
constexpr float GRAPH_BASE = 40, GRAPH_SPACING = 10, GRAPH_CONTACT = 7;
constexpr const char* GRAPH_LABELS[eOdeTest::HOOF_COUNT] = {
    "40. + 7. * hasHorseWheelContact(0)", "50. + 7. * hasHorseWheelContact(1)", "60. + 7. * hasHorseWheelContact(2)",
    "70. + 7. * hasHorseWheelContact(3)"};

ePoint3 vectorFromWorld(dBodyID body, const dReal* v) {
  dVector3 out;
  dBodyVectorFromWorld(body, v[0], v[1], v[2], out);
  return fromOde(out);
}

ePoint3 vectorToWorld(dBodyID body, const ePoint3& v) {
  dVector3 out;
  dBodyVectorToWorld(body, v.x, v.y, v.z, out);
  return fromOde(out);
}

// The velocity of a point of the body's frame, in the body's frame.
ePoint3 localPointVelocity(dBodyID body, float x, float y, float z) {
  dVector3 v;
  dBodyGetRelPointVel(body, x, y, z, v);
  return vectorFromWorld(body, v);
}

// The library keeps geometry transforms for compatibility only; the rig's contacts rely on their info mode.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
dGeomID inTransform(dSpaceID space, dGeomID inner) {
  // The transform lets a shape sit off its body's origin. Cleanup mode destroys the inner geom
  // with it, and info mode makes contacts name the transform, so the owner tag belongs on the
  // returned geom.
  dGeomID t = dCreateGeomTransform(space);
  dGeomTransformSetCleanup(t, 1);
  dGeomTransformSetGeom(t, inner);
  dGeomTransformSetInfo(t, 1);
  return t;
}
#pragma GCC diagnostic pop

void setHingeStops(dJointID hinge, dReal force, dReal lo, dReal hi) {
  // A force of 0 switches the hinge's motor off. The stops are then set in the order that keeps
  // low <= high between the two calls: going from [-1, 0] to [1, 2], the high stop must rise
  // first.
  dJointSetHingeParam(hinge, dParamFMax, force);
  if (lo <= dJointGetHingeParam(hinge, dParamHiStop)) {
    dJointSetHingeParam(hinge, dParamLoStop, lo);
    dJointSetHingeParam(hinge, dParamHiStop, hi);
  } else {
    dJointSetHingeParam(hinge, dParamHiStop, hi);
    dJointSetHingeParam(hinge, dParamLoStop, lo);
  }
}

// The share of a grip force that closes a slip within one step when each unit of it closes perForce of the slip:
// all of it unless it would carry the slip past zero; a force that widens the slip keeps all of it.
dReal gripShare(dReal slip, dReal force, dReal perForce) {
  // With slip 2, force 5 and perForce 1 the force would close 5, so the share is 2 / 5 and the
  // force used is 2. A zero force leaves through the first test, before the division.
  const dReal closed = force * perForce;
  if (slip * closed <= 0 || std::fabs(closed) <= std::fabs(slip)) return 1;
  return slip / closed;
}

// The change of the body's angular velocity along the world axis per unit of torque along it.
dReal inverseInertiaAlong(dBodyID body, const dVector3 axis) {
  dMass mass;
  dBodyGetMass(body, &mass);
  dVector3 a;
  dBodyVectorFromWorld(body, axis[0], axis[1], axis[2], a);
  dMatrix3 inverse;
  // The result is 0 when the inertia can't be inverted; callers must then do without this term.
  // The axis has to be of unit length, as its components enter squared.
  if (!dInvertPDMatrix(mass.I, inverse, 3)) return 0;
  dReal sum = 0;
  // Rows of the library's 3 x 3 matrices are padded to four values, hence the stride of 4.
  for (int r = 0; r < 3; ++r) sum += a[r] * (inverse[4 * r] * a[0] + inverse[4 * r + 1] * a[1] + inverse[4 * r + 2] * a[2]);
  return sum;
}

// Row-major 3 x 4 rotation of the library.
void rotationAboutZ(float angle, dMatrix3 out) { dRFromAxisAndAngle(out, 0, 0, 1, angle); }

float sideOf(int wheel) { return wheel == 0 ? 1.0f : -1.0f; }
}  // namespace

void eOdeTest::tagGeom(dGeomID geom, int k, int group) {
  // The owner number is also the index at which contactWord() looks up this geom's contacts, so
  // both must compute it alike.
  eOdeWorld::setGeomOwnerByte(geom, uint32_t(m_playerIndex * ODE_CONTACT_WORDS_PER_CHARIOT + k));
  // Two category bits for each player: the horses of player 1 get 2 << 2 = 8. The collide mask
  // leaves out just that bit, so parts of one group pass through each other while the masks still
  // let a chariot meet its own horses.
  const unsigned long category = (unsigned long)group << (2 * m_playerIndex);
  dGeomSetCategoryBits(geom, category);
  dGeomSetCollideBits(geom, ~category);
}

uint32_t eOdeTest::contactWord(int k) const {
  return theOdeWorld.contactWord(m_playerIndex * ODE_CONTACT_WORDS_PER_CHARIOT + k);
}

bool eOdeTest::hasContact(int k) const { return contactWord(k) != 0; }

bool eOdeTest::isSlippery(int k) const { return (contactWord(k) & CONTACT_SLIPPERY) != 0; }

uint32_t eOdeTest::padButtons() const { return chariotPadButtons(m_pad); }

ePoint3 eOdeTest::padStick() const { return chariotPadStick(m_pad); }

// Builds the rig upright at the origin, joins it there, then moves the whole of it to the actor.
// The bodies' offsets must agree when the joints are made, as the library records the anchors
// relative to the bodies' poses at that moment.
dBodyID eOdeTest::buildRig(dWorldID world, dSpaceID parent) {
  m_space = dSimpleSpaceCreate(parent);

  m_chassis = dBodyCreate(world);
  dBodySetGravityMode(m_chassis, 1);
  dBodySetAutoDisableFlag(m_chassis, 0);
  dMass mass;
  dMassSetBoxTotal(&mass, CHASSIS_MASS, CHASSIS_MASS_BOX.x, CHASSIS_MASS_BOX.y, CHASSIS_MASS_BOX.z);
  dBodySetMass(m_chassis, &mass);
  dGeomID box = dCreateBox(nullptr, CHASSIS_BOX.x, CHASSIS_BOX.y, CHASSIS_BOX.z);
  // The box spans heights 0 to 100 above the body's origin, while the mass is centred on the
  // origin itself. The centre of gravity thus lies at the bottom of the box, which makes the
  // chariot harder to tip over.
  dGeomSetPosition(box, CHASSIS_BOX_CENTRE.x, CHASSIS_BOX_CENTRE.y, CHASSIS_BOX_CENTRE.z);
  dGeomID boxHolder = inTransform(m_space, box);
  dGeomID shaft = dCreateCapsule(nullptr, SHAFT_RADIUS, SHAFT_LENGTH);
  const float shaftZ = (std::cos(SHAFT_ANGLE) * 3.5f * 0.5f + 0.5f) * 100;
  dGeomSetPosition(shaft, 0, SHAFT_Y, shaftZ);
  dMatrix3 tilt;
  dRFromAxisAndAngle(tilt, 1, 0, 0, SHAFT_ANGLE);
  dGeomSetRotation(shaft, tilt);
  dGeomID shaftHolder = inTransform(m_space, shaft);
  tagGeom(boxHolder, ID_BODY, GROUP_CHARIOT);
  tagGeom(shaftHolder, ID_BODY, GROUP_CHARIOT);
  theOdeWorld.addBody(m_chassis, boxHolder, shaftHolder);
  dBodySetPosition(m_chassis, CHASSIS_START.x, CHASSIS_START.y, CHASSIS_START.z);

  for (int i = 0; i < 2; ++i) {
    const float s = sideOf(i);
    m_wheels[i] = dBodyCreate(world);
    dBodySetAutoDisableFlag(m_wheels[i], 0);
    // Finite rotation integrates fast spin about one axis more accurately. It depends on stepRig()
    // renewing the axis before the world steps.
    dBodySetFiniteRotationMode(m_wheels[i], 1);
    dMassSetCylinderTotal(&mass, WHEEL_MIN_MASS, 1, BUILD_WHEEL_RADIUS, WHEEL_LENGTH);
    dBodySetMass(m_wheels[i], &mass);
    m_wheelGeoms[i] = dCreateSphere(m_space, BUILD_WHEEL_RADIUS);
    tagGeom(m_wheelGeoms[i], ID_WHEEL + i, GROUP_CHARIOT);
    theOdeWorld.addBody(m_wheels[i], m_wheelGeoms[i], nullptr);
    dBodySetPosition(m_wheels[i], s * BUILD_WHEEL_X, 0, CHASSIS_START.z);
    m_wheelHinges[i] = dJointCreateHinge(world, nullptr);
    dJointAttach(m_wheelHinges[i], m_chassis, m_wheels[i]);
    dJointSetHingeAnchor(m_wheelHinges[i], s * BUILD_WHEEL_X, 0, CHASSIS_START.z);
    dJointSetHingeAxis(m_wheelHinges[i], 1, 0, 0);
    dJointSetHingeParam(m_wheelHinges[i], dParamStopERP, HINGE_STOP_ERP);
  }

  m_horses = dBodyCreate(world);
  dBodySetGravityMode(m_horses, 1);
  dBodySetAutoDisableFlag(m_horses, 0);
  dMassSetBoxTotal(&mass, HORSES_MASS, HORSES_MASS_BOX.x, HORSES_MASS_BOX.y, HORSES_MASS_BOX.z);
  dBodySetMass(m_horses, &mass);
  dGeomID horseHolders[2];
  for (int side = 0; side < 2; ++side) {
    dGeomID horse = dCreateBox(nullptr, HORSE_BOX.x, HORSE_BOX.y, HORSE_BOX.z);
    dGeomSetPosition(horse, sideOf(side) * HORSE_BOX_X, 0, HORSE_BOX_Z);
    horseHolders[side] = inTransform(m_space, horse);
    tagGeom(horseHolders[side], ID_BODY, GROUP_HORSES);
  }
  theOdeWorld.addBody(m_horses, horseHolders[0], horseHolders[1]);
  dBodySetPosition(m_horses, HORSES_START.x, HORSES_START.y, HORSES_START.z);
  for (int i = 0; i < HOOF_COUNT; ++i) {
    dGeomID hoof = dCreateSphere(nullptr, HOOF_RADIUS);
    dGeomSetPosition(hoof, HOOF_POINTS[i][0], HOOF_POINTS[i][1], HOOF_Z);
    dGeomID holder = inTransform(m_space, hoof);
    tagGeom(holder, ID_HOOF + i, GROUP_HORSES);
    // The inner sphere carries the same tag as its holder, so a contact leads to this hoof
    // whichever of the two it names.
    tagGeom(hoof, ID_HOOF + i, GROUP_HORSES);
    // addBody() was given the two horse boxes, so the hooves are attached to the body directly.
    dGeomSetBody(holder, m_horses);
  }

  m_hitch = dJointCreateBall(world, nullptr);
  dJointAttach(m_hitch, m_chassis, m_horses);
  printf("horsePosY=%g\n", double(HORSES_START.y));
  dJointSetBallAnchor(m_hitch, HITCH_BUILD_ANCHOR.x, HITCH_BUILD_ANCHOR.y, HITCH_BUILD_ANCHOR.z);
  placeJoints();
  placeAtActor();
  // Placement uses the build offset of the wheels, but the hinges follow m_wheelOffset, so the
  // anchors are taken afresh once the bodies have moved.
  placeJoints();
  return m_chassis;
}

// Puts the four bodies at their build offsets, carried by the actor's local pose, and stops them.
// Without an owner they stand at the origin. The joints are left alone, so callers follow up with
// placeJoints().
void eOdeTest::placeAtActor() {
  const eSRP srp = owner() ? owner()->local() : eSRP::identity();
  dQuaternion q;
  quatToOde(srp.rot, q);
  const struct {
    dBodyID body;
    ePoint3 point;
  } places[] = {{m_horses, HORSES_START},
                {m_chassis, CHASSIS_START},
                {m_wheels[0], {BUILD_WHEEL_X, 0, CHASSIS_START.z}},
                {m_wheels[1], {-BUILD_WHEEL_X, 0, CHASSIS_START.z}}};
  for (const auto& place : places) {
    const ePoint3 p = srp.transformPoint(place.point);
    dBodySetPosition(place.body, p.x, p.y, p.z);
    dBodySetQuaternion(place.body, q);
    dBodySetLinearVel(place.body, 0, 0, 0);
    dBodySetAngularVel(place.body, 0, 0, 0);
  }
}

bool eOdeTest::isClearOfOtherRigs(const ePoint3& position, const eQuat& rotation) const {
  eSRP pose = eSRP::identity();
  pose.pos = position;
  pose.rot = rotation;
  // Two centres here against two of the other rig give four distances, and one below
  // RESPAWN_CLEARANCE rejects the pose. Wheels aren't tested, and rigs without bodies are passed
  // over.
  const ePoint3 mine[] = {pose.transformPoint(CHASSIS_START), pose.transformPoint(HORSES_START)};
  for (int i = 0; i < s_rigs.count(); ++i) {
    const eOdeTest* other = s_rigs[i];
    if (other == this || !other->m_chassis) continue;
    for (dBodyID body : {other->m_chassis, other->m_horses})
      for (const ePoint3& p : mine)
        if ((fromOde(dBodyGetPosition(body)) - p).length() < RESPAWN_CLEARANCE) return false;
  }
  return true;
}

// Anchors the hinges and the hitch from the chassis's present pose. Call it after moving bodies or
// changing m_wheelOffset. Setting a hinge's axis also makes the current wheel angle its zero,
// which the brake lock in tractionChariot() relies on.
void eOdeTest::placeJoints() {
  if (!m_chassis) return;
  dVector3 p, axis;
  dBodyVectorToWorld(m_chassis, 1, 0, 0, axis);
  for (int i = 0; i < 2; ++i) {
    dBodyGetRelPointPos(m_chassis, sideOf(i) * m_wheelOffset, 0, 0, p);
    dJointSetHingeAnchor(m_wheelHinges[i], p[0], p[1], p[2]);
    dJointSetHingeAxis(m_wheelHinges[i], axis[0], axis[1], axis[2]);
  }
  dBodyGetRelPointPos(m_chassis, HITCH_ANCHOR.x, HITCH_ANCHOR.y, HITCH_ANCHOR.z, p);
  dJointSetBallAnchor(m_hitch, p[0], p[1], p[2]);
}

// Takes the radius from m_wheelRadius, so that must be up to date first. The 1 puts the cylinder
// along x, the axle.
void eOdeTest::setWheelMass(float massValue, float length) {
  dMass mass;
  for (dBodyID wheel : m_wheels) {
    dMassSetCylinderTotal(&mass, massValue, 1, m_wheelRadius, length);
    dBodySetMass(wheel, &mass);
  }
}

void eOdeTest::restart() {
  m_steering = 0;
  std::fill(std::begin(m_hoofSpin), std::end(m_hoofSpin), 0.0f);
  m_speedUp = false;
  // Starting at the timeout means the brake doesn't lock the wheels of a freshly placed team but
  // backs it up, once the first slow step has pushed the count past the limit.
  m_slowTime = m_brakeTimeout;
  // Negative means no countdown, positive one that is running, and 0 that it has run out.
  m_crashTimer = -1;
  selectModel(m_modelIndex);
  m_wheelOffset = m_smallWheelOffsetX;
  m_wheelRadius = m_smallWheelRadius;
  if (!m_chassis) return;
  dVector3 p;
  for (int i = 0; i < 2; ++i) {
    dGeomSphereSetRadius(m_wheelGeoms[i], m_wheelRadius);
    dBodyGetRelPointPos(m_chassis, sideOf(i) * m_wheelOffset, 0, 0, p);
    dBodySetPosition(m_wheels[i], p[0], p[1], p[2]);
  }
  setWheelMass(WHEEL_MIN_MASS, WHEEL_LENGTH);
  placeAtActor();
  // The hitch may have been broken by stepRig(). It must be attached again before placeJoints(),
  // because an anchor is stored relative to the attached bodies.
  dJointAttach(m_hitch, m_chassis, m_horses);
  placeJoints();
}

void eOdeTest::prepareStep() {
  eScene* scene = eScene::current();
  // Without a scene the step is 0: forces are still applied, but steering and hoof spin stand
  // still.
  stepRig(scene ? scene->lastStep() : 0);
}

// Fits the wheels to the averaged scale of the model's big-wheel nodes: scales of 1.2 and 0.8 give
// 1. With neither node present the scale stays 0 and the small wheel's sizes win below.
void eOdeTest::applyWheelSize() {
  const ePivot* const* scales = m_bigWheelScales[m_modelIndex];
  float s = 0;
  int n = 0;
  for (int side = 0; side < 2; ++side)
    if (scales[side]) s += scales[side]->world().scale, ++n;
  if (n > 0) s /= float(n);
  m_wheelRadius = std::max(s * m_bigWheelRadius, m_smallWheelRadius);
  m_wheelOffset = std::max(s * m_bigWheelOffsetX, m_smallWheelOffsetX);
  dVector3 p;
  for (int i = 0; i < 2; ++i) {
    dGeomSphereSetRadius(m_wheelGeoms[i], m_wheelRadius);
    dBodyGetRelPointPos(m_chassis, sideOf(i) * m_wheelOffset, 0, 0, p);
    // The wheels are set exactly on the axle line before the hinges are anchored there. In the
    // other order the hinges would be anchored to the old wheel positions and pull against the new
    // offset.
    dBodySetPosition(m_wheels[i], p[0], p[1], p[2]);
  }
  placeJoints();
  // A scale of 0.5 gives a mass of 6.25; the lower bound keeps the mass above zero, which the
  // library requires, when the scale is 0.
  setWheelMass(std::max(WHEEL_MASS_PER_SCALE * s, WHEEL_MIN_MASS), BIG_WHEEL_LENGTH);
}

// Prepares one world step: sizes, traction, hitch test, steering, damping, righting, then the
// crash countdown. Forces gathered here take effect when the world next steps.
void eOdeTest::stepRig(float dt) {
  if (!m_chassis) return;
  // Enable check.
  if (m_isEnabled != (dBodyIsEnabled(m_chassis) != 0)) {
    printf("%s%s\n", m_isEnabled ? " dBodyEnable(): " : "dBodyDisable(): ", owner() ? owner()->name().c_str() : "");
    // With both masks 0 the space fails the collision filter as a whole, so a disabled rig is left
    // out of collisions without touching the tags of its geoms.
    const unsigned long bits = m_isEnabled ? ~0ul : 0ul;
    dGeomSetCategoryBits(dGeomID(m_space), bits);
    dGeomSetCollideBits(dGeomID(m_space), bits);
    for (dBodyID body : {m_chassis, m_wheels[0], m_wheels[1], m_horses})
      m_isEnabled ? dBodyEnable(body) : dBodyDisable(body);
  }
  if (!m_isEnabled) return;
  pruneTouchList(m_logs, TOUCH_LIST_DISTANCE);
  applyWheelSize();
  // fixChariotWheelsOscilations
  for (int i = 0; i < 2; ++i) {
    dVector3 axis;
    dJointGetHingeAxis(m_wheelHinges[i], axis);
    // The axle turns with the chassis, so the axis given last step would no longer match it and
    // the wheels' spin would be integrated about a stale line.
    dBodySetFiniteRotationAxis(m_wheels[i], axis[0], axis[1], axis[2]);
  }
  // The horses come first because tractionHorse() updates m_slowTime, from which tractionChariot()
  // decides whether the brake locks the wheels.
  tractionHorse(dt);
  tractionChariot();
  // checkChariotAndHorsesDisconnection: the second columns of the rotations are the y axes.
  const dReal* rc = dBodyGetRotation(m_chassis);
  const dReal* rh = dBodyGetRotation(m_horses);
  const double dot = rc[1] * rh[1] + rc[5] * rh[5] + rc[9] * rh[9];
  // A dot of 0.3 is an angle of about 72.5 degrees between the two headings. Once detached the
  // hitch has no body, so the break and its countdown happen once, until restart() attaches it
  // again.
  if (dot < HITCH_BREAK_DOT && dJointGetBody(m_hitch, 0)) {
    dJointAttach(m_hitch, nullptr, nullptr);
    startCrashCountdown();
  }
  // steering
  const ePoint3 horseVelocity = vectorFromWorld(m_horses, dBodyGetLinearVel(m_horses));
  const float u = STEER_INPUT * padStick().x;
  const float k =
      std::min(STEER_DECAY + STEER_DECAY_PER_SPEED * std::fabs(horseVelocity.y / STEER_SPEED_UNIT), STEER_DECAY_MAX);
  // Input and decay balance at 0.018 / k for a full stick: 0.36 radians at rest and 0.15 at the
  // capped decay, so a fast team steers less sharply. The clamp below bounds both.
  m_steering += (STEER_RATE * u - k * m_steering) * dt;
  m_steering = std::clamp(m_steering, -STEERING_LIMIT, STEERING_LIMIT);
  // dumpingChariotChassis, dumpingChariotWheels, dumpingHorseChassis, dumpingHorseWheels
  const dReal* w = dBodyGetAngularVel(m_chassis);
  dBodyAddTorque(m_chassis, -BODY_ANGULAR_DAMPING * w[0], -BODY_ANGULAR_DAMPING * w[1], -BODY_ANGULAR_DAMPING * w[2]);
  // Vertical speed is damped just while the wheel touches something, so a wheel in the air still
  // falls freely.
  for (int i = 0; i < 2; ++i)
    if (hasContact(ID_WHEEL + i)) dBodyAddForce(m_wheels[i], 0, 0, -WHEEL_BOUNCE_DAMPING * dBodyGetLinearVel(m_wheels[i])[2]);
  w = dBodyGetAngularVel(m_horses);
  dBodyAddTorque(m_horses, -BODY_ANGULAR_DAMPING * w[0], -BODY_ANGULAR_DAMPING * w[1], -BODY_ANGULAR_DAMPING * w[2]);
  bool anyHoof = false;
  for (int i = 0; i < HOOF_COUNT; ++i) {
    if (!hasContact(ID_HOOF + i)) continue;
    anyHoof = true;
    dVector3 v;
    // The height of -84 mirrors the horses' start height: the speed is measured at ground level
    // below the hoof.
    dBodyGetRelPointVel(m_horses, HOOF_POINTS[i][0], HOOF_POINTS[i][1], HOOF_DAMPING_Z, v);
    dBodyAddForceAtRelPos(m_horses, 0, 0, -HOOF_BOUNCE_DAMPING * v[2], HOOF_POINTS[i][0], HOOF_POINTS[i][1], 0);
  }
  // alignHorseUpwards: angles of the rotation order z, y, x.
  const dReal* q = dBodyGetQuaternion(m_horses);
  // Rounding can carry the sine slightly past 1, for which asin has no result, hence the clamp.
  const double sinPitch = std::clamp(2 * (q[0] * q[2] - q[3] * q[1]), -1.0, 1.0);
  double ax, ay;
  if (std::fabs(sinPitch) > GIMBAL_LOCK_SINE) {
    // Near 90 degrees both arguments of the atan2 used otherwise shrink towards zero and the x
    // angle loses its meaning, so it is taken as 0.
    ax = 0;
    ay = std::copysign(PI / 2, sinPitch);
  } else {
    ax = std::atan2(2 * (q[0] * q[1] + q[2] * q[3]), 1 - 2 * (q[1] * q[1] + q[2] * q[2]));
    ay = std::asin(sinPitch);
  }
  // Lean about the y axis, the direction of travel, is righted beyond one degree. Subtracting that
  // degree lets the torque grow from zero without a jump: a lean of 3 degrees is treated as 2.
  if (std::fabs(ay) > ONE_DEGREE)
    dBodyAddRelTorque(m_horses, 0, -UPRIGHT_PITCH_TORQUE * (ay - std::copysign(ONE_DEGREE, ay)), 0);
  // Turning about x is corrected only with no hoof on the ground; a standing team may thus tilt
  // with the slope.
  if (!anyHoof) dBodyAddRelTorque(m_horses, -UPRIGHT_ROLL_TORQUE * ax, 0, 0);
  // Crash countdown.
  uint32_t f = 0;
  // Gathers the bits of the words from 1 up, so one crash contact is enough whichever part reports
  // it. An immediate crash overrides a running countdown, and a running countdown isn't restarted
  // by further delayed-crash contacts.
  for (int k = 1; k < ODE_CONTACT_WORDS_PER_CHARIOT; ++k) f |= contactWord(k);
  if (f & CONTACT_CRASH_NOW) {
    m_crashTimer = 0;
  } else if (m_crashTimer > 0) {
    m_crashTimer -= dt;
    // Stops at exactly 0, since a value below it would read as no countdown.
    if (m_crashTimer <= 0) m_crashTimer = 0;
  } else if (f & CONTACT_CRASH_SOON) {
    m_crashTimer = CRASH_CONTACT_COUNTDOWN;
  }
  if (debugGraphPage() == GRAPH_MODE_HOOVES)
    for (int i = 0; i < HOOF_COUNT; ++i) {
      setDebugGraphChannel(i, GRAPH_LABELS[i],
                           GRAPH_BASE + GRAPH_SPACING * float(i) + (hasContact(ID_HOOF + i) ? GRAPH_CONTACT : 0));
    }
  m_control.leftSteering = m_steering;
  std::copy(std::begin(m_hoofSpin), std::end(m_hoofSpin), m_control.omega);
  m_control.hasSpeedup = m_speedUp ? 1 : 0;
}

void eOdeTest::startCrashCountdown() {
  // A countdown that is already shorter is kept, so a second cause can't postpone the crash.
  m_crashTimer = m_crashTimer > 0 ? std::min(m_crashTimer, CRASH_COUNTDOWN) : CRASH_COUNTDOWN;
}

// Treats the hooves as four tyres with their own spin, the front two steered. Slip between rim and
// ground gives the grip, which pushes the body and brakes the spin; the pad's torque drives the
// spin. Along the body's y axis, negative is forward.
void eOdeTest::tractionHorse(float dt) {
  using namespace chariotTyre;
  const ePoint3 v0 = vectorFromWorld(m_horses, dBodyGetLinearVel(m_horses));
  const bool backwards = v0.y > 0;
  const uint32_t buttons = padButtons();
  const float cs = std::cos(m_steering), sn = std::sin(m_steering);
  const float sx = v0.x / BOOST_SPEED_UNIT, sy = v0.y / BOOST_SPEED_UNIT;
  // Grip grows with speed, and sideways motion counts double in the square. At 2000 forwards boost
  // is 20, so the longitudinal factor is 5 * exp(20 / 55), about 7.2, and the lateral one 5 *
  // exp(20 / 35), about 8.9.
  const float boost = std::sqrt(2 * sx * sx + sy * sy);
  const float boostL = BOOST_FACTOR * std::exp(boost / BOOST_LONGITUDINAL_SCALE);
  // How much of a hoof's slip a unit of its grip closes within the step: by turning the hoof, and by pushing the
  // team (every hoof pushes it, the horses' body alone counted).
  dMass horses;
  dBodyGetMass(m_horses, &horses);
  // The first term uses dt, with which the hoof spin is integrated here; the second uses the
  // world's own step, with which the library moves the body. Swapping them would misjudge how far
  // a force carries the slip.
  const dReal perForce = HOOF_RIM_RADIUS * HOOF_RIM_RADIUS * dt / HOOF_INERTIA +
                         HOOF_COUNT * boostL * theOdeWorld.stepSeconds() / (horses.mass * -HOOF_SPEED_UNIT);
  for (int i = 0; i < HOOF_COUNT; ++i) {
    const float hx = HOOF_POINTS[i][0], hy = HOOF_POINTS[i][1];
    const bool front = i < 2;
    const ePoint3 p = localPointVelocity(m_horses, hx, hy, 0);
    float c = p.y / HOOF_SPEED_UNIT;
    const float d = p.x / HOOF_SPEED_UNIT;
    // The slip formula gets a forward rolling speed: for a hoof moving backwards, speed and spin
    // are both mirrored.
    if (c < 0) {
      c = -c;
      m_hoofSpin[i] = -m_hoofSpin[i];
    }
    // The front hooves roll along their steered heading, so part of the sideways speed counts as
    // rolling; the rear ones follow the body.
    const float g = front ? cs * c + sn * d : c;
    float kappa = hoofSlipRatio(m_hoofSpin[i] * HOOF_RIM_RADIUS, g);
    float angle = 0;
    // Below this speed the quotient d / c would swing wildly or divide by zero, so the slip angle
    // stays 0.
    if (std::fabs(c) >= MIN_SLIP_ANGLE_SPEED)
      angle = front ? (backwards ? -m_steering : m_steering) - std::atan(d / c) : -std::atan(d / c);
    if (backwards) {
      m_hoofSpin[i] = -m_hoofSpin[i];
      kappa = -kappa;
    }
    Forces f = tyreForces(kappa, angle * RADIANS_TO_DEGREES, longitudinalCurve(kappa, false), LATERAL);
    f.lateral *= HOOF_LATERAL_FACTOR;
    // A hoof in the air neither pushes nor is held back, but its spin still follows the torque and
    // the damping further down.
    if (!hasContact(ID_HOOF + i)) f = {0, 0};
    // Within one step the grip never carries the slip past zero: the grip of a slow team is stiff, and stepped past
    // zero it swings from side to side, the swings' uneven forces driving a team that nobody drives.
    const float rolling = (backwards ? -g : g) / HOOF_RIM_RADIUS;
    f.longitudinal *= float(gripShare(HOOF_RIM_RADIUS * (m_hoofSpin[i] - rolling), f.longitudinal, perForce));
    float L = f.longitudinal, W = f.lateral;
    if (front) {
      // Turns the steered hoof's forces back into the body's frame, the reverse of the turn made
      // for g.
      L = cs * f.longitudinal - sn * f.lateral;
      W = cs * f.lateral + sn * f.longitudinal;
    }
    float torque = 0;
    if (buttons & PAD_DRIVE) {
      // Speed-up gives a fifth more torque. On slippery ground either value is halved, 900 to 450.
      torque = m_speedUp ? SPEEDUP_DRIVE_TORQUE : DRIVE_TORQUE;
      if (isSlippery(ID_HOOF + i)) torque *= 0.5f;
    }
    if (v0.y >= SLOW_SPEED) {
      m_slowTime += dt;
      // Once the team has been slow for longer than the timeout, the brake reverses it, and this
      // torque replaces the drive torque. Up to then the brake locks the chariot's wheels instead.
      if ((buttons & PAD_BRAKE) && m_slowTime > m_brakeTimeout) torque = REVERSE_TORQUE;
    } else {
      m_slowTime = 0;
    }
    L *= boostL;
    W *= BOOST_FACTOR * std::exp(boost / BOOST_LATERAL_SCALE);
    // The spin feels the grip without the boost, which strengthens just the push on the body.
    // Without grip, a torque of 900 settles where damping equals it: 900 / 1.5 = 600.
    m_hoofSpin[i] += dt * (torque - HOOF_RIM_RADIUS * f.longitudinal - HOOF_DAMPING * m_hoofSpin[i]) / HOOF_INERTIA;
    // The signs undo the negative HOOF_SPEED_UNIT. At height 0, level with the centre of mass,
    // these forces move and turn the team but can't pitch it over.
    dBodyAddRelForceAtRelPos(m_horses, -W, -L, 0, hx, hy, 0);
  }
}

// Gives the chariot's wheels their grip. It runs in two passes, so that both wheels' spins are
// read before locks and friction are applied.
void eOdeTest::tractionChariot() {
  using namespace chariotTyre;
  float u[2];
  for (int i = 0; i < 2; ++i) {
    const ePoint3 omega = vectorFromWorld(m_wheels[i], dBodyGetAngularVel(m_wheels[i]));
    // Keeps the spin about the wheel's own x axis and drops the rest, so wobble across the axle
    // can't build up from step to step.
    const ePoint3 spin = vectorToWorld(m_wheels[i], {omega.x, 0, 0});
    dBodySetAngularVel(m_wheels[i], spin.x, spin.y, spin.z);
    u[i] = omega.x;
  }
  // The counterpart of the reversing test in tractionHorse(): the same timeout separates locking
  // from backing up, so the two don't act together.
  const bool locked = (padButtons() & PAD_BRAKE) && m_slowTime <= m_brakeTimeout;
  for (int i = 0; i < 2; ++i) {
    if (locked) {
      u[i] = 0;
      dBodySetAngularVel(m_wheels[i], 0, 0, 0);
      // Both stops at 0 hold the wheel where it is rather than turning it back to an old angle,
      // because placeJoints() has just made the present angle the zero.
      setHingeStops(m_wheelHinges[i], LOCKED_HINGE_FORCE, 0, 0);
      dJointSetHingeParam(m_wheelHinges[i], dParamVel, 0);
    } else {
      // For the library, stops at half a turn either way are no stops, so the wheel turns freely.
      setHingeStops(m_wheelHinges[i], 0, -PI, PI);
      applyRollingFriction(i);
    }
  }
  // The chassis's velocity in the horses' frame: whether the chariot moves backwards is judged by
  // the team's heading.
  const ePoint3 vc = vectorFromWorld(m_horses, dBodyGetLinearVel(m_chassis));
  const dReal h = theOdeWorld.stepSeconds();
  for (int i = 0; i < 2; ++i) {
    const ePoint3 l = localPointVelocity(m_chassis, sideOf(i) * BUILD_WHEEL_X, 0, 0);
    // Positive spin about x rolls a wheel towards -y, hence the sign: 546.875 forwards gives a
    // rolling spin of 10.
    const float spin = u[i], rolling = -l.y / BUILD_WHEEL_RADIUS;
    float o = -l.y;
    const float x = -l.x;
    if (o < 0) {
      o = -o;
      u[i] = -u[i];
    }
    float kappa = slipRatio(u[i] * BUILD_WHEEL_RADIUS, o);
    const float angle = std::fabs(o) < MIN_SLIP_ANGLE_SPEED ? 0 : -std::atan(x / o);
    if (vc.y > 0) kappa = -kappa;
    const bool slippery = isSlippery(ID_WHEEL + i);
    Forces f = tyreForces(kappa, angle * RADIANS_TO_DEGREES, longitudinalCurve(kappa, slippery),
                          slippery ? SLIPPERY_LATERAL : LATERAL);
    f.longitudinal *= WHEEL_LONGITUDINAL_FACTOR;
    f.lateral *= WHEEL_LATERAL_FACTOR;
    if (!hasContact(ID_WHEEL + i)) f = {0, 0};
    if (!locked && h > 0) {
      // The grip's torque on the wheel and its push on the chariot both close the slip; within the world's step
      // they never carry it past zero.
      const ePoint3 axle = vectorToWorld(m_wheels[i], {1, 0, 0});
      const dVector3 axis = {axle.x, axle.y, axle.z};
      dMass wheel, chassis;
      dBodyGetMass(m_wheels[i], &wheel);
      dBodyGetMass(m_chassis, &chassis);
      // A unit of grip changes the rim's speed by radius squared over the wheel's inertia, and the
      // chariot's by one over the mass of wheel and chassis together. Both are scaled by the
      // world's step.
      const dReal perForce = h * (BUILD_WHEEL_RADIUS * BUILD_WHEEL_RADIUS * inverseInertiaAlong(m_wheels[i], axis) +
                                  1 / (wheel.mass + chassis.mass));
      f.longitudinal *= float(gripShare((spin - rolling) * BUILD_WHEEL_RADIUS, f.longitudinal, perForce));
    }
    dBodyAddRelTorque(m_wheels[i], -BUILD_WHEEL_RADIUS * f.longitudinal, 0, 0);
    // Applied after the wheel's torque, so a locked wheel drags the chariot fifty times harder
    // without being twisted any harder itself.
    if (locked) f.longitudinal *= BRAKE_LOCK_FORCE_FACTOR;
    // Turned by the chassis, since the wheel's own y and z axes go round with its spin.
    const ePoint3 force = vectorToWorld(m_chassis, {-f.lateral, -f.longitudinal, 0});
    dBodyAddForce(m_wheels[i], force.x, force.y, force.z);
  }
}

// The two wheels' rolling friction as hinge motors would be two bounded rows alike to the last bit, whose ties the
// big-matrix solver fails on once both reach their bound; as torques on the bodies the solver meets neither. The
// torque stops the wheel's spin on the chassis within the step, or brakes it by its bound.
void eOdeTest::applyRollingFriction(int wheel) {
  const dReal h = theOdeWorld.stepSeconds();
  // The torque is divided by the step below, so a step of 0 must leave here.
  if (h <= 0) return;
  dVector3 axis;
  dJointGetHingeAxis(m_wheelHinges[wheel], axis);
  const dReal* ww = dBodyGetAngularVel(m_wheels[wheel]);
  const dReal* wc = dBodyGetAngularVel(m_chassis);
  const dReal spin = (ww[0] - wc[0]) * axis[0] + (ww[1] - wc[1]) * axis[1] + (ww[2] - wc[2]) * axis[2];
  const dReal k = inverseInertiaAlong(m_wheels[wheel], axis) + inverseInertiaAlong(m_chassis, axis);
  if (k <= 0) return;
  // A relative spin of 2 with h = 0.01 and k = 1 would need -200 to stop, so -100 is used. The
  // chassis gets the opposite torque, and the pair's total angular momentum is unchanged.
  const dReal torque = std::clamp(-spin / (h * k), -ROLLING_FRICTION_TORQUE, ROLLING_FRICTION_TORQUE);
  dBodyAddTorque(m_wheels[wheel], torque * axis[0], torque * axis[1], torque * axis[2]);
  dBodyAddTorque(m_chassis, -torque * axis[0], -torque * axis[1], -torque * axis[2]);
}

// Gives both wheels the chassis's x axis while keeping how far they have rolled: z is taken square
// to the axle and the wheel's old y, then y is rebuilt from z and x. A wheel whose y lies along
// the axle offers no such direction and is skipped.
void eOdeTest::alignWheelsToAxle() {
  if (!m_chassis) return;
  const ePoint3 x = vectorToWorld(m_chassis, {1, 0, 0});
  for (dBodyID wheel : m_wheels) {
    const ePoint3 y = vectorToWorld(wheel, {0, 1, 0});
    ePoint3 z = x.cross(y);
    if (z.length() <= 0) continue;
    z = z / z.length();
    const ePoint3 y2 = z.cross(x);
    const dMatrix3 r = {x.x, y2.x, z.x, 0, x.y, y2.y, z.y, 0, x.z, y2.z, z.z, 0};
    dBodySetRotation(wheel, r);
  }
}

void eOdeTest::bombPush(const ePoint3& bomb) {
  printf("CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC\n");
  printf("BBBBBBBBB = %g %g %g\n", double(bomb.x), double(bomb.y), double(bomb.z));
  if (!m_chassis) return;
  const struct {
    dBodyID body;
    float strength;
    bool report;
  } pushes[] = {{m_chassis, BOMB_CHASSIS_FORCE, true}, {m_horses, BOMB_HORSES_FORCE, false}};
  for (const auto& push : pushes) {
    const ePoint3 d = fromOde(dBodyGetPosition(push.body)) - bomb;
    const float distance = d.length();
    // At distance 0 there is no direction to push in. The strength is divided by the distance but
    // by no less than 800: the chassis gets 375000 anywhere within 800, 250000 at 1200 and nothing
    // from 1500.
    if (distance >= BOMB_REACH || distance <= 0) continue;
    const ePoint3 force = d / distance * (push.strength / std::max(distance, BOMB_NEAREST));
    dBodyAddForce(push.body, force.x, force.y, force.z);
    if (push.report) printf("BBBBBBBBB = %g\n", double(force.length()));
  }
}

float eOdeTest::getHorsesLocalVelocityY() const {
  if (!m_horses) return 0;
  // Per tick and in the horses' frame, so forwards is negative: 600 a second comes out as -20.
  return vectorFromWorld(m_horses, dBodyGetLinearVel(m_horses)).y / TICKS_PER_SECOND_F;
}

ePoint3 eOdeTest::getChassisVelocity() const {
  if (!m_chassis) return {0, 0, 0};
  // Per tick as well, but along the world's axes.
  return fromOde(dBodyGetLinearVel(m_chassis)) * PER_TICK;
}

void eOdeTest::drawDebug(eDrawContext&) {
  if (!m_horses) return;
  const bool on = dBodyIsEnabled(m_chassis) != 0;
  setDebugDrawColor(on ? 1.0f : 0.0f, on ? 1.0f : 0.0f, on ? 1.0f : 0.0f);
  const dReal* body = dBodyGetRotation(m_horses);
  dMatrix3 turn, turned;
  // The minus matches the traction: positive steering turns the forward direction, -y, towards -x.
  // Multiplying on the right applies the turn within the body's frame, and the front two hooves
  // are drawn with it.
  rotationAboutZ(-m_steering, turn);
  dMultiply0_333(turned, body, turn);
  for (int i = 0; i < HOOF_COUNT; ++i) {
    dVector3 p;
    dBodyGetRelPointPos(m_horses, HOOF_POINTS[i][0], HOOF_POINTS[i][1], HOOF_Z, p);
    const dReal* r = i < 2 ? turned : body;
    float position[3] = {float(p[0]), float(p[1]), float(p[2])};
    float rotation[12];
    for (int k = 0; k < 12; ++k) rotation[k] = float(r[k]);
    drawDebugSphereShaded(position, rotation, DEBUG_HOOF_RADIUS);
  }
}
