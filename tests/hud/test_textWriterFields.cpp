/*
 * Drives the on-screen timer and counter through their whole life: begin hangs two text lines in
 * the overlay, messages start, stop and change the value, update brings the text and the limit
 * check up to date, and end takes the lines away. Time moves when a test calls tick, in scene
 * units of 1/30 second, so a test ticks first and then calls update to see the effect. The owner
 * passed to begin is a listener that collects what the gadget reports back.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/lang/Message.h"
#include "engine/app/TextField.h"
#include "engine/app/theLang.h"
#include "engine/gadgets/ValueGadgets.h"
#include "engine/script/events/EventSys.h"
#include "hud/HudScene.h"
#include "session/LevelList.h"
#include "ui/TextWriterFields.h"

namespace {
// Keeps the names of received messages in order, each followed by a space, so one comparison with
// "limitHit " proves both that the message came and that it came once.
struct Listener : Actor {
  int receiveMsg(eMsg* msg) override {
    heard += std::string(msg->name().c_str()) + " ";
    return 1;
  }
  std::string heard;
};

// Cuts each wide character down to one char, which keeps ASCII text such as 00:03:00 but would
// mangle Polish letters.
std::string narrow(const eWString& w) {
  std::string s;
  for (int i = 0; i < w.length(); ++i) s += char(w.c_str()[i]);
  return s;
}

// The temporary eRefPtr lives until the end of the full expression, so the message outlasts the
// receiveMsg call and needs no cleanup by the caller.
int send(eObject* target, const char* name) { return target->receiveMsg(eRefPtr<eMsg>(new eMsg(name)).get()); }
int send(eObject* target, const char* name, eRefCounter* value) {
  return target->receiveMsg(eRefPtr<eMsg>(new eRefMsg(name, value)).get());
}

struct TextWriters : HudScene {
  DataRoot root;
  eRefPtr<Listener> owner{new Listener};
  void SetUp() override {
    HudScene::SetUp();
    // The file has to exist before loadFile reads it; the counter test expects this word in its
    // record caption.
    root.writeLanguage("record.ini", {{"strzelnica_rekord", "Rekord"}});
    theLang.loadFile("record.ini");
  }
  void tick(float units) { scene->eventSys().update(units); }
};
}  // namespace

TEST(FormatTime, ShowsMinutesSecondsAndHundredths) {
  struct Case {
    float t;
    const char* text;
  };
  // At 30 units a second, 3723 units are 124.1 seconds: 2 minutes, 4 seconds, 10 hundredths.
  // 108000 units are a full hour, where the minutes wrap to 00. 1799 units are 59.966 seconds, and
  // the hundredths are cut to 96, not rounded to 97.
  for (Case c : {Case{3723, "02:04:10"}, Case{108000, "00:00:00"}, Case{0, "00:00:00"}, Case{1799, "00:59:96"}})
    EXPECT_STREQ(formatTime(c.t).c_str(), c.text) << c.t;
}

TEST_F(TextWriters, TheLinesHangInTheOverlayNode) {
  const int before = ortho->childCount();
  eRefPtr<eTimerGadget> timer(new eTimerGadget);
  timer->setName("clock");
  timer->begin(owner.get(), nullptr);
  ASSERT_NE(timer->textField(1), nullptr);
  EXPECT_EQ(timer->textField(0)->parent(), static_cast<eGroup*>(ortho.get()));
  EXPECT_STREQ(timer->textField(1)->name().c_str(), "clock_textField1");
  EXPECT_EQ(timer->textField(0)->capacity(), 10);
  EXPECT_EQ(ortho->childCount(), before + 2);
  timer->end();
  EXPECT_EQ(ortho->childCount(), before);
}

TEST_F(TextWriters, ACountDownHitsItsLimitOnce) {
  eRefPtr<eTimerGadget> timer(new eTimerGadget);
  timer->m_inverse = true;
  timer->m_initialTimeSec = 10;
  timer->begin(owner.get(), nullptr);
  timer->restart();
  send(timer.get(), "setVisible");
  EXPECT_EQ(send(timer.get(), "startTiming"), -1);  // others hear it too
  EXPECT_TRUE(timer->status("isActive", nullptr));
  // The limit of 10 seconds is 300 units, so 299 must leave the owner silent and 301 must pass it.
  // The second update and the later tick check that the message is not repeated once the timer has
  // stopped itself.
  tick(299);
  timer->update(nullptr);
  EXPECT_EQ(owner->heard, "");
  tick(2);
  timer->update(nullptr);
  timer->update(nullptr);
  tick(50);
  timer->update(nullptr);
  EXPECT_EQ(owner->heard, "limitHit ");
  EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(narrow(timer->lineText(0)), "00:00:00");
  EXPECT_TRUE(timer->textField(0)->hasFlags(eNode::ENABLED | eNode::SHOWN));
  timer->end();
}

TEST_F(TextWriters, AnIncrementGivesACountDownItsTime) {
  eRefPtr<eTimerGadget> timer(new eTimerGadget);
  timer->m_inverse = true;
  timer->begin(owner.get(), nullptr);
  timer->restart();
  // The increment counts in units, unlike m_initialTimeSec: 60 less 15 leaves 45, and 46 more go
  // past zero.
  eRefPtr<eFloat> sixty(new eFloat(60));
  send(timer.get(), "increment", sixty.get());
  send(timer.get(), "startTiming");
  tick(15);
  timer->update(nullptr);
  EXPECT_FLOAT_EQ(timer->current(), 45);
  tick(46);
  timer->update(nullptr);
  EXPECT_EQ(owner->heard, "limitHit ");
  timer->end();
}

TEST_F(TextWriters, TheBestTimeFitsItsLineAndOnlyALaterBestBreaksTheRecord) {
  eRefPtr<eTimerGadget> timer(new eTimerGadget);
  timer->begin(owner.get(), nullptr);
  timer->restart();
  send(timer.get(), "setVisible");
  send(timer.get(), "startTiming");
  tick(90);
  timer->update(nullptr);
  send(timer.get(), "checkRecord");
  EXPECT_FALSE(timer->status("recordBroken", nullptr));  // the first check only sets the best
  EXPECT_STREQ(timer->bestText().c_str(), "best: 00:03:00");
  timer->update(nullptr);
  EXPECT_EQ(narrow(timer->lineText(1)), "best: 00:03:00");
  // "best: 00:03:00" has 14 characters, more than the 10 that a plain time line is given, so this
  // line needs the larger capacity to show it whole.
  ASSERT_GE(timer->textField(1)->capacity(), 14);
  EXPECT_EQ(timer->textField(1)->parent(), static_cast<eGroup*>(ortho.get()));
  send(timer.get(), "stopTiming");
  timer->restart();
  send(timer.get(), "startTiming");
  // 60 units, or 2 seconds, beat the 90 of the first run, so the best time must have survived the
  // restart in between.
  tick(60);
  timer->update(nullptr);
  send(timer.get(), "checkRecord");
  EXPECT_TRUE(timer->isRecordBroken());
  EXPECT_STREQ(timer->bestText().c_str(), "best: 00:02:00");
  timer->end();
}

TEST_F(TextWriters, ACounterKeepsItsRecordInAPersistentFloat) {
  theGame().setPersistentFloat(3, 57);
  eRefPtr<eScreenCounter> counter(new eScreenCounter);
  counter->m_floatID = 3;
  counter->begin(owner.get(), nullptr);
  EXPECT_TRUE(counter->hasRecord());
  EXPECT_EQ(counter->record(), 57);
  EXPECT_EQ(narrow(counter->caption()), "Rekord: 57");
  eRefPtr<Float> value(new Float);
  // The fraction does not count: 57.9 only ties the record of 57, and the inc that follows makes
  // the 58 that breaks it.
  value->set(57.9f);
  EXPECT_EQ(send(counter.get(), "setValue", value.get()), 1);
  send(counter.get(), "checkRecord");
  EXPECT_FALSE(counter->isRecordBroken());
  send(counter.get(), "inc");
  send(counter.get(), "checkRecord");
  EXPECT_TRUE(counter->status("recordBroken", nullptr));
  EXPECT_EQ(counter->record(), 58);
  send(counter.get(), "setVisible");
  counter->update(nullptr);
  EXPECT_EQ(narrow(counter->lineText(0)), "58");
  EXPECT_NE(narrow(counter->lineText(1)).find(": 58"), std::string::npos);
  counter->end();
  EXPECT_EQ(theGame().getPersistentFloat(3), 58);

  // Without a record a first check always breaks it; below 0 no float keeps it.
  theGame().setPersistentFloat(3, 0);
  eRefPtr<eScreenCounter> fresh(new eScreenCounter);
  fresh->m_floatID = -1;
  fresh->begin(owner.get(), nullptr);
  send(fresh.get(), "checkRecord");
  EXPECT_TRUE(fresh->isRecordBroken());
  fresh->end();
  EXPECT_EQ(theGame().getPersistentFloat(3), 0);
}
