#pragma once
// The visibility build of the offline compile: cells and portals from the level's "visibility" hull meshes, the
// portals' exclusion masks from the red occluder triangles and the "visibility.exclude" meshes, stored in the scene.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/math/Maths.h"
#include "engine/geometry/TriMesh.h"

class eScene;
class eVisMesh;

constexpr int MAX_VIS_CELLS = 31;
constexpr int MAX_PORTALS = 64;
// A cell is convex when no vertex of its walls lies further than this behind one of its planes.
constexpr float CONVEX_TOLERANCE = 2.0f;
// The collision groups the occluder trace leaves out.
constexpr uint32_t OCCLUDER_TRACE_EXCLUDE_MASK = 56;

// The pass on the current scene; does nothing when it holds no hull mesh.
void buildVis3_buildGraph();

// The working state of one build, emptied when it goes out of scope (also when a fatal error throws through it).
struct eVisBuild {
  struct Portal {
    eArray<uint16_t> vertices;
    eArray<uint16_t> faces;
    uint16_t surface = 0xFFFF;
  };
  struct Surface {
    ePoint4 plane{0, 0, 0, 0};
    eBox3 box = eBox3::empty();
    ePoint3 centre{0, 0, 0};
    int32_t firstFace = -1;
    eArray<uint16_t> junctions;
    int32_t cell[2] = {-1, -1};
    ePoint4 orientedPlane(int side) const { return side ? plane : -plane; }
  };
  struct Member {
    int32_t surface;
    int32_t side;
  };

  eArray<Portal> portals;
  eArray<uint16_t> faceSurface;
  eArray<Surface> surfaces;
  eArray<eArray<uint16_t>> junctions;
  eArray<eArray<Member>> cells;

  void extractPortals(eVisMesh& mesh);
  int assignSurfaces(eVisMesh& mesh);
  void buildSurfaces(eVisMesh& mesh, int count);
  void buildJunctions(eVisMesh& mesh);
  void buildCells();
  void printStatistics(const eVisMesh& mesh) const;
  void writeCellsAndPortals(eScene* scene, const eVisMesh& mesh) const;
  // The number of non-convex cells; the scene's marker names the first.
  int checkConvexity(eScene* scene, const eVisMesh& mesh) const;

 private:
  struct GrowFrame {
    int surface;
    int side;
    int junction;  // -1 before the surface is entered
  };
  // Scratch stacks, kept between calls so that each walk does not allocate its own.
  eArray<int> m_relabelStack;
  eArray<GrowFrame> m_growStack;

  void relabel(const eVisMesh& mesh, int face, uint16_t from, uint16_t to);
  void grow(int surface, int side, int cell, eArray<Member>& members, eArray<int32_t>& visited, int32_t stamp);
};

// Merges every mesh of the scene whose name begins with the prefix into one, in world space, detached.
eRefPtr<eTriMesh> gatherMeshesByPrefix(eScene* scene, const char* prefix);
// Takes the triangles whose three corner colours lie within 0.1 of the colour into a clone; null when none.
eRefPtr<eTriMesh> splitMeshByColour(eTriMesh* mesh, const ePoint3& colour);
void applyOccluders(eScene* scene, eTriMesh* occluder);
void applyExclusions(eScene* scene, eTriMesh* exclude);
// The portal whose quad the point lies nearest to by its detours from the two diagonals; -1 without portals.
int nearestPortal(eScene* scene, const ePoint3& p);
