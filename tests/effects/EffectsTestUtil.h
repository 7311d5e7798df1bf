#pragma once
// Small meshes, scenes and caster actors for the effect and shadow tests.
#include <initializer_list>

#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/scene/Scene.h"
#include "core/lang/Message.h"
#include "engine/script/runtime/Actor.h"

// An indexed set of the positions and triangles.
inline eRefPtr<eGeoSet> indexedSet(std::initializer_list<ePoint3> points, std::initializer_list<int> indices) {
  eRefPtr<eGeoSet> set(new eGeoSet);
  set->setFlags(eGeoSet::HAS_POSITIONS);
  set->setNumVertices(int32_t(points.size()));
  int i = 0;
  for (const ePoint3& p : points) (*set->positions())[i++] = {p.x, p.y, p.z, 1};
  eRefPtr<eIndexArray> index(new eIndexArray(int32_t(indices.size())));
  i = 0;
  for (int v : indices) (*index)[i++] = uint16_t(v);
  set->setIndexArray(index.get());
  return set;
}

// A cube of half size h about c, each face with its own four vertices, wound outwards.
inline eRefPtr<eGeoSet> seamedCube(const ePoint3& c, float h) {
  eRefPtr<eGeoSet> set(new eGeoSet);
  set->setFlags(eGeoSet::HAS_POSITIONS);
  set->setNumVertices(24);
  eRefPtr<eIndexArray> index(new eIndexArray(36));
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (int f = 0; f < 6; ++f) {
    for (int k = 0; k < 4; ++k) {
      const int corner = faces[f][k];
      (*set->positions())[4 * f + k] = {c.x + ((corner & 1) ? h : -h), c.y + ((corner & 2) ? h : -h),
                                        c.z + ((corner & 4) ? h : -h), 1};
    }
    const int quad[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k) (*index)[6 * f + k] = uint16_t(4 * f + quad[k]);
  }
  set->setIndexArray(index.get());
  return set;
}

inline eTriMesh* meshOf(const char* name, eGeoSet* set, eGroup* parent) {
  auto* mesh = new eTriMesh(name, nullptr, nullptr, eBox3::empty());
  mesh->setGeoSet(set);
  if (parent) parent->attachChild(mesh);
  return mesh;
}

// What a class handler answers to the option.
inline int offerOptionTo(const eTypeInfo* type, const char* option) {
  eRefMsg msg("parseOption", new eString2(eString(option)));
  msg.ref();
  return type->classHandler()(nullptr, &msg);
}

#include <string>

// The first line of a gadget error: the text before the owner's lines.
inline std::string gadgetErrorText(const std::string& message) { return message.substr(0, message.find("\n\n")); }
