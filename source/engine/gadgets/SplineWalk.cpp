/*
 * Moves an actor along its spline on every update, either by the motion in its animation or by a
 * speed property. An update advances the parameter, shifts the point sideways if asked, wraps or
 * clamps the parameter with events to the actor, and then sets height and rotation. Beside the
 * parameter runs a travelled distance, which the distance messages measure from, so code that
 * jumps has to keep the two in step. Distances are turned into parameters by summing chords
 * between samples, or by a table of such sums prepared beforehand.
 */
#include "engine/gadgets/SplineWalk.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/anim/Animate.h"
#include "engine/physics/CurrentHero.h"
#include "engine/physics/TraceVariants.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/spline/BezierSplineNode.h"
#include "engine/spline/Spline3D.h"

E_IMPLEMENT_TABLE_CLASS(eSplineWalk, eSplineWalk, &eSplineWalk::classHandler)

namespace {
constexpr float RADIANS_TO_ANGLE16 = 10430.378f;
constexpr float HALF_PI = 1.5707964f;
constexpr float WALK_PI = 3.14159f;
constexpr float FOLLOW_PITCH_OFFSET = 1.570795f;
constexpr float DEFAULT_SPEED = 32;

float actorStep(Actor* actor) { return actor->anim().lastStep(); }

// Without a current scene the step counts as 1.
float sceneStep() {
  eScene* scene = eScene::current();
  return scene ? scene->anim().lastStep() : 1.0f;
}

// Accepts a plain float message or a boxed float. On false, out is left untouched and the caller
// lets the message fall through to the later handlers.
bool floatArgument(eMsg* msg, float* out) {
  if (msg->isKindOf<eFloatMsg>()) return *out = static_cast<eFloatMsg*>(msg)->value, true;
  eRefCounter* v = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
  if (v && v->isKindOf<eFloat>()) return *out = static_cast<eFloat*>(v)->value, true;
  return false;
}

eSplineWalk* walk(eObject* object) { return static_cast<eSplineWalk*>(object); }
}  // namespace

float eSplineWalk::splineLength() const {
  const eSpline3D* s = m_spline ? m_spline->firstSpline() : nullptr;
  return s ? s->length : 0;
}

void eSplineWalk::begin(Actor* actor, State* state) {
  eSplineBase::begin(actor, state);
  // Messages registered on the actor under these names are passed on to classHandler.
  const auto forward = [](eObject* receiver, eMsg* msg) { return classHandler(receiver, msg); };
  actor->registerMsgHandler(this, forward, "setAtPercent", eFloat::staticTypeInfo());
  actor->registerMsgHandler(this, forward, "setAtTime", eFloat::staticTypeInfo());
  actor->registerMsgHandler(this, forward, "setSpline", eBezierSplineNode::staticTypeInfo());
  actor->registerMsgHandler(this, forward, "generateLookups", nullptr);
  m_current = 0;
  // gravityStep probes for the ground, so the box is demanded here and not at the first fall.
  if (m_useGravity) requireGroundTestALBox(actor);
  m_directionFactor = 1;
}

void eSplineWalk::restart() {
  // The base puts the parameter back to 0, which the zero distance below has to match.
  eSplineBase::restart();
  m_directionFactor = 1;
  m_fallSpeed = 0;
  m_sideOffset = 0;
  if (eScene* scene = eScene::current()) m_speed.setClock(&scene->eventSys());
  m_distance = 0;
  m_loopCount = 0;
  m_onTheFloor = false;
}

void eSplineWalk::enterState(State* state) {
  eSplineBase::enterState(state);
  // A fall doesn't carry its speed into the next state.
  m_fallSpeed = 0;
}

bool eSplineWalk::status(const eString& name, eRefCounter* argument) {
  if (name == "isOnTheFloor") return m_onTheFloor;
  return eSplineBase::status(name, argument);
}

