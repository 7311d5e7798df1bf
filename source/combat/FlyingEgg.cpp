/*
 * Moves a thrown egg through a small state machine. While idle it measures the velocity at which
 * it is carried; on release it adds a launch push to that velocity; in flight it accelerates and
 * may home on a target. Messages from the thrower supply thrower, orientation and target, others
 * switch the state, and update() hands the animation's step to step(), which moves the egg and
 * tests a sphere around it. The result of that test lasts one step and is read through status().
 * The target is a raw pointer, so the gadget registers as a watcher to drop it in time.
 */
#include "combat/FlyingEgg.h"
#include "hero/msgValues.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/anim/Animate.h"
#include "engine/physics/VolumeIsectActions.h"
#include "engine/scene/ALBox.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eFlyingEgg, eFlyingEgg, &eFlyingEgg::handleClassMsg)

namespace {
constexpr float RADIANS_TO_ANGLE16 = 10430.378f;
constexpr float SHORT_VECTOR = 0.001f;

// Every actor the sphere meets hears "touch" from the egg.
class EggSphereAction : public eSphereIsectAction {
 public:
  // The flag is cleared before the base visit, so afterwards it tells whether this one actor was
  // hit. Joining it with the earlier value keeps a hit found on a previous actor, which the next
  // miss would otherwise erase.
  int visitActor(Actor* actor) override {
    const bool before = colliderHit();
    setColliderHit(false);
    const int r = eSphereIsectAction::visitActor(actor);
    if (colliderHit() && hitListener()) hitListener()->sendMsgByName(actor, "touch");
    setColliderHit(before || colliderHit());
    return r;
  }
};

}  // namespace

// Angles are cut to whole units, 65536 to a turn. With the offsets 3.14 and 1.57, v = (1, 0, 0)
// gives a yaw of (1.5708 + 3.14) * 10430.378 = 49135 and a pitch of -8, nearly none. A vertical v
// has no heading, so its yaw stays the identity.
eQuat yawPitchRotation(const ePoint3& v, float yawOffset, float pitchOffset) {
  const float h = std::sqrt(v.x * v.x + v.y * v.y);
  eQuat yaw = eQuat::identity();
  eQuat pitch = eQuat::identity();
  if (h > SHORT_VECTOR) yaw.setAxisAngle16(ePoint3{0, 0, 1}, int32_t((std::atan2(v.x, v.y) + yawOffset) * RADIANS_TO_ANGLE16));
  if (v.length() > SHORT_VECTOR)
    pitch.setAxisAngle16(ePoint3{1, 0, 0}, int32_t((std::atan2(-h, v.z) + pitchOffset) * RADIANS_TO_ANGLE16));
  return pitch * yaw;
}

eFlyingEgg::~eFlyingEgg() { eEggTarget::removeWatcher(this); }

