#pragma once
// The HUD's mesh modifiers: fill bars with a colour ramp, a resizable quad, a bar against a maximum, a ring arc,
// a pie fan coloured through HSV, and the do-nothing modifier of the score counter.
#include <cstdint>

#include "core/math/Maths.h"
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/Modifier.h"

// A horizontal bar filled from its left edge to value percent of its width; the right edge's colour moves from
// the empty colour to the full colour.
class eBarMeshModyfier : public eModifier {
  E_DECLARE_CLASS(eBarMeshModyfier)
 public:
  static constexpr float FULL = 100;

  eRefPtr<eGeoSet> createGeoSet();
  void apply(eGeoSet* set, eDrawContext& ctx) override;
  virtual void updateColors(eGeoSet* set);

  void update(float value) { m_value = value, m_dirty = true; }
  void setSize(float w, float h) { m_width = w, m_height = h, m_dirty = true; }
  void setAnchored(int32_t anchored) { m_anchored = anchored, m_dirty = true; }
  void setEmptyColor(float r, float g, float b, float a) { m_emptyColour = {r, g, b, a}; }
  void setFullColor(float r, float g, float b, float a) { m_fullColour = {r, g, b, a}; }
  void setDirty() { m_dirty = true; }

  float value() const { return m_value; }
  float width() const { return m_width; }
  float height() const { return m_height; }
  bool isDirty() const { return m_dirty; }

 protected:
  // The top-left corner of the full quad: the origin when anchored, else the quad is centred on it.
  ePoint2 corner() const;
  static void writeQuad(eGeoSet* set, float left, float top, float right, float bottom);

  float m_width = 128;
  float m_height = 48;
  bool m_dirty = true;
  int32_t m_anchored = 0;
  float m_value = 0;
  ePoint4 m_emptyColour{1, 0, 0, 1};
  ePoint4 m_fullColour{0, 1, 0, 1};
};

// A plain quad of its size, rewritten at every draw.
class eTrivialMeshModifier : public eModifier {
  E_DECLARE_CLASS(eTrivialMeshModifier)
 public:
  eRefPtr<eGeoSet> createGeoSet();
  void apply(eGeoSet* set, eDrawContext& ctx) override;
  void setSize(float w, float h) { m_width = w, m_height = h, m_dirty = true; }
  void setAnchored(int32_t anchored) { m_anchored = anchored, m_dirty = true; }

 private:
  float m_width = 128;
  float m_height = 48;
  bool m_dirty = true;
  int32_t m_anchored = 0;
};

// A bar filled to value / maximum, growing upwards from its bottom edge or, horizontal, from its left edge;
// a maximum of 0 shows the full bar.
class eVerticalBarModifier : public eBarMeshModyfier {
  E_DECLARE_CLASS(eVerticalBarModifier)
 public:
  void apply(eGeoSet* set, eDrawContext& ctx) override;
  void setHorizontal(bool on) { m_horizontal = on, m_dirty = true; }
  void setMaximum(float maximum) { m_maximum = maximum, m_dirty = true; }

 private:
  bool m_horizontal = false;
  float m_maximum = 0;
};

// A ring arc from the start angle to the current angle, its texture running along the filled share of the range.
class eCircularMeshModifier : public eBarMeshModyfier {
  E_DECLARE_CLASS(eCircularMeshModifier)
 public:
  static constexpr int32_t SEGMENTS = 16;

  eRefPtr<eGeoSet> createGeoSet();
  void apply(eGeoSet* set, eDrawContext& ctx) override;
  void setRadii(float inner, float outer) { m_innerRadius = inner, m_outerRadius = outer; }
  void setAngleRange(float start, float end) { m_startAngle = start, m_endAngle = end; }
  void setAngle(float current) { m_angle = current; }

 private:
  int32_t m_segments = SEGMENTS;
  float m_innerRadius = 0;
  float m_outerRadius = 1;
  float m_startAngle = 0;
  float m_endAngle = 360;
  float m_angle = 0;
};

// A pie of `angle` degrees, one triangle per segment, in one colour moved from the start to the end colour
// through HSV space as the angle runs to 360.
class eFanMeshModyfier : public eModifier {
  E_DECLARE_CLASS(eFanMeshModyfier)
 public:
  static constexpr int32_t DEFAULT_SEGMENTS = 32;
  static constexpr float FULL_TURN = 360;

  eRefPtr<eGeoSet> createGeoSet(int32_t segments);
  void apply(eGeoSet* set, eDrawContext& ctx) override;
  virtual void updateColors(eGeoSet* set);

  void setAngle(float degrees) { m_angle = degrees, m_dirty = true; }
  void setRadius(float r) { m_radius = r; }
  void setStartColor(float r, float g, float b, float a) { m_startColour = {r, g, b, a}, m_dirty = true; }
  void setEndColor(float r, float g, float b, float a) { m_endColour = {r, g, b, a}, m_dirty = true; }
  int32_t segments() const { return m_segments; }

 private:
  void updateGeometry(eGeoSet* set);

  int32_t m_segments = DEFAULT_SEGMENTS;
  float m_angle = 0;
  float m_radius = 51.2f;
  bool m_dirty = true;
  ePoint4 m_startColour{0, 1, 0.1f, 1};
  ePoint4 m_endColour{1, 0, 0, 1};
};

// The base of modifiers that build their own vertex set.
class eUIModifierBase : public eModifier {
  E_DECLARE_CLASS(eUIModifierBase)
 public:
  virtual eRefPtr<eGeoSet> createGeoSet() = 0;
};

// Leaves its quad as built.
class eScoreCounterModifier : public eUIModifierBase {
  E_DECLARE_CLASS(eScoreCounterModifier)
 public:
  eRefPtr<eGeoSet> createGeoSet() override;
  void apply(eGeoSet*, eDrawContext&) override {}
};

// Hexcone colour conversions: hue in degrees [0, 360), saturation and value 0..1.
ePoint3 rgbToHsv(const ePoint3& rgb);
ePoint3 hsvToRgb(const ePoint3& hsv);
