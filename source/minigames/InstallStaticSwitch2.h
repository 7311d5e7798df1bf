#pragma once
// eInstallStaticSwitch2: rebuilds a scene for two split-screen views: the nodes of one node container move into a
// static switch's first child, seen only in the first view, those of another into its second child, each leaving
// an empty group in its old place.
#include "engine/script/runtime/Gadget.h"

class eNodeContainer;

class eInstallStaticSwitch2 : public Gadget {
  E_DECLARE_CLASS(eInstallStaticSwitch2)
 public:
  static int classHandler(eObject* object, eMsg* msg);
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }

  // Nothing happens unless both are node containers that hold a node.
  void process(Gadget* first, Gadget* second);
};
