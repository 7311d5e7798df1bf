/*
 * Flies a thrown bullet one step at a time and ends its flight on contact or old age. Messages to
 * the actor supply the target, the thrower and the launch orientation; start() then sets the
 * bullet running. On each update step() works out a speed from the age, picks a straight, homing
 * or spline path, and asks move() how much of the displacement is allowed before shifting the
 * actor. move() searches for contacts with a line trace or a row of spheres, and finish() reports
 * the outcome and stops the flight. The glove variant checks the player heroes first and falls
 * back on the common search.
 */
#include "combat/WaterBullet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "combat/FlyingEgg.h"
#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/anim/Animate.h"
#include "engine/geometry/PrimitiveNodes.h"
#include "engine/geometry/TriMesh.h"
#include "engine/physics/Tracer.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sceneActions.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "hero/QuibKiller.h"
#include "hero/msgValues.h"

E_IMPLEMENT_TABLE_CLASS(eWaterBullet, eWaterBullet, &eWaterBullet::handleClassMsg)
E_IMPLEMENT_TABLE_CLASS(eGloveBullet, eGloveBullet, nullptr)

namespace {
// Angle units per degree when a full turn is 65536: 90 degrees becomes about 16384.
constexpr float DEGREES_TO_ANGLE16 = 182.04445f;

eQuat about(const ePoint3& axis, float degrees) {
  eQuat q;
  q.setAxisAngle16(axis, int32_t(degrees * DEGREES_TO_ANGLE16));
  return q;
}

// The message reaches the node through the action's hit listener, which move() sets to the
// bullet's actor; without a listener nothing is destroyed.
void destroyIfDestroyable(eIsectAction& action, eNode* node) {
  if (uint32_t(surfaceCodeOf(node)) & eBulletSphereIsectAction::DESTROYABLE_BIT)
    if (eNode* listener = action.hitListener()) listener->sendMsgByName(node, "destroy");
}
}  // namespace

// The hit flag is cleared first so that, after the base visit, it tells about this actor alone.
// The earlier value is then merged back, otherwise a hit found before this visit would be lost.
int eBulletSphereIsectAction::visitActor(Actor* actor) {
  const bool before = colliderHit();
  setColliderHit(false);
  const int r = eSphereIsectAction::visitActor(actor);
  if (colliderHit()) actorHit = true;
  setColliderHit(before || colliderHit());
  return r;
}

int eBulletSphereIsectAction::visitTriMesh(eTriMesh* mesh) {
  // Surfaces with this code never stop the bullet: they are skipped before the base test can
  // record a hit.
  if (surfaceCodeOf(mesh) == EARWALK_CODE) return GO_ON;
  const bool before = colliderHit();
  setColliderHit(false);
  const int r = eSphereIsectAction::visitTriMesh(mesh);
  if (colliderHit()) destroyIfDestroyable(*this, mesh);
  setColliderHit(before || colliderHit());
  return r;
}

int eBulletSphereIsectAction::visitCylNode(eCylNode* node) {
  if (surfaceCodeOf(node) == EARWALK_CODE) return GO_ON;
  const bool before = colliderHit();
  setColliderHit(false);
  const int r = eSphereIsectAction::visitCylNode(node);
  if (colliderHit()) destroyIfDestroyable(*this, node);
  setColliderHit(before || colliderHit());
  return r;
}

eWaterBullet::~eWaterBullet() { eEggTarget::removeWatcher(this); }

