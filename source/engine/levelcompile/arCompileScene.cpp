/*
 * Runs the passes that turn a loaded scene into a compiled level, several of them through hooks
 * that other libraries install, and checks the level names the compile command takes.
 */
#include "engine/levelcompile/arCompileScene.h"

#include <cstring>

#include "core/platform/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/WorldSpaceGroup.h"
#include "engine/scene/sceneActions.h"

eLevelCompileHooks theLevelCompileHooks;

void arCompileScene(eNode* root, const char* tag) {
  eScene* scene = eScene::current();
  if (!root || root != scene) eFatal("arCompileScene: the root is not the current scene.");
  if (theLevelCompileHooks.snapVertices) theLevelCompileHooks.snapVertices(root);
  if (theLevelCompileHooks.makeWorldspaceXformed) theLevelCompileHooks.makeWorldspaceXformed(root);
  // The graph comes before the cut, because the meshes are divided along the walls of the cells it
  // stores in the scene.
  if (theLevelCompileHooks.buildVisibilityGraph) theLevelCompileHooks.buildVisibilityGraph(scene);
  if (theLevelCompileHooks.divideMeshesIntoCells) theLevelCompileHooks.divideMeshesIntoCells(scene);
  stripify(root);
  buildWSGroups(root);
  // A null tag counts as empty, so the line then starts with two dots.
  scene->setBuildHistory(scene->getBuildHistory() + "." + (tag ? tag : "") + COMPILE_HISTORY_SUFFIX);
}

void computeVisMasksForInstances() {
  if (theLevelCompileHooks.computeVisMasksForInstances) theLevelCompileHooks.computeVisMasksForInstances();
}

bool isPlainLevelName(const char* name) {
  return name && *name && !strstr(name, "..") && !strchr(name, '/') && !strchr(name, '\\') && !strchr(name, ':');
}
