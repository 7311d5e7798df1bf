/*
 * Turns an actor's head or aim by handing a yaw and pitch, combined by headRotation, to the shared
 * look controller. An eLookAtMeQuib passes look messages on to the hero with itself as the
 * reference; ePadLookAtCtrl takes it as target and follows its lookPoint, or glances about at
 * random when it has none. ePadRot instead adds up stick movement into limited angles and owns an
 * on-screen sight that messages show and hide.
 */
#include "hero/LookAt.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/anim/Animate.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/geometry/Primitives.h"
#include "engine/geometry/geometryBuilders.h"
#include "engine/input/FrameState.h"
#include "engine/input/PadGadget.h"
#include "engine/material/Material.h"
#include "engine/render/Ortho2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "net/Replicator.h"
#include "net/splitscreen/theMPGame.h"

E_IMPLEMENT_TABLE_CLASS(eLookAtMeQuib, eLookAtMeQuib, &eLookAtMeQuib::handleClassMsg)
E_IMPLEMENT_TABLE_CLASS(ePadLookAtCtrl, ePadLookAtCtrl, &ePadLookAtCtrl::handleClassMsg)
E_IMPLEMENT_TABLE_CLASS(ePadRot, ePadRot, &ePadRot::handleClassMsg)

namespace {
constexpr float RADIANS_TO_ANGLE16 = 10430.378f;
// 65536 / 360, so 45 degrees is 8192 units.
constexpr float DEGREES_TO_ANGLE16 = 182.04445f;
constexpr const char* LOOK_MESSAGES[] = {"lookAtMePlease", "lookAtMe", "stopLooking"};

ePoint3 axisVector(int k) { return ePoint3{k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f}; }

// Wraps into [-32768, 32767]: 40000 becomes -25536, the same direction the short way round.
int32_t toAngle16(int32_t a) { return int32_t(int16_t(uint16_t(uint32_t(a) & 0xFFFF))); }
}  // namespace

// Both axes are indices from 0 to 2; another value gives a zero vector as axis. The two turns do
// not commute, so swapping the factors changes the pose.
eQuat headRotation(int secondAxis, int32_t pitch, int firstAxis, int32_t yaw) {
  eQuat p, y;
  p.setAxisAngle16(axisVector(secondAxis), pitch);
  y.setAxisAngle16(axisVector(firstAxis), yaw);
  eQuat r;
  return r.setProduct(p, y);
}

// ---- eLookAtMeQuib ----

int eLookAtMeQuib::handleClassMsg(eObject* object, eMsg* msg) {
  using L = eLookAtMeQuib;
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumStringProp("boneName", offsetof(L, boneName), "");
    e->enumFloatProp("x", offsetof(L, x), 0);
    e->enumFloatProp("y", offsetof(L, y), 0);
    e->enumFloatProp("z", offsetof(L, z), 0);
#pragma GCC diagnostic pop
    for (const char* m : LOOK_MESSAGES) e->enumMessage(m, nullptr);
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<eLookAtMeQuib>()) {
    for (const char* m : LOOK_MESSAGES) {
      if (!msg->is(m)) continue;
      // The message goes on as a reference to this gadget, the form ePadLookAtCtrl expects. It
      // counts as handled even when there is no hero.
      if (Actor* hero = theGadgetHost().getHero()) static_cast<L*>(object)->sendRefMsg(hero, m, static_cast<L*>(object));
      return 1;
    }
  }
  return defaultClassHandler(object, msg);
}

void eLookAtMeQuib::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (boneName.isEmpty()) {
    lookNode = actor;
    return;
  }
  eNode* n = actor->findByName(boneName);
  if (!n || !n->isKindOf<eTransform>()) error("no bone named : '%s'", boneName.c_str());
  lookNode = static_cast<eTransform*>(n);
}

void eLookAtMeQuib::end() {
  lookNode = nullptr;
  Gadget::end();
}

// The offset turns with the bone but is not scaled by it. While lookNode is null the owner stands
// in, and without an owner the bare offset is returned.
ePoint3 eLookAtMeQuib::lookPoint() const {
  const eTransform* n = lookNode ? lookNode : owner();
  if (!n) return ePoint3{x, y, z};
  return n->world().pos + n->world().rot.rotateVector(ePoint3{x, y, z});
}

// ---- ePadLookAtCtrl ----

