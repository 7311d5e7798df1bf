#pragma once
// Minigame text gadgets on the 2D overlay: two text lines and an optional icon, a timer with a best time, a
// counter whose record a persistent float keeps from one run to the next, and a gadget that only makes its lines.
#include "core/lang/String.h"
#include "engine/script/runtime/Gadget.h"

class eGroup;
class eTextField;
class eTransform;

class eTextWriterFields2 : public Gadget {
  E_DECLARE_CLASS(eTextWriterFields2)
 public:
  static constexpr int LINES = 2;
  static constexpr int LINE_CHARS = 10;
  static constexpr float ICON_SIZE = 32;

  eTextWriterFields2();
  ~eTextWriterFields2() override;
  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void end() override;

  eTextField* textField(int line) const { return m_textFields[line].get(); }
  eTransform* iconRoot() const { return m_iconRoot.get(); }
  // What line i was last given.
  const eWString& lineText(int line) const { return m_lineTexts[line]; }

  float m_topMargin = 300;
  float m_leftMargin = 50;
  float m_textSize = 0.5f;
  float m_lineSpacing = 30;
  bool m_useIcon = false;
  eString m_iconTexName{"menu/interfejs3/celownik.tga"};

 protected:
  virtual int lineChars() const { return LINE_CHARS; }
  // Lays the line out at its place; a text longer than the field gets a field sized to it.
  void writeLine(int line, const eWString& text, uint32_t flags);
  void hideLines(uint32_t flags);
  void setIconShown(bool on);

  eRefPtr<eTextField> m_textFields[LINES];
  eRefPtr<eTransform> m_iconRoot;
  eWString m_lineTexts[LINES];

 private:
  void buildIcon(eGroup* group);
};

class eShowPosition : public eTextWriterFields2 {
  E_DECLARE_CLASS(eShowPosition)
 public:
  static constexpr int POSITION_CHARS = 40;

  void begin(Actor* actor, State* state) override;
  void update(eAnimate*) override {}

 protected:
  int lineChars() const override { return POSITION_CHARS; }

 private:
  float m_beginClock[2] = {};
};

class eTimerGadget : public eTextWriterFields2 {
  E_DECLARE_CLASS(eTimerGadget)
 public:
  static constexpr float TICKS_PER_SECOND = 30;

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eRefCounter* argument) override;
  void enterState(State*) override {}
  void update(eAnimate* anim) override;
  void restart() override;

  void startTiming();
  void stopTiming() { m_active = false; }
  void increment(float v) { m_limit += v; }
  void checkRecord();
  void setVisible(bool on);

  float current() const { return m_current; }
  bool isActive() const { return m_active; }
  bool isRecordBroken() const { return m_recordBroken; }
  const eString& bestText() const { return m_bestText; }

  float m_initialTimeSec = 0;
  bool m_inverse = false;
  bool m_allowRecord = false;

 private:
  float m_start = 0;
  float m_current = 0;
  bool m_active = false;
  float m_limit = 0;
  bool m_visible = false;
  bool m_recordBroken = false;
  bool m_hasBest = false;
  float m_best = 0;
  eString m_bestText;
};

class eScreenCounter : public eTextWriterFields2 {
  E_DECLARE_CLASS(eScreenCounter)
 public:
  static constexpr const char* RECORD_KEY = "strzelnica_rekord";

  int receiveMsg(eMsg* msg) override { return classHandler(this, msg); }
  static int classHandler(eObject* object, eMsg* msg);

  void begin(Actor* actor, State* state) override;
  void end() override;
  bool status(const eString& name, eRefCounter* argument) override;
  void enterState(State*) override {}
  void update(eAnimate* anim) override;
  void restart() override;

  void checkRecord();
  void setVisible(bool on);
  void setValue(int32_t v) { m_value = v; }
  void increment() { ++m_value; }
  void startCounting() { m_recordBroken = false, m_value = 0; }

  int32_t value() const { return m_value; }
  int32_t record() const { return m_record; }
  bool hasRecord() const { return m_hasRecord; }
  bool isRecordBroken() const { return m_recordBroken; }
  const eWString& caption() const { return m_caption; }

  int32_t m_floatID = 1;

 private:
  void makeCaption();

  int32_t m_value = 0;
  int32_t m_record = 0;
  bool m_recordBroken = false;
  bool m_hasRecord = false;
  bool m_visible = false;
  eWString m_caption;
};

// "%02d:%02d:%02d" of minutes (wrapping at an hour), seconds and hundredths of a time in scene units.
eString formatTime(float t);