int eWaterBullet::handleClassMsg(eObject* object, eMsg* msg) {
  using B = eWaterBullet;
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("start", nullptr);
    e->enumMessage("die", nullptr);
    e->enumMessage("setOrientationOffset", eFloat::staticTypeInfo());
    for (const char* ev : {"finished", "actorContact", "anyContact"}) e->enumEvent(ev, nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    e->enumFloatProp("initialVelocity", offsetof(B, initialVelocity), 100);
    e->enumFloatProp("endVelocity", offsetof(B, endVelocity), 0);
    e->enumFloatProp("liveTime", offsetof(B, liveTime), 50);
    e->enumFloatProp("radius", offsetof(B, radius), 40);
    e->enumFloatProp("zOffset", offsetof(B, zOffset), 0);
    e->enumBoolProp("autoTargeting", offsetof(B, autoTargeting), false);
    e->enumBoolProp("autoTargetingAtStart", offsetof(B, autoTargetingAtStart), false);
    e->enumBoolProp("useTraceLineCollisions", offsetof(B, useTraceLineCollisions), false);
    e->enumBoolProp("align", offsetof(B, align), true);
    e->enumBoolProp("splineMode", offsetof(B, splineMode), false);
    e->enumBoolProp("enableRotation", offsetof(B, enableRotation), false);
    e->enumBoolProp("setProcessAllCheckers", offsetof(B, setProcessAllCheckers), true);
    e->enumStringProp("splineName", offsetof(B, splineName), "Circle01");
#pragma GCC diagnostic pop
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eWaterBullet>()) return defaultClassHandler(object, msg);
  B* b = static_cast<B*>(object);
  if (msg->is("start")) return b->start(), 1;
  if (msg->is("die")) {
    if (b->owner()) b->owner()->clearFlags(eNode::SHOWN);
    return 1;
  }
  if (msg->is("setOrientationOffset")) {
    // Offsets add up: two messages of 10 degrees turn the bullet by 20.
    b->orientation = b->orientation * about(ePoint3{0, 0, 1}, msgFloat(msg));
    return 1;
  }
  return defaultClassHandler(object, msg);
}

void eWaterBullet::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  actor->registerMsgHandler(this, &onAimTo, "aim_to", eEggTarget::staticTypeInfo());
  actor->registerMsgHandler(this, &onEagle, "eagle", Actor::staticTypeInfo());
  actor->registerMsgHandler(this, &onOrientation, "orientation", eNode::staticTypeInfo());
  // Lets the bullet hear of targets that end; end() and the destructor both take it off the
  // watcher list so that no stale pointer stays there.
  eEggTarget::addWatcher(this);
  actor->setCollisionMask(NO_COLLIDE_MASK);
  spline = nullptr;
  if (splineMode) {
    eNode* n = eScene::current()
                   ? findNodeByNameStartsWith(eScene::current(), splineName.c_str(), eBezierSplineNode::staticTypeInfo())
                   : nullptr;
    // A missing spline is only reported. The pointer stays null and step() then flies the bullet
    // as if spline mode were off.
    if (!n) error("_spineMode is turned on. No spline named '%s' found in scene. ", splineName.c_str());
    spline = static_cast<eBezierSplineNode*>(n);
  }
}

void eWaterBullet::end() {
  eEggTarget::removeWatcher(this);
  target = nullptr;
  thrower = nullptr;
  spline = nullptr;
  Gadget::end();
}

int eWaterBullet::onAimTo(eObject* receiver, eMsg* msg) {
  auto* b = static_cast<eWaterBullet*>(receiver);
  eRefCounter* v = msgRef(msg);
  // A null or wrongly typed argument clears the target, which switches homing off. Resetting the
  // flag below allows one more aiming turn at the new target.
  b->target = v && v->isKindOf<eEggTarget>() ? static_cast<eEggTarget*>(v) : nullptr;
  b->startAimingDone = false;
  return 1;
}

int eWaterBullet::onEagle(eObject* receiver, eMsg* msg) {
  eRefCounter* v = msgRef(msg);
  static_cast<eWaterBullet*>(receiver)->thrower = v && v->isKindOf<Actor>() ? static_cast<Actor*>(v) : nullptr;
  return 1;
}

int eWaterBullet::onOrientation(eObject* receiver, eMsg* msg) {
  auto* b = static_cast<eWaterBullet*>(receiver);
  eRefCounter* v = msgRef(msg);
  if (!v || !v->isKindOf<eTransform>() || !b->owner()) return 1;
  b->orientation = static_cast<eTransform*>(v)->world().rot;
  // Forward is the negative y axis, here and in step(). The actor is turned along the flight
  // direction, while the full rotation of the node is kept in orientation.
  const ePoint3 u = b->orientation.rotateVector(ePoint3{0, -b->currentVelocity, 0});
  eSRP srp = b->owner()->world();
  srp.rot = yawPitchRotation(u, YAW_OFFSET, PITCH_OFFSET);
  b->owner()->setWorldSRP(srp);
  b->owner()->setSRP(srp);
  return 1;
}

void eWaterBullet::start() {
  age = 0;
  running = true;
  if (splineMode && spline && owner()) {
    const ePoint3 p = owner()->world().pos;
    // The flight joins the curve at the point nearest to the actor instead of at its beginning.
    splineParam = spline->findParamNearestPoint(p.x, p.y, p.z, SPLINE_MIN_DISTANCE, false);
  }
}

