/*
 * Declares a text gadget and a timer derived from it, which inherits the text field, icon and
 * colour settings. Settings are public members with defaults, while most of the nodes and fields
 * that show them sit in counted pointers behind accessors. The timer keeps its count in ticks and
 * converts to seconds when it is read.
 */
#pragma once
// HUD items that show text: a counted value after a prefix with a still or animated icon, and a timer that
// counts up or down as minutes and seconds and rings an alarm in its last seconds.
#include "ui/UIItemBase.h"

class eIfl;
class eSample;
class eSndEmiter;
class eTextField;

class eUITextItem : public eUIItemBase {
  E_DECLARE_CLASS(eUITextItem)
 public:
  // Room for the number after the prefix.
  static constexpr int NUMBER_CHARS = 10;

  eUITextItem();
  ~eUITextItem() override;
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void end() override;
  void update(eAnimate* anim) override;
  void onCountChanged(float count, float maxCount, int powerupType) override;

  void setColor(int32_t packed);
  // The accessors return plain pointers and the item keeps the reference, so a caller that stores
  // one for longer must take its own.
  eTextField* textField() const { return m_textField.get(); }
  // What the text field was last given.
  const eString& text() const { return m_text; }
  eNode* stillIcon() const { return m_stillIcon.get(); }
  eIfl* iconList() const { return m_iconList.get(); }

  eString m_iconFileName;
  float m_iconWidth = 64;
  float m_iconHeight = 64;
  float m_tfPosX = 64;
  float m_tfPosY = 0;
  float m_tfScale = 1;
  float m_animRate = 0.5f;
  // All 32 bits are set, so every channel packed into it is at its highest.
  int32_t m_color = -1;
  eString m_prefix;
  bool m_hideTextField = false;

 protected:
  void setText(const eString& text);
  void applyColor(float r, float g, float b, float a);

  eRefPtr<eTextField> m_textField;
  eRefPtr<eNode> m_stillIcon;
  eRefPtr<eTriMesh> m_animatedIcon;
  eRefPtr<eIfl> m_iconList;
  eRefPtr<eTransform> m_textTransform;
  eString m_text;
};

class eUITimerItem : public eUITextItem {
  E_DECLARE_CLASS(eUITimerItem)
 public:
  // m_counter holds ticks, so 90 ticks read back as 3 seconds through counterSeconds().
  static constexpr float TICKS_PER_SECOND = 30;
  static constexpr float ALARM_ANIM_RATE = 0.99f;
  static constexpr float SHADOW_ALPHA = 0.8f;

  eUITimerItem();
  ~eUITimerItem() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void restart() override;
  void update(eAnimate* anim) override;
  bool status(const eString& name, eRefCounter* argument) override;
  virtual void refreshText();

  // Neither start() nor stop() touches m_counter, so the count reached so far is still readable
  // after a stop.
  void start() { m_started = true; }
  void stop() { m_started = false; }
  void resetCounter();
  void setCounter(float seconds);
  float counterSeconds() const { return m_counter / TICKS_PER_SECOND; }
  bool isStarted() const { return m_started; }
  bool isAlarm() const { return m_alarm; }
  int alarmClockFrame() const { return m_alarmClockFrame; }

  bool m_useSceneDelta = false;
  bool m_showElapsedTime = true;
  // In seconds: fullCount() turns the default of 3600, one hour, into 108000 ticks.
  float m_maxCounter = 3600;
  float m_alarmSeconds = -1;
  float m_alarmVolume = 1;
  float m_beepInterval = 7.5f;
  ePoint2 m_alarmClockPos{-60, -25};
  ePoint2 m_alarmClockSize{64, 64};
  float m_scaleCounter = 1;

 private:
  float fullCount() const { return m_maxCounter * TICKS_PER_SECOND; }
  void rewind();
  void playAlarm(eSample* sample);
  void showClockFrame(int frame);

  float m_counter = 0;
  bool m_started = false;
  bool m_alarm = false;
  float m_elapsed = 0;
  float m_beepTimer = 0;
  int m_alarmClockFrame = 0;
  eRefPtr<eIfl> m_alarmClock;
  eRefPtr<eTriMesh> m_alarmClockQuad;
  eRefPtr<eTransform> m_alarmClockTransform;
  // This pointer and the two samples below hold no reference, unlike the eRefPtr members above, so
  // their targets must outlive their use here.
  eNode* m_ambientEmitter = nullptr;  // the scene's
  eSample* m_beepSample = nullptr;    // the sample cache's
  eSample* m_failSample = nullptr;
};
