// The pad gadget, the vibration gadget and the accelerometer on classes compiled from inline sources, fed by the
// input layer's fake keyboard.
#include <gtest/gtest.h>

#include <cmath>

#include "InputTestUtil.h"
#include "compiler/CompilerTestUtil.h"
#include "engine/anim/Animate.h"
#include "engine/input/Accelerometer.h"
#include "engine/input/PadGadget.h"
#include "engine/input/Vibrate.h"
#include "engine/script/compiler/createActor.h"
#include "engine/script/runtime/Actor.h"
#include "scriptrt/ScriptTestUtil.h"

namespace {
// Drives the gadgets in two ways: inside script actors, whose handlers print a word that the test
// compares, and as bare objects whose update, status and message methods are called directly. On
// the script path a key is set on the fake keyboard, frame() polls it into the pad records, and
// the actor's update lets the gadget call the handlers. A press or release therefore shows only
// after the next poll, and a key stays down until releaseAll(). The vibration request and its
// enabling switch are global, so the test that changes the switch restores it.
constexpr int SC_SPACE = 57, SC_RSHIFT = 54, SC_RIGHT = 205, SC_LEFT = 203;

// Keeps a reference to each actor it makes, so the plain pointers that actorOf() hands out stay
// valid for the whole test.
class Gadgets : public FakeInput {
 protected:
  // Each actor is ended here while m_actors still holds it; the references go only after this body
  // has run.
  ~Gadgets() override {
    for (eRefPtr<eNode>& a : m_actors) static_cast<Actor*>(a.get())->end();
  }
  // Compiles the source to an actor and brings it to life in two steps, begin() before
  // startScript(), so that the gadgets are ready when the script begins to run.
  Actor* actorOf(const char* source) {
    eRefPtr<eNode> node = createActor(source);
    EXPECT_TRUE(node && node->isKindOf<Actor>());
    Actor* a = static_cast<Actor*>(node.get());
    m_actors.push_back(node);
    a->begin();
    a->startScript();
    return a;
  }
  // One poll and one actor update; answers what the scripts printed.
  std::string frame(Actor* a) {
    // The poll has to come first: the gadget reads the records it fills, and would otherwise see
    // the keys of the frame before.
    pollInput();
    testing::internal::CaptureStdout();
    a->onAnimTime(1);
    return testing::internal::GetCapturedStdout();
  }
  template <typename G>
  G* gadgetOf(Actor* a) {
    // The lookup goes by G's own type info, which is what entitles the cast to G.
    return static_cast<G*>(a->findGadget(G::staticTypeInfo()));
  }

  CompilerFiles files;

 private:
  std::vector<eRefPtr<eNode>> m_actors;
};
}  // namespace

TEST_F(Gadgets, PadEventsGoToTheHandlersTheScriptHas) {
  Actor* a = actorOf(
      "?actor P {\n  gadget ePadGadget pad\n  when pad.jump() { println(\"jump\") }\n"
      "  when pad.jumpUp() { println(\"jumpUp\") }\n  when pad.action() { println(\"action\") }\n}\n");
  ePadGadget* pad = gadgetOf<ePadGadget>(a);
  // jumpUp adds no bit of its own: a press and its release share JUMP, so three handlers give two
  // bits.
  EXPECT_EQ(pad->usedEventsMask(), ePadGadget::JUMP | ePadGadget::ACTION);
  keyboard->press(SC_RSHIFT);
  EXPECT_EQ(frame(a), "jump\n");
  EXPECT_EQ(frame(a), "");  // held
  keyboard->releaseAll();
  keyboard->press(SC_SPACE);
  // One poll sees the old key gone and the new one down, and the release is reported before the
  // press.
  EXPECT_EQ(frame(a), "jumpUp\naction\n");
  EXPECT_TRUE(pad->status("action", nullptr));
  EXPECT_FALSE(pad->status("jump", nullptr));
  // The temporary reference keeps the message alive until the call returns. From here on the pad
  // hides its input: the key pressed next raises no jump.
  EXPECT_EQ(pad->receiveMsg(eRefPtr<eMsg>(new eMsg("disableSteering")).get()), -1);
  keyboard->releaseAll();
  keyboard->press(SC_RSHIFT);
  EXPECT_EQ(frame(a), "");
  EXPECT_EQ(pad->getButtonState(), uint32_t(ePadGadget::NO_STICK));  // no buttons, no direction
  // With steering disabled the dead-zone test holds even against a billion, far more than the few
  // frames this test has run.
  eRefPtr<eFloat> any(new eFloat(1e9f));
  EXPECT_TRUE(pad->status("inDeadZoneTimeGT", any.get()));
}

