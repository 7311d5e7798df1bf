#pragma once
// egeo::Plane and egeo::Box: triangle meshes that build their own vertex set; they archive as plain meshes.
#include "engine/geometry/TriMesh.h"

namespace egeo {

// Two triangles in the plane through the origin facing one axis, half-width a and half-depth b.
class Plane : public eTriMesh {
 public:
  enum Orientation { FACING_X = 0, FACING_Y = 1, FACING_Z = 2 };

  Plane(const eString& name, eGroup* parent, eMaterial* material, float a, float b, bool colours, int texCoordSets,
        int orientation);
};

// Twelve triangles wound counter-clockwise seen from outside the box.
class Box : public eTriMesh {
 public:
  Box(const eString& name, eGroup* parent, eMaterial* material, const eBox3& box);
};

}  // namespace egeo
