/*
 * Draws single triangle strips in GL's immediate mode and wraps the flag test and flag marks that
 * shadow and sky code share.
 */
#include "effects/shadowRoutines.h"

#include "engine/geometry/GeoSet.h"
#include "engine/scene/Node.h"
#include "port/gl/GL.h"

// The strip's triangles are a b c and b c d, so b and c must be the ends of a diagonal.
void drawStripQuad(const float* a, const float* b, const float* c, const float* d) {
  glBegin(GL_TRIANGLE_STRIP);
  glVertex3fv(a);
  glVertex3fv(b);
  glVertex3fv(c);
  glVertex3fv(d);
  glEnd();
}

void drawStripTriangle(const float* a, const float* b, const float* c) {
  glBegin(GL_TRIANGLE_STRIP);
  glVertex3fv(a);
  glVertex3fv(b);
  glVertex3fv(c);
  glEnd();
}

int32_t isInDrawPass1(const eNode* node) { return node->hasFlags(eNode::DRAW_PASS_D1) ? 1 : 0; }

void markShadowCaster(eGeoSet* geoSet) { geoSet->setFlags(GEOSET_SHADOW_CASTER); }

void markSky(eGeoSet* geoSet) { geoSet->setFlags(GEOSET_SKY); }