int ePadLookAtCtrl::handleClassMsg(eObject* object, eMsg* msg) {
  using P = ePadLookAtCtrl;
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumBoolProp("usePadGadget", offsetof(P, usePadGadget), false);
    e->enumFloatProp("lookAtTimeOut", offsetof(P, lookAtTimeOut), 30);
    e->enumFloatProp("notLookTimeOut", offsetof(P, notLookTimeOut), 30);
    e->enumFloatProp("frequency", offsetof(P, frequency), 0.03f);
    e->enumFloatProp("rndLookTime", offsetof(P, rndLookTime), 30);
    e->enumFloatProp("rndNotLookTimeOut", offsetof(P, rndNotLookTimeOut), 30);
    e->enumFloatProp("rndFrequency", offsetof(P, rndFrequency), 0.5f);
    e->enumIntProp("secondAxis", offsetof(P, secondAxis), 1);
#pragma GCC diagnostic pop
    return eLookAtCtrl::classHandler(object, msg);
  }
  if (object && object->isKindOf<ePadLookAtCtrl>()) {
    P* p = static_cast<P*>(object);
    if ((msg->is("lookAtMePlease") || msg->is("lookAtMe")) && msg->isKindOf<eRefMsg>()) {
      eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
      // lookAtMe forces the look and lookAtMePlease only asks: a forced target is followed
      // regardless of reach and time-outs. A reference of another kind clears the target.
      p->target = v && v->isKindOf<eLookAtMeQuib>() ? static_cast<eLookAtMeQuib*>(v) : nullptr;
      p->forced = msg->is("lookAtMe");
      p->looking = true;
      p->lookTimer = 0;
      return 1;
    }
    if (msg->is("stopLooking")) {
      p->target = nullptr;
      p->looking = p->forced = false;
      return 1;
    }
  }
  return eLookAtCtrl::classHandler(object, msg);
}

void ePadLookAtCtrl::begin(Actor* actor, State* state) {
  eLookAtCtrl::begin(actor, state);
  target = nullptr;
  pad = nullptr;
  lookTimer = randomTimer = 0;
  looking = randomLooking = forced = false;
  if (usePadGadget) {
    pad = state ? static_cast<ePadGadget*>(findSiblingGadget(state, &eClassTable::record(eClassRow::ePadGadget))) : nullptr;
    if (!pad) error("no ePagGadget.");
  }
}

void ePadLookAtCtrl::restart() {
  eLookAtCtrl::restart();
  target = nullptr;
  looking = forced = false;
  lookTimer = 0;
}

// Gives yaw and pitch relative to the heading of an actor turned about the vertical. Differences
// run from point to actor because the front is -Y: with no rotation, a point at (0, -100) gives
// yaw 0 and one at (-100, -100) gives 8192. An unforced look beyond the yaw limit gets 0 for both
// angles and returns false; a forced one is held at MAX_TURN and returns true.
bool ePadLookAtCtrl::lookAngles(const eSRP& actor, const ePoint3& point, bool forced, int32_t* yaw, int32_t* pitch) {
  const eAxisAngle16 aa = axisAngleFromQuat(actor.rot);
  const int32_t h = aa.axis.z < 0 ? -aa.angle : aa.angle;
  const float dx = actor.pos.x - point.x, dy = actor.pos.y - point.y, dz = actor.pos.z + EYE_HEIGHT - point.z;
  // The difference can leave the 16-bit range: 30000 minus -30000 is 60000, which wraps to -5536.
  int32_t y = toAngle16(int32_t(std::atan2(dx, dy) * RADIANS_TO_ANGLE16) - h);
  bool reach = true;
  if (forced) {
    y = std::clamp(y, -MAX_TURN, MAX_TURN);
  } else if (y < -MAX_TURN || y > MAX_TURN) {
    y = 0;
    reach = false;
  }
  int32_t p = int32_t(std::atan2(dz, std::sqrt(dx * dx + dy * dy)) * RADIANS_TO_ANGLE16);
  // Too steep a pitch on its own only levels an unforced look; the yaw stays and the result is
  // still true.
  if (forced)
    p = std::clamp(p, -MAX_TURN, MAX_TURN);
  else if (p < -MAX_TURN || p > MAX_TURN || !reach)
    p = 0;
  *yaw = y;
  *pitch = p;
  return reach;
}

bool ePadLookAtCtrl::lookAtTarget() {
  setInterpolationFactor(TARGET_INTERPOLATION);
  if (!target || !owner()) return false;
  int32_t y = 0, p = 0;
  const bool reach = lookAngles(owner()->world(), target->lookPoint(), forced, &y, &p);
  // Set even when out of reach: both angles are then 0, so the head goes back to straight ahead
  // rather than staying turned.
  setTargetRotation(headRotation(secondAxis, p, m_pitchAxis, y));
  return reach;
}