// Treats the curve as a loop. The overshoot is dropped, so 1.2 becomes 0 and -0.1 becomes 1.
float eWaterBullet::wrapSplineParam(float t) {
  if (t >= 1) return 0;
  if (t <= 0) return 1;
  return t;
}

// Spaces the spheres at most SAMPLE_SPACING radii apart, until the cap forces wider gaps. The
// lower bound of 1 matters for a zero displacement, since move() divides by this count.
int eWaterBullet::sampleCount(const ePoint3& d) const {
  if (radius <= 0) return MAX_SAMPLES;
  return std::clamp(int(std::ceil(d.length() / (SAMPLE_SPACING * radius))), 1, MAX_SAMPLES);
}

void eWaterBullet::finish(const char* event) {
  if (owner()) sendMsgByName(owner(), event);
  running = false;
}

void eWaterBullet::update(eAnimate* anim) { step(anim ? anim->lastStep() : 0); }

void eWaterBullet::step(float dt) {
  Actor* a = owner();
  if (!running || !a) return;
  if (age > liveTime) {
    finish("finished");
    return;
  }
  // Linear blend over the lifetime: with the default 100, 0 and 50, the speed at age 25 is 50. A
  // zero lifetime keeps the initial speed and avoids the division.
  currentVelocity = initialVelocity + (liveTime != 0 ? (endVelocity - initialVelocity) * age / liveTime : 0);
  const ePoint3 position = a->world().pos;
  if (!startAimingDone && target && autoTargetingAtStart) {
    startAimingDone = true;
    ePoint3 v = target->aimPoint() - position;
    // Takes only the pitch from the target and keeps the present heading. With a target offset of
    // (300, 400, 100) and a heading of (0, -1, 0), the horizontal distance is 500 and the aim
    // becomes (0, -500, 100).
    if (!target->targetHorizontaly) {
      const ePoint3 heading = orientation.rotateVector(ePoint3{0, -1, 0});
      const float hv = std::sqrt(v.x * v.x + v.y * v.y);
      const float hh = std::sqrt(heading.x * heading.x + heading.y * heading.y);
      const ePoint3 flat = hh > 0 ? ePoint3{heading.x, heading.y, 0} * (hv / hh) : ePoint3{0, 0, 0};
      v = ePoint3{flat.x, flat.y, v.z};
    }
    orientation = yawPitchRotation(v, YAW_OFFSET, PITCH_OFFSET);
    a->setWorldSRP(eSRP{orientation, position, a->world().scale});
  }
  ePoint3 u = orientation.rotateVector(ePoint3{0, -currentVelocity, 0});
  ePoint3 velocity = u;
  // The horizontal speed is used as the distance to advance along the curve in this step. Dividing
  // by dt cancels the later multiplication, so the bullet lands on the spline point and rises by
  // u.z; dt must therefore be positive.
  if (splineMode && spline && dt > 0) {
    const float distance = std::sqrt(u.x * u.x + u.y * u.y);
    if (distance > SPLINE_MIN_DISTANCE) {
      ePoint3 point;
      splineParam = spline->findParamAtDistance(splineParam, distance, point, SPLINE_SEARCH_STEP, true);
    }
    splineParam = wrapSplineParam(splineParam);
    const ePoint3 p = spline->getWorldPointAt(splineParam);
    velocity = ePoint3{(p.x - position.x) / dt, (p.y - position.y) / dt, u.z / dt};
  } else if (autoTargeting && target) {
    ePoint3 t = target->aimPoint() - position;
    if (t.length() > 0) t = t / t.length();
    // Equal weights turn the path halfway towards the target. At speed 100, flying along x with
    // the target along y, the sum (100, 100, 0) is scaled back to about (70.7, 70.7, 0). If the
    // target is directly behind, the sum is zero and the course is kept.
    ePoint3 w = u + t * currentVelocity;
    velocity = w.length() > 0 ? w * (currentVelocity / w.length()) : u;
  }
  const ePoint3 allowed = move(position, velocity * dt);
  // Storing the travelled direction in orientation makes the next step start from it, so homing
  // turns build up.
  if (align) {
    orientation = yawPitchRotation(allowed, YAW_OFFSET, PITCH_OFFSET);
    a->setWorldSRP(eSRP{orientation, a->world().pos, a->world().scale});
  } else if (enableRotation) {
    // The tumble is applied to the actor only; orientation, and with it the flight direction,
    // stays as it was.
    const float k = a->anim().lastStep();
    eSRP srp = a->world();
    srp.rot = srp.rot * about(ePoint3{1, 0, 0}, TUMBLE_X_DEGREES * k) * about(ePoint3{0, 1, 0}, TUMBLE_Y_DEGREES * k);
    a->setWorldSRP(srp);
  }
  eSRP srp = a->world();
  srp.pos = srp.pos + allowed;
  a->setWorldSRP(srp);
  a->setSRP(srp);
  age += dt;
}

