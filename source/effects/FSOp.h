#pragma once
// eFSOp: the full-screen effect gadget with a colour and an animated alpha, registered with the running
// application's post-draw list while it runs; eFSMB and eFSGlowFX drive the renderer's motion blur and glow.
#include "engine/app/Application.h"
#include "engine/render/fullScreenEffects.h"
#include "engine/script/runtime/FloatValue.h"
#include "engine/script/runtime/Gadget.h"

class eFSOp : public Gadget, public ePostDrawCallback, public eFSEffectCtrl {
  E_DECLARE_CLASS(eFSOp)
 public:
  int receiveMsg(eMsg* msg) override { return handleClassMsg(this, msg); }
  static int handleClassMsg(eObject* object, eMsg* msg);
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  void postDraw(eDrawContext&) override {}
  // False for effects the renderer draws itself.
  virtual bool isPostDrawEnabled() const { return true; }
  float effectValue() override { return m_alpha.getValue(); }

  const float* colour() const { return m_colour; }
  void setColour(float r, float g, float b) { m_colour[0] = r, m_colour[1] = g, m_colour[2] = b; }
  FloatValue& alpha() { return m_alpha; }
  eApplication* registeredApplication() const { return m_application; }

 private:
  eApplication* m_application = nullptr;  // not owned
  float m_colour[3] = {1, 1, 1};
  FloatValue m_alpha;
};

// The motion blur's switch: on while its alpha is not 0.
class eFSMB : public eFSOp {
  E_DECLARE_CLASS(eFSMB)
 public:
  eFSMB() { setName("fsmb"); }
  bool isPostDrawEnabled() const override { return false; }
  void begin(Actor* actor, State* state) override;
  void end() override;
};

// The glow filter's strength.
class eFSGlowFX : public eFSOp {
  E_DECLARE_CLASS(eFSGlowFX)
 public:
  eFSGlowFX() { setName("glow"); }
  bool isPostDrawEnabled() const override { return false; }
  void begin(Actor* actor, State* state) override;
  void end() override;
};

// The static "fsmb" gadget.
eFSMB* theFSMB();
