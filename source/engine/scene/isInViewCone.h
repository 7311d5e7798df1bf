#pragma once
// The view-cone test of the weapons and effects: whether a target lies within a yaw and a pitch limit of where
// an actor faces (its world rotation applied to (0, -1, 0)).
class eTransform;

// Limits in degrees; a pitch limit of 0 or less ignores height. outYaw, when given, receives the yaw difference.
bool isInViewCone(const eTransform* self, const eTransform* target, float yawLimit, float* outYaw, float pitchLimit);
