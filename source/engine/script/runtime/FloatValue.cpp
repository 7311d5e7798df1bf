/*
 * Computes an eased blend on demand: setBlendTo() records start value, target, start time and
 * duration, and getValue() derives the current value from the clock at each read, so nothing has
 * to be updated per frame. A duration of zero or less means the value is at rest. handleClassMsg()
 * puts the script interface on top, declaring the features for an enumeration request and turning
 * property changes and "property_suffix" messages into the same calls.
 */
#include "engine/script/runtime/FloatValue.h"

#include <cstring>

#include "core/lang/EnumMsg.h"
#include "core/lang/Message.h"
#include "core/math/Maths.h"
#include "core/platform/Log.h"
#include "engine/script/events/EventSys.h"
#include "engine/script/runtime/Property.h"

float FloatValue::now() const { return m_clock ? m_clock->clock() : 0; }

float FloatValue::getValue() {
  if (m_duration <= 0) return m_value;
  float elapsed = now() - m_startTime;
  // A clock behind the start time counts as no progress. With start 3 and duration 2, time 4 gives
  // t = 0.5 and time 5 ends the blend.
  float t = (elapsed > 0 ? elapsed : 0) / m_duration;
  if (t >= 1) {
    // The end is noticed by a read, so isBlending() stays true after the time has run out until
    // getValue() is called.
    m_duration = 0;
    return m_value;
  }
  float e = easeInOut(t, m_easeFrom * EASE_SCALE, m_easeTo * EASE_SCALE);
  return m_start + (m_value - m_start) * e;
}

void FloatValue::setBlendTo(float x, float time) {
  if (time <= 0) {
    m_value = x;
    m_duration = time;
    return;
  }
  // The running blend must be sampled before its target and times are overwritten; the new blend
  // then continues from the value currently shown, without a jump.
  m_start = getValue();
  m_value = x;
  m_startTime = now();
  m_duration = time;
}

namespace {
// The names P_suffix live as long as the program: collectors keep the pointers.
const char* internName(const char* property, const char* suffix) {
  static eArray<eString> s_names;
  eString name = eString(property) + "_" + suffix;
  for (const eString& n : s_names)
    if (n == name) return n.c_str();
  s_names.append(name);
  return s_names.last().c_str();
}

float payloadFloat(eMsg* msg, bool* ok) {
  *ok = false;
  if (!msg->isKindOf<eRefMsg>()) return 0;
  eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
  if (!v || !v->isKindOf<eFloat>()) return 0;
  *ok = true;
  return static_cast<eFloat*>(v)->value;
}
}  // namespace

int FloatValue::handleClassMsg(eObject*, size_t place, const char* property, eMsg* msg, float defaultValue) {
  if (eEnumMsg* e = enumRequest(msg)) {
    // The offsets rely on m_blendTime, m_easeFrom and m_easeTo being the first members, in that
    // order: place 40 gives 40, 44 and 48.
    e->enumFloatProp(internName(property, "blendTime"), int(place), 0);
    e->enumFloatProp(internName(property, "easeFrom"), int(place + sizeof(float)), DEFAULT_EASE);
    e->enumFloatProp(internName(property, "easeTo"), int(place + 2 * sizeof(float)), DEFAULT_EASE);
    e->enumFloatProp(property, Property::APPLY_BY_MESSAGE, defaultValue);
    e->enumMessage(internName(property, "blend"), eFloatPair::staticTypeInfo());
    e->enumMessage(internName(property, "blend"), eFloat::staticTypeInfo());
    e->enumMessage(internName(property, "set"), eFloat::staticTypeInfo());
    e->enumMessage(internName(property, "setDefault"), nullptr);
    e->enumMessage(internName(property, "blendDefault"), eFloat::staticTypeInfo());
    e->enumMessage(internName(property, "blendToDefault"), eFloat::staticTypeInfo());
    return -1;
  }
  if (msg->isKindOf<ePropChangedMsg>()) {
    ePropChangedMsg* p = static_cast<ePropChangedMsg*>(msg);
    if (!p->names(property) || !p->property) return -1;
    setBlendTo(p->property->getFloat(p->actor), m_blendTime);
    return 1;
  }
  size_t n = strlen(property);
  const char* name = msg->name().c_str();
  // The underscore test keeps longer names apart: for property "alpha", "alpha_set" passes and
  // "alphabet_set" does not.
  if (strncmp(name, property, n) != 0 || name[n] != '_') return -1;
  const char* suffix = name + n + 1;
  bool ok;
  // The payload class selects the form: a pair carries target and duration, a single float only
  // the target.
  if (strcmp(suffix, "blend") == 0 && msg->isKindOf<eRefMsg>()) {
    eRefCounter* v = static_cast<eRefMsg*>(msg)->value.get();
    if (v && v->isKindOf<eFloatPair>()) {
      eFloatPair* pair = static_cast<eFloatPair*>(v);
      setBlendTo(pair->first, pair->second);
    } else if (v && v->isKindOf<eFloat>()) {
      blendWithDefaultTime(static_cast<eFloat*>(v)->value);
    } else {
      eFatal("%s::blend(): unknown msg type %s.", property, v ? v->getTypeInfo()->name : "<null>");
    }
    return 1;
  }
  if (strcmp(suffix, "set") == 0) {
    float v = payloadFloat(msg, &ok);
    if (!ok) return -1;
    set(v);
    return 1;
  }
  if (strcmp(suffix, "setDefault") == 0) {
    set(defaultValue);
    return 1;
  }
  if (strcmp(suffix, "blendDefault") == 0 && msg->isKindOf<eRefMsg>()) {
    blendWithDefaultTime(defaultValue);
    return 1;
  }
  if (strcmp(suffix, "blendToDefault") == 0) {
    float t = payloadFloat(msg, &ok);
    if (!ok) return -1;
    setBlendTo(defaultValue, t);
    return 1;
  }
  return -1;
}