// Splits rndLookTime in thirds: with 30 it eases towards the glance until 10, holds until 20 and
// eases back until 30. The hold writes no angles, so it keeps the last ones of the first third,
// which can fall just short of the full glance.
void ePadLookAtCtrl::glance() {
  setInterpolationFactor(1);
  const float T = rndLookTime;
  const float t = randomTimer;
  if (T > 0 && t < T / 3) {
    const float e = easeInOut(3 * t / T, 0.5f, 0.5f);
    currentYaw = int32_t(e * float(glanceYaw));
    currentPitch = int32_t(e * float(glancePitch));
  } else if (T > 0 && t > 2 * T / 3) {
    const float e = easeInOut((t - 2 * T / 3) * 3 / T, 0.5f, 0.5f);
    currentYaw = int32_t((1 - e) * float(glanceYaw));
    currentPitch = int32_t((1 - e) * float(glancePitch));
  }
  setTargetRotation(headRotation(secondAxis, currentPitch, m_pitchAxis, currentYaw));
}

void ePadLookAtCtrl::update(eAnimate* anim) {
  // Leaving before the base update keeps a replay of network messages from advancing the timers or
  // drawing random numbers.
  if (isReplayingNetMessages) return;
  eLookAtCtrl::update(anim);
  tick(anim ? anim->lastStep() : 0);
}

void ePadLookAtCtrl::tick(float dt) {
  if (!m_enabled) {
    lookTimer = randomTimer = 0;
    looking = randomLooking = false;
    // A disabled controller keeps a near target, so that the look can resume later; one beyond
    // DROP_DISTANCE is forgotten.
    if (target && owner() && (target->lookPoint() - owner()->world().pos).length() > DROP_DISTANCE) {
      target = nullptr;
      forced = false;
    }
    return;
  }
  if (theMPGame().viewPlayer() == eMPGame::ALL_VIEWS && theMPGame().localPlayerCount() <= 1)
    setInterpolationFactor(m_interpolationFactor);
  if (forced && target) {
    lookAtTarget();
    return;
  }
  // An unforced target alternates: look for lookAtTimeOut, pause for notLookTimeOut, then look
  // again with a chance of frequency at each step. At 0.03 that takes about 33 further steps on
  // average, whatever their length.
  if (target) {
    if (!randomLooking) lookTimer += dt;
    if (looking) {
      if (lookTimer < lookAtTimeOut) {
        lookAtTarget();
      } else {
        looking = false;
        lookTimer = 0;
      }
    } else if (lookTimer > notLookTimeOut && frequency > randomFloat01()) {
      looking = true;
      lookTimer = 0;
    }
    if (pad && !looking && !randomLooking) lookAhead();
    return;
  }
  // One timer measures both the wait and the glance, so it goes back to 0 at each change between
  // them.
  randomTimer += dt;
  if (randomLooking) {
    if (randomTimer < rndLookTime) {
      glance();
    } else {
      randomLooking = false;
      randomTimer = 0;
    }
  } else if (randomTimer > rndNotLookTimeOut && rndFrequency > randomFloat01()) {
    randomLooking = true;
    randomTimer = 0;
    const float r1 = randomFloat01(), r2 = randomFloat01();
    // A draw of 0.75 gives half of GLANCE_YAW_DEGREES to one side and 0.5 gives none.
    // GLANCE_PITCH_BIAS takes the place of that 0.5 for the pitch and so shifts its range up or
    // down.
    glanceYaw = int32_t((r1 - 0.5f) * 2 * GLANCE_YAW_DEGREES * DEGREES_TO_ANGLE16);
    glancePitch = int32_t((GLANCE_PITCH_BIAS - r2) * 2 * GLANCE_PITCH_DEGREES * DEGREES_TO_ANGLE16);
  }
  if (pad && !looking && !randomLooking) lookAhead();
}

// ---- ePadRot ----

int ePadRot::handleClassMsg(eObject* object, eMsg* msg) {
  using R = ePadRot;
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("minYaw", offsetof(R, minYaw), -45);
    e->enumFloatProp("maxYaw", offsetof(R, maxYaw), 45);
    e->enumFloatProp("minPitch", offsetof(R, minPitch), -15);
    e->enumFloatProp("maxPitch", offsetof(R, maxPitch), 15);
    e->enumIntProp("secondAxis", offsetof(R, secondAxis), 0);
    e->enumFloatProp("yawStep", offsetof(R, yawStep), 10);
    e->enumFloatProp("pitchStep", offsetof(R, pitchStep), 10);
    e->enumBoolProp("allowPadManipulation", offsetof(R, allowPadManipulation), false);
    e->enumBoolProp("showSight", offsetof(R, showSight), false);
#pragma GCC diagnostic pop
    for (const char* m : {"setAnglesToZero", "showSight", "hideSight", "enableSpeed", "disableSpeed"})
      e->enumMessage(m, nullptr);
    return eLookAtCtrl::classHandler(object, msg);
  }
  if (object && object->isKindOf<ePadRot>()) {
    R* r = static_cast<R*>(object);
    if (msg->is("setAnglesToZero")) return r->yaw = r->pitch = 0, 1;
    if (msg->is("showSight") || msg->is("hideSight")) {
      if (r->sightRoot) msg->is("showSight") ? r->sightRoot->setFlags(eNode::SHOWN) : r->sightRoot->clearFlags(eNode::SHOWN);
      return 1;
    }
    if (msg->is("enableSpeed") || msg->is("disableSpeed")) return r->speed = msg->is("enableSpeed"), 1;
  }
  return eLookAtCtrl::classHandler(object, msg);
}

