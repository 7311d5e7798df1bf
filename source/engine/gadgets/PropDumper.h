#pragma once
// PropDumper: a developer gadget whose message "dumpProps" prints the current values of another gadget's
// properties to the console.
#include "engine/script/runtime/Gadget.h"

class PropDumper : public Gadget {
  E_DECLARE_CLASS(PropDumper)
 public:
  // Properties stored below this offset have no field of their own to read.
  static constexpr int FIRST_FIELD_OFFSET = 2;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);
  static void dumpProps(Gadget* target);
};
