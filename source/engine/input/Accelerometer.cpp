/*
 * Splits each frame's step into one to four sub-steps and carries each device's acceleration
 * through a filter to force, velocity and position. Shakes are judged on the raw acceleration, the
 * knife hit and the side-hand move on the Nunchuk's motion; these last two share one reload timer,
 * so either holds back the other. Keys are handled once per update, and the power getters pick
 * keys or motion by m_isWii. A restart clears the motion and key state but keeps the script
 * properties and the pad.
 */
#include "engine/input/Accelerometer.h"

#include <cmath>
#include <iterator>

#include "core/lang/ClassTable.h"
#include "core/lang/Message.h"
#include "engine/input/FrameState.h"
#include "engine/input/PadGadget.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "core/lang/EnumMsg.h"
#include "engine/script/vm/ScriptType.h"

E_IMPLEMENT_TABLE_CLASS(eAccelerometer, eAccelerometer, &eAccelerometer::classHandler)

namespace {
// The first weight is for the new sample, the others for the stored ones from newest to oldest.
// They add up to 1, so a constant input passes through unchanged once the history is full.
constexpr float FILTER_WEIGHTS[1 + eAccelerometer::FILTER_SAMPLES] = {0.3f, 0.2f, 0.15f, 0.15f, 0.1f, 0.1f};
constexpr float DRAG = 0.4f;
constexpr float STILL_CHANGE = 0.02f;
constexpr float POINT_SCALE = 10;
constexpr float DEGREES_PER_RADIAN = 57.295776f;
constexpr float KNIFE_TWIST_DEGREES = 60;
constexpr float SIDE_HAND_LIMIT = 2.25f;
constexpr float SIDE_HAND_MAX_TWIST_DEGREES = 100;
constexpr float STEPS_PER_SECOND = 30;
constexpr int SC_LSHIFT = 42;
constexpr int SC_RSHIFT = 54;
constexpr int SC_SPACE = 57;
constexpr int SC_A = 30;
constexpr int SC_D = 32;
constexpr int SC_LEFT = 203;
constexpr int SC_RIGHT = 205;

constexpr int PROBE_MODE_DEVICES = 2;
constexpr int PROBE_MODE_POWERS = 12;
constexpr const char* REMOTE_PROBE_LABELS[] = {"90.f + 10.f * acc1.x", "80.f + 10.f * acc1.y", "70.f + 10.f * acc1.z",
                                               "31.f + 20.f * force.x", "29.f + 20.f * _localVelocity1.x",
                                               "0.f + 100.f * derivAcc.x"};
constexpr const char* NUNCHUK_PROBE_LABELS[] = {"90.f + 10.f * acc2.x", "80.f + 10.f * acc2.y", "70.f + 10.f * acc2.z",
                                                "31.f + 20.f * force.x", "29.f + 20.f * _localVelocity2.x",
                                                "0.f + 100.f * derivAcc.x"};

int probeMode() { return debugGraphPage(); }

void setProbe(int i, float value, const char* label) { setDebugGraphChannel(i, label, value); }

float frameStep() {
  eScene* scene = eScene::current();
  return scene ? scene->anim().lastStep() : 1.0f;
}

// Timers stop at TIMER_CAP. They are compared with > against the timeouts, so a timeout of 100 or
// more is never passed.
float capped(float t) { return t > eAccelerometer::TIMER_CAP ? eAccelerometer::TIMER_CAP : t; }

eAccelerometer* meterOf(eObject* o) { return static_cast<eAccelerometer*>(o); }
ScriptCell nativePowerWiimote(eObject* o, ScriptCell) { return cellFromFloat(meterOf(o)->getPowerWiimote()); }
ScriptCell nativePowerNunchuck(eObject* o, ScriptCell) { return cellFromFloat(meterOf(o)->getPowerNunchuck()); }
ScriptCell nativePowerSum(eObject* o, ScriptCell) { return cellFromFloat(meterOf(o)->getPowerSum()); }
ScriptCell nativePowerLine(eObject* o, ScriptCell) { return cellFromFloat(meterOf(o)->getPowerLine()); }
}  // namespace

eAccelerometer::eAccelerometer() {
  setName("accelerometer");
  restart();
}

void eAccelerometer::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  m_pad = static_cast<ePadGadget*>(findSiblingGadget(state, ePadGadget::staticTypeInfo()));
  if (!m_pad) error("Need ePadGadget...");
}

