#pragma once
// Utility walks over a subtree, each doing one job: searches and counts, flags and visibility, collision,
// detaching, geometry and texture preparation, scripts and sound. Searches return plain pointers.
#include <cstdint>
#include <iosfwd>

#include "core/lang/Array.h"
#include "core/lang/String.h"

class eBitmap;
class eEnvironment;
class eGeoSet;
class eGroup;
class eMaterial;
class eModifier;
class eNode;
class eScene;
class eSndEmiter;
class eTriMesh;
class eTypeInfo;

// Searches: the first match in depth-first order, the start node first.
eNode* findNode(eNode* node, const eString& name);
eNode* findNodeOfType(eNode* node, const eTypeInfo* type);
eNode* findNodeById(eNode* node, uint32_t classUid);
// Name prefix compared without case; a null type means any node.
eNode* findNodeByNameStartsWith(eNode* node, const char* prefix, const eTypeInfo* type);
void collectNodesByNameStartsWith(eArray<eNode*>& nodes, eNode* node, const char* prefix, const eTypeInfo* type);
// A null type matches nothing.
eNode* findNodeByNameAndType(eNode* node, const eString& name, const eTypeInfo* type);
int countNodes(eNode* group);
int computeNumTrisInSubScene(eNode* node);
// Bytes of the distinct geosets of the meshes; verbose prints the mesh, vertex, face and byte totals.
int computeGeometrySize(eNode* group, bool verbose);
// The current scene's direct child "global_env", or the scene itself.
eNode* getGlobalEnvironment();
// The subtree's "&SceneAmbSndEmtr", made as the current scene's first child when missing (null while the
// ambient emitter class is not linked in).
eNode* getSceneAmbientSoundEmitter(eNode* group);

// Flags, visibility and bookkeeping.
void hideNodes(eNode* node);
void hideAll(eNode* group);
void unhideNodes(eNode* node);
void showAll(eNode* group);
int setWSCDirty(eNode* group);
void validateTriMeshes(eNode* node);
void validatePassMasks(eNode* node);
// One line per node to the log (std::clog).
void dumpRefCounts(eNode* group);

// Collision.
void turnCollisionOff(eNode* group, bool skipRoot, bool unused);
void removeALBoxes(eNode* group, bool skipRoot);
void turnCollisionOn(eNode* group);
void propagateNoCollideFlags(eNode* group, uint16_t mask);
void dumpValidALBoxes(eNode* node);

// Every group of the subtree detaches its direct children of that exact name.
void detachNode(eNode* group, const eString& name);

// Geometry of the subtree's triangle meshes.
void stripify(eNode* group);
void destripify(eNode* node);
void deindexGeometry(eNode* node);
void checkStrips(eNode* node);
void setConstantVertexColors(eNode* node, const float rgba[4]);
void setConstantVertexColors(eNode* node);
void stripColorArrays(eNode* node);
void setupLightEnableOnGeoSets(eNode* node);
void disableMXPath(eNode* node);
void removeCompositeMaterialMaps(eNode* node, int maxMaps);
void dlistScene(eNode* node);
void uploadTextures(eNode* node);
// The reverse of uploadTextures: the GL textures of the subtree's materials go; a later bind makes them again.
void unloadMaterials(eNode* node);
// pair[0] opaque, pair[1] blended: the one material of that kind, or null when there are several or it has more
// than one layer; the result goes to the log (std::clog).
void findSingleMaterials(eMaterial* pair[2], eNode* node);
void prepareSceneForDrawing(eNode* node);
// The per-vertex colour pass that prepareSceneForDrawing runs first; installed by the colour preparation.
inline void (*convertOverallColorPass)(eNode* node) = nullptr;

// Textures: the bitmaps of every layer of every material of the subtree's geometry, each once.
void quantizeTextures(eNode* group);
void makeTexturesOpaque(eNode* group);
void makeTexturesWhite(eNode* group);
void scaleTextures(eNode* group, int width, int height);
int totalTexturesSize(eNode* group, bool verbose);
int totalTexturesInfo(eNode* group, bool verbose);
void countMaterialsWithTexTransform(eNode* node);
// The 3 x 3 smoothing of quantizeTextures over a 32-bit bitmap: centre weight c, the neighbours (1 - c) / 8.
void smoothBitmap(eBitmap* bitmap, float centreWeight, float multiplier);

// Scripts and sound. reloadScripts compiles every actor's script again with the fatal reporter throwing, prints
// each failure and goes on; afterwards the reporter ends the process again.
void reloadScripts(eNode* group);
void removeScriptsNames(eNode* node);
void removeSoundKeys(eNode* group);
void removeAmbientFromLights(eScene* scene);

// Geoset dumps for developers.
void dumpGeoSet(std::ostream& os, eGeoSet* set, eModifier* modifier);
void dumpNodeGeoSet(std::ostream& os, eTriMesh* mesh, const char* label);
void dumpGeoSetToFile(const char* fileName, eTriMesh* mesh, const char* label);

// What external references strip from a referenced scene.
int findMaxBonesInSkinning(eNode* node);
void removeLighting(eNode* node, const eString& file);
void removeMultiCtrls(eNode* node);

// What the scripts-and-sound walks ask of the script runtime and the sound layer.
struct eSceneActionHooks {
  // Compiles the actor's script again from its script name.
  void (*reloadScript)(eNode* actor) = nullptr;
  void (*removeScriptName)(eNode* actor) = nullptr;
  void (*clearSoundKeys)(eNode* emitter) = nullptr;
  // The bone count of a skinning modifier; 0 when the modifier does not skin.
  int (*skinningBoneCount)(eModifier* modifier) = nullptr;
};
extern eSceneActionHooks theSceneActionHooks;
