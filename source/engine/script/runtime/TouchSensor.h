#pragma once
// eTouchSensor: a group that fires one of its four action tables when it is touched, untouched, stepped onto
// or stepped out of.
#include "engine/scene/Group.h"
#include "engine/script/events/EventSys.h"

class eTouchSensor : public eGroup {
  E_DECLARE_CLASS(eTouchSensor)
 public:
  enum Table : int { TOUCH = 0, UNTOUCH = 1, STEPPED_ONTO = 2, STEPPED_OUT = 3, TABLE_COUNT = 4 };

  eTouchSensor() = default;
  eTouchSensor(const eTouchSensor* source, Cloner& cloner);

  int receiveMsg(eMsg* msg) override;
  void serialize(Archive& ar) override;
  eObject* clone(Cloner& cloner) override { return new eTouchSensor(this, cloner); }
  void restart(eAnimate* anim) override;

  static int classHandler(eObject* object, eMsg* msg);

  eActionTable& table(int i) { return m_tables[i]; }
  bool isActive() const { return m_active != 0; }
  void setActive(bool on) { m_active = on ? 1 : 0; }

 private:
  uint8_t m_active = 1;
  eActionTable m_tables[TABLE_COUNT];
};
