/*
 * Moves the owner along damped sink and rise curves in reaction to contact messages. steppedOnto
 * and steppedOut keep the contact list, the occupied flag and the impact factor; update reads
 * them, picks the phase and writes the actor's local transform. Sinking stays set after its curve
 * has ended, and turns into rising only after enough unoccupied time. Heights are worked out in
 * world space without the wave, which is added back last. begin must come first, since it records
 * the rest pose.
 */
#include "engine/gadgets/FloatObject.h"

#include <cmath>
#include <cstddef>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "engine/anim/Animate.h"
#include "engine/script/runtime/Actor.h"

E_IMPLEMENT_TABLE_CLASS(eFloatObject, eFloatObject, &eFloatObject::classHandler)

namespace {
constexpr float PI = 3.14159265f;
constexpr float WAVE_RATE = 0.20933333333333334f;
constexpr float WAVE_SHARE_OF_DEPTH = 0.25f;
constexpr float WAVE_DECAY = 0.01f;
constexpr float WAVE_GROWTH = 0.1f;
constexpr float SETTLED_WAVE = 0.3f;
constexpr float STILL_CONTACTS = 1;
constexpr float SINK_THRESHOLD = 0.6f;
constexpr float HARD_SINK_SHARE = 0.9f;
constexpr float HARD_SINK_FACTOR = 1.4f;
constexpr float TILT_DEGREES = 10;
constexpr float DEGREES_TO_ANGLE16 = 182.04445f;
constexpr float EMERGE_PHASE = 10.995575f;
constexpr float SOFT_BASE = 0.61f, SOFT_SLOPE = 0.4f / 30;
constexpr float REBOUND_LIMIT = 0.9f, REBOUND_FACTOR = 0.5f;

// Takes the number boxed in an eRefMsg or carried by an eFloatMsg; other messages count as 0,
// which steppedOnto treats as the softest landing.
float boxedValue(eMsg* msg) {
  eRefCounter* v = msg->isKindOf<eRefMsg>() ? static_cast<eRefMsg*>(msg)->value.get() : nullptr;
  if (v && v->isKindOf<eFloat>()) return static_cast<eFloat*>(v)->value;
  return msg->isKindOf<eFloatMsg>() ? static_cast<eFloatMsg*>(msg)->value : 0;
}

eNode* senderNode(eMsg* msg) {
  eObject* s = msg->sender();
  return s && s->isKindOf<eNode>() ? static_cast<eNode*>(s) : nullptr;
}
}  // namespace

void eFloatObject::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  actor->registerMsgHandler(
      this, [](eObject* self, eMsg* msg) { return static_cast<eFloatObject*>(self)->steppedOnto(senderNode(msg), boxedValue(msg)), -1; },
      "corbo_stepped_onto", eFloat::staticTypeInfo());
  actor->registerMsgHandler(
      this, [](eObject* self, eMsg* msg) { return static_cast<eFloatObject*>(self)->steppedOut(senderNode(msg)), -1; },
      "corbo_stepped_out", eFloat::staticTypeInfo());
  m_restPosition = actor->local().pos;
  m_restRotation = actor->local().rot;
  m_freeTime = m_curveTime = m_wavePhase = 0;
  m_sinking = m_rising = m_occupied = false;
}

void eFloatObject::enterState(State* state) {
  Gadget::enterState(state);
  // -1 stands for an emerge time equal to totalTime. It is replaced once, so a later change of
  // totalTime does not reach it.
  if (m_emergeTime == -1) m_emergeTime = m_totalTime;
  if (Actor* actor = owner()) actor->setCtrl(nullptr);
}

void eFloatObject::restart() {
  if (Actor* actor = owner()) {
    actor->setPosition(m_restPosition);
    actor->invalidateBound();
  }
  m_waveWeight = 0;
  m_curveTime = m_wavePhase = 0;
  m_sinking = m_rising = m_occupied = false;
  m_impactFactor = 1;
  m_contacts.clear();
}

