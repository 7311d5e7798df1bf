#pragma once
// Immediate-mode debug shapes under the current GL matrices and colour; callers unbind the material first.
#include <cstdint>

#include "core/math/Maths.h"

void drawDebugLine(const ePoint3& a, const ePoint3& b);
// A line with a head of four segments; a unit sphere at a when the arrow has no length.
void drawDebugArrow(const ePoint3& a, const ePoint3& b);
// Arrows of that length along x, y and z in red, green and blue, untextured and unlit.
void drawDebugAxes(float length);
void drawDebugBox(const eBox3& box, bool solid);
void drawDebugSphere(const ePoint3& centre, float radius, bool solid);
void drawDebugCube(const ePoint3& centre, float size, bool solid);
// A GLU wire cylinder of the height standing on (x, y, z - height / 2).
struct eDebugCylinder {
  float x, y, z, height, radius;
};
void drawDebugCylinder(const eDebugCylinder& c);

// Lit shapes of rigid bodies: a position and a 3 x 4 rotation given by rows (the physics library's layout).
struct eDebugTriMesh {
  const float* positions;  // four floats per vertex
  const int32_t* triangles;  // three vertex indices each
  int32_t triangleCount;
};
void setupDebugLighting();
void setDebugDrawColor(float r, float g, float b);
void setDebugDrawColorAlpha(float r, float g, float b, float a);
// 0: shapes are not textured.
void setDebugTexture(uint32_t texture);
void setDebugMaterialColor(float r, float g, float b, float a);
void drawDebugBodyBox(const float position[3], const float rotation[12], const float sides[3]);
void drawDebugBodyCylinder(const float position[3], const float rotation[12], float length, float radius);
void drawDebugBodyCapsule(const float position[3], const float rotation[12], float length, float radius);
// A sphere while debug key 'b' is on, else a disc a quarter of the radius thick.
void drawDebugSphereShaded(const float position[3], const float rotation[12], float radius);
// Filled in translucent red, edges in green.
void drawDebugTriMesh(const eDebugTriMesh& mesh);
// Along z, centred on the offset; caps with two darker fan vertices.
void drawCylinder(float length, float radius, float zOffset);
// A cylinder of the length closed by hemispheres of the radius.
void drawCapsule(float length, float radius);