// Returns the part of the displacement the bullet may travel, and ends the flight on contact.
// zOffset raises the test path only, not the actor; without a collision box the move is free.
ePoint3 eWaterBullet::move(const ePoint3& position, const ePoint3& d) {
  Actor* a = owner();
  eALBox* box = a ? a->getALBox() : nullptr;
  if (!box) return d;
  const ePoint3 p = position + ePoint3{0, 0, zOffset};
  if (useTraceLineCollisions) {
    eClosestDistanceTracer tracer(EXCLUDE_MASK);
    tracer.setHitListener(a);
    const float hit = tracer.traceDistance(eColliderList(*box), p, p + d);
    const float L = d.length();
    // A hit closer than the full length shortens the move: 40 out of 100 returns 40 percent of it.
    // This branch reports "finished" whatever was hit.
    if (L - hit > TRACE_TOLERANCE) {
      sendMsgByName(a, "anyContact");
      finish("finished");
      return L > 0 ? d * (hit / L) : d;
    }
    return d;
  }
  const int n = sampleCount(d);
  const ePoint3 s = d / float(n);
  // Runs one spacing past the end of the move: with a length of 80 and two samples, the spheres
  // sit at 40, 80 and 120. The starting point is not tested.
  for (int k = 1; k <= n + 1; ++k) {
    eBulletSphereIsectAction sphere;
    sphere.setSphere(radius, p + s * float(k));
    sphere.setExcludeMask(EXCLUDE_MASK);
    sphere.setFindAll(true);
    sphere.setHitListener(a);
    // Keeps the bullet from colliding with the actor that launched it.
    sphere.setIgnoredNode(thrower);
    sphere.setTestAllGadgets(setProcessAllCheckers);
    sphere.traverseColliders(*box);
    if (!sphere.hasHit()) continue;
    sendMsgByName(a, "anyContact");
    // An actor takes precedence when the same sphere also touches scenery. The zero displacement
    // leaves the bullet where the step began.
    finish(sphere.actorHit ? "actorContact" : "finished");
    return ePoint3{0, 0, 0};
  }
  return d;
}

ePoint3 eGloveBullet::move(const ePoint3& position, const ePoint3& d) {
  Actor* a = owner();
  if (!running || !a) return eWaterBullet::move(position, d);
  const ePoint3 p = position + ePoint3{0, 0, zOffset};
  const float L = d.length();
  if (L > 0) {
    // A positive length rounds up to at least one sample, so the division below is valid.
    const int n = radius > 0 ? std::min(int(std::ceil(L / (SAMPLE_SPACING * radius))), MAX_HERO_SAMPLES) : 1;
    const ePoint3 s = d / float(n);
    for (int k = 1; k <= n + 1; ++k) {
      const ePoint3 q = p + s * float(k);
      // Samples are walked in flight order, so the earliest overlap wins; within one sample the
      // highest slot does.
      for (int slot = eQuibKiller::MAX_HEROES - 1; slot >= 0; --slot) {
        Actor* hero = playerHero(slot);
        if (!hero || hero == thrower || !hero->hasFlags(eNode::ENABLED)) continue;
        const ePoint3 h = hero->world().pos;
        const float dx = q.x - h.x, dy = q.y - h.y;
        // The hero counts as an upright cylinder rising from its position, widened by the bullet
        // radius on all sides. Merely touching the boundary is a miss.
        if (std::sqrt(dx * dx + dy * dy) >= radius + HERO_RADIUS) continue;
        if (q.z <= h.z - radius || q.z >= h.z + HERO_HEIGHT + radius) continue;
        a->sendRefMsg(hero, "touch", a);
        finish("actorContact");
        // Unlike a sphere hit in the base class, the full displacement is kept, so the glove still
        // completes this step.
        return d;
      }
    }
  }
  return eWaterBullet::move(position, d);
}
