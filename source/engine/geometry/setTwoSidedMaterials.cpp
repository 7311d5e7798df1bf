/*
 * Visits the nodes from root down, passes over those that are no geometry or have no material, and
 * adds one flag; a material also used outside the subtree changes there too.
 */
#include "engine/geometry/setTwoSidedMaterials.h"

#include "engine/geometry/Geometry.h"
#include "engine/material/Material.h"

namespace {
struct TwoSided : eTraverseAction {
  int visit(eNode* node) override {
    if (!node->isKindOf<eGeometry>()) return CONTINUE;
    if (eMaterial* material = static_cast<eGeometry*>(node)->material())
      material->setFlags(uint8_t(material->flags() | eMaterial::TWO_SIDED));
    return CONTINUE;
  }
};
}  // namespace

void setTwoSidedMaterials(eNode* root) {
  TwoSided action;
  root->accept(action);
}