TEST_F(Gadgets, CrossHandlersInFewStatesGetEventsOnlyThere) {
  Actor* elsewhere = actorOf(
      "?actor C {\n  gadget ePadGadget pad\n  default state idle {\n  }\n"
      "  state ready {\n    when pad.cross() { println(\"cross\") }\n  }\n}\n");
  Actor* here = actorOf(
      "?actor D {\n  gadget ePadGadget pad\n  default state ready {\n    when pad.crossUp() { println(\"up\") }\n"
      "    when pad.cross() { println(\"cross\") }\n  }\n}\n");
  // The only handler sits in state ready while the actor stays in idle, so the press that follows
  // prints nothing.
  EXPECT_TRUE(gadgetOf<ePadGadget>(elsewhere)->isCrossOnly());
  keyboard->press(SC_RSHIFT);
  EXPECT_EQ(frame(elsewhere), "");
  keyboard->releaseAll();
  // Polls the release, so that the next press counts as a new one and not as the old key still
  // held.
  frame(elsewhere);
  keyboard->press(SC_RSHIFT);
  EXPECT_EQ(frame(here), "cross\n");
  keyboard->releaseAll();
  EXPECT_EQ(frame(here), "up\n");
}

TEST_F(Gadgets, AHandlerOfNoPadEventIsFatalAtBegin) {
  // The script is put together by hand because the handler names an event that the pad lacks. The
  // actor itself is never begun; the gadget's begin() is called inside fatalMessageOf(), which
  // catches the message.
  eRefPtr<Script> script(newClass("W"));
  const int slot = declareGadget(script.get(), script.get(), ePadGadget::staticTypeInfo(), "pad");
  script->handlers().append(new WhenGadget(nullptr, int16_t(script->addStringConst("bogus")), uint16_t(slot)));
  eRefPtr<Actor> actor(new Actor("w", nullptr));
  actor->setScript(script.get());
  Gadget* pad = actor->gadgets[slot].get();
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(fatalMessageOf([&] { pad->begin(actor.get(), script.get()); }), "unknown when 'pad.bogus()'");
  EXPECT_EQ(fatalMessageOf([&] { pad->status("bogus", nullptr); }), "Undefined status bogus");
}

TEST_F(Gadgets, SticksStatusesAndTheDeadZone) {
  eRefPtr<Actor> actor(new Actor("s", nullptr));
  eRefPtr<ePadGadget> pad(new ePadGadget);
  // Without a script there are no handlers to match, yet the statuses still work.
  pad->begin(actor.get(), nullptr);
  keyboard->press(SC_RIGHT);
  pollInput();
  pad->update(nullptr);
  eRefPtr<eFloat> half(new eFloat(0.5f));
  EXPECT_TRUE(pad->status("stickRight", nullptr));
  EXPECT_TRUE(pad->status("stick", nullptr));
  EXPECT_TRUE(pad->status("leftXGt", half.get()));
  EXPECT_TRUE(pad->status("stickLength1", nullptr));
  EXPECT_FLOAT_EQ(pad->getLeftStickLength(), 1);
  EXPECT_EQ(getCurrentPad(), 0);

  keyboard->releaseAll();
  pollInput();
  pad->update(nullptr);
  // Each update with a null argument adds 1 to the dead-zone time, so two of them give 2, which
  // passes the limit of 0.5 below.
  pad->update(nullptr);
  EXPECT_TRUE(pad->status("noStick", nullptr));
  EXPECT_EQ(pad->deadZoneTime(), 2);
  EXPECT_TRUE(pad->status("inDeadZoneTimeGT", half.get()));
  EXPECT_EQ(pad->getButtonState(), uint32_t(ePadGadget::NO_STICK));

  uint8_t replica[ePadGadget::REPLICA_BYTES];
  EXPECT_EQ(pad->write(replica), ePadGadget::REPLICA_BYTES);
  testing::internal::CaptureStdout();
  pad->dump(stdout, replica, ePadGadget::REPLICA_BYTES);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "pad.padState      = 1\npad.reverseXStick = F\n");
}

