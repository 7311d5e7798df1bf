#pragma once
// Proxy conversions: the loaded proxies of the archives that "objects/px_simple_occ.TXT" lists become instanced
// multi-transforms ("MX-"), each instance tinted by the ground under it; those of "objects/px_forest.TXT" become
// forests ("FT-") with colours per tree and the lights of their environment.
#include <cstdint>

#include "engine/physics/TraceVariants.h"

class eALBox;
class eGroup;
class eNode;
class eScene;
class eTriMesh;

constexpr const char* GRASS_LIST_FILE = "objects/px_simple_occ.TXT";
constexpr const char* FOREST_LIST_FILE = "objects/px_forest.TXT";
// The instance colour when nothing lies under a grass proxy: white, 0x00BBGGRR.
constexpr uint32_t NO_GROUND_COLOUR = 0x00FFFFFF;

// The vertical trace that collision-only geometry never stops.
class eVerticalTraceNoCollisionOnly : public eVerticalTrace {
 public:
  bool admitsCollider(const eNode* node) const override;
};

// The colours a tree proxy's name carries after '#': "a: (r, g, b), d: (r, g, b), usa: flag".
struct eTreeMaterialInfo {
  int ambient[3];
  int diffuse[3];
  int flag;
};
constexpr int TREE_MATERIAL_VALUES = 7;
// The number of values read; the info is sound when it is TREE_MATERIAL_VALUES and every value is in range.
int parseTreeMaterialInfo(const char* text, eTreeMaterialInfo* info);
bool isTreeMaterialInfoValid(int valuesRead, const eTreeMaterialInfo& info);

// The instance colour of a hit on a mesh's triangle: white for a triangle without area.
uint32_t groundColourOfHit(eTriMesh* mesh, int32_t triangle, const ePoint3& point);
// The instance colour at a world point, from the ground that the probe box finds within 500 units below or above.
uint32_t groundColourAt(eALBox* probe, const ePoint3& point);

void convertProxiesToGrass(eScene* scene);
void convertProxyToPX_OCC(eGroup* group, eALBox* probe, const char* fileName);
void convertProxiesToForest(eScene* scene);
void convertProxyToForest(eGroup* group, eALBox* probe, const char* fileName);