int eFlyingEgg::handleClassMsg(eObject* object, eMsg* msg) {
  using E = eFlyingEgg;
  // An enumeration request is answered before the object test, so it needs no instance. The
  // defaults listed here repeat the member initialisers in the header; change both together.
  if (eEnumMsg* e = enumRequest(msg)) {
    for (const char* m : {"release", "stop", "setVisible", "setInvisible"}) e->enumMessage(m, nullptr);
    e->enumMessage("fly", eFloat::staticTypeInfo());
    e->enumEvent("released", nullptr);
    e->enumStatus("anyWorldCollision", nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("acceleration", offsetof(E, acceleration), 10);
    e->enumFloatProp("maxVelocity", offsetof(E, maxVelocity), 400);
    e->enumFloatProp("releaseTime", offsetof(E, releaseTime), 100);
    e->enumFloatProp("extraVelocity", offsetof(E, extraVelocity), 400);
    e->enumFloatProp("startZVelocity", offsetof(E, startZVelocity), 400);
    e->enumFloatProp("endZVelocity", offsetof(E, endZVelocity), 400);
    e->enumFloatProp("maxDistance", offsetof(E, maxDistance), 10000);
    e->enumBoolProp("autoTargeting", offsetof(E, autoTargeting), false);
#pragma GCC diagnostic pop
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eFlyingEgg>()) return defaultClassHandler(object, msg);
  E* g = static_cast<E*>(object);
  if (msg->is("release")) {
    g->releaseElapsed = 0;
    g->releaseZVelocity = g->startZVelocity;
    g->flightState = RELEASE;
    return 1;
  }
  if (msg->is("fly")) {
    // A nonzero parameter with a target makes the egg hold in WAITING until that target loses its
    // mark; 0, or no target, starts the flight at once.
    g->flightState = msgFloat(msg) != 0 && g->target ? WAITING : FLYING;
    return 1;
  }
  if (msg->is("stop")) return g->flightState = IDLE, 1;
  if (msg->is("setVisible")) {
    if (Actor* a = g->owner()) {
      a->setCollisionMask(0);
      a->setFlags(eNode::SHOWN);
    }
    g->flightState = IDLE;
    return 1;
  }
  if (msg->is("setInvisible")) {
    if (g->owner()) g->owner()->clearFlags(eNode::SHOWN);
    return 1;
  }
  if (msg->is("albox")) {
    eRefCounter* v = msgRef(msg);
    if (v && v->isKindOf<eALBox>()) g->collisionBox = static_cast<eALBox*>(v);
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void eFlyingEgg::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  actor->registerMsgHandler(this, &onAimTo, "aim_to", eEggTarget::staticTypeInfo());
  actor->registerMsgHandler(this, &onEagle, "eagle", Actor::staticTypeInfo());
  actor->registerMsgHandler(this, &onOrientation, "orientation", eNode::staticTypeInfo());
  eEggTarget::addWatcher(this);
  collisionBox = actor->getALBox();
  flightState = IDLE;
}

void eFlyingEgg::end() {
  eEggTarget::removeWatcher(this);
  target = nullptr;
  thrower = nullptr;
  Gadget::end();
}

int eFlyingEgg::onAimTo(eObject* receiver, eMsg* msg) {
  auto* g = static_cast<eFlyingEgg*>(receiver);
  eRefCounter* v = msgRef(msg);
  // A null reference clears the target. The thrower sends one when it found nothing to aim at, so
  // a reused egg does not chase an old target.
  g->target = v && v->isKindOf<eEggTarget>() ? static_cast<eEggTarget*>(v) : nullptr;
  if (g->target) g->target->setEggTarget(true);
  return 1;
}

int eFlyingEgg::onEagle(eObject* receiver, eMsg* msg) {
  eRefCounter* v = msgRef(msg);
  static_cast<eFlyingEgg*>(receiver)->thrower = v && v->isKindOf<Actor>() ? static_cast<Actor*>(v) : nullptr;
  return 1;
}

int eFlyingEgg::onOrientation(eObject* receiver, eMsg* msg) {
  eRefCounter* v = msgRef(msg);
  // The rotation is copied once; later turns of that node do not steer the egg.
  if (v && v->isKindOf<eTransform>()) static_cast<eFlyingEgg*>(receiver)->orientation = static_cast<eTransform*>(v)->world().rot;
  return 1;
}

void eFlyingEgg::restart() {
  flightState = IDLE;
  speed = 0;
  target = nullptr;
  releaseElapsed = 0;
  Actor* a = owner();
  if (!a) return;
  collisionBox = a->getALBox();
  // The thrower outlives a restart, unlike the target, so that the egg can be put back at the
  // thrower's position.
  if (thrower) {
    eSRP srp = a->world();
    srp.pos = thrower->world().pos;
    a->setWorldSRP(srp);
    a->setSRP(srp);
  }
}

// Runs linearly from startZVelocity to endZVelocity and is then held: from 400 to 100 over 100
// units of time, time 50 gives 400 + 50 * -300 / 100 = 250, and time 150 gives 100. A zero
// releaseTime skips the division and yields the end speed.
float eFlyingEgg::releaseSpeed(float time) const {
  float vz = releaseTime != 0 ? startZVelocity + time * (endZVelocity - startZVelocity) / releaseTime : endZVelocity;
  if (vz < endZVelocity)
    vz = endZVelocity;
  else if (vz > startZVelocity)
    vz = startZVelocity;
  return vz;
}

// Needs an owner, which step() has checked. World and local placement get the same value, which
// fits an egg that no longer inherits its parent's transform.
void eFlyingEgg::moveBy(const ePoint3& d) {
  Actor* a = owner();
  eSRP srp = a->world();
  srp.pos = srp.pos + d;
  srp.rot = orientation;
  a->setWorldSRP(srp);
  a->setSRP(srp);
}

void eFlyingEgg::update(eAnimate* anim) { step(anim ? anim->lastStep() : 0); }

void eFlyingEgg::step(float dt) {
  Actor* a = owner();
  if (!a) return;
  lastStep = dt;
  worldCollision = false;
  // Tested before the switch, so an egg whose target was lost or unmarked starts flying in this
  // same step.
  if (flightState == WAITING && (!target || !target->eggTarget)) flightState = FLYING;
  switch (flightState) {
    case RELEASE: {
      releaseElapsed += dt;
      releaseZVelocity = releaseSpeed(releaseElapsed);
      // The carrying velocity left in motion by the idle state is added, so an egg thrown on the
      // run keeps the runner's speed.
      const ePoint3 launch = orientation.rotateVector(ePoint3{0, -extraVelocity, -releaseZVelocity}) + motion;
      moveBy(launch * dt);
      speed = std::sqrt(launch.x * launch.x + launch.y * launch.y);
      // The state stays RELEASE until a message such as "fly" changes it.
      if (releaseElapsed >= releaseTime) {
        motion = launch;
        sendMsgByName(a, "released");
      }
      return;
    }
    case FLYING: {
      speed = std::clamp(speed + dt * acceleration, 0.0f, maxVelocity);
      const float L = motion.length();
      ePoint3 d = L > 0 ? motion / L : orientation.rotateVector(ePoint3{0, -1, 0});
      if (autoTargeting && target && target->eggTarget) {
        ePoint3 t = target->aimPoint() - a->world().pos;
        if (t.length() > 0) t = t / t.length();
        // Each step keeps three quarters of the heading and takes a quarter from the target's
        // direction. Heading (0, -1, 0) with the target along (1, 0, 0) gives (0.25, -0.75, 0), a
        // turn of about 18 degrees.
        d = (d * HOMING_KEEP + t * HOMING_TURN);
        if (d.length() > 0) d = d / d.length();
        // In flight motion is the displacement of one step, not a velocity; the next step uses its
        // direction alone.
        motion = d * (speed * dt);
        moveBy(motion);
      } else {
        motion = orientation.rotateVector(ePoint3{0, -speed, 0}) * dt;
        moveBy(motion);
      }
      orientation = yawPitchRotation(motion, YAW_OFFSET, PITCH_OFFSET);
      // moveBy() wrote the previous orientation, so the new one is stored here, before the
      // collision test.
      a->setWorldSRP(eSRP{orientation, a->world().pos, a->world().scale});
      testCollision();
      return;
    }
    case WAITING:
      testCollision();
      return;
    default:
      // Velocity from the change of position: 10 units in a step of 2 gives 5. The test on dt
      // avoids a division by zero.
      if (dt > 0) motion = (a->world().pos - previousPosition) / dt;
      speed = motion.length();
      previousPosition = a->world().pos;
  }
}

void eFlyingEgg::testCollision() {
  // Without a box there is nothing to traverse, and worldCollision keeps the false that step()
  // gave it.
  if (!collisionBox) return;
  EggSphereAction sphere;
  sphere.setSphere(COLLISION_RADIUS, owner()->world().pos);
  sphere.setExcludeMask(COLLISION_EXCLUDE_MASK);
  sphere.setIgnoredNode(thrower);
  sphere.setHitListener(owner());
  sphere.traverseColliders(*collisionBox);
  worldCollision = sphere.hasHit();
  if (worldCollision && target) target->setEggTarget(false);
}

bool eFlyingEgg::status(const eString& name, eRefCounter* argument) {
  if (name.equals("anyWorldCollision")) {
    // Flying too far from the thrower counts as a collision, so a script can end both kinds of
    // flight with one query.
    if (thrower && owner() && (thrower->world().pos - owner()->world().pos).length() > maxDistance) return true;
    return worldCollision;
  }
  return Gadget::status(name, argument);
}
