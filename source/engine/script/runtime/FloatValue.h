#pragma once
// FloatValue: a float property that can blend to a new value over time with ease-in and ease-out; gadgets
// embed it.
#include <cstddef>

class eEventSys;
class eMsg;
class eObject;

class FloatValue {
 public:
  // The ease amounts are scaled by this into ease fractions.
  static constexpr float EASE_SCALE = 0.2f;
  static constexpr float DEFAULT_EASE = 25;

  FloatValue() = default;

  // The clock's scene time drives blends; without one the time reads 0.
  void setClock(const eEventSys* clock) {
    m_clock = clock;
    m_duration = 0;
  }
  void set(float x) {
    m_value = x;
    m_duration = 0;
  }
  void setBlendTo(float x, float time);
  void blendWithDefaultTime(float x) { setBlendTo(x, m_blendTime); }
  float getValue();
  bool isBlending() const { return m_duration > 0; }

  // The script interface of a value named property in the owner, which keeps this value at byte offset place.
  // "enum" (no owner) declares the property's features and answers -1; the property's messages answer 1.
  int handleClassMsg(eObject* owner, size_t place, const char* property, eMsg* msg, float defaultValue);

  float blendTime() const { return m_blendTime; }
  void setBlendTime(float t) { m_blendTime = t; }
  float easeFrom() const { return m_easeFrom; }
  float easeTo() const { return m_easeTo; }
  void setEase(float from, float to) {
    m_easeFrom = from;
    m_easeTo = to;
  }

 private:
  float now() const;

  float m_blendTime = 0;
  float m_easeFrom = DEFAULT_EASE;
  float m_easeTo = DEFAULT_EASE;
  const eEventSys* m_clock = nullptr;
  float m_value = 0;
  float m_start = 0;
  float m_duration = 0;
  float m_startTime = 0;
};
