/*
 * Holds the sizes of the two shapes and ties their box bounds to them. A size comes from a setter,
 * the archive or the node being cloned. The setters also mark the box stale, because it is worked
 * out from the size. Until a size is given it is zero, and the shape is a single point.
 */
#pragma once
// The collision cylinder and sphere nodes, which queries test exactly and which draw only as debug wireframes.
#include <iosfwd>

#include "engine/geometry/Geometry.h"

// Stands on the node's origin and rises along Z from 0 to height.
class eCylNode : public eGeometry {
  E_DECLARE_CLASS(eCylNode)
 public:
  // 18 slices put a line of the wireframe every 20 degrees around the axis.
  static constexpr int DEBUG_SLICES = 18;
  static constexpr int DEBUG_STACKS = 15;

  eCylNode() { setFlags(DRAW_PASS_D3); }
  // The base class copies its share first. A new field must be added here and in serialize, or
  // clones and archives lose it.
  eCylNode(const eCylNode* source, Cloner& cloner)
      : eGeometry(source, cloner), m_radius(source->m_radius), m_height(source->m_height) {}

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eCylNode(this, cloner); }
  void print(std::ostream& os, int indent) override;
  void innerDraw(eDrawContext& ctx) override;
  void computeBound() override;
  int setMaterial(eMaterial* material) override;
  void computeBoxBound() override;
  int acceptIsect(eIsectAction& action) override;

  float radius() const { return m_radius; }
  float height() const { return m_height; }
  void setSize(float radius, float height) {
    m_radius = radius;
    m_height = height;
    invalidateBoxBound();
  }

 private:
  float m_radius = 0;
  float m_height = 0;
};

// Centred on the node's origin.
class eSphNode : public eGeometry {
  E_DECLARE_CLASS(eSphNode)
 public:
  // 36 slices put a meridian every 10 degrees, and 36 stacks a parallel every 5.
  static constexpr int DEBUG_SLICES = 36;
  static constexpr int DEBUG_STACKS = 36;

  eSphNode() { setFlags(DRAW_PASS_D3); }
  eSphNode(const eSphNode* source, Cloner& cloner) : eGeometry(source, cloner), m_radius(source->m_radius) {}

  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eSphNode(this, cloner); }
  void print(std::ostream& os, int indent) override;
  void innerDraw(eDrawContext& ctx) override;
  void computeBound() override;
  int setMaterial(eMaterial* material) override;
  void computeBoxBound() override;
  int acceptIsect(eIsectAction& action) override;

  float radius() const { return m_radius; }
  void setRadius(float radius) {
    m_radius = radius;
    invalidateBoxBound();
  }

 private:
  float m_radius = 0;
};
