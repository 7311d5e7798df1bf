#pragma once
// Vertex data prepared before drawing: overall colours become vertex colours, ambient light is baked into
// them, constant texture scales are baked into the coordinates, and strips spanning too many texels are
// shifted or split.
#include "core/math/Maths.h"

class eNode;
class eTriMesh;

// Texels one strip may span along each texture axis.
constexpr float MAX_STRIP_TEXEL_SPAN = 1792;

// The emissive colour of the mesh's material state, else its colour mask as a colour with alpha 1.
ePoint4 getOverallColor(const eTriMesh* mesh);
// Every mesh without a colour array and without the keep-colour flag gets one of its overall colour.
void convertOverallColorToPerVertexColor(eNode* node, const ePoint4& colour);
// Adds the scene's and the enclosing environments' ambient light to the vertex colours of lit meshes.
void convertAmbientToVertexColor(eNode* node);
// Empties the cache of converted sets and makes the current scene's ambient black.
void finishAmbientConversion();
void unscaleTexCoords(eNode* node);
void normalizeTexCoords(eNode* node);
