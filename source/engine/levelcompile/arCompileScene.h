#pragma once
// The offline compile of a level scene: vertex snapping, world-space transforms, the visibility cells and
// portals, strips and world-space groups, and one more line of build history.
#include <cstdint>

class eDrawContext;
class eNode;
class eScene;

// The compile's passes of other libraries; each does nothing until its library installs it.
struct eLevelCompileHooks {
  void (*snapVertices)(eNode* root) = nullptr;
  void (*makeWorldspaceXformed)(eNode* root) = nullptr;
  // The cells and portals of the scene's visibility meshes, stored in the scene.
  void (*buildVisibilityGraph)(eScene* scene) = nullptr;
  // The meshes cut along the cell walls, with their cell masks.
  void (*divideMeshesIntoCells)(eScene* scene) = nullptr;
  // At level load: the cell masks of the static instances.
  void (*computeVisMasksForInstances)() = nullptr;
  // Per view: the cells the observer sees through the portals.
  uint32_t (*visibleCellMask)(eScene* scene, eDrawContext& ctx) = nullptr;
  // After the view is drawn: what the walk recorded for the developer's views.
  void (*showVisibleCells)() = nullptr;
};
extern eLevelCompileHooks theLevelCompileHooks;

// The root must be the current scene, which two of the passes work on; fatal otherwise.
void arCompileScene(eNode* root, const char* tag);
// The cell masks of the level's static instances; without cells every mask stays -1 (every cell).
void computeVisMasksForInstances();
// The history line a compile appends: "." + tag + ".psp.vis3.wsg" + CR LF.
constexpr const char* COMPILE_HISTORY_SUFFIX = ".psp.vis3.wsg\r\n";
// A level name the compile command takes: not empty, no "..", no separator or drive colon, so the paths made
// from it stay in their folders.
bool isPlainLevelName(const char* name);
