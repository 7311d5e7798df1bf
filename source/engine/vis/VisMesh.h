#pragma once
// eVisMesh: the faces, edges and vertices of one triangle mesh after welding, dropping degenerate triangles and
// splitting T-junctions, with each edge's kind; the visibility build reads walls, corners and openings from it.
#include <cstdint>
#include <vector>

#include "core/lang/Array.h"
#include "core/lang/Object.h"
#include "core/math/Maths.h"

class e3fXArray;
class eTriMesh;

constexpr int E_MAX_VIS_EDGE_INCIDENT_TRIS = 5;
constexpr int E_MAX_VIS_VERT_INCIDENT_EDGES = 20;
// Faces, edges and vertices are numbered in 16 bits; 0xFFFF marks an unset number.
constexpr int E_MAX_VIS_ELEMENTS = 0xFFFF;
constexpr uint16_t VIS_NONE = 0xFFFF;

// Welded vertices lie this close on each axis.
constexpr float VIS_WELD_TOLERANCE = 2.0f;

enum eVisEdgeKind : int32_t { EDGE_UNSET = 0, OPEN = 1, HIDDEN = 2, CORNER = 3, DUMMY = 4, MULTI = 5 };
const char* visEdgeKindName(int32_t kind);

struct eVisEdge {
  uint16_t v[2];
  uint16_t faceCount;
  uint16_t faces[E_MAX_VIS_EDGE_INCIDENT_TRIS];
  int32_t kind;
  uint8_t visited;
};

struct eVisFace {
  uint16_t v[3];
  uint16_t e[3];
};

struct eVisVertex {
  uint16_t edgeCount;
  uint16_t edges[E_MAX_VIS_VERT_INCIDENT_EDGES];
};

// The unit plane of a triangle, normal (p1 - p0) x (p2 - p0); a degenerate triangle gives a zero normal.
ePoint4 trianglePlane(const ePoint3& p0, const ePoint3& p1, const ePoint3& p2);

class eVisMesh {
 public:
  eVisMesh() = default;
  eVisMesh(const eVisMesh&) = delete;
  eVisMesh& operator=(const eVisMesh&) = delete;

  // Cleans the mesh's geoset in place and fills the faces, edges and vertices; fatal on unsupported meshes.
  void build(eTriMesh* mesh);
  void classifyEdges();
  void destroy();

  ePoint3 position(int vertex) const;
  ePoint4 facePlane(int face) const;
  // The end of the edge that is not the given vertex.
  int otherEnd(int edge, int vertex) const { return edges[edge].v[0] == vertex ? edges[edge].v[1] : edges[edge].v[0]; }

  eArray<eVisEdge> edges;
  eArray<eVisFace> faces;
  eArray<eVisVertex> vertices;
  eRefPtr<e3fXArray> positions;

 private:
  int findOrAddEdge(int a, int b, int face, const char* meshName);
  // Each face's plane, kept by build.
  eArray<ePoint4> m_facePlanes;
  // The edges by their smaller vertex: the last edge made from each vertex, and for each edge the one made before it
  // from the same vertex (-1 ends a chain).
  std::vector<int32_t> m_lastEdgeFrom;
  std::vector<int32_t> m_previousEdgeFrom;
};

// The cleaning steps of build, on a geoset of an indexed triangle list.
void dropDegenerateTriangles(class eGeoSet* set);
void splitTJunctions(class eGeoSet* set);
