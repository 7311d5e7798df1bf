/*
 * Tests the object core: reference counts, the object table, the class registry, messages and
 * cloning. Holder, a small counted class that can point to another Holder and report its own
 * destruction, serves most of the lifetime and cloning cases. The object table, the registry and
 * the frame counters are shared by the whole process, so the tests clear them or compare against a
 * count taken beforehand. Fatal errors are checked by their message text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "core/lang/ClassTable.h"
#include "core/lang/Cloner.h"
#include "core/lang/Message.h"
#include "core/lang/Object.h"
#include "core/platform/FrameCounters.h"
#include "core/platform/Log.h"
#include "core/FatalMessage.h"

namespace {
// Holds a counted reference to another object and records its own destruction.
class Holder : public eRefCounter {
 public:
  static eTypeInfo* staticTypeInfo() {
    static eTypeInfo record("TestHolder", 0x7E570001u, eRefCounter::staticTypeInfo(), &eCreateInstance<Holder>,
                            &defaultClassHandler, eTypeInfo::CLASS);
    return &record;
  }
  eTypeInfo* getTypeInfo() const override { return staticTypeInfo(); }
  Holder() = default;
  // The destroyed pointer is not copied, so the death of a clone never sets the original's flag.
  Holder(const Holder* src, Cloner& cloner) : eRefCounter(src, cloner) {
    // Cloning other can lead back to src while this constructor is still running, as in a cycle.
    // The cloner must therefore know this copy before the body starts, and the base constructor,
    // which receives src and the cloner, runs ahead of it.
    other = cloner.cloneAs(src->other.get());
  }
  eObject* clone(Cloner& cloner) override { return new Holder(this, cloner); }
  ~Holder() override {
    if (destroyed) *destroyed = true;
  }
  eRefPtr<Holder> other;
  bool* destroyed = nullptr;
};

}  // namespace

TEST(RefCounting, AssigningTheSameTargetKeepsTheCount) {
  Holder* h = new Holder;
  eRefPtr<Holder> p(h);
  // Releasing the old target first would drop the count from 1 to 0 and delete h before it was
  // taken again.
  p = h;
  EXPECT_EQ(h->refCount(), 1);
  p = p;
  EXPECT_EQ(h->refCount(), 1);
}

TEST(RefCounting, NewTargetIsTakenBeforeTheOldIsReleased) {
  bool parentGone = false, childGone = false;
  Holder* parent = new Holder;
  parent->destroyed = &parentGone;
  parent->other = new Holder;
  parent->other->destroyed = &childGone;
  eRefPtr<Holder> p(parent);
  // The child goes from 1 reference to 2 when p takes it, then back to 1 when the dying parent
  // lets go. In the opposite order the child would be destroyed before p could take it.
  p = parent->other.get();  // the parent held the child's only reference
  EXPECT_TRUE(parentGone);
  EXPECT_FALSE(childGone);
  EXPECT_EQ(p->refCount(), 1);
  p.release();
  EXPECT_TRUE(childGone);
}

TEST(RefCounting, PassingTheSixteenBitLimitIsFatal) {
  Holder h;
  // The loop brings the count to exactly MAX_REF_COUNT, which is still allowed; only the next
  // ref() is fatal.
  for (uint32_t i = 0; i < eRefCounter::MAX_REF_COUNT; ++i) h.ref();
  EXPECT_NE(fatalMessageOf([&] { h.ref(); }).find("MAX_REF_COUNT"), std::string::npos);
}

TEST(ObjectTable, RegistersOnceAndTrimsTrailingHoles) {
  // The table is global, so entries left by earlier code would shift the tags expected below.
  theObjects::clearObjectTable();
  Holder a, b, c;
  theObjects::registerObject(&a);
  theObjects::registerObject(&b);
  // A second registration keeps the first tag and adds no entry.
  theObjects::registerObject(&a);
  EXPECT_EQ(a.tag(), 0);
  EXPECT_EQ(b.tag(), 1);
  // c was never registered, so this must leave the entries of a and b alone.
  theObjects::unregisterObject(&c);
  theObjects::unregisterObject(&b);
  EXPECT_EQ(b.tag(), eRefCounter::NO_TAG);
  theObjects::registerObject(&c);
  EXPECT_EQ(c.tag(), 2);  // holes are not reused
  theObjects::unregisterObject(&c);
  theObjects::trimObjectTable();
  // Entries 1 and 2 are both empty by now, so trimming cuts the table back to a's entry at 0.
  EXPECT_EQ(theObjects::count(), 1);
  theObjects::unregisterObject(&a);
  theObjects::trimObjectTable();
  EXPECT_EQ(theObjects::count(), 0);
}

TEST(ObjectTable, ObjectsOutlivingAClearedTableLeaveItAlone) {
  theObjects::clearObjectTable();
  Holder a, b;
  theObjects::registerObject(&a);
  theObjects::clearObjectTable();
  theObjects::registerObject(&b);
  EXPECT_EQ(b.tag(), 0);
  // Unregistering has to compare the entry with the object; going by the tag alone would empty b's
  // slot.
  theObjects::unregisterObject(&a);  // its stale tag names b's entry
  EXPECT_EQ(theObjects::at(0), &b);
  EXPECT_EQ(a.tag(), eRefCounter::NO_TAG);
  theObjects::registerObject(&a);
  EXPECT_EQ(a.tag(), 1);
  theObjects::unregisterObject(&a);
  theObjects::unregisterObject(&b);
  theObjects::clearObjectTable();
}

TEST(Object, ToStringShowsClassAndAddress) {
  Holder h;
  std::string s = h.toString().c_str();
  char expected[64];
  // The cast to unsigned long drops the upper half of the address where that type has 32 bits, and
  // the format pads to at least eight digits.
  snprintf(expected, sizeof expected, "[TestHolder @ 0x%08lX]", (unsigned long)(uintptr_t)&h);
  EXPECT_EQ(s, expected);
}

TEST(Registry, HoldsTheTableInOrderWithExactNames) {
  // The registry may hold more than the table, since RegistrationFaults adds records of its own;
  // the checks below stay within CLASS_COUNT.
  ASSERT_GE(eTypeInfo::registryCount(), eClassTable::CLASS_COUNT);
  EXPECT_STREQ(eTypeInfo::registryAt(0)->name, "eQuib2Gamelet");
  EXPECT_STREQ(eTypeInfo::registryAt(406)->name, "eDogCartSmycz");
  ASSERT_NE(eTypeInfo::findByName("eNode"), nullptr);
  EXPECT_EQ(eTypeInfo::findByName("eNode")->uid, 0x00008000u);
  EXPECT_EQ(eTypeInfo::findByName("enode"), nullptr);

  int classes = 0, abstracts = 0, interfaces = 0, sharedUid = 0;
  std::set<uint32_t> uids;
  for (int i = 0; i < eClassTable::CLASS_COUNT; ++i) {
    eTypeInfo* r = eTypeInfo::registryAt(i);
    classes += r->flags == eTypeInfo::CLASS;
    abstracts += r->flags == eTypeInfo::ABSTRACT;
    interfaces += r->flags == eTypeInfo::INTERFACE;
    // NO_UID may be shared by several classes, so those are counted apart. The other uids must all
    // differ: 383 + 22 + 2 = 407 records less 5 without a uid leaves 402 in the set.
    if (r->uid == eTypeInfo::NO_UID)
      ++sharedUid;
    else
      uids.insert(r->uid);
    if (r->flags != eTypeInfo::CLASS) {
      EXPECT_EQ(r->createInstance(), nullptr) << r->name;
    }
    bool root = !strcmp(r->name, "eInterface") || !strcmp(r->name, "eSerializable");
    // Following base to its end must reach eObject for every record except the two exempt roots.
    const eTypeInfo* last = r;
    while (last->base) last = last->base;
    if (!root) {
      EXPECT_STREQ(last->name, "eObject") << r->name;
    }
  }
  EXPECT_EQ(classes, 383);
  EXPECT_EQ(abstracts, 22);
  EXPECT_EQ(interfaces, 2);
  EXPECT_EQ(sharedUid, 5);
  EXPECT_EQ(uids.size(), 402u);
  // The pointers are compared, so the registry has to hold the class's own record and not a copy.
  EXPECT_EQ(eTypeInfo::getTypeInfo(0x0000200Du), eRefCounter::staticTypeInfo());
}

TEST(Registry, BoundClassesCreateInstancesOfTheirOwnClass) {
  for (const char* name : {"eObject", "eRefCounter", "eMsg", "eRefMsg", "eFloat", "eInt", "eFloatTriple", "eFloatPair"}) {
    eTypeInfo* r = eTypeInfo::findByName(name);
    eObject* o = r->createInstance();
    ASSERT_NE(o, nullptr) << name;
    // Comparing records catches a class bound to the wrong factory, or one that does not override
    // getTypeInfo.
    EXPECT_EQ(o->getTypeInfo(), r);
    delete o;
  }
}

TEST(Registry, RegistrationFaults) {
  // The records are static because the registry keeps pointers to them after the test ends.
  static eTypeInfo twiceA("TestTwice", 0x7E570010u, nullptr, nullptr, nullptr, eTypeInfo::CLASS);
  static eTypeInfo sameName("TestTwice", 0x7E570011u, nullptr, nullptr, nullptr, eTypeInfo::CLASS);
  static eTypeInfo sameUid("TestOtherName", 0x00008000u, nullptr, nullptr, nullptr, eTypeInfo::CLASS);
  static eTypeInfo noUid1("TestNoUid1", eTypeInfo::NO_UID, nullptr, nullptr, nullptr, eTypeInfo::CLASS);
  static eTypeInfo noUid2("TestNoUid2", eTypeInfo::NO_UID, nullptr, nullptr, nullptr, eTypeInfo::CLASS);

  int before = eTypeInfo::registryCount();
  eObject::registerTypeInfo(&twiceA);
  testing::internal::CaptureStdout();
  // Registering the same record again is only reported on stdout and leaves the count as it was,
  // while a different record with a taken name or uid is fatal.
  eObject::registerTypeInfo(&twiceA);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("TestTwice"), std::string::npos);
  EXPECT_EQ(eTypeInfo::registryCount(), before + 1);

  EXPECT_EQ(fatalMessageOf([] { eObject::registerTypeInfo(&sameName); }),
            "Object::registerTypeInfo(): class/interface TestTwice is duplicated.");
  EXPECT_EQ(fatalMessageOf([] { eObject::registerTypeInfo(&sameUid); }),
            "Object::registerTypeInfo(): class/interface TestOtherName has duplicated uid 0x8000 (see class/interface "
            "eNode).");
  eObject::registerTypeInfo(&noUid1);
  eObject::registerTypeInfo(&noUid2);
  // The three additions are twiceA, noUid1 and noUid2; the refused records must not be counted.
  EXPECT_EQ(eTypeInfo::registryCount(), before + 3);
  EXPECT_EQ(fatalMessageOf([] { eTypeInfo::getTypeInfo(0x7E57FFFEu); }),
            "TypeInfo::getTypeInfo(): TypeInfo for Index 0x7E57FFFE not found.");
}

TEST(Registry, KindOfFollowsBaseLinks) {
  eTypeInfo* msg = eTypeInfo::findByName("eMsg");
  eTypeInfo* objectMsg = eTypeInfo::findByName("eObjectMsg");
  EXPECT_TRUE(objectMsg->isKindOf(msg));
  EXPECT_TRUE(msg->isKindOf(msg));
  EXPECT_FALSE(msg->isKindOf(objectMsg));
  EXPECT_FALSE(msg->isKindOf(eTypeInfo::findByName("eSerializable")));
  EXPECT_EQ(eTypeInfo::findByName("eInterface")->classHandler(), nullptr);
  // eBoxZone yields the very handler of eZone, whereas eInterface has none to give.
  EXPECT_EQ(eTypeInfo::findByName("eBoxZone")->classHandler(), eTypeInfo::findByName("eZone")->classHandler());
}

TEST(Messages, SendStampsTheSenderAndCounts) {
  struct Receiver : eRefCounter {
    int receiveMsg(eMsg* m) override { return m->is("ping") ? 7 : -1; }
  } target;
  Holder a, b;
  eMsg msg("ping");
  const uint32_t sends = frameCounters.messagesSent;
  EXPECT_EQ(a.sendMsg(&target, &msg), 7);
  EXPECT_EQ(b.sendMsg(&target, &msg), 7);
  // One message can be sent again, and each send overwrites the sender, so the last one remains.
  EXPECT_EQ(msg.sender(), &b);
  EXPECT_EQ(frameCounters.messagesSent, sends + 2);
  // Message names are case-sensitive, so "Ping" misses "ping" and the receiver's -1 comes back as
  // the result.
  EXPECT_EQ(a.sendMsgByName(&target, "Ping"), -1);
}

TEST(Messages, ShortcutsDoNotDeleteTheirTemporaryValues) {
  struct Grabber : eRefCounter {
    int receiveMsg(eMsg* m) override {
      // Neither cast is checked: this receiver relies on sendFloatMsg delivering an eRefMsg whose
      // value is an eFloat.
      auto* r = static_cast<eRefMsg*>(m);
      // The sending side must hold a reference of its own, or dropping keep at the end of this
      // function would take the count to 0 and delete the value during the send.
      eRefPtr<eRefCounter> keep = r->value;  // taken and dropped while the send runs
      last = static_cast<eFloat*>(keep.get())->value;
      return 1;
    }
    float last = 0;
  } target;
  Holder sender;
  EXPECT_EQ(sender.sendFloatMsg(&target, "f", 2.5f), 1);
  EXPECT_EQ(target.last, 2.5f);
}

TEST(Cloner, CopiesSharedObjectsOnceAndKeepsCycles) {
  Holder* a = new Holder;
  Holder* b = new Holder;
  a->other = b;
  b->other = a;  // a cycle
  eRefPtr<Holder> keepA(a);
  Cloner cloner;
  Holder* ca = cloner.cloneAs(a);
  eRefPtr<Holder> keepCa(ca);
  ASSERT_NE(ca, a);
  Holder* cb = ca->other.get();
  ASSERT_NE(cb, nullptr);
  EXPECT_NE(cb, b);
  EXPECT_EQ(cb->other.get(), ca);
  // The cloner remembers its copies after the outermost call returns, so asking for b again yields
  // the same cb.
  EXPECT_EQ(cloner.clone(b), cb);
  EXPECT_EQ(cloner.clone(nullptr), nullptr);
  // break the cycles
  b->other.release();
  // With the back links gone, dropping keepCa can destroy ca, which then lets go of cb; keepA does
  // the same for a and b. Otherwise each pair would keep itself alive.
  cb->other.release();
}

namespace {
// An owner that clones its part in its own cloning constructor; the part's copy binds the owner's copy.
struct Owner;
struct Part : eRefCounter {
  Part() = default;
  Part(const Part* src, Cloner& cloner);
  eObject* clone(Cloner& cloner) override { return new Part(this, cloner); }
  // A plain pointer, because a counted one would form a cycle with Owner::part.
  Owner* owner = nullptr;
  int binds = 0;
  bool ownerWasBuilt = false;
};
struct Owner : eRefCounter {
  Owner() = default;
  Owner(const Owner* src, Cloner& cloner) : eRefCounter(src, cloner) {
    part = cloner.cloneAs(src->part.get());
    // Set last, so a bind that ran while the part was being cloned would still read false.
    built = true;
  }
  eObject* clone(Cloner& cloner) override { return new Owner(this, cloner); }
  eRefPtr<Part> part;
  bool built = false;
};
Part::Part(const Part* src, Cloner& cloner) : eRefCounter(src, cloner) {
  // The owner's copy is still under construction here, so the lookup is put off. The callback
  // holds this and the cloner by address, so both must be alive when it runs, and the source owner
  // must have a copy in that cloner by then, since owner->built is read straight away.
  cloner.whenDone([this, &cloner, source = src->owner] {
    owner = static_cast<Owner*>(cloner.findClone(source));
    ownerWasBuilt = owner->built;
    ++binds;
  });
}
}  // namespace

TEST(Cloner, WhenDoneBindsOnceTheOutermostCloneIsBuilt) {
  eRefPtr<Owner> owner(new Owner);
  owner->part = new Part;
  owner->part->owner = owner.get();
  Cloner cloner;
  eRefPtr<Owner> copy(cloner.cloneAs(owner.get()));
  EXPECT_EQ(copy->part->owner, copy.get());
  EXPECT_TRUE(copy->part->ownerWasBuilt);
  eRefPtr<Part> lonePart(new Part);
  lonePart->owner = owner.get();
  // The lone part does not clone its owner; its bind finds the copy made by the earlier call on
  // the same cloner.
  eRefPtr<Part> lonePartCopy(cloner.cloneAs(lonePart.get()));
  EXPECT_EQ(lonePartCopy->owner, copy.get());
  EXPECT_EQ(copy->part->binds, 1) << "a later clone runs only its own binds";
}

TEST(Cloner, ClassWithoutCopyIsFatal) {
  eMsg msg("m");
  Cloner cloner;
  // Being creatable through the registry does not make a class cloneable: eMsg can be instantiated
  // there, yet cloning it is fatal and the message names the class.
  EXPECT_EQ(fatalMessageOf([&] { cloner.clone(&msg); }), "no clone in eMsg.");
}
