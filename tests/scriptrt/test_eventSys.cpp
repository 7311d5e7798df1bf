/*
 * Drives a scene's event system by hand: time moves only through update(), so a test decides
 * exactly when a delayed call falls due. Calls are scheduled directly, fired through actions aimed
 * at a node or a "$" name, or set off by a touch sensor's tables. Recorder nodes show what arrived
 * and from whom, and Probe shows when a call ran and when its last reference went. The fixture
 * makes its scene current and resets the global player table and log flag afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestUtil.h"
#include "core/io/Archive.h"
#include "engine/scene/Scene.h"
#include "engine/script/events/EventSys.h"
#include "engine/script/runtime/TouchSensor.h"

namespace {
// A node that records the names of the messages it receives and who sent them.
class Recorder : public eNode {
 public:
  Recorder(const char* name, eGroup* parent) : eNode(name, parent) {}
  int receiveMsg(eMsg* msg) override {
    received.push_back(msg->name().c_str());
    senders.push_back(msg->sender());
    return 1;
  }
  std::vector<std::string> received;
  std::vector<eObject*> senders;
};

// A counted executable that records its runs and its destruction.
class Probe : public eRefCounter, public eExecable {
 public:
  explicit Probe(int* destroyed) : m_destroyed(destroyed) {}
  ~Probe() override {
    ++*m_destroyed;
    // Copied to a static because the member dies with the object; a test can then tell that the
    // run came before the release.
    runsWhenDestroyed = runs;
  }
  void exec(eObject*, eObject*) override { ++runs; }
  // Names the counted object to hold while a call is pending. Without it a scheduled call could
  // outlive what it runs.
  eRefCounter* execHolder() override { return this; }
  int runs = 0;
  static inline int runsWhenDestroyed = 0;

 private:
  int* m_destroyed;
};

struct EventSysTest : testing::Test {
  eRefPtr<eScene> scene{new eScene};
  Recorder* target = new Recorder("target", scene.get());
  // A reference into the scene, so it must be declared after it.
  eEventSys& events = scene->eventSys();
  void SetUp() override { eScene::setCurrent(scene.get()); }
  void TearDown() override {
    eScene::setCurrent(nullptr);
    // The table is global and would carry this scene's nodes into the next test.
    playerTable = ePlayerTable();
    eEventSys::eventSysLog = false;
  }
};
}  // namespace

TEST_F(EventSysTest, AnEventDueExactlyAtTheClockRunsAtTheNextUpdate) {
  int destroyed = 0;
  eRefPtr<Probe> probe(new Probe(&destroyed));
  events.schedule(probe.get(), scene.get(), nullptr, 2);
  events.update(1);
  events.update(1);
  // Two updates of 1 put the clock at exactly 2, the due time, and the probe has still not run.
  // The next step, however small, runs it.
  EXPECT_EQ(probe->runs, 0);
  events.update(0.0001f);
  EXPECT_EQ(probe->runs, 1);
  events.schedule(probe.get(), scene.get(), nullptr, 0);
  EXPECT_EQ(probe->runs, 2);  // at once, inside schedule
  EXPECT_EQ(events.pendingCount(), 0);
}

TEST_F(EventSysTest, PendingCallsHoldWhatTheyRun) {
  int destroyed = 0;
  Probe* probe = new Probe(&destroyed);
  probe->ref();
  events.schedule(probe, scene.get(), nullptr, 1);
  // Drops the test's own reference, so the pending call is now the sole holder.
  probe->unref();
  EXPECT_EQ(destroyed, 0);
  events.update(0.5f);
  EXPECT_EQ(probe->runs, 0);
  events.update(1);
  EXPECT_EQ(destroyed, 1);  // run, then released
  EXPECT_EQ(Probe::runsWhenDestroyed, 1);

  eRefPtr<eActionTable> table(new eActionTable);
  // The clock stands at 1.5 and the delay is 1, so this is due at 2.5; update(2) below carries the
  // clock to 3.5.
  table->append(eAction(target, "late", new eString2(eString("p")), 1, false));
  table->fireAll(scene.get(), nullptr);
  table.release();  // the table and its action are gone before the call is due
  events.update(2);
  EXPECT_EQ(target->received, (std::vector<std::string>{"late"}));

  Probe* dropped = new Probe(&destroyed);
  events.schedule(dropped, scene.get(), nullptr, 5);
  // Drops the pending call and with it the probe's last reference, long before its 5 seconds are
  // up.
  events.reset();
  EXPECT_EQ(destroyed, 2);
}

TEST_F(EventSysTest, PlayerTargetsAndActivatorsThatIgnoreEvents) {
  eRefPtr<Actor> hero(new Actor("hero", scene.get()));
  Recorder* observer = new Recorder("observer", scene.get());
  Recorder* heroTarget = new Recorder("heroTarget", scene.get());
  // An entry pairs a hero with an observer. Entry 1 has no observer, which forces the fallback to
  // entry 0.
  playerTable.entries[0] = {heroTarget, observer};
  playerTable.entries[1] = {hero.get(), nullptr};
  playerTable.count = 2;

  eAction toObserver, toHero, toNode(target, "node", nullptr, 0, false);
  toObserver.setTargetName("$observer");
  toHero.setTargetName("$hero");
  EXPECT_EQ(toObserver.targetKind(), eAction::TARGET_OBSERVER);
  toObserver.fire(scene.get(), hero.get());  // hero's own entry has no observer: entry 0's
  EXPECT_EQ(observer->received.size(), 1u);

  eRefPtr<Actor> ghost(new Actor("ghost", scene.get()));
  ghost->setEventsIgnored(true);
  toObserver.fire(scene.get(), ghost.get());
  toNode.fire(scene.get(), ghost.get());
  EXPECT_EQ(observer->received.size(), 1u);
  EXPECT_TRUE(target->received.empty());
  toHero.fire(scene.get(), ghost.get());  // only "$hero" actions still go, to entry 0's hero
  EXPECT_EQ(heroTarget->received.size(), 1u);
}

TEST_F(EventSysTest, OptionsSwitchTheLogOfSentActions) {
  EXPECT_EQ(offerOption(eEventSys::staticTypeInfo(), "-eslog"), 1);
  EXPECT_EQ(offerOption(eEventSys::staticTypeInfo(), "-other"), -1);
  eAction a(target, "hello", new eFloat(1), 0, false);
  testing::internal::CaptureStdout();
  a.fire(scene.get(), nullptr);
  // The log names the parameter's class, not its value.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "EventSys: sending 'hello' to target (param: eFloat)\n");
  EXPECT_EQ(offerOption(eEventSys::staticTypeInfo(), "-noeslog"), 1);
  EXPECT_FALSE(eEventSys::eventSysLog);
}

namespace {
// Writes what a sensor reads back: the group part, a table count, then that many tables. Table i
// holds one action with message "m<i>", so a reader can tell which table landed in which slot.
std::vector<uint8_t> sensorArchive(int tables) {
  Archive ar;
  ar.SaveOpen(Archive::SCENE_VERSION);
  eGroup group;
  // The group lives on the stack; this reference keeps its count above zero while it is
  // serialized.
  group.ref();
  group.eGroup::serialize(ar);
  int32_t n = tables;
  ar.serializeInt(n);
  std::vector<eActionTable> written(static_cast<size_t>(tables));  // alive to the end: the archive shares equal buffers
  for (int i = 0; i < tables; ++i) {
    written[size_t(i)].append(eAction(nullptr, eString::format("m%i", i), nullptr, 0, false));
    written[size_t(i)].serialize(ar);
  }
  ar.SaveClose();
  // Copies the bytes out, since the buffer belongs to the local archive.
  return std::vector<uint8_t>(ar.buffer(), ar.buffer() + ar.length());
}

eRefPtr<eTouchSensor> loadSensor(const std::vector<uint8_t>& bytes) {
  Archive ar;
  ar.Open(Archive::Source::memory(bytes.data(), int32_t(bytes.size())));
  ar.LoadOpen(Archive::SCENE_MIN_VERSION, Archive::SCENE_VERSION);
  eRefPtr<eTouchSensor> sensor(new eTouchSensor);
  sensor->serialize(ar);
  ar.LoadClose();
  return sensor;
}
}  // namespace

TEST_F(EventSysTest, TouchSensorsFireTheirTablesAndRearmOnRestart) {
  eTouchSensor* sensor = new eTouchSensor;
  scene->attachChild(sensor);
  sensor->table(eTouchSensor::TOUCH).append(eAction(target, "touched", nullptr, 0, true));
  sensor->table(eTouchSensor::STEPPED_OUT).append(eAction(target, "out", nullptr, 0, false));
  // The "touched" action is marked as one-shot by its last argument, so two touches deliver one
  // message. restart() below arms it again.
  for (int i = 0; i < 2; ++i) scene->sendMsgByName(sensor, "touch");
  EXPECT_EQ(scene->sendMsgByName(sensor, "corbo_stepped_out"), 1);
  EXPECT_EQ(target->received, (std::vector<std::string>{"touched", "out"}));
  EXPECT_EQ(target->senders[0], sensor);
  sensor->restart(nullptr);
  scene->sendMsgByName(sensor, "touch");
  EXPECT_EQ(target->received.back(), "touched");
  sensor->setActive(false);
  // An inactive sensor answers -1, as for a message that was not handled.
  EXPECT_EQ(scene->sendMsgByName(sensor, "touch"), -1);
}

TEST_F(EventSysTest, TouchSensorArchivesWithOtherTableCounts) {
  eRefPtr<eTouchSensor> extra = loadSensor(sensorArchive(5));
  // Five tables are stored; the sensor keeps the first TABLE_COUNT in order and loading still ends
  // cleanly.
  for (int i = 0; i < eTouchSensor::TABLE_COUNT; ++i)
    EXPECT_STREQ(extra->table(i).at(0).message().c_str(), eString::format("m%i", i).c_str());
  eRefPtr<eTouchSensor> fewer = loadSensor(sensorArchive(2));
  // With two stored tables, slots 0 and 1 are filled and the later ones stay empty.
  EXPECT_EQ(fewer->table(1).count(), 1);
  EXPECT_EQ(fewer->table(2).count(), 0);
  EXPECT_EQ(fewer->table(3).count(), 0);
}