void eAccelerometer::update(eAnimate* anim) {
  Gadget::update(anim);
  const float step = frameStep();
  const float r = step > 0 ? STEPS_PER_SECOND / step : 0;
  // A step of 1 gives r = 30 and two sub-steps of 0.5; a step of 2 gives r = 15 and four of 0.5. A
  // step of 0 gives r = 0 and four sub-steps with d = 0, which stepDevice cuts short before it
  // divides.
  m_subSteps = r >= 50 ? 1 : r >= 25 ? 2 : r >= 17.5f ? 3 : MAX_SUB_STEPS;
  const float d = step / float(m_subSteps);
  // With no pad the motion stays as it was, while stepKeys below still runs.
  for (int i = 0; i < m_subSteps && m_pad; ++i) {
    m_remoteAccel = m_pad->motionA();
    m_nunchukAccel = m_pad->motionB();
    stepDevice(m_remote, m_remoteAccel, d, false);
    stepDevice(m_nunchuk, m_nunchukAccel, d, true);
  }
  stepKeys(step);
}

void eAccelerometer::stepDevice(Motion& m, const ePoint3& a, float d, bool isNunchuk) {
  const float threshold = isNunchuk ? m_thresholdNunchuckShake : m_thresholdWiimoteShake;
  const float timeout = isNunchuk ? m_timeoutReloadNunchuck : m_timeoutReloadWiimote;
  // A shake takes two stages: a peak arms the device, and the event follows once armTimer exceeds
  // SHAKE_DELAY. With d = 0.5 that is the fifth sub-step after arming. Further peaks in between do
  // not restart the delay, and reloadTimer starts at 0, so no shake arms until the first timeout
  // has passed.
  if (a.length() > threshold && !m.armed && m.reloadTimer > timeout) {
    m.armed = 1;
    m.armTimer = 0;
  }
  if (m.armTimer > SHAKE_DELAY && m.armed && m.reloadTimer > timeout) {
    if (owner()) sendMsgByName(owner(), isNunchuk ? "nunchuckShake" : "wiimoteShake");
    m.reloadTimer = 0;
    m.armed = 0;
  }
  m.armTimer = capped(m.armTimer + d);
  m.reloadTimer = capped(m.reloadTimer + d);
  // The timers have already advanced; everything below needs d above 0 because it divides by it.
  if (!(d > 0)) return;

  ePoint3 s = a * FILTER_WEIGHTS[0];
  for (int i = 0; i < FILTER_SAMPLES; ++i) s += m.samples[i] * FILTER_WEIGHTS[i + 1];
  // Shifting starts at the oldest end so that no sample is overwritten before it has been copied.
  for (int i = FILTER_SAMPLES - 1; i > 0; --i) m.samples[i] = m.samples[i - 1];
  m.samples[0] = a;

  // Taking the change of the filtered value removes a steady pull such as gravity: a device held
  // still gives a constant s and a change of 0.
  const ePoint3 change = (s - m.previous) / d;
  m.force += (change - m.force * DRAG) * d;
  // Near standstill the force is dropped at once, and the velocity then only decays through DRAG.
  if (change.length() < STILL_CHANGE) m.force = {0, 0, 0};
  m.velocity += (m.force - m.velocity * DRAG) * d;
  // The absolute value is taken per axis, so opposite signs on two axes cannot cancel out.
  m.power = std::fabs(m.velocity.x * m.force.x) + std::fabs(m.velocity.y * m.force.y) +
            std::fabs(m.velocity.z * m.force.z);
  if (probeMode() == PROBE_MODE_DEVICES) {
    const char* const* labels = isNunchuk ? NUNCHUK_PROBE_LABELS : REMOTE_PROBE_LABELS;
    // The values must stay in the order of the label tables, as both are read with the same index.
    const float values[] = {90 + 10 * a.x, 80 + 10 * a.y, 70 + 10 * a.z, 31 + 20 * m.force.x,
                            29 + 20 * m.velocity.x, 100 * change.x};
    for (int i = 0; i < int(std::size(values)); ++i) setProbe(i, values[i], labels[i]);
  }
  m.position += m.velocity * d;
  if (!isNunchuk) {
    // Only the remote leaves a trail. When it is full, the oldest point is shifted out and the
    // newest stays last.
    if (m_pointCount == MAX_POINTS) {
      for (int i = 1; i < MAX_POINTS; ++i) m_points[i - 1] = m_points[i];
      --m_pointCount;
    }
    m_points[m_pointCount++] = m.position * POINT_SCALE;
  }
  m.previous = s;
  // The knife test goes first: it refreshes m_angularSpeed for the side-hand test, and a hit sets
  // m_knifeTimer back, which blocks a side-hand move in the same sub-step at the default timeout.
  if (isNunchuk) {
    testKnifeHit(s, d);
    testSideHandMove(d);
  }
}

