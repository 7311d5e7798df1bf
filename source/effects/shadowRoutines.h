#pragma once
// The small routines of the shadow and sky code: the stencil volume's strips, the first draw-pass test and the
// marks of shadow-caster and sky geometry.
#include <cstdint>

class eGeoSet;
class eNode;

constexpr uint32_t GEOSET_SHADOW_CASTER = 0x4000;
constexpr uint32_t GEOSET_SKY = 0x8000;

// One triangle strip of the points as given, with the caller's GL state.
void drawStripQuad(const float* a, const float* b, const float* c, const float* d);
void drawStripTriangle(const float* a, const float* b, const float* c);
int32_t isInDrawPass1(const eNode* node);
void markShadowCaster(eGeoSet* geoSet);
void markSky(eGeoSet* geoSet);