void eFloatObject::steppedOnto(eNode* who, float force) {
  m_occupied = true;
  sendMsgByName(owner(), "fallDown");
  const float previous = m_impactFactor;
  const float a = std::fabs(force);
  // A force of 15 gives 0.61 + 15 * 0.4 / 30 = 0.81, 30 to 100 gives 1, and more gives 1.5. Even
  // the lowest of these, 0.61, exceeds SINK_THRESHOLD.
  float factor = a < SOFT_LANDING ? SOFT_BASE + a * SOFT_SLOPE : a > HARD_LANDING ? HARD_FACTOR : 1.0f;
  // A soft landing right after a hard one gets 0.5, which is below SINK_THRESHOLD and so starts no
  // new sink. The exact comparison works because the factor was stored from the same constant.
  if (previous == HARD_FACTOR && factor < REBOUND_LIMIT) factor = REBOUND_FACTOR;
  m_impactFactor = factor;
  m_contacts.append(who);
  sendMsgByName(owner(), "startFloat");
}

void eFloatObject::steppedOut(eNode* who) {
  const int i = m_contacts.indexOf(who);
  // A node that is not in the list changes nothing, so fallUp goes out only when the last contact
  // leaves.
  if (i < 0) return;
  m_contacts.removeSwap(i);
  if (!m_contacts.isEmpty()) return;
  m_occupied = false;
  sendMsgByName(owner(), "fallUp");
}

