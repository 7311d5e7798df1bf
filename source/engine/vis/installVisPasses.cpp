// The visibility passes take their places in the offline compile and the level load.
#include "engine/geometry/Forest.h"
#include "engine/levelcompile/arCompileScene.h"
#include "engine/vis/buildVis3.h"
#include "engine/vis/divideSceneIntoCells.h"
#include "engine/vis/Optimize.h"
#include "engine/vis/PortalVisibility.h"
#include "engine/vis/makeWorldspaceXformed.h"

namespace {
// The forest merges its meshes whatever their extent.
constexpr float FOREST_SIZE_LIMIT = 3.37e38f;

const bool s_installed = [] {
  theLevelCompileHooks.snapVertices = &snapVertices;
  theLevelCompileHooks.makeWorldspaceXformed = &makeWorldspaceXformed;
  theLevelCompileHooks.buildVisibilityGraph = [](eScene*) { buildVis3_buildGraph(); };
  theLevelCompileHooks.divideMeshesIntoCells = [](eScene*) { buildVis3_divideMeshesIntoCells(); };
  theLevelCompileHooks.computeVisMasksForInstances = &buildVis3_computeVisMasksForInstances;
  theLevelCompileHooks.visibleCellMask = &visibleCellMask;
  theLevelCompileHooks.showVisibleCells = &showVisWalkRecord;
  forestFlattenHook = [](eNode* forest) { optimize(forest, false, FOREST_SIZE_LIMIT, true, false); };
  return true;
}();
}  // namespace