void eSplineWalk::gravityStep(float x, float y, float z, float dt) {
  Actor* actor = owner();
  ePoint3 ground;
  // If the probe finds no ground, height, fall speed and floor flag all stay as they were.
  if (probeGroundHeight(ground, x, y, z, GROUND_PROBE_UP, actor, GROUND_MASK)) {
    const float target = ground.z + m_zOffset;
    // The height uses the speed from the step before, then the speed grows. With dt 0.1 and a
    // factor of 100, a fall from rest drops 0, 1, then 2 units, while the speed goes to 10, 20,
    // 30.
    if (z > target) z -= dt * m_fallSpeed;
    m_fallSpeed += dt * m_gravityFactor;
    // Also true when the ground has risen above the actor, which lifts it up a slope at once.
    if (target >= z) {
      m_onTheFloor = true;
      m_fallSpeed = 0;
      z = target;
    } else {
      m_onTheFloor = false;
    }
  }
  // Added after the floor test, so the animation's bobbing doesn't change the floor flag of this
  // step.
  if (m_useDummyZ) z += actor->getAnimSRP().pos.z * actor->world().scale;
  actor->setPositionXYZ(x, y, z);
  actor->invalidateBound();
}

void eSplineWalk::update(eAnimate* anim) {
  if (m_disableUpdate) return;
  // Saves the old parameter before it moves; the navi point questions and the loop test below both
  // need it.
  eSplineBase::update(anim);
  if (!m_spline) error("Spline not set !!! ");
  Actor* actor = owner();
  const float speed = m_speed.getValue();
  const auto tangentAt = [this](float t) {
    return m_useWorldSpace ? m_spline->getWorldTangentAt(t) : m_spline->getTangentAt(t);
  };
  ePoint3 point;
  if (m_useDummy) {
    // The planar motion of the animation sets the distance, and the speed property doesn't scale
    // it. m_distance isn't advanced on this path.
    ePoint3 move = actor->getAnimSRP().pos;
    float d = std::sqrt(move.x * move.x + move.y * move.y);
    if (m_strafeMode) {
      // When strafing, the motion may run against the track, so its world direction decides the
      // sign; otherwise it always counts as forward.
      move = actor->world().rot.rotateVector(move);
      if (move.dot(tangentAt(m_current)) < 0) d = -d;
    }
    if (std::fabs(d) > 0.0001f)
      m_current = m_spline->findParamAtDistance(m_current, d, point, m_splineIntegrationFactor, false);
    else
      point = m_spline->getPointAt(m_current);
  } else if (speed == 0) {
    point = m_spline->getPointAt(m_current);
  } else {
    // The actor's own step follows its animation clock; the scene's step makes the walk
    // independent of it.
    const float dt = m_ignoreAnimRate ? sceneStep() : actorStep(actor);
    const float step = dt * speed;
    m_current =
        m_spline->findParamAtDistance(m_current, step * m_directionFactor, point, m_splineIntegrationFactor, false);
    // Runs on through loops without wrapping, and falls when the walk goes backwards.
    m_distance += m_directionFactor * step;
  }
  if (m_useWorldSpace) point = m_spline->getWorldPointAt(m_current);
  // A looped walk keeps its excess over 1 here, because the wrapping below needs it.
  if (m_current > 1 && !m_isLooped) m_current = 1;
  ePoint3 T = tangentAt(m_current);
  // With a negative speed the actor faces the way it travels.
  if (speed < 0) T = -T;
  const ePoint3 n = T.normalized();
  // (n.y, -n.x) is the tangent turned a quarter clockwise seen from above: for a track along +y it
  // points to +x. The offset is the one from earlier updates; the change worked out below shows in
  // the next.
  if (std::fabs(m_sideOffset) > 0.1f) point = point + ePoint3{n.y, -n.x, 0} * m_sideOffset;
  if (m_targetingRange > 1) {
    Actor* hero = currentHero();
    // Without a hero the target is the track itself, which draws the offset back towards 0.
    const ePoint3 target = hero ? hero->world().pos : m_spline->getPointAt(m_current);
    const ePoint3 m = ePoint3{n.y, -n.x, 0}.normalized();
    const float s = m.dot(target - point);
    // The change is proportional to the sideways gap that is left, so the approach slows as it
    // closes. A gap of 100 with step 1 and speed 5 gives 100 * 0.001 * 5 = 0.5, far below the cap
    // of 10.
    float change = s * actorStep(actor) * 0.001f * m_targetingSpeed;
    const float maxChange = 2 * std::fabs(m_targetingSpeed);
    change = change < -maxChange ? -maxChange : change > maxChange ? maxChange : change;
    m_sideOffset += change;
    m_sideOffset = m_sideOffset < -m_targetingRange ? -m_targetingRange
                   : m_sideOffset > m_targetingRange ? m_targetingRange
                                                     : m_sideOffset;
  }
  if (m_isLooped) {
    if (m_current >= 1) ++m_loopCount;
    // 1.25 becomes 0.25. fmod keeps the sign, so -0.25 stays negative and needs the added 1 to
    // become 0.75. The comparison with m_previous has to follow the wrap: coming from 0.9, only
    // 0.25 shows that the end was passed.
    m_current = std::fmod(m_current, 1.0f);
    if (m_current < 0) m_current += 1;
    if (m_current < m_previous) sendMsgByName(actor, "reachedEnd");
  } else {
    // Clamping gives exact 0 and 1, which makes the equality tests reliable. The events are sent
    // on every update spent at an end, not just on arrival.
    m_current = m_current < 0 ? 0 : m_current > 1 ? 1 : m_current;
    if (m_current == 1)
      sendMsgByName(actor, "reachedEnd");
    else if (m_current == 0)
      sendMsgByName(actor, "reachedBegin");
  }
  if (m_useGravity)
    gravityStep(point.x, point.y, actor->world().pos.z, actorStep(actor));
  else
    actor->setPositionXYZ(point.x, point.y, point.z + m_zOffset);

  const float a = std::atan2(T.x, T.y);
  // Strafing turns the actor a quarter circle away from its walking heading: for a = 0 the angles
  // are about -16384 and 32768.
  const int32_t heading = int32_t((m_strafeMode ? a - HALF_PI : a + WALK_PI) * RADIANS_TO_ANGLE16);
  eQuat target;
  target.setAxisAngle16(ePoint3{0, 0, 1}, heading);
  if (m_follow) {
    const float h = std::sqrt(T.x * T.x + T.y * T.y);
    // A vertical tangent has no usable heading, so pitch is left out.
    if (h > 0.0001f) {
      const ePoint3 axis = target.rotateVector(ePoint3{1, 0, 0});
      eQuat pitch;
      // The offset makes a level track give no pitch: atan2(-h, 0) is -pi/2. A 45 degree climb
      // gives -pi/4 + pi/2 = pi/4, about 8192 units.
      pitch.setAxisAngle16(axis, int32_t((std::atan2(-h, T.z) + FOLLOW_PITCH_OFFSET) * RADIANS_TO_ANGLE16));
      target = eQuat(target).setProduct(target, pitch);
    }
  }
  // A fixed share of the remaining turn is made per update, without regard to dt. At the default
  // 0.2, about a third of the turn is left after five updates.
  actor->setRotation(eQuat::slerp(actor->local().rot, target, m_turningInterpolation));
  actor->invalidateBound();
}

