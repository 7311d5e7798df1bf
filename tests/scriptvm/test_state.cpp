// The state machine: entering and leaving branches, shifts, updates, event dispatch, owner and super, and code
// abandoned when its state stops being active.
#include <gtest/gtest.h>

#include "VmTestUtil.h"
#include "core/lang/Cloner.h"
#include "engine/script/runtime/When.h"

namespace {
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Test { A (default) { A1 (default) { A1x (default) } }  B { B1 (default), B2 (default) } }; every state prints
// "+name " on entry and "-name " on exit.
class StateMachine : public VmTest {
 protected:
  // Parents are added before their children, and the script itself serves as the root state with
  // index 0. B1 and B2 are both flagged as default on purpose, to show which of them is picked.
  StateMachine() {
    a = addState("A", script.get(), true);
    a1 = addState("A1", a, true);
    a1x = addState("A1x", a1, true);
    b = addState("B", script.get(), false);
    b1 = addState("B1", b, true);
    b2 = addState("B2", b, true);
    giveEnterLeave(script.get());
  }

  // The returned pointer is borrowed. The local reference ends with this method, so the parent and
  // the script have to keep the state alive.
  State* addState(const char* name, State* parent, bool isDefault) {
    eRefPtr<State> s = new State(name);
    if (isDefault) s->setFlags(State::FLAG_DEFAULT);
    parent->addChild(s.get());
    script->addState(s.get());
    giveEnterLeave(s.get());
    return s.get();
  }

  // Code that prints the text.
  BytecodeWriter say(const std::string& text) {
    // The text becomes a constant of the script and the code holds only its index, so the result
    // is meaningful only in functions of this script or of a clone that keeps its constants.
    BytecodeWriter w;
    w.op(OP_PUSH_T, script->addStringConst(text.c_str())).op(OP_PRINT_T);
    return w;
  }

  // The name is read now and baked into the text, so a state has to be named before this call. A
  // test that sets its own enter or leave block replaces the printing one.
  void giveEnterLeave(State* s) {
    s->setRoutine(
        State::BLOCK_ENTER,
        makeFnct("enter", say("+" + std::string(s->name().c_str()) + " "), 0, TYPE_VOID, Fnct::BLOCK_ENTER).get());
    s->setRoutine(
        State::BLOCK_LEAVE,
        makeFnct("leave", say("-" + std::string(s->name().c_str()) + " "), 0, TYPE_VOID, Fnct::BLOCK_LEAVE).get());
  }

  // The kind is used twice, as the routine slot of the state and as the block kind of the
  // function, so the two can't disagree.
  void setBlock(State* s, int kind, const BytecodeWriter& code) {
    s->setRoutine(kind, makeFnct("block", code, 0, TYPE_VOID, uint16_t(kind)).get());
  }

  // A shift-table entry of the state towards the target.
  int shiftEntry(State* from, State* target, State* commonAncestor) {
    // States are stored by index, with -1 for no common ancestor. The answer is the position of
    // the new entry, which is the operand OP_SHIFT0 expects.
    from->shiftTable().append(ShiftEntry{target->index(), int16_t(commonAncestor ? commonAncestor->index() : -1)});
    return from->shiftTable().count() - 1;
  }

  // The depth is cleared first so that activation starts from an empty path and enters every state
  // from the root down.
  std::string activateRoot() {
    actor->activeDepth = 0;
    CaptureStdout();
    script->activate(actor.get(), nullptr);
    return GetCapturedStdout();
  }

  // Joins the names of the active states from the root inwards; only the first activeDepth entries
  // of the path count.
  std::string path() const {
    std::string p;
    for (int i = 0; i < actor->activeDepth; ++i) p += std::string(i ? "/" : "") + actor->activePath[i]->name().c_str();
    return p;
  }

