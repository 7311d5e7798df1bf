#pragma once
// eCinemaMode: frames in-engine cut scenes with two black curtains that slide into the 2D overlay from the top and
// the bottom (the lower one alone in hint mode) and hides the user interface meanwhile. The count of active cinema
// gadgets tells the rest of the game whether a cut scene runs.
#include "core/lang/Object.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/script/runtime/Gadget.h"

class eNode;
class eTransform;

class eCinemaMode : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eCinemaMode)
 public:
  static constexpr float CURTAIN_DEPTH = 64;
  static constexpr float FULL_ANGLE = 90;
  static constexpr uint32_t SHOWN_FLAG = 8;
  static constexpr uint32_t HIDDEN_CLEAR_FLAGS = 8 | 0x2000;
  static constexpr const char* CURTAIN_NAME = "cinema courtin";
  static constexpr const char* UI_GADGET_NAME = "UserInterfaceGadget";

  ~eCinemaMode() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  bool queryFlag() override { return false; }
  bool status(const eString& name, eRefCounter* argument) override;
  void begin(Actor* actor, State* state) override;
  void end() override;
  void restart() override;
  void postUpdate() override;

  void enable();
  void disable();
  void enableHint();
  // Moves the shown curtains by a step of s ticks.
  void moveCurtains(float s);
  bool isAnyShown() const;
  eTransform* upperCurtain() const { return m_curtains[0].node.get(); }
  eTransform* lowerCurtain() const { return m_curtains[1].node.get(); }
  float curtainAngle(int i) const { return m_curtains[i].angle; }

  static int activeCount() { return s_activeCount; }
  static int classHandler(eObject* object, eMsg* msg);

 private:
  struct Curtain {
    eRefPtr<eTransform> node;
    bool movingIn = false;
    bool movingOut = false;
    float angle = 0;
  };
  void countActive();
  void uncountActive();
  void moveIn(Curtain& c);
  void moveOut(Curtain& c);
  void placeCurtain(int i);

  Curtain m_curtains[2];
  float m_inSpeed = 3;
  float m_outSpeed = 3;
  float m_curtainUpHeight = 60;
  float m_curtainDownHeight = 60;
  eNode* m_uiGadget = nullptr;
  bool m_active = false;
  static inline int s_activeCount = 0;
};
