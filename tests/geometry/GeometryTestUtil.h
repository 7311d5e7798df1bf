/*
 * Saves objects to archive bytes and loads them back, and builds small indexed vertex sets from
 * literal lists. makeSet() fills its index and strip arrays through indexArray(), and valuesOf()
 * turns such an array back into a vector that a test can compare.
 */
#pragma once
// Archive round trips at any version, fatal-error texts and small vertex-set builders for the geometry tests.
#include <functional>
#include <string>
#include <vector>

#include "core/io/Archive.h"
#include "core/lang/GeoArray.h"
#include "core/platform/Log.h"
#include "engine/geometry/GeoSet.h"
#include "core/FatalMessage.h"
#include "core/ArchiveBytes.h"

inline eObject* loadObject(const std::vector<uint8_t>& bytes) {
  Archive ar;
  ar.Open(Archive::Source::memory(bytes.data(), int32_t(bytes.size())));
  ar.LoadOpen(0, Archive::SCENE_VERSION);
  eObject* root = nullptr;
  ar.SerializeObject(&root);
  ar.LoadClose();
  return root;
}

template <typename T>
eRefPtr<T> roundTrip(T* object, int32_t version = Archive::SCENE_VERSION) {
  // The version applies to the saving side, so a test can see what an object saved at an older
  // version loads as.
  return loadFromBytes<T>(saveToBytes(object, version));
}

inline eGeoArray<uint16_t>* indexArray(std::initializer_list<int> values) {
  auto* a = new eGeoArray<uint16_t>(int32_t(values.size()));
  int i = 0;
  // Values are cut to 16 bits, so an index above 65535 would wrap around.
  for (int v : values) a->set(i++, uint16_t(v));
  return a;
}

// An indexed set over the given positions (z = 0), optionally with strips.
inline eRefPtr<eGeoSet> makeSet(const std::vector<ePoint3>& points, std::initializer_list<int> indices,
                                std::initializer_list<int> strips = {}) {
  eRefPtr<eGeoSet> set = new eGeoSet;
  set->addArrays(eGeoSet::HAS_POSITIONS);
  set->setNumVertices(int32_t(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    const ePoint3& p = points[i];
    set->positions()->set(int32_t(i), ePoint4{p.x, p.y, p.z, 1});
  }
  set->setIndexArray(indexArray(indices));
  // An empty strip list leaves the set without a strip array.
  if (strips.size() > 0) set->setStripArray(indexArray(strips));
  return set;
}

inline std::vector<int> valuesOf(const eGeoArray<uint16_t>* a) {
  std::vector<int> v;
  // A null array gives an empty vector.
  if (a)
    for (int32_t i = 0; i < a->count(); ++i) v.push_back((*a)[i]);
  return v;
}