TEST_F(Gadgets, NoVbrSilencesEveryMotor) {
  eRefPtr<eVibrate> v(new eVibrate);
  eAnimate anim;
  // Every update(&anim) below thus advances the motors by one unit of time.
  anim.setLastDelta(1);
  v->startLeft(128);
  EXPECT_TRUE(isVibrationRequested());
  v->startRight();
  v->stopRight();  // the pad layer keeps one flag: either motor's stop ends all vibration
  EXPECT_FALSE(isVibrationRequested());
  // The left time of 2 lasts two updates of 1: the motor is still on after the first and off after
  // the second. The 3 sent with beginVibrateL does not keep it on longer.
  v->receiveMsg(eRefPtr<eMsg>(new eRefMsg("setLeftTime", new eFloat(2))).get());
  v->receiveMsg(eRefPtr<eMsg>(new eRefMsg("beginVibrateL", new eFloat(3))).get());
  v->update(&anim);
  EXPECT_TRUE(v->isLeftOn());
  v->update(&anim);
  EXPECT_FALSE(v->isLeftOn());
  // A pack starts to vibrate at the next update, but endPack withdraws the request at once, with
  // no update between.
  v->receiveMsg(eRefPtr<eMsg>(new eMsg("beginPack")).get());
  v->update(&anim);
  EXPECT_TRUE(isVibrationRequested());
  v->receiveMsg(eRefPtr<eMsg>(new eMsg("endPack")).get());
  EXPECT_FALSE(isVibrationRequested());

  EXPECT_EQ(offerOption(eVibrate::staticTypeInfo(), "-novbr"), 1);
  // -vbr is no known option and answers -1, so the command line cannot undo -novbr; the last line
  // of the test sets the static switch back for the tests that follow.
  EXPECT_EQ(offerOption(eVibrate::staticTypeInfo(), "-vbr"), -1);
  v->receiveMsg(eRefPtr<eMsg>(new eRefMsg("beginVibrateL", new eFloat(1))).get());
  v->receiveMsg(eRefPtr<eMsg>(new eMsg("beginVibrateR")).get());
  v->receiveMsg(eRefPtr<eMsg>(new eMsg("beginPack")).get());
  v->update(&anim);
  EXPECT_FALSE(isVibrationRequested());
  EXPECT_FALSE(v->isLeftOn());
  eVibrate::vibrationEnabled = true;
}

TEST_F(Gadgets, AKnifeHitIsStillSeenAfterTheNunchukGaveNothing) {
  Actor* a = actorOf(
      "?actor K {\n  gadget ePadGadget pad\n  gadget eAccelerometer acc\n"
      "  when acc.knifeHit() { println(\"knife\") }\n  when acc.wiimoteShake() { println(\"shake\") }\n}\n");
  eAccelerometer* acc = gadgetOf<eAccelerometer>(a);
  // A copy: stepDevice() keeps its running values in this local object, while the events still go
  // out through acc to the script.
  eAccelerometer::Motion nunchuk = acc->nunchuk();
  testing::internal::CaptureStdout();
  // A zero vector has no direction, and dividing by its length would give NaN. Once in a running
  // value, NaN would stay there and fail every comparison, and the hit below would go unseen.
  for (int i = 0; i < 60; ++i) acc->stepDevice(nunchuk, {0, 0, 0}, 0.1f, true);
  EXPECT_FALSE(std::isnan(nunchuk.power));
  EXPECT_FALSE(std::isnan(acc->sideHand()));
  // The vector keeps length 1 and only turns, by 0.5 radians a step up to 4.5, so it is the
  // turning that counts as the hit, and it is reported once.
  for (int i = 0; i < 10; ++i) {
    const float angle = float(i) * 0.5f;
    acc->stepDevice(nunchuk, {0, std::sin(angle), std::cos(angle)}, 0.1f, true);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "knife\n");

  eAccelerometer::Motion remote = acc->remote();
  testing::internal::CaptureStdout();
  // The steps at rest come first so that the jolt stands out from a steady reading. The second
  // jolt follows four units after the first and adds no second line.
  for (int i = 0; i < 25; ++i) acc->stepDevice(remote, {0, 0, 1}, 1, false);
  acc->stepDevice(remote, {3, 0, 0}, 1, false);  // one jolt, reported two units later
  for (int i = 0; i < 3; ++i) acc->stepDevice(remote, {0, 0, 1}, 1, false);
  acc->stepDevice(remote, {3, 0, 0}, 1, false);  // within the reload time
  for (int i = 0; i < 3; ++i) acc->stepDevice(remote, {0, 0, 1}, 1, false);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "shake\n");
}

TEST_F(Gadgets, AlternatingKeysGiveThePowerOneKeyDoesNot) {
  eRefPtr<eAccelerometer> acc(new eAccelerometer);
  // Each press differs from the one before, so all three count and the key power reaches 3.
  const int presses[] = {SC_LEFT, SC_RIGHT, SC_LEFT};
  for (int key : presses) {
    keyboard->press(key);
    pollInput();
    acc->stepKeys(0.25f);
    keyboard->releaseAll();
    pollInput();
    acc->stepKeys(0.25f);
  }
  EXPECT_EQ(acc->keyPower(), 3);
  EXPECT_FLOAT_EQ(acc->getPowerSum(), 9.0f / 8);
  // Drops the power gathered so far. Then the same key three times counts only once, as a repeat
  // adds nothing.
  acc->restart();
  for (int i = 0; i < 3; ++i) {
    keyboard->press(SC_LEFT);
    pollInput();
    acc->stepKeys(0.25f);
    keyboard->releaseAll();
    pollInput();
    acc->stepKeys(0.25f);
  }
  EXPECT_EQ(acc->keyPower(), 1);
}
