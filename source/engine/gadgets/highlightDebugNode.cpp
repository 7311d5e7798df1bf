/*
 * Sets or resets a node's colour mask, then invalidates bounds up to the root.
 */
#include "engine/gadgets/highlightDebugNode.h"

#include <cstdint>
#include <iterator>

#include "engine/scene/Group.h"

namespace {
// Colour masks: red, green, blue in the low three bytes.
constexpr uint32_t HIGHLIGHT_PALETTE[] = {0xFF2020u, 0x20FF20u, 0x2020FFu, 0xFFFF20u, 0xFF20FFu, 0x20FFFFu};
}  // namespace

void highlightDebugNode(eNode* node, int colourIndex, bool on) {
  if (!node) return;
  const int n = int(std::size(HIGHLIGHT_PALETTE));
  // Keeps negative indices in range: with six colours, -1 % 6 is -1, and adding 6 gives 5, the
  // last colour.
  const int i = ((colourIndex % n) + n) % n;
  node->setColorMask(on ? HIGHLIGHT_PALETTE[i] : eNode::DEFAULT_COLOR_MASK);
  for (eNode* p = node; p; p = p->parent()) p->invalidateBound();
}
