/*
 * Compares two world-space directions in the horizontal plane for yaw and tests the height angle
 * afterwards, so outYaw is filled even when the yaw limit makes the answer false.
 */
#include "engine/scene/isInViewCone.h"

#include <cmath>

#include "engine/scene/Transform.h"

namespace {
constexpr float RAD_TO_DEG = 180.0f / E_PI;
// A target closer than this to the actor's vertical axis is judged by its yaw alone.
constexpr float MIN_HORIZONTAL_LENGTH = 0.0001f;
}  // namespace

bool isInViewCone(const eTransform* self, const eTransform* target, float yawLimit, float* outYaw, float pitchLimit) {
  const ePoint3 facing = self->world().rot.rotateVector(ePoint3{0, -1, 0});
  ePoint3 v = target->world().pos - self->world().pos;
  float yaw = std::fabs(std::atan2(v.y, v.x) - std::atan2(facing.y, facing.x)) * RAD_TO_DEG;
  if (yaw > 180) yaw = 360 - yaw;
  if (outYaw) *outYaw = yaw;
  if (yaw > yawLimit) return false;
  v.normalize();
  const float h = std::sqrt(v.x * v.x + v.y * v.y);
  // Level gives -90 + 90 = 0, and a target 45 degrees up or down gives 45 once the sign is
  // dropped.
  float pitch = h > MIN_HORIZONTAL_LENGTH ? std::atan2(-h, v.z) * RAD_TO_DEG + 90 : yaw;
  pitch = std::fabs(pitch);
  return pitchLimit <= 0 || pitch <= pitchLimit;
}
