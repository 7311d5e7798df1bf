#pragma once
// eHorseCtrl: shows the horses' script the motion of the chariot rig that draws them.
#include "engine/script/runtime/Gadget.h"

class eOdeTest;

class eHorseCtrl : public Gadget {
  E_DECLARE_CLASS(eHorseCtrl)
 public:
  // Answered while no chariot has linked itself.
  static constexpr float UNLINKED_VELOCITY_Y = -50;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }

  void setRig(eOdeTest* rig) { m_rig = rig; }
  eOdeTest* rig() const { return m_rig; }
  float getLocalLinVelocityY() const;

  static int classHandler(eObject* object, eMsg* msg);

 private:
  eOdeTest* m_rig = nullptr;  // not counted: the chariot's actor outlives its horses' gadgets
};
