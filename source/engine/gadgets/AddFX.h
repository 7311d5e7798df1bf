#pragma once
// eAddFX: loads an effect (a pivot with its animation, from "fx/") when its actor begins, hangs it disabled
// under a root group, and on command places it at a node's world placement and plays it from the start.
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eGroup;
class ePivot;

class eAddFX : public Gadget {
  E_DECLARE_CLASS(eAddFX)
 public:
  static constexpr const char* ROOT_GROUP_NAME = "eAddFX_ROOT_GROUP_NAME";
  // The debug key that lets a missing root group pass.
  static constexpr int KEY_IGNORE_MISSING_ROOT = '7';

  eAddFX();
  ~eAddFX() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  void launch() override;

  // Enables the effect, takes the placement (unless "applyPlaySRP" is off) and plays it from the start.
  void applySRP(const eSRP& srp);
  ePivot* effect() const { return m_effect.get(); }
  eGroup* root() const { return m_root; }

  static int classHandler(eObject* object, eMsg* msg);

 private:
  void play();

  eRefPtr<ePivot> m_effect;
  eGroup* m_root = nullptr;  // not counted: a group of the current scene
  eString m_fxArName;
  eString m_rootName;
  bool m_applyPlaySRP = true;
  bool m_ignoreScale = false;
  eString m_nodeName;
};
