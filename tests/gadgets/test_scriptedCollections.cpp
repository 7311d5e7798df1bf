// The node container, the int array, the back sender and the persistent float reference under compiled scripts.
#include "ScriptedGadgets.h"
#include "core/FatalMessage.h"
#include "engine/gadgets/BackSender.h"
#include "engine/gadgets/IntArray.h"
#include "engine/gadgets/NodeContainer.h"
#include "engine/gadgets/PersistentFloatRef.h"
#include "engine/gadgets/PersistentValues.h"
#include "scriptrt/ScriptTestUtil.h"

namespace {
// The index set by setObjectIndex() serves one forwardMsg() only. enter uses it up, so again()
// finds none and fails, while outside() names an index one past the three collected groups.
constexpr const char* LAMPS = R"(?actor Lamps {
  gadget eNodeContainer lamps(prefix = "a" flags = 2)
  enter {
    println(lamps.length(), " ", eNode(lamps.at(0)).getName(), " ", eNode(lamps.at(1)).getName(), " ",
            eNode(lamps.at(2)).getName())
    lamps.forwardMsgToAll("hide")
    lamps.setObjectIndex(1)
    lamps.forwardMsg("show")
  }
  void again() {
    lamps.forwardMsg("show")
  }
  void outside() {
    lamps.setObjectIndex(3)
  }
}
)";

// Writing index 5 makes the array six long and fills the gap with zeros. Index 4 lies in that gap,
// 6 is past the end and -3 before the start; each reads as 0.
constexpr const char* NUMBERS = R"(?actor Numbers {
  gadget eIntArray values
  enter {
    println(values.get(0), " ", values.get(-1))
    values.set(5, 7)
    println(values.get(5), " ", values.get(6), " ", values.get(4), " ", values.get(-3))
  }
  void negative() {
    values.set(-1, 9)
  }
}
)";

// Both gadgets name ID 3, so what first writes, second reads.
constexpr const char* SHARED = R"(?actor Shared {
  gadget ePersistentFloatRef first(ID = 3)
  gadget ePersistentFloatRef second(ID = 3)
  enter {
    println(first.get())
    first.inc()
    println(second.get(), " ", second.gt(1.0))
  }
}
)";

// enter replies before any message has come in, which gives the case without a sender. hold() pins
// the current sender until the next reply.
constexpr const char* ANSWERER = R"(?actor Answerer {
  gadget eBackSender back
  enter {
    println(back.reply("ping"))
  }
  void answer() {
    println(back.reply("ping"), " ", back.getLastSenderZ())
  }
  void hold() {
    back.lock()
  }
}
)";

// Answers a ping with its running count, which is above zero, so the reply counts as handled.
// Other messages go to the base class.
struct Counter : eTransform {
  int pings = 0;
  int receiveMsg(eMsg* msg) override {
    if (msg->is("ping")) return ++pings;
    return eTransform::receiveMsg(msg);
  }
};

}  // namespace

// The nodes are made before the start because the container collects them when the actor starts.
TEST(NodeContainer, CollectsByPrefixAndKindSortedByteWiseAndForwards) {
  ScriptedScene s;
  Actor* a = s.add(LAMPS);
  ASSERT_TRUE(a);
  eGroup* a10 = new eGroup("a10", a);
  eGroup* a2 = new eGroup("a2", a);
  eGroup* a1 = new eGroup("a1", a2);  // matching groups below a matching group are collected too
  new eNode("a3", a);                  // not a group
  new eGroup("b1", a);
  // Names are compared byte by byte, not as numbers: "a10" comes before "a2" because '1' is less
  // than '2'.
  EXPECT_EQ(ScriptedScene::start(a), "3 a1 a10 a2\n");
  auto* lamps = static_cast<eNodeContainer*>(a->findGadget(eNodeContainer::staticTypeInfo()));
  // at() answers null outside 0..2, whereas setObjectIndex() with such an index is fatal.
  EXPECT_EQ(lamps->at(-1), nullptr);
  EXPECT_EQ(lamps->at(3), nullptr);
  // "hide" went to all three groups and "show" only to index 1, which is a10.
  EXPECT_FALSE(a1->hasFlags(eNode::SHOWN));
  EXPECT_TRUE(a10->hasFlags(eNode::SHOWN));
  EXPECT_FALSE(a2->hasFlags(eNode::SHOWN));
  // The text is compared up to "script:" only, which leaves out the part about the place in the
  // script.
  const std::string noIndex = fatalMessageOf([&] { ScriptedScene::call(a, "again"); });
  EXPECT_EQ(noIndex.substr(0, noIndex.find("script:")),
            "Invalid child index (did you forget to call setChildIndex()...?)\n\nactor:  $/Lamps\n");
  EXPECT_EQ(fatalMessageOf([&] { ScriptedScene::call(a, "outside"); }).substr(0, 31), "Invalid child index specified\n\n");
}