// Entry i holds the summed chord length from the start to parameter i / LOOKUP_SAMPLES, so entries
// never decrease, as searchLookup needs. The table describes the spline it was sampled from and
// has to be built again after another is set.
void eSplineWalk::generateLookups() {
  if (!m_useLookup || !m_spline) return;
  m_lookup.clear();
  m_lookup.append(0);
  ePoint3 previous = m_spline->getPointAt(0);
  float sum = 0;
  for (int i = 1; i <= LOOKUP_SAMPLES; ++i) {
    const ePoint3 p = m_spline->getPointAt(float(i) / LOOKUP_SAMPLES);
    sum += (p - previous).length();
    previous = p;
    m_lookup.append(sum);
  }
}

// Finds the last entry not above d: for entries 0, 2, 4, 6 and d = 5 it returns 2. Index 0 is
// reported as -1, like a missing table, so callers treat a distance before the second sample as
// not found.
int eSplineWalk::searchLookup(float d) const {
  const int n = m_lookup.count();
  if (n < 2) return -1;
  int e = 0;
  for (int step : {500, -50, 5, -1}) {
    if (step > 0)
      while (e + step < n && m_lookup[e + step] <= d) e += step;
    else
      while (e > 0 && m_lookup[e] > d) e += step;
  }
  while (e + 1 < n && m_lookup[e + 1] <= d) ++e;
  while (e > 0 && m_lookup[e] > d) --e;
  return e > 0 ? e : -1;
}

