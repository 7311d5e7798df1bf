#pragma once
// The pairs of a simple space's own geometries whose bounding boxes overlap, called back as dSpaceCollide calls
// them and in its order, found by a sweep along the axis of their widest spread instead of a test of every pair.
// The pairs of a geometry with the inner space, a simple space among them, come as the pairs of that geometry with
// the inner space's geometries that dSpaceCollide2 would give the callback. A space that holds a geometry class not
// known here goes to dSpaceCollide with callback. Otherwise pairs of two geometries that are not spaces go to
// geomCallback with their bodies, a run of them at a time, the others to callback, each between the runs before
// and after it.
#include <ode/ode.h>

#include <cstddef>

// Two geometries that are not spaces, with their bodies (null for none).
struct SweptPair {
  dGeomID o1;
  dBodyID body1;
  dGeomID o2;
  dBodyID body2;
};

using SweptPairsCallback = void(void* data, const SweptPair* pairs, size_t count);

void sweepSpace(dSpaceID space, dSpaceID inner, void* data, dNearCallback* callback, SweptPairsCallback* geomCallback);