TEST(NodeContainer, AnEmptyCollectionWarnsAndADumpListsIndexNameAndClass) {
  ScriptedScene s;
  Actor* empty = s.add("?actor Empty {\n  gadget eNodeContainer c(prefix = \"zz\")\n}\n");
  ASSERT_TRUE(empty);
  // Finding nothing is only a warning; the start goes on.
  EXPECT_NE(ScriptedScene::start(empty).find("eNodeContainer::dump() - no objects found (name= 'zz' )"),
            std::string::npos);
  Actor* all = s.add("?actor All {\n  gadget eNodeContainer c(flags = 0 dumpEnabled = true)\n}\n");
  ASSERT_TRUE(all);
  new eTransform("t", all);
  // With flags = 0 no kind is left out. The search begins at the actor itself, so it takes index
  // 0, before its child.
  EXPECT_EQ(ScriptedScene::start(all), "DUMP RESULTS (flags=0x0000000000000000, prefix=\"\")\n0. All\tActor\n1. t\teTransform\n");
}

TEST(IntArray, ReadsOutsideAnswerZeroAndANegativeWriteIsFatal) {
  ScriptedScene s;
  Actor* a = s.add(NUMBERS);
  ASSERT_TRUE(a);
  EXPECT_EQ(ScriptedScene::start(a), "0 0\n7 0 0 0\n");
  auto* values = static_cast<eIntArray*>(a->findGadget(eIntArray::staticTypeInfo()));
  // The count is the highest written index plus one. The reads of 6 and -3 did not make the array
  // longer.
  EXPECT_EQ(values->count(), 6);
  EXPECT_EQ(fatalMessageOf([&] { ScriptedScene::call(a, "negative"); }).substr(0, 57),
            "eIntArray::set(): index -1 out of range [0..1048576>\n\nact");
  // The upper limit is exclusive, so the limit itself is already refused. Called from C++ outside
  // a script, the write is checked in the same way.
  EXPECT_EQ(fatalMessageOf([&] { values->set(eIntArray::MAX_INT_ARRAY_COUNT, 1); }).substr(0, 59),
            "eIntArray::set(): index 1048576 out of range [0..1048576>\n\n");
  // A restart empties the array rather than setting its cells to 0, and a read of the old index 5
  // answers 0 again.
  values->restart();
  EXPECT_EQ(values->count(), 0);
  EXPECT_EQ(values->get(5), 0);
}

TEST(PersistentFloatRef, OptionsPresetTheDefaultsAndTwoGadgetsShareACell) {
  StdoutCapture out;
  // An option that was taken answers 1, an unknown one -1. This type takes the options for
  // persistent bools as well as those for floats.
  EXPECT_EQ(offerOption(ePersistentFloatRef::staticTypeInfo(), "-setpf3=0.5"), 1);
  EXPECT_EQ(offerOption(ePersistentFloatRef::staticTypeInfo(), "-setpb127"), 1);
  EXPECT_EQ(out.take(), "setpf #3 = 0.5\nenableDefaultBool: 127\nsetpb #127 = 1\n");
  // Bool IDs end at 127 and float IDs at 31; the first ID past each range is fatal, as is an
  // option without a readable number or value.
  EXPECT_EQ(fatalMessageOf([] { parsePersistentOption("-setpb128"); }),
            "-setpb128: ID <128> out of range. Valid range is [0..128>");
  EXPECT_EQ(fatalMessageOf([] { parsePersistentOption("-setpf32=1"); }),
            "-setpf32=1: ID <32> out of range. Valid range is [0..32>");
  EXPECT_EQ(fatalMessageOf([] { parsePersistentOption("-setpf3"); }), "unable to parse -setpf3");
  EXPECT_EQ(fatalMessageOf([] { parsePersistentOption("-setpbx"); }), "unable to parse -setpbx");
  EXPECT_EQ(offerOption(ePersistentFloatRef::staticTypeInfo(), "-other"), -1);

  // The options only set defaults, so this call has to come before the live values are read.
  thePersistentValues.restoreSessionFloats();
  EXPECT_TRUE(thePersistentValues.isPersistentBool(127));
  ScriptedScene s;
  Actor* a = s.add(SHARED);
  ASSERT_TRUE(a);
  // first reads the preset 0.5 and adds 1; second then reads 1.5 from the same cell.
  EXPECT_EQ(ScriptedScene::start(a), "0.5\n1.5 true\n");
  // The restart does not take the cell back to its preset of 0.5.
  a->restart(&a->anim());
  EXPECT_EQ(thePersistentValues.getPersistentFloat(3), 1.5f);
  // The values are global. A fresh object keeps the 1.5 and the preset defaults out of later
  // tests.
  thePersistentValues = ePersistentValues();
}