float eSplineWalk::timeOfDistance(float d, bool fromEnd) const {
  if (!m_spline) return 0;
  if (m_useLookup) {
    // A distance from the end is looked up as its complement from the start.
    const int e = searchLookup(fromEnd ? splineLength() - d : d);
    if (e > 0) return float(e) / float(m_lookup.count());
  }
  ePoint3 previous = m_spline->getPointAt(fromEnd ? 1 : 0);
  float sum = 0;
  for (int i = 1; i < LOOKUP_SAMPLES; ++i) {
    const float t = fromEnd ? 1 - float(i) / LOOKUP_SAMPLES : float(i) / LOOKUP_SAMPLES;
    const ePoint3 p = m_spline->getPointAt(t);
    sum += (p - previous).length();
    previous = p;
    // Returns the first sample at or beyond d, so the answer is rounded to a whole sample in the
    // direction of the walk.
    if (d <= sum) return t;
  }
  return fromEnd ? 0 : 1;
}

void eSplineWalk::setAtDistance(float x) {
  // Changes below 0.001 are dropped, so asking for the same place again leaves the previous
  // parameter alone.
  if (!m_spline || std::fabs(x - m_distance) < 0.001f) return;
  m_previous = m_current;
  ePoint3 point;
  // The move is relative: from a distance of 30, a request for 50 advances the parameter by 20
  // units. That is right only while m_distance describes m_current.
  m_current = m_spline->findParamAtDistance(m_current, x - m_distance, point, 0.1f, false);
  m_distance = x;
  owner()->setPosition(point);
}

void eSplineWalk::setAtPos(float x) {
  const float length = splineLength();
  if (!m_spline || length <= 0) return;
  // Takes the parameter as proportional to distance: 250 on a length of 1000 gives 0.25, with no
  // integration. Setting both parameters leaves no passed span.
  m_current = m_previous = x / length;
  owner()->setPosition(m_spline->getPointAt(m_current));
  m_distance = length * m_current;
}

// Changes the parameters only; the actor's position and m_distance stay as they are.
void eSplineWalk::integrateBy(float x) {
  if (!m_spline) return;
  m_previous = m_current;
  ePoint3 point;
  m_current = m_spline->findParamAtDistance(m_current, x, point, 0.1f, false);
}

