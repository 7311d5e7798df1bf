#include "engine/levelcompile/levelPasses.h"

#include <cstdio>

#include "core/platform/Log.h"
#include "engine/geometry/TriMesh.h"
#include "engine/material/Material.h"

namespace {
constexpr uint32_t COLLISION_ONLY = eTriMesh::INVISIBLE;

class Convert : public eTraverseAction {
 public:
  int visit(eNode* node) override {
    if (!node->isKindOf<eTriMesh>() || !node->hasFlags(COLLISION_ONLY)) return CONTINUE;
    if (eMaterial* material = static_cast<eTriMesh*>(node)->material()) material->setNumTextures(0);
    return CONTINUE;
  }
};
}  // namespace

void applyGrayMaterialToCollisionOnlyMeshes(eNode* node) {
  if (!node) return;
  Convert convert;
  node->accept(convert);
}

void notifyWarningReset(eNode*) {}

void notifyWarningFlush() {
  const int count = eLogf_WarningCount();
  if (count > 0) eFatal("Too many warnings, %i.", count);
}

void printTimeInfo(const char* name, int seconds) { printf("TIMEINFO: %30s: %4i s\n", name, seconds); }
