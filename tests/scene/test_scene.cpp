/*
 * Exercises eScene as a whole: which scene is current, the order of work in an update, visibility
 * bits, archiving across versions, external references, and what happens to collision boxes when
 * their scene dies. buildLevel() makes one scene by hand that the archive tests save and load
 * again, while the smaller helpers log calls or count overlaps. Creating a scene changes the
 * global current scene and destroying the current one clears it, so tests that juggle several
 * scenes set it back explicitly. The last two tests also replace a global actor hook and put the
 * former one back at their end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "SceneTestUtil.h"
#include "core/FatalMessage.h"
#include "core/TestFiles.h"
#include "engine/anim/LeafCtrl.h"
#include "engine/anim/MultiCtrl.h"
#include "engine/anim/SRPCombineCtrl.h"
#include "engine/gadgets/Commitable.h"
#include "engine/scene/ALBox.h"
#include "engine/scene/ActorHooks.h"
#include "engine/scene/Environment.h"
#include "engine/scene/Observer.h"
#include "engine/scene/PostUpdateCallback.h"
#include "engine/scene/Scene.h"
#include "engine/scene/VisRecords.h"
#include "engine/scene/Zone.h"

namespace {
// Shared log of the listener and node helpers. Tests clear it before each phase they compare,
// since entries otherwise carry over.
std::vector<std::string> order;

// One object can be registered for both updates and commits; the prefix tells the two apart in the
// log. The name is kept as a bare pointer, so it must outlive the listener, as string literals do.
struct LoggingListener : ePostUpdateCallback, eCommitable {
  explicit LoggingListener(const char* name) : name(name) {}
  void postUpdate() override { order.push_back(name); }
  void commit() override { order.push_back(std::string("commit ") + name); }
  const char* name;
};

struct LoggingNode : eNode {
  LoggingNode(const char* name, eGroup* parent) : eNode(name, parent) {}
  int receiveMsg(eMsg* msg) override {
    order.push_back(msg->name().c_str());
    return 1;
  }
  // Logs without calling eNode::update(), so the log holds nothing but the place of the node in
  // the order of work.
  void update(eAnimate*, float, float, const eSRP*, bool) override { order.push_back("node"); }
};

// Builds a controller from {time, value} pairs that repeats after its last key: {0, 1}, {15, 2}
// goes from 1 to 2 over 15 time units and then starts over.
eFloatLeafCtrl* floatKeys(std::initializer_list<std::pair<float, float>> keys) {
  auto* c = new eFloatLeafCtrl;
  for (auto [t, v] : keys) {
    eFloatKey k;
    k.time = t, k.value = v;
    c->addKey(k);
  }
  c->afterType = ORT_REPEAT;
  return c;
}

ePoint3LeafCtrl* pointKeys(float t0, ePoint3 p0, float t1, ePoint3 p1) {
  auto* c = new ePoint3LeafCtrl;
  ePoint3Key a, b;
  a.time = t0, a.value = p0;
  b.time = t1, b.value = p1;
  c->addKey(a);
  c->addKey(b);
  return c;
}

eRotationLeafCtrl* turn() {
  auto* c = new eRotationLeafCtrl;
  eRotationKey a, b;
  a.time = 0;
  b.time = 30;
  // Both tangents are set to the key's own value, while the key at time 0 keeps the defaults of
  // eRotationKey.
  b.value = b.inT = b.outT = eQuat{0, 0, 0.70710677f, 0.70710677f};
  c->addKey(a);
  c->addKey(b);
  return c;
}

// Half the work of the level compiler: a scene of every kind of node this library archives.
eScene* buildLevel() {
  auto* scene = new eScene;
  scene->setBuildHistory("built by hand\r\n");
  scene->setBackgroundColor(0.1f, 0.2f, 0.3f);
  scene->setAmbientColor(0.4f, 0.5f, 0.6f, 1);
  auto* env = new eEnvironment("global_env");
  scene->attachChild(env);
  env->setFlags(eEnvironment::FOG_ON);
  auto* fog = new eFogEnv;
  fog->start = 100, fog->end = 900;
  env->setFog(fog);

  auto* world = new eGroup("world", env);
  auto* spinner = new eTransform("spinner", world);
  spinner->setCtrl(new eSRPCombineCtrl(floatKeys({{0, 1}, {15, 2}}), turn(), pointKeys(0, {0, 0, 0}, 30, {10, 0, 0})));
  auto* multi = new eMultiSRPCtrl;
  multi->subCtrls.append(new eSRPCombineCtrl(nullptr, nullptr, pointKeys(0, {0, 0, 0}, 10, {0, 5, 0})));
  // The same controller is listed twice on purpose: the archive has to bring back one shared
  // object, not two equal ones.
  multi->subCtrls.append(multi->subCtrls[0]);
  auto* dancer = new eTransform("dancer", spinner);
  dancer->setCtrl(multi);
  new eALBox(dancer, eALBoxCoords{{-1, -1, -1, 1, 1, 1}});
  auto* crate = new eNode("crate", dancer);
  crate->setVisibilityCtrl(floatKeys({{0, 1}, {10, 0}}));

  auto* door = new ePivot("door", world);
  door->anim().addTrack(new eTrack("open", 0, 20, LOOP_SINGLE));
  door->anim().addTrack(new eTrack("close", 20, 40, LOOP_REPEAT));
  // Switching to the second track and advancing by 2 leaves two slots active, so the archive has
  // to carry an animation caught in the middle of playing.
  door->anim().playTrack(1, 5, 0, 0);
  door->anim().advance(2);
  door->setCtrl(new eSRPCombineCtrl(nullptr, turn(), nullptr));

  auto* zone = new eBoxZone(-5, -5, 0, 5, 5, 100);
  // The two actions cover both ways to name a target: this one holds a pointer to the door, which
  // must lead to the loaded door afterwards, and the leave action holds the name "$hero", which
  // loads as TARGET_HERO.
  zone->addEnterAction(eAction(door, "open", new eString2("fast"), 0.5f, true));
  eAction named;
  named.setTargetName("$hero");
  zone->addLeaveAction(named);
  world->attachChild(zone);

  auto* camera = new eObserver(ePoint3{0, -100, 50}, 10, 0);
  scene->attachChild(camera);
  new eALBox(camera, eALBoxCoords{{-2, -102, 48, 2, -98, 52}});
  scene->addVisNode(crate);
  scene->addVisNode(door);
  // Records are appended empty and then filled in place through the array, which reaches the
  // nested volume and plane lists as well.
  scene->visNodeRecords().append(eVisNode());
  scene->visNodeRecords()[0].name = "portal";
  scene->visGroupRecords().append(eVisGroup());
  scene->visGroupRecords()[0].volumes.volumes.append(eConvexVolume());
  scene->visGroupRecords()[0].volumes.volumes[0].planes.append(ePoint4{0, 0, 1, -5});
  scene->visGroupRecords()[0].members.append(3);
  return scene;
}
}  // namespace

TEST(Scene, TheNewestSceneIsCurrentUntilItDies) {
  eRefPtr<eScene> first(new eScene);
  EXPECT_EQ(eScene::current(), first.get());
  EXPECT_EQ(eEventSys::current(), &first->eventSys());
  EXPECT_STREQ(first->name().c_str(), "$");
  {
    eRefPtr<eScene> second(new eScene);
    EXPECT_EQ(eScene::current(), second.get());
  }
  // The older scene is still alive but does not become current again: when the current scene dies,
  // both current pointers go to null.
  EXPECT_EQ(eScene::current(), nullptr);
  EXPECT_EQ(eEventSys::current(), nullptr);
}

TEST(Scene, UpdateRunsTheEventsThenTheTreeThenTheListeners) {
  eRefPtr<eScene> scene(new eScene);
  LoggingNode* node = new LoggingNode("node", scene.get());
  LoggingListener a("a"), b("b");
  scene->addUpdateListener(&a);
  scene->addUpdateListener(&b);
  // Listeners are not made unique: registered twice, "a" runs twice, in the order of registration.
  scene->addUpdateListener(&a);
  scene->addCommitListener(&b);
  eAction later(node, "event", nullptr, 0.5f, false);
  later.fire(scene.get(), nullptr);
  // Clearing after fire() means that "event" can appear below only if update() delivers it. The
  // delay of 0.5 lies within the step of 1, so the send falls due in this very update, ahead of
  // the tree.
  order.clear();
  scene->update(1, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"event", "node", "a", "b", "a"}));

  // Removes one registration, the earliest: a, b, a becomes b, a.
  scene->removeUpdateListener(&a);
  order.clear();
  scene->update(1, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"node", "b", "a"}));
  order.clear();
  scene->commit();
  EXPECT_EQ(order, (std::vector<std::string>{"commit b"}));

  later.fire(scene.get(), nullptr);
  scene->restart(nullptr);  // drops the queued send
  order.clear();
  scene->update(1, 2);
  EXPECT_EQ(order, (std::vector<std::string>{"node", "b", "a"}));
}

TEST(Scene, VisibilityNodeFlagsAndTheirLimit) {
  eRefPtr<eScene> scene(new eScene);
  for (int i = 0; i < 9; ++i) {
    eNode* n = new eNode("n", scene.get());
    // Nodes 0 to 7 are disabled and node 8 is left enabled. Node i uses bit i % 8 of byte i / 8,
    // so node 8 gives bit 0 of byte 1, and byte 0 stays empty.
    if (i < 8) n->clearFlags(eNode::ENABLED);
    scene->addVisNode(n);
  }
  uint8_t bits[eScene::VIS_NODE_FLAG_BYTES];
  scene->packNodeFlagBits(bits);
  EXPECT_EQ(bits[0], 0);
  EXPECT_EQ(bits[1], 1);
  // In mode 1 the bits no longer follow the ENABLED flag: the eight disabled nodes now read as
  // set.
  scene->setVisNodeMode(1);
  scene->packNodeFlagBits(bits);
  EXPECT_EQ(bits[0], 0xFF);

  // A null entry survives the archive, so the nodes after it keep their bits.
  eRefPtr<eScene> gap(new eScene);
  gap->addVisNode(nullptr);
  gap->addVisNode(new eNode("lit", gap.get()));
  eRefPtr<eScene> back = loadFromBytes<eScene>(saveToBytes(gap.get()));
  EXPECT_EQ(back->visNodeCount(), 2);
  back->packNodeFlagBits(bits);
  // The null entry takes bit 0 and leaves it clear, so "lit" has bit 1, which is the value 2.
  EXPECT_EQ(bits[0], 2);

  // The scene counts its visibility nodes: a node of its own, not the scene itself, fills the table.
  eRefPtr<eNode> filler = new eNode("filler", nullptr);
  // Nine entries exist already, so counting from 9 to 511 fills the table to exactly 512 with the
  // same node over and over; the next add is number 513 and fails.
  for (int i = 9; i < eScene::MAX_VIS_NODES; ++i) scene->addVisNode(filler.get());
  EXPECT_EQ(fatalMessageOf([&] { scene->addVisNode(filler.get()); }),
            "Too many visibility nodes/groups - 513. (max 512).");
  scene->clear();  // the list refers to the scene itself
}

TEST(Scene, APortalsMaskTakesBitsZeroToSixtyThreeAndRefusesOthers) {
  eVisNode node;
  node.setMaskBit(0);
  node.setMaskBit(63);
  EXPECT_EQ(node.mask, (uint64_t(1) << 63) | 1u);
  // Probes just below the range, just above it and far above it. The mask is compared again
  // afterwards, because a refused bit must not change it.
  for (int n : {-1, 64, 200})
    EXPECT_EQ(fatalMessageOf([&] { node.setMaskBit(n); }),
              "eVisNode::setMaskBit(): bit " + std::to_string(n) + " is outside 0..63 (MASK_BITS).");
  EXPECT_EQ(node.mask, (uint64_t(1) << 63) | 1u);
}

TEST(Scene, ABuiltLevelSurvivesTheArchiveByteForByte) {
  eRefPtr<eScene> level(buildLevel());
  std::vector<uint8_t> bytes = saveToBytes(level.get());
  eRefPtr<eScene> back = loadFromBytes<eScene>(bytes);
  std::vector<uint8_t> again = saveToBytes(back.get());
  // The size check must stop the test on a mismatch, as the loop indexes both buffers by the first
  // one's length. Comparing byte by byte reports the offset of the first difference.
  ASSERT_EQ(again.size(), bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(again[i], bytes[i]) << "offset " << i;

  EXPECT_STREQ(back->getBuildHistory().c_str(), "built by hand\r\n");
  EXPECT_EQ(back->backgroundColor()[2], 0.3f);
  EXPECT_EQ(back->visNodeCount(), 2);
  ASSERT_EQ(back->visGroupRecords().count(), 1);
  EXPECT_EQ(back->visGroupRecords()[0].volumes.volumes[0].planes[0].w, -5);
  EXPECT_STREQ(back->visNodeRecords()[0].name.c_str(), "portal");
  // The lookup returns a plain node pointer, so this cast relies on buildLevel() having made
  // "door" an ePivot.
  auto* door = static_cast<ePivot*>(back->findByName("door"));
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->anim().trackCount(), 2);
  EXPECT_EQ(door->anim().activeSlotCount(), 2);
  auto* dancer = static_cast<eTransform*>(back->findByName("dancer"));
  auto* multi = static_cast<eMultiSRPCtrl*>(dancer->getCtrl());
  ASSERT_EQ(multi->subCtrls.count(), 2);
  // Compares addresses, not values: the controller listed twice must still be a single object.
  EXPECT_EQ(multi->subCtrls[0].get(), multi->subCtrls[1].get());
  auto* zone = static_cast<eBoxZone*>(back->findByType(eBoxZone::staticTypeInfo()));
  EXPECT_EQ(zone->leaveActions().at(0).targetKind(), eAction::TARGET_HERO);
  EXPECT_EQ(zone->enterActions().at(0).target(), door);

  // The loaded scene runs: its boxes move and its controllers evaluate.
  eScene::setCurrent(back.get());
  back->update(5, 1);
  back->update(5, 2);
  eALBoxCoords moved = back->findByName("dancer")->getALBox()->getBox();
  // The dancer's box began with -1 as its first coordinate; a different value shows that the
  // controllers' motion has reached the box.
  EXPECT_NE(moved.v[0], -1);
  for (int axis = 0; axis < 2; ++axis) EXPECT_TRUE(back->collisionMgr().axis(axis).isConsistent(2 * 3));
  EXPECT_TRUE(back->collisionMgr().zAxis().isConsistent(2 * 3));
}

TEST(Scene, OlderVersionsAndLegacyVisibilityWords) {
  eRefPtr<eScene> level(buildLevel());
  // Saving and loading must name the same version. Version 140 keeps the visibility node list but
  // carries no visibility records, and 139 drops the node list too.
  eRefPtr<eScene> v140 = loadFromBytes<eScene>(saveToBytes(level.get(), 140), 140);
  EXPECT_EQ(v140->visNodeCount(), 2);
  EXPECT_EQ(v140->visGroupRecords().count(), 0);
  EXPECT_EQ(v140->visNodeRecords().count(), 0);
  eRefPtr<eScene> v139 = loadFromBytes<eScene>(saveToBytes(level.get(), 139), 139);
  EXPECT_EQ(v139->visNodeCount(), 0);

  // In a scene without records the legacy words come right before four empty counts and the sphere.
  eRefPtr<eScene> plain(new eScene);
  std::vector<uint8_t> bytes = saveToBytes(plain.get());
  float radius = -1;
  // Confirms the assumed layout before a byte is patched: the last four bytes must be the sphere's
  // radius, -1 in an empty scene.
  ASSERT_EQ(memcmp(&bytes[bytes.size() - 4], &radius, 4), 0);
  // Counts back from the end: 16 bytes of sphere, four counts of 4 bytes and the 8 bytes of legacy
  // words, so the words begin 40 bytes before the end. Any nonzero value there makes the load
  // fail.
  size_t words = bytes.size() - 16 - 4 * 4 - 8;
  bytes[words] = 1;
  EXPECT_EQ(fatalMessageOf([&] { loadFromBytes<eScene>(bytes); }), "eScene::serialize(): Vis2 NO longer supported.");
}

TEST(Scene, LoadXrefTakesTheXrefPivotOrTheFirstActor) {
  TestFiles files;
  eRefPtr<eScene> current(new eScene);
  {
    // The two source scenes live only in this block. Each becomes current when created, and their
    // end leaves no current scene, which is why `current` is set again below.
    eRefPtr<eScene> source(new eScene);
    new ePivot("xref-pivot", source.get());
    Archive ar;
    ar.SaveOpen(Archive::SCENE_VERSION);
    eObject* root = source.get();
    ar.SerializeObject(&root);
    ar.SaveClose();
    files.write("xref.ar", std::string_view(reinterpret_cast<const char*>(ar.buffer()), size_t(ar.length())));
    eRefPtr<eScene> empty(new eScene);
    new eNode("nothing", empty.get());
    std::vector<uint8_t> none = saveToBytes(empty.get());
    files.write("none.ar", std::string_view(reinterpret_cast<const char*>(none.data()), none.size()));
  }
  eScene::setCurrent(current.get());
  eRefPtr<eNode> pivot = eScene::loadXref("xref.ar");
  EXPECT_STREQ(pivot->name().c_str(), "xref-pivot");
  EXPECT_EQ(pivot->parent(), nullptr);
  // The returned pointer holds the sole reference: the pivot has been detached from the scene it
  // was loaded with.
  EXPECT_EQ(pivot->refCount(), 1);
  EXPECT_EQ(eScene::current(), current.get());
  // The file holds a plain eNode and no actor, so there is nothing to return. The current scene
  // must be restored on this failing path too.
  EXPECT_EQ(fatalMessageOf([] { eScene::loadXref("none.ar"); }),
            "eScene::loadXref(): Actor not found\nin file 'none.ar'.");
  EXPECT_EQ(eScene::current(), current.get());
}

namespace {
// A cube with sides of 2 centred at (x, 0, 0), so two of them overlap when their x values differ
// by less than 2.
eALBoxCoords cubeAt(float x) { return eALBoxCoords{{x - 1, -1, -1, x + 1, 1, 1}}; }

// A box that counts the ends of its overlaps.
class EndCountingBox : public eALBox {
 public:
  // Leaves the box without a node; bindToNode() has to follow before it takes part in collisions.
  explicit EndCountingBox(int& ends) : m_ends(ends) {}
  void overlapEnd(eALBox* other) override {
    ++m_ends;
    // The base call must stay, since this override adds counting to the ordinary handling of an
    // ended overlap and does not replace it.
    eALBox::overlapEnd(other);
  }

 private:
  int& m_ends;
};

// A node that, as it is destroyed, counts the colliders of a box.
class CollidersWatcher : public eNode {
 public:
  CollidersWatcher(const eALBox* box, int& seen) : m_box(box), m_seen(seen) {}
  // Reads the box through a bare pointer, so the box must still exist when this node dies. The
  // test ensures that by holding its own references to the observers.
  ~CollidersWatcher() override { m_seen = m_box->colliders().count(); }

 private:
  const eALBox* m_box;
  int& m_seen;
};
}  // namespace

// Four observers whose boxes all overlap outlive their scene, which dies with the boxes queued or listed. Each box
// is left unregistered with no colliders and works in the next scene; a box class of its own still sees its
// overlaps end; while an actor has begun (its script may run as it dies), a node that dies with the scene before
// the observers leave finds their boxes as they were.
TEST(Scene, ADyingSceneLeavesItsBoxesAsUnregisteringThemOneByOneDoes) {
  struct Case {
    bool listed, countingBox, actorBegun;
  };
  const auto keptHook = theActorHooks.anyActorBegun;
  for (const Case c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                       Case{true, true, false}, Case{false, false, true}}) {
    SCOPED_TRACE(testing::Message() << "listed " << c.listed << " counting box " << c.countingBox << " begun "
                                    << c.actorBegun);
    // The unary plus turns each lambda into a plain function pointer. Without it the two branches
    // would have unrelated closure types and the conditional would not compile.
    theActorHooks.anyActorBegun = c.actorBegun ? +[] { return true; } : +[] { return false; };
    // Declared outside the scene's block, so these references keep the observers and their boxes
    // alive after the scene is gone.
    std::vector<eRefPtr<eNode>> observers;
    int ends = 0, seen = -1;
    {
      eRefPtr<eScene> scene(new eScene);
      for (int i = 0; i < 4; ++i) {
        auto* observer = new eObserver;
        scene->attachChild(observer);
        observers.emplace_back(observer);
        // The centres lie at 0, 0.5, 1 and 1.5. The widest gap, 1.5, is below 2, so all four boxes
        // overlap and each has three colliders.
        if (c.countingBox && i == 0) (new EndCountingBox(ends))->bindToNode(observer, cubeAt(0));
        else new eALBox(observer, cubeAt(0.5f * float(i)));
      }
      // Attached after the observers, yet it must die before they leave, hence the explicit 0. It
      // watches the second box, which is a plain eALBox in all the cases.
      scene->attachChild(new CollidersWatcher(observers[1]->getALBox(), seen), 0);
      if (c.listed) {
        // settle() works off the queued boxes so that their overlaps are listed. In the other
        // cases it is skipped and the scene dies with the boxes still queued.
        scene->collisionMgr().settle();
        ASSERT_EQ(observers[1]->getALBox()->colliders().count(), 3);
      }
    }
    EXPECT_EQ(ends, c.countingBox ? 3 : 0);
    if (c.actorBegun) {
      EXPECT_EQ(seen, 3);
    }
    for (const eRefPtr<eNode>& observer : observers) {
      const eALBox* box = observer->getALBox();
      EXPECT_FALSE(box->isRegistered());
      EXPECT_EQ(box->id(), -1);
      EXPECT_TRUE(box->colliders().isEmpty());
    }
    eRefPtr<eScene> next(new eScene);
    for (const eRefPtr<eNode>& observer : observers) next->attachChild(observer.get());
    // No settle() is called here: the counts must be right even though the boxes have just entered
    // the new scene. A leftover id or collider from the old scene would show up as a wrong count.
    for (const eRefPtr<eNode>& observer : observers) EXPECT_EQ(observer->getALBox()->colliders().count(), 3);
  }
  theActorHooks.anyActorBegun = keptHook;
}

// In a table large enough for the changes of plain boxes to wait, a scene that dies right after two observers moved
// apart and two others came together leaves every box with no colliders.
TEST(Scene, ADyingSceneWithOverlapChangesWaitingLeavesItsBoxesEmpty) {
  const auto keptHook = theActorHooks.anyActorBegun;
  theActorHooks.anyActorBegun = +[] { return false; };
  std::vector<eRefPtr<eNode>> observers;
  {
    eRefPtr<eScene> scene(new eScene);
    // Filler to enlarge the table: at intervals of 10 from x = 100 these boxes touch neither each
    // other nor the observers, which stay at or below 40.
    for (int i = 0; i < 5000; ++i) new eALBox(new eNode("far", scene.get()), cubeAt(100.0f + 10.0f * float(i)));
    for (const float x : {0.0f, 0.5f, 20.0f, 40.0f}) {
      auto* observer = new eObserver;
      scene->attachChild(observer);
      observers.emplace_back(observer);
      new eALBox(observer, cubeAt(x));
    }
    // Fixes the starting state: the boxes at 0 and 0.5 overlap, while those at 20 and 40 stand
    // alone.
    scene->collisionMgr().settle();
    // Moving the second box from 0.5 to 10 ends its overlap with the first; moving the fourth from
    // 40 to 20.5 starts one with the third. With no settle() after this, both changes are still
    // waiting when the block ends and the scene dies.
    observers[1]->getALBox()->setCenter(10, 0, 0);
    observers[3]->getALBox()->setCenter(20.5f, 0, 0);
  }
  for (const eRefPtr<eNode>& observer : observers) {
    const eALBox* box = observer->getALBox();
    EXPECT_FALSE(box->isRegistered());
    EXPECT_TRUE(box->colliders().isEmpty());
  }
  theActorHooks.anyActorBegun = keptHook;
}