void eAccelerometer::testKnifeHit(const ePoint3& s, float d) {
  // Without a Nunchuk both components are 0 and the twist keeps its last angle.
  const float across = std::sqrt(s.y * s.y + s.z * s.z);
  float ratio = across > 0 ? s.y / across : std::sin(m_previousAngle);
  // Rounding could push the ratio just past 1, where asin returns NaN.
  ratio = ratio < -1 ? -1 : ratio > 1 ? 1 : ratio;
  const float angle = std::asin(ratio);
  const float w = (angle - m_previousAngle) / d;
  m_angularSpeed = std::fabs(w);
  // The signed speed is tested, so only a twist toward a growing angle hits. From 0 to 0.6 radians
  // in d = 0.5, w is 1.2, about 69 degrees per time unit, which is over the limit.
  if (w * DEGREES_PER_RADIAN > KNIFE_TWIST_DEGREES && m_knifeTimer > m_timeoutReloadKnife &&
      std::fabs(m_sideHand) < SIDE_HAND_LIMIT) {
    if (owner()) sendMsgByName(owner(), "knifeHit");
    m_knifeTimer = 0;
  }
  m_knifeTimer = capped(m_knifeTimer + d);
  m_previousAngle = angle;
}

void eAccelerometer::testSideHandMove(float d) {
  // A leaky sum of sideways speed: at a steady speed v it settles at v / 0.4, so v must stay above
  // 0.9 to pass SIDE_HAND_LIMIT. It is not cleared by the event, so a movement that goes on can
  // send again after the reload time.
  m_sideHand += (std::fabs(m_nunchuk.velocity.x) - DRAG * m_sideHand) * d;
  if (std::fabs(m_sideHand) > SIDE_HAND_LIMIT && m_knifeTimer > m_timeoutReloadKnife &&
      m_angularSpeed * DEGREES_PER_RADIAN < SIDE_HAND_MAX_TWIST_DEGREES) {
    m_knifeTimer = 0;
    if (owner()) sendMsgByName(owner(), "sideHandMove");
  }
}

void eAccelerometer::stepKeys(float t) {
  int keys[2] = {SC_LEFT, SC_RIGHT};
  int watched = 2;
  if (m_useBothShifts) {
    keys[0] = SC_LSHIFT, keys[1] = SC_RSHIFT;
  } else if (m_useSingleKeyOrOnlyNunchuck) {
    keys[0] = SC_SPACE, watched = 1;
  } else if (m_pad && m_pad->playerIndex() != 0) {
    keys[0] = SC_A, keys[1] = SC_D;
  }
  bool pressed = false;
  for (int i = 0; i < watched; ++i) {
    const uint8_t down = keyDownTable[keys[i]] ? 1 : 0;
    // A press counts when the key goes down and, with two keys, only if the other key was counted
    // last: left, left, right gives 2. If both go down in one update, one press counts.
    if (!pressed && down && !m_keyStates[i] && (watched == 1 || keys[i] != m_lastKey)) {
      pressed = true;
      m_lastKey = keys[i];
    }
    m_keyStates[i] = down;
  }
  if (pressed) ++m_pressCount;
  m_windowTimer += t;
  if (m_windowTimer >= KEY_WINDOW) {
    // Older windows fade by half. Three presses in every window give 3, 4.5, 5.25 and so on toward
    // 6. The time beyond KEY_WINDOW stays in the timer for the next window.
    m_keyPower = 0.5f * m_keyPower + float(m_pressCount);
    m_pressCount = 0;
    m_windowTimer -= KEY_WINDOW;
  }
}

float eAccelerometer::getPowerSum() const {
  float power = 3 * m_keyPower / 8;
  if (m_isWii) {
    const float n = getPowerNunchuck();
    // The Nunchuk weighs double: powers of 10 and 5 give (10 + 10) / 20 = 1.
    power = m_useSingleKeyOrOnlyNunchuck ? 2 * n / 10 : (getPowerWiimote() + 2 * n) / 20;
  }
  if (probeMode() == PROBE_MODE_POWERS) {
    setProbe(0, 30 + 1.5f * power, "30.f + 1.5f * power");
    setProbe(1, 30 + 3 * m_keyPower, "30.f + 3.f * _buttonsPower");
  }
  return power;
}