void ePadRot::begin(Actor* actor, State* state) {
  eLookAtCtrl::begin(actor, state);
  pad = state ? static_cast<ePadGadget*>(findSiblingGadget(state, &eClassTable::record(eClassRow::ePadGadget))) : nullptr;
  if (!pad) error(" ePadGadget is nedeed.");
  yaw = pitch = 0;
  speed = false;
  eScene* scene = eScene::current();
  if (!scene) return;
  // A sight already in the scene is reused rather than built twice. With neither a sight nor an
  // overlay sightRoot stays null, and showSight and hideSight change nothing.
  if (eNode* found = scene->findByName(eString(SIGHT_ROOT)); found && found->isKindOf<eTransform>()) {
    sightRoot = static_cast<eTransform*>(found);
    return;
  }
  eNode* overlay = scene->findByType(eOrtho2D::staticTypeInfo());
  if (!overlay || !overlay->isKindOf<eGroup>()) return;
  eRefPtr<eMaterial> material = createMaterialFromFile(eString(SIGHT_TEXTURE), eMaterial::TM_BLEND, false, false);
  if (material) material->setTwoSided(true);
  sightRoot = new eTransform(SIGHT_ROOT, nullptr);
  new egeo::Plane("celownik", sightRoot.get(), material.get(), SIGHT_SIZE / 2, SIGHT_SIZE / 2, false, 1,
                  egeo::Plane::FACING_Z);
  sightRoot->setPosition(ePoint3{virtualScreenWidthUnits / 2, virtualScreenHeightUnits / SIGHT_HEIGHT_DIVISOR, 0});
  // Hidden before it is attached, so a newly built sight waits for showSight.
  sightRoot->clearFlags(eNode::SHOWN);
  static_cast<eGroup*>(overlay)->attachChild(sightRoot.get());
  stripify(sightRoot.get());
  deindexGeometry(sightRoot.get());
  prepareSceneForDrawing(sightRoot.get());
}

void ePadRot::update(eAnimate* anim) {
  eLookAtCtrl::update(anim);
  tick(anim ? anim->lastStep() : 0);
}

// The steps are degrees per unit of dt at full stick: with yawStep 10, a stick x of 1 takes yaw
// from 0 to a limit of 45 in 4.5 units, or in 2.25 with speed set. The angles are handed on even
// when the stick is not read, so the pose holds. std::clamp needs each minimum to be no greater
// than its maximum.
void ePadRot::tick(float dt) {
  if (!m_enabled) return;
  const float a = speed ? 2 * yawStep : yawStep;
  const float b = speed ? 2 * pitchStep : pitchStep;
  if (allowPadManipulation && pad) {
    const ePoint3& s = pad->getStickVector();
    yaw = std::clamp(yaw + s.x * a * dt, minYaw, maxYaw);
    pitch = std::clamp(pitch - s.y * b * dt, minPitch, maxPitch);
  }
  setTargetRotation(headRotation(secondAxis, int32_t(pitch * DEGREES_TO_ANGLE16), m_pitchAxis,
                                 int32_t(yaw * DEGREES_TO_ANGLE16)));
  if (debugGraphPage() == AIM_GRAPH_PAGE) {
    setDebugGraphChannel(YAW_CHANNEL, "_yaw", yaw);
    setDebugGraphChannel(PITCH_CHANNEL, "_pitch", pitch);
  }
}

void ePadRot::restart() {
  eLookAtCtrl::restart();
  yaw = pitch = 0;
  if (sightRoot) sightRoot->clearFlags(eNode::SHOWN);
}

void ePadRot::end() {
  // Detached while the reference is still held, so the node outlives the call. Once out of the
  // scene it is not found by name, and a later begin builds a new one.
  if (sightRoot && sightRoot->parent()) sightRoot->detach();
  sightRoot = nullptr;
  eLookAtCtrl::end();
}
