#pragma once
// eAnimNotyfier: sends "notifyFrameA" / "notifyFrameB" to its actor in the update in which the current
// animation's play position crosses "frameA" / "frameB".
#include "engine/script/runtime/Gadget.h"

class eAnimNotyfier : public Gadget {
  E_DECLARE_CLASS(eAnimNotyfier)
 public:
  // The previous position on entering a state, so that frame 0 is reported in the first update.
  static constexpr float POSITION_BEFORE_START = -0.01f;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void enterState(State*) override { m_previous = POSITION_BEFORE_START; }
  void update(eAnimate* anim) override;

  static int classHandler(eObject* object, eMsg* msg);

 private:
  int32_t m_frameA = -1;
  int32_t m_frameB = -1;
  float m_previous = POSITION_BEFORE_START;
};
