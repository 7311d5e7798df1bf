#pragma once
// The scene's precomputed visibility records: quadrilateral visibility nodes and named groups of convex volumes.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"

class Archive;

// Planes (nx, ny, nz, d) whose inner side is n.p + d >= 0.
struct eConvexVolume {
  eArray<ePoint4> planes;
  void serialize(Archive& ar);
};

struct eConvexVolumeSet {
  eArray<eConvexVolume> volumes;
  void serialize(Archive& ar);
};

struct eVisNode {
  uint8_t first = 255;
  uint8_t second = 255;
  uint8_t flags = 1;
  uint64_t mask = 0;
  ePoint3 corners[4] = {};
  eString name;
  void serialize(Archive& ar);
};

struct eVisGroup {
  int32_t id = 0;
  eString name;
  eConvexVolumeSet volumes;
  eArray<uint8_t> members;
  int32_t extra = 0;
  void serialize(Archive& ar);
};

// Three 32-bit values of the visibility data.
struct eVisTriple {
  int32_t v[3];
};

// An i32 count, then each record.
template <typename T>
void serializeRecords(Archive& ar, eArray<T>& records);
