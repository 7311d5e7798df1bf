#pragma once
// The cell division of the offline compile (the level's loose meshes cut along the cell walls, each piece marked
// with its cell's bit) and the cell masks that every level load gives the static instances.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/math/Maths.h"

class eTriMesh;
struct eVisGroup;

constexpr int MAX_PLANES = 32;
// A point closer than this to a plane lies on it.
constexpr float CELL_PLANE_TOLERANCE = 1.0f;
// Particle emitters below an instance report this bound around their own origin.
constexpr float EMITTER_BOUND_RADIUS = 100.0f;

// Timings of the division, in seconds.
struct eDivisionTimes {
  float cut = 0;
  float divideMesh = 0;
};

void buildVis3_divideMeshesIntoCells();
void divideMeshesByPlaneSet(eArray<eTriMesh*>& candidates, eArray<uint8_t>& cutFlags, const eArray<ePoint4>& planes,
                            uint32_t cellBit, eVisGroup& cell, eDivisionTimes& times);
// The mask of a mesh or instance gains the bits; the mask of every cell becomes the bits.
uint32_t addCellBits(uint32_t mask, uint32_t bits);

void buildVis3_computeVisMasksForInstances();
