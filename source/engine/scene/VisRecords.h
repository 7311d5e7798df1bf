#pragma once
// The scene's precomputed visibility records: quadrilateral visibility nodes and named groups of convex volumes.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/String.h"
#include "core/math/Maths.h"

class Archive;
class eDrawContext;

// Planes (nx, ny, nz, d) whose inner side is n.p + d >= 0.
struct eConvexVolume {
  // Planes with |nz| below this are vertical: they make the outline seen from above.
  static constexpr float VERTICAL_NZ = 0.1f;
  // A volume with more vertical planes than this has no outline.
  static constexpr int MAX_OUTLINE_PLANES = 64;
  static constexpr float OUTLINE_HEIGHT = 16;

  eArray<ePoint4> planes;
  void serialize(Archive& ar);
  bool containsPoint(const ePoint3& p) const;
  bool containsSphere(const ePoint3& centre, float radius) const;
  // The corners of the outline seen from above, clockwise from +z; answers their number.
  int outline(ePoint2 corners[MAX_OUTLINE_PLANES]) const;
  void computeBounds2D(eBox2& box) const;
  void draw2D(eDrawContext& ctx, bool filled, bool highlighted) const;
};

struct eConvexVolumeSet {
  eArray<eConvexVolume> volumes;
  void serialize(Archive& ar);
  bool containsPoint(const ePoint3& p) const;
  bool containsSphere(const eSphere& sphere) const;
  eBox2 computeBounds2D() const;
  void debugDraw(eDrawContext& ctx, bool filled) const;
};

struct eVisNode {
  uint8_t first = 255;
  uint8_t second = 255;
  uint8_t flags = 1;
  uint64_t mask = 0;
  ePoint3 corners[4] = {};
  eString name;
  void serialize(Archive& ar);
  static constexpr int MASK_BITS = 64;
  // Bit n (0..MASK_BITS - 1) of the mask; any other n is a fatal error.
  void setMaskBit(int n);
  ePoint3 centre() const;
  void debugDraw(eDrawContext& ctx) const;
};

struct eVisGroup {
  int32_t id = 0;
  eString name;
  eConvexVolumeSet volumes;
  eArray<uint8_t> members;
  int32_t extra = 0;
  void serialize(Archive& ar);
  void debugDraw(eDrawContext& ctx, bool filled) const;
};

// A point of the occluder outline and triangles kept for debugging.
struct eVisTriple {
  float v[3];
};

// An i32 count, then each record.
template <typename T>
void serializeRecords(Archive& ar, eArray<T>& records);
