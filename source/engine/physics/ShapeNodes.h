#pragma once
// The collision shapes that are not obstacles: eSCylinder, a plain upright cylinder, and eHShape, the hero's
// stacked shape (an empty base gap, then three segments: lower cone, cylinder, top cone). No query hits them;
// they draw only as debug wireframes.
#include "engine/geometry/Geometry.h"

class eSCylinder : public eGeometry {
  E_DECLARE_CLASS(eSCylinder)
 public:
  static constexpr int DEBUG_SLICES = 18;
  static constexpr int DEBUG_STACKS = 2;

  eSCylinder() { setFlags(DRAW_PASS_D1); }
  eSCylinder(const eSCylinder* source, Cloner& cloner)
      : eGeometry(source, cloner), m_radius(source->m_radius), m_height(source->m_height) {}

  eObject* clone(Cloner& cloner) override { return new eSCylinder(this, cloner); }
  void innerDraw(eDrawContext& ctx) override;
  void computeBoxBound() override;
  int acceptIsect(eIsectAction&) override { return 0; }

  void setSize(float radius, float height) {
    m_radius = radius;
    m_height = height;
    invalidateBoxBound();
  }
  float radius() const { return m_radius; }
  float height() const { return m_height; }

 private:
  float m_radius = 0;
  float m_height = 0;
};

class eHShape : public eGeometry {
  E_DECLARE_CLASS(eHShape)
 public:
  static constexpr int SEGMENTS = 3;
  static constexpr int DEBUG_SLICES = 18;
  static constexpr int DEBUG_STACKS = 15;
  static constexpr int DEBUG_KEY = 99;
  static constexpr float BOX_MARGIN = 2;

  eHShape() { setFlags(DRAW_PASS_D1); }
  eHShape(const eHShape* source, Cloner& cloner);

  eObject* clone(Cloner& cloner) override { return new eHShape(this, cloner); }
  void innerDraw(eDrawContext& ctx) override;
  void computeBound() override;
  void computeBoxBound() override;
  int acceptIsect(eIsectAction&) override { return 0; }

  void markDirty() {
    m_dirty = 1;
    m_segmentCount = SEGMENTS;
  }
  void setBase(float height, float radius);
  void setSegment(int i, float radius, float height);
  void rebuild();
  float totalHeight() const { return m_baseHeight + m_heights[0] + m_heights[1] + m_heights[2]; }
  float maxRadius() const { return m_maxRadius; }
  float segmentHeight(int i) const { return m_heights[i]; }
  float segmentRadius(int i) const { return m_radii[i]; }
  // Level 0 is the base radius, level i the radius at the top of segment i - 1.
  float radiusAtLevel(int i) const { return i == 0 ? m_baseRadius : m_radii[i - 1]; }
  ePoint3 segmentBottom(const ePoint3& p, int i) const { return p + ePoint3{0, 0, m_bottoms[i]}; }
  float baseHeight() const { return m_baseHeight; }
  int segmentCount() const { return m_segmentCount; }
  bool isDirty() const { return m_dirty != 0; }

 private:
  float m_baseHeight = 0;
  float m_heights[SEGMENTS] = {};
  float m_baseRadius = 0;
  float m_radii[SEGMENTS] = {};
  float m_bottoms[SEGMENTS] = {};
  int32_t m_segmentCount = -1;
  uint8_t m_dirty = 0;
  float m_maxRadius = -1;
};
