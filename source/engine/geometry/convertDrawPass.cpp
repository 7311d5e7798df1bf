/*
 * Walks a subtree, moves first-pass nodes to the second pass and locks the material of those that
 * are geometry.
 */
#include "engine/geometry/convertDrawPass.h"

#include "engine/geometry/Geometry.h"
#include "engine/scene/Node.h"

namespace {
struct DrawPassConverter : eTraverseAction {
  int visit(eNode* node) override {
    const uint32_t flags = node->flags();
    if (!(flags & eNode::DRAW_PASS_D1)) return CONTINUE;
    // D3 survives, so D1 with D3 becomes D2 with D3; nodes without D1 are left alone.
    const uint32_t pass = (flags & (eNode::DRAW_PASS_D2 | eNode::DRAW_PASS_D3)) | eNode::DRAW_PASS_D2;
    node->assignFlags((flags & ~eNode::DRAW_PASS_BITS) | pass);
    if (node->isKindOf<eGeometry>()) static_cast<eGeometry*>(node)->setMaterialLocked(true);
    return CONTINUE;
  }
};
}  // namespace

void convertDrawPass1ToDrawPass2(eNode* node) {
  DrawPassConverter action;
  node->accept(action);
}
