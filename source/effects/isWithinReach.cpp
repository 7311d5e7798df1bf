#include "effects/isWithinReach.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/isInViewCone.h"
#include "engine/script/runtime/Actor.h"

namespace {
// Both ends are measured this far above the feet (the target's only when it is a hero).
constexpr float REACH_POINT_HEIGHT = 64;
constexpr float REACH_MARGIN = 64;
// The height difference the reach allows, each way.
constexpr float MAX_REACH_HEIGHT = 90;
// The yaw limit widens with the reach: reach / REACH_FOR_FULL_CONE + 0.5 of MAX_REACH_YAW, at most all of it.
constexpr float REACH_FOR_FULL_CONE = 800;
constexpr float MAX_REACH_YAW = 16;
constexpr const char* HERO_CLASS = "Hero";
}  // namespace

bool isWithinReach(const Actor* self, const Actor* target, float reach) {
  const ePoint3 p = self->world().pos + ePoint3{0, 0, REACH_POINT_HEIGHT};
  ePoint3 q = target->world().pos;
  if (target->hasScriptClass(eString(HERO_CLASS))) q.z += REACH_POINT_HEIGHT;
  const ePoint3 d = p - q;
  const float r = reach + REACH_MARGIN;
  if (!(std::sqrt(d.x * d.x + d.y * d.y) < r && d.z > -MAX_REACH_HEIGHT && d.z <= MAX_REACH_HEIGHT)) return false;
  const float t = std::min(r / REACH_FOR_FULL_CONE + 0.5f, 1.0f);
  return isInViewCone(self, target, t * MAX_REACH_YAW, nullptr, -1);
}
