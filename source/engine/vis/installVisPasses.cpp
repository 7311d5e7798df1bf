// The visibility passes take their places in the offline compile and the level load.
#include "engine/levelcompile/arCompileScene.h"
#include "engine/vis/buildVis3.h"
#include "engine/vis/divideSceneIntoCells.h"
#include "engine/vis/PortalVisibility.h"
#include "engine/vis/makeWorldspaceXformed.h"

namespace {
const bool s_installed = [] {
  theLevelCompileHooks.snapVertices = &snapVertices;
  theLevelCompileHooks.makeWorldspaceXformed = &makeWorldspaceXformed;
  theLevelCompileHooks.buildVisibilityGraph = [](eScene*) { buildVis3_buildGraph(); };
  theLevelCompileHooks.divideMeshesIntoCells = [](eScene*) { buildVis3_divideMeshesIntoCells(); };
  theLevelCompileHooks.computeVisMasksForInstances = &buildVis3_computeVisMasksForInstances;
  theLevelCompileHooks.visibleCellMask = &visibleCellMask;
  return true;
}();
}  // namespace
