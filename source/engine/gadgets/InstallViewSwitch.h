#pragma once
// eInstallViewSwitch: prepares an actor for split-screen play: chosen triangle meshes are hung under view
// switches, sorted by two name prefixes, or else every ordinary mesh is paired with a ghost copy.
#include "engine/script/runtime/Gadget.h"

class eInstallViewSwitch : public Gadget {
  E_DECLARE_CLASS(eInstallViewSwitch)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;

  static int classHandler(eObject* object, eMsg* msg);

 private:
  eString m_prefix1 = "<unspecified prop eInstallViewSwitch.prefix1>";
  eString m_prefix2 = "<unspecified prop eInstallViewSwitch.prefix2>";
  eString m_ghostTexture = "gpObjects\\vavered_2\\textures\\mp_ghost.tga";
};
