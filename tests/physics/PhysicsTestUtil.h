#pragma once
// Meshes made from triangle lists, and a scene whose colliders hold them, for the query tests.
#include <vector>

#include "engine/geometry/TriMesh.h"
#include "engine/material/Material.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

// An unindexed triangle list; three points a triangle; the box tree built.
inline eRefPtr<eTriMesh> makeMesh(const std::vector<ePoint3>& points, int32_t surfaceCode = 0) {
  eRefPtr<eGeoSet> set = new eGeoSet;
  set->addArrays(eGeoSet::HAS_POSITIONS);
  set->setNumVertices(int32_t(points.size()));
  for (size_t i = 0; i < points.size(); ++i) set->positions()->set(int32_t(i), {points[i].x, points[i].y, points[i].z, 1});
  set->buildAABBTree();
  eRefPtr<eTriMesh> mesh = new eTriMesh;
  mesh->setGeoSet(set.get());
  if (surfaceCode != 0) {
    eRefPtr<eMaterial> material = new eMaterial;
    material->setSurface(eSurfaceProps{surfaceCode, 0, 0});
    mesh->setMaterial(material.get());
  }
  mesh->setALBox(nullptr);
  mesh->setFlags(eNode::ENABLED | eNode::SHOWN);
  mesh->setCollisionMask(0);
  return mesh;
}

// Two triangles of a square from (x0, y0) to (x1, y1) at height z, facing up.
inline std::vector<ePoint3> floorQuad(float x0, float y0, float x1, float y1, float z) {
  return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

// A scene of colliders: each mesh hangs below a transform with a collision box around the mesh.
struct ColliderScene {
  eRefPtr<eScene> scene{new eScene};

  eTransform* add(eTriMesh* mesh, const eSRP& srp = eSRP::identity()) {
    auto* holder = new eTransform("holder", scene.get());
    holder->setCollisionMask(0);
    holder->setSRP(srp);
    holder->setWorldSRP(srp);
    holder->attachChild(mesh);
    eBox3 local = eBox3::empty();
    mesh->getBoxBound(local);
    eBox3 b = srp.toMatrix().transformBox(local);
    new eALBox(holder, eALBoxCoords{{b.min.x - 1, b.min.y - 1, b.min.z - 1, b.max.x + 1, b.max.y + 1, b.max.z + 1}});
    return holder;
  }
};
