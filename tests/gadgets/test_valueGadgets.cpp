/*
 * Drives the value gadgets straight from C++, without compiled scripts. send() changes a gadget by
 * message and status() asks it a question, both with the argument wrapped in a counted object, as
 * a script would pass it. Float and its session and commitable kinds, the timer, the random gadget
 * and the key gadget are each checked this way or by direct calls. The committed cells, the random
 * state, the key counts and the static pool are global, so the tests set them before relying on
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/lang/Cloner.h"
#include "core/lang/Message.h"
#include "core/platform/Log.h"
#include "engine/input/FrameState.h"
#include "engine/gadgets/GameRandom.h"
#include "engine/gadgets/ValueGadgets.h"
#include "engine/scene/Scene.h"
#include "engine/script/runtime/Actor.h"
#include "engine/script/runtime/StaticPool.h"
#include "core/FatalMessage.h"

namespace {
// Returns the gadget's own answer, which is -1 when it refuses the message. Without a payload a
// plain message is sent, so a missing argument can be tested too.
int send(Gadget* g, const char* name, eRefCounter* payload = nullptr) {
  if (!payload) {
    eMsg m(name);
    // Without this reference, a receiver that takes and drops one would bring the count of a stack
    // object to zero.
    m.ref();
    return g->receiveMsg(&m);
  }
  eRefMsg m(name, payload);
  m.ref();
  return g->receiveMsg(&m);
}

bool status(Gadget* g, const char* name, eRefCounter* argument) {
  // Frees an argument made with new in the call once the status has answered; one that is also
  // held elsewhere survives.
  eRefPtr<eRefCounter> hold(argument);
  return g->status(name, argument);
}
}  // namespace

TEST(Float, ArithmeticAndComparisons) {
  eRefPtr<Float> f(new Float);
  f->setName("n");
  // The gadget begins without an actor, which is why the fatal text below has nothing before " /
  // Float: n".
  f->begin(nullptr, nullptr);
  send(f.get(), "set", new eFloat(3));
  EXPECT_EQ(f->get(), 3);
  struct Case {
    const char* status;
    float argument;
    bool expected;
  } cases[] = {{"lt", 4, true}, {"gt", 4, false}, {"le", 3, true}, {"ge", 3, true}, {"eq", 3, true}, {"ne", 3, false}};
  for (const Case& c : cases) EXPECT_EQ(status(f.get(), c.status, new eFloat(c.argument)), c.expected) << c.status;

  eRefPtr<Float> other(new Float);
  other->set(2);
  EXPECT_TRUE(status(f.get(), "gt", other.get()));
  send(f.get(), "mul", other.get());
  send(f.get(), "inc");
  send(f.get(), "sub", new eFloat(0.5f));
  // 3 * 2 = 6, plus 1 is 7, less 0.5 is 6.5.
  EXPECT_EQ(f->get(), 6.5f);
  // An int is not converted to a float: the message is refused and the value stays, just as with
  // no argument.
  EXPECT_EQ(send(f.get(), "set", new eInt(1)), -1);
  EXPECT_EQ(send(f.get(), "set"), -1);
  EXPECT_EQ(fatalMessageOf([&] { f->status("lt", nullptr); }), "Undefined status lt");
  EXPECT_EQ(fatalMessageOf([&] { send(f.get(), "div", new eFloat(0)); }), "Division by zero:  / Float: n");
  // The zero divisor is found before the value is changed.
  EXPECT_EQ(f->get(), 6.5f);
  testing::internal::CaptureStdout();
  send(f.get(), "print");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Float::print: n: 6.5\n");
}

TEST(Float, RestartsByKind) {
  eRefPtr<Float> plain(new Float);
  eRefPtr<SessionFloat> session(new SessionFloat);
  for (Float* f : {plain.get(), static_cast<Float*>(session.get())}) {
    f->begin(nullptr, nullptr);
    f->set(5);
    f->restart();
  }
  EXPECT_EQ(plain->get(), 0);
  EXPECT_EQ(session->get(), 5);
}

TEST(CommitableFloat, ARestartTakesTheLastCommittedValue) {
  eRefPtr<eScene> scene(new eScene);
  // The gadgets begin without an actor, so the current scene is what links them to the commit
  // below.
  eScene::setCurrent(scene.get());
  std::fill_n(theGadgetHost().committedFloatCells(), eGadgetHost::COMMITTED_FLOATS, 0.0f);
  eArray<eRefPtr<CommitableFloat>> all;
  // Takes every cell in order, so that all[3] owns cell 3 and one more gadget has no room.
  for (int i = 0; i < eCommittedFloats::MAX_COMMITABLE_FLOATS; ++i) {
    all.append(new CommitableFloat);
    all.last()->begin(nullptr, nullptr);
  }
  CommitableFloat* f = all[3].get();
  f->set(3);
  scene->commit();
  f->set(7);
  f->restart();
  EXPECT_EQ(f->get(), 3);

  eRefPtr<CommitableFloat> extra(new CommitableFloat);
  extra->setName("x");
  EXPECT_EQ(fatalMessageOf([&] { extra->begin(nullptr, nullptr); }), "Too many CommitableFloats; max 32.\n\ngadget: CommitableFloat x");
  f->end();
  extra->begin(nullptr, nullptr);
  EXPECT_EQ(extra->cellIndex(), 3);  // the freed cell, lowest first
  // The new owner gets 0, not the 3 that the former owner had committed in this cell.
  extra->restart();
  EXPECT_EQ(extra->get(), 0);
  // Gives all cells back for later tests; the current scene is then unset before its last
  // reference goes.
  for (auto& c : all) c->end();
  extra->end();
  eScene::setCurrent(nullptr);
}

TEST(Timer, CountsTheAbsoluteStepSinceItsStateWasEntered) {
  eRefPtr<Timer> t(new Timer);
  eAnimate anim;
  t->enterState(nullptr);
  anim.setLastDelta(-2);
  t->update(&anim);
  anim.setLastDelta(1);
  t->update(&anim);
  // Steps count by their size, so -2 and 1 add up to 3. The status is true once the given time is
  // reached: at 3, but not yet for 3.5.
  EXPECT_EQ(t->elapsed(), 3);
  EXPECT_TRUE(status(t.get(), "elapsed", new eFloat(3)));
  EXPECT_FALSE(status(t.get(), "elapsed", new eFloat(3.5f)));
  // An unknown status is simply false here, whereas for a Float it is fatal.
  EXPECT_FALSE(status(t.get(), "other", new eFloat(0)));
  send(t.get(), "set", new eFloat(10));
  t->enterState(nullptr);
  EXPECT_EQ(t->elapsed(), 0);
}

TEST(Rnd, ChoicesAndChances) {
  Rnd* r = theRndGadget();
  gameRandomState = 1;
  for (int i = 0; i < 50; ++i) {
    int32_t before = r->chosenNumber();
    uint32_t state = gameRandomState;
    send(r, "chooseNumber", new eFloat(10));
    EXPECT_NE(r->chosenNumber(), before);
    EXPECT_GE(r->chosenNumber(), 0);
    EXPECT_LE(r->chosenNumber(), 10);
    int steps = 0;
    // Steps the generator from the saved state until it meets the current one, which counts the
    // draws made by the call. The limit ends the loop in any case.
    while (state != gameRandomState && steps < Rnd::MAX_CHOOSE_DRAWS) {
      state = state * GAME_RANDOM_MULTIPLIER + GAME_RANDOM_INCREMENT;
      ++steps;
    }
    EXPECT_GE(steps, Rnd::MIN_CHOOSE_DRAWS);
  }
  // Only 0 lies in this range, so the search for a different number has to give up. The -0.5 asked
  // for below also counts as 0.
  send(r, "chooseNumber", new eFloat(0.5f));  // no other number in range: the call still returns
  EXPECT_EQ(r->chosenNumber(), 0);
  EXPECT_TRUE(status(r, "isChoosenNumber", new eFloat(-0.5f)));
  // A chance of one in 1 or less is certain.
  EXPECT_TRUE(status(r, "random", new eFloat(1)));
  EXPECT_TRUE(status(r, "random", new eFloat(0.5f)));
  int hits = 0;
  for (int i = 0; i < 4000; ++i) hits += status(r, "random", new eFloat(4)) ? 1 : 0;
  // One in 4 of 4000 is 1000; the margin is more than five standard deviations of about 27.
  EXPECT_NEAR(hits, 1000, 150);
  Cloner cloner;
  // Cloning a script must not copy the shared gadget, so the cloner hands back the same object.
  EXPECT_EQ(cloner.clone(r), r);
}

TEST(Key, AStatusIsTrueOncePerPress) {
  Key* k = theKeyGadget();
  // A count of 1 is a fresh press, and asking uses it up. A count of 2 does not answer true, and a
  // name longer than one character is fatal.
  debugKeyPressCounts[int(' ')] = 1;
  EXPECT_TRUE(k->status(" ", nullptr));
  EXPECT_FALSE(k->status(" ", nullptr));
  debugKeyPressCounts[int('a')] = 2;
  EXPECT_FALSE(k->status("a", nullptr));
  EXPECT_EQ(fatalMessageOf([&] { k->status("ab", nullptr); }), "Undefined status ab");
}

TEST(StaticGadgets, KeyAndRndEnterThePoolOnce) {
  theStaticPool.reset();
  registerScriptModuleGadgets();
  // The order of registration gives the indices: key first, then rnd.
  EXPECT_EQ(theStaticPool.indexOfName("key"), 0);
  EXPECT_EQ(theStaticPool.indexOfName("rnd"), 1);
  EXPECT_EQ(theStaticPool.gadget(1), theRndGadget());
  theStaticPool.reset();
}
