#pragma once
// The first passes of the offline compile: vertex snapping between neighbouring meshes of one frame, and the
// baking of loose static meshes under world-space transforms on a coarse grid, with their seams closed.
#include <cstdint>

#include "core/lang/Array.h"
#include "core/math/Maths.h"
#include "engine/scene/Node.h"

class eTransform;
class eTriMesh;

// Vertices of two meshes this close (squared) become equal.
constexpr float SNAP_DISTANCE_SQUARED = 0.0001f;
// New transforms sit on this grid; vertices are rounded to 1 / VERTEX_GRID_STEPS.
constexpr float WS_TRANSFORM_GRID = 1024.0f;
constexpr float VERTEX_GRID_STEPS = 4.0f;
// Shared seam vertices move this far outwards.
constexpr float SEAM_PUSH = 0.5f;
constexpr const char* WS_TRANSFORM_NAME = "#ws";

void snapVertices(eNode* root);
void makeWorldspaceXformed(eNode* root);

// floor(4v) / 4.
inline float roundToVertexGrid(float v) { return std::floor(v * VERTEX_GRID_STEPS) / VERTEX_GRID_STEPS; }
inline float roundToTransformGrid(float v) { return WS_TRANSFORM_GRID * std::floor(v / WS_TRANSFORM_GRID); }

class eMakeWorldspaceXformed : public eTraverseAction {
 public:
  struct ConnectPoint {
    eTriMesh* mesh;
    int32_t vertex;
    ePoint3 direction;
  };

  ~eMakeWorldspaceXformed() override;
  int visit(eNode* node) override;
  int transformCount() const { return m_transformCount; }
  int movedCount() const { return m_movedCount; }
  void addDirection(eTriMesh* mesh, int vertex, const ePoint3& direction);

 private:
  void recentre(eTransform* t);
  void finish();
  void applyConnectPoints(eTriMesh* mesh);

  int32_t m_transformCount = 0;
  int32_t m_movedCount = 0;
  eArray<eTransform*> m_transforms;
  eArray<ConnectPoint> m_connectPoints;
};
