#pragma once
// eGoUpAndDown: throws its actor straight up under a constant vertical acceleration and reports "stopped"
// when its time is over.
#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class eGoUpAndDown : public Gadget {
  E_DECLARE_CLASS(eGoUpAndDown)
 public:
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;

  void startActivity();
  bool isActive() const { return m_active; }

  static int classHandler(eObject* object, eMsg* msg);

 private:
  void takeStart();

  bool m_active = false;
  float m_startVelocity = 30;
  float m_gravity = -1;
  float m_elapsed = 0;
  float m_maxTime = 40;
  ePoint3 m_start{0, 0, 0};
};
