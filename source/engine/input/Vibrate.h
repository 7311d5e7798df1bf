#pragma once
// eVibrate: the gadget through which scripts make the controller vibrate: a left and a right motor, each on
// until stopped or for a set time, and a vibration pack, a four-step power curve over time that may loop.
#include "engine/script/runtime/Gadget.h"

class eVibrate : public Gadget {
  E_DECLARE_CLASS(eVibrate)
 public:
  static constexpr int PACK_STEPS = 4;
  static constexpr float DEFAULT_MOTOR_TIME = 5;
  static constexpr float MAX_POWER = 255;

  eVibrate();
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void end() override;
  void update(eAnimate* anim) override;
  void restart() override;

  void startLeft(float power);
  void startRight();
  void stopLeft();
  void stopRight();
  void stepPack();
  bool isLeftOn() const { return m_leftOn != 0; }
  bool isRightOn() const { return m_rightOn != 0; }
  bool isPackOn() const { return m_packOn != 0; }

  static int classHandler(eObject* object, eMsg* msg);
  // Cleared for the whole run by "-novbr".
  static inline bool vibrationEnabled = true;

 private:
  float m_leftTime = DEFAULT_MOTOR_TIME;
  float m_rightTime = DEFAULT_MOTOR_TIME;
  float m_leftElapsed = 0;
  float m_rightElapsed = 0;
  uint8_t m_leftOn = 0;
  uint8_t m_rightOn = 0;
  uint8_t m_packOn = 0;
  bool m_packIsLooped = false;
  float m_packTime = 0;
  float m_packTimes[PACK_STEPS] = {4, 10, 18, 25};
  float m_packPowers[PACK_STEPS] = {0.7f, 0.5f, 0.3f, 0.1f};
};
