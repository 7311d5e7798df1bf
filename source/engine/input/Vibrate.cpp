/*
 * Drives the two vibration motors of pad 0 from script messages. The left motor takes a strength
 * and the right one runs at a fixed power, each until its time runs out or an end message comes. A
 * pack is a timed sequence of four left-motor strengths; while it runs, update() plays it and
 * leaves the single timers alone. All starts and stops pass through four small methods that do
 * nothing once vibration is disabled by option.
 */
#include "engine/input/Vibrate.h"

#include <cmath>
#include <cstring>

#include "core/lang/ClassTable.h"
#include "core/lang/Message.h"
#include "engine/anim/Animate.h"
#include "engine/input/Pad.h"
#include "core/lang/EnumMsg.h"
#include "engine/script/runtime/ScriptOptions.h"

E_IMPLEMENT_TABLE_CLASS(eVibrate, eVibrate, &eVibrate::classHandler)

namespace {
// setPadVibration's mode of each motor.
constexpr int LEFT_MODE = 1;
constexpr int RIGHT_MODE = 0;

bool floatPayload(eMsg* msg, float* out) {
  if (!msg->isKindOf<eRefMsg>()) return false;
  eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
  if (!v || !v->isKindOf<eFloat>()) return false;
  *out = static_cast<eFloat*>(v)->value;
  return true;
}
}  // namespace

eVibrate::eVibrate() { setName("vibrate"); }

void eVibrate::startLeft(float power) {
  if (!vibrationEnabled) return;
  setPadVibration(0, 0, LEFT_MODE, power);
  m_leftElapsed = 0;
  m_leftOn = 1;
}

void eVibrate::startRight() {
  if (!vibrationEnabled) return;
  setPadVibration(0, 0, RIGHT_MODE, 1);
  m_rightElapsed = 0;
  m_rightOn = 1;
}

void eVibrate::stopLeft() {
  if (!vibrationEnabled) return;
  setPadVibration(0, 0, LEFT_MODE, 0);
  m_leftOn = 0;
}

void eVibrate::stopRight() {
  if (!vibrationEnabled) return;
  setPadVibration(0, 0, RIGHT_MODE, 0);
  m_rightOn = 0;
}

void eVibrate::stepPack() {
  if (m_packIsLooped && m_packTimes[PACK_STEPS - 1] > 0) m_packTime = std::fmod(m_packTime, m_packTimes[PACK_STEPS - 1]);
  for (int i = 0; i < PACK_STEPS; ++i) {
    if (m_packTime <= m_packTimes[i]) {
      startLeft(m_packPowers[i] * MAX_POWER);
      return;
    }
  }
}

void eVibrate::update(eAnimate* anim) {
  Gadget::update(anim);
  const float t = anim ? anim->lastStep() : 0;
  if (m_packOn) {
    // The step is played before time is added, so the first update after "beginPack" starts at
    // time 0.
    stepPack();
    m_packTime += t;
    return;
  }
  // A time of 0 or less means no limit. With a limit of 0.5 and frames of 0.2, the motor stops on
  // the third update, at 0.6.
  if (m_leftOn && m_leftTime > 0) {
    m_leftElapsed += t;
    if (m_leftElapsed >= m_leftTime) stopLeft();
  }
  if (m_rightOn && m_rightTime > 0) {
    m_rightElapsed += t;
    if (m_rightElapsed >= m_rightTime) stopRight();
  }
}

void eVibrate::end() {
  stopLeft();
  stopRight();
  pollInput();
  Gadget::end();
}

void eVibrate::restart() {
  // Cleared along with the motors, or the next update() would start the left one again through
  // stepPack().
  m_packOn = 0;
  stopLeft();
  stopRight();
}

int eVibrate::classHandler(eObject* object, eMsg* msg) {
  if (const char* option = optionText(object, msg)) {
    if (strcmp(option, "-novbr") != 0) return defaultClassHandler(object, msg);
    vibrationEnabled = false;
    return 1;
  }
  if (eEnumMsg* e = enumRequest(msg)) {
    e->enumMessage("beginVibrateL", eFloat::staticTypeInfo());
    e->enumMessage("beginVibrateR", nullptr);
    e->enumMessage("endVibrateL", nullptr);
    e->enumMessage("endVibrateR", nullptr);
    e->enumMessage("setLeftTime", eFloat::staticTypeInfo());
    e->enumMessage("setRightTime", eFloat::staticTypeInfo());
    e->enumMessage("beginPack", eFloat::staticTypeInfo());
    e->enumMessage("endPack", nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static const char* const timeNames[PACK_STEPS] = {"packTime0", "packTime1", "packTime2", "packTime3"};
    static const char* const powerNames[PACK_STEPS] = {"packPower0", "packPower1", "packPower2", "packPower3"};
    // The property defaults are read from a fresh object, so they follow the member initializers.
    const eVibrate defaults;
    for (int i = 0; i < PACK_STEPS; ++i) {
      e->enumFloatProp(timeNames[i], int(offsetof(eVibrate, m_packTimes) + i * sizeof(float)), defaults.m_packTimes[i]);
      e->enumFloatProp(powerNames[i], int(offsetof(eVibrate, m_packPowers) + i * sizeof(float)),
                       defaults.m_packPowers[i]);
    }
    e->enumBoolProp("packIsLooped", offsetof(eVibrate, m_packIsLooped), false);
#pragma GCC diagnostic pop
    return defaultClassHandler(object, msg);
  }
  if (!object || !object->isKindOf<eVibrate>()) return defaultClassHandler(object, msg);
  eVibrate* v = static_cast<eVibrate*>(object);
  float value = 0;
  // A message whose payload is not an eFloat fails this test, matches no later branch and ends in
  // the default handler.
  if (msg->is("beginVibrateL") && floatPayload(msg, &value)) {
    v->startLeft(float(int(std::fmin(std::fmax(value, 0.0f), 1.0f) * MAX_POWER)));
  } else if (msg->is("beginVibrateR")) {
    v->startRight();
  } else if (msg->is("setLeftTime") && floatPayload(msg, &value)) {
    v->m_leftTime = value;
  } else if (msg->is("setRightTime") && floatPayload(msg, &value)) {
    v->m_rightTime = value;
  } else if (msg->is("endVibrateL")) {
    v->stopLeft();
  } else if (msg->is("endVibrateR")) {
    v->stopRight();
  } else if (msg->is("beginPack")) {
    v->m_packTime = 0;
    v->m_packOn = 1;
  } else if (msg->is("endPack")) {
    v->m_packOn = 0;
    v->stopLeft();
    v->stopRight();
  } else {
    return defaultClassHandler(object, msg);
  }
  return 1;
}