int eSplineWalk::classHandler(eObject* object, eMsg* msg) {
  // Stands in for m_speed during enumeration, when there may be no object to take it from.
  static FloatValue speedDeclaration;
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    using W = eSplineWalk;
    e->enumBoolProp("disableUpdate", offsetof(W, m_disableUpdate), false);
    e->enumBoolProp("useDummy", offsetof(W, m_useDummy), true);
    e->enumBoolProp("useDummyZ", offsetof(W, m_useDummyZ), false);
    e->enumBoolProp("follow", offsetof(W, m_follow), false);
    e->enumBoolProp("useGravity", offsetof(W, m_useGravity), true);
    e->enumBoolProp("isLooped", offsetof(W, m_isLooped), true);
    e->enumBoolProp("strafeMode", offsetof(W, m_strafeMode), false);
    e->enumBoolProp("useWorldSpace", offsetof(W, m_useWorldSpace), false);
    e->enumBoolProp("ignoreAnimRate", offsetof(W, m_ignoreAnimRate), false);
    e->enumFloatProp("zOffset", offsetof(W, m_zOffset), 0);
    e->enumFloatProp("gravityFactor", offsetof(W, m_gravityFactor), 100);
    e->enumFloatProp("targetingRange", offsetof(W, m_targetingRange), 0);
    e->enumFloatProp("targetingSpeed", offsetof(W, m_targetingSpeed), 0);
    e->enumFloatProp("turningInterpolation", offsetof(W, m_turningInterpolation), 0.2f);
    e->enumFloatProp("splineIntegrationFactor", offsetof(W, m_splineIntegrationFactor), 0.1f);
    e->enumBoolProp("useLookup", offsetof(W, m_useLookup), false);
    const size_t speedPlace = offsetof(W, m_speed);
#pragma GCC diagnostic pop
    e->enumStatus("isOnTheFloor", nullptr);
    e->enumEvent("reachedBegin", nullptr);
    e->enumEvent("reachedEnd", nullptr);
    e->enumMessage("generateLookups", nullptr);
    for (const char* name : {"setAtPercent", "setAtPos", "setAtDistance", "integrateByMsg"})
      e->enumMessage(name, eFloat::staticTypeInfo());
    const uint32_t getFloat = nativeSignature(TYPE_FLOAT);
    e->enumSimpleProc(
        "getTime", [](eObject* o, ScriptCell) { return cellFromFloat(walk(o)->currentParam()); }, staticTypeInfo(),
        getFloat);
    e->enumSimpleProc(
        "getPrevTime", [](eObject* o, ScriptCell) { return cellFromFloat(walk(o)->previousParam()); },
        staticTypeInfo(), getFloat);
    e->enumSimpleProc(
        "getDistance", [](eObject* o, ScriptCell) { return cellFromFloat(walk(o)->distance()); }, staticTypeInfo(),
        getFloat);
    e->enumSimpleProc(
        "getSplineLength", [](eObject* o, ScriptCell) { return cellFromFloat(walk(o)->splineLength()); },
        staticTypeInfo(), getFloat);
    e->enumSimpleProc(
        "getTimeOfGivenDistant",
        [](eObject* o, ScriptCell a) {
          return cellFromFloat(static_cast<eSplineWalk*>(o)->timeOfDistance(cellToFloat(a), false));
        },
        staticTypeInfo(), nativeSignature(TYPE_FLOAT, TYPE_FLOAT));
    e->enumSimpleProc(
        "getTimeOfGivenDistantFromTheEndOfSpline",
        [](eObject* o, ScriptCell a) {
          return cellFromFloat(static_cast<eSplineWalk*>(o)->timeOfDistance(cellToFloat(a), true));
        },
        staticTypeInfo(), nativeSignature(TYPE_FLOAT, TYPE_FLOAT));
    e->enumSimpleProc(
        "getSpeed", [](eObject* o, ScriptCell) { return cellFromFloat(static_cast<eSplineWalk*>(o)->speed()); },
        staticTypeInfo(), getFloat);
    speedDeclaration.handleClassMsg(nullptr, speedPlace, "speed", msg, DEFAULT_SPEED);
    return eSplineBase::classHandler(object, msg);
  }
  if (!object || !object->isKindOf<eSplineWalk>()) return eSplineBase::classHandler(object, msg);
  auto* self = static_cast<eSplineWalk*>(object);
  float x = 0;
  if (msg->is("generateLookups")) return self->generateLookups(), 1;
  if (msg->is("setAtPos") && floatArgument(msg, &x)) return self->setAtPos(x), 1;
  if (msg->is("setAtDistance") && floatArgument(msg, &x)) return self->setAtDistance(x), 1;
  if (msg->is("integrateByMsg") && floatArgument(msg, &x)) return self->integrateBy(x), 1;
  if (msg->is("setAtPercent") && floatArgument(msg, &x) && self->m_spline) {
    const float wanted = self->splineLength() * x;
    const int e = self->m_useLookup ? self->searchLookup(wanted) : -1;
    // With the table in use but no entry found, the parameter stays where it is.
    float t = self->m_current;
    if (e > 0) {
      t = float(e) / float(self->m_lookup.count());
    } else if (!self->m_useLookup) {
      ePoint3 previous = self->m_spline->getPointAt(0);
      float sum = 0;
      int i = 1;
      // x is a fraction, so 0.5 asks for half the length. If the sum never reaches it, i ends at
      // LOOKUP_SAMPLES and t becomes 1.
      for (; i < LOOKUP_SAMPLES; ++i) {
        const ePoint3 p = self->m_spline->getPointAt(float(i) / LOOKUP_SAMPLES);
        sum += (p - previous).length();
        previous = p;
        if (sum >= wanted) break;
      }
      t = float(i) / LOOKUP_SAMPLES;
    }
    self->m_previous = self->m_current;
    self->m_current = t;
    Actor* actor = self->owner();
    // The parameter jumps in full, but the actor covers only a twentieth of the way: from 100
    // units off it comes 5 closer.
    actor->setPosition(actor->world().pos * 0.95f + self->m_spline->getPointAt(t) * 0.05f);
    return 1;
  }
  if (msg->is("setAtNavi")) {
    const int handled = eSplineBase::classHandler(object, msg);
    // The base moves only the parameter, so the distance is brought back in line: 0.5 on a length
    // of 1000 gives 500. Later setAtDistance calls start from it.
    self->m_distance = self->splineLength() * self->m_current;
    return handled;
  }
  const int speedAnswer = self->m_speed.handleClassMsg(object, offsetof(eSplineWalk, m_speed), "speed", msg, DEFAULT_SPEED);
  // -1 means the message wasn't for the speed property, and the base class gets it next.
  if (speedAnswer != -1) return speedAnswer;
  return eSplineBase::classHandler(object, msg);
}
