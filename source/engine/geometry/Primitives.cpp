/*
 * Builds the vertex sets of a flat rectangle and a box inside their constructors. Each lays out
 * its corner points, then expands them through a table into three separate vertices per triangle.
 * The box tree is built once the positions are in, and the mesh then takes the finished set.
 */
#include "engine/geometry/Primitives.h"

namespace egeo {
namespace {
// The collision box both primitives start with.
const eBox3 INITIAL_COLLISION_BOX{{0, 0, 0}, {0.1f, 0.1f, 0.1f}};

// Fills an indexed list whose indices run 0, 1, 2, ...
eGeoSet* newSequentialSet(uint32_t flags, int texCoordSets, int triangles) {
  auto* set = new eGeoSet;
  set->setNumTexCoordSets(texCoordSets);
  set->addArrays(flags);
  set->setNumVertices(3 * triangles);
  set->setNumTriangles(triangles);
  // Indices are 16 bits wide, so 3 * triangles must not pass 65536; the callers here need 6 and
  // 36.
  for (int i = 0; i < 3 * triangles; ++i) set->indices()->set(i, uint16_t(i));
  return set;
}
}  // namespace

Plane::Plane(const eString& name, eGroup* parent, eMaterial* material, float a, float b, bool colours,
             int texCoordSets, int orientation)
    : eTriMesh(name, parent, material, INITIAL_COLLISION_BOX) {
  uint32_t flags = eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_TEXCOORDS | eGeoSet::KEEP_BOX_TREE;
  if (colours) flags |= eGeoSet::HAS_COLOURS;
  eGeoSet* set = newSequentialSet(flags, texCoordSets, 2);
  ePoint4 normal;
  ePoint4 corners[4];
  // Each case lists its corners in the order (-a, +b), (+a, +b), (-a, -b), (+a, -b), so the tables
  // below serve all three. Any value but FACING_X and FACING_Y faces Z.
  switch (orientation) {
    case FACING_X:
      normal = {1, 0, 0, 0};
      corners[0] = {0, -a, b, 1}, corners[1] = {0, a, b, 1}, corners[2] = {0, -a, -b, 1}, corners[3] = {0, a, -b, 1};
      break;
    case FACING_Y:
      normal = {0, 1, 0, 0};
      corners[0] = {-a, 0, b, 1}, corners[1] = {a, 0, b, 1}, corners[2] = {-a, 0, -b, 1}, corners[3] = {a, 0, -b, 1};
      break;
    default:
      normal = {0, 0, 1, 0};
      corners[0] = {-a, b, 0, 1}, corners[1] = {a, b, 0, 1}, corners[2] = {-a, -b, 0, 1}, corners[3] = {a, -b, 0, 1};
      break;
  }
  static constexpr int CORNER_OF_VERTEX[6] = {0, 2, 3, 3, 1, 0};
  static constexpr ePoint2 UV_OF_CORNER[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  static constexpr ePoint4 COLOUR_OF_CORNER[4] = {{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}};
  for (int v = 0; v < 6; ++v) {
    int k = CORNER_OF_VERTEX[v];
    set->positions()->set(v, corners[k]);
    set->normals()->set(v, normal);
    for (int t = 0; t < texCoordSets; ++t) set->texCoords(t)->set(v, UV_OF_CORNER[k]);
    if (colours) set->colours()->set(v, COLOUR_OF_CORNER[k]);
  }
  set->buildAABBTree();
  setGeoSet(set);
}

Box::Box(const eString& name, eGroup* parent, eMaterial* material, const eBox3& box)
    : eTriMesh(name, parent, material, INITIAL_COLLISION_BOX) {
  eGeoSet* set = newSequentialSet(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_TEXCOORDS | eGeoSet::KEEP_BOX_TREE, 1, 12);
  const ePoint3& lo = box.min;
  const ePoint3& hi = box.max;
  // In a corner's number, bit 0 picks high x, bit 1 high z and bit 2 low y: corner 6 is low x,
  // high z, low y. The minimum must stay below the maximum, as swapping them on one axis turns the
  // winding inside out.
  const ePoint4 corners[8] = {{lo.x, hi.y, lo.z, 1}, {hi.x, hi.y, lo.z, 1}, {lo.x, hi.y, hi.z, 1},
                              {hi.x, hi.y, hi.z, 1}, {lo.x, lo.y, lo.z, 1}, {hi.x, lo.y, lo.z, 1},
                              {lo.x, lo.y, hi.z, 1}, {hi.x, lo.y, hi.z, 1}};
  // Six vertices per face: high y, low y, low z, high x, high z, low x. Corners are repeated
  // because their texture coordinates differ between faces.
  static constexpr int CORNER_OF_VERTEX[36] = {0, 2, 3, 3, 1, 0, 4, 5, 7, 7, 6, 4, 0, 1, 5, 5, 4, 0,
                                               1, 3, 7, 7, 5, 1, 3, 2, 6, 6, 7, 3, 2, 0, 4, 4, 6, 2};
  static constexpr ePoint2 TOP_UV[6] = {{1, 0}, {1, 1}, {0, 1}, {0, 1}, {0, 0}, {1, 0}};
  static constexpr ePoint2 FACE_UV[6] = {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}};
  for (int v = 0; v < 36; ++v) {
    set->positions()->set(v, corners[CORNER_OF_VERTEX[v]]);
    // Vertex 8 lies on the second face, so it takes FACE_UV[2], which is (1, 1).
    const ePoint2* face = v < 6 ? TOP_UV : FACE_UV;
    set->texCoords(0)->set(v, face[v % 6]);
  }
  set->buildAABBTree();
  setGeoSet(set);
}

}  // namespace egeo
