#pragma once
// eStrafeTarget: the heading of a strafing hero, which keeps facing a centre; the follow camera turns with it.
#include <cmath>

#include "core/lang/ClassTable.h"
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eStrafeTarget : public Gadget {
  E_DECLARE_CLASS(eStrafeTarget)
 public:
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void restart() override;
  static int onStrafeCenter(eObject* receiver, eMsg* msg);

  // The heading of this step; turns toward the centre by at most dt * actorYawStep degrees.
  eQuat computeRotation(float dt);
  bool isActive() const { return active; }

  Gadget* center = nullptr;  // not counted: the centre's target gadget
  eQuat rotation = eQuat::identity();
  bool active = false;
  bool constrain = true;
  float actorYawStep = 90;
};

// Degree helpers of the strafing headings.
namespace strafeAngles {
constexpr float DEGREES_TO_ANGLE16 = 182.04445f;
constexpr float DEGREES = 57.29578f;
constexpr float PI = 3.14159265f;

inline eQuat yawDegrees(float degrees) {
  eQuat q;
  q.setAxisAngle16(ePoint3{0, 0, 1}, int32_t(degrees * DEGREES_TO_ANGLE16));
  return q;
}

inline float wrapDegrees(float d) {
  while (d > 180) d -= 360;
  while (d < -180) d += 360;
  return d;
}

inline float headingDegrees(const eQuat& q, const ePoint3& axis) {
  const ePoint3 v = q.rotateVector(axis);
  return std::atan2(v.x, v.y) * DEGREES;
}
}  // namespace strafeAngles