float eAccelerometer::getPowerLine() {
  if (!m_isWii) return 2 * m_keyPower / 8;
  auto downward = [](const ePoint3& v) {
    const float down = -v.y > 0 ? -v.y : 0;
    // Movement counts only if its downward part is at least as large as its horizontal part: (3,
    // -4, 0) gives 4, (3, -2, 0) gives 0.
    return down >= std::sqrt(v.x * v.x + v.z * v.z) ? down : 0.0f;
  };
  const float parts = downward(m_remote.velocity) + downward(m_nunchuk.velocity);
  // Each call advances this filter by a whole frame step, so a second call in one frame changes
  // the result. A steady input settles at parts / 8.
  m_powerLine += frameStep() * (parts / 40 - 0.2f * m_powerLine);
  return m_powerLine;
}

float eAccelerometer::getPowerProduct() const {
  if (!m_isWii) return 3 * m_keyPower / 8;
  // Both axes must move: velocities of 5 and 5 give 2, while movement along one of them gives 0.
  return std::fabs(m_remote.velocity.x * m_remote.velocity.z) / 12.5f;
}

void eAccelerometer::restart() {
  m_remote = Motion{};
  m_nunchuk = Motion{};
  for (Motion* m : {&m_remote, &m_nunchuk}) m->previous = {0, 0, 1};
  m_remoteAccel = m_nunchukAccel = {0, 0, 1};
  m_pointCount = 0;
  m_previousAngle = m_angularSpeed = m_sideHand = m_knifeTimer = m_powerLine = 0;
  m_subSteps = 1;
  m_keyPower = 0;
  m_pressCount = 0;
  m_windowTimer = 0;
  // No scan code is -1, so the first press of either key counts.
  m_lastKey = -1;
  m_keyStates[0] = m_keyStates[1] = 0;
}

int eAccelerometer::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // Script reaches the fields by offset. The defaults listed here repeat the header's
    // initialisers, so change both together.
    e->enumBoolProp("isWii", offsetof(eAccelerometer, m_isWii), false);
    e->enumBoolProp("useBothShifts", offsetof(eAccelerometer, m_useBothShifts), false);
    e->enumBoolProp("useSingleKeyOrOnlyNunchuck", offsetof(eAccelerometer, m_useSingleKeyOrOnlyNunchuck), false);
    e->enumFloatProp("timeoutReloadNunchuck", offsetof(eAccelerometer, m_timeoutReloadNunchuck), 20);
    e->enumFloatProp("timeoutReloadWiimote", offsetof(eAccelerometer, m_timeoutReloadWiimote), 20);
    e->enumFloatProp("timeoutReloadKnife", offsetof(eAccelerometer, m_timeoutReloadKnife), 5);
    e->enumFloatProp("thresholdNunchuckShake", offsetof(eAccelerometer, m_thresholdNunchuckShake), 1.75f);
    e->enumFloatProp("thresholdWiimoteShake", offsetof(eAccelerometer, m_thresholdWiimoteShake), 2.75f);
#pragma GCC diagnostic pop
    // These names must match the strings passed to sendMsgByName.
    for (const char* event : {"nunchuckShake", "wiimoteShake", "sideHandMove", "knifeHit"})
      e->enumEvent(event, nullptr);
    e->enumSimpleProc("getPowerWiimote", &nativePowerWiimote, staticTypeInfo(), nativeSignature(TYPE_FLOAT));
    e->enumSimpleProc("getPowerNunchuck", &nativePowerNunchuck, staticTypeInfo(), nativeSignature(TYPE_FLOAT));
    e->enumSimpleProc("getPowerSum", &nativePowerSum, staticTypeInfo(), nativeSignature(TYPE_FLOAT));
    e->enumSimpleProc("getPowerLine", &nativePowerLine, staticTypeInfo(), nativeSignature(TYPE_FLOAT));
    e->enumSimpleProc("hasWiimote", [](eObject* o, ScriptCell) { return cellFromInt(meterOf(o)->m_isWii ? 1 : 0); },
                      staticTypeInfo(), nativeSignature(TYPE_BOOL));
    return defaultClassHandler(object, msg);
  }
  return defaultClassHandler(object, msg);
}
