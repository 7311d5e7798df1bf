#pragma once
// eMathHelpers: the program's "math" gadget, vector and quaternion helpers that work on the script stack.
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eMathHelpers : public Gadget {
  E_DECLARE_CLASS(eMathHelpers)
 public:
  static constexpr const char* GADGET_NAME = "math";

  eMathHelpers() { setName(GADGET_NAME); }
  eObject* clone(Cloner&) override { return this; }
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }

  static int classHandler(eObject* object, eMsg* msg);
};

eMathHelpers* theMathHelpers();

// The clip-space w is clamped to this range before the divide.
constexpr float PROJECTION_MIN_W = 1;
constexpr float PROJECTION_MAX_W = 100;

// Projects a world point with the frame's view-projection into viewport pixels (y down); true when it lies on
// the screen at least margin pixels from each edge. False without a frame.
bool projectWorldPointToScreen(const ePoint3& p, float margin, float* screenX, float* screenY);
