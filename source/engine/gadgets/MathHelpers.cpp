/*
 * Gives scripts stack-based vector and quaternion functions, and holds the screen projection that
 * other code can call too. Each native pops its arguments in reverse order, computes, pushes its
 * result and returns the new top. The signatures in classHandler() have to agree with those pops
 * and pushes, or the script stack goes out of step.
 */
#include "engine/gadgets/MathHelpers.h"

#include <algorithm>

#include "core/lang/ClassTable.h"
#include "core/lang/EnumMsg.h"
#include "core/math/headingQuat.h"
#include "engine/gadgets/GadgetHost.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/input/FrameState.h"

E_IMPLEMENT_TABLE_CLASS(eMathHelpers, eMathHelpers, &eMathHelpers::classHandler)

namespace {
// top is taken by reference, so each pop or push moves the caller's own pointer.
float popFloat(ScriptCell*& top) { return cellToFloat(*--top); }
void pushFloat(ScriptCell*& top, float v) { *top++ = cellFromFloat(v); }

ScriptCell* computeYaw(eObject*, ScriptCell* top) {
  const eQuat q = popQuat(top);
  pushFloat(top, q.getHeading());
  return top;
}
ScriptCell* slerp(eObject*, ScriptCell* top) {
  // The script passes a, b, t; the last argument lies on top, so t comes off first and a last.
  const float t = popFloat(top);
  const eQuat b = popQuat(top);
  const eQuat a = popQuat(top);
  pushQuat(top, eQuat::slerp(a, b, t));
  return top;
}
ScriptCell* rand(eObject*, ScriptCell* top) {
  pushFloat(top, randomFloat01());
  return top;
}
// 0 selects x, 1 selects y and anything else z.
template <int Component>
ScriptCell* getComponent(eObject*, ScriptCell* top) {
  const ePoint3 v = popPoint3(top);
  pushFloat(top, Component == 0 ? v.x : Component == 1 ? v.y : v.z);
  return top;
}
// Works on a popped copy and pushes the changed vector, so the script must use the result; its own
// variable is not altered.
template <int Component>
ScriptCell* setComponent(eObject*, ScriptCell* top) {
  const float value = popFloat(top);
  ePoint3 v = popPoint3(top);
  (Component == 0 ? v.x : Component == 1 ? v.y : v.z) = value;
  pushPoint3(top, v);
  return top;
}
ScriptCell* invertQuat(eObject*, ScriptCell* top) {
  const eQuat q = popQuat(top);
  pushQuat(top, q.inverse());
  return top;
}
ScriptCell* mulQuat(eObject*, ScriptCell* top) {
  // The second factor comes off first. The order matters because quaternion products do not
  // commute.
  const eQuat b = popQuat(top);
  const eQuat a = popQuat(top);
  eQuat product;
  pushQuat(top, product.setProduct(a, b));
  return top;
}
ScriptCell* yawQuatFromHeading(eObject*, ScriptCell* top) {
  const ePoint3 h = popPoint3(top);
  // The heading is negated before the yaw is built, so the rotation is that of the opposite
  // direction.
  pushQuat(top, buildYawQuatFromHeadingVec(-h));
  return top;
}
ScriptCell* buildQuat(eObject*, ScriptCell* top) {
  const float angle = popFloat(top);
  // The signature declares four separate floats; the three axis values lie on the stack just as a
  // vector does, so they can be popped as one.
  const ePoint3 axis = popPoint3(top);
  eQuat q;
  pushQuat(top, q.setAxisAngle(axis.x, axis.y, axis.z, angle));
  return top;
}
// Scripts get just the yes or no; the pixel position is dropped. With a viewport 800 wide, x must
// lie from 1 to 799.
ScriptCell* isOnScreen(eObject*, ScriptCell* top) {
  constexpr float SCREEN_MARGIN = 1;
  const ePoint3 p = popPoint3(top);
  float x, y;
  *top++ = cellFromInt(projectWorldPointToScreen(p, SCREEN_MARGIN, &x, &y));
  return top;
}
}  // namespace

bool projectWorldPointToScreen(const ePoint3& p, float margin, float* screenX, float* screenY) {
  eMatrix4 viewProjection;
  // Without a frame the outputs stay unwritten, so callers must not read them after this return.
  if (!theGadgetHost().getViewProjection(&viewProjection)) return false;
  const ePoint4 clip = viewProjection.transformVec4(ePoint4{p.x, p.y, p.z, 1});
  // The lower bound keeps the divide away from zero and negative w, which points level with or
  // behind the camera would give.
  const float w = std::clamp(clip.w, PROJECTION_MIN_W, PROJECTION_MAX_W);
  // Clip coordinates from -1 to 1 map to the full viewport: with width 800, a quotient of 0 gives
  // 400 and 0.5 gives 600. The y term is subtracted because pixels count downwards.
  const float width = float(getViewportWidth());
  const float height = float(getViewportHeight());
  *screenX = (clip.x / w + 1) * 0.5f * width;
  *screenY = (1 - clip.y / w) * 0.5f * height;
  return *screenX >= margin && *screenX <= width - margin && *screenY >= margin && *screenY <= height - margin;
}

int eMathHelpers::classHandler(eObject* object, eMsg* msg) {
  if (eEnumMsg* e = enumRequest(msg)) {
    const eTypeInfo* type = staticTypeInfo();
    // In each signature the result type stands first and the arguments follow in script order.
    const ScriptTypeCode V = TYPE_VEC3F;
    const ScriptTypeCode Q = TYPE_QUATF;
    const ScriptTypeCode F = TYPE_FLOAT;
    e->enumStackProc("computeYaw", &computeYaw, type, nativeSignature(F, Q));
    e->enumStackProc("slerp", &slerp, type, nativeSignature(Q, Q, Q, F));
    e->enumStackProc("rand", &rand, type, nativeSignature(F));
    e->enumStackProc("getX", &getComponent<0>, type, nativeSignature(F, V));
    e->enumStackProc("getY", &getComponent<1>, type, nativeSignature(F, V));
    e->enumStackProc("getZ", &getComponent<2>, type, nativeSignature(F, V));
    e->enumStackProc("setX", &setComponent<0>, type, nativeSignature(V, V, F));
    e->enumStackProc("setY", &setComponent<1>, type, nativeSignature(V, V, F));
    e->enumStackProc("setZ", &setComponent<2>, type, nativeSignature(V, V, F));
    e->enumStackProc("invertQuat", &invertQuat, type, nativeSignature(Q, Q));
    e->enumStackProc("mulQuat", &mulQuat, type, nativeSignature(Q, Q, Q));
    e->enumStackProc("buildYawQuatFromHeadingVec", &yawQuatFromHeading, type, nativeSignature(Q, V));
    e->enumStackProc("buildQuat", &buildQuat, type, nativeSignature(Q, F, F, F, F));
    e->enumStackProc("convert3DPointInto2DScreenSpace", &isOnScreen, type, nativeSignature(TYPE_BOOL, V));
  }
  return defaultClassHandler(object, msg);
}

eMathHelpers* theMathHelpers() {
  static eMathHelpers* s_math = [] {
    auto* m = new eMathHelpers;
    // The extra reference is never given back here, so the shared object survives when other
    // holders let go.
    m->ref();
    return m;
  }();
  return s_math;
}
