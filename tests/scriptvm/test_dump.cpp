// The dump manager's filter lists and the class text dump.
#include <gtest/gtest.h>

#include <sstream>

#include "VmTestUtil.h"
#include "core/lang/ClassTable.h"
#include "engine/script/vm/DumpMgr.h"

namespace {
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST(DumperFilterList, ParsesQuotedNamesScriptFilesAndClassNames) {
  DumperFilterList list;
  CaptureStdout();
  // Entries are split at semicolons, trimmed and lowercased. Quotes make an actor name, a .def
  // ending makes a script name with a leading * so that any directory matches, and the rest are
  // class names. The blank after the last semicolon adds nothing.
  list.parse(" \"Hero\" ; bear.def;Enemy ;");
  EXPECT_EQ(GetCapturedStdout(), "ACTOR_NAME: 'hero'\nSCRIPT_NAME: '*bear.def'\nCLASS_NAME: 'enemy'\n");
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.at(1).kind, DumperFilterList::SCRIPT_NAME);
  CaptureStdout();
  // Parsing replaces the earlier entries, and blank ones are dropped, so the three from before are
  // gone.
  list.parse(" ; ;  ");
  GetCapturedStdout();
  EXPECT_EQ(list.count(), 0);
}

class DumpMgrTest : public VmTest {};

TEST_F(DumpMgrTest, ActorsFollowTheListsByNameFileOrClass) {
  script->setFileName("scripts/enemies/Bear.def");
  eDumpMgr mgr;
  CaptureStdout();
  // The quoted pattern matches the actor's name hero, and bear.def matches the end of the script's
  // path despite the capital B. "Other" matches nothing, so no animation flag or dumper is
  // expected.
  mgr.setMsgDumperFilter("\"he*\"");
  mgr.setStateDumperFilter("bear.def");
  mgr.setAnimDumperFilter("Other");
  GetCapturedStdout();
  // A flag unrelated to dumping is set first, to show that updateActorFlags changes the dump bits
  // and leaves the rest alone.
  actor->runFlags = RUN_STATE_CODE_PENDING;
  mgr.updateActorFlags(actor.get());
  EXPECT_EQ(actor->runFlags, RUN_STATE_CODE_PENDING | MESSAGE_DUMP | STATE_DUMP);
  CaptureStdout();
  // Unquoted, "test" is compared with the class name Test. The emptied state list has to clear the
  // STATE_DUMP bit set by the earlier update.
  mgr.setMsgDumperFilter("test");
  mgr.setStateDumperFilter("");
  GetCapturedStdout();
  mgr.updateActorFlags(actor.get());
  EXPECT_EQ(actor->runFlags, RUN_STATE_CODE_PENDING | MESSAGE_DUMP);
}

// Stands in for the gadget library's animation dumper.
class TestAnimDumper : public Gadget {
 public:
  void restart() override { ++restarts; }
  int restarts = 0;
};

TEST_F(DumpMgrTest, TheAnimationListStartsAndEndsOneDumperPerActor) {
  struct BoundDumper {
    // This refers to the shared class table record, not a copy. It is declared before unbound
    // because members are initialized in that order and unbound reads through it.
    eTypeInfo& record = eClassTable::record(eClassRow::AnimDumper);
    const eCreateFunction unbound = record.create;
    BoundDumper() { record.create = &eCreateInstance<TestAnimDumper>; }
    // Puts the old create function back when the test ends, also when an ASSERT returns early, so
    // later tests see the table unchanged.
    ~BoundDumper() { record.create = unbound; }
  } bound;
  eDumpMgr mgr;
  CaptureStdout();
  mgr.setAnimDumperFilter("\"hero\"");
  GetCapturedStdout();
  mgr.updateActorFlags(actor.get());
  // A second update with the same list must neither add another dumper nor restart the first; the
  // counts of 1 below check both.
  mgr.updateActorFlags(actor.get());
  ASSERT_EQ(mgr.dumperCount(), 1);
  Gadget* first = mgr.dumper(0);
  EXPECT_EQ(first->owner(), actor.get());
  EXPECT_EQ(static_cast<TestAnimDumper*>(first)->restarts, 1);
  CaptureStdout();
  mgr.setAnimDumperFilter("");
  GetCapturedStdout();
  // The dumper goes and the flag clears at the actor's next update under the empty list. Filling
  // the list again, this time by class name, starts one anew.
  mgr.updateActorFlags(actor.get());
  EXPECT_EQ(mgr.dumperCount(), 0);
  EXPECT_FALSE(actor->runFlags & ANIM_DUMP);
  CaptureStdout();
  mgr.setAnimDumperFilter("test");
  GetCapturedStdout();
  mgr.updateActorFlags(actor.get());
  EXPECT_EQ(mgr.dumperCount(), 1);
}

