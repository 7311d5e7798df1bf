#pragma once
// What the rides read of the level's marker nodes.
#include "core/math/Maths.h"
#include "engine/scene/Transform.h"

// A navigation point's world position; the fallback for a node without a transform.
inline ePoint3 nodePosition(const eNode* node, const ePoint3& fallback) {
  return node && node->isKindOf<eTransform>() ? static_cast<const eTransform*>(node)->world().pos : fallback;
}