void eFloatObject::update(eAnimate*) {
  Actor* actor = owner();
  if (!actor || (!m_occupied && !m_sinking && !m_rising)) return;
  const float dt = actor->anim().lastStep();
  eTransform* parent = actor->getParentTransform();
  const eSRP parentWorld = parent ? parent->world() : eSRP::identity();
  eSRP current = actor->local();
  current.multiply(parentWorld);
  const float restHeight = m_restPosition.z + parentWorld.pos.z;

  ePoint3 centre{0, 0, 0};
  for (eNode* n : m_contacts)
    if (n && n->isKindOf<eTransform>()) centre = centre + static_cast<eTransform*>(n)->local().pos;
  if (!m_contacts.isEmpty()) centre = centre / float(m_contacts.count());

  m_wavePhase += dt;
  const float wave = std::sin(m_wavePhase * WAVE_RATE) * (m_deep * WAVE_SHARE_OF_DEPTH) * m_waveWeight;
  const float h = current.pos.z - wave;
  // The wave grows only while the object is settled and the contact centre moves by more than 1
  // between updates; a still load lets it fade.
  if (!m_settled || (centre - m_lastContactCentre).length() <= STILL_CONTACTS)
    m_waveWeight -= dt * WAVE_DECAY;
  else
    m_waveWeight += dt * WAVE_GROWTH;
  m_waveWeight = m_waveWeight < 0 ? 0 : m_waveWeight > 1 ? 1 : m_waveWeight;
  m_lastContactCentre = centre;

  eQuat restWorld = eQuat(m_restRotation) * parentWorld.rot;
  eQuat target = restWorld;
  float turning;
  if (m_occupied) {
    if (!m_sinking && m_impactFactor > SINK_THRESHOLD) {
      m_sinking = true;
      m_rising = false;
      // The curve ends at m_base - m_amplitude, which this makes restHeight - m_impactFactor *
      // m_deep whatever the starting height: factor 1.5 and depth 18 end 27 below rest.
      m_amplitude = m_impactFactor * m_deep + (h - restHeight);
      m_curveTime = 0;
      m_base = h;
      m_duration = m_impactFactor > HARD_SINK_FACTOR ? m_totalTime * HARD_SINK_SHARE : m_totalTime;
      m_freeTime = 0;
      m_sinkSpeed = 1;
    }
    const ePoint3 d{centre.x - current.pos.x, centre.y - current.pos.y, 0};
    const ePoint3 n = d.normalized();
    const ePoint3 axis{n.y, -n.x, 0};
    if (axis.length() > 0.001f) {
      eQuat tilt;
      // A load 75 units off centre on a length of 150 tilts by 5 degrees, about 910 of the 65536
      // steps in a turn.
      tilt.setAxisAngle16(axis, int32_t(d.length() / m_objectLength * TILT_DEGREES * DEGREES_TO_ANGLE16));
      target = restWorld * tilt;
    }
    turning = m_downAngleInterpolation;
  } else {
    m_freeTime += dt;
    if (m_freeTime >= m_fallDownInertiaTime) {
      if (m_sinking) {
        m_rising = true;
        m_sinking = m_settled = false;
        // With this amplitude the rise ends exactly at restHeight; it is negative when the object
        // starts below rest.
        m_amplitude = h - restHeight;
        m_curveTime = 0;
        m_base = h;
        m_duration = m_emergeTime / m_numCycles;
        m_waveWeight = 0;
      } else {
        m_sinking = m_settled = false;
      }
    }
    turning = m_upAngleInterpolation;
  }
  // turning is the share of the remaining rotation taken in each update, and it is not scaled by
  // dt.
  const eQuat rotation = eQuat::slerp(current.rot, target, turning);

  float z = h;
  if (m_sinking) {
    m_curveTime += dt * m_sinkSpeed;
    m_sinkSpeed += m_dumpWave;
    if (m_curveTime >= m_duration) {
      m_curveTime = m_duration;
      // Once fully sunk, the wait counts as served, so the next unoccupied update starts the rise
      // at once.
      m_freeTime = m_fallDownInertiaTime;
      if (!m_settled) {
        m_waveWeight = SETTLED_WAVE;
        m_settled = true;
      }
    }
    const float x = 1 - m_curveTime / m_duration;
    const float phi = m_numCycles * 3.5f * PI * m_curveTime / m_duration;
    // At curve time 0 this yields m_base, so the motion starts without a jump. Halfway through
    // three cycles, x * x is 0.25 and the cosine about -0.71, so the object dips 1.18 amplitudes
    // below m_base before ending at one.
    z = (x * x * std::cos(phi) - 1) * m_amplitude + m_base;
  } else if (m_rising) {
    m_curveTime += dt;
    if (m_curveTime >= m_duration) {
      m_rising = false;
      m_curveTime = m_duration;
    }
    const float x = 1 - m_curveTime / m_duration;
    const float phi = EMERGE_PHASE * m_curveTime / m_duration;
    z = (x * x * std::cos(phi) - 1) * m_amplitude + m_base;
  }
  eSRP world{rotation, {current.pos.x, current.pos.y, z + wave}, current.scale};
  // The pose was built in world space, so the parent's part is taken out before it is stored as
  // the local transform.
  world.multiply(parentWorld.inverse());
  actor->setSRP(world);
  actor->invalidateBound();
}

int eFloatObject::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    using F = eFloatObject;
    e->enumFloatProp("fallDownInertiaTime", offsetof(F, m_fallDownInertiaTime), 10);
    e->enumFloatProp("totalTime", offsetof(F, m_totalTime), 100);
    e->enumFloatProp("emergeTime", offsetof(F, m_emergeTime), -1);
    e->enumFloatProp("deep", offsetof(F, m_deep), 18);
    e->enumFloatProp("numCycles", offsetof(F, m_numCycles), 3);
    e->enumFloatProp("dumpWave", offsetof(F, m_dumpWave), 0.003f);
    e->enumFloatProp("objectLength", offsetof(F, m_objectLength), 150);
    e->enumFloatProp("downAngleInterpolation", offsetof(F, m_downAngleInterpolation), 0.05f);
    e->enumFloatProp("upAngleInterpolation", offsetof(F, m_upAngleInterpolation), 0.05f);
#pragma GCC diagnostic pop
    for (const char* event : {"fallDown", "fallUp", "startFloat"}) e->enumEvent(event, nullptr);
    e->enumMessage("play", nullptr);
    return defaultClassHandler(object, msg);
  }
  if (object && object->isKindOf<eFloatObject>() && msg->is("play")) return 1;
  return defaultClassHandler(object, msg);
}