TEST(ClassTextDump, AnEmptyClassPrintsItsHeaderAndBraces) {
  eRefPtr<Script> script = new Script;
  script->setName("Empty");
  script->addState(script.get());
  std::ostringstream os;
  dumpClassText(script.get(), os);
  EXPECT_EQ(os.str(), "actor Empty level=0, index=0 // -- Empty\n{}\n");
  // Both strings are present though the test added none; strings added to a class are therefore
  // numbered from 2.
  EXPECT_EQ(script->findStringConst("disable"), 0);
  EXPECT_EQ(script->findStringConst("enable"), 1);
}

TEST(ClassTextDump, PrintsSectionsAndChildStates) {
  eRefPtr<Script> script = new Script;
  script->setName("Hero");
  script->addState(script.get());
  script->gadgetDecls().append(GadgetDecl{"anim", Gadget::staticTypeInfo(), nullptr, 0});
  eRefPtr<Property> speed = new Property(script->addStringConst("speed"));
  speed->setFloat(2.5f);
  script->properties().append(speed);
  BytecodeWriter one;
  one.op(OP_PUSH_I1).op(OP_RETURN);
  eRefPtr<Fnct> f = makeFnct("f", one, 0, TYPE_INT, Fnct::FIRST_FUNCTION);
  script->functions().append(f);
  // The map entry 0 points at function 0. The root's section prints it as "fn = 0" with f's code,
  // while Walk's section repeats the head without the code.
  script->functionMap().append(0);
  eRefPtr<State> walk = new State("Walk");
  script->addChild(walk.get());
  script->addState(walk.get());
  BytecodeWriter enter;
  enter.op(OP_PUSH_I1).op(OP_POP);
  walk->setRoutine(State::BLOCK_ENTER, makeFnct("enter", enter, 0, TYPE_VOID, Fnct::BLOCK_ENTER).get());
  // Target 0 with common ancestor -1 appears as "0/cp=-1" in Walk's list of shift targets.
  walk->shiftTable().append(ShiftEntry{0, -1});
  std::ostringstream os;
  dumpClassText(script.get(), os);
  EXPECT_EQ(os.str(),
            "actor Hero level=0, index=0 // -- Hero, 1 child(ren)\n"
            "{\n"
            "    /* 1 gadget(s) */\n"
            "    #1: [Gadget]: anim\n"
            "\n"
            "    /* 1 properties */\n"
            "    prop me [ao: -1].speed =   2.50\n"
            "\n"
            "    fn = 0\n"
            "    int f()\n"
            "        numLocals = 0\n"
            "        | 0x000: push_i1\n"
            "        | 0x001: return\n"
            "\n"
            "    state Walk level=1, index=1( \"Walk\" / 0 ) // -- Hero::Walk\n"
            "    {\n"
            "        enter\n"
            "            numLocals = 0\n"
            "            | 0x000: push_i1\n"
            "            | 0x001: pop\n"
            "\n"
            "        fn = 0\n"
            "        int f()\n"
            "\n"
            "        shiftTargets = 0/cp=-1\n"
            "    }\n"
            "}\n");
}
}  // namespace