TEST(BackSender, RepliesToTheLastOrTheLockedSender) {
  ScriptedScene s;
  Actor* a = s.add(ANSWERER);
  ASSERT_TRUE(a);
  EXPECT_NE(ScriptedScene::start(a).find("WARNING: msgSender is null"), std::string::npos);
  eRefPtr<Counter> first(new Counter), second(new Counter);
  second->setPositionXYZ(0, 0, 12);
  // No scene update runs for this node, so its world position is computed by hand; the script then
  // reads 12 from it.
  second->computeWorldSRP();
  auto* back = static_cast<eBackSender*>(a->findGadget(eBackSender::staticTypeInfo()));
  eMsg knock("knock");
  // The message lives on the stack. Holding a reference keeps its count above zero while receivers
  // take and drop theirs.
  knock.ref();
  knock.setSender(first.get());
  a->receiveMsg(&knock);
  knock.setSender(second.get());
  a->receiveMsg(&knock);
  EXPECT_EQ(back->lastSender(), second.get());
  EXPECT_EQ(ScriptedScene::call(a, "answer"), "true 12\n");
  EXPECT_EQ(second->pings, 1);

  // first knocks and is locked, so the later knock of second does not replace it. The reply goes
  // to first, whose z is 0, and also releases the lock.
  knock.setSender(first.get());
  a->receiveMsg(&knock);
  ScriptedScene::call(a, "hold");
  knock.setSender(second.get());
  a->receiveMsg(&knock);
  EXPECT_EQ(back->lastSender(), first.get());
  EXPECT_EQ(ScriptedScene::call(a, "answer"), "true 0\n");
  EXPECT_FALSE(back->isLocked());
  EXPECT_EQ(first->pings, 1);

  // A plain transform does not handle "ping", so the reply is false, though its z can still be
  // read.
  eRefPtr<eTransform> deaf(new eTransform);
  knock.setSender(deaf.get());
  a->receiveMsg(&knock);
  EXPECT_EQ(ScriptedScene::call(a, "answer"), "false 0\n");

  Actor* gone = s.add("?actor Gone {\n}\n");
  gone->begin();
  knock.setSender(gone);
  a->receiveMsg(&knock);
  gone->end();
  EXPECT_EQ(back->lastSender(), nullptr);  // an ended actor is no longer answered
  back->restart();
  EXPECT_EQ(back->lastSender(), nullptr);
}

TEST(NodeContainer, ANodeThatLeavesTheSceneStaysValidUntilTheContainerEnds) {
  ScriptedScene s;
  Actor* a = s.add("?actor Keeps {\n  gadget eNodeContainer c(prefix = \"lamp\")\n}\n");
  ASSERT_TRUE(a);
  eGroup* lamp = new eGroup("lamp1", a);
  ScriptedScene::start(a);
  auto* c = static_cast<eNodeContainer*>(a->findGadget(eNodeContainer::staticTypeInfo()));
  lamp->detach();  // the scene's reference goes; the container's keeps the node
  ASSERT_EQ(c->at(0), lamp);
  // Messages still reach the detached node through the container's own reference.
  c->forwardToAll("hide");
  EXPECT_FALSE(lamp->hasFlags(eNode::SHOWN));
  // The end drops that reference, so lamp must not be used after this line.
  a->end();
  EXPECT_EQ(c->length(), 0);
}
