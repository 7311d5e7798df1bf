#pragma once
// The per-triangle adjacency of a stencil shadow volume, the vertex weld that makes it pair across seams,
// and the complexity limit every shadow mesh obeys.
#include <cstdint>

class eGeoSet;
class eModifier;

// One triangle of a shadow mesh: its vertices, the triangle beyond each edge (itself for an open edge) and
// whether it faces away from the light this frame.
struct VolumeTri {
  int16_t ia[3];
  int16_t na[3];
  uint8_t r;
  uint8_t pad[3];
};
static_assert(sizeof(VolumeTri) == 16);

// A shadow mesh may cost at most this many quad words: triangles + 2 x vertices + 2. It keeps every
// vertex and triangle number within the 16 bits of VolumeTri.
constexpr int MAX_SHADOW_QWC = 1650;
// Vertices within this distance on every axis are one vertex of the volume.
constexpr float SHADOW_WELD_TOLERANCE = 1.0f;

// Welds the set in place and pairs its triangles' edges; the caller owns the array (delete[]).
VolumeTri* buildVolumeData(eGeoSet* geoset, eModifier* modifier, const char* meshName);
// buildVolumeData followed by the complexity check of the welded mesh; fatal when it is too complex.
VolumeTri* buildCheckedVolumeData(eGeoSet* geoset, eModifier* modifier, const char* meshName);
// The quad words a shadow mesh costs; fatal "qwc = ..." when the set is beyond MAX_SHADOW_QWC.
int shadowComplexity(const eGeoSet* geoset);
void checkShadowComplexity(const eGeoSet* geoset);
// Every index slot takes the first earlier vertex that matches its own; unused vertices are removed.
void weldGeoSet(eGeoSet* geoset, eModifier* modifier, float tolerance, bool fullCompare);
void printVolumeData(const VolumeTri* tris, int count, bool perTriangle);
