#pragma once
// eMathHelpers: the program's "math" gadget, vector and quaternion helpers that work on the script stack.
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
