#pragma once
// eAccelerometer: motion input for the minigames. From the Wii remote's and the Nunchuk's acceleration it
// recognises shakes, a knife hit and a side-hand move, sends each as an event and keeps motion powers; without
// a remote, fast alternating key presses give the powers.
#include <cmath>
#include <cstdint>

#include "core/math/Maths.h"
#include "engine/script/runtime/Gadget.h"

class ePadGadget;

class eAccelerometer : public Gadget {
  E_DECLARE_CLASS(eAccelerometer)
 public:
  static constexpr int FILTER_SAMPLES = 5;
  static constexpr int MAX_POINTS = 32;
  static constexpr int MAX_SUB_STEPS = 4;
  static constexpr float TIMER_CAP = 100;
  static constexpr float SHAKE_DELAY = 2;
  static constexpr float KEY_WINDOW = 1.5f;

  // One device's motion state.
  struct Motion {
    ePoint3 samples[FILTER_SAMPLES];
    ePoint3 previous;
    ePoint3 force;
    ePoint3 velocity;
    ePoint3 position;
    float power;
    uint8_t armed;
    float armTimer;
    float reloadTimer;
  };

  eAccelerometer();
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  void begin(Actor* actor, State* state) override;
  void update(eAnimate* anim) override;
  void restart() override;

  float getPowerWiimote() const { return std::fabs(m_remote.power); }
  float getPowerNunchuck() const { return std::fabs(m_nunchuk.power); }
  float getPowerSum() const;
  float getPowerLine();
  float getPowerProduct() const;
  float keyPower() const { return m_keyPower; }
  int subSteps() const { return m_subSteps; }
  const Motion& remote() const { return m_remote; }
  const Motion& nunchuk() const { return m_nunchuk; }
  int pointCount() const { return m_pointCount; }
  float sideHand() const { return m_sideHand; }

  // One step of a device with the sub-step time d.
  void stepDevice(Motion& m, const ePoint3& acceleration, float d, bool isNunchuk);
  void stepKeys(float t);
  static int classHandler(eObject* object, eMsg* msg);

 private:
  void testKnifeHit(const ePoint3& smoothed, float d);
  void testSideHandMove(float d);

  ePadGadget* m_pad = nullptr;
  ePoint3 m_remoteAccel{0, 0, 1};
  ePoint3 m_nunchukAccel{0, 0, 1};
  Motion m_remote{};
  Motion m_nunchuk{};
  ePoint3 m_points[MAX_POINTS] = {};
  int m_pointCount = 0;
  float m_previousAngle = 0;
  float m_angularSpeed = 0;
  float m_sideHand = 0;
  float m_knifeTimer = 0;
  float m_powerLine = 0;
  float m_keyPower = 0;
  int m_pressCount = 0;
  float m_windowTimer = 0;
  int m_lastKey = -1;
  uint8_t m_keyStates[2] = {0, 0};
  int m_subSteps = 1;
  bool m_isWii = false;
  bool m_useBothShifts = false;
  bool m_useSingleKeyOrOnlyNunchuck = false;
  float m_timeoutReloadNunchuck = 20;
  float m_timeoutReloadWiimote = 20;
  float m_timeoutReloadKnife = 5;
  float m_thresholdNunchuckShake = 1.75f;
  float m_thresholdWiimoteShake = 2.75f;
};
