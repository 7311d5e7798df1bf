#pragma once
// Textured quads built in code: the screen elements put images into the scene graph with these.
#include "engine/geometry/GeoSet.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Material.h"

// Four unindexed vertices in one strip from o to o + (w, h), facing +Z, with texture coordinates 0 to 1.
eRefPtr<eGeoSet> createQuadGeoSet(float w, float h, const ePoint4& o, bool colours);
// A shown, enabled mesh without a collision box.
eRefPtr<eTriMesh> createTriMeshNode(eMaterial* material, const eString& name, eGeoSet* set);
eRefPtr<eTriMesh> createIconFromFile(const eString& fileName, float size, bool centred);
eRefPtr<eTriMesh> createCenteredIconFromFile(const eString& fileName, float w, float h);
eRefPtr<eTriMesh> createCenteredIconFromMaterial(eMaterial* material, float w, float h);
// A two-sided material on the image with the blend mode; its texture repeats or is clamped.
eRefPtr<eMaterial> createMaterialFromFile(const eString& fileName, int blendMode, bool repeat, bool deferUpload);