  State *a, *a1, *a1x, *b, *b1, *b2;
};

TEST_F(StateMachine, ActivationEntersDefaultDescendantsAndTheFirstOfTwoDefaults) {
  EXPECT_EQ(activateRoot(), "+Test +A +A1 +A1x ");
  EXPECT_EQ(path(), "Test/A/A1/A1x");
  // The answer is a position among the children: 0 is B1, although B2 carries the default flag
  // too.
  EXPECT_EQ(b->getDefaultChild(), 0);
  EXPECT_EQ(a1x->getQualifiedName(script.get()), "Test::A::A1::A1x");
}

TEST_F(StateMachine, AShiftToASiblingOfTheGrandparentLeavesInnermostFirst) {
  activateRoot();
  ShiftRequest request;
  request.target = b->index();
  // Index 0 is the script, which stays active. Everything below it is left, A1x, A1 and A, before
  // B is entered and then its default child B1.
  request.commonAncestor = 0;
  CaptureStdout();
  EXPECT_TRUE(a1x->performShift(request, actor.get()));
  EXPECT_EQ(GetCapturedStdout(), "-A1x -A1 -A +B +B1 ");
  EXPECT_EQ(path(), "Test/B/B1");
  EXPECT_TRUE(actor->runFlags & RUN_STATE_CODE_PENDING);
}

TEST_F(StateMachine, AShiftToAStateAlreadyActiveBelowChangesNothing) {
  activateRoot();
  // Three cells in use act as a marker: a refused shift must leave the stack as it was, so the
  // same three are expected afterwards.
  actor->stackTop = actor->stack + 3;
  ShiftRequest request;
  // A1 already lies on the active path below A, which asks for the shift, so nothing is left or
  // entered again.
  request.target = a1->index();
  request.commonAncestor = a->index();
  CaptureStdout();
  EXPECT_FALSE(a->performShift(request, actor.get()));
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(stackUse(), 3);
  EXPECT_EQ(path(), "Test/A/A1/A1x");
}

TEST_F(StateMachine, OnlyTheInnermostUpdateRunsAndOwnerReachesTheEnclosingOne) {
  activateRoot();
  // A1x and A1 have no update block yet, so the search goes outwards from the innermost state and
  // ends at A.
  setBlock(a, State::BLOCK_UPDATE, say("uA "));
  CaptureStdout();
  EXPECT_TRUE(script->update(actor.get()));
  EXPECT_EQ(GetCapturedStdout(), "uA ");

  BytecodeWriter inner = say("uA1 ");
  // OP_OWNER runs the update of the enclosing state in the middle of this one and then returns
  // here, hence "back " after "uA ".
  inner.op(OP_OWNER).append(say("back "));
  setBlock(a1, State::BLOCK_UPDATE, inner);
  CaptureStdout();
  script->update(actor.get());
  EXPECT_EQ(GetCapturedStdout(), "uA1 uA back ");
  EXPECT_EQ(stackUse(), 0);
  EXPECT_EQ(frameUse(), 0);
}

TEST_F(StateMachine, TheStateCodeStepShiftsAndThenFindsNothingToRun) {
  activateRoot();
  BytecodeWriter code;
  code.op(OP_SHIFT0, shiftEntry(a1x, b, script.get()));
  setBlock(a1x, State::BLOCK_STATECODE, code);
  // runStateCode is driven by this flag. The shift made by the first run sets it again for the
  // newly entered B1; B1 has no state code, so the second run only clears it.
  actor->runFlags |= RUN_STATE_CODE_PENDING;
  CaptureStdout();
  runStateCode(actor.get());
  EXPECT_EQ(GetCapturedStdout(), "-A1x -A1 -A +B +B1 ");
  EXPECT_TRUE(actor->runFlags & RUN_STATE_CODE_PENDING);
  runStateCode(actor.get());
  EXPECT_FALSE(actor->runFlags & RUN_STATE_CODE_PENDING);
}

TEST_F(StateMachine, YieldInEnterOrLeaveIsFatal) {
  BytecodeWriter yields;
  yields.op(OP_YIELD);
  setBlock(a, State::BLOCK_ENTER, yields);
  actor->activeDepth = 0;
  CaptureStdout();
  EXPECT_EQ(fatalMessageOf([&] { script->activate(actor.get(), nullptr); }),
            "Can't yield obj inside <enter> block.\nState: 'Test::A'.");
  // The text printed before the fatal error doesn't matter here, but the capture has to be ended
  // before another can start.
  GetCapturedStdout();
  // The error broke off the run in the middle of a block, so what it left on the stacks is dropped
  // before the actor is used again.
  resetMachineStacks(actor.get());
  setBlock(a1x, State::BLOCK_LEAVE, yields);
  // Activation failed while entering A, so the full path is laid out by hand. Entry 0 still holds
  // the script, which makes the depth 4.
  actor->activeDepth = 4;
  actor->activePath[1] = a, actor->activePath[2] = a1, actor->activePath[3] = a1x;
  CaptureStdout();
  EXPECT_EQ(fatalMessageOf([&] { a1x->leave(actor.get()); }),
            "Can't yield obj inside <leave> block.\nState: 'Test::A::A1::A1x'.");
  GetCapturedStdout();
}

TEST_F(StateMachine, EventsReachTheDeepestHandlerFirst) {
  activateRoot();
  const int poke = script->addStringConst("poke");
  const int prod = script->addStringConst("prod");
  a1x->handlers().append(new WhenMe(makeFnct("h", say("hA1x "), 0, TYPE_VOID, Fnct::BLOCK_WHEN).get(), int16_t(poke)));
  a->handlers().append(new WhenMe(makeFnct("h", say("hA "), 0, TYPE_VOID, Fnct::BLOCK_WHEN).get(), int16_t(poke)));
  a->handlers().append(new WhenMe(makeFnct("h", say("pA "), 0, TYPE_VOID, Fnct::BLOCK_WHEN).get(), int16_t(prod)));
  eMsg pokeMsg("poke"), prodMsg("prod"), other("other");
  CaptureStdout();
  // An answer of 1 means handled and -1 that no active state wanted the event. A1x takes "poke",
  // so A's handler for it stays silent, while "prod" finds nothing in A1x and travels out to A.
  EXPECT_EQ(script->handleEvent(&pokeMsg, actor.get()), 1);
  EXPECT_EQ(script->handleEvent(&prodMsg, actor.get()), 1);
  EXPECT_EQ(script->handleEvent(&other, actor.get()), -1);
  EXPECT_EQ(GetCapturedStdout(), "hA1x pA ");
}

TEST_F(StateMachine, CodeWhoseStateIsLeftByACallIsAbandoned) {
  activateRoot();
  const int poke = script->addStringConst("poke");
  BytecodeWriter handler;
  handler.op(OP_SHIFT0, shiftEntry(a1x, b, script.get()));
  a1x->handlers().append(new WhenMe(makeFnct("h", handler, 0, TYPE_VOID, Fnct::BLOCK_WHEN).get(), int16_t(poke)));
  BytecodeWriter update;
  // After sending "poke" to its own object the code would store 1 in field 0. That store is the
  // probe: it must not happen once the handler has shifted away from A1x.
  update.op(OP_GET_OBJ).op(OP_SEND + PARAM_NONE, poke).op(OP_PUSH_I1).op(OP_PUT_FIELD, 0);
  eRefPtr<Fnct> f = makeFnct("update", update, 2, TYPE_VOID, Fnct::BLOCK_UPDATE);
  CaptureStdout();
  // The function runs on behalf of A1x. When the send returns, A1x is no longer active, so the
  // rest is dropped and both stacks are unwound to empty.
  EXPECT_EQ(run(f.get(), nullptr, a1x), RUN_ABANDONED);
  EXPECT_EQ(GetCapturedStdout(), "-A1x -A1 -A +B +B1 ");
  EXPECT_EQ(field(0), 0);
  EXPECT_EQ(stackUse(), 0);
  EXPECT_EQ(frameUse(), 0);
}

TEST_F(StateMachine, AShiftInAFunctionAnotherActorCalledEndsOnlyThatFunction) {
  BytecodeWriter leaves;
  // Operand 0 is the first entry of the script's own shift table, appended below. The 9 would be
  // returned only if the code went on after the shift.
  leaves.op(OP_SHIFT0, 0).op(OP_PUSH_I).i32(9).op(OP_RETURN);
  addFunction("leaves", leaves, {}, TYPE_INT);
  // The loop starts at 1 because state 0 is the script itself; the other states each get a
  // function map entry as well.
  for (int i = 1; i < script->stateCount(); ++i) script->stateAt(i)->functionMap().append(0);
  script->shiftTable().append(ShiftEntry{b->index(), 0});
  eRefPtr<Actor> other = makeActor("other");
  actor->activeDepth = 0;
  other->activeDepth = 0;
  CaptureStdout();
  script->activate(other.get(), nullptr);
  script->activate(actor.get(), nullptr);
  GetCapturedStdout();
  actor->cells[1] = cellFromObject(other.get());
  BytecodeWriter caller;
  // Calls function 0 on the actor held in field 1 and stores its result in field 2, then stores 5
  // in field 3 to show that the caller went on.
  caller.op(OP_GET_FIELD, 1).op(OP_FN_INVOKE).index(0).index(0).byte(TYPE_INT).op(OP_PUT_FIELD, 2);
  caller.op(OP_PUSH_I).i32(5).op(OP_PUT_FIELD, 3);
  // Preset to -1 so that the 0 expected below proves a result was stored: an abandoned int
  // function yields 0, not 9.
  actor->cells[2] = cellFromInt(-1);
  eRefPtr<Fnct> f = makeFnct("caller", caller);
  CaptureStdout();
  EXPECT_EQ(run(f.get()), RUN_FINISHED);
  EXPECT_EQ(GetCapturedStdout(), "-A1x -A1 -A +B +B1 ");
  EXPECT_EQ(field(2), 0);
  EXPECT_EQ(field(3), 5);
  // Only the called actor has moved to B. The caller's own states are untouched, which is why its
  // code was allowed to finish.
  EXPECT_EQ(other->activePath[1], b);
  EXPECT_EQ(actor->activePath[1], a);
}

TEST_F(StateMachine, SuperRunsTheExtendedStatesRoutine) {
  activateRoot();
  // Set before cloning, so the clone is made from a state that already has this update; OP_SUPER
  // reaches it through extendsBase.
  setBlock(a1x, State::BLOCK_UPDATE, say("base "));
  BytecodeWriter update = say("derived ");
  update.op(OP_SUPER).append(say("again "));
  Cloner cloner;
  eRefPtr<Script> derived = cloner.cloneAs(script.get());
  // The clone keeps the state order, so the same index finds the counterpart of A1x.
  State* derivedA1x = derived->stateAt(a1x->index());
  ASSERT_NE(derivedA1x, a1x);
  EXPECT_EQ(derivedA1x->extendsBase(), a1x);
  EXPECT_EQ(derived->extendsScript(), script.get());
  // Replaces the routine in the clone only; the base state must keep its own for OP_SUPER to find.
  derivedA1x->setRoutine(State::BLOCK_UPDATE, makeFnct("u", update, 0, TYPE_VOID, Fnct::BLOCK_UPDATE).get());

  eRefPtr<Actor> heir = new Actor;
  heir->setName("heir");
  heir->setScript(derived.get());
  CaptureStdout();
  derived->activate(heir.get(), nullptr);
  derived->update(heir.get());
  EXPECT_EQ(GetCapturedStdout(), "+Test +A +A1 +A1x derived base again ");
  EXPECT_TRUE(derived->isKindOf(script.get()));
  EXPECT_EQ(derived->describeExtends(), "Test extends Test");
}
}  // namespace
